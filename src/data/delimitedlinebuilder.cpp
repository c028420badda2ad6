#include "data/delimitedlinebuilder.h"

#include "data/delimitedtext.h"
#include "data/enumerationsio.h"
#include "data/sanitizerbuild.h"

#include <algorithm>
#include <limits>
#include <vector>

// Plain bytes are tested and copied 16 at a time with SSE2 (every x86-64 processor has it).
// A block may be loaded past a text's end, within the page of its first byte: no load can
// fault, but an address sanitizer would take it for an overflow, so such builds go byte by
// byte.
#if defined(__SSE2__) && !QUARROW_ADDRESS_SANITIZER
#define QUARROW_PLAIN_BLOCKS 1
#endif
#if defined(QUARROW_PLAIN_BLOCKS)
#include <emmintrin.h>
#endif

namespace
{

constexpr int PlainBlockBytes = 16;

constexpr char16_t QuoteCode = u'"';
constexpr char16_t RecordSeparatorCode = 0x1E;
// Worst case of UTF-8 bytes per UTF-16 unit (a doubled quote takes 2).
constexpr int MaxBytesPerUnit = 3;

bool isHighSurrogate(char16_t c)
{
    return (c & 0xFC00) == 0xD800;
}

bool isLowSurrogate(char16_t c)
{
    return (c & 0xFC00) == 0xDC00;
}

// Writes the UTF-8 bytes of the non-ASCII unit text[i] (and of its low surrogate, when it
// opens a pair, advancing i past it); a lone surrogate becomes U+FFFD, counted in *unwritable.
char *putNonAscii(char *p, const char16_t *text, int size, int &i, int *unwritable)
{
    const char16_t c = text[i];
    if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(text[i + 1])) {
        const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
        *p++ = char(0xF0 | (u >> 18));
        *p++ = char(0x80 | ((u >> 12) & 0x3F));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        *p++ = char(0xEF);
        *p++ = char(0xBF);
        *p++ = char(0xBD);
        if (unwritable)
            ++*unwritable;
    } else {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

// The UTF-8 bytes of the Latin-1 character text[i] (0x80 and above).
char *putNonAscii(char *p, const uchar *text, int, int &i, int *)
{
    const uchar c = text[i];
    *p++ = char(0xC0 | (c >> 6));
    *p++ = char(0x80 | (c & 0x3F));
    return p;
}

int cellSize(const QString &cell)
{
    return cell.size();
}

int cellSize(const CompactText &cell)
{
    return cell.size;
}

// The UTF-8 bytes a cell's characters take quoted (its quotes doubled, a lone surrogate as
// U+FFFD): the room it needs, judged by what it holds.
template <typename Char> qint64 quotedUtf8Bytes(const Char *text, int size)
{
    qint64 bytes = 2;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            bytes += c == QuoteCode ? 2 : 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(text[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

qint64 quotedUtf8Bytes(const QString &cell)
{
    return quotedUtf8Bytes(reinterpret_cast<const char16_t *>(cell.constData()), cell.size());
}

qint64 quotedUtf8Bytes(const CompactText &cell)
{
    return cell.wide ? quotedUtf8Bytes(cell.utf16(), cell.size)
                     : quotedUtf8Bytes(cell.latin1(), cell.size);
}

// Whether a UTF-16 text holds NUL or a lone surrogate, which a text file cannot hold.
bool hasUnwritable(const QChar *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0)
            return true;
        if (isHighSurrogate(c)) {
            if (i + 1 == size || !isLowSurrogate(text[i + 1].unicode()))
                return true;
            ++i;
        } else if (isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

// The text without NUL and with U+FFFD for each lone surrogate; adds what changed to
// *unwritable (may be null).
QString writableText(const QChar *text, int size, int *unwritable)
{
    QString out;
    out.reserve(size);
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0) {
            if (unwritable)
                ++*unwritable;
        } else if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            out += QChar(0xFFFD);
            if (unwritable)
                ++*unwritable;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

DelimitedLineBuilder::DelimitedLineBuilder(QChar delimiter, int quoting, bool recordSeparatorBreaks,
                                           bool quoteLoneEmptyCell)
    : m_delimiter(delimiter.unicode()), m_replacement(delimiterReplacement(delimiter).unicode()),
      m_never(quoting == OutputQuotingNever), m_always(quoting == OutputQuotingAlways),
      m_quoteLoneEmptyCell(quoteLoneEmptyCell && quoting != OutputQuotingNever),
      m_delimiterUtf8(QString(delimiter).toUtf8())
{
    std::fill(std::begin(m_ascii), std::end(m_ascii), false);
    // NUL is left out of a cell: such a cell takes the slower way.
    m_ascii[0] = true;
    m_ascii[u'\r'] = true;
    m_ascii[u'\n'] = true;
    if (recordSeparatorBreaks)
        m_ascii[RecordSeparatorCode] = true;
    if (!m_never)
        m_ascii[QuoteCode] = true;
    if (m_delimiter < 128)
        m_ascii[m_delimiter] = true;
    int specials = 0;
    for (int c = 0; c < 128; ++c) {
        if (m_ascii[c])
            m_specialBytes[specials++] = char(c);
    }
    std::fill(m_specialBytes + specials, std::end(m_specialBytes), m_specialBytes[0]);
}

template <typename Char>
int DelimitedLineBuilder::copyPlainStart(char *q, const Char *text, int size) const
{
    int i = 0;
#if defined(QUARROW_PLAIN_BLOCKS)
    if constexpr (sizeof(Char) == 1)
        i = copyPlainBlocks(q, text, size);
#endif
    while (i < size && text[i] < 128 && !m_ascii[text[i]]) {
        q[i] = char(text[i]);
        ++i;
    }
    return i;
}

#if defined(QUARROW_PLAIN_BLOCKS)
int DelimitedLineBuilder::copyPlainBlocks(char *q, const uchar *text, int size) const
{
    int i = 0;
    const __m128i special0 = _mm_set1_epi8(m_specialBytes[0]);
    const __m128i special1 = _mm_set1_epi8(m_specialBytes[1]);
    const __m128i special2 = _mm_set1_epi8(m_specialBytes[2]);
    const __m128i special3 = _mm_set1_epi8(m_specialBytes[3]);
    const __m128i special4 = _mm_set1_epi8(m_specialBytes[4]);
    const __m128i special5 = _mm_set1_epi8(m_specialBytes[5]);
    constexpr quintptr PageBytes = 4096;
    while (i < size) {
        const uchar *at = text + i;
        const int left = size - i;
        if (left < PlainBlockBytes &&
            (reinterpret_cast<quintptr>(at) & (PageBytes - 1)) > PageBytes - PlainBlockBytes)
            break;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, special0), _mm_cmpeq_epi8(bytes, special1));
        hits = _mm_or_si128(
            hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, special2), _mm_cmpeq_epi8(bytes, special3)));
        hits = _mm_or_si128(
            hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, special4), _mm_cmpeq_epi8(bytes, special5)));
        // A byte's top bit: a special one, or one above ASCII.
        unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(hits, bytes)));
        if (left < PlainBlockBytes)
            stops &= (1u << left) - 1;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(q + i), bytes);
        if (stops != 0)
            return i + __builtin_ctz(stops);
        i += std::min(PlainBlockBytes, left);
    }
    return i;
}
#endif

bool DelimitedLineBuilder::isLoneEmptyCell(int count, bool firstIsEmpty) const
{
    return m_quoteLoneEmptyCell && count == 1 && firstIsEmpty;
}

template <typename CellAt>
void DelimitedLineBuilder::appendLine(QString &out, int count, const CellAt &cellAt, int *changed,
                                      int *unwritable) const
{
    if (count > 0 && isLoneEmptyCell(count, cellAt(0).isEmpty())) {
        out.append(QLatin1String("\"\""));
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out.append(QChar(m_delimiter));
        appendCell(out, cellAt(i), changed, unwritable);
    }
}

void DelimitedLineBuilder::append(QString &out, const QStringList &cells, int *changed,
                                  int *unwritable) const
{
    appendLine(
        out, int(cells.size()), [&cells](int i) -> const QString & { return cells.at(i); }, changed,
        unwritable);
}

void DelimitedLineBuilder::append(QString &out, const QString *const *columns, int count, int row,
                                  int *changed, int *unwritable) const
{
    appendLine(
        out, count, [columns, row](int i) -> const QString & { return columns[i][row]; }, changed,
        unwritable);
}

void DelimitedLineBuilder::setLimits(qint64 lineBytes, qint64 cellBytes)
{
    m_maxLineBytes = lineBytes > 0 ? lineBytes : MaxLineBytes;
    m_maxCellBytes = cellBytes > 0 ? cellBytes : MaxCellBytes;
}

bool DelimitedLineBuilder::appendCell(QString &out, const QString &cell, bool first, int *changed,
                                      int *unwritable) const
{
    // The cell goes into a text of UTF-16 units, quoted, its quotes doubled.
    const qint64 units = cell.size() + 2 + cell.count(QChar(QuoteCode));
    if (2 * units > m_maxCellBytes)
        return false;
    if (!first)
        out.append(QChar(m_delimiter));
    appendCell(out, cell, changed, unwritable);
    return true;
}

void DelimitedLineBuilder::appendCell(QString &out, const QString &cell, int *changed,
                                      int *unwritable) const
{
    const QChar *text = cell.constData();
    const int size = cell.size();
    if (hasUnwritable(text, size)) {
        appendCell(out, writableText(text, size, unwritable), changed, nullptr);
        return;
    }
    int plain = 0; // length of the leading run without special characters
    while (plain < size && !isSpecial(text[plain].unicode()))
        ++plain;

    if (plain == size) {
        if (m_always) {
            out.append(QChar(QuoteCode));
            out.append(cell);
            out.append(QChar(QuoteCode));
        } else {
            out.append(cell);
        }
        return;
    }

    if (m_never) {
        // Every special character (CR, LF, the delimiter, maybe U+001E) becomes the
        // replacement; the cell counts once however many it held.
        out.append(text, plain);
        for (int i = plain; i < size; ++i)
            out.append(isSpecial(text[i].unicode()) ? QChar(m_replacement) : text[i]);
        if (changed)
            ++*changed;
        return;
    }

    out.append(QChar(QuoteCode));
    int start = 0;
    for (int i = plain; i < size; ++i) {
        if (text[i].unicode() == QuoteCode) {
            // Copy up to and including the quote, then double it.
            out.append(text + start, i + 1 - start);
            out.append(QChar(QuoteCode));
            start = i + 1;
        }
    }
    out.append(text + start, size - start);
    out.append(QChar(QuoteCode));
}

template <typename CellAt>
qint64 DelimitedLineBuilder::lineBoundUtf8(int count, const CellAt &cellAt,
                                           const QByteArray &lineEnd) const
{
    // The 2 of a lone empty cell's quotes, and room for the last cell's plain bytes copied
    // a block at a time.
    qint64 bound = lineEnd.size() + 2 + PlainBlockBytes;
    for (int i = 0; i < count; ++i)
        bound += qint64(MaxBytesPerUnit) * cellSize(cellAt(i)) + 2 + m_delimiterUtf8.size();
    return bound;
}

template <typename CellAt>
bool DelimitedLineBuilder::appendLineUtf8(QByteArray &out, int count, const CellAt &cellAt,
                                          const QByteArray &lineEnd, int *changed,
                                          int *unwritable) const
{
    const qint64 bound = lineBoundUtf8(count, cellAt, lineEnd);
    if (bound > m_maxLineBytes)
        return false;
    // Room for the worst case, so that the cells are written through a plain pointer.
    const int start = out.size();
    out.resize(start + int(bound));
    char *p = putLineUtf8(out.data() + start, count, cellAt, lineEnd, changed, unwritable);
    out.resize(int(p - out.constData()));
    return true;
}

template <typename Cell>
bool DelimitedLineBuilder::appendOneCellUtf8(QByteArray &out, const Cell &cell, bool first,
                                             int *changed, int *unwritable) const
{
    const qint64 needed = quotedUtf8Bytes(cell) + m_delimiterUtf8.size();
    if (needed > m_maxCellBytes)
        return false;
    const int start = out.size();
    // Room for plain bytes copied a block at a time past the last.
    out.resize(start + int(needed + PlainBlockBytes));
    char *p = out.data() + start;
    if (!first) {
        for (char byte : m_delimiterUtf8)
            *p++ = byte;
    }
    p = putCellUtf8(p, cell, changed, unwritable);
    out.resize(int(p - out.constData()));
    return true;
}

bool DelimitedLineBuilder::appendCellUtf8(QByteArray &out, const QString &cell, bool first,
                                          int *changed, int *unwritable) const
{
    return appendOneCellUtf8(out, cell, first, changed, unwritable);
}

bool DelimitedLineBuilder::appendCellUtf8(QByteArray &out, const CompactText &cell, bool first,
                                          int *changed, int *unwritable) const
{
    return appendOneCellUtf8(out, cell, first, changed, unwritable);
}

template <typename CellAt>
char *DelimitedLineBuilder::putLineUtf8(char *p, int count, const CellAt &cellAt,
                                        const QByteArray &lineEnd, int *changed,
                                        int *unwritable) const
{
    if (count > 0 && isLoneEmptyCell(count, cellAt(0).isEmpty())) {
        *p++ = '"';
        *p++ = '"';
    } else {
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                for (char byte : m_delimiterUtf8)
                    *p++ = byte;
            }
            p = putCellUtf8(p, cellAt(i), changed, unwritable);
        }
    }
    for (char byte : lineEnd)
        *p++ = byte;
    return p;
}

bool DelimitedLineBuilder::appendUtf8(QByteArray &out, const QStringList &cells,
                                      const QByteArray &lineEnd, int *changed,
                                      int *unwritable) const
{
    return appendLineUtf8(
        out, int(cells.size()), [&cells](int i) -> const QString & { return cells.at(i); }, lineEnd,
        changed, unwritable);
}

bool DelimitedLineBuilder::appendUtf8(QByteArray &out, const QString *const *columns, int count,
                                      int row, const QByteArray &lineEnd, int *changed,
                                      int *unwritable) const
{
    return appendLineUtf8(
        out, count, [columns, row](int i) -> const QString & { return columns[i][row]; }, lineEnd,
        changed, unwritable);
}

bool DelimitedLineBuilder::appendUtf8(QByteArray &out, const CompactText *cells, int count,
                                      const QByteArray &lineEnd, int *changed,
                                      int *unwritable) const
{
    return appendLineUtf8(
        out, count, [cells](int i) -> const CompactText & { return cells[i]; }, lineEnd, changed,
        unwritable);
}

int DelimitedLineBuilder::appendUtf8(QByteArray &out, const CompactText *cells, int count,
                                     int lines, const QByteArray &lineEnd, qint64 budget,
                                     int *changed, int *unwritable) const
{
    const auto lineAt = [cells, count](int line) {
        const CompactText *first = cells + size_t(line) * size_t(count);
        return [first](int i) -> const CompactText & { return first[i]; };
    };
    qint64 bound = 0;
    qint64 largest = 0;
    for (int line = 0; line < lines; ++line) {
        const qint64 lineBound = lineBoundUtf8(count, lineAt(line), lineEnd);
        bound += lineBound;
        largest = std::max(largest, lineBound);
    }
    const int start = out.size();
    if (largest <= m_maxLineBytes && start + bound <= std::max(budget, m_maxLineBytes)) {
        // The usual lines: one resize for all of them, the room judged as for each line alone.
        out.resize(start + int(bound));
        char *p = out.data() + start;
        for (int line = 0; line < lines; ++line)
            p = putLineUtf8(p, count, lineAt(line), lineEnd, changed, unwritable);
        out.resize(int(p - out.constData()));
        return lines;
    }
    // Large lines: one at a time, as far as the budget goes.
    for (int line = 0; line < lines; ++line) {
        if (out.size() >= budget ||
            !appendLineUtf8(out, count, lineAt(line), lineEnd, changed, unwritable))
            return line;
    }
    return lines;
}

char *DelimitedLineBuilder::putCellUtf8(char *p, const QString &cell, int *changed,
                                        int *unwritable) const
{
    return putCharsUtf8(p, reinterpret_cast<const char16_t *>(cell.constData()), cell.size(),
                        changed, unwritable);
}

char *DelimitedLineBuilder::putCellUtf8(char *p, const CompactText &cell, int *changed,
                                        int *unwritable) const
{
    if (cell.wide)
        return putCharsUtf8(p, cell.utf16(), cell.size, changed, unwritable);
    return putCharsUtf8(p, cell.latin1(), cell.size, changed, unwritable);
}

template <typename Char>
char *DelimitedLineBuilder::putCharsUtf8(char *p, const Char *text, int size, int *changed,
                                         int *unwritable) const
{
    // The usual cell: plain ASCII, copied as it is (after room for an opening quote).
    char *q = m_always ? p + 1 : p;
    int i = copyPlainStart(q, text, size);
    q += i;
    int special = i;
    while (special < size && !isSpecial(text[special]))
        ++special;

    if (special == size) {
        for (; i < size; ++i) {
            if (text[i] < 128)
                *q++ = char(text[i]);
            else
                q = putNonAscii(q, text, size, i, unwritable);
        }
        if (m_always) {
            *p = '"';
            *q++ = '"';
        }
        return q;
    }

    if (std::find(text + special, text + size, Char(0)) != text + size) {
        // The rare cell holding NUL is written again from the start without it.
        std::vector<Char> kept;
        kept.reserve(size_t(size));
        for (int k = 0; k < size; ++k) {
            if (text[k] != 0)
                kept.push_back(text[k]);
        }
        if (unwritable)
            *unwritable += size - int(kept.size());
        return putCharsUtf8(p, kept.data(), int(kept.size()), changed, unwritable);
    }

    if (m_never) {
        // Every special character becomes the replacement; the cell counts once.
        for (; i < size; ++i) {
            const Char c = text[i];
            if (isSpecial(c))
                *q++ = char(m_replacement);
            else if (c < 128)
                *q++ = char(c);
            else
                q = putNonAscii(q, text, size, i, unwritable);
        }
        if (changed)
            ++*changed;
        return q;
    }

    // Quoted, with every quote doubled: written again from the start.
    q = p;
    *q++ = '"';
    for (i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c < 128) {
            *q++ = char(c);
            if (c == QuoteCode)
                *q++ = '"';
        } else {
            q = putNonAscii(q, text, size, i, unwritable);
        }
    }
    *q++ = '"';
    return q;
}
