/*
 * Checks the pivot transform at two levels: the function that condenses the texts of one group to
 * a figure, and whole runs over small tables whose results were worked out by hand. A run goes
 * through setUp(), which creates the options and fills them from a stub input, then execute(),
 * after which cells, warnings, drilldown links or progress signals are compared. Two tests repeat
 * the run on a compact copy of the input, so both storage forms must agree. The last test goes
 * through the graph fixture instead, because it needs a second run after the input has changed.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/records/sortcolumn.h"
#include "transforms/analysis/transformpivot.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TstTransformPivot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options();
    // QtTest pairs a slot with its data slot by name: summaryText_data() fills a table and
    // summaryText() then runs once for each row of it. A renamed slot needs its partner renamed
    // too, and the names given to addColumn() must match those in QFETCH.
    void summaryText_data();
    void summaryText();
    void totalsAndKinds_data();
    void totalsAndKinds();
    void valuesThatAreNotNumbers();
    void drilldownLeadsToSourceRows();
    void progressOverManyColumnKeys();
    void lostColumnsFail_data();
    void lostColumnsFail();
};

namespace
{

// K, P, V rows (a,x,1) (B,y,2) (9,x,3) (10,y,4) (a,x,5).
Dataset sample()
{
    // The keys mix digits, upper and lower case on purpose: sorted as texts they come out as 10,
    // 9, B, a, which the expected rows below rely on. "a|x" is the one pair with two values, 1 and
    // 5.
    return makeDataset(
        {{"a", "x", "1"}, {"B", "y", "2"}, {"9", "x", "3"}, {"10", "y", "4"}, {"a", "x", "5"}},
        {"K", "P", "V"});
}

// A Pivot on `node` with row keys "Columns", column keys "Rows" and value column 2.
void setUp(TransformPivot &pivot, StubItem &node, const QList<int> &columnKeys,
           const QList<int> &rowKeys)
{
    // The options exist only after this call, so it has to come before any parameter() below.
    pivot.createParameters({&node}, false);
    QList<SortColumn> rows;
    // The option names are crossed: "Rows" holds the keys that spread out as pivot columns, and
    // "Columns" the keys that label the output rows. Swapping the two lists would transpose every
    // expected table.
    for (int c : columnKeys)
        rows.append(SortColumn{node.ref(c), true});
    QList<SortColumn> columns;
    for (int c : rowKeys)
        columns.append(SortColumn{node.ref(c), true});
    pivot.parameter("Rows")->setValue(sortColumnsToVariant(rows));
    pivot.parameter("Columns")->setValue(sortColumnsToVariant(columns));
    pivot.parameter("Sum")->setValue(node.ref(2).toVariant());
}

} // namespace

void TstTransformPivot::initTestCase()
{
    // The default locale is shared by the whole process and is what a plain QLocale() takes.
    // Fixing it keeps number texts the same whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformPivot::options()
{
    StubItem node;
    node.setData(sample());
    TransformPivot pivot;
    pivot.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : pivot.parameters())
        names << option->name() + QLatin1Char('=') + option->label();
    // Name and label are compared as a pair and in order. Saved settings and tests reach an option
    // by its name, "Rows", while messages show its label, "Pivot columns".
    QCOMPARE(names, (QStringList{"Rows=Pivot columns", "Columns=Pivot rows", "Sum=Values",
                                 "Summarize_As=Summarize by", "Non_Calc=Set non-calculated",
                                 "Totals=add totals", "Total_Type=Total by", "Delimiter=Delimiter",
                                 "Drilldown=allow drilldown"}));
    // The nine choices correspond to the kinds 0 to 8 that summaryText_data() passes as plain
    // numbers.
    QCOMPARE(pivot.parameter("Summarize_As")->choices().toStringList().size(), 9);
    QVERIFY(pivot.parameter("Rows")->warnWhenEmptyTable());

    // A lambda, so that each comparison asks for the states afresh after an option has changed.
    auto states = [&pivot] { return pivot.parameterStates(); };
    // With no keys chosen both dependent options are off.
    QCOMPARE(states(), (QList<QPair<QString, bool>>{{"Total_Type", false}, {"Delimiter", false}}));
    // Two column keys and one row key switch on both dependent options. Total_Type comes on
    // without Totals being touched, so totals are on by default; clearing Totals below turns it
    // off again.
    pivot.parameter("Rows")->setValue(
        sortColumnsToVariant({SortColumn{node.ref(1), true}, SortColumn{node.ref(0), true}}));
    pivot.parameter("Columns")->setValue(sortColumnsToVariant({SortColumn{node.ref(0), true}}));
    QCOMPARE(states(), (QList<QPair<QString, bool>>{{"Total_Type", true}, {"Delimiter", true}}));
    pivot.parameter("Totals")->setValue(false);
    QCOMPARE(states().first(), qMakePair(QStringLiteral("Total_Type"), false));

    // A new upstream item becomes the source of the column options; none changes nothing.
    StubItem other;
    pivot.setUpstream({&other}, true);
    QCOMPARE(pivot.parameter("Sum")->sourceNode(), &other);
    pivot.setUpstream({}, false);
    QCOMPARE(pivot.parameter("Rows")->sourceNode(), &other);
}

void TstTransformPivot::summaryText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedEmptyFill");
    // Only three of these count as numbers: "1", "$4" and " 4 ", with the currency sign and the
    // blanks ignored. That gives the sum 9 and the average 9 / 3 = 3; dividing by all five texts
    // would give 1.8.
    const QStringList numbers{"1", "x", "$4", " 4 ", ""};
    QTest::newRow("sum") << 0 << numbers << "9"
                         << "9";
    QTest::newRow("minimum") << 1 << numbers << "1"
                             << "1";
    QTest::newRow("maximum") << 2 << numbers << "4"
                             << "4";
    QTest::newRow("average") << 3 << numbers << "3"
                             << "3";
    // An even count takes the mean of the two middle values after sorting by number: 1, 2, 4, 10
    // gives (2 + 4) / 2 = 3. Sorted as text, 10 would come before 2.
    QTest::newRow("median") << 4 << QStringList{"1", "2", "10", "4"} << "3"
                            << "3";
    // Tied modes are all listed in ascending order, not in order of appearance: 2 comes first in
    // the input but 1 in the result.
    QTest::newRow("mode") << 5 << QStringList{"2", "1", "2", "1", "3"} << "1,2"
                          << "1,2";
    // The divisor is n - 1: the squared distances 1 + 0 + 1 over 2 give 1. Dividing by n would
    // give about 0.816.
    QTest::newRow("deviation") << 6 << QStringList{"1", "2", "3"} << "1"
                               << "1";
    // One value would divide by zero with n - 1, so the result is defined as 0 here, whatever the
    // fill.
    QTest::newRow("deviation of one") << 6 << QStringList{"5"} << "0"
                                      << "0";
    // Count takes any text that is not empty, number or not: a, a and x.
    QTest::newRow("count") << 7 << QStringList{"a", "", "a", "x"} << "3"
                           << "3";
    // Distinct texts are compared with case, so "a" and "A" are two; the empty text is left out.
    QTest::newRow("count distinct") << 8 << QStringList{"a", "A", "a", ""} << "2"
                                    << "2";
    // No number at all: Sum stays 0 and Mode empty; the others take the fill.
    const QStringList words{"x", "nan", "inf"};
    QTest::newRow("sum, no number") << 0 << words << "0"
                                    << "0";
    QTest::newRow("minimum, no number") << 1 << words << "0"
                                        << "";
    QTest::newRow("maximum, no number") << 2 << words << "0"
                                        << "";
    QTest::newRow("average, no number") << 3 << words << "0"
                                        << "";
    QTest::newRow("median, no number") << 4 << words << "0"
                                       << "";
    QTest::newRow("mode, no number") << 5 << words << ""
                                     << "";
    QTest::newRow("deviation, no number") << 6 << words << "0"
                                          << "";
    QTest::newRow("count, words") << 7 << words << "3"
                                  << "3";
}

void TstTransformPivot::summaryText()
{
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    QFETCH(QString, expectedEmptyFill);
    // Left out, the fill for a group without numbers is "0"; the next line passes a null string
    // and expects an empty text instead.
    QCOMPARE(pivotSummaryText(kind, texts), expected);
    QCOMPARE(pivotSummaryText(kind, texts, QString()), expectedEmptyFill);
}

void TstTransformPivot::totalsAndKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("totals");
    QTest::addColumn<QString>("totalBy");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("rows");
    const QStringList header{"K", "x", "y", "Grand Sum"};
    // Row "a" adds 1 + 5 = 6 under x and has nothing under y, which shows as 0. The total row adds
    // 3 + 6 = 9 and 4 + 2 = 6, and the corner 15 is the sum of all five values.
    QTest::newRow("rows and columns")
        << "Sum" << true << "Rows and columns" << header
        << QStringList{"10|0|4|4", "9|3|0|3", "B|0|2|2", "a|6|0|6", "Grand Sum|9|6|15"};
    // "Rows" totals each row, which adds a column at the right; "Columns" totals each column,
    // which adds a row at the bottom.
    QTest::newRow("rows") << "Sum" << true << "Rows" << header
                          << QStringList{"10|0|4|4", "9|3|0|3", "B|0|2|2", "a|6|0|6"};
    QTest::newRow("columns") << "Sum" << true << "Columns" << QStringList{"K", "x", "y"}
                             << QStringList{"10|0|4", "9|3|0", "B|0|2", "a|6|0", "Grand Sum|9|6"};
    // Total_Type still says "Rows and columns" here, so this row shows that Totals overrules it.
    QTest::newRow("totals off") << "Sum" << false << "Rows and columns"
                                << QStringList{"K", "x", "y"}
                                << QStringList{"10|0|4", "9|3|0", "B|0|2", "a|6|0"};
    // The grand average is the mean of all values, not of the row averages.
    QTest::newRow("average") << "Average" << true << "Rows and columns"
                             << QStringList{"K", "x", "y", "Grand Average"}
                             << QStringList{"10|0|4|4", "9|3|0|3", "B|0|2|2", "a|3|0|3",
                                            "Grand Average|3|3|3"};
    // Totals count distinct values over the source rows: x has 1, 3 and 5, so 3, and the corner
    // counts all five values.
    QTest::newRow("count distinct")
        << "Count distinct" << true << "Rows and columns"
        << QStringList{"K", "x", "y", "Grand Count distinct"}
        << QStringList{"10|0|1|1", "9|1|0|1", "B|0|1|1", "a|2|0|2", "Grand Count distinct|3|2|5"};
}

void TstTransformPivot::totalsAndKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, totals);
    QFETCH(QString, totalBy);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    // The same of an input held as read (compact columns, two segments each), whose key and
    // value columns are read through their numberings, without making their cells.
    for (const bool compact : {false, true}) {
        StubItem node;
        // Segments of three rows split the five rows into 3 + 2, so the two rows of key "a" (first
        // and last) lie in different segments and must still end up in one group.
        node.setData(compact ? compactDataset(sample(), 3) : sample());
        TransformPivot pivot;
        setUp(pivot, node, {1}, {0});
        pivot.parameter("Summarize_As")->setValue(kind);
        pivot.parameter("Totals")->setValue(totals);
        pivot.parameter("Total_Type")->setValue(totalBy);
        // Set to true first, so a run that does not clear the flag fails the test.
        bool failed = true;
        const Dataset result = pivot.execute({&node}, failed);
        QVERIFY(!failed);
        QCOMPARE(result.columnNames(), header);
        QCOMPARE(rowTexts(result), rows);
        QCOMPARE(pivot.summary(), QStringLiteral("Pivot table created"));
        QVERIFY(pivot.warnings().isEmpty());
        QCOMPARE(node.dataset()->compactColumns().size(), compact ? 3 : 0);
        for (const std::shared_ptr<CompactColumn> &column : node.dataset()->compactColumns()) {
            std::vector<CompactColumn::Piece> pieces;
            // pieces() can be had only while the column is still in its compact form, so success
            // after the run shows that execute() did not turn it into strings.
            QVERIFY(column->pieces(&pieces));
        }
    }
}

// Values that are not numbers are warned of by their texts and rows, and empty values leave
// their rows out, alike for an input held as strings and one held as read (whose value and key
// columns are then read from their arenas, keeping no numbering and making no cells).
void TstTransformPivot::valuesThatAreNotNumbers()
{
    // Six rows four times over: the compact columns' segments (of 12 rows) share their texts.
    QList<QStringList> cells;
    for (int copy = 0; copy < 4; ++copy) {
        cells << QStringList{"a", "x", "1"} << QStringList{"B", "y", "n/a"}
              << QStringList{"a", "y", ""} << QStringList{"B", "x", "4"}
              << QStringList{"a", "x", "2.5"} << QStringList{"c", "y", "7"};
    }
    const Dataset plain = makeDataset(cells, {"K", "P", "V"});
    QStringList rows[2];
    QStringList warnings[2];
    for (const bool compact : {false, true}) {
        StubItem node;
        node.setData(compact ? compactDataset(plain, 12) : plain);
        TransformPivot pivot;
        setUp(pivot, node, {1}, {0});
        bool failed = true;
        const Dataset result = pivot.execute({&node}, failed);
        QVERIFY(!failed);
        // The bool serves as index: 0 for the string input, 1 for the compact one. Comparing the
        // two first lets the literal checks below look at index 0 alone.
        rows[compact] = rowTexts(result);
        warnings[compact] = pivot.warnings();
        for (const std::shared_ptr<CompactColumn> &column : node.dataset()->compactColumns()) {
            std::vector<CompactColumn::Piece> pieces;
            QVERIFY(column->pieces(&pieces));
            QVERIFY(!column->keptNumbering());
        }
    }
    QCOMPARE(rows[1], rows[0]);
    QCOMPARE(warnings[1], warnings[0]);
    // The first few are told, empty values among them, and the others counted.
    QCOMPARE(warnings[0],
             (QStringList{"'n/a' is not a numerical value in column 'V' at row 2",
                          "'' is not a numerical value in column 'V' at row 3",
                          "'n/a' is not a numerical value in column 'V' at row 8",
                          "'' is not a numerical value in column 'V' at row 9", "+ 4 others"}));
    // The empty values of "a|y" leave that cell empty: no row of "a" has a value under y.
    QCOMPARE(rows[0], (QStringList{"B|16|0|16", "a|14|0|14", "c|0|28|28", "Grand Sum|30|28|58"}));
}

void TstTransformPivot::drilldownLeadsToSourceRows()
{
    StubItem node;
    node.setData(sample());
    TransformPivot pivot;
    setUp(pivot, node, {1}, {0});
    pivot.parameter("Drilldown")->setValue(true);
    bool failed = false;
    const Dataset result = pivot.execute({&node}, failed);
    auto links = [&result](int row, int column) {
        QList<int> rows;
        for (const RowIndex &r : result.drilldownRows(RowIndex(row), ColumnIndex(column)))
            rows.append(r.value());
        // Sorted so that the comparison does not depend on the order in which the links were
        // stored.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Row "a" (output row 3): cell x, the row total; total row: column y; grand: none.
    QCOMPARE(links(3, 1), (QList<int>{0, 4}));
    QCOMPARE(links(3, 2), QList<int>{});
    QCOMPARE(links(3, 3), (QList<int>{0, 4}));
    QCOMPARE(links(4, 2), (QList<int>{1, 3}));
    QCOMPARE(links(4, 3), QList<int>{});
}

void TstTransformPivot::progressOverManyColumnKeys()
{
    // One row key and 5,000 column keys: progress comes while the wide row is built.
    QList<QStringList> rows;
    for (int r = 0; r < 5000; ++r)
        rows.append({QStringLiteral("k"), QString::number(r), QStringLiteral("1")});
    StubItem node;
    node.setData(makeDataset(rows, {"K", "P", "V"}));
    TransformPivot pivot;
    setUp(pivot, node, {1}, {0});
    // The spy has to be connected before execute(), since it records only signals sent from then
    // on.
    QSignalSpy spy(&pivot, &Transform::processed);
    bool failed = false;
    const Dataset result = pivot.execute({&node}, failed);
    // One column for the row key, 5,000 for the column keys and one for the row total. The total
    // row is output row 1, and its last cell adds 5,000 ones.
    QCOMPARE(result.columnCount(), 5002);
    QCOMPARE(result.cell(RowIndex(1), ColumnIndex(5001)), QStringLiteral("5000"));
    int late = 0;
    for (const QList<QVariant> &call : spy)
        late += call.at(0).toDouble() >= 0.5 ? 1 : 0;
    // Only reports from one half upwards are counted, to leave out those of the reading phase.
    // Five for 5,000 column keys works out at one for every 1,000.
    QCOMPARE(late, 5);
}

void TstTransformPivot::lostColumnsFail_data()
{
    QTest::addColumn<QString>("rowsText");
    QTest::addColumn<QString>("columnsText");
    QTest::addColumn<QString>("sumText");
    QTest::addColumn<QString>("message");
    // Columns are given by 1-based numbers joined with "^", so "2^4" is P and Q. P is still there
    // on the second run, yet losing one of two keys must fail the run, not pivot on what is left.
    QTest::newRow("one of two column keys") << "2^4"
                                            << "1"
                                            << "3"
                                            << "Option 'Pivot columns': 'Q' not found in the input";
    QTest::newRow("row key") << "2"
                             << "4"
                             << "3"
                             << "Option 'Pivot rows': 'Q' not found in the input";
    QTest::newRow("value") << "2"
                           << "1"
                           << "4"
                           << "Option 'Values': 'Q' not found in the input";
}

void TstTransformPivot::lostColumnsFail()
{
    QFETCH(QString, rowsText);
    QFETCH(QString, columnsText);
    QFETCH(QString, sumText);
    QFETCH(QString, message);
    // Chosen on K, P, V, Q; Q is gone at the next run.
    TransformFixture fixture;
    StubItem *input = fixture.addInput(
        makeDataset({{"a", "x", "1", "q"}, {"b", "y", "2", "q"}}, {"K", "P", "V", "Q"}));
    QVERIFY(fixture.create(QStringLiteral("Pivot")));
    QVERIFY(fixture.setOption(QStringLiteral("Rows"), rowsText));
    QVERIFY(fixture.setOption(QStringLiteral("Columns"), columnsText));
    QVERIFY(fixture.setOption(QStringLiteral("Sum"), sumText));
    // The first run must succeed with Q present, so that the later failure can only come from its
    // loss.
    QCOMPARE(fixture.run().status, int(StatusDone));
    Dataset reduced = makeDataset({{"a", "x", "1"}, {"b", "y", "2"}}, {"K", "P", "V"});
    // The remaining columns keep the refs of the first input. With new refs K, P and V would count
    // as lost as well, and the message would not be about Q alone.
    reduced.setColumnRefs({input->ref(0), input->ref(1), input->ref(2)});
    input->setData(reduced);
    input->setStatus(StatusToDo, true);
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusError));
    QVERIFY2(result.warnings.contains(message), qPrintable(result.warnings.join('\n')));
    QCOMPARE(result.data.columnCount(), 0);
}

// The test class is declared in a .cpp file with Q_OBJECT, so the generated meta-object code has
// to be included after it, as the next line does.
QTEST_MAIN(TstTransformPivot)
#include "tst_transformpivot.moc"
