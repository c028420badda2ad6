/*
 * Paints a cell in two passes: first a clipped, half-transparent bar that ends at barRight(), then
 * the normal item through the style, so that the text lies on top of the bar.
 */
#include "widgets/bardelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

BarDelegate::BarDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_barBrush(QColor(0x3d, 0x7a, 0xff, 128), Qt::SolidPattern)
{
}

int BarDelegate::barRight(int left, int width, double fraction)
{
    // A fraction outside 0..1 (or NaN) would paint past the cell or over its neighbours.
    if (!std::isfinite(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The edge is inclusive, hence the -1: left 10, width 200 and fraction 0.25 give 59, a bar of
    // 50 pixels; fraction 0 gives 9, and paint() then draws no bar.
    return left + int(std::trunc(width * fraction)) - 1;
}

void BarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (m_showBars) {
        const QVariant value = index.data(Qt::UserRole + 1);
        if (value.isValid()) {
            painter->save();
            painter->setClipRect(opt.rect);
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_barBrush);
            const int right = barRight(opt.rect.left(), opt.rect.width(), value.toDouble());
            if (right >= opt.rect.left())
                painter->drawRect(QRect(QPoint(opt.rect.left(), opt.rect.top()),
                                        QPoint(right, opt.rect.bottom())));
            // Drops the clip, pen and brush before the style draws with the same painter.
            painter->restore();
        }
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
