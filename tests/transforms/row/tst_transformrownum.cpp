// Row numbers past 32 bits and an "Every" below 1 set by code.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "transform/parameter.h"
#include "transforms/row/transformrownum.h"

#include <QtTest>

// Tests the numbering in two ways: rowNumber() is called directly as a static function with
// extreme values, and a full execute shows that the "Every" rule also holds when the option is set
// from code.
class TstTransformRowNum : public QObject
{
    Q_OBJECT

private slots:
    void rowNumber_data();
    void rowNumber();
    void everyBelowOneCountsAsOne();
};

void TstTransformRowNum::rowNumber_data()
{
    QTest::addColumn<qint64>("row");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("increment");
    QTest::addColumn<qint64>("every");
    QTest::addColumn<qint64>("expected");

    // Rows count from 0 and the number grows by the increment once per "every" rows: 0 + (4 / 2) *
    // 10 = 20.
    QTest::newRow("every second row")
        << qint64(4) << qint64(0) << qint64(10) << qint64(2) << qint64(20);
    // 1 + 2999999 * 1000 = 2999999001, above the signed 32-bit limit of 2147483647.
    QTest::newRow("past 32 bits") << qint64(2999999) << qint64(1) << qint64(1000) << qint64(1)
                                  << qint64(2999999001);
    // -999999999 + 2999999 * -999999 = -3000996000000, so the product must be formed in 64 bits.
    QTest::newRow("below -2^31") << qint64(2999999) << qint64(-999999999) << qint64(-999999)
                                 << qint64(1) << qint64(-3000996000000LL);
    // Taken as 1, both 0 and -3 give 1 + 5 * 1 = 6; dividing by the 0 itself would be undefined.
    QTest::newRow("every 0") << qint64(5) << qint64(1) << qint64(1) << qint64(0) << qint64(6);
    QTest::newRow("every -3") << qint64(5) << qint64(1) << qint64(1) << qint64(-3) << qint64(6);
}

void TstTransformRowNum::rowNumber()
{
    QFETCH(qint64, row);
    QFETCH(qint64, start);
    QFETCH(qint64, increment);
    QFETCH(qint64, every);
    QFETCH(qint64, expected);
    QCOMPARE(TransformRowNum::rowNumber(row, start, increment, every), expected);
}

void TstTransformRowNum::everyBelowOneCountsAsOne()
{
    StubItem input(makeDataset({{"a"}, {"b"}, {"c"}}, {"v"}));
    TransformRowNum transform;
    transform.createParameters({&input}, false);
    transform.parameter("Every")->setValue(0);
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    // The input has one column, so the numbers are in column 1.
    QCOMPARE(columnOf(result, 1), (QStringList{"1", "2", "3"}));
    QCOMPARE(transform.summary(), QStringLiteral("3 rows numbered"));
}

QTEST_GUILESS_MAIN(TstTransformRowNum)
#include "tst_transformrownum.moc"
