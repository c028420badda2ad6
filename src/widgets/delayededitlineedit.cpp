#include "widgets/delayededitlineedit.h"

#include "widgets/widgetutils.h"

#include <QKeyEvent>

DelayedEditLineEdit::DelayedEditLineEdit(QWidget *parent) : HighlightEmptyLineEdit(parent)
{
    m_timer.setSingleShot(true);
    // Never report before the full pause: a coarse timer may fire up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DelayedEditLineEdit::onTimeOut);
    connect(this, &QLineEdit::textEdited, this, &DelayedEditLineEdit::onTextChanged);
}

DelayedEditLineEdit::~DelayedEditLineEdit()
{
    // Deleted on its own, the last edit is reported; deleted with its parent, it is not, as
    // the receivers may be half destroyed (owners flush or hide their edits first).
    if (!isDeletedWithParent(this))
        flush();
}

void DelayedEditLineEdit::flush()
{
    if (m_timer.isActive())
        onTimeOut();
}

void DelayedEditLineEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(Delay);
}

void DelayedEditLineEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged(text());
}

void DelayedEditLineEdit::focusOutEvent(QFocusEvent *event)
{
    flush();
    HighlightEmptyLineEdit::focusOutEvent(event);
}

void DelayedEditLineEdit::hideEvent(QHideEvent *event)
{
    flush();
    HighlightEmptyLineEdit::hideEvent(event);
}

void DelayedEditLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        emit escapePressed();
    HighlightEmptyLineEdit::keyPressEvent(event);
}
