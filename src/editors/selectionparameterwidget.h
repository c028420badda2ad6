#pragma once

#include "editors/parameterwidget.h"

#include <QComboBox>

// Editor of an option that takes one text out of its list of choices. A stored text not
// among the choices shows the first choice; the option keeps its text until the user picks.
class SelectionParameterWidget : public QComboBox, public ParameterEditor<SelectionParameterWidget>
{
    Q_OBJECT

public:
    SelectionParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    QVariant value() const override { return currentText(); }

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
