#include "input/xl/xlbiff.h"

#include "input/xl/xlbiffrecords.h"
#include "input/xl/xlbiffstyles.h"
#include "input/xl/xlbook.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QTextCodec>
#include <QtEndian>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace xlbiff;

namespace
{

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

// The range spanning both (rows and columns, last ones exclusive; lastRow 0 for none).
XlRange unitedRange(const XlRange &a, const XlRange &b)
{
    if (a.lastRow == 0)
        return b;
    if (b.lastRow == 0)
        return a;
    return XlRange{qMin(a.firstRow, b.firstRow), qMax(a.lastRow, b.lastRow),
                   qMin(a.firstCol, b.firstCol), qMax(a.lastCol, b.lastCol)};
}

// The size record: the used range of the sheet's cells, with the range of the old cell
// records a rewrite keeps (rows and columns, last ones exclusive; empty when lastRow is 0).
QByteArray dimensionsData(const XlSheet &sheet, const XlRange &kept = XlRange())
{
    const XlRange used = unitedRange(
        XlRange{sheet.firstRow(), sheet.lastRow(), sheet.firstCol(), sheet.lastCol()}, kept);
    QByteArray b;
    const bool empty = used.lastRow == 0;
    add32(b, empty ? 0 : quint32(used.firstRow));
    add32(b, quint32(used.lastRow));
    add16(b, empty ? 0 : quint16(used.firstCol));
    add16(b, quint16(used.lastCol));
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

// What every sheet of one workbook stream is written with: the book, the cell formats and
// shared strings its sheets add to, where a failure is told and the stop check (may be null).
struct SheetWrite {
    XlBook &book;
    StyleTable &styles;
    SharedStrings &strings;
    QString *error;
    XlStopCheck *check;
};

// ROW records and cells of the rows from `fromRow` on, in blocks of 32 rows (each block's
// ROW records before its cells); the rows of oldRowRecords (when given) keep the ROW record
// they have. False with *error for a sheet too large for the format, or when the check (when
// given) heard a stop.
bool cellTable(const SheetWrite &write, XlSheet &sheet, int fromRow, QByteArray *out,
               const QSet<int> *oldRowRecords = nullptr)
{
    XlBook &book = write.book;
    StyleTable &styles = write.styles;
    SharedStrings &strings = write.strings;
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
    qint64 before = out->size();
    while (it != rows.end()) {
        const int blockEnd = (it->index / 32 + 1) * 32;
        auto blockStop = it;
        while (blockStop != rows.end() && blockStop->index < blockEnd)
            ++blockStop;
        for (auto r = it; r != blockStop; ++r) {
            if (r->index >= xlsMaxRows ||
                (!r->cells.empty() && r->cells.back().column >= xlsMaxColumns)) {
                *write.error = tooLargeText(sheet);
                return false;
            }
            const bool custom = r->height >= 0;
            if ((r->cells.empty() && !r->hidden && !custom) ||
                (oldRowRecords && oldRowRecords->contains(r->index)))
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
        const double done = rows.empty() ? 1.0 : double(it - rows.begin()) / double(rows.size());
        if (!xlKeepGoing(write.check, out->size() - before, done))
            return false;
        before = out->size();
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

bool newSheetStream(const SheetWrite &write, XlSheet &sheet, bool first, QByteArray *out)
{
    appendRecord(*out, recBof, bofData(0x0010));
    appendRecord(*out, recDimensions, dimensionsData(sheet));
    out->append(columnRecords(sheet));
    if (!cellTable(write, sheet, 0, out))
        return false;
    appendRecord(*out, recWindow2, window2Data(first));
    out->append(mergeRecords(sheet));
    out->append(hyperlinkRecords(sheet, 0));
    appendRecord(*out, recEof, QByteArray());
    return true;
}

// The cells a rewrite of a sheet writes from a row on, as the old records it keeps meet them.
class NewCells
{
public:
    NewCells(const XlSheet &sheet, int fromRow) : m_rows(sheet.rows()), m_fromRow(fromRow) {}

    // The sheet's row written at index, or null.
    const XlRow *row(int index) const
    {
        if (index < m_fromRow)
            return nullptr;
        auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index,
                                   [](const XlRow &r, int i) { return r.index < i; });
        return it != m_rows.end() && it->index == index ? &*it : nullptr;
    }

    // Whether a new cell goes into the row's column.
    bool has(int row, int column) const
    {
        const XlRow *r = this->row(row);
        if (!r)
            return false;
        auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                   [](const XlCell &c, int col) { return c.column < col; });
        return it != r->cells.end() && it->column == column;
    }

private:
    const std::vector<XlRow> &m_rows;
    int m_fromRow;
};

// Appends an old record of the cell table as a rewrite keeps it: a cell a new cell takes the
// place of is left out (the new one alone holds the place, in its own format, as readers take
// one record a cell), a run of cells (MULBLANK, MULRK) is split around the cells taken, and a
// ROW record of a row that gets new cells spans them too (the row keeps its height, hiding and
// format). False when the record was left out whole.
bool appendKeptCellRecord(const Record &r, const NewCells &cells, QByteArray &out)
{
    if (r.type == recRow) {
        const XlRow *row =
            r.data.size() >= rowField::size ? cells.row(u16(r.data, rowField::rowNumber)) : nullptr;
        if (!row || row->cells.empty()) {
            appendRecord(out, r.type, r.data);
            return true;
        }
        const int first = row->cells.front().column;
        const int end = row->cells.back().column + 1;
        const int oldFirst = u16(r.data, rowField::firstColumn);
        const int oldEnd = u16(r.data, rowField::endColumn);
        const bool hadCells = oldFirst < oldEnd;
        QByteArray b = r.data;
        qToLittleEndian(quint16(hadCells ? qMin(oldFirst, first) : first),
                        b.data() + rowField::firstColumn);
        qToLittleEndian(quint16(hadCells ? qMax(oldEnd, end) : end),
                        b.data() + rowField::endColumn);
        appendRecord(out, r.type, b);
        return true;
    }
    int row = 0, first = 0, last = 0;
    if (!cellRecordPlace(r, &row, &first, &last) || !cells.row(row)) {
        appendRecord(out, r.type, r.data);
        return true;
    }
    if (r.type != recMulBlank && r.type != recMulRk) {
        if (cells.has(row, first))
            return false;
        appendRecord(out, r.type, r.data);
        return true;
    }
    // A run holds each cell's format (and number) after its row and first column, before its
    // last column.
    const int size = r.type == recMulRk ? cellField::mulRkCellSize : 2;
    const int count = (r.data.size() - 6) / size;
    bool taken = false;
    for (int k = 0; k < count && !taken; ++k)
        taken = cells.has(row, first + k);
    if (!taken) {
        appendRecord(out, r.type, r.data);
        return true;
    }
    bool kept = false;
    for (int k = 0; k < count;) {
        if (cells.has(row, first + k)) {
            ++k;
            continue;
        }
        int end = k + 1;
        while (end < count && !cells.has(row, first + end))
            ++end;
        QByteArray b;
        add16(b, quint16(row));
        add16(b, quint16(first + k));
        b.append(r.data.constData() + cellField::xf + size * k, size * (end - k));
        if (end - k == 1) {
            // A run holds two cells at least: one is a record of its own (BLANK, RK), whose
            // fields are those of the run's cell.
            appendRecord(out, r.type == recMulRk ? recRk : recBlank, b);
        } else {
            add16(b, quint16(first + end - 1));
            appendRecord(out, r.type, b);
        }
        kept = true;
        k = end;
    }
    return kept;
}

bool isFormulaRecord(quint16 type)
{
    return type == recFormula || type == recFormulaOld || type == recFormulaBiff4;
}

// A sheet of the old file written again: every record it had stays, except the cells a
// rewrite replaces (all of them when the sheet was cleared; else those new cells take the
// place of) and the row index, whose stream positions would be stale.
bool changedSheetStream(const SheetWrite &write, XlSheet &sheet, const std::vector<Record> &old,
                        QByteArray *out)
{
    const bool cleared = sheet.wasCleared();
    const int fromRow =
        cleared ? 0 : qMax(0, sheet.appendedFrom() >= 0 ? sheet.appendedFrom() : sheet.lastRow());
    // Where the old cell records end, the range they cover and the rows from fromRow on that
    // have a ROW record already (which the new cells of the row keep).
    int lastCellRecord = -1;
    XlRange kept;
    QSet<int> oldRowRecords;
    int depth = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        const Record &r = old[i];
        if (depth == 1 && isCellTableRecord(r.type) && r.type != recDbCell) {
            lastCellRecord = int(i);
            int row = 0, first = 0, last = 0;
            if (r.type == recRow && r.data.size() >= rowField::size &&
                u16(r.data, rowField::rowNumber) >= fromRow) {
                oldRowRecords.insert(u16(r.data, rowField::rowNumber));
            } else if (cellRecordPlace(r, &row, &first, &last)) {
                last = qMin(last, xlsMaxColumns - 1);
                if (first <= last)
                    kept = unitedRange(kept, XlRange{row, row + 1, first, last + 1});
            }
        }
        if (r.type == recBof)
            ++depth;
        else if (r.type == recEof)
            --depth;
    }
    if (cleared) {
        kept = XlRange();
        oldRowRecords.clear();
    }
    QByteArray cells;
    if (!cellTable(write, sheet, fromRow, &cells, &oldRowRecords))
        return false;
    const NewCells newCells(sheet, fromRow);
    bool formulaLeftOut = false; // its text result (a STRING record) goes with it
    bool cellsPlaced = false;
    bool dimensionsPlaced = false;
    depth = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        const Record &r = old[i];
        if (!xlKeepGoing(write.check, 16 + r.data.size(), 1.0))
            return false;
        if (r.type == recBof)
            ++depth;
        const bool top = depth == 1 && r.type != recBof;
        if (top) {
            const bool last = r.type == recEof;
            if (!cellsPlaced &&
                (r.type == recWindow2 || last || (cleared && isCellTableRecord(r.type)))) {
                if (!dimensionsPlaced)
                    appendRecord(*out, recDimensions, dimensionsData(sheet, kept));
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
                    appendRecord(*out, recDimensions, dimensionsData(sheet, kept));
                dimensionsPlaced = true;
                continue;
            }
            if (cleared && isCellTableRecord(r.type))
                continue;
            if (cleared && (r.type == recHlink || r.type == recHlinkTooltip))
                continue;
            if (sheet.mergesChanged() && r.type == recMergedCells)
                continue;
            if (isCellTableRecord(r.type)) {
                int row = 0, first = 0, lastColumn = 0;
                if (r.type != recString || !formulaLeftOut) {
                    const bool anyKept = appendKeptCellRecord(r, newCells, *out);
                    if (cellRecordPlace(r, &row, &first, &lastColumn))
                        formulaLeftOut = !anyKept && isFormulaRecord(r.type);
                }
                if (int(i) == lastCellRecord) {
                    out->append(cells);
                    cellsPlaced = true;
                }
                continue;
            }
        }
        appendRecord(*out, r.type, r.data);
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
// with a message for an older format, an encrypted workbook or broken records, or when the
// check (when given) heard a stop. The records' data point into the old stream, which outlives
// the write (millions of cell records are not each copied and freed).
bool readOldXlsWorkbook(const QByteArray &oldStream, std::vector<Record> &globals,
                        std::vector<OldSheet> &oldSheets, SharedStrings &strings, QString *error,
                        XlStopCheck *check)
{
    qint64 end = 0;
    if (!readSubstream(oldStream, 0, &globals, &end, true, check) ||
        u16(globals.front().data, 0) != 0x0600) {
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
            if (!readSubstream(oldStream, s.start, &s.records, &s.end, true, check)) {
                *error = QStringLiteral("the records of sheet '%1' are broken").arg(s.name);
                return false;
            }
            oldSheets.push_back(std::move(s));
        }
    }
    if (!sstParts.empty() && !strings.read(sstParts, true, nullptr, check)) {
        *error = QStringLiteral("the shared strings cannot be read");
        return false;
    }
    return true;
}

// The stand-in record of the globals where the shared string table goes, written once its
// position is known.
const quint16 sstMarker = 0xFFFF;
// A SUPBOOK record of 4 bytes whose second field is this marks the workbook's own sheets;
// its first field counts them.
const quint16 supBookSelf = 0x0401;
const int supBookSelfSize = 4;
const int supBookSheetCount = 0;
const int supBookKind = 2;
// A BOUNDSHEET record: the sheet's stream position (4 bytes), its visibility and kind, then
// its name.
const int boundSheetPosition = 0;
const int boundSheetFixedSize = 6;

// One workbook stream written: the old sheets in their order (changed ones written again),
// the added ones after them, the globals rebuilt around them and the stream laid out.
class XlsStreamWrite
{
public:
    XlsStreamWrite(XlBook &book, const QByteArray &oldStream, XlStopCheck *check)
        : m_book(book), m_oldStream(oldStream), m_check(check)
    {
    }

    // False with *error, or when the check heard a stop.
    bool write(QByteArray *out, QString *error)
    {
        const double from = m_check ? m_check->spanFrom() : 0.0;
        const double to = m_check ? m_check->spanTo() : 1.0;
        // The share of the work each step takes in the check's span.
        const auto step = [&](double start, double end) {
            if (m_check) {
                m_check->setSpan(from, to);
                m_check->narrowSpan(start, end);
            }
        };
        step(0.0, 0.2);
        if (m_oldStream.isEmpty()) {
            m_globals = newGlobals(m_book.isDate1904());
        } else if (!readOldXlsWorkbook(m_oldStream, m_globals, m_oldSheets, m_strings, error,
                                       m_check)) {
            return false;
        }
        m_styles.readGlobals(m_globals);
        step(0.2, 0.75);
        if (!writeSheets(error))
            return false;
        rebuildGlobals();
        const bool laidOut = layOut(out, error, step);
        step(0.0, 1.0);
        return laidOut;
    }

private:
    // The sheets' records: the old ones in their order, then the added ones.
    bool writeSheets(QString *error)
    {
        const SheetWrite write{m_book, m_styles, m_strings, error, m_check};
        QVector<bool> modelUsed(m_book.sheetCount(), false);
        for (const OldSheet &s : m_oldSheets) {
            int index = -1;
            for (int i = 0; i < m_book.sheetCount() && index < 0; ++i) {
                if (!modelUsed[i] && m_book.getSheetName(i) == s.name)
                    index = i;
            }
            if (index >= 0)
                modelUsed[index] = true;
            XlSheet *sheet = index >= 0 ? m_book.getSheet(index) : nullptr;
            if (sheet && sheet->isModified() && s.kind == 0) {
                QByteArray b;
                if (!changedSheetStream(write, *sheet, s.records, &b))
                    return false;
                m_sheetBytes.push_back(b);
                m_oldStarts.push_back(-1);
            } else {
                m_sheetBytes.push_back(m_oldStream.mid(int(s.start), int(s.end - s.start)));
                m_oldStarts.push_back(s.start);
            }
        }
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            if (modelUsed[i])
                continue;
            XlSheet *sheet = m_book.getSheet(i);
            if (!sheet) {
                *error = m_book.errorMessage();
                return false;
            }
            QByteArray b;
            if (!newSheetStream(write, *sheet, m_oldSheets.empty() && m_added.isEmpty(), &b))
                return false;
            m_sheetBytes.push_back(b);
            m_oldStarts.push_back(-1);
            m_added.append(i);
        }
        if (m_sheetBytes.empty()) {
            *error = QStringLiteral("a workbook needs at least one sheet");
            return false;
        }
        return true;
    }

    // Where the globals' fonts, formats, cell formats and sheets end.
    struct GlobalsEnds {
        int lastFont = -1;
        int lastFormat = -1;
        int firstXf = -1;
        int lastXf = -1;
        int lastSheet = -1;
    };

    GlobalsEnds globalsEnds() const
    {
        GlobalsEnds ends;
        for (size_t i = 0; i < m_globals.size(); ++i) {
            switch (m_globals[i].type) {
            case recFont:
                ends.lastFont = int(i);
                break;
            case recFormat:
                ends.lastFormat = int(i);
                break;
            case recXf:
                if (ends.firstXf < 0)
                    ends.firstXf = int(i);
                ends.lastXf = int(i);
                break;
            case recBoundSheet:
                ends.lastSheet = int(i);
                break;
            default:
                break;
            }
        }
        return ends;
    }

    void addNewSheets()
    {
        for (int i : qAsConst(m_added)) {
            QByteArray b(boundSheetFixedSize, '\0');
            b.append(shortUnicodeString(m_book.getSheetName(i)));
            m_sheetRecords.push_back(int(m_g.size()));
            m_g.push_back(Record{recBoundSheet, b});
        }
    }

    // The new globals: new fonts, formats and cell formats after the file's own, new sheets
    // after the listed ones, and the string table rebuilt where it was.
    void rebuildGlobals()
    {
        const GlobalsEnds ends = globalsEnds();
        bool sstPlaced = false;
        for (size_t i = 0; i < m_globals.size(); ++i) {
            const Record &r = m_globals[i];
            if (r.type == recSst) {
                if (!sstPlaced)
                    m_g.push_back(Record{sstMarker, QByteArray()});
                sstPlaced = true;
                while (i + 1 < m_globals.size() && m_globals[i + 1].type == recContinue)
                    ++i;
                continue;
            }
            if (r.type == recExtSst)
                continue;
            if (r.type == recEof && i + 1 == m_globals.size()) {
                if (ends.lastSheet < 0)
                    addNewSheets();
                if (!sstPlaced)
                    m_g.push_back(Record{sstMarker, QByteArray()});
                sstPlaced = true;
            }
            if (int(i) == ends.firstXf && ends.lastFormat < 0)
                append(m_styles.newFormats());
            if (r.type == recBoundSheet)
                m_sheetRecords.push_back(int(m_g.size()));
            if (r.type == recSupBook && r.data.size() == supBookSelfSize &&
                u16(r.data, supBookKind) == supBookSelf) {
                QByteArray b = r.data;
                qToLittleEndian(quint16(m_sheetBytes.size()), b.data() + supBookSheetCount);
                m_g.push_back(Record{r.type, b});
            } else {
                m_g.push_back(r);
            }
            if (int(i) == ends.lastFont)
                append(m_styles.newFonts());
            if (int(i) == ends.lastFormat)
                append(m_styles.newFormats());
            if (int(i) == ends.lastXf)
                append(m_styles.newXfs());
            if (int(i) == ends.lastSheet)
                addNewSheets();
        }
    }

    void append(const std::vector<Record> &records)
    {
        m_g.insert(m_g.end(), records.begin(), records.end());
    }

    // Lays the stream out: the string table's and each sheet's stream positions.
    bool layOut(QByteArray *out, QString *error, const std::function<void(double, double)> &step)
    {
        qint64 beforeSst = 0;
        for (const Record &r : m_g) {
            if (r.type == sstMarker)
                break;
            beforeSst += 4 + r.data.size();
        }
        QByteArray extSst;
        step(0.75, 0.9);
        const QByteArray sst = m_strings.write(beforeSst, &extSst, m_check);
        if (m_check && m_check->stopped())
            return false;
        step(0.9, 1.0);
        qint64 globalsSize = sst.size() + 4 + extSst.size();
        for (const Record &r : m_g) {
            if (r.type != sstMarker)
                globalsSize += 4 + r.data.size();
        }
        qint64 position = globalsSize;
        for (size_t s = 0; s < m_sheetBytes.size(); ++s) {
            if (m_oldStarts[s] >= 0)
                moveIndexPositions(m_sheetBytes[s], position - m_oldStarts[s]);
            qToLittleEndian(quint32(position),
                            m_g[size_t(m_sheetRecords[s])].data.data() + boundSheetPosition);
            position += m_sheetBytes[s].size();
        }
        if (position > qint64(XlBook::maxPartBytes)) {
            *error = QStringLiteral("the workbook would be too large");
            return false;
        }
        out->clear();
        out->reserve(int(position));
        // The string table and the sheets a megabyte at a time, each freed once in place.
        const auto appendLarge = [&](const QByteArray &b) {
            constexpr int piece = 1 << 20;
            for (int at = 0; at < b.size(); at += piece) {
                const int n = qMin(piece, b.size() - at);
                out->append(b.constData() + at, n);
                if (!xlKeepGoing(m_check, n, double(out->size()) / double(position)))
                    return false;
            }
            return true;
        };
        for (const Record &r : m_g) {
            if (r.type == sstMarker) {
                if (!appendLarge(sst))
                    return false;
                appendRecord(*out, recExtSst, extSst);
            } else {
                appendRecord(*out, r.type, r.data);
            }
        }
        for (QByteArray &b : m_sheetBytes) {
            if (!appendLarge(b))
                return false;
            b = QByteArray();
        }
        return true;
    }

    XlBook &m_book;
    const QByteArray &m_oldStream;
    XlStopCheck *m_check;
    std::vector<Record> m_globals; // as the file holds them, or new ones
    std::vector<OldSheet> m_oldSheets;
    SharedStrings m_strings;
    StyleTable m_styles;
    std::vector<QByteArray> m_sheetBytes;
    std::vector<qint64> m_oldStarts; // -1 for a sheet written anew
    QVector<int> m_added;            // the book's sheets new to the file
    std::vector<Record> m_g;         // the globals written
    std::vector<int> m_sheetRecords; // indexes into m_g of the BOUNDSHEET records, in order
};

} // namespace

bool writeXlsWorkbookStream(XlBook &book, const QByteArray &oldStream, QByteArray *out,
                            QString *error, XlStopCheck *check)
{
    return XlsStreamWrite(book, oldStream, check).write(out, error);
}
