/*
 * Appends a chosen statistic to a copy of the single input dataset, as a row below the columns, a
 * column beside the rows, or both. The columns pass runs first, turning each chosen column's cells
 * into numbers and passing them to one shared statistic function. The rows pass then does the same
 * across the chosen columns of each row. With both passes on, the first hands its parsed numbers
 * to the second and collects them for the corner cell. Cells that hold no number are left out of
 * the statistic and reported as warnings, as are results that come out as N/A.
 */
#include "transforms/analysis/transformstats.h"

#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QVector>

#include <cmath>
#include <limits>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString CalculationName = QStringLiteral("Calculation");
const QString PercentileName = QStringLiteral("Percentile");
const QString OnName = QStringLiteral("On");

// Shared by the selection list, the tooltip and the enabling of the percentile option, which
// compares texts, so the wording must stay the same in all three.
const QString InclusiveText = QStringLiteral("Percentile (inclusive)");
const QString ExclusiveText = QStringLiteral("Percentile (exclusive)");

// Values are compared with the selection index of "Calculation", so their order must match the
// list built in createParameters. A new statistic needs the same position in both, plus a case in
// statisticText.
enum Calculation {
    Sum = 0,
    Minimum,
    Maximum,
    Average,
    Median,
    Mode,
    Deviation,
    Variance,
    Q1,
    Q3,
    Iqr,
    Skew,
    PercentileInclusive,
    PercentileExclusive
};
// Matches the order of the "On" selection list, since execute uses its index directly.
enum On { OnColumns = 0, OnRows = 1, OnBoth = 2 };

// Doubles as the failure signal: execute compares result texts with it to count invalid columns
// and rows.
const QString NotAvailable = QStringLiteral("N/A");
// Upper limit on warning lines about cells, counting the closing "+ n others" line, so at most
// four cells are named.
const int ListedWarnings = 5;

// Ignores the value when ok is false, so callers may pass on whatever a failed calculation
// returned.
QString numberText(double value, bool ok)
{
    return ok ? doubleText(value) : NotAvailable;
}

// Collects the non-numeric cells: counts every one, lists the first few.
struct NonNumeric {
    qint64 count = 0;
    QStringList lines;

    // Counts before testing, so calls one to four add a line and the fifth onwards only raise the
    // count. The row index is zero-based and is shown one higher: index 0 reads as row 1.
    void add(const Dataset &data, RowIndex row, ColumnIndex column)
    {
        ++count;
        if (count < ListedWarnings)
            lines << QStringLiteral("'%1' is not a numerical value in column '%2' row %3")
                         .arg(data.cell(row, column), data.columnName(column))
                         .arg(row.value() + 1);
    }
};

QString countText(int count, const QString &one, const QString &many)
{
    return QStringLiteral("Invalid results for %1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

TransformStats::TransformStats()
    : Transform(TransformDescriptor(64, QStringLiteral("Stats"), QStringLiteral("Stats"),
                                    CategoryAnalysis)
                    .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral(
                        "Calculate statistics from selected columns. E.g. sum columns."))
                    .keywords({"stats",     "calculate",  "statistics", "sums",     "minimum",
                               "maximum",   "averages",   "mean",       "median",   "mode",
                               "standard",  "deviation",  "variance",   "q1",       "q3",
                               "quartiles", "inter",      "iqr",        "pearson",  "skew",
                               "skewness",  "percentile", "inclusive",  "exclusive"}))
{
}

void TransformStats::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // value(0) gives a null pointer for an empty upstream list, where at(0) would be out of range.
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Selection, CalculationName, QStringLiteral("Calculation"),
                            QStringLiteral("Sum"),
                            QStringList{"Sum", "Minimum", "Maximum", "Average", "Median", "Mode",
                                        "Standard deviation", "Variance", "Q1", "Q3", "IQR", "Skew",
                                        InclusiveText, ExclusiveText}),
              QStringLiteral("Choose the statistic to be calculated."), useUserDefaults);
    addOption(new Parameter(T::Int, PercentileName, QStringLiteral("Percentile"), 90),
              QStringLiteral("Interpolated percentile value. E.g. if the 'Percentile' value is "
                             "90% then:\n%1: show the interpolated value that 90% of values are "
                             "less than or equal to.\n%2: show the interpolated value that 90% "
                             "of values are less than.")
                  .arg(InclusiveText, ExclusiveText),
              useUserDefaults, [](Parameter &option) {
                  // Keeps the percentage between 1 and 99, so neither 0% nor 100% can be asked
                  // for.
                  option.setMinimumInt(1);
                  option.setMaximumInt(99);
                  option.setSuffix(QStringLiteral("%"));
              });
    addOption(new Parameter(T::Selection, OnName, QStringLiteral("On"), QStringLiteral("Columns"),
                            QStringList{"Columns", "Rows", "Columns and rows"}),
              QStringLiteral("Choose to calculate for columns, rows or both."), useUserDefaults);
}

// Enables "Percentile" just for the two percentile calculations; with the HidesDisabledParameters
// trait set in the constructor, this decides whether the option is on view.
QList<QPair<QString, bool>> TransformStats::parameterStates() const
{
    const Parameter *calculation = parameter(CalculationName);
    if (!calculation)
        return {};
    const QString text = calculation->selectionText();
    return {{PercentileName, text == InclusiveText || text == ExclusiveText}};
}

// Turns the numbers of one column, one row or the whole selection into the text of a result cell.
// Each calculation except Sum reports through ok whether the values were enough, and a false ok
// becomes N/A.
QString TransformStats::statisticText(int calculation, const QList<double> &values) const
{
    bool ok = false;
    switch (calculation) {
    case Sum:
        return doubleText(sumValues(values));
    case Minimum: {
        const double v = minValue(values, &ok);
        return numberText(v, ok);
    }
    case Maximum: {
        const double v = maxValue(values, &ok);
        return numberText(v, ok);
    }
    case Average: {
        const double v = meanValue(values, &ok);
        return numberText(v, ok);
    }
    case Median: {
        const double v = medianValue(values, &ok);
        return numberText(v, ok);
    }
    // Several values can tie as the mode, so the result is a list written into one cell.
    case Mode: {
        const QList<double> modes = modeValues(values, &ok);
        return ok ? doubleListText(modes) : NotAvailable;
    }
    case Deviation: {
        const double v = standardDeviation(SampleDeviation, values, &ok);
        return numberText(v, ok);
    }
    // Squares the sample standard deviation: 2, 4 and 6 have deviation 2, giving variance 4.
    case Variance: {
        const double v = standardDeviation(SampleDeviation, values, &ok);
        return numberText(v * v, ok);
    }
    // One quartiles call serves three cases: with quartiles 3 and 8, Q1 gives 3, Q3 gives 8 and
    // Iqr gives 5.
    case Q1:
    case Q3:
    case Iqr: {
        const QPair<double, double> q = quartiles(values, &ok);
        const double v = calculation == Q1   ? q.first
                         : calculation == Q3 ? q.second
                                             : q.second - q.first;
        return numberText(v, ok);
    }
    case Skew: {
        const double deviation = standardDeviation(SampleDeviation, values, &ok);
        // Must be tested before the next call, which reuses ok and would overwrite a failed
        // deviation.
        if (!ok)
            return NotAvailable;
        const double v = pearsonSkewness(meanValue(values), medianValue(values), deviation, &ok);
        return numberText(v, ok);
    }
    case PercentileInclusive:
    case PercentileExclusive: {
        const Parameter *percentile = parameter(PercentileName);
        // The stored value goes through the option's own bounds first; 90, the option's default,
        // stands in if the option does not exist.
        const int percent = percentile ? percentile->boundedInt(percentile->intValue()) : 90;
        const double v = percentileValue(values, percent, calculation == PercentileInclusive, &ok);
        return numberText(v, ok);
    }
    default:
        return NotAvailable;
    }
}

// Missing input or options give an empty dataset without failure, while an invalid selection sets
// failed and adds the error to the warnings. Cells are read from the input and written to the
// copy, so added rows and columns never feed back into the statistics.
Dataset TransformStats::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    const Parameter *calculationOption = parameter(CalculationName);
    const Parameter *columnsOption = parameter(ColumnsName);
    const Parameter *onOption = parameter(OnName);
    if (!input || !calculationOption || !columnsOption || !onOption)
        return Dataset();
    QString error;
    if (!checkSelection(*calculationOption, &error) || !checkSelection(*onOption, &error)) {
        failed = true;
        m_warnings.append(error);
        return Dataset();
    }
    const Dataset &data = *input;
    Dataset result = data;
    const int calculation = calculationOption->selectionIndex();
    const QString calculationText = calculationOption->selectionText();
    const int on = onOption->selectionIndex();
    const int columnCount = data.columnCount();
    QVector<bool> chosen(columnCount, false);
    QList<ColumnIndex> chosenColumns;
    // Column numbers are one-based; those out of range and repeats are dropped. With three
    // columns, the numbers 1, 3, 3, 5 leave indexes 0 and 2.
    for (ColumnNumber chosenNumber : columnsOption->columnNumbers(true)) {
        const int number = chosenNumber.value();
        if (number >= 1 && number <= columnCount && !chosen.at(number - 1)) {
            chosen[number - 1] = true;
            chosenColumns << ColumnIndex(number - 1);
        }
    }

    if (on != OnColumns) {
        result.addColumn();
        if (result.hasHeader()) {
            QStringList names = result.headerNames();
            // The new column is the last one, so its header takes the name of the calculation; the
            // check keeps last() off an empty list.
            if (!names.isEmpty())
                names.last() = calculationText;
            result.setHeader(names);
        }
    }
    if (chosenColumns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }

    const CellNumberReader reader;
    NonNumeric nonNumeric;
    int invalidColumns = 0;
    int invalidRows = 0;
    const int rows = data.rowCount();
    QList<double> all;
    // With both passes each chosen cell is parsed once, in the columns pass, and read back
    // by the rows pass: NaN marks a cell that is not a number.
    const bool keepParsed = on == OnBoth;
    QVector<QVector<double>> parsed(keepParsed ? chosenColumns.size() : 0);
    if (on != OnRows) {
        QStringList resultRow;
        int position = 0;
        for (int c = 0; c < columnCount; ++c) {
            if (progressStops(double(c) / columnCount))
                return stopped(failed);
            if (!chosen.at(c)) {
                // Unchosen columns still need an entry to keep the row aligned. The first one
                // carries the calculation's name as a label, unless that column is itself chosen
                // and holds a result.
                resultRow << (c == 0 ? calculationText : QString());
                continue;
            }
            QVector<double> *kept = keepParsed ? &parsed[position++] : nullptr;
            if (kept)
                kept->resize(rows);
            QList<double> values;
            values.reserve(rows);
            for (int r = 0; r < rows; ++r) {
                // Row 0 is skipped because the column loop has just reported progress. Halfway
                // down the second of four columns the value is (1 + 0.5) / 4 = 0.375.
                if (r % 1000 == 0 && r > 0 &&
                    progressStops((double(c) + double(r) / rows) / columnCount))
                    return stopped(failed);
                bool ok = false;
                const double value = reader.read(data.cell(RowIndex(r), ColumnIndex(c)), &ok);
                if (kept)
                    (*kept)[r] = ok ? value : std::numeric_limits<double>::quiet_NaN();
                // Leaving out non-numbers also keeps them out of the divisor: the cells 4, x and 8
                // average to 6.
                if (ok)
                    values << value;
                else
                    nonNumeric.add(data, RowIndex(r), ColumnIndex(c));
            }
            if (on == OnBoth)
                all << values;
            const QString text = statisticText(calculation, values);
            if (text == NotAvailable)
                ++invalidColumns;
            resultRow << text;
        }
        // Has to come before the corner cell is set below, which addresses this row as the last
        // one.
        result.appendRow(resultRow, true);
    }
    if (on != OnColumns) {
        const ColumnIndex last = result.lastColumn();
        QList<double> values;
        // Runs to the input's row count, so the statistics row appended by the columns pass is not
        // treated as data.
        for (int r = 0; r < rows; ++r) {
            if (r % 1000 == 0 && progressStops(double(r) / rows))
                return stopped(failed);
            values.clear();
            for (int position = 0; position < chosenColumns.size(); ++position) {
                const ColumnIndex c = chosenColumns.at(position);
                bool ok = false;
                double value = 0.0;
                if (keepParsed) {
                    value = parsed.at(position).at(r);
                    ok = !std::isnan(value);
                } else {
                    value = reader.read(data.cell(RowIndex(r), c), &ok);
                }
                if (ok)
                    values << value;
                else
                    nonNumeric.add(data, RowIndex(r), c);
            }
            const QString text = statisticText(calculation, values);
            if (text == NotAvailable)
                ++invalidRows;
            result.setCell(RowIndex(r), last, text);
        }
        // The corner is calculated from the individual numbers, not from the column results. For
        // columns holding 2, 4 and 9 alone, the average is 15 / 3 = 5, whereas averaging the
        // column averages 3 and 9 would give 6. Without any number the corner is not written.
        if (on == OnBoth && !all.isEmpty())
            result.setCell(result.lastRow(), last, statisticText(calculation, all));
    }

    if (invalidColumns > 0)
        m_warnings << countText(invalidColumns, QStringLiteral("column"),
                                QStringLiteral("columns"));
    if (invalidRows > 0)
        m_warnings << countText(invalidRows, QStringLiteral("row"), QStringLiteral("rows"));
    m_warnings << nonNumeric.lines;
    // Sums up what was counted but not listed: a count of 9 gives four lines and then "+ 5
    // others".
    if (nonNumeric.count > nonNumeric.lines.size()) {
        const qint64 others = nonNumeric.count - nonNumeric.lines.size();
        m_warnings << QStringLiteral("+ %1 %2").arg(
            intText(others), others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
    }
    const bool rowAdded = result.rowCount() != data.rowCount();
    const bool columnAdded = result.columnCount() != data.columnCount();
    if (rowAdded && columnAdded)
        m_summary = QStringLiteral("%1 col and row added").arg(calculationText);
    else if (rowAdded)
        m_summary = QStringLiteral("%1 row added").arg(calculationText);
    else if (columnAdded)
        m_summary = QStringLiteral("%1 col added").arg(calculationText);
    else
        m_summary = QStringLiteral("No changes");
    return result;
}
