#include "widgets/highlightnotlastitemcombo.h"

#include "widgets/widgetutils.h"

HighlightNotLastItemCombo::HighlightNotLastItemCombo(QWidget *parent) : QComboBox(parent) {}

bool HighlightNotLastItemCombo::isHighlighted() const
{
    // An empty box has no current item, so nothing to mark.
    return isEnabled() && currentIndex() >= 0 && currentIndex() != count() - 1;
}

void HighlightNotLastItemCombo::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (isHighlighted())
        paintHighlightBorder(this);
}
