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
#include "support/testfiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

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
    int empty = 0, hiddenColumns = 0, hiddenRows = 0;
    QString error;
    if (!readExcelSheet(fileType, file, sheet, false, false, false, 0, false, false, d, &empty,
                        &hiddenColumns, &hiddenRows, &error, {}, warnings))
        return {QStringLiteral("failed: ") + error};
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

    // Sheets listed over the same records (a damaged or hostile file) are refused, not read
    // once for each listing.
    void sheetsSharingRecordsAreRefused()
    {
        QByteArray stream = workbookStream(
            {{QStringLiteral("A"), false, record(0x0203, cellHead(0, 0, 0) + f64(1))},
             {QStringLiteral("B"), false, QByteArray()}},
            {}, false);
        QList<int> starts;
        for (int at = 0; at + 4 <= stream.size();) {
            const int type = qFromLittleEndian<quint16>(stream.constData() + at);
            if (type == 0x0085)
                starts << at + 4;
            at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
            if (type == 0x000A)
                break;
        }
        QCOMPARE(starts.size(), 2);
        std::memcpy(stream.data() + starts[1], stream.constData() + starts[0], 4);
        const QString file = m_dir->filePath(QStringLiteral("shared.xls"));
        QVERIFY(writeWorkbook(file, stream));
        XlBook book(XlBook::Xls);
        QVERIFY(!book.load(file));
        QVERIFY2(book.errorMessage().endsWith("(sheets share their records)"),
                 qPrintable(book.errorMessage()));
        QString error;
        QVERIFY(!readWorkbookSheets(FormatExcelXls, file, nullptr, &error));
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
            << true << QByteArray()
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
        const QString expected = QStringLiteral("'%1' is encrypted (password-protected); Quarrow "
                                                "cannot read encrypted workbooks")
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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TstXlsRecords)
#include "tst_xlsrecords.moc"
