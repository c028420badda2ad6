#include "input/chunkeddelimitedreader.h"

#include "app/memoryusage.h"
#include "data/dataset.h"
#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "input/readrowcollector.h"
#include "input/textblocks.h"

#include <QFile>
#include <QTextCodec>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Below 8 MB a single pass takes a few tens of milliseconds, about what starting the threads
// and joining the parts cost.
constexpr qint64 defaultMinFileBytes = qint64(8) << 20;
// Parts of at least 1 MB, one per thread: each part's pools then see enough texts to give up
// on nearly distinct columns as a single pass does (more, smaller parts would pool such
// columns in full, each part again).
constexpr qint64 defaultPartBytes = qint64(1) << 20;
constexpr int partsPerThread = 1;
// The bytes of a file per thread reading it in parts, at most (see read()).
constexpr qint64 bytesPerThread = qint64(24) << 20;
constexpr auto progressInterval = std::chrono::milliseconds(40);

qint64 minFileBytesSetting = 0;
qint64 partBytesSetting = 0;

// Encodings in which every byte below 0x80 is the ASCII character and nothing else: a part
// that starts after a line break decodes on its own, and the quote, the delimiter and line
// breaks can be told from the bytes. UTF-8 is the null codec.
bool decodesInParts(const QTextCodec *codec)
{
    if (!codec)
        return true;
    const int mib = codec->mibEnum();
    return mib == 4                        // ISO-8859-1
           || (mib >= 5 && mib <= 13)      // ISO-8859-2 .. -10
           || (mib >= 109 && mib <= 112)   // ISO-8859-13 .. -16
           || (mib >= 2250 && mib <= 2258) // Windows-1250 .. -1258
           || mib == 2084 || mib == 2088;  // KOI8-R, KOI8-U
}

// The quoted parser's states as far as rows are concerned, run over raw bytes: where rows
// end and whether a position lies inside a quoted field. Mirrors the state machine of the
// quoted parser (a quote opens a quoted field only at a field's start; text after a closing
// quote goes on as quoted text; CR LF, LF and a lone CR end a row outside quotes).
class RowMachine
{
public:
    enum State : unsigned char { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    RowMachine(char delimiter, State state) : m_delimiter(delimiter), m_state(state) {}

    State state() const { return m_state; }

    // Feeds the bytes from p to end; with stopAtRowEnd stops just after the first byte that
    // ends a row (an LF after an ending CR is then still to come) and returns true.
    bool feed(const char *&p, const char *end, bool stopAtRowEnd)
    {
        while (p < end) {
            const char c = *p++;
            if (m_pendingCr) {
                m_pendingCr = false;
                if (c == '\n')
                    continue;
            }
            bool rowEnd = false;
            switch (m_state) {
            case FieldStart:
            case Unquoted:
                if (c == m_delimiter) {
                    m_state = FieldStart;
                } else if (c == '\n' || c == '\r') {
                    rowEnd = true;
                } else if (c == '"' && m_state == FieldStart) {
                    m_state = Quoted;
                } else {
                    m_state = Unquoted;
                }
                break;
            case Quoted: {
                const void *quote = memchr(p - 1, '"', size_t(end - (p - 1)));
                if (!quote) {
                    p = end;
                    return false;
                }
                p = static_cast<const char *>(quote) + 1;
                m_state = QuoteInQuoted;
                break;
            }
            case QuoteInQuoted:
                if (c == '\n' || c == '\r')
                    rowEnd = true;
                else
                    endQuotedByte(c);
                break;
            }
            if (rowEnd) {
                m_state = FieldStart;
                m_pendingCr = c == '\r';
                if (stopAtRowEnd)
                    return true;
            }
        }
        return false;
    }

    // feed() without stopping, over a whole run of bytes, as fast as the bytes allow: outside
    // quotes only a quote can change more than the state the run's last byte leaves, so the
    // bytes between quotes are skipped rather than read one by one (inside quotes the closing
    // quote is looked for the same way). Ends in the state, and with the pending CR, that
    // feed() ends in.
    void feedAll(const char *p, const char *end)
    {
        while (p < end) {
            if (m_state == Quoted) {
                const void *quote = memchr(p, '"', size_t(end - p));
                if (!quote)
                    return;
                p = static_cast<const char *>(quote) + 1;
                m_state = QuoteInQuoted;
                continue;
            }
            if (m_state == QuoteInQuoted) {
                endQuotedByte(*p++);
                continue;
            }
            if (m_pendingCr) {
                m_pendingCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            // Outside quotes: a delimiter or a row end leaves the field's start, any other byte
            // but a quote the middle of a field; a quote opens a quoted field at a field's
            // start only.
            const void *quote = memchr(p, '"', size_t(end - p));
            const char *runEnd = quote ? static_cast<const char *>(quote) : end;
            if (runEnd > p) {
                const char last = runEnd[-1];
                const bool fieldStart = last == m_delimiter || last == '\n' || last == '\r';
                m_state = fieldStart ? FieldStart : Unquoted;
                // An LF right after a CR was skipped as part of the CR's row end; a CR ending
                // the run still waits for its LF.
                m_pendingCr = last == '\r';
            }
            if (!quote)
                return;
            m_pendingCr = false;
            m_state = m_state == FieldStart ? Quoted : Unquoted;
            p = runEnd + 1;
        }
    }

    // A CR that ended a row waits to see whether an LF follows.
    bool pendingCr() const { return m_pendingCr; }
    // True when both machines go on alike from here, whatever bytes come.
    bool agreesWith(const RowMachine &other) const
    {
        return m_state == other.m_state && m_pendingCr == other.m_pendingCr;
    }

private:
    // The byte after a quote inside a quoted field.
    void endQuotedByte(char c)
    {
        if (c == m_delimiter) {
            m_state = FieldStart;
        } else if (c == '\n' || c == '\r') {
            m_state = FieldStart;
            m_pendingCr = c == '\r';
        } else {
            m_state = Quoted; // a doubled quote, or text after a closing quote
        }
    }

    const char m_delimiter;
    State m_state;
    bool m_pendingCr = false;
};

// What a quoted part's bytes do to the row state, for both states a part can start in (at a
// row's start, or inside a quoted field that a line break inside it carried over).
struct PartScan {
    bool endsQuotedFromRowStart = false;
    bool endsQuotedFromQuoted = false;
    // Started inside quotes: where the first row after it starts (-1: none in the part).
    qint64 rowStartFromQuoted = -1;
    QString error;
};

// Reads the bytes [from, to) of the file block by block into fn(begin, end, offset of begin);
// fn returns false to stop. False with error set on a read error or a file cut short.
template <typename Fn>
bool forBytes(const TextBlocks &text, qint64 from, qint64 to, std::vector<char> &buffer,
              QString *error, Fn fn)
{
    // Windows of the text's block size (small in tests, so that short texts cross edges).
    const qint64 scanBlock = TextBlocks::blockSize();
    buffer.resize(size_t(scanBlock));
    for (qint64 at = from; at < to;) {
        const qint64 got = text.bytesAt(at, buffer.data(), std::min(scanBlock, to - at), error);
        if (got < 0)
            return false;
        if (got == 0) {
            *error = QStringLiteral("the file was cut short while it was read (%1 of %2 bytes)")
                         .arg(at)
                         .arg(text.fileSize());
            return false;
        }
        if (!fn(buffer.data(), buffer.data() + got, at))
            return true;
        at += got;
    }
    return true;
}

// Runs the machine over [from, to). False on a read error.
bool runMachine(const TextBlocks &text, RowMachine &machine, qint64 from, qint64 to,
                std::vector<char> &buffer, QString *error)
{
    return forBytes(text, from, to, buffer, error, [&](const char *p, const char *end, qint64) {
        machine.feedAll(p, end);
        return true;
    });
}

// Where the first row after [from, to) starts for a machine in its state at from: just
// after the byte that ends a row (and the LF of a CR LF); -1 when no row ends, -2 on a read
// error.
qint64 firstRowStart(const TextBlocks &text, RowMachine &machine, qint64 from, qint64 to,
                     std::vector<char> &buffer, QString *error)
{
    qint64 found = -1;
    bool awaitLf = false;
    const bool ok = forBytes(text, from, to, buffer, error,
                             [&](const char *begin, const char *end, qint64 offset) {
                                 const char *p = begin;
                                 if (awaitLf) {
                                     found = offset + (*p == '\n' ? 1 : 0);
                                     return false;
                                 }
                                 if (!machine.feed(p, end, true))
                                     return true;
                                 if (machine.pendingCr() && p == end) {
                                     awaitLf = true;
                                     return true;
                                 }
                                 if (machine.pendingCr() && *p == '\n')
                                     ++p;
                                 found = offset + (p - begin);
                                 return false;
                             });
    if (!ok)
        return -2;
    if (awaitLf && found < 0)
        found = to;
    return found;
}

// The row states of the quoted part [from, to) for both states it can start in.
PartScan scanPart(const TextBlocks &text, char delimiter, qint64 from, qint64 to)
{
    PartScan scan;
    std::vector<char> buffer;
    RowMachine fromQuoted(delimiter, RowMachine::Quoted);
    const qint64 start = firstRowStart(text, fromQuoted, from, to, buffer, &scan.error);
    if (start == -2)
        return scan;
    scan.rowStartFromQuoted = start;
    RowMachine fromRowStart(delimiter, RowMachine::FieldStart);
    if (start < 0) {
        if (!runMachine(text, fromRowStart, from, to, buffer, &scan.error))
            return scan;
        scan.endsQuotedFromRowStart = fromRowStart.state() != RowMachine::FieldStart;
        scan.endsQuotedFromQuoted = fromQuoted.state() != RowMachine::FieldStart;
        return scan;
    }
    if (!runMachine(text, fromRowStart, from, start, buffer, &scan.error))
        return scan;
    // Both starts agree from the first row end that both see on.
    const bool converged = fromRowStart.state() == RowMachine::FieldStart;
    if (!runMachine(text, fromRowStart, start, to, buffer, &scan.error))
        return scan;
    scan.endsQuotedFromRowStart = fromRowStart.state() != RowMachine::FieldStart;
    if (converged) {
        scan.endsQuotedFromQuoted = scan.endsQuotedFromRowStart;
    } else {
        RowMachine again(delimiter, RowMachine::FieldStart);
        if (!runMachine(text, again, start, to, buffer, &scan.error))
            return scan;
        scan.endsQuotedFromQuoted = again.state() != RowMachine::FieldStart;
    }
    return scan;
}

// Where rows start for certain near the part edge `from` (a line start), from the bytes after
// it alone: whether the edge lies in a quoted field or not, the row states of both readings
// meet within a row or two wherever quotes are about, and the first row start after they meet
// is a row start either way. -1 when they do not meet within a block's bytes (no quote in
// sight, as in most files: the edge is then taken for a row start and checked after the
// parse); -3 when no row ends before `to` after they meet (the part has no row start of its
// own); -2 on a read error.
qint64 certainRowStart(const TextBlocks &text, char delimiter, qint64 from, qint64 to,
                       QString *error)
{
    RowMachine atRowStart(delimiter, RowMachine::FieldStart);
    RowMachine inQuotes(delimiter, RowMachine::Quoted);
    std::vector<char> buffer;
    qint64 metAt = -1;
    const qint64 windowEnd = std::min(to, from + TextBlocks::blockSize());
    const bool ok = forBytes(text, from, windowEnd, buffer, error,
                             [&](const char *begin, const char *end, qint64 offset) {
                                 // A byte at a time, so that the two readings are compared
                                 // after every byte.
                                 for (const char *p = begin; p < end; ++p) {
                                     const char *a = p;
                                     const char *b = p;
                                     atRowStart.feed(a, p + 1, false);
                                     inQuotes.feed(b, p + 1, false);
                                     if (atRowStart.agreesWith(inQuotes)) {
                                         metAt = offset + (p + 1 - begin);
                                         return false;
                                     }
                                 }
                                 return true;
                             });
    if (!ok)
        return -2;
    if (metAt < 0)
        return -1;
    const qint64 start = firstRowStart(text, atRowStart, metAt, to, buffer, error);
    return start == -1 ? -3 : start;
}

} // namespace

namespace
{

// Runs task(0) .. task(count - 1) on up to `threads` threads while this thread calls poll()
// at once and then about every 40 ms until all are done.
void runTasks(int count, int threads, const std::function<void(int)> &task,
              const std::function<void()> &poll)
{
    runInParallel(
        count, threads, task,
        [&poll]() {
            poll();
            return true;
        },
        progressInterval);
}

// The first row start at or after `from` (a position after LF, or after a CR not followed by
// LF), looked for before `limit`; -1 when there is none (or on a read error: the single pass
// reports it).
qint64 nextLineStart(const TextBlocks &text, qint64 from, qint64 limit)
{
    if (from <= 0)
        return 0;
    const qint64 scanBlock = TextBlocks::blockSize();
    std::vector<char> buffer(size_t(scanBlock) + 1);
    QString error;
    // Reads from the byte before the candidate, one byte of overlap between windows, and no
    // further than the limit needs.
    for (qint64 at = from - 1; at < limit;) {
        const qint64 want = std::min(scanBlock + 1, limit - at + 1);
        const qint64 got = text.bytesAt(at, buffer.data(), want, &error);
        if (got < 2)
            return -1;
        for (qint64 i = 1; i < got; ++i) {
            const char before = buffer[size_t(i - 1)];
            if (before == '\n' || (before == '\r' && buffer[size_t(i)] != '\n'))
                return at + i < limit ? at + i : -1;
        }
        at += got - 1;
    }
    return -1;
}

// One part's parse on its thread.
struct Part {
    qint64 from = 0;
    qint64 to = 0;
    enum Fault { None, Stopped, TextFault, TooBig, TooManyColumns };
    Fault fault = None;
    qint64 faultRow = 0;
    std::unique_ptr<TextBlocks> text;
    // The collector's dataset, unused: the part's columns are taken from the collector.
    Dataset target;
    std::vector<std::vector<CompactColumn::Piece>> columns;
    int rows = 0;
    DelimitedText::ParseCounts counts;
    DelimitedText::UnclosedQuote unclosed;
    int emptyRows = 0;
    QMap<int, QPair<qint64, qint64>> widths;
};

// The threads a read in parts may use; 0 when the single pass reads the text instead.
int chunkedReadThreads(const TextBlocks &text, ushort delimiter, bool forced)
{
    const qint64 minFileBytes = minFileBytesSetting > 0 ? minFileBytesSetting : defaultMinFileBytes;
    if (!text.canReadRanges() || text.fileSize() < minFileBytes || !decodesInParts(text.codec()) ||
        delimiter == 0 || delimiter >= 0x80 || delimiter == '"' || delimiter == '\n' ||
        delimiter == '\r')
        return 0;
    // Parts cost nearly twice the processor time of a single pass (every part pools its own
    // texts and touches fresh memory), so they pay only on idle cores, and only from three
    // of them: two threads doing twice the work gain nothing, and lose to the single pass
    // when another process takes a share of their cores.
    int threads = forced ? std::max(1, QThread::idealThreadCount()) : idleProcessorCores();
    if (threads < 3 && !forced)
        return 0;
    // A thread pays for its part's own pools and fresh memory whatever the part's size, while
    // the time it saves shrinks with the part: below about bytesPerThread a further thread
    // saves a few milliseconds for a tenth of a second of processor time.
    if (!forced)
        threads =
            int(std::min<qint64>(threads, std::max<qint64>(3, text.fileSize() / bytesPerThread)));
    return threads;
}

// Parts of about equal size, each starting where a line starts: the edges from 0 to the
// file's size, or none when the text gives one part only.
std::vector<qint64> chunkedPartEdges(const TextBlocks &text, int threads)
{
    const qint64 size = text.fileSize();
    const qint64 partBytes =
        partBytesSetting > 0
            ? partBytesSetting
            : std::max(defaultPartBytes, size / (qint64(threads) * partsPerThread));
    std::vector<qint64> edges{0};
    for (qint64 nominal = partBytes; nominal < size; nominal += partBytes) {
        if (nominal <= edges.back())
            continue;
        const qint64 start = nextLineStart(text, nominal, std::min(size, nominal + partBytes));
        if (start > edges.back())
            edges.push_back(start);
    }
    if (edges.size() < 2)
        return {};
    edges.push_back(size);
    return edges;
}

// One read in parts from its edges on: where rows start, and the parts parsed and collected
// each on its own thread.
class ChunkedPartsRun
{
public:
    ChunkedPartsRun(TextBlocks &text, const ChunkedDelimitedReader::Parse &parse, int threads,
                    std::vector<qint64> edges, const std::function<bool(qint64)> &progress)
        : m_text(text), m_parse(parse), m_threads(threads), m_edges(std::move(edges)),
          m_chunks(int(m_edges.size()) - 1), m_progress(progress)
    {
    }

    // Finds the row starts and parses the parts; false when the single pass reads the text
    // instead, or when a stop was asked for (stopped()).
    bool run();
    bool stopped() const { return m_stopped; }
    std::vector<Part> &parts() { return m_parts; }

private:
    void poll(qint64 done);
    bool scannedStarts();
    bool nearStarts();
    void parseParts();
    void parsePart(int i, int count, std::atomic<int> &firstFault);
    bool guessesHold() const;
    bool canParse() const { return m_startsFound && !m_stopped && m_starts.size() >= 2; }

    TextBlocks &m_text;
    const ChunkedDelimitedReader::Parse &m_parse;
    const int m_threads;
    const std::vector<qint64> m_edges;
    const int m_chunks;
    const std::function<bool(qint64)> &m_progress;
    std::atomic<bool> m_cancel{false};
    bool m_stopped = false;
    std::vector<qint64> m_starts;
    // Tells the starts taken for row starts unchecked (see nearStarts()).
    std::vector<char> m_guessed;
    bool m_startsFound = true;
    std::vector<Part> m_parts;
    std::atomic<qint64> m_parsed{0};
};

void ChunkedPartsRun::poll(qint64 done)
{
    if (!m_stopped && m_progress && !m_progress(done)) {
        m_stopped = true;
        m_cancel = true;
    }
}

// Where rows start. A line break inside a quoted field may fall on an edge, which is then
// no row start. Near each edge the two readings (a row start, or inside quotes) meet
// within a row or two wherever quotes are about, and the part starts after they meet; an
// edge without a quote in sight is taken for a row start, which the parse of the part
// before it confirms (it ends outside quotes). Where one does not, the whole text is
// scanned and the parts are parsed again.
// Both ways of finding them give false on a read error (the single pass meets the same
// fault and names it); a stop asked for meanwhile is told by `m_stopped`.
bool ChunkedPartsRun::run()
{
    if (!m_parse.quoted)
        m_starts.assign(m_edges.begin(), m_edges.end() - 1);
    else
        m_startsFound = nearStarts();
    if (canParse()) {
        parseParts();
        // Where a guess failed, the parts from there on hold rows cut in the wrong places: the
        // text is scanned and parsed again.
        if (!m_stopped && !guessesHold()) {
            m_starts.clear();
            m_startsFound = scannedStarts();
            if (canParse())
                parseParts();
        }
    }
    return canParse();
}

// Each part's bytes run through the row states from both states it can start in, the
// states chained from the file's start: a part that starts inside quotes begins after the
// first row end instead (or nowhere, when the quoted field runs through it).
bool ChunkedPartsRun::scannedStarts()
{
    const char quoteDelimiter = char(m_parse.delimiter.unicode());
    std::vector<PartScan> scans(static_cast<size_t>(m_chunks));
    runTasks(
        m_chunks, m_threads,
        [&](int i) {
            if (m_cancel)
                return;
            try {
                scans[size_t(i)] =
                    scanPart(m_text, quoteDelimiter, m_edges[size_t(i)], m_edges[size_t(i) + 1]);
            } catch (const std::bad_alloc &) {
                scans[size_t(i)].error = QStringLiteral("out of memory");
            }
        },
        [&]() { poll(0); });
    if (m_stopped)
        return true;
    bool quotedAtStart = false;
    for (int i = 0; i < m_chunks; ++i) {
        const PartScan &scan = scans[size_t(i)];
        if (!scan.error.isEmpty())
            return false;
        if (!quotedAtStart)
            m_starts.push_back(m_edges[size_t(i)]);
        else if (scan.rowStartFromQuoted >= 0 && scan.rowStartFromQuoted < m_edges[size_t(i) + 1])
            m_starts.push_back(scan.rowStartFromQuoted);
        quotedAtStart = quotedAtStart ? scan.endsQuotedFromQuoted : scan.endsQuotedFromRowStart;
    }
    return true;
}

// The starts found near the edges; m_guessed tells those taken for row starts unchecked.
bool ChunkedPartsRun::nearStarts()
{
    const char quoteDelimiter = char(m_parse.delimiter.unicode());
    std::vector<qint64> found(static_cast<size_t>(m_chunks), 0);
    runTasks(
        m_chunks - 1, m_threads,
        [&](int k) {
            const size_t i = size_t(k) + 1;
            if (m_cancel)
                return;
            QString error;
            try {
                found[i] =
                    certainRowStart(m_text, quoteDelimiter, m_edges[i], m_edges[i + 1], &error);
            } catch (const std::bad_alloc &) {
                found[i] = -2;
            }
        },
        [&]() { poll(0); });
    if (m_stopped)
        return true;
    m_starts.push_back(0);
    m_guessed.push_back(0);
    for (size_t i = 1; i < found.size(); ++i) {
        if (found[i] == -2)
            return false;
        const bool guess = found[i] == -1;
        const qint64 start = guess ? m_edges[i] : found[i];
        // A start found for certain may reach the next edge, which then adds nothing.
        if (found[i] == -3 || start <= m_starts.back())
            continue;
        m_starts.push_back(start);
        m_guessed.push_back(guess ? 1 : 0);
    }
    return true;
}

// The parts, parsed and collected each on its own.
void ChunkedPartsRun::parseParts()
{
    const int count = int(m_starts.size());
    std::vector<Part>(static_cast<size_t>(count)).swap(m_parts);
    for (int i = 0; i < count; ++i) {
        m_parts[size_t(i)].from = m_starts[size_t(i)];
        m_parts[size_t(i)].to = i + 1 < count ? m_starts[size_t(i) + 1] : m_text.fileSize();
    }
    m_parsed = 0;
    // The first part (in file order) with a fault: the parts after it need not finish.
    std::atomic<int> firstFault{count};
    runTasks(
        count, m_threads, [&](int i) { parsePart(i, count, firstFault); },
        [&]() { poll(m_parsed.load()); });
}

// Part i of count parsed and collected on its thread.
void ChunkedPartsRun::parsePart(int i, int count, std::atomic<int> &firstFault)
{
    Part &part = m_parts[size_t(i)];
    if (m_cancel || i > firstFault) {
        part.fault = Part::Stopped;
        return;
    }
    const bool last = i + 1 == count;
    ReadRowCollector rows(part.target, m_parse.trim, m_parse.simplify, m_parse.ignoreEmptyRows);
    // The part's columns reserve room for the rows its bytes promise.
    rows.setExpectedChars(part.to - part.from);
    qint64 reported = 0;
    const DelimitedText::Progress partProgress = [&](qint64 chars) {
        m_parsed += chars - reported;
        reported = chars;
        return !m_cancel && i <= firstFault;
    };
    const int ignoredRows = i == 0 ? m_parse.ignoredRows : 0;
    try {
        part.text = m_text.range(part.from, part.to, last);
        if (m_parse.quoted) {
            DelimitedText::parseQuoted(*part.text, m_parse.delimiter,
                                       m_parse.ignoreRepeatedDelimiters, ignoredRows, rows,
                                       partProgress, &part.unclosed, &part.counts);
        } else {
            DelimitedText::parseUnquoted(*part.text, m_parse.delimiter,
                                         m_parse.ignoreRepeatedDelimiters, ignoredRows, rows,
                                         partProgress, &part.counts);
        }
        if (part.text->foundNul() || part.text->hasError()) {
            part.fault = Part::TextFault;
        } else if (m_cancel || i > firstFault) {
            part.fault = Part::Stopped;
        } else {
            part.columns = rows.takeColumns(&part.rows);
            part.emptyRows = rows.emptyRowCount();
            part.widths = rows.widths();
        }
    } catch (const std::bad_alloc &) {
        part.fault = Part::TooBig;
    } catch (const ReadRowCollector::TooManyColumns &tooMany) {
        part.fault = Part::TooManyColumns;
        part.faultRow = tooMany.inputRow;
    }
    if (part.fault != Part::None && part.fault != Part::Stopped) {
        int seen = firstFault.load();
        while (i < seen && !firstFault.compare_exchange_weak(seen, i)) {
        }
    }
    if (part.fault != Part::None)
        rows.discard();
    // The part's building arrays and tables were freed into this thread's heap, where
    // no other part can use them: the pages go back now, while other parts still grow.
    returnFreedMemory();
}

// A part before an edge taken for a row start that ends inside quotes: the edge was none
// (a quoted field without a quote over a block's bytes ran across it). The parts after the
// first fault do not count (they stopped, or ran from a wrong start).
bool ChunkedPartsRun::guessesHold() const
{
    for (size_t i = 1; i < m_guessed.size(); ++i) {
        const Part &before = m_parts[i - 1];
        if (before.fault != Part::None)
            return true;
        if (m_guessed[i] && before.unclosed.found)
            return false;
    }
    return true;
}

// The parts in file order into result: the first fault is the read's; row numbers and lines
// go on from part to part. False when the read ends there (result's outcome tells how, or is
// NotTried when the single pass reads the text instead).
bool gatherChunkedParts(std::vector<Part> &parts, TextBlocks &text, int ignoredRows,
                        ChunkedDelimitedReader::Result &result, qint64 *totalRows, int *widest)
{
    using Result = ChunkedDelimitedReader::Result;
    qint64 rowOffset = 0;
    qint64 lineOffset = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        Part &part = parts[i];
        switch (part.fault) {
        case Part::None:
            break;
        case Part::TextFault:
            text.takeFaultsOf(*part.text);
            result.outcome = Result::TextFault;
            return false;
        case Part::TooBig:
            result.outcome = Result::TooBig;
            return false;
        case Part::TooManyColumns:
            result.outcome = Result::TooManyColumns;
            result.tooManyColumnsRow = rowOffset + part.faultRow;
            return false;
        case Part::Stopped:
            // Only parts after a fault stop on their own.
            result.outcome = Result::Stopped;
            return false;
        }
        if (i == 0 && part.counts.rows < ignoredRows) {
            // The ignored rows reach past the first part: the single pass skips them.
            return false;
        }
        text.takeFaultsOf(*part.text);
        for (auto it = part.widths.cbegin(); it != part.widths.cend(); ++it) {
            auto found = result.widths.find(it.key());
            if (found == result.widths.end())
                result.widths.insert(it.key(), {it.value().first, rowOffset + it.value().second});
            else
                found.value().first += it.value().first;
        }
        result.emptyRows += part.emptyRows;
        if (part.unclosed.found) {
            result.unclosed = part.unclosed;
            result.unclosed.line += lineOffset;
        }
        rowOffset += part.counts.rows;
        lineOffset += part.counts.lines;
        *totalRows += part.rows;
        *widest = std::max(*widest, int(part.columns.size()));
    }
    return true;
}

// The columns joined: each is the parts' segments one after another (a part narrower
// than the widest gives empty cells), nothing copied. Texts are not pooled across parts:
// equal texts of different parts are stored once per part.
CompactColumns joinChunkedColumns(std::vector<Part> &parts, int widest)
{
    CompactColumns joined;
    joined.reserve(widest);
    for (int c = 0; c < widest; ++c) {
        std::vector<CompactColumn::Piece> pieces;
        pieces.reserve(parts.size());
        for (Part &part : parts) {
            if (part.rows == 0)
                continue;
            if (c < int(part.columns.size())) {
                for (CompactColumn::Piece &piece : part.columns[size_t(c)])
                    pieces.push_back(std::move(piece));
            } else {
                pieces.push_back(CompactColumn::Piece{nullptr, 0, part.rows});
            }
        }
        joined.append(std::make_shared<CompactColumn>(std::move(pieces)));
    }
    return joined;
}

} // namespace

void ChunkedDelimitedReader::setSizes(qint64 minFileBytes, qint64 partBytes)
{
    minFileBytesSetting = std::max<qint64>(0, minFileBytes);
    partBytesSetting = std::max<qint64>(0, partBytes);
}

ChunkedDelimitedReader::Result
ChunkedDelimitedReader::read(TextBlocks &text, const Parse &parse, Dataset &dataset,
                             const std::function<bool(qint64)> &progress)
{
    Result result;
    const bool forced = minFileBytesSetting > 0 || partBytesSetting > 0;
    const int threads = chunkedReadThreads(text, parse.delimiter.unicode(), forced);
    if (threads == 0)
        return result;
    std::vector<qint64> edges = chunkedPartEdges(text, threads);
    if (edges.empty())
        return result;

    ChunkedPartsRun run(text, parse, threads, std::move(edges), progress);
    const bool parsed = run.run();
    if (run.stopped()) {
        result.outcome = Result::Stopped;
        return result;
    }
    if (!parsed)
        return result;

    qint64 totalRows = 0;
    int widest = 0;
    if (!gatherChunkedParts(run.parts(), text, parse.ignoredRows, result, &totalRows, &widest))
        return result;
    if (totalRows > std::numeric_limits<int>::max()) {
        result.outcome = Result::TooBig;
        return result;
    }
    ReadRowCollector::storeColumns(dataset, joinChunkedColumns(run.parts(), widest),
                                   int(totalRows));
    result.outcome = Result::Read;
    return result;
}
