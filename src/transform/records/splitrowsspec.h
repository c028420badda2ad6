#pragma once

#include "data/columnref.h"
#include "data/indexes.h"

#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// How Split Rows cuts each row into several rows.
struct SplitRowsSpec {
    enum Mode : int {
        MatchingNames = 0, // before each column whose name matches
        Automatic = 1,     // at the repeats of the first repeated column name
        EveryNColumns = 2  // `times` splits from `startColumn`, `every` columns apart
    };

    int mode = MatchingNames;
    int times = 1;
    int every = 1;
    ColumnRef startColumn;
    int matchOperator = 1; // CompareOperator, mode 0
    QString matchValue;    // mode 0

    // Ascending 0-based indexes of the first column of each new part. When there is at
    // least one, `width` becomes the width of the widest part; otherwise it is untouched.
    QList<ColumnIndex> splitPositions(const Dataset &data, int &width, bool caseSensitive) const;

    bool operator==(const SplitRowsSpec &other) const;
    bool operator!=(const SplitRowsSpec &other) const { return !(*this == other); }
};

// [mode, times, every, start ref, match operator, match value]
QVariant splitRowsSpecToVariant(const SplitRowsSpec &split);
// Lists shorter than six give the default record.
SplitRowsSpec splitRowsSpecFromVariant(const QVariant &value);
