#include "transform/records/sortcolumn.h"

QVariant sortColumnsToVariant(const QList<SortColumn> &columns)
{
    QVariantList list;
    list.reserve(columns.size());
    for (const SortColumn &column : columns)
        list.append(QVariant(QVariantList{column.column.toVariant(), column.ascending}));
    return list;
}

QList<SortColumn> sortColumnsFromVariant(const QVariant &value)
{
    QList<SortColumn> columns;
    const QVariantList items = value.toList();
    for (const QVariant &item : items) {
        const QVariantList parts = item.toList();
        if (parts.size() < 2)
            continue;
        SortColumn column;
        column.column = ColumnRef::fromVariant(parts.at(0));
        column.ascending = parts.at(1).toBool();
        columns.append(column);
    }
    return columns;
}
