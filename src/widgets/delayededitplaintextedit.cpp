#include "widgets/delayededitplaintextedit.h"

#include "widgets/widgetutils.h"

DelayedEditPlainTextEdit::DelayedEditPlainTextEdit(QWidget *parent, const QString &text)
    : QPlainTextEdit(parent)
{
    m_timer.setSingleShot(true);
    // Never report before the full pause: a coarse timer may fire up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DelayedEditPlainTextEdit::onTimeOut);
    // Set before the connection, so that the initial text is not reported.
    setPlainText(text);
    connect(this, &QPlainTextEdit::textChanged, this, &DelayedEditPlainTextEdit::onTextChanged);
}

DelayedEditPlainTextEdit::~DelayedEditPlainTextEdit()
{
    // The base destructor clears the document; no change may be reported from it.
    disconnect(this, &QPlainTextEdit::textChanged, this, &DelayedEditPlainTextEdit::onTextChanged);
    // Deleted on its own, the last edit is reported; deleted with its parent, it is not, as
    // the receivers may be half destroyed (owners flush or hide their edits first).
    if (!isDeletedWithParent(this))
        flush();
}

void DelayedEditPlainTextEdit::flush()
{
    if (m_timer.isActive())
        onTimeOut();
}

void DelayedEditPlainTextEdit::onTextChanged()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    m_timer.start(Delay);
}

void DelayedEditPlainTextEdit::onTimeOut()
{
    m_timer.stop();
    emit delayedEditTextChanged();
}

void DelayedEditPlainTextEdit::focusOutEvent(QFocusEvent *event)
{
    flush();
    QPlainTextEdit::focusOutEvent(event);
}

void DelayedEditPlainTextEdit::hideEvent(QHideEvent *event)
{
    flush();
    QPlainTextEdit::hideEvent(event);
}
