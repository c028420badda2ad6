// The exact sum: cancellation across any span of magnitudes, rounding once to the nearest
// double with ties to even, subnormals, overflow, and terms taken back.

#include "data/exactsum.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Terms = QVector<double>;

// roundsOnce adds the terms of a row and compares the value bit for bit in effect, sign of zero
// included; the other slot covers remove().
class TstExactSum : public QObject
{
    Q_OBJECT

private slots:
    void roundsOnce_data();
    void roundsOnce();
    void removedTermsLeaveNoTrace();
};

void TstExactSum::roundsOnce_data()
{
    QTest::addColumn<Terms>("terms");
    QTest::addColumn<double>("expected");

    const double two53 = 9007199254740992.0; // 2^53: the next doubles are 2 apart
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double largest = std::numeric_limits<double>::max();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("none") << Terms{} << 0.0;
    QTest::newRow("cancelled to zero") << Terms{0.1, -0.1, 3.5, -3.5} << 0.0;
    QTest::newRow("one term") << Terms{-69.188391} << -69.188391;
    // Adding these in plain doubles gives 0, because 1e300 + 1.0 is 1e300 again.
    QTest::newRow("lost in row order") << Terms{1e300, 1.0, -1e300} << 1.0;
    QTest::newRow("far below the others") << Terms{1e308, tiny, -1e308} << tiny;
    // 2^53 + 1 lies halfway between the doubles 2^53 and 2^53 + 2, and the even significand wins.
    // In the next row 2^53 + 3 goes up to 2^53 + 4 by the same rule.
    QTest::newRow("tie to even, down") << Terms{two53, 1.0} << two53;
    QTest::newRow("tie to even, up") << Terms{two53 + 2, 1.0} << two53 + 4;
    // The extra 2^-60 lifts the exact sum just over the halfway point, so it must still count when
    // the result is rounded.
    QTest::newRow("just above the tie") << Terms{two53, 1.0, std::ldexp(1.0, -60)} << two53 + 2;
    QTest::newRow("just below the tie")
        << Terms{two53 + 2, -1.0, std::ldexp(1.0, -60)} << two53 + 2;
    QTest::newRow("negative tie") << Terms{-two53, -1.0} << -two53;
    QTest::newRow("subnormals add exactly") << Terms{tiny, tiny, tiny} << 3 * tiny;
    QTest::newRow("subnormal left of a normal") << Terms{std::numeric_limits<double>::min(), -tiny}
                                                << std::numeric_limits<double>::min() - tiny;
    // 4294967295 is 2^32 - 1, with its 32 low bits set, so adding 1 carries through them all.
    QTest::newRow("carry across limbs") << Terms{4294967295.0, 1.0, -4294967296.0} << 0.0;
    QTest::newRow("overflows") << Terms{largest, largest} << infinity;
    // The running sum passes the largest double but may not stick at infinity, since the third
    // term brings it back.
    QTest::newRow("back from past the largest") << Terms{largest, largest, -largest} << largest;
    QTest::newRow("infinity") << Terms{1.0, -infinity} << -infinity;
}

void TstExactSum::roundsOnce()
{
    QFETCH(Terms, terms);
    QFETCH(double, expected);
    ExactSum sum;
    for (double term : terms)
        sum.add(term);
    const double value = sum.value();
    // QCOMPARE on doubles allows a small tolerance, so == is used. The sign is checked separately
    // because 0.0 == -0.0 holds.
    QVERIFY2(value == expected && std::signbit(value) == std::signbit(expected),
             qPrintable(
                 QStringLiteral("%1 against %2").arg(value, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TstExactSum::removedTermsLeaveNoTrace()
{
    // Terms of every magnitude come and go; the sum of those still held is exact throughout
    // (here: whole numbers, so that the expected sum is plain arithmetic).
    ExactSum sum;
    const double infinity = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 1000; ++i) {
        // The exponent falls from 900 to -1098, so big runs from 2^900 down past the subnormals to
        // zero.
        const double big = std::ldexp(1.0 + i, 900 - 2 * i);
        sum.add(big);
        sum.add(i);
        sum.remove(big);
        // After step i the terms 0 to i are still held: for i = 3 that is 3 * 4 / 2 = 6.
        QCOMPARE(sum.value(), i * (i + 1) / 2.0);
    }
    QCOMPARE(sum.value(), 499500.0);
    sum.add(infinity);
    QCOMPARE(sum.value(), infinity);
    sum.add(-infinity);
    // Opposite infinities give NaN, yet taking both out must bring back the finite 499500 held
    // beside them, which no arithmetic on a NaN could do.
    QVERIFY(std::isnan(sum.value()));
    sum.remove(infinity);
    sum.remove(-infinity);
    sum.remove(499500.0);
    QCOMPARE(sum.value(), 0.0);
}

QTEST_GUILESS_MAIN(TstExactSum)
#include "tst_exactsum.moc"
