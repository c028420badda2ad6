/*
 * Sizes the list to its rows through a Maximum vertical policy, which makes the height hint a
 * ceiling for layouts, and draws the placeholder over the base painting while the list has no
 * items.
 */
#include "widgets/reorderlistwidget.h"

#include "widgets/widgetutils.h"

#include <QScrollBar>

ReorderListWidget::ReorderListWidget(QWidget *parent) : QListWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QSize ReorderListWidget::sizeHint() const
{
    return QSize(QListWidget::sizeHint().width(), listRowsHeight(this));
}

void ReorderListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (count() == 0)
        paintPlaceholderText(viewport(), tr("No columns"), false);
}
