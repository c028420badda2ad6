/*
 * Checks a table of texts kept column by column, together with what has to stay in step with it:
 * the header names, the column references and their lookup, the pools of shared texts and the
 * drilldown rows. Most tests build a small table through one helper, edit it and read back rows,
 * names and references. Two rules run through them: a row is as wide as the column count, and a
 * copy shares its cells with the source until one of them is written. Indices out of range are
 * expected to be ignored or answered with an invalid index, an empty reference or false. Pooling
 * hangs on a static switch that holds for all datasets, so it is reset after each test.
 */
#include "data/dataset.h"

#include <QTest>

namespace
{

// A dataset with the given column count and rows (each fitted), optionally with a header.
Dataset makeTestDataset(int columns, const QList<QStringList> &rows,
                        const QStringList &header = QStringList())
{
    Dataset d;
    // The width comes first because the rows are padded or cut to it as they are appended.
    d.setColumnCount(columns);
    for (const QStringList &row : rows)
        d.appendRow(row, true);
    // An empty list leaves the dataset without a header, so a test that wants a header without
    // names has to switch it on itself.
    if (!header.isEmpty())
        d.setHeader(header);
    return d;
}

// Gives the rows from top to bottom as plain lists, to be compared with a literal. Header and
// references are not part of it and need checks of their own.
QList<QStringList> allRowsOf(const Dataset &d)
{
    QList<QStringList> rows;
    for (const RowIndex r : d.allRows())
        rows.append(d.row(r));
    return rows;
}

// Every row is exactly as wide as the column count.
bool rowsFit(const Dataset &d)
{
    for (const RowIndex r : d.allRows()) {
        if (d.row(r).size() != d.columnCount())
            return false;
    }
    return true;
}

} // namespace

class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after a failed test too. A check that fails in interning() while the
    // switch is 1 would otherwise leave pooling off for the tests after it.
    void cleanup() { Dataset::optimizeFor = 0; }

    // construction, pools, comparison
    void equality();
    void clearEmptiesEverything();
    void interning();
    void releasedPoolsKeepTexts();
    void rowsFromPooledDatasetsStayApart();
    void copiesShareUntilWritten();
    void refIndexLaterDuplicateWins();
    void columnsAndRowsEqual();
    void emptyRows();

    // editing
    void appendAndPrepend_data();
    void appendAndPrepend();
    void firstRowWithoutFitKeepsOneWidth();
    void removeLastColumnClears();
    void setColumnCountAndResize();
    void headerSwitching();
    void headerFromShortNamesIsFitted();
    void headerOfLargeSharedColumns();
    void setColumnName();
    void columnInsertMoveRemove();
    void references();
    void rowCountAndEmptyRows();
    void drilldown();

    // lookups
    void columnNamesAndLookup();
    void variableMap();
    void substitute_data();
    void substitute();
    void substituteDoesNotRescanInsertedText();
    void refsLookup();
    void searches();
    void columnExamples();
    void emptyColumns();
    void cellStepping();
    void valuesAndAccess();
};

void TestDataset::equality()
{
    // Columns without a header are called "1" and "2", so a header with just these names compares
    // equal to none.
    const Dataset named = makeTestDataset(2, {{"a", "b"}}, {"1", "2"});
    Dataset plain = makeTestDataset(2, {{"a", "b"}});
    QVERIFY(named == plain);

    // References, drilldown rows and rule results do not count in a comparison: the dataset gets
    // some of each and stays equal.
    plain.setColumnRefs({ColumnRef(1, 1), ColumnRef(1, 2)});
    plain.addDrilldownRow(RowIndex(0), ColumnIndex(0), RowIndex(4));
    plain.recordCellRuleFail(RowIndex(0), ColumnIndex(1), 3, 2);
    QVERIFY(named == plain);

    // The four datasets differ from the first in one respect each: a column name, the case of a
    // cell, the number of rows, the number of columns.
    QVERIFY(named != makeTestDataset(2, {{"a", "b"}}, {"x", "2"}));
    QVERIFY(named != makeTestDataset(2, {{"a", "B"}}));
    QVERIFY(named != makeTestDataset(2, {{"a", "b"}, {"a", "b"}}));
    QVERIFY(named != makeTestDataset(3, {{"a", "b"}}));
}

void TestDataset::clearEmptiesEverything()
{
    Dataset d = makeTestDataset(2, {{"a", "b"}}, {"x", "y"});
    // One entry of each kind is put in, so that the checks after clear() have something to miss.
    d.assignColumnRefs(3);
    d.addDrilldownRow(RowIndex(0), ColumnIndex(1), RowIndex(2));
    d.recordCellRuleFail(RowIndex(0), ColumnIndex(1), 3, 2);
    d.recordColumnDatasetRuleFail(ColumnIndex(0), 1, 1);
    d.recordRowDatasetRuleFail(RowIndex(0), 5, 1);
    QVERIFY(d.hasRuleResults());
    d.clear();
    QVERIFY(!d.hasRuleResults());
    QCOMPARE(d.columnCount(), 0);
    QVERIFY(d.hasNoRows());
    QVERIFY(!d.hasHeader());
    QVERIFY(d.headerNames().isEmpty());
    QVERIFY(d.columnRefs().isEmpty());
    QVERIFY(d.stringPools().isEmpty());
    // The comparison with a new dataset below ignores drilldown rows and references, which is why
    // they are checked one by one.
    QVERIFY(d.drilldownRows(RowIndex(0), ColumnIndex(1)).isEmpty());
    QVERIFY(d == Dataset());
}

void TestDataset::interning()
{
    Dataset d;
    // With the switch at 1 interning does nothing: the text keeps its buffer and no pool appears.
    Dataset::optimizeFor = 1;
    QString text = QStringLiteral("abc");
    const QChar *before = text.constData();
    d.internCell(ColumnIndex(7), text);
    QCOMPARE(text.constData(), before);
    QVERIFY(d.stringPools().isEmpty());

    Dataset::optimizeFor = 0;
    // Pools are indexed by column, so interning for column 7 makes the list eight long, the pools
    // before it staying empty. The dataset needs no columns for this.
    d.internCell(ColumnIndex(7), text);
    QCOMPARE(d.stringPools().size(), 8);
    QVERIFY(d.stringPools().at(6).isEmpty());
    QCOMPARE(d.stringPools().at(7).size(), 1);

    // Equal cells appended in separate rows share one buffer; other columns do not mix.
    Dataset cells = makeTestDataset(2, {});
    // The two texts are built at run time in buffers of their own, so equal addresses afterwards
    // can only come from the pool.
    cells.appendRow({QString("north") + "", QString("x")}, true);
    cells.appendRow({QString("nor") + "th", QString("north")}, true);
    QCOMPARE(cells.cell(RowIndex(0), ColumnIndex(0)).constData(),
             cells.cell(RowIndex(1), ColumnIndex(0)).constData());
    // Column 1 holds "x" and "north". Its "north" is pooled apart from that of column 0.
    QCOMPARE(cells.stringPools().at(1).size(), 2);
    // Writing a single cell goes through the pool as well: the new text takes the buffer that row
    // 1 already uses.
    cells.setCell(RowIndex(0), ColumnIndex(1), QStringLiteral("north"));
    QCOMPARE(cells.cell(RowIndex(0), ColumnIndex(1)).constData(),
             cells.cell(RowIndex(1), ColumnIndex(1)).constData());
}

void TestDataset::rowsFromPooledDatasetsStayApart()
{
    // Rows taken from a pooled dataset share their cells' buffers; appending them elsewhere
    // must keep that sharing, pool the cells that need it and never write into the source.
    Dataset source = makeTestDataset(3, {{"east", "7", "x"}, {"west", "7", "y"}});
    // This "west" sits in a buffer with room for 64 characters. Stored as it is, it would keep
    // that room allocated for four letters.
    QString roomy;
    roomy.reserve(64);
    roomy += QStringLiteral("west");
    Dataset target = makeTestDataset(3, {});
    for (int r = 0; r < source.rowCount(); ++r)
        target.appendRow(source.row(RowIndex(r)), false);
    target.appendRow({roomy, QString(QStringLiteral("")), QStringLiteral("7")}, false);

    QCOMPARE(allRowsOf(source), (QList<QStringList>{{"east", "7", "x"}, {"west", "7", "y"}}));
    QCOMPARE(
        allRowsOf(target),
        (QList<QStringList>{{"east", "7", "x"}, {"west", "7", "y"}, {"west", QString(), "7"}}));
    QCOMPARE(target.cell(RowIndex(0), ColumnIndex(0)).constData(),
             source.cell(RowIndex(0), ColumnIndex(0)).constData());
    // The roomy text was replaced by the equal one that came in from the source, so its own buffer
    // is not kept.
    QCOMPARE(target.cell(RowIndex(2), ColumnIndex(0)).constData(),
             source.cell(RowIndex(1), ColumnIndex(0)).constData());
    // An empty text is stored as a null one, although the row was appended with an empty text that
    // is not null.
    QVERIFY(target.cell(RowIndex(2), ColumnIndex(1)).isNull());
    // Column 0 has the texts east and west, the repeated west counting once; column 2 has x, y and
    // 7.
    QCOMPARE(target.stringPools().at(0).size(), 2);
    QCOMPARE(target.stringPools().at(2).size(), 3);
}

void TestDataset::releasedPoolsKeepTexts()
{
    Dataset d = makeTestDataset(2, {{"a", "b"}, {"a", "c"}});
    // Releasing drops the pools only; the cells hold on to their texts themselves.
    d.releaseStringPool();
    QVERIFY(d.stringPools().isEmpty());
    QCOMPARE(allRowsOf(d), (QList<QStringList>{{"a", "b"}, {"a", "c"}}));
    // The next append starts the pools again, one per column.
    d.appendRow({"a", "d"}, true);
    QCOMPARE(d.stringPools().size(), 2);
    QCOMPARE(d.stringPools().at(0).size(), 1);
}

void TestDataset::copiesShareUntilWritten()
{
    const Dataset original = makeTestDataset(2, {{"a", "b"}, {"c", "d"}}, {"x", "y"});
    Dataset copy = original;
    // Equal addresses mean that two datasets share a column's cells. The dataset is taken as const
    // and read through constData(), so that looking does not itself detach them.
    const auto cellsOf = [](const Dataset &d, int c) {
        return d.columnCells(ColumnIndex(c)).constData();
    };
    QCOMPARE(cellsOf(copy, 0), cellsOf(original, 0));
    QCOMPARE(cellsOf(copy, 1), cellsOf(original, 1));
    // A write to one column copies that column only: the other stays shared.
    copy.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("z"));
    QVERIFY(cellsOf(copy, 0) != cellsOf(original, 0));
    QCOMPARE(cellsOf(copy, 1), cellsOf(original, 1));
    copy.setColumnCells(ColumnIndex(1), {QStringLiteral("b"), QStringLiteral("w")});
    QCOMPARE(original.cell(RowIndex(0), ColumnIndex(0)), QStringLiteral("a"));
    QCOMPARE(original.cell(RowIndex(1), ColumnIndex(1)), QStringLiteral("d"));
    QCOMPARE(copy.cell(RowIndex(1), ColumnIndex(1)), QStringLiteral("w"));
    // Columns added to a copy leave the original's columns shared.
    Dataset widened = original;
    widened.addColumn();
    QCOMPARE(cellsOf(widened, 1), cellsOf(original, 1));
    QCOMPARE(original.columnCount(), 2);

    Dataset moved;
    moved = std::move(copy);
    // The "z" written into the copy arrives with the move, and so does the header.
    QCOMPARE(moved.cell(RowIndex(0), ColumnIndex(0)), QStringLiteral("z"));
    QCOMPARE(moved.headerNames(), (QStringList{"x", "y"}));
}

void TestDataset::refIndexLaterDuplicateWins()
{
    Dataset d = makeTestDataset(3, {});
    // The first and the third column carry the same reference; the lookup answers with the third,
    // index 2.
    d.setColumnRefs({ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 1)});
    QCOMPARE(d.columnIndexForRef(ColumnRef(1, 1)), ColumnIndex(2));
    QCOMPARE(d.columnIndexForRef(ColumnRef(1, 2)), ColumnIndex(1));
    QCOMPARE(d.columnIndexForRef(ColumnRef(2, 2)), ColumnIndex());
}

void TestDataset::columnsAndRowsEqual()
{
    const Dataset a = makeTestDataset(2, {{"a", "b"}, {"c", "d"}});
    const Dataset b = makeTestDataset(2, {{"b", "a"}, {"d", "c"}});
    // Column 0 of the first dataset and column 1 of the second both read a, c: position does not
    // matter, only the cells in order.
    QVERIFY(Dataset::columnsEqual(&a, ColumnIndex(0), &b, ColumnIndex(1)));
    QVERIFY(!Dataset::columnsEqual(&a, ColumnIndex(0), &b, ColumnIndex(0)));
    // Column 2 does not exist in a dataset of two columns; that is unequal, as is a missing
    // dataset in the next check.
    QVERIFY(!Dataset::columnsEqual(&a, ColumnIndex(2), &b, ColumnIndex(1)));
    QVERIFY(!Dataset::columnsEqual(&a, ColumnIndex(0), nullptr, ColumnIndex(0)));
    const Dataset noRowsA = makeTestDataset(2, {});
    const Dataset noRowsB = makeTestDataset(3, {});
    // Without rows there is no cell to differ, so columns are equal even between datasets of
    // different widths.
    QVERIFY(Dataset::columnsEqual(&noRowsA, ColumnIndex(1), &noRowsB, ColumnIndex(2)));

    const Dataset wide = makeTestDataset(3, {{"a", "b"}});
    QVERIFY(Dataset::rowsEqual(&a, RowIndex(0), &a, RowIndex(0)));
    QVERIFY(!Dataset::rowsEqual(&a, RowIndex(0), &b, RowIndex(0)));
    // The padded third cell counts: a, b is not equal to a, b and an empty text.
    QVERIFY(!Dataset::rowsEqual(&a, RowIndex(0), &wide, RowIndex(0)));
    QVERIFY(!Dataset::rowsEqual(&a, RowIndex(2), &a, RowIndex(0)));
    QVERIFY(!Dataset::rowsEqual(&a, RowIndex(-1), &a, RowIndex(0)));
}

void TestDataset::emptyRows()
{
    QVERIFY(Dataset::isEmptyRow({"", "", ""}));
    QVERIFY(Dataset::isEmptyRow({}));
    // A space is content here too, so only cells of no length make a row empty.
    QVERIFY(!Dataset::isEmptyRow({"", " "}));
    const Dataset d = makeTestDataset(2, {{"", ""}, {"", "x"}});
    QVERIFY(d.isEmptyRowAt(RowIndex(0)));
    QVERIFY(!d.isEmptyRowAt(RowIndex(1)));
}

void TestDataset::appendAndPrepend_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QStringList>>("existing");
    QTest::addColumn<bool>("prepend");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<QStringList>>("expected");
    const QStringList three{"a", "b", "c"};
    const QStringList five{"1", "2", "3", "4", "5"};
    QTest::newRow("append short with fit pads")
        << 5 << QList<QStringList>{five} << false << true << three
        << QList<QStringList>{five, {"a", "b", "c", "", ""}};
    QTest::newRow("append long with fit cuts")
        << 5 << QList<QStringList>{} << false << true
        << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QList<QStringList>{five};
    // Once there are rows, a row of another width is dropped without fit, neither padded nor
    // reported.
    QTest::newRow("append other width without fit dropped")
        << 5 << QList<QStringList>{five} << false << false << three << QList<QStringList>{five};
    QTest::newRow("append same width without fit")
        << 3 << QList<QStringList>{three} << false << false << QStringList{"x", "y", "z"}
        << QList<QStringList>{three, {"x", "y", "z"}};
    // Prepending differs from appending here: on a dataset with columns but no rows the misfit is
    // dropped, while appendRow() fits such a first row, as firstRowWithoutFitKeepsOneWidth()
    // shows.
    QTest::newRow("prepend other width without fit on empty dropped")
        << 5 << QList<QStringList>{} << true << false << three << QList<QStringList>{};
    QTest::newRow("prepend with fit goes on top")
        << 5 << QList<QStringList>{five} << true << true << three
        << QList<QStringList>{{"a", "b", "c", "", ""}, five};
    QTest::newRow("prepend same width without fit")
        << 3 << QList<QStringList>{three} << true << false << QStringList{"x", "y", "z"}
        << QList<QStringList>{{"x", "y", "z"}, three};
}

void TestDataset::appendAndPrepend()
{
    QFETCH(int, columns);
    QFETCH(QList<QStringList>, existing);
    QFETCH(bool, prepend);
    QFETCH(bool, fit);
    QFETCH(QStringList, cells);
    QFETCH(QList<QStringList>, expected);
    Dataset d = makeTestDataset(columns, existing);
    if (prepend)
        d.prependRow(cells, fit);
    else
        d.appendRow(cells, fit);
    QCOMPARE(allRowsOf(d), expected);
    // Neither a padded, a cut nor a dropped row may change the width.
    QCOMPARE(d.columnCount(), columns);
}

void TestDataset::firstRowWithoutFitKeepsOneWidth()
{
    // A first row of another width is fitted on a dataset that has columns, so that no
    // later read runs past the end of a row.
    Dataset d = makeTestDataset(5, {});
    d.appendRow({"a", "b", "c"}, false);
    QCOMPARE(d.columnCount(), 5);
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"a", "b", "c", "", ""}));
    // The same width of three was fitted a moment ago; now that a row exists it is dropped, and
    // the count stays at one.
    d.appendRow({"x", "y", "z"}, false);
    QCOMPARE(d.rowCount(), 1);

    // A dataset without columns takes its width from its first row.
    Dataset fresh;
    fresh.appendRow({"a", "b", "c"}, false);
    QCOMPARE(fresh.columnCount(), 3);
    QCOMPARE(fresh.columnRefs().size(), 3);
    fresh.appendRow({"d", "e", "f"}, false);
    // The first row has fixed the width at three, so a single cell no longer gets in and two rows
    // remain.
    fresh.appendRow({"g"}, false);
    QCOMPARE(fresh.rowCount(), 2);
    QVERIFY(rowsFit(fresh));
    QCOMPARE(fresh.cell(RowIndex(1), ColumnIndex(2)), QStringLiteral("f"));
}

void TestDataset::removeLastColumnClears()
{
    QList<QStringList> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({QString::number(i)});
    Dataset d = makeTestDataset(1, rows, {"only"});
    // With its only column gone the dataset gives up its ten rows and the header too, rather than
    // keep rows without cells.
    d.removeColumn(ColumnIndex(0));
    QCOMPARE(d.columnCount(), 0);
    QCOMPARE(d.rowCount(), 0);
    QVERIFY(!d.hasHeader());

    Dataset empty = makeTestDataset(1, {{""}, {""}});
    // The result is the number of columns removed. Both rows hold only an empty text, so the last
    // column goes and the rows with it.
    QCOMPARE(empty.removeEmptyColumns(), 1);
    QCOMPARE(empty.columnCount(), 0);
    QCOMPARE(empty.rowCount(), 0);

    Dataset mixed =
        makeTestDataset(4, {{"", "a", "", ""}, {"", "", "", "b"}}, {"w", "x", "y", "z"});
    mixed.assignColumnRefs(1);
    // The first and third columns go although they are named: only cells decide. The others keep
    // their references, numbers 2 and 4, instead of being numbered anew.
    QCOMPARE(mixed.removeEmptyColumns(), 2);
    QCOMPARE(mixed.headerNames(), (QStringList{"x", "z"}));
    QCOMPARE(allRowsOf(mixed), (QList<QStringList>{{"a", ""}, {"", "b"}}));
    QCOMPARE(mixed.columnRefs(), (QList<ColumnRef>{ColumnRef(1, 2), ColumnRef(1, 4)}));
    // The lookup has to follow the shift: the column was at index 3 and is now at 1.
    QCOMPARE(mixed.columnIndexForRef(ColumnRef(1, 4)), ColumnIndex(1));
}

void TestDataset::setColumnCountAndResize()
{
    Dataset d = makeTestDataset(3, {{"a", "b", "c"}}, {"a", "b", "c"});
    d.setColumnRefs({ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 3)});
    // Columns added to a header get their index from zero as name, so the fourth is "3", unlike
    // the numbers from one that stand in where there is no header. Their references stay unset.
    d.setColumnCount(5);
    QCOMPARE(d.headerNames(), (QStringList{"a", "b", "c", "3", "4"}));
    QCOMPARE(d.columnRefs(), (QList<ColumnRef>{ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 3),
                                               ColumnRef(), ColumnRef()}));
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"a", "b", "c", "", ""}));
    // The variable $(3) now names the fourth column, whose header name is "3".
    QCOMPARE(d.columnIndexByName().value("3"), ColumnIndex(3));

    d.setColumnCount(2);
    QCOMPARE(d.headerNames(), (QStringList{"a", "b"}));
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"a", "b"}));
    // A reference must not be found any more once its column is cut off.
    QCOMPARE(d.columnIndexForRef(ColumnRef(1, 3)), ColumnIndex());

    // The arguments are rows, then columns.
    d.resize(3, 4);
    QCOMPARE(d.rowCount(), 3);
    QCOMPARE(d.columnCount(), 4);
    QVERIFY(rowsFit(d));
    d.resize(1, 1);
    QCOMPARE(allRowsOf(d), (QList<QStringList>{{"a"}}));
    // Five rows are asked for, but without columns there can be none.
    d.resize(5, 0);
    QCOMPARE(d.columnCount(), 0);
    QCOMPARE(d.rowCount(), 0);
}

void TestDataset::headerSwitching()
{
    const QList<QStringList> rows{{"id", "name"}, {"1", "x"}};
    Dataset d = makeTestDataset(2, rows);
    // Switching the header on takes the first row out as names, and switching it off puts it back
    // on top, so the two steps restore the dataset.
    d.setHasHeader(true);
    QCOMPARE(d.headerNames(), (QStringList{"id", "name"}));
    QCOMPARE(d.rowCount(), 1);
    d.setHasHeader(false);
    QCOMPARE(allRowsOf(d), rows);
    QVERIFY(!d.hasHeader());

    Dataset noRows = makeTestDataset(2, {});
    // With no row to take, the header is on but has no names; the two states are kept apart.
    noRows.setHasHeader(true);
    QVERIFY(noRows.hasHeader());
    QVERIFY(noRows.headerNames().isEmpty());

    Dataset named = makeTestDataset(2, {});
    named.setHeader({"a"});
    QVERIFY(named.hasHeader());
    // Setting an empty list of names, in contrast, switches the header off.
    named.setHeader({});
    QVERIFY(!named.hasHeader());
}

void TestDataset::headerFromShortNamesIsFitted()
{
    // Two names are accepted over three columns. The gap shows only when the header turns into a
    // row, which must be padded to the width; with too many names, below, the row is cut.
    Dataset d = makeTestDataset(3, {{"1", "2", "3"}}, {"a", "b"});
    d.setHasHeader(false);
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"a", "b", ""}));
    QVERIFY(rowsFit(d));

    Dataset longNames = makeTestDataset(2, {{"1", "2"}}, {"a", "b", "c"});
    longNames.setHasHeader(false);
    QCOMPARE(longNames.row(RowIndex(0)), (QStringList{"a", "b"}));
}

// A large dataset moves its columns up side by side: columns shared with each other and with
// a copy each keep their own cells.
void TestDataset::headerOfLargeSharedColumns()
{
    const int n = 600000;
    QVector<QString> cells(n);
    cells[0] = QStringLiteral("name");
    for (int r = 1; r < n; ++r)
        cells[r] = QString::number(r);
    Dataset d;
    d.resize(n, 3);
    // The same cells go into two columns, and the third keeps the empty cells from the resize.
    d.setColumnCells(ColumnIndex(0), cells);
    d.setColumnCells(ColumnIndex(1), cells);
    const Dataset copy = d;
    // Row 0 leaves and the others move up by one, so row r now holds r + 1: "1" in the first row
    // and n - 1 in the last, whose index is n - 2. Moving a shared column twice would show in
    // these numbers.
    d.setHasHeader(true);
    QCOMPARE(d.headerNames(), (QStringList{"name", "name", ""}));
    QCOMPARE(d.rowCount(), n - 1);
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(d.columnCells(ColumnIndex(c)).size(), n - 1);
        QCOMPARE(d.cell(RowIndex(0), ColumnIndex(c)), QStringLiteral("1"));
        QCOMPARE(d.cell(RowIndex(n - 2), ColumnIndex(c)), QString::number(n - 1));
    }
    QCOMPARE(d.columnCells(ColumnIndex(2)).size(), n - 1);
    // The copy and the vector the columns were filled from must still have n cells, which fails if
    // the move is done in shared storage.
    QCOMPARE(copy.rowCount(), n);
    QCOMPARE(copy.cell(RowIndex(0), ColumnIndex(1)), QStringLiteral("name"));
    QCOMPARE(cells.size(), n);
}

void TestDataset::setColumnName()
{
    Dataset plain = makeTestDataset(3, {});
    // Naming one column of a dataset without a header creates the header; the other columns get
    // their numbers from one as names.
    plain.setColumnName(ColumnIndex(1), QStringLiteral("x"));
    QCOMPARE(plain.headerNames(), (QStringList{"1", "x", "3"}));
    QVERIFY(plain.hasHeader());

    Dataset bare = makeTestDataset(3, {});
    bare.setHasHeader(true);
    // Here the header is on but without names, and naming a column is ignored.
    bare.setColumnName(ColumnIndex(1), QStringLiteral("x"));
    QVERIFY(bare.headerNames().isEmpty());
    QVERIFY(bare.hasHeader());

    Dataset named = makeTestDataset(2, {}, {"a", "b"});
    named.setColumnName(ColumnIndex(1), QStringLiteral("z"));
    named.setColumnName(ColumnIndex(5), QStringLiteral("ignored"));
    QCOMPARE(named.headerNames(), (QStringList{"a", "z"}));
}

void TestDataset::columnInsertMoveRemove()
{
    Dataset d = makeTestDataset(3, {{"a", "b", "c"}}, {"A", "B", "C"});
    d.setColumnRefs({ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 3)});
    // The target is the index the column has afterwards. Cells and name move along, while the
    // references stay at their positions, as the check below expects.
    d.moveColumn(ColumnIndex(0), ColumnIndex(2));
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"b", "c", "a"}));
    QCOMPARE(d.headerNames(), (QStringList{"B", "C", "A"}));
    QCOMPARE(d.columnRefs(), (QList<ColumnRef>{ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 3)}));
    // Index 3 is past the last column, so nothing moves.
    d.moveColumn(ColumnIndex(0), ColumnIndex(3));
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"b", "c", "a"}));

    // The new first column has no reference, and the lookup of the others shifts by one.
    d.prependColumn();
    QCOMPARE(d.columnRefs().first(), ColumnRef());
    QCOMPARE(d.columnIndexForRef(ColumnRef(1, 1)), ColumnIndex(1));
    d.insertColumn(ColumnIndex(2), QStringLiteral("N"));
    d.addColumn();
    QCOMPARE(d.columnCount(), 6);
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"", "b", "", "c", "a", ""}));
    QCOMPARE(d.headerNames(), (QStringList{"", "B", "N", "C", "A", ""}));
    QCOMPARE(d.columnRefs().size(), 6);

    // This takes out the column N inserted above, and the reference behind it goes from index 3
    // back to 2.
    d.removeColumn(ColumnIndex(2));
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"", "b", "c", "a", ""}));
    QCOMPARE(d.columnIndexForRef(ColumnRef(1, 2)), ColumnIndex(2));
}

void TestDataset::references()
{
    Dataset d = makeTestDataset(3, {});
    d.setColumnRefs({ColumnRef(), ColumnRef(5, 1), ColumnRef()});
    // Only columns without a reference get one, and the second number counts those filled, not
    // positions: the third column becomes 12, 2 because the middle one is skipped.
    d.assignColumnRefs(12);
    QCOMPARE(d.columnRefs(),
             (QList<ColumnRef>{ColumnRef(12, 1), ColumnRef(5, 1), ColumnRef(12, 2)}));
    QCOMPARE(d.columnIndexForRef(ColumnRef(12, 2)), ColumnIndex(2));

    Dataset dup = makeTestDataset(5, {});
    dup.setColumnRefs(
        {ColumnRef(5, 1), ColumnRef(5, 2), ColumnRef(5, 1), ColumnRef(), ColumnRef()});
    QCOMPARE(dup.columnIndexForRef(ColumnRef(5, 1)), ColumnIndex(2));
    // The first of the equal references is kept and the later one cleared, although the lookup
    // preferred the later one until now. The answer therefore changes from 2 to 0.
    dup.clearDuplicateColumnRefs();
    QCOMPARE(dup.columnRefs(), (QList<ColumnRef>{ColumnRef(5, 1), ColumnRef(5, 2), ColumnRef(),
                                                 ColumnRef(), ColumnRef()}));
    QCOMPARE(dup.columnIndexForRef(ColumnRef(5, 1)), ColumnIndex(0));

    dup.setColumnRef(ColumnIndex(3), ColumnRef(7, 7));
    // There is no column 9, so this reference is not stored and cannot be found.
    dup.setColumnRef(ColumnIndex(9), ColumnRef(8, 8));
    QCOMPARE(dup.columnIndexForRef(ColumnRef(7, 7)), ColumnIndex(3));
    QCOMPARE(dup.columnIndexForRef(ColumnRef(8, 8)), ColumnIndex());
}

void TestDataset::rowCountAndEmptyRows()
{
    Dataset none;
    // Rows need columns: on a dataset without any the call leaves the count at zero.
    none.setRowCount(3);
    QCOMPARE(none.rowCount(), 0);

    Dataset d = makeTestDataset(2, {{"a", ""}, {"", ""}, {"", "b"}, {"", ""}});
    // The result is the number of rows removed; a row with one filled cell stays, and the order is
    // kept.
    QCOMPARE(d.removeEmptyRows(), 2);
    QCOMPARE(allRowsOf(d), (QList<QStringList>{{"a", ""}, {"", "b"}}));
    d.setRowCount(4);
    QCOMPARE(d.rowCount(), 4);
    QCOMPARE(d.row(RowIndex(3)), (QStringList{"", ""}));
    d.setRowCount(1);
    QCOMPARE(allRowsOf(d), (QList<QStringList>{{"a", ""}}));
    d.removeRow(RowIndex(5));
    d.removeRow(RowIndex(-1));
    QCOMPARE(d.rowCount(), 1);
    d.setRow(RowIndex(0), {"x", "y"});
    // One value is enough, since a single row is left after the shrinking above.
    d.setColumn(ColumnIndex(1), {"z"});
    QCOMPARE(d.row(RowIndex(0)), (QStringList{"x", "z"}));
}

void TestDataset::drilldown()
{
    Dataset d = makeTestDataset(2, {{"a", "b"}});
    d.addDrilldownRow(RowIndex(0), ColumnIndex(1), RowIndex(7));
    // The same row added twice is kept twice.
    d.addDrilldownRow(RowIndex(0), ColumnIndex(1), RowIndex(7));
    // An invalid column makes the entries count for the whole row, so they also appear for its
    // single cells.
    d.addDrilldownRows(RowIndex(0), ColumnIndex(), {RowIndex(9), RowIndex(2)});
    d.addDrilldownRow(RowIndex(0), ColumnIndex(0), RowIndex(1));
    // The cell's own 7, 7 and the row's 9, 2 come back merged and sorted. The entry of column 0
    // does not show up.
    QCOMPARE(d.drilldownRows(RowIndex(0), ColumnIndex(1)),
             (QList<RowIndex>{RowIndex(2), RowIndex(7), RowIndex(7), RowIndex(9)}));
    QCOMPARE(d.drilldownRows(RowIndex(0), ColumnIndex()),
             (QList<RowIndex>{RowIndex(2), RowIndex(9)}));
    d.clearDrilldown();
    QVERIFY(d.drilldownRows(RowIndex(0), ColumnIndex(1)).isEmpty());
}

void TestDataset::columnNamesAndLookup()
{
    const Dataset plain = makeTestDataset(3, {});
    QCOMPARE(plain.columnNames(), (QStringList{"1", "2", "3"}));
    QCOMPARE(plain.columnIndexForName("2"), ColumnIndex(1));
    QCOMPARE(plain.columnIndexForName("4"), ColumnIndex());
    // The invalid index gives "0", one below the number of the first column.
    QCOMPARE(plain.columnName(ColumnIndex()), QStringLiteral("0"));

    const Dataset named = makeTestDataset(3, {}, {"Id", "", "Name"});
    // A column with an empty name falls back to its number, here "2".
    QCOMPARE(named.columnNames(), (QStringList{"Id", "2", "Name"}));
    QCOMPARE(named.columnName(ColumnIndex(1)), QStringLiteral("2"));
    // Names are looked up with their case; the search in the header below takes parts of names and
    // a case flag.
    QCOMPARE(named.columnIndexForName("name"), ColumnIndex());
    QVERIFY(named.headerContains("am"));
    QVERIFY(named.headerContains("NAM", Qt::CaseInsensitive));
    QVERIFY(!named.headerContains("NAM", Qt::CaseSensitive));
    QVERIFY(named.headerContains(""));

    QCOMPARE(Dataset::columnVariable(" Name "), QStringLiteral("$(Name)"));
    QCOMPARE(Dataset::columnNumberVariable(ColumnIndex(2)), QStringLiteral("$(3)"));
}

void TestDataset::variableMap()
{
    // Both names are equal once trimmed. The first column keeps the name, the second is reached by
    // its number only, and the map has three keys: Name, 1 and 2.
    const Dataset d = makeTestDataset(2, {}, {" Name ", "Name"});
    const QHash<QString, ColumnIndex> map = d.columnIndexByName();
    QCOMPARE(map.value("Name"), ColumnIndex(0));
    QCOMPARE(map.value("2"), ColumnIndex(1));
    QCOMPARE(map.value("1"), ColumnIndex(0));
    QCOMPARE(map.size(), 3);
}

void TestDataset::substitute_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no variables") << QStringList{"A"} << QStringList{"x"} << "plain $ (A)"
                                  << "plain $ (A)";
    QTest::newRow("longest name first")
        << QStringList{"A", "AB"} << QStringList{"1", "2"} << "$(AB)-$(A)"
        << "2-1";
    // An unknown name and an opening without an end are copied as they stand, while the known
    // variable between them is still replaced.
    QTest::newRow("unknown stays") << QStringList{"A"} << QStringList{"x"} << "$(B)$(A)$("
                                   << "$(B)x$(";
    QTest::newRow("number") << QStringList{"A", "B"} << QStringList{"x", "y"} << "$(2)$(1)"
                            << "yx";
    // The name holds a closing parenthesis itself, so the variable must not end at the first one
    // found.
    QTest::newRow("name with parenthesis")
        << QStringList{"P (x)", "P"} << QStringList{"1", "2"} << "$(P (x))/$(P)"
        << "1/2";
    QTest::newRow("dollar before variable") << QStringList{"A"} << QStringList{"x"} << "$$(A)"
                                            << "$x";
}

void TestDataset::substitute()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, cells);
    QFETCH(QString, templ);
    QFETCH(QString, expected);
    const Dataset d = makeTestDataset(header.size(), {cells}, header);
    QCOMPARE(d.substituteColumnVariables(d.columnIndexByName(), RowIndex(0), templ), expected);
}

void TestDataset::substituteDoesNotRescanInsertedText()
{
    const Dataset d = makeTestDataset(2, {{"$(2)", "secret"}}, {"A", "B"});
    const QHash<QString, ColumnIndex> map = d.columnIndexByName();
    // The cell's text looks like a variable for the second column. It has to come out unchanged; a
    // second pass over the result would put "secret" in its place.
    QCOMPARE(d.substituteColumnVariables(map, RowIndex(0), "[$(A)]"), QStringLiteral("[$(2)]"));

    // A map that names a column the row does not have leaves the variable in place.
    QHash<QString, ColumnIndex> wide = map;
    wide.insert("C", ColumnIndex(5));
    wide.insert(" B ", ColumnIndex(1));
    QCOMPARE(d.substituteColumnVariables(wide, RowIndex(0), "$(C)$(B)"),
             QStringLiteral("$(C)secret"));
    // Row 4 does not exist, so the variable stays as with a missing column.
    QCOMPARE(d.substituteColumnVariables(map, RowIndex(4), "$(A)"), QStringLiteral("$(A)"));

    const Dataset dots = makeTestDataset(1, {{"a.b"}}, {"A"});
    // The last argument escapes the inserted text for use in a regular expression: the dot of the
    // cell gets a backslash, while the template's own ^ and $ keep their meaning.
    QCOMPARE(dots.substituteColumnVariables(dots.columnIndexByName(), RowIndex(0), "^$(A)$", true),
             QStringLiteral("^a\\.b$"));
}

void TestDataset::refsLookup()
{
    Dataset d = makeTestDataset(2, {});
    d.assignColumnRefs(3);
    QCOMPARE(d.columnRef(ColumnIndex(1)), ColumnRef(3, 2));
    QCOMPARE(d.columnRef(ColumnIndex(-1)), ColumnRef());
    QCOMPARE(d.columnRef(ColumnIndex(2)), ColumnRef());
    QCOMPARE(d.columnIndexForRef(ColumnRef()), ColumnIndex());
    QCOMPARE(d.columnIndexForRef(ColumnRef(3, 1)), ColumnIndex(0));
    // The lookups above have run already, so this also catches an index left over from the old
    // references.
    d.setColumnRefs({ColumnRef(3, 2), ColumnRef(3, 1)});
    QCOMPARE(d.columnIndexForRef(ColumnRef(3, 1)), ColumnIndex(1));

    // A copy keeps its own index once its references change.
    Dataset copy = d;
    copy.setColumnRefs({ColumnRef(3, 1), ColumnRef(3, 2)});
    QCOMPARE(copy.columnIndexForRef(ColumnRef(3, 1)), ColumnIndex(0));
    QCOMPARE(d.columnIndexForRef(ColumnRef(3, 1)), ColumnIndex(1));
}

void TestDataset::searches()
{
    const Dataset empty;
    // The empty text is found even where there are no cells; the row searches below answer the
    // same for a row that does not exist.
    QVERIFY(empty.contains(""));
    QVERIFY(!empty.contains("a"));

    const Dataset d = makeTestDataset(2, {{"alpha", "Beta"}, {"", "gamma"}});
    QVERIFY(d.contains("beta", Qt::CaseInsensitive));
    QVERIFY(!d.contains("beta", Qt::CaseSensitive));
    QVERIFY(d.columnContains(ColumnIndex(1), "amm"));
    QVERIFY(!d.columnContains(ColumnIndex(0), "amm"));
    QVERIFY(d.rowContains(RowIndex(1), "gam"));
    QVERIFY(!d.rowContains(RowIndex(0), "gam"));
    QVERIFY(d.rowContains(RowIndex(9), ""));
    QVERIFY(!d.rowContains(RowIndex(9), "a"));
}

void TestDataset::columnExamples()
{
    QList<QStringList> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({QStringLiteral("value%1").arg(i), "b"});
    const Dataset d = makeTestDataset(2, rows);
    const QString ellipsis(QChar(0x2026));
    const QStringList examples = d.columnExamples(3, 4);
    // Three examples of at most four characters: "value0" becomes "val" and an ellipsis. The
    // ellipsis at the end stands for the two rows not shown.
    QCOMPARE(examples.at(0), QStringLiteral("( val%1, val%1, val%1, %1 )").arg(ellipsis));
    // Ten are asked for and five exist, so all are listed, repeats included, with no ellipsis.
    QCOMPARE(d.columnExamples(10, 10).at(1), QStringLiteral("( b, b, b, b, b )"));

    const Dataset noRows = makeTestDataset(2, {});
    QCOMPARE(noRows.columnExamples(3, 4), (QStringList{"( No values )", "( No values )"}));
}

void TestDataset::emptyColumns()
{
    const Dataset d = makeTestDataset(4, {{"", "a", "", ""}, {"", "", "", "b"}});
    // The indices come from right to left, so removing columns in this order leaves the remaining
    // indices valid.
    QCOMPARE(d.emptyColumns(), (QList<ColumnIndex>{ColumnIndex(2), ColumnIndex(0)}));
    QCOMPARE(makeTestDataset(2, {}).emptyColumns(),
             (QList<ColumnIndex>{ColumnIndex(1), ColumnIndex(0)}));
}

void TestDataset::cellStepping()
{
    const Dataset d = makeTestDataset(2, {{"a", "b"}, {"c", "d"}});
    RowIndex r(0);
    ColumnIndex c(1);
    // Stepping goes along the row and then to the start of the next; both indices are changed in
    // place.
    QVERIFY(d.nextCell(r, c));
    QCOMPARE(r, RowIndex(1));
    QCOMPARE(c, ColumnIndex(0));
    c = ColumnIndex(1);
    // At the last cell the answer is false and the position stays, so a caller can go on using it.
    // Stepping back, below, does the same at the first cell.
    QVERIFY(!d.nextCell(r, c));
    QCOMPARE(r, RowIndex(1));
    QCOMPARE(c, ColumnIndex(1));

    r = RowIndex(1);
    c = ColumnIndex(0);
    QVERIFY(d.previousCell(r, c));
    QCOMPARE(r, RowIndex(0));
    QCOMPARE(c, ColumnIndex(1));
    c = ColumnIndex(0);
    QVERIFY(!d.previousCell(r, c));
    QCOMPARE(r, RowIndex(0));
    QCOMPARE(c, ColumnIndex(0));

    const Dataset empty = makeTestDataset(2, {});
    QVERIFY(!empty.nextCell(r, c));
    QVERIFY(!empty.previousCell(r, c));
}

void TestDataset::valuesAndAccess()
{
    const Dataset empty;
    QVERIFY(empty.allRows().isEmpty());
    QVERIFY(empty.allColumns().isEmpty());
    QVERIFY(!empty.lastRow().isValid());
    QVERIFY(empty.hasNoColumns());

    const Dataset d = makeTestDataset(3, {{"a", "b", "c"}, {"d", "e", "f"}});
    QCOMPARE(d.lastRow(), RowIndex(1));
    QCOMPARE(d.lastColumn(), ColumnIndex(2));
    QCOMPARE(d.columnValues(ColumnIndex(1)), (QStringList{"b", "e"}));
    // The cells come in the order of the columns asked for, not in the order of the dataset.
    QCOMPARE(d.cellsOf(RowIndex(1), {ColumnIndex(2), ColumnIndex(0)}), (QStringList{"f", "d"}));
    QCOMPARE(d.allColumns(), (QList<ColumnIndex>{ColumnIndex(0), ColumnIndex(1), ColumnIndex(2)}));
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
