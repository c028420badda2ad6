#include "transform/records/sortcolumn.h"

#include <QHash>
#include <QPair>

QVariant sortColumnsToVariant(const QList<SortColumn> &columns, bool (*stopAsked)(int),
                              bool *stopped)
{
    QVariantList list;
    list.reserve(columns.size());
    // Equal keys share one entry: a list of millions of keys names a few columns.
    QHash<QPair<ColumnRef, bool>, QVariant> entries;
    for (int i = 0; i < columns.size(); ++i) {
        if (stopAsked && stopAsked(i)) {
            if (stopped)
                *stopped = true;
            return QVariant();
        }
        const SortColumn &column = columns.at(i);
        const QPair<ColumnRef, bool> key(column.column, column.ascending);
        auto entry = entries.constFind(key);
        if (entry == entries.constEnd()) {
            entry = entries.insert(
                key, QVariant(QVariantList{column.column.toVariant(), column.ascending}));
        }
        list.append(*entry);
    }
    return list;
}

QList<SortColumn> sortColumnsFromVariant(const QVariant &value)
{
    QList<SortColumn> columns;
    const QVariantList items = value.toList();
    columns.reserve(items.size());
    // Entries that share one list (sortColumnsToVariant makes equal keys share) are read once,
    // known by where that list's items are stored. Only an entry holding a list of its own is
    // known so: a list converted from another type lives no longer than its turn, and its
    // place may be taken by the next one.
    QHash<const QVariant *, SortColumn> read;
    for (const QVariant &item : items) {
        const QVariantList parts = item.toList();
        if (parts.size() < 2)
            continue;
        const bool stored = item.userType() == QMetaType::QVariantList;
        auto known = stored ? read.constFind(&parts.constFirst()) : read.constEnd();
        if (known == read.constEnd()) {
            SortColumn column;
            column.column = ColumnRef::fromVariant(parts.at(0));
            column.ascending = parts.at(1).toBool();
            if (!stored) {
                columns.append(column);
                continue;
            }
            known = read.insert(&parts.constFirst(), column);
        }
        columns.append(*known);
    }
    return columns;
}
