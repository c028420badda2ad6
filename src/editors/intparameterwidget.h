#pragma once

#include "editors/parameterwidget.h"

#include <QSpinBox>

// Editor of an integer option within the option's limits. The step is 10 when the value at
// construction is 50 or more, else 1, and stays so while the editor lives. A stored value
// outside the limits shows clamped; the option keeps it until the user changes the editor.
class IntParameterWidget : public QSpinBox, public ParameterEditor<IntParameterWidget>
{
    Q_OBJECT

public:
    IntParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return QSpinBox::value(); }

public slots:
    void onChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
