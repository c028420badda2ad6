/*
 * Checks the column profile that the summary transform builds: a table with one row per metric and
 * one column per profiled source column. summarise() runs the transform on a single column and
 * figure() looks a metric up by name, so the tests do not depend on the order of the rows, only on
 * their number. The remaining tests cover the order of the profiled columns and a very large cell.
 */
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformsummary.h"

#include <QLocale>
#include <QtTest>

#include <memory>

class TstTransformSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void metrics_data();
    void metrics();
    void columnsInSourceOrder();
    void oneHugeCell();

private:
    // Held from initTestCase() to cleanupTestCase(), so that it covers all the tests in between.
    std::unique_ptr<ScratchSettings> m_scratch;
};

namespace
{

// The summary table of one column of `values`, with the options given.
Dataset summarise(const QStringList &values, bool dates, bool stats)
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    StubItem node(makeDataset(rows, {"v"}));
    TransformSummary transform;
    transform.createParameters({&node}, false);
    transform.parameter("Check_For_Dates")->setValue(dates);
    transform.parameter("Check_Stats")->setValue(stats);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    // A failed run comes back as an empty table, which the callers notice by its row count or by
    // the "<missing>" of figure().
    return failed ? Dataset() : result;
}

QString figure(const Dataset &table, const QString &metric)
{
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.cell(RowIndex(r), ColumnIndex(0)) == metric)
            return table.cell(RowIndex(r), ColumnIndex(1));
    }
    // A text that no metric yields, so a misspelt or dropped metric fails its comparison visibly.
    return QStringLiteral("<missing>");
}

} // namespace

void TstTransformSummary::initTestCase()
{
    m_scratch = std::make_unique<ScratchSettings>();
    // If this check fails in initTestCase(), QtTest skips the test functions.
    QVERIFY(m_scratch->isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSummary::cleanupTestCase()
{
    m_scratch.reset();
}

void TstTransformSummary::metrics_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("dates");
    QTest::addColumn<bool>("stats");
    // The size of the table depends only on the two switches: 22 rows as a base, 10 more with
    // statistics, 7 more with dates, and so 39 with both.
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("expected"); // metric=figure pairs
    // Without rows a count is 0, while a length or a most frequent value does not exist and reads
    // N/A.
    QTest::newRow("no rows") << QStringList{} << false << false << 22
                             << QStringList{"Empty values=0", "Max length=N/A",
                                            "Min length inc empty=N/A", "Most frequent=N/A"};
    // Both quartiles of a single value are that value, so their distance is 0; deviation, variance
    // and skew need more values and give N/A.
    QTest::newRow("one number with statistics")
        << QStringList{"4"} << false << true << 32
        << QStringList{"Sum numeric=4",      "Average numeric=4",    "Median numeric=4",
                       "Q1 numeric=4",       "Q3 numeric=4",         "IQR numeric=0",
                       "Stddev numeric=N/A", "Variance numeric=N/A", "Skew numeric=N/A"};
    // All seven values occur once and tie. They are sorted, the first five are listed and the rest
    // only counted.
    QTest::newRow("seven modes") << QStringList{"7", "6", "5", "4", "3", "2", "1"} << false << true
                                 << 32 << QStringList{"Mode numeric=1,2,3,4,5 + 2 more"};
    // The range counts both ends, 1 to 3 January being 3 days. Two distinct dates in 3 days leave
    // one missing, 2 January; by the same count a single date spans 1 day and misses none.
    QTest::newRow("dates") << QStringList{"2020-1-1", "2020-1-3", "2020-1-3"} << true << false << 29
                           << QStringList{"Date values=3", "Range date=3 days", "Distinct dates=2",
                                          "Missing dates=1", "Format date=yyyy-M-d"};
    QTest::newRow("one date") << QStringList{"2020-1-1"} << true << true << 39
                              << QStringList{"Range date=1 day", "Missing dates=0"};
}

void TstTransformSummary::metrics()
{
    QFETCH(QStringList, values);
    QFETCH(bool, dates);
    QFETCH(bool, stats);
    QFETCH(int, rowCount);
    QFETCH(QStringList, expected);
    const Dataset table = summarise(values, dates, stats);
    QCOMPARE(table.rowCount(), rowCount);
    for (const QString &pair : expected) {
        // Only the part before the first "=" names the metric. The pair is then put together again
        // with the actual figure, so a failure shows the metric as well as both values.
        const QString metric = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(metric + QLatin1Char('=') + figure(table, metric), pair);
    }
}

void TstTransformSummary::columnsInSourceOrder()
{
    StubItem node(makeDataset({{"1", "2", "3"}}, {"a", "b", "c"}));
    TransformSummary transform;
    transform.createParameters({&node}, false);
    // Column numbers start at 1 and are given as 3, 1; the result still lists a before c, as in
    // the source.
    transform.parameter("Columns")->setValue(
        transform.parameter("Columns")->columnNumbersToVariant({ColumnNumber(3), ColumnNumber(1)}));
    bool failed = true;
    const Dataset table = transform.execute({&node}, failed);
    QCOMPARE(table.columnNames(), (QStringList{"Metric", "a", "c"}));
    QCOMPARE(transform.summary(), QStringLiteral("Summary created"));
}

// A single cell of 10 MB is profiled without trouble; its most frequent text is elided.
void TstTransformSummary::oneHugeCell()
{
    const QString huge(10 * 1024 * 1024, QLatin1Char('z'));
    // Two equal cells, so that the most frequent text has a count of 2 to show after the cut.
    const Dataset table = summarise({huge, huge}, false, false);
    QCOMPARE(figure(table, "Max length"), QString::number(huge.size()));
    // The text is cut to 15 characters and an ellipsis, which keeps the figure short however large
    // the cell is; the length above is still that of the whole text.
    QCOMPARE(figure(table, "Most frequent"),
             QString(15, QLatin1Char('z')) + QChar(0x2026) + QStringLiteral(" X 2"));
}

QTEST_GUILESS_MAIN(TstTransformSummary)
#include "tst_transformsummary.moc"
