/*
 * Checks operations on lists held as delimited text in a cell, at two levels. The operations table
 * splits a cell itself and calls listOperationResult, without any transform. The execute table and
 * the last slot run TransformList, which appends a result column, and they check rows, header
 * names, summary, warnings and the failure flag.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/format/transformlist.h"

#include <QLocale>
#include <QtTest>

class TstTransformList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void operationOrderAndKeys();
    void operations_data();
    void operations();
    void execute_data();
    void execute();
    void manualNameAndNoHeader();
};

// Pins the default locale, so that the settings of the machine cannot affect expected texts such
// as "2.5".
void TstTransformList::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformList::operationOrderAndKeys()
{
    QStringList keys;
    for (int op : listOperations())
        keys << listOperationKey(op);
    // Positions 5 to 8 of the list. Median comes before Maximum and Minimum, so the order is not
    // alphabetical and a sorted list would fail.
    QCOMPARE(keys.mid(5, 4), (QStringList{"Last", "Median", "Maximum", "Minimum"}));
    // Adding or removing an operation means changing this number.
    QCOMPARE(keys.size(), 22);
    QCOMPARE(listOperationFromKey("Median"), int(ListMedian));
    // Keys are case-sensitive, and one that is not recognised falls back to ListCount without an
    // error.
    QCOMPARE(listOperationFromKey("median"), int(ListCount));
    QVERIFY(listOperationGivesList(ListTidy));
    QVERIFY(!listOperationGivesList(ListSum));
}

void TstTransformList::operations_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("expected");

    // Splits into four items: b, a, an empty one and b. The duplicate and the empty item make it
    // plain how each operation treats them.
    const QString bab = QStringLiteral("b,a,,b");
    QTest::newRow("Count") << "Count" << bab << ","
                           << "4";
    // The empty item counts as a value of its own, beside a and b.
    QTest::newRow("CountDistinct") << "CountDistinct" << bab << ","
                                   << "3";
    // The first of each value stays in its place; the trailing comma shows the empty item, now
    // last.
    QTest::newRow("Dedupe") << "Dedupe" << bab << ","
                            << "b,a,";
    QTest::newRow("RemoveEmpty") << "RemoveEmpty" << bab << ","
                                 << "b,a,b";
    // The empty item sorts first, hence the leading comma. Descending order puts it last.
    QTest::newRow("SortAscending") << "SortAscending" << bab << ","
                                   << ",a,b,b";
    QTest::newRow("SortDescending") << "SortDescending" << bab << ","
                                    << "b,b,a,";
    // Drops empty items and duplicates and sorts the rest.
    QTest::newRow("Tidy") << "Tidy" << bab << ","
                          << "a,b";
    QTest::newRow("First") << "First" << bab << ","
                           << "b";
    QTest::newRow("Last") << "Last" << bab << ","
                          << "b";
    // Positions count from 1, so the second and fourth items, a and b, go, and b and the empty
    // item stay.
    QTest::newRow("RemoveEven") << "RemoveEven" << bab << ","
                                << "b,";
    QTest::newRow("RemoveOdd") << "RemoveOdd" << bab << ","
                               << "a,b";
    QTest::newRow("ReverseOrder") << "ReverseOrder" << bab << ","
                                  << "b,,a,b";
    QTest::newRow("RemoveFirst") << "RemoveFirst" << bab << ","
                                 << "a,,b";
    QTest::newRow("RemoveLast") << "RemoveLast" << bab << ","
                                << "b,a,";
    // Splitting empty text while keeping empty parts gives one empty item, not an empty list.
    QTest::newRow("empty cell Count") << "Count"
                                      << ""
                                      << ","
                                      << "1";
    QTest::newRow("empty cell Sum") << "Sum"
                                    << ""
                                    << ","
                                    << "0";
    // Without any number there is nothing to divide by, so the result is a text, whereas Sum gives
    // 0.
    QTest::newRow("empty cell Average") << "Average"
                                        << ""
                                        << ","
                                        << "N/A";
    // The items are "1", " 2.5" and " x": the leading space does no harm, and the item that is not
    // a number is left out.
    QTest::newRow("Sum") << "Sum"
                         << "1; 2.5; x"
                         << ";"
                         << "3.5";
    // Divides by the two numbers, not by the three items: 3.5 / 2 = 1.75.
    QTest::newRow("Average") << "Average"
                             << "1; 2.5; x"
                             << ";"
                             << "1.75";
    QTest::newRow("Maximum") << "Maximum"
                             << "1; 2.5; x"
                             << ";"
                             << "2.5";
    QTest::newRow("Minimum") << "Minimum"
                             << "1; 2.5; x"
                             << ";"
                             << "1";
    // The "x" is skipped rather than taken as 0, which would make the product 0.
    QTest::newRow("Product") << "Product"
                             << "1; 2.5; x"
                             << ";"
                             << "2.5";
    // With an even count of numbers the median is the mean of the middle two: (1 + 2.5) / 2.
    QTest::newRow("Median") << "Median"
                            << "1; 2.5; x"
                            << ";"
                            << "1.75";
    // Items compare as text by code unit: digits, then capitals, then small letters. "10" comes
    // before "9" because its first character is smaller.
    QTest::newRow("code unit order") << "SortAscending"
                                     << "b,B,a,10,9"
                                     << ","
                                     << "10,9,B,a,b";
    // Reverses the characters inside each item; the order of the items stays.
    QTest::newRow("ReverseItems") << "ReverseItems"
                                  << "abc,de"
                                  << ","
                                  << "cba,ed";
    QTest::newRow("Trim keeps empty") << "Trim"
                                      << " a , ,b"
                                      << ","
                                      << "a,,b";
    // The delimiter matches as a whole, so the single colon in "b:c" does not split.
    QTest::newRow("text delimiter of several characters") << "Count"
                                                          << "a::b:c"
                                                          << "::"
                                                          << "2";
}

void TstTransformList::operations()
{
    QFETCH(QString, key);
    QFETCH(QString, cell);
    QFETCH(QString, delimiter);
    QFETCH(QString, expected);
    // The same delimiter splits the cell and joins a list result. A misspelled key in the table
    // would run Count instead of reporting an error.
    QCOMPARE(listOperationResult(listOperationFromKey(key),
                                 cell.split(delimiter, Qt::KeepEmptyParts), delimiter),
             expected);
}

void TstTransformList::execute_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("warnings");

    // In these row texts the bar separates the cells: the input cell comes first, then the new
    // one. The empty cell again counts as one item.
    QTest::newRow("text delimiter")
        << "Text delimiter"
        << " "
        << "Count" << false << QStringList{"a b c|3", "|1"} << "1 col added" << QStringList{};
    // The text has no comma, so the pattern splits nothing and the single item comes back as it
    // was.
    QTest::newRow("regex output delimiter")
        << "Regex delimiter"
        << "\\s*,\\s*"
        << "SortDescending" << false << QStringList{"a b c|a b c", "|"} << "1 col added"
        << QStringList{};
    // Without a delimiter no column is added, and this is not a failure.
    QTest::newRow("no delimiter") << "Text delimiter"
                                  << ""
                                  << "Count" << false << QStringList{"a b c", ""} << "No changes"
                                  << QStringList{};
    // On failure the rows come back without a new column, and the summary is empty.
    QTest::newRow("invalid regex")
        << "Regex delimiter"
        << "a("
        << "Count" << true << QStringList{"a b c", ""} << ""
        << QStringList{"'a(' is not a valid regular expression: missing closing parenthesis at "
                       "position 2"};
}

void TstTransformList::execute()
{
    QFETCH(QString, type);
    QFETCH(QString, delimiter);
    QFETCH(QString, operation);
    QFETCH(bool, failed);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    QFETCH(QStringList, warnings);
    StubItem input(makeDataset({{"a b c"}, {""}}, {"tags"}));
    TransformList transform;
    transform.createParameters({&input}, false);
    transform.parameter("Delimiter_Type")->setValue(type);
    transform.parameter("Delimiter")->setValue(delimiter);
    transform.parameter("Operation")->setValue(operation);
    // rowTexts uses the same character between cells. The results stay clear because no list
    // result in the table has more than one item.
    transform.parameter("Output_Delimiter")->setValue(QStringLiteral("|"));
    // Starts as the opposite of the expected value, so the comparison passes only if execute sets
    // it.
    bool didFail = !failed;
    const Dataset result = transform.execute({&input}, didFail);
    QCOMPARE(didFail, failed);
    QCOMPARE(rowTexts(result), rows);
    QCOMPARE(transform.summary(), summary);
    QCOMPARE(transform.warnings(), warnings);
}

void TstTransformList::manualNameAndNoHeader()
{
    // No header names are given, so the columns go by their positions, "1" and "2".
    Dataset data = makeDataset({{"x", "1,2"}});
    StubItem input(data);
    TransformList transform;
    transform.createParameters({&input}, false);
    transform.parameter("Column")->setValue(input.ref(1).toVariant());
    transform.parameter("Delimiter")->setValue(QStringLiteral(","));
    transform.parameter("Operation")->setValue(QStringLiteral("Sum"));
    bool failed = true;
    Dataset result = transform.execute({&input}, failed);
    // The automatic name joins the operation and the name of its source column.
    QCOMPARE(result.headerNames(), (QStringList{"1", "2", "Sum(2)"}));
    QCOMPARE(rowTexts(result), QStringList{"x|1,2|3"});

    transform.parameter("Auto_New_Name")->setValue(false);
    transform.parameter("New_Name")->setValue(QStringLiteral("Total"));
    // The same transform object runs again on the same input, now with the name set by hand.
    result = transform.execute({&input}, failed);
    QCOMPARE(result.headerNames().last(), QStringLiteral("Total"));
}

QTEST_GUILESS_MAIN(TstTransformList)
#include "tst_transformlist.moc"
