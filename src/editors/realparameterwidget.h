#pragma once

#include "editors/parameterwidget.h"

#include <QDoubleSpinBox>

// Editor of a real-number option within the option's limits. It shows at least 2 decimals
// and as many as the stored value needs, so that loading or stepping never rounds it.
class RealParameterWidget : public QDoubleSpinBox, public ParameterEditor<RealParameterWidget>
{
    Q_OBJECT

public:
    static constexpr int MinimumDecimals = 2;
    static constexpr int MaximumDecimals = 10;

    RealParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    QVariant value() const override { return QDoubleSpinBox::value(); }

    // Decimals needed to show `number` unrounded (MinimumDecimals to MaximumDecimals).
    static int decimalsFor(double number);

public slots:
    void onChanged();
};
