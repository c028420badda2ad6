/*
 * Checks the table of file formats, the lists offered for input and output, the defaults chosen
 * from a file's suffix, and the guess made from a file's content. Formats are ints, so codes
 * outside the table are tried as well. The guess is tested with generated prose whose length,
 * space runs and commas are set exactly, because small changes in these decide between plain,
 * fixed-width and delimited text.
 */
#include "data/enumerationsio.h"
#include "data/fileformat.h"

#include <QtTest>

class TestFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void valueLists();
    void defaultMaps();
    void defaultsForPath_data();
    void defaultsForPath();
    void sniff_data();
    void sniff();
};

void TestFileFormat::table()
{
    QCOMPARE(fileFormatName(FormatDelimited), QString("Delimited text"));
    QCOMPARE(fileFormatExtension(FormatFixedWidth), QString("txt"));
    QCOMPARE(fileFormatExtension(FormatPlainText), QString("log"));
    QCOMPARE(fileFormatDescription(FormatVCard), QString("Virtual Contact File"));
    // A code outside the table must give empty texts and false flags instead of reading past
    // either end.
    for (int bad : {-1, 11, 1000}) {
        QVERIFY(fileFormatName(bad).isEmpty());
        QVERIFY(fileFormatExtension(bad).isEmpty());
        QVERIFY(fileFormatDescription(bad).isEmpty());
        QVERIFY(!fileFormatHasHeader(bad));
        QVERIFY(!isExcelFormat(bad));
    }
    QList<int> withHeader;
    QList<int> withComment;
    // NoFileFormat serves as the upper bound, so real formats have to be numbered from 0 without
    // gaps and stay below it.
    for (int f = 0; f < NoFileFormat; ++f) {
        if (fileFormatHasHeader(f))
            withHeader << f;
        if (fileFormatHasComment(f))
            withComment << f;
    }
    QCOMPARE(withHeader, QList<int>({0, 1, 2, 3, 8, 9, 10}));
    QCOMPARE(withComment, QList<int>({5, 7, 8, 9}));
    QVERIFY(isExcelFormat(1) && isExcelFormat(2) && !isExcelFormat(0));
}

void TestFileFormat::valueLists()
{
    QCOMPARE(inputFileFormatValues(false), QList<int>({0, 1, 2, 3, 4, 10, 5, 6}));
    // The flag drops 1 and 2, the Excel formats, and leaves the order of the rest as it was.
    QCOMPARE(inputFileFormatValues(true), QList<int>({0, 3, 4, 10, 5, 6}));
    QCOMPARE(outputFileFormatValues(), QList<int>({0, 1, 2, 8, 4, 10, 9, 5, 6, 7}));
}

void TestFileFormat::defaultMaps()
{
    const QMap<QString, int> in = defaultInputExtensions();
    // QMap keeps its keys sorted, so the expected list is alphabetical whatever the order of
    // insertion.
    QCOMPARE(in.keys(), QStringList({"csv", "geojson", "json", "log", "opml", "tsv", "txt", "vcf",
                                     "xls", "xlsx", "xml"}));
    QCOMPARE(in.value("txt"), int(FormatFixedWidth));
    QCOMPARE(in.value("geojson"), int(FormatJson));
    QCOMPARE(in.value("opml"), int(FormatXml));

    const QMap<QString, int> out = defaultOutputExtensions();
    QCOMPARE(out.keys(), QStringList({"csv", "html", "json", "log", "md", "tsv", "txt", "vcf",
                                      "xls", "xlsx", "xml", "yaml"}));
    // The same suffix can mean different formats: txt is fixed width on input but plain text on
    // output.
    QCOMPARE(out.value("txt"), int(FormatPlainText));
    QCOMPARE(out.value("tsv"), int(FormatDelimited));
}

void TestFileFormat::defaultsForPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("quoting");
    // Case is ignored in the suffix. Files ending in tsv, txt or tab get a tab and no quoting; csv
    // and a missing suffix get a comma with quoting as needed.
    QTest::newRow("tsv upper case")
        << "/out/data.TSV" << int(DelimiterTab) << int(OutputQuotingNever);
    QTest::newRow("txt") << "/out/data.txt" << int(DelimiterTab) << int(OutputQuotingNever);
    QTest::newRow("tab") << "data.tab" << int(DelimiterTab) << int(OutputQuotingNever);
    QTest::newRow("csv") << "data.csv" << int(DelimiterComma) << int(OutputQuotingAsNeeded);
    QTest::newRow("no suffix") << "/t/data" << int(DelimiterComma) << int(OutputQuotingAsNeeded);
}

void TestFileFormat::defaultsForPath()
{
    QFETCH(QString, path);
    QFETCH(int, delimiter);
    QFETCH(int, quoting);
    QCOMPARE(defaultDelimiterForPath(path), delimiter);
    QCOMPARE(defaultOutputQuotingForPath(path), quoting);
}

// Prose of `length` characters: words of four letters and single spaces, no delimiters.
static QString prose(int length)
{
    QString s;
    while (s.size() < length)
        s += QStringLiteral("word ");
    return s.left(length);
}

// Prose of 2000 characters with `commas` commas inside its middle 1000 characters.
static QString proseWithCommas(int commas)
{
    QString s = prose(2000);
    // Each index is a multiple of 5, so a comma replaces the first letter of a word and no space
    // run arises. With 25 commas the last is at 600 + 24 * 30 = 1320; more than 30 would leave the
    // middle part.
    for (int i = 0; i < commas; ++i)
        s[600 + i * 30] = QLatin1Char(',');
    return s;
}

void TestFileFormat::sniff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("white space only") << " \n\t " << int(FormatDelimited);
    QTest::newRow("json object, trimmed") << "  {\"a\": 1}\n" << int(FormatJson);
    QTest::newRow("json array") << "[1,2]" << int(FormatJson);
    // The first and last character must form a matching pair, so this isn't taken for JSON.
    QTest::newRow("mismatched brackets") << "[1,2}" << int(FormatDelimited);
    QTest::newRow("short xml") << "<>" << int(FormatXml);
    QTest::newRow("vcard") << "BEGIN:VCARD\nFN:A\nEND:VCARD\n" << int(FormatVCard);
    QTest::newRow("vcard lower case") << "begin:vcard\nfn:a\nend:vcard" << int(FormatDelimited);
    QTest::newRow("short prose is delimited") << prose(100) << int(FormatDelimited);
    QTest::newRow("101 characters are counted") << prose(101) << int(FormatPlainText);
    // 98 characters and 3 spaces make 101, just enough to be counted. Trimming before measuring
    // would leave 98 and give delimited, as for the 100 characters above.
    QTest::newRow("trailing white space counts")
        << prose(98) + QStringLiteral("   ") << int(FormatPlainText);

    QString fixed = prose(150);
    // Replacing the word at 20 to 23 joins its neighbouring spaces into one run of six, 19 to 24.
    // A single run isn't enough for fixed width, as the previous row shows.
    fixed.replace(20, 4, QStringLiteral("    "));
    fixed.replace(60, 4, QStringLiteral("    "));
    QTest::newRow("two space runs") << fixed << int(FormatFixedWidth);

    QString endRun = prose(120);
    endRun.replace(20, 4, QStringLiteral("    "));
    // This run reaches the last character, so it must be counted although no letter follows to end
    // it.
    endRun.replace(117, 3, QStringLiteral("   "));
    QTest::newRow("run at the end counts") << endRun << int(FormatFixedWidth);

    QTest::newRow("10 commas in 1000") << proseWithCommas(10) << int(FormatPlainText);
    QTest::newRow("25 commas in 1000") << proseWithCommas(25) << int(FormatDelimited);

    QString csv;
    // Twenty lines of 20 characters make 400, well over the short-text limit, with 60 semicolons
    // among them.
    for (int i = 0; i < 20; ++i)
        csv += QStringLiteral("name;city;country;1\n");
    QTest::newRow("semicolons") << csv << int(FormatDelimited);
}

void TestFileFormat::sniff()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(sniffFileFormat(text), expected);
}

QTEST_GUILESS_MAIN(TestFileFormat)
#include "tst_fileformat.moc"
