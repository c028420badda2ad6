/*
 * Focus-in raises a flag and queues a zero-delay timer, which selects the text only if no key
 * press has lowered the flag, the cursor-placed property is still false and the focus is still
 * here.
 */
#include "widgets/focusselectlineedit.h"

#include "widgets/widgetutils.h"

#include <QKeyEvent>
#include <QTimer>

void FocusSelectLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_selectPending = true;
    // Cleared so that a placement from an earlier visit does not suppress this selection.
    setProperty(TextCursorPlacedProperty, false);
    // Queued: the click that gave the focus would otherwise place the cursor afterwards.
    QTimer::singleShot(0, this, [this] {
        const bool placed = property(TextCursorPlacedProperty).toBool();
        if (m_selectPending && !placed && hasFocus())
            selectAll();
        m_selectPending = false;
    });
}

void FocusSelectLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    deselect();
}

void FocusSelectLineEdit::keyPressEvent(QKeyEvent *event)
{
    m_selectPending = false;
    QLineEdit::keyPressEvent(event);
}
