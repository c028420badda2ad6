// .xls workbooks built record by record, as other programs write them: formula results of
// every kind (numbers, texts in the STRING record after them, booleans, errors, dates),
// constants after them, sheet names in both string encodings; dates in both date systems
// read as the .xlsx reading reads them; records other readers read past or in part (string
// tables shorter than declared, cut texts, cells beyond the last column, unknown code pages,
// an Excel 95 book with bytes outside its records); encrypted workbooks of either kind;
// .xlsx packages whose entries carry data descriptors.

#include "xlsxfixture.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "input/excelworkbook.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlcompound.h"
#include "support/folderflags.h"
#include "support/sheetwrite.h"
#include "support/stubitem.h"
#include "support/testfiles.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

QByteArray le16(int v)
{
    char b[2];
    qToLittleEndian(quint16(v), b);
    return QByteArray(b, 2);
}

QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}

QByteArray chars(const QString &text, bool wide)
{
    QByteArray b;
    for (const QChar c : text)
        b += wide ? le16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return b;
}

// XLUnicodeString (16-bit count) and ShortXLUnicodeString (8-bit count): 8-bit characters
// (Latin-1) or UTF-16.
QByteArray string16(const QString &text, bool wide)
{
    return le16(text.size()) + char(wide ? 1 : 0) + chars(text, wide);
}

QByteArray string8(const QString &text, bool wide)
{
    return QByteArray(1, char(text.size())) + char(wide ? 1 : 0) + chars(text, wide);
}

QByteArray record(int type, const QByteArray &data)
{
    return le16(type) + le16(data.size()) + data;
}

QByteArray cellHead(int row, int col, int xf)
{
    return le16(row) + le16(col) + le16(xf);
}

// Cell formats: 0-15 General, 16 built-in date (14), 17 a custom date and time.
const int xfDate = 16;
const int xfDateTime = 17;

// A FORMULA record with a cached number, or a special result (0 text, 1 boolean, 2 error,
// 3 empty text) and its value byte.
QByteArray formulaNumber(int row, int col, int xf, double value)
{
    const QByteArray tokens = QByteArray::fromHex("1e0100"); // the integer 1
    return record(0x0006, cellHead(row, col, xf) + f64(value) + le16(0) + le32(0) +
                              le16(tokens.size()) + tokens);
}

QByteArray formulaSpecial(int row, int col, int kind, int value)
{
    const QByteArray result = QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, '\0') +
                              QByteArray(2, char(0xFF));
    const QByteArray tokens = QByteArray::fromHex("1e0100");
    return record(0x0006, cellHead(row, col, 0) + result + le16(0) + le32(0) + le16(tokens.size()) +
                              tokens);
}

struct BookSheet {
    QString name;
    bool wideName = false;
    QByteArray cells;
};

// A BIFF8 workbook stream: globals (code page, date system, formats, the sheets, the shared
// strings), then each sheet's substream.
QByteArray workbookStream(const QList<BookSheet> &sheets, const QStringList &shared, bool date1904)
{
    QByteArray head = record(0x0809, le16(0x0600) + le16(0x0005) + le32(0) + le32(0) + le32(6));
    head += record(0x0042, le16(1200));
    head += record(0x0022, le16(date1904 ? 1 : 0));
    head += record(0x041E, le16(164) + string16(QStringLiteral("yyyy\\-mm\\-dd hh:mm"), false));
    const QByteArray xfTail = QByteArray::fromHex("0100200000000000000000000000c020");
    for (int i = 0; i < 16; ++i)
        head += record(0x00E0, le16(0) + le16(0) + xfTail);
    head += record(0x00E0, le16(0) + le16(14) + xfTail);
    head += record(0x00E0, le16(0) + le16(164) + xfTail);
    QList<int> positions;
    for (const BookSheet &s : sheets) {
        positions << head.size() + 4;
        head += record(0x0085, le32(0) + '\0' + '\0' + string8(s.name, s.wideName));
    }
    QByteArray sst = le32(quint32(shared.size())) + le32(quint32(shared.size()));
    for (const QString &text : shared) {
        bool wide = false;
        for (const QChar c : text)
            wide = wide || c.unicode() > 0xFF;
        sst += string16(text, wide);
    }
    head += record(0x00FC, sst);
    head += record(0x000A, QByteArray());
    QByteArray stream = head;
    for (int i = 0; i < sheets.size(); ++i) {
        const quint32 start = quint32(stream.size());
        const QByteArray at = le32(start);
        std::memcpy(stream.data() + positions[i], at.constData(), 4);
        stream += record(0x0809, le16(0x0600) + le16(0x0010) + le32(0) + le32(0) + le32(6));
        const bool empty = sheets[i].cells.isEmpty();
        stream += record(0x0200, le32(0) + le32(empty ? 0 : 100) + le16(0) + le16(empty ? 0 : 20) +
                                     le16(0));
        stream += sheets[i].cells;
        stream += record(0x000A, QByteArray());
    }
    return stream;
}

bool writeWorkbook(const QString &path, const QByteArray &stream)
{
    XlCompoundEntry root;
    XlCompoundEntry book;
    book.name = QStringLiteral("Workbook");
    book.data = stream;
    root.children.push_back(book);
    return writeFileBytes(path, writeCompoundFile(root));
}

QStringList readRows(int fileType, const QString &file, const QString &sheet,
                     QStringList *warnings = nullptr)
{
    Dataset d;
    ExcelReadResult read;
    const bool ok = readExcelSheet({fileType, file, sheet}, d, &read);
    if (warnings)
        *warnings += read.warnings;
    if (!ok)
        return {QStringLiteral("failed: ") + read.error};
    QStringList rows;
    for (int i = 0; i < d.rowCount(); ++i)
        rows << d.row(RowIndex(i)).join(QLatin1Char(','));
    return rows;
}

// Zip entries stored with their sizes and checksums in data descriptors after the data (the
// local headers hold zeros), names flagged as UTF-8, as a program streaming the package writes
// them; the local headers here leave the descriptor flag to the central directory, which other
// readers take as the truth.
QByteArray streamedZip(const QMap<QString, QByteArray> &parts)
{
    QByteArray out;
    QByteArray directory;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray &data = it.value();
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        const int flags = 0x0008 | 0x0800;
        out += le32(0x04034b50) + le16(20) + le16(0x0800) + le16(0) + le32(0) + le32(0) + le32(0) +
               le32(0) + le16(name.size()) + le16(0) + name;
        out += data;
        out +=
            le32(0x08074b50) + le32(crc) + le32(quint32(data.size())) + le32(quint32(data.size()));
        directory += le32(0x02014b50) + le16(20) + le16(20) + le16(flags) + le16(0) + le32(0) +
                     le32(crc) + le32(quint32(data.size())) + le32(quint32(data.size())) +
                     le16(name.size()) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0) +
                     le32(offset) + name;
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    out += le32(0x06054b50) + le16(0) + le16(0) + le16(parts.size()) + le16(parts.size()) +
           le32(quint32(directory.size())) + le32(directoryAt) + le16(0);
    return out;
}

// A workbook stream of one sheet in the records of Excel 97 and later, or of Excel 5 and 95
// (biff5): BOF, the globals' records given, the cell formats of workbookStream(), the sheet's
// BOUNDSHEET, EOF; gap bytes; then the sheet: BOF, a DIMENSIONS of rows x columns, the cell
// records given, EOF; then the bytes given after it.
QByteArray oneSheetStream(bool biff5, const QString &sheet, const QByteArray &globals,
                          const QByteArray &cells, int rows = 1, int columns = 1,
                          const QByteArray &gap = {}, const QByteArray &after = {})
{
    const QByteArray bof = biff5 ? le16(0x0500) + le16(0x0005) + le16(0x0DBB) + le16(0x07CC)
                                 : le16(0x0600) + le16(0x0005) + le32(0) + le32(0) + le32(6);
    QByteArray stream = record(0x0809, bof) + globals;
    const QByteArray xfTail = biff5 ? QByteArray::fromHex("0100200000000000000000000000")
                                    : QByteArray::fromHex("0100200000000000000000000000c020");
    for (int i = 0; i < 16; ++i)
        stream += record(0x00E0, le16(0) + le16(0) + xfTail);
    stream += record(0x00E0, le16(0) + le16(14) + xfTail);
    const int at = stream.size() + 4;
    const QByteArray name =
        biff5 ? QByteArray(1, char(sheet.size())) + sheet.toLatin1() : string8(sheet, false);
    stream += record(0x0085, le32(0) + '\0' + '\0' + name);
    stream += record(0x000A, QByteArray()) + gap;
    const QByteArray start = le32(quint32(stream.size()));
    std::memcpy(stream.data() + at, start.constData(), 4);
    stream += record(0x0809, biff5 ? le16(0x0500) + le16(0x0010) + le16(0x0DBB) + le16(0x07CC)
                                   : le16(0x0600) + le16(0x0010) + le32(0) + le32(0) + le32(6));
    stream +=
        record(0x0200, biff5 ? le16(0) + le16(rows) + le16(0) + le16(columns) + le16(0)
                             : le32(0) + le32(quint32(rows)) + le16(0) + le16(columns) + le16(0));
    return stream + cells + record(0x000A, QByteArray()) + after;
}

bool writeBook(const QString &path, const QString &streamName, const QByteArray &stream)
{
    XlCompoundEntry root;
    XlCompoundEntry book;
    book.name = streamName;
    book.data = stream;
    root.children.push_back(book);
    return writeFileBytes(path, writeCompoundFile(root));
}

// A shared-string table: its declared count and the strings it holds (8-bit characters),
// then any bytes given.
QByteArray sstRecord(int declared, const QStringList &strings, const QByteArray &tail = {})
{
    QByteArray data = le32(quint32(declared)) + le32(quint32(declared));
    for (const QString &text : strings)
        data += string16(text, false);
    return record(0x00FC, data + tail);
}

// A MULRK record: the row's numbers (integers) from the first column on.
QByteArray mulRk(int row, int firstColumn, const QList<int> &numbers)
{
    QByteArray data = le16(row) + le16(firstColumn);
    for (int n : numbers)
        data += le16(0) + le32(quint32((n << 2) | 2));
    return record(0x00BD, data + le16(firstColumn + numbers.size() - 1));
}

// A FORMULA record of the older id (Excel 3 and 4) with a cached number.
QByteArray oldFormulaNumber(int row, int col, int xf, double value)
{
    QByteArray r = formulaNumber(row, col, xf, value);
    r[1] = '\x02';
    return r;
}

// A FONT record of Excel 5 and later (Arial, 10 points) naming a character set.
QByteArray font(int charset)
{
    return record(0x0031, le16(200) + le16(0) + le16(0x7FFF) + le16(400) + le16(0) + '\0' + '\0' +
                              char(charset) + '\0' + char(5) + QByteArray("Arial"));
}

// The offsets of the BOUNDSHEET records' sheet positions in a workbook stream.
QList<int> sheetOffsetFields(const QByteArray &stream)
{
    QList<int> fields;
    for (int at = 0; at + 4 <= stream.size();) {
        const int type = qFromLittleEndian<quint16>(stream.constData() + at);
        if (type == 0x0085)
            fields << at + 4;
        at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (type == 0x000A)
            break;
    }
    return fields;
}

// A LABEL record of Excel 5 and 95: the text's bytes in the workbook's code page.
QByteArray label5(int row, int col, const QByteArray &bytes)
{
    return record(0x0204, cellHead(row, col, 0) + le16(bytes.size()) + bytes);
}

} // namespace

class TstXlsRecords : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QLocale::setDefault(QLocale::c());
    }

    // Every kind of formula result reads as a constant of that kind would; the rows after
    // the formulas stay. The expected cells are those another .xls reader gives, but for the
    // error, which reads as an empty cell as an .xlsx error does.
    void formulaResults()
    {
        const QString longText = QString(8200, QLatin1Char('x')) + QStringLiteral("日本-end");
        BookSheet s{QStringLiteral("Formulas"), false, QByteArray()};
        // Row 1: number, text (a shared formula record between the formula and its text),
        // true, false, an error, a date and time, an empty text.
        s.cells += formulaNumber(0, 0, 0, 3.5);
        s.cells += formulaSpecial(0, 1, 0, 0);
        s.cells += record(0x04BC, QByteArray(10, '\0'));
        s.cells += record(0x0207, string16(QStringLiteral("héllo"), false));
        s.cells += formulaSpecial(0, 2, 1, 1);
        s.cells += formulaSpecial(0, 3, 1, 0);
        s.cells += formulaSpecial(0, 4, 2, 0x07); // #DIV/0!
        s.cells += formulaNumber(0, 5, xfDateTime, 45000.75);
        s.cells += formulaSpecial(0, 6, 3, 0);
        // Row 2: a UTF-16 text, a text continued in a CONTINUE record (8-bit, then UTF-16),
        // a date.
        s.cells += formulaSpecial(1, 0, 0, 0);
        s.cells += record(0x0207, string16(QStringLiteral("日本語 ½"), true));
        s.cells += formulaSpecial(1, 1, 0, 0);
        s.cells += record(0x0207, le16(longText.size()) + '\0' + chars(longText.left(8000), false));
        s.cells += record(0x003C, QByteArray(1, '\1') + chars(longText.mid(8000), true));
        s.cells += formulaNumber(1, 2, xfDate, 45000);
        // Row 3: constants of every record kind.
        s.cells += record(0x00FD, cellHead(2, 0, 0) + le32(0));
        s.cells += record(0x0203, cellHead(2, 1, 0) + f64(1.25));
        s.cells += record(0x027E, cellHead(2, 2, 0) + le32((42 << 2) | 2));
        s.cells += record(0x00BD, le16(2) + le16(3) + le16(0) + le32((7 << 2) | 2) + le16(0) +
                                      le32((850 << 2) | 3) + le16(4));
        s.cells += record(0x0205, cellHead(2, 5, 0) + '\1' + '\0');
        s.cells += record(0x0204, cellHead(2, 6, 0) + string16(QStringLiteral("label"), false));
        BookSheet only{QStringLiteral("Only"), false, formulaNumber(0, 0, 0, 12)};

        const QString file = m_dir->filePath(QStringLiteral("formulas.xls"));
        QVERIFY(
            writeWorkbook(file, workbookStream({s, only}, {QStringLiteral("shared é")}, false)));
        const QStringList rows = readRows(FormatExcelXls, file, QStringLiteral("Formulas"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), QStringLiteral("3.5,héllo,true,false,,2023-03-15T18:00,"));
        QCOMPARE(rows.at(1),
                 QStringLiteral("日本語 ½,") + longText + QStringLiteral(",2023-03-15,,,,"));
        QCOMPARE(rows.at(2), QStringLiteral("shared é,1.25,42,7,8.5,true,label"));
        // A sheet whose only value is a formula holds that value.
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("Only")), QStringList{"12"});

        // A text formula whose STRING record never comes (a damaged file) gives no cell; the
        // cell after it stays.
        BookSheet unfinished{QStringLiteral("U"), false,
                             formulaSpecial(0, 0, 0, 0) +
                                 record(0x0203, cellHead(0, 1, 0) + f64(9))};
        QVERIFY(writeWorkbook(file, workbookStream({unfinished}, {}, false)));
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("U")), QStringList{"9"});
    }

    // A dialog sheet, which the format lists as a worksheet, is told by its options record: a
    // read with no sheet named passes over it to the first worksheet, and a write into it is
    // refused as into a dialog sheet of an .xlsx workbook.
    void dialogSheetIsNoWorksheet()
    {
        const QString file = m_dir->filePath(QStringLiteral("dialog.xls"));
        const BookSheet dialog{QStringLiteral("D"), false, record(0x0081, le16(0x0010))};
        const BookSheet sheet{QStringLiteral("W"), false,
                              record(0x0203, cellHead(0, 0, 0) + f64(5))};
        QVERIFY(writeWorkbook(file, workbookStream({dialog, sheet}, {}, false)));
        QCOMPARE(readRows(FormatExcelXls, file, QString()), QStringList{"5"});
        Dataset rows;
        rows.resize(1, 1);
        rows.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("1"));
        QString error;
        QVERIFY(!writeExcelSheet(sheetWrite(FormatExcelXls, file, "D").existing(), rows, &error));
        QVERIFY2(error.contains("is a dialog sheet"), qPrintable(error));
    }

    // Sheet names in 8-bit characters (Latin-1) and in UTF-16, listed and read by name.
    void sheetNamesInBothEncodings()
    {
        const QString latin = QStringLiteral("Blätt1");
        const QString wide = QStringLiteral("ÖÄÜ日本");
        const QString file = m_dir->filePath(QStringLiteral("names.xls"));
        QVERIFY(writeWorkbook(
            file, workbookStream({{latin, false, record(0x0203, cellHead(0, 0, 0) + f64(1))},
                                  {wide, true, record(0x0203, cellHead(0, 0, 0) + f64(2))},
                                  {QStringLiteral("ÖÄÜ"), true, QByteArray()}},
                                 {}, false)));
        XlBook book(XlBook::Xls);
        QVERIFY2(book.load(file), qPrintable(book.errorMessage()));
        QCOMPARE(book.sheetCount(), 3);
        QCOMPARE(book.getSheetName(0), latin);
        QCOMPARE(book.getSheetName(1), wide);
        QCOMPARE(book.getSheetName(2), QStringLiteral("ÖÄÜ"));
        QCOMPARE(workbookSheetNames(FormatExcelXls, file), (QStringList{latin, wide}));
        QCOMPARE(readRows(FormatExcelXls, file, wide), QStringList{"2"});
    }

    // A sheet whose BOUNDSHEET offset misses its BOF by a record or a few bytes is read from
    // the BOF before it, with a warning; a sheet placed on another sheet's records (a damaged
    // or hostile file) is refused by the load and the sheet list, never read as that sheet.
    void sheetPlacement_data()
    {
        QTest::addColumn<QString>("onto"); // "B" (the sheet's own BOF), "A" or the chart "C"
        QTest::addColumn<int>("shift");    // bytes past that BOF
        QTest::addColumn<QString>("result");
        QTest::newRow("at its BOF") << "B" << 0 << "2";
        QTest::newRow("at the record after its BOF") << "B" << 20 << "2|20 byte(s) past";
        QTest::newRow("a few bytes into its BOF") << "B" << 3 << "2|3 byte(s) past";
        QTest::newRow("a few bytes into its size record") << "B" << 26 << "2|26 byte(s) past";
        QTest::newRow("at the other sheet's BOF")
            << "A" << 0 << "failed|sheets 'A' and 'B' on the same records";
        QTest::newRow("into the other sheet's records")
            << "A" << 20 << "failed|sheets 'A' and 'B' on the same records";
        QTest::newRow("at the BOF of a chart sheet")
            << "C" << 0 << "failed|sheets 'B' and 'C' on the same records";
    }

    void sheetPlacement()
    {
        QFETCH(QString, onto);
        QFETCH(int, shift);
        QFETCH(QString, result);
        QByteArray stream = workbookStream(
            {{QStringLiteral("A"), false, record(0x0203, cellHead(0, 0, 0) + f64(1))},
             {QStringLiteral("B"), false, record(0x0203, cellHead(0, 0, 0) + f64(2))},
             {QStringLiteral("C"), false, QByteArray()}},
            {}, false);
        const QList<int> fields = sheetOffsetFields(stream);
        QCOMPARE(fields.size(), 3);
        stream[fields[2] + 5] = '\2'; // C is a chart sheet
        const int target = onto == QLatin1String("A") ? 0 : onto == QLatin1String("B") ? 1 : 2;
        const quint32 bof = qFromLittleEndian<quint32>(stream.constData() + fields[target]);
        const QByteArray at = le32(bof + quint32(shift));
        std::memcpy(stream.data() + fields[1], at.constData(), 4);
        const QString file = m_dir->filePath(QStringLiteral("placed.xls"));
        QVERIFY(writeWorkbook(file, stream));
        QStringList warnings;
        const QStringList rows = readRows(FormatExcelXls, file, QStringLiteral("B"), &warnings);
        const QString value = result.section('|', 0, 0);
        const QString message = result.section('|', 1);
        QString error;
        if (value == QLatin1String("failed")) {
            QVERIFY2(rows.value(0).startsWith("failed: ") && rows.value(0).contains(message),
                     qPrintable(rows.value(0)));
            QVERIFY(!readWorkbookSheets(FormatExcelXls, file, nullptr, &error));
            QVERIFY2(error.contains(message), qPrintable(error));
            return;
        }
        QCOMPARE(rows, QStringList{value});
        if (message.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().startsWith("Sheet 'B': ") &&
                         warnings.first().contains(message),
                     qPrintable(warnings.first()));
        }
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("A")), QStringList{"1"});
        QList<WorkbookSheet> sheets;
        QVERIFY2(readWorkbookSheets(FormatExcelXls, file, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
    }

    // An Excel 5/95 workbook ("Book" stream): 8-bit names and texts in the code page it names,
    // a formula's text result in its STRING record.
    void excel95CodePage()
    {
        const QByteArray name = QByteArray("Kosten \x80", 8);
        QByteArray globals =
            record(0x0809, le16(0x0500) + le16(0x0005) + le16(0x0DBB) + le16(0x07CC));
        globals += record(0x0042, le16(1252));
        const int at = globals.size() + 4;
        globals += record(0x0085, le32(0) + '\0' + '\0' + char(name.size()) + name);
        globals += record(0x000A, QByteArray());
        QByteArray stream = globals;
        const QByteArray start = le32(quint32(stream.size()));
        std::memcpy(stream.data() + at, start.constData(), 4);
        const QByteArray label = QByteArray("Gr\xf6\xdf"
                                            "e \x93x\x94",
                                            9);
        stream += record(0x0809, le16(0x0500) + le16(0x0010) + le16(0x0DBB) + le16(0x07CC));
        stream += record(0x0200, le16(0) + le16(1) + le16(0) + le16(3) + le16(0));
        stream += record(0x0204, cellHead(0, 0, 0) + le16(label.size()) + label);
        stream += formulaSpecial(0, 1, 0, 0);
        stream += record(0x0207, le16(2) + QByteArray("\x80!", 2));
        stream += record(0x0203, cellHead(0, 2, 0) + f64(-2.5));
        stream += record(0x000A, QByteArray());
        XlCompoundEntry root;
        XlCompoundEntry book;
        book.name = QStringLiteral("Book");
        book.data = stream;
        root.children.push_back(book);
        const QString file = m_dir->filePath(QStringLiteral("old.xls"));
        QVERIFY(writeFileBytes(file, writeCompoundFile(root)));
        const QString sheet = QStringLiteral("Kosten €");
        QCOMPARE(workbookSheetNames(FormatExcelXls, file), QStringList{sheet});
        QCOMPARE(readRows(FormatExcelXls, file, sheet),
                 QStringList{QStringLiteral("Größe “x”,€!,-2.5")});
    }

    // Serials in a date format read as the .xlsx reading reads them, in both date systems:
    // the day that never was (1900-02-29) and the century years that are no leap years.
    void datesAsInXlsx_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("expected");
        const QList<std::tuple<const char *, double, bool, const char *>> cases{
            {"0", 0, false, "1899-12-31"},
            {"1", 1, false, "1900-01-01"},
            {"59", 59, false, "1900-02-28"},
            {"60 (1900-02-29, no day)", 60, false, "1900-02-28"},
            {"61", 61, false, "1900-03-01"},
            {"2000-01-01", 36526, false, "2000-01-01"},
            {"2100-01-01", 73051, false, "2100-01-01"},
            {"2100-02-28", 73109, false, "2100-02-28"},
            {"2100-03-01", 73110, false, "2100-03-01"},
            {"2200-01-01", 109575, false, "2200-01-01"},
            {"2300-01-01", 146099, false, "2300-01-01"},
            {"2400-02-29", 182682, false, "2400-02-29"},
            {"3000-01-15", 401783, false, "3000-01-15"},
            {"9999-12-31", 2958465, false, "9999-12-31"},
            {"past 9999-12-31", 2958466, false, "2958466"},
            {"half a day", 0.5, false, "1899-12-31T12:00"},
            {"evening", 45000.75, false, "2023-03-15T18:00"},
            {"a second", 36526 + 1.0 / 86400, false, "2000-01-01T00:00:01"},
            {"1904: 0", 0, true, "1904-01-01"},
            {"1904: 59", 59, true, "1904-02-29"},
            {"1904: 60", 60, true, "1904-03-01"},
            {"1904: 61", 61, true, "1904-03-02"},
            {"1904: 2100-03-01", 71648, true, "2100-03-01"},
            {"1904: 2400-02-29", 181220, true, "2400-02-29"},
            {"1904: 9999-12-31", 2957003, true, "9999-12-31"},
            {"1904: past 9999-12-31", 2957004, true, "2957004"},
            {"1904: evening", 43538.75, true, "2023-03-15T18:00"},
        };
        for (const auto &c : cases)
            QTest::newRow(std::get<0>(c))
                << std::get<1>(c) << std::get<2>(c) << QString::fromUtf8(std::get<3>(c));
    }
    void datesAsInXlsx()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, expected);
        QString texts[2];
        for (const int fileType : {FormatExcelXls, FormatExcelXlsx}) {
            const bool xls = fileType == FormatExcelXls;
            const QString file = m_dir->filePath(xls ? "d.xls" : "d.xlsx");
            if (xls) {
                // Another program's records: the serial in a NUMBER record of a date format.
                QVERIFY(writeWorkbook(
                    file,
                    workbookStream({{QStringLiteral("D"), false,
                                     record(0x0203, cellHead(0, 0, xfDateTime) + f64(serial))}},
                                   {}, date1904)));
            } else {
                XlBook book(XlBook::Xlsx);
                book.setDate1904(date1904);
                XlFormat format;
                format.setNumFormat(22);
                const int f = book.addFormat(&format);
                book.addSheet(QStringLiteral("D"))->writeNum(0, 0, serial, f);
                QVERIFY2(book.save(file), qPrintable(book.errorMessage()));
            }
            const QStringList rows = readRows(fileType, file, QStringLiteral("D"));
            QCOMPARE(rows.size(), 1);
            texts[xls ? 0 : 1] = rows.first();
        }
        QCOMPARE(texts[0], expected);
        QCOMPARE(texts[0], texts[1]);
    }

    // A package streamed by its writer (sizes in data descriptors, names flagged UTF-8)
    // opens; a part whose bytes do not match its checksum is still refused when read.
    void streamedPackageOpens()
    {
        const xlsxfixture::Parts parts = xlsxfixture::workbookParts(
            {QStringLiteral("S")}, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>"
                                    "<t>streamed</t></is></c></row></sheetData>"});
        QMap<QString, QByteArray> entries;
        for (const auto &part : parts)
            entries.insert(part.first, part.second);
        const QString file = m_dir->filePath(QStringLiteral("streamed.xlsx"));
        QVERIFY(writeFileBytes(file, streamedZip(entries)));
        QCOMPARE(readRows(FormatExcelXlsx, file, QStringLiteral("S")), QStringList{"streamed"});

        QByteArray damaged = streamedZip(entries);
        const int at = damaged.indexOf("streamed");
        QVERIFY(at > 0);
        damaged[at] = 'S';
        QVERIFY(writeFileBytes(file, damaged));
        const QStringList rows = readRows(FormatExcelXlsx, file, QStringLiteral("S"));
        QVERIFY2(rows.value(0).startsWith("failed: ") && rows.value(0).contains("CRC"),
                 qPrintable(rows.value(0)));
    }

    // Workbooks other programs wrote, read as another reader reads them: what the records
    // hold is read; what cannot be read as it stands is left out or read in part, with a
    // warning that says so.
    void readAsOtherReadersRead_data()
    {
        QTest::addColumn<bool>("biff5");
        QTest::addColumn<QByteArray>("globals");
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("warning"); // a part of the one warning, or empty for none
        auto sst = [](int row, int col, int index) {
            return record(0x00FD, cellHead(row, col, 0) + le32(quint32(index)));
        };
        auto number = [](int row, int col, double value) {
            return record(0x0203, cellHead(row, col, 0) + f64(value));
        };
        const QStringList three{"one", "two", "11th May 2023"};
        const QByteArray threeCells = sst(0, 0, 0) + sst(0, 1, 1) + sst(1, 2, 2);
        QTest::newRow("string table declaring more strings than it holds")
            << false << sstRecord(60, three) << threeCells
            << QStringList{"one,two,", ",,11th May 2023"} << QString();
        QTest::newRow("string table of CONTINUE records declaring more")
            << false << sstRecord(9, three.mid(0, 2)) + record(0x003C, string16(three.at(2), false))
            << threeCells << QStringList{"one,two,", ",,11th May 2023"} << QString();
        QTest::newRow("string table ending inside its last string")
            << false << sstRecord(2, {"first"}, le16(10) + '\0' + QByteArray("seco"))
            << sst(0, 0, 0) + sst(0, 1, 1) << QStringList{"first,seco"} << "ends inside a string";
        QTest::newRow("cell naming a string the table does not hold")
            << false << sstRecord(3, {"only"}) << sst(0, 0, 0) + sst(0, 1, 2) + number(0, 2, 7)
            << QStringList{"only,,7"} << "1 cell(s) refer to shared strings";

        // A string the table record ends inside, continued in an empty CONTINUE record, then
        // in one of two UTF-16 characters and a stray byte, then in one starting with the
        // options byte again: the stray byte is dropped.
        QTest::newRow("string continued past a stray byte")
            << false
            << record(0x00FC, le32(1) + le32(1) + le16(8) + '\1' + chars("abc", true)) +
                   record(0x003C, QByteArray()) +
                   record(0x003C, QByteArray::fromHex("014c00430000")) +
                   record(0x003C, '\1' + chars("def", true))
            << sst(0, 0, 0) << QStringList{"abcLCdef"} << "1 stray byte(s)";
        // Error values read as empty cells, counted in one warning with the first place.
        QTest::newRow("error values")
            << false << QByteArray()
            << number(0, 0, 1) + record(0x0205, cellHead(0, 1, 0) + '\x2A' + '\1') +
                   formulaSpecial(1, 2, 2, 0x07) + number(1, 3, 2)
            << QStringList{"1,,,", ",,,2"}
            << "2 cell(s) hold error values (#N/A, #DIV/0! and the like) and were read as empty "
               "(the first at sheet row 1, column 2)";
        QTest::newRow("text formula followed by another cell")
            << false << QByteArray() << formulaSpecial(0, 0, 0, 0) + number(0, 1, 9)
            << QStringList{"9"} << "1 formula(s) with a text result have no text after them";

        // A formula's text result whose STRING record ends before its characters.
        QTest::newRow("formula text cut short")
            << false << QByteArray()
            << formulaSpecial(0, 0, 0, 0) + record(0x0207, le16(10) + '\0' + QByteArray("abc")) +
                   number(0, 1, 1)
            << QStringList{"abc,1"} << "1 formula text result(s) are cut short";
        QTest::newRow("formula text cut short after its CONTINUE record")
            << false << QByteArray()
            << number(0, 0, 1) + formulaSpecial(0, 1, 0, 0) +
                   record(0x0207, le16(8) + '\0' + QByteArray("abcd")) +
                   record(0x003C, QByteArray(1, '\0') + "ef")
            << QStringList{"1,abcdef"} << "(the first at sheet row 1, column 2)";
        QTest::newRow("formula text cut short (Excel 95)")
            << true << record(0x0042, le16(1252))
            << formulaSpecial(0, 0, 0, 0) + record(0x0207, le16(10) + QByteArray("abc"))
            << QStringList{"abc"} << "cut short";
        QTest::newRow("formula text whole") // the case above, whole: no warning
            << false << QByteArray()
            << formulaSpecial(0, 0, 0, 0) + record(0x0207, string16("abc", false))
            << QStringList{"abc"} << QString();

        // FORMULA records of the older id, as some writers of Excel 97 files still write them.
        QTest::newRow("formulas of the older record id")
            << false << QByteArray()
            << oldFormulaNumber(0, 0, 0, 3) + oldFormulaNumber(0, 1, 0, 2) +
                   oldFormulaNumber(0, 2, xfDate, 45000) +
                   formulaSpecial(0, 3, 1, 1).replace(0, 2, le16(0x0206))
            << QStringList{"3,2,2023-03-15,true"} << QString();

        // Records cut short: a cell record shorter than its fields is left out, a text shorter
        // than its count is read as far as it goes; each counted in a warning.
        QTest::newRow("NUMBER, LABELSST, FORMULA and BOOLERR records cut short")
            << false << sstRecord(1, {"s"})
            << record(0x0203, cellHead(0, 0, 0) + QByteArray(4, '\0')) + sst(0, 1, 0) +
                   record(0x00FD, cellHead(0, 2, 0) + le16(0)) +
                   record(0x0006, cellHead(0, 3, 0) + QByteArray(5, '\0')) +
                   record(0x0205, cellHead(0, 4, 0) + '\1') + record(0x027E, cellHead(0, 5, 0)) +
                   number(0, 6, 7)
            << QStringList{"s,,,,,7"}
            << "5 cell record(s) are cut short in the file and were left out (the first at "
               "sheet row 1, column 1)";
        QTest::newRow("a MULRK run cut inside a cell")
            << false << QByteArray()
            << record(0x00BD, le16(0) + le16(0) + le16(0) + le32((5 << 2) | 2) + le16(0) + le16(0))
            << QStringList{"5"} << "1 cell record(s) are cut short";
        QTest::newRow("a LABEL text cut short")
            << false << QByteArray()
            << record(0x0204, cellHead(0, 0, 0) + le16(9) + '\0' + QByteArray("abc"))
            << QStringList{"abc"}
            << "1 cell text(s) are cut short in the file and were read as far";
        // Numbers that are not finite read as empty, as error values do.
        QTest::newRow("NaN and infinite numbers")
            << false << QByteArray()
            << number(0, 0, std::nan("")) + number(0, 1, 2) + number(0, 2, HUGE_VAL) +
                   formulaNumber(0, 3, 0, -HUGE_VAL)
            << QStringList{",2,,"}
            << "3 number(s) are not finite (NaN or infinity) and were read as empty";

        // Shared strings continued over an empty CONTINUE record and one that holds a single
        // byte (an options byte, or one 8-bit character), as LibreOffice reads them whole.
        const QByteArray head = le32(2) + le32(2);
        const QByteArray zz = string16("zz", false);
        const QByteArray both = sst(0, 0, 0) + sst(0, 1, 1);
        auto continued = [](const QList<QByteArray> &parts) {
            QByteArray out = record(0x00FC, parts.first());
            for (int i = 1; i < parts.size(); ++i)
                out += record(0x003C, parts.at(i));
            return out;
        };
        const QList<std::pair<const char *, QList<QByteArray>>> splits{
            {"8-bit: empty, one character, the rest",
             {head + le16(8) + '\0' + "abc",
              {},
              QByteArray("\0d", 2),
              QByteArray("\0efgh", 5) + zz}},
            {"8-bit: empty, an options byte alone, the rest",
             {head + le16(8) + '\0' + "abc",
              {},
              QByteArray(1, '\0'),
              QByteArray("\0defgh", 6) + zz}},
            {"UTF-16: empty, the rest",
             {head + le16(8) + '\1' + chars("abc", true), {}, '\1' + chars("defgh", true) + zz}},
            {"UTF-16: empty, one 8-bit character, the rest in UTF-16",
             {head + le16(8) + '\1' + chars("abc", true),
              {},
              QByteArray("\0d", 2),
              '\1' + chars("efgh", true) + zz}},
            {"UTF-16: empty, an options byte alone, the rest",
             {head + le16(8) + '\1' + chars("abc", true),
              {},
              QByteArray(1, '\1'),
              '\1' + chars("defgh", true) + zz}},
            {"a string's count split over an empty CONTINUE",
             {head + le16(8), {}, '\0' + QByteArray("abcdefgh") + zz}},
        };
        for (const auto &split : splits) {
            QTest::newRow(split.first) << false << continued(split.second) << both
                                       << QStringList{"abcdefgh,zz"} << QString();
        }

        // Excel 5/95 books without a CODEPAGE record: the texts are in the code page of the
        // fonts' character set; when no font names one, windows-1252 with a warning.
        const QList<std::tuple<const char *, QByteArray, QByteArray, QString, const char *>> fonts{
            {"Cyrillic (204)", font(204) + font(204), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"),
             QStringLiteral("Привет"), ""},
            {"Greek (161) after an ANSI font", font(0) + font(161), QByteArray("\xe1\xe2\xe3"),
             QStringLiteral("αβγ"), ""},
            {"Eastern European (238)", font(238), QByteArray("\x8a\xe8"), QStringLiteral("Šč"), ""},
            {"Turkish (162)", font(162), QByteArray("\xfe\xf0"), QStringLiteral("şğ"), ""},
            {"Shift JIS (128)", font(128), QByteArray("\x93\xfa\x96\x7b"), QStringLiteral("日本"),
             ""},
            {"Big5 (136)", font(136), QByteArray("\xa4\xe9\xa5\xbb"), QStringLiteral("日本"), ""},
            {"Thai (222)", font(222), QByteArray("\xa1\xa2"), QStringLiteral("กข"), ""},
            {"Hebrew (177)", font(177), QByteArray("\xf9\xec"), QStringLiteral("של"), ""},
            {"Arabic (178)", font(178), QByteArray("\xc7\xe1"), QStringLiteral("ال"), ""},
            {"Baltic (186)", font(186), QByteArray("\xe0\xef"), QStringLiteral("ąļ"), ""},
            {"Vietnamese (163)", font(163), QByteArray("\xe3"), QStringLiteral("ă"), ""},
            {"Korean (129)", font(129), QByteArray("\xc7\xd1"), QStringLiteral("한"), ""},
            {"Chinese (134)", font(134), QByteArray("\xd6\xd0"), QStringLiteral("中"), ""},
            {"ANSI (0)", font(0), QByteArray("\x80"), QStringLiteral("€"), ""},
            {"the default set only (1)", font(1), QByteArray("\x80"), QStringLiteral("€"),
             "names no code page and its fonts no character set"},
            {"no fonts", QByteArray(), QByteArray("\x80"), QStringLiteral("€"),
             "names no code page and its fonts no character set"},
        };
        for (const auto &f : fonts) {
            QTest::newRow(qPrintable(
                QStringLiteral("Excel 95 without a code page, fonts: %1").arg(std::get<0>(f))))
                << true << std::get<1>(f) << label5(0, 0, std::get<2>(f))
                << QStringList{std::get<3>(f)} << QString::fromUtf8(std::get<4>(f));
        }
        QTest::newRow("Excel 95 with a code page: the fonts do not count")
            << true << record(0x0042, le16(1252)) + font(204) << label5(0, 0, QByteArray("\xe9"))
            << QStringList{QStringLiteral("é")} << QString();

        // A FORMAT record giving a built-in id a code of its own is followed, as other
        // readers follow it: General's id as a date, a currency id as a number.
        QTest::newRow("General's id given a date code")
            << false
            << record(0x041E, le16(0) + string16("dd\\.mm\\.yyyy", false)) +
                   record(0x041E, le16(5) + string16("\"$\"#,##0_);\\(\"$\"#,##0\\)", false)) +
                   record(0x00E0, le16(0) + le16(5) +
                                      QByteArray::fromHex("0100200000000000000000000000c020"))
            << record(0x0203, cellHead(0, 0, 1) + f64(45000)) +
                   record(0x0203, cellHead(0, 1, 0) + f64(45000))
            << QStringList{"2023-03-15,45000"} << QString();
        QTest::newRow("a date's id given a number code")
            << false
            << record(0x041E, le16(14) + string16("0.00", false)) +
                   record(0x00E0, le16(0) + le16(14) +
                                      QByteArray::fromHex("0100200000000000000000000000c020"))
            << record(0x0203, cellHead(0, 0, 0) + f64(45000)) << QStringList{"45000"} << QString();

        // Code pages: 8-bit texts of Excel 5 and 95 in one the program cannot decode read as
        // windows-1252, with a warning; Excel 97 texts do not depend on it.
        const QByteArray euro = label5(0, 0, QByteArray("\x80 5", 3));
        for (const int page : {0, 65001, 4242}) {
            QTest::newRow(qPrintable(QStringLiteral("Excel 95, code page %1").arg(page)))
                << true << record(0x0042, le16(page)) << euro << QStringList{"€ 5"}
                << QStringLiteral("code page %1, which cannot be decoded").arg(page);
        }
        QTest::newRow("Excel 95, code page 1252")
            << true << record(0x0042, le16(1252)) << euro << QStringList{"€ 5"} << QString();
        QTest::newRow("Excel 97, code page 0")
            << false << record(0x0042, le16(0))
            << record(0x0204, cellHead(0, 0, 0) + string16("x", false)) << QStringList{"x"}
            << QString();

        // Cells beyond column IV (index 255) are left out; no column number wraps.
        QTest::newRow("a cell past the last column")
            << false << QByteArray() << number(0, 0, 1) + number(0, 256, 2) + number(1, 300, 3)
            << QStringList{"1"} << "2 cell(s) beyond the 256 columns";
        QTest::newRow("a MULRK run past the last column")
            << false << QByteArray() << mulRk(0, 253, {1, 2, 3, 4, 5}) << QStringList{"1,2,3"}
            << "2 cell(s) beyond the 256 columns of an .xls sheet were left out (the first "
               "at sheet row 1, column 257)";
        QTest::newRow("a MULRK run wrapping past column 65,535")
            << false << QByteArray() << number(0, 0, 9) + mulRk(0, 65534, {1, 2, 3, 4})
            << QStringList{"9"} << "4 cell(s) beyond the 256 columns";
        QTest::newRow("a text formula past the last column")
            << false << QByteArray()
            << number(0, 0, 9) + formulaSpecial(0, 400, 0, 0) +
                   record(0x0207, string16("far", false))
            << QStringList{"9"} << "1 cell(s) beyond";
    }

    void readAsOtherReadersRead()
    {
        QFETCH(bool, biff5);
        QFETCH(QByteArray, globals);
        QFETCH(QByteArray, cells);
        QFETCH(QStringList, rows);
        QFETCH(QString, warning);
        const QString file = m_dir->filePath(QStringLiteral("other.xls"));
        QVERIFY(writeBook(file, biff5 ? "Book" : "Workbook",
                          oneSheetStream(biff5, "S", globals, cells)));
        QStringList warnings;
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S"), &warnings), rows);
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
        }
        // The sheet list reads the same file.
        QCOMPARE(workbookSheetNames(FormatExcelXls, file), QStringList{"S"});
    }

    // A root entry that gives the mini stream's exact size, not rounded up to whole mini
    // sectors: the stream in the partial last one is whole and reads as other readers read it.
    void partialLastMiniSector()
    {
        QByteArray cells;
        for (int i = 0; i < 4; ++i)
            cells += record(0x0203, cellHead(i / 2, i % 2, 0) + f64(i + 1));
        const QByteArray stream = workbookStream({{"S", false, cells}}, {}, false);
        QVERIFY(stream.size() % 64 != 0);
        XlCompoundEntry root;
        XlCompoundEntry book;
        book.name = QStringLiteral("Workbook");
        book.data = stream;
        root.children.push_back(book);
        QByteArray bytes = writeCompoundFile(root);
        // The root entry is the directory's first; its size is at 0x78.
        const qint64 directory = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * 512;
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + directory + 0x78),
                 quint32((stream.size() + 63) / 64 * 64));
        qToLittleEndian(quint32(stream.size()), bytes.data() + directory + 0x78);
        const QString file = m_dir->filePath(QStringLiteral("exact.xls"));
        QVERIFY(writeFileBytes(file, bytes));
        QStringList warnings;
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S"), &warnings),
                 (QStringList{"1,2", "3,4"}));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(workbookSheetNames(FormatExcelXls, file), QStringList{"S"});
    }

    void saveFailuresWordedByKind_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<bool>("excel5");
        QTest::addColumn<QString>("message"); // %1 the file
        const QString hinted =
            QStringLiteral("Unable to save to '%1'. HINT\nUnable to write '%1': Operation not "
                           "permitted");
        QTest::newRow(".xls in an append-only folder") << int(FormatExcelXls) << false << hinted;
        QTest::newRow(".xlsx in an append-only folder") << int(FormatExcelXlsx) << false << hinted;
        QTest::newRow("Excel 5 book")
            << int(FormatExcelXls) << true
            << "Unable to save to '%1': only Excel 97 and later .xls workbooks can be changed";
    }

    // A failed save says what failed; the hint about a file open in another program comes only
    // where that may be why (a rename the folder refuses), and the file stays as it was.
    void saveFailuresWordedByKind()
    {
        QFETCH(int, fileType);
        QFETCH(bool, excel5);
        QFETCH(QString, message);
        const QString folder = m_dir->filePath(QStringLiteral("f"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + (fileType == FormatExcelXls ? QStringLiteral("/b.xls")
                                                                  : QStringLiteral("/b.xlsx"));
        Dataset rows;
        rows.resize(1, 1);
        rows.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("n"));
        QString error;
        if (excel5) {
            QVERIFY(writeBook(file, "Book", oneSheetStream(true, "S", QByteArray(), QByteArray())));
        } else {
            QVERIFY2(writeExcelSheet(sheetWrite(fileType, file, "Old"), rows, &error),
                     qPrintable(error));
        }
        const QByteArray before = fileBytes(file);
        {
            const FolderFlagScope appendOnly(folder, FolderFlag::AppendOnly);
            if (!excel5 && !appendOnly.isSet())
                QSKIP("folder flags cannot be set here");
            QVERIFY(!writeExcelSheet(sheetWrite(fileType, file, "New").existing().hint("HINT"),
                                     rows, &error));
        }
        QCOMPARE(error, message.arg(file));
        QVERIFY(fileBytes(file) == before);
    }

    // An .xls workbook's sheets are read with the book: the load asks whether to go on every
    // megabyte of their records, and stops where it is told to.
    void loadHearsTheStopEveryMegabyte()
    {
        const QString file = m_dir->filePath(QStringLiteral("large.xls"));
        Dataset rows;
        rows.resize(30000, 8);
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < 8; ++c)
                rows.setCell(RowIndex(r), ColumnIndex(c), QString::number(r * 8 + c));
        }
        QString error;
        QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "S")
                                     .withFormats({{0, ExcelNumber},
                                                   {1, ExcelNumber},
                                                   {2, ExcelNumber},
                                                   {3, ExcelNumber},
                                                   {4, ExcelNumber},
                                                   {5, ExcelNumber},
                                                   {6, ExcelNumber},
                                                   {7, ExcelNumber}}),
                                 rows, &error),
                 qPrintable(error));
        QVERIFY(QFileInfo(file).size() > 3 << 20);
        int asked = 0;
        XlBook whole(XlBook::Xls);
        QVERIFY(whole.load(file, [&asked](double) { return ++asked > 0; }));
        QVERIFY2(asked >= 3, qPrintable(QString::number(asked)));
        int stopAt = 0;
        XlBook stopped(XlBook::Xls);
        QVERIFY(!stopped.load(file, [&stopAt](double) { return ++stopAt < 2; }));
        QCOMPARE(stopAt, 2);
        QCOMPARE(stopped.failureKind(), XlFailureKind::Stopped);
    }

    // A stream whose chain is broken beyond repair is read past with a warning and cannot be
    // saved again: the save that leaves it out says so, naming it.
    void streamLeftOutIsSaidAtTheSave()
    {
        XlCompoundEntry root;
        XlCompoundEntry book;
        book.name = QStringLiteral("Workbook");
        book.data =
            oneSheetStream(false, "S", QByteArray(), record(0x0203, cellHead(0, 0, 0) + f64(7)));
        XlCompoundEntry other;
        other.name = QStringLiteral("Other");
        other.data = QByteArray(5000, 'o');
        root.children = {book, other};
        QByteArray bytes = writeCompoundFile(root);
        // The other stream's first sector, far outside the file.
        const qint64 directory = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * 512;
        const QByteArray name = QByteArray("O\0t\0h\0e\0r\0", 10);
        qint64 entry = directory;
        while (bytes.mid(int(entry), 10) != name)
            entry += 128;
        qToLittleEndian(quint32(0x00FFFFFF), bytes.data() + entry + 0x74);
        const QString file = m_dir->filePath(QStringLiteral("broken.xls"));
        QVERIFY(writeFileBytes(file, bytes));
        QStringList warnings;
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S"), &warnings), QStringList{"7"});
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(
            warnings.first().contains("the stream 'Other' is cut or broken and was passed over"),
            qPrintable(warnings.first()));

        StubItem item;
        Dataset rows;
        rows.resize(1, 1);
        rows.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("n"));
        QString error;
        QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, "New").existing().header(false),
                                 rows, &error, &item),
                 qPrintable(error));
        QCOMPARE(item.warnings(),
                 QStringList{QStringLiteral("The stream 'Other' of '%1' could not be read (it is "
                                            "cut or broken) and was left out of the saved "
                                            "workbook")
                                 .arg(file)});
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S")), QStringList{"7"});
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("New")), QStringList{"n"});
    }

    // Sheets of other kinds: a macro sheet's cells read as a worksheet's; a chart sheet is
    // named as one; a worksheet placed on the globals' own BOF reads as empty, with a warning.
    void otherSheetKinds_data()
    {
        QTest::addColumn<int>("kind");   // of the first sheet's BOUNDSHEET record
        QTest::addColumn<int>("offset"); // where it places the sheet, -1 as written
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("warning");
        QTest::newRow("macro sheet") << 1 << -1 << "A" << QStringList{"1"} << QString();
        QTest::newRow("chart sheet by name")
            << 2 << -1 << "A"
            << QStringList{"failed: Sheet 'A' of '%1' is a chart sheet, which holds no cells to "
                           "read: choose a worksheet."}
            << QString();
        QTest::newRow("chart sheet the only sheet")
            << 2 << -1 << ""
            << QStringList{"failed: '%1' holds no worksheet, only the chart sheet(s) 'A', which "
                           "hold no cells to read."}
            << QString();
        QTest::newRow("sheet placed on the globals")
            << 0 << 0 << "A" << QStringList() << "the workbook places the sheet on its own global";
    }

    void otherSheetKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, offset);
        QFETCH(QString, sheet);
        QFETCH(QStringList, rows);
        QFETCH(QString, warning);
        QByteArray stream = workbookStream(
            {{QStringLiteral("A"), false, record(0x0203, cellHead(0, 0, 0) + f64(1))}}, {}, false);
        const int field = sheetOffsetFields(stream).first();
        stream[field + 5] = char(kind);
        if (offset >= 0)
            qToLittleEndian(quint32(offset), stream.data() + field);
        const QString file = m_dir->filePath(QStringLiteral("kinds.xls"));
        QVERIFY(writeWorkbook(file, stream));
        for (QString &row : rows)
            row = row.arg(file);
        QStringList warnings;
        QCOMPARE(readRows(FormatExcelXls, file, sheet, &warnings), rows);
        QVERIFY2(warning.isEmpty() ? warnings.isEmpty() : warnings.join('\n').contains(warning),
                 qPrintable(warnings.join('\n')));
        QCOMPARE(workbookSheetNames(FormatExcelXls, file),
                 kind == 1 ? QStringList{"A"} : QStringList());
    }

    // An Excel 5/95 workbook of one sheet of 192 rows x 74 columns, its "Book" stream in
    // sectors of its own, with what the reading walks past (bytes outside the sheets' records,
    // records it does not need): every cell read, as another reader reads it.
    void excel95WideSheet_data()
    {
        QTest::addColumn<QByteArray>("globals");
        QTest::addColumn<QByteArray>("gap");
        QTest::addColumn<QByteArray>("extra"); // records among the sheet's cells
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("as written") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("bytes left after the last EOF")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray(700, '\xAB');
        QTest::newRow("bytes between the globals and the sheet")
            << QByteArray() << QByteArray(37, '\x7F') << QByteArray() << QByteArray();
        QTest::newRow("a record longer than 8224 bytes")
            << record(0x00EF, QByteArray(9000, '\x01')) << QByteArray() << QByteArray()
            << QByteArray();
        QTest::newRow("a second size record, beyond the largest sheet")
            << QByteArray() << QByteArray()
            << record(0x0200, le16(0) + le16(0xFFFF) + le16(0) + le16(0xFFFF) + le16(0))
            << QByteArray();
    }

    void excel95WideSheet()
    {
        QFETCH(QByteArray, globals);
        QFETCH(QByteArray, gap);
        QFETCH(QByteArray, extra);
        QFETCH(QByteArray, after);
        const QString name = QStringLiteral("Colsale (Aug");
        // Row 1 holds labels; each other row numbers in a MULRK run, but every seventh
        // row leaves its last 20 columns blank (a MULBLANK run).
        QByteArray cells;
        for (int c = 0; c < 74; ++c)
            cells += label5(0, c, QStringLiteral("C%1").arg(c).toLatin1());
        cells += extra;
        for (int r = 1; r < 192; ++r) {
            const int filled = r % 7 == 0 ? 54 : 74;
            QList<int> numbers;
            for (int c = 0; c < filled; ++c)
                numbers << r * 100 + c;
            cells += mulRk(r, 0, numbers);
            if (filled < 74) {
                QByteArray blanks = le16(r) + le16(filled);
                for (int c = filled; c < 74; ++c)
                    blanks += le16(15);
                cells += record(0x00BE, blanks + le16(73));
            }
        }
        const QByteArray stream = oneSheetStream(true, name, record(0x0042, le16(1252)) + globals,
                                                 cells, 192, 74, gap, after);
        QVERIFY(stream.size() > 4096 * 4);
        const QString file = m_dir->filePath(QStringLiteral("colsale.xls"));
        QVERIFY(writeBook(file, "Book", stream));

        QList<WorkbookSheet> sheets;
        QString error;
        QVERIFY2(readWorkbookSheets(FormatExcelXls, file, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().label(), name + QStringLiteral(" (74 cols x 192 rows)"));
        QStringList warnings;
        const QStringList rows = readRows(FormatExcelXls, file, name, &warnings);
        QCOMPARE(rows.size(), 192);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(rows.first().split(',').size(), 74);
        QCOMPARE(rows.first().section(',', 73), QStringLiteral("C73"));
        QCOMPARE(rows.at(7).section(',', 53, 54), QStringLiteral("753,"));
        QCOMPARE(rows.at(191).section(',', 72), QStringLiteral("19172,19173"));
    }

    // FORMULA records of the three ids writers use (Excel 97's, and the older 0x0206 and
    // 0x0406) read alike in an Excel 97 sheet, also when its size record says 0 x 0: the
    // sheet list takes the size from the cells then.
    void formulaRecordIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("sized"); // the size record's rows and columns
        for (const int id : {0x0006, 0x0206, 0x0406}) {
            for (const int sized : {0, 1}) {
                QTest::newRow(qPrintable(QStringLiteral("0x%1, size %2")
                                             .arg(id, 4, 16, QLatin1Char('0'))
                                             .arg(sized ? "1 x 4" : "0 x 0")))
                    << id << sized;
            }
        }
    }

    void formulaRecordIds()
    {
        QFETCH(int, id);
        QFETCH(int, sized);
        auto withId = [id](QByteArray r) { return r.replace(0, 2, le16(id)); };
        const QByteArray cells =
            withId(formulaNumber(1, 1, 0, 3)) + withId(formulaNumber(1, 2, 0, 2)) +
            withId(formulaNumber(1, 3, xfDate, 45000)) + withId(formulaSpecial(1, 4, 0, 0)) +
            record(0x0207, string16("t", false));
        const QString file = m_dir->filePath(QStringLiteral("ids.xls"));
        QVERIFY(writeBook(file, "Workbook",
                          oneSheetStream(false, "S", {}, cells, sized ? 2 : 0, sized ? 5 : 0)));
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S")),
                 (QStringList{",,,", "3,2,2023-03-15,t"}));
        QList<WorkbookSheet> sheets;
        QString error;
        QVERIFY2(readWorkbookSheets(FormatExcelXls, file, &sheets, &error), qPrintable(error));
        QCOMPARE(sheets.value(0).label(),
                 QLatin1String(sized ? "S (5 cols x 2 rows)" : "S (4 cols x 1 rows)"));
    }

    // Files of Excel 2.x, 3 and 4 (a bare record stream) are named by their version with what
    // makes them readable; an Excel 5 or 97 stream without a compound file is read.
    void bareRecordStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("result"); // the rows, or the message's version
        auto old = [](int bof, int kind) {
            return record(bof, le16(0) + le16(kind) + le16(0)) +
                   record(0x0003, le16(0) + le16(0) + QByteArray(3, '\0') + f64(1)) +
                   record(0x000A, QByteArray());
        };
        QTest::newRow("Excel 2.x") << old(0x0009, 0x0010) << "2.x";
        QTest::newRow("Excel 3") << old(0x0209, 0x0010) << "3";
        QTest::newRow("Excel 4 worksheet") << old(0x0409, 0x0010) << "4";
        QTest::newRow("Excel 4 workbook") << old(0x0409, 0x0100) << "4";
        QTest::newRow("Excel 97 stream, bare")
            << oneSheetStream(false, "S", {}, record(0x0203, cellHead(0, 0, 0) + f64(5)))
            << "rows:5";
        QTest::newRow("Excel 95 stream, bare")
            << oneSheetStream(true, "S", record(0x0042, le16(1252)),
                              record(0x0203, cellHead(0, 0, 0) + f64(6)))
            << "rows:6";
    }

    void bareRecordStreams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, result);
        const QString file = m_dir->filePath(QStringLiteral("bare.xls"));
        QVERIFY(writeFileBytes(file, bytes));
        QString error;
        if (result.startsWith(QLatin1String("rows:"))) {
            QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("S")),
                     QStringList{result.mid(5)});
            QCOMPARE(workbookSheetNames(FormatExcelXls, file), QStringList{"S"});
            return;
        }
        const QString expected =
            QStringLiteral("'%1' is an Excel %2 workbook, a format Quarrow does not read: open it "
                           "in a spreadsheet program and save it as a newer Excel workbook "
                           "(.xlsx, or .xls of Excel 97 and later) to read it")
                .arg(file, result);
        XlBook book(XlBook::Xls);
        QVERIFY(!book.load(file));
        QCOMPARE(book.errorMessage(), expected);
        QVERIFY(!readWorkbookSheets(FormatExcelXls, file, nullptr, &error));
        QCOMPARE(error, expected);
    }

    // Rows written into another program's workbook whose first cell format is not General
    // (a date here) or which has no General cell format at all: numbers and texts read back
    // as written, by the layer and as other readers see the cell formats.
    void writtenIntoBookWithoutPlainFirstFormat_data()
    {
        QTest::addColumn<int>("shape"); // 0 the first cell format a date, 1 none General,
                                        // 2 General's id given a date code
        QTest::newRow("first cell format a date") << 0;
        QTest::newRow("no General cell format") << 1;
        QTest::newRow("General's id given a date code") << 2;
    }

    void writtenIntoBookWithoutPlainFirstFormat()
    {
        QFETCH(int, shape);
        const QByteArray xfTail = QByteArray::fromHex("0100200000000000000000000000c020");
        const QByteArray globals = shape == 2
                                       ? record(0x041E, le16(0) + string16("dd\\.mm\\.yyyy", false))
                                       : record(0x00E0, le16(0) + le16(14) + xfTail);
        QByteArray stream =
            oneSheetStream(false, "Old", globals, record(0x0203, cellHead(0, 0, 1) + f64(7)));
        if (shape == 1) {
            for (int at = 0; at + 4 <= stream.size();) {
                const int type = qFromLittleEndian<quint16>(stream.constData() + at);
                if (type == 0x00E0)
                    stream.replace(at + 6, 2, le16(14));
                at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
            }
        }
        const QString file = m_dir->filePath(QStringLiteral("formats.xls"));
        QVERIFY(writeBook(file, "Workbook", stream));
        Dataset rows;
        rows.resize(2, 2);
        rows.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("1.5"));
        rows.setCell(RowIndex(0), ColumnIndex(1), QStringLiteral("text"));
        rows.setCell(RowIndex(1), ColumnIndex(0), QStringLiteral("-3"));
        rows.setCell(RowIndex(1), ColumnIndex(1), QStringLiteral("42"));
        QString error;
        QVERIFY2(writeExcelSheet(sheetWrite(FormatExcelXls, file, QStringLiteral("New"))
                                     .existing()
                                     .withFormats({{0, ExcelNumber}, {1, ExcelGeneral}})
                                     .header(false),
                                 rows, &error),
                 qPrintable(error));
        QStringList warnings;
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("New"), &warnings),
                 (QStringList{"1.5,text", "-3,42"}));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        // The old sheet's cell keeps its own (date) format.
        QCOMPARE(readRows(FormatExcelXls, file, QStringLiteral("Old")),
                 QStringList{shape == 0 ? "7" : "1900-01-07"});
    }

    // Encrypted workbooks of either kind are refused as encrypted, by the load and by the
    // sheet list: a password-protected .xlsx is a compound file holding the encrypted package;
    // a password-protected .xls holds a FILEPASS record before the records it encrypts.
    void encryptedWorkbooksAreNamed_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("streamName");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("otherStream"); // beside it, for an encrypted package
        const QByteArray info = le16(4) + le16(4) + le32(0x40) + QByteArray(200, '\x11');
        const QByteArray package = le32(5000) + le32(0) + QByteArray(5008, '\x5A');
        QTest::newRow(".xlsx") << int(FormatExcelXlsx) << "book.xlsx"
                               << "EncryptionInfo" << info << package;
        QTest::newRow(".xlsx package named .xls") << int(FormatExcelXls) << "book.xls"
                                                  << "EncryptionInfo" << info << package;
        // What follows FILEPASS is encrypted: here bytes no record reading makes sense of.
        const QByteArray scrambled = record(0x00FC, QByteArray(40, '\xE7'));
        QTest::newRow(".xls (RC4)")
            << int(FormatExcelXls) << "book.xls"
            << "Workbook"
            << oneSheetStream(false, "S",
                              record(0x002F, le16(1) + le16(1) + le16(1) + QByteArray(48, '\x33')) +
                                  scrambled,
                              QByteArray())
            << QByteArray();
        QTest::newRow(".xls (Excel 95)")
            << int(FormatExcelXls) << "book.xls"
            << "Book" << oneSheetStream(true, "S", record(0x002F, le32(0x12345678)), QByteArray())
            << QByteArray();
    }

    void encryptedWorkbooksAreNamed()
    {
        QFETCH(int, fileType);
        QFETCH(QString, fileName);
        QFETCH(QString, streamName);
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, otherStream);
        const QString file = m_dir->filePath(fileName);
        XlCompoundEntry root;
        root.children.push_back({streamName, false, {}, 0, stream, {}});
        if (!otherStream.isEmpty())
            root.children.push_back({"EncryptedPackage", false, {}, 0, otherStream, {}});
        QVERIFY(writeFileBytes(file, writeCompoundFile(root)));
        // Encrypted records (FILEPASS) may be under the default password, which spreadsheet
        // programs open without asking: the message says the book is encrypted all the same.
        const QString expected =
            streamName == QLatin1String("EncryptionInfo")
                ? QStringLiteral("'%1' is encrypted (password-protected); Quarrow cannot read "
                                 "encrypted workbooks: a copy saved without a password in a "
                                 "spreadsheet program can be read")
                      .arg(file)
                : QStringLiteral("'%1' is encrypted, even if a spreadsheet program opens it "
                                 "without asking for a password (as it does for a workbook "
                                 "protected with the default password); Quarrow cannot read "
                                 "encrypted workbooks: a copy saved without protection can be "
                                 "read")
                      .arg(file);
        XlBook book(fileType == FormatExcelXls ? XlBook::Xls : XlBook::Xlsx);
        QVERIFY(!book.load(file));
        QCOMPARE(book.errorMessage(), expected);
        QString error;
        QVERIFY(!readWorkbookSheets(fileType, file, nullptr, &error));
        QCOMPARE(error, expected);
        const QStringList rows = readRows(fileType, file, QString());
        QVERIFY2(rows.value(0).startsWith("failed: ") && rows.value(0).endsWith(expected),
                 qPrintable(rows.value(0)));
    }

    // Each refusal carries its kind, told without reading its message, and the one wording
    // of that kind: the load and the sheet list give the same message.
    void refusalsCarryTheirKind_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // %1 the file
        // Whether the sheet list refuses it too: it reads the workbook part and the sheets'
        // used ranges, not the shared strings or the styles.
        QTest::addColumn<bool>("listRefuses");
        auto compound = [](const QList<QPair<QString, QByteArray>> &streams) {
            XlCompoundEntry root;
            for (const auto &stream : streams)
                root.children.push_back({stream.first, false, {}, 0, stream.second, {}});
            return writeCompoundFile(root);
        };
        const QByteArray encryptedPackage =
            compound({{"EncryptionInfo", le16(4) + le16(4) + le32(0x40) + QByteArray(200, 'x')},
                      {"EncryptedPackage", le32(5000) + le32(0) + QByteArray(5008, 'Z')}});
        const QString packageText = QStringLiteral(
            "'%1' is encrypted (password-protected); Quarrow cannot read encrypted workbooks: a "
            "copy saved without a password in a spreadsheet program can be read");
        QTest::newRow("encrypted package, .xlsx")
            << int(FormatExcelXlsx) << encryptedPackage << int(XlFailureKind::EncryptedPackage)
            << packageText << true;
        QTest::newRow("encrypted package, .xls")
            << int(FormatExcelXls) << encryptedPackage << int(XlFailureKind::EncryptedPackage)
            << packageText << true;
        const QString recordsText = QStringLiteral(
            "'%1' is encrypted, even if a spreadsheet program opens it without asking for a "
            "password (as it does for a workbook protected with the default password); Quarrow "
            "cannot read encrypted workbooks: a copy saved without protection can be read");
        QTest::newRow("FILEPASS, Excel 97")
            << int(FormatExcelXls)
            << compound({{"Workbook", oneSheetStream(false, "S",
                                                     record(0x002F, le16(1) + le16(1) + le16(1) +
                                                                        QByteArray(48, '3')),
                                                     QByteArray())}})
            << int(XlFailureKind::EncryptedRecords) << recordsText << true;
        QTest::newRow("FILEPASS, Excel 95")
            << int(FormatExcelXls)
            << compound({{"Book", oneSheetStream(true, "S", record(0x002F, le32(0x12345678)),
                                                 QByteArray())}})
            << int(XlFailureKind::EncryptedRecords) << recordsText << true;
        const QByteArray excel3 =
            record(0x0209, le16(0) + le16(0x0010) + le16(0)) + record(0x000A, QByteArray());
        const QString versionText =
            QStringLiteral("'%1' is an Excel 3 workbook, a format Quarrow does not read: open it "
                           "in a spreadsheet program and save it as a newer Excel workbook "
                           "(.xlsx, or .xls of Excel 97 and later) to read it");
        QTest::newRow("Excel 3, bare")
            << int(FormatExcelXls) << excel3 << int(XlFailureKind::UnsupportedVersion)
            << versionText << true;
        QTest::newRow("Excel 3, in a compound file")
            << int(FormatExcelXls) << compound({{"Workbook", excel3}})
            << int(XlFailureKind::UnsupportedVersion) << versionText << true;
        QTest::newRow("no workbook stream")
            << int(FormatExcelXls) << compound({{"Other", QByteArray(600, 'o')}})
            << int(XlFailureKind::Damaged)
            << "'%1': not a readable .xls workbook (there is no workbook stream)" << true;
        QTest::newRow("records broken")
            << int(FormatExcelXls) << compound({{"Workbook", record(0x0809, QByteArray(2, '\0'))}})
            << int(XlFailureKind::Damaged)
            << "'%1': not a readable .xls workbook (the workbook records are broken)" << true;
        QTest::newRow("not a compound file")
            << int(FormatExcelXls) << QByteArray(700, 'q') << int(XlFailureKind::Damaged)
            << "'%1': not a readable .xls workbook (not a compound file)" << true;

        // .xlsx packages: made by libzip, some then changed behind its back.
        const QByteArray cell =
            "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
        const xlsxfixture::Parts sound = xlsxfixture::workbookParts({"S"}, {cell}, {"x"});
        QTemporaryDir madeDir;
        const auto package = [&madeDir](const xlsxfixture::Parts &parts) {
            const QString made = madeDir.filePath("made.xlsx");
            QByteArray bytes;
            QFile f(made);
            if (xlsxfixture::writeZip(made, parts) && f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
            f.remove();
            return bytes;
        };
        const auto withPart = [&sound](const QString &name, const QByteArray &from,
                                       const QByteArray &to) {
            xlsxfixture::Parts parts = sound;
            for (auto &part : parts) {
                if (part.first == name)
                    part.second.replace(from, to);
            }
            return parts;
        };
        // The offset of the header (signature "PK" + kind) of the entry of that name.
        const auto header = [](const QByteArray &bytes, const QByteArray &name, char kind) {
            const int nameAt = kind == '\x01' ? 46 : 30;
            for (int at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
                if (at >= nameAt &&
                    bytes.mid(at - nameAt, 4) == QByteArray("PK") + kind + char(kind + 1))
                    return at - nameAt;
            }
            return -1;
        };
        // The workbook part's sizes in its directory entry and local header set to size.
        const auto claimedSize = [&](quint32 size) {
            QByteArray bytes = package(sound);
            const int entry = header(bytes, "xl/workbook.xml", '\x01');
            const int local = header(bytes, "xl/workbook.xml", '\x03');
            if (size == 0)
                size = qFromLittleEndian<quint32>(bytes.constData() + entry + 24) + 10;
            qToLittleEndian<quint32>(size, bytes.data() + entry + 24);
            qToLittleEndian<quint32>(size, bytes.data() + local + 22);
            return bytes;
        };
        const auto damaged = [](const QString &reason) {
            return QStringLiteral("'%1' is not a readable .xlsx package (") + reason + ")";
        };
        QTest::newRow("not a zip")
            << int(FormatExcelXlsx) << QByteArray(700, 'q') << int(XlFailureKind::Damaged)
            << damaged("Not a zip archive") << true;
        {
            xlsxfixture::Parts parts = sound;
            parts.append({"xl/worksheets/sheetX.xml", parts.first().second});
            QByteArray bytes = package(parts);
            bytes.replace(header(bytes, "xl/worksheets/sheetX.xml", '\x01') + 46, 24,
                          "xl/worksheets/sheet1.xml");
            QTest::newRow("two parts of one name")
                << int(FormatExcelXlsx) << bytes << int(XlFailureKind::Damaged)
                << damaged("it holds two parts named 'xl/worksheets/sheet1.xml' (a damaged "
                           "package)")
                << true;
            bytes = package(sound);
            bytes.replace(header(bytes, "xl/worksheets/sheet1.xml", '\x03') + 30, 24,
                          "xl/worksheets/sheet9.xml");
            QTest::newRow("local header naming another part")
                << int(FormatExcelXlsx) << bytes << int(XlFailureKind::Damaged)
                << damaged("the local header of its part 'xl/worksheets/sheet1.xml' names "
                           "another part, 'xl/worksheets/sheet9.xml' (a damaged package)")
                << true;
        }
        {
            xlsxfixture::Parts parts = sound;
            parts.erase(std::remove_if(parts.begin(), parts.end(),
                                       [](const auto &p) { return p.first == "xl/workbook.xml"; }),
                        parts.end());
            QTest::newRow("no workbook")
                << int(FormatExcelXlsx) << package(parts) << int(XlFailureKind::Damaged)
                << "'%1' holds no workbook" << true;
        }
        QTest::newRow("workbook part cut short")
            << int(FormatExcelXlsx) << claimedSize(0) << int(XlFailureKind::Damaged)
            << "the part 'xl/workbook.xml' is damaged (it ends before the size its directory "
               "entry gives)"
            << true;
        QTest::newRow("workbook part over the part limit")
            << int(FormatExcelXlsx) << claimedSize(0x7FFFFFFF) << int(XlFailureKind::TooLarge)
            << "the part 'xl/workbook.xml' is too large (2147483647 bytes)" << true;
        QTest::newRow("workbook part not well-formed")
            << int(FormatExcelXlsx) << package(withPart("xl/workbook.xml", "</sheets>", "</sheet>"))
            << int(XlFailureKind::NotWellFormed)
            << "the part 'xl/workbook.xml' is not well-formed XML (line 2: Opening and ending "
               "tag mismatch.)"
            << true;
        QTest::newRow("relationships part not well-formed")
            << int(FormatExcelXlsx)
            << package(withPart("_rels/.rels", "</Relationships>", "</Relationship>"))
            << int(XlFailureKind::NotWellFormed)
            << "the part '_rels/.rels' is not well-formed XML (line 2: Opening and ending tag "
               "mismatch.)"
            << true;
        QTest::newRow("DTD in the workbook part")
            << int(FormatExcelXlsx)
            << package(withPart("xl/workbook.xml", "\n<workbook", "\n<!DOCTYPE w><workbook"))
            << int(XlFailureKind::Damaged)
            << "the part 'xl/workbook.xml' holds a document type declaration, which workbooks "
               "never do"
            << true;
        QTest::newRow("workbook part in an encoding no codec reads")
            << int(FormatExcelXlsx) << package(withPart("xl/workbook.xml", "UTF-8", "x-unheard-of"))
            << int(XlFailureKind::UnsupportedEncoding)
            << "the part 'xl/workbook.xml' is in an encoding Quarrow cannot read (x-unheard-of)"
            << true;
        QTest::newRow("shared string table declaring more than it holds")
            << int(FormatExcelXlsx)
            << package(withPart("xl/sharedStrings.xml", "uniqueCount=\"1\"",
                                "uniqueCount=\"2000000000\""))
            << int(XlFailureKind::TooLarge)
            << "the shared string table of '%1' declares 2000000000 strings, more than it can "
               "hold"
            << false;
        QTest::newRow("shared string not UTF-8")
            << int(FormatExcelXlsx)
            << package(withPart("xl/sharedStrings.xml", "<t>x</t>", "<t>\xff</t>"))
            << int(XlFailureKind::NotWellFormed)
            << "the part 'xl/sharedStrings.xml' is not well-formed XML (Encountered incorrectly "
               "encoded content.)"
            << false;
        QTest::newRow("styles part not well-formed")
            << int(FormatExcelXlsx)
            << package(withPart("xl/styles.xml", "</styleSheet>", "</styles>"))
            << int(XlFailureKind::NotWellFormed)
            << "the part 'xl/styles.xml' is not well-formed XML (line 2: Opening and ending tag "
               "mismatch.)"
            << false;

        // A workbook of another format than it is read as is named for what it is.
        QTest::newRow(".xls workbook read as .xlsx")
            << int(FormatExcelXlsx)
            << compound({{"Workbook", oneSheetStream(false, "S", QByteArray(), QByteArray())}})
            << int(XlFailureKind::OtherFormat) << "'%1' is an .xls workbook: read it as Excel XLS"
            << true;
        QTest::newRow(".xlsx workbook read as .xls")
            << int(FormatExcelXls) << package(sound) << int(XlFailureKind::OtherFormat)
            << "'%1' is an .xlsx workbook: read it as Excel XLSX" << true;
        // An OpenDocument package: its "mimetype" entry first, stored.
        const QByteArray mime = "application/vnd.oasis.opendocument.spreadsheet";
        const quint32 mimeCrc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(mime.constData()), uInt(mime.size())));
        const QByteArray ods = le32(0x04034b50) + le16(20) + le16(0) + le16(0) + le32(0) +
                               le32(mimeCrc) + le32(quint32(mime.size())) +
                               le32(quint32(mime.size())) + le16(8) + le16(0) + "mimetype" + mime +
                               QByteArray(600, '\0');
        const QString odsText = QStringLiteral("'%1' is an OpenDocument spreadsheet: .ods is not "
                                               "read; a copy saved as .xlsx in a spreadsheet "
                                               "program can be read");
        for (const int type : {int(FormatExcelXlsx), int(FormatExcelXls)}) {
            QTest::newRow(qPrintable(QStringLiteral(".ods read as %1").arg(fileFormatName(type))))
                << type << ods << int(XlFailureKind::OtherFormat) << odsText << true;
        }
        // A package of another office program: named for what it is, never a workbook that
        // holds no sheet.
        const auto officePackage = [&package](const QString &part) {
            xlsxfixture::Parts parts;
            xlsxfixture::addPart(parts, QStringLiteral("[Content_Types].xml"),
                                 "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas."
                                 "openxmlformats.org/package/2006/content-types\"/>");
            xlsxfixture::addPart(parts, part, "<?xml version=\"1.0\"?><x/>");
            return package(parts);
        };
        for (const int type : {int(FormatExcelXlsx), int(FormatExcelXls)}) {
            const QString as = fileFormatName(type);
            QTest::newRow(qPrintable(QStringLiteral("presentation read as %1").arg(as)))
                << type << officePackage(QStringLiteral("ppt/presentation.xml"))
                << int(XlFailureKind::OtherFormat)
                << "'%1' is a presentation (.pptx), not a workbook" << true;
            QTest::newRow(qPrintable(QStringLiteral("word-processing document read as %1").arg(as)))
                << type << officePackage(QStringLiteral("word/document.xml"))
                << int(XlFailureKind::OtherFormat)
                << "'%1' is a word-processing document (.docx), not a workbook" << true;
        }
    }

    void writeIntoAnotherFormatNamesIt_data()
    {
        QTest::addColumn<int>("fileType"); // what the workbook is written as
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("writtenAs"); // what it is
        QTest::addColumn<QString>("message");
        QTest::newRow(".xlsx workbook named .xls")
            << int(FormatExcelXls) << "book.xls" << int(FormatExcelXlsx)
            << "'%1' is an .xlsx workbook: choose the file type Excel XLSX to write into it";
        QTest::newRow(".xls workbook named .xlsx")
            << int(FormatExcelXlsx) << "book.xlsx" << int(FormatExcelXls)
            << "'%1' is an .xls workbook: choose the file type Excel XLS to write into it";
    }

    // A write into an existing workbook of the other Excel format says which file type writes
    // into it (not how to read it), and leaves it as it was.
    void writeIntoAnotherFormatNamesIt()
    {
        QFETCH(int, fileType);
        QFETCH(QString, fileName);
        QFETCH(int, writtenAs);
        QFETCH(QString, message);
        const QString file = m_dir->filePath(fileName);
        XlBook made(writtenAs == FormatExcelXls ? XlBook::Xls : XlBook::Xlsx);
        QVERIFY(made.addSheet(QStringLiteral("S")));
        QVERIFY(made.save(file));
        const QByteArray before = fileBytes(file);
        Dataset data;
        data.setColumnCount(1);
        data.setHeader({"h"});
        data.appendRow({"1"});
        for (const bool append : {true, false}) {
            QString error;
            QVERIFY(!writeExcelSheet(sheetWrite(fileType, file, "S").existing().appending(append),
                                     data, &error));
            QCOMPARE(error,
                     QStringLiteral("Unable to load Excel workbook '%1' information.\n").arg(file) +
                         message.arg(file));
            QCOMPARE(fileBytes(file), before);
        }
    }

    void refusalsCarryTheirKind()
    {
        QFETCH(int, fileType);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, listRefuses);
        QVERIFY(!bytes.isEmpty());
        const QString file =
            m_dir->filePath(fileType == FormatExcelXls ? "refused.xls" : "refused.xlsx");
        QVERIFY(writeFileBytes(file, bytes));
        QString expected = message.contains("%1") ? message.arg(file) : message;
        // Books that do not read as their format says are told what may repair them.
        if (kind == int(XlFailureKind::Damaged) || kind == int(XlFailureKind::NotWellFormed) ||
            kind == int(XlFailureKind::UnsupportedEncoding))
            expected += ". Opening it in a spreadsheet program and saving it again may repair it";
        XlBook book(fileType == FormatExcelXls ? XlBook::Xls : XlBook::Xlsx);
        QVERIFY(!book.load(file));
        QCOMPARE(int(book.failureKind()), kind);
        QCOMPARE(book.errorMessage(), expected);
        QString error;
        XlFailure failure;
        QCOMPARE(readWorkbookSheets(fileType, file, nullptr, &error, &failure), !listRefuses);
        if (listRefuses) {
            QCOMPARE(error, expected);
            QCOMPARE(int(failure.kind), kind);
        } else {
            QCOMPARE(failure.kind, XlFailureKind::None);
        }
        // The next load of the book starts afresh: a missing file is refused as not a file,
        // with the message it always had.
        const QString missing = m_dir->filePath("missing.xls");
        QVERIFY(!book.load(missing));
        QCOMPARE(book.failureKind(), XlFailureKind::NotAFile);
        QCOMPARE(book.errorMessage(), QStringLiteral("'%1' is not a file").arg(missing));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TstXlsRecords)
#include "tst_xlsrecords.moc"
