/*
 * Shows a text option in a plain text edit: updateFromParameter() loads the option with signals
 * blocked, and onChanged() writes later edits back.
 */
#include "editors/longtextparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QPainter>

LongTextParameterWidget::LongTextParameterWidget(QWidget *parent, Parameter *parameter)
    : QPlainTextEdit(parent), ParameterEditor(parameter)
{
    updateFromParameter();
    connect(this, &QPlainTextEdit::textChanged, this, &LongTextParameterWidget::onChanged);
}

void LongTextParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    // Without the blocking, setPlainText() would emit textChanged() and onChanged() would write
    // the option during a mere load.
    SignalBlocker blocker;
    blocker.block(this);
    blocker.block(document());
    setPlainText(shownOption().stringValue());
    if (!m_parameter->toolTip().isEmpty())
        setToolTip(m_parameter->toolTip());
}

void LongTextParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}

void LongTextParameterWidget::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (m_parameter && m_parameter->warnWhenEmpty() && isEnabled() && document()->isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(QPen(invalidInputColor(), 1));
        // A 100 x 50 viewport gives a 95 x 45 rectangle at (2, 2), whose one-pixel outline leaves
        // two pixels free on each side.
        painter.drawRect(viewport()->rect().adjusted(2, 2, -3, -3));
    }
}
