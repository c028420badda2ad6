#include "editors/dateparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"

DateParameterWidget::DateParameterWidget(QWidget *parent, Parameter *parameter)
    : QDateEdit(parent), ParameterEditor(parameter)
{
    updateFromParameter();
    connect(this, &QDateEdit::dateChanged, this, &DateParameterWidget::onChanged);
}

void DateParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setDate(shownOption().dateValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

void DateParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}
