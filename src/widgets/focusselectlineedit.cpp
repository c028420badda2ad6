#include "widgets/focusselectlineedit.h"

#include <QTimer>

void FocusSelectLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Queued: the click that gave the focus would otherwise place the cursor afterwards.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void FocusSelectLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    deselect();
}
