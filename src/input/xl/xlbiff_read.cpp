// Reading .xls workbooks: every cell's value from its own record, the sheets' extras and the
// sheet lists. The reading decides from the records it walks (the globals, then each sheet
// from where the globals place it): records it does not need are skipped, and only what it
// cannot read, or what would run away with memory or time, refuses the file.

#include "input/xl/xlbiff.h"

#include "input/xl/xlbiffrecords.h"
#include "input/xl/xlbook.h"

#include <QHash>
#include <QMap>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace xlbiff;

namespace
{

// The number of an RK value: a 30-bit integer or the high bits of a double, divided by 100
// when the lowest bit is set.
double rkNumber(quint32 rk)
{
    double value = 0.0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

// Text in the workbook's code page: the 8-bit strings of files before Excel 97 (later files
// hold Latin-1 or UTF-16 whatever their code page).
class CodePage
{
public:
    // False when the program has no decoding for the code page (the texts stay windows-1252).
    bool set(int codePage)
    {
        QByteArray name;
        switch (codePage) {
        case 367: // ASCII
            name = "ISO-8859-1";
            break;
        case 10000:
        case 32768:
            name = "macintosh";
            break;
        case 1200:
        case 32769:
            name = "windows-1252";
            break;
        default:
            name = (codePage >= 1250 && codePage <= 1258 ? "windows-" : "CP") +
                   QByteArray::number(codePage);
            break;
        }
        QTextCodec *codec = QTextCodec::codecForName(name);
        if (codec)
            m_codec = codec;
        return codec != nullptr;
    }
    QString text(const QByteArray &bytes) const { return m_codec->toUnicode(bytes); }

private:
    QTextCodec *m_codec = QTextCodec::codecForName("windows-1252");
};

struct XlsSheetEntry {
    QByteArray nameBytes; // the name as the record holds it, decoded once the code page is known
    QString name;
    quint8 kind = 0; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    quint32 start = 0;
};

// What the globals of a workbook stream say about its cells.
struct XlsGlobals {
    bool biff8 = true;
    bool date1904 = false;
    bool encrypted = false;
    CodePage codePage;
    int unknownCodePage = -1;        // a code page the texts could not be decoded in, or -1
    bool stringsCut = false;         // the shared-string table ends inside a string
    QHash<int, QString> formatCodes; // number format id -> code
    std::vector<int> xfFormats;      // cell format (XF) index -> number format id
    SharedStrings strings;
    std::vector<XlsSheetEntry> sheets;
    qint64 globalsEnd = 0; // where the globals' records end in the stream
};

// A string of a record's data at `at` with a 16-bit count (XLUnicodeString; in files before
// Excel 97 the bytes in the code page) or, for sheet names, an 8-bit one.
QString recordString(const XlsGlobals &g, const QByteArray &data, int at, bool shortCount)
{
    if (g.biff8)
        return readUnicodeString(data, at, shortCount);
    const int count = shortCount ? u8(data, at) : u16(data, at);
    return g.codePage.text(data.mid(at + (shortCount ? 1 : 2), count));
}

// Reads the globals: the records from the stream's first BOF to its EOF. An encrypted
// workbook (a FILEPASS record, which stands before the records it encrypts) ends the reading
// there with encrypted set. The shared strings are read (once) when withStrings is set.
bool readXlsGlobals(const QByteArray &stream, XlsGlobals *g, bool withStrings, QString *error)
{
    std::vector<Record> globals;
    if (!readSubstream(stream, 0, &globals, &g->globalsEnd, true)) {
        *error = QStringLiteral("the workbook records are broken");
        return false;
    }
    g->biff8 = u16(globals.front().data, 0) == 0x0600;
    std::vector<QByteArray> sstParts;
    for (size_t i = 0; i < globals.size(); ++i) {
        const Record &r = globals[i];
        switch (r.type) {
        case recFilePass:
            g->encrypted = true;
            return true;
        case recCodepage:
            // Only the 8-bit texts of Excel 5 and 95 files are in the code page.
            if (!g->codePage.set(u16(r.data, 0)) && !g->biff8)
                g->unknownCodePage = u16(r.data, 0);
            break;
        case recDateMode:
            g->date1904 = u16(r.data, 0) == 1;
            break;
        case recXf:
            g->xfFormats.push_back(u16(r.data, 2));
            break;
        case recBoundSheet: {
            XlsSheetEntry s;
            s.start = u32(r.data, 0);
            s.kind = u8(r.data, 5);
            s.nameBytes = r.data.mid(6);
            g->sheets.push_back(std::move(s));
            break;
        }
        case recSst:
            if (withStrings && sstParts.empty()) {
                sstParts.push_back(r.data);
                for (size_t c = i + 1; c < globals.size() && globals[c].type == recContinue; ++c)
                    sstParts.push_back(globals[c].data);
            }
            break;
        default:
            break;
        }
    }
    // Formats and names are decoded once the code page is known, wherever its record stands.
    for (const Record &r : globals) {
        if (r.type == recFormat)
            g->formatCodes.insert(u16(r.data, 0), recordString(*g, r.data, 2, !g->biff8));
    }
    for (XlsSheetEntry &s : g->sheets)
        s.name = recordString(*g, s.nameBytes, 0, true);
    if (!sstParts.empty() && !g->strings.read(sstParts, false, &g->stringsCut)) {
        *error = QStringLiteral("the shared strings are more than a workbook holds");
        return false;
    }
    return true;
}

// The text of a STRING record (a formula's text result) and the CONTINUE records after it;
// *cut is set when the records end before the characters they declare.
QString formulaString(const XlsGlobals &g, const std::vector<Record> &records, size_t at, bool *cut)
{
    const QByteArray &data = records[at].data;
    if (!g.biff8) {
        const int count = u16(data, 0);
        *cut = data.size() < 2 + count;
        return recordString(g, data, 0, false);
    }
    std::vector<QByteArray> parts{data};
    for (size_t c = at + 1; c < records.size() && records[c].type == recContinue; ++c)
        parts.push_back(records[c].data);
    ContinuedReader in(parts);
    const QByteArray head = in.bytes(3);
    const int count = u16(head, 0);
    const QString text = in.chars(count, u8(head, 2) & 1);
    *cut = head.size() < 3 || text.size() < count;
    return text;
}

// How many cells of a kind a sheet's reading met, and where the first of them is.
struct CellTally {
    qint64 count = 0;
    int row = 0;
    int column = 0;

    void add(int atRow, int atColumn)
    {
        if (count++ == 0) {
            row = atRow;
            column = atColumn;
        }
    }
    // Adds "Sheet 'S': N <what> (the first at sheet row R, column C)." when any was counted.
    void warnInto(QStringList *warnings, const QString &sheet, const QString &what) const
    {
        if (count == 0)
            return;
        warnings->append(QStringLiteral("Sheet '%1': %2 %3 (the first at sheet row %4, column %5).")
                             .arg(sheet, QString::number(count), what, QString::number(row + 1),
                                  QString::number(column + 1)));
    }
};

// Whether the record belongs to the sheet itself, not to a substream inside it (a chart's
// BOF ... EOF): depth counts the BOF records open, the sheet's own included.
bool atSheetLevel(const Record &r, int *depth)
{
    if (r.type == recBof)
        ++*depth;
    else if (r.type == recEof)
        --*depth;
    return *depth == 1;
}

// The used range of a sheet's records: the size record's (first and last-plus-one row and
// column; BIFF8 holds the rows in 32 bits, older files in 16) when it lies within an .xls
// sheet and runs forward, else the extent of the cell records within the sheet.
void usedRange(const std::vector<Record> &records, bool biff8, WorkbookSheet *sheet)
{
    int depth = 0;
    int minRow = xlsMaxRows, endRow = 0, minCol = xlsMaxColumns, endCol = 0;
    for (const Record &r : records) {
        if (!atSheetLevel(r, &depth))
            continue;
        const QByteArray &d = r.data;
        if (r.type == recDimensions && d.size() >= (biff8 ? 14 : 8)) {
            const quint32 firstRow = biff8 ? u32(d, 0) : u16(d, 0);
            const quint32 lastRow = biff8 ? u32(d, 4) : u16(d, 2);
            const quint32 firstCol = u16(d, biff8 ? 8 : 4);
            const quint32 lastCol = u16(d, biff8 ? 10 : 6);
            if (firstRow <= lastRow && lastRow <= quint32(xlsMaxRows) && firstCol <= lastCol &&
                lastCol <= quint32(xlsMaxColumns)) {
                sheet->firstRow = int(firstRow);
                sheet->lastRow = int(lastRow);
                sheet->firstCol = int(firstCol);
                sheet->lastCol = int(lastCol);
                return;
            }
            continue;
        }
        // The records of one cell or of a run of cells in a row (ARRAY, SHRFMLA and TABLE
        // records hold formulas over cells that have records of their own).
        if (!isCellTableRecord(r.type) || r.type == recRow || r.type == recDbCell ||
            r.type == recString || r.type == recArray || r.type == recShrFmla ||
            r.type == recTable || d.size() < 6)
            continue;
        const int first = u16(d, 2);
        int last = r.type == recMulRk || r.type == recMulBlank ? u16(d, d.size() - 2) : first;
        last = qMin(last, xlsMaxColumns - 1);
        if (first > last)
            continue;
        const int row = u16(d, 0);
        minRow = qMin(minRow, row);
        endRow = qMax(endRow, row + 1);
        minCol = qMin(minCol, first);
        endCol = qMax(endCol, last + 1);
    }
    if (endRow > 0) {
        sheet->firstRow = minRow;
        sheet->lastRow = endRow;
        sheet->firstCol = minCol;
        sheet->lastCol = endCol;
    }
}

} // namespace

// Reads every worksheet of an .xls workbook stream into a book: values from the cell records
// (formula results as their cached values, dates as serial numbers in the cell's own date
// format), then hidden rows and columns, widths, hyperlinks and merges.
class XlsWorkbookReader
{
public:
    explicit XlsWorkbookReader(XlBook &book) : m_book(book) {}

    bool read(const QByteArray &stream, QString *error)
    {
        if (!readXlsGlobals(stream, &m_g, true, error))
            return false;
        if (m_g.encrypted) {
            *error = xlsEncryptedReason();
            return false;
        }
        m_book.m_date1904 = m_g.date1904;
        if (m_g.unknownCodePage >= 0) {
            m_book.m_bookWarnings << QStringLiteral("The workbook names code page %1, which "
                                                    "cannot be decoded: its texts were read as "
                                                    "windows-1252.")
                                         .arg(m_g.unknownCodePage);
        }
        if (m_g.stringsCut) {
            m_book.m_bookWarnings << QStringLiteral("The workbook's shared-string table ends "
                                                    "inside a string: that text was read as far "
                                                    "as it goes.");
        }
        m_sharedFirst = m_book.stringCount();
        for (int i = 0; i < m_g.strings.count(); ++i)
            m_book.addString(m_g.strings.text(i));
        m_xfModel.assign(m_g.xfFormats.size(), -2);
        // The sheets' records lie apart in the stream: sheets that claim the same records
        // again and again would make a small file take hours.
        qint64 sheetBytes = 0;
        for (const XlsSheetEntry &entry : m_g.sheets) {
            if (entry.kind != 0)
                continue;
            auto sheet = std::make_unique<XlSheet>(&m_book, entry.name);
            std::vector<Record> records;
            qint64 end = 0;
            if (!readSubstream(stream, entry.start, &records, &end, true)) {
                *error = QStringLiteral("the records of sheet '%1' are broken").arg(entry.name);
                return false;
            }
            sheetBytes += end - qint64(entry.start);
            if (sheetBytes > stream.size() - m_g.globalsEnd) {
                *error = QStringLiteral("sheets share their records");
                return false;
            }
            QStringList warnings;
            if (!readSheet(records, *sheet, &warnings, error))
                return false;
            sheet->markLoaded();
            m_book.m_sheets.push_back(std::move(sheet));
            m_book.m_sheetTypes.append(0);
            m_book.m_sheetWarnings.append(warnings);
        }
        return true;
    }

private:
    struct PlacedCell {
        int row;
        XlCell cell;
    };

    // The book's format for a cell format that shows dates, -1 for any other.
    int modelFormat(int xf)
    {
        if (xf < 0 || size_t(xf) >= m_xfModel.size())
            return -1;
        int &model = m_xfModel[size_t(xf)];
        if (model == -2) {
            const int id = m_g.xfFormats[size_t(xf)];
            const QString code = id >= 164 ? m_g.formatCodes.value(id) : QString();
            model = -1;
            if (isDateNumberFormat(id, code)) {
                XlFormat format;
                format.numFormat = id;
                format.numFormatCode = code;
                model = m_book.findOrAddFormat(format);
            }
        }
        return model;
    }

    // Whether a cell at the record's row and the column fits an .xls sheet (65,536 rows of a
    // 16-bit row number, 256 columns); one that does not is counted and left out.
    bool fits(const QByteArray &d, int column)
    {
        if (column < xlsMaxColumns)
            return true;
        m_outside.add(u16(d, 0), column);
        return false;
    }

    void add(const QByteArray &d, int column, XlCellType type, double number, int xf = -1)
    {
        if (!fits(d, column))
            return;
        PlacedCell placed{u16(d, 0), XlCell()};
        placed.cell.column = quint16(column);
        placed.cell.type = type;
        placed.cell.number = number;
        if (type == XlCellNumber)
            placed.cell.format = modelFormat(xf >= 0 ? xf : u16(d, 4));
        m_cells.push_back(placed);
    }

    void addString(const QByteArray &d, qint64 string)
    {
        if (!fits(d, u16(d, 2)))
            return;
        PlacedCell placed{u16(d, 0), XlCell()};
        placed.cell.column = u16(d, 2);
        placed.cell.type = XlCellString;
        placed.cell.string = string;
        m_cells.push_back(placed);
    }

    bool readSheet(const std::vector<Record> &records, XlSheet &sheet, QStringList *warnings,
                   QString *error)
    {
        m_outside = CellTally();
        CellTally cutTexts;
        CellTally missingStrings;
        m_cells.clear();
        m_cells.reserve(records.size());
        // A formula whose result is a text: the text is in the STRING record after it.
        QByteArray pendingFormula;
        int depth = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            if (!atSheetLevel(r, &depth))
                continue;
            const QByteArray &d = r.data;
            if (r.type == recString) {
                if (!pendingFormula.isEmpty()) {
                    bool cut = false;
                    const QString text = formulaString(m_g, records, i, &cut);
                    if (cut)
                        cutTexts.add(u16(pendingFormula, 0), u16(pendingFormula, 2));
                    addString(pendingFormula, m_book.addString(text));
                }
                pendingFormula.clear();
                continue;
            }
            if (r.type != recShrFmla && r.type != recArray && r.type != recTable &&
                r.type != recContinue)
                pendingFormula.clear();
            switch (r.type) {
            case recNumber:
                if (d.size() >= 14) {
                    double value = 0.0;
                    std::memcpy(&value, d.constData() + 6, sizeof value);
                    add(d, u16(d, 2), XlCellNumber, value);
                }
                break;
            case recRk:
                if (d.size() >= 10)
                    add(d, u16(d, 2), XlCellNumber, rkNumber(u32(d, 6)));
                break;
            case recMulRk:
                // Runs from the first column, one cell per 6 bytes before the last column's
                // field; a run past the sheet's last column leaves the rest out.
                for (int k = 0; d.size() >= 6 && 4 + 6 * k + 6 <= d.size() - 2; ++k) {
                    const int at = 4 + 6 * k;
                    add(d, int(u16(d, 2)) + k, XlCellNumber, rkNumber(u32(d, at + 2)), u16(d, at));
                }
                break;
            case recBoolErr:
                if (d.size() >= 8) {
                    if (u8(d, 7) == 0)
                        add(d, u16(d, 2), XlCellBoolean, u8(d, 6) != 0 ? 1 : 0);
                    else
                        add(d, u16(d, 2), XlCellError, 0);
                }
                break;
            case recFormula:
            case recFormulaOld:
                if (d.size() < 14)
                    break;
                if (u16(d, 12) != 0xFFFF) {
                    double value = 0.0;
                    std::memcpy(&value, d.constData() + 6, sizeof value);
                    add(d, u16(d, 2), XlCellNumber, value);
                } else if (u8(d, 6) == 0) {
                    pendingFormula = d;
                } else if (u8(d, 6) == 1) {
                    add(d, u16(d, 2), XlCellBoolean, u8(d, 8) != 0 ? 1 : 0);
                } else if (u8(d, 6) == 2) {
                    add(d, u16(d, 2), XlCellError, 0);
                }
                break;
            case recLabelSst:
                if (d.size() >= 10) {
                    const quint32 index = u32(d, 6);
                    // A string the table does not hold (it ended early) reads as empty.
                    if (index >= quint32(m_g.strings.count())) {
                        if (fits(d, u16(d, 2)))
                            missingStrings.add(u16(d, 0), u16(d, 2));
                        break;
                    }
                    addString(d, m_sharedFirst + qint64(index));
                }
                break;
            case recLabel:
            case recRString:
                if (d.size() >= 8)
                    addString(d, m_book.addString(recordString(m_g, d, 6, false)));
                break;
            case recRow:
                if (d.size() >= 16) {
                    const quint32 flags = u32(d, 12);
                    const bool hidden = flags & 0x20;
                    const bool custom = flags & 0x40;
                    if (hidden || custom)
                        m_rowsLater.push_back(
                            {u16(d, 0), custom ? (u16(d, 6) & 0x7FFF) / 20.0 : -1, hidden});
                }
                break;
            case recColInfo:
                if (d.size() >= 10) {
                    const int first = u16(d, 0);
                    const int last = qMin(int(u16(d, 2)), xlsMaxColumns - 1);
                    if (first <= last)
                        sheet.setCol(first, last, u16(d, 4) / 256.0, -1, u16(d, 8) & 1);
                }
                break;
            case recHlink:
                if (m_g.biff8) {
                    // A link's cells stay within the sheet's columns.
                    XlHyperlink link;
                    if (readHyperlink(d, &link) && link.range.firstCol < xlsMaxColumns) {
                        link.range.lastCol = qMin(link.range.lastCol, xlsMaxColumns - 1);
                        sheet.hyperlinks().append(link);
                    }
                }
                break;
            case recMergedCells:
                for (int m = 0; d.size() >= 2 && m < u16(d, 0) && 2 + 8 * m + 8 <= d.size(); ++m) {
                    const int at = 2 + 8 * m;
                    const XlRange range{u16(d, at), u16(d, at + 2), u16(d, at + 4),
                                        qMin(int(u16(d, at + 6)), xlsMaxColumns - 1)};
                    if (range.firstCol <= range.lastCol)
                        sheet.merges().append(range);
                }
                break;
            default:
                break;
            }
            if (qint64(m_cells.size()) + m_cellsHeld > XlBook::maxCells) {
                *error = QStringLiteral("sheet '%1' holds too many cells").arg(sheet.name());
                return false;
            }
        }
        // Rows in index order and the cells of a row in column order; of two cells in one
        // place the later one holds, as the spreadsheet program reads them.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const PlacedCell &a, const PlacedCell &b) {
                             return a.row != b.row ? a.row < b.row : a.cell.column < b.cell.column;
                         });
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (i + 1 < m_cells.size() && m_cells[i + 1].row == m_cells[i].row &&
                m_cells[i + 1].cell.column == m_cells[i].cell.column)
                continue;
            sheet.appendRow(m_cells[i].row).cells.push_back(m_cells[i].cell);
            ++m_cellsHeld;
        }
        m_cells.clear();
        m_cells.shrink_to_fit();
        for (const RowLater &row : m_rowsLater)
            sheet.setRow(row.index, row.height, -1, row.hidden);
        m_rowsLater.clear();
        sheet.finishRows();
        m_outside.warnInto(warnings, sheet.name(),
                           QStringLiteral("cell(s) beyond the %1 columns of an .xls sheet were "
                                          "left out")
                               .arg(xlsMaxColumns));
        cutTexts.warnInto(warnings, sheet.name(),
                          QStringLiteral("formula text result(s) are cut short in the file and "
                                         "were read as far as they go"));
        missingStrings.warnInto(warnings, sheet.name(),
                                QStringLiteral("cell(s) refer to shared strings the workbook does "
                                               "not hold and were read as empty"));
        return true;
    }

    struct RowLater {
        int index;
        double height;
        bool hidden;
    };

    XlBook &m_book;
    XlsGlobals m_g;
    int m_sharedFirst = 0;
    std::vector<int> m_xfModel; // XF index -> the book's format, -1 none, -2 not looked up
    std::vector<PlacedCell> m_cells;
    std::vector<RowLater> m_rowsLater;
    CellTally m_outside; // cells past the sheet's last column
    qint64 m_cellsHeld = 0;
};

bool readXlsWorkbook(const QByteArray &workbookStream, XlBook &book, QString *error)
{
    XlsWorkbookReader reader(book);
    return reader.read(workbookStream, error);
}

bool readXlsSheetList(const QByteArray &workbookStream, QList<WorkbookSheet> *sheets,
                      QString *error)
{
    XlsGlobals g;
    if (!readXlsGlobals(workbookStream, &g, false, error))
        return false;
    if (g.encrypted) {
        *error = xlsEncryptedReason();
        return false;
    }
    qint64 sheetBytes = 0;
    for (const XlsSheetEntry &entry : g.sheets) {
        WorkbookSheet sheet;
        sheet.name = entry.name;
        sheet.worksheet = entry.kind == 0;
        std::vector<Record> records;
        qint64 end = 0;
        if (sheet.worksheet && readSubstream(workbookStream, entry.start, &records, &end, true)) {
            sheetBytes += end - qint64(entry.start);
            if (sheetBytes > workbookStream.size() - g.globalsEnd) {
                *error = QStringLiteral("sheets share their records");
                return false;
            }
            usedRange(records, g.biff8, &sheet);
        }
        sheets->append(sheet);
    }
    return true;
}
