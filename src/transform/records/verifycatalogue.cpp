#include "transform/records/verifycatalogue.h"

#include "app/optiondefaults.h"
#include "app/settings.h"

#include <QDate>
#include <QLocale>

namespace {

struct ColumnRuleInfo
{
    const char* name;
    int kind;
};

// Indexed by code.
const ColumnRuleInfo columnRules[] = {
    {"Match column name", VerifyValueText},
    {"Numeric except listed", VerifyValueList},
    {"Integer except listed", VerifyValueList},
    {"Valid date in format", VerifyValueText},
    {"No duplicate values", VerifyValueNone},
    {"No gaps in values", VerifyValueNone},
    {"No gaps in values", VerifyValueNone},
    {"No empty values", VerifyValueNone},
    {"At least 1 non-empty", VerifyValueNone},
    {"Minimum value", VerifyValueReal},
    {"Maximum value", VerifyValueReal},
    {"Minimum value", VerifyValueInteger},
    {"Maximum value", VerifyValueInteger},
    {"Minimum value", VerifyValueDate},
    {"Maximum value", VerifyValueDate},
    {"Minimum characters", VerifyValueCount},
    {"Maximum characters", VerifyValueCount},
    {"Only allow listed values", VerifyValueList},
    {"Don't allow listed values", VerifyValueList},
    {"Require listed values", VerifyValueList},
    {"Matches regex", VerifyValueText},
    {"Starts with", VerifyValueText},
    {"Ends with", VerifyValueText},
    {"Contains", VerifyValueText},
    {"Is lower case", VerifyValueNone},
    {"Is upper case", VerifyValueNone},
    {"Is title case", VerifyValueNone},
    {"Is sentence case", VerifyValueNone},
    {"Is local folder", VerifyValueNone},
    {"Is local file", VerifyValueNone},
    {"Is valid email", VerifyValueNone},
    {"Is valid telephone num.", VerifyValueNone},
    {"Is valid EAN13", VerifyValueNone},
    {"Is valid UPC-A", VerifyValueNone},
    {"No punctuation", VerifyValueNone},
    {"No digits", VerifyValueNone},
    {"No currency", VerifyValueNone},
    {"No whitespace", VerifyValueNone},
    {"No leading/trailing whitespace", VerifyValueNone},
    {"No Tab characters", VerifyValueNone},
    {"No Carriage Returns", VerifyValueNone},
    {"No Line Feeds", VerifyValueNone},
    {"No double Spaces", VerifyValueNone},
    {"No blank values", VerifyValueNone},
    {"No symbols", VerifyValueNone},
    {"No non-ASCII", VerifyValueNone},
    {"No non-printable", VerifyValueNone},
    {"No duplicate values", VerifyValueNone},
    {"No duplicate values", VerifyValueNone},
    {"Is valid ISBN", VerifyValueNone},
    {"Is valid IBAN", VerifyValueNone},
    {"Is valid GTIN", VerifyValueNone},
    {"Is valid ASIN", VerifyValueNone},
    {"All empty values", VerifyValueNone},
};
static_assert(sizeof(columnRules) / sizeof(columnRules[0]) == VerifyNoColumnRule,
              "one entry per column rule code");

const char* const datasetRuleNames[] = {
    "No duplicate col names", "Minimum number of cols", "Maximum number of cols",
    "Minimum number of rows", "Maximum number of rows", "No empty rows"};

const char* const datasetRuleDescriptions[] = {
    "Verify that no 2 column names in the dataset are the same.\nMatching is sensitive to "
    "whitespace (and case, if 'case sensitive' is checked).",
    "Verify the minimum number of columns in the dataset.",
    "Verify the maximum number of columns in the dataset.",
    "Verify the minimum number of rows in the dataset.",
    "Verify the maximum number of rows in the dataset.",
    "Verify that no rows in the dataset has an empty value for every column.\nA value "
    "containing whitespace is not considered empty."};

bool isColumnRuleCode(int code)
{
    return code >= 0 && code < VerifyNoColumnRule;
}

bool isDatasetRuleCode(int code)
{
    return code >= 0 && code < VerifyNoDatasetRule;
}

} // namespace

QString verifySeverityName(int severity)
{
    switch (severity) {
    case VerifyWarning:
        return QStringLiteral("Warning");
    case VerifyError:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Information");
    }
}

QList<int> verifySeverities()
{
    return {VerifyInformation, VerifyWarning, VerifyError};
}

QString verifyColumnTypeName(int type)
{
    switch (type) {
    case VerifyColumnSelection:
        return QStringLiteral("Selection");
    case VerifyColumnReal:
        return QStringLiteral("Numeric (real)");
    case VerifyColumnInteger:
        return QStringLiteral("Numeric (integer)");
    case VerifyColumnDate:
        return QStringLiteral("Date");
    default:
        return QStringLiteral("Text");
    }
}

QList<int> verifyColumnTypes()
{
    return {VerifyColumnText, VerifyColumnSelection, VerifyColumnReal, VerifyColumnInteger,
            VerifyColumnDate};
}

QString verifyColumnRuleName(int code, bool withColon)
{
    if (!isColumnRuleCode(code))
        return QString();
    QString name = QString::fromLatin1(columnRules[code].name);
    if (withColon && columnRules[code].kind != VerifyValueNone)
        name += QLatin1Char(':');
    return name;
}

QString verifyDatasetRuleName(int code, bool withColon)
{
    if (!isDatasetRuleCode(code))
        return QString();
    QString name = QString::fromLatin1(datasetRuleNames[code]);
    if (withColon && code >= 1 && code <= 4)
        name += QLatin1Char(':');
    return name;
}

QString verifyDatasetRuleDescription(int code)
{
    return isDatasetRuleCode(code) ? QString::fromLatin1(datasetRuleDescriptions[code])
                                   : QString();
}

int verifyColumnRuleValueKind(int code)
{
    return isColumnRuleCode(code) ? columnRules[code].kind : VerifyValueNone;
}

int verifyDatasetRuleValueKind(int code)
{
    return code >= 1 && code <= 4 ? VerifyValueCount : VerifyValueNone;
}

QVariant verifyColumnRuleDefaultValue(int code)
{
    switch (code) {
    case 1:
    case 2:
        return QStringLiteral("NaN");
    case 3:
        return settings() ? OptionDefaults(*settings()).firstDateFormat() : QString();
    case 9:
        return 0.0;
    case 10:
        return 999999.0;
    case 11:
        return 0;
    case 12:
        return 999999;
    case 13:
        return QDate(2000, 1, 1);
    case 14:
        return QDate::currentDate();
    case 15:
        return 1;
    case 16:
        return 999;
    default:
        return QVariant();
    }
}

QVariant verifyDatasetRuleDefaultValue(int code)
{
    switch (code) {
    case 1:
    case 3:
        return 1;
    case 2:
        return 999;
    case 4:
        return 999999;
    default:
        return QVariant();
    }
}

QList<int> verifyDefaultColumnRuleOrder()
{
    return {0,  1,  2,  3,  4,  47, 48, 7,  8,  53, 43, 9,  10, 11, 12, 13, 14, 15,
            16, 17, 18, 19, 20, 21, 22, 23, 5,  6,  28, 29, 30, 31, 52, 32, 51, 50,
            49, 33, 24, 25, 26, 27, 37, 38, 39, 40, 41, 42, 34, 35, 36, 44, 45, 46};
}

QList<int> verifyRuleCodesForColumnType(int type)
{
    switch (type) {
    case VerifyColumnSelection:
        return {0, 17, 19};
    case VerifyColumnReal:
        return {0, 1, 7, 8, 53, 9, 10, 15, 16, 21, 22, 23, 37};
    case VerifyColumnInteger:
        return {0, 2, 47, 5, 7, 8, 53, 11, 12, 15, 16, 19, 21, 22, 23, 31, 32, 33, 49, 37};
    case VerifyColumnDate:
        return {0, 3, 48, 6, 7, 8, 53, 13, 14, 15, 16, 37};
    default:
        return {0,  4,  7,  8,  53, 24, 25, 26, 27, 15, 16, 18, 19, 20,
                21, 22, 23, 28, 29, 30, 31, 32, 33, 49, 50, 51, 52, 34,
                35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
    }
}

QList<int> verifyRuleExclusions(int code)
{
    if (!isColumnRuleCode(code))
        return {};
    const auto othersOf = [code](const QList<int>& group) {
        QList<int> others;
        for (int member : group) {
            if (member != code)
                others.append(member);
        }
        others.append(53);
        return others;
    };
    switch (code) {
    case 7:
        return {8, 53, 15};
    case 8:
        return {7, 53, 15};
    case 15:
        return {7, 53, 8};
    case 20:
        return {21, 22, 23, 53};
    case 21:
    case 22:
    case 23:
        return {20, 53};
    case 24:
    case 25:
    case 26:
    case 27:
        return othersOf({24, 25, 26, 27});
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 49:
    case 50:
    case 51:
    case 52:
        return othersOf({28, 29, 30, 31, 32, 33, 49, 50, 51, 52});
    case 37:
        return {38, 39, 40, 41, 42, 43, 53};
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
        return {37, 53};
    case 53: {
        QList<int> all;
        for (int c = 1; c <= 52; ++c)
            all.append(c);
        return all;
    }
    default:
        return {53};
    }
}

bool isColumnLevelVerifyRule(int code)
{
    return code == 0 || code == 5 || code == 6 || code == 8 || code == 19;
}

QString verifyValueText(const QVariant& value, int kind)
{
    switch (kind) {
    case VerifyValueReal:
        return QString::number(value.toDouble(), 'g', 6);
    case VerifyValueInteger:
    case VerifyValueCount:
        return QString::number(value.toInt());
    case VerifyValueDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case VerifyValueText:
    case VerifyValueList:
        return value.toString();
    default:
        return QString();
    }
}

QVariant verifyValueFromText(int kind, const QString& text)
{
    switch (kind) {
    case VerifyValueReal: {
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        return ok ? number : 0.0;
    }
    case VerifyValueInteger:
    case VerifyValueCount: {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        return ok ? number : 0;
    }
    case VerifyValueDate:
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    case VerifyValueText:
    case VerifyValueList:
        return text;
    default:
        return QVariant();
    }
}

QVariant verifyColumnRuleValueFromText(int code, const QString& text)
{
    return verifyValueFromText(verifyColumnRuleValueKind(code), text);
}

QVariant verifyDatasetRuleValueFromText(int code, const QString& text)
{
    return verifyValueFromText(verifyDatasetRuleValueKind(code), text);
}
