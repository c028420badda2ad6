/*
 * Lets the base class draw the line edit and then paints a border over it while isHighlighted()
 * holds. That test is made afresh at each paint, so no stored state has to follow the text.
 */
#include "widgets/highlightemptylineedit.h"

#include "widgets/widgetutils.h"

HighlightEmptyLineEdit::HighlightEmptyLineEdit(QWidget *parent) : QLineEdit(parent) {}

void HighlightEmptyLineEdit::setHighlightEmpty(bool on)
{
    m_highlightEmpty = on;
    update();
}

bool HighlightEmptyLineEdit::isHighlighted() const
{
    return isEnabled() && m_highlightEmpty && text().isEmpty();
}

void HighlightEmptyLineEdit::keyPressEvent(QKeyEvent *event)
{
    // The selection must exist before the base class handles the key.
    if (m_selectAllOnKeyPress)
        selectAll();
    QLineEdit::keyPressEvent(event);
}

void HighlightEmptyLineEdit::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QLineEdit::mousePressEvent(event);
}

void HighlightEmptyLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (isHighlighted())
        paintHighlightBorder(this);
}
