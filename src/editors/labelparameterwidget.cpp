/*
 * Copies the option's text and, if it has one, its tooltip into a label; without an option the
 * label is left as it was built.
 */
#include "editors/labelparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"

LabelParameterWidget::LabelParameterWidget(QWidget *parent, Parameter *parameter)
    : QLabel(parent), ParameterEditor(parameter)
{
    updateFromParameter();
}

void LabelParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setText(shownOption().stringValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}
