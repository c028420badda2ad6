// Folder inputs: listing, reading, stacking with header-mismatch reports, meta column,
// failures and Stop; the sheet lists of workbooks; a command-line run of a folder input.

#include "xlsxfixture.h"

#include "support/quarrowprocess.h"
#include "support/scratchsettings.h"
#include "support/testfiles.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/inputnode.h"
#include "input/xl/sheetnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// Puts the header and each row on one line: cells are joined with '|' and rows with '/', so A,B
// with one row 1,2 gives "A|B/1|2". An empty cell shows as nothing between or after bars, as in
// "1|2|3|". The text is only unambiguous while the test data holds neither separator.
QString datasetRowsText(const Dataset &data)
{
    QStringList rows{data.columnNames().join('|')};
    for (int r = 0; r < data.rowCount(); ++r)
        rows << data.row(RowIndex(r)).join(QLatin1Char('|'));
    return rows.join(QLatin1Char('/'));
}

// Warnings show paths with the platform's own separators, while the tests build theirs with '/'.
// Expected texts pass through here so that they match on each platform.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

using FileMap = QMap<QString, QByteArray>;

} // namespace

// Qt Test runs the private slots that take no arguments and return nothing; a slot whose name ends
// in _data fills the rows for its namesake, which then runs once per row. Most tests follow one
// path: write files, build an InputNode over them, set options, process it, then compare status,
// warnings and dataset.
class TstFolderInput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchSettings> m_settings;
    // Shared by the slots, so each test takes its own sub-folder or file name in it. The directory
    // goes when this object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;

    // A folder input of the given type over a fresh sub-folder holding the files.
    std::unique_ptr<InputNode> folderInput(const QMap<QString, QByteArray> &files,
                                           const QString &match = "*.csv",
                                           int type = FormatDelimited, bool recurse = false)
    {
        // The counter is raised before use, so the first folder is "1" and no two calls share one,
        // data rows included.
        const QString folder = m_dir->filePath(QString::number(++m_folders));
        // Made before the files, so the folder exists even when the map is empty.
        QDir().mkpath(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFileBytes(folder + '/' + it.key(), it.value());
        // The node is returned unread, so a caller can still set a schema or meta column before
        // process(). The "*" is the sheet pattern, which matters for workbooks only.
        auto node =
            std::make_unique<InputNode>(type, FolderSpec(folder, match, "*", recurse), "in");
        node->setDelimiter(DelimiterComma);
        return node;
    }
    // folderInput() picks the folder name itself, so tests get it back from the node when they
    // build expected messages.
    QString folderOf(const InputNode &node) const { return node.folderSpec().folder; }
    // Also numbers the workbooks that badWorkbooks() writes. It only goes up, so a name is not
    // used twice in m_dir.
    int m_folders = 0;

private slots:
    void initTestCase()
    {
        m_settings = std::make_unique<ScratchSettings>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    // stopRequested is global and missingFolderAndStop() sets it. It is cleared before each test
    // and data row, and again afterwards, because a failed check returns from the test early and
    // would leave it set for the next read.
    void init() { stopRequested = false; }
    void cleanup() { stopRequested = false; }

    // The stacked dataset takes the union of the columns: X exists only in b.csv, so the row of
    // a.csv ends with an empty cell. c.txt does not match "*.csv" and must not count as read.
    void stacksFilesWithHeaderMismatch()
    {
        auto node = folderInput({{"a.csv", "A,B,C\n1,2,3\n"},
                                 {"b.csv", "A,B,C,X\n4,5,6,7\n"},
                                 {"c.txt", "not,matched\n"}});
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(datasetRowsText(*node->dataset()), QString("A|B|C|X/1|2|3|/4|5|6|7"));
        const QString b = native(folderOf(*node) + "/b.csv");
        // A file's whole mismatch report is one warning with line breaks inside, so the list has
        // one entry here, however many columns differ.
        QCOMPARE(node->warnings(),
                 QStringList{QString("'%1' header mismatch:\n  Extra column 4: 'X'").arg(b)});
        QVERIFY(node->info().contains("2 file(s) read"));
        QCOMPARE(node->filesRead(), 2);
        // The input column names stay those of the first file, without X, although the dataset has
        // four columns.
        QCOMPARE(node->inputColumnNames(), (QStringList{"A", "B", "C"}));
    }

    // Each row gives two files and the report lines after the heading. A group of differences
    // lists at most five columns and sums up the rest in one line.
    void mismatchReport_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QStringList>("lines");
        // The first file has 8 columns and the second has 1, so columns 2 to 8 are missing: 7 in
        // all, 5 listed and 7 - 5 = 2 summed up.
        QTest::newRow("seven missing: five and '+ 2 others'")
            << QByteArray("A,B,C,D,E,F,G,H\n1,2,3,4,5,6,7,8\n") << QByteArray("A\n9\n")
            << QStringList{"  Missing column 2: 'B'", "  Missing column 3: 'C'",
                           "  Missing column 4: 'D'", "  Missing column 5: 'E'",
                           "  Missing column 6: 'F'", "  + 2 others"};
        // Names are compared with case, so all seven shared positions differ: 5 are listed and 2
        // summed up. Column 8 belongs to the next group, which has its own limit of five and so is
        // listed in full.
        QTest::newRow("one over five: '+ 1 other'; groups in order")
            << QByteArray("A,B,C,D,E,F,G\n1,2,3,4,5,6,7\n")
            << QByteArray("a,b,c,d,e,f,g,h\n1,2,3,4,5,6,7,8\n")
            << QStringList{"  Column name difference at column 1: 'A' -> 'a'",
                           "  Column name difference at column 2: 'B' -> 'b'",
                           "  Column name difference at column 3: 'C' -> 'c'",
                           "  Column name difference at column 4: 'D' -> 'd'",
                           "  Column name difference at column 5: 'E' -> 'e'",
                           "  + 2 others",
                           "  Extra column 8: 'h'"};
    }

    // The names 1.csv and 2.csv fix the reading order, so the first file is the one the second is
    // measured against. A mismatch is only a warning: the item ends as done and both data rows are
    // kept.
    void mismatchReport()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, lines);
        auto node = folderInput({{"1.csv", first}, {"2.csv", second}});
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(node->warnings().size(), 1);
        const QStringList got = node->warnings().first().split('\n');
        QCOMPARE(got.first(),
                 QString("'%1' header mismatch:").arg(native(folderOf(*node) + "/2.csv")));
        QCOMPARE(got.mid(1), lines);
        QCOMPARE(node->dataset()->rowCount(), 2);
    }

    // b.csv brings column C after a.csv has already been stacked with its meta column. C must go
    // in before "Meta Info", not after it, and the earlier row gets an empty cell there. c.csv
    // then lacks both B and C, and its file name must still land in the last column.
    void metaColumnStaysLast()
    {
        auto node = folderInput(
            {{"a.csv", "A,B\n1,2\n"}, {"b.csv", "A,B,C\n3,4,5\n"}, {"c.csv", "A\n6\n"}});
        node->setMetaInfo(MetaEveryRow, "$(FileName)", "Meta Info");
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QCOMPARE(datasetRowsText(*node->dataset()),
                 QString("A|B|C|Meta Info/1|2||a.csv/3|4|5|b.csv/6|||c.csv"));
    }

    // The row count in the info text has to cover the whole stack, 10 + 1 = 11, and not just the
    // last file. Only b.csv needs schema changes, so only b.csv gets a "Read file" heading.
    void rowCountsAndWarningHeadings()
    {
        QByteArray ten = "A,B,C\n";
        for (int i = 0; i < 10; ++i)
            ten += "1,2,3\n";
        // b.csv reads with a schema change warning: its heading stands just before it.
        auto node = folderInput({{"a.csv", ten}, {"b.csv", "A,C\n7,9\n"}});
        // The schema turns the columns A,C of b.csv into A,B,C. B is filled with an empty value
        // and C moves from 2 to 3, so the row 7,9 becomes 7,"",9. Both files then have the same
        // columns and no header mismatch is reported.
        Schema schema;
        schema.inUse = true;
        schema.columnNames = QStringList{"A", "B", "C"};
        node->setSchema(schema);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        QVERIFY2(node->info().contains("Read 3 column(s) x 11 row(s)"),
                 qPrintable(node->info().join('|')));
        const QString b = native(folderOf(*node) + "/b.csv");
        QCOMPARE(node->warnings(),
                 (QStringList{QString("Read file '%1'").arg(b),
                              "Schema change: Added missing column 'B' with values '' to "
                              "position 2",
                              "Schema change: Moved column 'C' from position 2 to position 3"}));
        QCOMPARE(node->dataset()->rowCount(), 11);
        // Row indexes start at 0, so index 10 is the eleventh row, the one from b.csv.
        QCOMPARE(node->dataset()->row(RowIndex(10)), (QStringList{"7", "", "9"}));
    }

    // Each file's warning about bytes its encoding does not hold names its own rows of the
    // stacked dataset.
    void invalidBytesNameEachFilesRows()
    {
        // Rows are counted from 1 without headers. The bad byte of 02.csv is in its second row,
        // after 2 rows of 01.csv: row 4. The one in 03.csv is in its third row, after 2 + 3 rows:
        // row 8. The literal is split after \x80 because b, a and d are hex digits and would be
        // taken into the escape.
        auto node = folderInput({{"01.csv", "A,B\n1,ok\n2,ok\n"},
                                 {"02.csv", "A,B\n3,ok\n4,bad\xFF\n5,ok\n"},
                                 {"03.csv", "A,B\n6,ok\n7,ok\n8,\x80"
                                            "bad\n"}});
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusDone));
        const QStringList warnings = node->warnings();
        const QString folder = folderOf(*node);
        // Finds the first warning that starts with a quote and the file's path. An empty result
        // means the file has no such warning, which is what 01.csv must give.
        const auto warningOf = [&](const QString &file) {
            for (const QString &warning : warnings) {
                if (warning.startsWith(QLatin1Char('\'') + native(folder + '/' + file)))
                    return warning;
            }
            return QString();
        };
        QVERIFY2(warningOf("02.csv").endsWith("in row 4, column 'B'"),
                 qPrintable(warnings.join('|')));
        QVERIFY2(warningOf("03.csv").endsWith("in row 8, column 'B'"),
                 qPrintable(warnings.join('|')));
        QVERIFY2(warningOf("01.csv").isEmpty(), qPrintable(warnings.join('|')));
    }

    // a.csv passes the schema and is read first, yet its row must not survive the failure of
    // b.csv. The dataset ends without columns and the last warning names the file that failed.
    void schemaErrorKeepsNothing()
    {
        auto node = folderInput({{"a.csv", "A,B\n1,2\n"}, {"b.csv", "A,X\n3,4\n"}});
        Schema schema;
        schema.inUse = true;
        schema.columnNames = QStringList{"A", "B"};
        // With this set, a missing column is an error. In rowCountsAndWarningHeadings() it is left
        // alone, and there the missing column is filled in with a warning.
        schema.missingColumns = 1;
        node->setSchema(schema);
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusError));
        QVERIFY(node->dataset()->hasNoColumns());
        QCOMPARE(node->warnings().last(),
                 QString("'%1' schema validation error").arg(native(folderOf(*node) + "/b.csv")));
    }

    // Matching nothing and failing to read everything end differently: the first is done with a
    // warning, the second is an error. The %1 stands for the folder, which is not known until the
    // test has made it.
    void endStates_data()
    {
        QTest::addColumn<QString>("match");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lastWarning");
        QTest::newRow("nothing matched: up to date")
            << "*.json" << int(StatusDone) << "No files read: no file in '%1' matches '*.json'";
        QTest::newRow("every matching file failed: error")
            << "*.csv" << int(StatusError) << "No files read";
    }

    // The byte arrays with zeros are built from a count or an explicit length, since a plain
    // literal would end at its first zero byte. The three files fail in different ways: zeros
    // before text, zeros alone, and no bytes at all.
    void endStates()
    {
        QFETCH(QString, match);
        QFETCH(int, status);
        QFETCH(QString, lastWarning);
        // Binary data in a text file fails its read.
        auto node = folderInput({{"a.csv", QByteArray(6, '\0') + "x"},
                                 {"b.csv", QByteArray("\0\0\0", 3)},
                                 {"empty.csv", ""}},
                                match);
        node->process(false, false);
        QCOMPARE(node->status(), status);
        // Only one of the expected texts has a place for the folder. QString::arg() on a text
        // without one prints a warning of its own.
        if (lastWarning.contains(QLatin1String("%1")))
            lastWarning = lastWarning.arg(native(folderOf(*node)));
        QCOMPARE(node->warnings().last(), lastWarning);
        QVERIFY(node->dataset()->hasNoColumns());
        // With "*.json" none of the files is opened, so messages about single files are only
        // expected in the error case.
        if (status == StatusError) {
            const QString folder = native(folderOf(*node));
            QVERIFY(node->warnings().contains(
                QString("File '%1' is 0 bytes").arg(folder + QDir::separator() + "empty.csv")));
            QVERIFY(node->warnings().contains(
                QString("'%1' cannot be read").arg(folder + QDir::separator() + "a.csv")));
        }
    }

    // Covers two reads that end before any data is kept. A folder that does not exist is an error,
    // unlike a folder where nothing matches, which endStates() expects to be done.
    void missingFolderAndStop()
    {
        InputNode missing(FormatDelimited, FolderSpec(m_dir->filePath("none"), "*", "", false),
                          "in");
        missing.process(false, false);
        QCOMPARE(missing.status(), int(StatusError));
        QCOMPARE(
            missing.warnings(),
            QStringList{QString("Folder '%1' not found").arg(native(m_dir->filePath("none")))});

        auto node = folderInput({{"a.csv", "A\n1\n"}});
        // Set after the node is built and right before readFolder(), so the read meets the request
        // at once. A stop counts as an error, leaves no columns, and gives its own message as the
        // only warning.
        stopRequested = true;
        node->readFolder();
        QCOMPARE(node->status(), int(StatusError));
        QCOMPARE(node->warnings(), QStringList{"Stopped by user"});
        QVERIFY(node->dataset()->hasNoColumns());
    }

    // The tree mixes a file in a sub-folder with an upper case extension, a hidden file, a blocked
    // extension and two links that would make a plain recursive walk endless.
    void listingSkipsBlockedAndFollowsNoLoops()
    {
        const QString root = m_dir->filePath("tree");
        QVERIFY(writeFileBytes(root + "/a.csv", "A\n1\n"));
        QVERIFY(writeFileBytes(root + "/sub/b.CSV", "A\n2\n"));
        QVERIFY(writeFileBytes(root + "/sub/.hidden.csv", "A\n3\n"));
        QVERIFY(writeFileBytes(root + "/c.exe", "x"));
        // Links back to the root and to itself: each folder is listed once.
        QVERIFY(QFile::link(root, root + "/sub/up"));
        QVERIFY(QFile::link(root + "/sub", root + "/sub/self"));
        InputNode node(FormatDelimited, FolderSpec(root, "*", "", true), "in");
        // "*.csv" also finds b.CSV, so matching ignores case. The hidden file is left out, and the
        // files of a folder come before those of its sub-folders.
        QStringList files = node.folderFiles(QDir(root), {"*.csv"}, true, {"exe"});
        QCOMPARE(files, (QStringList{root + "/a.csv", root + "/sub/b.CSV"}));

        // Without recursion sub/ is not entered. "*" now matches c.exe, which is dropped and
        // reported. The warning list below covers both calls, so it also shows that the first one,
        // where c.exe did not match, reported nothing.
        files = node.folderFiles(QDir(root), {"*"}, false, {"exe"});
        QCOMPARE(files, QStringList{root + "/a.csv"});
        QCOMPARE(node.warnings(),
                 QStringList{QString("File '%1' extension blocked in 'Preferences>Input "
                                     "Extensions'")
                                 .arg(native(root + "/c.exe"))});

        // A full read over the same tree, recursive and with "*": each value appears once in spite
        // of the links, the hidden file's 3 is absent, and c.exe adds no column "x".
        node.process(false, false);
        QCOMPARE(node.status(), int(StatusDone));
        QCOMPARE(datasetRowsText(*node.dataset()), QString("A/1/2"));
    }

    // One good file is not enough: a single unreadable file makes the whole item an error. The
    // message about the file itself comes first and the count of unread files is last.
    void aFileThatFailsFailsTheItem()
    {
        auto node = folderInput({{"a.csv", "A\n1\n"}, {"b.csv", QByteArray(6, '\0') + "x"}});
        node->process(false, false);
        QCOMPARE(node->status(), int(StatusError));
        QVERIFY(node->warnings().contains(
            QString("'%1' cannot be read").arg(native(folderOf(*node) + "/b.csv"))));
        QCOMPARE(node->warnings().last(), QString("1 file(s) of the folder not read"));
    }

    // --- workbooks ---------------------------------------------------------------------

    void workbookSheets()
    {
        // An entry with empty XML stands for a sheet that is not a worksheet. "Cells" has no size
        // record, so its range comes from its cells: C3, B5 and a cell without a reference, which
        // follows B5 and so is C5. That is columns B to C and rows 3 to 5, or 2 x 3.
        const QString path = m_dir->filePath("book.xlsx");
        QVERIFY(xlsxfixture::write(
            path, {{"Data", xlsxfixture::worksheet("B2:D11", "")},
                   {"Chart", ""},
                   {"Empty", xlsxfixture::worksheet("A1", "")},
                   {"Cells",
                    xlsxfixture::worksheet("", "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row>"
                                               "<row r=\"5\"><c r=\"B5\"/><c><v>2</v></c></row>")},
                   {"2", xlsxfixture::worksheet("A1:A2", "")}}));
        QList<WorkbookSheet> sheets;
        QString error;
        QVERIFY2(readWorkbookSheets(FormatExcelXlsx, path, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 5);
        // The size record B2:D11 is taken as it stands, though the sheet has no cells: columns B
        // to D are 3 and rows 2 to 11 are 10.
        QCOMPARE(sheets.at(0).label(), QString("Data (3 cols x 10 rows)"));
        QVERIFY(!sheets.at(1).worksheet);
        QVERIFY(!sheets.at(2).hasData());
        QCOMPARE(sheets.at(3).label(), QString("Cells (2 cols x 3 rows)"));
        // Names are given only for worksheets with data, so "Chart" and "Empty" drop out. That is
        // also why "c*" finds "Cells" alone, although "Chart" fits the pattern too.
        QCOMPARE(workbookSheetNames(FormatExcelXlsx, path), (QStringList{"Data", "Cells", "2"}));
        QCOMPARE(matchingSheetNames(FormatExcelXlsx, path, "c*"), QStringList{"Cells"});
        QCOMPARE(matchingSheetNames(FormatExcelXlsx, path, "?"), QStringList{"2"});

        // A sheet text is a name in any case, else a 1-based position.
        QCOMPARE(sheetIndexForText(sheets, "cells"), 3);
        // The name wins over the position: a sheet called "2" sits at index 4. The next check cuts
        // that sheet off, and "2" then means the second sheet, index 1, counting the chart sheet
        // as well. An empty text gives the first sheet, and a position past the end gives -1.
        QCOMPARE(sheetIndexForText(sheets, "2"), 4);
        QCOMPARE(sheetIndexForText(sheets.mid(0, 4), "2"), 1);
        QCOMPARE(sheetIndexForText(sheets, ""), 0);
        QCOMPARE(sheetIndexForText(sheets, "9"), -1);
    }

    void xlsSheets()
    {
        // Sheets "Data" (B2:D11 used), "Empty" and "Two" (A1:A2): the used ranges as the
        // sheets' size records give them, as an .xlsx workbook's are.
        const QString path = QStringLiteral(QUARROW_FIXTURES "/input/three-sheets.xls");
        QList<WorkbookSheet> sheets;
        QString error;
        QVERIFY2(readWorkbookSheets(FormatExcelXls, path, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets.at(0).label(), QString("Data (3 cols x 10 rows)"));
        QCOMPARE(sheets.at(2).label(), QString("Two (1 cols x 2 rows)"));
        QCOMPARE(workbookSheetNames(FormatExcelXls, path), (QStringList{"Data", "Two"}));
        QCOMPARE(matchingSheetNames(FormatExcelXls, path, "T*"), QStringList{"Two"});
        // The same file read as the other workbook type must fail and not be detected by content.
        // The sheet list may be null when only success matters.
        QVERIFY(!readWorkbookSheets(FormatExcelXlsx, path, nullptr, &error));
    }

    // Without a part name the bytes are the whole file. With one, a valid workbook is written and
    // just that part is replaced by the XML, so the failure comes from the part and not from the
    // archive.
    void badWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("xml");
        // Starts with the signature of a zip entry, so a look at the first bytes alone would
        // accept it.
        QTest::newRow("not a zip") << QByteArray("PK\3\4 garbage") << "" << QByteArray();
        QTest::newRow("zero bytes") << QByteArray() << "" << QByteArray();
        QTest::newRow("workbook not well-formed")
            << QByteArray() << "xl/workbook.xml" << QByteArray("<workbook><sheets>");
        // This XML is well-formed and the entity is never used; the document type declaration is
        // enough to refuse the workbook.
        QTest::newRow("DTD in a part")
            << QByteArray() << "xl/workbook.xml"
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]>"
                          "<workbook><sheets/></workbook>");
    }

    void badWorkbooks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, part);
        QFETCH(QByteArray, xml);
        const QString path = m_dir->filePath(QString("bad%1.xlsx").arg(++m_folders));
        if (part.isEmpty()) {
            QVERIFY(writeFileBytes(path, bytes));
        } else {
            QVERIFY(xlsxfixture::write(path, {{"S", xlsxfixture::worksheet("A1:B2", "")}},
                                       {{part, xml}}));
        }
        QString error;
        QVERIFY(!readWorkbookSheets(FormatExcelXlsx, path, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(matchingSheetNames(FormatExcelXlsx, path, "*").isEmpty());
        // The bytes are no .xls workbook either, so the reader for that type has to refuse them as
        // well.
        QVERIFY(!readWorkbookSheets(FormatExcelXls, path, nullptr, &error));
    }

    // The two books fail to give rows for different reasons. broken.xlsx cannot be opened and is
    // named in a warning; charts.xlsx opens but has no worksheet to match, so it is passed over
    // without one. With nothing read, the item is an error.
    void workbookFolderReportsUnreadableBooks()
    {
        const QString folder = m_dir->filePath("books");
        QVERIFY(writeFileBytes(folder + "/broken.xlsx", "not a workbook"));
        QVERIFY(xlsxfixture::write(folder + "/charts.xlsx", {{"Chart", ""}}));
        InputNode node(FormatExcelXlsx, FolderSpec(folder, "*.xlsx", "*", false), "in");
        node.process(false, false);
        QCOMPARE(node.status(), int(StatusError));
        QCOMPARE(node.warnings(),
                 (QStringList{QString("'%1' cannot be read").arg(native(folder + "/broken.xlsx")),
                              "No files read"}));
    }

    void workbookFolderStacksMatchingSheets()
    {
        const QString folder = m_dir->filePath("stackbooks");
        // Makes a sheet with the header K,V and one data row. Texts are stored inline in their
        // cells, so the workbook needs no shared string table.
        const auto sheet = [](const QByteArray &a, const QByteArray &b) {
            return xlsxfixture::worksheet(
                "A1:B2", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>K</t></is></c>"
                         "<c r=\"B1\" t=\"inlineStr\"><is><t>V</t></is></c></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
                             a + "</t></is></c><c r=\"B2\"><v>" + b + "</v></c></row>");
        };
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(xlsxfixture::write(folder + "/a.xlsx", {{"Sales", sheet("a1", "1")},
                                                        {"Notes", sheet("x", "0")},
                                                        {"Sales 2", sheet("a2", "2")}}));
        QVERIFY(xlsxfixture::write(folder + "/b.xlsx", {{"sales", sheet("b1", "3")}}));
        // "sales*" ignores case and takes "Sales" and "Sales 2" from a.xlsx and "sales" from
        // b.xlsx, but not "Notes". Rows follow the order of the books and, within a book, of its
        // sheets.
        InputNode node(FormatExcelXlsx, FolderSpec(folder, "*.xlsx", "sales*", false), "in");
        node.process(false, false);
        QCOMPARE(node.status(), int(StatusDone));
        QCOMPARE(datasetRowsText(*node.dataset()), QString("K|V/a1|1/a2|2/b1|3"));
    }

    // --- command line -------------------------------------------------------------------

    void commandLine_data()
    {
        QTest::addColumn<FileMap>("files");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stacked") << FileMap{{"a.csv", "Name,Qty\nx,1\n"},
                                            {"b.csv", "Name,Qty,Note\ny,2,late\n"}}
                                 << 0 << "Name,Qty,Note\nx,1,\ny,2,late\n";
        // The good file does not save the run: the exit code is 1 and no output is written. The
        // expected text is empty because it is not compared for failed runs.
        QTest::newRow("one file of two failed")
            << FileMap{{"a.csv", "Name\nx\n"}, {"b.csv", QByteArray("\0\0", 2)}} << 1 << QString();
        QTest::newRow("every file failed")
            << FileMap{{"a.csv", QByteArray("\0\0", 2)}} << 1 << QString();
    }

    // The document of a folder input "in" (*.csv) of `folder` copied to one CSV output.
    // The folder's files copied to outputPath; with addColumn, through a transform that adds
    // a column of its own.
    static QString folderCopyDocument(const QString &folder, const QString &outputPath,
                                      bool addColumn = false)
    {
        const QString transforms =
            addColumn
                ? QStringLiteral("<transforms>\n<transform id=\"3\" name=\"New_Col\" "
                                 "pos_v12=\"150&#31;0\">\n<parameters>\n"
                                 "<parameter name=\"New_Name\" type=\"7\" value=\"source\"/>\n"
                                 "<parameter name=\"New_Value\" type=\"7\" value=\"crm\"/>\n"
                                 "</parameters>\n</transform>\n</transforms>\n")
                : QStringLiteral("<transforms/>\n");
        // Ids tie the document together: 1 is the input, 2 the output and 3 the transform. With
        // the transform the path is 1 to 3 to 2, otherwise 1 to 2 directly.
        const QString connections =
            addColumn ? QStringLiteral("<connection start_id=\"1\" end_id=\"3\"/>\n"
                                       "<connection start_id=\"3\" end_id=\"2\"/>\n")
                      : QStringLiteral("<connection start_id=\"1\" end_id=\"2\"/>\n");
        // All four texts go in with one arg() call, which replaces in a single pass, so a '%'
        // followed by a digit in a path is left alone. The paths are escaped because they stand in
        // XML attributes.
        return QStringLiteral(
                   "<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                   "<auto_run_on value=\"1\"/></meta>\n<inputs>\n"
                   "<input medium=\"2\" id=\"1\" header=\"1\" multi_file_folder=\"%1\" "
                   "multi_file_match=\"*.csv\" file_type=\"0\" alias=\"in\" "
                   "delimiter=\"1\" pos_v12=\"0&#31;0\"/>\n</inputs>\n%3"
                   "<outputs>\n<output id=\"2\" path=\"%2\" file_type=\"0\" alias=\"out\" "
                   "enable_output=\"1\" delimiter=\"1\" line_endings=\"2\" bom=\"0\" "
                   "pos_v12=\"300&#31;0\"/>\n</outputs>\n<charts/>\n<notes/>\n<connections>\n"
                   "%4</connections>\n</root>\n")
            .arg(folder.toHtmlEscaped(), outputPath.toHtmlEscaped(), transforms, connections);
    }

    void ownResultsAndEmptyReads_data()
    {
        QTest::addColumn<FileMap>("files");
        QTest::addColumn<QString>("output"); // relative to the folder read
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("expected"); // after two runs
        QTest::addColumn<bool>("addColumn");      // a transform adding a column in between
        // out.csv matches "*.csv" and lies in the folder read, so reading it back would add its
        // contents to the result. Expecting the same bytes after each run rules that out.
        QTest::newRow("output inside the folder is not read back")
            << FileMap{{"a.csv", "Name\nx\n"}} << "out.csv" << 0 << QByteArray("Name\nx\n")
            << false;
        QTest::newRow("empty folder keeps the old output")
            << FileMap{{"old.txt", "not matched\n"}} << "../out.csv" << 1 << QByteArray("stale\n")
            << false;
        QTest::newRow("file without columns keeps the old output")
            << FileMap{{"blank.csv", "\n\n"}} << "../out.csv" << 1 << QByteArray("stale\n")
            << false;
        // The transform could give the output a column even though nothing was read, and a header
        // would then replace the old file. The run has to fail before that.
        QTest::newRow("empty folder below an added column keeps the old output")
            << FileMap{{"old.txt", "not matched\n"}} << "../out.csv" << 1 << QByteArray("stale\n")
            << true;
        QTest::newRow("file without columns below an added column keeps the old output")
            << FileMap{{"blank.csv", "\n\n"}} << "../out.csv" << 1 << QByteArray("stale\n") << true;
        QTest::newRow("rows read pass through the added column")
            << FileMap{{"a.csv", "Name\nx\n"}} << "../out.csv" << 0
            << QByteArray("Name,source\nx,crm\n") << true;
    }

    void ownResultsAndEmptyReads()
    {
        // QFETCH is a macro, and the comma in the full map type would split its arguments, hence
        // the FileMap alias.
        QFETCH(FileMap, files);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, expected);
        QFETCH(bool, addColumn);
        QTemporaryDir dir;
        const QString folder = dir.filePath("in");
        QVERIFY(QDir().mkpath(folder));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY(writeFileBytes(folder + '/' + it.key(), it.value()));
        // Folds a path such as in/../out.csv into out.csv beside the folder.
        const QString outputPath = QDir::cleanPath(folder + '/' + output);
        // The output exists before the first run, so a kept file can be told from a rewritten one
        // by its "stale" line.
        QVERIFY(writeFileBytes(outputPath, "stale\n"));
        const QString documentPath = dir.filePath("doc.transform");
        QVERIFY(writeFileBytes(documentPath,
                               folderCopyDocument(folder, outputPath, addColumn).toUtf8()));
        QuarrowRunOptions options;
        options.workingDirectory = dir.path();
        options.home = dir.path();
        options.configHome = dir.filePath("config");
        // The second run starts with whatever the first one left, including an output inside the
        // input folder. Exit code and bytes are checked after each run.
        for (int run = 0; run < 2; ++run) {
            const QuarrowRunResult result =
                runQuarrow({"-cli", documentPath, "-verbosity", "3"}, options);
            QVERIFY2(result.exitCode == exitCode, qPrintable(result.lines().join('\n')));
            QFile file(outputPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), expected);
        }
    }

    void commandLine()
    {
        QFETCH(FileMap, files);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY(writeFileBytes(dir.filePath("in/" + it.key()), it.value()));
        // Nothing is written here beforehand, so in the failure cases the absence of the file
        // shows that the run created none.
        const QString outputPath = dir.filePath("out.csv");
        const QString document =
            QStringLiteral("<!DOCTYPE Quarrow>\n<root>\n<meta><version value=\"86\"/>"
                           "<auto_run_on value=\"1\"/></meta>\n<inputs>\n"
                           "<input medium=\"2\" id=\"1\" header=\"1\" multi_file_folder=\"%1\" "
                           "multi_file_match=\"*.csv\" file_type=\"0\" alias=\"in\" "
                           "delimiter=\"1\" pos_v12=\"0&#31;0\"/>\n</inputs>\n<transforms/>\n"
                           "<outputs>\n<output id=\"2\" path=\"%2\" file_type=\"0\" alias=\"out\" "
                           "enable_output=\"1\" delimiter=\"1\" pos_v12=\"300&#31;0\"/>\n"
                           "</outputs>\n<charts/>\n<notes/>\n<connections>\n"
                           "<connection start_id=\"1\" end_id=\"2\"/>\n</connections>\n</root>\n")
                .arg(dir.filePath("in").toHtmlEscaped(), outputPath.toHtmlEscaped());
        const QString documentPath = dir.filePath("doc.transform");
        QVERIFY(writeFileBytes(documentPath, document.toUtf8()));
        QuarrowRunOptions options;
        options.workingDirectory = dir.path();
        options.home = dir.path();
        options.configHome = dir.filePath("config");
        const QuarrowRunResult result =
            runQuarrow({"-cli", documentPath, "-verbosity", "3"}, options);
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.lines().join('\n')));
        // A failed run must both leave no output and name the cause in its printed lines; the exit
        // code alone would not tell a read failure from another one.
        if (exitCode != 0) {
            QVERIFY(!QFile::exists(outputPath));
            QVERIFY2(result.lines().join('\n').contains("cannot be read"),
                     qPrintable(result.lines().join('\n')));
            return;
        }
        QFile output(outputPath);
        QVERIFY(output.open(QIODevice::ReadOnly));
        // This document does not set line endings, so CRLF is turned into LF before comparing.
        QCOMPARE(QString::fromUtf8(output.readAll()).replace("\r\n", "\n"), expected);
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include below
// is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstFolderInput)
#include "tst_folderinput.moc"
