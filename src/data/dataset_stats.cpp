#include "data/dataset.h"

#include "data/codepoints.h"
#include "data/columnstatistics.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "data/textutils.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{

const int TypeTestSample = 100;
const int DateSample = 50;

// The cell, or the empty text for a column outside the dataset.
const QString &cellText(const Dataset &data, int row, int column)
{
    static const QString empty;
    return (column >= 0 && column < data.columnCount())
               ? data.columnCells(ColumnIndex(column)).at(row)
               : empty;
}

// The cells of one column read for the type tests, which mostly look at a few rows from the
// top: a compact column is read from its arenas, so that guessing a column's type (before a
// sort, say) does not make all its cells. Empty texts for a column outside the dataset.
class ColumnSample
{
public:
    ColumnSample(const Dataset &data, int column)
    {
        if (column < 0 || column >= data.columnCount())
            return;
        const CompactColumns compact = data.compactColumns();
        if (!compact.isEmpty())
            m_reader.emplace(*compact.at(column));
        else
            m_cells = &data.columnCells(ColumnIndex(column));
    }

    QString text(int row)
    {
        if (m_reader)
            return m_reader->text(row).toString();
        return m_cells ? m_cells->at(row) : QString();
    }
    // text(row) without a copy of a cell (a compact column's text goes into one buffer reused
    // from row to row), for tests that read every row; valid until the next call.
    QStringView textView(int row)
    {
        if (m_reader) {
            m_reader->text(row).assignTo(m_buffer);
            return m_buffer;
        }
        return m_cells ? QStringView(m_cells->at(row)) : QStringView();
    }

private:
    std::optional<CompactColumn::Reader> m_reader;
    const QVector<QString> *m_cells = nullptr;
    QString m_buffer;
};

// Keeps best as the smallest (or, without smallest, the largest) value met so far with its
// example rows: a new extreme starts the rows afresh, a tie adds the row.
template <typename T>
void trackExtreme(ColumnStatistics &stats, int metric, T &best, const T &value, bool smallest,
                  RowIndex row, int cap)
{
    if (smallest ? value < best : best < value) {
        best = value;
        stats.addExampleRow(metric, row, cap, true);
    } else if (value == best) {
        stats.addExampleRow(metric, row, cap);
    }
}

} // namespace

bool Dataset::isBooleanColumn(ColumnIndex column) const
{
    ColumnSample sample(*this, column.value());
    const int rows = qMin(m_rowCount, TypeTestSample);
    bool passed = false;
    for (int r = 0; r < rows; ++r) {
        const QString text = sample.text(r);
        if (text.isEmpty())
            continue;
        bool ok = false;
        textToBool(text, true, false, &ok);
        if (!ok)
            return false;
        passed = true;
    }
    return passed;
}

bool Dataset::isJsonNumberColumn(ColumnIndex column) const
{
    ColumnSample sample(*this, column.value());
    const int rows = qMin(m_rowCount, TypeTestSample);
    bool passed = false;
    for (int r = 0; r < rows; ++r) {
        const QString text = sample.text(r).trimmed();
        if (text.isEmpty())
            continue;
        if (!isPlainNumber(text))
            return false;
        passed = true;
    }
    return passed;
}

bool Dataset::isNumericColumn(ColumnIndex column, bool removeCurrency, int sampleSize) const
{
    ColumnSample sample(*this, column.value());
    const int rows = qMin(m_rowCount, qMax(0, sampleSize));
    bool passed = false;
    for (int r = 0; r < rows; ++r) {
        const QString text = sample.text(r).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        textToDouble(text, false, removeCurrency, &ok);
        if (ok)
            passed = true;
        else if (text.compare(QLatin1String("nan"), Qt::CaseInsensitive) != 0)
            return false;
    }
    return passed;
}

bool Dataset::holdsNumberCodes(ColumnIndex column, int maxSignificantDigits) const
{
    // Every row: a code far down a column of numbers is lost as surely as one at the top.
    ColumnSample sample(*this, column.value());
    for (int r = 0; r < m_rowCount; ++r) {
        if (isNumberCode(sample.textView(r), maxSignificantDigits))
            return true;
    }
    return false;
}

bool Dataset::isTimeColumn(ColumnIndex column) const
{
    ColumnSample sample(*this, column.value());
    const int rows = qMin(m_rowCount, TypeTestSample);
    bool passed = false;
    for (int r = 0; r < rows; ++r) {
        const QString text = sample.text(r);
        if (text.isEmpty())
            continue;
        if (!textToTime(text).isValid())
            return false;
        passed = true;
    }
    return passed;
}

bool Dataset::isKeyCandidateColumn(ColumnIndex column, const QStringList &dateFormats) const
{
    ColumnSample sample(*this, column.value());
    const int rows = qMin(m_rowCount, DateSample);
    for (int r = 0; r < rows; ++r) {
        const QString text = sample.text(r);
        if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('.')) ||
            text.contains(QLatin1Char(',')))
            return false;
    }
    return !guessDateFormat(column, dateFormats, nullptr, DateSample);
}

namespace
{

// The outcome of a date guess: the format reading the most cells of the sample (empty when
// none reads any) and whether it reads them all.
struct DateGuess {
    QString format;
    bool all = false;
};

// Date guesses by what they read: the formats, the sample of cells and the locales that name
// the months. A guess depends on nothing else, so an entry can never be stale: the items of a
// chain that pass a column on unchanged (a chain of Filters, say), and a Sort whose keys name
// one column many times, parse its dates once, and a changed cell is a new sample. Bounded;
// shared by the threads of a run.
class DateGuessMemo
{
public:
    static DateGuessMemo &instance()
    {
        static DateGuessMemo memo;
        return memo;
    }

    bool find(const QStringList &key, DateGuess *guess)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_guesses.constFind(key);
        if (found == m_guesses.constEnd())
            return false;
        *guess = *found;
        return true;
    }

    void insert(const QStringList &key, const DateGuess &guess)
    {
        QMutexLocker lock(&m_mutex);
        // Guesses are cheap to make again: the whole memo goes when it is full.
        if (m_guesses.size() >= Capacity)
            m_guesses.clear();
        m_guesses.insert(key, guess);
    }

private:
    static constexpr int Capacity = 4096;
    QMutex m_mutex;
    QHash<QStringList, DateGuess> m_guesses;
};

DateGuess guessDates(const QStringList &sample, const QStringList &dateFormats)
{
    DateGuess guess;
    int best = 0;
    for (const QString &candidate : dateFormats) {
        int count = 0;
        for (const QString &text : sample) {
            if (textToDate(text, candidate).isValid())
                ++count;
        }
        if (count > best) {
            best = count;
            guess.format = candidate;
            if (count == sample.size())
                break;
        }
    }
    guess.all = best == sample.size();
    return guess;
}

} // namespace

bool Dataset::guessDateFormat(ColumnIndex column, const QStringList &dateFormats, QString *format,
                              int sampleSize) const
{
    ColumnSample columnSample(*this, column.value());
    QStringList sample;
    for (int r = 0; r < m_rowCount && sample.size() < sampleSize; ++r) {
        const QString text = columnSample.text(r);
        if (!text.isEmpty())
            sample.append(text);
    }
    if (sample.isEmpty())
        return false;
    // The key: the locales, the count of formats, the formats, then the sample.
    QStringList key{QLocale().name(), QLocale::system().name(),
                    QString::number(dateFormats.size())};
    key.reserve(key.size() + dateFormats.size() + sample.size());
    key += dateFormats;
    key += sample;
    DateGuess guess;
    DateGuessMemo &memo = DateGuessMemo::instance();
    if (!memo.find(key, &guess)) {
        guess = guessDates(sample, dateFormats);
        memo.insert(key, guess);
    }
    if (format && !guess.format.isEmpty())
        *format = guess.format;
    return guess.all;
}

int Dataset::guessColumnType(ColumnIndex column, const QStringList &dateFormats,
                             QString *dateFormat, bool removeCurrency) const
{
    if (isNumericColumn(column, removeCurrency, TypeTestSample))
        return 1;
    if (isBooleanColumn(column))
        return 2;
    if (isTimeColumn(column))
        return 4;
    if (guessDateFormat(column, dateFormats, dateFormat, DateSample))
        return 3;
    return 0;
}

QList<ColumnIndex> Dataset::numericColumns(int maxCount, bool removeCurrency) const
{
    QList<ColumnIndex> columns;
    for (int c = 0; c < m_columnCount; ++c) {
        if (isNumericColumn(ColumnIndex(c), removeCurrency, TypeTestSample))
            columns.append(ColumnIndex(c));
        if (columns.size() >= maxCount)
            break;
    }
    return columns;
}

ColumnStatistics Dataset::columnStatistics(ColumnIndex column, const QList<RowIndex> &rows,
                                           int maxFrequencies, bool mostFrequentFirst,
                                           bool withMostFrequentText, bool includeDates,
                                           bool includeStatistics, const QStringList &dateFormats,
                                           int exampleCap) const
{
    using M = ColumnStatistics;
    ColumnStatistics stats;
    stats.sampled = rows.size() < m_rowCount;
    if (includeDates)
        guessDateFormat(column, dateFormats, &stats.dateFormat, DateSample);
    const bool readDates = includeDates && !stats.dateFormat.isEmpty();

    // The value table keeps the distinct texts in the order first met, which is the order
    // in which ties are listed below.
    struct Value {
        QString text;
        RowIndex first;
        // The rows after the first; most values of large columns occur once.
        QList<RowIndex> more;
        bool removed = false;

        int count() const { return 1 + more.size(); }
    };
    std::vector<Value> values;
    QHash<QString, int> valueIndex;
    QList<double> numbers;
    QSet<qint64> dates;
    qint64 totalLength = 0;
    int rowsGiven = 0;

    for (RowIndex row : rows) {
        if (row.value() < 0 || row.value() >= m_rowCount)
            continue;
        ++rowsGiven;
        const QString &v = cellText(*this, row.value(), column.value());
        // Lengths count characters: a pair (an emoji) is one.
        const int length = codePointCount(v);

        auto found = valueIndex.constFind(v);
        if (found == valueIndex.constEnd()) {
            valueIndex.insert(v, int(values.size()));
            values.push_back(Value{v, row, {}, false});
        } else {
            values[found.value()].more.append(row);
        }

        trackExtreme(stats, M::MinLengthIncEmptyMetric, stats.minLengthIncEmpty, length, true, row,
                     exampleCap);
        if (v.isEmpty()) {
            ++stats.emptyValues;
            stats.addExampleRow(M::EmptyValuesMetric, row, exampleCap);
            continue;
        }
        stats.addExampleRow(M::NonEmptyValuesMetric, row, exampleCap);
        trackExtreme(stats, M::MinLengthExEmptyMetric, stats.minLengthExEmpty, length, true, row,
                     exampleCap);
        trackExtreme(stats, M::MaxLengthMetric, stats.maxLength, length, false, row, exampleCap);
        totalLength += length;
        ++stats.nonEmptyValues;

        bool ok = false;
        const double x = textToDouble(v, false, true, &ok);
        if (ok) {
            stats.addExampleRow(M::NumericValuesMetric, row, exampleCap);
            if (x > 0) {
                ++stats.positiveNumeric;
                stats.addExampleRow(M::PositiveNumericMetric, row, exampleCap);
            } else if (x < 0) {
                ++stats.negativeNumeric;
                stats.addExampleRow(M::NegativeNumericMetric, row, exampleCap);
            } else {
                ++stats.zeroNumeric;
                stats.addExampleRow(M::ZeroNumericMetric, row, exampleCap);
            }
            trackExtreme(stats, M::MinNumericMetric, stats.minNumeric, x, true, row, exampleCap);
            trackExtreme(stats, M::MaxNumericMetric, stats.maxNumeric, x, false, row, exampleCap);
            numbers.append(x);
            // Compared in double: converting through a 32-bit int is undefined beyond 2^31. A
            // whole number past 64 bits is no integer, as everywhere integers are read; at 2^63
            // (where 2^63 - 1 rounds to) the text decides.
            bool integer =
                x == std::trunc(x) && x >= -9223372036854775808.0 && x < 9223372036854775808.0;
            if (x == 9223372036854775808.0)
                textToLongLong(v, false, true, &integer);
            if (integer) {
                ++stats.integerValues;
                stats.addExampleRow(M::IntegerValuesMetric, row, exampleCap);
            } else {
                ++stats.realValues;
                stats.addExampleRow(M::RealValuesMetric, row, exampleCap);
            }
            continue;
        }
        textToBool(v, true, false, &ok);
        if (ok) {
            ++stats.booleanValues;
            stats.addExampleRow(M::BooleanValuesMetric, row, exampleCap);
            continue;
        }
        if (readDates) {
            const QDate date = textToDate(v, stats.dateFormat);
            if (date.isValid()) {
                dates.insert(date.toJulianDay());
                stats.addExampleRow(M::DateValuesMetric, row, exampleCap);
                if (stats.dateValues == 0) {
                    stats.minDate = date;
                    stats.maxDate = date;
                    stats.addExampleRow(M::MinDateMetric, row, exampleCap, true);
                    stats.addExampleRow(M::MaxDateMetric, row, exampleCap, true);
                } else {
                    trackExtreme(stats, M::MinDateMetric, stats.minDate, date, true, row,
                                 exampleCap);
                    trackExtreme(stats, M::MaxDateMetric, stats.maxDate, date, false, row,
                                 exampleCap);
                }
                ++stats.dateValues;
                continue;
            }
        }
        stats.addExampleRow(M::TextValuesMetric, row, exampleCap);
        ++stats.textValues;
    }

    const int distinct = int(values.size());

    // Frequency table: by count (most or least frequent first), ties by text.
    if (maxFrequencies >= 1) {
        std::vector<std::pair<int, const QString *>> order;
        order.reserve(values.size());
        for (const Value &value : values)
            order.emplace_back(value.count(), &value.text);
        const qint64 limit =
            distinct == qint64(maxFrequencies) + 1 ? qint64(maxFrequencies) + 1 : maxFrequencies;
        // Only the listed entries need their order.
        const auto listed = order.begin() + qMin<qint64>(limit, qint64(order.size()));
        std::partial_sort(order.begin(), listed, order.end(),
                          [mostFrequentFirst](const auto &a, const auto &b) {
                              if (a.first != b.first)
                                  return mostFrequentFirst ? a.first > b.first : a.first < b.first;
                              return *a.second < *b.second;
                          });
        qint64 listedRows = 0;
        for (const auto &entry : order) {
            if (stats.frequencies.size() >= limit)
                break;
            const QString label =
                entry.second->isEmpty() ? QStringLiteral("(empty)") : *entry.second;
            stats.frequencies.append(qMakePair(label, intText(entry.first, true)));
            stats.frequencyValues.append(*entry.second);
            listedRows += entry.first;
        }
        const int others = distinct - stats.frequencies.size();
        if (others > 0) {
            const QString label =
                QStringLiteral("(%1 other %2)")
                    .arg(others)
                    .arg(others == 1 ? QStringLiteral("value") : QStringLiteral("values"));
            stats.frequencies.append(qMakePair(label, intText(rowsGiven - listedRows, true)));
            stats.frequenciesHaveSummary = true;
        }
    }

    int tableSize = distinct;
    if (withMostFrequentText) {
        if (distinct == rowsGiven) {
            stats.mostFrequent = QStringLiteral("N/A");
        } else {
            // From here on the empty value is not counted as distinct, unique or duplicated.
            auto empty = valueIndex.constFind(QString());
            if (empty != valueIndex.constEnd()) {
                values[empty.value()].removed = true;
                --tableSize;
            }
            if (tableSize == 0) {
                stats.mostFrequent = QStringLiteral("N/A");
            } else {
                int best = 0;
                for (const Value &value : values) {
                    if (!value.removed)
                        best = qMax(best, value.count());
                }
                QStringList taken;
                int dropped = 0;
                for (const Value &value : values) {
                    if (value.removed || value.count() != best)
                        continue;
                    if (taken.size() >= 3)
                        ++dropped;
                    else
                        taken.append(elideText(value.text, 16, true));
                }
                stats.mostFrequent = taken.join(QLatin1Char(','));
                if (dropped > 0)
                    stats.mostFrequent += QStringLiteral(" + %1 more").arg(dropped);
                stats.mostFrequent += QStringLiteral(" X %1").arg(best);
            }
        }
    }

    for (Value &value : values) {
        if (value.removed)
            continue;
        if (value.more.isEmpty()) {
            ++stats.uniqueValues;
            stats.addExampleRow(M::UniqueValuesMetric, value.first, exampleCap);
        } else {
            QList<RowIndex> rowsOfValue = value.more;
            rowsOfValue.prepend(value.first);
            std::sort(rowsOfValue.begin(), rowsOfValue.end());
            stats.duplicates.insert(value.text, rowsOfValue);
            ++stats.duplicatedValues;
        }
    }
    auto unique = stats.examples.find(M::UniqueValuesMetric);
    if (unique != stats.examples.end())
        std::sort(unique->begin(), unique->end());

    stats.numericValues = numbers.size();
    stats.distinctValues = tableSize;
    stats.rangeNumeric = stats.maxNumeric - stats.minNumeric;

    if (includeDates && stats.dateValues > 0) {
        const qint64 first = stats.minDate.toJulianDay();
        const qint64 last = stats.maxDate.toJulianDay();
        stats.rangeDate = int(qMin<qint64>(last - first + 1, 2147483647));
        stats.distinctDates = dates.size();
        if (!stats.sampled) {
            stats.missingDates = stats.rangeDate - stats.distinctDates;
            for (qint64 day = first; day <= last && stats.missingDateExamples.size() < 3; ++day) {
                if (!dates.contains(day))
                    stats.missingDateExamples.append(
                        dateText(QDate::fromJulianDay(day), stats.dateFormat));
            }
        }
    }

    if (stats.nonEmptyValues >= 1)
        stats.averageLengthExEmpty = double(totalLength) / stats.nonEmptyValues;
    if (rowsGiven >= 1)
        stats.averageLengthIncEmpty = double(totalLength) / rowsGiven;

    if (includeStatistics) {
        stats.sum = sumValues(numbers);
        stats.mean = meanValue(numbers, &stats.meanValid);
        stats.median = medianValue(numbers, &stats.medianValid);
        stats.modes = modeValues(numbers, &stats.modeValid);
        stats.stddev = standardDeviation(SampleDeviation, numbers, &stats.stddevValid);
        if (stats.stddevValid)
            stats.variance = stats.stddev * stats.stddev;
        const QPair<double, double> q = quartiles(numbers, &stats.quartilesValid);
        stats.q1 = q.first;
        stats.q3 = q.second;
        if (stats.quartilesValid)
            stats.iqr = stats.q3 - stats.q1;
        if (stats.meanValid && stats.medianValid && stats.stddevValid)
            stats.skew = pearsonSkewness(stats.mean, stats.median, stats.stddev, &stats.skewValid);
        else
            stats.skewValid = false;
    }
    return stats;
}
