#pragma once

// The columns an input's data is expected to have, and what to do when a read differs.

#include <QStringList>

struct Schema {
    bool inUse = false;
    // Expected column names in order, compared exactly.
    QStringList columnNames;
    // By index, the value that fills a column added as missing; may be shorter.
    QStringList missingValues;
    // 0 "Add as in schema", 1 "Treat as an error".
    int missingColumns = 0;
    // 0 "Re-order as in schema", 1 "Treat as an error".
    int outOfOrder = 0;
    // 0 "Add to end", 1 "Ignore", 2 "Treat as an error".
    int extraColumns = 0;

    bool operator==(const Schema &other) const
    {
        return inUse == other.inUse && columnNames == other.columnNames &&
               missingValues == other.missingValues && missingColumns == other.missingColumns &&
               outOfOrder == other.outOfOrder && extraColumns == other.extraColumns;
    }
    bool operator!=(const Schema &other) const { return !(*this == other); }
};
