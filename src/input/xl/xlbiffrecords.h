#pragma once

// The records of an .xls workbook stream as both its reading (xlbiff_read.cpp) and its writing
// (xlbiff.cpp) see them: record types and limits, little-endian bytes, strings in their two
// encodings, hyperlinks and the shared-string table. Internal to the workbook layer.

#include "input/xl/xlbook.h"
#include "input/xl/xlsheet.h"
#include "input/xl/xlstopcheck.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace xlbiff
{

enum RecordType : quint16 {
    recBof = 0x0809,
    recEof = 0x000A,
    recContinue = 0x003C,
    recCodepage = 0x0042,
    recWindow1 = 0x003D,
    recDateMode = 0x0022,
    recFont = 0x0031,
    recFormat = 0x041E,
    recXf = 0x00E0,
    recStyle = 0x0293,
    recBoundSheet = 0x0085,
    recSst = 0x00FC,
    recExtSst = 0x00FF,
    recSupBook = 0x01AE,
    recFilePass = 0x002F,
    recDimensions = 0x0200,
    recRow = 0x0208,
    recColInfo = 0x007D,
    recWindow2 = 0x023E,
    recWsBool = 0x0081,
    recMergedCells = 0x00E5,
    recHlink = 0x01B8,
    recHlinkTooltip = 0x0800,
    recIndex = 0x020B,
    recDbCell = 0x00D7,
    recLabelSst = 0x00FD,
    recNumber = 0x0203,
    recBlank = 0x0201,
    recBoolErr = 0x0205,
    recRk = 0x027E,
    recMulRk = 0x00BD,
    recMulBlank = 0x00BE,
    recLabel = 0x0204,
    recRString = 0x00D6,
    recFormula = 0x0006,
    recFormulaOld = 0x0206,   // the id of Excel 3, which some writers still use in BIFF8
    recFormulaBiff4 = 0x0406, // the id of Excel 4, which some writers still use in BIFF8
    recString = 0x0207,
    recArray = 0x0221,
    recShrFmla = 0x04BC,
    recTable = 0x0236,
};

// A record's data holds at most this many bytes; longer contents go on in CONTINUE records.
const int maxRecordData = 8224;
const quint16 defaultFontHeight = 200; // twips: 10 points
const QByteArray hlinkClsid = QByteArray::fromHex("d0c9ea79f9bace118c8200aa004ba90b");
const QByteArray urlMonikerClsid = QByteArray::fromHex("e0c9ea79f9bace118c8200aa004ba90b");
const QByteArray fileMonikerClsid = QByteArray::fromHex("0303000000000000c000000000000046");

// The fields of the sheet records, by their offsets.
namespace cellField
{
// Every cell record starts with its row, its column and its cell format.
const int row = 0;
const int column = 2;
const int xf = 4;
const int value = 6; // the number, the RK number, the string index, the text or the result
const int numberSize = 14;
const int rkSize = 10;
const int mulRkMinSize = 12;
const int mulRkCellSize = 6;
const int boolErrSize = 8;
const int boolErrIsError = 7;
const int labelSstSize = 10;
const int labelMinSize = 8;
const int formulaMinSize = 14;
// A formula's result is a number unless these two bytes are 0xFFFF; its kind is then at
// value: a text, a boolean (its value 2 bytes further) or an error.
const int formulaNotNumber = 12;
const quint16 formulaNotNumberMark = 0xFFFF;
const int formulaResultKind = value;
const int formulaBooleanValue = 8;
const quint8 formulaText = 0;
const quint8 formulaBoolean = 1;
const quint8 formulaError = 2;
} // namespace cellField

namespace rowField
{
const int rowNumber = 0;
const int firstColumn = 2;
const int endColumn = 4; // the column after the row's last cell
const int height = 6;    // in twips; its top bit is the default-height flag
const int flags = 12;
const int size = 16;
const quint32 hiddenFlag = 0x20;
const quint32 customHeightFlag = 0x40;
const int heightMask = 0x7FFF;
const double twipsPerPoint = 20.0;
} // namespace rowField

namespace colInfoField
{
const int firstColumn = 0;
const int lastColumn = 2;
const int width = 4; // in 1/256 of a character
const int options = 8;
const int size = 10;
const int hiddenFlag = 1;
const double widthUnits = 256.0;
} // namespace colInfoField

namespace mergedCellsField
{
const int count = 0;
const int ranges = 2; // first row, last row, first column, last column: 2 bytes each
const int rangeSize = 8;
} // namespace mergedCellsField

struct Record {
    quint16 type = 0;
    QByteArray data;
};

inline quint8 u8(const QByteArray &b, int at)
{
    return at >= 0 && at < b.size() ? quint8(b.at(at)) : 0;
}

inline quint16 u16(const QByteArray &b, int at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

inline quint32 u32(const QByteArray &b, int at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

inline void add8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

inline void add16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}

inline void add32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

inline void addDouble(QByteArray &b, double v)
{
    quint64 bits;
    memcpy(&bits, &v, 8);
    char x[8];
    qToLittleEndian(bits, x);
    b.append(x, 8);
}

// The text with each lone surrogate (which other readers refuse in UTF-16) as U+FFFD.
inline QString withoutLoneSurrogates(const QString &text)
{
    QString out = text;
    const int n = int(out.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate())
            ++i;
        else
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

inline void addUtf16(QByteArray &b, const QString &text)
{
    for (const QChar c : text)
        add16(b, c.unicode());
}

inline bool needsHighBytes(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

inline void addChars(QByteArray &b, const QString &text, bool high)
{
    if (high) {
        addUtf16(b, text);
    } else {
        for (const QChar c : text)
            b.append(char(c.unicode()));
    }
}

inline void appendRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    add16(out, type);
    add16(out, quint16(data.size()));
    out.append(data);
}

inline bool isCellTableRecord(quint16 type)
{
    switch (type) {
    case recRow:
    case recDbCell:
    case recLabelSst:
    case recNumber:
    case recBlank:
    case recBoolErr:
    case recRk:
    case recMulRk:
    case recMulBlank:
    case recLabel:
    case recRString:
    case recFormula:
    case recFormulaOld:
    case recFormulaBiff4:
    case recString:
    case recArray:
    case recShrFmla:
    case recTable:
        return true;
    default:
        return false;
    }
}

// The row and the first and last columns of a record of one cell or of a run of cells in a row
// (MULRK, MULBLANK: the last column as the record gives it). False for the other records of
// the cell table (ROW, DBCELL, and the STRING, ARRAY, SHRFMLA and TABLE records, which hold a
// formula's text or formulas over cells that have records of their own) and for a record too
// short to hold a cell.
inline bool cellRecordPlace(const Record &r, int *row, int *first, int *last)
{
    if (!isCellTableRecord(r.type) || r.type == recRow || r.type == recDbCell ||
        r.type == recString || r.type == recArray || r.type == recShrFmla || r.type == recTable ||
        r.data.size() < 6)
        return false;
    *row = u16(r.data, cellField::row);
    *first = u16(r.data, cellField::column);
    *last = r.type == recMulRk || r.type == recMulBlank ? u16(r.data, r.data.size() - 2) : *first;
    return true;
}

// The records of the substream whose BOF is at `at`, up to and including its own EOF
// (substreams nested in it, such as embedded charts, are kept whole). With shared set the
// records' data point into the stream, which must then outlive them. False for broken records,
// or when the check (when given) heard a stop.
inline bool readSubstream(const QByteArray &stream, qint64 at, std::vector<Record> *records,
                          qint64 *end, bool shared = false, XlStopCheck *check = nullptr)
{
    int depth = 0;
    while (at >= 0 && at + 4 <= stream.size()) {
        if (!xlKeepGoing(check, 32 + u16(stream, int(at) + 2), double(at) / double(stream.size())))
            return false;
        const quint16 type = u16(stream, int(at));
        const int length = u16(stream, int(at) + 2);
        if (at + 4 + length > stream.size())
            return false;
        if (records->empty() && type != recBof)
            return false;
        records->push_back(
            Record{type, shared ? QByteArray::fromRawData(stream.constData() + at + 4, length)
                                : stream.mid(int(at) + 4, length)});
        at += 4 + length;
        if (type == recBof)
            ++depth;
        else if (type == recEof && --depth == 0) {
            *end = at;
            return true;
        }
    }
    return false;
}

// ShortXLUnicodeString (8-bit count) or XLUnicodeString (16-bit count) at `at`.
inline QString readUnicodeString(const QByteArray &b, int at, bool shortCount)
{
    const int count = shortCount ? u8(b, at) : u16(b, at);
    at += shortCount ? 1 : 2;
    const bool high = u8(b, at) & 1;
    ++at;
    QString text;
    for (int i = 0; i < count && at < b.size(); ++i) {
        if (high) {
            if (at + 2 > b.size())
                break;
            text.append(QChar(u16(b, at)));
            at += 2;
        } else {
            text.append(QChar(quint8(b.at(at))));
            ++at;
        }
    }
    return text;
}

inline QByteArray shortUnicodeString(const QString &text)
{
    QByteArray b;
    const QString t = withoutLoneSurrogates(text.left(255));
    const bool high = needsHighBytes(t);
    add8(b, quint8(t.size()));
    add8(b, high ? 1 : 0);
    addChars(b, t, high);
    return b;
}

// --- Hyperlinks -------------------------------------------------------------------------

class ByteCursor
{
public:
    explicit ByteCursor(const QByteArray &b, int at = 0) : m_b(b), m_at(at) {}
    bool ok() const { return m_ok; }
    quint16 read16()
    {
        if (!need(2))
            return 0;
        m_at += 2;
        return u16(m_b, m_at - 2);
    }
    quint32 read32()
    {
        if (!need(4))
            return 0;
        m_at += 4;
        return u32(m_b, m_at - 4);
    }
    QByteArray bytes(qint64 n)
    {
        if (n < 0 || !need(n))
            return QByteArray();
        m_at += int(n);
        return m_b.mid(m_at - int(n), int(n));
    }
    QString utf16(qint64 chars)
    {
        const QByteArray raw = bytes(chars * 2);
        QString text;
        for (int i = 0; i + 1 < raw.size(); i += 2) {
            const QChar c(u16(raw, i));
            if (c.isNull())
                break;
            text.append(c);
        }
        return text;
    }
    // A character count (with the closing null) and the characters.
    QString hyperlinkString()
    {
        const quint32 count = read32();
        return count > 0x10000 ? (m_ok = false, QString()) : utf16(count);
    }

private:
    bool need(qint64 n)
    {
        if (m_ok && m_at + n <= m_b.size())
            return true;
        m_ok = false;
        return false;
    }
    const QByteArray &m_b;
    int m_at;
    bool m_ok = true;
};

inline bool readHyperlink(const QByteArray &data, XlHyperlink *link)
{
    ByteCursor in(data);
    link->range.firstRow = in.read16();
    link->range.lastRow = in.read16();
    link->range.firstCol = in.read16();
    link->range.lastCol = in.read16();
    in.bytes(16);
    in.read32(); // stream version
    const quint32 flags = in.read32();
    if (flags & 0x14)
        in.hyperlinkString(); // display name
    if (flags & 0x80)
        in.hyperlinkString(); // target frame
    QString target;
    if ((flags & 0x01) && (flags & 0x100)) {
        target = in.hyperlinkString();
    } else if (flags & 0x01) {
        const QByteArray clsid = in.bytes(16);
        if (clsid == urlMonikerClsid) {
            const quint32 bytes = in.read32();
            target = in.utf16(bytes / 2);
        } else if (clsid == fileMonikerClsid) {
            const int up = in.read16();
            const quint32 ansiLength = in.read32();
            const QByteArray ansi = in.bytes(ansiLength);
            in.bytes(24); // end server, version, reserved
            const quint32 unicodeSize = in.read32();
            if (unicodeSize > 0) {
                const quint32 unicodeBytes = in.read32();
                in.read16();
                target = in.utf16(unicodeBytes / 2);
            } else {
                target = QString::fromLocal8Bit(ansi.left(ansi.indexOf('\0')));
            }
            target = QStringLiteral("../").repeated(qMin(up, 64)) + target;
        } else {
            return false; // a moniker kind whose length is not known: the rest cannot be read
        }
    }
    if (flags & 0x08) {
        const QString location = in.hyperlinkString();
        if (!location.isEmpty())
            target += QLatin1Char('#') + location;
    }
    link->target = target;
    return in.ok() && !target.isEmpty() && link->range.firstRow <= link->range.lastRow &&
           link->range.firstCol <= link->range.lastCol;
}

inline QByteArray hyperlinkRecord(const XlHyperlink &link)
{
    QByteArray b;
    add16(b, quint16(link.range.firstRow));
    add16(b, quint16(link.range.lastRow));
    add16(b, quint16(link.range.firstCol));
    add16(b, quint16(link.range.lastCol));
    b.append(hlinkClsid);
    add32(b, 2);
    if (link.target.startsWith(QLatin1Char('#'))) {
        const QString location = link.target.mid(1);
        add32(b, 0x08);
        add32(b, quint32(location.size() + 1));
        addUtf16(b, location);
        add16(b, 0);
    } else {
        add32(b, 0x03);
        b.append(urlMonikerClsid);
        add32(b, quint32((link.target.size() + 1) * 2));
        addUtf16(b, link.target);
        add16(b, 0);
    }
    return b;
}

// --- Shared strings ---------------------------------------------------------------------

// Reads record data continued over CONTINUE records; character data that crosses into the
// next record starts there with an options byte that says its width again.
class ContinuedReader
{
public:
    explicit ContinuedReader(const std::vector<QByteArray> &parts) : m_parts(parts) {}
    bool ok() const { return m_ok; }
    // Stray bytes dropped at the ends of records inside characters.
    int strayBytes() const { return m_strayBytes; }
    // Whether any byte is left to read.
    bool hasMore()
    {
        while (m_part < int(m_parts.size()) && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        return m_part < int(m_parts.size());
    }
    // Up to n bytes: fewer (and ok() false) at the end of the data.
    QByteArray bytes(int n)
    {
        QByteArray out;
        while (m_ok && out.size() < n) {
            if (!nextIfDone())
                break;
            const int take = qMin(n - out.size(), m_parts[m_part].size() - m_at);
            out.append(m_parts[m_part].constData() + m_at, take);
            m_at += take;
        }
        return out;
    }
    QString chars(int count, bool high)
    {
        QString out;
        out.reserve(count);
        while (m_ok && count > 0) {
            if (m_at >= m_parts[m_part].size()) {
                if (!nextIfDone())
                    break;
                high = quint8(m_parts[m_part].at(m_at++)) & 1;
                continue;
            }
            const int width = high ? 2 : 1;
            const int n = qMin(count, (m_parts[m_part].size() - m_at) / width);
            if (n == 0) {
                // A stray byte at the end of a record where two-byte characters go on: it is
                // dropped and the characters go on in the next record, after its options
                // byte, as other readers read them.
                m_at = m_parts[m_part].size();
                ++m_strayBytes;
                continue;
            }
            const char *p = m_parts[m_part].constData() + m_at;
            for (int i = 0; i < n; ++i)
                out.append(high ? QChar(qFromLittleEndian<quint16>(p + 2 * i))
                                : QChar(quint8(p[i])));
            m_at += n * width;
            count -= n;
        }
        return out;
    }

private:
    // Moves to the next part with data when the current one is used up.
    bool nextIfDone()
    {
        while (m_part < int(m_parts.size()) && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (m_part >= int(m_parts.size()))
            m_ok = false;
        return m_ok;
    }
    const std::vector<QByteArray> &m_parts;
    int m_part = 0;
    int m_at = 0;
    int m_strayBytes = 0;
    bool m_ok = true;
};

class SharedStrings
{
public:
    struct Entry {
        QString text;
        quint8 flags = 0; // 0x04 phonetic data, 0x08 rich text runs
        quint16 runCount = 0;
        QByteArray runs;
        QByteArray phonetic;
    };

    // Reads the strings the table holds; with forWriting each text is also indexed, so that
    // add() finds it. A table that ends before the count it declares holds the strings given
    // (other readers read those); a string whose characters are cut off at the table's end is
    // kept as far as it goes and *cut is set. False for a table of more strings than a
    // workbook may hold, or when the check (when given) heard a stop.
    bool read(const std::vector<QByteArray> &parts, bool forWriting, bool *cut = nullptr,
              XlStopCheck *check = nullptr)
    {
        ContinuedReader in(parts);
        const QByteArray head = in.bytes(8);
        m_total = u32(head, 0);
        const quint32 unique = u32(head, 4);
        if (forWriting) {
            // Every string takes 3 bytes at least: a count beyond that is not believed.
            qint64 bytes = 0;
            for (const QByteArray &part : parts)
                bytes += part.size();
            reserveIndex(
                int(qMin<qint64>(unique, qMin<qint64>(bytes / 3, XlBook::maxSharedStrings))));
        }
        for (quint32 i = 0; i < unique && in.ok() && in.hasMore(); ++i) {
            if (m_entries.size() >= size_t(XlBook::maxSharedStrings))
                return false;
            if (i % 64 == 0 && !xlKeepGoing(check, 64 * 16, double(i) / unique))
                return false;
            const QByteArray h = in.bytes(3);
            if (h.size() < 3) {
                if (cut)
                    *cut = true;
                break;
            }
            Entry e;
            const int count = u16(h, 0);
            const quint8 options = u8(h, 2);
            e.flags = options & 0x0C;
            if (e.flags & 0x08)
                e.runCount = u16(in.bytes(2), 0);
            quint32 phoneticSize = 0;
            if (e.flags & 0x04)
                phoneticSize = u32(in.bytes(4), 0);
            e.text = in.chars(count, options & 1);
            if (!xlKeepGoing(check, 2 * qint64(e.text.size()), double(i) / unique))
                return false;
            if (e.text.size() < count && cut)
                *cut = true;
            // Formatting runs and phonetic text are kept for a rewrite only; what is missing
            // of them at the table's end is left off, and a string that had no room for them
            // is written again without them.
            e.runs = in.bytes(4 * e.runCount);
            e.phonetic = in.bytes(int(qMin<quint32>(phoneticSize, INT_MAX)));
            if (!in.ok()) {
                e.flags = 0;
                e.runCount = 0;
                e.runs.clear();
                e.phonetic.clear();
            }
            if (forWriting)
                addEntry(std::move(e));
            else
                m_entries.push_back(std::move(e));
        }
        m_strayBytes = in.strayBytes();
        return true;
    }
    // Stray bytes the table held inside continued strings, dropped as it was read.
    int strayBytes() const { return m_strayBytes; }

    int count() const { return int(m_entries.size()); }
    const QString &text(int index) const { return m_entries[size_t(index)].text; }

    // A text is held to the most characters the format's string length counts (the writers
    // cut theirs to what a cell shows before, and say so): no length is ever written wrapped.
    int add(const QString &given)
    {
        constexpr int mostCharacters = 0xFFFF;
        const QString text = withoutLoneSurrogates(
            given.size() <= mostCharacters ? given : given.left(mostCharacters));
        ++m_total;
        const int found = indexed(text, qHash(text));
        if (found >= 0)
            return found;
        Entry e;
        e.text = text;
        return addEntry(std::move(e));
    }

    // The SST record and its CONTINUE records, written where the stream is at streamPos;
    // *extSst gets the EXTSST record's data (where every bucket of strings starts). Empty when
    // the check (when given) heard a stop.
    QByteArray write(qint64 streamPos, QByteArray *extSst, XlStopCheck *check = nullptr) const
    {
        QByteArray out;
        QByteArray rec;
        bool first = true;
        qint64 recordStart = streamPos;
        auto flush = [&] {
            appendRecord(out, first ? recSst : recContinue, rec);
            first = false;
            rec.clear();
            recordStart = streamPos + out.size();
        };
        const int bucket = qMax(8, int((m_entries.size() + 127) / 128));
        extSst->clear();
        add16(*extSst, quint16(bucket));
        add32(rec, m_total);
        add32(rec, quint32(m_entries.size()));
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry &e = m_entries[i];
            if (!xlKeepGoing(check, 16 + 2 * qint64(e.text.size()),
                             double(i) / double(m_entries.size())))
                return QByteArray();
            const bool high = needsHighBytes(e.text);
            QByteArray head;
            add16(head, quint16(e.text.size()));
            add8(head, quint8((high ? 1 : 0) | e.flags));
            if (e.flags & 0x08)
                add16(head, e.runCount);
            if (e.flags & 0x04)
                add32(head, quint32(e.phonetic.size()));
            if (rec.size() + head.size() > maxRecordData)
                flush();
            if (i % size_t(bucket) == 0) {
                add32(*extSst, quint32(recordStart + 4 + rec.size()));
                add16(*extSst, quint16(4 + rec.size()));
                add16(*extSst, 0);
            }
            rec.append(head);
            const int width = high ? 2 : 1;
            int done = 0;
            while (done < e.text.size()) {
                int n = qMin(e.text.size() - done, (maxRecordData - rec.size()) / width);
                // A surrogate pair stays in one record: readers that decode each record's
                // characters on their own refuse a half pair (the format allows the split).
                if (n > 0 && done + n < e.text.size() &&
                    e.text.at(done + n - 1).isHighSurrogate() &&
                    e.text.at(done + n).isLowSurrogate())
                    --n;
                if (n == 0) {
                    flush();
                    add8(rec, high ? 1 : 0);
                    continue;
                }
                addChars(rec, e.text.mid(done, n), high);
                done += n;
            }
            for (int r = 0; r < e.runs.size(); r += 4) {
                if (rec.size() + 4 > maxRecordData)
                    flush();
                rec.append(e.runs.mid(r, 4));
            }
            for (int p = 0; p < e.phonetic.size();) {
                if (rec.size() >= maxRecordData)
                    flush();
                const int n = qMin(e.phonetic.size() - p, maxRecordData - rec.size());
                rec.append(e.phonetic.mid(p, n));
                p += n;
            }
        }
        if (first || !rec.isEmpty())
            flush();
        return out;
    }

private:
    int addEntry(Entry &&e)
    {
        const int index = int(m_entries.size());
        if (e.flags == 0) {
            const uint hash = qHash(e.text);
            if (indexed(e.text, hash) < 0)
                addToIndex(hash, index);
        }
        m_entries.push_back(std::move(e));
        return index;
    }

    // The index of the plain texts, for add(): slots of an entry number (-1 for a free slot)
    // and its text's hash, probed in order from the hash's slot, at most half of them taken.
    // One allocation, so that the index of millions of strings is dropped at once when the
    // table is.
    struct Slot {
        uint hash = 0;
        int entry = -1;
    };

    // The entry holding the text, or -1.
    int indexed(const QString &text, uint hash) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const Slot &slot = m_slots[s];
            if (slot.entry < 0)
                return -1;
            if (slot.hash == hash && m_entries[size_t(slot.entry)].text == text)
                return slot.entry;
        }
    }

    // Room in the index for `count` texts in all.
    void reserveIndex(int count)
    {
        size_t size = std::max<size_t>(16, m_slots.size());
        while (size < 2 * size_t(count))
            size *= 2;
        if (size == m_slots.size())
            return;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.entry < 0)
                continue;
            size_t s = slot.hash & mask;
            while (m_slots[s].entry >= 0)
                s = (s + 1) & mask;
            m_slots[s] = slot;
        }
    }

    void addToIndex(uint hash, int entry)
    {
        if (2 * (m_indexed + 1) > qint64(m_slots.size()))
            reserveIndex(std::max(8, 2 * m_indexed));
        const size_t mask = m_slots.size() - 1;
        size_t s = hash & mask;
        while (m_slots[s].entry >= 0)
            s = (s + 1) & mask;
        m_slots[s] = Slot{hash, entry};
        ++m_indexed;
    }

    quint32 m_total = 0;
    int m_strayBytes = 0;
    // A deque: a table of millions of strings grows without moving the ones it holds.
    std::deque<Entry> m_entries;
    std::vector<Slot> m_slots;
    int m_indexed = 0;
};

} // namespace xlbiff
