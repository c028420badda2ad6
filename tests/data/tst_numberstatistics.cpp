/*
 * Checks the statistics functions on lists of doubles: sums, extremes, median, quartiles,
 * percentiles, modes, deviation and skewness. Most of them report through an optional flag whether
 * a result exists and return zero or an empty list when it does not. The tests set that flag to
 * the opposite of what they expect before calling, so a function that forgets to write it is
 * caught. Further cases cover values at the ends of the range of a double and lists that contain
 * NaN.
 */
#include "data/numberstatistics.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Values = QList<double>;

// Some slots carry the name of the function they test and hide it inside the class, which is why
// those calls are written with a leading ::.
class TestNumberStatistics : public QObject
{
    Q_OBJECT

private slots:
    void emptyListFails();
    void median_data();
    void median();
    void quartiles_data();
    void quartiles();
    void percentile_data();
    void percentile();
    void modes_data();
    void modes();
    void deviation_data();
    void deviation();
    void minMaxStartValues();
    void mostFrequentKeys();
    void skewness();
    void nanDoesNotBreakSorting();
};

void TestNumberStatistics::emptyListFails()
{
    const Values empty;
    bool ok = true;
    // An empty sum is a valid zero and has no flag. The product of nothing is a failure with zero,
    // not the neutral 1.
    QCOMPARE(sumValues(empty), 0.0);
    QCOMPARE(productValue(empty, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(meanValue(empty, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(minValue(empty, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(maxValue(empty, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(medianValue(empty, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(::quartiles(empty, &ok), qMakePair(0.0, 0.0));
    QVERIFY(!ok);
    ok = true;
    QVERIFY(modeValues(empty, &ok).isEmpty());
    QVERIFY(!ok);
    // Optional flags may be omitted.
    QCOMPARE(meanValue(empty), 0.0);
    QCOMPARE(medianValue(empty), 0.0);
}

void TestNumberStatistics::median_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("expected");
    QTest::newRow("odd") << Values{5, 1, 3} << 3.0;
    // Sorted, the list is 1, 2, 3, 4, and the two middle values average to 2.5.
    QTest::newRow("even") << Values{4, 1, 3, 2} << 2.5;
    QTest::newRow("single") << Values{-7} << -7.0;
}

void TestNumberStatistics::median()
{
    QFETCH(Values, values);
    QFETCH(double, expected);
    // The copy proves that finding the median leaves the caller's list in its original order.
    const Values before = values;
    bool ok = false;
    QCOMPARE(medianValue(values, &ok), expected);
    QVERIFY(ok);
    QCOMPARE(values, before);
}

void TestNumberStatistics::quartiles_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("q1");
    QTest::addColumn<double>("q3");
    // Sorted 1 to 7, the middle value 4 belongs to neither half. The halves 1, 2, 3 and 5, 6, 7
    // have the medians 2 and 6.
    QTest::newRow("odd count excludes middle") << Values{7, 6, 5, 4, 3, 2, 1} << 2.0 << 6.0;
    QTest::newRow("even count") << Values{1, 2, 3, 4} << 1.5 << 3.5;
    // Leaving out the middle of a single value would empty both halves, so the value itself serves
    // as both quartiles.
    QTest::newRow("single") << Values{9} << 9.0 << 9.0;
    QTest::newRow("two") << Values{1, 5} << 1.0 << 5.0;
}

void TestNumberStatistics::quartiles()
{
    QFETCH(Values, values);
    QFETCH(double, q1);
    QFETCH(double, q3);
    bool ok = false;
    QCOMPARE(::quartiles(values, &ok), qMakePair(q1, q3));
    QVERIFY(ok);
}

void TestNumberStatistics::percentile_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    const Values five{5, 4, 3, 2, 1};
    // Counting positions from zero, the inclusive form takes 0.25 * (5 - 1) = 1, the second
    // smallest value, which is 2.
    QTest::newRow("25 inclusive") << five << 25 << true << true << 2.0;
    // Counting from one, the exclusive form takes 0.25 * (5 + 1) = 1.5, halfway between 1 and 2.
    QTest::newRow("25 exclusive") << five << 25 << false << true << 1.5;
    // The exclusive position 0.01 * 6 = 0.06 lies before the first value, and 0.99 * 6 = 5.94 lies
    // after the fifth, so neither has a result.
    QTest::newRow("1 exclusive too low") << five << 1 << false << false << 0.0;
    QTest::newRow("99 exclusive too high") << five << 99 << false << false << 0.0;
    QTest::newRow("100 inclusive") << five << 100 << true << true << 5.0;
    QTest::newRow("0 inclusive") << five << 0 << true << true << 1.0;
    // Position 0.3 * (2 - 1) = 0.3 lies between the two values: 10 + 0.3 * 10 = 13.
    QTest::newRow("interpolated") << Values{10, 20} << 30 << true << true << 13.0;
    // A percentage outside 0 to 100 has to be refused and must not become a position outside the
    // list.
    QTest::newRow("wild percent") << five << 2000000000 << true << false << 0.0;
    QTest::newRow("negative percent") << five << -5 << true << false << 0.0;
    QTest::newRow("empty") << Values{} << 50 << true << false << 0.0;
}

void TestNumberStatistics::percentile()
{
    QFETCH(Values, values);
    QFETCH(int, percent);
    QFETCH(bool, inclusive);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    bool actualOk = !ok;
    QCOMPARE(percentileValue(values, percent, inclusive, &actualOk), expected);
    QCOMPARE(actualOk, ok);
}

void TestNumberStatistics::modes_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Values>("expected");
    // Modes come back in ascending order whatever the order of the input. When each value occurs
    // once, all of them are modes.
    QTest::newRow("two modes") << Values{3, 2, 1, 2, 3} << Values{2, 3};
    QTest::newRow("single") << Values{7} << Values{7};
    QTest::newRow("all once") << Values{3, 1, 2} << Values{1, 2, 3};
    QTest::newRow("one mode") << Values{1, 1, 2, 3} << Values{1};
}

void TestNumberStatistics::modes()
{
    QFETCH(Values, values);
    QFETCH(Values, expected);
    bool ok = false;
    QCOMPARE(modeValues(values, &ok), expected);
    QVERIFY(ok);
}

void TestNumberStatistics::deviation_data()
{
    // Kind 1 is the population deviation, dividing by n, and kind 0 the sample deviation, dividing
    // by n - 1. Other kinds fail.
    QTest::addColumn<int>("kind");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    // The mean is 5 and the squared differences add up to 32, so the population gives the root of
    // 32 / 8, which is 2, and the sample the root of 32 / 7.
    const Values eight{2, 4, 4, 4, 5, 5, 7, 9};
    QTest::newRow("population") << 1 << eight << true << 2.0;
    QTest::newRow("sample") << 0 << eight << true << std::sqrt(32.0 / 7);
    QTest::newRow("population of one") << 1 << Values{3} << true << 0.0;
    // A sample of one would divide by zero, while a population of one has a deviation of zero.
    QTest::newRow("sample of one") << 0 << Values{3} << false << 0.0;
    QTest::newRow("unknown kind") << 2 << eight << false << 0.0;
    // Squares past the range of a double (and below it) neither overflow nor vanish.
    QTest::newRow("sample of huge values")
        << 0 << Values{1e200, 3e200} << true << std::sqrt(2.0) * 1e200;
    QTest::newRow("sample of tiny values")
        << 0 << Values{1e-200, 3e-200} << true << std::sqrt(2.0) * 1e-200;
    QTest::newRow("population at the ends of the range")
        << 1 << Values{1.7e308, -1.7e308} << true << 1.7e308;
}

void TestNumberStatistics::deviation()
{
    QFETCH(int, kind);
    QFETCH(Values, values);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    bool actualOk = !ok;
    // QCOMPARE compares doubles with a relative tolerance, so rounding in the last digits does not
    // matter, but an expected zero has to be met exactly.
    QCOMPARE(standardDeviation(kind, values, &actualOk), expected);
    QCOMPARE(actualOk, ok);
}

void TestNumberStatistics::minMaxStartValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    bool ok = false;
    QCOMPARE(minValue({3, -2, 8}, &ok), -2.0);
    QVERIFY(ok);
    QCOMPARE(maxValue({3, -2, 8}, &ok), 8.0);
    // The minimum of a list holding only negative infinity is that infinity, unlike the maximum
    // below.
    QCOMPARE(minValue({-inf}, &ok), -inf);
    // The maximum starts at the lowest finite double, which -infinity never exceeds.
    QCOMPARE(maxValue({-inf}, &ok), -std::numeric_limits<double>::max());
    QCOMPARE(productValue({2, 3, 4}, &ok), 24.0);
    QVERIFY(ok);
}

void TestNumberStatistics::mostFrequentKeys()
{
    // Keys that share the highest count are all returned, in alphabetical order. A highest count
    // of zero still yields its key.
    QCOMPARE(::mostFrequentKeys({{"b", 2}, {"a", 2}, {"c", 1}}), QStringList({"a", "b"}));
    QCOMPARE(::mostFrequentKeys({{"x", 0}}), QStringList({"x"}));
    QVERIFY(::mostFrequentKeys({}).isEmpty());
}

void TestNumberStatistics::skewness()
{
    bool ok = false;
    // Three times the mean minus the median, divided by the deviation: 3 * (5 - 4) / 2 = 1.5. A
    // deviation of zero has no result.
    QCOMPARE(pearsonSkewness(5, 4, 2, &ok), 1.5);
    QVERIFY(ok);
    QCOMPARE(pearsonSkewness(5, 4, 0, &ok), 0.0);
    QVERIFY(!ok);
    // A NaN deviation does not count as zero, so the flag stays true. The result itself is not
    // compared.
    pearsonSkewness(5, 4, std::nan(""), &ok);
    QVERIFY(ok);
}

void TestNumberStatistics::nanDoesNotBreakSorting()
{
    // Computed lists may hold NaN; sorting must stay well defined and keep the numbers.
    Values values;
    // Every third value from index 0 on is NaN, 67 of 200. NaN compares false with everything,
    // which breaks the ordering std::sort relies on unless the comparison treats it specially.
    for (int i = 0; i < 200; ++i)
        values << ((i % 3 == 0) ? std::nan("") : double(200 - i));
    bool ok = false;
    const double median = medianValue(values, &ok);
    QVERIFY(ok);
    Q_UNUSED(median);
    const QPair<double, double> q = ::quartiles(values, &ok);
    QVERIFY(ok);
    // With the NaN sorted behind the 133 numbers, the lower half of 100 values holds numbers only.
    // Sorted to the front, they would fill the places around the lower quartile.
    QVERIFY(!std::isnan(q.first));
}

QTEST_GUILESS_MAIN(TestNumberStatistics)
#include "tst_numberstatistics.moc"
