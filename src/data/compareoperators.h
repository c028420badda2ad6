#pragma once

#include "data/enumerations.h"

#include <QList>
#include <QString>

// The operator codes 0 to 20 in ascending order; the emptiness tests (19, 20) only when
// includeEmptinessTests is set.
QList<CompareOperator> compareOperators(bool includeEmptinessTests);

// Evaluates op on a cell value and an operand. Ordering operators and (not) equal compare the
// pair as dates when both date formats are non-empty and both sides read as dates, else as
// numbers when both sides read as numbers, else as texts. caseSensitive applies to every text
// test, the regular expression and the fuzzy operators. An invalid regular expression matches
// nothing; an unknown code gives false.
bool compareValues(int op, const QString &value, const QString &operand,
                   const QString &valueDateFormat, const QString &operandDateFormat,
                   bool caseSensitive);

// The same result as compareValues; dates and numbers are read through the process-wide
// caches of the value reading (emptied by Dataset::clearValueCaches), for per-row filtering.
bool compareValuesCached(int op, const QString &value, const QString &operand,
                         const QString &valueDateFormat, const QString &operandDateFormat,
                         bool caseSensitive);
