#include "widgets/highlightuncheckedcheckbox.h"

#include "widgets/widgetutils.h"

HighlightUncheckedCheckBox::HighlightUncheckedCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void HighlightUncheckedCheckBox::paintEvent(QPaintEvent *event)
{
    const QString wanted =
        isHighlighted() ? QStringLiteral("QCheckBox{ color: %1; }").arg(invalidInputColor().name())
                        : QString();
    // Setting an equal style sheet would repolish and repaint for nothing.
    if (styleSheet() != wanted)
        setStyleSheet(wanted);
    QCheckBox::paintEvent(event);
}
