/*
 * Walks a dataset's columns by index to collect their references or names, so that entry c of
 * either list belongs to column c and lists of several datasets can be joined in step.
 */
#include "transforms/merge/mergecolumns.h"

#include "data/dataset.h"

QList<ColumnRef> columnRefsOf(const Dataset &data)
{
    QList<ColumnRef> refs;
    refs.reserve(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        refs.append(data.columnRef(ColumnIndex(c)));
    return refs;
}

QStringList columnNamesOf(const Dataset &data)
{
    QStringList names;
    names.reserve(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        names.append(data.columnName(ColumnIndex(c)));
    return names;
}
