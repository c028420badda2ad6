#include "widgets/tablewidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

TableWidget::TableWidget(QWidget *parent) : TableWidgetWithBorders(parent) {}

QList<int> TableWidget::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList indexes =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    for (const QModelIndex &index : indexes)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TableWidget::preferredHeight() const
{
    int height = 2 * frameWidth();
    if (horizontalHeader()->isVisible())
        height += horizontalHeader()->height();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    return height;
}

void TableWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_deleteKeysRemoveRows &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        const QList<int> rows = selectedRows();
        for (int i = rows.size() - 1; i >= 0; --i)
            removeRow(rows.at(i));
        if (!rows.isEmpty()) {
            event->accept();
            return;
        }
    }
    TableWidgetWithBorders::keyPressEvent(event);
}
