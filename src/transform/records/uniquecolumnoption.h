#pragma once

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QVariant>

class Dataset;

// The operation of a document field that is not a number: no operation, so its column is
// neither a key nor an aggregate the transform knows (its cells come out empty).
constexpr int UniqueUnreadableOperation = -1;

// What the Unique transform does with one column: a UniqueOperation code, 0 (Keep unique)
// marking a key column. Columns without an entry are treated as 1 (Keep first).
struct UniqueColumnOption {
    ColumnRef column;
    int option = 1;

    bool operator==(const UniqueColumnOption &other) const
    {
        return column == other.column && option == other.option;
    }
    bool operator!=(const UniqueColumnOption &other) const { return !(*this == other); }
};

// Columns of the entries with `operation`, in list order.
QList<ColumnRef> uniqueColumnsWithOperation(const QList<UniqueColumnOption> &options,
                                            int operation);
// Number of entries with `operation`.
int uniqueOperationCount(const QList<UniqueColumnOption> &options, int operation);
// One entry (first column, Keep unique) for a dataset with columns; empty otherwise.
QList<UniqueColumnOption> defaultUniqueColumnOptions(const Dataset &data);
// Column to operation; a later entry for a column replaces an earlier one.
QHash<ColumnRef, int> uniqueOperationsByColumn(const QList<UniqueColumnOption> &options);

// [[ref, option], ...]
QVariant uniqueColumnOptionsToVariant(const QList<UniqueColumnOption> &options);
// Reads the list form; items that are not lists of two or more are skipped.
QList<UniqueColumnOption> uniqueColumnOptionsFromVariant(const QVariant &value);
