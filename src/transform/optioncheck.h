#pragma once

// Checks that the columns chosen in a transform's options still exist in the data of the
// items they refer to. A choice that was made but can no longer be honoured must not pass
// as an option that was never set: the item either fails naming the option or, when only
// some columns of a list are gone, warns naming them. Where the transform's run passes over
// a gone column by a rule of its own (Transform::passesOverGoneColumns: a rename of a gone
// column has no effect, a gone key column groups all rows), the column is named in a
// warning and the item runs, in the window and without one.

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Parameter;
class Transform;

// The column numbers (1-based, each once, in text order) that a column option's document
// text names, wherever in its structure (the kind's DocumentTextColumns); a sort level's sign
// is dropped. Fields that name no column (0, empty, the "keeps its name" marker, the default
// operation) are left out. Kinds whose text names no columns by number give an empty list.
QList<int> documentTextColumnNumbers(int type, const QString &text);

// Every non-null column reference held in the option's value, each once, in value order.
QList<ColumnRef> optionColumnRefs(const Parameter &option);

// How a column the data lacks is named: its last known name quoted, else the item it came from.
QString missingColumnName(const ColumnRef &ref, const QHash<ColumnRef, QString> &names);
// The line of an option whose columns are missing: "Option 'label': 'a', 'b' not found in the
// input". Charts name their axes' columns the same way.
QString columnsNotFoundLine(const QString &option, const QStringList &missing);

// What the check found for one transform.
struct ColumnOptionProblems {
    // One line per enabled option that names columns none of which remains, or a structure
    // (terms, conditions, rules, pairs, operations) one of whose columns is gone.
    QStringList errors;
    // One line per enabled plain list of columns some of whose columns are gone: the item
    // runs on the others, but a run without a window fails it.
    QStringList warnings;
    // One line per enabled option of the transform's passesOverGoneColumns list with a gone
    // column: the run carries the option out as written, in the window and without one.
    QStringList passedOver;
};

// Checks the enabled column options of the transform against the current data of their
// source items. lostOnResolve holds, by option name, the columns (as shown to the user) that
// were dropped when the option's document text was resolved; references in the values that
// do not resolve are added to them. Options whose source is missing, not up to date or
// without columns are not judged.
ColumnOptionProblems checkColumnOptions(const Transform &transform,
                                        const QHash<QString, QStringList> &lostOnResolve);
