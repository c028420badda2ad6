/*
 * Checks the replacement of variables in braces within output paths and sheet names, and the help
 * text that explains them. Global variables come from the clock, the document path, the version
 * and the host; alias variables come from the path of the input with that alias. Both expand
 * functions change the text passed to them in place. A fixed time goes in as the last argument
 * wherever the result must be known beforehand, and currentClock covers the call without it.
 */
#include "data/environment.h"
#include "data/filenamevariables.h"

#include <QtTest>

class TestFileNameVariables : public QObject
{
    Q_OBJECT

private slots:
    void globalVariables_data();
    void globalVariables();
    void aliasVariables_data();
    void aliasVariables();
    void sheetText();
    void insertedTextIsNotExpandedAgain();
    void currentClock();
    void help();
};

// Month, day, hour, minute and second are below ten and the milliseconds below 100, so missing
// zero padding would show: 32 ms must appear as 032.
static const QDateTime fixedNow(QDate(2024, 3, 7), QTime(9, 5, 4, 32));

void TestFileNameVariables::globalVariables_data()
{
    QTest::addColumn<QString>("documentPath");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no braces") << "/d/a.transform"
                               << "/out/plain.csv"
                               << "/out/plain.csv";
    QTest::newRow("date twice") << ""
                                << "/out/{date}/{date}.csv"
                                << "/out/2024_03_07/2024_03_07.csv";
    // Names are matched by case, and a name that isn't known stays in the text with its braces.
    QTest::newRow("capitals stay") << ""
                                   << "{Date}_{DATE}"
                                   << "{Date}_{DATE}";
    QTest::newRow("time and datetime") << ""
                                       << "{time}|{datetime}"
                                       << "09_05_04_032|2024_03_07_09_05_04_032";
    QTest::newRow("parts") << ""
                           << "{year}-{month}-{day} {hour}:{minute}:{second}"
                           << "2024-03-07 09:05:04";
    QTest::newRow("version") << ""
                             << "{version}"
                             << "v2_14_2";
    // The document name is cut at its first dot, giving "sales", whereas an input alias is cut at
    // the last one and keeps "sales.2024".
    QTest::newRow("document stem cuts at the first dot") << "/docs/sales.2024.transform"
                                                         << "{transformfname}.csv"
                                                         << "sales.csv";
    QTest::newRow("unsaved document") << ""
                                      << "x{transformfname}.csv"
                                      << "x.csv";
    // Only {date} is replaced: the extra pair of braces around it stays, and so does the open
    // brace at the end.
    QTest::newRow("stray braces") << ""
                                  << "{{date}}{nodate}{"
                                  << "{2024_03_07}{nodate}{";
}

void TestFileNameVariables::globalVariables()
{
    QFETCH(QString, documentPath);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expandGlobalVariables(documentPath, text, fixedNow);
    QCOMPARE(text, expected);
}

void TestFileNameVariables::aliasVariables_data()
{
    QTest::addColumn<QString>("inputPath");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The sheet is written in brackets after the suffix and must end up in neither the folder nor
    // the extension.
    const QString in = "/data/in/sales.2024.xlsx[Q1]";
    QTest::newRow("alias with sheet") << in << "{in}"
                                      << "sales.2024_Q1";
    QTest::newRow("fname") << in << "{in.fname}"
                           << "sales.2024";
    QTest::newRow("folder") << in << "{in.folder}"
                            << "/data/in";
    QTest::newRow("lastfolder") << in << "{in.lastfolder}"
                                << "in";
    QTest::newRow("ext keeps case") << "/data/in/a.CSV"
                                    << "{in.ext}"
                                    << "CSV";
    QTest::newRow("sheet") << in << "{in.sheet}"
                           << "Q1";
    QTest::newRow("alias without sheet") << "/data/in/a.csv"
                                         << "{in}"
                                         << "a";
    // Alias and global variables work in one text: in, then sales.2024_Q1, then the date, then
    // xlsx.
    QTest::newRow("together") << in << "/out/{in.lastfolder}/{in}_{date}.{in.ext}"
                              << "/out/in/sales.2024_Q1_2024_03_07.xlsx";
    QTest::newRow("other alias untouched") << in << "{other}"
                                           << "{other}";
}

void TestFileNameVariables::aliasVariables()
{
    QFETCH(QString, inputPath);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString sheet;
    expandFileNameVariables(QString(), {{"in", inputPath}}, text, sheet, fixedNow);
    QCOMPARE(text, expected);
    // Expanding the path must not write anything into an empty sheet name.
    QVERIFY(sheet.isEmpty());
}

void TestFileNameVariables::sheetText()
{
    const QHash<QString, QString> inputs{{"in", "/data/in/a.xlsx[Q1]"}};
    QString path = "/out/{in.lastfolder}.xlsx";
    QString sheet = "{in.sheet}_{in.lastfolder}_{date}";
    expandFileNameVariables(QString(), inputs, path, sheet, fixedNow);
    QCOMPARE(path, QString("/out/in.xlsx"));
    // A sheet name accepts {in.sheet} and the global variables, but a folder variable is left as
    // it stands, though the path above expands the same one.
    QCOMPARE(sheet, QString("Q1_{in.lastfolder}_2024_03_07"));
}

void TestFileNameVariables::insertedTextIsNotExpandedAgain()
{
    // A folder literally named "{date}" and a file named after another alias's variable.
    const QHash<QString, QString> inputs{{"a", "/data/{date}/{b}.csv"}, {"b", "/x/y.csv"}};
    // {a.folder} gives /data/{date}, {a} gives {b} and {b.ext} gives csv. Replacing one variable
    // after another over the whole text would then also expand the inserted {date} and {b}, so
    // inserted text must be skipped.
    QString path = "{a.folder}/{a}.{b.ext}";
    QString sheet;
    expandFileNameVariables(QString(), inputs, path, sheet, fixedNow);
    QCOMPARE(path, QString("/data/{date}/{b}.csv"));
}

void TestFileNameVariables::currentClock()
{
    QString text = "{date}_{time}_{computername}_{username}";
    const QDateTime before = QDateTime::currentDateTime();
    expandGlobalVariables(QString(), text);
    const QString date = before.date().toString("yyyy_MM_dd");
    // Midnight may pass between reading the clock here and the expansion, so the date before or
    // after the call is accepted.
    QVERIFY2(text.startsWith(date) || text.startsWith(QDate::currentDate().toString("yyyy_MM_dd")),
             qPrintable(text));
    QVERIFY(text.endsWith("_" + computerName() + "_" + userName()));
    QVERIFY(!text.contains('{'));
}

void TestFileNameVariables::help()
{
    const QString none = fileNameVariablesHelp({}, {});
    QCOMPARE(none, QString("\n  {date}, {time} and {datetime} are replaced by the processing "
                           "date, time and datetime."));

    const QString three = fileNameVariablesHelp({"a", "b", "c"}, {});
    // The text begins with the separator, hence SkipEmptyParts. Ten lines remain: eight for a and
    // b, "etc..." and the line on dates.
    QStringList lines = three.split("\n  ", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QString("{a} is replaced with the file stem (and Excel sheet, if Excel) "
                                  "of the input with alias 'a'"));
    QVERIFY(lines.at(7).startsWith("{b.ext} "));
    QCOMPARE(lines.at(8), QString("etc..."));
    // From the third alias on, "etc..." stands in for the details, which keeps the help short.
    QVERIFY(!three.contains("{c"));

    // The second argument tells which aliases are Excel inputs, and the sheet variable is
    // explained just for those marked true.
    const QString excel = fileNameVariablesHelp({"a", "b"}, {{"a", true}, {"b", false}});
    QVERIFY(excel.contains("\n  {a.sheet} is replaced with the Excel sheet of the input with "
                           "alias 'a'"));
    QVERIFY(!excel.contains("{b.sheet}"));
    // The lastfolder variable is expanded but not mentioned in this help.
    QVERIFY(!excel.contains("lastfolder"));
}

QTEST_GUILESS_MAIN(TestFileNameVariables)
#include "tst_filenamevariables.moc"
