#include "editors/parameterwidget.h"

#include "graph/undohooks.h"
#include "transform/parameter.h"

QString ParameterWidget::parameterKey() const
{
    return m_parameter ? m_parameter->name() : QString();
}

QString ParameterWidget::toolTip() const
{
    return m_parameter ? m_parameter->toolTip() : QString();
}

QString ParameterWidget::changeDescription(const QString &label)
{
    return label.isEmpty() ? QString() : QStringLiteral("'%1' change").arg(label);
}

void ParameterWidget::updateParameter()
{
    if (!m_parameter)
        return;
    UndoStep step(changeDescription(m_parameter->label()));
    m_parameter->setValue(value());
}
