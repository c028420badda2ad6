#pragma once

#include <QBrush>
#include <QStyledItemDelegate>

// Draws a proportional bar behind a cell's text. The bar's length is the fraction (0 to 1)
// held as Qt::UserRole + 1 of the index; cells without it get no bar.
class BarDelegate : public QStyledItemDelegate
{
public:
    explicit BarDelegate(QObject *parent);

    void setShowBars(bool on) { m_showBars = on; }
    bool showBars() const { return m_showBars; }
    // The bar's right edge for a cell starting at `left`, `width` pixels wide; left of
    // `left` when nothing is to be filled.
    static int barRight(int left, int width, double fraction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QBrush m_barBrush;
    bool m_showBars = true;
};
