#include "widgets/delayedfilteredit.h"

#include "widgets/widgetutils.h"

DelayedFilterEdit::DelayedFilterEdit(QWidget *parent, const QString &hintText, bool smallSize)
    : FilterEdit(parent, hintText, smallSize)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DelayedFilterEdit::onTimeOut);
    connect(this, &QLineEdit::textChanged, this, &DelayedFilterEdit::onTextChanged);
}

DelayedFilterEdit::~DelayedFilterEdit()
{
    // Deleted on its own, the last edit is reported; deleted with its parent, it is not, as
    // the receivers may be half destroyed (owners flush or hide their edits first).
    if (!isDeletedWithParent(this))
        flush();
}

void DelayedFilterEdit::flush()
{
    if (m_timer.isActive())
        onTimeOut();
}

void DelayedFilterEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(Delay);
}

void DelayedFilterEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged();
}

void DelayedFilterEdit::focusOutEvent(QFocusEvent *event)
{
    flush();
    FilterEdit::focusOutEvent(event);
}

void DelayedFilterEdit::hideEvent(QHideEvent *event)
{
    flush();
    FilterEdit::hideEvent(event);
}
