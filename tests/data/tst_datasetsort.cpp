/*
 * Tests sorting a Dataset in place by one or more column keys, together with the ranks, report
 * text, progress and stop request that go with it, and the reading of two cells as dates or
 * numbers. A key is a column number counted from 1, and a negative key sorts descending. Several
 * tests carry the original row number in a spare column, which makes the order of ties visible.
 * The default locale and the value caches belong to the whole process, so each test starts in the
 * C locale and both are reset when it ends.
 */
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "data/valuereading.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{

// With neither rows nor header, value(0) yields an empty list and so zero columns, where first()
// would need a row to exist. The report and cache tests rely on building datasets that have a
// header and no rows.
Dataset makeSortDataset(const QList<QStringList> &rows, const QStringList &header = {})
{
    Dataset dataset;
    dataset.setColumnCount(header.isEmpty() ? rows.value(0).size() : header.size());
    for (const QStringList &row : rows)
        dataset.appendRow(row);
    if (!header.isEmpty())
        dataset.setHeader(header);
    return dataset;
}

Dataset columnToSort(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append(QStringList{value});
    return makeSortDataset(rows);
}

// Here c counts from 0 while sort keys count from 1, so the effect of key 2 is read with column 1.
QStringList column(const Dataset &dataset, int c)
{
    QStringList values;
    for (int r = 0; r < dataset.rowCount(); ++r)
        values.append(dataset.cell(RowIndex(r), ColumnIndex(c)));
    return values;
}

// Independent reading of a cell of a numeric key: 0 empty, 1 number, 2 other text.
int numericClass(const QString &text, double *value)
{
    // Blank text such as a single space falls into the same class as an empty cell. In that class
    // value is left unset, so callers may use it only when the result is 1.
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    *value = textToDouble(text, false, true, &ok);
    return ok ? 1 : 2;
}

// The order matters, as the first format that suits the column is used: 1/2/2020 fits the first
// two, and is read as 1 February because d/M/yyyy comes first.
const QStringList dateFormats{"d/M/yyyy", "M/d/yyyy", "yyyy-MM-dd"};

} // namespace

class TestDatasetSort : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void singleKey_data();
    void singleKey();
    void localeCollation_data();
    void localeCollation();
    void mixedKeys();
    void repeatedKeysSortOnce();
    void manyWideKeysMatchFewKeys();
    void adversarialNumericColumn_data();
    void adversarialNumericColumn();
    void ranks_data();
    void ranks();
    void ranksInInterleavedGroups_data();
    void ranksInInterleavedGroups();
    void report_data();
    void report();
    void rowlessDatasetKeepsCaches();
    void progressAndStop_data();
    void progressAndStop();
    void valueReading_data();
    void valueReading();
};

// Qt Test calls this before each test function and each of its data rows, so decimal signs and
// collation do not depend on the machine's own settings.
void TestDatasetSort::init()
{
    QLocale::setDefault(QLocale::c());
}

// The reset is here and not at the end of the test that changes the locale, because a failing
// QCOMPARE returns from the test at once and would skip it. Clearing the caches keeps values read
// in one test from serving the next.
void TestDatasetSort::cleanup()
{
    QLocale::setDefault(QLocale::c());
    Dataset::clearValueCaches();
}

void TestDatasetSort::singleKey_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("localeAware");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("numbers intelligent")
        << QStringList{"10", "9", ""} << 1 << true << true << false << QStringList{"", "9", "10"};
    // Read as text, 10 comes before 9 because the character 1 is lower than 9.
    QTest::newRow("numbers as text")
        << QStringList{"10", "9", ""} << 1 << false << true << false << QStringList{"", "10", "9"};
    // Descending turns the whole order round, so the empty cell goes from first to last.
    QTest::newRow("numbers descending") << QStringList{"10", "9", "100", ""} << -1 << true << true
                                        << false << QStringList{"100", "10", "9", ""};
    // Currency signs are ignored for the value, which gives 1.5, 3 and 12. The cell nan does not
    // count as a number and follows them as text.
    QTest::newRow("currency and nan") << QStringList{"$12", "nan", "3", "€1.5"} << 1 << true << true
                                      << false << QStringList{"€1.5", "3", "$12", "nan"};
    // Read day first these are 15 January 2019, 2 January 2020 and 1 February 2020. Read month
    // first, the last two would change places.
    QTest::newRow("dates by first format")
        << QStringList{"1/2/2020", "2/1/2020", "15/1/2019"} << 1 << true << true << false
        << QStringList{"15/1/2019", "2/1/2020", "1/2/2020"};
    QTest::newRow("iso dates descending")
        << QStringList{"2020-01-05", "", "2019-12-31", "2020-01-10"} << -1 << true << true << false
        << QStringList{"2020-01-10", "2020-01-05", "2019-12-31", ""};
    QTest::newRow("case sensitive") << QStringList{"b", "B", "a", "A"} << 1 << false << true
                                    << false << QStringList{"A", "B", "a", "b"};
    // Case-blind ties keep their original order (the sort is stable).
    QTest::newRow("case insensitive") << QStringList{"b", "B", "a", "A"} << 1 << false << false
                                      << false << QStringList{"a", "A", "b", "B"};
    QTest::newRow("C locale collator, case insensitive")
        << QStringList{"apple", "Banana", "Apple", "banana"} << 1 << false << false << true
        << QStringList{"apple", "Apple", "Banana", "banana"};
    // The blank cell stands before the empty one in the input and yet ends up after it, so the two
    // are not a tie: among empties the text itself still decides.
    QTest::newRow("blank cells with empties") << QStringList{"5", " ", "", "1"} << 1 << true << true
                                              << false << QStringList{"", " ", "1", "5"};
}

void TestDatasetSort::singleKey()
{
    QFETCH(QStringList, values);
    QFETCH(int, key);
    QFETCH(bool, intelligent);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, localeAware);
    QFETCH(QStringList, expected);

    Dataset dataset = columnToSort(values);
    // The three flags are passed in the reverse of their order in the data table, locale first and
    // intelligent last. All are plain bools, so a mix-up would compile without complaint.
    dataset.sort({key}, dateFormats, false, 0, 0, localeAware, caseSensitive, intelligent);
    QCOMPARE(column(dataset, 0), expected);
}

void TestDatasetSort::localeCollation_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected");
    // The collator puts accented letters with their base letter; without case, a and A tie
    // and keep their order.
    QTest::newRow("case insensitive") << false << QStringList{"A", "a", "äb", "b", "B", "z"};
    // The input has A before a, so the case-blind sort leaves them that way and only the
    // case-sensitive one has to swap them.
    QTest::newRow("case sensitive") << true << QStringList{"a", "A", "äb", "b", "B", "z"};
}

void TestDatasetSort::localeCollation()
{
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    // This must come before the sort, which is expected to collate by the default locale in force
    // when it is called; init has just set that to C.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Dataset dataset = columnToSort({"z", "b", "A", "äb", "a", "B"});
    dataset.sort({1}, {}, false, 0, 0, true, caseSensitive, false);
    QCOMPARE(column(dataset, 0), expected);
}

void TestDatasetSort::mixedKeys()
{
    // Column 1 ascending, then column 2 descending within equal values; the same column may
    // appear twice.
    Dataset dataset = makeSortDataset({{"x", "1"}, {"y", "2"}, {"x", "3"}, {"y", "1"}, {"x", "20"}},
                                      {"Name", "Value"});
    // Within x the values 20, 3, 1 are in descending order as numbers; as text 3 would come first.
    // The result therefore also shows that reading values by kind is the default. The third key
    // repeats the first and can no longer change anything.
    dataset.sort({1, -2, 1}, dateFormats);
    QCOMPARE(column(dataset, 0), QStringList({"x", "x", "x", "y", "y"}));
    QCOMPARE(column(dataset, 1), QStringList({"20", "3", "1", "2", "1"}));

    // Without case, apple and Apple are equal on the first key and the second decides.
    Dataset fruit = makeSortDataset({{"apple", "2"}, {"Apple", "1"}, {"banana", "0"}});
    fruit.sort({1, 2}, dateFormats, false, 0, 0, false, false, true);
    QCOMPARE(column(fruit, 0), QStringList({"Apple", "apple", "banana"}));
}

// Keys that name the same columns again and again (a document can hold tens of thousands)
// sort as their first keys of each column do, report every key, and stop at the first report.
void TestDatasetSort::repeatedKeysSortOnce()
{
    // The formula gives just four dates, the 1st, 8th, 15th and 22nd of January, and three groups.
    // Two hundred rows thus share twelve combinations, and the Id column shows whether the many
    // ties keep their order.
    QList<QStringList> rows;
    for (int r = 0; r < 200; ++r)
        rows.append({QStringLiteral("%1/1/2020").arg(1 + r * 7 % 28), QString::number(r % 3),
                     QString::number(r)});
    // The keys run -2, 1, 2, -1 and then start over. The first key for each column is -2 and 1,
    // which is what the plain sort below uses; later keys meet rows already equal in that column.
    QList<int> keys;
    for (int k = 0; k < 40000; ++k)
        keys << (k % 2 ? 1 : -2) * (k % 4 < 2 ? 1 : -1);
    Dataset repeated = makeSortDataset(rows, {"When", "Group", "Id"});
    Dataset distinct = repeated;
    QString report;
    QVERIFY(repeated.sort(keys, dateFormats, false, 0, 0, false, true, true, &report));
    QVERIFY(distinct.sort({-2, 1}, dateFormats));
    QCOMPARE(column(repeated, 2), column(distinct, 2));
    const QStringList lines = report.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), keys.size());
    QCOMPARE(lines.at(0), QStringLiteral("Column 'Group' sorted descending as Numeric"));
    QCOMPARE(lines.at(1), QStringLiteral("Column 'When' sorted ascending as Date (d/M/yyyy)"));
    QCOMPARE(lines.at(2), QStringLiteral("Column 'Group' sorted ascending as Numeric"));

    // The callback refuses to go on at its very first report. Exactly one call shows that the sort
    // did not keep asking for the remaining thousands of keys, and the rows must be as they were.
    Dataset stopped = makeSortDataset(rows);
    const Dataset before = stopped;
    int reports = 0;
    QVERIFY(!stopped.sort(keys, dateFormats, false, 0, 0, false, true, true, nullptr,
                          [&reports](double) {
                              ++reports;
                              return false;
                          }));
    QCOMPARE(reports, 1);
    QVERIFY(stopped == before);
}

void TestDatasetSort::manyWideKeysMatchFewKeys()
{
    // Keys of many distinct texts repeated until their positions no longer fit into one
    // 64-bit number: that sort takes another path and must give the same stable order.
    QRandomGenerator random(3);
    QList<QStringList> rows;
    for (int r = 0; r < 70000; ++r)
        rows.append({QStringLiteral("k%1").arg(random.bounded(1u << 20)),
                     QString::number(random.bounded(10u)), QString::number(r)});
    // The last six of the eight keys repeat the first two in the same direction, so both datasets
    // must end in the same order, ties included. Comparing the id column checks this row by row.
    Dataset wide = makeSortDataset(rows);
    Dataset narrow = makeSortDataset(rows);
    wide.sort({1, -2, 1, -2, 1, -2, 1, -2}, dateFormats);
    narrow.sort({1, -2}, dateFormats);
    QCOMPARE(column(wide, 2), column(narrow, 2));

    // A separate reference: row numbers are sorted by the same rule with the standard stable sort,
    // so an error common to the wide and narrow sorts would still show.
    std::vector<int> expected(size_t(rows.size()));
    std::iota(expected.begin(), expected.end(), 0);
    // The second column is compared with the sides turned round because its key is descending.
    // Equal rows must give false both ways, as stable_sort requires, and then stay in row order.
    std::stable_sort(expected.begin(), expected.end(), [&rows](int a, int b) {
        const int byText = rows.at(a).at(0).compare(rows.at(b).at(0));
        if (byText != 0)
            return byText < 0;
        return rows.at(a).at(1).toInt() > rows.at(b).at(1).toInt();
    });
    // Column 2 holds each row's original number as text, so the sorted indices can be compared
    // with it directly.
    QStringList expectedIds;
    for (int r : expected)
        expectedIds.append(QString::number(r));
    QCOMPARE(column(narrow, 2), expectedIds);
}

void TestDatasetSort::adversarialNumericColumn_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("ascending") << 1;
    QTest::newRow("descending") << -1;
}

void TestDatasetSort::adversarialNumericColumn()
{
    QFETCH(int, key);
    // The first 100 rows make the column numeric; below them numbers, dates, texts that
    // start with digits, blanks and "nan" follow in random order. Read pair by pair these
    // are no consistent order ("9" < "10" < "1a" < "9"), which must not break the sort.
    QList<QStringList> rows;
    // Since 101 is prime, the products give a hundred different numbers in scrambled order: 0, 37,
    // 74, 10 and so on. The second column keeps the original row number for the checks on ties.
    for (int r = 0; r < 100; ++r)
        rows.append({QString::number((r * 37) % 101), QString::number(r)});
    const QStringList pool{"9",   "10",   "1a",  "",   " ",  "nan", "2020-01-01",
                           "abc", "-3.5", "1e3", "10", "x9", "0",   "$7"};
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int r = 100; r < 1200; ++r)
        rows.append({pool.at(random.bounded(pool.size())), QString::number(r)});

    Dataset dataset = makeSortDataset(rows);
    QString report;
    dataset.sort({key}, dateFormats, false, 0, 0, false, true, true, &report);
    // This secures the premise of the checks below, which apply the rules for a numeric column;
    // had the column been taken for text, they would test the wrong order.
    QVERIFY(report.endsWith("as Numeric"));

    // Complete: every original row is there once.
    QCOMPARE(dataset.rowCount(), rows.size());
    // A row written over another would leave the row count right but repeat an id and make the set
    // smaller, so both checks are needed.
    QSet<QString> ids;
    for (int r = 0; r < dataset.rowCount(); ++r)
        ids.insert(dataset.cell(RowIndex(r), ColumnIndex(1)));
    QCOMPARE(ids.size(), rows.size());

    // Sorted: empty < numbers by value < other texts by text (reversed when descending),
    // equal keys in original row order.
    const bool descending = key < 0;
    // Looking at neighbours is enough because class, then value or text, forms one consistent
    // order: if no neighbouring pair is out of place, no distant pair is either.
    for (int r = 1; r < dataset.rowCount(); ++r) {
        const QString a = dataset.cell(RowIndex(r - 1), ColumnIndex(0));
        const QString b = dataset.cell(RowIndex(r), ColumnIndex(0));
        double va = 0;
        double vb = 0;
        const int ca = numericClass(a, &va);
        const int cb = numericClass(b, &vb);
        // The class settles the order first, so 1a, being text, comes after every number whatever
        // its digits. Only within a class do the values or texts count, and $7 ties with 7 because
        // their values are equal.
        int order = ca != cb ? (ca < cb ? -1 : 1) : 0;
        if (order == 0 && ca == 1)
            order = va < vb ? -1 : (vb < va ? 1 : 0);
        else if (order == 0)
            order = a.compare(b);
        // Turning the sign round also reverses the classes, so a descending sort must show texts
        // first, then numbers from high to low, and empties last.
        if (descending)
            order = -order;
        QVERIFY2(order <= 0, qPrintable(QString("'%1' before '%2' at row %3").arg(a, b).arg(r)));
        // Ids must rise among ties in both directions. Reversing a finished ascending sort would
        // give the right keys but fail here.
        if (order == 0) {
            const int ida = dataset.cell(RowIndex(r - 1), ColumnIndex(1)).toInt();
            const int idb = dataset.cell(RowIndex(r), ColumnIndex(1)).toInt();
            QVERIFY2(ida < idb, "ties keep their original order");
        }
    }

    // Deterministic: the same input sorts the same way again.
    Dataset again = makeSortDataset(rows);
    again.sort({key}, dateFormats, false, 0, 0, false, true, true);
    QCOMPARE(column(again, 1), column(dataset, 1));
}

void TestDatasetSort::ranks_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("rankType");
    QTest::addColumn<QStringList>("expected");
    // Sorted, these are 5, 7, 7, 9, and the expected ranks follow that order. The two sevens hold
    // places 2 and 3: minimum gives both 2, maximum 3 and average 2.5. Dense leaves no gap, so 9
    // gets 3 and not 4. Cumulative divides the highest place by the row count, 3 / 4 = 0.75.
    const QStringList values{"9", "7", "5", "7"};
    QTest::newRow("minimum") << values << int(RankMinimum) << QStringList{"1", "2", "2", "4"};
    QTest::newRow("average") << values << int(RankAverage) << QStringList{"1", "2.5", "2.5", "4"};
    QTest::newRow("maximum") << values << int(RankMaximum) << QStringList{"1", "3", "3", "4"};
    QTest::newRow("dense") << values << int(RankDense) << QStringList{"1", "2", "2", "3"};
    QTest::newRow("cumulative") << values << int(RankCumulative)
                                << QStringList{"0.25", "0.75", "0.75", "1"};
    QTest::newRow("unknown type is minimum") << values << 9 << QStringList{"1", "2", "2", "4"};
    // Equal numbers tie although their texts differ.
    QTest::newRow("equal values tie")
        << QStringList{"1.0", "1", "2"} << int(RankMinimum) << QStringList{"1", "1", "3"};
    // Fractions are written with 15 significant digits, and the last one is rounded: two thirds
    // ends in 7.
    QTest::newRow("cumulative thirds")
        << QStringList{"1", "2", "3"} << int(RankCumulative)
        << QStringList{"0.333333333333333", "0.666666666666667", "1"};
}

void TestDatasetSort::ranks()
{
    QFETCH(QStringList, values);
    QFETCH(int, rankType);
    QFETCH(QStringList, expected);
    // The rank goes into the last column, overwriting what is there, so each row gets an empty
    // cell to receive it.
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append({value, QString()});
    Dataset dataset = makeSortDataset(rows);
    dataset.sort({1}, dateFormats, true, rankType, 0, false, true, true);
    QCOMPARE(column(dataset, 1), expected);
}

void TestDatasetSort::ranksInInterleavedGroups_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("expected");
    // Sorting without case interleaves the groups: each row must be compared with the
    // previous row of its own group, not with the row of group B that lies between them.
    QTest::newRow("tie across another group")
        << QList<QStringList>{{"A", "x"}, {"B", "X"}, {"A", "x"}} << QStringList{"1", "1", "1"};
    // For the case-blind sort x and X are equal and the rows stay in place, but the rank compares
    // the two A cells with case, so the second one gets 2.
    QTest::newRow("no tie across another group")
        << QList<QStringList>{{"A", "x"}, {"B", "X"}, {"A", "X"}} << QStringList{"1", "1", "2"};
    // Sorted by value the rows are B1, A1, B2, A2, A3. Each group counts on its own, B as 1, 2 and
    // A as 1, 2, 3, which interleaves to 1, 1, 2, 2, 3.
    QTest::newRow("each group starts at 1")
        << QList<QStringList>{{"A", "3"}, {"B", "1"}, {"A", "1"}, {"B", "2"}, {"A", "2"}}
        << QStringList{"1", "1", "2", "2", "3"};
}

void TestDatasetSort::ranksInInterleavedGroups()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, expected);
    QList<QStringList> withRank;
    // The loop takes each row by value because appending the rank cell changes it, and the fetched
    // rows should stay as they are.
    for (QStringList row : rows)
        withRank.append(row << QString());
    Dataset dataset = makeSortDataset(withRank);
    // The 1 after the rank type makes the first column the group, while the only sort key is
    // column 2. Groups therefore are not brought together by the sort.
    dataset.sort({2}, dateFormats, true, RankMinimum, 1, false, false, true);
    QCOMPARE(column(dataset, 2), expected);
}

void TestDatasetSort::report_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QString>("expected");
    const QList<QStringList> rows{{"1/2/2020", "10", "x"}, {"2/1/2020", "9", "y"}};
    // A column with an empty name is reported by its number, and a date column adds the format it
    // was read with.
    QTest::newRow("kinds") << rows << QStringList{"When", "", "Name"} << QList<int>{1, -2, 3}
                           << true
                           << "Column 'When' sorted ascending as Date (d/M/yyyy)\n"
                              "Column '2' sorted descending as Numeric\n"
                              "Column 'Name' sorted ascending as Text";
    // The cells 10 and 9 are numbers, but with intelligent reading off the report has to call the
    // column Text.
    QTest::newRow("not intelligent") << rows << QStringList{} << QList<int>{-2} << false
                                     << "Column '2' sorted descending as Text";
    QTest::newRow("same column twice") << rows << QStringList{} << QList<int>{3, 3} << true
                                       << "Column '3' sorted ascending as Text\n"
                                          "Column '3' sorted ascending as Text";
    // Without rows there is nothing to tell the kind from, so the column counts as Text and is
    // still reported.
    QTest::newRow("no rows") << QList<QStringList>{} << QStringList{"A", "B"} << QList<int>{2}
                             << true << "Column 'B' sorted ascending as Text";
    // Only key 1 names an existing column. The other three must neither stop the sort nor leave a
    // line in the report.
    QTest::newRow("keys outside the columns are ignored")
        << rows << QStringList{} << QList<int>{0, 7, -9, 1} << true
        << "Column '1' sorted ascending as Date (d/M/yyyy)";
}

void TestDatasetSort::report()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, header);
    QFETCH(QList<int>, keys);
    QFETCH(bool, intelligent);
    QFETCH(QString, expected);
    Dataset dataset = makeSortDataset(rows, header);
    QString text;
    dataset.sort(keys, dateFormats, false, 0, 0, false, true, intelligent, &text);
    QCOMPARE(text, expected);
}

void TestDatasetSort::rowlessDatasetKeepsCaches()
{
    bool bothDates = false;
    bool bothNumbers = false;
    QDate dateA;
    QDate dateB;
    double a = 0;
    double b = 0;
    // Reading one pair first puts something into the caches; otherwise the check that they are not
    // empty would prove nothing about the rowless sort.
    readAsDatesOrNumbersCached("1", "2", {}, {}, bothDates, dateA, dateB, true, bothNumbers, a, b);
    QVERIFY(bothNumbers);

    Dataset empty = makeSortDataset({}, {"A"});
    const Dataset before = empty;
    // Sorting without rows has to leave the caches alone and the dataset as it was, even though a
    // rank is asked for.
    empty.sort({1}, dateFormats, true, 0, 0, false, true, true);
    QVERIFY(empty == before);
    QVERIFY(!valueReadingCachesEmpty());

    // A sort that does have rows ends with the caches empty, which also drops the pair read at the
    // start.
    Dataset dataset = columnToSort({"2", "1"});
    dataset.sort({1}, dateFormats);
    QVERIFY(valueReadingCachesEmpty());
}

void TestDatasetSort::valueReading_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("bothDates");
    QTest::addColumn<bool>("bothNumbers");
    QTest::newRow("dates") << "02.01.2024"
                           << "01.02.2024"
                           << "dd.MM.yyyy" << true << false;
    // Without a format the text cannot be a date, and with two dots in it it is no number either,
    // so both flags are false.
    QTest::newRow("dates need a format") << "02.01.2024"
                                         << "01.02.2024"
                                         << "" << false << false;
    // Each flag speaks for the pair: one cell is a number and the other a date, so neither flag
    // may be set.
    QTest::newRow("one date, numbers") << "5"
                                       << "02.01.2024"
                                       << "dd.MM.yyyy" << false << false;
    QTest::newRow("numbers with currency") << "$5"
                                           << " 7.5 "
                                           << "" << false << true;
    QTest::newRow("number and text") << "5"
                                     << "x"
                                     << "" << false << false;
    QTest::newRow("empty is no number") << ""
                                        << "5"
                                        << "" << false << false;
    QTest::newRow("nan is no number") << "nan"
                                      << "5"
                                      << "" << false << false;
}

void TestDatasetSort::valueReading()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, format);
    QFETCH(bool, bothDates);
    QFETCH(bool, bothNumbers);
    // The cached form must give what the plain form gives, also when read a second time
    // (from the caches, failures included).
    for (int pass = 0; pass < 3; ++pass) {
        // The flags start as the opposite of what is expected, so a function that forgot to write
        // them would fail.
        bool dates = !bothDates;
        bool numbers = !bothNumbers;
        QDate dateA;
        QDate dateB;
        double numberA = 0;
        double numberB = 0;
        // Pass 0 uses the plain form, pass 1 fills the caches and pass 2 is answered from them.
        if (pass == 0)
            readAsDatesOrNumbers(a, b, format, format, dates, dateA, dateB, numbers, numberA,
                                 numberB);
        else
            readAsDatesOrNumbersCached(a, b, format, format, dates, dateA, dateB, true, numbers,
                                       numberA, numberB);
        QCOMPARE(dates, bothDates);
        QCOMPARE(numbers, bothNumbers);
        // The dates and numbers are compared only when their flag is set; otherwise their content
        // has no meaning.
        if (bothDates)
            QCOMPARE(dateA, textToDate(a, format));
        if (bothNumbers)
            QCOMPARE(numberB, textToDouble(b, false, true));
    }
    // The false ahead of numbers switches number reading off, so even the pair $5 and 7.5 must
    // give false. The variable starts as true to prove that the call resets it.
    bool dates = false;
    bool numbers = true;
    QDate dateA;
    QDate dateB;
    double numberA = 0;
    double numberB = 0;
    readAsDatesOrNumbersCached(a, b, format, format, dates, dateA, dateB, false, numbers, numberA,
                               numberB);
    QVERIFY(!numbers);
}

void TestDatasetSort::progressAndStop_data()
{
    QTest::addColumn<QString>("mode");  // text, number, folded
    QTest::addColumn<double>("stopAt"); // the first report at or past it asks to stop; -1 never
    QTest::addColumn<bool>("addRank");  // into a third, empty column
    QTest::newRow("text, runs through") << "text" << -1.0 << false;
    QTest::newRow("number, runs through") << "number" << -1.0 << false;
    // No fraction is below 0, so the very first report already asks to stop.
    QTest::newRow("text, stop at the start") << "text" << 0.0 << false;
    // The stop points 0.3, 0.6 and 0.98 are tied to how the sort divides 0..1 among its phases. If
    // that division changes, a row may stop in a different phase from the one in its name.
    QTest::newRow("text, stop while ranking a key") << "text" << 0.3 << false;
    QTest::newRow("case-blind, stop while ranking a key") << "folded" << 0.3 << false;
    QTest::newRow("number, stop in the row sort") << "number" << 0.6 << false;
    QTest::newRow("number, adding a rank, runs through") << "number" << -1.0 << true;
    QTest::newRow("number, stop while adding a rank") << "number" << 0.98 << true;
}

// A long sort reports its progress from inside its loops and comparisons, in order and
// within 0..1, and a stop asked for there ends it at once with the rows untouched.
void TestDatasetSort::progressAndStop()
{
    QFETCH(QString, mode);
    QFETCH(double, stopAt);
    QFETCH(bool, addRank);
    QRandomGenerator random(7);
    QList<QStringList> rows;
    const int n = 60000;
    for (int r = 0; r < n; ++r) {
        // Drawing 60000 values from a million leaves some repeated, so the second key has work to
        // do.
        const quint32 v = random.bounded(1000000u);
        rows.append(
            {mode == QLatin1String("number") ? QString::number(v) : QStringLiteral("k%1").arg(v),
             QString::number(r)});
        if (addRank)
            rows.last().append(QString());
    }
    Dataset data = makeSortDataset(rows);
    const Dataset before = data;
    QList<double> fractions;
    // The fraction is stored before the answer is given, so the report that asks to stop is in the
    // list as well. Returning true means carry on, and a negative stopAt never stops.
    const ProgressCallback progress = [&](double fraction) {
        fractions << fraction;
        return stopAt < 0 || fraction < stopAt;
    };
    // The mode folded uses the same texts as text and only turns case sensitivity off.
    const bool finished = data.sort({1, -2}, {}, addRank, 0, 0, false,
                                    mode != QLatin1String("folded"), true, nullptr, progress);
    QCOMPARE(finished, stopAt < 0);
    QVERIFY(!fractions.isEmpty());
    for (int i = 0; i < fractions.size(); ++i) {
        QVERIFY(fractions.at(i) >= 0.0 && fractions.at(i) <= 1.0);
        if (i > 0)
            QVERIFY2(fractions.at(i) >= fractions.at(i - 1), qPrintable(QString::number(i)));
    }
    if (stopAt < 0) {
        // Reports come every few thousand steps, not once per phase.
        QVERIFY(fractions.size() > 20);
        QVERIFY(fractions.last() >= 0.95);
        QVERIFY(!(data == before));
        // Plain string comparison matches only the case-sensitive text sort. Number cells would
        // fail it, as 10 comes before 9 when compared as text.
        if (mode == QLatin1String("text")) {
            const QStringList keys = column(data, 0);
            QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        }
        if (addRank) {
            // The second key is distinct in every row: no ties, ranks 1..n in order.
            const QStringList ranks = column(data, 2);
            for (int p = 0; p < n; ++p)
                QCOMPARE(ranks.at(p), QString::number(p + 1));
        }
    } else {
        // The report that asked to stop was the last one.
        QVERIFY(fractions.last() >= stopAt);
        for (int i = 0; i + 1 < fractions.size(); ++i)
            QVERIFY(fractions.at(i) < stopAt);
        // This also covers the stop at 0.98 while ranks are being added, so neither the row order
        // nor the rank column may change before the last point at which a stop can still come.
        QVERIFY(data == before);
    }
}

QTEST_GUILESS_MAIN(TestDatasetSort)
#include "tst_datasetsort.moc"
