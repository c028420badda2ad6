/*
 * Checks the character classes given to single characters and the class counts a dataset builds
 * for its columns. Slots ending in _data fill tables whose rows Qt Test feeds, one at a time, to
 * the slot of the same name without the ending. The cell tests go through a one-row dataset and
 * read the counts back as short texts, while the last two slots vary the list of rows that is
 * counted.
 */
#include "data/characterstatistics.h"
#include "data/dataset.h"
#include "data/enumerations.h"

#include <QtTest>

namespace
{

Dataset singleRow(const QStringList &cells)
{
    Dataset dataset;
    dataset.setColumnCount(cells.size());
    dataset.appendRow(cells);
    return dataset;
}

// Counts of the classes in column 0, as "code:count" texts in code order.
QStringList countsOf(const CharacterStatistics &stats, int column = 0)
{
    QStringList counts;
    for (int code = 0; code <= CharExtra; ++code) {
        // Classes with no characters are left out, so an empty result means that nothing was
        // counted in the column.
        if (stats.count(column, code) > 0)
            counts.append(QString("%1:%2").arg(code).arg(stats.count(column, code)));
    }
    return counts;
}

} // namespace

class TestCharacterStatistics : public QObject
{
    Q_OBJECT

private slots:
    void classes_data();
    void classes();
    void cellCounts_data();
    void cellCounts();
    void emptyRowList();
    void examplesAndTotals();
};

void TestCharacterStatistics::classes_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QList<int>>("expected");
    // The lists are compared in order, so the codes stand in the order charClassesOf gives them,
    // not sorted: a hyphen yields 25 before 10. Code 26 closes each list.
    QTest::newRow("null") << QChar(0) << QList<int>{15, 0, 26};
    QTest::newRow("upper") << QChar('A') << QList<int>{1, 26};
    QTest::newRow("tab") << QChar('\t') << QList<int>{17, 22, 26};
    QTest::newRow("line feed") << QChar('\n') << QList<int>{17, 24, 26};
    QTest::newRow("carriage return") << QChar('\r') << QList<int>{17, 23, 26};
    QTest::newRow("e acute") << QChar(0xE9) << QList<int>{2, 26};
    QTest::newRow("hyphen") << QChar('-') << QList<int>{25, 10, 26};
    QTest::newRow("apostrophe") << QChar('\'') << QList<int>{25, 9, 26};
    QTest::newRow("double quote") << QChar('"') << QList<int>{25, 8, 26};
    QTest::newRow("left quote") << QChar(0x201C) << QList<int>{25, 8, 16, 26};
    QTest::newRow("back slash") << QChar('\\') << QList<int>{25, 11, 26};
    QTest::newRow("forward slash") << QChar('/') << QList<int>{25, 12, 26};
    QTest::newRow("colon") << QChar(':') << QList<int>{25, 7, 26};
    QTest::newRow("semicolon") << QChar(';') << QList<int>{25, 6, 26};
    QTest::newRow("exclamation") << QChar('!') << QList<int>{25, 26};
    QTest::newRow("bracket") << QChar('(') << QList<int>{25, 26};
    QTest::newRow("euro") << QChar(0x20AC) << QList<int>{14, 13, 16, 26};
    QTest::newRow("plus") << QChar('+') << QList<int>{14, 26};
    QTest::newRow("no-break space") << QChar(0xA0) << QList<int>{17, 18, 26};
    QTest::newRow("line separator") << QChar(0x2028) << QList<int>{17, 16, 26};
    QTest::newRow("delete") << QChar(0x7F) << QList<int>{15, 26};
    // A QChar is one UTF-16 unit, so a surrogate half is classified by itself.
    QTest::newRow("high surrogate") << QChar(0xD83D) << QList<int>{15, 16, 26};
}

void TestCharacterStatistics::classes()
{
    QFETCH(QChar, character);
    QFETCH(QList<int>, expected);
    QCOMPARE(charClassesOf(character), expected);
}

void TestCharacterStatistics::cellCounts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("letters digit comma")
        << "Ab1," << QStringList{"1:1", "2:1", "3:1", "5:1", "25:1", "26:4"};
    // A lone space counts under 19 but not under 20; " x " below has one of each.
    QTest::newRow("one space") << " " << QStringList{"17:1", "18:1", "19:1", "26:1"};
    QTest::newRow("leading and trailing")
        << " x " << QStringList{"2:1", "17:2", "18:2", "19:1", "20:1", "26:3"};
    QTest::newRow("double space") << "x  y" << QStringList{"2:2", "17:2", "18:2", "21:1", "26:4"};
    // Under 21 a run of n spaces adds n - 1: two spaces give 1, three give 2.
    QTest::newRow("three spaces") << "a   b" << QStringList{"2:2", "17:3", "18:3", "21:2", "26:5"};
    // The emoji is two UTF-16 units, and each is counted.
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F600")
                           << QStringList{"15:2", "16:2", "26:2"};
}

void TestCharacterStatistics::cellCounts()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, expected);
    const Dataset dataset = singleRow({cell});
    QCOMPARE(countsOf(dataset.characterStatistics(dataset.allRows())), expected);
}

void TestCharacterStatistics::emptyRowList()
{
    const Dataset dataset = singleRow({"abc", "1"});
    // An empty row list means no rows, not all rows; the columns are still there, with nothing
    // counted.
    const CharacterStatistics stats = dataset.characterStatistics({});
    QCOMPARE(stats.columnCount(), 2);
    QVERIFY(countsOf(stats, 0).isEmpty());
    QVERIFY(countsOf(stats, 1).isEmpty());
    QVERIFY(stats.totals().isEmpty());
}

void TestCharacterStatistics::examplesAndTotals()
{
    Dataset dataset;
    dataset.setColumnCount(2);
    for (int r = 0; r < 6; ++r)
        dataset.appendRow({"aa", "B"});
    // A row listed twice counts twice but is one example; rows outside are skipped.
    const QList<RowIndex> rows{RowIndex(2), RowIndex(2), RowIndex(0),
                               RowIndex(9), RowIndex(4), RowIndex(5)};
    const CharacterStatistics stats = dataset.characterStatistics(rows);
    // Row 9 is outside the six rows, which leaves five entries: 5 x 2 letters in column 0, 5 x 1
    // in column 1, and 15 in total.
    QCOMPARE(stats.count(0, CharLowercase), 10);
    QCOMPARE(stats.count(1, CharUppercase), 5);
    QCOMPARE(stats.total(CharExtra), 15);
    // Rows 2, 0, 4 and 5 all qualify, but the examples stop at three, in list order.
    QCOMPARE(stats.examples(0, CharLowercase),
             QList<RowIndex>({RowIndex(2), RowIndex(0), RowIndex(4)}));
    QVERIFY(stats.examples(1, CharLowercase).isEmpty());
}

QTEST_GUILESS_MAIN(TestCharacterStatistics)
#include "tst_characterstatistics.moc"
