#include "widgets/delayededitlineedit.h"

#include <QKeyEvent>

DelayedEditLineEdit::DelayedEditLineEdit(QWidget *parent) : HighlightEmptyLineEdit(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DelayedEditLineEdit::onTimeOut);
    connect(this, &QLineEdit::textEdited, this, &DelayedEditLineEdit::onTextChanged);
}

DelayedEditLineEdit::~DelayedEditLineEdit()
{
    // The last edit is not lost when the box goes away before its delay ran out.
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
