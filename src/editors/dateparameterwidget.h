#pragma once

#include "editors/parameterwidget.h"

#include <QDateEdit>

// Editor of a date option; an invalid stored date shows as 2000-01-01.
class DateParameterWidget : public QDateEdit, public ParameterEditor<DateParameterWidget>
{
    Q_OBJECT

public:
    DateParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return date(); }

public slots:
    void onChanged();
};
