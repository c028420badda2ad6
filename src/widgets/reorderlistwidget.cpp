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
    int height = 0;
    if (count() > 0) {
        height = count() * sizeHintForRow(0) + 2;
        if (horizontalScrollBar()->isVisible())
            height += horizontalScrollBar()->height();
    }
    height = qMax(height, 50);
    if (const int screenHeight = availableScreenHeight(this); screenHeight > 0)
        height = qMin(height, screenHeight);
    return QSize(QListWidget::sizeHint().width(), height);
}

void ReorderListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (count() == 0)
        paintPlaceholderText(viewport(), tr("No columns"), false);
}
