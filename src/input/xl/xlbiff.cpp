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

// --- Fonts, number formats and cell formats -------------------------------------------------

QByteArray fontRecord(bool bold, quint16 color)
{
    QByteArray b;
    add16(b, defaultFontHeight);
    add16(b, 0);
    add16(b, color);
    add16(b, bold ? 700 : 400);
    add16(b, 0);
    add8(b, 0);
    add8(b, 0);
    add8(b, 0);
    add8(b, 0);
    b.append(shortUnicodeString(QStringLiteral("Arial")));
    return b;
}

QByteArray xfRecord(quint16 font, quint16 format, bool style, quint8 used)
{
    QByteArray b;
    add16(b, font);
    add16(b, format);
    add16(b, style ? 0xFFF5 : 0x0001); // locked; a style has no parent
    add8(b, 0x20);                     // bottom aligned
    add8(b, 0);
    add8(b, 0);
    add8(b, used);
    add32(b, 0);
    add32(b, 0);
    add16(b, 0x20C0); // automatic pattern colours
    return b;
}

// The workbook's fonts, number formats and cell formats: those of the file and the ones the
// written cells need, each distinct one added once.
class StyleTable
{
public:
    void readGlobals(const std::vector<Record> &globals)
    {
        for (const Record &r : globals) {
            if (r.type == recFont) {
                if (m_fontCount++ == 0)
                    m_baseFont = r.data;
                m_oldFonts.push_back(r.data);
            } else if (r.type == recXf) {
                // The plain cell format: the first cell (not style) format showing General
                // on the first font. The first cell format is usually that one, but some
                // workbooks give it a date or another number format.
                if (m_defaultXf < 0 && !(u16(r.data, 4) & 0x0004) && u16(r.data, 2) == 0 &&
                    u16(r.data, 0) == 0)
                    m_defaultXf = m_xfCount;
                ++m_xfCount;
                m_oldXfs.push_back(r.data);
            } else if (r.type == recFormat) {
                const int id = u16(r.data, 0);
                const QString code = readUnicodeString(r.data, 2, false);
                m_formatIds.insert(code, id);
                m_nextFormat = qMax(m_nextFormat, id + 1);
                if (id < 164)
                    m_redefined.insert(id, code);
            }
        }
        if (generalShowsDates())
            m_defaultXf = -1;
        if (m_baseFont.isEmpty())
            m_baseFont = fontRecord(false, 0x7FFF);
    }

    int xfFor(XlBook &book, int modelFormat)
    {
        const XlFormat *format = book.format(modelFormat);
        if (!format)
            return defaultXf();
        int numFormat = format->numFormat;
        QString code = format->numFormatCode;
        // A workbook may give a built-in format id a code of its own (some give General's
        // id a date): where that changes whether the cell shows a date, the built-in's code
        // is written as a format of its own.
        if (code.isEmpty() && m_redefined.contains(numFormat)) {
            const QString builtIn = builtInCode(numFormat);
            if (!builtIn.isEmpty() && isDateNumberFormat(164, m_redefined.value(numFormat)) !=
                                          isDateNumberFormat(numFormat, QString()))
                code = builtIn;
        }
        if (!code.isEmpty()) {
            numFormat = formatIdOf(code);
        } else if (numFormat < 0 || numFormat > 163) {
            numFormat = 0;
        }
        const int font = fontFor(book.font(format->font));
        if (numFormat == 0 && font == 0)
            return defaultXf();
        return xfOf(numFormat, font);
    }

    const std::vector<Record> &newFonts() const { return m_newFonts; }
    const std::vector<Record> &newFormats() const { return m_newFormats; }
    const std::vector<Record> &newXfs() const { return m_newXfs; }

private:
    // The code of a built-in number format the writer uses, or empty.
    static QString builtInCode(int id)
    {
        switch (id) {
        case 0:
            return QStringLiteral("General");
        case 14:
            return QStringLiteral("m/d/yy");
        case 21:
            return QStringLiteral("h:mm:ss");
        case 49:
            return QStringLiteral("@");
        default:
            return QString();
        }
    }

    // The id of a number format code: the workbook's, or a new format.
    int formatIdOf(const QString &code)
    {
        auto it = m_formatIds.find(code);
        if (it == m_formatIds.end()) {
            QByteArray b;
            add16(b, quint16(m_nextFormat));
            const bool high = needsHighBytes(code);
            add16(b, quint16(code.size()));
            add8(b, high ? 1 : 0);
            addChars(b, code, high);
            m_newFormats.push_back(Record{recFormat, b});
            it = m_formatIds.insert(code, m_nextFormat++);
        }
        return it.value();
    }

    // Whether the workbook gives General's id a code that shows dates.
    bool generalShowsDates() const
    {
        return m_redefined.contains(0) && isDateNumberFormat(164, m_redefined.value(0));
    }

    // The plain cell format, added when the workbook has none.
    int defaultXf()
    {
        if (m_defaultXf < 0)
            m_defaultXf = xfOf(generalShowsDates() ? formatIdOf(builtInCode(0)) : 0, 0);
        return m_defaultXf;
    }

    // The cell format of the number format and font: one of the workbook's, or a new one.
    int xfOf(int numFormat, int font)
    {
        const QPair<int, int> key(numFormat, font);
        auto it = m_xfs.find(key);
        if (it == m_xfs.end()) {
            // A format the workbook already has (written by an earlier run) is used again.
            const QByteArray b = xfRecord(quint16(font), quint16(numFormat), false, 0x0C);
            const auto old = std::find(m_oldXfs.begin(), m_oldXfs.end(), b);
            if (old != m_oldXfs.end()) {
                it = m_xfs.insert(key, int(old - m_oldXfs.begin()));
            } else {
                m_newXfs.push_back(Record{recXf, b});
                it = m_xfs.insert(key, m_xfCount + int(m_newXfs.size()) - 1);
            }
        }
        return it.value();
    }

    int fontFor(const XlFont *font)
    {
        if (!font || (!font->bold && font->color == 0))
            return 0;
        const QPair<bool, int> key(font->bold, font->color);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            // The workbook's first font with the weight and colour changed.
            QByteArray b = m_baseFont;
            if (b.size() >= 8) {
                qToLittleEndian(quint16(font->color > 0 ? font->color : 0x7FFF), b.data() + 4);
                qToLittleEndian(quint16(font->bold ? 700 : 400), b.data() + 6);
            }
            const auto old = std::find(m_oldFonts.begin(), m_oldFonts.end(), b);
            int record = int(old - m_oldFonts.begin());
            if (old == m_oldFonts.end()) {
                m_newFonts.push_back(Record{recFont, b});
                record = m_fontCount + int(m_newFonts.size()) - 1;
            }
            it = m_fonts.insert(key, record < 4 ? record : record + 1); // index 4 is never used
        }
        return it.value();
    }

    int m_fontCount = 0;
    int m_xfCount = 0;
    int m_defaultXf = -1;
    int m_nextFormat = 164;
    QByteArray m_baseFont;
    std::vector<QByteArray> m_oldFonts;
    std::vector<QByteArray> m_oldXfs;
    QHash<QString, int> m_formatIds;
    QHash<int, QString> m_redefined; // built-in ids the workbook gives codes of its own
    QMap<QPair<bool, int>, int> m_fonts;
    QMap<QPair<int, int>, int> m_xfs;
    std::vector<Record> m_newFonts;
    std::vector<Record> m_newFormats;
    std::vector<Record> m_newXfs;
};

QByteArray bofData(quint16 kind)
{
    QByteArray b;
    add16(b, 0x0600);
    add16(b, kind);
    add16(b, 0x0DBB);
    add16(b, 0x07CC);
    add32(b, 0);
    add32(b, 0x06);
    return b;
}

// The globals of a new workbook: one font family, the sixteen formats every workbook has
// (fifteen styles, then the default cell format) and the Normal style.
std::vector<Record> newGlobals(bool date1904)
{
    std::vector<Record> g;
    g.push_back(Record{recBof, bofData(0x0005)});
    QByteArray b;
    add16(b, 1200); // UTF-16
    g.push_back(Record{recCodepage, b});
    b.clear();
    for (quint16 v : {0, 0, 16000, 9000, 0x0038, 0, 0, 1, 600})
        add16(b, v);
    g.push_back(Record{recWindow1, b});
    b.clear();
    add16(b, date1904 ? 1 : 0);
    g.push_back(Record{recDateMode, b});
    for (int i = 0; i < 4; ++i)
        g.push_back(Record{recFont, fontRecord(false, 0x7FFF)});
    g.push_back(Record{recXf, xfRecord(0, 0, true, 0)});
    for (int i = 1; i < 15; ++i)
        g.push_back(Record{recXf, xfRecord(0, 0, true, 0xF4)});
    g.push_back(Record{recXf, xfRecord(0, 0, false, 0)});
    b.clear();
    add16(b, 0x8000);
    add8(b, 0);
    add8(b, 0xFF);
    g.push_back(Record{recStyle, b});
    g.push_back(Record{recEof, QByteArray()});
    return g;
}

QByteArray dimensionsData(const XlSheet &sheet)
{
    QByteArray b;
    const bool empty = sheet.lastRow() == 0;
    add32(b, empty ? 0 : quint32(sheet.firstRow()));
    add32(b, quint32(sheet.lastRow()));
    add16(b, empty ? 0 : quint16(sheet.firstCol()));
    add16(b, quint16(sheet.lastCol()));
    add16(b, 0);
    return b;
}

QString tooLargeText(const XlSheet &sheet)
{
    return QStringLiteral("Sheet '%1' is too large for an .xls workbook, which holds at most "
                          "%2 rows x %3 columns.")
        .arg(sheet.name())
        .arg(xlsMaxRows)
        .arg(xlsMaxColumns);
}

// ROW records and cells of the rows from `fromRow` on, in blocks of 32 rows (each block's
// ROW records before its cells).
bool cellTable(XlBook &book, XlSheet &sheet, int fromRow, StyleTable &styles,
               SharedStrings &strings, QByteArray *out, QString *error)
{
    const std::vector<XlRow> &rows = sheet.rows();
    auto it = std::lower_bound(rows.begin(), rows.end(), fromRow,
                               [](const XlRow &r, int i) { return r.index < i; });
    QHash<int, int> xfs;
    auto xfFor = [&](int format) {
        auto x = xfs.constFind(format);
        if (x == xfs.constEnd())
            x = xfs.insert(format, styles.xfFor(book, format));
        return x.value();
    };
    QByteArray b;
    while (it != rows.end()) {
        const int blockEnd = (it->index / 32 + 1) * 32;
        auto blockStop = it;
        while (blockStop != rows.end() && blockStop->index < blockEnd)
            ++blockStop;
        for (auto r = it; r != blockStop; ++r) {
            if (r->index >= xlsMaxRows ||
                (!r->cells.empty() && r->cells.back().column >= xlsMaxColumns)) {
                *error = tooLargeText(sheet);
                return false;
            }
            const bool custom = r->height >= 0;
            if (r->cells.empty() && !r->hidden && !custom)
                continue;
            b.clear();
            add16(b, quint16(r->index));
            add16(b, r->cells.empty() ? 0 : r->cells.front().column);
            add16(b, r->cells.empty() ? 0 : quint16(r->cells.back().column + 1));
            add16(b, custom ? quint16(qBound(0.0, r->height * 20, 8192.0)) : 255);
            add16(b, 0);
            add16(b, 0);
            add32(b, 0x000F0100 | (r->hidden ? 0x20 : 0) | (custom ? 0x40 : 0));
            appendRecord(*out, recRow, b);
        }
        for (auto r = it; r != blockStop; ++r) {
            for (const XlCell &cell : r->cells) {
                b.clear();
                add16(b, quint16(r->index));
                add16(b, cell.column);
                add16(b, quint16(xfFor(cell.format)));
                switch (cell.type) {
                case XlCellString:
                    add32(b, quint32(strings.add(book.string(int(cell.string)))));
                    appendRecord(*out, recLabelSst, b);
                    break;
                case XlCellNumber:
                case XlCellStrictDate:
                    addDouble(b, cell.number);
                    appendRecord(*out, recNumber, b);
                    break;
                case XlCellBoolean:
                    add8(b, cell.number != 0 ? 1 : 0);
                    add8(b, 0);
                    appendRecord(*out, recBoolErr, b);
                    break;
                case XlCellError:
                    add8(b, 0x2A); // #N/A
                    add8(b, 1);
                    appendRecord(*out, recBoolErr, b);
                    break;
                case XlCellBlank:
                    appendRecord(*out, recBlank, b);
                    break;
                default:
                    break;
                }
            }
        }
        it = blockStop;
    }
    return true;
}

QByteArray columnRecords(const XlSheet &sheet)
{
    QByteArray out;
    const QVector<XlColumnInfo> &columns = sheet.columns();
    for (int c = 0; c < columns.size() && c < xlsMaxColumns;) {
        const XlColumnInfo info = columns.at(c);
        int last = c;
        while (last + 1 < columns.size() && last + 1 < xlsMaxColumns &&
               columns.at(last + 1).width == info.width &&
               columns.at(last + 1).hidden == info.hidden)
            ++last;
        if (info.width >= 0 || info.hidden) {
            QByteArray b;
            add16(b, quint16(c));
            add16(b, quint16(last));
            add16(b, quint16(qBound(0.0, (info.width >= 0 ? info.width : 8.43) * 256, 65535.0)));
            add16(b, 15);
            add16(b, info.hidden ? 1 : 0);
            add16(b, 0);
            appendRecord(out, recColInfo, b);
        }
        c = last + 1;
    }
    return out;
}

QByteArray mergeRecords(XlSheet &sheet)
{
    QByteArray out;
    const QVector<XlRange> &merges = sheet.merges();
    for (int start = 0; start < merges.size(); start += 1026) {
        QByteArray b;
        const int n = qMin(1026, merges.size() - start);
        add16(b, quint16(n));
        for (int i = start; i < start + n; ++i) {
            const XlRange &r = merges.at(i);
            add16(b, quint16(qBound(0, r.firstRow, xlsMaxRows - 1)));
            add16(b, quint16(qBound(0, r.lastRow, xlsMaxRows - 1)));
            add16(b, quint16(qBound(0, r.firstCol, xlsMaxColumns - 1)));
            add16(b, quint16(qBound(0, r.lastCol, xlsMaxColumns - 1)));
        }
        appendRecord(out, recMergedCells, b);
    }
    return out;
}

QByteArray hyperlinkRecords(XlSheet &sheet, int fromRow)
{
    QByteArray out;
    for (const XlHyperlink &link : sheet.hyperlinks()) {
        // A link too long for one record, or outside the sheet, is left out.
        if (link.range.firstRow < fromRow || link.range.lastRow >= xlsMaxRows ||
            link.range.lastCol >= xlsMaxColumns || link.target.size() > 2000)
            continue;
        appendRecord(out, recHlink, hyperlinkRecord(link));
    }
    return out;
}

QByteArray window2Data(bool selected)
{
    QByteArray b;
    add16(b, selected ? 0x06B6 : 0x00B6);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0x40);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0);
    add16(b, 0);
    return b;
}

bool newSheetStream(XlBook &book, XlSheet &sheet, bool first, StyleTable &styles,
                    SharedStrings &strings, QByteArray *out, QString *error)
{
    appendRecord(*out, recBof, bofData(0x0010));
    appendRecord(*out, recDimensions, dimensionsData(sheet));
    out->append(columnRecords(sheet));
    if (!cellTable(book, sheet, 0, styles, strings, out, error))
        return false;
    appendRecord(*out, recWindow2, window2Data(first));
    out->append(mergeRecords(sheet));
    out->append(hyperlinkRecords(sheet, 0));
    appendRecord(*out, recEof, QByteArray());
    return true;
}

// A sheet of the old file written again: every record it had stays, except the cells a
// rewrite replaces (all of them when the sheet was cleared; none when rows were only added
// below) and the row index, whose stream positions would be stale.
bool changedSheetStream(XlBook &book, XlSheet &sheet, const std::vector<Record> &old,
                        StyleTable &styles, SharedStrings &strings, QByteArray *out, QString *error)
{
    const bool cleared = sheet.wasCleared();
    const int fromRow =
        cleared ? 0 : qMax(0, sheet.appendedFrom() >= 0 ? sheet.appendedFrom() : sheet.lastRow());
    QByteArray cells;
    if (!cellTable(book, sheet, fromRow, styles, strings, &cells, error))
        return false;
    int lastCellRecord = -1;
    int depth = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        if (depth == 1 && isCellTableRecord(old[i].type) && old[i].type != recDbCell)
            lastCellRecord = int(i);
        if (old[i].type == recBof)
            ++depth;
        else if (old[i].type == recEof)
            --depth;
    }
    bool cellsPlaced = false;
    bool dimensionsPlaced = false;
    depth = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        const Record &r = old[i];
        if (r.type == recBof)
            ++depth;
        const bool top = depth == 1 && r.type != recBof;
        if (top) {
            const bool last = r.type == recEof;
            if (!cellsPlaced &&
                (r.type == recWindow2 || last || (cleared && isCellTableRecord(r.type)))) {
                if (!dimensionsPlaced)
                    appendRecord(*out, recDimensions, dimensionsData(sheet));
                dimensionsPlaced = cellsPlaced = true;
                out->append(cells);
            }
            if (last) {
                if (sheet.mergesChanged())
                    out->append(mergeRecords(sheet));
                if (cleared || sheet.hyperlinksChanged())
                    out->append(hyperlinkRecords(sheet, cleared ? 0 : fromRow));
            }
            if (r.type == recIndex || r.type == recDbCell)
                continue;
            if (r.type == recDimensions) {
                if (!dimensionsPlaced)
                    appendRecord(*out, recDimensions, dimensionsData(sheet));
                dimensionsPlaced = true;
                continue;
            }
            if (cleared && isCellTableRecord(r.type))
                continue;
            if (cleared && (r.type == recHlink || r.type == recHlinkTooltip))
                continue;
            if (sheet.mergesChanged() && r.type == recMergedCells)
                continue;
        }
        appendRecord(*out, r.type, r.data);
        if (!cleared && int(i) == lastCellRecord) {
            out->append(cells);
            cellsPlaced = true;
        }
        if (r.type == recEof)
            --depth;
    }
    return true;
}

// Adds `delta` to the stream positions an INDEX record holds (a copied sheet moved).
void moveIndexPositions(QByteArray &sheetBytes, qint64 delta)
{
    int depth = 0;
    for (int at = 0; at + 4 <= sheetBytes.size();) {
        const quint16 type = u16(sheetBytes, at);
        const int length = u16(sheetBytes, at + 2);
        if (type == recBof)
            ++depth;
        else if (type == recEof)
            --depth;
        if (type == recIndex && depth == 1 && length >= 16 &&
            at + 4 + length <= sheetBytes.size()) {
            char *data = sheetBytes.data() + at + 4;
            for (int p = 12; p + 4 <= length; p += 4) {
                const quint32 v = qFromLittleEndian<quint32>(data + p);
                if (v)
                    qToLittleEndian(quint32(qint64(v) + delta), data + p);
            }
        }
        at += 4 + length;
    }
}

struct OldSheet {
    QString name;
    quint8 kind = 0; // 0 worksheet, 2 chart, 1 macro sheet, 6 module
    qint64 start = 0;
    qint64 end = 0;
    std::vector<Record> records;
};

} // namespace

namespace
{

// Reads the globals, the sheets and the shared strings of the workbook being changed; fails
// with a message for an older format, an encrypted workbook or broken records.
bool readOldXlsWorkbook(const QByteArray &oldStream, std::vector<Record> &globals,
                        std::vector<OldSheet> &oldSheets, SharedStrings &strings, QString *error)
{
    qint64 end = 0;
    if (!readSubstream(oldStream, 0, &globals, &end) || u16(globals.front().data, 0) != 0x0600) {
        *error = QStringLiteral("only Excel 97 and later .xls workbooks can be changed");
        return false;
    }
    std::vector<QByteArray> sstParts;
    for (size_t i = 0; i < globals.size(); ++i) {
        const Record &g = globals[i];
        if (g.type == recFilePass) {
            *error = QStringLiteral("the workbook is encrypted");
            return false;
        }
        if (g.type == recSst) {
            sstParts.push_back(g.data);
            for (size_t c = i + 1; c < globals.size() && globals[c].type == recContinue; ++c)
                sstParts.push_back(globals[c].data);
        }
        if (g.type == recBoundSheet) {
            OldSheet s;
            s.name = readUnicodeString(g.data, 6, true);
            s.kind = u8(g.data, 5);
            s.start = u32(g.data, 0);
            if (!readSubstream(oldStream, s.start, &s.records, &s.end)) {
                *error = QStringLiteral("the records of sheet '%1' are broken").arg(s.name);
                return false;
            }
            oldSheets.push_back(std::move(s));
        }
    }
    if (!sstParts.empty() && !strings.read(sstParts, true)) {
        *error = QStringLiteral("the shared strings cannot be read");
        return false;
    }
    return true;
}

} // namespace

bool writeXlsWorkbookStream(XlBook &book, const QByteArray &oldStream, QByteArray *out,
                            QString *error)
{
    std::vector<Record> globals;
    std::vector<OldSheet> oldSheets;
    SharedStrings strings;
    if (oldStream.isEmpty()) {
        globals = newGlobals(book.isDate1904());
    } else if (!readOldXlsWorkbook(oldStream, globals, oldSheets, strings, error)) {
        return false;
    }
    StyleTable styles;
    styles.readGlobals(globals);

    // The sheets' records: the old ones in their order, then the added ones.
    std::vector<QByteArray> sheetBytes;
    std::vector<qint64> oldStarts; // -1 for a sheet written anew
    QVector<bool> modelUsed(book.sheetCount(), false);
    for (const OldSheet &s : oldSheets) {
        int index = -1;
        for (int i = 0; i < book.sheetCount() && index < 0; ++i) {
            if (!modelUsed[i] && book.getSheetName(i) == s.name)
                index = i;
        }
        if (index >= 0)
            modelUsed[index] = true;
        XlSheet *sheet = index >= 0 ? book.getSheet(index) : nullptr;
        if (sheet && sheet->isModified() && s.kind == 0) {
            QByteArray b;
            if (!changedSheetStream(book, *sheet, s.records, styles, strings, &b, error))
                return false;
            sheetBytes.push_back(b);
            oldStarts.push_back(-1);
        } else {
            sheetBytes.push_back(oldStream.mid(int(s.start), int(s.end - s.start)));
            oldStarts.push_back(s.start);
        }
    }
    QVector<int> added;
    for (int i = 0; i < book.sheetCount(); ++i) {
        if (modelUsed[i])
            continue;
        XlSheet *sheet = book.getSheet(i);
        if (!sheet) {
            *error = book.errorMessage();
            return false;
        }
        QByteArray b;
        if (!newSheetStream(book, *sheet, oldSheets.empty() && added.isEmpty(), styles, strings, &b,
                            error))
            return false;
        sheetBytes.push_back(b);
        oldStarts.push_back(-1);
        added.append(i);
    }
    if (sheetBytes.empty()) {
        *error = QStringLiteral("a workbook needs at least one sheet");
        return false;
    }

    // The new globals: new fonts, formats and cell formats after the file's own, new sheets
    // after the listed ones, and the string table rebuilt where it was.
    int lastFont = -1, lastFormat = -1, firstXf = -1, lastXf = -1, lastSheet = -1;
    for (size_t i = 0; i < globals.size(); ++i) {
        switch (globals[i].type) {
        case recFont:
            lastFont = int(i);
            break;
        case recFormat:
            lastFormat = int(i);
            break;
        case recXf:
            if (firstXf < 0)
                firstXf = int(i);
            lastXf = int(i);
            break;
        case recBoundSheet:
            lastSheet = int(i);
            break;
        default:
            break;
        }
    }
    const quint16 sstMarker = 0xFFFF;
    std::vector<Record> g;
    std::vector<int> sheetRecords; // indexes into g of the BOUNDSHEET records, in sheet order
    bool sstPlaced = false;
    auto addNewSheets = [&] {
        for (int i : added) {
            QByteArray b(6, '\0');
            b.append(shortUnicodeString(book.getSheetName(i)));
            sheetRecords.push_back(int(g.size()));
            g.push_back(Record{recBoundSheet, b});
        }
    };
    for (size_t i = 0; i < globals.size(); ++i) {
        const Record &r = globals[i];
        if (r.type == recSst) {
            if (!sstPlaced)
                g.push_back(Record{sstMarker, QByteArray()});
            sstPlaced = true;
            while (i + 1 < globals.size() && globals[i + 1].type == recContinue)
                ++i;
            continue;
        }
        if (r.type == recExtSst)
            continue;
        if (r.type == recEof && i + 1 == globals.size()) {
            if (lastSheet < 0)
                addNewSheets();
            if (!sstPlaced)
                g.push_back(Record{sstMarker, QByteArray()});
            sstPlaced = true;
        }
        if (int(i) == firstXf && lastFormat < 0)
            g.insert(g.end(), styles.newFormats().begin(), styles.newFormats().end());
        if (r.type == recBoundSheet)
            sheetRecords.push_back(int(g.size()));
        if (r.type == recSupBook && r.data.size() == 4 && u16(r.data, 2) == 0x0401) {
            QByteArray b = r.data;
            qToLittleEndian(quint16(sheetBytes.size()), b.data());
            g.push_back(Record{r.type, b});
        } else {
            g.push_back(r);
        }
        if (int(i) == lastFont)
            g.insert(g.end(), styles.newFonts().begin(), styles.newFonts().end());
        if (int(i) == lastFormat)
            g.insert(g.end(), styles.newFormats().begin(), styles.newFormats().end());
        if (int(i) == lastXf)
            g.insert(g.end(), styles.newXfs().begin(), styles.newXfs().end());
        if (int(i) == lastSheet)
            addNewSheets();
    }

    // Lay the stream out: the string table's and each sheet's stream positions.
    qint64 beforeSst = 0;
    for (const Record &r : g) {
        if (r.type == sstMarker)
            break;
        beforeSst += 4 + r.data.size();
    }
    QByteArray extSst;
    const QByteArray sst = strings.write(beforeSst, &extSst);
    qint64 globalsSize = sst.size() + 4 + extSst.size();
    for (const Record &r : g) {
        if (r.type != sstMarker)
            globalsSize += 4 + r.data.size();
    }
    qint64 position = globalsSize;
    for (size_t s = 0; s < sheetBytes.size(); ++s) {
        if (oldStarts[s] >= 0)
            moveIndexPositions(sheetBytes[s], position - oldStarts[s]);
        qToLittleEndian(quint32(position), g[size_t(sheetRecords[s])].data.data());
        position += sheetBytes[s].size();
    }
    if (position > qint64(XlBook::maxPartBytes)) {
        *error = QStringLiteral("the workbook would be too large");
        return false;
    }
    out->clear();
    out->reserve(int(position));
    for (const Record &r : g) {
        if (r.type == sstMarker) {
            out->append(sst);
            appendRecord(*out, recExtSst, extSst);
        } else {
            appendRecord(*out, r.type, r.data);
        }
    }
    for (const QByteArray &b : sheetBytes)
        out->append(b);
    return true;
}
