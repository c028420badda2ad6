/*
 * Checks the helpers that take file paths apart, join them, convert them and compare them, for
 * plain files and for workbook paths that end in a sheet name in brackets. Table-driven tests get
 * their rows from the slot of the same name ending in _data, and the test body then runs once per
 * row. These mostly work on text alone, with paths that need not exist. The tests about links,
 * pipes and free names build real files in a temporary folder of their own, so no test depends on
 * another or on the order they run in.
 */
#include "data/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Qt Test finds the tests through the private slots: each one is run as a test, except those
// ending in _data, which fill the table for the slot they are named after. Several slots share
// their name with the free function they test and so hide it inside the class, which is why those
// calls are written with a leading "::".
class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void fileExtension_data();
    void fileExtension();
    void folderAndComponent_data();
    void folderAndComponent();
    void sheets_data();
    void sheets();
    void pathWithSheet();
    void conversions_data();
    void conversions();
    void rebasePath_data();
    void rebasePath();
    void uniqueFilePath();
    void uniqueFilePathSkipsDanglingLink();
    void isSameFileResolvesLinks();
    void existingFileIsWholePath();
    void splitPathAndSheet_data();
    void splitPathAndSheet();
    void regularFileOrNew();
    void isInFolderOf_data();
    void isInFolderOf();
    void filterForPath_data();
    void filterForPath();
    void smallHelpers();
};

void TestPaths::fileExtension_data()
{
    // A column's name and type must match the QFETCH in the test body exactly, and every row gives
    // its values in column order. A mismatch shows up when the test runs, not when it is compiled.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << "/x/Data.CSV"
                                << "csv";
    QTest::newRow("last dot") << "archive.tar.gz"
                              << "gz";
    // The dot must come after the last slash: taking the last dot of the whole text would give
    // "y/file" here.
    QTest::newRow("dot in folder only") << "/x.y/file"
                                        << "";
    // The function knows nothing of sheets, so the bracketed part stays in the result and is
    // lowercased with it. A caller that wants "xlsx" has to remove the sheet first.
    QTest::newRow("sheet suffix counts") << "book.xlsx[Sheet1]"
                                         << "xlsx[sheet1]";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPaths::fileExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // Without "::" the name would find this slot, which takes no arguments, and the line would not
    // compile.
    QCOMPARE(::fileExtension(path), expected);
}

void TestPaths::folderAndComponent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folderPart");
    QTest::addColumn<QString>("lastComponent");
    QTest::newRow("slashes") << "/a/b.csv"
                             << "/a/"
                             << "b.csv";
    // Backslashes are file-name characters here: only the folder part splits at them.
    QTest::newRow("backslashes") << "C:\\a\\b.csv"
                                 << "C:\\a\\"
                                 << "C:\\a\\b.csv";
    // With no separator the folder part is the whole text, not an empty string, so a non-empty
    // result does not prove that the path names a folder.
    QTest::newRow("no separator") << "b.csv"
                                  << "b.csv"
                                  << "b.csv";
    // A backslash splits the folder part only when there is no slash: here the part ends after
    // "/a/" although a backslash comes later.
    QTest::newRow("mixed: last slash wins") << "/a/b\\c.csv"
                                            << "/a/"
                                            << "b\\c.csv";
    // The two results treat trailing separators differently: the folder part keeps them all, while
    // the last component drops them first and then takes what follows the remaining last slash,
    // "in".
    QTest::newRow("trailing separators") << "/data/in//"
                                         << "/data/in//"
                                         << "in";
    // Trailing backslashes are dropped from the last component as well, although backslashes
    // inside it do not split it.
    QTest::newRow("trailing backslashes") << "C:\\data\\in\\\\"
                                          << "C:\\data\\in\\\\"
                                          << "C:\\data\\in";
    // Once the trailing slash is dropped nothing is left, so the root has an empty last component.
    QTest::newRow("root") << "/"
                          << "/"
                          << "";
}

void TestPaths::folderAndComponent()
{
    QFETCH(QString, path);
    QFETCH(QString, folderPart);
    QFETCH(QString, lastComponent);
    QCOMPARE(pathFolderPart(path), folderPart);
    QCOMPARE(lastPathComponent(path), lastComponent);
}

void TestPaths::sheets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withoutSheet");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("sheetList");
    QTest::newRow("one sheet") << "/b.xlsx[S1]"
                               << "/b.xlsx"
                               << "S1" << QStringList{"S1"};
    QTest::newRow("no closing bracket") << "/b[1.xlsx"
                                        << "/b[1.xlsx"
                                        << "" << QStringList();
    // Spaces just inside the brackets are not part of the sheet name.
    QTest::newRow("trimmed") << "/b.xlsx[ S1 ]"
                             << "/b.xlsx"
                             << "S1" << QStringList{"S1"};
    // The single-sheet reading returns the text between the brackets as it stands, commas
    // included. The list splits it at the commas and trims each part, so the blank middle part
    // becomes an empty entry and the later sheets keep their positions.
    QTest::newRow("list keeps empty parts") << "/b.xlsx[S1, ,S2]"
                                            << "/b.xlsx"
                                            << "S1, ,S2" << QStringList{"S1", "", "S2"};
    QTest::newRow("closing before opening") << "/a]b[c"
                                            << "/a]b[c"
                                            << "" << QStringList();
    QTest::newRow("no brackets") << "/b.xlsx"
                                 << "/b.xlsx"
                                 << "" << QStringList();
    // Brackets belong to the name unless they end a workbook path.
    QTest::newRow("brackets in a text file name") << "/r[2024].csv"
                                                  << "/r[2024].csv"
                                                  << "" << QStringList();
    QTest::newRow("brackets ending a text file name") << "/r.csv[2024]"
                                                      << "/r.csv[2024]"
                                                      << "" << QStringList();
    // The sheet starts at the last opening bracket. Cutting at the first one would leave "/r" as
    // the file.
    QTest::newRow("workbook with brackets in its name") << "/r[1].xlsx[S]"
                                                        << "/r[1].xlsx"
                                                        << "S" << QStringList{"S"};
    QTest::newRow("workbook name with brackets, no sheet") << "/r[1].xlsx"
                                                           << "/r[1].xlsx"
                                                           << "" << QStringList();
}

void TestPaths::sheets()
{
    QFETCH(QString, path);
    QFETCH(QString, withoutSheet);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheetList);
    // The three functions read the path independently, so a row also checks that they agree on
    // whether there is a sheet at all. An existing file with exactly this name would change the
    // answer, as existingFileIsWholePath() shows.
    QCOMPARE(pathWithoutSheet(path), withoutSheet);
    QCOMPARE(sheetOfPath(path), sheet);
    QCOMPARE(sheetListOfPath(path), sheetList);
}

void TestPaths::pathWithSheet()
{
    QCOMPARE(::pathWithSheet("/b.xlsx", QString()), QString("/b.xlsx"));
    // The "%1" in the sheet name must come through literally. Text put together with chained
    // QString::arg() calls could take it for a placeholder.
    QCOMPARE(::pathWithSheet("/b.xlsx", "50%1"), QString("/b.xlsx[50%1]"));
    QCOMPARE(pathWithSheets("/b.xlsx", {"S1", "S2"}), QString("/b.xlsx[S1,S2]"));
    // An empty list adds no brackets, just as an empty sheet name adds none above.
    QCOMPARE(pathWithSheets("/b.xlsx", {}), QString("/b.xlsx"));
    // A round trip through the sheet helpers gives back the parts.
    const QString joined = pathWithSheets("/d/b.xlsx", {"A", "B"});
    QCOMPARE(pathWithoutSheet(joined), QString("/d/b.xlsx"));
    QCOMPARE(sheetListOfPath(joined), QStringList({"A", "B"}));
}

void TestPaths::conversions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("absolute");
    QTest::addColumn<QString>("relative");
    QTest::newRow("sibling folder") << "../in/a.csv"
                                    << "/docs/work"
                                    << "/docs/in/a.csv"
                                    << "../in/a.csv";
    // Only the relative form changes here: an absolute path is not joined to the base, but it is
    // shortened when it lies below it.
    QTest::newRow("absolute inside base") << "/docs/work/in/a.csv"
                                          << "/docs/work"
                                          << "/docs/work/in/a.csv"
                                          << "in/a.csv";
    QTest::newRow("absolute outside base") << "/docs/in/a.csv"
                                           << "/docs/work"
                                           << "/docs/in/a.csv"
                                           << "../in/a.csv";
    // Outer spaces go, the doubled slash collapses and "x/.." cancels out, leaving "/tmp/a.csv".
    // From "/docs" that is one step up and then down into tmp.
    QTest::newRow("trimmed and cleaned") << " /tmp//x/../a.csv "
                                         << "/docs"
                                         << "/tmp/a.csv"
                                         << "../tmp/a.csv";
    // A base that is not absolute cannot anchor anything, so both directions give the path back
    // instead of "docs/a.csv".
    QTest::newRow("relative base") << "a.csv"
                                   << "docs"
                                   << "a.csv"
                                   << "a.csv";
    QTest::newRow("empty base") << "/x/a.csv"
                                << ""
                                << "/x/a.csv"
                                << "/x/a.csv";
    QTest::newRow("empty path") << ""
                                << "/docs"
                                << ""
                                << "";
    QTest::newRow("backslash kept in a file name") << "a\\b.csv"
                                                   << "/docs"
                                                   << "/docs/a\\b.csv"
                                                   << "a\\b.csv";
}

void TestPaths::conversions()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, absolute);
    QFETCH(QString, relative);
    // Both conversions start from the same original path; the relative form is not computed from
    // the absolute result. That way each has to cope by itself with relative, untrimmed and empty
    // input.
    QCOMPARE(absolutePathFrom(path, base), absolute);
    QCOMPARE(relativePathFrom(path, base), relative);
}

void TestPaths::rebasePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("moved document") << "/old/in/a.csv"
                                    << "/old"
                                    << "/new"
                                    << "/new/in/a.csv";
    // The position relative to the old folder is what is kept: from "/old/docs" the file is
    // "../data/a.csv", and the same steps from "/new/docs" lead to "/new/data/a.csv".
    QTest::newRow("outside old folder") << "/old/data/a.csv"
                                        << "/old/docs"
                                        << "/new/docs"
                                        << "/new/data/a.csv";
    QTest::newRow("empty path") << ""
                                << "/old"
                                << "/new"
                                << "";
    // Without an old folder there is no relative position to carry over, so the path stays as it
    // is.
    QTest::newRow("empty folder") << "/old/a.csv"
                                  << ""
                                  << "/new"
                                  << "/old/a.csv";
    // A path starting with two slashes names a host, which does not move along with the document,
    // so it is left alone with both slashes intact.
    QTest::newRow("network path") << "//host/share/a.csv"
                                  << "/old"
                                  << "/new"
                                  << "//host/share/a.csv";
}

void TestPaths::rebasePath()
{
    QFETCH(QString, path);
    QFETCH(QString, oldFolder);
    QFETCH(QString, newFolder);
    QFETCH(QString, expected);
    QCOMPARE(::rebasePath(path, oldFolder, newFolder), expected);
}

void TestPaths::uniqueFilePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();

    // The plain name is tried first and a number is added only when it is taken. The empty list
    // means that only the disk is consulted here.
    QCOMPARE(::uniqueFilePath(folder, "out", "csv", {}), folder + "/out.csv");

    QFile existing(folder + "/out.csv");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // A taken path written another way still counts as taken.
    const QStringList taken{folder + "/sub/../out1.csv"};
    // out.csv is on disk and out1.csv is in the list, so the first free number is 2. The folder
    // "sub" does not exist, so the match has to come from cleaning the text of the path, not from
    // asking the file system.
    QCOMPARE(::uniqueFilePath(folder, "out", "csv", taken), folder + "/out2.csv");

    // A folder of that name is taken too; without extension no dot is added.
    QVERIFY(QDir(folder).mkdir("report"));
    // The folder is passed with a trailing slash this time, and the result must not contain a
    // doubled one.
    QCOMPARE(::uniqueFilePath(folder + "/", "report", QString(), {}), folder + "/report1");

    // When every numbered name is taken the result is empty, never a taken path.
    QStringList all;
    // The list runs from x.csv through x1.csv up to x9999.csv, so the search has to give up by
    // 9999. Raising that limit in the function means lengthening this loop too.
    for (int n = 0; n < 10000; ++n)
        all << folder + "/x" + (n == 0 ? QString() : QString::number(n)) + ".csv";
    QCOMPARE(::uniqueFilePath(folder, "x", "csv", all), QString());
}

void TestPaths::uniqueFilePathSkipsDanglingLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first argument is the target and the second the link to create. An existence check that
    // follows links reports false for this one, yet the name is occupied, and writing to it would
    // create the missing target instead of out.csv.
    QVERIFY(QFile::link(dir.path() + "/missing-target", dir.path() + "/out.csv"));
    QCOMPARE(::uniqueFilePath(dir.path(), "out", "csv", {}), dir.path() + "/out1.csv");
}

void TestPaths::isSameFileResolvesLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.path() + "/a.csv";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::link(file, dir.path() + "/link.csv"));
    QVERIFY(QFile::link(dir.path(), dir.path() + "/dirlink"));

    QVERIFY(isSameFile(file, dir.path() + "/link.csv"));
    // "sub" does not exist, so this holds only if the path is cleaned before the file system is
    // asked about it.
    QVERIFY(isSameFile(file, dir.path() + "/sub/../a.csv"));
    // Neither file exists yet, so there is nothing to resolve but the folder: dirlink leads back
    // to the temporary folder, and the equal names then make both the same future file.
    QVERIFY(isSameFile(dir.path() + "/new.csv", dir.path() + "/dirlink/new.csv"));
    QVERIFY(!isSameFile(file, dir.path() + "/b.csv"));
    // Two empty paths are equal as text but name no file, so they must not count as the same one.
    QVERIFY(!isSameFile(QString(), QString()));
    // A hard link is the same file under another name.
    QVERIFY(QFile::copy(file, dir.path() + "/copy.csv"));
    // QFile::link() makes symbolic links on this platform, so the hard link needs the system call,
    // which returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(file).constData(),
                    QFile::encodeName(dir.path() + "/hard.csv").constData()),
             0);
    // One side is a hard link and the other a symbolic link to the same file. Comparing resolved
    // paths is not enough, because a hard link has no target path to resolve to; the identity of
    // the file itself has to be compared.
    QVERIFY(isSameFile(dir.path() + "/hard.csv", dir.path() + "/link.csv"));
    // The copy has the same content, but it is a separate file.
    QVERIFY(!isSameFile(file, dir.path() + "/copy.csv"));
}

void TestPaths::existingFileIsWholePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name looks like a workbook with a sheet, but a file called exactly this exists, and that
    // takes precedence over reading the brackets as a sheet.
    const QString file = dir.path() + "/b.xlsx[S1]";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(pathWithoutSheet(file), file);
    QCOMPARE(sheetOfPath(file), QString());
    QString path;
    // Filled beforehand so that the check below proves the function clears the output when there
    // is no sheet, rather than leaving it untouched.
    QString sheet = "x";
    ::splitPathAndSheet(file, true, &path, &sheet);
    QCOMPARE(path, file);
    QCOMPARE(sheet, QString());
}

void TestPaths::splitPathAndSheet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("workbook sheet trimmed") << "/d/b.xlsx[ S1 ]" << true << "/d/b.xlsx"
                                            << "S1";
    // The flag alone decides whether a bracketed end is a sheet. Going by the extension, as
    // pathWithoutSheet() does, would leave "[S1]" in this path.
    QTest::newRow("workbook of any extension") << "/d/b.dat[S1]" << true << "/d/b.dat"
                                               << "S1";
    QTest::newRow("workbook, brackets inside the name") << "/d/r[1].xlsx" << true << "/d/r[1].xlsx"
                                                        << "";
    // The same text would be split if the flag were true; with false it is the file name as a
    // whole, even with a workbook extension.
    QTest::newRow("text file keeps a sheet-like end") << "/d/b.xlsx[S1]" << false << "/d/b.xlsx[S1]"
                                                      << "";
    QTest::newRow("text file with brackets") << "r[2024].csv" << false << "r[2024].csv"
                                             << "";
}

void TestPaths::splitPathAndSheet()
{
    QFETCH(QString, text);
    QFETCH(bool, workbook);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QString actualPath;
    QString actualSheet;
    ::splitPathAndSheet(text, workbook, &actualPath, &actualSheet);
    QCOMPARE(actualPath, path);
    QCOMPARE(actualSheet, sheet);
}

void TestPaths::regularFileOrNew()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.path() + "/a.csv";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::link(file, dir.path() + "/link.csv"));
    // A named pipe exists but is not a regular file, and opening one can block until the other end
    // is opened too.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.path() + "/pipe").constData(), 0600), 0);

    QVERIFY(isRegularFileOrNew(file));
    // The link is judged by what it points to, so a link to a regular file is accepted.
    QVERIFY(isRegularFileOrNew(dir.path() + "/link.csv"));
    QVERIFY(isRegularFileOrNew(dir.path() + "/new.csv"));
    // A file counts as new even when its folder is missing, so a true result does not promise that
    // the file can be created.
    QVERIFY(isRegularFileOrNew(dir.path() + "/missing/new.csv"));
    QVERIFY(!isRegularFileOrNew(dir.path()));
    QVERIFY(!isRegularFileOrNew(dir.path() + "/pipe"));
    QVERIFY(!isRegularFileOrNew("/dev/null"));
}

void TestPaths::isInFolderOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("expected");
    QTest::newRow("same folder") << "/data/x.csv"
                                 << "/data/y.csv" << true;
    QTest::newRow("sub-folder") << "/data/in/x.csv"
                                << "/data/y.csv" << true;
    // "/data2/x.csv" starts with "/data" as text, so the comparison has to include the separator
    // after the folder name.
    QTest::newRow("name prefix is not a folder") << "/data2/x.csv"
                                                 << "/data/y.csv" << false;
    QTest::newRow("parent folder") << "/data/x.csv"
                                   << "/data/in/y.csv" << false;
    // The folder of "/y.csv" is "/", which already ends in a separator. Adding another would give
    // "//" and match nothing.
    QTest::newRow("root") << "/data/x.csv"
                          << "/y.csv" << true;
    // As written, the path starts with "/data/in/", but cleaned it is "/data/x.csv", which lies
    // one level above the other file's folder.
    QTest::newRow("cleaned") << "/data/in/../x.csv"
                             << "/data/in/y.csv" << false;
}

void TestPaths::isInFolderOf()
{
    QFETCH(QString, path);
    QFETCH(QString, other);
    QFETCH(bool, expected);
    QCOMPARE(::isInFolderOf(path, other), expected);
}

void TestPaths::filterForPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case ignored, first entry") << "x.CSV"
                                               << "CSV files (*.csv)";
    QTest::newRow("no extension") << "x"
                                  << "";
    QTest::newRow("unknown") << "x.json"
                             << "";
}

void TestPaths::filterForPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // Entries are separated by ";;" as in Qt's file dialogs. Two of them match *.csv, which is
    // what lets the first row tell the first match from a later one.
    QCOMPARE(::filterForPath(path, "Text (*.txt);;CSV files (*.csv);;Other CSV (*.csv)"), expected);
}

void TestPaths::smallHelpers()
{
    QCOMPARE(extensionWildcard(" csv "), QString("*.csv"));
    QCOMPARE(extensionWildcard(""), QString("*.*"));

    QString p = "/data";
    ensureTrailingSeparator(p);
    QCOMPARE(p, QString("/data/"));
    // A second call must change nothing, so callers need not check whether the separator is
    // already there.
    ensureTrailingSeparator(p);
    QCOMPARE(p, QString("/data/"));
    QString empty;
    // An empty path stays empty: adding a slash would turn "no folder" into the root.
    ensureTrailingSeparator(empty);
    QVERIFY(empty.isEmpty());

    QCOMPARE(windowsPath(" /tmp/a.csv "), QString("/tmp/a.csv"));
    // The backslash is an ordinary file-name character on this platform, so turning it into a
    // slash would name a different file.
    QCOMPARE(windowsPath("a\\b.csv"), QString("a\\b.csv"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
