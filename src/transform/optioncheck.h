#pragma once

// Checks that the columns chosen in a transform's options still exist in the data of the
// items they refer to: the one place that decides what a gone column does, for the window,
// the command line and batch runs alike. A choice that was made but can no longer be honoured
// never passes as an option that was never set; the gone columns are named in a line, and:
// - a column that decides which rows are kept or what they get (Transform::
//   goneColumnsFailItem: a filter term, a condition, a key column, a bound) fails the item;
// - a column the transform leaves out (Transform::leavesOutGoneColumns: a column of a list
//   whose values it changes or describes, a single column whose own values or new column
//   are all that changes) is a warning, and the item runs on what remains.
// Every column option of every kind is on one of the two lists; one on neither fails.

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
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
// Which of the columns a save leaves out to give: all, those lost among columns of one name (or
// without a name) that the source has now (lostAmongSameNamed), or the others (the source lacks
// them, or moved them).
enum class LeftOutColumns { All, SameNamed, Others };
// True when the column `ref`, last seen by the name `name` (as Dataset::columnName gave it), is
// not in `source` though it may be one of its columns: a column bears that name, or the name is
// a number that may be the one a column without a header name is shown by (its place: the place
// `ref` was last found at, `lastPlace` from 1, is that number, or is not known, 0) and a column
// has no header name. Names cannot tell which, if any, is `ref`. Where it is known whether the
// column had a header name (`headerNamed`: 1 it had, 0 it had none, -1 not known), a column that
// had one may only be a column of that header name, and one without may only be a column
// without a header name.
bool lostAmongSameNamed(const Dataset *source, const ColumnRef &ref, const QString &name,
                        int lastPlace, int headerNamed = -1);
// The line of an option whose columns are missing: "Option 'label': 'a', 'b' not found in the
// input". Charts name their axes' columns the same way. At most the first twenty are named,
// then "and N more".
QString columnsNotFoundLine(const QString &option, const QStringList &missing);
// The same for `count` missing columns of which `firstNames` are named (the first twenty at
// most are used).
QString columnsNotFoundLine(const QString &option, const QStringList &firstNames, int count);

// True when the option's choice is gone with its columns: it holds columns its source lacks
// now (or its kept text names columns beyond the source's) and none that the source has. An
// option not set for that reason is the column check's to judge; one that holds none of its
// columns gone was never set. False while the source does not pass on its rows.
bool choiceGoneWithColumns(const Parameter &option);

// What the check found for one transform.
struct ColumnOptionProblems {
    // One line per enabled option with a gone column that fails the item: one that decides
    // which rows are kept, merged, grouped or get values.
    QStringList errors;
    // One line per enabled option with a gone column that the transform leaves out: the item
    // runs on what remains, in the window and without one.
    QStringList passedOver;
};

// Checks the enabled column options of the transform against the current data of their
// source items. lostOnResolve holds, by option name, the columns (as shown to the user) that
// were dropped when the option's document text was resolved; references in the values that
// do not resolve are added to them. Options whose source is missing, not up to date or
// without columns are not judged.
ColumnOptionProblems checkColumnOptions(const Transform &transform,
                                        const QHash<QString, QStringList> &lostOnResolve);
