/*
 * Checks the binning transform at two levels. The label tests call its static functions with one
 * value at a time and compare the text of the bin. The others run a whole item: a stub input gets
 * the rows, createParameters builds the options from it, the options are set by name, and execute
 * returns the result, whose rows, warnings and drill-down links are compared. Slots with a
 * matching _data slot run once for each row of data named there. The failed flag is preset to the
 * opposite of the outcome expected, so a run that never writes it does not pass.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformbin.h"

#include <QLocale>
#include <QtTest>

#include <limits>

class TstTransformBin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void integerBinLabel_data();
    void integerBinLabel();
    void realBinLabel_data();
    void realBinLabel();
    void sizeBelowMinimumFails_data();
    void sizeBelowMinimumFails();
    void drilldownLinksRows();
    void integersIn64Bits_data();
    void integersIn64Bits();
};

void TstTransformBin::initTestCase()
{
    // Number texts depend on the default locale, so it is fixed to US English; otherwise results
    // could differ with the settings of the machine. Qt Test calls this slot once, before the test
    // functions.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformBin::integerBinLabel_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3") << qint64(3) << qint64(10) << "-"
                       << "0-9";
    // 17 is in bin 1, since 17 / 10 rounds down to 1. The bin starts at 1 * 10 = 10 and the label
    // includes its last integer, 10 + 10 - 1 = 19.
    QTest::newRow("17") << qint64(17) << qint64(10) << "-"
                        << "10-19";
    QTest::newRow("42") << qint64(42) << qint64(10) << "-"
                        << "40-49";
    // -1 / 10 has to round down to bin -1, from -10 to -1. Integer division in C++ rounds toward
    // zero and would put -1 in the bin 0-9 together with 3.
    QTest::newRow("negative floors") << qint64(-1) << qint64(10) << "-"
                                     << "-10--1";
    // A bin of size one starts and ends at 5, so the label is the single number without a
    // delimiter.
    QTest::newRow("size one") << qint64(5) << qint64(1) << "-"
                              << "5";
    // With nothing between them the two ends, 10 and 19, run together.
    QTest::newRow("empty delimiter") << qint64(12) << qint64(10) << ""
                                     << "1019";
    // 2147483647 / 214748364 rounds down to 10, so the bin starts at 2147483640 and ends at
    // 2147483640 + 214748363 = 2362232003. That end is past the largest 32-bit integer, so the sum
    // needs 64 bits.
    QTest::newRow("int maximum") << qint64(2147483647) << qint64(214748364) << "-"
                                 << "2147483640-2362232003";
    // Rounding down gives bin -11, and -11 * 214748364 = -2362232004 is below the 32-bit range
    // although the value itself is still inside it.
    QTest::newRow("int minimum") << qint64(-2147483648LL) << qint64(214748364) << "-"
                                 << "-2362232004--2147483641";
    QTest::newRow("past 32 bits") << qint64(3000000000LL) << qint64(10) << "-"
                                  << "3000000000-3000000009";
    // The bins at the ends of the 64-bit range end there.
    QTest::newRow("64-bit maximum") << std::numeric_limits<qint64>::max() << qint64(10) << "-"
                                    << "9223372036854775800-9223372036854775807";
    // A full bin of ten would start at -9223372036854775810, which 64 bits cannot hold, so the
    // label starts at the minimum itself and covers eight integers.
    QTest::newRow("64-bit minimum") << std::numeric_limits<qint64>::min() << qint64(10) << "-"
                                    << "-9223372036854775808--9223372036854775801";
}

void TstTransformBin::integerBinLabel()
{
    QFETCH(qint64, value);
    QFETCH(qint64, size);
    QFETCH(QString, delimiter);
    QFETCH(QString, expected);
    qint64 regular = 0;
    QCOMPARE(TransformBin::integerBinLabel(value, 0, size, false, 0, false, 0, delimiter, nullptr,
                                           nullptr, nullptr, nullptr, &regular),
             expected);
    // The counter goes in as 0 and must be 1 after the one call: a value in an ordinary bin is
    // counted through this last pointer, while the four other pointers are null.
    QCOMPARE(regular, qint64(1));
}

void TstTransformBin::realBinLabel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("useUpper");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half") << 0.7 << 0.5 << false << 6 << "0.5-<1";
    QTest::newRow("negative") << -0.2 << 1.0 << false << 6 << "-1-<0";
    // 1.1 belongs to the bin from 1 to 2, but with the upper limit of 1.2 in use the bin ends at
    // the limit.
    QTest::newRow("capped at upper") << 1.1 << 1.0 << true << 6 << "1-<1.2";
    // The capped bin excludes its end, so a value equal to the limit goes to the open bin above
    // it. 0x2265 is the greater-or-equal sign.
    QTest::newRow("upper bin") << 1.2 << 1.0 << true << 6 << QString(QChar(0x2265)) + "1.2";
    // The bin runs from 1000000 to 1000001. Both ends need seven significant digits, so with six
    // they read the same; the next row has seven and keeps them apart.
    QTest::newRow("large reads alike") << 1000000.5 << 1.0 << false << 6 << "1e+06-<1e+06";
    QTest::newRow("large with digits") << 1000000.5 << 1.0 << false << 7 << "1000000-<1000001";
}

void TstTransformBin::realBinLabel()
{
    QFETCH(double, value);
    QFETCH(double, size);
    QFETCH(bool, useUpper);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    QCOMPARE(TransformBin::realBinLabel(value, 0.0, size, false, 0.0, useUpper, 1.2, "-", nullptr,
                                        nullptr, nullptr, nullptr, nullptr, precision),
             expected);
}

void TstTransformBin::sizeBelowMinimumFails_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("integer zero") << "Integer"
                                  << "Bin_Size_Int" << QVariant(0)
                                  << "Bin size 0 is below its minimum of 1";
    QTest::newRow("real negative")
        << "Real"
        << "Bin_Size_Real" << QVariant(-2.5) << "Bin size -2.5 is below its minimum of 0.01";
}

// A size set by code below its minimum would divide by zero: the item fails instead.
void TstTransformBin::sizeBelowMinimumFails()
{
    QFETCH(QString, type);
    QFETCH(QString, option);
    QFETCH(QVariant, size);
    QFETCH(QString, message);
    StubItem node(makeDataset({{"1"}, {"2"}}, {"v"}));
    TransformBin transform;
    transform.createParameters({&node}, false);
    transform.parameter("Type")->setValue(type);
    transform.parameter(option)->setValue(size);
    bool failed = false;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(failed);
    QCOMPARE(transform.warnings(), QStringList{message});
    QCOMPARE(result.rowCount(), 0);
    // A failed run still returns its column names, just no rows.
    QCOMPARE(result.columnNames(), (QStringList{"v", "Count v"}));
}

void TstTransformBin::drilldownLinksRows()
{
    StubItem node(makeDataset({{"3"}, {"x"}, {"13"}, {"5"}}, {"v"}));
    TransformBin transform;
    transform.createParameters({&node}, false);
    transform.parameter("Type")->setValue(QStringLiteral("Integer"));
    transform.parameter("Drilldown")->setValue(true);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // 3 and 5 share the first bin and 13 is alone in the second; x is no integer and is counted in
    // neither. The links below hold zero-based input rows, so row 1, the x, appears in none of
    // them.
    QCOMPARE(rowTexts(result), (QStringList{"0-9|2", "10-19|1"}));
    QCOMPARE(result.drilldownRows(RowIndex(0), ColumnIndex(-1)),
             (QList<RowIndex>{RowIndex(0), RowIndex(3)}));
    QCOMPARE(result.drilldownRows(RowIndex(1), ColumnIndex(-1)), (QList<RowIndex>{RowIndex(2)}));
}

// Integer bins read their values in 64 bits: past 32 bits a value is binned as any other, past
// 64 bits it is no integer (a warning, as for "x"), and neighbouring values past 2^53 keep bins
// of their own.
void TstTransformBin::integersIn64Bits_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("bins");
    QTest::addColumn<QStringList>("warnings");
    // A leading plus sign is accepted as part of the number.
    QTest::newRow("past 32 bits") << QStringList{"3000000000", "3000000005", "+3000000012"} << 10
                                  << QStringList{"3000000000-3000000009|2",
                                                 "3000000010-3000000019|1"}
                                  << QStringList();
    // -2147483649 is one below the 32-bit minimum. At this size it rounds down to bin -3, which
    // starts at -3000000000, the other value.
    QTest::newRow("negative past 32 bits")
        << QStringList{"-3000000000", "-2147483649"} << 1000000000
        << QStringList{"-3000000000--2000000001|2"} << QStringList();
    // The third value does not fit in 64 bits. It is left out with a warning that counts rows from
    // 1, and the run still succeeds.
    QTest::newRow("top of 64 bits")
        << QStringList{"9223372036854775807", "9223372036854775800", "99999999999999999999"} << 10
        << QStringList{"9223372036854775800-9223372036854775807|2"}
        << QStringList{"'99999999999999999999' is not a integer value in row 3"};
    QTest::newRow("bottom of 64 bits")
        << QStringList{"-9223372036854775808", "-9223372036854775801", "-9223372036854775809"} << 10
        << QStringList{"-9223372036854775808--9223372036854775801|2"}
        << QStringList{"'-9223372036854775809' is not a integer value in row 3"};
    // 2^53 is 9007199254740992, and a double cannot hold the odd number after it: read as doubles,
    // the three values would share one bin. The bins also come out in ascending order, although
    // the larger value is first in the input.
    QTest::newRow("neighbours past 2^53")
        << QStringList{"9007199254740993", "9007199254740992", "9007199254740993"} << 1
        << QStringList{"9007199254740992|1", "9007199254740993|2"} << QStringList();
}

void TstTransformBin::integersIn64Bits()
{
    QFETCH(QStringList, values);
    QFETCH(int, size);
    QFETCH(QStringList, bins);
    QFETCH(QStringList, warnings);
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    StubItem node(makeDataset(rows, {"v"}));
    TransformBin transform;
    transform.createParameters({&node}, false);
    transform.parameter("Type")->setValue(QStringLiteral("Integer"));
    transform.parameter("Bin_Size_Int")->setValue(size);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), bins);
    QCOMPARE(transform.warnings(), warnings);
}

QTEST_GUILESS_MAIN(TstTransformBin)
#include "tst_transformbin.moc"
