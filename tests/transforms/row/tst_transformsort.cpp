/*
 * Checks a transform that sorts rows by one or more columns and can add a rank column: its
 * options, the order and the report it gives, the rank types, and the runs that change nothing or
 * are stopped. Tests write their sort keys as signed numbers, which sortColumns turns into the
 * value of the Columns option using the column references of the input. The input must therefore
 * hold its data before the keys are built. Two of the tests are driven by data tables; the others
 * set up a special case by hand. The tests share the scratch settings with its date formats, the
 * default locale, and the stop flag, which the last test has to put back.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transform/records/sortcolumn.h"
#include "transforms/row/transformsort.h"

#include <QLocale>
#include <QtTest>

#include <memory>

namespace
{

// Signed 1-based keys to sort columns of the node; 9 names a column that is gone.
QVariant sortColumns(const StubItem &node, const QList<int> &keys)
{
    // The sign gives the direction, which is why keys count from 1: zero could not be negative.
    // {9, -1} gives the missing column ascending, then column 0 descending.
    QList<SortColumn> columns;
    for (int key : keys) {
        SortColumn column;
        // Both 9 and -9 mean the missing column, so these helpers suit inputs of up to eight
        // columns.
        column.column = qAbs(key) == 9 ? ColumnRef(77, 7) : node.ref(qAbs(key) - 1);
        column.ascending = key > 0;
        columns.append(column);
    }
    return sortColumnsToVariant(columns);
}

} // namespace

class TstTransformSort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void sorting_data();
    void sorting();
    void ranks_data();
    void ranks();
    void rankByColumn();
    void rankWithoutHeaderOrKeys();
    void noColumnsIsNoChange();
    void noRowsStillReports();
    void stopActsInsideTheSort();

private:
    // Has to outlive the tests, since the date formats are written to its settings.
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformSort::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // Written before any sort runs. The 'dates' row below reports the first of these two formats,
    // under which 02/01/2020 is 2 January.
    OptionDefaults(m_scratch->settings()).setDateFormats(QStringLiteral("dd/MM/yyyy\nyyyy-MM-dd"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSort::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformSort::options()
{
    StubItem node(1);
    node.setData({"a"}, {{"1"}});
    TransformSort sort;
    sort.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : sort.parameters())
        names.append(option->name());
    // Compared in order, so the sequence of the options is checked too.
    QCOMPARE(names, (QStringList{"Columns", "Rank_Add", "Rank_Types", "Rank_By", "Intelligent_Sort",
                                 "Locale_Aware_Sort", "Case_Sensitive"}));
    QCOMPARE(sort.parameter("Columns")->type(), int(ParameterType::SortColumns));
    QCOMPARE(sort.parameter("Rank_By")->sourceNode(), &node);
    // Leaving Rank_By empty is a valid choice for a single ranking, so it must not be counted as
    // an unset option; noColumnsIsNoChange relies on this in its warning text.
    QVERIFY(!sort.parameter("Rank_By")->warnWhenNoneSelected());
    const Parameter *rankTypes = sort.parameter("Rank_Types");
    QCOMPARE(rankTypes->choices().toStringList(),
             (QStringList{"Minimum", "Average", "Maximum", "Dense", "Cumulative"}));
    QCOMPARE(rankTypes->stringValue(), QStringLiteral("Minimum"));
    QCOMPARE(rankTypes->toolTip(),
             QStringLiteral("Rank type:\nMinimum: Minimum rank of each group.\n"
                            "Average: Average rank of each group.\n"
                            "Maximum: Maximum rank of each group\n"
                            "Dense: No gaps between groups.\n"
                            "Cumulative: Proportion of rows with the same or lower numbered "
                            "rank.\nClick the ? button for details."));
    QCOMPARE(sort.parameter("Rank_By")->toolTip(),
             QStringLiteral("Rank separately for each distinct value in this column.\n"
                            "Leave as <None selected> if you only want a single ranking."));
    QVERIFY(sort.keywords().contains("cumulative"));

    // A state is a pair of option name and enabled flag. Rank_By starts disabled and becomes
    // enabled, as Rank_Types is, once Rank_Add is on.
    QVERIFY(sort.parameterStates().contains(qMakePair(QStringLiteral("Rank_By"), false)));
    sort.parameter("Rank_Add")->setValue(true);
    QVERIFY(sort.parameterStates().contains(qMakePair(QStringLiteral("Rank_Types"), true)));
    QVERIFY(sort.parameterStates().contains(qMakePair(QStringLiteral("Rank_By"), true)));

    // The caller owns the clone. It must carry the values as well as the options, hence the check
    // of Rank_Add, which was set just above.
    std::unique_ptr<Transform> copy(sort.clone());
    QCOMPARE(copy->parameters().size(), 7);
    QVERIFY(copy->parameter("Rank_Add")->boolValue());
}

void TstTransformSort::sorting_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected"); // first column after the sort
    QTest::addColumn<QString>("report");

    // As text these would sort descending as 9, 100, 10, so the expected 100, 10, 9 proves a
    // comparison by value. The missing first key leaves no trace in the report.
    const QList<QStringList> numbers{{"10"}, {"9"}, {"100"}};
    QTest::newRow("descending, gone column skipped")
        << numbers << QList<int>{9, -1} << true << true << QStringList{"100", "10", "9"}
        << "Column 'n' sorted descending as Numeric";
    // These three texts have the same order as text and as dates; it is the report line that shows
    // the column was read as dates.
    QTest::newRow("dates") << QList<QStringList>{{"02/01/2020"}, {"01/02/2019"}, {"15/01/2020"}}
                           << QList<int>{1} << true << true
                           << QStringList{"01/02/2019", "02/01/2020", "15/01/2020"}
                           << "Column 'n' sorted ascending as Date (dd/MM/yyyy)";

    // The second column decides between the apples just when case is ignored. Banana has the
    // lowest number there and still comes last, since the first key outranks the second.
    const QList<QStringList> cased{{"apple", "1"}, {"Apple", "2"}, {"banana", "0"}};
    QTest::newRow("case sensitive")
        << cased << QList<int>{1, 2} << true << true << QStringList{"Apple", "apple", "banana"}
        << "Column 'n' sorted ascending as Text\nColumn 'm' sorted ascending as Numeric";
    // Without case the two apples tie, and 1 before 2 in the second column puts 'apple' first.
    QTest::newRow("case ignored, next key decides")
        << cased << QList<int>{1, 2} << true << false << QStringList{"apple", "Apple", "banana"}
        << "Column 'n' sorted ascending as Text\nColumn 'm' sorted ascending as Numeric";

    // 100 numbers make the column numeric; the texts beyond the sample must not break the
    // order: empty first, then numbers by value, then texts.
    QList<QStringList> mixed;
    // Added from 100 down to 1, so the input is far from the expected order.
    for (int i = 100; i >= 1; --i)
        mixed.append({QString::number(i)});
    mixed << QStringList{"b"} << QStringList{"50"} << QStringList{"a"} << QStringList{""}
          << QStringList{"2.5"};
    QStringList mixedSorted{""};
    // Builds the expected order: 2.5 falls between 2 and 3, and the second 50 stands beside the
    // first. With the empty text in front and the two letters behind, that makes 105 rows, as in
    // the input.
    for (int i = 1; i <= 100; ++i) {
        mixedSorted.append(QString::number(i));
        if (i == 2)
            mixedSorted.append("2.5");
        if (i == 50)
            mixedSorted.append("50");
    }
    mixedSorted << "a"
                << "b";
    QTest::newRow("late texts in a numeric column")
        << mixed << QList<int>{1} << true << true << mixedSorted
        << "Column 'n' sorted ascending as Numeric";
}

void TstTransformSort::sorting()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, keys);
    QFETCH(bool, intelligent);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    QFETCH(QString, report);
    StubItem node(1);
    // The first row decides the number of columns, so a data row must have at least one row of
    // cells, and its rows must be equally wide.
    node.setData(rows.first().size() == 2 ? QStringList{"n", "m"} : QStringList{"n"}, rows);
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Columns")->setValue(sortColumns(node, keys));
    sort.parameter("Intelligent_Sort")->setValue(intelligent);
    sort.parameter("Case_Sensitive")->setValue(caseSensitive);
    // Starts as true, so that execute has to clear it.
    bool failed = true;
    const Dataset result = sort.execute({&node}, failed);
    QVERIFY(!failed);
    QCOMPARE(columnOf(result, 0), expected);
    // The report is one message with a line per sort column, not one message per column.
    QCOMPARE(sort.info(), QStringList{report});
    QCOMPARE(result.columnRefs(), node.dataset()->columnRefs());
    // The expected summary follows from the outcome: in 'case ignored, next key decides' the rows
    // already stand in the sorted order, so it is 'No changes'.
    QCOMPARE(sort.summary(),
             result == *node.dataset() ? QStringLiteral("No changes") : QStringLiteral("Sorted"));
}

void TstTransformSort::ranks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    // The rows sort to 5, 7, 7, 9. The two sevens hold places 2 and 3: Minimum gives both 2,
    // Maximum gives both 3, and Average gives (2 + 3) / 2 = 2.5. The nine keeps place 4 in all
    // three.
    QTest::newRow("Minimum") << "Minimum" << QStringList{"1", "2", "2", "4"};
    QTest::newRow("Average") << "Average" << QStringList{"1", "2.5", "2.5", "4"};
    QTest::newRow("Maximum") << "Maximum" << QStringList{"1", "3", "3", "4"};
    // Dense counts distinct values, so the nine follows the sevens with 3.
    QTest::newRow("Dense") << "Dense" << QStringList{"1", "2", "2", "3"};
    // The highest place of a tie divided by the number of rows: 1/4, 3/4, 3/4 and 4/4.
    QTest::newRow("Cumulative") << "Cumulative" << QStringList{"0.25", "0.75", "0.75", "1"};
    // A rank type that is not among the choices falls back to Minimum without failing.
    QTest::newRow("unknown text is Minimum") << "Median" << QStringList{"1", "2", "2", "4"};
}

void TstTransformSort::ranks()
{
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    StubItem node(1);
    node.setData({"v"}, {{"7"}, {"5"}, {"9"}, {"7"}});
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Columns")->setValue(sortColumns(node, {1}));
    sort.parameter("Rank_Add")->setValue(true);
    sort.parameter("Rank_Types")->setValue(type);
    bool failed = false;
    const Dataset result = sort.execute({&node}, failed);
    QCOMPARE(result.columnNames(), (QStringList{"v", "Rank"}));
    QCOMPARE(columnOf(result, 0), (QStringList{"5", "7", "7", "9"}));
    QCOMPARE(columnOf(result, 1), expected);
    QCOMPARE(sort.summary(), QStringLiteral("Sorted"));
}

void TstTransformSort::rankByColumn()
{
    StubItem node(1);
    // Sorted by value: a1, b1, a1, b2, a3; ties only within a group.
    node.setData({"g", "v"}, {{"a", "1"}, {"a", "1"}, {"b", "1"}, {"b", "2"}, {"a", "3"}});
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Columns")->setValue(sortColumns(node, {2}));
    sort.parameter("Rank_Add")->setValue(true);
    sort.parameter("Rank_Types")->setValue("Dense");
    sort.parameter("Rank_By")->setValue(node.ref(0).toVariant());
    bool failed = false;
    const Dataset result = sort.execute({&node}, failed);
    // Rank_By does not gather the groups: the rows stay sorted by value, and the three rows with
    // value 1 keep their input order.
    QCOMPARE(columnOf(result, 0), (QStringList{"a", "a", "b", "b", "a"}));
    // Group a has the values 1, 1, 3 and so the dense ranks 1, 1, 2; group b has 1, 2 and ranks 1,
    // 2. A single ranking would have given the last row 3.
    QCOMPARE(columnOf(result, 2), (QStringList{"1", "1", "1", "2", "2"}));
}

void TstTransformSort::rankWithoutHeaderOrKeys()
{
    StubItem node(1);
    node.setData({}, {{"b", "2"}, {"a", "1"}});
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Rank_Add")->setValue(true);
    bool failed = false;
    Dataset result = sort.execute({&node}, failed);
    // An input without a header gets its column positions as names once the rank column brings a
    // header with it.
    QCOMPARE(result.columnNames(), (QStringList{"1", "2", "Rank"}));
    // Without a sort key there is nothing to rank by: the column is added, but its cells stay
    // empty and the rows keep their order.
    QCOMPARE(columnOf(result, 2), (QStringList{"", ""}));
    QCOMPARE(columnOf(result, 0), (QStringList{"b", "a"}));
    // The order is unchanged, yet the added column makes the result differ from the input.
    QCOMPARE(sort.summary(), QStringLiteral("Sorted"));
    QVERIFY(sort.info().isEmpty());

    // The same transform runs again, so the messages of the first run are dropped first.
    sort.clearMessages();
    sort.parameter("Columns")->setValue(sortColumns(node, {1}));
    result = sort.execute({&node}, failed);
    QCOMPARE(columnOf(result, 0), (QStringList{"a", "b"}));
    QCOMPARE(columnOf(result, 2), (QStringList{"1", "2"}));
}

void TstTransformSort::noColumnsIsNoChange()
{
    StubItem node(1);
    node.setData({"v"}, {{"2"}, {"1"}});
    TransformSort sort;
    sort.createParameters({&node}, false);
    bool failed = true;
    // Compares the whole data set, not just the cells of one column.
    QCOMPARE(sort.execute({&node}, failed), *node.dataset());
    QVERIFY(!failed);
    QCOMPARE(sort.summary(), QStringLiteral("No changes"));
    sort.addUnsetWarnings();
    // The warning names the option as 'Sorting', not as Columns, and counts one option because an
    // empty Rank_By does not warn.
    QCOMPARE(sort.warnings(), QStringList{"1 option not set ('Sorting')"});

    // Only gone columns: the same.
    sort.clearMessages();
    sort.parameter("Columns")->setValue(sortColumns(node, {9}));
    QCOMPARE(sort.execute({&node}, failed), *node.dataset());
    QCOMPARE(sort.summary(), QStringLiteral("No changes"));

    // Already in order.
    sort.clearMessages();
    // The input is 2, 1, which is already descending.
    sort.parameter("Columns")->setValue(sortColumns(node, {-1}));
    sort.execute({&node}, failed);
    QCOMPARE(sort.summary(), QStringLiteral("No changes"));

    sort.clearMessages();
    // Two inputs are not accepted: the result has no columns and no summary is written.
    QVERIFY(sort.execute({&node, &node}, failed).hasNoColumns());
    QVERIFY(sort.summary().isEmpty());
}

void TstTransformSort::noRowsStillReports()
{
    StubItem node(1);
    node.setData({"a", "b"});
    TransformSort sort;
    sort.createParameters({&node}, false);
    // The order of the keys is the order of the report lines, whatever the order of the columns: b
    // first, then a descending.
    sort.parameter("Columns")->setValue(sortColumns(node, {2, -1}));
    bool failed = false;
    const Dataset result = sort.execute({&node}, failed);
    QCOMPARE(result.rowCount(), 0);
    // With no values to judge by, a column is reported as Text.
    QCOMPARE(sort.info(), QStringList{"Column 'b' sorted ascending as Text\n"
                                      "Column 'a' sorted descending as Text"});
    QCOMPARE(sort.summary(), QStringLiteral("No changes"));
}

// A long sort reports progress from inside the sort itself, so that a Stop pressed meanwhile
// (or the memory limit, which sets the same flag) ends the item there without a result.
void TstTransformSort::stopActsInsideTheSort()
{
    QList<QStringList> rows;
    // 7919 shares no factor with 50000, so the remainders are a permutation: 50000 distinct texts
    // in scrambled order. The largest product, 49999 * 7919, still fits in an int.
    for (int r = 0; r < 50000; ++r)
        rows.append({QStringLiteral("t%1").arg((r * 7919) % 50000)});
    StubItem node(1);
    node.setData({"v"}, rows);
    TransformSort sort;
    sort.createParameters({&node}, false);
    sort.parameter("Columns")->setValue(sortColumns(node, {1}));
    QList<double> fractions;
    // The slot runs inside execute, as sender and receiver live in the same thread, so the flag is
    // set while the sort is still at work.
    connect(&sort, &Transform::processed, this, [&fractions](double fraction) {
        fractions << fraction;
        if (fraction > 0.2)
            stopRequested = true;
    });
    bool failed = false;
    const Dataset result = sort.execute({&node}, failed);
    // Put back before the checks, because a failing QVERIFY leaves the function at once and the
    // flag would stay set for whatever runs next.
    stopRequested = false;
    QVERIFY(failed);
    QVERIFY(result.hasNoColumns());
    QCOMPARE(sort.warnings().last(), QStringLiteral("Stopped before the result was complete"));
    QVERIFY(fractions.size() > 2);
    // The last report lies past the 0.2 that triggers the stop but short of the end, so the run
    // was cut off midway.
    QVERIFY(fractions.last() > 0.2 && fractions.last() < 1.0);
}

QTEST_GUILESS_MAIN(TstTransformSort)
#include "tst_transformsort.moc"
