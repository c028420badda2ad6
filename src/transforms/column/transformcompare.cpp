/*
 * Compares two chosen columns row by row and puts the outcome, as boolean text, into a new last
 * column. The chosen operator travels as display text: createParameters() offers the names and
 * execute() turns the stored name back into an operator code. Date formats are worked out once per
 * column before the loop, then compareValues() decides each row and a builder collects the texts.
 * The finished column goes into a dataset that shares the upstream columns, and the name, warning
 * and summary are settled after the loop.
 */
#include "transforms/column/transformcompare.h"

#include "data/columncells.h"
#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

namespace
{

// These keys both create the options and look them up again. A key that differs between the two
// makes parameter() find nothing, and execute() then returns an empty dataset.
const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString Column1Name = QStringLiteral("Column1");
const QString ComparisonName = QStringLiteral("Comparison");
const QString Column2Name = QStringLiteral("Column2");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

// The false count is derived, so trueRows must lie between 0 and rows: 3 of 10 gives "3 true, 7
// false".
QString countsSummary(qint64 trueRows, qint64 rows)
{
    return QStringLiteral("%1 true, %2 false")
        .arg(intText(trueRows, true), intText(rows - trueRows, true));
}

} // namespace

TransformCompare::TransformCompare()
    : Transform(TransformDescriptor(6, QStringLiteral("Compare_Cols"),
                                    QStringLiteral("Compare Cols"), CategoryColumn)
                    .traits(TransformTrait::Advanced | TransformTrait::UsesDateFormats |
                            TransformTrait::HidesDisabledParameters)
                    .leavesOutGoneColumns({Column1Name, Column2Name})
                    .description(QStringLiteral("Compare the values of two columns."))
                    .keywords({"compares", "two", "2", "comparisons", "equals", "less", "greater",
                               "than", "not"}))
{
}

void TransformCompare::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // The choices are built with compareOperatorName(), as is the default below, so the default
    // always matches the spelling used in the list.
    QStringList comparisons;
    for (CompareOperator op : compareOperators(false))
        comparisons << compareOperatorName(op);

    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Compare Cols")),
              QStringLiteral("The name for the new column."), NotRemembered);
    // value(0) gives a null item when nothing is connected upstream, where first() would need a
    // non-empty list.
    addOption(
        new Parameter(T::SingleColumn, Column1Name, QStringLiteral("Column 1"), upstream.value(0)),
        QStringLiteral("Select the first column to compare."), NotRemembered);
    addOption(new Parameter(T::Selection, ComparisonName, QStringLiteral("Comparison"),
                            compareOperatorName(CompareEqual), comparisons),
              QStringLiteral("The comparison operator."), useUserDefaults);
    addOption(
        new Parameter(T::SingleColumn, Column2Name, QStringLiteral("Column 2"), upstream.value(0)),
        QStringLiteral("Select the second column to compare."), NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformCompare::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNewNameName);
    // Before createParameters() has run there is no option to read, so no states are reported.
    if (!autoName)
        return {};
    return {{AutoNewNameName, true}, {NewNameName, !autoName->boolValue()},
            {Column1Name, true},     {ComparisonName, true},
            {Column2Name, true},     {CaseSensitiveName, true}};
}

Dataset TransformCompare::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *column1 = parameter(Column1Name);
    const Parameter *comparison = parameter(ComparisonName);
    const Parameter *column2 = parameter(Column2Name);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    // Unlike the missing-input exit above, this one replaces the summary with zero counts. Neither
    // exit sets `failed`.
    if (!autoName || !newName || !column1 || !comparison || !column2 || !caseSensitive) {
        m_summary = countsSummary(0, 0);
        return Dataset();
    }
    const Dataset &data = *inputs.first()->dataset();

    // A comparison that was chosen but cannot be read ends the run: an empty column with
    // "0 true" would read as a comparison that found nothing. A gone column leaves the new
    // column empty (below); the column check names it.
    QString error;
    if (!checkSelection(*comparison, &error)) {
        failed = true;
        m_warnings.append(error);
        return Dataset();
    }

    const int rowCount = data.rowCount();
    const QString operatorText = comparison->selectionText();
    // A result of CompareOperatorCount or more means that no operator was recognised; the test
    // below relies on this.
    const int op = compareOperatorFromText(operatorText);
    // The stored references are resolved against the current input, so the positions used from
    // here on belong to `data`.
    const ColumnIndex first = data.columnIndexForRef(column1->columnRef());
    const ColumnIndex second = data.columnIndexForRef(column2->columnRef());
    if (op >= CompareOperatorCount || !first.isValid() || !second.isValid()) {
        // Nothing chosen yet, or a chosen column gone: the framework's unset-option warning
        // and the column check say which.
        Dataset result = data;
        result.addColumn();
        m_summary = countsSummary(0, rowCount);
        return result;
    }

    // Formats are detected over the whole columns, before any row is compared. A column missing
    // from the map yields an empty format from value().
    const QMap<ColumnIndex, QString> dateFormats = detectDateColumns(data, {first, second});
    const QString firstFormat = dateFormats.value(first);
    const QString secondFormat = dateFormats.value(second);
    const bool matchCase = caseSensitive->boolValue();
    const bool regex = isRegexOperator(op);
    PatternProblems patternProblems;
    const QString trueText = boolText(true);
    const QString falseText = boolText(false);

    // The upstream columns (shared) with the rows' results in a new last column, written
    // into a segment of its own; the compared columns are read from the arenas of compact
    // columns (their cells not made).
    Dataset result = datasetSharingColumns(data, 1);
    // The builder receives exactly one text per row, in row order, so its column ends up as long
    // as the shared ones.
    CompactColumn::TextsBuilder results;
    ColumnTexts firstTexts(data, first);
    ColumnTexts secondTexts(data, second);
    // The reference list needs an entry for the new column too, so a default one is added at the
    // end: 4 upstream columns give 5 references.
    QList<ColumnRef> refs = data.columnRefs();
    refs.append(ColumnRef());
    result.setColumnRefs(refs);
    qint64 trueRows = 0;
    for (int r = 0; r < rowCount; ++r) {
        // Progress is reported and a stop noticed at rows 0, 1000, 2000 and so on. With no rows
        // the loop is not entered, so the division never meets a zero count.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        const QString operand = secondTexts.text(r);
        // For regex operators the second column supplies the pattern, which can differ in each
        // row, so every operand is checked. The problems are gathered here and reported as one
        // warning after the loop.
        if (regex)
            patternProblems.check(operand, r);
        // The operand order matters: the first column is the left side, so a "less than" operator
        // holds when the first cell is below the second.
        const bool holds =
            compareValues(op, firstTexts.text(r), operand, firstFormat, secondFormat, matchCase);
        if (holds)
            ++trueRows;
        results.append(holds ? trueText : falseText);
    }
    result.setCompactColumn(result.lastColumn(), results.finish());

    // Only the first word of the operator text enters the automatic name. With "<" as that word,
    // columns Price and Cost give "Price < Cost".
    const QStringList parts = operatorText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList names = data.columnNames();
    if (!parts.isEmpty()) {
        names.append(autoName->boolValue() ? QStringLiteral("%1 %2 %3")
                                                 .arg(names.at(first.value()), parts.first(),
                                                      names.at(second.value()))
                                           : newName->stringValue());
        // The result gets a header here even when the input had none, since the new column has a
        // name to show.
        result.setHeader(names);
    } else if (data.hasHeader()) {
        // An empty name keeps the header as long as the row of columns.
        names.append(QString());
        result.setHeader(names);
    }
    // Pattern problems do not fail the run: the column is still delivered, with the warning beside
    // it.
    const QString patternWarning = patternProblems.warning();
    if (!patternWarning.isEmpty())
        m_warnings.append(patternWarning);
    m_summary = countsSummary(trueRows, rowCount);
    return result;
}
