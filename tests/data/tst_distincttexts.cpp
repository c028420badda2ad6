#include "data/distincttexts.h"
#include "data/numbertext.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The numbering by first appearance, computed plainly.
std::vector<int> expectedIds(const QVector<QString> &cells, int *count)
{
    QHash<QString, int> seen;
    std::vector<int> ids;
    for (const QString &cell : cells) {
        auto it = seen.constFind(cell);
        if (it == seen.constEnd())
            it = seen.insert(cell, seen.size());
        ids.push_back(it.value());
    }
    *count = seen.size();
    return ids;
}

// A text equal to the given one in a buffer of its own.
QString separateCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

} // namespace

class TestDistinctTexts : public QObject
{
    Q_OBJECT

private slots:
    void numbering_data();
    void numbering();
    void longColumns_data();
    void longColumns();
    void fold();
    void numbers();
    void combine_data();
    void combine();
    void combineManyRows_data();
    void combineManyRows();
    void progressAndStop();
    void numbersOfALongDistinctColumn();
};

void TestDistinctTexts::numbering_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QVector<int>>("ids");
    QTest::newRow("first appearance")
        << QStringList{"b", "a", "b", "c", "a"} << QVector<int>{0, 1, 0, 2, 1};
    QTest::newRow("case counts") << QStringList{"a", "A", "a"} << QVector<int>{0, 1, 0};
    QTest::newRow("spaces count") << QStringList{"a", " a", "a "} << QVector<int>{0, 1, 2};
    QTest::newRow("empty") << QStringList{"", "x", ""} << QVector<int>{0, 1, 0};
    QTest::newRow("none") << QStringList{} << QVector<int>{};
}

void TestDistinctTexts::numbering()
{
    QFETCH(QStringList, cells);
    QFETCH(QVector<int>, ids);
    // Every cell in a buffer of its own: equal texts are found by their characters.
    QVector<QString> column;
    for (const QString &cell : cells)
        column.append(separateCopy(cell));
    DistinctTexts texts;
    QVERIFY(texts.build(column));
    QCOMPARE(QVector<int>(texts.ids().begin(), texts.ids().end()), ids);
    QCOMPARE(texts.size(), ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end()) + 1);
    for (int r = 0; r < column.size(); ++r)
        QCOMPARE(texts.text(texts.id(r)), column.at(r));
}

void TestDistinctTexts::longColumns_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("pooled, repeated") << "pooled";
    QTest::newRow("separate buffers, repeated") << "separate";
    QTest::newRow("nearly all distinct") << "distinct";
    QTest::newRow("distinct, then pooled repeats") << "mixed";
    QTest::newRow("null and empty texts") << "empty";
}

// Past the rows after which the buffer table may be dropped, the numbers stay those of a
// plain numbering by text, however the column keeps its texts.
void TestDistinctTexts::longColumns()
{
    QFETCH(QString, shape);
    const int n = 150000;
    QVector<QString> pooled;
    for (int i = 0; i < 50; ++i)
        pooled.append(i % 2 ? QStringLiteral("v%1").arg(i) : QStringLiteral("%1.5").arg(i));
    QVector<QString> column;
    column.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QString &repeated = pooled.at((r * 7) % pooled.size());
        if (shape == QLatin1String("pooled"))
            column.append(repeated);
        else if (shape == QLatin1String("separate"))
            column.append(separateCopy(repeated));
        else if (shape == QLatin1String("distinct"))
            column.append(QString::number(r % (n - 100)));
        else if (shape == QLatin1String("mixed"))
            column.append(r < 80000 ? QString::number(r) : repeated);
        else
            column.append(r % 3 == 0 ? QString() : (r % 3 == 1 ? QStringLiteral("") : repeated));
    }
    int count = 0;
    const std::vector<int> expected = expectedIds(column, &count);
    DistinctTexts texts;
    QVERIFY(texts.build(column));
    QCOMPARE(texts.size(), count);
    QVERIFY(std::equal(texts.ids().begin(), texts.ids().end(), expected.begin(), expected.end()));

    // Reading the cells as numbers through the same tables gives every cell's own reading.
    const RowValues numbers = readNumbers(column);
    QCOMPARE(int(numbers.size()), n);
    for (int r = 0; r < n; r += 7) {
        bool ok = false;
        const double expectedNumber = textToDouble(column.at(r), false, true, &ok);
        QVERIFY(ok ? numbers[size_t(r)] == expectedNumber : std::isnan(numbers[size_t(r)]));
    }
}

void TestDistinctTexts::fold()
{
    const QVector<QString> column{"Apple", "apple", "Pear", "APPLE", "pear", "fig"};
    DistinctTexts texts;
    QVERIFY(texts.build(column));
    QCOMPARE(texts.size(), 6);
    const auto lower = [](const QString &text) { return text.toLower(); };
    // Folded into fresh numbers, the numbering itself left as it is.
    RowIds folded;
    QCOMPARE(texts.foldedIds(lower, folded), 3);
    QVERIFY((folded == RowIds{0, 0, 1, 0, 1, 2}));
    QVERIFY((texts.ids() == RowIds{0, 1, 2, 3, 4, 5}));
    QCOMPARE(texts.text(1), QStringLiteral("apple"));
    texts.fold(lower);
    QCOMPARE(texts.size(), 3);
    QVERIFY((texts.ids() == RowIds{0, 0, 1, 0, 1, 2}));
    // Each number keeps the text of its first row.
    QCOMPARE(texts.text(0), QStringLiteral("Apple"));
    QCOMPARE(texts.text(1), QStringLiteral("Pear"));
}

void TestDistinctTexts::numbers()
{
    const QVector<QString> column{"12", " 3.5 ", "", "x", "$4", "nan", "-0.25", "12", "1e3", "inf"};
    DistinctTexts texts;
    QVERIFY(texts.build(column));
    const std::vector<double> &values = texts.numbers();
    QCOMPARE(int(values.size()), texts.size());
    for (int r = 0; r < column.size(); ++r) {
        bool ok = false;
        const double expected = textToDouble(column.at(r), false, true, &ok);
        const double value = values[size_t(texts.id(r))];
        QVERIFY2(ok ? value == expected : std::isnan(value), qPrintable(column.at(r)));
    }
}

void TestDistinctTexts::combine_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("moreCount");
    QTest::newRow("few pairs") << 3 << 4;
    QTest::newRow("many possible pairs") << 3000 << 2000;
    QTest::newRow("pairs beyond 62 bits")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

// Pairs are numbered by first appearance whether they are filed in a plain table (few
// possible pairs), sorted (many) or hashed (too many to pack with the row number).
void TestDistinctTexts::combine()
{
    QFETCH(int, count);
    QFETCH(int, moreCount);
    const std::vector<int> first{0, 2, 0, 1, 2, 0};
    const std::vector<int> second{1, 3, 1, 1, 3, 0};
    RowIds ids;
    std::vector<int> more;
    for (size_t i = 0; i < first.size(); ++i) {
        // In the wide case the numbers are spread over their whole range.
        ids.push_back(first[i] * (count / 3));
        more.push_back(second[i] * (moreCount / 4));
    }
    QCOMPARE(combineIds(ids, count, more.data(), moreCount), 4);
    QVERIFY((ids == RowIds{0, 1, 0, 2, 1, 3}));
}

void TestDistinctTexts::combineManyRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("moreCount");
    QTest::newRow("many possible pairs, sorted") << 100000 << 3000 << 2000;
    // Numbered in blocks of rows, each noting the pairs it meets first.
    QTest::newRow("few pairs over several blocks of rows") << 300000 << 40 << 700;
}

// Many rows: the same numbers as a plain numbering of the pairs, and the same from numbers
// left in place.
void TestDistinctTexts::combineManyRows()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(int, moreCount);
    QRandomGenerator random(9);
    RowIds ids;
    std::vector<int> more;
    QHash<QPair<int, int>, int> seen;
    RowIds expected;
    for (int r = 0; r < rows; ++r) {
        // Later rows bring pairs not met before, so that first appearances fall in every block.
        const quint32 spread = quint32(qint64(count) * (r + 1) / rows);
        ids.push_back(int(random.bounded(std::max(spread, 1u))));
        more.push_back(int(random.bounded(quint32(moreCount))));
        const QPair<int, int> pair(ids.back(), more.back());
        auto it = seen.constFind(pair);
        if (it == seen.constEnd())
            it = seen.insert(pair, seen.size());
        expected.push_back(it.value());
    }
    RowIds combined;
    QCOMPARE(combineIds(ids.data(), rows, count, more.data(), moreCount, combined), seen.size());
    QVERIFY(combined == expected);
    QCOMPARE(combineIds(ids, count, more.data(), moreCount), seen.size());
    QVERIFY(ids == expected);
}

void TestDistinctTexts::progressAndStop()
{
    QVector<QString> column;
    for (int r = 0; r < 10000; ++r)
        column.append(QString::number(r % 10));
    QList<int> reports;
    DistinctTexts texts;
    QVERIFY(texts.build(
        column,
        [&reports](int rowsRead) {
            reports << rowsRead;
            return true;
        },
        3000));
    // Every interval is told, and the rows reached again while a table grows, in order.
    QVERIFY(std::is_sorted(reports.begin(), reports.end()));
    QList<int> intervals;
    for (int rows : reports) {
        if (rows % 3000 == 0 && !intervals.contains(rows))
            intervals << rows;
    }
    QCOMPARE(intervals, (QList<int>{0, 3000, 6000, 9000}));

    reports.clear();
    QVERIFY(!texts.build(
        column,
        [&reports](int rowsRead) {
            reports << rowsRead;
            return rowsRead < 3000;
        },
        3000));
    QCOMPARE(reports.last(), 3000);
    QCOMPARE(texts.rowCount(), 0);
    QCOMPARE(texts.size(), 0);
    QVERIFY(readNumbers(
                column, [](int rowsRead) { return rowsRead < 3000; }, 3000)
                .empty());

    RowIds ids(column.size(), 0);
    const std::vector<int> more(column.size(), 1);
    QCOMPARE(combineIds(
                 ids, 1, more.data(), 2, [](int rowsRead) { return rowsRead == 0; }, 4000),
             -1);
    QVERIFY(ids == RowIds(column.size(), 0));
}

// A long column of texts of their own is read in batches, each spread over the idle cores:
// every row gets its own reading, and the progress hears of every interval in order.
void TestDistinctTexts::numbersOfALongDistinctColumn()
{
    const int n = 400000;
    QVector<QString> column;
    column.reserve(n);
    for (int r = 0; r < n; ++r)
        column.append(r % 1000 == 999 ? QStringLiteral("n/a %1").arg(r)
                                      : QString::number(r * 0.25 - 5000, 'f', 2));
    QList<int> reports;
    const RowValues numbers = readNumbers(
        column,
        [&reports](int rowsRead) {
            reports << rowsRead;
            return true;
        },
        50000);
    QCOMPARE(int(numbers.size()), n);
    for (int r = 0; r < n; ++r) {
        if (r % 1000 == 999)
            QVERIFY2(std::isnan(numbers[size_t(r)]), qPrintable(QString::number(r)));
        else
            QCOMPARE(numbers[size_t(r)], r * 0.25 - 5000);
    }
    QCOMPARE(reports, (QList<int>{0, 50000, 100000, 150000, 200000, 250000, 300000, 350000}));

    QVERIFY(readNumbers(
                column, [](int rowsRead) { return rowsRead < 350000; }, 50000)
                .empty());
}

QTEST_GUILESS_MAIN(TestDistinctTexts)
#include "tst_distincttexts.moc"
