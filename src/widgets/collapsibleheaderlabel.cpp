/*
 * A click flips one flag, which then drives both the visibility of the grouped widgets and the
 * direction of the arrow painted over the base header.
 */
#include "widgets/collapsibleheaderlabel.h"

#include "widgets/widgetutils.h"

#include <QPainter>
#include <QPixmap>

CollapsibleHeaderLabel::CollapsibleHeaderLabel(const QString &text, const QColor &boxColor,
                                               const QColor &textColor, const QColor &borderColor,
                                               QWidget *parent)
    : HeaderLabel(text, boxColor, textColor, borderColor, parent)
{
}

// The widget's visibility stays as it is here; the flag is applied to it at the next click.
void CollapsibleHeaderLabel::addWidget(QWidget *widget)
{
    if (widget)
        m_group.append(QPointer<QWidget>(widget));
}

void CollapsibleHeaderLabel::mousePressEvent(QMouseEvent *event)
{
    HeaderLabel::mousePressEvent(event);
    m_open = !m_open;
    for (const QPointer<QWidget> &widget : qAsConst(m_group)) {
        // The QPointer turns null when its widget is deleted elsewhere, so a dead entry is
        // skipped.
        if (widget)
            widget->setVisible(m_open);
    }
    // Sent after the group is shown, so a slot finds the widgets already switched on; closing
    // sends nothing.
    if (m_open)
        emit opened();
    update();
}

void CollapsibleHeaderLabel::paintEvent(QPaintEvent *event)
{
    HeaderLabel::paintEvent(event);
    // Rounds down to an even side so that the halves are exact: a height of 21 gives s = 18, f =
    // 9, h = 8, g = 3 and l = 2, and the open arrow runs (5,6) to (8,10) and (9,10) to (12,6).
    const int s = (height() - 2) / 2 * 2;
    if (s <= 0)
        return;
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    {
        // This painter must end before the pixmap is drawn, hence the block.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor grey =
            isLightColor(boxColor()) ? QColor(108, 108, 108) : QColor(154, 154, 154);
        painter.setPen(QPen(grey, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        const int f = s / 2;
        const int h = f - 1;
        const int g = int(s * 0.22);
        const int l = int(s * 0.12);
        if (m_open) {
            painter.drawLine(QPoint(h - g, h - l), QPoint(h, f + l - 1));
            painter.drawLine(QPoint(f, f + l - 1), QPoint(f + g, h - l));
        } else {
            painter.drawLine(QPoint(h - l, h - g), QPoint(f + l - 1, h));
            painter.drawLine(QPoint(f + l - 1, f), QPoint(h - l, f + g));
        }
    }
    QPainter painter(this);
    painter.drawPixmap(3, (height() - s) / 2, pixmap);
}
