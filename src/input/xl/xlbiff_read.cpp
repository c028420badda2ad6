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
#include <iterator>
#include <map>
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
        case 874:
            name = "windows-874";
            break;
        case 950:
            name = "Big5";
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

    // The code page of a font's character set (the charset byte of a FONT record), or 0 for
    // one that names none: ANSI's default, the symbol set, the OEM set and unknown ones.
    static int ofCharset(int charset)
    {
        switch (charset) {
        case 0:
            return 1252; // ANSI
        case 77:
            return 10000; // Macintosh
        case 128:
            return 932; // Shift JIS
        case 129:
            return 949; // Hangul
        case 130:
            return 1361; // Johab
        case 134:
            return 936; // GB 2312
        case 136:
            return 950; // Big5
        case 161:
            return 1253; // Greek
        case 162:
            return 1254; // Turkish
        case 163:
            return 1258; // Vietnamese
        case 177:
            return 1255; // Hebrew
        case 178:
            return 1256; // Arabic
        case 186:
            return 1257; // Baltic
        case 204:
            return 1251; // Cyrillic
        case 222:
            return 874; // Thai
        case 238:
            return 1250; // Eastern European
        default:
            return 0;
        }
    }

private:
    QTextCodec *m_codec = QTextCodec::codecForName("windows-1252");
};

// The kinds of sheet a BOUNDSHEET record names (a dialog sheet is a worksheet to the format).
const quint8 sheetKindWorksheet = 0;
const quint8 sheetKindMacro = 1;
const quint8 sheetKindChart = 2;

struct XlsSheetEntry {
    QByteArray nameBytes; // the name as the record holds it, decoded once the code page is known
    QString name;
    quint8 kind = 0; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
    quint32 start = 0;
    // Where the sheet's records were found (a worksheet's, once placed; -1 when not found) and
    // where they end.
    qint64 found = -1;
    qint64 end = 0;
    QString placeWarning; // how the records were found when not where the workbook put them
};

// What the globals of a workbook stream say about its cells.
struct XlsGlobals {
    bool biff8 = true;
    bool date1904 = false;
    bool encrypted = false;
    CodePage codePage;
    int unknownCodePage = -1;        // a code page the texts could not be decoded in, or -1
    int fontCodePage = 0;            // the code page taken from the fonts' character sets, or 0
    bool noCodePage = false;         // 8-bit texts that neither a CODEPAGE record nor a font place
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
bool readXlsGlobals(const QByteArray &stream, XlsGlobals *g, bool withStrings, QString *error,
                    XlStopCheck *check = nullptr)
{
    std::vector<Record> globals;
    if (!readSubstream(stream, 0, &globals, &g->globalsEnd, true, check)) {
        *error = QStringLiteral("the workbook records are broken");
        return false;
    }
    g->biff8 = u16(globals.front().data, 0) == 0x0600;
    std::vector<QByteArray> sstParts;
    bool codePageGiven = false;
    int fontCodePage = 0;
    bool ansiFont = false;
    for (size_t i = 0; i < globals.size(); ++i) {
        const Record &r = globals[i];
        switch (r.type) {
        case recFilePass:
            g->encrypted = true;
            return true;
        case recCodepage:
            // Only the 8-bit texts of Excel 5 and 95 files are in the code page.
            codePageGiven = true;
            if (!g->codePage.set(u16(r.data, 0)) && !g->biff8)
                g->unknownCodePage = u16(r.data, 0);
            break;
        case recFont:
            if (r.data.size() > 12) {
                const int fromCharset = CodePage::ofCharset(u8(r.data, 12));
                ansiFont = ansiFont || fromCharset == 1252;
                if (fontCodePage == 0 && fromCharset != 1252)
                    fontCodePage = fromCharset;
            }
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
    // An Excel 5/95 book without a CODEPAGE record holds its 8-bit texts in the code page of
    // its fonts' character set, as the spreadsheet program wrote them.
    if (!g->biff8 && !codePageGiven) {
        if (fontCodePage != 0) {
            if (g->codePage.set(fontCodePage))
                g->fontCodePage = fontCodePage;
            else
                g->unknownCodePage = fontCodePage;
        } else if (!ansiFont) {
            g->noCodePage = true;
        }
    }
    // Formats and names are decoded once the code page is known, wherever its record stands.
    for (const Record &r : globals) {
        if (r.type == recFormat)
            g->formatCodes.insert(u16(r.data, 0), recordString(*g, r.data, 2, !g->biff8));
    }
    for (XlsSheetEntry &s : g->sheets)
        s.name = recordString(*g, s.nameBytes, 0, true);
    if (!sstParts.empty() && !g->strings.read(sstParts, false, &g->stringsCut, check)) {
        *error = QStringLiteral("the shared strings are more than a workbook holds");
        return false;
    }
    return true;
}

// Where the substream whose BOF is at `at` ends (after its own EOF), or -1 when no BOF stands
// there or the records run past the stream.
qint64 substreamEnd(const QByteArray &stream, qint64 at)
{
    int depth = 0;
    while (at >= 0 && at + 4 <= stream.size()) {
        const quint16 type = u16(stream, int(at));
        const int length = u16(stream, int(at) + 2);
        if (at + 4 + length > stream.size() || (depth == 0 && type != recBof))
            return -1;
        at += 4 + length;
        if (type == recBof)
            ++depth;
        else if (type == recEof && --depth == 0)
            return at;
    }
    return -1;
}

// Whether a worksheet's BOF record stands at `at`: the record of Excel 5 and 95 (8 bytes) or
// of Excel 97 and later (16), for a worksheet substream.
bool isWorksheetBof(const QByteArray &stream, qint64 at)
{
    if (at < 0 || at + 8 > stream.size())
        return false;
    const int length = u16(stream, int(at) + 2);
    return u16(stream, int(at)) == recBof && (length == 8 || length == 16) &&
           u16(stream, int(at) + 6) == 0x0010;
}

// "the workbook places sheets 'A' and 'B' on the same records", in the workbook's order.
QString sameRecordsText(const XlsSheetEntry *a, const XlsSheetEntry *b)
{
    if (b < a)
        std::swap(a, b);
    return QStringLiteral("the workbook places sheets '%1' and '%2' on the same records")
        .arg(a->name, b->name);
}

// Finds each worksheet's records: at the offset its BOUNDSHEET record gives when a BOF stands
// there. Some writers put the offset a record or a few bytes past the BOF: the sheet is then
// the one worksheet whose BOF stands shortly before the offset and whose records run past it,
// read with a warning. Two sheets placed on the same records are refused, as neither can be
// told from the other; a sheet whose records cannot be found is refused. Without
// walkWorksheets a worksheet whose offset holds a BOF is taken as it stands, its end left at -1
// for the reading, which walks its records anyway, to check (sheetsApart()).
bool placeSheets(const QByteArray &stream, XlsGlobals *g, bool walkWorksheets, QString *error)
{
    const qint64 reach = 1024; // how far before its offset a sheet's BOF is looked for
    int searches = 64;         // BOFs walked in search: a hostile file cannot make it quadratic
    for (XlsSheetEntry &entry : g->sheets) {
        if (entry.kind != 0 && entry.start < g->globalsEnd)
            continue; // no records of its own, as some writers leave module sheets
        if (entry.start < g->globalsEnd && qint64(entry.start) + 4 <= stream.size() &&
            u16(stream, int(entry.start)) == recBof) {
            // A worksheet placed on the globals' own BOF (an offset of 0) has no records to
            // read: it is empty, and the warning says why.
            entry.found = -1;
            entry.placeWarning =
                QStringLiteral("Sheet '%1': the workbook places the sheet on its own global "
                               "records, not on records of the sheet; it was read as empty.")
                    .arg(entry.name);
            continue;
        }
        if (!walkWorksheets && entry.kind == 0 && qint64(entry.start) + 4 <= stream.size() &&
            u16(stream, int(entry.start)) == recBof) {
            entry.found = entry.start;
            entry.end = -1;
            continue;
        }
        entry.end = substreamEnd(stream, entry.start);
        if (entry.end > 0) {
            entry.found = entry.start;
            continue;
        }
        // Chart, macro and module sheets are not read: their records only count for telling
        // whether a worksheet was placed on them.
        if (entry.kind != 0)
            continue;
        qint64 found = -1;
        int candidates = 0;
        for (qint64 at = qint64(entry.start) - 1;
             at >= qMax(g->globalsEnd, qint64(entry.start) - reach) && searches > 0; --at) {
            if (!isWorksheetBof(stream, at))
                continue;
            --searches;
            const qint64 end = substreamEnd(stream, at);
            if (end > qint64(entry.start)) {
                ++candidates;
                found = at;
                entry.end = end;
            }
        }
        if (candidates != 1) {
            *error = QStringLiteral("the records of sheet '%1' are broken").arg(entry.name);
            return false;
        }
        entry.found = found;
        entry.placeWarning =
            QStringLiteral("Sheet '%1': the workbook places the sheet %2 byte(s) past the start "
                           "of its records; it was read from the records that start there.")
                .arg(entry.name)
                .arg(qint64(entry.start) - found);
    }
    std::vector<const XlsSheetEntry *> placed;
    for (const XlsSheetEntry &entry : g->sheets) {
        if (entry.found >= 0 && entry.end > 0)
            placed.push_back(&entry);
    }
    std::stable_sort(
        placed.begin(), placed.end(),
        [](const XlsSheetEntry *a, const XlsSheetEntry *b) { return a->found < b->found; });
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i]->found < placed[i - 1]->end &&
            (placed[i]->kind == 0 || placed[i - 1]->kind == 0)) {
            *error = sameRecordsText(placed[i - 1], placed[i]);
            return false;
        }
    }
    return true;
}

// Whether the worksheet's records, now walked (entry->end set), lie apart from those of every
// sheet placed before or with a known end (*claimed: start -> the sheet); the worksheet is then
// added to *claimed. False with the reason in *error otherwise.
bool sheetsApart(const XlsSheetEntry *entry, std::map<qint64, const XlsSheetEntry *> *claimed,
                 QString *error)
{
    auto next = claimed->lower_bound(entry->found);
    if (next != claimed->end() && next->second != entry && next->first < entry->end) {
        *error = sameRecordsText(entry, next->second);
        return false;
    }
    if (next != claimed->begin()) {
        auto before = std::prev(next);
        if (before->second != entry && before->second->end > entry->found) {
            *error = sameRecordsText(entry, before->second);
            return false;
        }
    }
    claimed->emplace(entry->found, entry);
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
// sheet and holds a cell, else the extent of the cell records within the sheet (some writers
// leave the size record at 0 x 0 over cells).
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
            if (firstRow < lastRow && lastRow <= quint32(xlsMaxRows) && firstCol < lastCol &&
                lastCol <= quint32(xlsMaxColumns)) {
                sheet->firstRow = int(firstRow);
                sheet->lastRow = int(lastRow);
                sheet->firstCol = int(firstCol);
                sheet->lastCol = int(lastCol);
                return;
            }
            continue;
        }
        // The records of one cell or of a run of cells in a row.
        int row = 0, first = 0, last = 0;
        if (!cellRecordPlace(r, &row, &first, &last))
            continue;
        last = qMin(last, xlsMaxColumns - 1);
        if (first > last)
            continue;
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
    XlsWorkbookReader(XlBook &book, XlStopCheck &check) : m_book(book), m_check(check) {}

    // False with the refusal in *failure: damaged records, a sheet of too many cells,
    // encrypted records, a stop.
    bool read(const QByteArray &stream, XlFailure *failure)
    {
        m_streamBytes = stream.size();
        QString reason;
        if (!readXlsGlobals(stream, &m_g, true, &reason, &m_check))
            return damaged(reason, failure);
        if (m_g.encrypted) {
            *failure = {XlFailureKind::EncryptedRecords, QString()};
            return false;
        }
        m_book.m_date1904 = m_g.date1904;
        if (m_g.unknownCodePage >= 0) {
            m_book.m_bookWarnings << QStringLiteral("The workbook names code page %1, which "
                                                    "cannot be decoded: its texts were read as "
                                                    "windows-1252.")
                                         .arg(m_g.unknownCodePage);
        }
        if (m_g.noCodePage) {
            m_book.m_bookWarnings << QStringLiteral("The workbook names no code page and its "
                                                    "fonts no character set: its texts were read "
                                                    "as windows-1252.");
        }
        if (m_g.strings.strayBytes() > 0) {
            m_book.m_bookWarnings << QStringLiteral("The workbook's shared-string table holds "
                                                    "%1 stray byte(s) where a string goes on in "
                                                    "the next record; they were passed over.")
                                         .arg(m_g.strings.strayBytes());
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
        // The sheets' records lie apart in the stream (placeSheets refuses sheets that claim
        // the same records, which would make a small file take hours).
        if (!placeSheets(stream, &m_g, false, &reason))
            return damaged(reason, failure);
        std::map<qint64, const XlsSheetEntry *> claimed;
        for (const XlsSheetEntry &entry : m_g.sheets) {
            if (entry.found >= 0 && entry.end > 0)
                claimed.emplace(entry.found, &entry);
        }
        for (XlsSheetEntry &entry : m_g.sheets) {
            if (entry.kind == sheetKindChart)
                m_book.m_chartSheets << entry.name;
            if (!readsCells(entry))
                continue;
            auto sheet = std::make_unique<XlSheet>(&m_book, entry.name);
            std::vector<Record> records;
            qint64 end = 0;
            if (entry.found < 0) {
                sheet->markLoaded();
                m_book.m_sheets.push_back(std::move(sheet));
                m_book.m_sheetKinds.append(XlSheetKind::Worksheet);
                m_book.m_sheetWarnings.append(QStringList{entry.placeWarning});
                continue;
            }
            if (!readSubstream(stream, entry.found, &records, &end, true, &m_check)) {
                return damaged(
                    QStringLiteral("the records of sheet '%1' are broken").arg(entry.name),
                    failure);
            }
            if (entry.end < 0) {
                entry.end = end;
                if (!sheetsApart(&entry, &claimed, &reason))
                    return damaged(reason, failure);
            }
            QStringList warnings;
            if (!entry.placeWarning.isEmpty())
                warnings << entry.placeWarning;
            if (!readSheet(records, *sheet, &warnings, failure))
                return false;
            sheet->markLoaded();
            m_book.m_sheets.push_back(std::move(sheet));
            m_book.m_sheetKinds.append(entry.kind == sheetKindMacro ? XlSheetKind::MacroSheet
                                       : isDialogSheet(records)     ? XlSheetKind::DialogSheet
                                                                    : XlSheetKind::Worksheet);
            m_book.m_sheetWarnings.append(warnings);
        }
        return true;
    }

private:
    struct PlacedCell {
        int row;
        XlCell cell;
    };

    // A dialog sheet is listed as a worksheet; its sheet options record tells it apart.
    static bool isDialogSheet(const std::vector<Record> &records)
    {
        constexpr quint16 dialogFlag = 0x0010;
        for (const Record &r : records) {
            if (r.type == recWsBool && r.data.size() >= 2)
                return (u16(r.data, 0) & dialogFlag) != 0;
        }
        return false;
    }

    // Damaged records, or the stop the check heard while they were read.
    bool damaged(const QString &reason, XlFailure *failure) const
    {
        *failure =
            m_check.stopped() ? xlStoppedFailure() : XlFailure{XlFailureKind::Damaged, reason};
        return false;
    }

    // The book's format for a cell format that shows dates, -1 for any other.
    int modelFormat(int xf)
    {
        if (xf < 0 || size_t(xf) >= m_xfModel.size())
            return -1;
        int &model = m_xfModel[size_t(xf)];
        if (model == -2) {
            const int id = m_g.xfFormats[size_t(xf)];
            // A FORMAT record may give a built-in id a code of its own, which other readers
            // follow (some workbooks give General's id a date).
            const QString code = m_g.formatCodes.value(id);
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
        if (type == XlCellNumber && !std::isfinite(number)) {
            m_notFinite.add(u16(d, 0), column);
            type = XlCellError;
            number = 0;
        }
        PlacedCell placed{u16(d, 0), XlCell()};
        placed.cell.column = quint16(column);
        placed.cell.type = type;
        placed.cell.number = number;
        if (type == XlCellNumber)
            placed.cell.format = modelFormat(xf >= 0 ? xf : u16(d, 4));
        m_cells.push_back(placed);
    }

    // An error value (#N/A, #DIV/0!, ...): an empty cell, counted for the warning.
    void addError(const QByteArray &d, CellTally &errors)
    {
        if (!fits(d, u16(d, 2)))
            return;
        errors.add(u16(d, 0), u16(d, 2));
        add(d, u16(d, 2), XlCellError, 0);
    }

    // A sheet of the workbook whose cells are read: a worksheet (or dialog sheet, which the
    // format keeps as one), or a macro sheet whose records were found.
    static bool readsCells(const XlsSheetEntry &entry)
    {
        return entry.kind == sheetKindWorksheet ||
               (entry.kind == sheetKindMacro && entry.found >= 0 && entry.end > 0);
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
                   XlFailure *failure)
    {
        m_outside = m_notFinite = m_cutTexts = m_cutLabels = m_cutRecords = m_missingStrings =
            m_errors = m_noStrings = CellTally();
        m_cells.clear();
        m_cells.reserve(records.size());
        m_pendingFormula.clear();
        int depth = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const Record &r = records[i];
            if (!keepReading(r)) {
                *failure = xlStoppedFailure();
                return false;
            }
            if (!atSheetLevel(r, &depth))
                continue;
            if (r.type == recString) {
                // The text result of the formula before it.
                if (!m_pendingFormula.isEmpty()) {
                    bool cut = false;
                    const QString text = formulaString(m_g, records, i, &cut);
                    if (cut)
                        m_cutTexts.add(u16(m_pendingFormula, 0), u16(m_pendingFormula, 2));
                    addString(m_pendingFormula, m_book.addString(text));
                }
                m_pendingFormula.clear();
                continue;
            }
            if (r.type != recShrFmla && r.type != recArray && r.type != recTable &&
                r.type != recContinue)
                endPendingFormula();
            readRecord(r, sheet);
            if (qint64(m_cells.size()) + m_cellsHeld > XlBook::maxCells) {
                *failure = {XlFailureKind::TooLarge,
                            QStringLiteral("sheet '%1' holds too many cells").arg(sheet.name())};
                return false;
            }
        }
        endPendingFormula();
        if (!placeCells(sheet)) {
            *failure = xlStoppedFailure();
            return false;
        }
        warnSheet(sheet, warnings);
        return true;
    }

    // A formula with a text result whose STRING record did not follow: an empty cell, counted.
    void endPendingFormula()
    {
        if (!m_pendingFormula.isEmpty() && fits(m_pendingFormula, u16(m_pendingFormula, 2)))
            m_noStrings.add(u16(m_pendingFormula, 0), u16(m_pendingFormula, 2));
        m_pendingFormula.clear();
    }

    // Whether a cell record holds its kind's fields; one shorter is left out, counted.
    bool whole(const QByteArray &d, int size)
    {
        if (d.size() >= size)
            return true;
        m_cutRecords.add(u16(d, 0), u16(d, 2));
        return false;
    }

    // One record of the sheet's own: a cell or a run of cells, or a row's, columns', link's or
    // merged range's.
    void readRecord(const Record &r, XlSheet &sheet)
    {
        switch (r.type) {
        case recNumber:
        case recRk:
        case recMulRk:
        case recBoolErr:
        case recLabelSst:
        case recLabel:
        case recRString:
            readCellRecord(r);
            break;
        case recFormula:
        case recFormulaOld:
        case recFormulaBiff4:
            readFormula(r.data);
            break;
        case recRow:
            readRow(r.data);
            break;
        case recColInfo:
            readColumns(r.data, sheet);
            break;
        case recHlink:
            if (m_g.biff8) {
                // A link's cells stay within the sheet's columns.
                XlHyperlink link;
                if (readHyperlink(r.data, &link) && link.range.firstCol < xlsMaxColumns) {
                    link.range.lastCol = qMin(link.range.lastCol, xlsMaxColumns - 1);
                    sheet.hyperlinks().append(link);
                }
            }
            break;
        case recMergedCells:
            readMerges(r.data, sheet);
            break;
        default:
            break;
        }
    }

    // A record of one cell's value, or of a run of numbers.
    void readCellRecord(const Record &r)
    {
        using namespace cellField;
        const QByteArray &d = r.data;
        switch (r.type) {
        case recNumber:
            if (whole(d, numberSize))
                add(d, u16(d, column), XlCellNumber, doubleAt(d, value));
            break;
        case recRk:
            if (whole(d, rkSize))
                add(d, u16(d, column), XlCellNumber, rkNumber(u32(d, value)));
            break;
        case recMulRk:
            // Runs from the first column, one cell (its format and number) per 6 bytes before
            // the last column's field; a run past the sheet's last column leaves the rest out.
            if (d.size() < mulRkMinSize || (d.size() - 6) % mulRkCellSize != 0)
                m_cutRecords.add(u16(d, row),
                                 u16(d, column) + qMax(0, (d.size() - 6) / mulRkCellSize));
            for (int k = 0; d.size() >= 6 && xf + mulRkCellSize * (k + 1) <= d.size() - 2; ++k) {
                const int at = xf + mulRkCellSize * k;
                add(d, int(u16(d, column)) + k, XlCellNumber, rkNumber(u32(d, at + 2)), u16(d, at));
            }
            break;
        case recBoolErr:
            if (whole(d, boolErrSize)) {
                if (u8(d, boolErrIsError) == 0)
                    add(d, u16(d, column), XlCellBoolean, u8(d, value) != 0 ? 1 : 0);
                else
                    addError(d, m_errors);
            }
            break;
        case recLabelSst:
            if (whole(d, labelSstSize)) {
                const quint32 index = u32(d, value);
                // A string the table does not hold (it ended early) reads as empty.
                if (index >= quint32(m_g.strings.count())) {
                    if (fits(d, u16(d, column)))
                        m_missingStrings.add(u16(d, row), u16(d, column));
                    break;
                }
                addString(d, m_sharedFirst + qint64(index));
            }
            break;
        case recLabel:
        case recRString:
            if (whole(d, labelMinSize)) {
                const int count = u16(d, value);
                const QString text = recordString(m_g, d, value, false);
                if (m_g.biff8 ? text.size() < count : d.size() < labelMinSize + count)
                    m_cutLabels.add(u16(d, row), u16(d, column));
                addString(d, m_book.addString(text));
            }
            break;
        default:
            break;
        }
    }

    // A formula's cached result: a number, or by its kind a text (in the STRING record that
    // follows), a boolean or an error.
    void readFormula(const QByteArray &d)
    {
        using namespace cellField;
        if (!whole(d, formulaMinSize))
            return;
        if (u16(d, formulaNotNumber) != formulaNotNumberMark) {
            add(d, u16(d, column), XlCellNumber, doubleAt(d, value));
        } else if (u8(d, formulaResultKind) == formulaText) {
            m_pendingFormula = d;
        } else if (u8(d, formulaResultKind) == formulaBoolean) {
            add(d, u16(d, column), XlCellBoolean, u8(d, formulaBooleanValue) != 0 ? 1 : 0);
        } else if (u8(d, formulaResultKind) == formulaError) {
            addError(d, m_errors);
        }
    }

    static double doubleAt(const QByteArray &d, int at)
    {
        double number = 0.0;
        std::memcpy(&number, d.constData() + at, sizeof number);
        return number;
    }

    // A row's height and hiding, set once the cells are placed.
    void readRow(const QByteArray &d)
    {
        using namespace rowField;
        if (d.size() < size)
            return;
        const quint32 options = u32(d, flags);
        const bool hidden = options & hiddenFlag;
        const bool custom = options & customHeightFlag;
        if (hidden || custom)
            m_rowsLater.push_back({u16(d, rowNumber),
                                   custom ? (u16(d, height) & heightMask) / twipsPerPoint : -1,
                                   hidden});
    }

    // The width and hiding of a run of columns.
    static void readColumns(const QByteArray &d, XlSheet &sheet)
    {
        using namespace colInfoField;
        if (d.size() < size)
            return;
        const int first = u16(d, firstColumn);
        const int last = qMin(int(u16(d, lastColumn)), xlsMaxColumns - 1);
        if (first <= last)
            sheet.setCol(first, last, u16(d, width) / widthUnits, -1, u16(d, options) & hiddenFlag);
    }

    // The merged ranges, within the sheet's columns.
    static void readMerges(const QByteArray &d, XlSheet &sheet)
    {
        using namespace mergedCellsField;
        for (int m = 0;
             d.size() >= ranges && m < u16(d, count) && ranges + rangeSize * (m + 1) <= d.size();
             ++m) {
            const int at = ranges + rangeSize * m;
            const XlRange range{u16(d, at), u16(d, at + 2), u16(d, at + 4),
                                qMin(int(u16(d, at + 6)), xlsMaxColumns - 1)};
            if (range.firstCol <= range.lastCol)
                sheet.merges().append(range);
        }
    }

    // The cells read, in the sheet: rows in index order and the cells of a row in column order.
    // False when the check heard a stop.
    bool placeCells(XlSheet &sheet)
    {
        // Of two cells in one place the later one holds, as the spreadsheet program reads them.
        // Writers give them in order, mostly: a sheet of millions of cells is then not sorted.
        const auto before = [](const PlacedCell &a, const PlacedCell &b) {
            return a.row != b.row ? a.row < b.row : a.cell.column < b.cell.column;
        };
        if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
            std::stable_sort(m_cells.begin(), m_cells.end(), before);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (!m_check.add(sizeof(PlacedCell), 1.0))
                return false;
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

    // One warning for each kind of cell left out, read in part or read as empty.
    void warnSheet(const XlSheet &sheet, QStringList *warnings) const
    {
        m_outside.warnInto(warnings, sheet.name(),
                           QStringLiteral("cell(s) beyond the %1 columns of an .xls sheet were "
                                          "left out")
                               .arg(xlsMaxColumns));
        m_cutTexts.warnInto(warnings, sheet.name(),
                            QStringLiteral("formula text result(s) are cut short in the file and "
                                           "were read as far as they go"));
        m_cutLabels.warnInto(warnings, sheet.name(),
                             QStringLiteral("cell text(s) are cut short in the file and were read "
                                            "as far as they go"));
        m_cutRecords.warnInto(warnings, sheet.name(),
                              QStringLiteral("cell record(s) are cut short in the file and were "
                                             "left out"));
        m_notFinite.warnInto(warnings, sheet.name(),
                             QStringLiteral("number(s) are not finite (NaN or infinity) and were "
                                            "read as empty, as error values are"));
        m_missingStrings.warnInto(
            warnings, sheet.name(),
            QStringLiteral("cell(s) refer to shared strings the workbook does "
                           "not hold and were read as empty"));
        m_noStrings.warnInto(warnings, sheet.name(),
                             QStringLiteral("formula(s) with a text result have no text after them "
                                            "in the file and were read as empty"));
        m_errors.warnInto(warnings, sheet.name(),
                          QStringLiteral("cell(s) hold error values (#N/A, #DIV/0! and the like) "
                                         "and were read as empty"));
    }

    struct RowLater {
        int index;
        double height;
        bool hidden;
    };

    // Counts the record's bytes; the progress function is asked once a megabyte of work was
    // counted since it last asked.
    bool keepReading(const Record &r)
    {
        m_bytesRead += 4 + r.data.size();
        return m_check.add(16 + r.data.size(),
                           m_streamBytes > 0 ? double(m_bytesRead) / double(m_streamBytes) : 1.0);
    }

    XlBook &m_book;
    XlStopCheck &m_check;
    qint64 m_streamBytes = 0;
    qint64 m_bytesRead = 0;
    XlsGlobals m_g;
    int m_sharedFirst = 0;
    std::vector<int> m_xfModel; // XF index -> the book's format, -1 none, -2 not looked up
    std::vector<PlacedCell> m_cells;
    std::vector<RowLater> m_rowsLater;
    CellTally m_outside;   // cells past the sheet's last column
    CellTally m_notFinite; // numbers that are NaN or infinite
    CellTally m_cutTexts;  // formula text results cut short
    CellTally m_cutLabels; // cell texts cut short
    CellTally m_cutRecords;
    CellTally m_missingStrings;
    CellTally m_errors;
    CellTally m_noStrings; // formulas with a text result and no STRING record after them
    // A formula whose result is a text: the text is in the STRING record after it.
    QByteArray m_pendingFormula;
    qint64 m_cellsHeld = 0;
};

bool readXlsWorkbook(const QByteArray &workbookStream, XlBook &book, XlFailure *failure,
                     XlStopCheck &check)
{
    XlsWorkbookReader reader(book, check);
    return reader.read(workbookStream, failure);
}

bool readXlsSheetList(const QByteArray &workbookStream, QList<WorkbookSheet> *sheets,
                      XlFailure *failure, XlStopCheck *check)
{
    XlsGlobals g;
    QString reason;
    const auto stopped = [check]() { return check && check->stopped(); };
    if (!readXlsGlobals(workbookStream, &g, false, &reason, check)) {
        *failure = stopped() ? xlStoppedFailure() : XlFailure{XlFailureKind::Damaged, reason};
        return false;
    }
    if (g.encrypted) {
        *failure = {XlFailureKind::EncryptedRecords, QString()};
        return false;
    }
    if (!placeSheets(workbookStream, &g, true, &reason)) {
        *failure = {XlFailureKind::Damaged, reason};
        return false;
    }
    for (const XlsSheetEntry &entry : g.sheets) {
        WorkbookSheet sheet;
        sheet.name = entry.name;
        sheet.worksheet = entry.kind == sheetKindWorksheet ||
                          (entry.kind == sheetKindMacro && entry.found >= 0 && entry.end > 0);
        std::vector<Record> records;
        qint64 end = 0;
        if (sheet.worksheet &&
            readSubstream(workbookStream, entry.found, &records, &end, true, check))
            usedRange(records, g.biff8, &sheet);
        if (stopped()) {
            *failure = xlStoppedFailure();
            return false;
        }
        sheets->append(sheet);
    }
    return true;
}
