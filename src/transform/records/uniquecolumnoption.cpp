/*
 * Plain helpers over a list of column and operation pairs. They filter or count it by operation,
 * build a starting list, index it by column, and convert it to nested QVariant lists and back.
 * Filtering and both conversions keep the list order, while the hash drops it. No helper changes
 * its input or holds state.
 */
#include "transform/records/uniquecolumnoption.h"

#include "data/dataset.h"

QList<ColumnRef> uniqueColumnsWithOperation(const QList<UniqueColumnOption> &options, int operation)
{
    QList<ColumnRef> columns;
    for (const UniqueColumnOption &entry : options) {
        if (entry.option == operation)
            columns.append(entry.column);
    }
    return columns;
}

int uniqueOperationCount(const QList<UniqueColumnOption> &options, int operation)
{
    int count = 0;
    for (const UniqueColumnOption &entry : options) {
        if (entry.option == operation)
            ++count;
    }
    return count;
}

QList<UniqueColumnOption> defaultUniqueColumnOptions(const Dataset &data)
{
    // Without this check, index 0 below would name a column that does not exist.
    if (data.columnCount() < 1)
        return {};
    UniqueColumnOption entry;
    entry.column = data.columnRef(ColumnIndex(0));
    entry.option = 0;
    return {entry};
}

QHash<ColumnRef, int> uniqueOperationsByColumn(const QList<UniqueColumnOption> &options)
{
    QHash<ColumnRef, int> byColumn;
    for (const UniqueColumnOption &entry : options)
        byColumn.insert(entry.column, entry.option);
    return byColumn;
}

QVariant uniqueColumnOptionsToVariant(const QList<UniqueColumnOption> &options)
{
    QVariantList list;
    list.reserve(options.size());
    // The explicit QVariant keeps each pair as one nested item; QList also has an append that
    // takes a list, which would add the two values flat.
    for (const UniqueColumnOption &entry : options)
        list.append(QVariant(QVariantList{entry.column.toVariant(), entry.option}));
    return list;
}

QList<UniqueColumnOption> uniqueColumnOptionsFromVariant(const QVariant &value)
{
    QList<UniqueColumnOption> options;
    const QVariantList items = value.toList();
    for (const QVariant &item : items) {
        const QVariantList parts = item.toList();
        if (parts.size() < 2)
            continue;
        UniqueColumnOption entry;
        entry.column = ColumnRef::fromVariant(parts.at(0));
        entry.option = parts.at(1).toInt();
        options.append(entry);
    }
    return options;
}
