// Writing the rows of a sheet part: each cell's XML made straight into the part's compressed
// stream, a row source's rows made in batches on the idle cores.

#include "data/parallelwork.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"

#include <QDateTime>

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

using namespace xlsx;

namespace
{

// The most bytes escapeInto writes for n characters ("_x001F_" for a control character).
constexpr qint64 escapedBound(qint64 n)
{
    return 7 * n;
}

bool isHex(char16_t u)
{
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Characters escaped because XML cannot hold them, counted on each thread: a writer compares
// the count before and after a cell to learn whether the cell had any.
thread_local qint64 t_xmlEscapes = 0;

// Characters of the ASCII range that the escaping looks at; the rest are copied as they are.
struct PlainAscii {
    bool plain[128];
    constexpr PlainAscii() : plain()
    {
        for (int u = 0x20; u < 128; ++u)
            plain[u] = u != '&' && u != '<' && u != '>' && u != '"' && u != '_';
    }
};
constexpr PlainAscii plainAscii;

// Writes the text as XML character data (attribute: an attribute value) in UTF-8 at p and
// returns the end. Characters XML cannot hold (control characters, U+FFFE, U+FFFF and lone
// surrogates) become "_xHHHH_" (and a "_" that would read as such an escape "_x005F_"), as
// spreadsheet programs write them, so that they read back as themselves; so does a carriage
// return in text ("_x000D_"), which XML readers would turn into a line feed.
// The characters come as UTF-16 units or as Latin-1 bytes.
template <typename Unit> char *escapeUnitsInto(char *p, const Unit *chars, int n, bool attribute)
{
    for (int i = 0; i < n; ++i) {
        const char16_t u = chars[i];
        if (u < 128 && plainAscii.plain[u]) {
            *p++ = char(u);
            continue;
        }
        static const char hex[] = "0123456789ABCDEF";
        auto putEscape = [&p](char16_t unit) {
            ++t_xmlEscapes;
            *p++ = '_';
            *p++ = 'x';
            for (int shift = 12; shift >= 0; shift -= 4)
                *p++ = hex[(unit >> shift) & 0xF];
            *p++ = '_';
        };
        if (u >= 0x80) {
            uint code = u;
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1])) {
                code = QChar::surrogateToUcs4(u, char16_t(chars[i + 1]));
                ++i;
            } else if (QChar::isSurrogate(u) || u >= 0xFFFE) {
                putEscape(u);
                continue;
            }
            if (code < 0x800) {
                *p++ = char(0xC0 | (code >> 6));
                *p++ = char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                *p++ = char(0xE0 | (code >> 12));
                *p++ = char(0x80 | ((code >> 6) & 0x3F));
                *p++ = char(0x80 | (code & 0x3F));
            } else {
                *p++ = char(0xF0 | (code >> 18));
                *p++ = char(0x80 | ((code >> 12) & 0x3F));
                *p++ = char(0x80 | ((code >> 6) & 0x3F));
                *p++ = char(0x80 | (code & 0x3F));
            }
            continue;
        }
        auto put = [&p](const char *text, int length) {
            std::memcpy(p, text, size_t(length));
            p += length;
        };
        switch (u) {
        case '&':
            put("&amp;", 5);
            break;
        case '<':
            put("&lt;", 4);
            break;
        case '>':
            put("&gt;", 4);
            break;
        case '"':
            if (attribute)
                put("&quot;", 6);
            else
                *p++ = '"';
            break;
        case '_':
            if (i + 6 < n && chars[i + 1] == 'x' && isHex(chars[i + 2]) && isHex(chars[i + 3]) &&
                isHex(chars[i + 4]) && isHex(chars[i + 5]) && chars[i + 6] == '_')
                put("_x005F_", 7);
            else
                *p++ = '_';
            break;
        default:
            if (u != '\t' && u != '\n' && u != '\r') {
                putEscape(u);
            } else if (attribute) {
                put(u == '\t' ? "&#9;" : u == '\n' ? "&#10;" : "&#13;", u == '\t' ? 4 : 5);
            } else if (u == '\r') {
                // Readers turn a carriage return in XML text into a line feed: spreadsheet
                // programs write it as an escape, which reads back as itself. It is no
                // character the format cannot hold, so it is not counted as one.
                put("_x000D_", 7);
            } else {
                *p++ = char(u);
            }
        }
    }
    return p;
}

char *escapeInto(char *p, const QChar *chars, int n, bool attribute)
{
    return escapeUnitsInto(p, reinterpret_cast<const char16_t *>(chars), n, attribute);
}

char *escapeInto(char *p, const CompactText &text, bool attribute)
{
    if (text.wide)
        return escapeUnitsInto(p, text.utf16(), text.size, attribute);
    return escapeUnitsInto(p, text.latin1(), text.size, attribute);
}

void appendEscaped(QByteArray &out, const QString &text, bool attribute)
{
    const int size = out.size();
    out.resize(int(size + escapedBound(text.size())));
    char *end = escapeInto(out.data() + size, text.constData(), text.size(), attribute);
    out.resize(int(end - out.constData()));
}

QByteArray columnLetters(int col)
{
    QByteArray letters;
    int c = col + 1;
    while (c > 0) {
        letters.prepend(char('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return letters;
}

inline char *put(char *p, const char *bytes, int length)
{
    std::memcpy(p, bytes, size_t(length));
    return p + length;
}

inline char *put(char *p, const QByteArray &bytes)
{
    return put(p, bytes.constData(), bytes.size());
}

inline char *putInt(char *p, qint64 value)
{
    return std::to_chars(p, p + 24, value).ptr;
}

// The most bytes cellTailInto writes for a cell whose text has the given length.
inline qint64 cellTailBound(const CellTags &t, qint64 textLength)
{
    return t.tailBound + escapedBound(textLength);
}

// Writes what follows a cell's reference: its format, type and value, and the end of the
// element. text is the cell's string (strings and formulas) or the number's own text (when
// numberIsText); shared: the string is the shared string cell.string.
char *cellTailInto(char *p, const CellTags &t, const XlCell &cell, const CompactText &text,
                   bool numberIsText, bool shared)
{
    if (cell.format >= 0) {
        p = put(p, " s=\"", 4);
        p = putInt(p, cell.format);
        *p++ = '"';
    }
    switch (cell.type) {
    case XlCellNumber:
    case XlCellStrictDate:
        p = put(p, t.valueOpen);
        if (numberIsText) {
            for (int i = 0; i < text.size; ++i)
                *p++ = char(text.wide ? text.utf16()[i] : text.latin1()[i]);
        } else if (!std::isfinite(cell.number)) {
            *p++ = '0';
        } else {
            p = std::to_chars(p, p + 64, cell.number).ptr;
        }
        return put(p, t.valueClose);
    case XlCellBoolean:
        p = put(p, " t=\"b\"", 6);
        p = put(p, t.valueOpen);
        *p++ = cell.number != 0 ? '1' : '0';
        return put(p, t.valueClose);
    case XlCellError:
        p = put(p, " t=\"e\"", 6);
        p = put(p, t.valueOpen);
        p = put(p, "#N/A", 4);
        return put(p, t.valueClose);
    case XlCellString:
        if (cell.formula) {
            const QString whole = text.toString();
            QStringView formula = QStringView(whole).trimmed();
            if (formula.startsWith(QLatin1Char('=')))
                formula = formula.mid(1);
            p = put(p, t.formulaOpen);
            p = escapeInto(p, formula.data(), int(formula.size()), false);
            return put(p, t.formulaClose);
        }
        if (shared) {
            p = put(p, " t=\"s\"", 6);
            p = put(p, t.valueOpen);
            p = putInt(p, cell.string);
            return put(p, t.valueClose);
        }
        p = put(p, t.inlineOpen);
        p = escapeInto(p, text, false);
        return put(p, t.inlineClose);
    default:
        return put(p, "/>", 2);
    }
}

// Column letters, made once a column.
class ColumnLetters
{
public:
    const QByteArray &of(int column)
    {
        if (int(m_letters.size()) <= column)
            m_letters.resize(size_t(column) + 1);
        QByteArray &name = m_letters[size_t(column)];
        if (name.isEmpty())
            name = columnLetters(column);
        return name;
    }

private:
    std::vector<QByteArray> m_letters;
};

// The encoded tails of one column's cells by the address and length of their text: the
// pooled texts of a column share their characters, so each distinct text is encoded (and
// its number or date read) once. A column whose texts hardly repeat stops caching. The cache
// of a column whose cells cost little to encode stays small enough for the processor's
// caches: a lookup in a large table costs more than encoding a short text again.
class TailCache
{
public:
    void setLimits(size_t maxEntries, size_t maxBytes)
    {
        m_maxEntries = maxEntries;
        m_maxBytes = maxBytes;
    }
    bool enabled() const { return m_enabled; }
    const char *find(const void *key, int size, int *length, int *notes)
    {
        ++m_lookups;
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (!slot.key)
                return nullptr;
            if (slot.key == key && slot.size == size) {
                ++m_hits;
                *length = int(slot.length);
                *notes = slot.notes;
                return m_bytes.data() + slot.offset;
            }
        }
    }
    void insert(const void *key, int size, const char *tail, int length, int notes)
    {
        // Every 64 K lookups: a column that found fewer than a tenth of its cells gives up.
        if (m_lookups >= 65536) {
            if (m_hits * 10 < m_lookups) {
                m_enabled = false;
                std::vector<Slot>().swap(m_slots);
                std::vector<char>().swap(m_bytes);
                return;
            }
            m_lookups = m_hits = 0;
        }
        if (m_count >= m_maxEntries || m_bytes.size() + size_t(length) > m_maxBytes)
            return;
        if ((m_count + 1) * 2 > m_slots.size())
            rehash();
        size_t i = slotOf(key);
        while (m_slots[i].key)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{key, size, quint32(m_bytes.size()), quint32(length), notes};
        m_bytes.insert(m_bytes.end(), tail, tail + length);
        ++m_count;
    }

private:
    struct Slot {
        const void *key = nullptr;
        int size = 0;
        quint32 offset = 0;
        quint32 length = 0;
        int notes = 0; // the XlCellNote bits of the cell
    };
    size_t slotOf(const void *key) const
    {
        return size_t((quint64(quintptr(key)) * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
    }
    void rehash()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const size_t capacity = old.empty() ? 256 : old.size() * 2;
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
        int bits = 0;
        while ((size_t(1) << bits) < capacity)
            ++bits;
        m_shift = 64 - bits;
        for (const Slot &slot : old) {
            if (!slot.key)
                continue;
            size_t i = slotOf(slot.key);
            while (m_slots[i].key)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<char> m_bytes;
    size_t m_count = 0;
    size_t m_mask = 0;
    int m_shift = 64;
    qint64 m_lookups = 0;
    qint64 m_hits = 0;
    size_t m_maxEntries = 0;
    size_t m_maxBytes = 0;
    bool m_enabled = true;
};

// Whether a held row is written: it has cells or attributes of its own.
bool rowWritten(const XlRow &row)
{
    return !row.cells.empty() || row.hidden || row.height >= 0 || row.format >= 0;
}

// Writes a row's start tag, with the attributes of the held row (when given).
char *rowOpenInto(char *p, const CellTags &t, const char *digits, int digitCount, const XlRow *held)
{
    p = put(p, t.rowOpen);
    p = put(p, digits, digitCount);
    *p++ = '"';
    if (held && held->hidden)
        p = put(p, " hidden=\"1\"", 11);
    if (held && held->height >= 0) {
        p = put(p, " ht=\"", 5);
        p = put(p, xlNumberText(held->height));
        p = put(p, "\" customHeight=\"1\"", 18);
    }
    if (held && held->format >= 0) {
        p = put(p, " s=\"", 4);
        p = putInt(p, held->format);
        p = put(p, "\" customFormat=\"1\"", 18);
    }
    *p++ = '>';
    return p;
}
constexpr qint64 rowOpenExtra = 128; // the row number and attributes beside the tag

// Writes one held cell of the row whose number is given, into the part's stream or a
// recording of it.
template <class Out>
void writeHeldCell(Out &out, const XlBook &book, const XlCell &cell, const QByteArray &letters,
                   const char *digits, int digitCount, int sharedStrings, const CellTags &t)
{
    static const QString noText;
    // A date before the book's first day has no serial a sheet holds: it is written as the
    // ISO text it was read from.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    const bool early = cell.type == XlCellStrictDate &&
                       book.earlyDateUnpack(cell.number, &y, &mo, &d, &h, &mi, &s, &ms);
    XlCell written = cell;
    QString earlyText;
    if (early) {
        earlyText = QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toString(Qt::ISODateWithMs);
        written.type = XlCellString;
        written.formula = false;
    }
    const bool string = written.type == XlCellString;
    const bool shared = string && !early && !cell.formula && cell.string < sharedStrings;
    const QString &held = early               ? earlyText
                          : string && !shared ? book.string(int(cell.string))
                                              : noText;
    const CompactText text{held.constData(), int(held.size()), true};
    char *p = out.reserve(t.referenceBound + letters.size() + cellTailBound(t, text.size));
    p = put(p, t.cellOpen);
    p = put(p, letters);
    p = put(p, digits, digitCount);
    *p++ = '"';
    out.commit(cellTailInto(p, t, written, text, false, shared));
}

// Writes rows of a sheet's row source, one at a time: each column's "<c r="A" is made once
// and each column's encoded cells are kept in its own cache. One thread uses a writer.
class SourceRowWriter
{
public:
    SourceRowWriter(const XlBook &book, const XlSheet &sheet, int sharedStrings, const CellTags &t)
        : m_book(&book), m_source(sheet.rowSource()), m_tags(&t), m_sharedStrings(sharedStrings),
          m_firstRow(sheet.rowSourceFirstRow()), m_columns(qMax(m_source->columnCount(), 0)),
          m_starts(size_t(m_columns)), m_caches(size_t(m_columns)),
          m_rowOpenBound(t.rowOpen.size() + rowOpenExtra)
    {
        for (int c = 0; c < m_columns; ++c) {
            const QByteArray start = t.cellOpen + m_letters.of(c);
            if (start.size() > int(sizeof m_starts[0].bytes)) {
                m_shortStarts = false;
                break;
            }
            std::memset(m_starts[size_t(c)].bytes, 0, sizeof m_starts[0].bytes);
            std::memcpy(m_starts[size_t(c)].bytes, start.constData(), size_t(start.size()));
            m_starts[size_t(c)].length = start.size();
        }
        for (int c = 0; c < m_columns; ++c) {
            if (m_source->costlyColumn(c))
                m_caches[size_t(c)].setLimits(65536, 4 << 20);
            else
                m_caches[size_t(c)].setLimits(4096, 256 << 10);
        }
    }

    // Writes the source's row r into the part's stream or a recording of it. A row the sheet
    // holds at the same place (extra, when given) lends the row its attributes, and its
    // cells where the source has none.
    template <class Out> void write(Out &out, int r, const XlRow *extra)
    {
        const CellTags &t = *m_tags;
        const XlRowSource &source = *m_source;
        // The row number in 16 bytes, copied whole for each cell (at most 7 digits count).
        char digits[16] = {};
        const int digitCount =
            int(std::to_chars(digits, digits + sizeof digits, m_firstRow + r + 1).ptr - digits);
        bool open = false;
        if (extra && rowWritten(*extra)) {
            char *p = out.reserve(m_rowOpenBound);
            out.commit(rowOpenInto(p, t, digits, digitCount, extra));
            open = true;
        }
        auto heldCell = extra ? extra->cells.begin() : std::vector<XlCell>::const_iterator();
        const auto heldCellsEnd = extra ? extra->cells.end() : heldCell;
        for (int c = 0; c < m_columns; ++c) {
            const CompactText text = source.textView(r, c);
            if (extra) {
                // Held cells before this column, and at it when the source has no text.
                while (heldCell != heldCellsEnd &&
                       (heldCell->column < c || (heldCell->column == c && text.isEmpty()))) {
                    writeHeldCell(out, *m_book, *heldCell, m_letters.of(heldCell->column), digits,
                                  digitCount, m_sharedStrings, t);
                    ++heldCell;
                }
                if (heldCell != heldCellsEnd && heldCell->column == c)
                    ++heldCell;
            }
            if (text.isEmpty())
                continue;
            TailCache &cache = m_caches[size_t(c)];
            int length = 0;
            int notes = 0;
            const char *cached =
                cache.enabled() ? cache.find(text.data, text.size, &length, &notes) : nullptr;
            char *p = out.reserve(m_rowOpenBound + referenceBound + t.referenceBound +
                                  (cached ? length : cellTailBound(t, text.size)));
            if (!open) {
                p = rowOpenInto(p, t, digits, digitCount, nullptr);
                open = true;
            }
            if (m_shortStarts) {
                const ColumnStart &start = m_starts[size_t(c)];
                std::memcpy(p, start.bytes, sizeof start.bytes);
                p += start.length;
            } else {
                p = put(p, t.cellOpen);
                p = put(p, m_letters.of(c));
            }
            std::memcpy(p, digits, sizeof digits);
            p += digitCount;
            *p++ = '"';
            if (cached) {
                p = put(p, cached, length);
            } else {
                bool numberIsText = false;
                const XlCell cell = source.cell(r, c, &numberIsText, &notes);
                char *start = p;
                const qint64 escapesBefore = t_xmlEscapes;
                p = cellTailInto(p, t, cell, text, numberIsText, false);
                if (t_xmlEscapes != escapesBefore)
                    notes |= XlNoteEscaped;
                if (text.size > xlMaxCellCharacters && cell.type == XlCellString)
                    notes |= XlNoteLong;
                if (cache.enabled())
                    cache.insert(text.data, text.size, start, int(p - start), notes);
            }
            out.commit(p);
            if (notes)
                source.noteCell(r, c, notes);
        }
        for (; heldCell != heldCellsEnd; ++heldCell)
            writeHeldCell(out, *m_book, *heldCell, m_letters.of(heldCell->column), digits,
                          digitCount, m_sharedStrings, t);
        if (open) {
            char *p = out.reserve(t.rowClose.size());
            out.commit(put(p, t.rowClose));
        }
    }

private:
    // A column's "<c r="A" in 32 bytes, so that it is copied in one move (reservations leave
    // room past what is written).
    struct ColumnStart {
        char bytes[32];
        int length;
    };
    static constexpr qint64 referenceBound = 32 + 16 + 1;

    const XlBook *m_book;
    const XlRowSource *m_source;
    const CellTags *m_tags;
    int m_sharedStrings;
    int m_firstRow;
    int m_columns;
    ColumnLetters m_letters;
    std::vector<ColumnStart> m_starts;
    bool m_shortStarts = true;
    std::vector<TailCache> m_caches;
    qint64 m_rowOpenBound;
};

using HeldRow = std::vector<XlRow>::const_iterator;

// The held row that lends row r its attributes and cells, if any: the next held row when it
// is placed at r (held rows are taken in order).
const XlRow *takeHeldRow(HeldRow &held, HeldRow heldEnd, int sheetRow)
{
    if (held != heldEnd && held->index == sheetRow)
        return &*held++;
    return nullptr;
}

// The rows of a source made in batches of consecutive rows, each into a recording of its own,
// on helper threads and on the calling thread, and replayed into the part's stream in order
// by the calling thread: the part's bytes, and its blocks, are those of rows written one
// after another. A bounded number of batches are made ahead of the one replayed.
class SourceBatches
{
public:
    SourceBatches(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, HeldRow held,
                  int sharedStrings, const CellTags &t, int batchRows)
        : m_out(out), m_book(book), m_sheet(sheet), m_sharedStrings(sharedStrings), m_tags(t),
          m_source(*sheet.rowSource()), m_firstRow(sheet.rowSourceFirstRow()),
          m_rows(m_source.rowCount()), m_batchRows(batchRows),
          m_batches((m_rows + batchRows - 1) / batchRows), m_writer(book, sheet, sharedStrings, t)
    {
        // Where each batch starts among the held rows: a held row is taken at the row it is
        // placed at, when that row comes after the row the one before was taken at.
        const HeldRow heldEnd = sheet.rows().cend();
        m_heldAt.reserve(size_t(m_batches) + 1);
        qint64 taken = -1;
        for (int b = 0; b < m_batches; ++b) {
            m_heldAt.push_back(held);
            const qint64 end = qint64(m_firstRow) + qMin(m_rows, (b + 1) * batchRows);
            while (held != heldEnd && held->index > m_firstRow + taken && held->index < end) {
                taken = held->index - m_firstRow;
                ++held;
            }
        }
        m_heldAt.push_back(held);
        m_heldEnd = heldEnd;

        // The compressor's workers take most of the cores: a few helpers make the rows.
        const int helpers = std::min(
            3, idleHelperThreads(m_batches, qint64(batchRows) * qMax(m_source.columnCount(), 1)));
        const int slotCount = 2 * (helpers + 1);
        for (int i = 0; i < slotCount; ++i)
            m_slots.push_back(std::make_unique<Slot>());
        try {
            for (int i = 0; i < helpers; ++i) {
                if (!m_helpers.start([this]() { help(); }))
                    break;
            }
        } catch (...) {
            // No thread to be had: the batches are made by those that started.
        }
    }
    ~SourceBatches() { stopHelpers(); }
    SourceBatches(const SourceBatches &) = delete;
    SourceBatches &operator=(const SourceBatches &) = delete;

    // Writes every batch into the stream; false when the progress says stop. A failure on a
    // helper (out of memory) is thrown here.
    bool run(SaveProgress &progress)
    {
        for (int b = 0; b < m_batches; ++b) {
            const int rows = qMin(m_rows, (b + 1) * m_batchRows) - b * m_batchRows;
            if (!progress.rows(rows))
                return false;
            Slot &slot = *m_slots[size_t(b) % m_slots.size()];
            // A batch no helper has taken yet is made here.
            int expected = b;
            if (m_next.compare_exchange_strong(expected, b + 1))
                make(m_writer, slot, b);
            std::exception_ptr error;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return slot.made == b; });
                error = slot.error;
            }
            if (error)
                std::rethrow_exception(error);
            m_out.replay(slot.recording);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_replayed = b + 1;
            }
            m_changed.notify_all();
        }
        return true;
    }
    // The held row after the source's rows are written.
    HeldRow heldAfter() const { return m_heldAt.back(); }

private:
    struct Slot {
        XlDeflateRecording recording;
        int made = -1; // the batch in the recording
        std::exception_ptr error;
    };

    // Makes batch b into the slot's recording (the slot is free) with the thread's writer.
    void make(SourceRowWriter &writer, Slot &slot, int b)
    {
        std::exception_ptr error;
        try {
            slot.recording.clear();
            HeldRow held = m_heldAt[size_t(b)];
            const int from = b * m_batchRows;
            const int to = qMin(m_rows, from + m_batchRows);
            // The texts of a row lie scattered in memory: they are asked for a few rows ahead.
            constexpr int ahead = 4;
            for (int r = from; r < to; ++r) {
                if (r + ahead < m_rows)
                    m_source.prefetchRow(r + ahead);
                writer.write(slot.recording, r, takeHeldRow(held, m_heldEnd, m_firstRow + r));
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot.error = error;
            slot.made = b;
        }
        m_changed.notify_all();
    }
    void help()
    {
        std::unique_ptr<SourceRowWriter> writer;
        try {
            writer = std::make_unique<SourceRowWriter>(m_book, m_sheet, m_sharedStrings, m_tags);
        } catch (const std::bad_alloc &) {
            return; // the batches are made by the others
        }
        for (;;) {
            const int b = m_next++;
            if (b >= m_batches)
                return;
            const size_t slotCount = m_slots.size();
            {
                // The slot is free once the batch made in it before has been replayed.
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return m_stop || m_replayed + int(slotCount) > b; });
                if (m_stop)
                    return;
            }
            make(*writer, *m_slots[size_t(b) % slotCount], b);
        }
    }
    void stopHelpers() { stopThreads(m_mutex, m_changed, m_stop, m_helpers); }

    XlDeflateStream &m_out;
    const XlBook &m_book;
    const XlSheet &m_sheet;
    const int m_sharedStrings;
    const CellTags &m_tags;
    const XlRowSource &m_source;
    const int m_firstRow;
    const int m_rows;
    const int m_batchRows;
    const int m_batches;
    std::vector<HeldRow> m_heldAt; // by batch, and after the last
    HeldRow m_heldEnd;
    SourceRowWriter m_writer; // the calling thread's
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::atomic<int> m_next{0}; // the next batch to be taken
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_replayed = 0; // the batches replayed
    bool m_stop = false;
    ConcurrentTasks m_helpers;
};

// Rows of a source batched for helper threads: about 4 MB of a part each, at most 4096 rows.
int sourceBatchRows(const XlRowSource &source)
{
    const int rows = source.rowCount();
    const int columns = source.columnCount();
    if (rows <= 0 || columns <= 0)
        return 4096;
    // The characters of a few rows spread over the source, for the size of a row's XML.
    qint64 characters = 0;
    const int samples = qMin(rows, 64);
    for (int i = 0; i < samples; ++i) {
        const int r = int(qint64(rows - 1) * i / qMax(samples - 1, 1));
        for (int c = 0; c < columns; ++c)
            characters += source.textView(r, c).size;
    }
    const qint64 rowBytes = characters / samples + 80 * qint64(columns) + 16;
    return int(qBound<qint64>(64, (qint64(4) << 20) / rowBytes, 4096));
}

// The rows of the sheet's row source, written into the part's stream as they are read from
// the source. A row the sheet holds at the same place (empty after a clear, or formatted
// below the old last row) lends the row its attributes, and its cells where the source has
// none. A source of more than one batch whose cells may be read on several threads is made
// in batches on the idle cores. False when the progress says stop.
bool writeSourceRows(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, HeldRow &held,
                     int sharedStrings, const CellTags &t, SaveProgress &progress)
{
    const XlRowSource &source = *sheet.rowSource();
    const int rows = source.rowCount();
    if (source.concurrentReads()) {
        const int batchRows = sourceBatchRows(source);
        if (rows > batchRows) {
            SourceBatches batches(out, book, sheet, held, sharedStrings, t, batchRows);
            if (!batches.run(progress))
                return false;
            held = batches.heldAfter();
            return true;
        }
    }
    const int firstRow = sheet.rowSourceFirstRow();
    const HeldRow heldEnd = sheet.rows().cend();
    SourceRowWriter writer(book, sheet, sharedStrings, t);
    constexpr int ahead = 4;
    for (int r = 0; r < rows; ++r) {
        if (!progress.row())
            return false;
        if (r + ahead < rows)
            source.prefetchRow(r + ahead);
        writer.write(out, r, takeHeldRow(held, heldEnd, firstRow + r));
    }
    return true;
}

// Where the rows of a sheet part go and what they are written with.
struct RowsOut {
    XlDeflateStream &out;
    const XlBook &book;
    int sharedStrings;
    const CellTags &t;
    SaveProgress &progress;
};

// Writes the held rows from `from` up to (not including) the row index `end`, leaving out
// those above fromRow; false when the progress says stop.
bool writeHeldRows(const RowsOut &to, std::vector<XlRow>::const_iterator &from,
                   std::vector<XlRow>::const_iterator last, int end, int fromRow)
{
    XlDeflateStream &out = to.out;
    const CellTags &t = to.t;
    SaveProgress &progress = to.progress;
    ColumnLetters letters;
    for (; from != last && from->index < end; ++from) {
        const XlRow &row = *from;
        if (!progress.row())
            return false;
        if (row.index < fromRow || !rowWritten(row))
            continue;
        char digits[16];
        const int digitCount =
            int(std::to_chars(digits, digits + sizeof digits, row.index + 1).ptr - digits);
        char *p = out.reserve(t.rowOpen.size() + rowOpenExtra);
        out.commit(rowOpenInto(p, t, digits, digitCount, &row));
        for (const XlCell &cell : row.cells)
            writeHeldCell(out, to.book, cell, letters.of(cell.column), digits, digitCount,
                          to.sharedStrings, t);
        p = out.reserve(t.rowClose.size());
        out.commit(put(p, t.rowClose));
    }
    return true;
}

} // namespace

int xlsxEscapedCharacters(const QString &text)
{
    QByteArray out;
    const qint64 before = t_xmlEscapes;
    appendEscaped(out, text, false);
    return int(t_xmlEscapes - before);
}

namespace xlsx
{

QString escaped(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text, true);
    return QString::fromUtf8(out);
}

bool writeRowsXml(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, int fromRow,
                  int sharedStrings, const CellTags &t, SaveProgress &progress)
{
    const RowsOut to{out, book, sharedStrings, t, progress};
    auto held = sheet.rows().cbegin();
    const auto heldEnd = sheet.rows().cend();
    if (!sheet.rowSource())
        return writeHeldRows(to, held, heldEnd, INT_MAX, fromRow);
    return writeHeldRows(to, held, heldEnd, sheet.rowSourceFirstRow(), fromRow) &&
           writeSourceRows(out, book, sheet, held, sharedStrings, t, progress) &&
           writeHeldRows(to, held, heldEnd, INT_MAX, fromRow);
}

qint64 rowsToWrite(const XlSheet &sheet)
{
    return qint64(sheet.rows().size()) + (sheet.rowSource() ? sheet.rowSource()->rowCount() : 0);
}

} // namespace xlsx
