/*
 * Shows an integer option in a spin box and writes each change of the box's value back through
 * onChanged(), which updates the option before it announces the change.
 */
#include "editors/intparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

IntParameterWidget::IntParameterWidget(QWidget *parent, Parameter *parameter)
    : QSpinBox(parent), ParameterEditor(parameter)
{
    if (m_parameter) {
        setMinimum(m_parameter->minimumInt());
        if (!m_parameter->specialValueText().isEmpty())
            setSpecialValueText(m_parameter->specialValueText());
        setMaximum(m_parameter->maximumInt());
        setSingleStep(shownOption().intValue() >= 50 ? 10 : 1);
        setSuffix(m_parameter->suffix());
    }
    installWheelFocusFilter(this);
    // Loaded after the limits, since a spin box's own range of 0 to 99 would cut a stored 500 to
    // 99, and before the connect, so that loading writes nothing back.
    updateFromParameter();
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &IntParameterWidget::onChanged);
}

void IntParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setValue(shownOption().intValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

void IntParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void IntParameterWidget::paintEvent(QPaintEvent *event)
{
    // The border goes over the finished spin box; painted first, it would be drawn over.
    QSpinBox::paintEvent(event);
    if (m_parameter && m_parameter->warnWhenZero() && isEnabled() && QSpinBox::value() == 0)
        paintHighlightBorder(this);
}
