/*
 * Runs the Pseudonym transform through a fixture on small datasets and compares the added column,
 * the header and the messages. Options are passed as "Name=value" texts, set one by one after the
 * transform is created and before it is run. The numbering is random but fixed by its seed, so one
 * test rebuilds it with a simple sorted list and expects the same number for each text. The last
 * test runs one fixture twice, with the input changed in between.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transforms/column/transformpseudonym.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

TransformRunResult runPseudonym(const Dataset &data, const QStringList &options)
{
    TransformFixture fixture;
    fixture.addInput(data);
    // If the transform cannot be created or an option is refused, the caller gets a default result
    // and its comparisons work on that.
    if (!fixture.create(QStringLiteral("Pseudonym")))
        return TransformRunResult();
    for (const QString &option : options) {
        // The split is at the first "=", so "Prefix=" sets an empty text and a value may itself
        // contain "=".
        const int at = option.indexOf(QLatin1Char('='));
        if (!fixture.setOption(option.left(at), option.mid(at + 1)))
            return TransformRunResult();
    }
    return fixture.run();
}

// The numbering by plain order-keeping removal from a list, to check the tree against.
QHash<QString, int> listDraws(QStringList list, quint32 seed)
{
    // Each draw is an index into the sorted texts, so the order in which they first appear in the
    // data has no influence.
    std::sort(list.begin(), list.end());
    QRandomGenerator generator(seed);
    QHash<QString, int> draws;
    for (int s = 0; !list.isEmpty(); ++s) {
        // Scales a 32-bit random number to an index from 0 to size - 1: for 4 texts, 3 * 2^30
        // gives 3. The product needs 64 bits. The last text takes no number from the generator, as
        // only index 0 is left.
        const int k =
            list.size() == 1 ? 0 : int((quint64(list.size()) * generator.generate()) >> 32);
        // takeAt() closes the gap and keeps the order. From a, b, c the indexes 1, 1, 0 take b, c,
        // a, which get the draws 0, 1, 2.
        draws.insert(list.takeAt(k), s);
    }
    return draws;
}

} // namespace

class TstTransformPseudonym : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widths_data();
    void widths();
    void pseudonyms();
    void sameDrawsAsOrderedList();
    void goneColumnLeavesNewColumnEmpty();
};

void TstTransformPseudonym::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformPseudonym::widths_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<int>("width");
    // The expected width is the number of digits in rows - 1, and 0 for a single row: 10 rows give
    // 1, 11 rows give 2, 1001 rows give 4.
    QTest::newRow("none") << qint64(0) << 0;
    QTest::newRow("1") << qint64(1) << 0;
    QTest::newRow("2") << qint64(2) << 1;
    QTest::newRow("10") << qint64(10) << 1;
    QTest::newRow("11") << qint64(11) << 2;
    QTest::newRow("100") << qint64(100) << 2;
    QTest::newRow("1001") << qint64(1001) << 4;
}

void TstTransformPseudonym::widths()
{
    QFETCH(qint64, rows);
    QFETCH(int, width);
    QCOMPARE(TransformPseudonym::fillWidth(rows), width);
}

void TstTransformPseudonym::pseudonyms()
{
    // b, a, b: rows 1 and 3 share one pseudonym, row 2 has the other.
    TransformRunResult result =
        runPseudonym(makeDataset({{"b"}, {"a"}, {"b"}}, {"Customer"}), {"Column=1", "Seed=7"});
    QCOMPARE(result.status, int(StatusDone));
    QStringList column = columnOf(result.data, 1);
    QCOMPARE(column.at(0), column.at(2));
    // Which text gets which number depends on the seed, so only the sharing and the set of
    // pseudonyms are checked.
    QCOMPARE(QSet<QString>(column.begin(), column.end()), (QSet<QString>{"ID-1", "ID-2"}));
    QCOMPARE(result.info, QStringList{QStringLiteral("3 rows pseudonymized with 2 pseudonyms ")});
    QCOMPARE(result.summary, QStringLiteral("3 rows pseudonymized"));
    QCOMPARE(result.data.headerNames().last(), QStringLiteral("Customer-Pseudonym"));

    // Eleven distinct texts: width 2, ID-01 .. ID-11.
    QList<QStringList> eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringList{QString(QChar('a' + i))};
    result = runPseudonym(makeDataset(eleven, {"k"}), {"Column=1", "Seed=0"});
    column = columnOf(result.data, 1);
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("ID-%1").arg(i, 2, 10, QLatin1Char('0'));
    // The draws shuffle the numbers. Thanks to the zero fill, text order is number order;
    // unfilled, ID-10 would sort before ID-2.
    std::sort(column.begin(), column.end());
    QCOMPARE(column, expected);

    // Start 0, one row, empty prefix: no zero fill.
    result = runPseudonym(makeDataset({{"x"}}, {"k"}),
                          {"Column=1", "Start_At=0", "Prefix=", "Auto_New_Name=0", "New_Name=P"});
    QCOMPARE(columnOf(result.data, 1), QStringList{"0"});
    QCOMPARE(result.data.headerNames().last(), QStringLiteral("P"));

    // No rows: the column is named, width 0, no crash.
    Dataset empty;
    empty.setColumnCount(1);
    empty.setHeader({"k"});
    result = runPseudonym(empty, {"Column=1"});
    QCOMPARE(result.data.columnCount(), 2);
    QCOMPARE(result.info, QStringList{QStringLiteral("0 rows pseudonymized with 0 pseudonyms ")});
    QCOMPARE(result.summary, QStringLiteral("0 rows pseudonymized"));
}

void TstTransformPseudonym::sameDrawsAsOrderedList()
{
    QList<QStringList> rows;
    QStringList distinct;
    for (int i = 0; i < 2500; ++i) {
        // 7919 and 2000 have no common factor, so the first 2000 rows give 2000 different texts in
        // scattered order and the last 500 rows repeat the first 500.
        const QString text = QStringLiteral("v%1").arg((i * 7919) % 2000);
        rows << QStringList{text};
        if (!distinct.contains(text))
            distinct << text;
    }
    // With an empty prefix the cells are plain numbers that toInt() can read; leading zeros do not
    // matter to it.
    const TransformRunResult result =
        runPseudonym(makeDataset(rows, {"k"}), {"Column=1", "Seed=12345", "Prefix="});
    const QHash<QString, int> draws = listDraws(distinct, 12345);
    for (int r = 0; r < rows.size(); ++r) {
        // The draws count from 0, the pseudonyms from 1.
        QCOMPARE(result.data.cell(RowIndex(r), ColumnIndex(1)).toInt(),
                 1 + draws.value(rows.at(r).first()));
    }
}

void TstTransformPseudonym::goneColumnLeavesNewColumnEmpty()
{
    // The chosen column gone: the new column stays empty, with a warning naming the column.
    TransformFixture fixture;
    StubItem *source = fixture.addInput(makeDataset({{"a", "b"}}, {"Keep", "Gone"}));
    QVERIFY(fixture.create(QStringLiteral("Pseudonym")));
    QVERIFY(fixture.setOption(QStringLiteral("Column"), QStringLiteral("2")));
    // Run once while the column is still there; the warning after the change can then give its
    // name although the new input no longer has it.
    QCOMPARE(fixture.run().status, int(StatusDone));
    source->setData(makeDataset({{"a"}}, {"Keep"}));
    // Puts the item back to be done, so that the second run works on the replaced data.
    fixture.item()->setStatus(StatusToDo, true);
    const TransformRunResult result = fixture.run();
    // A missing column is not a failure: the run ends as done and only warns.
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(result.warnings.value(0),
             QStringLiteral("Option 'Column': 'Gone' not found in the input"));
    QCOMPARE(result.data.columnCount(), 2);
    QCOMPARE(columnOf(result.data, 1), QStringList{""});
}

QTEST_MAIN(TstTransformPseudonym)
#include "tst_transformpseudonym.moc"
