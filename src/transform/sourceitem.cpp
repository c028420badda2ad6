#include "transform/sourceitem.h"

#include "data/enumerationsio.h"

const Dataset *itemDataset(const SourceItem *item)
{
    return item ? item->dataset() : nullptr;
}

int itemStatus(const SourceItem *item)
{
    return item ? item->status() : StatusToDo;
}

QString itemColumnListText(const SourceItem *item, const QList<ColumnRef> &columns, int max)
{
    return item ? item->columnListText(columns, max) : QString();
}

double itemCanvasY(const SourceItem *item)
{
    return item ? item->canvasY() : 0.0;
}
