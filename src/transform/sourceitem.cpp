/*
 * Answers for a source item that may be unset by testing the pointer first and giving a neutral
 * value in place of a virtual call.
 */
#include "transform/sourceitem.h"

#include "data/enumerationsio.h"

const Dataset *itemDataset(const SourceItem *item)
{
    return item ? item->dataset() : nullptr;
}

bool itemPassesRows(const SourceItem *item)
{
    if (!item)
        return false;
    const int status = item->status();
    // An item in any other status, such as one waiting to run, fails both tests.
    return status == StatusDone || (status == StatusError && item->passesOutputOnError());
}

QString itemColumnListText(const SourceItem *item, const QList<ColumnRef> &columns, int max)
{
    return item ? item->columnListText(columns, max) : QString();
}

double itemCanvasY(const SourceItem *item)
{
    return item ? item->canvasY() : 0.0;
}
