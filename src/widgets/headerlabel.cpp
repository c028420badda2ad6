/*
 * Leaves the background and text to QLabel through a style sheet built from the stored colours,
 * and paints the border itself on top, since its width follows the current height.
 */
#include "widgets/headerlabel.h"

#include <QPainter>

#include <algorithm>

HeaderLabel::HeaderLabel(const QString &text, const QColor &boxColor, const QColor &textColor,
                         const QColor &borderColor, QWidget *parent)
    : QLabel(QStringLiteral(" %1").arg(text), parent), m_boxColor(boxColor), m_textColor(textColor),
      m_borderColor(borderColor)
{
    // The horizontal stretch lets the title take the spare width of a row; the vertical policy
    // stays QLabel's own.
    QSizePolicy policy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setContentsMargins(3, 3, 3, 3);
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setAutoFillBackground(false);
    updateStyle();
}

void HeaderLabel::setColors(const QColor &boxColor, const QColor &textColor,
                            const QColor &borderColor)
{
    m_boxColor = boxColor;
    m_textColor = textColor;
    m_borderColor = borderColor;
    updateStyle();
}

void HeaderLabel::updateStyle()
{
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-weight: 500; }")
                      .arg(m_boxColor.name(), m_textColor.name()));
    update();
}

QSize HeaderLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Without the cap a long title would force its whole panel to be at least as wide as the text.
    size.setWidth(std::min(size.width(), MaxMinimumWidth));
    return size;
}

void HeaderLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_borderColor.isValid())
        return;
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setColor(m_borderColor);
    // At a height of 24 the pen is 6 wide and 3 pixels of it show; below a height of 4 it is 0,
    // which Qt draws as a one-pixel line.
    pen.setWidth(borderPenWidth());
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the edge: the outer half is clipped away.
    painter.drawRect(QRectF(0, 0, width(), height()));
}
