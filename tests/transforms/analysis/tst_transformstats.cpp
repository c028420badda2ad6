/*
 * Checks the statistics transform, mostly through statisticText(), which takes the number of a
 * calculation and a list of doubles and returns the text to show. The data rows pin the formula
 * behind each calculation, its rounding to text and the cases that give N/A. One further test runs
 * execute() on a small column to see that a currency text is read as a number and that the result
 * is added below the source rows.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformstats.h"

#include <QLocale>
#include <QtTest>

class TstTransformStats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statisticText_data();
    void statisticText();
    void statesAndCurrency();
};

void TstTransformStats::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformStats::statisticText_data()
{
    // The percentile is set for each row but matters only to the two percentile calculations;
    // elsewhere 90 just fills the column.
    QTest::addColumn<QString>("calculation");
    QTest::addColumn<int>("percentile");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("expected");
    const QList<double> oneToTen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Nothing adds up to 0, whereas the minimum of nothing has no answer and gives N/A.
    QTest::newRow("sum of nothing") << "Sum" << 90 << QList<double>{} << "0";
    QTest::newRow("sum") << "Sum" << 90 << QList<double>{2.5, 0.25} << "2.75";
    QTest::newRow("minimum empty") << "Minimum" << 90 << QList<double>{} << "N/A";
    QTest::newRow("maximum") << "Maximum" << 90 << QList<double>{-3, 7, 2} << "7";
    // Results carry at most 15 significant digits, with trailing zeros dropped. The root of 2
    // below would end in ...7310 and so shows as 1.4142135623731.
    QTest::newRow("average third")
        << "Average" << 90 << QList<double>{1, 0, 0} << "0.333333333333333";
    QTest::newRow("median even") << "Median" << 90 << QList<double>{4, 1, 3, 2} << "2.5";
    QTest::newRow("mode ties") << "Mode" << 90 << QList<double>{1, 2, 2, 3, 3} << "2,3";
    // If each value occurs once, all of them are modes.
    QTest::newRow("mode all") << "Mode" << 90 << QList<double>{3, 1, 2} << "1,2,3";
    // The divisor is n - 1, so one value has no deviation: N/A here, where the pivot's summary
    // gives 0.
    QTest::newRow("deviation one") << "Standard deviation" << 90 << QList<double>{5} << "N/A";
    QTest::newRow("deviation") << "Standard deviation" << 90 << QList<double>{2, 4}
                               << "1.4142135623731";
    QTest::newRow("variance") << "Variance" << 90 << QList<double>{2, 4} << "2";
    // Quartiles are medians of the two halves, with the middle value of an odd count in neither:
    // 1, 2 gives 1.5 and 4, 5 gives 4.5.
    QTest::newRow("q1 odd") << "Q1" << 90 << QList<double>{1, 2, 3, 4, 5} << "1.5";
    QTest::newRow("q3 odd") << "Q3" << 90 << QList<double>{1, 2, 3, 4, 5} << "4.5";
    QTest::newRow("q3 even") << "Q3" << 90 << QList<double>{1, 2, 3, 4} << "3.5";
    QTest::newRow("iqr") << "IQR" << 90 << QList<double>{1, 2, 3, 4} << "2";
    QTest::newRow("skew flat") << "Skew" << 90 << QList<double>{3, 3, 3} << "N/A";
    // This is three times mean less median, over the sample deviation: 3 * (3 - 2) / root of 7 =
    // 1.1339. Equal values have deviation 0, hence the N/A above.
    QTest::newRow("skew") << "Skew" << 90 << QList<double>{1, 2, 6} << "1.13389341902768";
    // Inclusive interpolates at 0.9 * (10 - 1) = 8.1 steps past the first value, giving 9.1;
    // exclusive takes position 0.9 * (10 + 1) = 9.9.
    QTest::newRow("inclusive 90") << "Percentile (inclusive)" << 90 << oneToTen << "9.1";
    QTest::newRow("exclusive 90") << "Percentile (exclusive)" << 90 << oneToTen << "9.9";
    // Position 0.9 * (3 + 1) = 3.6 lies past the third and last value, so there is nothing to
    // interpolate.
    QTest::newRow("exclusive out of range")
        << "Percentile (exclusive)" << 90 << QList<double>{1, 2, 3} << "N/A";
    QTest::newRow("inclusive 1") << "Percentile (inclusive)" << 1 << oneToTen << "1.09";
}

void TstTransformStats::statisticText()
{
    QFETCH(QString, calculation);
    QFETCH(int, percentile);
    QFETCH(QList<double>, values);
    QFETCH(QString, expected);
    StubItem node(makeDataset({{"1"}}, {"a"}));
    TransformStats transform;
    transform.createParameters({&node}, false);
    Parameter *option = transform.parameter("Calculation");
    // The calculation is chosen by its label and handed on as selectionIndex(), so the test does
    // not depend on the order of the choices.
    option->setValue(calculation);
    transform.parameter("Percentile")->setValue(percentile);
    QCOMPARE(transform.statisticText(option->selectionIndex(), values), expected);
}

void TstTransformStats::statesAndCurrency()
{
    StubItem node(makeDataset({{"$1,200"}, {"x"}}, {"a"}));
    TransformStats transform;
    transform.createParameters({&node}, false);
    // value(0) gives a default column number if the list is empty, so a missing selection fails
    // the comparison instead of reading past the end.
    QCOMPARE(transform.parameter("Columns")->columnNumbers().value(0).value(), 1);
    QCOMPARE(transform.parameterStates(),
             (QList<QPair<QString, bool>>{{QStringLiteral("Percentile"), false}}));
    transform.parameter("Calculation")->setValue(QStringLiteral("Percentile (exclusive)"));
    QVERIFY(transform.parameterStates().first().second);
    transform.parameter("Calculation")->setValue(QStringLiteral("Sum"));
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // "x" is no number and is left out of the sum; the source cells stay as they were written.
    QCOMPARE(columnOf(result, 0), (QStringList{"$1,200", "x", "1200"}));
}

QTEST_GUILESS_MAIN(TstTransformStats)
#include "tst_transformstats.moc"
