/*
 * Decides whether one comparison operator holds between a cell value and an operand. Both public
 * comparison functions end in evaluate() and differ only in the flag that makes orderPair() read
 * dates and numbers through the cached reader. evaluate() answers the containment, prefix, suffix
 * and emptiness tests on the text itself, derives the six equality and ordering operators from one
 * three-way result, and takes regular expressions from a cache kept per thread.
 */
#include "data/compareoperators.h"

#include "data/textsimilarity.h"
#include "data/valuereading.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace
{

// Compiled patterns, keyed by pattern and case flag. Conditions run once per row with the
// same operand, so compiling once per distinct pattern saves most of the work; operands built
// from column variables can differ per row, so the cache is emptied when it grows large.
const QRegularExpression &cachedExpression(const QString &pattern, bool caseSensitive)
{
    constexpr int maxEntries = 256;
    // One hash per case flag, since the same pattern compiles differently for each. Being
    // thread_local they need no lock, but the reference handed out holds only until the next call
    // on the same thread, which may insert or clear.
    thread_local QHash<QString, QRegularExpression> cache[2];
    QHash<QString, QRegularExpression> &expressions = cache[caseSensitive ? 1 : 0];
    auto it = expressions.find(pattern);
    if (it == expressions.end()) {
        // The limit counts one case flag only: with 256 patterns held, a new one empties that hash
        // and leaves the other as it is.
        if (expressions.size() >= maxEntries)
            expressions.clear();
        QRegularExpression expression(pattern, caseSensitive
                                                   ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption);
        // Compiles now rather than at a later match. An invalid pattern is cached as well, so it
        // is not parsed again for each row.
        expression.optimize();
        it = expressions.insert(pattern, expression);
    }
    return it.value();
}

// Negative, zero or positive as value orders before, equal to or after operand.
int orderPair(const QString &value, const QString &operand, const QString &valueDateFormat,
              const QString &operandDateFormat, bool caseSensitive, bool cached)
{
    bool bothDates = false;
    bool bothNumbers = false;
    QDate dateA;
    QDate dateB;
    double numberA = 0;
    double numberB = 0;
    if (cached)
        readAsDatesOrNumbersCached(value, operand, valueDateFormat, operandDateFormat, bothDates,
                                   dateA, dateB, true, bothNumbers, numberA, numberB);
    else
        readAsDatesOrNumbers(value, operand, valueDateFormat, operandDateFormat, bothDates, dateA,
                             dateB, bothNumbers, numberA, numberB);
    if (bothDates) {
        // Julian days are plain day counts, so 31 January 2024 (2460341) comes before 1 February
        // 2024 (2460342) whatever the two date formats are.
        const qint64 a = dateA.toJulianDay();
        const qint64 b = dateB.toJulianDay();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Read as numbers, 10 against 9 gives 1; compared as texts it would give -1, as the character
    // 1 sorts before 9.
    if (bothNumbers)
        return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
    return QString::compare(value, operand,
                            caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool evaluate(int op, const QString &value, const QString &operand, const QString &valueDateFormat,
              const QString &operandDateFormat, bool caseSensitive, bool cached)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (op) {
    case CompareContains:
        return value.indexOf(operand, 0, cs) != -1;
    case CompareNotContains:
        return value.indexOf(operand, 0, cs) == -1;
    // An empty operand starts and ends every text, as it is contained in every text; QString
    // says otherwise when exactly one side is null, so it is decided here.
    case CompareStartsWith:
        return operand.isEmpty() || value.startsWith(operand, cs);
    case CompareNotStartsWith:
        return !operand.isEmpty() && !value.startsWith(operand, cs);
    case CompareEndsWith:
        return operand.isEmpty() || value.endsWith(operand, cs);
    case CompareNotEndsWith:
        return !operand.isEmpty() && !value.endsWith(operand, cs);
    case CompareEqual:
    case CompareNotEqual:
    case CompareGreater:
    case CompareLess:
    case CompareGreaterOrEqual:
    case CompareLessOrEqual: {
        // One three-way result serves all six codes, so they agree with each other: at -1, less,
        // less or equal and not equal hold and the other three do not.
        const int order =
            orderPair(value, operand, valueDateFormat, operandDateFormat, caseSensitive, cached);
        switch (op) {
        case CompareEqual:
            return order == 0;
        case CompareNotEqual:
            return order != 0;
        case CompareGreater:
            return order > 0;
        case CompareLess:
            return order < 0;
        case CompareGreaterOrEqual:
            return order >= 0;
        // Only CompareLessOrEqual is left to arrive here.
        default:
            return order <= 0;
        }
    }
    case CompareMatchesRegex:
    case CompareNotMatchesRegex: {
        const QRegularExpression &expression = cachedExpression(operand, caseSensitive);
        // The pattern may match anywhere in the value. Checking isValid() first leaves found false
        // for an invalid pattern, so the negated operator then holds for every value.
        const bool found = expression.isValid() && value.contains(expression);
        return op == CompareMatchesRegex ? found : !found;
    }
    case CompareFuzzy90:
    case CompareFuzzy80:
    case CompareFuzzy70:
    case CompareFuzzy60:
    case CompareFuzzy50: {
        // The five codes differ only in this threshold, and a percentage equal to it passes.
        // Without case sensitivity both sides are lowered first, as similarityPercent() is given
        // no case flag.
        const int threshold = fuzzyMatchPercent(op);
        const int percent = caseSensitive
                                ? similarityPercent(value, operand, threshold)
                                : similarityPercent(value.toLower(), operand.toLower(), threshold);
        return percent >= threshold;
    }
    case CompareIsEmpty:
        return value.isEmpty();
    case CompareIsNotEmpty:
        return !value.isEmpty();
    default:
        return false;
    }
}

} // namespace

QList<CompareOperator> compareOperators(bool includeEmptinessTests)
{
    QList<CompareOperator> operators;
    for (int code = 0; code < CompareOperatorCount; ++code) {
        const int op = toCompareOperator(code);
        if (!includeEmptinessTests && isUnaryCompareOperator(op))
            continue;
        operators.append(static_cast<CompareOperator>(op));
    }
    return operators;
}

bool compareValues(int op, const QString &value, const QString &operand,
                   const QString &valueDateFormat, const QString &operandDateFormat,
                   bool caseSensitive)
{
    return evaluate(op, value, operand, valueDateFormat, operandDateFormat, caseSensitive, false);
}

bool compareValuesCached(int op, const QString &value, const QString &operand,
                         const QString &valueDateFormat, const QString &operandDateFormat,
                         bool caseSensitive)
{
    return evaluate(op, value, operand, valueDateFormat, operandDateFormat, caseSensitive, true);
}
