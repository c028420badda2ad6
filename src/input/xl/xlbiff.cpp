#include "input/xl/xlbiff.h"

#include "input/xl/xlbook.h"

#include <QHash>
#include <QMap>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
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

struct Record {
    quint16 type = 0;
    QByteArray data;
};

quint8 u8(const QByteArray &b, int at)
{
    return at >= 0 && at < b.size() ? quint8(b.at(at)) : 0;
}

quint16 u16(const QByteArray &b, int at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray &b, int at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

void add8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

void add16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}

void add32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

void addDouble(QByteArray &b, double v)
{
    quint64 bits;
    memcpy(&bits, &v, 8);
    char x[8];
    qToLittleEndian(bits, x);
    b.append(x, 8);
}

// The text with each lone surrogate (which other readers refuse in UTF-16) as U+FFFD.
QString withoutLoneSurrogates(const QString &text)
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

void addUtf16(QByteArray &b, const QString &text)
{
    for (const QChar c : text)
        add16(b, c.unicode());
}

bool needsHighBytes(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return true;
    }
    return false;
}

void addChars(QByteArray &b, const QString &text, bool high)
{
    if (high) {
        addUtf16(b, text);
    } else {
        for (const QChar c : text)
            b.append(char(c.unicode()));
    }
}

void appendRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    add16(out, type);
    add16(out, quint16(data.size()));
    out.append(data);
}

bool isCellTableRecord(quint16 type)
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
    case recString:
    case recArray:
    case recShrFmla:
    case recTable:
        return true;
    default:
        return false;
    }
}

// The records of the substream whose BOF is at `at`, up to and including its own EOF
// (substreams nested in it, such as embedded charts, are kept whole). With shared set the
// records' data point into the stream, which must then outlive them.
bool readSubstream(const QByteArray &stream, qint64 at, std::vector<Record> *records, qint64 *end,
                   bool shared = false)
{
    int depth = 0;
    while (at >= 0 && at + 4 <= stream.size()) {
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
QString readUnicodeString(const QByteArray &b, int at, bool shortCount)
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

QByteArray shortUnicodeString(const QString &text)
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

bool readHyperlink(const QByteArray &data, XlHyperlink *link)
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

QByteArray hyperlinkRecord(const XlHyperlink &link)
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
                m_ok = false;
                break;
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

    // Reads the table; with forWriting each text is also indexed, so that add() finds it.
    bool read(const std::vector<QByteArray> &parts, bool forWriting)
    {
        ContinuedReader in(parts);
        const QByteArray head = in.bytes(8);
        m_total = u32(head, 0);
        const quint32 unique = u32(head, 4);
        if (unique > quint32(XlBook::maxSharedStrings))
            return false;
        for (quint32 i = 0; i < unique && in.ok(); ++i) {
            const QByteArray h = in.bytes(3);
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
            e.runs = in.bytes(4 * e.runCount);
            if (phoneticSize > quint32(maxRecordData) * 64)
                return false;
            e.phonetic = in.bytes(int(phoneticSize));
            if (!in.ok())
                return false;
            if (forWriting)
                addEntry(std::move(e));
            else
                m_entries.push_back(std::move(e));
        }
        return in.ok();
    }

    int count() const { return int(m_entries.size()); }
    const QString &text(int index) const { return m_entries[size_t(index)].text; }

    int add(const QString &given)
    {
        const QString text = withoutLoneSurrogates(given);
        ++m_total;
        const auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return it.value();
        Entry e;
        e.text = text;
        return addEntry(std::move(e));
    }

    // The SST record and its CONTINUE records, written where the stream is at streamPos;
    // *extSst gets the EXTSST record's data (where every bucket of strings starts).
    QByteArray write(qint64 streamPos, QByteArray *extSst) const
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
        if (e.flags == 0 && !m_index.contains(e.text))
            m_index.insert(e.text, index);
        m_entries.push_back(std::move(e));
        return index;
    }

    quint32 m_total = 0;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};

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
                if (m_defaultXf < 0 && !(u16(r.data, 4) & 0x0004))
                    m_defaultXf = m_xfCount;
                ++m_xfCount;
                m_oldXfs.push_back(r.data);
            } else if (r.type == recFormat) {
                const int id = u16(r.data, 0);
                m_formatIds.insert(readUnicodeString(r.data, 2, false), id);
                m_nextFormat = qMax(m_nextFormat, id + 1);
            }
        }
        if (m_defaultXf < 0)
            m_defaultXf = 0;
        if (m_baseFont.isEmpty())
            m_baseFont = fontRecord(false, 0x7FFF);
    }

    int xfFor(XlBook &book, int modelFormat)
    {
        const XlFormat *format = book.format(modelFormat);
        if (!format)
            return m_defaultXf;
        int numFormat = format->numFormat;
        if (!format->numFormatCode.isEmpty()) {
            auto it = m_formatIds.find(format->numFormatCode);
            if (it == m_formatIds.end()) {
                QByteArray b;
                add16(b, quint16(m_nextFormat));
                const bool high = needsHighBytes(format->numFormatCode);
                add16(b, quint16(format->numFormatCode.size()));
                add8(b, high ? 1 : 0);
                addChars(b, format->numFormatCode, high);
                m_newFormats.push_back(Record{recFormat, b});
                it = m_formatIds.insert(format->numFormatCode, m_nextFormat++);
            }
            numFormat = it.value();
        } else if (numFormat < 0 || numFormat > 163) {
            numFormat = 0;
        }
        const int font = fontFor(book.font(format->font));
        if (numFormat == 0 && font == 0)
            return m_defaultXf;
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

    const std::vector<Record> &newFonts() const { return m_newFonts; }
    const std::vector<Record> &newFormats() const { return m_newFormats; }
    const std::vector<Record> &newXfs() const { return m_newXfs; }

private:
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
