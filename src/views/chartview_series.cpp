// Chart view: the series of every chart type built from the item's dataset, with the lines
// that explain how X was read and which cells were left out.

#include "charts/chartnode.h"
#include "charts/chartsupport.h"
#include "charts/charttypes.h"
#include "data/enumerationsui.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "views/chartview.h"

#include <QDateTime>
#include <QHash>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <vector>

// Turns the Y columns of one facet into chart series by three routes: one shared point loop for
// scatter, line and area charts, bars summed per category, and pies summed per category. The
// builders read cells as text and parse them; a cell that cannot be used does not stop the build
// but is counted in a CellErrors of its Y column, whose lines then go into the warnings. Series
// enter m_chart before axes are made for them, and info and warnings are gathered locally and
// handed to the node on the way out.
QT_CHARTS_USE_NAMESPACE

QStringList chartDateFormats();

namespace
{

// Most bad cells of one kind named per column; the rest are summed up in one line.
constexpr int MaxNamedErrors = 5;
// The same kind of cap for X texts that repeat: with 7 of them, five are named and "+ 2 more"
// follows.
constexpr int MaxRepeatedTexts = 5;

// One kind of bad cell of one Y column.
struct CellErrors {
    // Counts all bad cells of the kind, while `lines` holds messages for the first MaxNamedErrors
    // only; the difference is what closeInto() sums up.
    int count = 0;
    QStringList lines;

    // With a count of 8 and five lines, the five are followed by "+ 3 others"; a count of 6 ends
    // in "+ 1 other". A column without errors adds nothing.
    void closeInto(QStringList &warnings)
    {
        if (count <= 0)
            return;
        warnings << lines;
        const int rest = count - lines.size();
        if (rest > 0)
            warnings << QStringLiteral("+ %1 %2").arg(rest).arg(
                rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
    }
};

// `value` is overwritten even when the text is not a number, so callers must go by the returned
// flag.
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = textToDouble(text, false, true, &ok);
    return ok;
}

// Leaves `ms` as it was when the text does not match the format, unlike readNumber().
bool readDate(const QString &text, const QString &format, double &ms)
{
    const QDate date = textToDate(text, format);
    if (!date.isValid())
        return false;
    // startOfDay() gives the first moment that exists on that day, which matters where a clock
    // change skips midnight.
    ms = double(date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch());
    return true;
}

} // namespace

// The caller owns the counter and the list, so the cap holds per column and kind of error. The
// count rises even when no line is added, because closeInto() works out the remainder from it.
// Rows are shown counted from one: index 0 is reported as row 1.
void ChartView::addNumberError(int &count, QStringList &messages, const QString &text, RowIndex row,
                               ColumnIndex column) const
{
    if (++count <= MaxNamedErrors)
        messages << QStringLiteral("'%1' is not a valid number in column '%2' at row %3")
                        .arg(text, m_node->dataset()->columnName(column))
                        .arg(row.value() + 1);
}

// Given a counter of its own by the caller, so that bad dates in X do not use up the lines for bad
// numbers in Y.
void ChartView::addDateError(int &count, QStringList &messages, const QString &text, RowIndex row,
                             ColumnIndex column) const
{
    if (++count <= MaxNamedErrors)
        messages << QStringLiteral("'%1' is not a valid date in column '%2' at row %3")
                        .arg(text, m_node->dataset()->columnName(column))
                        .arg(row.value() + 1);
}

// The builders come here only with text that did parse as a number but is zero or less, which has
// no logarithm; other text goes to addNumberError().
void ChartView::addLogValueError(int &count, QStringList &messages, const QString &text,
                                 RowIndex row, ColumnIndex column) const
{
    if (++count <= MaxNamedErrors)
        messages << QStringLiteral("'%1' is not a valid number for a logarithmic axis in column "
                                   "'%2' at row %3 (must be > 0)")
                        .arg(text, m_node->dataset()->columnName(column))
                        .arg(row.value() + 1);
}

// Fills `distinct` with the X texts in order of first appearance, also when it returns false,
// because the bar and pie builders take that list as their categories. Cells are compared as
// written, so "1" and "1.0" are two values. Messages are added to what the list already holds.
bool ChartView::findDuplicateXValues(QStringList &distinct, QStringList &messages) const
{
    const Dataset *data = m_node->dataset();
    const ColumnIndex x = m_node->xColumnIndex();
    QHash<QString, int> counts;
    distinct.clear();
    for (int r = 0; r < data->rowCount(); ++r) {
        const QString &text = data->cell(RowIndex(r), x);
        // operator[] inserts a zero for a text not met before, so the count is 0 exactly once per
        // text, and that is when it joins `distinct`.
        int &count = counts[text];
        if (count++ == 0)
            distinct.append(text);
    }
    // As many texts as rows means that none repeats, which also covers a dataset without rows.
    if (counts.size() == distinct.size() && counts.size() == data->rowCount())
        return false;
    // Rows a, b, a leave a and b in `distinct` and give one message, that 'a' occurs 2 times.
    int repeating = 0;
    for (const QString &text : qAsConst(distinct)) {
        const int count = counts.value(text);
        if (count < 2)
            continue;
        if (++repeating <= MaxRepeatedTexts)
            messages << QStringLiteral("X axis value '%1' occurs %2 times").arg(text).arg(count);
    }
    if (repeating > MaxRepeatedTexts)
        messages << QStringLiteral("+ %1 more").arg(repeating - MaxRepeatedTexts);
    return repeating > 0;
}

// Ordered means that X does not change direction; equal neighbours are allowed. 1, 2, 2, 5 and 5,
// 3, 1 pass, while 1, 3, 2 has both a rise and a fall. No points, or a single one, count as
// ordered.
bool ChartView::hasOrderedX(const QXYSeries *series)
{
    bool rise = false;
    bool fall = false;
    const QVector<QPointF> points = series->pointsVector();
    for (int i = 1; i < points.size(); ++i) {
        if (points.at(i).x() > points.at(i - 1).x())
            rise = true;
        else if (points.at(i).x() < points.at(i - 1).x())
            fall = true;
        if (rise && fall)
            return false;
    }
    return true;
}

void ChartView::buildScatterSeries(int facet)
{
    buildXYSeries(facet, XYScatter);
}

void ChartView::buildLineSeries(int facet)
{
    buildXYSeries(facet, XYLine);
}

void ChartView::buildAreaSeries(int facet)
{
    buildXYSeries(facet, XYArea);
}

// Settles how X is read, refuses repeated text values, builds one series per column, and only then
// makes the axes and widens them for smooth curves. The three chart kinds differ in the series
// class, in stacking and in how the finished series is added.
void ChartView::buildXYSeries(int facet, XYKind kind)
{
    const Dataset *data = m_node->dataset();
    const ColumnIndex x = m_node->xColumnIndex();
    const int xAs = m_node->effectiveXAs();
    const int type = m_node->chartType();
    QStringList info;
    QStringList warnings;
    // Has to run on both ways out of the method, or the messages gathered so far would not reach
    // the node.
    auto finish = [&]() {
        m_node->addInfo(info);
        m_node->addWarnings(warnings);
    };

    if (m_node->settings().xAs == ChartXAutomatic)
        info << QStringLiteral("X axis interpreted as %1").arg(chartXAsName(xAs));
    bool repeated = false;
    if (xAs == ChartXText) {
        QStringList distinct;
        repeated = findDuplicateXValues(distinct, warnings);
    }
    QString dateFormat;
    if (xAs == ChartXDate) {
        const QString name = data->columnName(x);
        // The result and the format are tested apart: a format may be reported together with the
        // warning that some values do not fit it. With no format at all, the row loop below skips
        // all rows.
        if (!data->guessDateFormat(x, chartDateFormats(), &dateFormat, 50))
            warnings << QStringLiteral("Some values in column '%1' are not recognized as dates")
                            .arg(name);
        if (!dateFormat.isEmpty())
            info << QStringLiteral("'%1' inferred as date format for column '%2'")
                        .arg(dateFormat, name);
        else
            warnings << QStringLiteral("Could not infer a date format for column '%1'").arg(name);
    }
    // Text values are placed at their row index, so a text found in two rows would stand at two
    // places on the axis. The method ends here without series or axes.
    if (repeated) {
        warnings << QStringLiteral("Duplicate values are not allowed for an X axis of type text "
                                   "in %1 charts\nYou can use a 'Count' transform to sum "
                                   "duplicates.")
                        .arg(chartTypeName(type));
        finish();
        return;
    }

    const bool stacked = kind != XYScatter && m_node->settings().chartLayout == ChartStacked;
    // Any scale other than linear is handled as logarithmic, which makes values of zero or less
    // unusable on that axis.
    const bool xLog = m_node->settings().xAxis.scale != AxisLinear;
    const bool yLog = m_node->settings().yAxis.scale != AxisLinear;
    const int rows = data->rowCount();
    // One running total per row, carried from column to column: a row holding 2 and then 3 is
    // drawn at 2 by the first series and at 5 by the second. It is empty when nothing is stacked
    // and must not be indexed then.
    std::vector<double> sums(stacked ? size_t(rows) : 0, 0.0);
    // The columns share one X column, so a single warning about its order is enough.
    bool unorderedReported = false;
    int negatives = 0;
    // The top line of the last area added, used as the lower edge of the next one when stacking.
    QLineSeries *previousLine = nullptr;

    for (ColumnIndex y : buildColumns(facet)) {
        QXYSeries *series = nullptr;
        if (kind == XYScatter)
            series = new QScatterSeries();
        else if (chartTypeTraits(type).smooth)
            series = new QSplineSeries();
        else
            series = new QLineSeries();
        QVector<QPointF> points;
        // New for each Y column, but bad X cells are counted here too, so an unreadable X cell is
        // reported again under the next column.
        CellErrors numberErrors;
        CellErrors dateErrors;
        CellErrors logErrors;
        for (int r = 0; r < rows; ++r) {
            const RowIndex row(r);
            // Stays the row index for a text X; for numbers and dates it is replaced below.
            double px = r;
            if (xAs == ChartXNumeric) {
                const QString &text = data->cell(row, x);
                if (!readNumber(text, px)) {
                    addNumberError(numberErrors.count, numberErrors.lines, text, row, x);
                    continue;
                }
                if (xLog && px <= 0) {
                    addLogValueError(logErrors.count, logErrors.lines, text, row, x);
                    continue;
                }
            } else if (xAs == ChartXDate) {
                // Skipped without a message per cell, as the missing format has been reported once
                // above.
                if (dateFormat.isEmpty())
                    continue;
                const QString &text = data->cell(row, x);
                if (!readDate(text, dateFormat, px)) {
                    addDateError(dateErrors.count, dateErrors.lines, text, row, x);
                    continue;
                }
            }
            const QString &text = data->cell(row, y);
            double py = 0.0;
            if (!readNumber(text, py)) {
                // Stacked lines keep their shape: the point sits on the row's sum so far.
                if (stacked)
                    points.append(QPointF(px, sums[size_t(r)]));
                addNumberError(numberErrors.count, numberErrors.lines, text, row, y);
                continue;
            }
            if (yLog && py <= 0) {
                addLogValueError(logErrors.count, logErrors.lines, text, row, y);
                continue;
            }
            // Tests the cell's own value, before stacking turns it into a sum, and counts over all
            // columns for the single warning at the end.
            if (kind == XYArea && !yLog && py < 0)
                ++negatives;
            // Adding first makes the point the top of the stack: a sum of 4 and a value of 3 are
            // drawn at 7. An unreadable cell leaves the sum alone, so the next column continues
            // from the same height.
            if (stacked) {
                sums[size_t(r)] += py;
                py = sums[size_t(r)];
            }
            points.append(QPointF(px, py));
        }
        // Written before the line about missing data points, so the reasons for an empty column
        // precede it.
        dateErrors.closeInto(warnings);
        numberErrors.closeInto(warnings);
        logErrors.closeInto(warnings);

        const QString name = data->columnName(y);
        // The series is not in the chart yet, so nothing else would free it. previousLine still
        // names the last column that was drawn, and the next area rests on that one.
        if (points.isEmpty()) {
            delete series;
            warnings << QStringLiteral("No data points for column '%1'").arg(name);
            continue;
        }
        // Sets all points at once, so the series announces one change instead of one per point.
        series->replace(points);
        // A scatter chart joins no points, so neither a lone point nor the order of X matters
        // there.
        if (kind != XYScatter) {
            if (points.size() == 1) {
                warnings << QStringLiteral("1 data point for column '%1'").arg(name);
            } else if (!unorderedReported && !hasOrderedX(series)) {
                warnings << QStringLiteral("X values are not ordered in column '%1', use a "
                                           "'Sort' transform to sort them")
                                .arg(data->columnName(x));
                unorderedReported = true;
            }
        }
        if (kind == XYScatter) {
            auto *scatter = static_cast<QScatterSeries *>(series);
            scatter->setName(name);
            scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            scatter->setMarkerSize(m_node->settings().pointSizeOption == ChartPointSizeCustom
                                       ? m_node->settings().customPointSize
                                       : 15.0);
            m_chart->addSeries(scatter);
        } else if (kind == XYLine) {
            series->setName(name);
            m_chart->addSeries(series);
        } else {
            // The cast holds because only scatter charts create a QScatterSeries, and
            // QSplineSeries derives from QLineSeries. The lower line is borrowed: it stays the
            // child of the area it was made for.
            auto *line = static_cast<QLineSeries *>(series);
            auto *area = new QAreaSeries(line, stacked ? previousLine : nullptr);
            // The area series draws its lines; it keeps them alive with itself.
            line->setParent(area);
            area->setName(name);
            m_chart->addSeries(area);
            previousLine = line;
        }
    }

    if (kind == XYArea) {
        // Looks at the series in the chart rather than the chosen columns, since columns without
        // points were left out and cannot hide anything.
        if (m_chart->series().size() >= 2 && m_node->settings().chartLayout == ChartGrouped &&
            m_node->settings().opacity >= 100) {
            warnings << QStringLiteral("Data may be obscured in %1 %2 charts - try %3 or %4 "
                                       "instead or set the series opacity to < 100%")
                            .arg(chartLayoutName(ChartGrouped).toLower(), chartTypeName(type),
                                 chartLayoutName(ChartStacked).toLower(),
                                 chartLayoutName(ChartFaceted).toLower());
        }
        if (negatives > 0)
            warnings << QStringLiteral("%1 charts are not a good choice for negative values "
                                       "(%2 negative %3)")
                            .arg(chartTypeName(type))
                            .arg(negatives)
                            .arg(negatives == 1 ? QStringLiteral("value")
                                                : QStringLiteral("values"));
    }
    createAxes(xAs);
    const bool minAuto = m_node->settings().yAxis.minRangeOption == ChartRangeAutomatic;
    const bool maxAuto = m_node->settings().yAxis.maxRangeOption == ChartRangeAutomatic;
    // A smooth curve can swing past its points, so an automatic end is moved out by 5% of the
    // span: 0 to 200 becomes -10 to 210. An end the user fixed stays. This works on the finished
    // axis and so follows createAxes().
    if (chartTypeTraits(type).smooth && (minAuto || maxAuto)) {
        if (auto *value = qobject_cast<QValueAxis *>(yAxis())) {
            const double span = value->max() - value->min();
            if (span > 0) {
                const double p = 0.05 * span;
                // Both ends are read before either is set, so that moving one cannot change the
                // figure the other starts from.
                const double min = value->min();
                const double max = value->max();
                if (minAuto)
                    value->setMin(min - p);
                if (maxAuto)
                    value->setMax(max + p);
            }
        } else if (auto *log = qobject_cast<QLogValueAxis *>(yAxis())) {
            // Subtracting a share of the span could take the minimum to zero or below, which a
            // logarithmic axis cannot show. The ends are scaled instead: 1 to 1000 becomes 0.5 to
            // 2000.
            if (log->max() - log->min() > 0) {
                const double min = log->min();
                const double max = log->max();
                if (minAuto)
                    log->setMin(min / 2);
                if (maxAuto)
                    log->setMax(max * 2);
            }
        }
    }
    finish();
}

// One bar series holds a QBarSet per Y column, and the sets hold one value per category in the
// order of `categories`. Bars and axis labels are matched by that position alone. Repeated X
// values are summed here, so they are reported as info, not refused.
void ChartView::buildBarSeries(int facet)
{
    const Dataset *data = m_node->dataset();
    const ColumnIndex x = m_node->xColumnIndex();
    const int type = m_node->chartType();
    const bool stacked = m_node->settings().chartLayout == ChartStacked;
    const bool horizontal = chartTypeTraits(type).horizontal;
    QAbstractBarSeries *series = nullptr;
    if (horizontal)
        series = stacked ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries())
                         : new QHorizontalBarSeries();
    else
        series =
            stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries()) : new QBarSeries();
    QStringList info;
    QStringList warnings;
    QStringList categories;
    if (findDuplicateXValues(categories, info))
        info << QStringLiteral("Y values with the same X value are summed");

    const bool yLog = m_node->settings().yAxis.scale != AxisLinear;
    for (ColumnIndex y : buildColumns(facet)) {
        auto *set = new QBarSet(data->columnName(y));
        // Totals by X text: rows a 2, b 5, a 3 give 5 for a and 5 for b. A text not met before
        // starts at zero.
        QHash<QString, double> sums;
        CellErrors numberErrors;
        CellErrors logErrors;
        for (int r = 0; r < data->rowCount(); ++r) {
            const RowIndex row(r);
            const QString &text = data->cell(row, y);
            double value = 0.0;
            if (!readNumber(text, value)) {
                addNumberError(numberErrors.count, numberErrors.lines, text, row, y);
            } else if (yLog && value <= 0) {
                addLogValueError(logErrors.count, logErrors.lines, text, row, y);
            } else {
                sums[data->cell(row, x)] += value;
            }
        }
        numberErrors.closeInto(warnings);
        logErrors.closeInto(warnings);
        // A category without a usable cell still gets 0.0; leaving it out would move the later
        // bars to the wrong categories.
        for (const QString &category : qAsConst(categories))
            set->append(sums.value(category, 0.0));
        series->append(set);
    }
    m_chart->addSeries(series);

    auto *categoryAxis = new QBarCategoryAxis();
    // The labels must match `categories` in number and order, and QBarCategoryAxis takes a given
    // label only once.
    categoryAxis->append(uniqueCategoryLabels(categories));
    QAbstractAxis *valueAxis = createValueAxis(m_node->settings().yAxis.scale);
    // Horizontal bars only swap the sides of the axes; the value axis keeps the scale set for Y.
    m_chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    m_chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // An axis can be attached only once both it and the series belong to the chart, hence the
    // order of these calls.
    series->attachAxis(categoryAxis);
    series->attachAxis(valueAxis);
    m_node->addInfo(info);
    m_node->addWarnings(warnings);
}

// Draws one pie per Y column, nested with the first column outermost. Slices follow `categories`,
// so the pies list shared X values in the same order.
void ChartView::buildPieSeries(int facet)
{
    const Dataset *data = m_node->dataset();
    const ColumnIndex x = m_node->xColumnIndex();
    const int type = m_node->chartType();
    const double hole = chartTypeTraits(type).hole;
    QStringList info;
    QStringList warnings;
    QStringList categories;
    if (findDuplicateXValues(categories, info))
        info << QStringLiteral("Y values with the same X value are summed");

    const QList<ColumnIndex> columns = buildColumns(facet);
    QList<QPieSeries *> kept;
    int negatives = 0;
    for (ColumnIndex y : columns) {
        auto *series = new QPieSeries();
        QHash<QString, double> sums;
        // Has the same keys as `sums`. The full X text is the key and only the shown label is
        // shortened, so long texts that look alike once elided remain separate slices.
        QHash<QString, QString> labels;
        CellErrors numberErrors;
        for (int r = 0; r < data->rowCount(); ++r) {
            const RowIndex row(r);
            const QString &text = data->cell(row, y);
            double value = 0.0;
            if (!readNumber(text, value)) {
                addNumberError(numberErrors.count, numberErrors.lines, text, row, y);
                continue;
            }
            if (value < 0)
                ++negatives;
            const QString &xText = data->cell(row, x);
            sums[xText] += value;
            const QString xPart =
                xText.isEmpty() ? QStringLiteral("(empty)") : elideText(xText, 30);
            // With several pies the label also names the column, as in "Sales / (empty)"; a single
            // pie needs only the X part.
            labels[xText] =
                columns.size() >= 2
                    ? QStringLiteral("%1 / %2").arg(elideText(data->columnName(y), 30), xPart)
                    : xPart;
        }
        for (const QString &category : qAsConst(categories)) {
            const auto it = sums.constFind(category);
            // No slice for a category without a readable cell, nor for one whose values cancel
            // out, such as 5 and -5.
            if (it != sums.constEnd() && it.value() != 0.0)
                series->append(labels.value(category), it.value());
        }
        numberErrors.closeInto(warnings);
        const QString name = data->columnName(y);
        if (series->count() == 0) {
            delete series;
            warnings << QStringLiteral("No data points for column '%1'").arg(name);
            continue;
        }
        if (series->count() == 1)
            warnings << QStringLiteral("1 data point for column '%1'").arg(name);
        kept.append(series);
    }
    const int n = kept.size();
    // Shares the room between the outer size 0.8 and the hole among the pies: with a hole of 0.2
    // and three columns the step is 0.2 and the sizes are 0.8, 0.6 and 0.4. Columns without slices
    // take no room, as only `kept` is counted.
    const double step = n >= 2 ? (0.8 - hole) / n : 0.0;
    for (int k = 0; k < n; ++k) {
        QPieSeries *series = kept.at(k);
        if (hole > 0)
            series->setHoleSize(hole);
        series->setPieSize(0.8 - k * step);
        // Added from the largest to the smallest, so that the smaller pies are drawn over the
        // middle of the larger ones.
        m_chart->addSeries(series);
    }
    if (negatives > 0)
        warnings << QStringLiteral("%1 charts are not a good choice for negative values (%2 "
                                   "negative %3)")
                        .arg(chartTypeName(type))
                        .arg(negatives)
                        .arg(negatives == 1 ? QStringLiteral("value") : QStringLiteral("values"));
    m_chart->createDefaultAxes();
    m_node->addInfo(info);
    m_node->addWarnings(warnings);
}
