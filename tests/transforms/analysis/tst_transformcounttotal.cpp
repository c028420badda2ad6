/*
 * Runs the counting and the running-total transforms on small in-memory inputs and compares their
 * options, results, warnings and summaries. Most tests build a stub input, create the options from
 * it, set some by name and call execute directly. The last one goes through a fixture instead,
 * because it needs two runs of the same item with the input changed in between, and it compares
 * the status of the item. The expected texts contain grouped numbers, so they rely on the locale
 * set before the first test.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformcount.h"
#include "transforms/analysis/transformtotal.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// Count and Total: the two single-column analysis transforms share their naming options.
class TstTransformCountTotal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options();
    void countDrilldownAndSummary();
    void totalNumbers_data();
    void totalNumbers();
    void totalWarningsAndProgress();
    void lostColumns_data();
    void lostColumns();
};

void TstTransformCountTotal::initTestCase()
{
    // The grouping comma in 1,000 rows and in the input text 1,000 belongs to US English, so the
    // default locale must not come from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformCountTotal::options()
{
    StubItem node;
    node.setData({"Only"}, {{"a"}});
    TransformCount count;
    count.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : count.parameters())
        names << option->name();
    // The comparison covers the order as well as the names, so adding or moving an option has to
    // be followed here.
    QCOMPARE(names, (QStringList{"Auto_New_Name", "New_Name", "Column", "Sort", "Order",
                                 "Case_Sensitive", "Drilldown"}));
    // The only column is chosen; the name option follows the automatic-name box.
    QCOMPARE(count.parameter("Column")->columnRef(), node.ref(0));
    QCOMPARE(count.parameter("New_Name")->stringValue(), QStringLiteral("Count"));
    QCOMPARE(count.parameter("Sort")->toolTip(),
             QStringLiteral("How to sort results.\nText=sort by the alphabetic value of the left "
                            "column.\nCount=sort by the numeric value of the right column."));
    // The automatic name is on at the start, which makes the state of New_Name false; switching it
    // off turns that state to true.
    QCOMPARE(count.parameterStates(), (QList<QPair<QString, bool>>{{"New_Name", false}}));
    count.parameter("Auto_New_Name")->setValue(false);
    QCOMPARE(count.parameterStates(), (QList<QPair<QString, bool>>{{"New_Name", true}}));

    TransformTotal total;
    total.createParameters({&node}, false);
    names.clear();
    for (const Parameter *option : total.parameters())
        names << option->name();
    QCOMPARE(names, (QStringList{"Auto_New_Name", "New_Name", "Column", "By"}));
    QCOMPARE(total.parameter("Column")->columnRef(), node.ref(0));
    // The second column choice is optional: it starts empty even though the input has a column to
    // offer, and leaving it empty must not cause a warning.
    QVERIFY(total.parameter("By")->columnRef().isNull());
    QVERIFY(!total.parameter("By")->warnWhenNoneSelected());
    QCOMPARE(total.parameter("By")->toolTip(),
             QStringLiteral("Maintain a separate running total for each value in this column.\n"
                            "Leave as <None selected> if you only want a single running total."));
}

void TstTransformCountTotal::countDrilldownAndSummary()
{
    StubItem node;
    QList<QStringList> rows;
    // Multiples of 10 are tested first because they are even too. That leaves 100 rows of ten, 500
    // of odd and 400 of even.
    for (int r = 0; r < 1000; ++r)
        rows.append({r % 10 == 0 ? QStringLiteral("ten")
                     : r % 2     ? QStringLiteral("odd")
                                 : QStringLiteral("even")});
    node.setData(makeDataset(rows, {" Region "}));
    TransformCount count;
    count.createParameters({&node}, false);
    count.parameter("Drilldown")->setValue(true);
    bool failed = false;
    const Dataset result = count.execute({&node}, failed);
    // The blanks around the name stay in the copied column but are trimmed in the new name, which
    // would otherwise have two spaces after Count.
    QCOMPARE(result.columnNames(), (QStringList{" Region ", "Count Region"}));
    // The order is by falling count. By first appearance ten would lead, and by alphabet even
    // would.
    QCOMPARE(rowTexts(result), (QStringList{"odd|500", "even|400", "ten|100"}));
    QCOMPARE(count.summary(), QStringLiteral("3 counted from 1,000 rows"));
    // Result row 2 is ten, so its links must be exactly the 100 input rows whose number is a
    // multiple of 10.
    const QList<RowIndex> tens = result.drilldownRows(RowIndex(2), ColumnIndex(-1));
    QCOMPARE(tens.size(), 100);
    for (const RowIndex &row : tens)
        QCOMPARE(row.value() % 10, 0);
}

void TstTransformCountTotal::totalNumbers_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("expected");
    // The comma and the currency sign are read as part of the number: 1000, then 1000 + 2.5 =
    // 1002.5, then 1002.5 - 0.5 = 1002.
    QTest::newRow("grouped thousands and currency")
        << QStringList{"1,000", "$2.5", "-0.5"} << QStringList{"1000", "1002.5", "1002"};
    // In doubles 0.1 + 0.2 is 0.30000000000000004, and adding 0.3 gives 0.6000000000000001. The
    // written totals must not show these rounding errors.
    QTest::newRow("shortest decimals")
        << QStringList{"0.1", "0.2", "0.3"} << QStringList{"0.1", "0.3", "0.6"};
}

void TstTransformCountTotal::totalNumbers()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append({value});
    StubItem node;
    node.setData(makeDataset(rows));
    TransformTotal total;
    total.createParameters({&node}, false);
    bool failed = false;
    const Dataset result = total.execute({&node}, failed);
    QCOMPARE(columnOf(result, 1), expected);
    // Without a header the names are numbers; the new one names the column it totals.
    QCOMPARE(result.columnNames(), (QStringList{"1", "Total 1"}));
}

void TstTransformCountTotal::totalWarningsAndProgress()
{
    QList<QStringList> rows;
    // None of the 2001 values is a number, so each row causes a warning and none is totalled.
    for (int r = 0; r < 2001; ++r)
        rows.append({QStringLiteral("x%1").arg(r)});
    StubItem node;
    node.setData(makeDataset(rows, {"V"}));
    TransformTotal total;
    total.createParameters({&node}, false);
    total.parameter("Auto_New_Name")->setValue(false);
    total.parameter("New_Name")->setValue(QStringLiteral("Running"));
    // The spy has to exist before execute, since it records only the signals sent after it is
    // connected.
    QSignalSpy spy(&total, &Transform::processed);
    bool failed = false;
    const Dataset result = total.execute({&node}, failed);
    // Three signals for 2001 rows: progress is reported in large steps, not for each row.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(result.columnNames(), (QStringList{"V", "Running"}));
    // The first four warnings are written out and the rest are summed up in one line: 2001 - 4 =
    // 1997.
    QCOMPARE(total.warnings(),
             (QStringList{"'x0' is not a numerical value in row 1",
                          "'x1' is not a numerical value in row 2",
                          "'x2' is not a numerical value in row 3",
                          "'x3' is not a numerical value in row 4", "+ 1997 others"}));
    QCOMPARE(total.summary(), QStringLiteral("0 rows totalled"));
}

void TstTransformCountTotal::lostColumns_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("message");
    // The status is kept as an int, so both the expected value and the one from the run are
    // compared as plain numbers.
    QTest::addColumn<int>("status");
    // The counted column decides the result's rows and Total's "By" which rows a total runs
    // over: gone, either fails the item. The totalled column only fills the new column: it is
    // left out, and the new column stays empty.
    QTest::newRow("counted column")
        << "Count"
        << "Column"
        << "Option 'Column': 'G' not found in the input" << int(StatusError);
    QTest::newRow("totalled column")
        << "Total"
        << "Column"
        << "Option 'Column': 'G' not found in the input" << int(StatusDone);
    QTest::newRow("by column") << "Total"
                               << "By"
                               << "Option 'By': 'G' not found in the input" << int(StatusError);
}

void TstTransformCountTotal::lostColumns()
{
    QFETCH(QString, transform);
    QFETCH(QString, option);
    QFETCH(QString, message);
    QFETCH(int, status);
    // Chosen on V, G; G is gone at the next run.
    TransformFixture fixture;
    // The pointer is kept because the data of this same input is replaced after the first run.
    StubItem *input = fixture.addInput(makeDataset({{"1", "g"}}, {"V", "G"}));
    QVERIFY(fixture.create(transform));
    QVERIFY(fixture.setOption(QStringLiteral("Column"), QStringLiteral("1")));
    // The options are set by column position, counted from 1, so 2 is G. Where the option is
    // Column, this replaces the choice of V made just before; for By, V stays the totalled column.
    QVERIFY(fixture.setOption(option, QStringLiteral("2")));
    // The first run must succeed, so that a later error can come only from the lost column.
    QCOMPARE(fixture.run().status, int(StatusDone));
    Dataset reduced = makeDataset({{"1"}}, {"V"});
    // V keeps its old reference in the new data, so only G counts as lost. Without this line V
    // could be taken for a different column as well.
    reduced.setColumnRefs({input->ref(0)});
    input->setData(reduced);
    input->setStatus(StatusToDo, true);
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, status);
    // On failure the second argument prints the warnings that did appear.
    QVERIFY2(result.warnings.contains(message), qPrintable(result.warnings.join('\n')));
}

QTEST_MAIN(TstTransformCountTotal)
#include "tst_transformcounttotal.moc"
