/*
 * Paints a border over the finished combo box while isHighlighted() holds, a test made afresh at
 * each paint.
 */
#include "widgets/highlightfirstitemcombo.h"

#include "widgets/widgetutils.h"

HighlightFirstItemCombo::HighlightFirstItemCombo(QWidget *parent) : QComboBox(parent)
{
    installWheelFocusFilter(this);
}

void HighlightFirstItemCombo::setHighlightFirstItem(bool on)
{
    m_highlightFirstItem = on;
    update();
}

bool HighlightFirstItemCombo::isHighlighted() const
{
    // An empty box has index -1, so it is not framed.
    return m_highlightFirstItem && isEnabled() && currentIndex() == 0;
}

void HighlightFirstItemCombo::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (isHighlighted())
        paintHighlightBorder(this);
}
