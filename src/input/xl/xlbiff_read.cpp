// Reading .xls workbooks: every cell's value from its own record, the sheets' extras, the
// sheet lists and the soundness check of the records other readers trust.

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
    void set(int codePage)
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
        if (QTextCodec *codec = QTextCodec::codecForName(name))
            m_codec = codec;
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

bool readXlsGlobals(const QByteArray &stream, XlsGlobals *g, QString *error)
{
    std::vector<Record> globals;
    if (!readSubstream(stream, 0, &globals, &g->globalsEnd)) {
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
            break;
        case recCodepage:
            g->codePage.set(u16(r.data, 0));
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
            if (sstParts.empty()) {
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
    if (!sstParts.empty() && !g->strings.read(sstParts, false)) {
        *error = QStringLiteral("the shared strings cannot be read");
        return false;
    }
    return true;
}

// The text of a STRING record (a formula's text result) and the CONTINUE records after it.
QString formulaString(const XlsGlobals &g, const std::vector<Record> &records, size_t at)
{
    if (!g.biff8)
        return recordString(g, records[at].data, 0, false);
    std::vector<QByteArray> parts{records[at].data};
    for (size_t c = at + 1; c < records.size() && records[c].type == recContinue; ++c)
        parts.push_back(records[c].data);
    ContinuedReader in(parts);
    const QByteArray head = in.bytes(3);
    return in.chars(u16(head, 0), u8(head, 2) & 1);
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
        if (!readXlsGlobals(stream, &m_g, error))
            return false;
        if (m_g.encrypted) {
            *error = QStringLiteral("the workbook is protected by a password");
            return false;
        }
        m_book.m_date1904 = m_g.date1904;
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
            if (!readSheet(records, *sheet, error))
                return false;
            sheet->markLoaded();
            m_book.m_sheets.push_back(std::move(sheet));
            m_book.m_sheetTypes.append(0);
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

    void add(const QByteArray &d, int column, XlCellType type, double number)
    {
        PlacedCell placed{u16(d, 0), XlCell()};
        placed.cell.column = quint16(column);
        placed.cell.type = type;
        placed.cell.number = number;
        if (type == XlCellNumber)
            placed.cell.format = modelFormat(u16(d, 4));
        m_cells.push_back(placed);
    }

    void addString(const QByteArray &d, qint64 string)
    {
        PlacedCell placed{u16(d, 0), XlCell()};
        placed.cell.column = u16(d, 2);
        placed.cell.type = XlCellString;
        placed.cell.string = string;
        m_cells.push_back(placed);
    }

    bool readSheet(const std::vector<Record> &records, XlSheet &sheet, QString *error)
    {
        m_cells.clear();
        m_cells.reserve(records.size());
        // A formula whose result is a text: the text is in the STRING record after it.
        QByteArray pendingFormula;
        int depth = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            if (r.type == recBof)
                ++depth;
            else if (r.type == recEof)
                --depth;
            if (depth != 1)
                continue;
            const QByteArray &d = r.data;
            if (r.type == recString) {
                if (!pendingFormula.isEmpty())
                    addString(pendingFormula, m_book.addString(formulaString(m_g, records, i)));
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
                for (int k = 0; d.size() >= 6 && 4 + 6 * k + 6 <= d.size() - 2; ++k) {
                    const int at = 4 + 6 * k;
                    PlacedCell placed{u16(d, 0), XlCell()};
                    placed.cell.column = quint16(u16(d, 2) + k);
                    placed.cell.type = XlCellNumber;
                    placed.cell.number = rkNumber(u32(d, at + 2));
                    placed.cell.format = modelFormat(u16(d, at));
                    m_cells.push_back(placed);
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
                    if (index >= quint32(m_g.strings.count())) {
                        *error = QStringLiteral("a cell of sheet '%1' refers to shared string "
                                                "%2 of %3")
                                     .arg(sheet.name())
                                     .arg(index)
                                     .arg(m_g.strings.count());
                        return false;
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
                    XlHyperlink link;
                    if (readHyperlink(d, &link))
                        sheet.hyperlinks().append(link);
                }
                break;
            case recMergedCells:
                for (int m = 0; d.size() >= 2 && m < u16(d, 0) && 2 + 8 * m + 8 <= d.size(); ++m) {
                    const int at = 2 + 8 * m;
                    sheet.merges().append(
                        XlRange{u16(d, at), u16(d, at + 2), u16(d, at + 4), u16(d, at + 6)});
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
    if (!readXlsGlobals(workbookStream, &g, error))
        return false;
    if (g.encrypted) {
        *error = QStringLiteral("the workbook is protected by a password");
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
            // The used range as the sheet's size record gives it.
            for (const Record &r : records) {
                if (r.type != recDimensions)
                    continue;
                const QByteArray &d = r.data;
                sheet.firstRow = int(g.biff8 ? u32(d, 0) : u16(d, 0));
                sheet.lastRow = int(g.biff8 ? u32(d, 4) : u16(d, 2));
                sheet.firstCol = u16(d, g.biff8 ? 8 : 4);
                sheet.lastCol = u16(d, g.biff8 ? 10 : 6);
                break;
            }
        }
        sheets->append(sheet);
    }
    return true;
}

namespace
{

// A DIMENSIONS record: first and last-plus-one row, first and last-plus-one column; BIFF8
// holds the rows in 32 bits, older files in 16.
bool isSoundSheetSize(const QByteArray &data, bool biff8)
{
    if (data.size() < (biff8 ? 14 : 8))
        return false;
    const quint32 firstRow = biff8 ? u32(data, 0) : u16(data, 0);
    const quint32 endRow = biff8 ? u32(data, 4) : u16(data, 2);
    const quint32 firstColumn = u16(data, biff8 ? 8 : 4);
    const quint32 endColumn = u16(data, biff8 ? 10 : 6);
    return firstRow <= endRow && endRow <= quint32(xlsMaxRows) && firstColumn <= endColumn &&
           endColumn <= quint32(xlsMaxColumns);
}

} // namespace

bool hasSoundRecords(const QByteArray &workbookStream)
{
    std::vector<QByteArray> parts;
    auto tableIsWhole = [&parts] {
        SharedStrings strings;
        const bool whole = parts.empty() || strings.read(parts, false);
        parts.clear();
        return whole;
    };
    // The first BOF record gives the format of the whole stream; each sheet has one size.
    bool biff8 = false;
    bool bofSeen = false;
    bool sizeSeen = false;
    for (qint64 pos = 0; pos + 4 <= workbookStream.size();) {
        const int type = u16(workbookStream, int(pos));
        const int length = u16(workbookStream, int(pos + 2));
        if (pos + 4 + length > workbookStream.size())
            return false;
        const QByteArray data =
            QByteArray::fromRawData(workbookStream.constData() + pos + 4, length);
        if (type == recContinue && !parts.empty()) {
            parts.push_back(data);
        } else {
            if (!tableIsWhole())
                return false;
            if (type == recSst) {
                parts.push_back(data);
            } else if (type == recBof) {
                if (!bofSeen)
                    biff8 = u16(data, 0) == 0x0600;
                bofSeen = true;
                sizeSeen = false;
            } else if (type == recDimensions) {
                if (sizeSeen || !isSoundSheetSize(data, biff8))
                    return false;
                sizeSeen = true;
            }
        }
        pos += 4 + length;
    }
    return tableIsWhole();
}
