/*
 * Calculates a statistic over a window of rows that moves down one column, and writes it to a new
 * last column. execute reads the column into doubles, with NaN for cells that give no number,
 * passes them to windows, and turns the results back into texts, with NaN becoming an empty cell.
 * windows has two ways of working: sums and averages over short intervals are added afresh for
 * each row by rowOrderSums, while everything else slides, with state updated as rows enter and
 * leave. Both take their window bounds from movingWindow, so clipping and completeness mean the
 * same in each.
 */
#include "transforms/column/transformmoving.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/exactsum.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QVector>

#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <vector>

namespace
{

const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString CalculationName = QStringLiteral("Calculation");
const QString IntervalName = QStringLiteral("Interval");
const QString OffsetName = QStringLiteral("Offset");
const QString IncompleteName = QStringLiteral("Incomplete");

// Further bad cells are only counted, and one closing warning gives their number.
const int ReportedBadCells = 4;

// The median of a changing multiset: the lower half and the upper half, balanced so that
// the lower half holds the middle value (or the lower of the two middle values).
class MedianWindow
{
public:
    // A value no greater than the lower half's largest goes there, otherwise to the upper half. So
    // no value in the lower half exceeds one in the upper half, which remove and median rely on.
    void add(double value)
    {
        if (m_low.empty() || value <= *m_low.rbegin())
            m_low.insert(value);
        else
            m_high.insert(value);
        balance();
    }
    // The value must be one that was added and not yet removed. The same comparison as in add
    // finds its half: a value equal to the lower half's largest has a copy there, even if the
    // upper half holds one too.
    void remove(double value)
    {
        if (!m_low.empty() && value <= *m_low.rbegin())
            m_low.erase(m_low.find(value));
        else
            m_high.erase(m_high.find(value));
        balance();
    }
    // Needs at least one value. With 1, 2, 5, 9 the halves are {1, 2} and {5, 9}, giving (2 + 5) /
    // 2 = 3.5; with 1, 2, 5 the lower half is the larger one, and its last value, 2, is the
    // median.
    double median() const
    {
        if (m_low.size() > m_high.size())
            return *m_low.rbegin();
        return (*m_low.rbegin() + *m_high.begin()) / 2.0;
    }

private:
    // Afterwards the lower half has as many values as the upper one, or one more. Moving a single
    // value is enough, because this runs after every single add or remove.
    void balance()
    {
        if (m_low.size() > m_high.size() + 1) {
            auto last = std::prev(m_low.end());
            m_high.insert(*last);
            m_low.erase(last);
        } else if (m_high.size() > m_low.size()) {
            m_low.insert(*m_high.begin());
            m_high.erase(m_high.begin());
        }
    }

    std::multiset<double> m_low;
    std::multiset<double> m_high;
};

// The smallest (or largest) value of a sliding window of rows: a queue of rows whose values
// only grow (or shrink) from front to back.
class ExtremeWindow
{
public:
    explicit ExtremeWindow(bool largest) : m_largest(largest) {}
    // Rows must be added in rising order. A waiting value that the new one beats can never be the
    // extreme again, as its row leaves the window sooner. For the smallest, adding 5, 3, 4 leaves
    // 3, 4 in the queue: 3 drops the 5, and 4 waits until 3 has left.
    void add(qint64 row, double value)
    {
        while (!m_rows.empty() && beats(value, m_rows.back().second))
            m_rows.pop_back();
        m_rows.emplace_back(row, value);
    }
    // Rows leave by number, not by value. A row that add has already dropped needs no handling,
    // and the queue may be empty.
    void removeBefore(qint64 row)
    {
        while (!m_rows.empty() && m_rows.front().first < row)
            m_rows.pop_front();
    }
    // The front is the extreme of the rows still held. The queue must not be empty, which windows
    // ensures by skipping rows whose window has no numbers.
    double value() const { return m_rows.front().second; }

private:
    // Equal values count as beaten, so of two equal ones the later row stays, which is the one
    // that remains in the window longer.
    bool beats(double a, double b) const { return m_largest ? a >= b : a <= b; }

    bool m_largest;
    std::deque<std::pair<qint64, double>> m_rows;
};

QString offsetToolTip()
{
    const QString interval = QStringLiteral("Interval");
    const QString offset = QStringLiteral("Offset");
    return QStringLiteral(
               "The number of rows above (if negative) or below (if positive) the current row "
               "to end the interval at.\n"
               "E.g. '%1'=3 and '%2'=0 calculates over the current row and the 2 rows above.\n"
               "'%1'=3 and '%2'=1 calculates over the row above, the current row and the row "
               "below.\n"
               "'%1'=1 and '%2'=-1 takes the value of the row above.\n"
               "Click the ? button for more details.")
        .arg(interval, offset);
}

} // namespace

TransformMoving::TransformMoving()
    : Transform(
          TransformDescriptor(32, QStringLiteral("Moving"), QStringLiteral("Moving"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnName})
              .description(QStringLiteral("Calculate the moving average/median/sum/min/max/range "
                                          "of the selected column."))
              .keywords({"moving", "rolling", "running", "interval", "offset", "window",
                         "cumulative", "average", "mean", "median", "sum", "minimum", "maximum",
                         "range", "simple", "sma"}))
{
}

void TransformMoving::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    addOption(
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("Calculate a moving average/median/sum/min/max for this column."),
        NotRemembered, [](Parameter &option) { option.preselectSingleColumn(); });
    addOption(new Parameter(T::Selection, CalculationName, QStringLiteral("Calculation"),
                            QStringLiteral("Average"),
                            QStringList{"Average", "Median", "Sum", "Minimum", "Maximum", "Range"}),
              QStringLiteral("Choose the statistic to be calculated."), useUserDefaults);
    addOption(new Parameter(T::Int, IntervalName, QStringLiteral("Interval"), 7),
              QStringLiteral("The number of rows to calculate the moving "
                             "average/median/sum/min/max/range over.\nClick the ? button for "
                             "more details."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(999999);
              });
    addOption(new Parameter(T::Int, OffsetName, QStringLiteral("Offset"), 0), offsetToolTip(),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(-999999);
                  option.setMaximumInt(999999);
              });
    addOption(new Parameter(T::Selection, IncompleteName, QStringLiteral("Incomplete values"),
                            QStringLiteral("Set empty"),
                            QStringList{"Set empty", "Calculate from available"}),
              QStringLiteral("Choose what to do for rows that do not have a full interval of "
                             "data."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformMoving::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNewNameName);
    if (!autoName)
        return {};
    // The name can be edited only while automatic naming is off.
    return {{NewNameName, !autoName->boolValue()}};
}

namespace
{

// The first and last row of row r's window, clipped to the rows; false when the window
// reaches past the first or last row.
bool movingWindow(qint64 r, qint64 rows, qint64 interval, qint64 offset, qint64 *first,
                  qint64 *last)
{
    // The window ends offset rows from r and spans interval rows. For r = 5, interval 3 and offset
    // 1 it covers rows 4 to 6.
    const qint64 start = r + offset - interval + 1;
    const qint64 end = r + offset;
    *first = qMax<qint64>(0, start);
    *last = qMin(rows - 1, end);
    // Judged on the unclipped ends. A window wholly outside the rows comes back with last below
    // first: r = 0 with interval 1 and offset -1 gives first 0 and last -1, so callers must test
    // for that.
    return start >= 0 && end <= rows - 1;
}

bool isSumCalculation(int calculation)
{
    // Any index but those of the other statistics counts as Average.
    return calculation != TransformMoving::Median && calculation != TransformMoving::Minimum &&
           calculation != TransformMoving::Maximum && calculation != TransformMoving::Range;
}

double movingSumResult(int calculation, double sum, qint64 count)
{
    // The count is that of the numbers in the window, not its rows, so empty cells don't pull an
    // average down. Callers skip windows without numbers, so it is never zero here.
    return calculation == TransformMoving::Sum ? sum : sum / double(count);
}

// Sums and averages of windows up to RowOrderSumLimit rows: each window's numbers added in
// row order, every window on its own.
void rowOrderSums(const QVector<double> &values, int calculation, qint64 interval, qint64 offset,
                  bool setEmptyIncomplete, QVector<double> &results)
{
    const qint64 rows = values.size();
    // The numbers alone, and for each row the count of numbers above it.
    std::vector<double> numbers;
    numbers.reserve(size_t(rows));
    // One entry more than there are rows, so that the count up to and including the last row can
    // be looked up too. The values 4, NaN, 6 give the numbers 4, 6 and the counts 0, 1, 1, 2; the
    // window of rows 1 to 2 then takes numbers 1 up to but not including 2, which is just the 6.
    std::vector<qint64> numbersBefore(size_t(rows) + 1, 0);
    for (qint64 r = 0; r < rows; ++r) {
        const double value = values.at(int(r));
        if (!std::isnan(value))
            numbers.push_back(value);
        numbersBefore[size_t(r) + 1] = qint64(numbers.size());
    }
    const qint64 blockRows = 4096;
    // Rounded up so that a last, shorter block is included: 10,000 rows make 3 blocks, the third
    // with 1,808 rows.
    const int blocks = int((rows + blockRows - 1) / blockRows);
    // Blocks can run at the same time because they only read the shared lists and each writes only
    // the results of its own rows.
    runInParallel(blocks, idleHelperThreads(blocks, blockRows * interval), [&](int block) {
        const qint64 end = qMin(rows, (block + 1) * blockRows);
        for (qint64 r = block * blockRows; r < end; ++r) {
            qint64 first = 0;
            qint64 last = 0;
            const bool complete = movingWindow(r, rows, interval, offset, &first, &last);
            // Skipped rows keep the NaN that windows filled in beforehand, which stands for an
            // empty result.
            if ((!complete && setEmptyIncomplete) || last < first)
                continue;
            const qint64 from = numbersBefore[size_t(first)];
            const qint64 to = numbersBefore[size_t(last) + 1];
            if (from == to)
                continue;
            // Starts from the first number, which exists because from and to differ, so a window
            // with a single number returns it unchanged.
            double sum = numbers[size_t(from)];
            for (qint64 i = from + 1; i < to; ++i)
                sum += numbers[size_t(i)];
            results[int(r)] = movingSumResult(calculation, sum, to - from);
        }
    });
}

} // namespace

QVector<double> TransformMoving::windows(const QVector<double> &values, int calculation,
                                         qint64 interval, qint64 offset, bool setEmptyIncomplete)
{
    // NaN marks a missing value both in the input and in the results. All rows start out empty,
    // and only those with a result are overwritten.
    const double empty = std::numeric_limits<double>::quiet_NaN();
    const qint64 rows = values.size();
    QVector<double> results(int(rows), empty);
    interval = qMax<qint64>(1, interval);
    const bool sums = isSumCalculation(calculation);
    if (sums && interval <= RowOrderSumLimit) {
        rowOrderSums(values, calculation, interval, offset, setEmptyIncomplete, results);
        return results;
    }
    // Larger windows slide: each row adds the rows that enter its window and removes those
    // that left. The sum is then kept exactly, so that it is the same however far the window
    // has slid, and rounded once for each row.
    ExactSum sum;
    MedianWindow median;
    ExtremeWindow smallest(false);
    ExtremeWindow largest(true);
    qint64 count = 0;
    // The rows from nextRemove up to but not including nextAdd are the ones the running state
    // accounts for. Both counters only rise, so each row is added and removed at most once,
    // whatever the interval.
    qint64 nextAdd = 0;
    qint64 nextRemove = 0;
    const bool needsMedian = calculation == Median;
    const bool needsMinimum = calculation == Minimum || calculation == Range;
    const bool needsMaximum = calculation == Maximum || calculation == Range;
    for (qint64 r = 0; r < rows; ++r) {
        qint64 first = 0;
        qint64 last = 0;
        const bool complete = movingWindow(r, rows, interval, offset, &first, &last);
        // Both ends only move forward: drop the rows before the window, add the new ones.
        while (nextRemove < first && nextRemove < nextAdd) {
            // Tested for NaN just as when rows are added. A row that was never added must not be
            // removed, or the count and the median's halves would no longer match the window.
            const double value = values.at(int(nextRemove));
            if (!std::isnan(value)) {
                if (sums)
                    sum.remove(value);
                if (needsMedian)
                    median.remove(value);
                --count;
            }
            ++nextRemove;
        }
        // With a positive offset the first window can begin below row 0: interval 2 and offset 5
        // start at row 4. The rows above it belong to no window, so both counters jump there
        // instead of adding rows that would have to leave at once.
        if (nextAdd < first)
            nextAdd = nextRemove = first;
        // Extremes are trimmed by row number, apart from the removal loop above, since some of
        // that loop's rows have already been dropped from the queues. An unused queue is simply
        // empty.
        smallest.removeBefore(first);
        largest.removeBefore(first);
        // While the window lies wholly above the first row, last is negative and nothing is added.
        while (nextAdd <= last) {
            const double value = values.at(int(nextAdd));
            if (!std::isnan(value)) {
                if (sums)
                    sum.add(value);
                if (needsMedian)
                    median.add(value);
                if (needsMinimum)
                    smallest.add(nextAdd, value);
                if (needsMaximum)
                    largest.add(nextAdd, value);
                ++count;
            }
            ++nextAdd;
        }
        // Tested only after the state has moved on, so that rows left empty still pass their
        // changes to the next window. The test on count also keeps the median and the extremes
        // from being asked for a value when they hold none.
        if ((!complete && setEmptyIncomplete) || last < first || count == 0)
            continue;
        double result = 0.0;
        switch (calculation) {
        case Median:
            result = median.median();
            break;
        case Minimum:
            result = smallest.value();
            break;
        case Maximum:
            result = largest.value();
            break;
        case Range:
            result = largest.value() - smallest.value();
            break;
        // Covers Sum, Average and any other index, the same group for which isSumCalculation had
        // the exact sum filled.
        default:
            result = movingSumResult(calculation, sum.value(), count);
            break;
        }
        results[int(r)] = result;
    }
    return results;
}

Dataset TransformMoving::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *column = parameter(ColumnName);
    const Parameter *calculation = parameter(CalculationName);
    const Parameter *interval = parameter(IntervalName);
    const Parameter *offset = parameter(OffsetName);
    const Parameter *incomplete = parameter(IncompleteName);
    if (!autoName || !newName || !column || !calculation || !interval || !offset || !incomplete)
        return Dataset();
    // Both choices are checked before their indexes are used. An unknown one fails the run and
    // returns the input without a new column.
    for (const Parameter *choice : {calculation, incomplete}) {
        const QString problem = choice->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            failed = true;
            m_warnings << problem;
            return *input;
        }
    }

    const Dataset &source = *input;
    // The new column is added before the chosen column is looked at, so it is there, blank and
    // named, even when that column isn't found. The summary then reports 0 values.
    Dataset result = source;
    result.addColumn();
    const ColumnIndex target(result.columnCount() - 1);
    const int rows = result.rowCount();
    const ColumnNumber number = column->columnNumber();
    qint64 calculated = 0;
    if (number.value() >= 1 && number.value() <= source.columnCount()) {
        const ColumnIndex c = number.index();
        const double notNumber = std::numeric_limits<double>::quiet_NaN();
        // The numbers are read from the arenas of a compact column (its cells not made); the
        // texts of the rows that give none, to tell a text that does not read (reported) from
        // one that reads as not a number.
        ColumnValues numbers;
        // Reading takes the first half of the progress and writing the second. The max avoids
        // dividing by zero when there are no rows.
        const auto reading = [&](int rowsRead) {
            return !progressStops(rowsRead * 0.5 / std::max(rows, 1));
        };
        if (!numbers.read(source, c, QString(), reading, 1000))
            return stopped(failed);
        ColumnTexts texts(source, c);
        QVector<double> values(rows, notNumber);
        qint64 bad = 0;
        for (int r = 0; r < rows; ++r) {
            const double value = numbers.at(r);
            if (!std::isnan(value)) {
                values[r] = value;
                continue;
            }
            // The text is fetched only for rows without a number. A bad cell stays NaN, so it is
            // left out of the windows and doesn't fail the run.
            bool ok = false;
            const QString text = texts.text(r);
            textToDouble(text, false, true, &ok);
            // The count rises only for texts that can't be read, and it goes on after the warnings
            // stop. Six such cells give four warnings and then "+ 2 others".
            if (!ok && ++bad <= ReportedBadCells) {
                m_warnings << QStringLiteral("'%1' is not a numerical value in row %2")
                                  .arg(text, QString::number(r + 1));
            }
        }
        // The windows are computed in one go; progress covers the writing of the cells.
        const QVector<double> statistics =
            windows(values, calculation->selectionIndex(), qMax(1, interval->intValue()),
                    offset->intValue(), incomplete->selectionIndex() == 0);
        // One text is appended per row, an empty one where there is no result. Leaving a row out
        // would shift all later values up.
        CompactColumn::TextsBuilder cells;
        for (int r = 0; r < rows; ++r) {
            if (r % 1000 == 0 && progressStops(0.5 + r * 0.5 / rows))
                return stopped(failed);
            if (std::isnan(statistics.at(r))) {
                cells.append(QString());
                continue;
            }
            cells.append(doubleText(statistics.at(r)));
            ++calculated;
        }
        result.setCompactColumn(target, cells.finish());
        if (bad > ReportedBadCells) {
            const qint64 rest = bad - ReportedBadCells;
            m_warnings << QStringLiteral("+ %1 %2").arg(rest).arg(
                rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        }
    }

    QStringList names = result.columnNames();
    QString name;
    if (autoName->boolValue()) {
        // Median over a column named Price gives "Moving Median Price"; without a column number it
        // is just "Moving Median".
        name = number.value() >= 1
                   ? QStringLiteral("Moving %1 %2")
                         .arg(calculation->selectionText(), source.columnName(number.index()))
                   : QStringLiteral("Moving %1").arg(calculation->selectionText());
    } else {
        name = newName->stringValue();
    }
    // The names are taken from the result, so the last one already belongs to the new column and
    // is replaced, not appended. Setting them gives the result a header even if the input had
    // none.
    names.last() = name;
    result.setHeader(names);
    m_summary = QStringLiteral("%1 %2 calculated")
                    .arg(intText(calculated, true),
                         calculated == 1 ? QStringLiteral("value") : QStringLiteral("values"));
    return result;
}
