// The windows of Moving: the sliding statistics against a plain recomputation of every
// window, sums and averages to the last bit (in row order up to the limit, exact beyond),
// and the window edges.

#include "transforms/column/transformmoving.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// NaN stands for "no number" in the input and in the results alike. It compares unequal even to
// itself, so the checks below ask std::isnan first instead of using ==.
const double Empty = std::numeric_limits<double>::quiet_NaN();

// Every window recomputed from its rows.
QVector<double> plainWindows(const QVector<double> &values, int calculation, int interval,
                             int offset, bool setEmpty)
{
    const int rows = values.size();
    QVector<double> results(rows, Empty);
    for (int r = 0; r < rows; ++r) {
        // The window of row r ends at r + offset and is interval rows long. With interval 8 and
        // offset 3, row 10 covers rows 6 to 13.
        int first = r + offset - interval + 1;
        int last = r + offset;
        // Judged before the clamping below, after which a cut window could no longer be told from
        // a full one.
        const bool incomplete = first < 0 || last > rows - 1;
        first = std::max(0, first);
        last = std::min(rows - 1, last);
        // Clamping leaves last < first when the whole window lies outside the rows. With interval
        // 5 and offset -9, row 0 gets first 0 and last -9, so its result stays Empty even when
        // partial windows are accepted.
        if ((incomplete && setEmpty) || last < first)
            continue;
        std::vector<double> window;
        for (int i = first; i <= last; ++i) {
            // Rows without a number are left out altogether, so the average divides by the numbers
            // present and not by the interval.
            if (!std::isnan(values.at(i)))
                window.push_back(values.at(i));
        }
        if (window.empty())
            continue;
        // Sorting puts the minimum in front, the maximum at the back and the median in the middle.
        // It also makes the sum below run in order of size, so this function is no reference for
        // the last bit; referenceSums() is.
        std::sort(window.begin(), window.end());
        double sum = 0;
        for (double v : window)
            sum += v;
        const size_t n = window.size();
        switch (calculation) {
        case TransformMoving::Median:
            // An even count takes the mean of the two middle numbers: 1, 2, 4, 8 gives (2 + 4) / 2
            // = 3.
            results[r] = n % 2 ? window[n / 2] : (window[n / 2 - 1] + window[n / 2]) / 2;
            break;
        case TransformMoving::Sum:
            results[r] = sum;
            break;
        case TransformMoving::Minimum:
            results[r] = window.front();
            break;
        case TransformMoving::Maximum:
            results[r] = window.back();
            break;
        case TransformMoving::Range:
            results[r] = window.back() - window.front();
            break;
        // A calculation without a case above is averaged. The empty window was skipped earlier, so
        // n is at least 1.
        default:
            results[r] = sum / n;
            break;
        }
    }
    return results;
}

// Numbers k * 2^e of widely mixed magnitudes (e from -30 to 30), some rows without one.
QVector<double> mixedMagnitudes(int rows)
{
    // The fixed seed gives the same numbers in every run, so a failing row can be reproduced.
    QRandomGenerator random(7);
    QVector<double> values(rows);
    for (double &value : values) {
        const int k = random.bounded(-(1 << 20), 1 << 20);
        // Each number is a whole multiple of 2^-30 and at most 2^50 in size. That is at most 2^80
        // units of 2^-30, which leaves room in a signed 128-bit integer for far more additions
        // than a window here has rows.
        value = random.bounded(20) == 0 ? Empty : std::ldexp(double(k), random.bounded(-30, 31));
    }
    return values;
}

// Each window's numbers added in row order, or added exactly and rounded once (as whole
// multiples of 2^-30 in 128 bits, which hold every sum of these numbers).
QVector<double> referenceSums(const QVector<double> &values, bool average, int interval, int offset,
                              bool setEmpty, bool exact)
{
    const int rows = values.size();
    QVector<double> results(rows, Empty);
    __extension__ std::vector<__int128> unitsOf(size_t(rows), 0);
    for (int i = 0; i < rows; ++i) {
        // Scaling by 2^30 makes the number whole, so the cast loses nothing. NaN has no integer
        // value and must not be cast; its row keeps 0 and is skipped in the sums.
        if (!std::isnan(values.at(i)))
            unitsOf[size_t(i)] = static_cast<__int128>(std::ldexp(values.at(i), 30));
    }
    for (int r = 0; r < rows; ++r) {
        const int start = r + offset - interval + 1;
        const int end = r + offset;
        const int first = std::max(0, start);
        const int last = std::min(rows - 1, end);
        if (((start < 0 || end > rows - 1) && setEmpty) || last < first)
            continue;
        double sum = 0;
        __extension__ __int128 units = 0;
        int count = 0;
        for (int i = first; i <= last; ++i) {
            const double value = values.at(i);
            if (std::isnan(value))
                continue;
            // The two ways can differ: for 2^49, 2^-30, -2^49 the row order gives 0, because the
            // small number is rounded away in the first addition, while the units add up to
            // exactly 2^-30.
            if (exact)
                units += unitsOf[size_t(i)];
            else
                sum = count == 0 ? value : sum + value;
            ++count;
        }
        if (count == 0)
            continue;
        // The cast to double is the single rounding; ldexp then only shifts the exponent.
        if (exact)
            sum = std::ldexp(static_cast<double>(units), -30);
        // The average is the already rounded sum divided by the count, so it matches to the last
        // bit only if the transform divides in the same way.
        results[r] = average ? sum / count : sum;
    }
    return results;
}

} // namespace

class TstTransformMoving : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the _data slot first and then calls the slot of the same name once for each row
    // it added.
    void slidingMatchesRecomputed_data();
    void slidingMatchesRecomputed();
    void sumsToTheLastBit_data();
    void sumsToTheLastBit();
    void edges_data();
    void edges();
};

void TstTransformMoving::slidingMatchesRecomputed_data()
{
    QTest::addColumn<int>("calculation");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("setEmpty");

    // The names only label the rows; the calculation is passed as its number, so their order has
    // to follow the numbering in TransformMoving.
    const char *names[] = {"average", "median", "sum", "minimum", "maximum", "range"};
    for (int calculation = 0; calculation < 6; ++calculation) {
        QTest::addRow("%s 7 0", names[calculation]) << calculation << 7 << 0 << true;
        QTest::addRow("%s 8 3 available", names[calculation]) << calculation << 8 << 3 << false;
        // Row r looks at rows r - 13 to r - 9, so rows 0 to 8 have nothing to look at.
        QTest::addRow("%s 5 -9 available", names[calculation]) << calculation << 5 << -9 << false;
        QTest::addRow("%s 1 0", names[calculation]) << calculation << 1 << 0 << true;
        QTest::addRow("%s 300 150 available", names[calculation])
            << calculation << 300 << 150 << false;
    }
}

void TstTransformMoving::slidingMatchesRecomputed()
{
    QFETCH(int, calculation);
    QFETCH(int, interval);
    QFETCH(int, offset);
    QFETCH(bool, setEmpty);
    // Small integers with repeats and gaps: equal values, non-numbers and ties all occur.
    QRandomGenerator random(42);
    QVector<double> values(400);
    for (double &value : values)
        value = random.bounded(10) == 0 ? Empty : double(random.bounded(20)) - 5.0;
    const QVector<double> sliding =
        TransformMoving::windows(values, calculation, interval, offset, setEmpty);
    const QVector<double> plain = plainWindows(values, calculation, interval, offset, setEmpty);
    QCOMPARE(sliding.size(), plain.size());
    for (int r = 0; r < plain.size(); ++r) {
        // Emptiness has to agree first: a NaN on one side only would make the difference below
        // NaN, which says nothing about the cause.
        QVERIFY2(std::isnan(sliding.at(r)) == std::isnan(plain.at(r)),
                 qPrintable(QString::number(r)));
        if (!std::isnan(plain.at(r)))
            QVERIFY2(std::fabs(sliding.at(r) - plain.at(r)) < 1e-9,
                     qPrintable(QStringLiteral("row %1: %2 against %3")
                                    .arg(r)
                                    .arg(sliding.at(r))
                                    .arg(plain.at(r))));
    }
}

void TstTransformMoving::sumsToTheLastBit_data()
{
    QTest::addColumn<bool>("average");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("setEmpty");

    const int limit = int(TransformMoving::RowOrderSumLimit);
    for (const bool average : {false, true}) {
        const char *name = average ? "average" : "sum";
        QTest::addRow("%s 7 0", name) << average << 7 << 0 << true;
        QTest::addRow("%s 300 150 available", name) << average << 300 << 150 << false;
        // The limit itself still belongs to the row order; limit + 1 in the next row is the
        // shortest interval expected to be exact.
        QTest::addRow("%s at the limit, available", name) << average << limit << 0 << false;
        QTest::addRow("%s past the limit", name) << average << limit + 1 << 0 << true;
        // The window reaches limit rows ahead and about one and a half limits back, so it is cut
        // at both ends of the data in turn.
        QTest::addRow("%s 2.5 limits, centred, available", name)
            << average << limit * 5 / 2 << limit << false;
    }
}

void TstTransformMoving::sumsToTheLastBit()
{
    QFETCH(bool, average);
    QFETCH(int, interval);
    QFETCH(int, offset);
    QFETCH(bool, setEmpty);
    // Enough rows for full windows as well as cut ones. Interval 7 with offset 0 has 64 rows, of
    // which rows 6 to 63 have a full window.
    const QVector<double> values = mixedMagnitudes(2 * interval + 50);
    // The interval as set decides, not the numbers actually found: a window cut short at the edge
    // or thinned by gaps is still expected to be exact when the interval is past the limit.
    const bool exact = interval > TransformMoving::RowOrderSumLimit;
    const QVector<double> results =
        TransformMoving::windows(values, average ? TransformMoving::Average : TransformMoving::Sum,
                                 interval, offset, setEmpty);
    const QVector<double> expected =
        referenceSums(values, average, interval, offset, setEmpty, exact);
    QCOMPARE(results.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        const bool same = std::isnan(expected.at(r)) ? std::isnan(results.at(r))
                                                     : results.at(r) == expected.at(r);
        // 17 significant digits tell any two different doubles apart, so a difference in the last
        // bit shows in the message.
        QVERIFY2(same, qPrintable(QStringLiteral("row %1: %2 against %3")
                                      .arg(r)
                                      .arg(results.at(r), 0, 'g', 17)
                                      .arg(expected.at(r), 0, 'g', 17)));
    }
}

void TstTransformMoving::edges_data()
{
    QTest::addColumn<int>("calculation");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("setEmpty");
    QTest::addColumn<QString>("expected"); // results joined by ",", "-" for empty

    QTest::newRow("median of 1 4 2 8")
        << int(TransformMoving::Median) << 4 << 0 << true << "-,-,-,3";
    QTest::newRow("range of 1 4 2 8") << int(TransformMoving::Range) << 4 << 0 << true << "-,-,-,7";
    // Row 0 has no previous row and stays empty although partial windows are accepted.
    QTest::newRow("previous row") << int(TransformMoving::Sum) << 1 << -1 << false << "-,1,4,2";
    QTest::newRow("all past the end")
        << int(TransformMoving::Average) << 3 << 20 << false << "-,-,-,-";
    // Even the last row's window ends at 3 - 999999, far before row 0.
    QTest::newRow("widest window before the start")
        << int(TransformMoving::Maximum) << 999999 << -999999 << false << "-,-,-,-";
    // Each window starts at its own row and is cut at the last one, so all four contain the final
    // 8.
    QTest::newRow("widest window from available")
        << int(TransformMoving::Maximum) << 999999 << 999998 << false << "8,8,8,8";
}

void TstTransformMoving::edges()
{
    QFETCH(int, calculation);
    QFETCH(int, interval);
    QFETCH(int, offset);
    QFETCH(bool, setEmpty);
    QFETCH(QString, expected);
    const QVector<double> results =
        TransformMoving::windows({1, 4, 2, 8}, calculation, interval, offset, setEmpty);
    QStringList texts;
    for (double value : results)
        texts << (std::isnan(value) ? QStringLiteral("-") : QString::number(value));
    QCOMPARE(texts.join(','), expected);
}

QTEST_GUILESS_MAIN(TstTransformMoving)
#include "tst_transformmoving.moc"
