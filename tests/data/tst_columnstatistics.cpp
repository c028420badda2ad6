/*
 * Checks how a dataset judges the type of a column and how it sums a column up in a
 * ColumnStatistics. Test columns are built from plain lists, so the place of a value in its list
 * is also its row index in the expected examples. The type tests come first; the later slots
 * compare counts, frequencies, dates, examples and numeric measures. The slots share the default
 * locale of the process, which is set once before the first test and changed for a moment by the
 * frequency test.
 */
#include "data/columnstatistics.h"
#include "data/dataset.h"

#include <QLocale>
#include <QtTest>

namespace
{

Dataset statisticsColumn(const QStringList &values)
{
    Dataset dataset;
    dataset.setColumnCount(1);
    for (const QString &value : values)
        dataset.appendRow({value});
    return dataset;
}

// Covers all rows of the single column. The defaults ask for no frequency table, a text for the
// most frequent values, and dates read in one format. A cap of -1 puts no limit on the example
// rows, 0 keeps none and 1 keeps one for a metric.
ColumnStatistics statistics(const Dataset &dataset, int maxFrequencies = 0,
                            bool mostFrequentText = true, bool dates = true,
                            const QStringList &formats = {"yyyy-MM-dd"}, int cap = -1)
{
    return dataset.columnStatistics(ColumnIndex(0), dataset.allRows(), maxFrequencies, true,
                                    mostFrequentText, dates, true, formats, cap);
}

QStringList repeated(const QList<QPair<QString, int>> &counts)
{
    QStringList values;
    for (const auto &entry : counts) {
        for (int i = 0; i < entry.second; ++i)
            values.append(entry.first);
    }
    return values;
}

QList<RowIndex> rowIndexes(const QList<int> &rows)
{
    QList<RowIndex> indexes;
    for (int r : rows)
        indexes.append(RowIndex(r));
    return indexes;
}

using Frequencies = QList<QPair<QString, QString>>;

} // namespace

class TestColumnStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeTests_data();
    void typeTests();
    void sampleLimits();
    void guessDateFormat_data();
    void guessDateFormat();
    void guessDateFormatFollowsItsReading();
    void numericColumns();
    void emptyRowList();
    void mixedCounts();
    void integerTestBeyond32Bits();
    void frequencies_data();
    void frequencies();
    void mostFrequentText_data();
    void mostFrequentText();
    void dates();
    void examplesAndDuplicates();
    void numericStatistics();
};

void TestColumnStatistics::initTestCase()
{
    // Qt Test runs this slot before the others. The C locale keeps whatever uses the default
    // locale from depending on the machine.
    QLocale::setDefault(QLocale::c());
}

void TestColumnStatistics::typeTests_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("time");
    // Code 0 is expected where no type fits; 1 is numeric, 2 boolean, 3 date and 4 time.
    QTest::addColumn<int>("guessed");

    QTest::newRow("booleans") << QStringList{"TRUE", " false ", ""} << true << false << false
                              << false << 2;
    QTest::newRow("true and yes") << QStringList{"true", "yes"} << false << false << false << false
                                  << 0;
    QTest::newRow("all empty") << QStringList{"", ""} << false << false << false << false << 0;
    // NaN is accepted beside real numbers but does not make a column numeric by itself, and it is
    // no JSON number.
    QTest::newRow("numbers and NaN")
        << QStringList{"1", "2.5", "NaN"} << false << true << false << false << 1;
    QTest::newRow("NaN only") << QStringList{"NaN"} << false << false << false << false << 0;
    QTest::newRow("inf") << QStringList{"1", "inf"} << false << false << false << false << 0;
    QTest::newRow("zeros and ones are numeric")
        << QStringList{"1", "0"} << false << true << true << false << 1;
    // A cell of spaces counts as blank for the numeric and JSON tests; for the boolean and time
    // tests further down it is a value that fails.
    QTest::newRow("json numbers") << QStringList{"-0.5e10", " 12 ", "  "} << false << true << true
                                  << false << 1;
    QTest::newRow("leading zero is no json")
        << QStringList{"01"} << false << true << false << false << 1;
    QTest::newRow("currency") << QStringList{"$1,234.50", "€3"} << false << true << false << false
                              << 1;
    QTest::newRow("spaces fail boolean and time")
        << QStringList{"true", " "} << false << false << false << false << 0;
    QTest::newRow("times") << QStringList{"12:30", "7:05:59"} << false << false << false << true
                           << 4;
    QTest::newRow("24:00 is no time")
        << QStringList{"24:00"} << false << false << false << false << 0;
    QTest::newRow("dates") << QStringList{"2020-01-31", "", "2021-12-01"} << false << false << false
                           << false << 3;
}

void TestColumnStatistics::typeTests()
{
    QFETCH(QStringList, values);
    QFETCH(bool, boolean);
    QFETCH(bool, numeric);
    QFETCH(bool, json);
    QFETCH(bool, time);
    QFETCH(int, guessed);
    const Dataset dataset = statisticsColumn(values);
    const ColumnIndex c(0);
    QCOMPARE(dataset.isBooleanColumn(c), boolean);
    QCOMPARE(dataset.isNumericColumn(c, true, 100), numeric);
    QCOMPARE(dataset.isJsonNumberColumn(c), json);
    QCOMPARE(dataset.isTimeColumn(c), time);
    QString format;
    QCOMPARE(dataset.guessColumnType(c, {"dd/MM/yyyy", "yyyy-MM-dd"}, &format, true), guessed);
    if (guessed == 3)
        QCOMPARE(format, QString("yyyy-MM-dd"));
}

void TestColumnStatistics::sampleLimits()
{
    // Tests never look below their sample.
    QStringList values;
    for (int r = 0; r < 100; ++r)
        values.append(QString());
    // The 5 lands in row 100. A sample of 100 reads rows 0 to 99, finds only empty cells and says
    // no; empty cells use up the sample like others.
    values.append("5");
    QVERIFY(!statisticsColumn(values).isNumericColumn(ColumnIndex(0), true, 100));
    QVERIFY(statisticsColumn(values).isNumericColumn(ColumnIndex(0), true, 101));

    // A space in row 60 is below the 50 rows the key test reads.
    QStringList keys;
    for (int r = 0; r < 70; ++r)
        keys.append(r == 60 ? QString("a b") : QString("K%1").arg(r));
    const Dataset dataset = statisticsColumn(keys);
    QVERIFY(dataset.isKeyCandidateColumn(ColumnIndex(0), {"yyyy-MM-dd"}));
    // A decimal number or a date in a given format rules a column out as key; empty cells do not.
    QVERIFY(!statisticsColumn({"A1", "1.5"}).isKeyCandidateColumn(ColumnIndex(0), {}));
    QVERIFY(!statisticsColumn({"2020-01-01"}).isKeyCandidateColumn(ColumnIndex(0), {"yyyy-MM-dd"}));
    QVERIFY(statisticsColumn({"", ""}).isKeyCandidateColumn(ColumnIndex(0), {"yyyy-MM-dd"}));
}

void TestColumnStatistics::guessDateFormat_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("format");
    // Both formats can read 01/02/2020, but 13/02/2020 fits only day first, so that format reads
    // two of two. The result is true only when one format reads all the values that are not empty.
    QTest::newRow("one format reads all")
        << QStringList{"01/02/2020", "13/02/2020"} << true << "dd/MM/yyyy";
    // Each format reads one value. The earlier in the list wins the tie, and it is reported
    // although the result is false.
    QTest::newRow("first of equal counts")
        << QStringList{"13/02/2020", "02/13/2020"} << false << "dd/MM/yyyy";
    QTest::newRow("second reads more")
        << QStringList{"02/13/2020", "02/14/2020", "13/02/2020"} << false << "MM/dd/yyyy";
    QTest::newRow("no values leaves format") << QStringList{"", ""} << false << "untouched";
    QTest::newRow("nothing reads") << QStringList{"abc"} << false << "untouched";
}

void TestColumnStatistics::guessDateFormat()
{
    QFETCH(QStringList, values);
    QFETCH(bool, result);
    QFETCH(QString, format);
    // The marker shows whether the function wrote to its output: with nothing read, the caller's
    // text stays as it was.
    QString actual = "untouched";
    QCOMPARE(statisticsColumn(values).guessDateFormat(ColumnIndex(0), {"dd/MM/yyyy", "MM/dd/yyyy"},
                                                      &actual, 50),
             result);
    QCOMPARE(actual, format);
}

// A guess is made again for whatever it reads anew (the same sample with other formats, a
// changed cell); the answer for the same reading stays.
void TestColumnStatistics::guessDateFormatFollowsItsReading()
{
    const QStringList dayFirst{"dd/MM/yyyy"};
    Dataset dataset = statisticsColumn({"13/02/2020", "14/02/2020"});
    QString format;
    QVERIFY(dataset.guessDateFormat(ColumnIndex(0), dayFirst, &format));
    QCOMPARE(format, QStringLiteral("dd/MM/yyyy"));
    // Same cells, other formats: an answer kept for day first must not be returned here. The
    // output argument may be left out.
    QVERIFY(!dataset.guessDateFormat(ColumnIndex(0), {"MM/dd/yyyy"}));
    // Changing a cell has to drop the kept answer: "later" is no date, so the guess turns false,
    // and it turns true again once row 1 holds a date.
    dataset.setCell(RowIndex(1), ColumnIndex(0), QStringLiteral("later"));
    QVERIFY(!dataset.guessDateFormat(ColumnIndex(0), dayFirst));
    dataset.setCell(RowIndex(1), ColumnIndex(0), QStringLiteral("15/02/2020"));
    QVERIFY(dataset.guessDateFormat(ColumnIndex(0), dayFirst));
    // A copy passed on unchanged gives the same answer.
    const Dataset copy = dataset;
    QVERIFY(copy.guessDateFormat(ColumnIndex(0), dayFirst));
}

void TestColumnStatistics::numericColumns()
{
    Dataset dataset;
    dataset.setColumnCount(4);
    dataset.appendRow({"a", "1", "2", "3"});
    QCOMPARE(dataset.numericColumns(2, true), QList<ColumnIndex>({ColumnIndex(1), ColumnIndex(2)}));
    QCOMPARE(dataset.numericColumns(10, true).size(), 3);
    // A maximum of 0 still tests the first column.
    QVERIFY(dataset.numericColumns(0, true).isEmpty());
    // With column 0 numeric, a maximum of 0 returns one column, so a caller cannot rely on 0 for
    // an empty list.
    dataset.setColumn(ColumnIndex(0), {"7"});
    QCOMPARE(dataset.numericColumns(0, true), QList<ColumnIndex>({ColumnIndex(0)}));
}

void TestColumnStatistics::emptyRowList()
{
    const Dataset dataset = statisticsColumn({"a", "b"});
    const ColumnStatistics stats =
        dataset.columnStatistics(ColumnIndex(0), {}, 5, true, true, true, true, {"yyyy-MM-dd"}, -1);
    // An empty row list is a sample of no rows, not a request for the whole column.
    QVERIFY(stats.sampled);
    QCOMPARE(stats.nonEmptyValues + stats.emptyValues + stats.distinctValues, 0);
    // Without values the length limits keep their starting figures, so they mean something only
    // when the counts are above 0.
    QCOMPARE(stats.minLengthIncEmpty, 2147483647);
    QCOMPARE(stats.maxLength, -2147483647);
    QCOMPARE(stats.mostFrequent, QString("N/A"));
    QVERIFY(stats.frequencies.isEmpty());
    QCOMPARE(stats.averageLengthIncEmpty, 0.0);
    QVERIFY(!stats.meanValid);
}

void TestColumnStatistics::mixedCounts()
{
    const ColumnStatistics stats =
        statistics(statisticsColumn({"12", "1.5", "-3", "true", "abc", "", "  "}));
    QVERIFY(!stats.sampled);
    QCOMPARE(stats.emptyValues, 1);
    // Of the six, 12, 1.5 and -3 are numbers, "true" is the boolean, and "abc" and the two spaces
    // are text.
    QCOMPARE(stats.nonEmptyValues, 6);
    QCOMPARE(stats.numericValues, 3);
    QCOMPARE(stats.integerValues, 2);
    QCOMPARE(stats.realValues, 1);
    QCOMPARE(stats.booleanValues, 1);
    // A cell of two spaces is text, not empty.
    QCOMPARE(stats.textValues, 2);
    QCOMPARE(stats.positiveNumeric, 2);
    QCOMPARE(stats.negativeNumeric, 1);
    QCOMPARE(stats.zeroNumeric, 0);
    QCOMPARE(stats.minNumeric, -3.0);
    QCOMPARE(stats.maxNumeric, 12.0);
    // Plain difference, 12 - (-3) = 15; the date range further down counts both ends instead.
    QCOMPARE(stats.rangeNumeric, 15.0);
    QCOMPARE(stats.minLengthIncEmpty, 0);
    QCOMPARE(stats.minLengthExEmpty, 2);
    QCOMPARE(stats.maxLength, 4);
    // The lengths 2, 3, 2, 4, 3, 0 and 2 add up to 16, divided by 6 without the empty cell and by
    // 7 with it.
    QCOMPARE(stats.averageLengthExEmpty, 16.0 / 6);
    QCOMPARE(stats.averageLengthIncEmpty, 16.0 / 7);
    QCOMPARE(stats.examples.value(ColumnStatistics::TextValuesMetric), rowIndexes({4, 6}));
    QCOMPARE(stats.examples.value(ColumnStatistics::MaxLengthMetric), rowIndexes({3}));
}

void TestColumnStatistics::integerTestBeyond32Bits()
{
    // Integers are whole numbers of 64 bits, as everywhere integers are read: a whole number
    // past them is counted with the reals.
    const ColumnStatistics stats = statistics(
        statisticsColumn({"3000000000.5", "3000000000", "-1e300", "0.25", "9223372036854775807",
                          "9223372036854775808", "-9223372036854775808"}));
    // Rows 1, 4 and 6 fit, the last two being the largest and smallest 64-bit values. Row 5 is one
    // above the largest and so joins the reals.
    QCOMPARE(stats.integerValues, 3);
    QCOMPARE(stats.realValues, 4);
    QCOMPARE(stats.examples.value(ColumnStatistics::IntegerValuesMetric), rowIndexes({1, 4, 6}));
}

void TestColumnStatistics::frequencies_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("mostFirst");
    QTest::addColumn<Frequencies>("expected");
    const QStringList abcd = repeated({{"d", 1}, {"c", 2}, {"a", 5}, {"b", 3}});
    // c and d are left over: 2 + 1 = 3 rows in two values.
    QTest::newRow("summarised rest")
        << abcd << 2 << true << Frequencies{{"a", "5"}, {"b", "3"}, {"(2 other values)", "3"}};
    QTest::newRow("least frequent first")
        << abcd << 1 << false << Frequencies{{"d", "1"}, {"(3 other values)", "10"}};
    // A single left-over value takes the place of the summary line, so the table can hold one
    // entry more than the maximum.
    QTest::newRow("single left-over is listed")
        << repeated({{"a", 5}, {"b", 3}, {"c", 2}}) << 2 << true
        << Frequencies{{"a", "5"}, {"b", "3"}, {"c", "2"}};
    // Equal counts fall back to the order of the texts, where the empty one comes first, shown
    // under its label.
    QTest::newRow("ties in text order, empty named")
        << repeated({{"b", 4}, {"", 4}, {"a", 4}}) << 5 << true
        << Frequencies{{"(empty)", "4"}, {"a", "4"}, {"b", "4"}};
    QTest::newRow("grouped counts")
        << repeated({{"x", 1500}}) << 1 << true << Frequencies{{"x", "1,500"}};
    QTest::newRow("no table") << abcd << 0 << true << Frequencies{};
}

void TestColumnStatistics::frequencies()
{
    QFETCH(QStringList, values);
    QFETCH(int, maximum);
    QFETCH(bool, mostFirst);
    QFETCH(Frequencies, expected);
    // Counts are written with the group separators of the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Dataset dataset = statisticsColumn(values);
    const ColumnStatistics stats = dataset.columnStatistics(
        ColumnIndex(0), dataset.allRows(), maximum, mostFirst, false, false, false, {}, 0);
    // The locale is put back before the checks because a failing QCOMPARE returns from the
    // function at once, which would leave the US locale to the slots that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(stats.frequencies, expected);
    QVERIFY(stats.examples.isEmpty());
}

void TestColumnStatistics::mostFrequentText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("unique");
    QTest::addColumn<int>("duplicated");
    QTest::newRow("all different") << QStringList{"a", "b", ""} << "N/A" << 3 << 3 << 0;
    QTest::newRow("only empties repeat") << QStringList{"", ""} << "N/A" << 0 << 0 << 0;
    // The empty value is then no longer counted.
    QTest::newRow("two at the top")
        << repeated({{"a", 2}, {"", 3}, {"b", 2}, {"c", 1}}) << "a,b X 2" << 3 << 1 << 2;
    // Three values are named at most and the others counted: 5 - 3 = 2 more.
    QTest::newRow("more than three") << repeated({{"a", 2}, {"b", 2}, {"c", 2}, {"d", 2}, {"e", 2}})
                                     << "a,b,c + 2 more X 2" << 5 << 0 << 5;
    // The 26 letters are cut to 15 plus the ellipsis, 16 characters in all.
    QTest::newRow("long value elided")
        << QStringList{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"}
        << QString("abcdefghijklmno…") + " X 2" << 1 << 0 << 1;
}

void TestColumnStatistics::mostFrequentText()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QFETCH(int, distinct);
    QFETCH(int, unique);
    QFETCH(int, duplicated);
    const ColumnStatistics stats = statistics(statisticsColumn(values));
    QCOMPARE(stats.mostFrequent, expected);
    QCOMPARE(stats.distinctValues, distinct);
    QCOMPARE(stats.uniqueValues, unique);
    QCOMPARE(stats.duplicatedValues, duplicated);
}

void TestColumnStatistics::dates()
{
    const Dataset dataset = statisticsColumn({"2020-01-04", "2020-01-01", "x", "2020-01-04"});
    ColumnStatistics stats = statistics(dataset);
    QCOMPARE(stats.dateFormat, QString("yyyy-MM-dd"));
    QCOMPARE(stats.dateValues, 3);
    QCOMPARE(stats.textValues, 1);
    QCOMPARE(stats.minDate, QDate(2020, 1, 1));
    QCOMPARE(stats.maxDate, QDate(2020, 1, 4));
    // Both ends count: January 1 to 4 is four days. Two of them occur, which leaves 4 - 2 = 2
    // missing.
    QCOMPARE(stats.rangeDate, 4);
    QCOMPARE(stats.distinctDates, 2);
    QCOMPARE(stats.missingDates, 2);
    QCOMPARE(stats.missingDateExamples, QStringList({"2020-01-02", "2020-01-03"}));
    QCOMPARE(stats.examples.value(ColumnStatistics::MaxDateMetric), rowIndexes({0, 3}));
    QCOMPARE(stats.examples.value(ColumnStatistics::MinDateMetric), rowIndexes({1}));

    // A sample leaves the missing days alone.
    stats = dataset.columnStatistics(ColumnIndex(0), rowIndexes({0, 1}), 0, true, true, true, false,
                                     {"yyyy-MM-dd"}, -1);
    QVERIFY(stats.sampled);
    QCOMPARE(stats.rangeDate, 4);
    QCOMPARE(stats.missingDates, 0);
    QVERIFY(stats.missingDateExamples.isEmpty());

    // Without dates, date-like texts are text.
    stats = statistics(dataset, 0, true, false);
    QCOMPARE(stats.dateValues, 0);
    QCOMPARE(stats.textValues, 4);
    QVERIFY(stats.dateFormat.isEmpty());
}

void TestColumnStatistics::examplesAndDuplicates()
{
    const Dataset dataset = statisticsColumn({"5", "b", "3", "3", "b", "1", "c"});
    ColumnStatistics stats = statistics(dataset, 0, false, false, {}, 1);
    // With a cap of 1 a later new minimum replaces the example.
    QCOMPARE(stats.examples.value(ColumnStatistics::MinNumericMetric), rowIndexes({5}));
    QCOMPARE(stats.examples.value(ColumnStatistics::NumericValuesMetric), rowIndexes({0}));
    QCOMPARE(stats.examples.value(ColumnStatistics::UniqueValuesMetric).size(), 1);

    stats = statistics(dataset, 0, false, false, {}, -1);
    QCOMPARE(stats.examples.value(ColumnStatistics::UniqueValuesMetric), rowIndexes({0, 5, 6}));
    // A new minimum clears the rows of the old one even without a cap, so rows 0 and 2 are gone.
    QCOMPARE(stats.examples.value(ColumnStatistics::MinNumericMetric), rowIndexes({5}));
    // The keys come sorted by text, though b appears in the column before 3.
    QCOMPARE(stats.duplicates.keys(), QStringList({"3", "b"}));
    QCOMPARE(stats.duplicates.value("b"), rowIndexes({1, 4}));
    QCOMPARE(stats.duplicatedValues, 2);
    QCOMPARE(stats.uniqueValues, 3);

    // Rows outside the dataset are skipped; rows are read in list order.
    stats = dataset.columnStatistics(ColumnIndex(0), rowIndexes({6, 99, -1, 2}), 0, true, false,
                                     false, false, {}, -1);
    QCOMPARE(stats.nonEmptyValues, 2);
    QCOMPARE(stats.examples.value(ColumnStatistics::NonEmptyValuesMetric), rowIndexes({6, 2}));
}

void TestColumnStatistics::numericStatistics()
{
    const ColumnStatistics stats =
        statistics(statisticsColumn({"2", "4", "4", "4", "5", "5", "7", "9", "x"}));
    QCOMPARE(stats.sum, 40.0);
    QVERIFY(stats.meanValid);
    QCOMPARE(stats.mean, 5.0);
    QVERIFY(stats.medianValid);
    // Eight values have no middle one, so the median is the mean of 4 and 5.
    QCOMPARE(stats.median, 4.5);
    QVERIFY(stats.modeValid);
    QCOMPARE(stats.modes, QList<double>({4}));
    QVERIFY(stats.stddevValid);
    // Squared distances from the mean of 5 add up to 32 (9 + 3 x 1 + 4 + 16), divided by n - 1 = 7
    // as for a sample.
    QCOMPARE(stats.variance, 32.0 / 7);
    QVERIFY(stats.quartilesValid);
    // Quartiles are the medians of the two halves: 2, 4, 4, 4 gives 4, and 5, 5, 7, 9 gives 6.
    QCOMPARE(stats.q1, 4.0);
    QCOMPARE(stats.q3, 6.0);
    QCOMPARE(stats.iqr, 2.0);
    QVERIFY(stats.skewValid);
    // Three times the mean less the median, over the standard deviation: 3 x (5 - 4.5).
    QCOMPARE(stats.skew, 3 * 0.5 / stats.stddev);

    const ColumnStatistics constant = statistics(statisticsColumn({"3", "3"}));
    // Equal values have a deviation of 0, which is valid, but the skew would divide by it.
    QVERIFY(constant.stddevValid);
    QVERIFY(!constant.skewValid);
    const ColumnStatistics single = statistics(statisticsColumn({"3"}));
    // One value leaves n - 1 = 0 to divide by, so there is no deviation and hence no skew.
    QVERIFY(!single.stddevValid);
    QVERIFY(!single.skewValid);
}

QTEST_GUILESS_MAIN(TestColumnStatistics)
#include "tst_columnstatistics.moc"
