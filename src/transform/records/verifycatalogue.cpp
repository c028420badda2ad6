/*
 * Answers questions about verification rules by their integer code: name, value kind, default
 * value, help text, the column types that offer a rule and the codes it excludes. The value kind
 * links the parts, as it decides whether a name can take a colon and which format the two text
 * conversions use. Codes outside the known range get empty or null results instead of a table
 * read. No function keeps state, but two defaults depend on the settings and on today's date.
 */
#include "transform/records/verifycatalogue.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/numbertext.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <initializer_list>

namespace
{

// Pairs a rule's display name with the VerifyValueKind of its value. Names repeat ("Minimum value"
// stands at 9, 11 and 13), so a name cannot be turned back into a code.
struct ColumnRuleInfo {
    const char *name;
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
// Catches a missing or surplus row, but not a swapped one. Position is the code, so a row put in
// the middle would shift the meaning of codes already stored in documents; a new row belongs at
// the end, with VerifyNoColumnRule raised to match.
static_assert(sizeof(columnRules) / sizeof(columnRules[0]) == VerifyNoColumnRule,
              "one entry per column rule code");

// Position is the code here too. There must be an entry for each of 0..5, because
// verifyDatasetRuleName checks only that range before it indexes.
const char *const datasetRuleNames[] = {"No duplicate col names", "Minimum number of cols",
                                        "Maximum number of cols", "Minimum number of rows",
                                        "Maximum number of rows", "No empty rows"};

// Runs parallel to datasetRuleNames: entry 3 describes "Minimum number of rows", which is name 3.
// A change of order has to be made in both.
const char *const datasetRuleDescriptions[] = {
    "Verify that no 2 column names in the dataset are the same.\nMatching is sensitive to "
    "whitespace (and case, if 'case sensitive' is checked).",
    "Verify the minimum number of columns in the dataset.",
    "Verify the maximum number of columns in the dataset.",
    "Verify the minimum number of rows in the dataset.",
    "Verify the maximum number of rows in the dataset.",
    "Verify that no rows in the dataset has an empty value for every column.\nA value "
    "containing whitespace is not considered empty."};

// Guards the reads of columnRules. The "no rule" code 54 equals the table size, so it fails here
// along with negative codes.
bool isColumnRuleCode(int code)
{
    return code >= 0 && code < VerifyNoColumnRule;
}

bool isDatasetRuleCode(int code)
{
    return code >= 0 && code < VerifyNoDatasetRule;
}

} // namespace

// The default branch serves both VerifyInformation and unknown numbers. Rules read from a document
// keep whatever integer they held, so a severity outside 0..2 is possible.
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

QList<int> verifySeverityValues()
{
    return {VerifyInformation, VerifyWarning, VerifyError};
}

// Unknown types are shown as Text, in line with verifyRuleCodesForColumnType, which gives them the
// Text rules.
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

QList<int> verifyColumnTypeValues()
{
    return {VerifyColumnText, VerifyColumnSelection, VerifyColumnReal, VerifyColumnInteger,
            VerifyColumnDate};
}

// The colon depends on the value kind: code 9 gives "Minimum value:", while code 4 stays "No
// duplicate values" even when a colon is asked for.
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
    // Codes 1..4 are the minimum and maximum counts, the only dataset rules with a value.
    // verifyDatasetRuleValueKind tests the same range, so the two must change together.
    if (withColon && code >= 1 && code <= 4)
        name += QLatin1Char(':');
    return name;
}

QString verifyDatasetRuleDescription(int code)
{
    return isDatasetRuleCode(code) ? QString::fromLatin1(datasetRuleDescriptions[code]) : QString();
}

int verifyColumnRuleValueKind(int code)
{
    return isColumnRuleCode(code) ? columnRules[code].kind : VerifyValueNone;
}

int verifyDatasetRuleValueKind(int code)
{
    return code >= 1 && code <= 4 ? VerifyValueCount : VerifyValueNone;
}

// Each value has the type its kind needs: double for 9 and 10, int for 11, 12, 15 and 16, QDate
// for 13 and 14, text for 1 to 3. Other rules start with a null QVariant, including some that do
// take a value, such as 17 and 20.
QVariant verifyColumnRuleDefaultValue(int code)
{
    switch (code) {
    case 1:
    case 2:
        return QStringLiteral("NaN");
    case 3:
        // Without settings there is no preferred format to read, so the rule starts with empty
        // text.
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
        // Taken at the time of the call, so default lists built on different days hold different
        // limits, and their rules compare unequal.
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

// VerifyRuleSet::defaultColumnRules makes one rule per entry, so a code left out would be missing
// from a new column's list and a repeated one would appear twice. Related rules sit together
// whatever their numbers: the duplicate rules 4, 47 and 48 are adjacent, and 53 follows 7 and 8.
QList<int> verifyDefaultColumnRuleOrder()
{
    return {0,  1,  2,  3,  4,  47, 48, 7,  8,  53, 43, 9,  10, 11, 12, 13, 14, 15,
            16, 17, 18, 19, 20, 21, 22, 23, 5,  6,  28, 29, 30, 31, 52, 32, 51, 50,
            49, 33, 24, 25, 26, 27, 37, 38, 39, 40, 41, 42, 34, 35, 36, 44, 45, 46};
}

// The type also settles which of several rules with one name is meant: "No duplicate values" is 4
// for Text, 47 for Integer and 48 for Date. No type offers two codes with the same name; if one
// did, the names could not tell them apart.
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
        return {0,  4,  7,  8,  53, 24, 25, 26, 27, 15, 16, 18, 19, 20, 21, 22, 23, 28, 29, 30,
                31, 32, 33, 49, 50, 51, 52, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
    }
}

// Picks the codes that contradict or overlap `code`. Where each member of a group excludes all the
// others, othersOf builds the answer; the groups around 20 and 37 instead set one rule against
// several that can still be combined.
QList<int> verifyExclusiveRuleCodes(int code)
{
    if (!isColumnRuleCode(code))
        return {};
    // Gives the group without `code` itself, then adds 53, which belongs to neither group but
    // conflicts with both. For code 25 the group {24, 25, 26, 27} becomes {24, 26, 27, 53}.
    const auto othersOf = [code](const QList<int> &group) {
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
        // 7, 8 and 15 exclude one another because they overlap: if no value is empty, at least one
        // is filled, and a minimum length of 1 or more already rejects empty values.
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
        // Starts with, ends with and contains can be checked together; each hides only the regex
        // rule and 53.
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
        // "No whitespace" already covers the narrower rules 38 to 43, so it hides them all. In the
        // other direction each of those hides just 37 and 53, so tabs and line feeds, for
        // instance, can be forbidden together.
        return {38, 39, 40, 41, 42, 43, 53};
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
        return {37, 53};
    case 53: {
        // Starts at 1, so the column name rule 0 stays available beside "All empty values": it
        // concerns the header, not the cells. A code added after 53 would have to be appended here
        // as well.
        QList<int> all;
        for (int c = 1; c <= 52; ++c)
            all.append(c);
        return all;
    }
    default:
        return {53};
    }
}

// These judge the column as a whole: a wrong name, a gap in the values, no filled cell or an
// absent listed value cannot be pinned to one cell.
bool isColumnLevelVerifyRule(int code)
{
    return code == 0 || code == 5 || code == 6 || code == 8 || code == 19;
}

// The kind, not the type inside the QVariant, picks the format, so the caller must pass the kind
// that belongs to the rule. A null value shows as 0 for numbers and as empty text for dates and
// texts.
QString verifyValueText(const QVariant &value, int kind)
{
    switch (kind) {
    case VerifyValueReal:
        // Six significant digits: 999999.0 shows as 999999, but 1234567.0 shows as 1.23457e+06,
        // which reads back as 1234570.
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

QVariant verifyValueFromText(int kind, const QString &text)
{
    switch (kind) {
    case VerifyValueReal: {
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the user's locale is, matching what
        // QString::number writes. Overflow also clears ok, so "1e400" becomes 0 rather than
        // infinity.
        const double number = QLocale::c().toDouble(text, &ok);
        return ok ? number : 0.0;
    }
    case VerifyValueInteger:
    case VerifyValueCount: {
        bool ok = false;
        // Base 10 within the range of int: "010" gives 10, while "2.5" and "3000000000" do not
        // convert and give 0.
        const int number = text.toInt(&ok, 10);
        return ok ? number : 0;
    }
    case VerifyValueDate:
        // Must stay the same pattern that verifyValueText writes. Text such as "1/2/2000" gives an
        // invalid date, which is then shown as empty text.
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    case VerifyValueText:
    case VerifyValueList:
        // A list stays one comma-separated text here; VerifyRule::listValue does the splitting.
        return text;
    default:
        return QVariant();
    }
}

QVariant verifyColumnRuleValueFromText(int code, const QString &text)
{
    return verifyValueFromText(verifyColumnRuleValueKind(code), text);
}

QVariant verifyDatasetRuleValueFromText(int code, const QString &text)
{
    return verifyValueFromText(verifyDatasetRuleValueKind(code), text);
}

namespace
{

const char *const CaseNote =
    "Matching is sensitive to whitespace (and case, if 'case sensitive' is checked).";
const char *const EmptyNote = "A value containing whitespace is not considered empty.";
const char *const CommasNote = "Separate multiple values by Commas.";

// Puts each part on its own line; adjacent literals with no comma between them form one part.
// fromUtf8 matters for code 36, whose pound and euro signs would come out wrong if read as
// Latin-1.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList texts;
    for (const char *part : parts)
        texts << QString::fromUtf8(part);
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// The text has to tell apart rules that share a name, such as 4, 47 and 48, which compare as text,
// integers or dates. Codes 9 and 11 share one text, as do 10 and 12, because the limit is
// explained alike for reals and integers.
QString verifyColumnRuleDescription(int code)
{
    switch (code) {
    case 0:
        return lines({"Verify that column has the expected name.", CaseNote});
    case 1:
        // Says "List matching" in place of CaseNote, because the case setting bears on the listed
        // values, not on the number test.
        return lines({"Verify that every value in the column is a real number or belongs to "
                      "the list of special values supplied.",
                      CommasNote,
                      "List matching is sensitive to whitespace (and case, if 'case "
                      "sensitive' is checked)."});
    case 2:
        return lines({"Verify that every value in the column is an integer (whole) number or "
                      "belongs to the list of special values supplied.",
                      CommasNote,
                      "List matching is sensitive to whitespace (and case, if 'case "
                      "sensitive' is checked)."});
    case 3:
        // The help lines are only known at run time, so they are joined first and then put in
        // place of %1 instead of going through lines().
        return QStringLiteral("Verify that every value in the column is a valid date in the "
                              "supplied date format, e.g. dd/MM/yyyy.\n%1")
            .arg(dateFormatHelpLines().join(QLatin1Char('\n')));
    case 4:
        return lines({"Verify that no value in the column appears more than once.",
                      "Matches as text.", CaseNote});
    case 5:
        return lines({"Verify every possible value between the minimum and maximum values in "
                      "the column occurs at least once.",
                      "E.g. '4','1','2','4' has a gap at '3'."});
    case 6:
        return lines({"Verify every possible date between the minimum and maximum values in "
                      "the column occurs at least once.",
                      "E.g. for dd/MM/yyyy format '01/01/2000', '02/01/2000' and '04/01/2000' "
                      "has a gap at '03/01/2000'."});
    case 7:
        // By this wording a cell holding a single space passes; rule 43, "No blank values", is the
        // one that rejects it.
        return lines({"Verify that no values in the column are empty.", EmptyNote});
    case 8:
        return lines({"Verify that at least 1 value in the column is not empty.", EmptyNote});
    case 9:
    case 11:
        return lines({"Verify the minimum value in the column. Numbers equal to this value are "
                      "ok. Non-numeric values are ignored."});
    case 10:
    case 12:
        return lines({"Verify the maximum value in the column. Numbers equal to this value are "
                      "ok. Non-numeric values are ignored."});
    case 13:
        return lines({"Verify the first allowed date in the column. Dates equal to this value "
                      "are ok. Non-date values are ignored."});
    case 14:
        return lines({"Verify the last allowed date in the column. Dates equal to this value "
                      "are ok. Non-date values are ignored."});
    case 15:
        return lines({"Verify the minimum number of characters in each value in the column.",
                      "Whitespace characters are counted."});
    case 16:
        return lines({"Verify the maximum number of characters in each value in the column.",
                      "Whitespace characters are counted."});
    case 17:
        return lines(
            {"Verify that all values in the column belong to this list.", CommasNote, CaseNote});
    case 18:
        return lines(
            {"Verify that no values in the column belong to this list.", CommasNote, CaseNote});
    case 19:
        return lines({"Verify that every listed value appears at least once in the column, "
                      "matching as text.",
                      CommasNote, CaseNote});
    case 20:
        return lines({"Verify that every value in the column matches the regular expression "
                      "supplied.",
                      "E.g. '^[A-Z]{2}[0-9]+$' for two capital letters followed by digits.",
                      CaseNote});
    case 21:
        return lines(
            {"Verify that every value in the column starts with the text supplied.", CaseNote});
    case 22:
        return lines(
            {"Verify that every value in the column ends with the text supplied.", CaseNote});
    case 23:
        return lines(
            {"Verify that every value in the column contains the text supplied.", CaseNote});
    case 24:
        return lines({"Verify that any letters are lower case."});
    case 25:
        return lines({"Verify that any letters are upper case."});
    case 26:
        return lines({"Verify that any values are title case.", "E.g. 'Title Case.'"});
    case 27:
        return lines({"Verify that any values are sentence case.", "E.g. 'Sentence case.'"});
    case 28:
        return lines({"Verify that every value in the column is the path of an existing folder "
                      "on this computer."});
    case 29:
        return lines({"Verify that every value in the column is the path of an existing file "
                      "on this computer."});
    case 30:
        return lines({"Verify that every value in the column is a valid email address."});
    case 31:
        return lines({"Verify that every value in the column is a valid telephone number. E.g.:",
                      "1-123-456-7890", "1 (123) 456 7890", "1.123.456.7890",
                      "+91 (123) 456-7890"});
    case 32:
        return lines({"Verify that every value in the column is a valid EAN13 barcode number",
                      "(13 digits, including a valid checksum digit).", "Whitespace is ignored."});
    case 33:
        return lines({"Verify that every value in the column is a valid UPC-A barcode number",
                      "(12 digits, including a valid checksum digit).", "Whitespace is ignored."});
    case 34:
        return lines(
            {"Verify that values do not contain punctuation characters.", "E.g. '!', ';' or '.'."});
    case 35:
        return lines({"Verify that values do not contain digit characters", "E.g. '0' or '9'."});
    case 36:
        return lines({"Verify that values do not contain currency characters.",
                      "E.g. '$', '\u00a3' or '\u20ac'."});
    case 37:
        return lines({"Verify that values do not contain whitespace characters.",
                      "E.g. Space, Tab, Carriage Return or Line Feed."});
    case 38:
        return lines({"Verify that values do not contain leading or trailing whitespace "
                      "characters."});
    case 39:
        return lines({"Verify that values do not contain Tab characters."});
    case 40:
        return lines({"Verify that values do not contain Carriage Return characters."});
    case 41:
        return lines({"Verify that values do not contain Line Feed characters."});
    case 42:
        return lines({"Verify that values do not contain consecutive Space characters."});
    case 43:
        return lines({"Verify that no value is all whitespace characters."});
    case 44:
        return lines(
            {"Verify that values do not contain symbol characters.", "E.g. '$', '+', '=' or '>'."});
    case 45:
        return lines({"Verify that values do not contain non-ASCII characters."});
    case 46:
        return lines({"Verify that values do not contain non-printable characters."});
    case 47:
        // All four examples read as the integer 1, so they clash here, yet they are four different
        // values under rule 4, which matches as text.
        return lines({"Verify that no value in the column appears more than once.",
                      "Matches as integers.", "E.g. '1', '+1', ' 1' and '01' are duplicates."});
    case 48:
        return lines({"Verify that no value in the column appears more than once.",
                      "Matches as dates.", "E.g. '01/01/2000' and '1/1/2000' are duplicates."});
    case 49:
        return lines({"Verify that every value in the column is a valid ISBN-10 or ISBN-13 "
                      "number.",
                      "Whitespace and dash characters are ignored."});
    case 50:
        return lines({"Verify that every value in the column is a valid IBAN code.",
                      "Whitespace characters are ignored."});
    case 51:
        // Takes in the 13 and 12 digit lengths of rules 32 and 33 and adds 8 and 14, so the three
        // overlap and exclude one another in verifyExclusiveRuleCodes.
        return lines({"Verify that every value in the column is a valid GTIN-8, GTIN-12, "
                      "GTIN-13 or GTIN-14 barcode number",
                      "(8, 12, 13 or 14 digits, including a valid checksum digit).",
                      "Whitespace is ignored."});
    case 52:
        return lines({"Verify that every value in the column is a valid ASIN (a 10-character "
                      "product code).",
                      "Whitespace is ignored."});
    case 53:
        return lines({"Verify that every value in the column is empty.", EmptyNote});
    // Also reached by the "no rule" code 54, so an unset rule has no help text.
    default:
        return QString();
    }
}
