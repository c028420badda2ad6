/*
 * Runs table-driven checks of dataset comparison: aligning two datasets by row position or by key,
 * comparing headers, counting keys on two sides and summarising duplicate rows. Test data is
 * written as short strings that parseDataset turns into datasets, and results are flattened back
 * into joined strings or sorted lists so that one equality check covers a whole column or set. The
 * largest test also feeds each result into the row filter and the row-dropping step, checking that
 * both agree with the comparison they started from. The tests keep no state in the class, so they
 * do not depend on each other's order.
 */
#include "data/datasetcomparison.h"

#include <QtTest>

namespace
{

// "h1,h2;a,b;c,d": the header, then the rows; a leading "!" means no header row.
Dataset parseDataset(const QString &text)
{
    // Splitting keeps empty parts, and the data rely on that: ",1" becomes an empty cell and "1",
    // and "n;" is a header followed by one row with one empty cell. A text without a semicolon,
    // such as "a", has columns but no rows.
    Dataset dataset;
    QStringList parts = text.split(QLatin1Char(';'));
    // Has to be read before takeFirst() removes the header from parts, because what remains is
    // then added as rows.
    const bool withHeader = !parts.first().startsWith(QLatin1Char('!'));
    QString header = parts.takeFirst();
    if (!withHeader)
        header.remove(0, 1);
    // Even without a header row the names are split, since their number sets the column count:
    // "!a,b;1,x" gives two columns whose names are never stored.
    const QStringList names = header.split(QLatin1Char(','));
    dataset.setColumnCount(names.size());
    if (withHeader)
        dataset.setHeader(names);
    for (const QString &row : qAsConst(parts))
        dataset.appendRow(row.split(QLatin1Char(',')));
    return dataset;
}

// The aligned side's cells of one column, rows joined by "|".
QString columnText(const ComparedSide &side, int column)
{
    // A filler row contributes an empty text but keeps its separator, so a filler between a and b
    // reads "a||b". An empty cell looks the same, which is why the tests compare the filler rows
    // separately.
    QStringList cells;
    for (int r = 0; r < side.rows.size(); ++r)
        cells << alignedCell(side, r, column);
    return cells.join(QLatin1Char('|'));
}

// QSet iterates in no defined order, so the values are sorted to make them comparable with a
// literal list.
QList<int> sorted(const QSet<int> &set)
{
    QList<int> list = set.values();
    std::sort(list.begin(), list.end());
    return list;
}

// Builds n rows, not a fixed ten: tenRows(2) gives "a,b;0,x;1,x". The first cell is the row
// number, which makes the alignment readable in the expected text.
QString tenRows(int n)
{
    QString text = QStringLiteral("a,b");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral(";%1,x").arg(i);
    return text;
}

} // namespace

// QtTest runs the private slots as tests, and a slot named like another with _data appended
// supplies that test's rows instead of running as a test itself. A helper must therefore stay out
// of this section, as the free functions above do.
class TestDatasetComparison : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void cellsShared();
    void headers_data();
    void headers();
    void keys_data();
    void keys();
    void duplicates();
};

void TestDatasetComparison::compare_data()
{
    // The values streamed into each row below must follow the order and the types of these
    // columns, and compare() fetches them by these exact names.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("byKey");
    // Key columns count from 1, and 0 stands for no column selected. This differs from
    // exploreKeys(), which is given 0 for the first column in keys().
    QTest::addColumn<int>("leftKey");
    QTest::addColumn<int>("rightKey");
    QTest::addColumn<bool>("sortByKey");
    QTest::addColumn<bool>("caseSensitive");
    // Row filter: 0 hides nothing, 1 hides the rows that differ and 2 hides the rows that match.
    QTest::addColumn<int>("show");
    // The first column of each aligned side, rows joined by "|".
    QTest::addColumn<QString>("leftFirst");
    QTest::addColumn<QString>("rightFirst");
    QTest::addColumn<QList<int>>("leftFillers");
    QTest::addColumn<QList<int>>("rightFillers");
    // Counts aligned rows, not cells, and a row with a filler on one side counts as differing: 10
    // against 12 rows gives 2.
    QTest::addColumn<int>("rowDifferences");
    QTest::addColumn<int>("headerDifferences");
    QTest::addColumn<QList<int>>("hidden");

    const QString same = QStringLiteral("a,b;1,x;2,y;3,z");
    QTest::newRow("identical") << same << same << false << 0 << 0 << false << true << 0 << "1|2|3"
                               << "1|2|3" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
    QTest::newRow("identical, only differences")
        << same << same << false << 0 << 0 << false << true << 2 << "1|2|3"
        << "1|2|3" << QList<int>() << QList<int>() << 0 << 0 << QList<int>{0, 1, 2};
    // Filler rows differ, but identical headers do not.
    QTest::newRow("10 vs 12 rows") << tenRows(10) << tenRows(12) << false << 0 << 0 << false << true
                                   << 1 << "0|1|2|3|4|5|6|7|8|9||"
                                   << "0|1|2|3|4|5|6|7|8|9|10|11" << QList<int>{10, 11}
                                   << QList<int>() << 2 << 0 << QList<int>{10, 11};
    QTest::newRow("10 vs 12 rows, only differences")
        << tenRows(10) << tenRows(12) << false << 0 << 0 << false << true << 2
        << "0|1|2|3|4|5|6|7|8|9||"
        << "0|1|2|3|4|5|6|7|8|9|10|11" << QList<int>{10, 11} << QList<int>() << 2 << 0
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The cells of the added column are empty, yet both rows count as differing, because the left
    // side has no such column at all.
    QTest::newRow("extra column") << "a,b;1,x;2,y"
                                  << "a,b,c;1,x,;2,y," << false << 0 << 0 << false << true << 0
                                  << "1|2"
                                  << "1|2" << QList<int>() << QList<int>() << 2 << 1
                                  << QList<int>();
    QTest::newRow("other header name")
        << "a,b;1,x"
        << "a,B;1,x" << false << 0 << 0 << false << true << 0 << "1"
        << "1" << QList<int>() << QList<int>() << 0 << 1 << QList<int>();
    // Headerless datasets have no names to compare, so c,d against a,b yields no header
    // difference.
    QTest::newRow("no headers, same width")
        << "!a,b;1,x"
        << "!c,d;1,x" << false << 0 << 0 << false << true << 0 << "1"
        << "1" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
    // Equal keys pair off one by one. The first a meets the right side's only a, and the second a
    // gets a filler at aligned row 1 on the right.
    QTest::newRow("key twice on the left")
        << "k,v;a,1;a,2;b,3"
        << "k,v;a,1;b,3" << true << 1 << 1 << false << true << 0 << "a|a|b"
        << "a||b" << QList<int>() << QList<int>{1} << 1 << 0 << QList<int>();
    // Ignoring case affects the pairing only. ABC and abc share a row, but that row still counts
    // as differing because the cell texts are not equal.
    QTest::newRow("ABC and abc, case ignored")
        << "k,v;ABC,1"
        << "k,v;abc,1" << true << 1 << 1 << false << false << 0 << "ABC"
        << "abc" << QList<int>() << QList<int>() << 1 << 0 << QList<int>();
    QTest::newRow("ABC and abc, case sensitive")
        << "k,v;ABC,1"
        << "k,v;abc,1" << true << 1 << 1 << false << true << 0 << "ABC|"
        << "|abc" << QList<int>{1} << QList<int>{0} << 2 << 0 << QList<int>();
    QTest::newRow("empty keys pair up")
        << "k,v;,1;a,2"
        << "k,v;a,2;,1" << true << 1 << 1 << false << true << 0 << "|a"
        << "|a" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
    // Without sorting, keys follow the left side's order and keys found only on the right come
    // last: b, a, then c. So b faces a filler at row 0 and c faces one at row 2, while a pairs up
    // at row 1.
    QTest::newRow("first occurrence order")
        << "k,v;b,1;a,2"
        << "k,v;c,3;a,2" << true << 1 << 1 << false << true << 0 << "b|a|"
        << "|a|c" << QList<int>{2} << QList<int>{0} << 2 << 0 << QList<int>();
    // Numeric keys sort by value; sorted as text they would come out as 10, 100, 9. All three
    // pairs match, so filter 2 hides them all.
    QTest::newRow("sorted numeric keys")
        << "k,v;10,1;9,2;100,3"
        << "k,v;100,3;10,1;9,2" << true << 1 << 1 << true << true << 2 << "9|10|100"
        << "9|10|100" << QList<int>() << QList<int>() << 0 << 0 << QList<int>{0, 1, 2};
    // The keys pair the rows, but cells and headers are still compared by position: "a" meets "1"
    // and "k" meets "v". That gives one differing row and two differing headers.
    QTest::newRow("keys in other columns")
        << "k,v;a,1"
        << "v,k;1,a" << true << 1 << 2 << false << true << 0 << "a"
        << "1" << QList<int>() << QList<int>() << 1 << 2 << QList<int>();
    // Comparing by key with one key unset gives an empty result with no differences, rather than
    // falling back to row order. A key column past the last one, as in the next row, does the
    // same.
    QTest::newRow("none selected") << same << same << true << 0 << 1 << false << true << 0 << ""
                                   << "" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
    QTest::newRow("key beyond the columns")
        << same << same << true << 1 << 7 << false << true << 0 << ""
        << "" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
    QTest::newRow("both empty") << "a"
                                << "a" << false << 0 << 0 << false << true << 0 << ""
                                << "" << QList<int>() << QList<int>() << 0 << 0 << QList<int>();
}

void TestDatasetComparison::compare()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, byKey);
    QFETCH(int, leftKey);
    QFETCH(int, rightKey);
    QFETCH(bool, sortByKey);
    QFETCH(bool, caseSensitive);
    QFETCH(int, show);
    QFETCH(QString, leftFirst);
    QFETCH(QString, rightFirst);
    QFETCH(QList<int>, leftFillers);
    QFETCH(QList<int>, rightFillers);
    QFETCH(int, rowDifferences);
    QFETCH(int, headerDifferences);
    QFETCH(QList<int>, hidden);

    const Dataset l = parseDataset(left);
    const Dataset r = parseDataset(right);
    // Kept to show below that comparing leaves its input unchanged.
    const Dataset lBefore = l;
    DatasetComparisonOptions options;
    options.byKey = byKey;
    options.leftKey = leftKey;
    options.rightKey = rightKey;
    options.sortByKey = sortByKey;
    options.caseSensitive = caseSensitive;
    options.show = show;
    options.dateFormats = QStringList{QStringLiteral("yyyy-MM-dd")};
    const DatasetComparison result = compareDatasets(l, r, options);

    // Both sides must have the same length, since later checks use the left side's row count for
    // both. A failed QCOMPARE returns from the test, so the indexed access further down is not
    // reached with mismatched sizes.
    QCOMPARE(result.left.rows.size(), result.right.rows.size());
    QCOMPARE(columnText(result.left, 0), leftFirst);
    QCOMPARE(columnText(result.right, 0), rightFirst);
    QCOMPARE(sorted(result.left.fillerRows), leftFillers);
    QCOMPARE(sorted(result.right.fillerRows), rightFillers);
    QCOMPARE(result.rowDifferences, rowDifferences);
    QCOMPARE(result.headerDifferences, headerDifferences);
    QCOMPARE(result.hiddenRows.toList(), hidden);
    QCOMPARE(result.differingRows.size(), rowDifferences);
    QVERIFY(l == lBefore);

    // Every show filter derives from the rows that differ as a comparison with it would.
    for (int filter : {0, 1, 2}) {
        // Only the filter changes here. The hidden rows derived from the first result must equal
        // those of a fresh comparison, so switching the filter needs no new comparison.
        options.show = filter;
        QCOMPARE(hiddenRowsFor(result, filter), compareDatasets(l, r, options).hiddenRows);
    }

    // Every filler row is marked whole on both sides; a whole-row mark marks no column.
    for (int row : leftFillers + rightFillers) {
        QVERIFY(result.left.changedCells.contains({row, -1}));
        QVERIFY(result.right.changedCells.contains({row, -1}));
    }
    QVERIFY(!result.left.changedColumns.contains(-1));
    // Adding the sets forms their union, so a column marked on both sides counts once. An extra
    // column is marked on the wider side only and still counts as one.
    QCOMPARE((result.left.changedColumns + result.right.changedColumns).size(), headerDifferences);
    if (rowDifferences == 0) {
        QVERIFY(result.left.changedCells.isEmpty());
        QVERIFY(result.right.changedCells.isEmpty());
    }

    // Dropping the hidden rows keeps the others, numbered as aligned, with their marks.
    DatasetComparison shown = result;
    // Changes its argument in place, hence the copy: result is still needed as the reference for
    // the original numbering.
    const QStringList labels = dropHiddenRows(shown);
    const int rows = result.left.rows.size();
    if (hidden.isEmpty()) {
        // With nothing to hide, the labels stay empty instead of listing all rows, so an empty
        // list can mean that the numbering is unchanged.
        QVERIFY(labels.isEmpty());
        QCOMPARE(shown.left.rows.size(), rows);
    } else {
        QCOMPARE(shown.left.rows.size(), rows - hidden.size());
        QCOMPARE(shown.right.rows.size(), rows - hidden.size());
        QCOMPARE(labels.size(), rows - hidden.size());
        for (int k = 0; k < labels.size(); ++k) {
            // Labels are the aligned row numbers counted from 1, as text. For 10 against 12 rows
            // with only differences shown, rows 0 to 9 go, the labels are "11" and "12", and new
            // row 0 maps back to aligned row 10.
            const int original = labels.at(k).toInt() - 1;
            QVERIFY(!hidden.contains(original));
            QCOMPARE(shown.left.rows.at(k), result.left.rows.at(original));
            QCOMPARE(shown.right.rows.at(k), result.right.rows.at(original));
            QCOMPARE(shown.differingRows.contains(k), result.differingRows.contains(original));
            QCOMPARE(shown.left.fillerRows.contains(k), result.left.fillerRows.contains(original));
        }
        // Marks have to be renumbered along with the rows; one still carrying its old row, such as
        // 10 when two rows are left, would fail here.
        for (const auto &cell : shown.right.changedCells)
            QVERIFY(cell.first < labels.size());
    }
}

// The extra column is marked on the wider side in every row; case-insensitive keys still
// mark the key cells, which compare exactly.
void TestDatasetComparison::cellsShared()
{
    const Dataset l = parseDataset(QStringLiteral("a,b;1,x;2,y"));
    const Dataset r = parseDataset(QStringLiteral("a,b,c;1,x,;2,y,"));
    const DatasetComparison wide = compareDatasets(l, r, DatasetComparisonOptions());
    // Marks are pairs of aligned row and column, both counted from 0.
    QCOMPARE(wide.right.changedCells, (QVector<QPair<int, int>>{{0, 2}, {1, 2}}));
    QVERIFY(wide.left.changedCells.isEmpty());
    QCOMPARE(wide.right.changedColumns, QSet<int>{2});

    DatasetComparisonOptions options;
    options.byKey = true;
    options.leftKey = 1;
    options.rightKey = 1;
    options.caseSensitive = false;
    const DatasetComparison keyed =
        compareDatasets(parseDataset(QStringLiteral("k,v;ABC,1")),
                        parseDataset(QStringLiteral("k,v;abc,1")), options);
    QCOMPARE(keyed.left.changedCells, (QVector<QPair<int, int>>{{0, 0}}));
    QCOMPARE(keyed.right.changedCells, (QVector<QPair<int, int>>{{0, 0}}));

    // The aligned rows share their cells with the source rows, by row and by key.
    const DatasetComparison same = compareDatasets(l, l, DatasetComparisonOptions());
    // Compares buffer addresses, not texts: equal text in a separate copy would fail. constData()
    // is needed because data() could detach a shared QString and give it a new buffer.
    QVERIFY(alignedCell(same.left, 1, 1).constData() ==
            l.cell(RowIndex(1), ColumnIndex(1)).constData());
    const Dataset keyedRight = parseDataset(QStringLiteral("k,v;b,2;a,1"));
    options.caseSensitive = true;
    options.sortByKey = true;
    const DatasetComparison sortedKeys =
        compareDatasets(parseDataset(QStringLiteral("k,v;a,1;b,2")), keyedRight, options);
    // The rows vector maps an aligned row to its source row. The right side is stored as b, a, so
    // sorting by key puts source row 1 first, and aligned cell (0, 1) is the source's cell (1, 1).
    QCOMPARE(sortedKeys.right.rows, (QVector<int>{1, 0}));
    QVERIFY(alignedCell(sortedKeys.right, 0, 1).constData() ==
            keyedRight.cell(RowIndex(1), ColumnIndex(1)).constData());
    // An aligned row past the end reads as empty text; this side has only two rows.
    QCOMPARE(alignedCell(sortedKeys.right, 5, 0), QString());
}

void TestDatasetComparison::headers_data()
{
    QTest::addColumn<QList<QStringList>>("names");
    QTest::addColumn<bool>("byIndex");
    // By name, a row holds a name and then its position in each item, counted from 1; by index, it
    // holds a position and then each item's name there. The "Column Count" row comes last in both
    // forms.
    QTest::addColumn<QStringList>("rows"); // each row's cells joined with "/"
    QTest::addColumn<QList<int>>("different");
    QTest::addColumn<int>("differences");

    const QList<QStringList> moved{{"a", "b", "c"}, {"b", "a", "c"}};
    QTest::newRow("moved, by name")
        << moved << false << QStringList{"a/1/2", "b/2/1", "c/3/3", "Column Count/3/3"}
        << QList<int>{0, 1} << 2;
    QTest::newRow("moved, by index")
        << moved << true << QStringList{"1/a/b", "2/b/a", "3/c/c", "Column Count/3/3"}
        << QList<int>{0, 1} << 2;
    // A repeated name takes one row listing all its positions, "1, 2". The differing column count
    // is marked as row 1 but left out of the number of differences, which stays 1.
    QTest::newRow("doubled name") << QList<QStringList>{{"a", "a"}, {"a"}} << false
                                  << QStringList{"a/1, 2/1", "Column Count/2/1"} << QList<int>{0, 1}
                                  << 1;
    QTest::newRow("narrower item, by index")
        << QList<QStringList>{{"a", "b"}, {"a"}, {"a", "b"}} << true
        << QStringList{"1/a/a/a", "2/b//b", "Column Count/2/1/2"} << QList<int>{1, 2} << 1;
    // Names that are numbers sort by value, so 2 precedes 10 although it stands second in both
    // items.
    QTest::newRow("numeric names")
        << QList<QStringList>{{"10", "2"}, {"10", "2"}} << false
        << QStringList{"2/2/2", "10/1/1", "Column Count/2/2"} << QList<int>() << 0;
    QTest::newRow("no columns") << QList<QStringList>{{}, {}} << false
                                << QStringList{"Column Count/0/0"} << QList<int>() << 0;
}

void TestDatasetComparison::headers()
{
    QFETCH(QList<QStringList>, names);
    QFETCH(bool, byIndex);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, different);
    QFETCH(int, differences);
    const HeaderComparison result = compareHeaders(names, byIndex);
    QStringList texts;
    for (const QStringList &row : result.rows)
        texts << row.join(QLatin1Char('/'));
    QCOMPARE(texts, rows);
    QCOMPARE(sorted(result.differentRows), different);
    QCOMPARE(result.differences, differences);
}

void TestDatasetComparison::keys_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<bool>("caseSensitive");
    // Keys are expected in sorted order, not in order of appearance.
    QTest::addColumn<QStringList>("keys");   // key:top:bottom
    QTest::addColumn<QList<int>>("figures"); // both, top only, bottom only, rows top, bottom

    QTest::newRow("Smith and SMITH, case ignored")
        << "n;Smith;SMITH"
        << "n;smith" << false << QStringList{"smith:2:1"} << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("Smith and SMITH, case sensitive")
        << "n;Smith;SMITH"
        << "n;Smith" << true << QStringList{"SMITH:1:0", "Smith:1:1"} << QList<int>{1, 1, 0, 1, 0};
    // Keys and rows are counted apart: c is one key found only in the bottom dataset, but it
    // accounts for two non-matching rows.
    QTest::newRow("one-sided and thrice")
        << "n;a;a;a;b"
        << "n;a;c;c" << true << QStringList{"a:3:1", "b:1:0", "c:0:2"} << QList<int>{1, 1, 1, 1, 2};
    // A real "(empty)" cell is a key of its own, apart from the empty cells.
    QTest::newRow("empty and (empty)")
        << "n;;(empty)"
        << "n;" << true << QStringList{":1:1", "(empty):1:0"} << QList<int>{1, 1, 0, 1, 0};
    // Key exploration sorts as text, so 10 comes before 9, unlike the sorted keys in
    // compare_data().
    QTest::newRow("text order") << "n;9;10"
                                << "n;10" << true << QStringList{"10:1:1", "9:1:0"}
                                << QList<int>{1, 1, 0, 1, 0};
    QTest::newRow("no rows") << "n"
                             << "n" << true << QStringList() << QList<int>{0, 0, 0, 0, 0};
}

void TestDatasetComparison::keys()
{
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, figures);
    const KeyExploration result =
        exploreKeys(parseDataset(top), 0, parseDataset(bottom), 0, caseSensitive);
    QStringList texts;
    for (const KeyCount &key : result.keys)
        texts << QStringLiteral("%1:%2:%3").arg(key.key).arg(key.topCount).arg(key.bottomCount);
    QCOMPARE(texts, keys);
    QCOMPARE((QList<int>{result.keysInBoth, result.topOnly, result.bottomOnly,
                         result.topNonMatchingRows, result.bottomNonMatchingRows}),
             figures);
    // An empty key and a real "(empty)" cell display alike, so the display text cannot serve to
    // tell keys apart; the key itself must be used.
    QCOMPARE(keyDisplayText(QString()), QStringLiteral("(empty)"));
    QCOMPARE(keyDisplayText(QStringLiteral("(empty)")), QStringLiteral("(empty)"));
    QCOMPARE(keyDisplayText(QStringLiteral("a")), QStringLiteral("a"));
}

void TestDatasetComparison::duplicates()
{
    // One input column, then Group, Row, Closeness, Duplicate, Duplicates.
    const Dataset result = parseDataset(QStringLiteral("v,Group,Row,Closeness,Duplicate,Duplicates;"
                                                       "a,1,1,100,false,2;"
                                                       "a,1,2,100,true,0;"
                                                       "a,1,3,90,true,0;"
                                                       "b,2,4,,false,0;"
                                                       "c,3,5,,false,x"));
    // The second argument is the number of input columns, so the added columns are looked for from
    // index 1 on.
    const DuplicateSummary summary = summarizeDuplicates(result, 1);
    QCOMPARE(summary.duplicateRows, (QSet<int>{1, 2}));
    // Closeness is tallied for duplicate rows only: row 0 also has 100 but is not a duplicate, so
    // 100 is counted once.
    QCOMPARE(summary.closenessCounts, (QMap<int, int>{{100, 1}, {90, 1}}));
    // This tally takes the non-duplicate rows instead: row 0 gives 2 and row 3 gives 0. The zeros
    // of rows 1 and 2 are left out, and "x" in row 4 is not a number, so it is skipped here
    // although the row still counts among the three non-duplicates.
    QCOMPARE(summary.duplicatesCounts, (QMap<int, int>{{2, 1}, {0, 1}}));
    QCOMPARE(summary.largestDuplicates, 2);
    QCOMPARE(summary.duplicateRowCount, 2);
    QCOMPARE(summary.nonDuplicateRowCount, 3);
    // Without the added columns nothing is counted.
    QCOMPARE(summarizeDuplicates(parseDataset(QStringLiteral("v;a")), 1).nonDuplicateRowCount, 0);
}

// Supplies main() with a core application and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestDatasetComparison)
#include "tst_datasetcomparison.moc"
