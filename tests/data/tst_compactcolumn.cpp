// Compact columns: every text kept through pooling, widening and the give-up of pooling; equal
// texts shared once made into objects; pieces and rows dropped from the front; selections of
// rows over the same segments; and datasets holding them, shared column by column between
// copies, filtered and sorted without copies of their cells.

#include "data/columncells.h"
#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "support/testdatasets.h"
#include "support/testmetatypes.h"

#include <QtTest>

#include <cmath>
#include <thread>

using CompactColumnPointer = std::shared_ptr<CompactColumn>;

namespace
{

// A column of one piece over all of the segment's rows.
std::shared_ptr<CompactColumn> columnOfSegment(std::shared_ptr<CompactSegment> segment)
{
    const int rows = segment->rowCount();
    return std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{CompactColumn::Piece{std::move(segment), 0, rows}});
}

// The texts of a column with several pieces: a pooled segment used in part, a run of empty
// cells, a segment of distinct texts and one with characters above U+00FF.
QStringList multiPieceTexts()
{
    return {"x", "y", "x", "", "", "id7", "id8", "id9", "\u20ac1", "\u20ac2", "\u20ac1"};
}

std::shared_ptr<CompactColumn> multiPieceColumn()
{
    QStringList pooled;
    for (int r = 0; r < 30; ++r)
        pooled.append(QStringList{"x", "y", "x"}.at(r % 3));
    QStringList distinct;
    for (int r = 0; r < 200; ++r)
        distinct.append(QStringLiteral("id%1").arg(r));
    const auto a = segmentOfTexts(pooled);
    const auto b = segmentOfTexts(distinct);
    const auto c = segmentOfTexts({"\u20ac1", "\u20ac2", "\u20ac1", "\u20ac2"});
    return std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{{a, 3, 3}, {nullptr, 0, 2}, {b, 7, 3}, {c, 0, 3}});
}

// The texts at the rows (-1: empty).
QStringList gathered(const QStringList &texts, const QList<int> &rows)
{
    QStringList result;
    for (const int r : rows)
        result.append(r < 0 ? QString() : texts.at(r));
    return result;
}

std::vector<int> rowVector(const QList<int> &rows)
{
    return std::vector<int>(rows.begin(), rows.end());
}

// The rows of a dataset numbered by their whole key (numberRowsByKey), and whether it ran to
// the end.
struct KeyNumbers {
    RowIds ids;
    int count = 0;
    bool done = false;
};

KeyNumbers keyNumbers(const Dataset &data, const QList<ColumnIndex> &keys,
                      const std::function<QString(const QString &)> &fold)
{
    KeyNumbers numbers;
    int phase = 0;
    numbers.done = numberRowsByKey(data, keys, fold, {}, phase, numbers.ids, numbers.count);
    return numbers;
}

// The segments of a column's pieces (none once its cells are made).
std::vector<const CompactSegment *> segmentsOf(const CompactColumn &column)
{
    std::vector<const CompactSegment *> segments;
    CompactColumn::Layout layout;
    if (column.layout(&layout)) {
        for (const CompactColumn::Piece &piece : layout.pieces)
            segments.push_back(piece.segment.get());
    }
    return segments;
}

} // namespace

class TstCompactColumn : public QObject
{
    Q_OBJECT

private slots:
    void segmentKeepsEveryText_data();
    void segmentKeepsEveryText();
    void roomGivenBackKeepsTheValues_data();
    void roomGivenBackKeepsTheValues();
    void latin1AndUtf16TextsShareEntries();
    void cellsAppendedInBatches_data();
    void cellsAppendedInBatches();
    void piecesAndFirstRows();
    void cellsAreMadeOnceForAllThreads();
    void datasetColumnsAreSharedCopyOnWrite();
    void oneColumnChangedLeavesTheOthersCompact();
    void cellEditsLeaveTheOtherColumnsCompact_data();
    void cellEditsLeaveTheOtherColumnsCompact();
    void selectedRowsLeaveTheRestCompact();
    void headerFromFirstRowStaysCompact();
    void rowsAddedKeepTheColumnsCompact_data();
    void rowsAddedKeepTheColumnsCompact();
    void rowAddedBelowManyParts();
    void selectionReadsTheSelectedRows_data();
    void selectionReadsTheSelectedRows();
    void selectorSharesOneMap();
    void largeSelectionIsMadeWhole();
    void filteredAndSortedStayCompact_data();
    void filteredAndSortedStayCompact();
    void comparedFromTheArenas_data();
    void comparedFromTheArenas();
    void numberingFromTheArenas_data();
    void numberingFromTheArenas();
    void numberingIsKeptAndShared();
    void stoppedNumberingKeepsNothing();
    void numberingAskedForWithinItsOwnProgress();
    void typedValuesAreKeptPerLocaleAndFormat();
    void sortingAndGroupingLeaveTheCellsUnmade_data();
    void sortingAndGroupingLeaveTheCellsUnmade();
    void columnValuesReadTheArenas_data();
    void columnValuesReadTheArenas();
    void keysNumberedFromTheArenas_data();
    void keysNumberedFromTheArenas();
};

void TstCompactColumn::roomGivenBackKeepsTheValues_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inPlace");
    // A mapped block loses its unused huge pages where it is; a heap block is copied.
    QTest::newRow("mapped, most room unused") << (9 << 20) << (3 << 20) + 5 << true;
    QTest::newRow("mapped, little left in use") << (6 << 20) << (1 << 20) << false;
    QTest::newRow("heap") << (1 << 20) << 1000 << false;
    QTest::newRow("nearly full: kept") << (4 << 20) << (4 << 20) - 1000 << true;
}

void TstCompactColumn::roomGivenBackKeepsTheValues()
{
    QFETCH(int, capacity);
    QFETCH(int, size);
    QFETCH(bool, inPlace);
    LargeVector<uchar> bytes;
    bytes.reserve(size_t(capacity));
    // The room past the size touched too, as a vector resized ahead of its rows leaves it.
    bytes.resize(size_t(capacity), 7);
    bytes.resize(size_t(size));
    for (int i = 0; i < size; ++i)
        bytes[size_t(i)] = uchar(i * 31);
    const uchar *before = bytes.data();
    giveBackRoom(bytes);
    QCOMPARE(bytes.data() == before, inPlace);
    QCOMPARE(int(bytes.size()), size);
    for (int i = 0; i < size; ++i) {
        if (bytes[size_t(i)] != uchar(i * 31))
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    }
    // Grown again past the room given back, the vector still works.
    bytes.resize(size_t(capacity) + 10, 1);
    QCOMPARE(bytes[size_t(size) - 1], uchar((size - 1) * 31));
    QCOMPARE(bytes.back(), uchar(1));
}

void TstCompactColumn::segmentKeepsEveryText_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("rowReferences");

    QStringList repeated;
    for (int r = 0; r < 1000; ++r)
        repeated.append(QStringList{"North", "", "South", "East", "North-East"}.at(r % 5));
    QTest::newRow("few texts, empty cells among them") << repeated << true;

    QStringList ids;
    for (int r = 0; r < 10000; ++r)
        ids.append(QString::number(r * 7 + 1));
    QTest::newRow("all distinct: no reference per row") << ids << false;

    QStringList late = repeated.mid(0, 300);
    late.append(QStringLiteral("\u20acuro"));
    late.append(QStringLiteral("caf\u00e9"));
    late.append(QStringLiteral("\U0001F600 smile"));
    late.append(repeated.mid(0, 300));
    QTest::newRow("characters above U+00FF arrive late") << late << true;

    QStringList latin1{"\u00e9t\u00e9", "\u00ff", "a\u0080b", "\u00e9t\u00e9", ""};
    QTest::newRow("Latin-1 above ASCII") << latin1 << true;

    // Entries past 256 and past 65,536 widen the references of the rows before them.
    QStringList manyEntries;
    for (int r = 0; r < 140000; ++r)
        manyEntries.append(QStringLiteral("k%1").arg(r / 2));
    for (int r = 0; r < 1000; ++r)
        manyEntries.append(QStringLiteral("k%1").arg(r * 13));
    QTest::newRow("references widen past 256 and 65,536 entries") << manyEntries << true;

    // Pooled rows first, then nearly distinct texts: pooling is given up, the texts pooled
    // before keep their entries.
    QStringList givenUp = repeated.mid(0, 10);
    for (int r = 0; r < 70000; ++r)
        givenUp.append(QStringLiteral("note %1").arg(r));
    givenUp.append(QStringLiteral("North"));
    givenUp.append(QString());
    QTest::newRow("pooling given up") << givenUp << true;
}

void TstCompactColumn::segmentKeepsEveryText()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, rowReferences);
    const std::shared_ptr<CompactSegment> segment = segmentOfTexts(texts);
    QCOMPARE(segment->rowCount(), texts.size());
    QCOMPARE(segment->hasRowReferences(), rowReferences);
    const std::shared_ptr<CompactColumn> column = columnOfSegment(segment);
    for (int r = 0; r < texts.size(); ++r) {
        if (column->text(r) != texts.at(r))
            QFAIL(qPrintable(QStringLiteral("row %1: '%2'").arg(r).arg(column->text(r))));
    }
    const QVector<QString> &cells = column->cells();
    QCOMPARE(cells.size(), texts.size());
    for (int r = 0; r < texts.size(); ++r) {
        QCOMPARE(cells.at(r), texts.at(r));
        // Empty cells are null, as every reader stores them.
        QCOMPARE(cells.at(r).isNull(), texts.at(r).isEmpty());
    }
    // Cells of one entry share one object: the first "North" and the later ones.
    const int first = texts.indexOf(QStringLiteral("North"));
    const int again = texts.indexOf(QStringLiteral("North"), first + 1);
    if (rowReferences && first >= 0 && again > 0 && again < 5000)
        QCOMPARE(cells.at(again).constData(), cells.at(first).constData());
}

// A reader hands a text over as Latin-1 bytes or as UTF-16 (blocks of a file that hold only
// ASCII come undecoded): either way it finds the entry of an equal text, before and after the
// segment widens to UTF-16.
void TstCompactColumn::latin1AndUtf16TextsShareEntries()
{
    const QStringList texts{"South", QString::fromUtf8("Köln"), "a fairly long text of thirty",
                            QString()};
    CompactSegment segment;
    QStringList expected;
    const auto appendBoth = [&](const QString &text) {
        const QByteArray latin1 = text.toLatin1();
        const uchar *bytes = reinterpret_cast<const uchar *>(latin1.constData());
        QCOMPARE(TextTableBase::hashOf(bytes, latin1.size()), TextTableBase::hashOf(text));
        segment.appendLatin1(bytes, latin1.size(), TextTableBase::hashOf(bytes, latin1.size()));
        segment.append(text, TextTableBase::hashOf(text));
        expected << text << text;
    };
    for (const QString &text : texts)
        appendBoth(text);
    QCOMPARE(segment.entries(), texts.size());
    const QString wide = QString::fromUtf8("Zoë €");
    segment.append(wide, TextTableBase::hashOf(wide));
    expected << wide;
    for (const QString &text : texts)
        appendBoth(text);
    QCOMPARE(segment.entries(), texts.size() + 1);
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(segment.text(r).toString(), expected.at(r));
}

void TstCompactColumn::cellsAppendedInBatches_data()
{
    QTest::addColumn<QStringList>("texts");

    // Texts of every length up to 20 that differ in their first or last character only, each
    // twice: the hash and the comparison read the ends of short texts word-wise.
    QStringList ends;
    for (int length = 1; length <= 20; ++length) {
        const QString middle(length - 1, QLatin1Char('m'));
        for (const QString &text : {middle + "a", middle + "b", "b" + middle, "c" + middle})
            ends << text << text.left(length);
    }
    QTest::newRow("texts differing at either end") << ends;

    // Enough distinct texts that the table is no longer taken to stay in the cache, repeated.
    QStringList many;
    for (int r = 0; r < 60000; ++r)
        many << QStringLiteral("C%1").arg((r * 7919) % 20000);
    QTest::newRow("a large table") << many;

    // Latin-1 bytes, UTF-16 and empty cells mixed in one batch, pooling given up in it.
    QStringList mixed;
    for (int r = 0; r < 6000; ++r) {
        mixed << (r % 500 == 0   ? QString()
                  : r % 500 == 1 ? QString::fromUtf8("Köln")
                                 : QString::number(r));
    }
    QTest::newRow("mixed kinds, pooling given up") << mixed;
}

// appendCells() stores what appending the cells one by one stores, and finds equal texts
// whether they come as Latin-1 bytes or as UTF-16.
void TstCompactColumn::cellsAppendedInBatches()
{
    QFETCH(QStringList, texts);
    std::vector<QByteArray> latin1;
    latin1.reserve(size_t(texts.size()));
    std::vector<CompactText> cells;
    CompactSegment oneByOne;
    for (int r = 0; r < texts.size(); ++r) {
        const QString &text = texts.at(r);
        CompactText cell;
        cell.size = int(text.size());
        if (r % 2 == 0 && text == QString::fromLatin1(text.toLatin1())) {
            latin1.push_back(text.toLatin1());
            cell.data = latin1.back().constData();
            const uchar *bytes = reinterpret_cast<const uchar *>(latin1.back().constData());
            QCOMPARE(TextTableBase::hashOf(bytes, text.size()), TextTableBase::hashOf(text));
        } else {
            cell.data = text.utf16();
            cell.wide = true;
        }
        cells.push_back(cell);
        oneByOne.append(text, TextTableBase::hashOf(text));
    }
    CompactSegment batched;
    // Batches of 250: the pooling checks fall inside a batch.
    for (size_t at = 0; at < cells.size(); at += 250)
        batched.appendCells(cells.data() + at, std::min<size_t>(250, cells.size() - at));
    QCOMPARE(batched.rowCount(), texts.size());
    QCOMPARE(batched.isPooling(), oneByOne.isPooling());
    QCOMPARE(batched.entries(), oneByOne.entries());
    for (int r = 0; r < texts.size(); ++r) {
        QCOMPARE(batched.text(r).toString(), texts.at(r));
        QCOMPARE(batched.entryOf(r), oneByOne.entryOf(r));
    }
}

void TstCompactColumn::piecesAndFirstRows()
{
    // Two segments used in part, and a run of empty cells between them.
    const auto a = segmentOfTexts({"a0", "a1", "a2", "a3"});
    const auto b = segmentOfTexts({"b0", "b1", "b2"});
    const CompactColumn column({CompactColumn::Piece{a, 1, 2}, CompactColumn::Piece{nullptr, 0, 2},
                                CompactColumn::Piece{b, 0, 3}});
    const QStringList expected{"a1", "a2", "", "", "b0", "b1", "b2"};
    QCOMPARE(column.rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(column.text(r), expected.at(r));

    // Dropping rows across a piece edge, before and after the cells are made.
    const std::shared_ptr<CompactColumn> rest = column.withoutFirstRows(3);
    QCOMPARE(QStringList(rest->cells().toList()), expected.mid(3));
    QCOMPARE(QStringList(column.cells().toList()), expected);
    std::vector<CompactColumn::Piece> pieces;
    QVERIFY(!column.pieces(&pieces));
    const std::shared_ptr<CompactColumn> made = column.withoutFirstRows(5);
    QCOMPARE(QStringList(made->cells().toList()), expected.mid(5));
    QCOMPARE(made->cells().first().constData(), column.cells().at(5).constData());
}

void TstCompactColumn::cellsAreMadeOnceForAllThreads()
{
    QStringList texts;
    for (int r = 0; r < 20000; ++r)
        texts.append(QString::number(r % 3000));
    const std::shared_ptr<CompactColumn> column = columnOfSegment(segmentOfTexts(texts));
    std::vector<const QString *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t]() { seen[t] = column->cells().constData(); });
    for (std::thread &thread : threads)
        thread.join();
    for (const QString *data : seen)
        QCOMPARE(data, seen.front());
    QCOMPARE(column->cells().at(19999), QStringLiteral("1999"));
}

void TstCompactColumn::datasetColumnsAreSharedCopyOnWrite()
{
    const Dataset plain = makeDataset({{"1", "x", "p"}, {"2", "y", "p"}, {"3", "x", "q"}});
    const Dataset input = compactDataset(plain, 2);
    QCOMPARE(input.compactColumns().size(), 3);
    Dataset changed = input;
    changed.setCell(RowIndex(1), ColumnIndex(1), QStringLiteral("changed"));

    // The input keeps its cells; its copy differs in the one cell alone.
    QVERIFY(input == plain);
    QCOMPARE(changed.cell(RowIndex(1), ColumnIndex(1)), QStringLiteral("changed"));
    QCOMPARE(changed.cell(RowIndex(2), ColumnIndex(1)), QStringLiteral("x"));
    // The columns left alone are one and the same memory in both; the edited one is not.
    for (int c : {0, 2}) {
        QCOMPARE(changed.columnCells(ColumnIndex(c)).constData(),
                 input.columnCells(ColumnIndex(c)).constData());
    }
    QVERIFY(changed.columnCells(ColumnIndex(1)).constData() !=
            input.columnCells(ColumnIndex(1)).constData());
    // Copies of a compact dataset make the cells of a column once, for all of them, and only
    // of the column asked for.
    const Dataset other = compactDataset(plain);
    const Dataset copy = other;
    QCOMPARE(copy.columnCells(ColumnIndex(0)).constData(),
             other.columnCells(ColumnIndex(0)).constData());
    const CompactColumns columns = other.compactColumns();
    QCOMPARE(columns.size(), 3);
    std::vector<CompactColumn::Piece> pieces;
    QVERIFY(!columns.at(0)->pieces(&pieces));
    QVERIFY(columns.at(1)->pieces(&pieces));
}

// A transform that replaces one column (Case, Calculate ...) or adds one (If, Compare Cols)
// keeps the other columns compact: the very columns of its input, none made into strings.
void TstCompactColumn::oneColumnChangedLeavesTheOthersCompact()
{
    const Dataset plain = makeDataset({{"1", "x", "p"}, {"2", "y", "p"}, {"3", "x", "q"}});
    const Dataset input = compactDataset(plain, 2);
    const CompactColumns before = input.compactColumns();

    Dataset changed = input;
    changed.setColumnCells(ColumnIndex(1), {"X", "Y", "X"});
    Dataset added = datasetSharingColumns(input, 1);
    added.setColumnCells(ColumnIndex(3), {"a", "", "c"});

    for (const Dataset *result : {&changed, &added}) {
        const CompactColumns after = result->compactColumns();
        QCOMPARE(after.size(), result->columnCount());
        for (int c : {0, 2})
            QCOMPARE(after.at(c).get(), before.at(c).get());
        std::vector<CompactColumn::Piece> pieces;
        QVERIFY(before.at(0)->pieces(&pieces));
    }
    QCOMPARE(rowTexts(changed), QStringList({"1|X|p", "2|Y|p", "3|X|q"}));
    QCOMPARE(rowTexts(added), QStringList({"1|x|p|a", "2|y|p|", "3|x|q|c"}));
    QVERIFY(input == plain);
}

// Per-cell writes (setCell, setColumn) and column moves and additions on a compact dataset
// touch only the columns they change: the others stay the input's own compact columns, their
// cells never made, and the input keeps its texts.
void TstCompactColumn::cellEditsLeaveTheOtherColumnsCompact_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<int>>("untouched");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("setCell") << "setCell" << QList<int>{0, 2}
                             << QStringList{"1|x|p", "2|new|p", "3|x|q"};
    QTest::newRow("setCell twice")
        << "setCell twice" << QList<int>{0, 2} << QStringList{"1|x|p", "2|new|p", "3|x|again"};
    QTest::newRow("setColumn") << "setColumn" << QList<int>{1, 2}
                               << QStringList{"a|x|p", "b|y|p", "c|x|q"};
    QTest::newRow("moveColumn") << "moveColumn" << QList<int>{0, 1, 2}
                                << QStringList{"x|p|1", "y|p|2", "x|q|3"};
    QTest::newRow("setColumnCount")
        << "setColumnCount" << QList<int>{0, 1, 2} << QStringList{"1|x|p|", "2|y|p|new", "3|x|q|"};
}

void TstCompactColumn::cellEditsLeaveTheOtherColumnsCompact()
{
    QFETCH(QString, edit);
    QFETCH(QList<int>, untouched);
    QFETCH(QStringList, expected);
    const Dataset plain = makeDataset({{"1", "x", "p"}, {"2", "y", "p"}, {"3", "x", "q"}});
    const Dataset input = compactDataset(plain, 2);
    const CompactColumns before = input.compactColumns();
    Dataset changed = input;
    if (edit.startsWith(QLatin1String("setCell"))) {
        changed.setCell(RowIndex(1), ColumnIndex(1), QStringLiteral("new"));
        if (edit == QLatin1String("setCell twice")) {
            // The edited column is changed in place from then on, not copied again.
            const QString *cells = changed.columnCells(ColumnIndex(1)).constData();
            changed.setCell(RowIndex(2), ColumnIndex(2), QStringLiteral("again"));
            changed.setCell(RowIndex(1), ColumnIndex(1), QStringLiteral("new"));
            QCOMPARE(changed.columnCells(ColumnIndex(1)).constData(), cells);
            untouched = {0};
        }
    } else if (edit == QLatin1String("setColumn")) {
        changed.setColumn(ColumnIndex(0), {"a", "b", "c"});
    } else if (edit == QLatin1String("moveColumn")) {
        changed.moveColumn(ColumnIndex(0), ColumnIndex(2));
    } else {
        changed.setColumnCount(4);
        changed.setCell(RowIndex(1), ColumnIndex(3), QStringLiteral("new"));
    }

    const CompactColumns after = changed.compactColumns();
    QCOMPARE(after.size(), changed.columnCount());
    for (const int c : untouched) {
        QVERIFY(std::find(after.cbegin(), after.cend(), before.at(c)) != after.cend());
        QVERIFY(!segmentsOf(*before.at(c)).empty());
    }
    QCOMPARE(rowTexts(changed), expected);
    QVERIFY(input == plain);
}

void TstCompactColumn::selectedRowsLeaveTheRestCompact()
{
    QList<QStringList> rows;
    for (int r = 0; r < 500; ++r)
        rows.append({QString::number(r), QStringList{"North", "", "South"}.at(r % 3)});
    const Dataset plain = makeDataset(rows, {"id", "region"});
    const Dataset source = compactDataset(plain, 128);
    const std::vector<int> selected{499, 0, 3, 130, 256, 257, 6};
    Dataset picked;
    picked.setColumnCount(2);
    appendRowsOf(picked, source, selected);
    QStringList expected;
    for (const int r : selected)
        expected.append(plain.row(RowIndex(r)).join(QLatin1Char('|')));
    QCOMPARE(rowTexts(picked), expected);
    // Equal texts of one segment share an object; the source made none of its cells.
    QCOMPARE(picked.cell(RowIndex(2), ColumnIndex(1)).constData(),
             picked.cell(RowIndex(6), ColumnIndex(1)).constData());
    std::vector<CompactColumn::Piece> pieces;
    for (const std::shared_ptr<CompactColumn> &column : source.compactColumns())
        QVERIFY(column->pieces(&pieces));
}

void TstCompactColumn::headerFromFirstRowStaysCompact()
{
    const Dataset plain = makeDataset({{"id", "name"}, {"1", "Ann"}, {"2", ""}});
    Dataset data = compactDataset(plain, 1);
    data.setHasHeader(true);
    QCOMPARE(data.compactColumns().size(), 2);
    QCOMPARE(data.headerNames(), QStringList({"id", "name"}));
    QCOMPARE(data.rowCount(), 2);
    QCOMPARE(rowTexts(data), QStringList({"1|Ann", "2|"}));
    // Back without a header, the names become the first row again.
    data.setHasHeader(false);
    QCOMPARE(rowTexts(data), QStringList({"id|name", "1|Ann", "2|"}));
    // Removing the first row keeps the columns compact too.
    Dataset dropped = compactDataset(plain, 1);
    dropped.removeRow(RowIndex(0));
    QCOMPARE(dropped.compactColumns().size(), 2);
    QCOMPARE(dropped.rowCount(), 2);
    QCOMPARE(rowTexts(dropped), QStringList({"1|Ann", "2|"}));
}

void TstCompactColumn::rowsAddedKeepTheColumnsCompact_data()
{
    QTest::addColumn<QString>("edit");
    // The input: its rows (-1: no rows), or a selection of them (a sort, say) through a map.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("expected");
    // The columns that still hold the input's segments afterwards.
    QTest::addColumn<QList<int>>("shared");
    const QList<int> all{0, 1, 2};
    const QList<int> sorted{2, 0, 1};
    const QStringList rows{"1|x|p", "2|y|p", "3|x|q"};
    QTest::newRow("row at the end") << "append" << all << (rows + QStringList{"4|z|r"}) << all;
    QTest::newRow("row at the end of a selection")
        << "append" << sorted << QStringList{"3|x|q", "1|x|p", "2|y|p", "4|z|r"} << all;
    QTest::newRow("narrower row padded")
        << "append narrow" << all << (rows + QStringList{"4||"}) << all;
    QTest::newRow("wider row cut") << "append wide" << all << (rows + QStringList{"4|z|r"}) << all;
    QTest::newRow("other width without fit dropped") << "append unfitted" << all << rows << all;
    QTest::newRow("row at the top") << "prepend" << all << (QStringList{"0|w|o"} + rows) << all;
    QTest::newRow("row at the top of a selection")
        << "prepend" << sorted << QStringList{"0|w|o", "3|x|q", "1|x|p", "2|y|p"} << all;
    QTest::newRow("header back into a row")
        << "header" << all << (QStringList{"id|name|"} + rows) << all;
    QTest::newRow("row to an input without rows")
        << "append" << QList<int>{-1} << QStringList{"4|z|r"} << all;
    QTest::newRow("row after a column was made")
        << "made, append" << all << (rows + QStringList{"4|z|r"}) << QList<int>{0, 2};
    QStringList many = rows;
    for (int r = 0; r < 200; ++r)
        many.append(QStringLiteral("n%1|z|").arg(r));
    QTest::newRow("many rows one by one") << "many" << all << many << QList<int>{};
    QTest::newRow("rows of a compact dataset")
        << "rows" << sorted << QStringList{"3|x|q", "1|x|p", "2|y|p", "5|v|", "6|x|s"} << all;
    QTest::newRow("rows of a plain wider dataset")
        << "plain rows" << all << (rows + QStringList{"5|v|", "6|x|s"}) << all;
    QTest::newRow("rows after a column was made")
        << "made, rows" << sorted << QStringList{"3|x|q", "1|x|p", "2|y|p", "5|v|", "6|x|s"}
        << QList<int>{0, 2};
    QTest::newRow("rows to an input without rows")
        << "rows" << QList<int>{-1} << QStringList{"5|v|", "6|x|s"} << all;
}

// Rows added to compact columns (a row of texts at either end, another dataset's rows) leave
// the columns compact, over the same segments as before, and the input untouched.
void TstCompactColumn::rowsAddedKeepTheColumnsCompact()
{
    QFETCH(QString, edit);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, shared);
    const Dataset plain = makeDataset({{"1", "x", "p"}, {"2", "y", "p"}, {"3", "x", "q"}});
    const Dataset source = compactDataset(plain, 2);
    Dataset input;
    if (selected == QList<int>{-1}) {
        input.setCompactColumns(
            {CompactColumn::empty(0), CompactColumn::empty(0), CompactColumn::empty(0)}, 0);
    } else {
        CompactColumn::Selector selector(rowVector(selected));
        CompactColumns columns;
        for (const std::shared_ptr<CompactColumn> &column : source.compactColumns())
            columns.append(selected == QList<int>{0, 1, 2} ? column : selector.select(*column));
        input.setCompactColumns(columns, selected.size());
    }
    const CompactColumns before = input.compactColumns();
    const QStringList kept = rowTexts(plain);
    Dataset changed = input;
    if (edit == QLatin1String("append")) {
        changed.appendRow({"4", "z", "r"});
    } else if (edit == QLatin1String("append narrow")) {
        changed.appendRow({"4"});
    } else if (edit == QLatin1String("append wide")) {
        changed.appendRow({"4", "z", "r", "extra"});
    } else if (edit == QLatin1String("append unfitted")) {
        changed.appendRow({"4", "z"}, false);
    } else if (edit == QLatin1String("prepend")) {
        changed.prependRow({"0", "w", "o"});
    } else if (edit == QLatin1String("header")) {
        changed.setHeader({"id", "name"});
        changed.setHasHeader(false);
    } else if (edit == QLatin1String("made, append")) {
        changed.columnCells(ColumnIndex(1));
        changed.appendRow({"4", "z", "r"});
    } else if (edit == QLatin1String("many")) {
        for (int r = 0; r < 200; ++r)
            changed.appendRow({QStringLiteral("n%1").arg(r), "z", ""});
    } else {
        if (edit == QLatin1String("made, rows"))
            changed.columnCells(ColumnIndex(1));
        const Dataset more = makeDataset({{"5", "v", "", "cut"}, {"6", "x", "s", "cut"}});
        changed.appendRows(edit == QLatin1String("plain rows") ? more : compactDataset(more, 1));
    }

    // (Checked before the texts are read, which makes the cells.)
    const CompactColumns after = changed.compactColumns();
    QCOMPARE(after.size(), 3);
    CompactColumn::RowMap map;
    for (const int c : shared) {
        const std::vector<const CompactSegment *> segments = segmentsOf(*after.at(c));
        for (const CompactSegment *segment : segmentsOf(*before.at(c))) {
            if (segment)
                QVERIFY(std::find(segments.cbegin(), segments.cend(), segment) != segments.cend());
        }
        // The columns of a selection share one joined map.
        CompactColumn::Layout layout;
        QVERIFY(after.at(c)->layout(&layout));
        if (c == shared.first())
            map = layout.map;
        QCOMPARE(layout.map, map);
    }
    QCOMPARE(rowTexts(changed), expected);
    if (selected == QList<int>{0, 1, 2})
        QCOMPARE(rowTexts(input), kept);
}

// A column read in many parts keeps them when a row is added; only the tiny pieces of rows
// added one by one get the column made.
void TstCompactColumn::rowAddedBelowManyParts()
{
    QList<QStringList> rows;
    for (int r = 0; r < 1400; ++r)
        rows.append({QString::number(r)});
    Dataset data = compactDataset(makeDataset(rows), 20);
    data.appendRow({"end"});
    CompactColumn::Layout layout;
    QVERIFY(data.compactColumns().at(0)->layout(&layout));
    QCOMPARE(layout.pieces.size(), size_t(71));
    QCOMPARE(data.cell(RowIndex(1400), ColumnIndex(0)), QStringLiteral("end"));
}

void TstCompactColumn::selectionReadsTheSelectedRows_data()
{
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second"); // empty: no selection of the selection
    // 0: source untouched, 1: its cells made before the selection is taken, 2: after.
    QTest::addColumn<int>("sourceMade");
    const QList<int> mixed{10, 0, -1, 3, 5, 5, 2, 8, -1, 9, 4};
    QTest::newRow("new order, repeats and empty cells") << mixed << QList<int>() << 0;
    QTest::newRow("source made before") << mixed << QList<int>() << 1;
    QTest::newRow("source made after") << mixed << QList<int>() << 2;
    const QList<int> again{0, 2, -1, 10, 1, 7};
    QTest::newRow("selection of a selection") << mixed << again << 0;
    QTest::newRow("selection of a selection, source made after") << mixed << again << 2;
    QTest::newRow("nothing selected") << QList<int>() << QList<int>() << 0;
}

// A selection reads the rows selected through every reader (text, cells, rows dropped from the
// front, gathering), whatever became of the column it was taken from.
void TstCompactColumn::selectionReadsTheSelectedRows()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(int, sourceMade);
    const std::shared_ptr<CompactColumn> source = multiPieceColumn();
    if (sourceMade == 1)
        source->cells();
    CompactColumn::Selector selector(rowVector(first));
    std::shared_ptr<CompactColumn> column = selector.select(*source);
    QStringList expected = gathered(multiPieceTexts(), first);
    if (!second.isEmpty()) {
        CompactColumn::Selector again(rowVector(second));
        column = again.select(*column);
        expected = gathered(expected, second);
    }
    if (sourceMade == 2)
        source->cells();
    QCOMPARE(column->rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(column->text(r), expected.at(r));
    QVector<QString> viaGather;
    const std::vector<int> backwards = [&]() {
        std::vector<int> rows;
        for (int r = expected.size() - 1; r >= -1; --r)
            rows.push_back(r);
        return rows;
    }();
    if (gatherCompactCells(*column, backwards, viaGather)) {
        QStringList reversed(expected.crbegin(), expected.crend());
        reversed.append(QString());
        QCOMPARE(QStringList(viaGather.toList()), reversed);
    }
    const std::shared_ptr<CompactColumn> rest = column->withoutFirstRows(2);
    QCOMPARE(QStringList(rest->cells().toList()), expected.mid(2));
    const QVector<QString> &cells = column->cells();
    QCOMPARE(QStringList(cells.toList()), expected);
    for (int r = 0; r < cells.size(); ++r)
        QCOMPARE(cells.at(r).isNull(), expected.at(r).isEmpty());
    // Made, the column still drops rows and reads single rows.
    QCOMPARE(QStringList(column->withoutFirstRows(3)->cells().toList()), expected.mid(3));
    if (!expected.isEmpty())
        QCOMPARE(column->text(expected.size() - 1), expected.last());
}

// The columns of one selection share one map, also when they are selected again; their pieces
// are the source's segments, held on after the source lets them go.
void TstCompactColumn::selectorSharesOneMap()
{
    const std::shared_ptr<CompactColumn> a = multiPieceColumn();
    const std::shared_ptr<CompactColumn> b = multiPieceColumn();
    const std::vector<const CompactSegment *> segments = segmentsOf(*a);
    CompactColumn::Selector selector({4, 1, 9});
    const std::shared_ptr<CompactColumn> sa = selector.select(*a);
    const std::shared_ptr<CompactColumn> sb = selector.select(*b);
    CompactColumn::Layout la;
    CompactColumn::Layout lb;
    QVERIFY(sa->layout(&la) && sb->layout(&lb));
    QVERIFY(la.map && la.map == lb.map);
    QVERIFY(segmentsOf(*sa) == segments);
    a->cells();
    QVERIFY(segmentsOf(*a).empty());
    QVERIFY(segmentsOf(*sa) == segments);
    // Plain readers of pieces take the cells of a selection instead.
    std::vector<CompactColumn::Piece> pieces;
    QVERIFY(!sa->pieces(&pieces));

    CompactColumn::Selector again({2, 0});
    const std::shared_ptr<CompactColumn> aa = again.select(*sa);
    const std::shared_ptr<CompactColumn> ab = again.select(*sb);
    QVERIFY(aa->layout(&la) && ab->layout(&lb));
    QVERIFY(la.map == lb.map);
    QVERIFY(*la.map == LargeVector<int>({9, 4}));
    QCOMPARE(QStringList(aa->cells().toList()), QStringList({"\u20ac2", ""}));
    // Equal texts of a pooled segment share one object in a selection's cells.
    CompactColumn::Selector repeats({0, 2, 1, 2});
    const std::shared_ptr<CompactColumn> selected = repeats.select(*b);
    const QVector<QString> &cells = selected->cells();
    QCOMPARE(cells.at(0), QStringLiteral("x"));
    QCOMPARE(cells.at(1).constData(), cells.at(0).constData());
}

// A selection of many rows over pooled and distinct segments is made in blocks on the idle
// cores: every cell right, equal texts one object across the blocks.
void TstCompactColumn::largeSelectionIsMadeWhole()
{
    QStringList texts;
    std::vector<CompactColumn::Piece> pieces;
    for (int s = 0; s < 4; ++s) {
        QStringList part;
        for (int r = 0; r < 40000; ++r)
            part.append(s == 2 ? QStringLiteral("d%1").arg(r) : QString::number(r % 700));
        pieces.push_back({segmentOfTexts(part), 0, int(part.size())});
        texts += part;
    }
    const CompactColumn source(std::move(pieces));
    QList<int> rows;
    for (int r = texts.size() - 1; r >= 0; --r)
        rows.append(r % 5 == 0 ? -1 : r);
    CompactColumn::Selector selector(rowVector(rows));
    const std::shared_ptr<CompactColumn> column = selector.select(source);
    const QVector<QString> &cells = column->cells();
    QCOMPARE(QStringList(cells.toList()), gathered(texts, rows));
    // Rows 1 and 39,901 of segment 0 ("1" both), far apart in the selection.
    const int early = rows.indexOf(39901);
    const int late = rows.indexOf(1);
    QCOMPARE(cells.at(late), QStringLiteral("1"));
    QCOMPARE(cells.at(late).constData(), cells.at(early).constData());
}

void TstCompactColumn::filteredAndSortedStayCompact_data()
{
    QTest::addColumn<QList<int>>("filter"); // rows kept first; empty: none
    QTest::addColumn<QList<int>>("keys");   // then sorted by; empty: not sorted
    QTest::addColumn<bool>("addRank");
    QTest::addColumn<bool>("headerAfter"); // the first row made the header at the end
    QTest::newRow("filter") << QList<int>{7, 2, 3, 11, 12, 0} << QList<int>() << false << false;
    QTest::newRow("sort by text, then number descending")
        << QList<int>() << QList<int>{2, -1} << false << false;
    QTest::newRow("sort with a rank") << QList<int>() << QList<int>{-1} << true << false;
    QTest::newRow("filter, then sort, then header")
        << QList<int>{13, 1, 5, 8, 9, 4, 10} << QList<int>{3, 2} << false << true;
    QTest::newRow("sort with a rank, then header")
        << QList<int>() << QList<int>{2, 1} << true << true;
}

// Filtering (appendRowsOf) and sorting a compact dataset give the rows of the same work on the
// dataset held as strings; the result holds selections over the input's segments, and the input
// is left as it was.
void TstCompactColumn::filteredAndSortedStayCompact()
{
    QFETCH(QList<int>, filter);
    QFETCH(QList<int>, keys);
    QFETCH(bool, addRank);
    QFETCH(bool, headerAfter);
    QList<QStringList> rows;
    for (int r = 0; r < 14; ++r) {
        rows.append({QString::number((r * 7) % 5), QStringList{"North", "", "South"}.at(r % 3),
                     QStringLiteral("n%1").arg(r), QString()});
    }
    const Dataset plain = makeDataset(rows, {"number", "region", "note", "empty"});
    const Dataset input = compactDataset(plain, 4);
    const std::vector<const CompactSegment *> noteSegments =
        segmentsOf(*input.compactColumns().at(2));
    Dataset expected = plain;
    Dataset actual = input;
    if (!filter.isEmpty()) {
        for (Dataset *data : {&expected, &actual}) {
            Dataset kept;
            kept.setColumnCount(data->columnCount());
            appendRowsOf(kept, *data, rowVector(filter));
            *data = kept;
        }
        QCOMPARE(actual.compactColumns().size(), 4);
    }
    if (!keys.isEmpty()) {
        for (Dataset *data : {&expected, &actual}) {
            // The rank goes into a column added for it, as the sort transform does.
            if (addRank)
                data->addColumn();
            QVERIFY(data->sort(keys, {}, addRank));
        }
    }
    if (headerAfter) {
        expected.setHasHeader(true);
        actual.setHasHeader(true);
        QCOMPARE(actual.headerNames(), expected.headerNames());
    }
    // Held compactly, the note column (never a key) over the input's own segments.
    const CompactColumns columns = actual.compactColumns();
    QCOMPARE(columns.size(), expected.columnCount());
    QVERIFY(segmentsOf(*columns.at(2)) == noteSegments);
    QCOMPARE(rowTexts(actual), rowTexts(expected));
    QCOMPARE(rowTexts(input), rowTexts(plain));
}

void TstCompactColumn::comparedFromTheArenas_data()
{
    QTest::addColumn<QList<QStringList>>("a");
    QTest::addColumn<QList<QStringList>>("b");
    const QList<QStringList> rows{{"1", "caf\u00e9"}, {"2", ""}, {"3", "\u20ac"}, {"1", "x"}};
    QTest::newRow("same rows") << rows << rows;
    QList<QStringList> oneCell = rows;
    oneCell[3][1] = QStringLiteral("y");
    QTest::newRow("last cell differs") << rows << oneCell;
    QList<QStringList> longer = rows;
    longer[1][1] = QStringLiteral("caf\u00e9s");
    QTest::newRow("empty against text") << rows << longer;
    QList<QStringList> wide = rows;
    wide[0][1] = QStringLiteral("caf\u0115");
    QTest::newRow("Latin-1 against a wider character") << rows << wide;
    QTest::newRow("rows in another order")
        << rows << QList<QStringList>{rows[1], rows[0], rows[2], rows[3]};
}

// Datasets holding compact columns (as read, or selected) compare as their texts do, without
// making their cells.
void TstCompactColumn::comparedFromTheArenas()
{
    QFETCH(QList<QStringList>, a);
    QFETCH(QList<QStringList>, b);
    const Dataset plainA = makeDataset(a, {"n", "t"});
    const Dataset plainB = makeDataset(b, {"n", "t"});
    const bool equal = plainA == plainB;
    QCOMPARE(equal, a == b);
    const Dataset compactA = compactDataset(plainA, 2);
    const Dataset compactB = compactDataset(plainB, 3);
    Dataset selectedB;
    selectedB.setColumnCount(2);
    appendRowsOf(selectedB, compactB, {0, 1, 2, 3});
    selectedB.setHeader({"n", "t"});
    QCOMPARE(compactA == plainB, equal);
    QCOMPARE(plainA == compactB, equal);
    QCOMPARE(compactA == compactB, equal);
    QCOMPARE(compactA == selectedB, equal);
    QCOMPARE(selectedB == compactA, equal);
    for (const Dataset *data :
         std::initializer_list<const Dataset *>{&compactA, &compactB, &selectedB}) {
        for (const std::shared_ptr<CompactColumn> &column : data->compactColumns())
            QVERIFY(!segmentsOf(*column).empty());
    }
}

void TstCompactColumn::numberingFromTheArenas_data()
{
    QTest::addColumn<CompactColumnPointer>("column");

    const auto pooledA = segmentOfTexts({"x", "y", "", "x", "z", "y"});
    const auto pooledB = segmentOfTexts({"z", "w", "x", "w", "", "v"});
    QTest::newRow("segments sharing texts, with empty cells")
        << std::make_shared<CompactColumn>(std::vector<CompactColumn::Piece>{
               {pooledA, 0, 6}, {nullptr, 0, 2}, {pooledB, 1, 5}, {pooledA, 3, 2}});

    // The wide segment holds Latin-1 texts too, in UTF-16, which equal the narrow ones.
    const auto narrow = segmentOfTexts({"caf\u00e9", "x", "caf\u00e9", "\u00ff"});
    const auto wide = segmentOfTexts({"\u20ac", "x", "\u00ff", "caf\u00e9", "\u20ac"});
    QTest::newRow("Latin-1 and UTF-16 segments with equal texts")
        << std::make_shared<CompactColumn>(
               std::vector<CompactColumn::Piece>{{wide, 0, 5}, {narrow, 0, 4}, {wide, 1, 3}});

    QStringList ids;
    for (int r = 0; r < 6000; ++r)
        ids.append(QStringLiteral("id%1").arg(r));
    const auto distinct = segmentOfTexts(ids);
    QVERIFY(!distinct->hasRowReferences());
    QTest::newRow("all distinct texts") << columnOfSegment(distinct);

    // Pooling given up: texts stored again on their own, and equal to the first ones.
    QStringList givenUp;
    for (int r = 0; r < 5000; ++r)
        givenUp.append(QStringLiteral("note %1").arg(r % 4500));
    const auto stored = segmentOfTexts(givenUp);
    QVERIFY(!stored->isPooling());
    QTest::newRow("repeated texts stored apart") << columnOfSegment(stored);

    // Enough rows to be numbered in several blocks: segments that share their texts (with new
    // texts met late), one that stores each text on its own, empty rows and a wide segment.
    QStringList regions;
    QStringList notes;
    QStringList wideTexts;
    for (int r = 0; r < 120000; ++r) {
        regions.append(QStringLiteral("r%1").arg(r < 100000 ? r % 40 : r % 90));
        notes.append(QStringLiteral("r%1 %2").arg(r % 7).arg(r));
        wideTexts.append(QStringLiteral("\u20ac%1").arg(r % 30));
    }
    notes[5] = QStringLiteral("r3");
    const auto regionsA = segmentOfTexts(regions);
    const auto regionsB = segmentOfTexts(regions.mid(60000) + regions.mid(0, 60000));
    const auto ownTexts = segmentOfTexts(notes);
    QVERIFY(regionsA->hasRowReferences() && !ownTexts->hasRowReferences());
    QTest::newRow("many rows in several blocks") << std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{{regionsA, 0, 120000},
                                          {nullptr, 0, 5000},
                                          {ownTexts, 0, 120000},
                                          {regionsB, 1000, 100000},
                                          {segmentOfTexts(wideTexts), 0, 120000}});

    // Many entries, most in both segments (found equal on the idle cores where some are).
    QStringList prices;
    for (int r = 0; r < 150000; ++r)
        prices.append(QString::number((r / 3 * 7919) % 50000 / 100.0, 'f', 2));
    const auto pricesA = segmentOfTexts(prices);
    const auto pricesB = segmentOfTexts(prices.mid(1000) + QStringList{"9999.99"});
    QVERIFY(pricesA->hasRowReferences() && pricesA->entries() == 50000);
    QTest::newRow("many entries shared by segments") << std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{{pricesA, 0, 150000}, {pricesB, 0, 149001}});

    const std::shared_ptr<CompactColumn> pieces = multiPieceColumn();
    CompactColumn::Selector selector({10, -1, 0, 3, 3, -1, 8, 2, 9, 0});
    const std::shared_ptr<CompactColumn> selection = selector.select(*pieces);
    QTest::newRow("a selection with empty rows") << selection;
    CompactColumn::Selector again({9, 0, 1, -1, 7, 9, 4});
    QTest::newRow("a selection of a selection") << again.select(*selection);
}

// The numbering made from the arenas is the one made from the column's cells (ids in order of
// first appearance, the texts, their numbers), and making it makes no cells.
void TstCompactColumn::numberingFromTheArenas()
{
    QFETCH(CompactColumnPointer, column);
    const std::shared_ptr<const ColumnNumbering> numbering = column->numbering();
    QVERIFY(numbering);
    QVERIFY(!segmentsOf(*column).empty());

    DistinctTexts expected;
    QVERIFY(expected.build(column->cells()));
    QCOMPARE(numbering->ids(), expected.ids());
    QCOMPARE(numbering->size(), expected.size());
    for (int id = 0; id < expected.size(); ++id)
        QCOMPARE(numbering->text(id), expected.text(id));
    const std::vector<double> &numbers = expected.numbers();
    const ColumnNumbering::Values kept = numbering->numbers();
    for (size_t id = 0; id < numbers.size(); ++id) {
        QCOMPARE(std::isnan((*kept)[id]), std::isnan(numbers[id]));
        if (!std::isnan(numbers[id]))
            QCOMPARE((*kept)[id], numbers[id]);
    }
}

// A compact column is numbered once: every call, every dataset holding the column and every
// thread get the same numbering. A column of cells, which can be edited, is numbered afresh.
void TstCompactColumn::numberingIsKeptAndShared()
{
    QStringList texts;
    for (int r = 0; r < 20000; ++r)
        texts.append(QString::number(r % 700));
    const std::shared_ptr<CompactColumn> column = columnOfSegment(segmentOfTexts(texts));
    QVERIFY(!column->keptNumbering());
    std::vector<const ColumnNumbering *> seen(6, nullptr);
    std::vector<const std::vector<double> *> numbers(seen.size(), nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t]() {
            const std::shared_ptr<const ColumnNumbering> numbering = column->numbering();
            seen[t] = numbering.get();
            numbers[t] = numbering->numbers().get();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        QCOMPARE(seen[t], seen.front());
        QCOMPARE(numbers[t], numbers.front());
    }
    QCOMPARE((*numbers.front())[699], 699.0);
    QCOMPARE(column->keptNumbering().get(), seen.front());
    QCOMPARE(column->numbering().get(), seen.front());
    QCOMPARE(seen.front()->size(), 700);

    const Dataset plain = makeDataset({{"1", "x"}, {"2", "y"}, {"1", "x"}});
    const Dataset input = compactDataset(plain, 2);
    const Dataset copy = input;
    Dataset selected;
    selected.setColumnCount(2);
    appendRowsOf(selected, input, {0, 1, 2});
    const std::shared_ptr<const ColumnNumbering> numbering = input.columnNumbering(ColumnIndex(1));
    QVERIFY(input.keepsColumnNumbering(ColumnIndex(1)));
    QCOMPARE(copy.columnNumbering(ColumnIndex(1)).get(), numbering.get());
    QCOMPARE(input.keptColumnNumbering(ColumnIndex(1)).get(), numbering.get());
    // The selection's column is another column: numbered on its own.
    QVERIFY(selected.columnNumbering(ColumnIndex(1)).get() != numbering.get());
    QCOMPARE(selected.columnNumbering(ColumnIndex(1))->ids(), numbering->ids());
    // Once the cells are made the numbering stays; an edit numbers the edited column afresh.
    Dataset edited = input;
    QCOMPARE(edited.cell(RowIndex(0), ColumnIndex(1)), QStringLiteral("x"));
    QCOMPARE(edited.columnNumbering(ColumnIndex(1)).get(), numbering.get());
    edited.setCell(RowIndex(0), ColumnIndex(1), QStringLiteral("y"));
    QVERIFY(edited.columnNumbering(ColumnIndex(1)).get() != numbering.get());
    QCOMPARE(edited.columnNumbering(ColumnIndex(1))->ids(), (RowIds{0, 0, 1}));
    const std::shared_ptr<const ColumnNumbering> renumbered =
        edited.columnNumbering(ColumnIndex(1));
    edited.setCell(RowIndex(1), ColumnIndex(1), QStringLiteral("z"));
    QCOMPARE(edited.columnNumbering(ColumnIndex(1))->ids(), (RowIds{0, 1, 2}));
    QCOMPARE(renumbered->ids(), (RowIds{0, 0, 1}));
    QVERIFY(!plain.keepsColumnNumbering(ColumnIndex(1)));
    QVERIFY(plain.columnNumbering(ColumnIndex(1)).get() !=
            plain.columnNumbering(ColumnIndex(1)).get());
    QVERIFY(!plain.keptColumnNumbering(ColumnIndex(1)));
    QCOMPARE(numbering->ids(), (RowIds{0, 1, 0}));
}

void TstCompactColumn::stoppedNumberingKeepsNothing()
{
    QStringList texts;
    for (int r = 0; r < 30000; ++r)
        texts.append(QString::number(r % 5000));
    const std::shared_ptr<CompactColumn> column = columnOfSegment(segmentOfTexts(texts));
    int told = 0;
    QVERIFY(!column->numbering(
        [&told](int rows) {
            ++told;
            return rows < 10000;
        },
        1000));
    QVERIFY(told > 1);
    QVERIFY(!column->keptNumbering());
    const std::shared_ptr<const ColumnNumbering> numbering = column->numbering();
    QVERIFY(numbering);
    QCOMPARE(numbering->rowCount(), 30000);
    QCOMPARE(numbering->size(), 5000);
    QCOMPARE(column->keptNumbering().get(), numbering.get());

    // Typed values stopped on the way are not kept either.
    QVERIFY(!numbering->numbers([](int) { return false; }, 100));
    const ColumnNumbering::Values numbers = numbering->numbers();
    QVERIFY(numbers);
    QCOMPARE((*numbers)[4999], 4999.0);
}

// A build's progress may hand control to the event loop, whose work may ask for the same
// numbering (or values) on the same thread: it gets one rather than waiting for itself.
void TstCompactColumn::numberingAskedForWithinItsOwnProgress()
{
    QStringList texts;
    for (int r = 0; r < 9000; ++r)
        texts.append(QString::number(r % 300));
    const std::shared_ptr<CompactColumn> column = columnOfSegment(segmentOfTexts(texts));
    std::shared_ptr<const ColumnNumbering> inner;
    ColumnNumbering::Values innerNumbers;
    const std::shared_ptr<const ColumnNumbering> outer = column->numbering(
        [&](int rows) {
            if (rows > 0 && !inner)
                inner = column->numbering();
            return true;
        },
        1000);
    QVERIFY(inner);
    QCOMPARE(outer.get(), inner.get());
    QCOMPARE(column->keptNumbering().get(), inner.get());
    const ColumnNumbering::Values numbers = outer->numbers(
        [&](int read) {
            if (read > 0 && !innerNumbers)
                innerNumbers = outer->numbers();
            return true;
        },
        100);
    QVERIFY(innerNumbers);
    QCOMPARE(*numbers, *innerNumbers);
    QCOMPARE(outer->numbers().get(), numbers.get());
}

// Numbers and dates per distinct text are read once and kept, per date format; numbers read
// in another default locale are read again.
void TstCompactColumn::typedValuesAreKeptPerLocaleAndFormat()
{
    const std::shared_ptr<CompactColumn> column = columnOfSegment(
        segmentOfTexts({"1,5", "2024-03-01", "", "1,5", "x", "01/03/2024", "7", " 2.5 "}));
    const std::shared_ptr<const ColumnNumbering> numbering = column->numbering();
    QCOMPARE(numbering->size(), 7);
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    const ColumnNumbering::Values c = numbering->numbers();
    QCOMPARE(numbering->numbers().get(), c.get());
    // "1,5" reads as 15 in the C locale (a group separator), as textToDouble reads it.
    bool ok = false;
    const double expected = textToDouble(QStringLiteral("1,5"), false, true, &ok);
    QCOMPARE((*c)[0], ok ? expected : std::nan(""));
    QVERIFY(std::isnan((*c)[2]));
    QCOMPARE((*c)[5], 7.0);
    QCOMPARE((*c)[6], 2.5);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ColumnNumbering::Values german = numbering->numbers();
    QVERIFY(german.get() != c.get());
    QCOMPARE((*german)[0], 1.5);
    QCOMPARE(numbering->numbers().get(), german.get());
    QLocale::setDefault(saved);

    const ColumnNumbering::Values iso = numbering->julianDays(QStringLiteral("yyyy-MM-dd"));
    const ColumnNumbering::Values british = numbering->julianDays(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(numbering->julianDays(QStringLiteral("yyyy-MM-dd")).get(), iso.get());
    const double day = double(QDate(2024, 3, 1).toJulianDay());
    QCOMPARE((*iso)[1], day);
    QVERIFY(std::isnan((*iso)[4]));
    QCOMPARE((*british)[4], day);
    QVERIFY(std::isnan((*british)[1]));
    QVERIFY(!segmentsOf(*column).empty());
}

void TstCompactColumn::sortingAndGroupingLeaveTheCellsUnmade_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("sort by text, number and date with a rank") << "sort";
    QTest::newRow("rows numbered by key, folded") << "group";
    QTest::newRow("numbers read") << "numbers";
}

// Sorting, grouping by key columns and reading numbers of a compact dataset read its key
// columns through their kept numberings: no column's cells are made, and the results are
// those of the same work on the dataset held as strings.
void TstCompactColumn::sortingAndGroupingLeaveTheCellsUnmade()
{
    QFETCH(QString, work);
    QList<QStringList> rows;
    for (int r = 0; r < 40; ++r) {
        rows.append({QString::number((r * 7) % 11), QStringList{"North", "", "south"}.at(r % 3),
                     QStringLiteral("2024-0%1-1%2").arg(1 + r % 9).arg(r % 10),
                     QStringList{"North", "NORTH", "East"}.at(r % 3),
                     QStringLiteral("n%1").arg(r)});
    }
    const Dataset plain = makeDataset(rows, {"number", "region", "date", "upper", "note"});
    const Dataset input = compactDataset(plain, 16);
    const CompactColumns columns = input.compactColumns();
    if (work == QLatin1String("sort")) {
        Dataset expected = plain;
        Dataset actual = input;
        QString expectedReport;
        QString actualReport;
        const QList<int> keys{3, -1, 2};
        const QStringList formats{QStringLiteral("yyyy-MM-dd")};
        for (Dataset *data : {&expected, &actual})
            data->addColumn();
        QVERIFY(expected.sort(keys, formats, true, 0, 4, false, false, true, &expectedReport));
        QVERIFY(actual.sort(keys, formats, true, 0, 4, false, false, true, &actualReport));
        QCOMPARE(actualReport, expectedReport);
        QVERIFY(actualReport.contains(QStringLiteral("Date")));
        QCOMPARE(rowTexts(actual), rowTexts(expected));
    } else if (work == QLatin1String("group")) {
        const auto fold = [](const QString &text) { return text.toLower(); };
        const QList<ColumnIndex> keys{ColumnIndex(3), ColumnIndex(1)};
        const KeyNumbers expected = keyNumbers(plain, keys, fold);
        QVERIFY(expected.done);
        // From the arenas (nothing kept), then through the numberings of the columns.
        for (const bool numbered : {false, true}) {
            if (numbered)
                QVERIFY(input.columnNumbering(ColumnIndex(3)));
            const KeyNumbers actual = keyNumbers(input, keys, fold);
            QVERIFY(actual.done);
            QCOMPARE(actual.ids, expected.ids);
            QCOMPARE(actual.count, 3);
            if (!numbered)
                QVERIFY(!input.keptColumnNumbering(ColumnIndex(3)));
        }
        // Folding left the kept numbering as it was.
        QCOMPARE(input.keptColumnNumbering(ColumnIndex(3))->size(), 3);
    } else {
        const RowValues expected = readNumbers(plain.columnCells(ColumnIndex(0)));
        ColumnValues actual;
        QVERIFY(actual.read(input, ColumnIndex(0)));
        QCOMPARE(actual.rowCount(), int(expected.size()));
        for (int r = 0; r < actual.rowCount(); ++r)
            QCOMPARE(actual.at(r), expected[size_t(r)]);
        // Read from the arenas: no numbering was built for it.
        QVERIFY(!input.keptColumnNumbering(ColumnIndex(0)));
    }
    for (const std::shared_ptr<CompactColumn> &column : columns)
        QVERIFY(!segmentsOf(*column).empty());
}

void TstCompactColumn::columnValuesReadTheArenas_data()
{
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("keepsNumbering");
    for (const QString &format : {QString(), QStringLiteral("yyyy-MM-dd")}) {
        const QString kind = format.isEmpty() ? QStringLiteral("numbers") : QStringLiteral("dates");
        QTest::newRow(qPrintable(kind + ", whole column")) << format << "whole" << false;
        QTest::newRow(qPrintable(kind + ", a selection with empty cells"))
            << format << "selection" << false;
        QTest::newRow(qPrintable(kind + ", a few rows of the segments")) << format << "few" << true;
        QTest::newRow(qPrintable(kind + ", through a numbering kept before"))
            << format << "numbered" << true;
        QTest::newRow(qPrintable(kind + ", each text stored on its own"))
            << format << "distinct" << false;
        // As read from a file: the first segment's first entry is the header line, which the
        // column leaves out.
        QTest::newRow(qPrintable(kind + ", each text on its own under a header"))
            << format << "header" << false;
    }
}

// The numbers or dates of a compact column are those of the same column held as strings,
// row for row, whether they are read from the segments' entries (no numbering built), through
// a numbering kept before, or (a few rows selected from segments of more entries) through a
// numbering built for them; the cells are never made.
void TstCompactColumn::columnValuesReadTheArenas()
{
    QFETCH(QString, dateFormat);
    QFETCH(QString, shape);
    QFETCH(bool, keepsNumbering);
    QList<QStringList> rows;
    for (int r = 0; r < 50; ++r) {
        const bool distinct =
            shape == QLatin1String("distinct") || shape == QLatin1String("header");
        const int k = distinct ? r : (r * 7) % 11;
        const QString value =
            dateFormat.isEmpty() ? QStringList{QString::number(k * 1.5), "", "x"}.at(r % 5 % 3)
                                 : QStringLiteral("2024-03-%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        rows.append({value});
    }
    const Dataset plain = makeDataset(rows, {"value"});
    Dataset input = compactDataset(plain, 16);
    Dataset expected = plain;
    if (shape == QLatin1String("selection") || shape == QLatin1String("few")) {
        std::vector<int> selected{3, -1, 20, 3, 49, 0, -1, 17};
        for (int r = 0; shape == QLatin1String("selection") && r < 100; ++r)
            selected.push_back(r % 7 == 0 ? -1 : (r * 13) % 50);
        CompactColumn::Selector selector(selected);
        CompactColumns columns{selector.select(*input.compactColumns().at(0))};
        input = Dataset();
        input.setCompactColumns(columns, int(selected.size()));
        QList<QStringList> picked;
        for (const int r : selected)
            picked.append({r < 0 ? QString() : rows.at(r).at(0)});
        expected = makeDataset(picked, {"value"});
    } else if (shape == QLatin1String("numbered")) {
        QVERIFY(input.columnNumbering(ColumnIndex(0)));
    } else if (shape == QLatin1String("header")) {
        QList<QStringList> withHeader{{QStringLiteral("value")}};
        withHeader += rows;
        const Dataset read = compactDataset(makeDataset(withHeader), 16);
        input = Dataset();
        input.setCompactColumns({read.compactColumns().at(0)->withoutFirstRows(1)}, rows.size());
    }
    ColumnValues wanted;
    QVERIFY(wanted.read(expected, ColumnIndex(0), dateFormat));
    ColumnValues actual;
    QVERIFY(actual.read(input, ColumnIndex(0), dateFormat));
    QCOMPARE(actual.rowCount(), expected.rowCount());
    int read = 0;
    for (int r = 0; r < actual.rowCount(); ++r) {
        const double value = actual.at(r);
        QCOMPARE(std::isnan(value), std::isnan(wanted.at(r)));
        if (!std::isnan(value)) {
            QCOMPARE(value, wanted.at(r));
            ++read;
        }
    }
    QVERIFY(read > 0);
    // Rows read out of order find their pieces too.
    for (int r = actual.rowCount() - 1; r >= 0; r -= 3) {
        if (!std::isnan(wanted.at(r)))
            QCOMPARE(actual.at(r), wanted.at(r));
    }
    QCOMPARE(bool(input.keptColumnNumbering(ColumnIndex(0))), keepsNumbering);
    QVERIFY(!segmentsOf(*input.compactColumns().at(0)).empty());
}

void TstCompactColumn::keysNumberedFromTheArenas_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("fromArenas");
    QTest::newRow("two keys") << QList<int>{0, 1} << "whole" << true;
    QTest::newRow("one key, folded") << QList<int>{1} << "folded" << true;
    QTest::newRow("a selection with empty cells") << QList<int>{1, 0} << "selection" << true;
    QTest::newRow("a few rows of the segments") << QList<int>{0, 1} << "few" << false;
    QTest::newRow("texts mostly distinct") << QList<int>{0, 6} << "whole" << false;
    QTest::newRow("keys too many to number themselves")
        << QList<int>{2, 3, 4, 5} << "one segment" << false;
}

// Rows numbered by their whole key straight from the arenas are numbered as the same rows held
// as strings are, in order of first appearance; where the segments hold more entries than a
// quarter of the rows read, or the possible keys are too many, the columns are numbered one by
// one instead (and their numberings kept).
void TstCompactColumn::keysNumberedFromTheArenas()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, shape);
    QFETCH(bool, fromArenas);
    QList<QStringList> rows;
    for (int r = 0; r < 200; ++r) {
        rows.append({QStringList{"North", "", "south", "South"}.at(r % 4),
                     QString::number((r * 7) % 5), QString::number(r % 40),
                     QString::number((r * 7) % 41), QString::number((r * 13) % 43),
                     QString::number((r * 3) % 37), QString::number(r)});
    }
    const QStringList names{"region", "code", "a", "b", "c", "d", "id"};
    const Dataset plain = makeDataset(rows, names);
    Dataset input = compactDataset(plain, shape == QLatin1String("one segment") ? 0 : 32);
    Dataset expectedData = plain;
    if (shape == QLatin1String("selection") || shape == QLatin1String("few")) {
        std::vector<int> selected{7, -1, 3, 7, 199, 0, -1};
        for (int r = 0; shape == QLatin1String("selection") && r < 300; ++r)
            selected.push_back(r % 9 == 0 ? -1 : (r * 31) % 200);
        CompactColumn::Selector selector(selected);
        CompactColumns columns;
        for (const std::shared_ptr<CompactColumn> &column : input.compactColumns())
            columns.append(selector.select(*column));
        input = Dataset();
        input.setCompactColumns(columns, int(selected.size()));
        QList<QStringList> picked;
        for (const int r : selected)
            picked.append(r < 0 ? QStringList{"", "", "", "", "", "", ""} : rows.at(r));
        expectedData = makeDataset(picked, names);
    }
    std::function<QString(const QString &)> fold;
    if (shape == QLatin1String("folded"))
        fold = [](const QString &text) { return text.toLower(); };
    QList<ColumnIndex> keyColumns;
    for (const int k : keys)
        keyColumns.append(ColumnIndex(k));
    const KeyNumbers expected = keyNumbers(expectedData, keyColumns, fold);
    const KeyNumbers actual = keyNumbers(input, keyColumns, fold);
    QVERIFY(expected.done);
    QVERIFY(actual.done);
    QCOMPARE(actual.ids, expected.ids);
    QCOMPARE(actual.count, expected.count);
    for (const ColumnIndex &column : keyColumns)
        QCOMPARE(!input.keptColumnNumbering(column), fromArenas);
    for (const std::shared_ptr<CompactColumn> &column : input.compactColumns())
        QVERIFY(!segmentsOf(*column).empty());
}

QTEST_GUILESS_MAIN(TstCompactColumn)
#include "tst_compactcolumn.moc"
