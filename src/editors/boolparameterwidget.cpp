/*
 * Ties a check box to one yes/no option. The option's value is read into the box with signals
 * blocked, and a toggle is written back through updateParameter and then announced with
 * parameterValueChanged. The warning colour is settled at paint time, so it follows both the
 * checked and the enabled state.
 */
#include "editors/boolparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

BoolParameterWidget::BoolParameterWidget(QWidget *parent, Parameter *parameter)
    : QCheckBox(parent), ParameterEditor(parameter)
{
    updateFromParameter();
    connect(this, &QCheckBox::toggled, this, &BoolParameterWidget::onChanged);
}

void BoolParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setChecked(shownOption().boolValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

void BoolParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void BoolParameterWidget::paintEvent(QPaintEvent *event)
{
    if (m_parameter && m_parameter->warnWhenChecked()) {
        const QString sheet = isEnabled() && isChecked()
                                  ? QStringLiteral("BoolParameterWidget{ color: %1; }")
                                        .arg(invalidInputColor().name())
                                  : QString();
        // Setting a style sheet asks for another paint, so it is set only when the text differs;
        // otherwise each paint would bring on the next.
        if (styleSheet() != sheet)
            setStyleSheet(sheet);
    }
    QCheckBox::paintEvent(event);
}
