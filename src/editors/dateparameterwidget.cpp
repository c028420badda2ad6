/*
 * Edits a date option in a date field: the option is loaded with signals blocked, and a date
 * change is written back and announced. The current section is saved when the focus leaves and
 * restored when the program hands the focus back.
 */
#include "editors/dateparameterwidget.h"

#include "transform/parameter.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QFocusEvent>

DateParameterWidget::DateParameterWidget(QWidget *parent, Parameter *parameter)
    : QDateEdit(parent), ParameterEditor(parameter)
{
    // As the number fields: the wheel changes the date only once the field has the focus.
    installWheelFocusFilter(this);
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

void DateParameterWidget::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // A plain setFocus() carries this reason. An index of -1 means the focus has not left yet, and
    // the upper bound covers a display format that has fewer sections by now.
    if (event->reason() == Qt::OtherFocusReason && m_leftSection >= 0 &&
        m_leftSection < sectionCount())
        setCurrentSectionIndex(m_leftSection);
}

void DateParameterWidget::focusOutEvent(QFocusEvent *event)
{
    m_leftSection = currentSectionIndex();
    QDateEdit::focusOutEvent(event);
}

void DateParameterWidget::onChanged()
{
    updateParameter();
    emit parameterValueChanged(true);
}
