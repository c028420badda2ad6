/*
 * Builds a square table of Pearson coefficients for the chosen columns, with a leading column of
 * names. The chosen columns are parsed into numbers once, then the column pairs are walked: a pair
 * is computed from the rows where both cells are numbers, and the mirrored half of the table is
 * copied from cells already written, so the order of the loops matters. Problems met on the way
 * gather as text lines beside a running total, and the gap between the two tells how many were
 * left unlisted.
 */
#include "transforms/analysis/transformcorrelate.h"

#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
// The total is raised before it is compared with this, so bad cells are listed up to the fourth
// problem and the closing "+ n others" line takes the fifth place.
const int ListedWarnings = 5;

// One chosen column read once: its values and which cells were numbers.
struct ParsedColumn {
    // Both vectors have one entry per dataset row; a value may be used only where isNumber is true
    // for the same row.
    QVector<double> values;
    QVector<bool> isNumber;
};

// The values divided by the power of two at or below their largest magnitude: exact, and
// leaving the largest between 1 and 2.
void scaleByPowerOfTwo(QList<double> &values)
{
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    // A list of zeros, or an empty one, has no exponent to scale by, and an infinite value cannot
    // be scaled down, so such lists stay as they are.
    if (largest == 0 || !std::isfinite(largest))
        return;
    // A largest magnitude of 12 gives the exponent 3, and dividing by 8 leaves 1.5.
    const int exponent = std::ilogb(largest);
    for (double &v : values)
        v = std::ldexp(v, -exponent);
}

} // namespace

TransformCorrelate::TransformCorrelate()
    : Transform(
          TransformDescriptor(10, QStringLiteral("Correlate"), QStringLiteral("Correlate"),
                              CategoryAnalysis)
              .traits(TransformTrait::Advanced)
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral(
                  "Calculate the Pearson correlation of numerical values in selected columns."))
              .keywords(
                  {"correlates", "pearson", "correlations", "rsquared", "squared", "covariances"}))
{
}

void TransformCorrelate::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    // value(0) yields null when there is no upstream item, where at(0) would be out of range.
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
}

Dataset TransformCorrelate::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columnsOption = parameter(ColumnsName);
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input || !columnsOption)
        return Dataset();
    const Dataset &data = *input;

    QList<ColumnIndex> columns;
    // Column numbers count from 1 and indexes from 0. A number outside the dataset is dropped,
    // which can leave fewer than two columns.
    for (ColumnNumber chosen : columnsOption->columnNumbers(true)) {
        const int number = chosen.value();
        if (number >= 1 && number <= data.columnCount())
            columns << ColumnIndex(number - 1);
    }
    const int n = columns.size();
    const int rows = data.rowCount();
    QStringList lines;
    // Raised for every problem, whether or not a line is added for it, so it never falls below
    // lines.size().
    qint64 counted = 0;
    // Not an early return: a single column with rows still gives a table holding its own 1. With
    // no column or no rows the result stays empty and no summary is set.
    if (n <= 1) {
        lines << QStringLiteral("Expected at least 2 columns to be selected");
        ++counted;
    }
    if (rows == 0) {
        lines << QStringLiteral("No data");
        ++counted;
    }

    Dataset result;
    if (n > 0 && rows > 0) {
        // Each chosen column is parsed once; the pairs then only combine the parsed values.
        const CellNumberReader reader;
        QVector<ParsedColumn> parsed(n);
        for (int c = 0; c < n; ++c) {
            parsed[c].values.resize(rows);
            parsed[c].isNumber.resize(rows);
            for (int r = 0; r < rows; ++r) {
                bool ok = false;
                const double value = reader.read(data.cell(RowIndex(r), columns.at(c)), &ok);
                parsed[c].values[r] = value;
                parsed[c].isNumber[r] = ok;
            }
        }

        result.resize(n, n + 1);
        // Holds positions in the selection, not dataset columns. A column joins after its first
        // pair, so its bad cells are counted once and not again for each further pair.
        QSet<int> reported;
        const qint64 pairs = qint64(n) * (n - 1) / 2;
        qint64 done = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // A single column makes no pairs, and the fraction would then divide by zero. Only
                // computed pairs raise done, not the diagonal or the copied cells.
                if (pairs != 0 && progressStops(double(done) / double(pairs)))
                    return stopped(failed);
                QString text;
                if (i == j) {
                    text = QStringLiteral("1");
                } else if (j > i) {
                    // The coefficient is symmetric, and this cell was filled when the outer loop
                    // stood at i. For j = 2 and i = 0 it reads row 2, column 1, written in the
                    // first pass.
                    text = result.cell(RowIndex(j), ColumnIndex(i + 1));
                } else {
                    const ParsedColumn &a = parsed.at(j);
                    const ParsedColumn &b = parsed.at(i);
                    const QString nameA = data.columnName(columns.at(j));
                    const QString nameB = data.columnName(columns.at(i));
                    QList<double> xs;
                    QList<double> ys;
                    for (int r = 0; r < rows; ++r) {
                        const bool okA = a.isNumber.at(r);
                        const bool okB = b.isNumber.at(r);
                        const int pairColumns[2] = {j, i};
                        const bool okCells[2] = {okA, okB};
                        for (int side = 0; side < 2; ++side) {
                            const int c = pairColumns[side];
                            if (okCells[side] || reported.contains(c))
                                continue;
                            ++counted;
                            // The limit holds for bad cells only; lines about a whole pair or a
                            // constant column are added whatever the total is.
                            if (counted < ListedWarnings)
                                lines << QStringLiteral(
                                             "'%1' is not a numerical value in column '%2' "
                                             "row %3")
                                             .arg(data.cell(RowIndex(r), columns.at(c)),
                                                  data.columnName(columns.at(c)))
                                             .arg(r + 1);
                        }
                        // A bad cell removes its row from this pair only; the row still serves
                        // other pairs in which both cells are numbers.
                        if (okA && okB) {
                            xs << a.values.at(r);
                            ys << b.values.at(r);
                        }
                    }
                    if (xs.isEmpty()) {
                        text = QStringLiteral("N/A");
                        lines << QStringLiteral(
                                     "No valid pairs of values for columns '%1' and '%2'")
                                     .arg(nameA, nameB);
                        ++counted;
                    } else {
                        // Each side scaled by a power of two near its largest magnitude (the
                        // coefficient does not change), so that the squares of values past
                        // 1e154 do not overflow, nor those below 1e-154 vanish.
                        scaleByPowerOfTwo(xs);
                        scaleByPowerOfTwo(ys);
                        const double meanX = meanValue(xs);
                        const double meanY = meanValue(ys);
                        double sxx = 0.0;
                        double syy = 0.0;
                        double sxy = 0.0;
                        // The values 1, 2, 3 against 2, 4, 6 scale to 0.5, 1, 1.5 on both sides.
                        // Both means are 1, each sum is 0.5, and 0.5 / sqrt(0.25) gives 1. The
                        // number of rows cancels out, so the sums are not divided by it.
                        for (int p = 0; p < xs.size(); ++p) {
                            const double dx = xs.at(p) - meanX;
                            const double dy = ys.at(p) - meanY;
                            sxx += dx * dx;
                            syy += dy * dy;
                            sxy += dx * dy;
                        }
                        const QString zero =
                            QStringLiteral("Standard deviation for '%1' is 0, causing "
                                           "divided by 0");
                        // The column is missing from reported only during its first pair, so this
                        // line comes at most once per column.
                        if (sxx == 0.0 && !reported.contains(j)) {
                            lines << zero.arg(nameA);
                            ++counted;
                        }
                        if (syy == 0.0 && !reported.contains(i)) {
                            lines << zero.arg(nameB);
                            ++counted;
                        }
                        // Tested before dividing, since a side without spread would make the
                        // divisor zero.
                        text = sxx == 0.0 || syy == 0.0
                                   ? QStringLiteral("N/A")
                                   : doubleText(sxy / std::sqrt(sxx * syy), false, 15);
                    }
                    // Has to follow the bad cell and zero spread checks above, which ask whether
                    // the column is still new.
                    reported.insert(j);
                    reported.insert(i);
                    ++done;
                }
                result.setCell(RowIndex(i), ColumnIndex(j + 1), text);
            }
        }
        QStringList header{QStringLiteral("Correlation")};
        for (int i = 0; i < n; ++i) {
            const QString name = data.columnName(columns.at(i));
            result.setCell(RowIndex(i), ColumnIndex(0), name);
            header << name;
        }
        result.setHeader(header);
        m_summary = QStringLiteral("Correlation table created");
    }
    if (counted > 0 && counted > lines.size()) {
        // Seven bad cells and no other problem give four lines and a total of 7, hence "+ 3
        // others". The difference is taken before the closing line joins the list.
        const qint64 others = counted - lines.size();
        lines << QStringLiteral("+ %1 %2").arg(
            intText(others), others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
    }
    m_warnings.append(lines);
    return result;
}
