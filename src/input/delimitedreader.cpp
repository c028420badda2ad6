#include "input/delimitedreader.h"

#include "data/enumerationsio.h"
#include "input/chunkeddelimitedreader.h"
#include "input/inputoptions.h"
#include "input/textblocks.h"

#include <algorithm>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// --- Parsers --------------------------------------------------------------------------------

namespace DelimitedText
{

namespace
{

// Finds the first of four units (repeat one to look for fewer) in UTF-16 units or in ASCII
// bytes (the units looked for then below 0x80), eight or sixteen units at a time where the
// processor allows; plain is cleared when a unit outside printable ASCII comes before it.
class UnitFinder
{
public:
    UnitFinder(ushort a, ushort b, ushort c, ushort d) : m_a(a), m_b(b), m_c(c), m_d(d)
    {
#ifdef __SSE2__
        m_va = _mm_set1_epi16(short(a));
        m_vb = _mm_set1_epi16(short(b));
        m_vc = _mm_set1_epi16(short(c));
        m_vd = _mm_set1_epi16(short(d));
        m_ba = _mm_set1_epi8(char(a));
        m_bb = _mm_set1_epi8(char(b));
        m_bc = _mm_set1_epi8(char(c));
        m_bd = _mm_set1_epi8(char(d));
#endif
    }

    const ushort *find(const ushort *p, const ushort *end, bool &plain) const
    {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi16(0x20);
        const __m128i span = _mm_set1_epi16(0x7e - 0x20);
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, m_va), _mm_cmpeq_epi16(v, m_vb)),
                             _mm_or_si128(_mm_cmpeq_epi16(v, m_vc), _mm_cmpeq_epi16(v, m_vd)));
            const int hits = _mm_movemask_epi8(hit);
            // Non-zero lanes hold units outside U+0020..U+007E.
            const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(v, low), span);
            const int odd = ~_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)) & 0xffff;
            if (hits != 0) {
                const int at = __builtin_ctz(unsigned(hits));
                if ((odd & ((1 << at) - 1)) != 0)
                    plain = false;
                return p + at / 2;
            }
            if (odd != 0)
                plain = false;
            p += 8;
        }
#endif
        return findRest(p, end, plain);
    }

    const uchar *find(const uchar *p, const uchar *end, bool &plain) const
    {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi8(0x20);
        const __m128i span = _mm_set1_epi8(0x7e - 0x20);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, m_ba), _mm_cmpeq_epi8(v, m_bb)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, m_bc), _mm_cmpeq_epi8(v, m_bd)));
            const int hits = _mm_movemask_epi8(hit);
            // Non-zero lanes hold bytes outside 0x20..0x7E.
            const __m128i outside = _mm_subs_epu8(_mm_sub_epi8(v, low), span);
            const int odd = ~_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)) & 0xffff;
            if (hits != 0) {
                const int at = __builtin_ctz(unsigned(hits));
                if ((odd & ((1 << at) - 1)) != 0)
                    plain = false;
                return p + at;
            }
            if (odd != 0)
                plain = false;
            p += 16;
        }
#endif
        return findRest(p, end, plain);
    }

private:
    template <typename Unit> const Unit *findRest(const Unit *p, const Unit *end, bool &plain) const
    {
        for (; p < end; ++p) {
            const ushort u = *p;
            if (u == m_a || u == m_b || u == m_c || u == m_d)
                return p;
            if (u < 0x20 || u > 0x7e)
                plain = false;
        }
        return end;
    }

    ushort m_a, m_b, m_c, m_d;
#ifdef __SSE2__
    __m128i m_va, m_vb, m_vc, m_vd;
    __m128i m_ba, m_bb, m_bc, m_bd;
#endif
};

// Where the delimiters, line ends and quotes lie in 64 bytes, one bit per byte (the first
// byte in the lowest bit), and which bytes are outside printable ASCII.
struct ByteMasks {
    quint64 ends = 0; // delimiter, LF or CR
    quint64 quotes = 0;
    quint64 odd = 0;
};

class ByteMasker
{
public:
    explicit ByteMasker(uchar delimiter)
    {
#ifdef __SSE2__
        m_delimiter = _mm_set1_epi8(char(delimiter));
#else
        Q_UNUSED(delimiter);
#endif
    }

    static constexpr bool works =
#ifdef __SSE2__
        true;
#else
        false;
#endif

    // The masks of p[0, 64); only when works.
    ByteMasks masks(const uchar *p) const
    {
        ByteMasks m;
#ifdef __SSE2__
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi8(0x20);
        const __m128i span = _mm_set1_epi8(0x7e - 0x20);
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            const __m128i ends = _mm_or_si128(
                _mm_cmpeq_epi8(v, m_delimiter),
                _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)));
            const __m128i outside = _mm_subs_epu8(_mm_sub_epi8(v, low), span);
            const int shift = 16 * k;
            m.ends |= quint64(uint(_mm_movemask_epi8(ends))) << shift;
            m.quotes |= quint64(uint(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)))) << shift;
            m.odd |= quint64(uint(~_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)) & 0xffff))
                     << shift;
        }
#else
        Q_UNUSED(p);
#endif
        return m;
    }

private:
#ifdef __SSE2__
    __m128i m_delimiter;
#endif
};

// The line breaks in the units: LF, CR LF and a lone CR each count one. lastWasCr carries a
// CR at the end over to the next call.
template <typename Unit>
qint64 countLineBreaks(const Unit *units, qsizetype length, bool &lastWasCr)
{
    qint64 breaks = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const ushort u = units[i];
        if (u == '\n') {
            if (!lastWasCr)
                ++breaks;
            lastWasCr = false;
        } else if (u == '\r') {
            ++breaks;
            lastWasCr = true;
        } else {
            lastWasCr = false;
        }
    }
    return breaks;
}

qint64 countLineBreaks(const std::vector<QChar> &chars, bool &lastWasCr)
{
    return countLineBreaks(reinterpret_cast<const ushort *>(chars.data()), qsizetype(chars.size()),
                           lastWasCr);
}

// State shared by both parsers: the field carried over a block edge (or rebuilt around a
// doubled quote), the row counter against the ignored rows, and the line end that a CR
// leaves open until the next character shows whether it is CR LF.
class ParserBase
{
protected:
    ParserBase(QChar delimiter, int ignoredRows, ReadRowCollector &rows)
        : m_delimiter(delimiter.unicode()), m_ignoredRows(ignoredRows), m_rows(rows)
    {
        m_carry.reserve(256);
        m_rows.setSkipping(m_ignoredRows > 0);
    }

    // Units are UTF-16 or, in a block of ASCII bytes, one byte each.
    template <typename Unit> void carry(const Unit *begin, const Unit *end)
    {
        if (qint64(m_carry.size()) + (end - begin) > maxCellLength)
            throw std::bad_alloc();
        for (const Unit *p = begin; p < end; ++p)
            m_carry.push_back(QChar(ushort(*p)));
    }

    void addStableCell(const ushort *begin, const ushort *end)
    {
        m_rows.addCell(reinterpret_cast<const QChar *>(begin), end - begin, true, m_plain);
    }
    void addStableCell(const uchar *begin, const uchar *end)
    {
        m_rows.addAsciiCell(reinterpret_cast<const char *>(begin), end - begin, m_plain);
    }

    // Adds the field made of the carried characters and [begin, end) to the row.
    template <typename Unit> void addField(const Unit *begin, const Unit *end)
    {
        if (m_carry.empty()) {
            addStableCell(begin, end);
        } else {
            carry(begin, end);
            m_rows.addCell(m_carry.data(), qsizetype(m_carry.size()), false, m_plain);
            m_carry.clear();
        }
    }

    void endRow()
    {
        m_rows.endRow(m_rowCounter);
        ++m_rowCounter;
        m_rows.setSkipping(m_rowCounter < m_ignoredRows);
        ++m_lines;
    }

    // Skips the LF of a CR LF pair whose CR ended a row, also across a block edge.
    template <typename Unit> const Unit *afterCr(const Unit *p, const Unit *end)
    {
        if (p == end)
            m_pendingCr = true;
        else if (*p == '\n')
            ++p;
        return p;
    }

    const ushort m_delimiter;
    const int m_ignoredRows;
    ReadRowCollector &m_rows;
    std::vector<QChar> m_carry;
    bool m_plain = true;
    bool m_pendingCr = false;
    qint64 m_rowCounter = 0;
    // Line breaks passed outside quoted fields and inside finished ones.
    qint64 m_lines = 0;

public:
    ParseCounts counts() const { return {m_rowCounter, m_lines}; }
};

// The quoted parser's state machine, fed block by block. States: 0 start of text, 1 in an
// unquoted field, 2 quote opened, 3 in a quoted field, 4 quote inside a quoted field, 5 field
// ended, 6 row ended.
class QuotedParser : private ParserBase
{
public:
    using ParserBase::counts;
    QuotedParser(QChar delimiter, bool ignoreRepeated, int ignoredRows, ReadRowCollector &rows)
        : ParserBase(delimiter, ignoredRows, rows), m_ignoreRepeated(ignoreRepeated),
          m_plainEnds(m_delimiter, '\n', '\r', m_delimiter), m_quoteEnds('"', '"', '"', '"'),
          m_masker(uchar(m_delimiter))
    {
    }

    // A block of UTF-16 units, or of ASCII bytes (the delimiter then below 0x80).
    template <typename Unit> void feed(const Unit *p, const Unit *end);
    void finish(UnclosedQuote *unclosed);

private:
    // At the start of a field with nothing carried and 64 bytes or more left: ends the
    // unquoted fields that end in the next 64 bytes before a quote, at once from the masks of
    // those bytes. Returns where the next field starts (p when none ended).
    const uchar *endFieldsAtOnce(const uchar *p);

    // Ends the field [begin, end) (with the carried characters); endedByDelimiter applies
    // the rule of ignored repeated delimiters.
    template <typename Unit>
    void endField(const Unit *begin, const Unit *end, bool endedByDelimiter)
    {
        if (m_quoted)
            countQuotedBreaks(begin, end);
        if (endedByDelimiter && m_ignoreRepeated && m_carry.empty() && begin == end)
            return;
        addField(begin, end);
    }

    template <typename Unit> void countQuotedBreaks(const Unit *begin, const Unit *end)
    {
        bool lastWasCr = false;
        m_lines += countLineBreaks(m_carry, lastWasCr);
        m_lines += countLineBreaks(begin, end - begin, lastWasCr);
    }

    const bool m_ignoreRepeated;
    const UnitFinder m_plainEnds;
    const UnitFinder m_quoteEnds;
    const ByteMasker m_masker;
    int m_state = 0;
    bool m_quoted = false;
    // m_lines when the current quoted field opened.
    qint64 m_openedAt = 0;
};

const uchar *QuotedParser::endFieldsAtOnce(const uchar *const p)
{
    const ByteMasks masks = m_masker.masks(p);
    quint64 ends = masks.ends;
    // A quote opens a quoted field or lies inside an unquoted one: the state machine takes
    // that field. So does a CR in the last byte, which may be the first of a CR LF pair.
    const quint64 stops = masks.quotes | (p[63] == '\r' ? quint64(1) << 63 : 0);
    if (stops != 0)
        ends &= (stops & (~stops + 1)) - 1;
    // Nothing is carried at a field's start: the fields are the block's own bytes.
    m_quoted = false;
    const uchar *field = p;
    quint64 fieldBit = 1;
    while (ends != 0) {
        quint64 endBit = ends & (~ends + 1);
        ends ^= endBit;
        const uchar *at = p + __builtin_ctzll(endBit);
        m_plain = (masks.odd & (endBit - fieldBit)) == 0;
        if (*at == m_delimiter) {
            if (!(m_ignoreRepeated && field == at))
                addStableCell(field, at);
            m_state = 5;
        } else {
            addStableCell(field, at);
            endRow();
            m_state = 6;
            if (*at == '\r' && at[1] == '\n') {
                endBit <<= 1;
                ends &= ~endBit;
                ++at;
            }
        }
        field = at + 1;
        fieldBit = endBit << 1;
    }
    return field;
}

template <typename Unit> void QuotedParser::feed(const Unit *p, const Unit *const end)
{
    if (m_pendingCr) {
        m_pendingCr = false;
        if (*p == '\n')
            ++p;
    }
    const ushort delimiter = m_delimiter;
    // Start of the current field's characters in this block; for state 4 the closing
    // quote candidate ends them.
    const Unit *field = p;
    const Unit *quote = p;
    while (p < end) {
        if constexpr (sizeof(Unit) == 1 && ByteMasker::works) {
            if ((m_state == 0 || m_state >= 5) && end - p >= 64 && m_carry.empty()) {
                const Unit *next = endFieldsAtOnce(p);
                if (next != p) {
                    p = next;
                    continue;
                }
            }
        }
        switch (m_state) {
        case 0:
        case 5:
        case 6: {
            const ushort c = *p;
            if (c == delimiter) {
                m_quoted = false;
                endField(p, p, true);
                m_state = 5;
                ++p;
            } else if (c == '"') {
                m_state = 2;
                m_quoted = true;
                m_plain = true;
                m_openedAt = m_lines;
                field = ++p;
            } else if (c == '\n' || c == '\r') {
                m_quoted = false;
                addField(p, p);
                endRow();
                m_state = 6;
                ++p;
                if (c == '\r')
                    p = afterCr(p, end);
            } else {
                m_state = 1;
                m_quoted = false;
                m_plain = true;
                field = p;
            }
            break;
        }
        case 1: {
            const Unit *at = m_plainEnds.find(p, end, m_plain);
            if (at == end) {
                p = end;
                break;
            }
            const ushort c = *at;
            endField(field, at, c == delimiter);
            p = at + 1;
            if (c == delimiter) {
                m_state = 5;
            } else {
                endRow();
                m_state = 6;
                if (c == '\r')
                    p = afterCr(p, end);
            }
            break;
        }
        case 2:
        case 3: {
            const Unit *at = m_quoteEnds.find(p, end, m_plain);
            if (at == end) {
                p = end;
                break;
            }
            quote = at;
            m_state = 4;
            p = at + 1;
            break;
        }
        case 4: {
            const ushort c = *p;
            if (c == delimiter) {
                endField(field, quote, true);
                m_state = 5;
                ++p;
            } else if (c == '"') {
                // A doubled quote: one quote character in the text.
                carry(field, quote + 1);
                field = ++p;
                m_state = 3;
            } else if (c == '\n' || c == '\r') {
                endField(field, quote, false);
                endRow();
                m_state = 6;
                ++p;
                if (c == '\r')
                    p = afterCr(p, end);
            } else {
                // Text after a closing quote goes on as quoted text; the quote is dropped.
                carry(field, quote);
                field = p;
                m_state = 3;
            }
            break;
        }
        default:
            break;
        }
    }
    // The block's characters go: a field not yet ended is carried over.
    if (m_state >= 1 && m_state <= 3)
        carry(field, end);
    else if (m_state == 4)
        carry(field, quote);
    m_rows.endBlock();
}

void QuotedParser::finish(UnclosedQuote *unclosed)
{
    if ((m_state == 2 || m_state == 3) && unclosed) {
        bool lastWasCr = false;
        const qint64 breaks = countLineBreaks(m_carry, lastWasCr);
        const bool endsWithBreak =
            !m_carry.empty() && (m_carry.back().unicode() == '\n' || lastWasCr);
        unclosed->found = true;
        unclosed->line = m_openedAt + 1;
        unclosed->lines = breaks + (endsWithBreak ? 0 : 1);
    }
    // A last row without a line end is kept; a final line end adds no empty row.
    if (!m_carry.empty() || !m_rows.rowIsEmpty())
        m_rows.addCell(m_carry.data(), qsizetype(m_carry.size()), false, m_plain);
    m_carry.clear();
    if (!m_rows.rowIsEmpty() && m_rowCounter >= m_ignoredRows)
        m_rows.endRow(m_rowCounter);
    m_rows.setSkipping(false);
}

// Line by line, split on the delimiter, fed block by block.
class UnquotedParser : private ParserBase
{
public:
    using ParserBase::counts;
    UnquotedParser(QChar delimiter, bool ignoreRepeated, int ignoredRows, ReadRowCollector &rows)
        : ParserBase(delimiter, ignoredRows, rows), m_ignoreRepeated(ignoreRepeated),
          m_ends(m_delimiter, '\n', '\r', m_delimiter)
    {
    }

    // A block of UTF-16 units, or of ASCII bytes (the delimiter then below 0x80).
    template <typename Unit> void feed(const Unit *p, const Unit *end);
    void finish();

private:
    const bool m_ignoreRepeated;
    const UnitFinder m_ends;
    // The line has a character; the last field was ended by a delimiter.
    bool m_lineOpen = false;
    bool m_afterDelimiter = false;
};

template <typename Unit> void UnquotedParser::feed(const Unit *p, const Unit *const end)
{
    if (m_pendingCr) {
        m_pendingCr = false;
        if (*p == '\n')
            ++p;
    }
    while (p < end) {
        const Unit *at = m_ends.find(p, end, m_plain);
        if (at == end) {
            carry(p, end);
            m_lineOpen = true;
            break;
        }
        const ushort c = *at;
        // Line ends come first here: a line is split on the delimiter once it has ended.
        if (c == '\n' || c == '\r') {
            addField(p, at);
            endRow();
            m_plain = true;
            m_lineOpen = false;
            m_afterDelimiter = false;
            p = at + 1;
            if (c == '\r')
                p = afterCr(p, end);
        } else {
            m_lineOpen = true;
            const bool fieldEmpty = at == p && m_carry.empty();
            if (!(m_ignoreRepeated && m_afterDelimiter && fieldEmpty)) {
                addField(p, at);
                m_afterDelimiter = true;
            }
            m_plain = true;
            p = at + 1;
        }
    }
    m_rows.endBlock();
}

void UnquotedParser::finish()
{
    if (m_lineOpen) {
        m_rows.addCell(m_carry.data(), qsizetype(m_carry.size()), false, m_plain);
        m_carry.clear();
        endRow();
    }
    m_rows.setSkipping(false);
}

// Feeds the text's blocks to the parser: the blocks of a UTF-8 file that hold only ASCII as
// their bytes when the delimiter is ASCII (no decoding, half the memory to scan), the others
// as UTF-16. False when progress asked to stop.
template <typename Parser>
bool feedBlocks(TextBlocks &text, Parser &parser, QChar delimiter, ReadRowCollector &rows,
                const Progress &progress)
{
    const bool bytes = delimiter.unicode() < 0x80;
    for (;;) {
        const TextBlocks::Block block = bytes ? text.nextBlock() : TextBlocks::Block{text.next()};
        if (block.isEmpty())
            return true;
        if (block.ascii) {
            const uchar *p = reinterpret_cast<const uchar *>(block.ascii);
            parser.feed(p, p + block.asciiSize);
        } else {
            const ushort *p = reinterpret_cast<const ushort *>(block.chars.utf16());
            parser.feed(p, p + block.chars.size());
        }
        rows.setCharsRead(text.charsRead());
        if (progress && !progress(text.charsRead()))
            return false;
    }
}

} // namespace

QChar guessDelimiter(TextBlocks &text, QString &message)
{
    static const int candidates[] = {DelimiterComma, DelimiterSemicolon, DelimiterPipe,
                                     DelimiterCaret, DelimiterTab,       DelimiterUnitSeparator};
    constexpr int sampleSize = 4096;
    text.rewind();
    QString sample;
    while (sample.size() < sampleSize) {
        const QStringView block = text.next();
        if (block.isEmpty())
            break;
        sample.append(block.left(sampleSize - sample.size()));
    }
    int best = DelimiterComma;
    int bestCount = 0;
    QStringList counts;
    for (int candidate : candidates) {
        const int count = sample.count(delimiterChar(candidate));
        counts << QStringLiteral("%1 %2").arg(count).arg(delimiterName(candidate));
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    message = QStringLiteral("Delimiter=Automatic guesses '%1', set 'Delimiter' option to "
                             "change. First %2 characters contain: %3")
                  .arg(delimiterName(best))
                  .arg(sample.size())
                  .arg(counts.join(QStringLiteral(", ")));
    return delimiterChar(best);
}

void parseQuoted(TextBlocks &text, QChar delimiter, bool ignoreRepeatedDelimiters, int ignoredRows,
                 ReadRowCollector &rows, const Progress &progress, UnclosedQuote *unclosed,
                 ParseCounts *counts)
{
    text.rewind();
    QuotedParser parser(delimiter, ignoreRepeatedDelimiters, ignoredRows, rows);
    if (!feedBlocks(text, parser, delimiter, rows, progress))
        return;
    parser.finish(unclosed);
    if (counts)
        *counts = parser.counts();
}

void parseUnquoted(TextBlocks &text, QChar delimiter, bool ignoreRepeatedDelimiters,
                   int ignoredRows, ReadRowCollector &rows, const Progress &progress,
                   ParseCounts *counts)
{
    text.rewind();
    UnquotedParser parser(delimiter, ignoreRepeatedDelimiters, ignoredRows, rows);
    if (!feedBlocks(text, parser, delimiter, rows, progress))
        return;
    parser.finish();
    if (counts)
        *counts = parser.counts();
}

} // namespace DelimitedText

// --- The reader of the table ----------------------------------------------------------------

bool DelimitedReader::read(TextBlocks &text, const InputReadContext &context) const
{
    QChar delimiter;
    if (context.delimiter != DelimiterAutomatic) {
        delimiter = delimiterChar(context.delimiter, context.customDelimiter);
    } else {
        QString message;
        delimiter = DelimitedText::guessDelimiter(text, message);
        context.info({message});
    }
    const InputOptions &options = *context.options;
    bool quoted = options.quoting != InputQuotingUnquoted;
    if (options.quoting == InputQuotingAutomatic) {
        quoted = delimiter != QLatin1Char('\t');
        context.info(
            {QStringLiteral("Quoting=Automatic guesses '%1', set 'Quoting' option to change")
                 .arg(inputQuotingName(quoted ? InputQuotingQuoted : InputQuotingUnquoted))});
    }
    return readCollected(text, context, delimiter, quoted);
}

namespace
{

QString tooBigMessage(const QString &name)
{
    return QStringLiteral("'%1' is too big for Quarrow to read").arg(name);
}

QString tooManyColumnsMessage(const QString &name, qint64 inputRow)
{
    return QStringLiteral("'%1' has more than %2 columns in input row %3: not read")
        .arg(name)
        .arg(ReadRowCollector::maxColumns)
        .arg(inputRow + 1);
}

QString stoppedMessage(const QString &name)
{
    return QStringLiteral("Stopped before '%1' was read completely").arg(name);
}

} // namespace

bool DelimitedReader::readCollected(TextBlocks &text, const InputReadContext &context,
                                    QChar delimiter, bool quoted) const
{
    const InputOptions &options = *context.options;
    Dataset &dataset = *context.dataset;
    const QString &name = context.name;

    // A large file is read in parts on all cores; what it gives is what the single pass
    // below gives.
    ChunkedDelimitedReader::Parse parse;
    parse.delimiter = delimiter;
    parse.quoted = quoted;
    parse.ignoreRepeatedDelimiters = options.ignoreRepeatedDelimiters;
    parse.ignoredRows = options.ignoredRows;
    parse.trim = options.trimWhitespace;
    parse.simplify = options.simplifyWhitespace;
    parse.ignoreEmptyRows = options.ignoreEmptyRows;
    const DelimitedText::Progress keepReading = context.keepReadingFunction();
    ChunkedDelimitedReader::Result chunked;
    try {
        chunked = ChunkedDelimitedReader::read(text, parse, dataset, keepReading);
    } catch (const std::bad_alloc &) {
        chunked.outcome = ChunkedDelimitedReader::Result::TooBig;
    }
    switch (chunked.outcome) {
    case ChunkedDelimitedReader::Result::NotTried:
        break;
    case ChunkedDelimitedReader::Result::Read:
        if (!context.stopped()) {
            reportRead(context, chunked.unclosed, chunked.emptyRows, chunked.widths);
            return true;
        }
        Q_FALLTHROUGH();
    case ChunkedDelimitedReader::Result::Stopped:
        dataset.clear();
        context.warning(stoppedMessage(name));
        return false;
    case ChunkedDelimitedReader::Result::TextFault:
        // The caller names the fault.
        dataset.clear();
        return false;
    case ChunkedDelimitedReader::Result::TooBig:
        dataset.clear();
        context.warning(tooBigMessage(name));
        return false;
    case ChunkedDelimitedReader::Result::TooManyColumns:
        dataset.clear();
        context.warning(tooManyColumnsMessage(name, chunked.tooManyColumnsRow));
        return false;
    }

    ReadRowCollector rows(dataset, options.trimWhitespace, options.simplifyWhitespace,
                          options.ignoreEmptyRows);
    rows.setExpectedChars(context.expectedChars);
    DelimitedText::UnclosedQuote unclosed;
    try {
        if (quoted) {
            DelimitedText::parseQuoted(text, delimiter, options.ignoreRepeatedDelimiters,
                                       options.ignoredRows, rows, keepReading, &unclosed);
        } else {
            DelimitedText::parseUnquoted(text, delimiter, options.ignoreRepeatedDelimiters,
                                         options.ignoredRows, rows, keepReading);
        }
        if (context.stopped()) {
            // Stopped by the user or at the memory limit: a part of the file is no result.
            rows.discard();
            dataset.clear();
            context.warning(stoppedMessage(name));
            return false;
        }
        if (text.foundNul() || text.hasError()) {
            // The caller names the fault.
            rows.discard();
            dataset.clear();
            return false;
        }
        rows.finish();
    } catch (const std::bad_alloc &) {
        rows.discard();
        dataset.clear();
        context.warning(tooBigMessage(name));
        return false;
    } catch (const ReadRowCollector::TooManyColumns &tooMany) {
        rows.discard();
        dataset.clear();
        context.warning(tooManyColumnsMessage(name, tooMany.inputRow));
        return false;
    }
    reportRead(context, unclosed, rows.emptyRowCount(), rows.widths());
    return true;
}

void DelimitedReader::reportRead(const InputReadContext &context,
                                 const DelimitedText::UnclosedQuote &unclosed, int emptyRows,
                                 const QMap<int, QPair<qint64, qint64>> &widths)
{
    if (unclosed.found) {
        // The cutting stands, but a quote that swallowed the rest of the text must not
        // pass unnoticed.
        context.warning(QStringLiteral("The quote opened on line %1 is never closed: the %2 "
                                       "line(s) from there to the end were read as one cell")
                            .arg(unclosed.line)
                            .arg(unclosed.lines));
    }
    if (emptyRows > 0)
        context.info({QStringLiteral("%1 empty row(s) ignored").arg(emptyRows)});
    if (widths.size() > 1)
        reportRaggedRows(context, widths);
}

void DelimitedReader::reportRaggedRows(const InputReadContext &context,
                                       const QMap<int, QPair<qint64, qint64>> &widths)
{
    context.warning(QStringLiteral("Number of columns per row vary:"));
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        const qint64 count = it.value().first;
        QString line =
            QStringLiteral("%1 input %2 %3 %4")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("row has") : QStringLiteral("rows have"))
                .arg(it.key())
                .arg(it.key() == 1 ? QStringLiteral("value") : QStringLiteral("values"));
        line += QStringLiteral(": E.g. input row %1").arg(it.value().second + 1);
        context.warning(line);
    }
}
