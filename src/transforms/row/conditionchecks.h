#pragma once

// Checks shared by the transforms that test rows against conditions set in their options
// (If, Compare Cols, Slice, New Rows): a stored choice or operator that names nothing, and
// regular expressions that do not compile. Each check reports a message instead of letting
// the transform work on a silent fallback. A chosen column the input lacks is the column
// check's (transform/optioncheck.h), which fails or warns before the transform runs.

#include "data/columnref.h"
#include "data/indexes.h"

#include <QHash>
#include <QString>
#include <QStringList>

class Dataset;
class Parameter;
class ColumnCondition;

// False, with `error` naming the option and the text, when the selection option holds (or
// was last read from a document as) a text that is none of its choices.
bool checkSelection(const Parameter &option, QString *error);

// True for the two regular-expression operators.
bool isRegexOperator(int op);

// False, with `error` quoting the pattern, when the condition is a regular-expression test
// whose value (free of column variables, so complete before any row) does not compile.
bool checkConstantPattern(const ColumnCondition &condition, QString *error);

// True when the condition's pattern is only complete row by row (it holds column variables).
bool hasRowPattern(const ColumnCondition &condition);

// Counts the rows whose regular expression, built from cells, does not compile, and words
// them as one warning naming the first five rows. Validity is remembered per distinct
// pattern, so repeated patterns are compiled once.
class PatternProblems
{
public:
    // True when `pattern` compiles; otherwise the 0-based row is counted (once per row).
    bool check(const QString &pattern, int row);
    // Empty when every pattern compiled, else one line:
    // "Invalid regular expression in N row(s): 2, 5, ... + K others".
    QString warning() const;

private:
    QHash<QString, bool> m_valid;
    qint64 m_count = 0;
    int m_lastRow = -1;
    QStringList m_rows;
};
