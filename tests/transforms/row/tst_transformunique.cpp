/*
 * Checks a transform that merges rows with equal key columns into one row and reduces the other
 * columns by an operation each, such as sum, concat or latest date. Some tests call the transform
 * directly through UniqueRun; those about saved options go through TransformFixture, which creates
 * it by name, reads the option text and runs it. They follow how such a text, with or without
 * column names beside it, is matched to the columns of the input and what is written back
 * afterwards. Results must be the same for inputs held as strings and as compact columns. In the
 * fixture tests the text is set first, then the names, then the run is made.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "app/optiondefaults.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "transforms/row/transformunique.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// A Unique on `node` whose entries are (0-based column, operation) pairs.
struct UniqueRun {
    // Held by reference: the item must outlive this object, and it must have its data before
    // setOperations asks it for column references.
    StubItem &node;
    TransformUnique unique;
    // Holds the outcome of the latest run.
    bool failed = false;

    // Creates the options at once, so a test can set them by name as soon as the object exists.
    explicit UniqueRun(StubItem &item) : node(item) { unique.createParameters({&node}, false); }
    void setOperations(const QList<QPair<int, int>> &entries)
    {
        // Replaces the whole list, including the default key on the first column. {{0, 0}, {1, 3}}
        // makes column 0 the key and sums column 1.
        QList<UniqueColumnOption> options;
        for (const auto &entry : entries)
            options.append(UniqueColumnOption{node.ref(entry.first), entry.second});
        unique.parameter("Column_Options")->setValue(uniqueColumnOptionsToVariant(options));
    }
    Dataset run()
    {
        // Lets one object run several times with messages that belong to the last run alone.
        unique.clearMessages();
        return unique.execute({&node}, failed);
    }
};

} // namespace

class TstTransformUnique : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void options();
    void statesAndDateUse();
    void datesCompareAsDates_data();
    void datesCompareAsDates();
    void compactInputGivesTheSameRows_data();
    void compactInputGivesTheSameRows();
    void countHeader_data();
    void countHeader();
    void drilldownAndProgress();
    void lostKeyColumnFails();
    void optionsFollowMovedColumns_data();
    void optionsFollowMovedColumns();
    void namesWrittenBesideThePositions();
    void reconnectedColumnsNamedTwentyAtMost();
    void positionalTextSavedWithNames();

private:
    std::unique_ptr<ScratchSettings> m_scratch;
};

void TstTransformUnique::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    QVERIFY(m_scratch->isValid());
    // Just one format, so 05/01/2020 is 5 January in the date tests.
    OptionDefaults(m_scratch->settings()).setDateFormats(QStringLiteral("dd/MM/yyyy"));
    // Fixes the group separator expected in '2,498 row(s) removed'.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformUnique::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformUnique::options()
{
    StubItem node;
    node.setData({"A", "B"}, {{"a", "1"}});
    TransformUnique unique;
    unique.createParameters({&node}, false);
    QStringList names;
    QStringList labels;
    for (const Parameter *option : unique.parameters()) {
        names << option->name();
        labels << option->label();
    }
    QCOMPARE(names, (QStringList{"Column_Options", "Delim", "Concat_Ignore_Empty", "Count",
                                 "Case_Sensitive", "Drilldown"}));
    QCOMPARE(labels,
             (QStringList{"Column options", "Concat delimiter", "ignore empty values for concat",
                          "add count column", "case sensitive", "allow drilldown"}));
    // A fresh item keys on the first column.
    const QList<UniqueColumnOption> entries =
        unique.parameter("Column_Options")->uniqueColumnOptions();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().column, node.ref(0));
    // Operation 0 marks a key column.
    QCOMPARE(entries.first().option, 0);
    QCOMPARE(unique.parameter("Delim")->stringValue(), QStringLiteral(","));
    QCOMPARE(unique.parameter("Delim")->toolTip(),
             QStringLiteral("The delimiter to use between concatenated terms for 'Concat' or "
                            "'Concat distinct'."));
    QCOMPARE(unique.parameter("Case_Sensitive")->toolTip(),
             QStringLiteral("Check for case sensitive 'Keep unique' matching."));
    QVERIFY(unique.keywords().contains("group_by"));
    // The caller owns the clone, which must have all six options listed above.
    std::unique_ptr<Transform> copy(unique.clone());
    QCOMPARE(copy->parameters().size(), 6);
}

void TstTransformUnique::statesAndDateUse()
{
    StubItem node;
    node.setData({"A", "B", "C"}, {{"a", "1", "x"}});
    UniqueRun u(node);
    // Asks for the states anew on each call, so it reflects the operations set just before.
    auto delimEnabled = [&u] {
        return u.unique.parameterStates().contains(qMakePair(QStringLiteral("Delim"), true));
    };
    // A key and a sum need neither a delimiter nor the date formats.
    u.setOperations({{0, 0}, {1, 3}});
    QVERIFY(!delimEnabled());
    QVERIFY(!u.unique.usesDateFormats());
    // Operation 5 picks the earliest date and so brings in the date formats; operation 8 is the
    // one that makes use of the delimiter.
    u.setOperations({{0, 0}, {1, 8}, {2, 5}});
    QVERIFY(delimEnabled());
    QVERIFY(u.unique.usesDateFormats());
    // A transform whose parameters were not created must still answer both questions: no states,
    // and no use of date formats.
    TransformUnique prototype;
    QVERIFY(prototype.parameterStates().isEmpty());
    QVERIFY(!prototype.usesDateFormats());
}

void TstTransformUnique::datesCompareAsDates_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("cells") << false;
    QTest::newRow("compact columns") << true;
}

void TstTransformUnique::datesCompareAsDates()
{
    QFETCH(bool, compact);
    // By text or by number the answers would be other cells. Of equal dates the first row's
    // text wins.
    const Dataset rows = makeDataset({{"k", "05/01/2020", "05/01/2020"},
                                      {"j", "01/01/2000", ""},
                                      {"k", "17/03/2019", "17/03/2019"},
                                      {"k", "01/02/2020", "01/02/2020"},
                                      {"j", " 01/01/2000", "02/02/2002"},
                                      {"k", "", " 17/03/2019"},
                                      {"k", "01/02/2020 ", "18/03/2019"}},
                                     {"K", "Latest", "Earliest"});
    StubItem node;
    // Both data rows use the same cells and the same expected result; the way the input holds them
    // is all that differs.
    node.setData(compact ? compactDataset(rows, 3) : rows);
    UniqueRun u(node);
    // Column 0 is the key, operation 4 takes the latest date and operation 5 the earliest.
    u.setOperations({{0, 0}, {1, 4}, {2, 5}});
    const Dataset result = u.run();
    QVERIFY(!u.failed);
    // For k the latest is 1 February 2020, though '17/03/2019' is greater as text, and the
    // earliest is 17 March 2019. Spaces around a date do not stop it from being read, so
    // '01/02/2020 ' ties with the earlier row and loses. For j the empty cell is passed over and
    // 02/02/2002 is the earliest. Groups come out in the order of their first rows, k before j.
    QCOMPARE(rowTexts(result), (QStringList{"k|01/02/2020|17/03/2019", "j|01/01/2000|02/02/2002"}));
    // The key and date columns are read from their arenas: no cells made.
    const CompactColumns columns = node.dataset()->compactColumns();
    // An input held as strings has no compact columns, so this loop has work to do just in the
    // compact case.
    for (int c = 0; c < columns.size(); ++c) {
        std::vector<CompactColumn::Piece> pieces;
        QVERIFY2(columns.at(c)->pieces(&pieces), qPrintable(QString::number(c)));
    }
}

void TstTransformUnique::compactInputGivesTheSameRows_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("cellsLeftUnmade"); // of the value column
    QTest::newRow("keep first") << int(UniqueKeepFirst) << QStringList{"a|1.5", "b|"} << true;
    QTest::newRow("keep last") << int(UniqueKeepLast) << QStringList{"a|", "b|x"} << true;
    QTest::newRow("keep first non-empty")
        << int(UniqueKeepFirstNonEmpty) << QStringList{"a|1.5", "b|\u20ac7"} << true;
    QTest::newRow("keep last non-empty")
        << int(UniqueKeepLastNonEmpty) << QStringList{"a|2", "b|x"} << true;
    QTest::newRow("sum") << int(UniqueSum) << QStringList{"a|3.5", "b|7"} << true;
    // The maximum compares by number but returns the text of the winning cell, so the currency
    // sign stays.
    QTest::newRow("maximum") << int(UniqueMaximum) << QStringList{"a|2", "b|\u20ac7"} << true;
    // Concat and count distinct work on the texts themselves, so nothing is claimed about the
    // cells of their value column.
    QTest::newRow("concat") << int(UniqueConcat) << QStringList{"a|1.5,2", "b|\u20ac7,x"} << false;
    // The empty cell counts as a value of its own: both groups reach 3, although empty values are
    // set to be ignored for concat.
    QTest::newRow("count distinct")
        << int(UniqueCountDistinct) << QStringList{"a|3", "b|3"} << false;
}

// A Unique of an input held as read (compact columns) gives the rows of the same input held as
// strings, in compact columns; the key column, and a column read as numbers or kept from a
// row of each group, are read without making their cells.
void TstTransformUnique::compactInputGivesTheSameRows()
{
    QFETCH(int, operation);
    QFETCH(QStringList, rows);
    QFETCH(bool, cellsLeftUnmade);
    const Dataset plain = makeDataset(
        {{"a", "1.5"}, {"b", ""}, {"a", "2"}, {"b", "\u20ac7"}, {"a", ""}, {"b", "x"}}, {"K", "V"});
    // The same expected rows are used for both forms, which ties the compact path to the plain
    // one.
    for (const bool compact : {false, true}) {
        StubItem node;
        node.setData(compact ? compactDataset(plain, 4) : plain);
        UniqueRun u(node);
        u.unique.parameter("Delim")->setValue(QStringLiteral(","));
        u.unique.parameter("Concat_Ignore_Empty")->setValue(true);
        // The key is the same in all runs; the operation on the second column comes from the data
        // row.
        u.setOperations({{0, UniqueKeepUnique}, {1, operation}});
        const Dataset result = u.run();
        QVERIFY(!u.failed);
        // The result's columns are compact too: rows taken from the input as selections of
        // its columns, made texts in columns of their own, never a row of strings per group.
        const CompactColumns made = result.compactColumns();
        QCOMPARE(made.size(), 2);
        CompactColumn::Layout layout;
        // The layout is asked of the result columns just for a compact input; for a plain one,
        // their number and their texts are what is checked.
        for (const std::shared_ptr<CompactColumn> &column : made)
            QVERIFY(!compact || column->layout(&layout));
        QCOMPARE(rowTexts(result), rows);
        const CompactColumns columns = node.dataset()->compactColumns();
        QCOMPARE(columns.size(), compact ? 2 : 0);
        for (int c = 0; c < columns.size(); ++c) {
            std::vector<CompactColumn::Piece> pieces;
            // The key column must be untouched whatever the operation is, the value column just
            // where the data row says so.
            if (c == 0 || cellsLeftUnmade)
                QVERIFY2(columns.at(c)->pieces(&pieces), qPrintable(QString::number(c)));
        }
    }
}

void TstTransformUnique::countHeader_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("expectedHeader");
    QTest::addColumn<QString>("summary");
    // Without a header the columns are named by position, so that Count can stand beside them.
    // Both rows have key a, so one is removed.
    QTest::newRow("no header") << QStringList{} << QList<QStringList>{{"a", "1"}, {"a", "2"}}
                               << QStringList{"1", "2", "Count"}
                               << QStringLiteral("1 row(s) removed");
    // An empty name is replaced by its position, 2, while K is kept. The keys differ and no row
    // goes away, so the summary says 'No changes' despite the added column.
    QTest::newRow("empty name") << QStringList{"K", ""}
                                << QList<QStringList>{{"a", "1"}, {"b", "2"}}
                                << QStringList{"K", "2", "Count"} << QStringLiteral("No changes");
    QTest::newRow("no rows") << QStringList{"K", "V"} << QList<QStringList>{}
                             << QStringList{"K", "V", "Count"} << QStringLiteral("No changes");
}

void TstTransformUnique::countHeader()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, expectedHeader);
    QFETCH(QString, summary);
    StubItem node;
    node.setData(makeDataset(rows, header));
    // Without rows, the item is given the header alone, replacing the data set from the line
    // above.
    if (rows.isEmpty())
        node.setData(header);
    UniqueRun u(node);
    u.unique.parameter("Count")->setValue(true);
    // The second column gets no entry here, yet it stays in the result, as the expected headers
    // show.
    u.setOperations({{0, 0}});
    const Dataset result = u.run();
    QCOMPARE(result.columnNames(), expectedHeader);
    // The count comes from no input column, so its reference is the default one.
    QCOMPARE(result.columnRefs().last(), ColumnRef());
    QCOMPARE(u.unique.summary(), summary);
}

void TstTransformUnique::drilldownAndProgress()
{
    StubItem node;
    QList<QStringList> rows;
    for (int r = 0; r < 2500; ++r)
        rows.append({r % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
    node.setData(makeDataset(rows, {"K"}));
    // No operations are set: the default key on the first column does the grouping.
    UniqueRun u(node);
    u.unique.parameter("Drilldown")->setValue(true);
    QSignalSpy spy(&u.unique, &Transform::processed);
    const Dataset result = u.run();
    QCOMPARE(columnOf(result, 0), (QStringList{"even", "odd"}));
    // Two groups remain of 2500 rows.
    QCOMPARE(u.unique.summary(), QStringLiteral("2,498 row(s) removed"));
    // The group 'odd' is result row 1 because its first row, input row 1, comes after the first
    // 'even' one.
    const QList<RowIndex> odd = result.drilldownRows(RowIndex(1), ColumnIndex(-1));
    QCOMPARE(odd.size(), 1250);
    // The rows handed back must be input row numbers, so they are looked up in the input and not
    // in the result.
    for (const RowIndex &row : odd)
        QCOMPARE(node.dataset()->cell(row, ColumnIndex(0)), QStringLiteral("odd"));
    // Rows 0, 1000 and 2000, then group 0.
    QCOMPARE(spy.count(), 4);
}

void TstTransformUnique::lostKeyColumnFails()
{
    // Saved with the key on B; B is gone now while A and C remain.
    TransformFixture fixture;
    StubItem *input = fixture.addInput(makeDataset({{"a", "1", "x"}}, {"A", "B", "C"}));
    QVERIFY(fixture.create(QStringLiteral("Unique")));
    // One operation per column in order: keep first A, key B, sum C.
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), QStringLiteral("1^0^3")));
    // This run must succeed first: it ties the positions in the text to the columns A, B and C,
    // which is how the later warning can name B.
    QCOMPARE(fixture.run().status, int(StatusDone));

    Dataset reduced = makeDataset({{"a", "x"}}, {"A", "C"});
    // A and C keep their references, so to the transform they are the same columns as before and B
    // alone is lost.
    reduced.setColumnRefs({input->ref(0), input->ref(2)});
    input->setData(reduced);
    // Marks the input as changed, so that the next run has a reason to work again.
    input->setStatus(StatusToDo, true);
    const TransformRunResult result = fixture.run();
    // Losing a key is an error, not a warning with a result, since rows grouped without it would
    // mean something else.
    QCOMPARE(result.status, int(StatusError));
    QVERIFY2(result.warnings.contains(
                 QStringLiteral("Option 'Column options': 'B' not found in the input")),
             qPrintable(result.warnings.join('\n')));
}

void TstTransformUnique::optionsFollowMovedColumns_data()
{
    QTest::addColumn<QStringList>("header"); // the input's columns now
    QTest::addColumn<QString>("text");       // operations as saved for A, B, C
    QTest::addColumn<QString>("names");      // the names written beside them
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("info");
    // Key A, sum B, keep first C, saved for A, B, C.
    const QString text = QStringLiteral("0^3^1");
    const QString names = QStringLiteral("A^B^C");
    // A stays a, B sums 1 + 2 = 3, and C keeps its first value x. Nothing moved, so nothing is
    // reported.
    QTest::newRow("same places") << QStringList{"A", "B", "C"} << text << names
                                 << QStringList{"a|3|x"} << QStringList{} << QStringList{};
    // The result follows the column order of the input, while the messages follow the saved order
    // A, B, C.
    QTest::newRow("reordered") << QStringList{"C", "A", "B"} << text << names
                               << QStringList{"x|a|3"} << QStringList{}
                               << QStringList{"Reconnected to column 'A' for 'Column_Options'",
                                              "Reconnected to column 'B' for 'Column_Options'",
                                              "Reconnected to column 'C' for 'Column_Options'"};
    // N has no saved operation and comes out as its first value, 1. A is still at its place and is
    // not reported; B and C have moved.
    QTest::newRow("inserted") << QStringList{"A", "N", "B", "C"} << text << names
                              << QStringList{"a|1|3|x"} << QStringList{}
                              << QStringList{"Reconnected to column 'B' for 'Column_Options'",
                                             "Reconnected to column 'C' for 'Column_Options'"};
    // No column is called B any more, but A and C are still where they were, so the operation goes
    // to the column at the place of B and the message gives the saved name.
    QTest::newRow("renamed keeps its place")
        << QStringList{"A", "Amount", "C"} << text << names << QStringList{"a|3|x"} << QStringList{}
        << QStringList{"Reconnected to column 'B' for 'Column_Options'"};
    QTest::newRow("re-cased keeps its place")
        << QStringList{"A", "b", "C"} << text << names << QStringList{"a|3|x"} << QStringList{}
        << QStringList{"Reconnected to column 'B' for 'Column_Options'"};
    // Without names there is just the position to go by: D, past the end of the text, keeps its
    // first value d, and the run warns instead of failing.
    QTest::newRow("no names, other count")
        << QStringList{"A", "B", "C", "D"} << text << QString() << QStringList{"a|3|x|d"}
        << QStringList{"'Column options' was saved for 3 columns and the input has 4: the "
                       "operations are applied by position"}
        << QStringList{};
}

void TstTransformUnique::optionsFollowMovedColumns()
{
    QFETCH(QStringList, header);
    QFETCH(QString, text);
    QFETCH(QString, names);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, info);
    // Two rows of one key: A a, B 1 and 2, C x (N, D, Amount and b as other columns).
    const QHash<QString, QStringList> cells{
        {"A", {"a", "a"}}, {"B", {"1", "2"}},      {"C", {"x", "y"}}, {"N", {"1", "1"}},
        {"D", {"d", "e"}}, {"Amount", {"1", "2"}}, {"b", {"1", "2"}}};
    QList<QStringList> rows{{}, {}};
    // A header name missing from the table would give an empty list, and at(0) would then be out
    // of range, so a new data row may need an entry there. N holds 1 twice, so a sum that landed
    // on it by mistake would show 2.
    for (const QString &name : header) {
        rows[0] << cells.value(name).at(0);
        rows[1] << cells.value(name).at(1);
    }
    TransformFixture fixture;
    fixture.addInput(makeDataset(rows, header));
    QVERIFY(fixture.create(QStringLiteral("Unique")));
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), text));
    // The names are handed over after the text and before the run, which is when they are matched
    // to the columns. An empty string stands for a text saved without names.
    fixture.transform()
        ->parameter(QStringLiteral("Column_Options"))
        ->columnText()
        .setPendingColumnNames(names);
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(rowTexts(result.data), expected);
    QCOMPARE(result.warnings, warnings);
    QCOMPARE(result.info, info);
}

void TstTransformUnique::reconnectedColumnsNamedTwentyAtMost()
{
    // A saved header of 30 columns read reversed: each column is found at another place, and
    // the run says so for the first twenty, then how many more.
    QStringList header, cells, ops, names;
    // The header is c30 to c1 while the names run from c1 to c30. With an even number of columns,
    // reversing leaves none in its place, so all 30 are reconnected.
    for (int c = 1; c <= 30; ++c) {
        header.prepend(QStringLiteral("c%1").arg(c));
        cells << QStringLiteral("v");
        // One key is enough: c1, wherever it is found.
        ops << (c == 1 ? QStringLiteral("0") : QStringLiteral("1"));
        names << QStringLiteral("c%1").arg(c);
    }
    TransformFixture fixture;
    fixture.addInput(makeDataset({cells}, header));
    QVERIFY(fixture.create(QStringLiteral("Unique")));
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), ops.join(QLatin1Char('^'))));
    fixture.transform()
        ->parameter(QStringLiteral("Column_Options"))
        ->columnText()
        .setPendingColumnNames(names.join(QLatin1Char('^')));
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    QStringList expected;
    for (int c = 1; c <= 20; ++c)
        expected << QStringLiteral("Reconnected to column 'c%1' for 'Column_Options'").arg(c);
    // 30 reconnected columns less the 20 named ones leaves 10 for the closing line.
    expected << QStringLiteral("Reconnected 10 more columns for 'Column_Options'");
    QCOMPARE(result.info, expected);
}

void TstTransformUnique::namesWrittenBesideThePositions()
{
    TransformFixture fixture;
    StubItem *input = fixture.addInput(makeDataset({{"a", "1", "x"}}, {"A", "B", "C"}));
    QVERIFY(fixture.create(QStringLiteral("Unique")));
    Parameter *option = fixture.transform()->parameter(QStringLiteral("Column_Options"));
    // Before the run the text read is written back with its names.
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), QStringLiteral("1^0^99")));
    // None of these names is a column of the input, so the run cannot match them.
    option->columnText().setPendingColumnNames(QStringLiteral("X^Y^Z"));
    // Names are read with '^' between them and written with the character 0x1f.
    QCOMPARE(option->columnText().documentColumnNames(*option), QStringLiteral("X\x1fY\x1fZ"));
    fixture.run();
    // No name was found: the run applied the operations by position, and a save writes the
    // text and its names as read, so the document still means what it said once its input
    // has those columns again.
    QCOMPARE(option->toString(), QStringLiteral("1\x1f"
                                                "0\x1f"
                                                "99"));
    QCOMPARE(option->columnText().documentColumnNames(*option), QStringLiteral("X\x1fY\x1fZ"));

    // Once the user sets the operations, they are written for today's columns and names.
    option->setValue(
        uniqueColumnOptionsToVariant({{input->ref(0), 0}, {input->ref(1), 1}, {input->ref(2), 3}}));
    // The literal is split after the separator because a hex escape takes all hex digits that
    // follow: \x1f and 1 in one literal would be read as a single, larger escape.
    QCOMPARE(option->toString(), QStringLiteral("0\x1f"
                                                "1\x1f"
                                                "3"));
    // The pending names X, Y and Z are gone; the letters B and C are hex digits too, hence the
    // same split.
    QCOMPARE(option->columnText().documentColumnNames(*option), QStringLiteral("A\x1f"
                                                                               "B\x1f"
                                                                               "C"));
}

void TstTransformUnique::positionalTextSavedWithNames()
{
    // A text without names read onto as many columns as it has acts on the columns at its
    // places: a save writes their names beside it, so that the next export that loses or
    // moves one is read by its names. Read onto another count, it keeps its text as read.
    TransformFixture fixture;
    StubItem *input = fixture.addInput(makeDataset({{"a", "1", "x"}}, {"A", "B", "C"}));
    QVERIFY(fixture.create(QStringLiteral("Unique")));
    Parameter *option = fixture.transform()->parameter(QStringLiteral("Column_Options"));
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), QStringLiteral("0^3^1")));
    // Before a run the text has not met any columns, so there are no names to write.
    QCOMPARE(option->columnText().documentColumnNames(*option), QString());
    fixture.run();
    QCOMPARE(option->toString(), QStringLiteral("0\x1f"
                                                "3\x1f"
                                                "1"));
    QCOMPARE(option->columnText().documentColumnNames(*option), QStringLiteral("A\x1f"
                                                                               "B\x1f"
                                                                               "C"));
    // Four columns now, against a text of three operations.
    input->setData(makeDataset({{"a", "1", "x", "d"}}, {"A", "B", "C", "D"}));
    // Setting the text again discards the names gained in the first run, which the last check
    // depends on.
    QVERIFY(fixture.setOption(QStringLiteral("Column_Options"), QStringLiteral("0^3^1")));
    fixture.run();
    QCOMPARE(option->columnText().documentColumnNames(*option), QString());
}

// Unlike the two tests above, this one starts through QTEST_MAIN, which creates a GUI application
// object when the build links the GUI modules.
QTEST_MAIN(TstTransformUnique)
#include "tst_transformunique.moc"
