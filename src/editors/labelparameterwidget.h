#pragma once

#include "editors/parameterwidget.h"

#include <QLabel>

// Shows a read-only text option; it never writes the option.
class LabelParameterWidget : public QLabel, public ParameterEditor<LabelParameterWidget>
{
    Q_OBJECT

public:
    LabelParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return text(); }
};
