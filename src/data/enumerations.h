#pragma once

// Closed choices of transform options, held as small int codes.
//
// Every enumeration has a family of stateless free functions: a values list (the codes a
// combo box offers, in display order), a display name for a code and, where stored integers
// are read back, a conversion that keeps a code in range and maps anything else to a fixed
// code. Codes are passed and returned as int; documents and settings store the integer.

#include <QList>
#include <QString>

// Comparison operators shared by the conditional and filtering transforms.
enum CompareOperator : int {
    CompareContains = 0,
    CompareEqual = 1,
    CompareStartsWith = 2,
    CompareEndsWith = 3,
    CompareGreater = 4,
    CompareLess = 5,
    CompareGreaterOrEqual = 6,
    CompareLessOrEqual = 7,
    CompareMatchesRegex = 8,
    CompareNotContains = 9,
    CompareNotEqual = 10,
    CompareNotStartsWith = 11,
    CompareNotEndsWith = 12,
    CompareNotMatchesRegex = 13,
    CompareFuzzy90 = 14,
    CompareFuzzy80 = 15,
    CompareFuzzy70 = 16,
    CompareFuzzy60 = 17,
    CompareFuzzy50 = 18,
    CompareIsEmpty = 19,
    CompareIsNotEmpty = 20,
    CompareOperatorCount = 21 // also the "no operator" result of compareOperatorFromText
};

// Display text of an operator ("=   Equal to"); with symbolOnly just its symbol ("=").
// Codes outside 0..20 give the text of 0 (contains).
QString compareOperatorName(int op, bool symbolOnly = false);
// First code 0..20 whose symbol or full text equals text exactly; 21 when none does.
int compareOperatorFromText(const QString &text);
// 0..20 kept, any other integer gives 0 (contains).
int toCompareOperator(int value);
// True for the emptiness tests (19, 20), which take no value.
bool isUnaryCompareOperator(int op);
// True for the operators for which an empty value text is meaningful in a filter condition.
bool compareOperatorAllowsEmptyValue(int op);
// Similarity threshold in percent of a fuzzy operator; 90 for every other integer.
int fuzzyMatchPercent(int op);

// Match types of the Replace transform.
enum ReplaceMatchType : int {
    ReplaceText = 0,
    ReplaceExactText,
    ReplaceRegex,
    ReplaceEmpty,
    ReplaceLetters,
    ReplaceDigits,
    ReplacePunctuation,
    ReplaceSymbols,
    ReplaceWhitespace,
    ReplaceCurrency,
    ReplaceNonAscii
};

QList<int> replaceMatchTypeValues();
// Display text; other codes give "Text".
QString replaceMatchTypeName(int code);
// 0..10 kept, else 0.
int toReplaceMatchType(int value);
// False for the match types that need no find text (3..10), true for every other integer.
bool replaceMatchTypeNeedsText(int code);

// Column operations of the Unique transform.
enum UniqueOperation : int {
    UniqueKeepUnique = 0,
    UniqueKeepFirst,
    UniqueKeepLast,
    UniqueSum,
    UniqueMaximum,
    UniqueMinimum,
    UniqueAverage,
    UniqueConcat,
    UniqueConcatDistinct,
    UniqueKeepFirstNonEmpty,
    UniqueKeepLastNonEmpty,
    UniqueCountDistinct,
    UniqueCountUnique,
    UniqueCountDuplicate,
    UniqueCountEmpty,
    UniqueCountNonEmpty,
    UniqueSetEmpty
};

// Codes in display order (not code order).
QList<int> uniqueOperationValues();
// Display text; a code outside the list gives "Unknown (code)".
QString uniqueOperationName(int code);
// Position of op in uniqueOperationValues(), -1 when absent.
int uniqueOperationIndex(int op);
// Code at a position of uniqueOperationValues(); positions outside the list give 1 (Keep
// first, the operation of a column without an entry), never the key code 0.
int uniqueOperationAt(int position);

// Rank types of the Sort transform.
enum RankType : int { RankMinimum = 0, RankAverage, RankMaximum, RankDense, RankCumulative };

QList<int> rankTypeValues();
QString rankTypeName(int code);
QString rankTypeDescription(int code);
// 0..4 kept, else 0.
int toRankType(int value);

// What number formatting does with a value that is not a number.
enum NonNumericAction : int {
    NonNumericLeave = 0,
    NonNumericChangeToZero,
    NonNumericChangeToEmpty,
    NonNumericChangeToNaN
};

QList<int> nonNumericActionValues();
QString nonNumericActionName(int code);
// 0..3 kept, else 0.
int toNonNumericAction(int value);
// The text that replaces a non-number ("0", "NaN" or empty).
QString nonNumericReplacement(int code);

// What date formatting does with a value that is not a date.
enum NonDateAction : int { NonDateLeave = 0, NonDateChangeToEmpty, NonDateChangeToUserDefined };

QList<int> nonDateActionValues();
QString nonDateActionName(int code);

// Actions of the Dedupe transform.
enum DedupeAction : int { DedupeRemove = 0, DedupeKeepOnly, DedupeAddInformation };

QList<int> dedupeActionValues();
// Display text; other codes give an empty text.
QString dedupeActionName(int code);

// Fill directions.
enum FillDirection : int { FillDown = 0, FillRight, FillUp, FillLeft };

QList<int> fillDirectionValues();
QString fillDirectionName(int code);

// Character classes of the character statistics.
enum CharClass : int {
    CharNull = 0,
    CharUppercase,
    CharLowercase,
    CharDigit,
    CharDot,
    CharComma,
    CharSemicolon,
    CharColon,
    CharQuote,
    CharApostrophe,
    CharDash,
    CharBackSlash,
    CharForwardSlash,
    CharCurrency,
    CharSymbol,
    CharOther,
    CharNonAscii,
    CharWhitespace,
    CharSpace,
    CharLeadingSpace,
    CharTrailingSpace,
    CharDoubleSpace,
    CharTab,
    CharCarriageReturn,
    CharLineFeed,
    CharPunctuation,
    CharExtra // no display text; listed only when asked for
};

// Rows of the character table: 0..3, 25, 4..24; then 26 when includeExtra.
QList<int> charClassValues(bool includeExtra);
// Display text; other codes (26 included) give an empty text.
QString charClassName(int code);

// Unchecked conversion for integers taken from combo box item data.
int enumFromInt(int value);
