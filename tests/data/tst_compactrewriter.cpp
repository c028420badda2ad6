// Texts of a column rewritten into segments of its own: every layout a column can have (pieces
// of segments that share their entries or not, empty pieces, wide texts, a selection through a
// map, cells made already) read in runs of rows, cut into ranges and joined again; a text
// shared by rows rewritten once when the rewrite depends on the text alone, and the new texts
// sharing entries.

#include "data/compactcolumn.h"
#include "data/compactrewriter.h"
#include "support/testdatasets.h"

#include <QtTest>

#include <memory>

namespace
{

// Pieces of a segment that shares its entries (empty texts among them), a run of empty cells,
// a segment of texts of their own and one of characters above U+00FF.
std::shared_ptr<CompactColumn> mixedColumn()
{
    QStringList pooled;
    for (int r = 0; r < 40; ++r)
        pooled.append(QStringList{"ab", "Cd", "", "ab", "EF"}.at(r % 5));
    QStringList distinct;
    for (int r = 0; r < 30; ++r)
        distinct.append(QStringLiteral("id%1").arg(r));
    const auto wide = segmentOfTexts({"\u20acx", "stra\u00dfe", "\u20acx", "\u20acx"});
    return std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{{segmentOfTexts(pooled), 2, 30},
                                          {nullptr, 0, 3},
                                          {segmentOfTexts(distinct), 5, 20},
                                          {wide, 0, 4}});
}

QStringList textsOf(const CompactColumn &column)
{
    QStringList texts;
    for (int r = 0; r < column.rowCount(); ++r)
        texts.append(column.text(r));
    return texts;
}

// The rewrite of the tests: upper case, and with byRow a "!" after the texts of every seventh
// row (a rewrite that depends on the row).
QString rewritten(const QString &text, int row, bool byRow)
{
    return text.toUpper() + (byRow && row % 7 == 0 ? QStringLiteral("!") : QString());
}

} // namespace

class TstCompactRewriter : public QObject
{
    Q_OBJECT

private slots:
    void rewritesEveryLayout_data();
    void rewritesEveryLayout();
    void sharedTextsShareTheirNewText();
    void distinctTextsGoOnInASegmentOfTheirOwn();
};

void TstCompactRewriter::rewritesEveryLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("byText");
    QTest::addColumn<int>("ranges");
    QTest::addColumn<int>("step");

    for (const char *layout : {"pieces", "selection", "made"}) {
        for (const bool byText : {true, false}) {
            QTest::addRow("%s, %s, whole", layout, byText ? "by text" : "by row")
                << layout << byText << 1 << 1000;
            QTest::addRow("%s, %s, 3 ranges in steps of 4", layout, byText ? "by text" : "by row")
                << layout << byText << 3 << 4;
        }
    }
}

void TstCompactRewriter::rewritesEveryLayout()
{
    QFETCH(QString, layout);
    QFETCH(bool, byText);
    QFETCH(int, ranges);
    QFETCH(int, step);

    std::shared_ptr<CompactColumn> column = mixedColumn();
    if (layout == "selection") {
        // Rows out of order, repeated, and empty cells of no row.
        CompactColumn::Selector selector{56, 0, -1, 3, 3, 40, 1, -1, 33, 54, 12, 2, 55, 0};
        column = selector.select(*column);
    } else if (layout == "made") {
        column->cells();
    }
    const QStringList before = textsOf(*column);
    const int rows = column->rowCount();

    QStringList expected;
    qint64 expectedChanged = 0;
    for (int r = 0; r < rows; ++r) {
        expected.append(rewritten(before.at(r), r, !byText));
        expectedChanged += expected.last() != before.at(r) ? 1 : 0;
    }

    int calls = 0;
    std::vector<std::shared_ptr<CompactSegment>> segments;
    qint64 changed = 0;
    qint64 unchanged = 0;
    const int share = (rows + ranges - 1) / ranges;
    for (int from = 0; from < rows; from += share) {
        const int to = std::min(rows, from + share);
        CompactRewriter rewriter(*column, from, to, byText);
        QString fresh;
        const auto rewrite = [&](const CompactText &old, int row, CompactText *out) {
            ++calls;
            const QString text = old.toString();
            fresh = rewritten(text, row, !byText);
            // An unchanged text is given back as it is once, and said to be unchanged else.
            if (fresh == text && row % 2 == 0)
                return false;
            *out = CompactText{fresh.utf16(), int(fresh.size()), true};
            return true;
        };
        while (rewriter.nextRow() < to)
            rewriter.rewriteUntil(rewriter.nextRow() + step, rewrite);
        changed += rewriter.changed();
        unchanged += rewriter.unchanged();
        for (std::shared_ptr<CompactSegment> &segment : rewriter.finish())
            segments.push_back(std::move(segment));
    }
    const std::shared_ptr<CompactColumn> result = CompactRewriter::join(segments);
    QCOMPARE(result->rowCount(), rows);
    CompactColumn::Layout held;
    QVERIFY(result->layout(&held));
    QCOMPARE(textsOf(*result), expected);
    QCOMPARE(changed, expectedChanged);
    QCOMPARE(unchanged, qint64(rows) - expectedChanged);
    // A rewrite that depends on the row sees every row; one of the text alone, each shared
    // text once per range.
    if (byText)
        QVERIFY2(calls < rows, qPrintable(QString::number(calls)));
    else
        QCOMPARE(calls, rows);
    // The column read is left as it was.
    QCOMPARE(textsOf(*column), before);
}

void TstCompactRewriter::sharedTextsShareTheirNewText()
{
    // A column of three texts: rewritten once each (by text), or per row with texts that come
    // out equal (by row), the new segment holds three entries, its rows referring to them.
    QStringList texts;
    for (int r = 0; r < 10000; ++r)
        texts.append(QStringList{"north", "South", "EAST"}.at(r % 3));
    const auto column = std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{{segmentOfTexts(texts), 0, int(texts.size())}});
    for (const bool byText : {true, false}) {
        CompactRewriter rewriter(*column, 0, column->rowCount(), byText);
        int calls = 0;
        QString fresh;
        rewriter.rewriteUntil(column->rowCount(),
                              [&](const CompactText &old, int, CompactText *out) {
                                  ++calls;
                                  fresh = old.toString().toUpper();
                                  *out = CompactText{fresh.utf16(), int(fresh.size()), true};
                                  return true;
                              });
        QCOMPARE(calls, byText ? 3 : 10000);
        QCOMPARE(rewriter.changed(), qint64(6667));
        QCOMPARE(rewriter.unchanged(), qint64(3333));
        const std::vector<std::shared_ptr<CompactSegment>> segments = rewriter.finish();
        QCOMPARE(segments.size(), size_t(1));
        const std::shared_ptr<CompactSegment> &segment = segments.front();
        QCOMPARE(segment->entries(), 3);
        QVERIFY(segment->hasRowReferences());
        QCOMPARE(segment->text(9997).toString(), QStringLiteral("SOUTH"));
        QVERIFY(!segment->text(9999).wide);
    }
}

void TstCompactRewriter::distinctTextsGoOnInASegmentOfTheirOwn()
{
    // New texts nearly all distinct, one text shared by a row in 500: once the new segment
    // gives up pooling, the rows after it go into a segment without a reference per row, and
    // every row's new text comes out right, the shared text's rows after the switch included.
    // The rows select a segment whose first two rows share that text's entry.
    QStringList texts{"again", "again"};
    std::vector<int> rows;
    QStringList expected;
    for (int r = 0; r < 10000; ++r) {
        texts.append(QStringLiteral("text %1").arg(r));
        rows.push_back(r % 500 == 0 ? 0 : r + 2);
        expected.append(r % 500 == 0 ? QStringLiteral("AGAIN") : QStringLiteral("TEXT %1").arg(r));
    }
    const CompactColumn source(
        std::vector<CompactColumn::Piece>{{segmentOfTexts(texts), 0, int(texts.size())}});
    const std::shared_ptr<CompactColumn> column = CompactColumn::Selector(rows).select(source);
    for (const bool byText : {true, false}) {
        CompactRewriter rewriter(*column, 0, column->rowCount(), byText);
        QString fresh;
        rewriter.rewriteUntil(column->rowCount(),
                              [&](const CompactText &old, int, CompactText *out) {
                                  fresh = old.toString().toUpper();
                                  *out = CompactText{fresh.utf16(), int(fresh.size()), true};
                                  return true;
                              });
        QCOMPARE(rewriter.changed(), qint64(10000));
        const std::vector<std::shared_ptr<CompactSegment>> segments = rewriter.finish();
        QCOMPARE(segments.size(), size_t(2));
        QVERIFY(segments.front()->hasRowReferences());
        QVERIFY(!segments.back()->hasRowReferences());
        QCOMPARE(segments.front()->rowCount() + segments.back()->rowCount(), 10000);
        QCOMPARE(textsOf(*CompactRewriter::join(segments)), expected);
    }
}

QTEST_GUILESS_MAIN(TstCompactRewriter)
#include "tst_compactrewriter.moc"
