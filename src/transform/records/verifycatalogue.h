#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The fixed vocabulary of verification rules. Codes are stored in documents and in rule
// results, so their numbers never change.

// Kind of value a rule code takes.
enum VerifyValueKind : int {
    VerifyValueNone = 0,
    VerifyValueText = 1,
    VerifyValueList = 2, // one text, items separated by ","
    VerifyValueReal = 3,
    VerifyValueInteger = 4,
    VerifyValueCount = 5,
    VerifyValueDate = 6
};

// Value type chosen for a column.
enum VerifyColumnType : int {
    VerifyColumnText = 0,
    VerifyColumnSelection = 1,
    VerifyColumnReal = 2,
    VerifyColumnInteger = 3,
    VerifyColumnDate = 4
};

// Column rule codes are 0..53; this code means "no rule".
const int VerifyNoColumnRule = 54;
// Dataset rule codes are 0..5; this code means "no rule".
const int VerifyNoDatasetRule = 6;

// Severities, in the order the editor offers them.
enum VerifySeverity : int { VerifyInformation = 0, VerifyWarning = 1, VerifyError = 2 };
QString verifySeverityName(int severity);
QList<int> verifySeverityValues();

QString verifyColumnTypeName(int type);
QList<int> verifyColumnTypeValues();

// Name of a column rule, with ":" appended for codes that take a value when asked;
// empty outside 0..53.
QString verifyColumnRuleName(int code, bool withColon);
// Name of a dataset rule, with ":" for codes 1..4 when asked; empty outside 0..5.
QString verifyDatasetRuleName(int code, bool withColon);
QString verifyDatasetRuleDescription(int code);
// Value kinds; none for unknown codes.
int verifyColumnRuleValueKind(int code);
int verifyDatasetRuleValueKind(int code);
// Value of a column rule in a fresh default list: code 3 takes the first preferred date
// format and code 14 today's date.
QVariant verifyColumnRuleDefaultValue(int code);
QVariant verifyDatasetRuleDefaultValue(int code);
// All 54 column rule codes in the order of a column's default rule list.
QList<int> verifyDefaultColumnRuleOrder();
// Codes a column type offers, in editor order; unknown types get the Text list.
QList<int> verifyRuleCodesForColumnType(int type);
// Codes hidden while `code` is checked; nothing outside 0..53.
QList<int> verifyExclusiveRuleCodes(int code);
// Rules whose failures belong to the whole column: 0, 5, 6, 8 and 19.
bool isColumnLevelVerifyRule(int code);

// Display text of a rule value by kind: reals 'g' with 6 digits, ints in decimal,
// dates "yyyy-MM-dd", texts as they are, none empty.
QString verifyValueText(const QVariant &value, int kind);
// Inverse of verifyValueText: reals and ints read as 0 when they are no number, dates
// invalid when they do not parse, none gives a null value.
QVariant verifyValueFromText(int kind, const QString &text);
QVariant verifyColumnRuleValueFromText(int code, const QString &text);
QVariant verifyDatasetRuleValueFromText(int code, const QString &text);

// Help text of a column rule for the rule editor's tool tips; empty outside 0..53. The text
// of code 3 carries the date format help lines.
QString verifyColumnRuleDescription(int code);
