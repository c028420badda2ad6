// Outliers: what the golden folders cannot show (option states, a source without a header,
// the threshold boundary, currency, replacing by the same text, progress on larger data).

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/other/transformoutliers.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// QtTest runs the private slots in declaration order after initTestCase and feeds each slot from
// its "_data" partner, where there is one. Four of the tests execute a real TransformOutliers on a
// stub source and compare cells, summary and sometimes warnings as exact text, so a changed
// wording in the transform fails here too.
class TstTransformOutliers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionStates_data();
    void optionStates();
    void cases_data();
    void cases();
    void scoresGiveAHeader();
    void deviationOfHugeValues();
    void progressOnLargeData();
};

namespace
{

// Runs Outliers on one column of values with the given option values (by name).
Dataset runOn(TransformOutliers &transform, const Dataset &data,
              const QList<QPair<QString, QVariant>> &options, bool *failed = nullptr)
{
    // The parameters are created with the source attached, because the "Column" choices read on
    // the next lines come from its columns. The options follow in list order.
    StubItem input(data);
    transform.createParameters({&input}, false);
    transform.parameter("Column")->setValue(transform.parameter("Column")->columnRefVariantAt(1));
    for (const auto &option : options)
        transform.parameter(option.first)->setValue(option.second);
    // Starts as true, so a run that never clears the flag counts as failed.
    bool fail = true;
    const Dataset result = transform.execute({&input}, fail);
    if (failed)
        *failed = fail;
    return result;
}

} // namespace

void TstTransformOutliers::initTestCase()
{
    // Pins the default locale, so that reading and printing numbers does not depend on the
    // regional settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformOutliers::optionStates_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("newValue");
    QTest::addColumn<bool>("nonNumeric");
    QTest::newRow("cap") << "Change to threshold" << false << false;
    QTest::newRow("remove") << "Remove outlier rows" << false << true;
    QTest::newRow("keep") << "Keep outlier rows" << false << true;
    QTest::newRow("set") << "Set value" << true << true;
}

void TstTransformOutliers::optionStates()
{
    QFETCH(QString, action);
    QFETCH(bool, newValue);
    QFETCH(bool, nonNumeric);
    TransformOutliers transform;
    // No source is needed here: the states asked for depend on the chosen action alone.
    transform.createParameters({}, false);
    transform.parameter("Action")->setValue(action);
    const QList<QPair<QString, bool>> expected = {{"New_Value", newValue},
                                                  {"Non_Numeric", nonNumeric}};
    // The whole list is compared, so the order counts, and a further option that gains a state
    // must be added to the expected list.
    QCOMPARE(transform.parameterStates(), expected);
}

void TstTransformOutliers::cases_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("summary");

    // Q1 2, Q3 4, IQR 2: 7 scores exactly 1.5 and is no outlier; 8 scores 2.
    QTest::newRow("score equal to threshold")
        << QStringList{"1", "2", "2", "3", "4", "4", "7"} << "Set value"
        << "X" << QStringList{"1", "2", "2", "3", "4", "4", "7"} << "No changes";
    // The numbers 1 to 7 and 12 have Q1 2.5, Q3 6.5 and IQR 4, which puts the upper fence at 12.5,
    // and 12 stays inside. Were "$12" taken as text, the summary would count it as non-numeric, as
    // the next case does for X.
    QTest::newRow("currency is a number")
        << QStringList{"1", "2", "3", "$12", "4", "5", "6", "7"} << "Set value"
        << "X" << QStringList{"1", "2", "3", "$12", "4", "5", "6", "7"} << "No changes";
    // 100 lies beyond the fence of 12.5 and is replaced by "100", which leaves the cell as it was
    // and so is not counted as a change. X takes no part in the quartiles and keeps its text.
    QTest::newRow("same text not counted")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "X", "100"} << "Set value"
        << "100" << QStringList{"1", "2", "3", "4", "5", "6", "7", "X", "100"} << "1 non-numeric";
    QTest::newRow("set value") << QStringList{"1", "2", "3", "4", "5", "6", "7", "100"}
                               << "Set value"
                               << "big" << QStringList{"1", "2", "3", "4", "5", "6", "7", "big"}
                               << "1 changed";
    // The quartiles are the medians of the lower and upper half: 1.5 and 5.5, so IQR 4. The lower
    // fence is 1.5 - 1.5 * 4 = -4.5, and that value replaces -100.
    QTest::newRow("low outlier capped")
        << QStringList{"-100", "1", "2", "3", "4", "5", "6", "7"} << "Change to threshold"
        << "" << QStringList{"-4.5", "1", "2", "3", "4", "5", "6", "7"} << "1 changed";
    // Two numbers are not enough to judge outliers, so even the removing action keeps both rows.
    QTest::newRow("too few numbers") << QStringList{"1", "1000"} << "Remove outlier rows"
                                     << "" << QStringList{"1", "1000"} << "No changes";
}

void TstTransformOutliers::cases()
{
    QFETCH(QStringList, values);
    QFETCH(QString, action);
    QFETCH(QString, newValue);
    QFETCH(QStringList, expected);
    QFETCH(QString, summary);
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    TransformOutliers transform;
    bool failed = true;
    const Dataset result = runOn(transform, makeDataset(rows, {"v"}),
                                 {{"Action", action}, {"New_Value", newValue}}, &failed);
    // Checked before the cells, since the result of a failed run says nothing about the replacing.
    QVERIFY(!failed);
    QCOMPARE(columnOf(result, 0), expected);
    QCOMPARE(transform.summary(), summary);
}

// Values past 1e154 have a finite standard deviation and fences: the one far value is found.
void TstTransformOutliers::deviationOfHugeValues()
{
    QList<QStringList> rows;
    // The number of rows matters: with the sample deviation, a single far value among n scores at
    // most (n - 1) / sqrt(n). That is 11 / sqrt(12), about 3.18, for these twelve rows but only
    // 2.85 for ten, which would miss the threshold of 3.
    for (int i = 0; i < 11; ++i)
        rows << QStringList{QStringLiteral("1e200")};
    rows << QStringList{QStringLiteral("1e202")};
    TransformOutliers transform;
    bool failed = true;
    const Dataset result = runOn(transform, makeDataset(rows, {"v"}),
                                 {{"Score_By", QStringLiteral("Standard Deviation")},
                                  {"Threshold", 3.0},
                                  {"Action", QStringLiteral("Set value")},
                                  {"New_Value", QStringLiteral("far")}},
                                 &failed);
    QVERIFY(!failed);
    QCOMPARE(columnOf(result, 0).last(), QStringLiteral("far"));
    // The other cells must keep their text exactly, not come back as a reprinted number.
    QCOMPARE(columnOf(result, 0).count(QStringLiteral("1e200")), 11);
    QCOMPARE(transform.summary(), QStringLiteral("1 changed"));
    QVERIFY2(transform.warnings().isEmpty(), qPrintable(transform.warnings().join('|')));
}

void TstTransformOutliers::scoresGiveAHeader()
{
    TransformOutliers transform;
    const Dataset result =
        runOn(transform, makeDataset({{"1", "a"}, {"9", "b"}}), {{"Add_Scores", true}});
    // The source has no header, but the added column needs a name, so the result gets a header
    // over all three columns.
    QVERIFY(result.hasHeader());
    QCOMPARE(result.headerNames().last(), QStringLiteral("Score"));
    QCOMPARE(result.headerNames().size(), 3);
    // With only two numbers there is nothing to score: the column is still added, its cells stay
    // empty and a warning gives the reason.
    QCOMPARE(columnOf(result, 2), QStringList({"", ""}));
    QCOMPARE(transform.summary(), QStringLiteral("1 col added"));
    QCOMPARE(transform.warnings(),
             QStringList{"Insufficient numeric values to calculate outliers"});
}

void TstTransformOutliers::progressOnLargeData()
{
    QList<QStringList> rows;
    // The values 0 to 99 repeat 50 times, so the quartiles lie near 25 and 75 and the upper fence
    // near 150. Only the last row, 100000, is beyond it.
    for (int i = 0; i < 5000; ++i)
        rows << QStringList{QString::number(i % 100)};
    rows << QStringList{"100000"};
    TransformOutliers transform;
    StubItem input(makeDataset(rows, {"v"}));
    transform.createParameters({&input}, false);
    transform.parameter("Action")->setValue(QStringLiteral("Remove outlier rows"));
    // The spy has to be connected before execute, as it records only signals sent after its
    // creation.
    QSignalSpy spy(&transform, &Transform::processed);
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QCOMPARE(result.rowCount(), 5000);
    QCOMPARE(transform.summary(), QStringLiteral("1 row removed"));
    QVERIFY(spy.size() >= 15);
}

// Runs on a core application without a GUI. The moc include below it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstTransformOutliers)
#include "tst_transformoutliers.moc"
