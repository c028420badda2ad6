/*
 * Pins down how a folder location, made of a folder, a file wildcard, an optional sheet wildcard
 * in brackets and a trailing plus for recursion, is read from one text and written back to one.
 * Each _data slot fills a table, and Qt Test then runs the slot of the same name once per row. The
 * writing test feeds its own output back to the reader, so the two directions have to be changed
 * together. The remaining slots check comparison and clearing, how a folder resolves against real
 * directories on disk, and the parts derived from the fields.
 */
#include "data/folderspec.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFolderSpec : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
    void toText_data();
    void toText();
    void equality();
    void dirTurnsBackslashesOnlyWhereNeeded();
    void parts();
};

void TestFolderSpec::fromText_data()
{
    // The text and the workbook column are inputs, the four between them are the expected fields.
    // The workbook flag decides whether brackets name a sheet or belong to the file wildcard.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileMatch");
    QTest::addColumn<QString>("sheetMatch");
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<bool>("workbook");
    QTest::newRow("plain") << "/in/*.csv"
                           << "/in"
                           << "*.csv"
                           << "" << false << true;
    QTest::newRow("windows form from a document") << "C:\\in\\*.csv"
                                                  << "C:\\in"
                                                  << "*.csv"
                                                  << "" << false << true;
    // The split falls at the last separator of either kind, so the forward slash stays inside the
    // folder and only the backslash divides.
    QTest::newRow("later separator wins") << "/in/sub\\*.csv"
                                          << "/in/sub"
                                          << "*.csv"
                                          << "" << false << true;
    QTest::newRow("no separator") << "*.csv"
                                  << ""
                                  << "*.csv"
                                  << "" << false << true;
    // Blanks at both ends have to go before the end of the text is examined, because here a space
    // follows the plus.
    QTest::newRow("sheet and recursion, trimmed") << "  /data/*.xlsx[Sheet*]+ "
                                                  << "/data"
                                                  << "*.xlsx"
                                                  << "Sheet*" << true << true;
    // What follows the closing bracket is thrown away and not joined to the file wildcard. Only a
    // plus there would mean something.
    QTest::newRow("text after bracket dropped") << "/data/*.xlsx[S]x"
                                                << "/data"
                                                << "*.xlsx"
                                                << "S" << false << true;
    // The only closing bracket stands before the opening one, so there is no sheet part and the
    // whole name stays the file wildcard, even for workbooks.
    QTest::newRow("closing before opening") << "/data/a]b[c"
                                            << "/data"
                                            << "a]b[c"
                                            << "" << false << true;
    QTest::newRow("text files: brackets are a wildcard class") << "/data/day[0-9].csv"
                                                               << "/data"
                                                               << "day[0-9].csv"
                                                               << "" << false << false;
    // The plus is still read as the recursion flag when the brackets are part of the wildcard:
    // report[2024]+ gives report[2024] with recursion on.
    QTest::newRow("text files: brackets at the end") << "/data/report[2024]+"
                                                     << "/data"
                                                     << "report[2024]"
                                                     << "" << true << false;
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "" << false << true;
}

void TestFolderSpec::fromText()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QFETCH(QString, fileMatch);
    QFETCH(QString, sheetMatch);
    QFETCH(bool, recurse);
    QFETCH(bool, workbook);
    const FolderSpec location = FolderSpec::fromText(text, workbook);
    QCOMPARE(location.folder, folder);
    QCOMPARE(location.fileMatch, fileMatch);
    QCOMPARE(location.sheetMatch, sheetMatch);
    QCOMPARE(location.recurse, recurse);
}

void TestFolderSpec::toText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("sheetMatch");
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<bool>("includeSheet");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separator added") << "/data"
                                     << "" << false << false << "/data/*.csv";
    QTest::newRow("separator kept") << "/data/"
                                    << "" << false << false << "/data/*.csv";
    QTest::newRow("no folder, no separator") << ""
                                             << "" << false << false << "*.csv";
    // The sheet wildcard is set but not asked for, so it is dropped while the plus is still
    // written.
    QTest::newRow("sheet left out") << "/d"
                                    << "S*" << true << false << "/d/*.csv+";
    QTest::newRow("sheet written") << "/d"
                                   << " S* " << true << true << "/d/*.csv[S*]+";
    QTest::newRow("empty sheet, no brackets") << "/d"
                                              << "" << false << true << "/d/*.csv";
}

void TestFolderSpec::toText()
{
    QFETCH(QString, folder);
    QFETCH(QString, sheetMatch);
    QFETCH(bool, recurse);
    QFETCH(bool, includeSheet);
    QFETCH(QString, expected);
    // The blank before *.csv is deliberate: the expected texts do not contain it, so each row also
    // checks that the wildcard gets trimmed.
    const FolderSpec location(folder, QStringLiteral(" *.csv"), sheetMatch, recurse);
    const QString text = location.toText(includeSheet);
    QCOMPARE(text, expected);
    // The text reads back to the same folder, wildcard and flag.
    const FolderSpec back = FolderSpec::fromText(text);
    // The sheet wildcard is not compared, since a row that leaves the sheet out of the text cannot
    // get it back.
    QCOMPARE(back.fileMatch, QString("*.csv"));
    QCOMPARE(back.recurse, recurse);
    QCOMPARE(QDir::cleanPath(back.folder), QDir::cleanPath(folder));
}

void TestFolderSpec::equality()
{
    const FolderSpec a("/d", "*.csv", "", false);
    QVERIFY(a == FolderSpec("/d", "*.csv", "", false));
    // Wildcards compare with case, so the same pattern in capitals is a different location.
    QVERIFY(a != FolderSpec("/d", "*.CSV", "", false));
    QVERIFY(a != FolderSpec("/d", "*.csv", "", true));
    QVERIFY(a != FolderSpec("/d", "*.csv", "S", false));
    FolderSpec cleared = a;
    cleared.clear();
    QVERIFY(cleared == FolderSpec());
    // A default location writes no lone separator and no empty brackets, even when the sheet is
    // asked for.
    QVERIFY(FolderSpec().toText(true).isEmpty());
}

void TestFolderSpec::dirTurnsBackslashesOnlyWhereNeeded()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(QDir(tmp.path()).mkpath("a/b"));
    // The mkdir call creates a single level, so it succeeds only where a backslash is an ordinary
    // character in a name, as on Linux.
    QVERIFY(QDir(tmp.path()).mkdir("x\\y"));

    // A Windows-style folder from a document opens the forward-slash folder.
    const FolderSpec windowsStyle(tmp.path() + "\\a\\b", "*", "", false);
    QVERIFY(windowsStyle.dir().exists());
    QCOMPARE(windowsStyle.dir().path(), tmp.path() + "/a/b");
    // If only slashes counted as separators here, the last name would be the temporary folder's
    // own name followed by \a\b.
    QCOMPARE(windowsStyle.lastFolderName(), QString("b"));

    // A folder whose own name holds a backslash stays as it is.
    const FolderSpec backslashName(tmp.path() + "/x\\y", "*", "", false);
    QCOMPARE(backslashName.dir().path(), tmp.path() + "/x\\y");
    QCOMPARE(backslashName.lastFolderName(), QString("x\\y"));
}

void TestFolderSpec::parts()
{
    // The extension comes without its dot. A wildcard without a dot, or an empty one, yields an
    // empty extension.
    QCOMPARE(FolderSpec("/d", "*.csv", "", false).fileExtension(), QString("csv"));
    QCOMPARE(FolderSpec("/d", "*", "", false).fileExtension(), QString());
    QCOMPARE(FolderSpec("/d", "", "", false).fileExtension(), QString());
    // A trailing separator does not produce an empty last name.
    QCOMPARE(FolderSpec("/data/in/", "*", "", false).lastFolderName(), QString("in"));
    QCOMPARE(FolderSpec("", "*", "", false).lastFolderName(), QString());
}

QTEST_GUILESS_MAIN(TestFolderSpec)
#include "tst_folderspec.moc"
