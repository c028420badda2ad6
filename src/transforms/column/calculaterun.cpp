/*
 * Evaluates one operation row by row and returns the text of each result cell. The constructor
 * prepares each operand as column texts or a constant; evaluate() fetches the texts of a row and
 * passes them to a rule for text, booleans, numbers, integers or dates, chosen by the operation
 * and by whether m_date1 is set. The rules defined here return true with the result in the cell,
 * or call fail() for an error text and a message and return false. Successes, errors and messages
 * add up over the calls, so warningLines() covers the rows evaluated so far.
 */
#include "transforms/column/calculaterun.h"

#include "data/codepoints.h"
#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textsimilarity.h"
#include "data/textutils.h"
#include "transforms/column/transformcalculate.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace
{

// The first two texts go into the result cell, the patterns after them into the warning lines.
// Column forms take the value, the column name and the row; short forms take the value and the
// row.
const QString NumberExpected = QStringLiteral("Error: number expected");
const QString InvalidOperation = QStringLiteral("Error: invalid operation");
const QString NotValidInColumn =
    QStringLiteral("'%1' is not a valid value for this operation in column '%2' at row %3");
const QString NotValid = QStringLiteral("'%1' is not a valid value for this operation at row %2");
const QString NotIntegerInColumn =
    QStringLiteral("'%1' is not an integer in column '%2' at row %3");
const QString NotInteger = QStringLiteral("'%1' is not an integer at row %2");

// Whole numbers beyond the 64-bit range of the integer reader, written digit for digit.
QString wideIntegerText(qint64 value, int step)
{
    // Adding the step at either end of the 64-bit range would overflow, which is undefined for
    // signed integers, so those two results are spelled out. Callers pass a step of 1 or -1.
    if (step > 0 && value == std::numeric_limits<qint64>::max())
        return QStringLiteral("9223372036854775808");
    if (step < 0 && value == std::numeric_limits<qint64>::min())
        return QStringLiteral("-9223372036854775809");
    return intText(value + step);
}

// An integral double as an exact integer text.
QString wholeNumberText(double value)
{
    // The limit lies below 2^63, about 9.22e18, so the cast is well defined. Larger values, and
    // NaN, which fails the comparison, are written as doubles.
    if (std::fabs(value) < 9.0e18)
        return intText(qint64(value));
    return doubleText(value);
}

int occurrences(const QString &needle, const QString &haystack)
{
    // The search resumes one position after each match, so overlapping matches count: "aa" occurs
    // 3 times in "aaaa". textRule() keeps an empty needle away, since that would match at every
    // position.
    int count = 0;
    for (int at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++count;
    return count;
}

} // namespace

CalculateRun::CalculateRun(const Dataset &data, int operation, const CalculateValue &value1,
                           const CalculateValue &value2, const QStringList &dateFormats)
    : m_data(data), m_operation(operation),
      m_binary(TransformCalculate::isBinaryOperation(operation)), m_value1(value1), m_value2(value2)
{
    // Without a column number of at least 1 no texts are prepared, and evaluate() falls back to
    // the constant of the operand.
    if (m_value1.isColumn && m_value1.number >= 1)
        m_texts1 = std::make_unique<ColumnTexts>(data, m_value1.index);
    // The second operand is prepared only for binary operations; evaluate() gives the unary ones
    // an empty second text.
    if (m_binary && m_value2.isColumn && m_value2.number >= 1)
        m_texts2 = std::make_unique<ColumnTexts>(data, m_value2.index);
    detectDates(dateFormats);
}

CalculateRun::~CalculateRun() = default;

void CalculateRun::fail(QString &cell, const QString &cellText, const QString &message)
{
    cell = cellText;
    // Errors go on being counted after the cap on stored messages, which lets warningLines() say
    // how many were left out. A row with two bad operands comes here twice and counts as two
    // errors.
    if (m_errors < MessageCap)
        m_messages.append(message);
    ++m_errors;
}

QString CalculateRun::valueMessage(const CalculateValue &value, const QString &columnForm,
                                   const QString &shortForm, const QString &text, int row) const
{
    // Rows count from 0 in the code and from 1 in the messages.
    const QString rowText = QString::number(row + 1);
    // One pass, so that a cell text holding "%2" is quoted as it stands.
    if (value.isColumn)
        return columnForm.arg(text, value.columnName, rowText);
    return shortForm.arg(text, rowText);
}

QStringList CalculateRun::warningLines() const
{
    QStringList lines;
    if (m_errors <= 0)
        return lines;
    lines = m_messages;
    // If 3 more errors were counted than messages stored, the line reads "+ 3 others". Without
    // errors the function has already returned an empty list, so the closing blank line only
    // follows real messages.
    const int others = m_errors - m_messages.size();
    if (others > 0) {
        lines << QStringLiteral("+ %1 %2").arg(QString::number(others),
                                               others == 1 ? QStringLiteral("other")
                                                           : QStringLiteral("others"));
    }
    lines << QString();
    return lines;
}

QString CalculateRun::evaluate(int row)
{
    const QString text1 = m_texts1 ? m_texts1->text(row) : m_value1.constant;
    const QString text2 = !m_binary  ? QString()
                          : m_texts2 ? m_texts2->text(row)
                                     : m_value2.constant;

    QString cell;
    bool ok = false;
    if (m_binary) {
        switch (m_operation) {
        case CalcLevDistance:
        case CalcIndexOf:
        case CalcLastIndexOf:
        case CalcOccurrences:
            ok = textRule(text1, text2, cell);
            break;
        // The additions go to dateTimeAddition() whether or not m_date1 is set, unlike the
        // operations under default.
        case CalcDateTimeAddMSecs:
        case CalcDateTimeAddSecs:
        case CalcDateTimeAddHours:
        case CalcDateTimeAddDays:
        case CalcDateTimeAddMonths:
        case CalcDateTimeAddYears:
            ok = dateTimeAddition(text1, text2, row, cell);
            break;
        default:
            // The date test comes first, so with m_date1 set even Or, And and Xor go to
            // dateArithmetic(). Modulus and the bitwise operations enter through numberRule(),
            // which hands them on to integerRule().
            if (m_date1)
                ok = dateArithmetic(text1, text2, row, cell);
            else if (m_operation == CalcOr || m_operation == CalcAnd || m_operation == CalcXor)
                ok = booleanRule(text1, text2, row, cell);
            else
                ok = numberRule(text1, text2, row, cell);
            break;
        }
    } else {
        switch (m_operation) {
        case CalcLength:
        case CalcWordCount:
            ok = textRule(text1, text2, cell);
            break;
        case CalcMSecsToDateTime:
        case CalcDateTimeToMSecs:
        case CalcJulianDayToDate:
        case CalcMSecsToTime:
        case CalcTimeToMSecs:
        case CalcDateTimeToUTC:
            ok = conversion(text1, row, cell);
            break;
        case CalcDayOfWeek:
        case CalcDayOfMonth:
        case CalcDayOfYear:
        case CalcMonth:
        case CalcYear:
        case CalcWeekOfYear:
        case CalcDateToJulianDay:
        case CalcQuarter:
        case CalcDaysInMonth:
        case CalcDaysInYear:
            // These operations only make sense for dates, so without m_date1 they go to
            // dateExpected() and not to the number rule.
            ok = m_date1 ? unaryDateRule(text1, row, cell)
                         : dateExpected(text1, m_value1, row, cell);
            break;
        default:
            // The remaining operations, such as absolute value or rounding, accept either kind:
            // m_date1 decides between the date rule and the number rule.
            ok = m_date1 ? unaryDateRule(text1, row, cell) : unaryNumberRule(text1, row, cell);
            break;
        }
    }
    if (ok)
        ++m_successes;
    return cell;
}

bool CalculateRun::textRule(const QString &text1, const QString &text2, QString &cell) const
{
    // For the searches text1 is what is looked for and text2 is where. A search without a match
    // leaves the cell empty and still counts as a success, because this rule returns true in every
    // case.
    switch (m_operation) {
    case CalcLevDistance:
        cell = intText(codePointLevenshteinDistance(text1, text2));
        break;
    case CalcIndexOf: {
        // Positions and lengths count characters: a pair (an emoji) is one.
        const int at = text2.indexOf(text1);
        // Turns a 0-based UTF-16 offset into a 1-based character position. For "b" after one emoji
        // the offset is 2, the character index 1 and the result 2.
        cell = at < 0 ? QString() : intText(codePointIndexOfOffset(text2, at) + 1);
        break;
    }
    case CalcLastIndexOf: {
        // An empty search text is placed just after the last character, so "abc" gives 4.
        if (text1.isEmpty()) {
            cell = intText(qint64(codePointCount(text2)) + 1);
        } else {
            const int at = text2.lastIndexOf(text1);
            cell = at < 0 ? QString() : intText(codePointIndexOfOffset(text2, at) + 1);
        }
        break;
    }
    case CalcOccurrences:
        // An empty search text gives an empty cell, not a count.
        cell = text1.isEmpty() ? QString() : intText(occurrences(text1, text2));
        break;
    case CalcLength:
        cell = intText(codePointCount(text1));
        break;
    case CalcWordCount:
        cell = intText(wordCount(text1));
        break;
    default:
        break;
    }
    return true;
}

bool CalculateRun::booleanRule(const QString &text1, const QString &text2, int row, QString &cell)
{
    bool ok1 = false;
    bool ok2 = false;
    const bool b1 = textToBool(text1, true, true, &ok1);
    const bool b2 = textToBool(text2, true, true, &ok2);
    const QString errorText = QStringLiteral("Error: boolean expected");
    // Both operands are checked before returning, so a row with two bad values yields two
    // messages.
    if (!ok1)
        fail(cell, errorText, valueMessage(m_value1, NotValidInColumn, NotValid, text1, row));
    if (!ok2)
        fail(cell, errorText, valueMessage(m_value2, NotValidInColumn, NotValid, text2, row));
    if (!ok1 || !ok2)
        return false;
    bool result = false;
    if (m_operation == CalcOr)
        result = b1 || b2;
    else if (m_operation == CalcAnd)
        result = b1 && b2;
    else
        result = b1 != b2;
    cell = boolText(result);
    return true;
}

bool CalculateRun::integerRule(const QString &text1, const QString &text2, int row, QString &cell)
{
    // Stops at the first operand that is not an integer, so a row adds at most one message here,
    // unlike in numberRule().
    bool ok = false;
    const qint64 n1 = textToLongLong(text1, false, false, &ok);
    if (!ok) {
        fail(cell, InvalidOperation,
             valueMessage(m_value1, NotIntegerInColumn, NotInteger, text1, row));
        return false;
    }
    const qint64 n2 = textToLongLong(text2, false, false, &ok);
    if (!ok) {
        fail(cell, InvalidOperation,
             valueMessage(m_value2, NotIntegerInColumn, NotInteger, text2, row));
        return false;
    }
    qint64 result = 0;
    switch (m_operation) {
    case CalcModulus:
        // Must come before the remainder, which is undefined for a zero divisor. Otherwise the
        // result takes the sign of the first operand: -7 and 3 give -1.
        if (n2 == 0) {
            const QString rowText = QString::number(row + 1);
            fail(cell, InvalidOperation,
                 m_value2.isColumn ? QStringLiteral("Modulus by 0 in column '%1' at row %2")
                                         .arg(m_value2.columnName, rowText)
                                   : QStringLiteral("Modulus by 0 at row %1").arg(rowText));
            return false;
        }
        // The smallest integer divided by -1 overflows (and traps); its remainder is 0.
        result = n2 == -1 ? 0 : n1 % n2;
        break;
    case CalcAndBitwise:
        result = n1 & n2;
        break;
    case CalcOrBitwise:
        result = n1 | n2;
        break;
    default:
        result = n1 ^ n2;
        break;
    }
    // Written as an integer: a double would round one past 2^53.
    cell = intText(result);
    return true;
}

bool CalculateRun::numberRule(const QString &text1, const QString &text2, int row, QString &cell)
{
    bool ok1 = false;
    bool ok2 = false;
    const double x1 = textToDouble(text1, false, true, &ok1);
    const double x2 = textToDouble(text2, false, true, &ok2);
    if (!ok1)
        fail(cell, NumberExpected, valueMessage(m_value1, NotValidInColumn, NotValid, text1, row));
    if (!ok2)
        fail(cell, NumberExpected, valueMessage(m_value2, NotValidInColumn, NotValid, text2, row));
    if (!ok1 || !ok2)
        return false;

    double result = 0;
    switch (m_operation) {
    case CalcAdd:
        result = x1 + x2;
        break;
    case CalcSubtract:
        result = x1 - x2;
        break;
    case CalcMultiply:
        result = x1 * x2;
        break;
    case CalcPower:
        result = std::pow(x1, x2);
        break;
    case CalcMaximum:
        result = x2 > x1 ? x2 : x1;
        break;
    case CalcMinimum:
        result = x2 <= x1 ? x2 : x1;
        break;
    case CalcDivide:
        // Floating-point division would not stop at zero but give an infinity or NaN, so the case
        // is reported here. Negative zero compares equal to 0 and is caught too.
        if (x2 == 0) {
            const QString rowText = QString::number(row + 1);
            fail(cell, QStringLiteral("Error: divide by 0"),
                 m_value2.isColumn ? QStringLiteral("Divide by 0 in column '%1' at row %2")
                                         .arg(m_value2.columnName, rowText)
                                   : QStringLiteral("Divide by 0 at row %1").arg(rowText));
            return false;
        }
        result = x1 / x2;
        break;
    default:
        // Modulus and the bitwise operations end up here. The texts are read again as integers
        // instead of using x1 and x2, since a double cannot hold every integer past 2^53.
        return integerRule(text1, text2, row, cell);
    }
    // Finite operands giving an infinite result overflowed: "NaN" would pass for a value.
    if (std::isinf(result)) {
        // For example 1e200 times 1e200 exceeds the largest double, about 1.8e308, and becomes
        // infinite.
        fail(cell, QStringLiteral("Error: overflow"),
             QStringLiteral("Overflow at row %1").arg(row + 1));
        return false;
    }
    cell = doubleText(result);
    return true;
}

bool CalculateRun::unaryNumberRule(const QString &text, int row, QString &cell)
{
    bool ok = false;
    // This first reading decides whether the text is a number at all; only its failure is reported
    // as "number expected".
    const double x = textToDouble(text, false, true, &ok);
    if (!ok) {
        fail(cell, NumberExpected,
             valueMessage(m_value1, QStringLiteral("'%1' is not a number in column '%2' at row %3"),
                          QStringLiteral("'%1' is not a number at row %3"), text, row));
        return false;
    }
    // Returns false so that a branch can report the error and leave the rule in one statement.
    const auto notPositive = [&]() {
        fail(cell, QStringLiteral("Error: >0 expected"),
             valueMessage(m_value1, QStringLiteral("'%1' <= 0 in column '%2' at row %3"),
                          QStringLiteral("'%1' <= 0 at row %2"), text, row));
        return false;
    };
    // Base 2 is the fallback for whatever is neither Log10 nor Ln, so a new operation needs its
    // own case in both switches below, or it would be computed as a base 2 logarithm.
    const auto logarithm = [&](double value) {
        if (m_operation == CalcLog10)
            return std::log10(value);
        if (m_operation == CalcLn)
            return std::log(value);
        return std::log2(value);
    };

    // Reuses ok, but a failure here is no error: it only means that the double path below is
    // taken. The integer path keeps large values exact, as with 9007199254740993, which a double
    // would round to 9007199254740992.
    const qint64 n = textToLongLong(text, false, true, &ok);
    if (ok) {
        switch (m_operation) {
        case CalcAbs:
            // Negating the smallest integer directly would overflow, so 1 is added before and
            // after the sign change. For -5 that is -(-4) = 4, then 5; the smallest integer
            // reaches the largest one and wideIntegerText() writes 9223372036854775808.
            cell = n < 0 ? wideIntegerText(-(n + 1), 1) : intText(n);
            break;
        case CalcCeiling:
        case CalcFloor:
        case CalcRound:
            cell = intText(n);
            break;
        case CalcSign:
            cell = intText(n > 0 ? 1 : n < 0 ? -1 : 0);
            break;
        case CalcIncrement:
            cell = wideIntegerText(n, 1);
            break;
        case CalcDecrement:
            cell = wideIntegerText(n, -1);
            break;
        default:
            // For an integer, below 1 is the same as not positive, where no logarithm exists.
            if (n < 1)
                return notPositive();
            cell = doubleText(logarithm(double(n)));
            break;
        }
        return true;
    }

    switch (m_operation) {
    case CalcAbs:
        cell = doubleText(std::fabs(x));
        break;
    case CalcIncrement:
        cell = doubleText(x + 1);
        break;
    case CalcDecrement:
        cell = doubleText(x - 1);
        break;
    case CalcCeiling:
        // The ceiling of -0.5 is negative zero; the integer conversion in wholeNumberText() drops
        // the sign, so the cell reads 0.
        cell = wholeNumberText(std::ceil(x));
        break;
    case CalcFloor:
        cell = wholeNumberText(std::floor(x));
        break;
    case CalcRound: {
        // Halves go up; x - floor(x) is exact where a fraction exists, unlike x + 0.5.
        double whole = std::floor(x);
        // 2.5 gives 3, and -2.5 has the floor -3 and a difference of 0.5, so it gives -2.
        // 0.49999999999999994 stays 0, whereas adding 0.5 to it would round up to 1.
        if (x - whole >= 0.5)
            whole += 1;
        cell = wholeNumberText(whole);
        break;
    }
    case CalcSign:
        cell = intText(x > 0 ? 1 : x < 0 ? -1 : 0);
        break;
    default:
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // values. Fractions between 0 and 1 pass: 0.5 gives -1 in base 2.
        if (!(x > 0))
            return notPositive();
        cell = doubleText(logarithm(x));
        break;
    }
    return true;
}
