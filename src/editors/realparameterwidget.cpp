/*
 * Shows a real-number option in a spin box, widening the decimals to fit the stored value and
 * writing each change back at once.
 */
#include "editors/realparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QLocale>

#include <cmath>

RealParameterWidget::RealParameterWidget(QWidget *parent, Parameter *parameter)
    : QDoubleSpinBox(parent), ParameterEditor(parameter)
{
    installWheelFocusFilter(this);
    updateFromParameter();
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &RealParameterWidget::onChanged);
}

// Counts the digits after the point in the shortest exact text: 0.125 gives 3, 5 has no point and
// is raised to 2, and 0.000000000001 needs 12 and is cut to 10.
int RealParameterWidget::decimalsFor(double number)
{
    if (!std::isfinite(number))
        return MinimumDecimals;
    const QString text = QString::number(number, 'f', QLocale::FloatingPointShortest);
    const int point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : text.size() - point - 1;
    return qBound(MinimumDecimals, decimals, MaximumDecimals);
}

void RealParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    const double stored = shownOption().realValue();
    // The decimals come first: setting them rounds the limits and the value shown.
    setDecimals(std::max(decimals(), decimalsFor(stored)));
    setMinimum(m_parameter->minimumReal());
    setMaximum(m_parameter->maximumReal());
    // Set after the limits, because the spin box clamps a value to the range in force.
    setValue(stored);
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

// Writes first, so receivers of the signal find the option already updated.
void RealParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}
