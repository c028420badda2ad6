// Compact columns: every text kept through pooling, widening and the give-up of pooling; equal
// texts shared once made into objects; pieces and rows dropped from the front; and datasets
// holding them, shared column by column between copies.

#include "data/columncells.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "support/testdatasets.h"

#include <QtTest>

#include <thread>

namespace
{

// A sealed segment of the texts, in order.
std::shared_ptr<CompactSegment> segmentOfTexts(const QStringList &texts)
{
    auto segment = std::make_shared<CompactSegment>();
    for (const QString &text : texts)
        segment->append(text, CompactSegment::hashOf(text));
    segment->seal();
    return segment;
}

// A column of one piece over all of the segment's rows.
std::shared_ptr<CompactColumn> columnOfSegment(std::shared_ptr<CompactSegment> segment)
{
    const int rows = segment->rowCount();
    return std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{CompactColumn::Piece{std::move(segment), 0, rows}});
}

} // namespace

class TstCompactColumn : public QObject
{
    Q_OBJECT

private slots:
    void segmentKeepsEveryText_data();
    void segmentKeepsEveryText();
    void latin1AndUtf16TextsShareEntries();
    void piecesAndFirstRows();
    void cellsAreMadeOnceForAllThreads();
    void datasetColumnsAreSharedCopyOnWrite();
    void selectedRowsLeaveTheRestCompact();
    void headerFromFirstRowStaysCompact();
};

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
        QCOMPARE(CompactSegment::hashOf(bytes, latin1.size()), CompactSegment::hashOf(text));
        segment.appendLatin1(bytes, latin1.size(), CompactSegment::hashOf(bytes, latin1.size()));
        segment.append(text, CompactSegment::hashOf(text));
        expected << text << text;
    };
    for (const QString &text : texts)
        appendBoth(text);
    QCOMPARE(segment.entries(), texts.size());
    const QString wide = QString::fromUtf8("Zoë €");
    segment.append(wide, CompactSegment::hashOf(wide));
    expected << wide;
    for (const QString &text : texts)
        appendBoth(text);
    QCOMPARE(segment.entries(), texts.size() + 1);
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(segment.text(r).toString(), expected.at(r));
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
}

QTEST_GUILESS_MAIN(TstCompactColumn)
#include "tst_compactcolumn.moc"
