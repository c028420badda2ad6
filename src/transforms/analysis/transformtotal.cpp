/*
 * Copies the upstream dataset, appends a column and fills it with the running total of a chosen
 * column, either one total over all rows or one for each text in the "By" column. execute() walks
 * the rows once, gathers the totals in a builder, installs them as the new column and then names
 * that column. Cells without a number add nothing to a total and are reported through m_warnings.
 */
#include "transforms/analysis/transformtotal.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QHash>

namespace
{

const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString ByName = QStringLiteral("By");

// Warnings for cells that hold no number: the first four by row, then one line for the rest.
const int MaxNumberWarnings = 4;

} // namespace

TransformTotal::TransformTotal()
    : Transform(
          TransformDescriptor(68, QStringLiteral("Total"), QStringLiteral("Total"),
                              CategoryAnalysis)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnName})
              .failsOnGoneColumns({ByName})
              .description(
                  QStringLiteral("Calculate a running (cumulative) total for the selected column."))
              .keywords({"totals", "running", "cumulative", "by", "rows", "columns", "sumif"}))
{
}

void TransformTotal::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);

    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter *column =
        addOption(new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), source),
                  QStringLiteral("Create a running total for this column."), NotRemembered);
    column->preselectSingleColumn();
    auto *by = new Parameter(T::SingleColumn, ByName, QStringLiteral("By"), source);
    addOption(by,
              QStringLiteral("Maintain a separate running total for each value in this column.\n"
                             "Leave as %1 if you only want a single running total.")
                  .arg(QStringLiteral("<None selected>")),
              NotRemembered, [](Parameter &option) { option.setWarnWhenNoneSelected(false); });
}

QList<QPair<QString, bool>> TransformTotal::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNewNameName);
    // With either option absent there is no state to report, so the list is empty.
    if (!autoName || !parameter(NewNameName))
        return {};
    return {{NewNameName, !autoName->boolValue()}};
}

Dataset TransformTotal::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *column = parameter(ColumnName);
    const Parameter *by = parameter(ByName);
    if (inputs.size() != 1 || !inputs.first() || !autoName || !newName || !column || !by)
        return result;
    result = *inputs.first()->dataset();
    // Appended at the end, so the numbers stored in "Column" and "By" still point to the same
    // columns.
    result.addColumn();
    const ColumnIndex totalColumn(result.columnCount() - 1);

    const int number = column->columnNumber().value();
    const int byNumber = by->columnNumber().value();
    qint64 totalled = 0;
    // Below 1 no column is chosen: the new column is still added and named, but no totals are
    // written and the summary counts 0 rows.
    if (number >= 1) {
        const ColumnIndex c(number - 1);
        const bool perBy = byNumber >= 1;
        // This index is -1 when no "By" column is chosen, so it must only be used while perBy is
        // true.
        const ColumnIndex byColumn(byNumber - 1);
        double sum = 0.0;
        QHash<QString, double> sums;
        qint64 notNumbers = 0;
        const CellNumberReader numbers;
        const int n = result.rowCount();
        // The totals go straight into a column of their own, not a QString object per row.
        CompactColumn::TextsBuilder totals;
        for (int r = 0; r < n; ++r) {
            // Checks for a stop at rows 0, 1000, 2000 and so on. The division is sound because the
            // loop body only runs when n is above 0.
            if (r % 1000 == 0 && progressStops(double(r) / n))
                return stopped(failed);
            const RowIndex row(r);
            const QString &text = result.cell(row, c);
            bool ok = false;
            const double value = numbers.read(text, &ok);
            double *running = &sum;
            // A text seen for the first time starts at 0. The pointer is used within this row
            // only, since a later insertion can move the values of the hash. Rows a 1, b 10, a 2
            // give the totals 1, 10, 3.
            if (perBy)
                running = &sums[result.cell(row, byColumn)];
            // A cell without a number leaves the total unchanged, and the row still shows it: 5,
            // x, 7 gives 5, 5, 12 and a warning for row 2.
            if (ok) {
                *running += value;
                ++totalled;
            } else if (++notNumbers <= MaxNumberWarnings) {
                m_warnings.append(
                    QStringLiteral("'%1' is not a numerical value in row %2").arg(text).arg(r + 1));
            }
            // Runs once for every row, whether or not it held a number, so that the texts stay
            // aligned with the rows.
            totals.append(doubleText(*running));
        }
        result.setCompactColumn(totalColumn, totals.finish());
        // Zero or negative for up to four bad cells, which adds no line; six bad cells leave 2 and
        // give "+ 2 others".
        const qint64 rest = notNumbers - MaxNumberWarnings;
        if (rest > 0) {
            m_warnings.append(QStringLiteral("+ %1 %2").arg(rest).arg(
                rest == 1 ? QStringLiteral("other") : QStringLiteral("others")));
        }
    }

    QStringList names = result.columnNames();
    // A name set by hand wins, even when no column is chosen. Otherwise a column named Price gives
    // "Total Price".
    if (!autoName->boolValue())
        names[totalColumn.value()] = newName->stringValue();
    else if (number < 1)
        names[totalColumn.value()] = displayName();
    else
        names[totalColumn.value()] = QStringLiteral("Total %1").arg(names.at(number - 1));
    result.setHeader(names);

    // Counts the rows that added a number, not all rows of the dataset.
    m_summary = QStringLiteral("%1 %2 totalled")
                    .arg(intText(totalled, true),
                         totalled == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return result;
}
