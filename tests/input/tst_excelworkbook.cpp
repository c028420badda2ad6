// The workbook layer and its services: reading sheets of .xlsx packages made from literal
// XML, bad packages refused with a message, and writing sheets into new and existing
// workbooks checked as packages and read back.

#include "xlsxfixture.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "graph/runstate.h"
#include "input/excelworkbook.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlfailure.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"
#include "support/filesizelimit.h"
#include "support/sheetwrite.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <algorithm>

namespace
{

// Flat copy of what a read leaves in a Dataset and an ExcelReadResult, so that a test can compare
// it with literals. Each row is one joined string, which makes a failed comparison print the whole
// row. FullRead below derives from it, so a field added here has to be added to its comparison and
// its description as well.
struct ReadResult {
    bool ok = false;
    QString error;
    int columns = 0;
    QStringList rows; // cells joined by "," (or the joiner the read was given)
    // Counts taken over from the read: rows left out as empty, and columns and rows left out as
    // hidden.
    int empty = 0, hiddenColumns = 0, hiddenRows = 0;
    QStringList warnings;
};

// The progress of a read that Stop ends, as an item's read hears it.
bool untilStop(double)
{
    // A progress callback answers true to go on and false to stop. The fraction is not looked at:
    // the answer depends on the global flag at the moment of the call, so a flag raised before the
    // read ends it at the first call.
    return !stopRequested;
}

// What readExcelSheet gives for the options, each row's cells joined by `joiner`.
ReadResult readWith(const ExcelReadOptions &options, QChar joiner)
{
    // The dataset and the read result are copied whether or not the read succeeded, so that a test
    // of a refused read can check that no rows came with the error.
    ReadResult r;
    Dataset d;
    ExcelReadResult read;
    r.ok = readExcelSheet(options, d, &read);
    r.empty = read.emptyRows;
    r.hiddenColumns = read.hiddenColumns;
    r.hiddenRows = read.hiddenRows;
    r.error = read.error;
    r.warnings = read.warnings;
    r.columns = d.columnCount();
    // The first row read from the sheet is row 0 here; the read makes no header of it. That is why
    // tests that write a header and read it back expect the header texts as the first entry of
    // rows.
    for (int i = 0; i < d.rowCount(); ++i)
        r.rows << d.row(RowIndex(i)).join(joiner);
    return r;
}

// The short form used by most tests. Trimming and simplifying are on, so differences in spacing do
// not show in its result, and one flag decides for hidden columns and hidden rows together. An
// empty sheet name asks for the first worksheet. As the joiner is a comma, a text with a comma
// looks like two cells; readIntoColumnsAsThroughCells uses another joiner for that reason.
ReadResult readBack(const QString &path, const QString &sheet, int ignoredRows = 0,
                    bool hidden = false, bool ignoreEmpty = true)
{
    return readWith({FormatExcelXlsx, path, sheet, true, true, ignoreEmpty, ignoredRows, hidden,
                     hidden, untilStop},
                    QLatin1Char(','));
}

// The relationship that sheet bodies name with r:id="rIdL". workbookParts takes it in a map from
// the sheet's index, counted from 0, to its relationships. A hyperlink element without this entry
// in the same sheet's map would point at nothing.
const QByteArray linkRel =
    "<Relationship Id=\"rIdL\" Type=\"http://schemas.openxmlformats.org/"
    "officeDocument/2006/relationships/hyperlink\" Target=\"http://x.org/a\" "
    "TargetMode=\"External\"/>";

// An item that records the fractions it is told and presses Stop at the first one at or
// above stopAt.
class StoppingItem : public StubItem
{
public:
    // Above any fraction a write reports, as the last one is 1.0: an item left at this value
    // records and does not stop.
    double stopAt = 2.0;
    QVector<double> fractions;
    // Maps a count within one stage onto that stage's share of the whole: 500 of 1000 in the stage
    // from 0.5 to 1.0 gives 0.5 + 0.5 * 0.5 = 0.75. The guards come first because a total of 0
    // would divide by zero and a step of 0 would be a remainder by zero. Counts that are no
    // multiple of the step are passed over, so the recorded fractions are those at whole steps.
    void reportProgress(qint64 done, qint64 total, qint64 step, double from, double to) override
    {
        if (total == 0 || step < 1 || done % step != 0)
            return;
        fractions << from + (to - from) * double(done) / double(total);
        if (fractions.last() >= stopAt)
            stopRequested = true;
    }
};

// Rows for a sheet's row source, each column a list of texts (the same QString repeated where
// texts repeat, as pooled texts are); number texts in the second column, read on one thread
// or on several.
class BatchedSourceRows : public XlRowSource
{
public:
    // The columns are indexed column first, then row, and each must hold at least `rows` texts,
    // since text() looks them up without a check of its own. They are taken by value and moved in,
    // which lets a test build two sources from the same vectors.
    BatchedSourceRows(QVector<QVector<QString>> columns, int rows, bool concurrent)
        : m_columns(std::move(columns)), m_rows(rows), m_concurrent(concurrent)
    {
    }
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns.size(); }
    // Gives a reference into m_columns, so it stays good for as long as the source lives: nothing
    // changes the vectors after the constructor.
    const QString &text(int row, int column) const override { return m_columns[column][row]; }
    XlCell cell(int row, int column, bool *numberIsText, int *notes) const override
    {
        // This source has no remarks to pass on about its cells, so the counter is left as it
        // came.
        Q_UNUSED(notes);
        XlCell cell;
        cell.column = quint16(column);
        cell.type = XlCellString;
        // Column 1 is filled with texts from QString::number of whole numbers, so each text is
        // already the plain form of its number, and the flag can say so. A text such as "12.50" in
        // this column would make that answer untrue. The caller may pass null for the flag.
        if (column == 1) {
            cell.type = XlCellNumber;
            cell.number = text(row, column).toDouble();
            if (numberIsText)
                *numberIsText = true;
        }
        return cell;
    }
    // What lets the writer fill rows from helper threads. It may answer true because text() and
    // cell() read members that are fixed at construction, and cell() builds its result in a local.
    // A cache added to either of them would need a lock or the answer false.
    bool concurrentReads() const override { return m_concurrent; }

private:
    QVector<QVector<QString>> m_columns;
    int m_rows;
    bool m_concurrent;
};

// Builds a dataset whose header is kept apart from its rows: writeExcelSheet puts the header above
// the rows unless header(false) is given. The column count is set before the header and the rows,
// which are laid out against it.
Dataset workbookTable(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(header.size());
    d.setHeader(header);
    for (const QStringList &r : rows)
        d.appendRow(r);
    return d;
}

} // namespace

// Qt Test runs each private slot as a test. A slot named with _data fills the table for the slot
// of the same name, which then runs once for each row of it, with init before and cleanup after
// every such run. A test starts with an empty folder and the C locale, but process-wide switches
// such as setExcelReadsIntoColumns, stopRequested and the memory reader are not reset here: a test
// that changes one sets it back itself.
class TstExcelWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // A new folder for each data row, so that tests can use fixed names such as in.xlsx without
    // meeting the file of the row before. Assigning the new pointer destroys the old
    // QTemporaryDir, which removes its folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QLocale::setDefault(QLocale::c());
    }
    // A failed check returns from the test at once, so numberInLocale cannot count on reaching its
    // own last line; the locale is put back here instead.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void readSheet_data();
    void readSheet();
    void readIntoColumnsAsThroughCells_data();
    void readIntoColumnsAsThroughCells();
    void stopWhileReading();
    void farCellWithEmptyRowsLeftOut_data();
    void farCellWithEmptyRowsLeftOut();
    void progressStopsTheRead_data();
    void progressStopsTheRead();
    void numberInLocale_data();
    void numberInLocale();
    void numbersInShortestDigits_data();
    void numbersInShortestDigits();
    void badPackage_data();
    void badPackage();
    void readAsOtherReaders_data();
    void readAsOtherReaders();
    void chartSheetsAreNamed_data();
    void chartSheetsAreNamed();
    void onlyWorksheetsAreWrittenInto_data();
    void onlyWorksheetsAreWrittenInto();
    void sheetToClearKeepsRowsOnly();
    void partsInOtherEncodings_data();
    void partsInOtherEncodings();
    void writeNewWorkbook();
    void writtenTextReadsBack_data();
    void writtenTextReadsBack();
    void writeIntoExistingKeepsOtherParts();
    void appendBelowLastRow_data();
    void appendBelowLastRow();
    void appendJudgedBeforeReading();
    void unloadableWorkbookStaysUntouched();
    void brokenSheetNamedInEveryMode_data();
    void brokenSheetNamedInEveryMode();
    void refusedSheetName();
    void styleTemplate();
    void xlsWorkbook();
    void stopLeavesWorkbookAsItWas_data();
    void stopLeavesWorkbookAsItWas();
    void datasetTextReadsBack_data();
    void datasetTextReadsBack();
    void repeatedTextsKeepTheirOwnCells();
    void compactColumnsWriteAsCells();
    void writtenRowsMeetHeldRows_data();
    void writtenRowsMeetHeldRows();
    void sourceRowsMadeInBatches_data();
    void sourceRowsMadeInBatches();
    void failedWriteLeavesTargetAsItWas_data();
    void failedWriteLeavesTargetAsItWas();
    void stopHeardWithinLongSteps_data();
    void stopHeardWithinLongSteps();
    void stopHeardWhileAPartInflates();
    void sheetNamesWithoutCase_data();
    void sheetNamesWithoutCase();
    void headerOnlyIntoSheetWithoutValues_data();
    void headerOnlyIntoSheetWithoutValues();
    void appendBelowMergesAndLinks_data();
    void appendBelowMergesAndLinks();

private:
    // Joins the name to the folder of the current run; it does not create the file.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Held through a pointer because a QTemporaryDir cannot be assigned anew, while init needs a
    // fresh one for each run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// One row gives the XML bodies of the sheets, which get the names Sheet1, Sheet2 and so on, the
// shared string table, and the rows the read should give. Bodies are XML and go in as they are;
// shared strings are plain texts that readSheet escapes. An empty sheet name reads the first
// sheet.
void TstExcelWorkbook::readSheet_data()
{
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("ignoredRows");
    QTest::addColumn<bool>("ignoreHidden");
    QTest::addColumn<QStringList>("expected");

    // Two sheets told apart by their one text, for the rows that choose a sheet by position or by
    // name.
    const QList<QByteArray> two = {"<sheetData><row r=\"1\"><c r=\"A1\" "
                                   "t=\"inlineStr\"><is><t>first</t></is></c></row></sheetData>",
                                   "<sheetData><row r=\"1\"><c r=\"A1\" "
                                   "t=\"inlineStr\"><is><t>second</t></is></c></row></sheetData>"};
    // The first row takes one cell of each type: index 0 of the shared table, two rich text runs
    // joined to "inline", a boolean as "true", and for formulas the stored result, not the
    // formula. The error in G1 reads as empty and gives the warning checked in readSheet. The
    // second row and its cells carry no references, so they follow on: row 2, from column A. Its
    // two values are filled up to the eight columns of the sheet, and 1E+21 is written out in
    // full.
    QTest::newRow("strings, numbers, booleans, formula results")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "<c r=\"B1\" "
                             "t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
                             "<c r=\"C1\"><v>1234.5</v></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
                             "<c r=\"E1\"><f>1+1</f><v>2</v></c><c r=\"F1\" "
                             "t=\"str\"><f>\"a\"</f><v>ab</v></c>"
                             "<c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c><c "
                             "r=\"H1\"><v>-0.000125</v></c></row>"
                             "<row><c t=\"s\"><v>1</v></c><c><v>1E+21</v></c></row></sheetData>"}
        << QStringList{"alpha & beta", "second"} << false << QString() << 0 << false
        << QStringList{"alpha & beta,inline,1234.5,true,2,ab,,-0.000125",
                       "second,1000000000000000000000,,,,,,"};
    // Only a file's first character is a byte order mark: a value's or a shared string's is
    // its own.
    QTest::newRow("U+FEFF starting a shared string, an inline string and after ASCII")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>\xEF\xBB\xBFv</t></is></c>"
                             "<c r=\"C1\" t=\"str\"><v>x\xEF\xBB\xBFy</v></c></row>"
                             "</sheetData>"}
        << QStringList{QStringLiteral("\uFEFFname")} << false << QString() << 0 << false
        << QStringList{QStringLiteral("\uFEFFname,\uFEFFv,x\uFEFFy")};
    // Precision belongs to a column, not a cell. Column A holds 45000 and 45000.25, so both show
    // minutes: 2023-03-15T00:00 and 2023-03-15T06:00. In column B the fraction 0.000011574 of a
    // day is one second, so its other date gets seconds too. Column C has whole days and shows no
    // time. Its serials 60 and 61 lie around the 29 February 1900 that the 1900 date system counts
    // though the day did not exist; 60 reads as 28 February and 61 as 1 March.
    QTest::newRow("dates by style, precision per column")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c>"
                             "<c r=\"B1\" s=\"2\"><v>45000.5</v></c><c r=\"C1\" "
                             "s=\"1\"><v>60</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45000.25</v></c>"
                             "<c r=\"B2\" s=\"2\"><v>45001.000011574</v></c><c r=\"C2\" "
                             "s=\"1\"><v>61</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false
        << QStringList{"2023-03-15T00:00,2023-03-15T12:00:00,1900-02-28",
                       "2023-03-15T06:00,2023-03-16T00:00:01,1900-03-01"};
    // A date style on a number that is no date must not lose the number. -5 and 3000000 stay as
    // they are and are named in a warning, while 1 beside them still reads as the first day.
    QTest::newRow("date cells out of the date range keep their numbers")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>-5</v></c>"
                             "<c r=\"B1\" s=\"1\"><v>3000000</v></c><c r=\"C1\" "
                             "s=\"1\"><v>1</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false
        << QStringList{"-5,3000000,1900-01-01"};
    // In the 1904 system day 0 is 1904-01-01, so serial 1 is the day after it.
    QTest::newRow("1904 date system")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" "
                             "s=\"1\"><v>1</v></c></row></sheetData>"}
        << QStringList() << true << QString() << 0 << false << QStringList{"1904-01-02"};
    // The result starts at the first column that holds values, so the empty columns A and B do not
    // appear. A link is joined to the cell's text with "|": C2 gets the target of the relationship
    // rIdL, and D2 a place inside the workbook, marked with "#".
    QTest::newRow("data from column C with a hyperlink")
        << QList<QByteArray>{"<sheetData><row r=\"2\"><c r=\"C2\" "
                             "t=\"inlineStr\"><is><t>v</t></is></c>"
                             "<c r=\"D2\" t=\"inlineStr\"><is><t>w</t></is></c></row></sheetData>"
                             "<hyperlinks><hyperlink ref=\"C2\" r:id=\"rIdL\"/>"
                             "<hyperlink ref=\"D2\" location=\"Other!A1\"/></hyperlinks>"}
        << QStringList() << false << QString() << 0 << false
        << QStringList{"v|http://x.org/a,w|#Other!A1"};
    // No sheet is named "2", so the text is taken as a position counted from 1.
    QTest::newRow("sheet \"2\" by position")
        << two << QStringList() << false << "2" << 0 << false << QStringList{"second"};
    // Sheet names are matched without regard to case.
    QTest::newRow("sheet name in another case")
        << two << QStringList() << false << "SHEET2" << 0 << false << QStringList{"second"};
    // Column B and row 2 disappear from the result, so the values 2 and 4 are gone and C moves up
    // beside A. readSheet also checks that one row and one column were counted as hidden.
    QTest::newRow("hidden rows and columns ignored")
        << QList<QByteArray>{"<cols><col min=\"2\" max=\"2\" width=\"0\" "
                             "hidden=\"1\"/></cols><sheetData>"
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c "
                             "r=\"C1\"><v>3</v></c></row>"
                             "<row r=\"2\" hidden=\"1\"><c r=\"A2\"><v>4</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><v>5</v></c><c "
                             "r=\"C3\"><v>6</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << true << QStringList{"1,3", "5,6"};
    // The ignored rows are counted by row number in the sheet, not by the rows present in the XML.
    // With 3 ignored, the value in row 2 is dropped although it is the first row element, and rows
    // 4 and 5 remain.
    QTest::newRow("ignored rows 3 whatever the first row")
        << QList<QByteArray>{"<sheetData><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                             "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row><row r=\"5\"><c "
                             "r=\"A5\"><v>5</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 3 << false << QStringList{"4", "5"};
    // Rows come out by number whatever their order in the XML. The two elements for row 3 are
    // merged, and the later value of a cell wins: A3 is first 3 and then 5, B3 comes from the
    // second element, so the row reads "5,4".
    QTest::newRow("rows in reverse order, one of them twice")
        << QList<QByteArray>{"<sheetData><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                             "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                             "<row r=\"3\"><c r=\"B3\"><v>4</v></c><c r=\"A3\"><v>5</v></c>"
                             "</row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false << QStringList{"1,", "2,", "5,4"};
    // _x0009_ is the spreadsheet escape for a tab. It is decoded first, and the simplifying that
    // readBack asks for then turns the tab into a space.
    QTest::newRow("characters XML cannot hold")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" "
                             "t=\"inlineStr\"><is><t>a_x0009_b</t></is></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false << QStringList{"a b"};
    // A missing or empty index must not be taken as index 0, which would put "x" into the cells.
    // Only C1 names index 0 and gets it.
    QTest::newRow("shared-string cells without an index are empty")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"/><c r=\"B1\" "
                             "t=\"s\"><v></v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"/></row>"
                             "</sheetData>"}
        << QStringList{"x"} << false << QString() << 0 << false << QStringList{",,x", "1,,"};
    // A time of day alone reads as the same time in a number cell does; a date before the
    // first day of the date system (which has no serial number) as the date.
    QTest::newRow("ISO date cells: a time alone, dates before 1900")
        << QList<QByteArray>{"<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>10:10:10</v></c>"
                             "<c r=\"B1\" t=\"d\"><v>1850-03-01</v></c><c r=\"C1\" "
                             "t=\"d\"><v>1899-12-30T12:30:00</v></c></row><row r=\"2\"><c "
                             "r=\"A2\" s=\"2\"><v>0.42372685185185186</v></c><c r=\"B2\" "
                             "t=\"d\"><v>1900-01-01</v></c></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false
        << QStringList{"1899-12-31T10:10:10,1850-03-01,1899-12-30T12:30",
                       "1899-12-31T10:10:10,1900-01-01,"};
    // Cells that only carry a style, out to the last cell of the sheet, do not count: the
    // sheet is as large as its values.
    QTest::newRow("styled empty cells out to the last cell")
        << QList<QByteArray>{"<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1\"><c "
                             "r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\" "
                             "s=\"1\"/><c r=\"XFD1\" s=\"1\"/></row><row r=\"2\"><c "
                             "r=\"A2\"><v>3</v></c></row><row r=\"3\"><c r=\"B3\" s=\"1\"/></row>"
                             "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row></sheetData>"}
        << QStringList() << false << QString() << 0 << false << QStringList{"1,2", "3,"};
}

// Builds a package from the row's bodies, reads one sheet of it and compares the joined rows.
// Warnings are checked for every row: two rows of the table expect a particular one, and the rest
// expect none.
void TstExcelWorkbook::readSheet()
{
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QStringList, shared);
    QFETCH(bool, date1904);
    QFETCH(QString, sheet);
    QFETCH(int, ignoredRows);
    QFETCH(bool, ignoreHidden);
    QFETCH(QStringList, expected);
    QStringList names;
    for (int i = 0; i < bodies.size(); ++i)
        names << QStringLiteral("Sheet%1").arg(i + 1);
    const QString file = path("in.xlsx");
    // The shared strings are placed in the XML as text, so "&" and "<" have to be escaped first:
    // "alpha & beta" goes in as "alpha &amp; beta" and must come back as it was.
    QStringList escapedShared;
    for (const QString &s : shared)
        escapedShared << s.toHtmlEscaped();
    // The first sheet gets the link relationship in every row of the table. A body without
    // hyperlinks leaves it unused, which does no harm to the read.
    QVERIFY(xlsxfixture::writeZip(
        file, xlsxfixture::workbookParts(names, bodies, escapedShared, date1904, {{0, linkRel}})));
    const ReadResult r = readBack(file, sheet, ignoredRows, ignoreHidden);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, expected);
    // The expected warning is picked by words in the row's tag. Renaming a row so that it loses or
    // gains these words changes which branch checks it.
    if (QByteArray(QTest::currentDataTag()).contains("formula results")) {
        QCOMPARE(r.warnings, QStringList{QStringLiteral(
                                 "1 cell(s) of sheet 'Sheet1' hold error values (#N/A, #DIV/0! and "
                                 "the like), read as empty; the first is G1")});
    } else if (QByteArray(QTest::currentDataTag()).contains("out of the date range")) {
        // Places are given as sheet row and column, both counted from 1: A1 holds -5 and B1 holds
        // 3000000. C1, whose number is a date, is not named.
        QCOMPARE(r.warnings, QStringList{QStringLiteral(
                                 "Date cells whose numbers are no dates were read as the numbers: "
                                 "sheet row 1, column 1; sheet row 1, column 2")});
    } else {
        QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(" | ")));
    }
    if (ignoreHidden) {
        QCOMPARE(r.hiddenRows, 1);
        QCOMPARE(r.hiddenColumns, 1);
    }
}

namespace
{

// Everything a read gives, for comparing the read straight into columns with the read
// through the sheet's cells.
struct FullRead : ReadResult {
    // Compares every field inherited from ReadResult. A field missing here would let the two ways
    // of reading differ without the test noticing.
    bool operator==(const FullRead &o) const
    {
        return ok == o.ok && error == o.error && columns == o.columns && rows == o.rows &&
               empty == o.empty && hiddenColumns == o.hiddenColumns && hiddenRows == o.hiddenRows &&
               warnings == o.warnings;
    }
    // Text for a failure message. The separator 0x1F cannot be seen in a terminal, so it is shown
    // as a comma. The rows and the warnings are passed in one call of arg, which fills both places
    // in a single pass: a "%8" that occurs in a cell's text is then not taken for a place to fill.
    QString describe() const
    {
        return QStringLiteral("ok %1 [%2] %3 columns, empty %4, hidden %5/%6, rows: %7 | %8")
            .arg(ok)
            .arg(error)
            .arg(columns)
            .arg(empty)
            .arg(hiddenRows)
            .arg(hiddenColumns)
            .arg(rows.join(QStringLiteral(" / ")).replace(QChar(0x1f), QLatin1Char(',')),
                 warnings.join(QStringLiteral(" / ")));
    }
};

// A read of the first sheet with every option open to the caller. Cells are joined by the control
// character 0x1F, which none of the test sheets contain, so that "a,b" in one cell and "a" and "b"
// in two cells give different rows.
FullRead fullRead(const QString &path, bool trim, bool simplify, bool ignoreEmpty, int ignoredRows,
                  bool hidden)
{
    FullRead r;
    // readWith returns the base type, so only the base part of the FullRead is assigned. FullRead
    // adds no data of its own, so nothing is left unset.
    static_cast<ReadResult &>(r) = readWith({FormatExcelXlsx, path, QString(), trim, simplify,
                                             ignoreEmpty, ignoredRows, hidden, hidden, untilStop},
                                            QChar(0x1f));
    return r;
}

} // namespace

// The rows have no expected result: the read through the sheet's cells is the measure, and the
// read straight into columns has to equal it. Each body is therefore chosen for a place where the
// two ways could part, above all under options that leave out rows or columns.
void TstExcelWorkbook::readIntoColumnsAsThroughCells_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("shared");

    // The texts differ in the white space they hold, since trimming and simplifying are switched
    // on and off over them: spaces at both ends, a tab, CR LF and CR, a no-break space. The line
    // ends are written as character references because an XML parser turns a literal carriage
    // return into a line feed. The other rows hold each type of cell, cells without a value, and
    // G2 and B3, which carry no value at all.
    QTest::newRow("every kind of cell")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  two  "
                      "words </t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>tab&#9;and&#13;&#10;"
                      "line&#13;cr</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>caf\xc3\xa9 "
                      "\xc2\xa0</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>\xe4\xb8\xad "
                      "</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>a_x0041_b</t></is></c>"
                      "</row><row r=\"2\"><c r=\"A2\"><v>1234.5</v></c><c r=\"B2\" "
                      "s=\"1\"><v>45000</v></c><c r=\"C2\" t=\"b\"><v>1</v></c><c r=\"D2\" "
                      "t=\"b\"><v>0</v></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c><c r=\"F2\" "
                      "t=\"str\"><f>A1</f><v> x </v></c><c r=\"G2\" s=\"3\"/></row>"
                      "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"s\"/>"
                      "<c r=\"C3\" t=\"s\"><v>2</v></c><c r=\"D3\"><v>-0.000125</v></c>"
                      "<c r=\"E3\" s=\"2\"><v>45000.75</v></c><c r=\"F3\" t=\"d\"><v>2024-02-29T"
                      "10:00:00</v></c><c r=\"G3\"><v>1E+21</v></c></row></sheetData>")
        << QStringList{" shared ", "\xc3\xa9t\xc3\xa9", "tab\tinside"};
    // Several reasons for a row to be empty meet here. Row 3 has a value only in the hidden column
    // B, row 5 only spaces, row 7 only a style, row 6 is missing and row 13 has no cells. Hidden
    // rows come with and without values. The counts of empty and hidden rows must agree as well as
    // the rows themselves.
    QTest::newRow("ragged rows, gaps, empty and hidden rows, a hidden column")
        << QByteArray("<cols><col min=\"2\" max=\"2\" hidden=\"1\"/></cols><sheetData>"
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"C1\" "
                      "t=\"inlineStr\"><is><t>c</t></is></c></row>"
                      "<row r=\"2\" hidden=\"1\"/><row r=\"3\"><c r=\"B3\" "
                      "t=\"inlineStr\"><is><t>only hidden column</t></is></c></row>"
                      "<row r=\"4\" hidden=\"1\"><c r=\"A4\"><v>4</v></c></row>"
                      "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                      "   </t></is></c></row><row r=\"7\"><c r=\"A7\" s=\"3\"/></row>"
                      "<row r=\"8\"><c r=\"D8\"><v>8</v></c></row><row r=\"9\" hidden=\"1\"/>"
                      "<row r=\"10\" hidden=\"1\"><c r=\"A10\" s=\"1\"><v>-1</v></c></row>"
                      "<row r=\"11\"><c r=\"C11\"><v>11</v></c></row><row r=\"12\" "
                      "hidden=\"1\"/><row r=\"13\"/></sheetData>")
        << QStringList();
    // With two rows ignored, row 1, which reaches column F, is above what is read, while rows 3
    // and 4 reach only C and D. Both ways have to settle on the same first and last column.
    QTest::newRow("rows above those read are wider")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"F1\"><v>1</v></c>"
                      "</row><row r=\"2\"/><row r=\"3\"><c r=\"C3\"><v>3</v></c></row>"
                      "<row r=\"4\"><c r=\"D4\"><v>4</v></c></row></sheetData>")
        << QStringList();
    // With two rows ignored nothing is left to read. Both ways must still succeed, with the same
    // empty result.
    QTest::newRow("only rows above those read")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")
        << QStringList();
    // The values in A1, B3 and C4 all lie in hidden columns, so with hidden columns left out there
    // are rows but no column to put them in.
    QTest::newRow("every column hidden")
        << QByteArray("<cols><col min=\"1\" max=\"3\" hidden=\"1\"/></cols><sheetData>"
                      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"/>"
                      "<row r=\"3\" hidden=\"1\"><c r=\"B3\"><v>1</v></c></row>"
                      "<row r=\"4\"><c r=\"C4\"><v>1</v></c></row></sheetData>")
        << QStringList();
    // The column declarations stand after the sheet data, so a reader that goes through the part
    // once meets the cells of column B before it can know that the column is hidden.
    QTest::newRow("columns declared after the cells")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                      "</row><row r=\"2\"><c r=\"B2\"><v>3</v></c></row><row r=\"3\"><c "
                      "r=\"A3\"><v>4</v></c></row></sheetData><cols><col min=\"2\" max=\"2\" "
                      "hidden=\"1\"/></cols>")
        << QStringList();
    // Row 3 comes before row 1 and again after it, its cells run from B back to A, and B3 is given
    // twice, first as 3 and then as 5.
    QTest::newRow("rows and cells out of order")
        << QByteArray("<sheetData><row r=\"3\"><c r=\"B3\"><v>3</v></c><c r=\"A3\"><v>4</v></c>"
                      "</row><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c "
                      "r=\"B3\"><v>5</v></c></row><row r=\"4\"><c r=\"A4\"><v>6</v></c></row>"
                      "</sheetData>")
        << QStringList();
    // The last value is in C3, but styles reach to the last cell of the sheet. The styled cells
    // must count neither for the size of the result nor as values in their rows.
    QTest::newRow("styled empty cells past the values")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"/><c r=\"B1\"><v>1</v></c>"
                      "<c r=\"XFD1\" s=\"1\"/></row><row r=\"2\" hidden=\"1\"><c r=\"A2\" "
                      "s=\"1\"/></row><row r=\"3\"><c r=\"C3\"><v>3</v></c><c r=\"D3\" "
                      "s=\"1\"/></row><row r=\"4\"><c r=\"B4\" s=\"1\"/></row><row "
                      "r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row></sheetData>")
        << QStringList();
    // The links lie where there are no cells: on A3:B3, in a row without cells, and on C5, below
    // and to the right of the last value. A link gives its cell a text, so links can add rows and
    // columns that the cells alone do not.
    QTest::newRow("hyperlinks")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" "
                      "hidden=\"1\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"/><row r=\"4\">"
                      "<c r=\"B4\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>"
                      "<hyperlinks><hyperlink ref=\"A3:B3\" location=\"S!A1\"/><hyperlink "
                      "ref=\"C5\" location=\"S!A2\"/></hyperlinks>")
        << QStringList();
    // The value in AD3000 stretches the sheet to 30 columns and 3000 rows with nearly nothing in
    // them, with a hidden row standing alone at 900 in the gap.
    QTest::newRow("a stray value far below and to the right")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v>"
                      "</c></row><row r=\"2\" hidden=\"1\"/><row r=\"3\"><c r=\"B3\" "
                      "s=\"1\"/></row><row r=\"4\" hidden=\"1\"><c r=\"A4\"><v>4</v></c>"
                      "</row><row r=\"900\" hidden=\"1\"/><row r=\"3000\"><c "
                      "r=\"AD3000\"><v>9</v></c></row></sheetData>")
        << QStringList();
    // Dates take the finest time part of the first 1,000 rows read of their column.
    QByteArray rows;
    // Column A holds whole days except in row 1100, whose half day comes after the first 1,000
    // rows and so must not give the column a time part. Column B has its first value in row 3,
    // which is still read when two rows are ignored.
    for (int r = 1; r <= 1300; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" +
                (r == 1100 ? QByteArray("45000.5") : QByteArray::number(44000 + r % 7)) +
                "</v></c>";
        if (r == 1200 || r == 3)
            rows += "<c r=\"B" + n + "\" s=\"1\"><v>45000.123</v></c>";
        // Negative numbers in a date style, in rows 250, 500, 750, 1000 and 1250. They are no
        // dates, so they keep their numbers and the warning that names them must be the same both
        // ways.
        if (r % 250 == 0)
            rows += "<c r=\"C" + n + "\" s=\"2\"><v>-" + n + "</v></c>";
        rows += "</row>";
    }
    QTest::newRow("dates past the first 1,000 rows")
        << "<sheetData>" + rows + "</sheetData>" << QStringList();
}

void TstExcelWorkbook::readIntoColumnsAsThroughCells()
{
    // Reads one file twice under each combination of options, once through cells and once into
    // columns, and asks for equality in everything FullRead holds, warnings and counts included.
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shared);
    QStringList escapedShared;
    for (const QString &s : shared)
        escapedShared << s.toHtmlEscaped();
    const QString file = path("in.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {body}, escapedShared)));
    // Each bit of the counter is one option. 21, for instance, is 16 + 4 + 1: two rows ignored,
    // empty rows left out, texts trimmed, but not simplified and hidden rows and columns kept.
    for (int options = 0; options < 32; ++options) {
        const bool trim = options & 1;
        const bool simplify = options & 2;
        const bool ignoreEmpty = options & 4;
        const bool hidden = options & 8;
        const int ignoredRows = options & 16 ? 2 : 0;
        // The switch holds for the whole process. The read through cells goes first, so that each
        // round ends with the switch at true, the state in which the other tests leave it too.
        setExcelReadsIntoColumns(false);
        const FullRead cells = fullRead(file, trim, simplify, ignoreEmpty, ignoredRows, hidden);
        setExcelReadsIntoColumns(true);
        const FullRead columns = fullRead(file, trim, simplify, ignoreEmpty, ignoredRows, hidden);
        // Checked before the comparison: two reads that fail in the same way would be equal and
        // pass.
        QVERIFY2(cells.ok, qPrintable(cells.error));
        QVERIFY2(columns == cells, qPrintable(QStringLiteral("options %1:\n%2\n%3")
                                                  .arg(options)
                                                  .arg(columns.describe(), cells.describe())));
    }
}

void TstExcelWorkbook::farCellWithEmptyRowsLeftOut_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<bool>("reads");

    // 300 is column KN and 16384 is XFD, the last column a sheet has. Kept in full, the sheet of
    // the third row would be 300 columns by 1048576 rows, more than 314 million cells for seven
    // values.
    QTest::newRow("column 300, empty rows left out") << 300 << true << true;
    QTest::newRow("last column, empty rows left out") << 16384 << true << true;
    QTest::newRow("column 300, empty rows kept") << 300 << false << false;
}

// A small sheet with one value in the sheet's last row, far to the right: with empty rows left
// out it is the rows that hold values, whatever the rows and columns it spans; kept, it is
// refused as too large, and the refusal says which option reads it. Both ways of reading.
void TstExcelWorkbook::farCellWithEmptyRowsLeftOut()
{
    QFETCH(int, column);
    QFETCH(bool, ignoreEmpty);
    QFETCH(bool, reads);
    // Turns the column number into letters. The digits of this count run from 1 to 26 with no
    // zero, hence the c - 1 in both places. For 300: 299 % 26 is 13, N, and 299 / 26 is 11; 10 %
    // 26 is 10, K, and 10 / 26 is 0, which ends the loop with KN.
    QByteArray letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    QByteArray body = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c>"
                      "</row>";
    // Rows 2 to 5, which with row 1 and the last row make the six rows that hold values.
    for (int r = 2; r <= 5; ++r) {
        const QByteArray n = QByteArray::number(r);
        body += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
    }
    body += "<row r=\"1048576\"><c r=\"" + letters + "1048576\"><v>9</v></c></row></sheetData>";
    const QString file = path("far.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {body}, {})));
    for (const bool intoColumns : {true, false}) {
        // Both ways of reading must agree here. The switch is put back to true straight after the
        // read, before any check, because a failed check leaves the function.
        setExcelReadsIntoColumns(intoColumns);
        const FullRead r = fullRead(file, false, false, ignoreEmpty, 0, false);
        setExcelReadsIntoColumns(true);
        QCOMPARE(r.ok, reads);
        if (reads) {
            // The values start in column A, so the width is the number of the far column itself,
            // although five of the six rows hold at most a value in A and C.
            QCOMPARE(r.columns, column);
            QCOMPARE(r.rows.size(), 6);
            QVERIFY(r.rows.last().endsWith(QLatin1Char('9')));
        } else {
            // The message begins with the sheet and the file and ends with the option that makes
            // the sheet readable; what stands between them is not fixed by this test.
            QVERIFY2(r.error.startsWith(QStringLiteral("Sheet 'S' of '%1' ").arg(file)),
                     qPrintable(r.error));
            QVERIFY2(r.error.endsWith(QStringLiteral("With \"Ignore empty rows\" on, only the rows "
                                                     "that hold values are read.")),
                     qPrintable(r.error));
        }
    }
}

// A stop asked for while a sheet is read ends the read with the message either way of
// reading gives, and nothing read is kept.
void TstExcelWorkbook::stopWhileReading()
{
    // Column A takes its texts from three shared strings, and column B has a different text in
    // every row.
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 3) +
                "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>t" + n + "</t></is></c></row>";
    }
    const QString file = path("stop.xlsx");
    QVERIFY(xlsxfixture::writeZip(
        file, xlsxfixture::workbookParts({"S"}, {"<sheetData>" + rows + "</sheetData>"},
                                         {"a", "b", "c"})));
    for (const bool intoColumns : {true, false}) {
        setExcelReadsIntoColumns(intoColumns);
        // Raised before the read begins, since untilStop looks at it at each call. It is lowered
        // right after the read, ahead of the checks, so that a failure here does not stop the
        // reads of later tests.
        stopRequested = true;
        const FullRead r = fullRead(file, true, false, true, 0, true);
        stopRequested = false;
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Reading '%1' was stopped.").arg(file));
        QCOMPARE(r.rows, QStringList());
    }
    setExcelReadsIntoColumns(true);
}

void TstExcelWorkbook::progressStopsTheRead_data()
{
    // The type is an int here and in the rows, as Qt Test compares the type of each value streamed
    // in with the type of its column.
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("intoColumns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stopAtCall"); // progress says stop from this call on; 0 never
    QTest::addColumn<bool>("midRead");   // the stop comes before the rows are all read
    const int xlsx = FormatExcelXlsx;
    const int xls = FormatExcelXls;
    // The first call is made before the workbook is loaded; a sheet read into columns is
    // heard from every 4096 rows, by the part's bytes read in blocks of 1 MB.
    QTest::newRow("xlsx into columns, first call") << xlsx << true << 10 << 1 << true;
    // With 20000 rows the second call falls inside the scan, which reports at every 4096 rows.
    QTest::newRow("xlsx into columns, while scanning") << xlsx << true << 20000 << 2 << true;
    // Ten rows end before the first report of the scan, so the second call is the closing one with
    // the fraction 1.0. A stop said there still counts: the rows have been read, but the result is
    // an error and an empty dataset.
    QTest::newRow("xlsx into columns, after scanning") << xlsx << true << 10 << 2 << false;
    QTest::newRow("xlsx through cells, first call") << xlsx << false << 10 << 1 << true;
    QTest::newRow("xlsx through cells, before the cells") << xlsx << false << 10 << 2 << true;
    QTest::newRow("xls, first call") << xls << false << 10 << 1 << true;
    QTest::newRow("xls, before the cells") << xls << false << 10 << 2 << true;
    // 0 as the call to stop at matches no call, so these two rows show that the same files read to
    // the end.
    QTest::newRow("xlsx into columns, no stop") << xlsx << true << 20000 << 0 << false;
    QTest::newRow("xls, no stop") << xls << false << 10 << 0 << false;
}

// The read learns of a stop only from its progress, which the global Stop does not reach
// here: once progress says stop, the read ends with the stop message and an empty dataset,
// by either way of reading an .xlsx sheet and from an .xls workbook.
void TstExcelWorkbook::progressStopsTheRead()
{
    QFETCH(int, fileType);
    QFETCH(bool, intoColumns);
    QFETCH(int, rows);
    QFETCH(int, stopAtCall);
    QFETCH(bool, midRead);
    const QString file = path(fileType == FormatExcelXls ? "stop.xls" : "stop.xlsx");
    {
        // The workbook layer writes both formats through the same calls. The block closes the book
        // before the file is read.
        XlBook book(fileType == FormatExcelXls ? XlBook::Xls : XlBook::Xlsx);
        XlSheet *sheet = book.addSheet(QStringLiteral("S"));
        for (int r = 0; r < rows; ++r) {
            sheet->writeNum(r, 0, r);
            sheet->writeStr(r, 1, QStringLiteral("t%1").arg(r));
        }
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    QVector<double> fractions;
    // The fraction is stored first, so the size of the list is the number of the current call,
    // counted from 1. The answer is false at that one call and would be true again after it; a
    // read that went on asking would show up as a longer list.
    const ProgressCallback progress = [&fractions, stopAtCall](double fraction) {
        fractions << fraction;
        return fractions.size() != stopAtCall;
    };
    setExcelReadsIntoColumns(intoColumns);
    stopRequested = false;
    Dataset d;
    ExcelReadResult read;
    const bool ok = readExcelSheet(
        {fileType, file, "S", false, false, false, 0, false, false, progress}, d, &read);
    const QString error = read.error;
    setExcelReadsIntoColumns(true);
    // Makes sure that the stop came through the callback and that nothing raised the global flag
    // on the way.
    QVERIFY(!stopRequested);
    // Progress may stand still but not go back, also over the change from one stage of the read to
    // the next.
    QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
    // The row without a stop ends here: all rows read, and 1.0 reported as the last fraction.
    if (stopAtCall == 0) {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(d.rowCount(), rows);
        QCOMPARE(fractions.last(), 1.0);
        return;
    }
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("Reading '%1' was stopped.").arg(file));
    QCOMPARE(d.rowCount(), 0);
    QCOMPARE(d.columnCount(), 0);
    // Once told to stop, the read asks no more.
    QCOMPARE(fractions.size(), stopAtCall);
    // midRead says whether the stop came before the end: true when the last fraction told is below
    // 1.0, false when it was the closing call.
    QCOMPARE(fractions.last() < 1.0, midRead);
}

void TstExcelWorkbook::numberInLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << "en_US"
                             << "1234.5,-1000000";
    // The decimal sign follows the locale but no group separators are put in: 1234.5 becomes
    // "1234,5" and the million stays "-1000000". Joined by a comma, the two cells look like three.
    QTest::newRow("German") << "de_DE"
                            << "1234,5,-1000000";
}

void TstExcelWorkbook::numberInLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    const QString file = path("n.xlsx");
    QVERIFY(xlsxfixture::writeZip(
        file,
        xlsxfixture::workbookParts({"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1234.5</v></c>"
                                           "<c r=\"B1\"><v>-1000000</v></c></row></sheetData>"})));
    // Set after the package is written, so that it bears on the read alone. cleanup puts the C
    // locale back.
    QLocale::setDefault(QLocale(locale));
    Dataset d;
    ExcelReadResult read;
    // Only the format and the path are given; the other options keep their defaults, and the
    // missing sheet name means the first sheet.
    QVERIFY2(readExcelSheet({FormatExcelXlsx, file}, d, &read), qPrintable(read.error));
    QCOMPARE(d.row(RowIndex(0)).join(','), expected);
}

void TstExcelWorkbook::numbersInShortestDigits_data()
{
    QTest::addColumn<QByteArray>("written"); // as the sheet's XML holds it
    QTest::addColumn<QString>("expected");
    // The double nearest to 1E+23 is a little below it, so printing its exact value would give
    // 99999999999999991611392. The shortest digits that lead back to the same double are a single
    // 1, followed by 23 zeros.
    QTest::newRow("1E+23") << QByteArray("1E+23") << "1" + QString(23, '0');
    QTest::newRow("17 digits") << QByteArray("1.234567890123457E+17") << "123456789012345700";
    QTest::newRow("1e+300") << QByteArray("1e+300") << "1" + QString(300, '0');
    // Seventeen digits are needed for this one. The exponent 308 puts 309 digits before the point,
    // so 292 zeros follow.
    QTest::newRow("largest double")
        << QByteArray("1.7976931348623157E+308") << "17976931348623157" + QString(292, '0');
    // The other end of the range: 323 zeros after the point and then the one digit that tells this
    // double from zero.
    QTest::newRow("smallest subnormal") << QByteArray("5e-324") << "0." + QString(323, '0') + "5";
    QTest::newRow("small") << QByteArray("-1.25E-7") << "-0.000000125";
    QTest::newRow("0.1") << QByteArray("0.1") << "0.1";
    QTest::newRow("decimals") << QByteArray("-1234.5678") << "-1234.5678";
    QTest::newRow("0.1 + 0.2 as written")
        << QByteArray("0.30000000000000004") << "0.30000000000000004";
    QTest::newRow("integer") << QByteArray("120") << "120";
    QTest::newRow("zero") << QByteArray("0") << "0";
    // A number past the largest double is no finite number: empty, as error cells read.
    QTest::newRow("past the largest double") << QByteArray("1.797693134862316E+308") << "";
    // A text below the smallest subnormal keeps the sheet's text.
    QTest::newRow("below the smallest subnormal") << QByteArray("1e-400") << "1e-400";
}

// Number cells read as the shortest digits that give the value back, in fixed notation, by
// both ways of reading an .xlsx sheet and from an .xls workbook.
void TstExcelWorkbook::numbersInShortestDigits()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);
    // The .xlsx is made from literal XML so that the number reaches the reader in exactly the form
    // of the row. The second cell holds "x" so that a number that reads as empty still leaves a
    // row of two cells to compare.
    const QString xlsx = path("n.xlsx");
    QVERIFY(xlsxfixture::writeZip(
        xlsx, xlsxfixture::workbookParts(
                  {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>" + written +
                          "</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                          "</sheetData>"})));
    for (const bool intoColumns : {false, true}) {
        setExcelReadsIntoColumns(intoColumns);
        const ReadResult r = readBack(xlsx, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, QStringList{expected + ",x"});
    }
    setExcelReadsIntoColumns(true);

    // A number that does not fit a double cannot be handed to writeNum, so the rows about such
    // texts end here and check the .xlsx side only.
    bool ok = false;
    const double value = QString::fromLatin1(written).toDouble(&ok);
    if (!ok)
        return;
    const QString xls = path("n.xls");
    {
        // An .xls cell holds the double and not its text, so the digits expected here can only
        // come from the value.
        XlBook book(XlBook::Xls);
        XlSheet *sheet = book.addSheet(QStringLiteral("S"));
        sheet->writeNum(0, 0, value, -1);
        QVERIFY2(book.save(xls), qPrintable(book.errorMessage()));
    }
    Dataset d;
    ExcelReadResult read;
    QVERIFY2(readExcelSheet({FormatExcelXls, xls, "S"}, d, &read), qPrintable(read.error));
    QCOMPARE(d.cell(RowIndex(0), ColumnIndex(0)), expected);
}

namespace
{

const QByteArray mainUri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The namespaces of the strict variant of the file format. They stand for the same elements and
// attributes as the two transitional ones beside them.
const QByteArray strictMainUri = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// This is also the front part of relationship types, as in linkRel above, so replacing it in a
// part changes the namespace and the types at once.
const QByteArray relUri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray strictRelUri = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// A small workbook of one sheet "S" in the shape named, as other programs write them.
xlsxfixture::Parts shapedWorkbook(const QByteArray &shape, const QByteArray &body)
{
    // The 1904 date system is switched on for any shape whose name starts with "1904". "1904 book"
    // has no branch below and differs from the plain workbook in that alone, while an empty shape,
    // which the table uses often, gives the plain workbook.
    xlsxfixture::Parts parts =
        xlsxfixture::workbookParts({"S"}, {body}, {}, shape.startsWith("1904"));
    for (auto &part : parts) {
        QByteArray &xml = part.second;
        if (shape == "1904 extension" && part.first == "xl/workbook.xml") {
            // A later program's extension whose element shares the local name workbookPr.
            xml.replace("</sheets>",
                        "</sheets><extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\" "
                        "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/"
                        "11/main\"><x15:workbookPr chartTrackingRefBase=\"1\"/></ext></extLst>");
        } else if (shape == "strict") {
            // Both replacements run over every part, so the relationship files change together
            // with the sheets and the workbook.
            xml.replace(mainUri, strictMainUri);
            xml.replace(relUri, strictRelUri);
        } else if (shape == "prefixed") {
            // Every SpreadsheetML element with the prefix x, no default namespace.
            if (part.first.startsWith("xl/worksheets/") || part.first == "xl/workbook.xml") {
                // The default namespace is given the prefix x instead, so from here on an element
                // without the prefix would belong to no namespace. The loop that follows puts the
                // prefix on every tag.
                xml.replace("xmlns=\"" + mainUri + "\"", "xmlns:x=\"" + mainUri + "\"");
                QByteArray out;
                // Copies the part and adds "x:" after each "<", or after "</" for a closing tag:
                // <row r="1"></row> becomes <x:row r="1"></x:row>. The <?xml line is left alone.
                // It works on bytes and not on parsed XML, which is enough because a "<" in text
                // or attributes has to be escaped and so each one found starts a tag.
                for (int i = 0; i < xml.size(); ++i) {
                    out += xml.at(i);
                    if (xml.at(i) == '<' && i + 1 < xml.size() && xml.at(i + 1) != '?')
                        out += xml.at(i + 1) == '/' ? (++i, QByteArray("/x:")) : "x:";
                }
                xml = out;
            }
        } else if (shape == "utf-16 declared") {
            // Changes the declaration and leaves the bytes in UTF-8, so the part says something
            // untrue about itself.
            xml.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
        } else if (shape == "backslashes") {
            // Only the names of the entries change. The relationships inside still use "/", so the
            // reader has to match the two.
            part.first.replace('/', '\\');
        } else if (shape == "macro sheet" || shape == "dialog sheet") {
            // The sheet's root and relationship of that kind, its cells in SpreadsheetML.
            const bool macro = shape == "macro sheet";
            // The macro sheet's root gets its own namespace under the prefix xm, while the default
            // namespace stays that of SpreadsheetML. The rows and cells inside therefore keep
            // their meaning without a prefix.
            if (part.first == "xl/worksheets/sheet1.xml" && macro) {
                xml.replace("<worksheet xmlns=", "<xm:macrosheet xmlns:xm=\"http://schemas."
                                                 "microsoft.com/office/excel/2006/main\" xmlns=");
                xml.replace("</worksheet>", "</xm:macrosheet>");
            } else if (part.first == "xl/worksheets/sheet1.xml") {
                xml.replace("<worksheet ", "<dialogsheet ");
                xml.replace("</worksheet>", "</dialogsheet>");
            } else if (part.first == "xl/_rels/workbook.xml.rels") {
                // The kind of a sheet is told by the type of its relationship as well as by its
                // root element, so both are changed.
                xml.replace("relationships/worksheet\"",
                            macro ? "relationships/xlMacrosheet\"" : "relationships/dialogsheet\"");
            }
        }
    }
    // Added after the loop, which walks over the same list. The second part holds 99 in A1 where
    // the first holds something else, so the two are not interchangeable.
    if (shape == "backslash twin") {
        // A second entry for the sheet's part, named with backslashes.
        xlsxfixture::addPart(parts, "xl\\worksheets\\sheet1.xml",
                             xlsxfixture::sheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>99"
                                                   "</v></c></row></sheetData>"));
    }
    return parts;
}

} // namespace

void TstExcelWorkbook::readAsOtherReaders_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QByteArray>("body"); // of the sheet's <worksheet>
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("warning"); // a text one warning holds, or empty for none

    // The date shows which date system was used: serial 1 is 1900-01-01 in the one and 1904-01-02
    // in the other. The text beside it shows that plain cells of the shape are found too.
    const QByteArray dateCell = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>"
                                "<c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                "</sheetData>";
    QTest::newRow("1904 book with an extension named workbookPr")
        << QByteArray("1904 extension") << dateCell << QStringList{"1904-01-02,x"} << "";
    QTest::newRow("strict SpreadsheetML")
        << QByteArray("strict") << dateCell << QStringList{"1900-01-01,x"} << "";
    QTest::newRow("prefixed elements")
        << QByteArray("prefixed") << dateCell << QStringList{"1900-01-01,x"} << "";
    QTest::newRow("part names with backslashes")
        << QByteArray("backslashes") << dateCell << QStringList{"1900-01-01,x"} << "";
    QTest::newRow("UTF-8 parts declaring UTF-16")
        << QByteArray("utf-16 declared") << dateCell << QStringList{"1900-01-01,x"} << "";
    // Of a markup-compatibility block the fallback is read; extension elements in a sheet,
    // cells among them, are passed over.
    QTest::newRow("alternate content and extensions")
        << QByteArray()
        << QByteArray("<sheetData><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats."
                      "org/markup-compatibility/2006\"><mc:Choice Requires=\"x14\"><row r=\"1\">"
                      "<c r=\"A1\"><v>1</v></c></row></mc:Choice><mc:Fallback><row r=\"1\"><c "
                      "r=\"A1\"><v>2</v></c></row></mc:Fallback></mc:AlternateContent><row "
                      "r=\"2\"><c r=\"A2\"><v>3</v></c><e:c xmlns:e=\"urn:other\" r=\"B2\"><v>4"
                      "</v></e:c></row></sheetData>")
        << QStringList{"2", "3"} << "";
    // A duration reads as a numeric cell of that many days in a date format reads.
    QTest::newRow("ISO durations")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>PT24H0M0.000S</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" "
                      "t=\"d\"><v>P1DT12H</v></c></row><row r=\"4\"><c r=\"A4\" s=\"2\"><v>1.5"
                      "</v></c></row></sheetData>")
        << QStringList{"1900-01-01T00:00", "1900-01-01T00:00", "1900-01-01T12:00",
                       "1900-01-01T12:00"}
        << "";
    // A date before the book's first day reads as the other dates of its column read.
    QTest::newRow("ISO dates before the first day")
        << QByteArray("1904 book")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>1850-03-01</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>1903-12-31T23:59:59</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\" t=\"d\"><v>2020-05-06T07:08:09</v></c></row>"
                      "</sheetData>")
        << QStringList{"1850-03-01T00:00:00", "1903-12-31T23:59:59", "2020-05-06T07:08:09"} << "";
    // A boolean without a value reads as empty and not as false; only a stored 0 is "false".
    QTest::newRow("boolean cells without a value")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"b\"/><c r=\"B1\" t=\"b\"><v></v>"
                      "</c><c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>0</v></c></row>"
                      "</sheetData>")
        << QStringList{",,true,false"} << "";
    // The three cells read as empty with one warning that counts them. They keep their place, so 5
    // stays in the fourth column.
    QTest::newRow("numbers that are not finite")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>NaN</v></c><c r=\"B1\"><v>1e999</v>"
                      "</c><c r=\"C1\"><v>-INF</v></c><c r=\"D1\"><v>5</v></c></row></sheetData>")
        << QStringList{",,,5"} << "3 cell(s) of sheet 'S' hold no finite number";
    // Damaged or odd cells are read as spreadsheet programs read them, with a warning where
    // something is left out or empty.
    QTest::newRow("error values")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"e\">"
                      "<v>#N/A</v></c></row><row r=\"2\"><c r=\"C2\" t=\"e\"><v>#DIV/0!</v>"
                      "</c><c r=\"D2\"><v>2</v></c></row></sheetData>")
        << QStringList{"1,,,", ",,,2"} << "2 cell(s) of sheet 'S' hold error values";
    // The cell lies one row past 1048576. It is left out with a warning and does not widen the
    // result to column D.
    QTest::newRow("cell in a row past the last one")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row "
                      "r=\"1048577\"><c r=\"D1048577\"><v>2</v></c></row></sheetData>")
        << QStringList{"1"} << "the sheet's last row (1048576)";
    // Here the row is 1 but the cells' own references point outside: one past the last row, the
    // other to XFE, one past the last column XFD. Both are counted in one warning.
    QTest::newRow("cell named past the last row")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"D1048577\">"
                      "<v>2</v></c><c r=\"XFE1\"><v>3</v></c></row></sheetData>")
        << QStringList{"1"} << "2 cell(s) of sheet 'S' lie past the sheet's last row";
    // The workbook has no string with index 5. The cell is passed over, not read as empty text, so
    // the result has a single column.
    QTest::newRow("shared string past the table")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\">"
                      "<v>5</v></c></row></sheetData>")
        << QStringList{"1"} << "refer to shared strings the workbook does not hold";
    // A cell typed as a date whose text is no date keeps the text, and no warning is given since
    // nothing is lost.
    QTest::newRow("date cells holding no date")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>P-1D</v></c><c r=\"B1\" "
                      "t=\"d\"><v>2020-13-45</v></c><c r=\"C1\" t=\"d\"><v>hello</v></c></row>"
                      "</sheetData>")
        << QStringList{"P-1D,2020-13-45,hello"} << "";
    // Rows and cells outside the sheet data's rows are passed over.
    QTest::newRow("rows outside the sheet data")
        << QByteArray()
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><row r=\"5\"><c "
                      "r=\"A5\"><v>9</v></c></row><c r=\"B1\"><v>2</v></c></row></sheetData>"
                      "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row><extLst><ext uri=\"{x}\">"
                      "<row r=\"4\"><c r=\"A4\"><v>8</v></c></row></ext></extLst>")
        << QStringList{"1,2"} << "";
    // Macro sheets and dialog sheets can hold cells and read as worksheets do. Writing into them
    // is refused; see onlyWorksheetsAreWrittenInto.
    QTest::newRow("macro sheet") << QByteArray("macro sheet") << dateCell
                                 << QStringList{"1900-01-01,x"} << "";
    QTest::newRow("dialog sheet") << QByteArray("dialog sheet") << dateCell
                                  << QStringList{"1900-01-01,x"} << "";
    // 20 MB of white space between the rows compress far more than 250 times; the part is
    // still well within what a workbook may hold.
    QTest::newRow("part compressing 250 times and more")
        << QByteArray()
        << "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(20 << 20, ' ') +
               "</sheetData>"
        << QStringList{"1"} << "";
}

// Workbooks of the shapes real ones come in read as other readers read them.
void TstExcelWorkbook::readAsOtherReaders()
{
    QFETCH(QByteArray, shape);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QFETCH(QString, warning);
    // One package is read both ways, and the rows and the warnings must be right for each.
    const QString file = path("shape.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, shapedWorkbook(shape, body)));
    for (const bool intoColumns : {false, true}) {
        setExcelReadsIntoColumns(intoColumns);
        // Empty rows are kept in this read. Rows that the reader should have passed over, such as
        // those outside the sheet data, would otherwise only show if they carried a value of their
        // own.
        const ReadResult r = readBack(file, QString(), 0, false, false);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, expected);
        const QString warnings = r.warnings.join('\n');
        // A row without an expected warning requires that there is none; with one, it is enough
        // that the text occurs among the warnings.
        QVERIFY2(warning.isEmpty() ? warnings.isEmpty() : warnings.contains(warning),
                 qPrintable(warnings));
    }
    setExcelReadsIntoColumns(true);
}

// A chart sheet holds no cells: asked for by name it is named as a chart sheet; the first sheet
// of a book is its first worksheet (a dialog sheet "D" before it is passed over too).
void TstExcelWorkbook::chartSheetsAreNamed_data()
{
    // The sheet column has a small notation of its own: a value that starts with "*dialog" asks
    // for a book whose first sheet is a dialog sheet "D" in place of the chart sheet "C". What
    // follows the space is the sheet to read.
    QTest::addColumn<bool>("withWorksheet"); // a worksheet "W" after the chart sheet "C"
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("result"); // the rows, or the error with %1 for the path
    QTest::newRow("first sheet after a chart sheet") << true << ""
                                                     << "1";
    QTest::newRow("first sheet after a dialog sheet") << true << "*dialog"
                                                      << "1";
    // Read by its name, the dialog sheet is accepted; it holds one blank cell, so there are no
    // rows and no error. The expected text is therefore empty.
    QTest::newRow("dialog sheet by name") << true << "*dialog D"
                                          << "";
    QTest::newRow("only a dialog sheet") << false << "*dialog"
                                         << "";
    // Unlike a dialog sheet, a chart sheet cannot be read even when it is named. The message gives
    // its name and says what to choose instead.
    QTest::newRow("chart sheet by name")
        << true << "C"
        << "Sheet 'C' of '%1' is a chart sheet, which holds no cells to read: choose a worksheet.";
    QTest::newRow("chart sheet by position")
        << true << "1"
        << "Sheet 'C' of '%1' is a chart sheet, which holds no cells to read: choose a worksheet.";
    QTest::newRow("only a chart sheet")
        << false << ""
        << "'%1' holds no worksheet, only the chart sheet(s) 'C', which hold no cells to read.";
}

void TstExcelWorkbook::chartSheetsAreNamed()
{
    QFETCH(bool, withWorksheet);
    QFETCH(QString, sheet);
    QFETCH(QString, result);
    const QString file = path("charts.xlsx");
    // A sheet without content stands for a chart sheet in the fixture.
    QList<xlsxfixture::Sheet> sheets{{"C", QByteArray()}};
    // mid(8) drops "*dialog" and the space after it: "*dialog D" leaves "D", while plain "*dialog"
    // is shorter than that and leaves an empty name, which asks for the first sheet.
    if (sheet.startsWith("*dialog")) {
        // A dialog sheet first (it holds a blank cell, no values), a worksheet after it.
        sheet = sheet.mid(8);
        sheets = {{"D", xlsxfixture::worksheet("", "<row r=\"1\"><c r=\"A1\"/></row>")}};
    }
    if (withWorksheet)
        sheets.append(
            {"W", xlsxfixture::worksheet("", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
    QVERIFY(xlsxfixture::write(file, sheets));
    // The fixture makes D as a worksheet. Its relationship type and its root element are then
    // changed in the parts read back, and the book is written a second time with these two parts
    // in place of its own.
    if (sheets.first().name == "D") {
        const auto entries = xlsxfixture::readZip(file);
        QByteArray rels = entries.value("xl/_rels/workbook.xml.rels").data;
        rels.replace("/worksheet\" Target=\"worksheets/sheet1.xml",
                     "/dialogsheet\" Target=\"worksheets/sheet1.xml");
        QByteArray dialog = entries.value("xl/worksheets/sheet1.xml").data;
        dialog.replace("<worksheet ", "<dialogsheet ").replace("</worksheet>", "</dialogsheet>");
        QVERIFY(xlsxfixture::write(
            file, sheets,
            {{"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/sheet1.xml", dialog}}));
    }
    const ReadResult r = readBack(file, sheet);
    // One column serves for both outcomes: the rows joined by "|" if the read succeeded, else the
    // error. Results without %1 pass through arg unchanged.
    QCOMPARE(r.ok ? r.rows.join('|') : r.error, result.arg(file));
}

void TstExcelWorkbook::onlyWorksheetsAreWrittenInto_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<QString>("error");   // what the refusal of a write into sheet "S" says
    QTest::addColumn<QString>("warning"); // what reading "S" warns
    QTest::newRow("macro sheet") << QByteArray("macro sheet")
                                 << "is a macro sheet, which Quarrow does not write into"
                                 << QString();
    QTest::newRow("dialog sheet") << QByteArray("dialog sheet")
                                  << "is a dialog sheet, which Quarrow does not write into"
                                  << QString();
    QTest::newRow("chart sheet") << QByteArray("chart sheet")
                                 << "is a chart sheet, which Quarrow does not write into"
                                 << QString();
    // A sheet the workbook lists without a relationship reads as empty, as spreadsheet
    // programs show it, and is not written into.
    QTest::newRow("sheet without its part") << QByteArray("no part") << "has no part in the package"
                                            << "Sheet 'S' has no part in the package";
}

void TstExcelWorkbook::onlyWorksheetsAreWrittenInto()
{
    QFETCH(QByteArray, shape);
    QFETCH(QString, error);
    QFETCH(QString, warning);
    const QString file = path("kinds.xlsx");
    const QByteArray cells = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    if (shape == "chart sheet") {
        QVERIFY(xlsxfixture::write(file, {{"S", QByteArray()}}));
    } else if (shape == "no part") {
        // The part-less sheet is a second entry in the workbook's list with an empty relationship
        // id. "W" stays as it is, so the book itself remains complete.
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"W"}, {cells});
        for (auto &part : parts) {
            if (part.first == "xl/workbook.xml")
                part.second.replace("</sheets>",
                                    "<sheet name=\"S\" sheetId=\"9\" r:id=\"\"/></sheets>");
        }
        QVERIFY(xlsxfixture::writeZip(file, parts));
    } else {
        QVERIFY(xlsxfixture::writeZip(file, shapedWorkbook(shape, cells)));
    }
    // Reading comes first, to show that the refusal concerns writing only: these sheets can be
    // read. The chart sheet is skipped, as it has no cells to read.
    if (shape != "chart sheet") {
        const ReadResult r = readBack(file, "S");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.rows, shape == "no part" ? QStringList() : QStringList{"1"});
        QVERIFY2(warning.isEmpty() ? r.warnings.isEmpty() : r.warnings.join('\n').contains(warning),
                 qPrintable(r.warnings.join('\n')));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes before the attempts. Each refusal must leave the file equal to them, which also
    // covers a save that would write the same content in a new package.
    const QByteArray before = f.readAll();
    f.close();
    // Overwriting and appending reach the sheet in different ways, and both have to refuse it.
    for (const bool append : {false, true}) {
        QString message;
        QVERIFY(!writeExcelSheet(
            sheetWrite(FormatExcelXlsx, file, "S").existing().appending(append).header(false),
            workbookTable({"h"}, {{"2"}}), &message));
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
    }
}

// A sheet about to be overwritten is not read: the save passes its old rows over, keeping the
// heights and hiding of rows for the rows written in their place, and hears a stop as it goes.
void TstExcelWorkbook::sheetToClearKeepsRowsOnly()
{
    const QString file = path("clear.xlsx");
    // Ten thousand rows with a value each, and two with something besides: row 3 is hidden and row
    // 9000 has its own height. Enough rows for the save to ask about a stop while it passes over
    // them.
    QByteArray rows = "<sheetData>";
    for (int r = 1; r <= 10000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"" +
                (r == 3      ? QByteArray(" hidden=\"1\"")
                 : r == 9000 ? QByteArray(" ht=\"30\" customHeight=\"1\"")
                             : QByteArray()) +
                "><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) +
                "</v></c></row>";
    QVERIFY(
        xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {rows + "</sheetData>"})));
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    // The stopped save goes first, so that it meets the original file; the second round then saves
    // over it.
    for (const bool stop : {true, false}) {
        XlBook book(XlBook::Xlsx);
        QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
        // Gives the sheet without its rows, in contrast to getSheet. The old rows are still in the
        // package and are gone through at the save.
        XlSheet *sheet = book.getSheetToClear(0);
        QVERIFY(sheet);
        QVERIFY(sheet->rows().empty());
        sheet->writeStr(0, 0, QStringLiteral("new"));
        if (stop) {
            // Answers stop at the first question. The file must then hold its old bytes.
            QVERIFY(!book.save(file, [](double) { return false; }));
            QVERIFY2(book.errorMessage().contains("stopped"), qPrintable(book.errorMessage()));
            QVERIFY(original.open(QIODevice::ReadOnly));
            QCOMPARE(original.readAll(), before);
            original.close();
        } else {
            QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
        }
    }
    XlBook book(XlBook::Xlsx);
    QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    // Indexes count from 0 here, so the row r="3" is 2 and r="9000" is 8999. lastRow is one past
    // the last row with cells: only the new row has any, though the row elements kept for their
    // height and hiding go on further down.
    QCOMPARE(sheet->readStr(0, 0), QString("new"));
    QCOMPARE(sheet->lastRow(), 1);
    QVERIFY(sheet->rowHidden(2));
    QCOMPARE(sheet->rowHeight(8999), 30.0);
    QVERIFY(!sheet->rowHidden(3));
}

void TstExcelWorkbook::badPackage_data()
{
    // The kind selects how badPackage damages the file, and the reason is a part of the message
    // the read must give.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero bytes") << QByteArray("empty") << "is empty";
    QTest::newRow("not a zip") << QByteArray("text") << "not a readable .xlsx package";
    QTest::newRow("truncated") << QByteArray("truncated") << "not a readable .xlsx package";
    QTest::newRow("DTD in a part") << QByteArray("dtd") << "document type declaration";
    QTest::newRow("huge shared string table") << QByteArray("strings") << "shared string table";
    QTest::newRow("hyperlink over the whole sheet")
        << QByteArray("link") << "covers too many cells";
    // With empty rows left out the two rows are read (farCellWithEmptyRowsLeftOut).
    QTest::newRow("used range to the last row, empty rows kept, near the memory limit")
        << QByteArray("range")
        << "more than the memory limit of 4.0 GB allows. With \"Ignore empty rows\" on";
    // 70 million bytes of white space against the 0.05 GB that the pretended memory use of 3.95
    // leaves under the limit of 4.0.
    QTest::newRow("part read whole past the memory limit")
        << QByteArray("bigpart") << "expands to 70 MB, more than the memory limit";
    QTest::newRow("sheet not found") << QByteArray("nosheet") << "Sheet 'nope' not found.";
    QTest::newRow("sheet part failing its checksum")
        << QByteArray("crc") << "is damaged (CRC error)";
    QTest::newRow("part shorter than its entry says")
        << QByteArray("short") << "is damaged (it ends before the size its directory entry gives)";
    QTest::newRow("two parts of one name") << QByteArray("twice") << "two parts named";
    QTest::newRow("two parts of one name, one with backslashes")
        << QByteArray("backslash twin")
        << "two parts named 'xl/worksheets/sheet1.xml', one of them with '\\' for '/'";
    QTest::newRow("local header naming another part")
        << QByteArray("local") << "names another part";
    QTest::newRow("part in an encoding no codec reads")
        << QByteArray("encoding") << "in an encoding Quarrow cannot read (x-unheard-of)";
}

// Each branch makes bad.xlsx in its own way; the read and its checks at the end are shared. A
// branch may also choose the sheet to read and whether empty rows are kept.
void TstExcelWorkbook::badPackage()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, reason);
    const QString file = path("bad.xlsx");
    const QByteArray cell = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    QString sheet;
    bool ignoreEmpty = true;
    if (kind == "empty" || kind == "text") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kind == "text" ? "a,b\n1,2\n" : "");
    } else if (kind == "truncated") {
        // Half of a good package. The directory of a zip file stands at its end, so the cut takes
        // it away.
        const QString whole = path("whole.xlsx");
        QVERIFY(xlsxfixture::writeZip(whole, xlsxfixture::workbookParts({"S"}, {cell})));
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().left(int(in.size() / 2)));
    } else if (kind == "dtd") {
        // The first part in the list is the sheet. Its text is built from nested entities, which
        // would grow to twelve letters if they were expanded; the part must be refused for having
        // a document type at all.
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {cell});
        parts[0].second =
            "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData><row r=\"1\"><c r=\"A1\" "
            "t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>";
        QVERIFY(xlsxfixture::writeZip(file, parts));
    } else if (kind == "crc") {
        // The sheet part stored as it is, then one digit changed behind libzip's back: only
        // the checksum at the end of the part tells.
        const xlsxfixture::Parts parts = xlsxfixture::workbookParts(
            {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>424242</v></c></row></sheetData>"});
        int code = 0;
        // The package is built with libzip directly because the compression method has to be
        // chosen for each entry.
        zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        QVERIFY(z);
        for (const auto &part : parts) {
            // The last argument 0 leaves the buffer with the caller. libzip reads it when the
            // archive is closed, so `parts` must live and stay unchanged until zip_close.
            zip_source_t *src =
                zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
            const zip_int64_t i =
                zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
            QVERIFY(i >= 0);
            // Stored without compression, the digits stand in the file as they are and can be
            // found and changed there.
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        }
        QVERIFY(zip_close(z) == 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The number occurs once in the whole file, so the replacement hits the sheet's data and
        // nothing else. It has the same length, which keeps every offset in the package right.
        QVERIFY(bytes.count("424242") == 1);
        bytes.replace("424242", "424243");
        // Back to the start, as readAll left the position at the end and the changed bytes have to
        // go over the old ones.
        f.seek(0);
        f.write(bytes);
    } else if (kind == "backslash twin") {
        QVERIFY(xlsxfixture::writeZip(file, shapedWorkbook(kind, cell)));
    } else if (kind == "short" || kind == "twice" || kind == "local") {
        // The package as libzip writes it; its headers then changed behind libzip's back.
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {cell});
        // The same sheet part once more, which makes two entries of one name.
        if (kind == "twice")
            parts.append(parts.first());
        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        QVERIFY(z);
        for (const auto &part : parts) {
            zip_source_t *src =
                zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
            // libzip refuses a second entry of one name: it is added under another and renamed
            // in the directory below.
            const QByteArray name = zip_name_locate(z, part.first.toUtf8().constData(), 0) >= 0
                                        ? part.first.toUtf8().replace("sheet1", "sheetX")
                                        : part.first.toUtf8();
            QVERIFY(zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8) >= 0);
        }
        QVERIFY(zip_close(z) == 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The signature that begins an entry of the central directory. Local headers and data lie
        // before this point and the directory after it, so it tells the two places of a part name
        // apart.
        const int directory = bytes.indexOf("PK\x01\x02");
        QVERIFY(directory > 0);
        if (kind == "short") {
            // The styles part's entry, in the directory and in its local header, claims ten
            // bytes more than the part holds.
            const int entry = bytes.indexOf("xl/styles.xml", directory) - 46;
            const int local = bytes.indexOf("xl/styles.xml") - 30;
            // The uncompressed size is at offset 24 of a directory entry and at 22 of a local
            // header. It is stored low byte first, so ten more in its first byte is ten more in
            // the size, as long as that byte is below 246. Both places are changed so that they
            // agree with each other and differ from the data.
            for (int at : {entry + 24, local + 22}) {
                auto *size = reinterpret_cast<uchar *>(bytes.data() + at);
                size[0] = uchar(size[0] + 10);
            }
        } else if (kind == "twice") {
            // The last occurrence is the name in the directory. Only this one becomes sheet1, so
            // the second entry's local header goes on saying sheetX. 24 is the length of the name.
            const int second = bytes.lastIndexOf("xl/worksheets/sheetX.xml");
            QVERIFY(second > directory);
            bytes.replace(second, 24, "xl/worksheets/sheet1.xml");
        } else {
            // The sheet's local header names a part the directory does not.
            const int local = bytes.indexOf("xl/worksheets/sheet1.xml");
            QVERIFY(local < directory);
            bytes.replace(local, 24, "xl/worksheets/sheet9.xml");
        }
        f.seek(0);
        f.write(bytes);
    } else if (kind == "encoding") {
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {cell});
        // Changes the declared encoding to a name that no codec has.
        parts[0].second.replace("encoding=\"UTF-8\"", "encoding=\"x-unheard-of\"");
        QVERIFY(xlsxfixture::writeZip(file, parts));
    } else if (kind == "strings") {
        // The table holds one string but claims two thousand million. The claim alone must lead to
        // a refusal, not to room being made for that many.
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {cell}, {"x"});
        for (auto &p : parts) {
            if (p.first == "xl/sharedStrings.xml")
                p.second.replace("uniqueCount=\"1\"", "uniqueCount=\"2000000000\"");
        }
        QVERIFY(xlsxfixture::writeZip(file, parts));
    } else if (kind == "link") {
        // The link spans 16384 columns by 1048576 rows, more than 17 thousand million cells, each
        // of which would have to take the link's text.
        QVERIFY(xlsxfixture::writeZip(
            file, xlsxfixture::workbookParts(
                      {"S"},
                      {cell +
                       "<hyperlinks><hyperlink ref=\"A1:XFD1048576\" r:id=\"rIdL\"/></hyperlinks>"},
                      {}, false, {{0, linkRel}})));
    } else if (kind == "range") {
        // Two values, but with empty rows kept a table of 26 columns by 1048576 rows, over 27
        // million cells. The pretended use of 3.9 GB leaves a tenth of a gigabyte under the limit
        // of 4.0, so the refusal does not depend on the memory of the machine that runs the test.
        QVERIFY(xlsxfixture::writeZip(
            file,
            xlsxfixture::workbookParts(
                {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                        "<row r=\"1048576\"><c r=\"Z1048576\"><v>1</v></c></row></sheetData>"})));
        resetGraphGlobals();
        setMemoryUsageReader([] { return 3.9; });
        ignoreEmpty = false;
    } else if (kind == "bigpart") {
        // White space that compresses to almost nothing, in the workbook part (read whole).
        xlsxfixture::Parts parts = xlsxfixture::workbookParts({"S"}, {cell});
        for (auto &p : parts) {
            if (p.first == "xl/workbook.xml")
                p.second.replace("<sheets>", QByteArray(70000000, ' ') + "<sheets>");
        }
        QVERIFY(xlsxfixture::writeZip(file, parts));
        resetGraphGlobals();
        setMemoryUsageReader([] { return 3.95; });
    } else if (kind == "nosheet") {
        QVERIFY(xlsxfixture::writeZip(file, xlsxfixture::workbookParts({"S"}, {cell})));
        sheet = "nope";
    }
    // Read with the settings the branch chose. The memory reader and the globals are set back
    // before the checks, since a failed check would leave them for the next test.
    const ReadResult r = readBack(file, sheet, 0, false, ignoreEmpty);
    setMemoryUsageReader({});
    resetGraphGlobals();
    QVERIFY(!r.ok);
    QVERIFY(r.rows.isEmpty());
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
    // Every refusal names the file except the one for a missing sheet, whose message is about the
    // sheet.
    if (kind != "nosheet")
        QVERIFY2(r.error.contains(file), qPrintable(r.error));
}

void TstExcelWorkbook::partsInOtherEncodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::newRow("UTF-16 LE with a byte order mark") << QByteArray("UTF-16LE") << true;
    QTest::newRow("UTF-16 BE with a byte order mark") << QByteArray("UTF-16BE") << true;
    // Neither a mark nor the declaration, which says UTF-16, gives the byte order here. It can
    // only be told from how the first characters are stored.
    QTest::newRow("UTF-16 LE without one") << QByteArray("UTF-16LE") << false;
    QTest::newRow("ISO-8859-1 as declared") << QByteArray("ISO-8859-1") << false;
}

// Every XML part in another encoding XML allows (as some office programs save) reads as
// the same part in UTF-8 would, and a sheet added to such a workbook leaves it readable.
void TstExcelWorkbook::partsInOtherEncodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, byteOrderMark);
    // Null if Qt has no codec of the name, in which case the test could not build its file.
    QTextCodec *textCodec = QTextCodec::codecForName(codec);
    QVERIFY(textCodec);
    // Characters outside ASCII stand in the sheet name, in a shared string and in an inline
    // string, so the workbook part, the string table and the sheet each show whether they were
    // decoded rightly.
    xlsxfixture::Parts parts = xlsxfixture::workbookParts(
        {"S\xc3\xa9"},
        {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
         "t=\"inlineStr\"><is><t>d\xc3\xa9j\xc3\xa0</t></is></c><c r=\"C1\" "
         "s=\"1\"><v>45000</v></c></row></sheetData>"},
        {"caf\xc3\xa9 \xc3\xbc"});
    for (auto &part : parts) {
        // Each part is taken from UTF-8 to text, its declaration changed, and the text encoded
        // again. The two UTF-16 codecs declare plain UTF-16; the byte order is not part of the
        // declared name.
        QString text = QString::fromUtf8(part.second);
        text.replace(QStringLiteral("encoding=\"UTF-8\""),
                     QStringLiteral("encoding=\"%1\"")
                         .arg(codec.startsWith("UTF-16") ? QStringLiteral("UTF-16")
                                                         : QString::fromLatin1(codec)));
        // IgnoreHeader keeps the encoder from writing a byte order mark of its own, so that a mark
        // is there just in the rows that ask for it.
        QTextEncoder encoder(textCodec, QTextCodec::IgnoreHeader);
        part.second = encoder.fromUnicode(text);
        if (byteOrderMark)
            part.second.prepend(codec.endsWith("LE") ? "\xff\xfe" : "\xfe\xff");
    }
    const QString file = path("encoded.xlsx");
    QVERIFY(xlsxfixture::writeZip(file, parts));
    const QStringList expected = {"caf\u00e9 \u00fc,d\u00e9j\u00e0,2023-03-15"};
    ReadResult r = readBack(file, QString());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, expected);

    {
        // The second half adds a sheet to the same file. The save has to extend parts it did not
        // write, such as the workbook part, in whatever encoding they came.
        XlBook book(XlBook::Xlsx);
        QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
        QCOMPARE(book.getSheetName(0), QStringLiteral("S\u00e9"));
        XlSheet *added = book.addSheet(QStringLiteral("Added"));
        QVERIFY(added);
        added->writeStr(0, 0, QStringLiteral("new \u00e9"));
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    // Empty when each XML part of the saved package can be parsed. A part with text in one
    // encoding and additions in another would fail here.
    QCOMPARE(xlsxfixture::unparsedPart(xlsxfixture::readZip(file)), QString());
    r = readBack(file, QStringLiteral("S\u00e9"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, expected);
    r = readBack(file, QStringLiteral("Added"));
    QCOMPARE(r.rows, QStringList{"new \u00e9"});
}

void TstExcelWorkbook::writeNewWorkbook()
{
    const QString file = path("new.xlsx");
    // One column for each format and a last one with none. The first row holds values that fit
    // their column, the second values that do not and must stay as text, or be empty. The last
    // column has an empty header.
    const Dataset d = workbookTable(
        {"n", "d", "b", "t", "link", "f", "time", ""},
        {{"1234.5", "2024-02-29", "TRUE", "007", "http://q.org/x", " =1+2", "13:45:10", "x"},
         {"abc", "not a date", "maybe", "<&>", "", "plain", "25:99", ""}});
    const QMap<int, ExcelFormat> formats{{0, ExcelNumber}, {1, ExcelDate},      {2, ExcelBoolean},
                                         {3, ExcelText},   {4, ExcelHyperlink}, {5, ExcelFormula},
                                         {6, ExcelTime}};
    // The date format is given for column 1 alone; the time column goes without one.
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "Out")
                                 .withFormats(formats)
                                 .withDateFormats({{1, "yyyy-MM-dd"}}),
                             d, &error),
             qPrintable(error));

    // The package is looked at before it is read back. A sheet has to be listed in three places,
    // the content types, the workbook and its relationships, and once in each.
    const QMap<QString, xlsxfixture::Entry> entries = xlsxfixture::readZip(file);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(xlsxfixture::unparsedPart(entries), QString());
    QCOMPARE(entries.value("[Content_Types].xml").data.count("/xl/worksheets/sheet1.xml"), 1);
    QCOMPARE(entries.value("xl/workbook.xml").data.count("<sheet "), 1);
    QCOMPARE(entries.value("xl/_rels/workbook.xml.rels").data.count("worksheets/sheet1.xml"), 1);
    // The formula text was " =1+2": the space and the equals sign are taken off before it goes
    // into the element.
    QVERIFY(entries.value("xl/worksheets/sheet1.xml").data.contains("<f>1+2</f>"));

    // Asked for in lower case, as a sheet is found whatever its case. The empty header comes back
    // as "8", the column's position. The formula cell reads as empty because the write stores no
    // result with it. The time reads as a moment on 1899-12-31, and "TRUE" as the boolean "true".
    const ReadResult r = readBack(file, "out");
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows,
             (QStringList{
                 "n,d,b,t,link,f,time,8",
                 "1234.5,2024-02-29,true,007,http://q.org/x|http://q.org/x,,1899-12-31T13:45:10,x",
                 "abc,not a date,maybe,<&>,,plain,25:99,"}));
}

void TstExcelWorkbook::writeIntoExistingKeepsOtherParts()
{
    const QString file = path("book.xlsx");
    // The sheet to overwrite is the middle one and has things around its cells: a link, which
    // belongs to the old cells, and page margins, which belong to the sheet. The neighbours hold a
    // shared string and a number, to show whether they survive.
    QVERIFY(xlsxfixture::writeZip(
        file, xlsxfixture::workbookParts(
                  {"Alpha", "Target", "Omega"},
                  {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>",
                   "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c "
                   "r=\"B1\"><v>9</v></c></row></sheetData>"
                   "<hyperlinks><hyperlink ref=\"B1\" r:id=\"rIdL\"/></hyperlinks><pageMargins "
                   "left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/>",
                   "<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData>"},
                  {"a", "old"}, false, {{1, linkRel}})));
    {
        // A calculation chain naming a formula of the sheet that is rewritten.
        xlsxfixture::Parts parts;
        // The parts are read back from the file so that the calculation chain can be added. A
        // chain needs its part, a relationship from the workbook and an entry in the content
        // types, and the write later has to remove all three.
        const QMap<QString, xlsxfixture::Entry> made = xlsxfixture::readZip(file);
        for (auto it = made.begin(); it != made.end(); ++it)
            xlsxfixture::addPart(parts, it.key(), it.value().data);
        for (auto &p : parts) {
            if (p.first == "xl/_rels/workbook.xml.rels")
                p.second.replace(
                    "</Relationships>",
                    "<Relationship Id=\"rIdCalc\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                    "calcChain\" Target=\"calcChain.xml\"/></Relationships>");
            if (p.first == "[Content_Types].xml")
                p.second.replace(
                    "</Types>",
                    "<Override PartName=\"/xl/calcChain.xml\" "
                    "ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
        }
        xlsxfixture::addPart(
            parts, "xl/calcChain.xml",
            "<?xml version=\"1.0\"?><calcChain "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"B1\" "
            "i=\"2\"/></calcChain>");
        QVERIFY(xlsxfixture::writeZip(file, parts));
    }
    const QMap<QString, xlsxfixture::Entry> before = xlsxfixture::readZip(file);
    const Dataset d = workbookTable({"x", "y"}, {{"1", "new"}});
    // Two writes into the one file: the second works on the package that the first one saved.
    QString error;
    // Overwrite the sheet, then add one.
    QVERIFY2(
        writeExcelSheet(
            sheetWrite(FormatExcelXlsx, file, "Target").existing().withFormats({{0, ExcelNumber}}),
            d, &error),
        qPrintable(error));
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "Added").existing().header(false), d,
                             &error),
             qPrintable(error));

    const QMap<QString, xlsxfixture::Entry> after = xlsxfixture::readZip(file);
    QVERIFY(!after.isEmpty());
    QCOMPARE(xlsxfixture::unparsedPart(after), QString());
    // The parts that may differ after the two writes. Every other part has to be identical.
    const QStringList changed{"xl/worksheets/sheet2.xml", "xl/styles.xml", "xl/workbook.xml",
                              "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};
    // The chain names a formula cell of the sheet that was overwritten, so it no longer holds and
    // is dropped together with both references to it.
    QVERIFY(!after.contains("xl/calcChain.xml"));
    QVERIFY(!after.value("xl/_rels/workbook.xml.rels").data.contains("calcChain"));
    QVERIFY(!after.value("[Content_Types].xml").data.contains("calcChain"));
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == "xl/calcChain.xml")
            continue;
        QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
        if (changed.contains(it.key()))
            continue;
        // Compared in content and also in compressed size and checksum: the untouched parts should
        // look as they did in the package and not only hold the same XML.
        QVERIFY2(after.value(it.key()).data == it.value().data, qPrintable(it.key()));
        QCOMPARE(after.value(it.key()).compressedSize, it.value().compressedSize);
        QCOMPARE(after.value(it.key()).crc, it.value().crc);
    }
    QCOMPARE(after.size(), before.size()); // one sheet added, the chain dropped
    QCOMPARE(after.value("xl/workbook.xml").data.count("name=\"Added\""), 1);
    QCOMPARE(after.value("xl/workbook.xml").data.count("name=\"Target\""), 1);
    // What belongs to the sheet as a whole is kept, while the link on the old cell B1 goes with
    // the cell.
    QVERIFY(after.value("xl/worksheets/sheet2.xml").data.contains("<pageMargins"));
    QVERIFY(!after.value("xl/worksheets/sheet2.xml").data.contains("<hyperlink "));

    QCOMPARE(readBack(file, "Alpha").rows, QStringList{"a"});
    QCOMPARE(readBack(file, "Target").rows, (QStringList{"x,y", "1,new"}));
    QCOMPARE(readBack(file, "Omega").rows, QStringList{"3"});
    QCOMPARE(readBack(file, "Added").rows, QStringList{"1,new"});
    // The added sheet is the fourth by position, behind the three that were there.
    QCOMPARE(readBack(file, "4").rows, QStringList{"1,new"});
}

void TstExcelWorkbook::appendBelowLastRow_data()
{
    // Both rows expect the same values; they differ in what the write can do with the old rows,
    // keep them as they stand in the part or read them and write them anew.
    QTest::addColumn<QByteArray>("after"); // what follows the ten old rows in the sheet data
    QTest::newRow("rows as written") << QByteArray();
    // A row without cells below the last cell: the old rows are read to be written again.
    QTest::newRow("a row of attributes below the last cell")
        << QByteArray("<row r=\"11\" ht=\"30\" customHeight=\"1\"/>");
}

// The old rows are streamed to find where they end and kept as they were; the new rows go
// below them, and the sheet's dimension covers both.
void TstExcelWorkbook::appendBelowLastRow()
{
    QFETCH(QByteArray, after);
    const QString file = path("append.xlsx");
    // Column A has formulas with their results, and B4 alone makes the sheet two columns wide. The
    // dimension says A1:B10 and has to grow with the append.
    QByteArray rows = "<dimension ref=\"A1:B10\"/><sheetData>";
    for (int r = 1; r <= 10; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                "\"><f>ROW()</f><v>" + QByteArray::number(r) + "</v></c>" +
                (r == 4 ? "<c r=\"B4\" t=\"inlineStr\"><is><t>b</t></is></c>" : "") + "</row>";
    QVERIFY(xlsxfixture::writeZip(
        file, xlsxfixture::workbookParts({"S"}, {rows + after + "</sheetData>"})));
    // The header is left out, so exactly two rows are added.
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "S")
                                 .existing()
                                 .appending()
                                 .withFormats({{0, ExcelNumber}})
                                 .header(false),
                             workbookTable({"h"}, {{"11"}, {"12"}}), &error),
             qPrintable(error));
    const ReadResult r = readBack(file, "S");
    // Ten old rows and two new ones. In the second data row the first of the new rows goes into
    // row 11, which exists there without cells.
    QCOMPARE(r.rows.size(), 12);
    QCOMPARE(r.rows.at(3), QString("4,b"));
    QCOMPARE(r.rows.at(9), QString("10,"));
    QCOMPARE(r.rows.at(10), QString("11,"));
    const QByteArray part = xlsxfixture::readZip(file).value("xl/worksheets/sheet1.xml").data;
    // The width comes from the old rows and the height from the new ones. A dimension left at B10
    // would tell other programs that the new rows are not there.
    QVERIFY2(part.contains("<dimension ref=\"A1:B12\"/>"), part.left(400).constData());
    if (after.isEmpty()) {
        // The old rows are kept as they were, formulas included.
        QCOMPARE(part.count("<f>ROW()</f>"), 10);
    } else {
        // Row 11 is index 10. Its height was set before the append and must remain under the new
        // cells.
        XlBook book(XlBook::Xlsx);
        QVERIFY(book.load(file));
        QCOMPARE(book.getSheet(0)->rowHeight(10), 30.0);
    }
}

// An append is judged against the sheet's row limit before the workbook is read, and a stop
// is heard while its old rows are read; either leaves the workbook as it was.
void TstExcelWorkbook::appendJudgedBeforeReading()
{
    // Not a workbook at all. If the write tried to load it before counting the rows, the error
    // would be about the file and not about the limit.
    const QString file = path("limit.xls");
    QVERIFY(writeFileBytes(file, "not read at all"));
    // 65536 rows and the header above them make 65537, one more than an .xls sheet can hold even
    // when it is empty.
    Dataset many = workbookTable({"n"}, {});
    for (int r = 0; r < 65536; ++r)
        many.appendRow({QStringLiteral("1")});
    QString error;
    QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXls, file, "S").existing().appending(), many,
                             &error));
    QVERIFY2(error.contains("cannot hold 65537 more rows"), qPrintable(error));

    const QString book = path("stop.xlsx");
    QByteArray rows = "<sheetData>";
    for (int r = 1; r <= 5000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r) +
                "</v></c></row>";
    QVERIFY(
        xlsxfixture::writeZip(book, xlsxfixture::workbookParts({"S"}, {rows + "</sheetData>"})));
    const QByteArray before = xlsxfixture::readZip(book).value("xl/worksheets/sheet1.xml").data;
    // The write looks at the global flag itself, as no progress item is passed. It is raised
    // before the call, so the first look finds it, and lowered before the checks.
    stopRequested = true;
    const bool ok =
        writeExcelSheet(sheetWrite(FormatExcelXlsx, book, "S").existing().appending().header(false),
                        workbookTable({"h"}, {{"1"}}), &error);
    stopRequested = false;
    QVERIFY(!ok);
    // A stop is told as a stop, not as a workbook that could not be read.
    QVERIFY2(error.startsWith("Stopped"), qPrintable(error));
    QCOMPARE(xlsxfixture::readZip(book).value("xl/worksheets/sheet1.xml").data, before);
}

void TstExcelWorkbook::brokenSheetNamedInEveryMode_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("overwrite") << false;
    QTest::newRow("append") << true;
}

// A sheet whose part is not well-formed fails an overwrite (which reads it only as it saves)
// as it fails an append: the workbook's refusal naming the part, the file left as it was.
void TstExcelWorkbook::brokenSheetNamedInEveryMode()
{
    QFETCH(bool, append);
    // The sheet data is sound and the fault comes after it: mergeCells is closed by the tag of
    // another element. An overwrite has no reason to read the old sheet until it saves, so there
    // the error turns up late.
    const QString file = path("broken.xlsx");
    QVERIFY(xlsxfixture::writeZip(
        file, xlsxfixture::workbookParts(
                  {"S"}, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                          "<mergeCells></mergeCell>"})));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QString error;
    QVERIFY(!writeExcelSheet(
        sheetWrite(FormatExcelXlsx, file, "S").existing().appending(append).header(false),
        workbookTable({"h"}, {{"2"}}), &error));
    // The same opening line as for a workbook that does not load, followed by the part that is at
    // fault and what may help.
    QVERIFY2(error.startsWith(
                 QStringLiteral("Unable to load Excel workbook '%1' information.\n").arg(file)),
             qPrintable(error));
    QVERIFY2(error.contains("the part 'xl/worksheets/sheet1.xml' is not well-formed"),
             qPrintable(error));
    QVERIFY2(error.contains("saving it again may repair it"), qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TstExcelWorkbook::unloadableWorkbookStaysUntouched()
{
    // Begins with the signature of a zip entry, so a look at the first bytes takes it for a
    // package; only the attempt to open it shows that it is none.
    const QString file = path("locked.xlsx");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 this is not a workbook");
    f.close();
    QString error;
    QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "S").existing(),
                             workbookTable({"a"}, {{"1"}}), &error));
    QVERIFY2(error.startsWith(
                 QStringLiteral("Unable to load Excel workbook '%1' information.").arg(file)),
             qPrintable(error));
    // A workbook that cannot be loaded must not be replaced by a new one, although the write was
    // able to make one.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("PK\x03\x04 this is not a workbook"));
}

void TstExcelWorkbook::refusedSheetName()
{
    const QString file = path("names.xlsx");
    // Two things are wrong with the name, its 32 characters and the slash, and the message has to
    // list both at once.
    const QString name = QStringLiteral("abcdefghij/abcdefghijabcdefghijk");
    QCOMPARE(name.size(), 32);
    QString error;
    QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXlsx, file, name), workbookTable({"a"}, {{"1"}}),
                             &error));
    QCOMPARE(error, QStringLiteral("Unable to add sheet to '%1'.\nSheet name length is 32 "
                                   "characters. Excel maximum sheet name length is 31 "
                                   "characters.\n'/' is not allowed in Excel sheet names.")
                        .arg(file));
    // The name is refused before a file is made.
    QVERIFY(!QFile::exists(file));
    // The text begins with a line break, as it is meant to follow another line. An empty result
    // would mean a good name.
    QCOMPARE(
        XlBook::sheetNameProblems("'History"),
        QString("\nApostrophes (') are not allowed at the start or end of Excel sheet names."));
    QCOMPARE(XlBook::sheetNameProblems("HISTORY"),
             QString("\n'History' is a reserved Excel sheet name."));
}

void TstExcelWorkbook::styleTemplate()
{
    // The template gives the copy something of each kind to carry over: a column width, a cell
    // format and a merged range.
    const QString templ = path("template.xlsx");
    QVERIFY(xlsxfixture::writeZip(
        templ,
        xlsxfixture::workbookParts(
            {"Look"}, {"<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols>"
                       "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\" "
                       "t=\"inlineStr\"><is><t>h</t></is></c></row></sheetData>"
                       "<mergeCells count=\"1\"><mergeCell ref=\"A3:B3\"/></mergeCells>"})));
    const QString file = path("styled.xlsx");
    QString error;
    QVERIFY(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "Data"),
                            workbookTable({"a", "b"}, {{"1", "2"}}), &error));
    // The sheet is asked for as "data" and is called "Data". The check for the same sheet has to
    // ignore case as the lookup does, or the copy would run onto itself.
    QVERIFY(!copyExcelStyle(FormatExcelXlsx, file, "data", FormatExcelXlsx, file, "Data", &error));
    QCOMPARE(error, QString("Cannot use a sheet as it's own style template."));
    QVERIFY(!copyExcelStyle(FormatExcelXlsx, templ, "Nope", FormatExcelXlsx, file, "Data", &error));
    QCOMPARE(error, QStringLiteral("Unable to read sheet 'Nope' from '%1'.").arg(templ));
    QVERIFY2(copyExcelStyle(FormatExcelXlsx, templ, "look", FormatExcelXlsx, file, "Data", &error),
             qPrintable(error));

    // Checked as a package first, since the copy brings formats and fonts from another workbook
    // into the styles part.
    const QMap<QString, xlsxfixture::Entry> entries = xlsxfixture::readZip(file);
    QCOMPARE(xlsxfixture::unparsedPart(entries), QString());
    XlBook book(XlBook::Xlsx);
    QVERIFY(book.load(file));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->colWidth(0), 30.0);
    QCOMPARE(sheet->mergeSize(), 1);
    // The cell's format is looked up in the target book, so the copied format has to have been
    // added there under an index of that book. Number format 49 is the built-in text format.
    const XlFormat *format = book.format(sheet->cellFormat(0, 0));
    QVERIFY(format);
    QCOMPARE(format->numFormat, 49);
    QVERIFY(book.font(format->font) && book.font(format->font)->bold);
    // Copying the style leaves the values alone.
    QCOMPARE(readBack(file, "Data").rows, (QStringList{"a,b", "1,2"}));
}

void TstExcelWorkbook::xlsWorkbook()
{
    // A ready-made file, as an .xls workbook cannot be put together from literal XML.
    const QString fixture = QStringLiteral(QUARROW_FIXTURES "/excel/small.xls");
    // Returns the rows, or none if the read failed. The error text is changed only when the read
    // gave one, so a text from an earlier call remains after a good read.
    auto read = [](const QString &file, const QString &sheet, QString *error) {
        Dataset d;
        QStringList rows;
        ExcelReadResult result;
        const bool ok = readExcelSheet(
            {FormatExcelXls, file, sheet, true, true, true, 0, true, true}, d, &result);
        if (!result.error.isEmpty())
            *error = result.error;
        if (!ok)
            return rows;
        for (int i = 0; i < d.rowCount(); ++i)
            rows << d.row(RowIndex(i)).join(',');
        return rows;
    };
    QString error;
    // Boolean cells read as "true" and "false", as in an .xlsx workbook.
    QCOMPARE(read(fixture, "ALPHA", &error),
             (QStringList{"name,when,ok", "Ann,2023-03-15,true", "Bob,1234.5,false"}));
    // By position, as for .xlsx workbooks: the second sheet.
    QCOMPARE(read(fixture, "2", &error), QStringList{"x"});

    // The first 1500 bytes of the good file. The copy is closed before the read so that its bytes
    // are on disk.
    const QString truncated = path("truncated.xls");
    QFile in(fixture);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile out(truncated);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(in.readAll().left(1500));
    out.close();
    QVERIFY(read(truncated, "Alpha", &error).isEmpty());
    QVERIFY2(error.startsWith(
                 QStringLiteral("Unable to load Excel workbook '%1' information.").arg(truncated)),
             qPrintable(error));
}

void TstExcelWorkbook::stopLeavesWorkbookAsItWas_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<double>("stopAt");
    // Filling the sheet is the first half of the item's progress, saving the second: the
    // sheet's rows written out, then the package compressed.
    QTest::newRow("xlsx, new, filling") << int(FormatExcelXlsx) << false << 0.0;
    QTest::newRow("xlsx, existing, filling") << int(FormatExcelXlsx) << true << 0.2;
    QTest::newRow("xlsx, existing, rows out") << int(FormatExcelXlsx) << true << 0.55;
    QTest::newRow("xlsx, existing, compressing") << int(FormatExcelXlsx) << true << 0.85;
    QTest::newRow("xlsx, new, compressing") << int(FormatExcelXlsx) << false << 0.85;
    QTest::newRow("xls, existing, saving") << int(FormatExcelXls) << true << 0.6;
    // 2.0 lies above every fraction, so this row writes to the end and checks the progress itself.
    QTest::newRow("xlsx, no stop") << int(FormatExcelXlsx) << true << 2.0;
}

// Stop pressed while a sheet is filled or saved ends the write before the file is touched:
// the workbook keeps its old bytes (or is not made) and no temporary file stays behind.
void TstExcelWorkbook::stopLeavesWorkbookAsItWas()
{
    QFETCH(int, fileType);
    QFETCH(bool, existing);
    QFETCH(double, stopAt);
    const QString file = path(fileType == FormatExcelXls ? "book.xls" : "book.xlsx");
    QString error;
    // The old workbook is written through the same function, so it is one that the second write
    // can load.
    if (existing) {
        QVERIFY2(writeExcelSheet(sheetWrite(fileType, file, "Data"),
                                 workbookTable({"a"}, {{"old"}}), &error),
                 qPrintable(error));
    }
    QFile f(file);
    QByteArray before;
    if (existing) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
        f.close();
    }
    // Large enough for both halves of the progress to be reported in several steps, so that each
    // stopping point in the table is reached before the end.
    Dataset d = workbookTable({"n", "text", "more"}, {});
    for (int r = 0; r < 20000; ++r)
        d.appendRow({QString::number(r), QStringLiteral("row %1 of the sheet").arg(r),
                     QString::number(r * 7 % 1000)});

    // The item passes its progress to the list and raises the global flag when the mark is
    // reached; the write finds the flag the next time it looks.
    StoppingItem item;
    item.stopAt = stopAt;
    stopRequested = false;
    const bool ok = writeExcelSheet(
        sheetWrite(fileType, file, "Data").existing().withFormats({{0, ExcelNumber}}), d, &error,
        &item);
    // Remembered and lowered before any check can leave the function.
    const bool stopped = stopRequested;
    stopRequested = false;
    QVERIFY(!item.fractions.isEmpty());
    // The fractions of filling and of saving are put on one scale, so they must rise over the
    // border between the two as well.
    QVERIFY(std::is_sorted(item.fractions.begin(), item.fractions.end()));
    if (stopAt > 1.0) {
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(!stopped);
        QCOMPARE(item.fractions.last(), 1.0);
        // The save is heard from on its way, not only at its end.
        QVERIFY(std::any_of(item.fractions.begin(), item.fractions.end(),
                            [](double fraction) { return fraction > 0.5 && fraction < 0.75; }));
        QVERIFY(std::any_of(item.fractions.begin(), item.fractions.end(),
                            [](double fraction) { return fraction > 0.75 && fraction < 1.0; }));
        // The 20000 rows and the header.
        QCOMPARE(readBack(file, "Data").rows.size(), 20001);
        return;
    }
    QVERIFY(stopped);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("Stopped: '%1' left as it was").arg(file));
    // The stop came where the row asks, and the write ended there.
    QVERIFY(item.fractions.last() >= stopAt);
    // The write ended before it reported being done, so the stop came ahead of the file being put
    // in place.
    QVERIFY(item.fractions.last() < 1.0);
    QCOMPARE(QFile::exists(file), existing);
    if (existing) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // The folder holds the workbook if there was one, and nothing else.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             existing ? QStringList{QFileInfo(file).fileName()} : QStringList());
}

void TstExcelWorkbook::writtenTextReadsBack_data()
{
    // Texts that cannot go into XML as they are, or that would come back changed.
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QStringLiteral("a<b>&\"c\"");
    QTest::newRow("two, three and four byte characters")
        << QStringLiteral("\u00e9\u65e5") + QString::fromUcs4(U"\U0001F600");
    // XML 1.0 does not allow this character even as a reference, so it has to be written as the
    // escape _x0001_.
    QTest::newRow("control character") << QStringLiteral("a") + QChar(0x01) + QStringLiteral("b");
    // This text looks like the escape for "A". Unless the writer escapes its underscore, it would
    // read back as "A".
    QTest::newRow("escape lookalike") << QStringLiteral("_x0041_");
    QTest::newRow("line breaks and tab") << QStringLiteral("a\tb\nc");
    QTest::newRow("carriage returns") << QStringLiteral("c\rd\r\ne\r");
}

// The writer encodes each text straight into the sheet XML: it must read back as it was.
void TstExcelWorkbook::writtenTextReadsBack()
{
    QFETCH(QString, text);
    const QString file = path("text.xlsx");
    {
        XlBook book(XlBook::Xlsx);
        XlSheet *sheet = book.addSheet(QStringLiteral("S"));
        QVERIFY(sheet);
        sheet->writeStr(0, 0, text);
        // A neighbour to the text under test, which shows that the writer ended the first cell
        // properly.
        sheet->writeStr(1, 0, QStringLiteral("next"));
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
    }
    // A carriage return is never written as it is: other XML readers would read a line feed.
    const QMap<QString, xlsxfixture::Entry> parts = xlsxfixture::readZip(file);
    // Looks through every part for the byte itself. An XML parser turns a bare carriage return
    // into a line feed, so the rows with one can only come back if it was escaped.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        QVERIFY2(!it.value().data.contains('\r'), qPrintable(it.key()));
    XlBook book(XlBook::Xlsx);
    QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->readStr(0, 0), text);
    QCOMPARE(sheet->readStr(1, 0), QStringLiteral("next"));
}

void TstExcelWorkbook::datasetTextReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QStringLiteral("a<b>&\"c\" 'd'");
    QTest::newRow("two, three and four byte characters")
        << QStringLiteral("\u00e9\u65e5") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("x");
    QTest::newRow("control characters")
        << QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1F);
    // Four near misses: a real escape form, one with three digits, one with a capital X and one
    // with further underscores around it. Each has to come back letter for letter.
    QTest::newRow("escape lookalikes") << QStringLiteral("_x0041_ _x004_ _X0041_ __x0042__");
    QTest::newRow("line breaks and tab") << QStringLiteral("a\tb\nc");
    // Spaces at the ends are kept by other programs only if the element asks for it with
    // xml:space.
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  two  ");
}

// Cells written from a dataset (the rows streamed into the package) read back as they were,
// in a text column, a general column and a number column that keeps what is no number.
void TstExcelWorkbook::datasetTextReadsBack()
{
    QFETCH(QString, text);
    const QString file = path("text.xlsx");
    // The same text in each cell, under three formats. The texts are no numbers, so the number
    // column has to store them as strings too.
    Dataset d = workbookTable({"text", "general", "number"}, {});
    for (int r = 0; r < 3; ++r)
        d.appendRow({text, text, text});
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "S")
                                 .withFormats({{0, ExcelText}, {1, ExcelGeneral}, {2, ExcelNumber}})
                                 .header(false),
                             d, &error),
             qPrintable(error));
    // Read through the workbook layer and not with readExcelSheet, so that no trimming or
    // simplifying hides a difference.
    XlBook book(XlBook::Xlsx);
    QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(sheet->readStr(r, c), text);
    }
}

// Each text is encoded once per column and repeated for the cells that share it: cells
// sharing characters but not length, and equal texts in columns of other formats, each keep
// their own value.
void TstExcelWorkbook::repeatedTextsKeepTheirOwnCells()
{
    const QString file = path("repeated.xlsx");
    // fromRawData does not copy, so the three texts point at the same first character and differ
    // in length alone. A lookup by address would take them for one text. The array is static
    // because the strings go on pointing into it.
    static const QChar chars[] = {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('.'),
                                  QLatin1Char('5'), QLatin1Char('0')};
    const QString shortText = QString::fromRawData(chars, 2); // "12"
    const QString longText = QString::fromRawData(chars, 4);  // "12.5"
    const QString notPlain = QString::fromRawData(chars, 5);  // "12.50"
    const int rows = 12000;
    QVector<QString> first(rows), second(rows), third(rows);
    const QString date = QStringLiteral("2024-02-29");
    // Three patterns: the first column repeats its three texts, the second mixes them with
    // thousands of distinct ones, and the third has a date in each odd row and a number text,
    // which is no date, in the even ones.
    for (int r = 0; r < rows; ++r) {
        first[r] = r % 3 == 0 ? shortText : r % 3 == 1 ? longText : notPlain;
        second[r] = r % 2 ? first[r] : QString::number(r); // many distinct texts
        third[r] = r % 2 ? date : first[r];
    }
    Dataset d;
    // The columns and rows are set before the cells, which then go in a whole column at a time
    // with the strings still shared.
    d.setColumnCount(3);
    d.setRowCount(rows);
    d.setColumnCells(ColumnIndex(0), first);
    d.setColumnCells(ColumnIndex(1), second);
    d.setColumnCells(ColumnIndex(2), third);
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "S")
                                 .withFormats({{0, ExcelNumber}, {1, ExcelText}, {2, ExcelDate}})
                                 .withDateFormats({{2, "yyyy-MM-dd"}})
                                 .header(false),
                             d, &error),
             qPrintable(error));
    XlBook book(XlBook::Xlsx);
    QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    // The same text gives a number in column 0 and a string in column 1, so an encoding kept from
    // one column must not be used for the other.
    for (int r = 0; r < rows; ++r) {
        QCOMPARE(sheet->cellType(r, 0), XlCellNumber);
        QCOMPARE(sheet->readNum(r, 0), first[r].toDouble());
        QCOMPARE(sheet->cellType(r, 1), XlCellString);
        QCOMPARE(sheet->readStr(r, 1), second[r]);
        if (r % 2) {
            // A date is stored as a number with a date format, so both are checked: that the cell
            // counts as a date, and its serial.
            QVERIFY(sheet->isDate(r, 2));
            QCOMPARE(sheet->readNum(r, 2), book.datePack(2024, 2, 29));
        } else {
            QCOMPARE(sheet->readStr(r, 2), first[r]);
        }
    }
    // Plain numbers are written as their texts, others by their shortest form.
    const QByteArray xml = xlsxfixture::readZip(file).value("xl/worksheets/sheet1.xml").data;
    QVERIFY(xml.contains("<c r=\"A1\" s=\""));
    QVERIFY(xml.contains("<v>12.5</v>"));
    QVERIFY(!xml.contains("<v>12.50</v>"));
}

// A dataset holding compact columns (Latin-1 and wide segments, two pieces a column, the
// header row taken off the top) writes the same sheet as the same cells held as strings.
void TstExcelWorkbook::compactColumnsWriteAsCells()
{
    // Each text does something different in at least one of the eight formats: markup, escapes, an
    // empty cell, numbers plain and not plain, a date, booleans, a formula, a time and a link.
    const QStringList texts = {QStringLiteral("caf\u00e9"),
                               QStringLiteral("\u65e5\u672c"),
                               QStringLiteral("a<b>&\"c\""),
                               QStringLiteral("_x0041_ _X0041_"),
                               QStringLiteral("tab\there\nline"),
                               QString(),
                               QStringLiteral("12"),
                               QStringLiteral("12.50"),
                               QStringLiteral("1e3"),
                               QStringLiteral("2024-02-29"),
                               QStringLiteral("true"),
                               QStringLiteral("no"),
                               QStringLiteral("=1+1"),
                               QStringLiteral("10:30"),
                               QStringLiteral("http://x.org/\u00e9")};
    const QStringList header = {"text", "general", "number", "date",
                                "bool", "formula", "link",   "time"};
    const int columns = header.size();
    const int rows = 5000;
    QList<QStringList> table;
    // Column c walks through the fifteen texts in steps of c + 1, starting at text c, so the
    // columns meet them in different orders. In column 1, for example, row 2 gives 2 * 2 + 1 = 5,
    // the empty text.
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // Repeated texts, and in the first column distinct ones too.
            row << (c == 0 && r % 3 == 0 ? QString::number(r) + QStringLiteral("\u00e9")
                                         : texts.at((r * (c + 1) + c) % texts.size()));
        }
        table << row;
    }
    CompactColumns compact;
    for (int c = 0; c < columns; ++c) {
        std::vector<CompactColumn::Piece> pieces;
        const int split = 1700;
        // Row -1 stands for the header. The first piece runs from -1 to 1699 and holds 1701 cells,
        // the second from 1700 to 4999 and holds 3300; together they are the 5001 rows given to
        // setCompactColumns. The step expression goes from -1 to 1700 and from there to 5000,
        // which ends the loop.
        for (int from = -1; from < rows; from = from < 0 ? split : rows) {
            const int to = from < 0 ? split : rows;
            auto segment = std::make_shared<CompactSegment>();
            for (int r = from; r < to; ++r) {
                const QString text = r < 0 ? header.at(c) : table.at(r).at(c);
                // Three ways into a segment. Texts whose characters all fit in one byte go in as
                // Latin-1, others as they are, so both forms occur in the table. The hash is
                // worked out from the same form that is stored.
                if (text.isEmpty()) {
                    segment->appendEmpty();
                } else if (std::all_of(text.begin(), text.end(),
                                       [](QChar ch) { return ch.unicode() <= 0xFF; })) {
                    const QByteArray latin1 = text.toLatin1();
                    const auto *bytes = reinterpret_cast<const uchar *>(latin1.constData());
                    segment->appendLatin1(bytes, latin1.size(),
                                          TextTableBase::hashOf(bytes, latin1.size()));
                } else {
                    segment->append(text, TextTableBase::hashOf(text));
                }
            }
            // Sealed once its last text is in, before the piece that shares it is made.
            segment->seal();
            pieces.push_back(CompactColumn::Piece{segment, 0, to - from});
        }
        compact.append(std::make_shared<CompactColumn>(std::move(pieces)));
    }
    Dataset fromCompact;
    // One more than the data rows, for the header that the columns hold as their first cell.
    // setHasHeader then takes it off the top.
    fromCompact.setCompactColumns(compact, rows + 1);
    fromCompact.setHasHeader(true);
    // If the dataset had already turned its columns into plain cells, the test would compare cells
    // with cells.
    QVERIFY(!fromCompact.compactColumns().isEmpty());
    const Dataset fromCells = workbookTable(header, table);
    const QMap<int, ExcelFormat> formats = {
        {0, ExcelText},    {1, ExcelGeneral}, {2, ExcelNumber},    {3, ExcelDate},
        {4, ExcelBoolean}, {5, ExcelFormula}, {6, ExcelHyperlink}, {7, ExcelTime}};
    const QMap<int, QString> dateFormats = {{3, QStringLiteral("yyyy-MM-dd")}};
    QMap<QString, xlsxfixture::Entry> written[2];
    // The first round writes the compact dataset, the second the plain one, with equal options and
    // into separate files.
    for (int i = 0; i < 2; ++i) {
        const QString file = path(QStringLiteral("written%1.xlsx").arg(i));
        QString error;
        QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "S")
                                     .withFormats(formats)
                                     .withDateFormats(dateFormats),
                                 i == 0 ? fromCompact : fromCells, &error),
                 qPrintable(error));
        written[i] = xlsxfixture::readZip(file);
        QVERIFY(written[i].contains("xl/worksheets/sheet1.xml"));
    }
    // The compact columns were read from their arenas, not made into cells.
    for (const std::shared_ptr<CompactColumn> &column : fromCompact.compactColumns()) {
        CompactColumn::Layout layout;
        QVERIFY(column->layout(&layout));
    }
    // The sheets must be equal byte for byte. The relationships are compared as well because the
    // targets of the link column are kept there.
    QCOMPARE(written[0].value("xl/worksheets/sheet1.xml").data,
             written[1].value("xl/worksheets/sheet1.xml").data);
    QCOMPARE(written[0].value("xl/worksheets/_rels/sheet1.xml.rels").data,
             written[1].value("xl/worksheets/_rels/sheet1.xml.rels").data);
}

void TstExcelWorkbook::writtenRowsMeetHeldRows_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("overwritten sheet") << false;
    QTest::newRow("appended below the last row") << true;
}

// Rows that an existing sheet keeps without cells (a height, hidden) where new rows go: one
// row element each, with the old attributes and the new cells.
void TstExcelWorkbook::writtenRowsMeetHeldRows()
{
    QFETCH(bool, append);
    const QString file = path("held.xlsx");
    // Appended rows go below the last row with cells, onto the rows 2 and 3 kept for their
    // height and hiding; an overwritten sheet starts at the top and keeps row 9's height.
    const QByteArray rows = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                            "<row r=\"2\" ht=\"30\" customHeight=\"1\"/>"
                            "<row r=\"3\" hidden=\"1\"/>";
    // Used for the overwrite alone. For an append, a ninth row with a cell would move the new rows
    // below it and away from the held rows 2 and 3.
    const QByteArray lastRow =
        "<row r=\"9\" ht=\"40\" customHeight=\"1\"><c r=\"A9\"><v>9</v></c></row>";
    QVERIFY(xlsxfixture::writeZip(
        file,
        xlsxfixture::workbookParts({"S"}, {rows + (append ? "" : lastRow) + "</sheetData>"})));
    Dataset d = workbookTable({"h"}, {{"a"}, {"b"}, {"c"}});
    QString error;
    QVERIFY2(writeExcelSheet(
                 sheetWrite(FormatExcelXlsx, file, "S").existing().appending(append).header(false),
                 d, &error),
             qPrintable(error));
    const QByteArray xml = xlsxfixture::readZip(file).value("xl/worksheets/sheet1.xml").data;
    // Rows 1 to 3 when the sheet is overwritten, and 1 to 4 when three rows are added below the
    // first. The quote that closes the number keeps row 1 from matching 10. Two elements for one
    // row would be read by some programs as damage.
    for (int r = 1; r <= (append ? 4 : 3); ++r)
        QVERIFY2(xml.count("<row r=\"" + QByteArray::number(r) + "\"") == 1, xml.constData());
    XlBook book(XlBook::Xlsx);
    QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
    XlSheet *sheet = book.getSheet(0);
    QVERIFY(sheet);
    if (append) {
        // Indexes count from 0: the old row 1 is 0, and the new cells are in the rows 1 to 3, the
        // first two of which keep the height and the hiding they had.
        QCOMPARE(sheet->readNum(0, 0), 1.0);
        QCOMPARE(sheet->readStr(1, 0), QString("a"));
        QCOMPARE(sheet->rowHeight(1), 30.0);
        QCOMPARE(sheet->readStr(2, 0), QString("b"));
        QVERIFY(sheet->rowHidden(2));
        QCOMPARE(sheet->readStr(3, 0), QString("c"));
    } else {
        QCOMPARE(sheet->readStr(0, 0), QString("a"));
        QCOMPARE(sheet->readStr(1, 0), QString("b"));
        QCOMPARE(sheet->rowHeight(1), 30.0);
        QCOMPARE(sheet->readStr(2, 0), QString("c"));
        QVERIFY(sheet->rowHidden(2));
        // Row 9 has lost its cell but not its height, and without cells it does not count for
        // lastRow.
        QCOMPARE(sheet->cellType(8, 0), XlCellEmpty);
        QCOMPARE(sheet->rowHeight(8), 40.0);
        QCOMPARE(sheet->lastRow(), 3);
    }
}

void TstExcelWorkbook::sourceRowsMadeInBatches_data()
{
    QTest::addColumn<int>("rows");
    // Batches hold 4096 rows of a source like this one.
    QTest::newRow("one row") << 1;
    QTest::newRow("one batch") << 4096;
    QTest::newRow("a row past one batch") << 4097;
    QTest::newRow("three batches and a part") << 3 * 4096 + 7;
}

// The rows of a source whose cells may be read on several threads are made in batches on
// helper threads: the package has the bytes of the rows written one after another, with
// held rows (attributes, cells where the source has none) at the batch edges, a text beyond
// the compressor's slack and a header row above the source.
void TstExcelWorkbook::sourceRowsMadeInBatches()
{
    QFETCH(int, rows);
    // Two of the three texts hold characters that XML needs escaped.
    const QStringList regions = {"North", "South & East", "<West>"};
    QVector<QVector<QString>> columns(4);
    // The third column is empty in the last two rows of each batch, where held cells are put
    // below, and in other rows now and then. The last row of each full batch also has a text of
    // 70000 characters in the fourth column.
    for (int r = 0; r < rows; ++r) {
        columns[0] << QStringLiteral("row %1").arg(r);
        columns[1] << QString::number(r * 7 % 1000);
        columns[2] << (r % 4096 >= 4094 || r % 5 == 3 ? QString() : regions[r % 3]);
        columns[3] << (r % 4096 == 4095 ? QString(70000, QLatin1Char('x')) : QString());
    }
    // Each package as its entries and its length: the save time stamped on every entry
    // differs when the two saves fall in different seconds.
    QMap<QString, xlsxfixture::Entry> saved[2];
    qint64 savedSize[2] = {0, 0};
    // The same book is saved from a source that says it may be read on several threads and from
    // one that does not. The flag is also the index into the two arrays.
    for (const bool concurrent : {false, true}) {
        XlBook book(XlBook::Xlsx);
        XlSheet *sheet = book.addSheet(QStringLiteral("Data"));
        QVERIFY(sheet);
        sheet->writeStr(0, 0, QStringLiteral("name"));
        // The source starts at sheet row 1, under the header, so source row r is sheet row r + 1.
        // Each book takes its own copy of the columns.
        sheet->setRowSource(1, std::make_unique<BatchedSourceRows>(columns, rows, concurrent));
        // Rows kept by the sheet itself on both sides of the batch edges. Sheet rows 4095 and 4096
        // are the source rows 4094 and 4095, the last of the first batch, and 4097 begins the
        // second. Rows past the end of a short source are left out. Column 5 lies to the right of
        // the source's four columns.
        for (const int row : {4095, 4096, 4097, 8192, 8193}) {
            if (row > rows)
                continue;
            sheet->setRow(row, 20, -1, row % 2 == 0);
            sheet->writeStr(row, 2, QStringLiteral("held"));
            sheet->writeStr(row, 5, QStringLiteral("after"));
        }
        const QString file = path(concurrent ? "batched.xlsx" : "serial.xlsx");
        QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
        saved[concurrent] = xlsxfixture::readZip(file);
        savedSize[concurrent] = QFileInfo(file).size();
    }
    // The length of the file is compared besides the entries, as it also covers what lies between
    // them.
    QCOMPARE(savedSize[1], savedSize[0]);
    QCOMPARE(saved[1].keys(), saved[0].keys());
    for (auto it = saved[0].cbegin(); it != saved[0].cend(); ++it) {
        const xlsxfixture::Entry &batched = saved[1].value(it.key());
        QVERIFY2(batched.data == it.value().data, qPrintable(it.key()));
        QCOMPARE(batched.compressedSize, it.value().compressedSize);
        QCOMPARE(batched.crc, it.value().crc);
    }
    const QByteArray xml = saved[1].value("xl/worksheets/sheet1.xml").data;
    // The last row of the source is there, one lower than its count because of the header.
    QVERIFY(xml.contains("<c r=\"A" + QByteArray::number(rows + 1) + "\""));
}

void TstExcelWorkbook::failedWriteLeavesTargetAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new workbook") << false;
    QTest::newRow("sheet added to a workbook") << true;
}

// A write that fails part way (a file size limit stands in for a full disk) reports the
// system's reason and leaves the target as it was, with no temporary file beside it.
void TstExcelWorkbook::failedWriteLeavesTargetAsItWas()
{
    // Either a workbook exists already and its bytes are kept for comparison, or the target must
    // not exist at the end.
    QFETCH(bool, existing);
    const QString file = path("full.xlsx");
    QString error;
    QByteArray before;
    if (existing) {
        QVERIFY(writeExcelSheet(sheetWrite(FormatExcelXlsx, file, "Old"),
                                workbookTable({"a"}, {{"old"}}), &error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    // Texts that do not compress well, so that the package passes the limit.
    Dataset d = workbookTable({"n", "t"}, {});
    // A simple generator of pseudo-random numbers with a fixed start. The unsigned arithmetic
    // wraps, so each run gives the same texts, which is why the size of the package does not vary
    // between runs.
    quint32 x = 12345;
    for (int r = 0; r < 20000; ++r) {
        x = x * 1103515245u + 12345u;
        d.appendRow({QString::number(r), QString::number(x, 36) + QString::number(x * 7u, 36)});
    }
    bool ok = true;
    {
        // The limit holds inside this block only. Outside it the test could not count on writing
        // or reading its files freely.
        const FileSizeLimitScope limit(64 * 1024);
        QVERIFY(limit.isSet());
        ok = writeExcelSheet(
            sheetWrite(FormatExcelXlsx, file, "New").existing(existing).hint("HINT"), d, &error);
    }
    QVERIFY(!ok);
    // Told as what it is, without the hint for a file open in another program.
    QCOMPARE(error, QStringLiteral("Unable to save to '%1': the file would pass the size limit "
                                   "for files (File too large)")
                        .arg(file));
    QCOMPARE(QFile::exists(file), existing);
    if (existing) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // Hidden files are listed too, so that a temporary file whose name begins with a dot would be
    // found.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{QFileInfo(file).fileName()} : QStringList());
}

// Makes the main function with a QCoreApplication, so the tests run without a display. The slots
// defined after it belong to the class like the others, since it is declared above.
QTEST_GUILESS_MAIN(TstExcelWorkbook)
// A part that compresses well expands to hundreds of megabytes in one read: the inflate hears a
// stop within its first megabytes rather than after all of them.
void TstExcelWorkbook::stopHeardWhileAPartInflates()
{
    const QString file = path("inflates.xlsx");
    {
        QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                             "main\" count=\"1\" uniqueCount=\"1\"><si><t>";
        // 256 << 20 is 268435456 bytes of one letter. They compress to very little, so the file on
        // disk stays small and the time goes into the inflating.
        strings.append(QByteArray(256 << 20, 'x'));
        strings.append("</t></si></sst>");
        xlsxfixture::Parts parts = xlsxfixture::workbookParts(
            {"S"}, {"<sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData>"}, {"a"});
        // Puts the large table in place of the small one that the fixture made, so that the rest
        // of the package is an ordinary workbook.
        for (auto &part : parts) {
            if (part.first == "xl/sharedStrings.xml")
                part.second = strings;
        }
        QVERIFY(xlsxfixture::writeZip(file, parts));
    }
    // The zip reader is used directly, as a read of the sheet would add stops of its own before
    // and after the part is inflated.
    XlZipReader zip;
    XlFailure failure;
    QVERIFY(zip.open(file, &failure));
    QList<double> asked;
    // Notes each question and answers stop. One entry in the list at the end shows that nothing
    // was asked after the first answer.
    XlStopCheck check([&asked](double fraction) {
        asked << fraction;
        return false;
    });
    QByteArray data;
    QVERIFY(!zip.read(QStringLiteral("xl/sharedStrings.xml"), &data, &failure, &check, 3.0));
    QVERIFY(failure.kind == XlFailureKind::Stopped);
    QVERIFY(data.isEmpty());
    QCOMPARE(asked.size(), 1);
    // 0.02 of the part is a little over 5 MB, so the question came early in the 256 MB.
    QVERIFY2(asked.first() < 0.02, qPrintable(QString::number(asked.first())));
    // The same read without a stop gives the whole part.
    XlStopCheck goOn([](double) { return true; });
    // The second read uses the same open package, so a stopped read must leave the reader usable.
    QVERIFY(zip.read(QStringLiteral("xl/sharedStrings.xml"), &data, &failure, &goOn, 3.0));
    QVERIFY(data.endsWith("</t></si></sst>"));
    QVERIFY(data.size() > (256 << 20));
    // Gives back the 256 MB before the next test.
    data.clear();
    QFile::remove(file);
}

void TstExcelWorkbook::stopHeardWithinLongSteps_data()
{
    QTest::addColumn<QString>("where"); // the part holding 10 MB in one attribute, or "strings"
    QTest::addColumn<QString>("sheet"); // "S" the sheet of the book, "N" a new one
    QTest::addColumn<bool>("append");
    QTest::newRow("sheet part, overwrite") << "sheet"
                                           << "S" << false;
    QTest::newRow("sheet part, append") << "sheet"
                                        << "S" << true;
    QTest::newRow("workbook part, new sheet") << "workbook"
                                              << "N" << false;
    QTest::newRow("styles part, new sheet") << "styles"
                                            << "N" << false;
    QTest::newRow("10 MB of shared strings, append") << "strings"
                                                     << "S" << true;
}

// A write into a book holding 10 MB in one place (an attribute of a part the save rewrites,
// or a table of shared strings the load reads) asks whether to stop as it goes through those
// megabytes: it asks more often than for the same book without them, and a stop asked for at
// the first, a middle and the last points ends the write there, the file left as it was.
void TstExcelWorkbook::stopHeardWithinLongSteps()
{
    QFETCH(QString, where);
    QFETCH(QString, sheet);
    QFETCH(bool, append);
    const QString file = path("long.xlsx");
    // The small and the big book have the same shape and differ only in the amount of filler, 10
    // bytes against 10485760, so any difference in the number of polls comes from its length. For
    // "strings" the bulk is 200000 short texts instead of a single long one.
    auto writeBook = [&](bool big) {
        const QByteArray filler(big ? 10 << 20 : 10, 'x');
        QStringList strings;
        if (where == "strings") {
            for (int i = 0; i < (big ? 200000 : 2); ++i)
                strings << QStringLiteral("shared text number %1 of the table").arg(i);
        }
        // Stands before the sheet data, where the file format wants it.
        const QByteArray sheetPr =
            where == "sheet" ? "<sheetPr codeName=\"" + filler + "\"/>" : QByteArray();
        xlsxfixture::Parts parts = xlsxfixture::workbookParts(
            {"S"}, {sheetPr + "<sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData>"},
            strings);
        for (auto &part : parts) {
            if (where == "workbook" && part.first == "xl/workbook.xml")
                part.second.replace("<workbookPr", "<workbookPr codeName=\"" + filler + "\"");
            else if (where == "styles" && part.first == "xl/styles.xml")
                part.second.replace("<styleSheet ", "<styleSheet x=\"" + filler + "\" ");
        }
        return xlsxfixture::writeZip(file, parts);
    };
    // Writes a row; the polls of the stop flag counted, the flag set at poll stopAt (0: never).
    auto write = [&](int stopAt, int *polls, QString *error) {
        *polls = 0;
        // The hook runs at each poll, counts it and raises the flag at the chosen one. The count
        // is raised before it is compared, so a stopAt of 0 matches no poll.
        setStopPollHook([&]() {
            if (++*polls == stopAt)
                stopRequested = true;
        });
        const bool ok = writeExcelSheet(
            sheetWrite(FormatExcelXlsx, file, sheet).existing().appending(append).header(false),
            workbookTable({"h"}, {{"1"}}), error);
        // The hook refers to variables of this call and has to be gone before they are. The flag
        // goes down as well, for the next write.
        setStopPollHook({});
        stopRequested = false;
        return ok;
    };
    QString error;
    int smallPolls = 0;
    // The small book is measured first. Its polls are those that any write makes, whatever the
    // size.
    QVERIFY(writeBook(false));
    QVERIFY2(write(0, &smallPolls, &error), qPrintable(error));
    int polls = 0;
    // Written anew, because the write just measured changed the file.
    QVERIFY(writeBook(true));
    QVERIFY2(write(0, &polls, &error), qPrintable(error));
    QVERIFY2(polls >= smallPolls + 2,
             qPrintable(QStringLiteral("%1 against %2 polls").arg(polls).arg(smallPolls)));
    // And anew once more, for the same reason. The loop can then go without rewriting the book,
    // since each stopped write leaves it as it was, which the loop checks.
    QVERIFY(writeBook(true));
    const QByteArray before = fileBytes(file);
    // The count from the complete run gives the points: the first poll, one in the middle and the
    // last two. This relies on a write making the same polls each time for the same book.
    for (const int stopAt : {1, polls / 2, polls - 1, polls}) {
        int asked = 0;
        QVERIFY(!write(stopAt, &asked, &error));
        QVERIFY2(error.startsWith("Stopped"), qPrintable(error));
        // No further poll came after the one that stopped the write, so it ended there.
        QCOMPARE(asked, stopAt);
        QVERIFY(fileBytes(file) == before);
    }
}

void TstExcelWorkbook::sheetNamesWithoutCase_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QStringList>("rows"); // of the sheet written
    // The same three cases for both formats. The book holds one sheet "Data" with the header h and
    // the value 1.
    for (const int type : {int(FormatExcelXlsx), int(FormatExcelXls)}) {
        const QString kind = fileFormatName(type);
        // Returns the row by reference so that the values can be streamed into it. The tag is
        // built from a temporary, which lasts until newRow has copied it.
        auto row = [&kind](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(kind + ", " + what));
        };
        // The header only into a sheet without cells: the old sheet keeps its one header.
        row("append into DATA") << type << true << "DATA" << QStringList{"Data"}
                                << QStringList{"h", "1", "2"};
        // An overwrite replaces the old rows, header included, and the header is written since the
        // sheet is then empty.
        row("overwrite DATA") << type << false << "DATA" << QStringList{"Data"}
                              << QStringList{"h", "2"};
        // No sheet matches, so one is added. It holds nothing, so its header is written even
        // though the write is an append.
        row("append into a new sheet")
            << type << true << "Other" << QStringList{"Data", "Other"} << QStringList{"h", "2"};
    }
}

// A write finds a workbook's sheet without regard to case, as a read finds it and as
// spreadsheet programs name sheets; an append learns whether the sheet holds cells from the
// load the write makes, and writes the header only into one that holds none.
void TstExcelWorkbook::sheetNamesWithoutCase()
{
    QFETCH(int, fileType);
    QFETCH(bool, append);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheets);
    QFETCH(QStringList, rows);
    const QString file = path(fileType == FormatExcelXls ? "case.xls" : "case.xlsx");
    QString error;
    // Makes the book whose sheet is called "Data".
    QVERIFY2(
        writeExcelSheet(sheetWrite(fileType, file, "Data"), workbookTable({"h"}, {{"1"}}), &error),
        qPrintable(error));
    QVERIFY2(writeExcelSheet(
                 sheetWrite(fileType, file, sheet).existing().appending(append).headerOnlyIfEmpty(),
                 workbookTable({"h"}, {{"2"}}), &error),
             qPrintable(error));
    // The names show whether the sheet was found: a second sheet "DATA" beside "Data", or a
    // changed name, would fail here.
    QCOMPARE(workbookSheetNames(fileType, file), sheets);
    const ReadResult r = readWith({fileType, file, sheet}, QLatin1Char(','));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, rows);
}

namespace
{

// What a sheet holds before an append: cells that only carry a style, column widths, an empty
// text, a link, a value.
enum class SheetBefore { NumberFormat, BoldCells, WidthsOnly, EmptyText, LinkOnStyledCell, Value };

// A workbook whose sheet "S" holds only what `before` names: an .xlsx package made from literal
// XML, as another program saves it, or an .xls workbook through the workbook layer.
bool writeWorkbookHolding(int fileType, const QString &file, SheetBefore before)
{
    // The two branches should make sheets that hold the same for each case, as the table expects
    // the same outcome for both formats. A case added to one needs its counterpart in the other.
    if (fileType == FormatExcelXlsx) {
        QByteArray body;
        QStringList shared;
        QMap<int, QByteArray> rels;
        switch (before) {
        case SheetBefore::NumberFormat:
            // Style 1 of the fixture's styles is a date format; the cell has no value.
            body = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row></sheetData>";
            break;
        case SheetBefore::BoldCells:
            body = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"/><c r=\"B1\" s=\"3\"/></row>"
                   "</sheetData>";
            break;
        case SheetBefore::WidthsOnly:
            body = "<cols><col min=\"1\" max=\"3\" width=\"24\" customWidth=\"1\"/></cols>"
                   "<sheetData/>";
            break;
        case SheetBefore::EmptyText:
            // The cell refers to a shared string that is itself empty, which is different from a
            // cell without a value.
            body = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>";
            shared << QString();
            break;
        case SheetBefore::LinkOnStyledCell:
            body = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"/></row></sheetData>"
                   "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rIdL\"/></hyperlinks>";
            // The link needs its relationship on sheet 0; the other cases go without one.
            rels.insert(0, linkRel);
            break;
        case SheetBefore::Value:
            body = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is></c>"
                   "</row></sheetData>";
            break;
        }
        return xlsxfixture::writeZip(
            file, xlsxfixture::workbookParts({"S"}, {body}, shared, false, rels));
    }
    XlBook book(XlBook::Xls);
    XlSheet *sheet = book.addSheet(QStringLiteral("S"));
    XlFormat format;
    switch (before) {
    case SheetBefore::NumberFormat:
        // 14 is the built-in short date format, which makes this the same case as style 1 above.
        format.setNumFormat(14);
        sheet->setCellFormat(0, 0, book.addFormat(&format));
        break;
    case SheetBefore::BoldCells:
    // Both cases start from a bold cell A1. The font has to be added to the book before the format
    // that uses it, and the format before the cell that takes it, as each is known by the index it
    // got.
    case SheetBefore::LinkOnStyledCell: {
        XlFont bold;
        bold.bold = true;
        format.setFont(book.addFont(&bold));
        const int bolded = book.addFormat(&format);
        sheet->setCellFormat(0, 0, bolded);
        if (before == SheetBefore::BoldCells)
            sheet->setCellFormat(0, 1, bolded);
        else
            sheet->addHyperlink(QStringLiteral("http://x.org/a"), 0, 0, 0, 0);
        break;
    }
    case SheetBefore::WidthsOnly:
        // The columns 0 to 2 at width 24, as min 1 to max 3 in the XML.
        sheet->setCol(0, 2, 24, -1, false);
        break;
    case SheetBefore::EmptyText:
        sheet->writeStr(0, 0, QString());
        break;
    case SheetBefore::Value:
        sheet->writeStr(0, 0, QStringLiteral("old"));
        break;
    }
    return book.save(file);
}

} // namespace

void TstExcelWorkbook::headerOnlyIntoSheetWithoutValues_data()
{
    QTest::addColumn<int>("fileType");
    // The case travels as an int and is turned back into SheetBefore in the test.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("header");
    for (const int type : {int(FormatExcelXlsx), int(FormatExcelXls)}) {
        const QString kind = fileFormatName(type);
        auto row = [&kind](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(kind + ", " + what));
        };
        // A prepared template reads with no columns: the header goes in.
        row("number format on an empty cell") << type << int(SheetBefore::NumberFormat) << true;
        row("bold empty cells") << type << int(SheetBefore::BoldCells) << true;
        row("column widths only") << type << int(SheetBefore::WidthsOnly) << true;
        // An empty text is a value, and a link goes into its cell: both read as a column.
        row("an empty text cell") << type << int(SheetBefore::EmptyText) << false;
        row("a link on a styled empty cell") << type << int(SheetBefore::LinkOnStyledCell) << false;
        row("a value") << type << int(SheetBefore::Value) << false;
    }
}

// An append that writes the header only into an empty sheet writes it when the sheet reads
// with no columns: cells that only carry a style do not count, as they do not for the read.
void TstExcelWorkbook::headerOnlyIntoSheetWithoutValues()
{
    QFETCH(int, fileType);
    QFETCH(int, before);
    QFETCH(bool, header);
    const QString file = path(fileType == FormatExcelXls ? "template.xls" : "template.xlsx");
    QVERIFY(writeWorkbookHolding(fileType, file, SheetBefore(before)));
    // Empty rows are left out of this read, and texts are neither trimmed nor simplified. The same
    // options serve before and after the append.
    const ExcelReadOptions read{fileType, file, QStringLiteral("S"), false, false, true};
    const ReadResult was = readWith(read, QLatin1Char(','));
    QVERIFY2(was.ok, qPrintable(was.error));
    // The table is checked against the read itself: a header is due exactly when the sheet reads
    // with no columns.
    QCOMPARE(was.columns == 0, header);
    QString error;
    QVERIFY2(
        writeExcelSheet(sheetWrite(fileType, file, "S").existing().appending().headerOnlyIfEmpty(),
                        workbookTable({"h"}, {{"1"}}), &error),
        qPrintable(error));
    const ReadResult r = readWith(read, QLatin1Char(','));
    QVERIFY2(r.ok, qPrintable(r.error));
    // The header text "h" occurs in none of the prepared sheets, so finding it means that the
    // append wrote it.
    QCOMPARE(r.rows.contains(QStringLiteral("h")), header);
    QCOMPARE(r.rows.last(), QStringLiteral("1"));
}

void TstExcelWorkbook::appendBelowMergesAndLinks_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("merge"); // else a hyperlink
    // The index, counted from 0, of the row the new text should be in.
    QTest::addColumn<int>("firstNewRow");
    for (const int type : {int(FormatExcelXlsx), int(FormatExcelXls)}) {
        const QString kind = fileFormatName(type);
        // The merge covers rows 4 and 5, so the new text goes to row 6, index 5. The link covers
        // row 4 alone, and the text goes to row 5, index 4. The values end at row 2, so an append
        // that looked at cells only would write into row 3.
        QTest::newRow(qPrintable(kind + ", merged range A4:B5 below the values"))
            << type << true << 5;
        QTest::newRow(qPrintable(kind + ", hyperlink on A4 below the values"))
            << type << false << 4;
    }
}

// Appended rows go below the merged ranges and hyperlinks under a sheet's last cells: written
// inside them they would be hidden by the merge or take the link.
void TstExcelWorkbook::appendBelowMergesAndLinks()
{
    QFETCH(int, fileType);
    QFETCH(bool, merge);
    QFETCH(int, firstNewRow);
    const QString file = path(fileType == FormatExcelXls ? "merged.xls" : "merged.xlsx");
    if (fileType == FormatExcelXlsx) {
        const QByteArray values = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\">"
                                  "<v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c></row>"
                                  "</sheetData>";
        // Either the merged range or the link, behind the sheet data where the file format has
        // both. The relationship is given only with the link.
        const QByteArray below =
            merge ? QByteArray("<mergeCells count=\"1\"><mergeCell ref=\"A4:B5\"/></mergeCells>")
                  : QByteArray("<hyperlinks><hyperlink ref=\"A4\" r:id=\"rIdL\"/></hyperlinks>");
        QVERIFY(xlsxfixture::writeZip(
            file, xlsxfixture::workbookParts({"S"}, {values + below}, {}, false,
                                             merge ? QMap<int, QByteArray>()
                                                   : QMap<int, QByteArray>{{0, linkRel}})));
    } else {
        XlBook book(XlBook::Xls);
        XlSheet *sheet = book.addSheet(QStringLiteral("S"));
        sheet->writeNum(0, 0, 1);
        sheet->writeNum(0, 1, 2);
        sheet->writeNum(1, 0, 3);
        if (merge)
            sheet->setMerge(3, 4, 0, 1);
        else
            sheet->addHyperlink(QStringLiteral("http://x.org/a"), 3, 3, 0, 0);
        QVERIFY(book.save(file));
    }
    QString error;
    QVERIFY2(writeExcelSheet(sheetWrite(fileType, file, "S").existing().appending().header(false),
                             workbookTable({"h"}, {{"new"}}), &error),
             qPrintable(error));
    // Read with the default options, which keep the empty rows. Their number is what shows how far
    // down the new row went.
    const ReadResult r = readWith({fileType, file, QStringLiteral("S")}, QLatin1Char(','));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows.size(), firstNewRow + 1);
    // The sheet is two columns wide because of B1, so the new row has an empty second cell.
    QCOMPARE(r.rows.last(), QStringLiteral("new,"));
    // The row right above is part of the merge or carries the link, and must not hold the new
    // text.
    QVERIFY(!r.rows.at(firstNewRow - 1).startsWith(QStringLiteral("new")));
}

#include "tst_excelworkbook.moc"
