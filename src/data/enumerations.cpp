/*
 * Turns the int codes of transform options into display lists and texts, and turns stored or
 * picked values back into usable codes. A values list supplies the codes to offer, a name function
 * labels each one, and the range-checked conversions replace an integer outside the table by a
 * fixed code. No function keeps changing state, so calls may come in any order. Unknown codes are
 * not named alike everywhere: some families fall back to the name of code 0, others give an empty
 * text, and unique operations show the number itself.
 */
#include "data/enumerations.h"

#include "data/enumerationcodes.h"

#include <QStringList>

namespace
{

// Inserted through arg() into the two emptiness texts, so both symbols are built from the same
// character.
const QChar EmptySetSign(0x2205);

} // namespace

// Each text is a symbol, one or more blanks, then a description. A symbol must hold no blank and
// differ from all the others, because symbolOnly cuts at the first blank and
// compareOperatorFromText searches by the result.
QString compareOperatorName(int op, bool symbolOnly)
{
    QString text;
    switch (op) {
    case CompareEqual:
        text = QStringLiteral("=   Equal to");
        break;
    case CompareStartsWith:
        text = QStringLiteral("^   Starts with");
        break;
    case CompareEndsWith:
        text = QStringLiteral("$   Ends with");
        break;
    case CompareGreater:
        text = QStringLiteral(">   Greater than");
        break;
    case CompareLess:
        text = QStringLiteral("<   Less than");
        break;
    case CompareGreaterOrEqual:
        text = QStringLiteral(">=  Greater than equal");
        break;
    case CompareLessOrEqual:
        text = QStringLiteral("<=  Less than equal");
        break;
    case CompareMatchesRegex:
        text = QStringLiteral("rx  Matches regex");
        break;
    case CompareNotContains:
        text = QStringLiteral("!c   Doesn't contain");
        break;
    case CompareNotEqual:
        text = QStringLiteral("!=  Not equal to");
        break;
    case CompareNotStartsWith:
        text = QStringLiteral("!^  Doesn't start with");
        break;
    case CompareNotEndsWith:
        text = QStringLiteral("!$  Doesn't end with");
        break;
    case CompareNotMatchesRegex:
        text = QStringLiteral("!rx Doesn't match regex");
        break;
    case CompareFuzzy90:
        text = QString::fromUtf8("\u22489  90% fuzzy match");
        break;
    case CompareFuzzy80:
        text = QString::fromUtf8("\u22488  80% fuzzy match");
        break;
    case CompareFuzzy70:
        text = QString::fromUtf8("\u22487  70% fuzzy match");
        break;
    case CompareFuzzy60:
        text = QString::fromUtf8("\u22486  60% fuzzy match");
        break;
    case CompareFuzzy50:
        text = QString::fromUtf8("\u22485  50% fuzzy match");
        break;
    case CompareIsEmpty:
        text = QStringLiteral("%1   Is empty").arg(EmptySetSign);
        break;
    case CompareIsNotEmpty:
        text = QStringLiteral("!%1  Is not empty").arg(EmptySetSign);
        break;
    // Serves CompareContains itself as well as codes outside the table, so 0, -1 and 21 all read
    // as contains.
    default:
        text = QStringLiteral("c   Contains");
        break;
    }
    if (!symbolOnly)
        return text;
    // Skipping empty parts makes a run of blanks count as one cut: ">=  Greater than equal" gives
    // ">=", "Greater", "than", "equal", and the first part is the symbol.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.isEmpty() ? text : parts.first();
}

// Rebuilds both forms of every operator name and compares them exactly, so case and the number of
// blanks matter: "=" and "=   Equal to" give 1, "= Equal to" gives no match. Changing a display
// text therefore also changes which texts are recognised.
int compareOperatorFromText(const QString &text)
{
    for (int op = 0; op < CompareOperatorCount; ++op) {
        if (text == compareOperatorName(op, true) || text == compareOperatorName(op, false))
            return op;
    }
    // Not a usable operator. Callers must test for it first, since toCompareOperator would turn
    // this 21 into contains and hide the failed lookup.
    return CompareOperatorCount;
}

int toCompareOperator(int value)
{
    return codeInRange(value, CompareOperatorCount) ? value : CompareContains;
}

bool isUnaryCompareOperator(int op)
{
    return op == CompareIsEmpty || op == CompareIsNotEmpty;
}

// The operators left to the default are contains, starts with, ends with, their negations and the
// four order comparisons; unknown codes are refused with them. A new operator is refused until it
// is listed here.
bool compareOperatorAllowsEmptyValue(int op)
{
    switch (op) {
    case CompareEqual:
    case CompareMatchesRegex:
    case CompareNotEqual:
    case CompareNotMatchesRegex:
    case CompareFuzzy90:
    case CompareFuzzy80:
    case CompareFuzzy70:
    case CompareFuzzy60:
    case CompareFuzzy50:
    case CompareIsEmpty:
    case CompareIsNotEmpty:
        return true;
    default:
        return false;
    }
}

int fuzzyMatchPercent(int op)
{
    switch (op) {
    case CompareFuzzy80:
        return 80;
    case CompareFuzzy70:
        return 70;
    case CompareFuzzy60:
        return 60;
    case CompareFuzzy50:
        return 50;
    // Also the answer for CompareFuzzy90, so a result of 90 does not prove that op is a fuzzy
    // operator.
    default:
        return 90;
    }
}

// The last code plus one is the number of entries, here 10 + 1 = 11. A match type added after
// ReplaceNonAscii stays out of this list, and toReplaceMatchType maps it to 0, until both bounds
// are moved.
QList<int> replaceMatchTypeValues()
{
    return codeRange(ReplaceNonAscii + 1);
}

QString replaceMatchTypeName(int code)
{
    switch (code) {
    case ReplaceExactText:
        return QStringLiteral("Exact text");
    case ReplaceRegex:
        return QStringLiteral("Regex");
    case ReplaceEmpty:
        return QStringLiteral("Empty");
    case ReplaceLetters:
        return QStringLiteral("Letters");
    case ReplaceDigits:
        return QStringLiteral("Digits");
    case ReplacePunctuation:
        return QStringLiteral("Punctuation");
    case ReplaceSymbols:
        return QStringLiteral("Symbols");
    case ReplaceWhitespace:
        return QStringLiteral("Whitespace");
    case ReplaceCurrency:
        return QStringLiteral("Currency");
    case ReplaceNonAscii:
        return QStringLiteral("Non-ASCII");
    default:
        return QStringLiteral("Text");
    }
}

int toReplaceMatchType(int value)
{
    return codeInRange(value, ReplaceNonAscii + 1) ? value : ReplaceText;
}

bool replaceMatchTypeNeedsText(int code)
{
    // Relies on the codes from ReplaceEmpty to ReplaceNonAscii being contiguous. Unknown codes
    // need a text, which agrees with toReplaceMatchType turning them into ReplaceText.
    return !(code >= ReplaceEmpty && code <= ReplaceNonAscii);
}

QList<int> uniqueOperationValues()
{
    // Written out by hand because display order differs from code order: position 2 holds code 9
    // (first non-empty) and position 3 holds code 2 (last). Each of the 17 codes must appear
    // exactly once, or uniqueOperationIndex cannot find it or finds only its first position.
    return {UniqueKeepUnique,     UniqueKeepFirst,        UniqueKeepFirstNonEmpty,
            UniqueKeepLast,       UniqueKeepLastNonEmpty, UniqueSum,
            UniqueMaximum,        UniqueMinimum,          UniqueAverage,
            UniqueConcat,         UniqueConcatDistinct,   UniqueCountUnique,
            UniqueCountDuplicate, UniqueCountDistinct,    UniqueCountEmpty,
            UniqueCountNonEmpty,  UniqueSetEmpty};
}

QString uniqueOperationName(int code)
{
    switch (code) {
    case UniqueKeepUnique:
        return QStringLiteral("Keep unique");
    case UniqueKeepFirst:
        return QStringLiteral("Keep first");
    case UniqueKeepLast:
        return QStringLiteral("Keep last");
    case UniqueSum:
        return QStringLiteral("Sum");
    case UniqueMaximum:
        return QStringLiteral("Maximum");
    case UniqueMinimum:
        return QStringLiteral("Minimum");
    case UniqueAverage:
        return QStringLiteral("Average");
    case UniqueConcat:
        return QStringLiteral("Concat");
    case UniqueConcatDistinct:
        return QStringLiteral("Concat distinct");
    case UniqueKeepFirstNonEmpty:
        return QStringLiteral("Keep first non-empty");
    case UniqueKeepLastNonEmpty:
        return QStringLiteral("Keep last non-empty");
    case UniqueCountDistinct:
        return QStringLiteral("Count distinct");
    case UniqueCountUnique:
        return QStringLiteral("Count unique");
    case UniqueCountDuplicate:
        return QStringLiteral("Count duplicate");
    case UniqueCountEmpty:
        return QStringLiteral("Count empty");
    case UniqueCountNonEmpty:
        return QStringLiteral("Count non-empty");
    case UniqueSetEmpty:
        return QStringLiteral("Set empty");
    // A damaged or newer document may hold any code; naming it "Keep unique" would show an
    // aggregate as a key.
    default:
        return QStringLiteral("Unknown (%1)").arg(code);
    }
}

// Gives a position, not a code, so the result goes back through uniqueOperationAt. An unknown code
// does not survive that round trip: 99 gives -1, which comes back as code 1.
int uniqueOperationIndex(int op)
{
    return uniqueOperationValues().indexOf(op);
}

// The inverse of uniqueOperationIndex for listed codes; position 11, for example, gives code 12
// (count unique).
int uniqueOperationAt(int position)
{
    const QList<int> values = uniqueOperationValues();
    // Out-of-range positions are a caller error; answer with the code of a column without an
    // entry (Keep first), never with the key code.
    return codeInRange(position, values.size()) ? values.at(position) : UniqueKeepFirst;
}

QList<int> rankTypeValues()
{
    return codeRange(RankCumulative + 1);
}

QString rankTypeName(int code)
{
    switch (code) {
    case RankAverage:
        return QStringLiteral("Average");
    case RankMaximum:
        return QStringLiteral("Maximum");
    case RankDense:
        return QStringLiteral("Dense");
    case RankCumulative:
        return QStringLiteral("Cumulative");
    // RankMinimum and every unknown code end here, the same choice as in toRankType, so name and
    // converted code agree.
    default:
        return QStringLiteral("Minimum");
    }
}

QString rankTypeDescription(int code)
{
    switch (code) {
    case RankAverage:
        return QStringLiteral("Average rank of each group.");
    case RankMaximum:
        return QStringLiteral("Maximum rank of each group");
    case RankDense:
        return QStringLiteral("No gaps between groups.");
    case RankCumulative:
        return QStringLiteral("Proportion of rows with the same or lower numbered rank.");
    default:
        return QStringLiteral("Minimum rank of each group.");
    }
}

int toRankType(int value)
{
    return codeInRange(value, RankCumulative + 1) ? value : RankMinimum;
}

QList<int> nonNumericActionValues()
{
    return codeRange(NonNumericChangeToNaN + 1);
}

QString nonNumericActionName(int code)
{
    switch (code) {
    case NonNumericChangeToZero:
        return QStringLiteral("Change to %1").arg(QStringLiteral("0"));
    case NonNumericChangeToEmpty:
        return QStringLiteral("Change to empty");
    case NonNumericChangeToNaN:
        return QStringLiteral("Change to %1").arg(QStringLiteral("NaN"));
    default:
        return QStringLiteral("Leave");
    }
}

int toNonNumericAction(int value)
{
    return codeInRange(value, NonNumericChangeToNaN + 1) ? value : NonNumericLeave;
}

// Leave and change to empty both give an empty text. The caller must check the code before
// replacing anything, or values meant to be left alone would be blanked.
QString nonNumericReplacement(int code)
{
    switch (code) {
    case NonNumericChangeToZero:
        return QStringLiteral("0");
    case NonNumericChangeToNaN:
        return QStringLiteral("NaN");
    default:
        return QString();
    }
}

QList<int> nonDateActionValues()
{
    return codeRange(NonDateChangeToUserDefined + 1);
}

QString nonDateActionName(int code)
{
    switch (code) {
    case NonDateChangeToEmpty:
        return QStringLiteral("Change to empty");
    case NonDateChangeToUserDefined:
        return QStringLiteral("Change to user defined");
    default:
        return QStringLiteral("Leave");
    }
}

QList<int> dedupeActionValues()
{
    return codeRange(DedupeAddInformation + 1);
}

// DedupeRemove has its own case although it is code 0, so an unknown code gives an empty text and
// is not mistaken for the removal of duplicates.
QString dedupeActionName(int code)
{
    switch (code) {
    case DedupeRemove:
        return QStringLiteral("Remove duplicates");
    case DedupeKeepOnly:
        return QStringLiteral("Keep only duplicates");
    case DedupeAddInformation:
        return QStringLiteral("Add duplicate information");
    default:
        return QString();
    }
}

QList<int> fillDirectionValues()
{
    return codeRange(FillLeft + 1);
}

QString fillDirectionName(int code)
{
    switch (code) {
    case FillRight:
        return QStringLiteral("Right");
    case FillUp:
        return QStringLiteral("Up");
    case FillLeft:
        return QStringLiteral("Left");
    default:
        return QStringLiteral("Down");
    }
}

QList<int> charClassValues(bool includeExtra)
{
    QList<int> values{CharNull, CharUppercase, CharLowercase, CharDigit, CharPunctuation};
    // Needs the codes from CharDot to CharLineFeed to be contiguous. CharPunctuation, code 25,
    // lies beyond the loop and was placed after the digits above, so the list has 5 + 21 = 26
    // rows, or 27 with CharExtra.
    for (int code = CharDot; code <= CharLineFeed; ++code)
        values.append(code);
    if (includeExtra)
        values.append(CharExtra);
    return values;
}

QString charClassName(int code)
{
    // Indexed by code, so the order must follow the CharClass enumeration and not the row order of
    // charClassValues. A class inserted in the enumeration needs its name at the same position
    // here, or all later names shift.
    static const char *const names[] = {
        "Null",           "Uppercase",    "Lowercase",     "Digit",           "Dot",
        "Comma",          "Semicolon",    "Colon",         "Quote",           "Apostrophe",
        "Dash",           "Back Slash",   "Forward Slash", "Currency",        "Symbol",
        "Other",          "Non-ASCII",    "Whitespace",    "Space",           "Leading Space",
        "Trailing Space", "Double Space", "Tab",           "Carriage Return", "Line Feed",
        "Punctuation"};
    const int count = int(sizeof(names) / sizeof(names[0]));
    // The table has 26 names, so CharExtra (26) is the first code out of range and gives an empty
    // text, as negative codes do.
    return codeInRange(code, count) ? QString::fromLatin1(names[code]) : QString();
}

// Hands back even an integer that names no entry; range checks are left to the conversions above
// or to the caller.
int enumFromInt(int value)
{
    return value;
}
