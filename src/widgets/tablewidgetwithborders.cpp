/*
 * Lets the base table paint itself, then strokes a line along the top of each chosen row that is
 * in range and visible.
 */
#include "widgets/tablewidgetwithborders.h"

#include <QHeaderView>
#include <QPainter>

TableWidgetWithBorders::TableWidgetWithBorders(QWidget *parent) : QTableWidget(parent) {}

void TableWidgetWithBorders::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    if (m_borderRows.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(
        QPen(palette().brush(QPalette::Dark), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int row : qAsConst(m_borderRows)) {
        if (row < 0 || row >= rowCount() || isRowHidden(row))
            continue;
        // The 2-pixel pen is centred on y, so adding 1 keeps the line inside the row: a top at 64
        // covers pixels 64 and 65.
        const int y = verticalHeader()->sectionViewportPosition(row) + 1;
        painter.drawLine(0, y, width(), y);
    }
}
