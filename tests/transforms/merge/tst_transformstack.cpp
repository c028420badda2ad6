/*
 * Feeds small stub inputs to a TransformStack and compares the stacked dataset, its info, warnings
 * and summary with the expected values. StackFixture holds the inputs and the transform, so a test
 * adds inputs, calls create(), sets options and then runs. create() hands the inputs to the stack,
 * so it comes after the inputs are added and before an option is set. Cells are written as "a|b"
 * texts on the way in and compared in the same form through rowTexts(). Each test builds its own
 * fixture; the one state that outlives a fixture is the stopRequested flag, which the stop test
 * sets and resets.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/merge/transformstack.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace
{

// Rows from "a|b" texts.
QList<QStringList> rows(const QStringList &texts)
{
    // split() keeps empty parts, so "1||" gives three cells, the last two empty, and an empty text
    // gives a row with one empty cell.
    QList<QStringList> list;
    for (const QString &text : texts)
        list.append(text.split(QLatin1Char('|')));
    return list;
}

// Upstream stub items placed top to bottom in the order added, and a Stack on them.
struct StackFixture {
    // The items are held by pointer so that the references add() returns stay valid while later
    // calls grow the vector.
    std::vector<std::unique_ptr<StubItem>> items;
    // Declared after items and therefore destroyed first, so the inputs outlive the transform that
    // was given them.
    std::unique_ptr<TransformStack> stack{new TransformStack};

    // An empty header with row texts makes a headerless input, and one with no rows either makes
    // an input without columns; tests use both.
    StubItem &add(const QStringList &header, const QStringList &rowTexts = {})
    {
        items.emplace_back(new StubItem);
        StubItem &item = *items.back();
        // The size already counts the new item, so the first one lies at y = 100, the second at
        // 200 and so on.
        item.setPos(0, 100.0 * items.size());
        item.setData(header, rows(rowTexts));
        return item;
    }
    // Pointers in the order added; the fixture keeps ownership, so the list is good only while the
    // fixture lives.
    QList<SourceItem *> inputs() const
    {
        QList<SourceItem *> list;
        for (const auto &item : items)
            list.append(item.get());
        return list;
    }
    void create() { stack->createParameters(inputs(), false); }
    Parameter *option(const char *name) { return stack->parameter(QLatin1String(name)); }
    // Clears the messages first so that a test can compare the whole info or warnings list with
    // one run's output. A set error flag is only logged, and the result is still returned; the
    // test that expects a failure calls execute() itself.
    Dataset run()
    {
        stack->clearMessages();
        bool failed = false;
        const Dataset result = stack->execute(inputs(), failed);
        if (failed)
            qWarning("execute set the error flag");
        return result;
    }
    // Takes an index from 0 and shows it from 1, so heading(0) reads like "Input 1 (stub, 3 cols x
    // 1 row)". The size is read from the item when called, so the text fits the data the item has
    // then.
    QString heading(int i) const
    {
        const StubItem &item = *items.at(i);
        return QStringLiteral("Input %1 (%2, %3)")
            .arg(QString::number(i + 1), item.label(), item.boxSizeText());
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data is not a test itself
// but fills the table from which the slot of the same name is run once per row.
class TstTransformStack : public QObject
{
    Q_OBJECT

private slots:
    void identityAndOptions();
    void headerNameAlignment();
    void headerNameOnlyFirstColumns();
    void compactInputsStayCompact();
    void headerNameMatching_data();
    void headerNameMatching();
    void exactNameWinsOverLooserMatch_data();
    void exactNameWinsOverLooserMatch();
    void repeatedNames();
    void columnNumberAlignment_data();
    void columnNumberAlignment();
    void columnNumberNameWarning();
    void separators();
    void separatorAfterInputWithoutColumns();
    void inputOrder();
    void messageCap();
    void wideInputsInAnotherOrder();
    void stopWhileAligningWideInputs();
};

void TstTransformStack::identityAndOptions()
{
    StackFixture f;
    f.add({"a"});
    f.create();
    QStringList names;
    for (const Parameter *option : f.stack->parameters())
        names.append(option->name());
    QCOMPARE(names, (QStringList{"Align_Cols", "Only_First_Cols", "Add_Separators",
                                 "User_Defined_Row_Value"}));
    QCOMPARE(f.option("Align_Cols")->stringValue(), QStringLiteral("Header name"));
    QCOMPARE(f.option("User_Defined_Row_Value")->stringValue(), QStringLiteral("---"));
    QCOMPARE(f.stack->maxInputs(), Transform::UnlimitedInputs);
    // The flag tells whether the separator text is in use: it follows Add_Separators, off at first
    // and on once that option is set.
    QCOMPARE(f.stack->parameterStates(),
             (QList<QPair<QString, bool>>{{QStringLiteral("User_Defined_Row_Value"), false}}));
    f.option("Add_Separators")->setValue(true);
    QCOMPARE(f.stack->parameterStates(),
             (QList<QPair<QString, bool>>{{QStringLiteral("User_Defined_Row_Value"), true}}));

    // An empty input list is a valid call that gives a dataset without columns and leaves the
    // summary empty.
    bool failed = false;
    QVERIFY(f.stack->execute({}, failed).hasNoColumns());
    QVERIFY(f.stack->summary().isEmpty());
}

void TstTransformStack::headerNameAlignment()
{
    StackFixture f;
    StubItem &first = f.add({"id", "name"}, {"1|ann"});
    StubItem &second = f.add({"name", "ID", "extra"}, {"bob|2|x"});
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), (QStringList{"id", "name", "extra"}));
    // The second input's "bob|2|x" is reordered to "2|bob|x", because 'ID' goes under 'id' and
    // 'extra' opens a third column. The first input has nothing for that column, so its row is
    // padded with an empty cell.
    QCOMPARE(rowTexts(result), (QStringList{"1|ann|", "2|bob|x"}));
    // A result column refers back to the input that introduced it: 'id' to the first input,
    // 'extra' to the second.
    QCOMPARE(result.columnRef(ColumnIndex(0)), first.ref(0));
    QCOMPARE(result.columnRef(ColumnIndex(2)), second.ref(2));
    QCOMPARE(f.stack->summary(), QStringLiteral("2 inputs stacked"));
    // Each input gives one block: its heading, a line per column in the input's own column order,
    // and an empty line to close it.
    QCOMPARE(f.stack->info(), (QStringList{f.heading(0) + ":", "Added 'id' (column 1)",
                                           "Added 'name' (column 2)", "", f.heading(1) + ":",
                                           "Aligned 'name' (column 1) under 'name' (column 2)",
                                           "Aligned 'ID' (column 2) under 'id' (column 1)",
                                           "Added 'extra' (column 3) from dataset 2", ""}));
    QCOMPARE(
        f.stack->warnings(),
        (QStringList{f.heading(0) + " missing 1 column(s) in the final dataset:", "extra", ""}));
}

// Inputs straight from a reader are stacked column by column: the result's columns join the
// inputs' arenas, and no input's cells are made, aligned by name or by number.
void TstTransformStack::compactInputsStayCompact()
{
    for (const bool byName : {true, false}) {
        StackFixture f;
        // Added with headers only; setData() below replaces this content with compact datasets.
        StubItem &first = f.add({"id", "name"});
        StubItem &second = f.add({"name", "ID", "extra"});
        first.setData(compactDataset(makeDataset(rows({"1|ann", "3|cy"}), {"id", "name"}), 1));
        second.setData(compactDataset(makeDataset(rows({"bob|2|x"}), {"name", "ID", "extra"})));
        f.create();
        if (!byName)
            f.option("Align_Cols")->setValue(QStringLiteral("Column number"));
        const Dataset result = f.run();
        QVERIFY(!result.compactColumns().isEmpty());
        // Checked before rowTexts() reads the result, so it shows the state in which the run alone
        // left the inputs.
        for (const StubItem *item : {&first, &second}) {
            CompactColumn::Layout layout;
            for (const std::shared_ptr<CompactColumn> &column : item->dataset()->compactColumns())
                QVERIFY(column->layout(&layout));
        }
        // By name the last row is turned into "2|bob|x"; by number 'name' simply lands under 'id'
        // and the row stays "bob|2|x". 'extra' is added in both modes, which pads the first
        // input's two rows.
        QCOMPARE(rowTexts(result), byName ? (QStringList{"1|ann|", "3|cy|", "2|bob|x"})
                                          : (QStringList{"1|ann|", "3|cy|", "bob|2|x"}));
    }
}

void TstTransformStack::headerNameOnlyFirstColumns()
{
    StackFixture f;
    f.add({"id", "name"}, {"1|ann"});
    f.add({"name", "ID", "extra"}, {"bob|2|x"});
    f.create();
    // The final dataset keeps the first input's two columns, so 'extra' is dropped with an info
    // line, and no input is short of a column that would need a warning.
    f.option("Only_First_Cols")->setValue(true);
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), (QStringList{"id", "name"}));
    QCOMPARE(rowTexts(result), (QStringList{"1|ann", "2|bob"}));
    QVERIFY(f.stack->info().contains(QStringLiteral("Ignored 'extra' (column 3) from dataset 2")));
    QVERIFY(f.stack->warnings().isEmpty());
}

void TstTransformStack::headerNameMatching_data()
{
    QTest::addColumn<QStringList>("firstHeader");
    QTest::addColumn<QStringList>("secondHeader");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QStringList>("expectedRows");

    // The lone 'id' passes over 'ID', although that comes first, and goes under the second column,
    // which leaves the first cell empty: "|b".
    QTest::newRow("exact before case-insensitive")
        << QStringList{"ID", "id"} << QStringList{"id"} << QStringList{"ID", "id"}
        << QStringList{"a|a", "|b"};
    QTest::newRow("a real column named like a marker is no taken column")
        << QStringList{"x", "_deadbeef_"} << QStringList{"x", "_deadbeef_"}
        << QStringList{"x", "_deadbeef_"} << QStringList{"a|a", "b|b"};
    // With no names to compare, the single columns are put under each other, and the result's
    // column is named by its number, "1".
    QTest::newRow("headerless inputs align by number")
        << QStringList{} << QStringList{} << QStringList{"1"} << QStringList{"a", "b"};
}

void TstTransformStack::headerNameMatching()
{
    QFETCH(QStringList, firstHeader);
    QFETCH(QStringList, secondHeader);
    QFETCH(QStringList, expectedNames);
    QFETCH(QStringList, expectedRows);

    // Every cell of the first input is "a", of the second "b".
    StackFixture f;
    // A headerless input still needs one cell, hence a width of at least 1; a header of two names
    // gives the row "a|a".
    const int firstWidth = qMax(1, firstHeader.size());
    const int secondWidth = qMax(1, secondHeader.size());
    f.add(firstHeader, {QStringList(QVector<QString>(firstWidth, "a").toList()).join('|')});
    f.add(secondHeader, {QStringList(QVector<QString>(secondWidth, "b").toList()).join('|')});
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), expectedNames);
    QCOMPARE(rowTexts(result), expectedRows);
}

void TstTransformStack::exactNameWinsOverLooserMatch_data()
{
    QTest::addColumn<QStringList>("topHeader");
    QTest::addColumn<QString>("topRow");
    QTest::addColumn<QStringList>("bottomHeader");
    QTest::addColumn<QString>("bottomRow");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QStringList>("expectedRows");

    // 'amount' (1) comes before 'Amount' (100) in the lower input, yet 100 must go under 'Amount'.
    // The looser match finds its place taken and becomes a third column, so the row reads
    // "3|100|1".
    QTest::newRow("a case match before the exact name")
        << QStringList{"id", "Amount"} << "1|10" << QStringList{"id", "amount", "Amount"}
        << "3|1|100" << QStringList{"id", "Amount", "amount"} << QStringList{"1|10|", "3|100|1"};
    // The added column keeps its leading space in the result's name; spaces are ignored only for
    // matching.
    QTest::newRow("a spaced match before the exact name")
        << QStringList{"Amount"} << "10" << QStringList{" Amount", "Amount"} << "1|100"
        << QStringList{"Amount", " Amount"} << QStringList{"10|", "100|1"};
    // Each name has both an exact and a looser partner here. Taking the exact ones turns "20|10"
    // into "10|20"; pairing by position would leave it as it was.
    QTest::newRow("two names of one spelling without case, each finds its own")
        << QStringList{"a", "A"} << "1|2" << QStringList{"A", "a"} << "20|10"
        << QStringList{"a", "A"} << QStringList{"1|2", "10|20"};
    // The result keeps the spelling of the upper input, 'Amount', for the shared column.
    QTest::newRow("without an exact name the case match still aligns")
        << QStringList{"id", "Amount"} << "1|10" << QStringList{"id", "amount"} << "3|100"
        << QStringList{"id", "Amount"} << QStringList{"1|10", "3|100"};
}

// An exact name is matched before any looser form, whatever the order of the columns.
void TstTransformStack::exactNameWinsOverLooserMatch()
{
    QFETCH(QStringList, topHeader);
    QFETCH(QString, topRow);
    QFETCH(QStringList, bottomHeader);
    QFETCH(QString, bottomRow);
    QFETCH(QStringList, expectedNames);
    QFETCH(QStringList, expectedRows);

    StackFixture f;
    f.add(topHeader, {topRow});
    f.add(bottomHeader, {bottomRow});
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), expectedNames);
    QCOMPARE(rowTexts(result), expectedRows);
}

// Repeated names pair by occurrence: the lower input's first 'id' (3) goes under the first 'id'
// and its second (4) under the second, while 'v' is added at the end, so "3|x|4" becomes "3|4|x".
// The warnings about repeated names come before the one about missing columns.
void TstTransformStack::repeatedNames()
{
    StackFixture f;
    f.add({"id", "id"}, {"1|2"});
    f.add({"id", "v", "id"}, {"3|x|4"});
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), (QStringList{"id", "id", "v"}));
    QCOMPARE(rowTexts(result), (QStringList{"1|2|", "3|4|x"}));
    QCOMPARE(f.stack->warnings(),
             (QStringList{"2 column(s) named 'id' in upstream dataset 1",
                          "2 column(s) named 'id' in upstream dataset 2",
                          f.heading(0) + " missing 1 column(s) in the final dataset:", "v", ""}));
}

void TstTransformStack::columnNumberAlignment_data()
{
    QTest::addColumn<bool>("onlyFirst");
    QTest::addColumn<bool>("secondHeader");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QString>("lastInfo");
    QTest::addColumn<QStringList>("warnings");

    // Equal names at equal positions raise no alignment warning; the only one is for the first
    // input, which lacks the two added columns.
    QTest::newRow("all columns")
        << false << true << QStringList{"a", "b", "c", "d", "e"}
        << QStringList{"1|2|3||", "1|2|3|4|5"} << "Added 'e' (column 5) from dataset 2"
        << QStringList{"Input 1 (stub, 3 cols x 1 row) has 2 column(s) less than the final "
                       "dataset"};
    // The headerless columns count as named '1' to '5'. The first three differ from 'a', 'b' and
    // 'c' and give a warning each, and the two added ones keep their numbers as names in the
    // result.
    QTest::newRow("added columns of a headerless input are named by number")
        << false << false << QStringList{"a", "b", "c", "4", "5"}
        << QStringList{"1|2|3||", "1|2|3|4|5"} << "Added '5' (column 5) from dataset 2"
        << QStringList{"Input 2 (stub, 5 cols x 1 row) aligned '1' under 'a' (column 1)",
                       "Input 2 (stub, 5 cols x 1 row) aligned '2' under 'b' (column 2)",
                       "Input 2 (stub, 5 cols x 1 row) aligned '3' under 'c' (column 3)",
                       "Input 1 (stub, 3 cols x 1 row) has 2 column(s) less than the final "
                       "dataset"};
    // Columns dropped on request are reported in one info line for the whole tail and give no
    // warning, unlike the line per column seen when aligning by name.
    QTest::newRow("only the first input's columns")
        << true << true << QStringList{"a", "b", "c"} << QStringList{"1|2|3", "1|2|3"}
        << "Ignore last 2 columns in dataset 2" << QStringList{};
}

void TstTransformStack::columnNumberAlignment()
{
    QFETCH(bool, onlyFirst);
    QFETCH(bool, secondHeader);
    QFETCH(QStringList, expectedNames);
    QFETCH(QStringList, expectedRows);
    QFETCH(QString, lastInfo);
    QFETCH(QStringList, warnings);

    StackFixture f;
    f.add({"a", "b", "c"}, {"1|2|3"});
    // The row has five cells in either case, so a missing header changes the column names but not
    // the width.
    f.add(secondHeader ? QStringList{"a", "b", "c", "d", "e"} : QStringList(), {"1|2|3|4|5"});
    f.create();
    f.option("Align_Cols")->setValue(QStringLiteral("Column number"));
    f.option("Only_First_Cols")->setValue(onlyFirst);
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), expectedNames);
    QCOMPARE(rowTexts(result), expectedRows);
    const QStringList info = f.stack->info();
    // The line wanted is the last but one, as the info list has one more entry after it.
    QCOMPARE(info.at(info.size() - 2), lastInfo);
    QCOMPARE(f.stack->warnings(), warnings);
}

// Only positions decide where data goes. 'key' lands under 'id' and is reported both as info and
// as a warning, while the equal 'name' raises none. The third input has one column, so its row is
// padded to "3|".
void TstTransformStack::columnNumberNameWarning()
{
    StackFixture f;
    f.add({"id", "name"}, {"1|ann"});
    f.add({"key", "name"}, {"2|bob"});
    f.add({"id"}, {"3"});
    f.create();
    f.option("Align_Cols")->setValue(QStringLiteral("Column number"));
    const Dataset result = f.run();
    QCOMPARE(rowTexts(result), (QStringList{"1|ann", "2|bob", "3|"}));
    QVERIFY(f.stack->info().contains(QStringLiteral("Aligned 'key' under 'id' (column 1)")));
    QVERIFY(f.stack->info().contains(QStringLiteral("Not enough columns for 'name' (column 2)")));
    QCOMPARE(f.stack->warnings(),
             (QStringList{f.heading(1) + " aligned 'key' under 'id' (column 1)",
                          f.heading(2) + " has 1 column(s) less than the final dataset"}));
}

void TstTransformStack::separators()
{
    StackFixture f;
    f.add({"a"}, {"1"});
    f.add({"a"}, {"2"});
    f.add({"a", "b"}, {"3|x"});
    f.create();
    f.option("Add_Separators")->setValue(true);
    const Dataset result = f.run();
    // Three inputs give two separator rows, each filled over the full final width, including 'b',
    // which only the third input brings.
    QCOMPARE(rowTexts(result), (QStringList{"1|", "---|---", "2|", "---|---", "3|x"}));
    QCOMPARE(f.stack->summary(), QStringLiteral("3 inputs stacked"));
}

void TstTransformStack::separatorAfterInputWithoutColumns()
{
    // The first input brings nothing: no separator before the first rows, the data of the
    // second input stays intact, one separator stands between the second and the third.
    StackFixture f;
    // No header and no rows, so this input has no columns at all.
    f.add({});
    f.add({"a"}, {"1", "2"});
    f.add({"a"}, {"3"});
    f.create();
    f.option("Add_Separators")->setValue(true);
    f.option("User_Defined_Row_Value")->setValue(QStringLiteral("=="));
    const Dataset result = f.run();
    QCOMPARE(rowTexts(result), (QStringList{"1", "2", "==", "3"}));
    // The summary counts the inputs given, including the one that added nothing.
    QCOMPARE(f.stack->summary(), QStringLiteral("3 inputs stacked"));
}

// inputOrderChanged() both compares and remembers: the swapped list counts as changed the first
// time and as unchanged when asked again. The order of the checks therefore matters, since each
// call sets what the next is compared with.
void TstTransformStack::inputOrder()
{
    StackFixture f;
    f.add({"a"}, {"1"});
    f.add({"a"}, {"2"});
    f.create();
    const QList<SourceItem *> order = f.inputs();
    // The order given to create() is the one remembered at the start.
    QVERIFY(!f.stack->inputOrderChanged(order));
    const QList<SourceItem *> swapped{order.at(1), order.at(0)};
    QVERIFY(f.stack->inputOrderChanged(swapped));
    QVERIFY(!f.stack->inputOrderChanged(swapped));
    // clone() carries the remembered ids over. The two are compared before the next call makes the
    // original remember a different list.
    std::unique_ptr<TransformStack> copy(static_cast<TransformStack *>(f.stack->clone()));
    QCOMPARE(copy->rememberedUpstreamIds(), f.stack->rememberedUpstreamIds());
    // A list with an input fewer counts as a change too.
    QVERIFY(f.stack->inputOrderChanged({order.at(0)}));

    bool failed = false;
    // Rows follow the order of the list passed to execute(), not the items' positions, which are
    // still 1 above 2 here.
    QCOMPARE(rowTexts(f.stack->execute(swapped, failed)), (QStringList{"2", "1"}));
}

void TstTransformStack::messageCap()
{
    QStringList header;
    // Two inputs of 600 columns would give 1200 column lines plus headings and empty lines. The
    // info list stops at 1000 entries and a closing "...etc", 1001 in all, while the result still
    // has its 600 columns.
    for (int c = 0; c < 600; ++c)
        header.append(QStringLiteral("c%1").arg(c));
    StackFixture f;
    f.add(header);
    f.add(header);
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnCount(), 600);
    const QStringList info = f.stack->info();
    QCOMPARE(info.size(), 1001);
    QCOMPARE(info.last(), QStringLiteral("\n...etc"));
}

// Wide inputs whose columns come in the reverse order, with a name of two columns and names that
// match only by case or spaces: every column lands under its own, repeated names pair in order.
void TstTransformStack::wideInputsInAnotherOrder()
{
    // Both inputs end up with 3003 columns that pair one to one, so the result's names must equal
    // the upper header with nothing added.
    const int width = 3000;
    QStringList top;
    QStringList topRow;
    for (int c = 0; c < width; ++c) {
        top.append(QStringLiteral("c%1").arg(c));
        topRow.append(QStringLiteral("t%1").arg(c));
    }
    top << "x"
        << "x"
        << "Amount";
    topRow << "tx1"
           << "tx2"
           << "ta";
    QStringList bottom{" amount ", "x"};
    QStringList bottomRow{"ba", "bx1"};
    // Counting down puts c2999 at index 2 and c0 at index 3001, so almost no column sits where its
    // partner does.
    for (int c = width - 1; c >= 0; --c) {
        bottom.append(QStringLiteral("c%1").arg(c));
        bottomRow.append(QStringLiteral("b%1").arg(c));
    }
    bottom << "x";
    bottomRow << "bx2";
    StackFixture f;
    f.add(top, {topRow.join(QLatin1Char('|'))});
    f.add(bottom, {bottomRow.join(QLatin1Char('|'))});
    f.create();
    const Dataset result = f.run();
    QCOMPARE(result.columnNames(), top);
    QCOMPARE(result.rowCount(), 2);
    for (int c = 0; c < width; ++c)
        QCOMPARE(result.cell(RowIndex(1), ColumnIndex(c)), QStringLiteral("b%1").arg(c));
    // The two 'x' columns follow the 3000 numbered ones. bx1 stands at index 1 of the lower input
    // and bx2 at its very end, so they pair by order of appearance however far apart they are. "
    // amount " matches 'Amount' once case and spaces are ignored.
    QCOMPARE(result.cell(RowIndex(1), ColumnIndex(width)), QStringLiteral("bx1"));
    QCOMPARE(result.cell(RowIndex(1), ColumnIndex(width + 1)), QStringLiteral("bx2"));
    QCOMPARE(result.cell(RowIndex(1), ColumnIndex(width + 2)), QStringLiteral("ba"));
}

// Stop pressed while wide inputs are aligned by name ends the run there: no result, the item
// failed with the stop's warning.
void TstTransformStack::stopWhileAligningWideInputs()
{
    // Headers without rows are enough, as the stop is to come while columns are matched, before
    // any rows matter.
    QStringList header;
    for (int c = 0; c < 10000; ++c)
        header.append(QStringLiteral("c%1").arg(c));
    QStringList reversed = header;
    std::reverse(reversed.begin(), reversed.end());
    StackFixture f;
    f.add(header);
    f.add(reversed);
    f.create();
    QList<double> fractions;
    // The handler runs directly inside execute(), since sender and receiver live in the same
    // thread, so the flag is set in the middle of the alignment.
    connect(f.stack.get(), &Transform::processed, this, [&fractions](double fraction) {
        fractions << fraction;
        // Pressed while the second input's columns are looked up.
        if (fraction > 0.5)
            stopRequested = true;
    });
    bool failed = false;
    const Dataset result = f.stack->execute(f.inputs(), failed);
    // Reset before the checks: a failing QVERIFY returns at once and would leave the flag set for
    // whatever runs next.
    stopRequested = false;
    QVERIFY(failed);
    QVERIFY(result.hasNoColumns());
    QCOMPARE(f.stack->warnings().last(), QStringLiteral("Stopped before the result was complete"));
    // The last report lies past one half but short of 1, and no more follow it, which shows that
    // the work ended there and did not run on to completion.
    QCOMPARE(fractions.size(), 4);
    QVERIFY(fractions.last() > 0.5 && fractions.last() < 1.0);
}

// Runs on a QCoreApplication, so no display is needed. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstTransformStack)
#include "tst_transformstack.moc"
