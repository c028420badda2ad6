/*
 * Checks TransformSequence, which fills the gaps in a column of integers or dates by adding rows.
 * The tests cover which options are enabled, what the added rows contain, stopping in the middle
 * of a huge span, and values at the edges of 64 bits. Each builds a small dataset, sets options by
 * name, executes, and compares the rows as texts with the cells joined by "|". Stopping works
 * through the global flag stopRequested, which is outside the transform, so shared state is reset
 * after each test.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/row/transformsequence.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

class TstTransformSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statesFollowKindAndBounds();
    void stopActsInsideTheWalk();
    void addedRows_data();
    void addedRows();
    void integersIn64Bits_data();
    void integersIn64Bits();
};

void TstTransformSequence::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Qt Test calls this after each test function and each table row. stopActsInsideTheWalk() leaves
// stopRequested set, and the tests after it run in the same process, where their walks would
// otherwise be stopped as well.
void TstTransformSequence::cleanup()
{
    resetGraphGlobals();
}

void TstTransformSequence::statesFollowKindAndBounds()
{
    StubItem node(makeDataset({{"1"}}, {"n"}));
    TransformSequence transform;
    transform.createParameters({&node}, false);
    // The first column is selected without being set, so a new transform has a key column to work
    // on.
    QCOMPARE(transform.parameter("Col_Name")->columnRef(), node.ref(0));
    QVERIFY(!transform.usesDateFormats());
    // Captures the transform by reference and reads the states anew on each call, so it reflects
    // the options set since the last one. The names keep option order, which the comparisons below
    // rely on.
    const auto enabled = [&transform]() {
        QStringList names;
        for (const auto &state : transform.parameterStates()) {
            if (state.second)
                names << state.first;
        }
        return names;
    };
    const QStringList always{"How_Name", "Col_Name", "Minimum_Missing_type", "Maximum_Missing_type",
                             "Order",    "As_Name"};
    QCOMPARE(enabled(), always);
    transform.parameter("Minimum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("As_Name")->setValue(QStringLiteral("User defined"));
    // Each "User defined" choice enables the field that holds its value: the integer minimum
    // directly after its type, and the row value at the end.
    QCOMPARE(enabled(), (QStringList{"How_Name", "Col_Name", "Minimum_Missing_type",
                                     "User_Define_Minimum_Missing_Int", "Maximum_Missing_type",
                                     "Order", "As_Name", "User_Defined_Row_Value"}));
    // The minimum is still "User defined", but the kind is now dates. The date field therefore
    // replaces the integer field, and date formats start to matter.
    transform.parameter("How_Name")->setValue(QStringLiteral("Missing dates"));
    QVERIFY(transform.usesDateFormats());
    QVERIFY(enabled().contains("User_Define_Minimum_Missing_Date"));
    QVERIFY(!enabled().contains("User_Define_Minimum_Missing_Int"));
}

// A span of a billion members reports progress while it is walked, so that Stop (or the
// memory limit, which sets the same flag) ends the item without building every row.
void TstTransformSequence::stopActsInsideTheWalk()
{
    StubItem node(makeDataset({{"5"}}, {"n"}));
    TransformSequence transform;
    transform.createParameters({&node}, false);
    // Both bounds are user defined, and the maximum is set far above the single value 5. This
    // makes the walk long enough to be interrupted.
    transform.parameter("Minimum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("Maximum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("User_Define_Maximum_Missing_Int")->setValue(999999999);
    QSignalSpy progress(&transform, &Transform::processed);
    // Connected after the spy, and slots run in the order they were connected. The spy has
    // therefore already counted the current signal, and the flag goes up on the fourth report.
    connect(&transform, &Transform::processed, this, [&progress](double) {
        if (progress.size() > 3)
            stopRequested = true;
    });
    // Starts as false, because here execute has to set it.
    bool failed = false;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(failed);
    // A stopped run hands back the input rows without any of the added ones.
    QCOMPARE(rowTexts(result), QStringList{"5"});
    QCOMPARE(transform.warnings().last(), QStringLiteral("Stopped before all rows were added"));
    // The flag goes up at the fourth report, so fewer than ten in all shows that the walk ends
    // soon after it and does not run to the end of the span.
    QVERIFY(progress.size() < 10);
}

void TstTransformSequence::addedRows_data()
{
    QTest::addColumn<QString>("as");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QStringList>("expected");
    // The input holds 1, 4 and 2, so 3 is the missing member. In the sorted result the row above
    // it is "2|c" and the row below is "4|b", which explains the "c" and "b" here. The key is 3 in
    // each case, and only the other column depends on the choice.
    const QList<QPair<QString, QString>> cases{{"Blank", "3|"},
                                               {"Copy from above", "3|c"},
                                               {"Copy from below", "3|b"},
                                               {"User defined", "3|x"}};
    for (const auto &c : cases) {
        for (const bool compact : {false, true}) {
            QTest::newRow(qPrintable(c.first + (compact ? " compact" : "")))
                << c.first << compact << QStringList{"1|a", "2|c", c.second, "4|b"};
        }
    }
}

// The missing member is added as asked, from plain and from compact input alike; from compact
// input the columns are taken as a selection of the input's rows (none made into strings but
// the key column, which gets the new member).
void TstTransformSequence::addedRows()
{
    QFETCH(QString, as);
    QFETCH(bool, compact);
    QFETCH(QStringList, expected);
    const Dataset plain = makeDataset({{"1", "a"}, {"4", "b"}, {"2", "c"}}, {"n", "t"});
    // The same cells in either form of storage, so any difference in the result comes from how the
    // transform handles compact input.
    StubItem node(compact ? compactDataset(plain) : plain);
    TransformSequence transform;
    transform.createParameters({&node}, false);
    transform.parameter("Col_Name")->setValue(node.ref(0).toVariant());
    transform.parameter("As_Name")->setValue(as);
    transform.parameter("User_Defined_Row_Value")->setValue(QStringLiteral("x"));
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    // Both columns stay compact in the output. "User defined" is left out of this check because
    // its "x" comes from an option and not from a row of the input.
    if (compact && as != QLatin1String("User defined"))
        QCOMPARE(result.compactColumns().size(), 2);
    QCOMPARE(result.columnNames(), (QStringList{"n", "t"}));
    QCOMPARE(rowTexts(result), expected);
}

void TstTransformSequence::integersIn64Bits_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("warning"); // the last warning, or empty for none
    // "+3000000001" counts as the number 3000000001 but keeps its plus sign in the output; only
    // 3000000002 is missing and gets added.
    QTest::newRow("past 32 bits") << QStringList{"3000000000", "3000000003", "+3000000001"} << false
                                  << QStringList{"3000000000", "+3000000001", "3000000002",
                                                 "3000000003"}
                                  << QString();
    // The larger value is the highest a signed 64-bit integer can hold. A walk that steps once
    // beyond its last member would overflow here.
    QTest::newRow("top of 64 bits")
        << QStringList{"9223372036854775807", "9223372036854775805"} << false
        << QStringList{"9223372036854775805", "9223372036854775806", "9223372036854775807"}
        << QString();
    // The value is too large for 64 bits, so it is reported and left out of the span. Its row
    // still stays, placed after the sequence. The row number in the warning counts from 1.
    QTest::newRow("past 64 bits is no integer")
        << QStringList{"1", "3", "99999999999999999999"} << false
        << QStringList{"1", "2", "3", "99999999999999999999"}
        << "'99999999999999999999' at row 3 in the dataset is not a valid integer value.";
    // The whole 64-bit range: more rows than any dataset holds, counted without wrapping.
    QTest::newRow("the whole 64-bit range")
        << QStringList{"-9223372036854775808", "9223372036854775807"} << true
        << QStringList{"-9223372036854775808", "9223372036854775807"}
        << "Too many rows (18,446,744,073,709,551,616) for the sequence";
}

// Integers are read in 64 bits; the span between the smallest and the largest never wraps.
void TstTransformSequence::integersIn64Bits()
{
    QFETCH(QStringList, values);
    QFETCH(bool, failed);
    QFETCH(QStringList, rows);
    QFETCH(QString, warning);
    QList<QStringList> cells;
    for (const QString &value : values)
        cells << QStringList{value};
    StubItem node(makeDataset(cells, {"n"}));
    TransformSequence transform;
    transform.createParameters({&node}, false);
    // Starts as the opposite of the expected result, so execute has to write the flag in both
    // cases.
    bool itemFailed = !failed;
    const Dataset result = transform.execute({&node}, itemFailed);
    QCOMPARE(itemFailed, failed);
    // Rows are compared only for runs that succeed. For the whole 64-bit range, the flag and the
    // warning are what is tested.
    if (!failed)
        QCOMPARE(rowTexts(result), rows);
    // value() returns an empty string for an index outside the list. With no warnings the index is
    // -1, and the empty text expected in the table still matches, where last() would need a
    // non-empty list.
    QCOMPARE(transform.warnings().value(transform.warnings().size() - 1), warning);
}

QTEST_GUILESS_MAIN(TstTransformSequence)
#include "tst_transformsequence.moc"
