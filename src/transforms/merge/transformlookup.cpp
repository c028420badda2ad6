#include "transforms/merge/transformlookup.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "data/textsimilarity.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const QString AutoNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString TopKeyName = QStringLiteral("Top_Lookup_Column");
const QString BottomKeyName = QStringLiteral("Bottom_Lookup_Column");
const QString ValueName = QStringLiteral("Bottom_Value_Column");
const QString MatchTypeName = QStringLiteral("Match_Type");
const QString FuzzinessName = QStringLiteral("Fuzziness");
const QString ValuesUsedName = QStringLiteral("Bottom_Values_Used");
const QString FuzzyValuesUsedName = QStringLiteral("Fuzzy_Bottom_Values_Used");
const QString EmptyValuesName = QStringLiteral("Empty_Values");
const QString DelimName = QStringLiteral("Delim");
const QString IfNoMatchName = QStringLiteral("If_No_Match");
const QString NoMatchValueName = QStringLiteral("Non_Matching_Value");
const QString CaseName = QStringLiteral("Case_Sensitive");

const QString TopKeyLabel = QStringLiteral("Top key column");
const QString BottomKeyLabel = QStringLiteral("Bottom key column");
const QString ValuesUsedLabel = QStringLiteral("Bottom values used");
const QString IfNoMatchLabel = QStringLiteral("If no match");

const int ProgressStep = 1000;
const int FuzzyProgressStep = 10;
const int ListedLines = 5;

const int MatchExact = 0;
const int MatchFuzzy = 1;
const int MatchNotExact = 15;

// How a comparison match type compares: its operator and whether the bottom key is the
// value (bottom first) or the operand.
struct ComparisonKind {
    int op;
    bool bottomFirst;
};

ComparisonKind comparisonKind(int type)
{
    switch (type) {
    case 2: return {CompareEqual, true};
    case 3: return {CompareContains, true};
    case 4: return {CompareStartsWith, true};
    case 5: return {CompareEndsWith, true};
    case 6: return {CompareGreater, true};
    case 7: return {CompareGreaterOrEqual, true};
    case 8: return {CompareMatchesRegex, true};
    case 9: return {CompareContains, false};
    case 10: return {CompareStartsWith, false};
    case 11: return {CompareEndsWith, false};
    case 12: return {CompareGreater, false};
    case 13: return {CompareGreaterOrEqual, false};
    case 14: return {CompareMatchesRegex, false};
    case 16: return {CompareNotEqual, true};
    case 17: return {CompareNotContains, true};
    case 18: return {CompareNotStartsWith, true};
    case 19: return {CompareNotEndsWith, true};
    case 20: return {CompareNotContains, false};
    case 21: return {CompareNotStartsWith, false};
    case 22: return {CompareNotEndsWith, false};
    default: return {-1, true};
    }
}

bool isOrdering(int op)
{
    return op == CompareEqual || op == CompareNotEqual || op == CompareGreater
           || op == CompareGreaterOrEqual;
}

QString plural(qint64 count, const QString& one, const QString& many)
{
    return count == 1 ? one : many;
}

// One key column read once for the comparison types: the prepared text and, for the
// ordering operators, the date and number each cell reads as.
struct KeyColumn {
    QVector<QString> texts;
    QVector<qint64> days;      // Julian day, or a value of no meaning when !isDate
    QVector<double> numbers;
    QVector<bool> isDate;
    QVector<bool> isNumber;

    void read(const Dataset& data, ColumnIndex column, bool caseSensitive, bool ordering,
              const QString& dateFormat)
    {
        const int n = data.rowCount();
        texts.resize(n);
        if (ordering) {
            days.resize(n);
            numbers.resize(n);
            isDate.resize(n);
            isNumber.resize(n);
        }
        for (int r = 0; r < n; ++r) {
            const QString& cell = data.cell(RowIndex(r), column);
            texts[r] = caseSensitive ? cell : cell.toLower();
            if (!ordering)
                continue;
            // Dates and numbers are read from the cell as written: case does not change
            // them, and month names read more surely in their own case.
            const QDate date = dateFormat.isEmpty() ? QDate() : textToDate(cell, dateFormat);
            isDate[r] = date.isValid();
            days[r] = date.isValid() ? date.toJulianDay() : 0;
            bool ok = false;
            numbers[r] = textToDouble(cell, false, true, &ok);
            isNumber[r] = ok;
        }
    }
};

// The order of value against operand as the comparison operators see it: as dates when
// both read as dates, else as numbers when both read as numbers, else as texts.
int orderOf(const KeyColumn& values, int v, const KeyColumn& operands, int o)
{
    if (values.isDate[v] && operands.isDate[o]) {
        const qint64 a = values.days[v];
        const qint64 b = operands.days[o];
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (values.isNumber[v] && operands.isNumber[o]) {
        const double a = values.numbers[v];
        const double b = operands.numbers[o];
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return QString::compare(values.texts[v], operands.texts[o], Qt::CaseSensitive);
}

bool compareText(int op, const QString& value, const QString& operand)
{
    switch (op) {
    case CompareContains: return value.contains(operand);
    case CompareNotContains: return !value.contains(operand);
    case CompareStartsWith: return value.startsWith(operand);
    case CompareNotStartsWith: return !value.startsWith(operand);
    case CompareEndsWith: return value.endsWith(operand);
    case CompareNotEndsWith: return !value.endsWith(operand);
    default: return false;
    }
}

// The date format that reads most of the column's first 50 values, also when it does not
// read them all; empty when none reads any or no formats are set.
QString columnDateFormat(const Dataset& data, ColumnIndex column, const QStringList& formats)
{
    QString format;
    if (formats.isEmpty())
        return format;
    data.guessDateFormat(column, formats, &format, 50);
    if (format.isEmpty())
        return format;
    // A format that reads none of the sample is no date format for this column.
    for (int r = 0, seen = 0; r < data.rowCount() && seen < 50; ++r) {
        const QString& cell = data.cell(RowIndex(r), column);
        if (cell.isEmpty())
            continue;
        ++seen;
        if (textToDate(cell, format).isValid())
            return format;
    }
    return QString();
}

// Appends value to values unless it is there already (exact text).
void addDistinct(QStringList& values, const QString& value)
{
    if (!values.contains(value))
        values.append(value);
}

} // namespace

// Working data of one execute.
struct TransformLookup::Run {
    const Dataset* top = nullptr;
    const Dataset* bottom = nullptr;
    Dataset* result = nullptr;
    ColumnIndex topKey;
    ColumnIndex bottomKey;
    ColumnIndex bottomValue;
    ColumnIndex newColumn;
    int matchType = 0;
    bool allValues = false;     // "Bottom_Values_Used" is "All"
    int fuzzyMode = 0;          // "Fuzzy_Bottom_Values_Used" index
    int fuzziness = 80;
    bool caseSensitive = true;
    bool ignoreEmpty = false;
    bool useNoMatchValue = true;
    QString noMatchText;
    QString delimiter;
    QHash<QString, ColumnIndex> names;
    qint64 matched = 0;
    qint64 unmatched = 0;
    QStringList missLines;

    QString key(const Dataset& data, int row, ColumnIndex column) const
    {
        const QString& text = data.cell(RowIndex(row), column);
        return caseSensitive ? text : text.toLower();
    }
    bool ignored(int bottomRow) const
    {
        return ignoreEmpty && bottom->cell(RowIndex(bottomRow), bottomValue).isEmpty();
    }
};

QString lookupMatchTypeName(int number)
{
    static const QStringList names = {
        QStringLiteral("Exact"),
        QStringLiteral("Fuzzy"),
        QStringLiteral("Equal"),
        QStringLiteral("Bottom contains top"),
        QStringLiteral("Bottom starts with top"),
        QStringLiteral("Bottom ends with top"),
        QStringLiteral("Bottom greater than top"),
        QStringLiteral("Bottom greater than equal to top"),
        QStringLiteral("Bottom matches top regex"),
        QStringLiteral("Top contains bottom"),
        QStringLiteral("Top starts with bottom"),
        QStringLiteral("Top ends with bottom"),
        QStringLiteral("Top greater than bottom"),
        QStringLiteral("Top greater than equal to bottom"),
        QStringLiteral("Top matches bottom regex"),
        QStringLiteral("Not exact"),
        QStringLiteral("Not equal"),
        QStringLiteral("Bottom doesn't contain top"),
        QStringLiteral("Bottom doesn't start with top"),
        QStringLiteral("Bottom doesn't end with top"),
        QStringLiteral("Top doesn't contain bottom"),
        QStringLiteral("Top doesn't start with bottom"),
        QStringLiteral("Top doesn't end with bottom"),
    };
    return number >= 1 && number < names.size() ? names.at(number) : names.first();
}

QString unknownChoiceMessage(const Parameter& option)
{
    QString text = option.rejectedChoiceText();
    if (text.isEmpty()) {
        text = option.value().toString();
        if (option.choices().toStringList().contains(text))
            return QString();
    }
    return QStringLiteral("Option '%1': '%2' is not one of its choices")
        .arg(option.label(), text);
}

TransformLookup::TransformLookup()
    : Transform(
        TransformDescriptor(31, QStringLiteral("Lookup"), QStringLiteral("Lookup"),
                            CategoryMerge)
            .traits(TransformTrait::KeyBased | TransformTrait::HidesDisabledParameters)
            .inputs(2, 2)
            .description(QStringLiteral(
                "Look up the values from the top upstream dataset (by vertical position) by "
                "key in the bottom upstream dataset."))
            .keywords({"lookup", "ids", "keys", "table", "matches", "matching", "fuzzy",
                       "replace", "vlookup", "xlookup"}))
{
}

void TransformLookup::createParameters(const QList<Node*>& upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    Node* topItem = upstream.value(0, nullptr);
    Node* bottomItem = upstream.value(1, nullptr);

    addOption(new Parameter(T::Bool, AutoNameName, QStringLiteral("automatic new column name"),
                            true),
              QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter* topKey = addOption(
        new Parameter(T::SingleColumn, TopKeyName, TopKeyLabel, topItem),
        QStringLiteral("Select the column in the top upstream dataset that you want to lookup "
                       "in the bottom upstream dataset."),
        NotRemembered);
    Parameter* bottomKey = addOption(
        new Parameter(T::SingleColumn, BottomKeyName, BottomKeyLabel, bottomItem),
        QStringLiteral("Select a column in the bottom upstream dataset matching '%1'.")
            .arg(TopKeyLabel),
        NotRemembered);
    Parameter* value = addOption(
        new Parameter(T::SingleColumn, ValueName, QStringLiteral("Bottom value column"),
                      bottomItem),
        QStringLiteral("Select a column in the bottom upstream dataset containing the values "
                       "you want to lookup."),
        NotRemembered);
    QStringList matchTypes;
    for (int type = 0; type <= LastMatchType; ++type)
        matchTypes.append(lookupMatchTypeName(type));
    addOption(new Parameter(T::Selection, MatchTypeName, QStringLiteral("Matching"),
                            matchTypes.first(), matchTypes),
              QStringLiteral(
                  "How to match keys.\nExact matches as text.\nFuzzy matching allows matching "
                  "of rows that are close, but not identical.\nRegex matches values in the top "
                  "upstream dataset with regular expressions in the bottom upstream "
                  "dataset.\nEqual matches dates and numeric as dates and numeric.\nExact "
                  "matching is fastest. Other matches types may be much slower.\nClick the ? "
                  "button for more details."),
              useUserDefaults);
    addOption(new Parameter(T::Int, FuzzinessName, QStringLiteral("Closeness"), 80),
              QStringLiteral("How close the match has to be as a percentage to be considered "
                             "a match."),
              useUserDefaults, [](Parameter& option) {
                  option.setMinimumInt(40);
                  option.setMaximumInt(99);
                  option.setSuffix(QStringLiteral("%"));
              });
    addOption(new Parameter(T::Selection, ValuesUsedName, ValuesUsedLabel,
                            QStringLiteral("First"),
                            QStringList{QStringLiteral("First"), QStringLiteral("All")}),
              QStringLiteral("If '%1' has duplicates, select whether to use the first lookup "
                             "value or all unique lookup values.")
                  .arg(BottomKeyLabel),
              useUserDefaults);
    addOption(new Parameter(T::Selection, FuzzyValuesUsedName, ValuesUsedLabel,
                            QStringLiteral("First best"),
                            QStringList{QStringLiteral("First best"),
                                        QStringLiteral("All best"), QStringLiteral("All")}),
              QStringLiteral("If '%1' has more than one fuzzy match, select whether to use:\n"
                             "'%2': The best match. If there are multiple values that are an "
                             "equally good match, use the first one.\n'%3': The best matches. "
                             "If there are multiple values that are equally good, use all of "
                             "them. Duplicate values are only shown once.\n'%4': All matches. "
                             "Duplicate values are only shown once.")
                  .arg(ValuesUsedLabel, QStringLiteral("First best"), QStringLiteral("All best"),
                       QStringLiteral("All")),
              useUserDefaults);
    addOption(new Parameter(T::Bool, EmptyValuesName, QStringLiteral("ignore empty values"),
                            false),
              QStringLiteral("Check to ignore bottom upstream dataset rows with empty values."),
              useUserDefaults);
    addOption(new Parameter(T::Text, DelimName, QStringLiteral("Delimiter"),
                            QStringLiteral(",")),
              QStringLiteral("The delimiter to use between concatenated terms for '%1'='%2' or "
                             "'%1'='%3'.")
                  .arg(ValuesUsedLabel, QStringLiteral("All"), QStringLiteral("All best")),
              useUserDefaults);
    addOption(new Parameter(T::Selection, IfNoMatchName, IfNoMatchLabel,
                            QStringLiteral("Use no match value"),
                            QStringList{QStringLiteral("Use no match value"),
                                        QStringLiteral("Leave unchanged")}),
              QStringLiteral("What to do if there is of no match amongst lookup values."),
              useUserDefaults);
    addOption(new Parameter(T::Text, NoMatchValueName, QStringLiteral("No match value"),
                            QString()),
              QStringLiteral("The value to set for any value in '%1' not found in '%2' when "
                             "'%3' set to '%4'.\nYou can use column variables. e.g. $(1) to "
                             "reference the first column value in the top upstream dataset.\n"
                             "See 'Column variables' in the help.")
                  .arg(TopKeyLabel, BottomKeyLabel, IfNoMatchLabel,
                       QStringLiteral("Use no match value")),
              useUserDefaults, [](Parameter& option) { option.setWarnWhenEmpty(false); });
    addOption(new Parameter(T::Bool, CaseName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);

    if (!useUserDefaults)
        return;
    guessKeyColumns(topKey, bottomKey, false);
    if (upstream.size() >= 2 && bottomItem && bottomItem->columnCount() == 2) {
        const int chosen = bottomKey->columnNumber().value();
        if (chosen < 1) {
            bottomKey->setValue(bottomKey->columnRefVariantAt(1));
            value->setValue(value->columnRefVariantAt(2));
        } else if (chosen == 1) {
            value->setValue(value->columnRefVariantAt(2));
        } else if (chosen == 2) {
            value->setValue(value->columnRefVariantAt(1));
        }
    }
}

void TransformLookup::setUpstream(const QList<Node*>& upstream, bool /*newConnection*/)
{
    Parameter* topKey = parameter(TopKeyName);
    Parameter* bottomKey = parameter(BottomKeyName);
    Parameter* value = parameter(ValueName);
    if (!upstream.isEmpty() && topKey)
        topKey->setSourceNode(upstream.at(0), true);
    if (upstream.size() >= 2) {
        if (bottomKey)
            bottomKey->setSourceNode(upstream.at(1), true);
        if (value)
            value->setSourceNode(upstream.at(1), true);
    }
}

bool TransformLookup::swapColumnOptionsIfReordered(const QList<Parameter*>& options)
{
    if (options.size() < 5)
        return false;
    Node* formerTop = options.at(2)->sourceNode();
    if (!swapKeyOptionsIfReordered(options.at(2), options.at(3)))
        return false;
    options.at(4)->setSourceNode(formerTop, true);
    options.at(4)->setValue(QVariant());
    return true;
}

bool TransformLookup::swapInputsIfReordered(const QList<Node*>& inputs)
{
    return !inputs.isEmpty() && swapColumnOptionsIfReordered(m_parameters);
}

QList<QPair<QString, bool>> TransformLookup::parameterStates() const
{
    const Parameter* autoName = parameter(AutoNameName);
    const Parameter* matchType = parameter(MatchTypeName);
    const Parameter* valuesUsed = parameter(ValuesUsedName);
    const Parameter* fuzzyValuesUsed = parameter(FuzzyValuesUsedName);
    const Parameter* ifNoMatch = parameter(IfNoMatchName);
    if (!autoName || !matchType || !valuesUsed || !fuzzyValuesUsed || !ifNoMatch
        || !parameter(NoMatchValueName) || !parameter(DelimName))
        return {};
    const bool fuzzy = matchType->selectionIndex() == MatchFuzzy;
    const bool several = fuzzy ? fuzzyValuesUsed->selectionIndex() != 0
                               : valuesUsed->selectionIndex() != 0;
    return {{NewNameName, !autoName->boolValue()},
            {ValuesUsedName, !fuzzy},
            {FuzzinessName, fuzzy},
            {FuzzyValuesUsedName, fuzzy},
            {NoMatchValueName, ifNoMatch->selectionIndex() == 0},
            {DelimName, several}};
}

QString TransformLookup::keyColumn1Name() const
{
    return TopKeyName;
}

QString TransformLookup::keyColumn2Name() const
{
    return BottomKeyName;
}

QString TransformLookup::caseSensitiveName() const
{
    return CaseName;
}

bool TransformLookup::stopAt(qint64 done, double fraction)
{
    if (done % ProgressStep == 0)
        emit processed(fraction);
    return stopRequested;
}

Dataset TransformLookup::execute(const QList<Node*>& inputs, bool& failed)
{
    failed = false;
    const Parameter* autoName = parameter(AutoNameName);
    const Parameter* newName = parameter(NewNameName);
    const Parameter* topKey = parameter(TopKeyName);
    const Parameter* bottomKey = parameter(BottomKeyName);
    const Parameter* value = parameter(ValueName);
    const Parameter* matchType = parameter(MatchTypeName);
    const Parameter* delim = parameter(DelimName);
    const Parameter* ifNoMatch = parameter(IfNoMatchName);
    const Parameter* noMatchValue = parameter(NoMatchValueName);
    const Parameter* caseSensitive = parameter(CaseName);
    const Parameter* emptyValues = parameter(EmptyValuesName);
    const Parameter* fuzziness = parameter(FuzzinessName);
    const Parameter* valuesUsed = parameter(ValuesUsedName);
    const Parameter* fuzzyValuesUsed = parameter(FuzzyValuesUsedName);
    if (inputs.isEmpty() || !autoName || !newName || !topKey || !bottomKey || !value
        || !matchType || !delim || !ifNoMatch || !noMatchValue || !caseSensitive
        || !emptyValues || !fuzziness || !valuesUsed || !fuzzyValuesUsed)
        return Dataset();

    // A stored choice that names nothing would otherwise pass as the first choice.
    for (const Parameter* choice : {matchType, valuesUsed, fuzzyValuesUsed, ifNoMatch}) {
        const QString problem = unknownChoiceMessage(*choice);
        if (!problem.isEmpty()) {
            m_warnings.append(problem);
            failed = true;
            return Dataset();
        }
    }

    const Dataset& top = *inputs.at(0)->dataset();
    Dataset result = top;
    result.addColumn();
    QString columnName = autoName->boolValue() ? displayName() : newName->stringValue();

    const auto finish = [&result, &columnName]() {
        QStringList names = result.columnNames();
        if (!names.isEmpty())
            names.last() = columnName;
        result.setHeader(names);
        return result;
    };

    if (inputs.size() != 2) {
        m_summary = QStringLiteral("Connect a second dataset");
        return finish();
    }
    const Dataset& bottom = *inputs.at(1)->dataset();
    const int kT = topKey->columnNumber().value();
    const int kB = bottomKey->columnNumber().value();
    const int kV = value->columnNumber().value();
    if (kT < 1 || kB < 1 || kV < 1) {
        m_summary = QStringLiteral("No changes");
        return finish();
    }
    // The item checks chosen columns before it runs; a direct call can still name one
    // beyond its dataset.
    const QList<QPair<const Parameter*, bool>> bounds = {
        {topKey, kT <= top.columnCount()},
        {bottomKey, kB <= bottom.columnCount()},
        {value, kV <= bottom.columnCount()}};
    for (const auto& bound : bounds) {
        if (!bound.second) {
            m_warnings.append(QStringLiteral("Option '%1': column %2 not found in the input")
                                  .arg(bound.first->label())
                                  .arg(bound.first->columnNumber().value()));
            failed = true;
            return Dataset();
        }
    }

    Run run;
    run.top = &top;
    run.bottom = &bottom;
    run.result = &result;
    run.topKey = ColumnIndex(kT - 1);
    run.bottomKey = ColumnIndex(kB - 1);
    run.bottomValue = ColumnIndex(kV - 1);
    run.newColumn = ColumnIndex(result.columnCount() - 1);
    run.matchType = matchType->selectionIndex();
    run.allValues = valuesUsed->selectionIndex() == 1;
    run.fuzzyMode = fuzzyValuesUsed->selectionIndex();
    run.fuzziness = fuzziness->boundedInt(fuzziness->intValue());
    run.caseSensitive = caseSensitive->boolValue();
    run.ignoreEmpty = emptyValues->boolValue();
    run.useNoMatchValue = ifNoMatch->selectionIndex() == 0;
    run.noMatchText = noMatchValue->stringValue();
    run.delimiter = delim->stringValue();
    if (run.useNoMatchValue)
        run.names = top.columnIndexByName();

    bool completed = true;
    if (run.matchType == MatchExact)
        completed = matchExact(run);
    else if (run.matchType == MatchFuzzy)
        completed = matchFuzzy(run);
    else
        completed = matchComparison(run);
    if (!completed) {
        m_warnings.append(QStringLiteral("Stopped before all rows were looked up"));
        failed = true;
        return Dataset();
    }

    if (run.unmatched > 0) {
        QStringList lines;
        lines.append(QStringLiteral("%1 %2 in the %3:")
                         .arg(intText(run.unmatched, true),
                              plural(run.unmatched, QStringLiteral("miss"),
                                     QStringLiteral("misses")),
                              BottomKeyLabel));
        lines += run.missLines;
        if (run.unmatched > ListedLines) {
            const qint64 rest = run.unmatched - ListedLines;
            lines.append(QStringLiteral("+ %1 other %2")
                             .arg(intText(rest, true),
                                  plural(rest, QStringLiteral("miss"),
                                         QStringLiteral("misses"))));
        }
        m_info += lines;
    }
    reportWhitespaceKeys(m_info, TopKeyLabel, top, run.topKey);
    reportWhitespaceKeys(m_info, BottomKeyLabel, bottom, run.bottomKey);
    m_summary = QStringLiteral("%1 matched, %2 unmatched")
                    .arg(intText(run.matched, true), intText(run.unmatched, true));
    if (autoName->boolValue())
        columnName = QStringLiteral("%1 %2").arg(displayName(),
                                                 bottom.columnName(run.bottomValue));
    return finish();
}

void TransformLookup::writeMatch(Run& run, int row, const QStringList& values)
{
    writeMatch(run, row, values.size() == 1 ? values.first() : values.join(run.delimiter));
}

void TransformLookup::writeMatch(Run& run, int row, const QString& value)
{
    ++run.matched;
    run.result->setCell(RowIndex(row), run.newColumn, value);
}

void TransformLookup::writeMiss(Run& run, int row)
{
    ++run.unmatched;
    const QString& key = run.top->cell(RowIndex(row), run.topKey);
    if (run.unmatched <= ListedLines)
        run.missLines.append(QStringLiteral("'%1' at row %2").arg(key, intText(row + 1, true)));
    run.result->setCell(RowIndex(row), run.newColumn,
                        run.useNoMatchValue ? run.top->substituteColumnVariables(
                                                  run.names, RowIndex(row), run.noMatchText)
                                            : key);
}

bool TransformLookup::matchExact(Run& run)
{
    const Dataset& top = *run.top;
    const Dataset& bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const double share = (t + b) == 0 ? 0.0 : double(b) / (double(b) + double(t));

    // "First" keeps one value per key; "All" every distinct value in bottom row order.
    QHash<QString, QString> first;
    QHash<QString, QStringList> all;
    if (run.allValues)
        all.reserve(b);
    else
        first.reserve(b);
    for (int r = 0; r < b; ++r) {
        if (r % ProgressStep == 0)
            emit processed(share * r / b);
        if (run.ignored(r))
            continue;
        const QString key = run.key(bottom, r, run.bottomKey);
        const QString& value = bottom.cell(RowIndex(r), run.bottomValue);
        if (run.allValues)
            addDistinct(all[key], value);
        else if (!first.contains(key))
            first.insert(key, value);
    }

    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0)
            emit processed(share + (1.0 - share) * r / t);
        const QString key = run.key(top, r, run.topKey);
        if (run.allValues) {
            const auto found = all.constFind(key);
            if (found == all.constEnd())
                writeMiss(run, r);
            else
                writeMatch(run, r, found.value());
        } else {
            const auto found = first.constFind(key);
            if (found == first.constEnd())
                writeMiss(run, r);
            else
                writeMatch(run, r, found.value());
        }
    }

    if (!run.allValues)
        reportDuplicateKeys(m_warnings, BottomKeyLabel, bottom, run.bottomKey,
                            run.caseSensitive);
    return true;
}

bool TransformLookup::matchFuzzy(Run& run)
{
    const Dataset& top = *run.top;
    const Dataset& bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int minimum = run.fuzziness;

    // Bottom keys prepared once; a key whose length differs from the top key's by more
    // than the edit budget of the longer one can never reach the closeness.
    std::vector<QString> keys(size_t(std::max(b, 0)));
    std::vector<bool> skipped(size_t(std::max(b, 0)));
    for (int r = 0; r < b; ++r) {
        keys[size_t(r)] = run.key(bottom, r, run.bottomKey);
        skipped[size_t(r)] = run.ignored(r);
    }

    QSet<QString> noMatch;
    QHash<QString, QStringList> cache;
    qint64 comparisons = 0;
    for (int r = 0; r < t; ++r) {
        if (r % FuzzyProgressStep == 0)
            emit processed(double(r) / t);
        const QString key = run.key(top, r, run.topKey);
        if (noMatch.contains(key)) {
            writeMiss(run, r);
            continue;
        }
        const auto cached = cache.constFind(key);
        if (cached != cache.constEnd()) {
            writeMatch(run, r, cached.value());
            continue;
        }
        const qint64 length = key.size();
        QStringList values;
        int best = -1;
        for (int k = 0; k < b; ++k) {
            if (++comparisons % ProgressStep == 0) {
                if (stopAt(0, (double(r) + double(k) / b) / t))
                    return false;
            }
            if (skipped[size_t(k)])
                continue;
            const QString& other = keys[size_t(k)];
            const qint64 longer = std::max<qint64>(length, other.size());
            const qint64 budget = (100 - minimum) * longer / 100;
            if (std::abs(length - qint64(other.size())) > budget)
                continue;
            const int score = similarityPercent(key, other, minimum);
            if (score < minimum)
                continue;
            const QString& value = bottom.cell(RowIndex(k), run.bottomValue);
            if (run.fuzzyMode == 2) {
                addDistinct(values, value);
            } else if (score > best) {
                values = QStringList{value};
                best = score;
            } else if (score == best && run.fuzzyMode == 1) {
                addDistinct(values, value);
            }
        }
        if (values.isEmpty()) {
            noMatch.insert(key);
            writeMiss(run, r);
        } else {
            cache.insert(key, values);
            writeMatch(run, r, values);
        }
    }
    return true;
}

bool TransformLookup::matchComparison(Run& run)
{
    const Dataset& top = *run.top;
    const Dataset& bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const ComparisonKind kind = comparisonKind(run.matchType);
    const bool notExact = run.matchType == MatchNotExact;
    const bool regex = kind.op == CompareMatchesRegex;
    const bool ordering = isOrdering(kind.op);

    QString topFormat;
    QString bottomFormat;
    if (ordering) {
        const QStringList formats =
            settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
        topFormat = columnDateFormat(top, run.topKey, formats);
        bottomFormat = columnDateFormat(bottom, run.bottomKey, formats);
        if (topFormat.isEmpty() || bottomFormat.isEmpty())
            topFormat = bottomFormat = QString();
    }
    KeyColumn topKeys;
    KeyColumn bottomKeys;
    topKeys.read(top, run.topKey, run.caseSensitive, ordering, topFormat);
    bottomKeys.read(bottom, run.bottomKey, run.caseSensitive, ordering, bottomFormat);
    std::vector<bool> skipped(size_t(std::max(b, 0)));
    for (int r = 0; r < b; ++r)
        skipped[size_t(r)] = run.ignored(r);

    // Patterns come from the operand's cells as written (lower-casing would turn \D into
    // \d); the case flag goes to the expression. Each distinct pattern compiles once.
    const Dataset& patternData = kind.bottomFirst ? top : bottom;
    const ColumnIndex patternColumn = kind.bottomFirst ? run.topKey : run.bottomKey;
    std::vector<QRegularExpression> expressions;
    std::vector<int> patternOf;
    if (regex) {
        const int n = patternData.rowCount();
        patternOf.resize(size_t(n));
        QHash<QString, int> compiled;
        QStringList badLines;
        qint64 bad = 0;
        const auto options = run.caseSensitive ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption;
        for (int r = 0; r < n; ++r) {
            const QString& pattern = patternData.cell(RowIndex(r), patternColumn);
            const auto found = compiled.constFind(pattern);
            if (found != compiled.constEnd()) {
                patternOf[size_t(r)] = found.value();
                continue;
            }
            QRegularExpression expression(pattern, options);
            int index = -1;
            if (expression.isValid()) {
                expression.optimize();
                index = int(expressions.size());
                expressions.push_back(expression);
            } else if (++bad <= ListedLines) {
                badLines.append(QStringLiteral("'%1' at row %2: %3")
                                    .arg(pattern, intText(r + 1, true),
                                         expression.errorString()));
            }
            compiled.insert(pattern, index);
            patternOf[size_t(r)] = index;
        }
        if (bad > 0) {
            m_warnings.append(
                QStringLiteral("%1 invalid regular %2 in the %3 (they match nothing):")
                    .arg(intText(bad, true),
                         plural(bad, QStringLiteral("expression"),
                                QStringLiteral("expressions")),
                         kind.bottomFirst ? TopKeyLabel : BottomKeyLabel));
            m_warnings += badLines;
            if (bad > ListedLines) {
                const qint64 rest = bad - ListedLines;
                m_warnings.append(QStringLiteral("+ %1 other %2")
                                      .arg(intText(rest, true),
                                           plural(rest, QStringLiteral("expression"),
                                                  QStringLiteral("expressions"))));
            }
        }
    }

    const auto matches = [&](int topRow, int bottomRow) {
        if (notExact)
            return topKeys.texts[topRow] != bottomKeys.texts[bottomRow];
        const int v = kind.bottomFirst ? bottomRow : topRow;
        const int o = kind.bottomFirst ? topRow : bottomRow;
        const KeyColumn& values = kind.bottomFirst ? bottomKeys : topKeys;
        const KeyColumn& operands = kind.bottomFirst ? topKeys : bottomKeys;
        if (regex) {
            const int pattern = patternOf[size_t(o)];
            if (pattern < 0)
                return false;
            const Dataset& valueData = kind.bottomFirst ? bottom : top;
            const ColumnIndex valueColumn = kind.bottomFirst ? run.bottomKey : run.topKey;
            return valueData.cell(RowIndex(v), valueColumn)
                .contains(expressions[size_t(pattern)]);
        }
        if (ordering) {
            const int order = orderOf(values, v, operands, o);
            switch (kind.op) {
            case CompareEqual: return order == 0;
            case CompareNotEqual: return order != 0;
            case CompareGreater: return order > 0;
            default: return order >= 0;
            }
        }
        return compareText(kind.op, values.texts[v], operands.texts[o]);
    };

    qint64 comparisons = 0;
    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0)
            emit processed(double(r) / t);
        // A pattern that did not compile matches nothing: no scan for it.
        const bool hopeless = regex && kind.bottomFirst && patternOf[size_t(r)] < 0;
        QStringList values;
        for (int k = 0; k < b && !hopeless; ++k) {
            if (++comparisons % ProgressStep == 0) {
                if (stopAt(0, (double(r) + double(k) / b) / t))
                    return false;
            }
            if (skipped[size_t(k)] || !matches(r, k))
                continue;
            const QString& value = bottom.cell(RowIndex(k), run.bottomValue);
            if (!run.allValues) {
                values.append(value);
                break;
            }
            addDistinct(values, value);
        }
        if (values.isEmpty())
            writeMiss(run, r);
        else
            writeMatch(run, r, values);
    }
    return true;
}
