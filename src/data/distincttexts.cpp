#include "data/distincttexts.h"

#include "data/idlecores.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "data/textbuffermap.h"
#include "data/texttable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

size_t tableSizeFor(size_t entries)
{
    size_t size = 1024;
    while (size < entries * 2)
        size *= 2;
    return size;
}

size_t mix(quint64 value)
{
    value *= 0x9E3779B97F4A7C15ull;
    return size_t(value ^ (value >> 29));
}

bool keepGoing(const DistinctTexts::Progress &progress, int row, int interval)
{
    return !progress || row % interval != 0 || progress(row);
}

// Distinct texts filed by their characters. A slot holds the hash, the length and the
// characters themselves for a short text (else where they lie), so that a probe compares
// without fetching the text from elsewhere in memory.
class CellTexts
{
public:
    // poll is called while the table grows.
    explicit CellTexts(std::vector<const QString *> &texts, std::function<void()> poll = {})
        : m_texts(texts)
    {
        m_table.setGrowthPoll(std::move(poll));
        m_table.reserve(0, slotHash);
    }

    int idOf(const QString &text)
    {
        const uint hash = TextTableBase::hashOf(text);
        const int length = text.size();
        const QChar *chars = text.constData();
        const size_t i = m_table.find(hash, [&](const Slot &slot) {
            return slot.hash == hash && slot.length == length && slot.matches(chars);
        });
        if (!m_table.slot(i).isFree())
            return m_table.slot(i).id;
        const int id = int(m_texts.size());
        m_texts.push_back(&text);
        Slot slot;
        slot.hash = hash;
        slot.id = id;
        slot.length = length;
        if (length <= Slot::InlineLength)
            memcpy(slot.text.inlined, chars, size_t(length) * sizeof(QChar));
        else
            slot.text.chars = chars;
        m_table.add(i, slot, slotHash);
        return id;
    }

private:
    struct Slot {
        static constexpr int InlineLength = 8;
        uint hash = 0;
        int id = -1;
        int length = 0;
        union {
            ushort inlined[InlineLength];
            const QChar *chars;
        } text = {};

        bool isFree() const { return id < 0; }
        bool matches(const QChar *other) const
        {
            const size_t bytes = size_t(length) * sizeof(QChar);
            if (length <= InlineLength)
                return memcmp(text.inlined, other, bytes) == 0;
            return text.chars == other || memcmp(text.chars, other, bytes) == 0;
        }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }

    std::vector<const QString *> &m_texts;
    TextTable<Slot> m_table;
};

// Distinct texts of compact segments filed by their characters, Latin-1 and UTF-16 alike: the
// first occurrence of each goes to `first` (pointing into its segment).
class ArenaTexts
{
public:
    // poll is called while the table grows.
    explicit ArenaTexts(std::vector<CompactText> &first, std::function<void()> poll = {})
        : m_first(first)
    {
        m_table.setGrowthPoll(std::move(poll));
        m_table.reserve(0, slotHash);
    }

    int idOf(const CompactText &text)
    {
        const uint hash = text.hash();
        const size_t i = m_table.find(hash, [&](const Slot &slot) {
            return slot.hash == hash && CompactColumn::sameText(m_first[size_t(slot.id)], text);
        });
        if (!m_table.slot(i).isFree())
            return m_table.slot(i).id;
        const int id = int(m_first.size());
        m_first.push_back(text);
        m_table.add(i, Slot{hash, id}, slotHash);
        return id;
    }

private:
    struct Slot {
        uint hash = 0;
        int id = -1;
        bool isFree() const { return id < 0; }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }

    std::vector<CompactText> &m_first;
    TextTable<Slot> m_table;
};

// The number filed for cells[r]'s buffer in buffers; for a buffer not seen before, the one
// `make` gives for the cell, filed. Starts loading the slot of a cell a few rows ahead.
template <typename Make>
int idByBuffer(TextBufferMap &buffers, const QString *cells, int r, int n, Make make)
{
    if (r + 8 < n)
        buffers.prefetch(cells[r + 8]);
    int id = buffers.find(cells[r]);
    if (id == TextBufferMap::NotFound) {
        id = make(cells[r]);
        buffers.insert(cells[r], id);
    }
    return id;
}

// The bits that hold the numbers 0 .. count - 1.
int bitsFor(quint64 count)
{
    int bits = 0;
    while (bits < 64 && (quint64(1) << bits) < count)
        ++bits;
    return bits;
}

// The most keys (pairs of numbers, whole keys of rows) numbered themselves, a table of that many
// numbers, for `rows` rows; more are numbered by sorting or hashing the rows' keys.
quint64 keysNumberedThemselves(size_t rows)
{
    return std::max<quint64>(quint64(rows), 1u << 20);
}

// combineIds for many possible pairs: every row's pair and row number packed into one
// number and sorted by the pair (a radix sort, passes over memory in order rather than a
// probe of a large table per row); a row whose pair starts a run of equal pairs is that
// pair's first appearance. False when progress asked to stop.
bool numberPairsBySorting(const int *ids, size_t n, int count, const int *more, int moreCount,
                          const DistinctTexts::Progress &progress, int interval, RowIds &combined,
                          int &next)
{
    const int rowBits = bitsFor(quint64(n));
    const int moreBits = bitsFor(quint64(moreCount));
    const int pairBits = bitsFor(quint64(count)) + moreBits;
    LargeVector<quint64> entries;
    entries.reserve(n);
    for (size_t r = 0; r < n; ++r) {
        const quint64 pair = (quint64(ids[r]) << moreBits) | quint64(more[r]);
        entries.push_back(rowBits == 0 ? pair : (pair << rowBits) | quint64(r));
    }
    constexpr int DigitBits = 11;
    const quint64 mask = (quint64(1) << DigitBits) - 1;
    LargeVector<quint64> scratch(n);
    std::vector<size_t> starts(size_t(1) << DigitBits);
    for (int shift = rowBits; shift < rowBits + pairBits; shift += DigitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const quint64 entry : entries)
            ++starts[size_t((entry >> shift) & mask)];
        size_t sum = 0;
        for (size_t &start : starts) {
            const size_t rows = start;
            start = sum;
            sum += rows;
        }
        for (const quint64 entry : entries)
            scratch[starts[size_t((entry >> shift) & mask)]++] = entry;
        entries.swap(scratch);
    }
    // Per row, the first row with its pair (rows of a run are in ascending order).
    const quint64 rowMask = rowBits == 0 ? 0 : (quint64(1) << rowBits) - 1;
    RowIds firstRow(n);
    int runFirst = 0;
    for (size_t i = 0; i < n; ++i) {
        const int row = int(entries[i] & rowMask);
        if (i == 0 || (entries[i] >> rowBits) != (entries[i - 1] >> rowBits))
            runFirst = row;
        firstRow[size_t(row)] = runFirst;
    }
    for (size_t r = 0; r < n; ++r) {
        if (!keepGoing(progress, int(r), interval))
            return false;
        const int first = firstRow[r];
        const int id = first == int(r) ? next++ : combined[size_t(first)];
        combined.push_back(id);
    }
    return true;
}

// Numbering rows by first appearance of a token per row, spread over the idle cores: each
// block of rows writes its rows' tokens and notes the tokens it meets first (with their
// rows); the calling thread then names the tokens block after block, so in order of first
// appearance over all rows; last the blocks replace every token by its number.
class FirstAppearances
{
public:
    // A row's token: 0 .. tokenCount - 1, or OwnRow for a row named on its own.
    static constexpr int OwnRow = -1;

    // Blocks for `rows` rows: one where the rows are few or no core is idle.
    FirstAppearances(int rows, int tokenCount) : m_rows(rows), m_tokenCount(tokenCount)
    {
        constexpr int BlockRows = 1 << 16;
        const int pieces = int((qint64(rows) + BlockRows - 1) / BlockRows);
        const int threads = idleHelperThreads(pieces, BlockRows) + 1;
        // A few blocks more than threads, so that a thread held up elsewhere leaves its share
        // to the others; at least a few whatever the threads, so that the blocks come out the
        // same on a busy machine.
        const int blocks = std::max(1, std::min(pieces, std::max(8, threads * 2)));
        m_helpers = threads - 1;
        m_blockRows = std::max(1, int((qint64(rows) + blocks - 1) / blocks));
        m_blocks.resize(size_t(std::max(1, int((qint64(rows) + m_blockRows - 1) / m_blockRows))));
    }

    // Numbers rows [0, rows) into out. tokens(begin, end, out) writes the tokens of rows
    // [begin, end) to out[begin] .. out[end - 1] (on any thread); then, on the calling thread
    // and in order of first appearance, nameToken(token) gives the number of each token and
    // nameRow(row) that of each OwnRow row; progress is told every interval rows in between,
    // as the naming passes them. False, out left undefined, when progress asked to stop.
    template <typename Tokens, typename NameToken, typename NameRow>
    bool number(int *out, Tokens tokens, NameToken nameToken, NameRow nameRow,
                const DistinctTexts::Progress &progress, int interval)
    {
        runInParallel(int(m_blocks.size()), m_helpers, [&](int b) {
            const int begin = b * m_blockRows;
            const int end = int(std::min<qint64>(m_rows, qint64(begin) + m_blockRows));
            tokens(begin, end, out);
            noteFirstTokens(m_blocks[size_t(b)], begin, end, out);
        });
        // Numbers of rows named on their own are held as -1 - number until the tokens are
        // replaced.
        std::vector<int> numberOf(size_t(m_tokenCount), -1);
        int told = 0;
        const auto tell = [&](int row) {
            for (; told <= row && told < m_rows; told += interval) {
                if (!keepGoing(progress, told, interval))
                    return false;
            }
            return true;
        };
        for (size_t b = 0; b < m_blocks.size(); ++b) {
            const Block &block = m_blocks[b];
            const auto nameFirst = [&](const First &first) {
                if (!tell(first.row))
                    return false;
                numberOf[size_t(first.token)] = nameToken(first.token);
                return true;
            };
            if (!block.ownRows) {
                for (const First &first : block.firsts) {
                    if (numberOf[size_t(first.token)] < 0 && !nameFirst(first))
                        return false;
                }
                continue;
            }
            const int begin = int(b) * m_blockRows;
            const int end = int(std::min<qint64>(m_rows, qint64(begin) + m_blockRows));
            size_t i = 0;
            for (int r = begin; r < end; ++r) {
                if (i < block.firsts.size() && block.firsts[i].row == r) {
                    if (numberOf[size_t(block.firsts[i].token)] < 0 && !nameFirst(block.firsts[i]))
                        return false;
                    ++i;
                } else if (out[r] == OwnRow) {
                    if (!tell(r))
                        return false;
                    out[r] = -1 - nameRow(r);
                }
            }
        }
        if (!tell(m_rows))
            return false;
        runInParallel(int(m_blocks.size()), m_helpers, [&](int b) {
            const int begin = b * m_blockRows;
            const int end = int(std::min<qint64>(m_rows, qint64(begin) + m_blockRows));
            for (int r = begin; r < end; ++r)
                out[r] = out[r] >= 0 ? numberOf[size_t(out[r])] : -1 - out[r];
        });
        return true;
    }

private:
    struct First {
        int token;
        int row;
    };
    struct Block {
        // The tokens met first in the block, in row order.
        std::vector<First> firsts;
        bool ownRows = false;
    };

    void noteFirstTokens(Block &block, int begin, int end, const int *tokens) const
    {
        std::vector<quint64> seen((size_t(m_tokenCount) + 63) / 64, 0);
        for (int r = begin; r < end; ++r) {
            const int token = tokens[r];
            if (token < 0) {
                block.ownRows = true;
                continue;
            }
            quint64 &word = seen[size_t(token) / 64];
            const quint64 bit = quint64(1) << (token % 64);
            if (word & bit)
                continue;
            word |= bit;
            block.firsts.push_back(First{token, r});
        }
    }

    int m_rows;
    int m_tokenCount;
    int m_helpers = 0;
    int m_blockRows = 1;
    std::vector<Block> m_blocks;
};

// The tokens of a layout's segments that share their entries: token 0 for the empty text,
// then each such segment's entries from its first token on.
struct EntryTokens {
    std::vector<const CompactSegment *> segments;
    std::vector<int> firstToken;
    int count = 1;

    CompactText text(int token) const
    {
        if (token == 0)
            return CompactText();
        const size_t s = size_t(std::upper_bound(firstToken.begin(), firstToken.end(), token) -
                                firstToken.begin()) -
                         1;
        return segments[s]->entryText(quint32(token - firstToken[s]));
    }
};

// Per token, the first token holding the same text, found on the idle cores: the tokens are
// hashed in parallel, dealt into parts by their hashes, and each part filed in a table of its
// own. Empty when there are too few tokens for it to pay or no core is idle.
std::vector<int> firstTokensOfTexts(const EntryTokens &tokens)
{
    constexpr int PartBits = 6;
    constexpr int Parts = 1 << PartBits;
    constexpr int ChunkTokens = 1 << 14;
    const int chunks = (tokens.count + ChunkTokens - 1) / ChunkTokens;
    const int helpers = idleHelperThreads(chunks, ChunkTokens * 16);
    if (tokens.count < ChunkTokens * 4 || helpers == 0)
        return {};
    std::vector<uint> hashes(size_t(tokens.count));
    runInParallel(chunks, helpers, [&](int chunk) {
        const int end = std::min(tokens.count, (chunk + 1) * ChunkTokens);
        for (int t = chunk * ChunkTokens; t < end; ++t)
            hashes[size_t(t)] = tokens.text(t).hash();
    });
    // The tokens of each part in ascending order, so that the first of equal texts is met
    // first.
    std::vector<int> partStart(Parts + 1, 0);
    for (const uint hash : hashes)
        ++partStart[size_t(hash >> (32 - PartBits)) + 1];
    for (int p = 0; p < Parts; ++p)
        partStart[size_t(p) + 1] += partStart[size_t(p)];
    std::vector<int> inPart(size_t(tokens.count));
    {
        std::vector<int> fill(partStart.begin(), partStart.end() - 1);
        for (int t = 0; t < tokens.count; ++t)
            inPart[size_t(fill[size_t(hashes[size_t(t)] >> (32 - PartBits))]++)] = t;
    }
    std::vector<int> first(size_t(tokens.count));
    runInParallel(Parts, std::min(helpers, Parts - 1), [&](int part) {
        const int begin = partStart[size_t(part)];
        const int end = partStart[size_t(part) + 1];
        std::vector<int> filed(tableSizeFor(static_cast<size_t>(end - begin)), -1);
        const size_t mask = filed.size() - 1;
        for (int i = begin; i < end; ++i) {
            const int token = inPart[size_t(i)];
            const uint hash = hashes[size_t(token)];
            const CompactText text = tokens.text(token);
            size_t slot = mix(hash) & mask;
            for (; filed[slot] >= 0; slot = (slot + 1) & mask) {
                const int other = filed[slot];
                if (hashes[size_t(other)] == hash &&
                    CompactColumn::sameText(tokens.text(other), text))
                    break;
            }
            if (filed[slot] < 0)
                filed[slot] = token;
            first[size_t(token)] = filed[slot];
        }
    });
    return first;
}

} // namespace

void DistinctTexts::clear()
{
    m_ids.clear();
    m_texts.clear();
    m_ownTexts.reset();
    m_numbers.clear();
    m_numbersRead = false;
}

bool DistinctTexts::build(const QVector<QString> &cells, const Progress &progress, int interval)
{
    interval = std::max(interval, 1);
    clear();
    const int n = cells.size();
    // Filled by appending: the memory is written once, not cleared first.
    m_ids.reserve(size_t(n));
    // A growing table tells the progress again how far the rows got; a stop asked for there
    // is heard at the next interval.
    int r = 0;
    std::function<void()> poll;
    if (progress)
        poll = [&progress, &r]() { progress(r); };
    CellTexts texts(m_texts, poll);
    // Equal cells of a pooled column share a buffer: a repeat is found by its address. The
    // map gives up where the buffers are nearly all new (texts nearly all distinct, or equal
    // texts in separate buffers).
    TextBufferMap buffers;
    buffers.setGrowthPoll(poll);
    const QString *in = cells.constData();
    for (; r < n; ++r) {
        if (!keepGoing(progress, r, interval)) {
            m_ids.clear();
            m_texts.clear();
            return false;
        }
        const QString &cell = in[r];
        if (buffers.isBypassed()) {
            m_ids.push_back(texts.idOf(cell));
            continue;
        }
        m_ids.push_back(idByBuffer(buffers, in, r, n,
                                   [&texts](const QString &text) { return texts.idOf(text); }));
    }
    return true;
}

bool DistinctTexts::build(const CompactColumn::Layout &layout, int rows, const Progress &progress,
                          int interval)
{
    interval = std::max(interval, 1);
    clear();
    const std::vector<CompactColumn::Piece> &pieces = layout.pieces;
    const std::vector<int> starts = CompactColumn::pieceStarts(pieces);
    // A row's token: 0 for the empty text of a row outside every segment, else for a segment
    // that shares its entries between rows the segment's first token plus the row's entry, so
    // that each entry is looked up by its characters once. Rows of a segment that stores every
    // text on its own are looked up by their characters.
    std::vector<int> sharedOf;
    EntryTokens entries;
    entries.segments = CompactColumn::segmentsSharingEntries(pieces, &sharedOf);
    qint64 tokenCount = 1;
    for (const CompactSegment *segment : entries.segments) {
        entries.firstToken.push_back(int(tokenCount));
        tokenCount += segment->entries();
    }
    if (tokenCount > std::numeric_limits<int>::max()) {
        std::fill(sharedOf.begin(), sharedOf.end(), -1);
        entries.segments.clear();
        entries.firstToken.clear();
        tokenCount = 1;
    }
    entries.count = int(tokenCount);
    const auto tokens = [&](int begin, int end, int *out) {
        size_t p = 0;
        int pieceEnd = -1;
        for (int r = begin; r < end; ++r) {
            const int row = layout.pieceRow(r);
            if (row >= 0 && (row >= pieceEnd || row < starts[p])) {
                p = CompactColumn::pieceOf(starts, row);
                pieceEnd = starts[p] + pieces[p].count;
            }
            const CompactSegment *segment = row < 0 ? nullptr : pieces[p].segment.get();
            if (!segment) {
                out[r] = 0;
                continue;
            }
            const int s = sharedOf[p];
            out[r] = s < 0 ? FirstAppearances::OwnRow
                           : entries.firstToken[size_t(s)] +
                                 int(segment->entryOf(pieces[p].from + row - starts[p]));
        }
    };
    // Where many entries are to be named, equal texts among them are found on the idle cores
    // first; the texts are then looked up by their characters only where rows of segments that
    // store each text on its own may hold them too.
    const std::vector<int> firstOfText = firstTokensOfTexts(entries);
    bool ownRows = false;
    for (size_t p = 0; p < pieces.size(); ++p)
        ownRows = ownRows || (pieces[p].segment && sharedOf[p] < 0);
    std::vector<int> idOfFirst(firstOfText.empty() ? 0 : size_t(entries.count), -1);
    // Told while the table of texts grows: the rows named so far are not known there.
    int rowsTold = 0;
    std::function<void()> poll;
    if (progress)
        poll = [&progress, &rowsTold]() { progress(rowsTold); };
    std::vector<CompactText> first;
    ArenaTexts table(first, poll);
    const auto nameToken = [&](int token) {
        if (firstOfText.empty())
            return table.idOf(entries.text(token));
        int &id = idOfFirst[size_t(firstOfText[size_t(token)])];
        if (id >= 0)
            return id;
        if (ownRows) {
            id = table.idOf(entries.text(token));
        } else {
            id = int(first.size());
            first.push_back(entries.text(token));
        }
        return id;
    };
    const auto nameRow = [&](int r) {
        return table.idOf(CompactColumn::textAt(layout, starts, r));
    };
    const auto told = [&progress, &rowsTold](int rowsRead) {
        rowsTold = rowsRead;
        return !progress || progress(rowsRead);
    };
    m_ids.resize(size_t(rows));
    FirstAppearances numbering(rows, entries.count);
    if (!numbering.number(m_ids.data(), tokens, nameToken, nameRow, told, interval)) {
        m_ids.clear();
        return false;
    }
    auto texts = std::make_shared<std::vector<QString>>(first.size());
    constexpr int ChunkTexts = 1 << 14;
    const int chunks = int((first.size() + ChunkTexts - 1) / ChunkTexts);
    runInParallel(chunks, idleHelperThreads(chunks, ChunkTexts * 16), [&](int chunk) {
        const size_t end = std::min(first.size(), size_t(chunk + 1) * ChunkTexts);
        for (size_t i = size_t(chunk) * ChunkTexts; i < end; ++i)
            (*texts)[i] = first[i].toString();
    });
    m_texts.reserve(texts->size());
    for (const QString &text : *texts)
        m_texts.push_back(&text);
    m_ownTexts = std::move(texts);
    return true;
}

namespace
{

// The number of each distinct text's folded text (numbered in order of first appearance) and
// the first text of each folded number.
void foldNumbers(const std::vector<const QString *> &texts,
                 const std::function<QString(const QString &)> &fold, std::vector<int> &newId,
                 std::vector<const QString *> &firstTexts)
{
    const size_t distinct = texts.size();
    // The folded texts are held here while the table refers to them.
    std::vector<QString> folded(distinct);
    std::vector<const QString *> foldedTexts;
    CellTexts table(foldedTexts);
    newId.resize(distinct);
    for (size_t i = 0; i < distinct; ++i) {
        folded[i] = fold(*texts[i]);
        const int id = table.idOf(folded[i]);
        if (id == int(firstTexts.size()))
            firstTexts.push_back(texts[i]);
        newId[i] = id;
    }
}

} // namespace

void DistinctTexts::fold(const std::function<QString(const QString &)> &fold)
{
    std::vector<int> newId;
    std::vector<const QString *> firstTexts;
    foldNumbers(m_texts, fold, newId, firstTexts);
    for (int &id : m_ids)
        id = newId[size_t(id)];
    m_texts = std::move(firstTexts);
    m_numbers.clear();
    m_numbersRead = false;
}

int DistinctTexts::foldedIds(const std::function<QString(const QString &)> &fold, RowIds &ids) const
{
    std::vector<int> newId;
    std::vector<const QString *> firstTexts;
    foldNumbers(m_texts, fold, newId, firstTexts);
    ids.resize(m_ids.size());
    for (size_t r = 0; r < m_ids.size(); ++r)
        ids[r] = newId[size_t(m_ids[r])];
    return int(firstTexts.size());
}

double cellNumberOrNaN(const CellNumberReader &reader, const QString &text)
{
    bool ok = false;
    const double value = reader.read(text, &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

const std::vector<double> &DistinctTexts::numbers()
{
    if (!m_numbersRead) {
        const CellNumberReader reader;
        m_numbers.resize(m_texts.size());
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_numbers[i] = cellNumberOrNaN(reader, *m_texts[i]);
        m_numbersRead = true;
    }
    return m_numbers;
}

RowValues readNumbers(const QVector<QString> &cells, const DistinctTexts::Progress &progress,
                      int interval)
{
    interval = std::max(interval, 1);
    const int n = cells.size();
    const CellNumberReader reader;
    const auto read = [&reader](const QString &cell) { return cellNumberOrNaN(reader, cell); };
    RowValues numbers(size_t(n), 0.0);
    std::vector<double> byBufferId;
    // Where the buffers turn out nearly all new (prices, amounts of a column read in parts),
    // looking every cell up costs more than reading it: the map gives up and the rest is read
    // cell by cell.
    TextBufferMap buffers;
    const QString *in = cells.constData();
    int r = 0;
    for (; r < n; ++r) {
        if (!keepGoing(progress, r, interval))
            return {};
        if (buffers.isBypassed())
            break;
        const int id = idByBuffer(buffers, in, r, n, [&](const QString &cell) {
            byBufferId.push_back(read(cell));
            return int(byBufferId.size()) - 1;
        });
        numbers[size_t(r)] = byBufferId[size_t(id)];
    }
    if (r == n)
        return numbers;

    // The rest cell by cell, a batch at a time, each batch spread over the idle cores; the
    // progress is told between batches, for every interval the batch holds.
    constexpr int batchRows = 1 << 18;
    const int helpers = n - r >= batchRows ? idleProcessorCores() - 1 : 0;
    const int pieces = helpers + 1;
    while (r < n) {
        const int end = int(std::min<qint64>(n, qint64(r) + batchRows));
        for (int row = (r + interval - 1) / interval * interval; row < end; row += interval) {
            if (progress && !progress(row))
                return {};
        }
        const int from = r;
        const int rows = end - from;
        runInParallel(pieces, helpers, [&](int piece) {
            const int first = from + int(qint64(rows) * piece / pieces);
            const int last = from + int(qint64(rows) * (piece + 1) / pieces);
            // Each text sits in memory of its own: its characters are asked for ahead of
            // their use, which hides most of the wait for them.
            constexpr int ahead = 16;
            for (int row = first; row < last; ++row) {
                if (row + ahead < last)
                    __builtin_prefetch(const_cast<QString &>(in[row + ahead]).data_ptr());
                numbers[size_t(row)] = read(in[row]);
            }
        });
        r = end;
    }
    return numbers;
}

int combineIds(RowIds &ids, int count, const int *more, int moreCount,
               const DistinctTexts::Progress &progress, int interval)
{
    RowIds combined;
    const int pairs = combineIds(ids.data(), int(ids.size()), count, more, moreCount, combined,
                                 progress, interval);
    if (pairs >= 0)
        ids = std::move(combined);
    return pairs;
}

int combineIds(const int *ids, int rows, int count, const int *more, int moreCount,
               RowIds &combined, const DistinctTexts::Progress &progress, int interval)
{
    interval = std::max(interval, 1);
    const size_t n = size_t(std::max(rows, 0));
    combined.clear();
    combined.reserve(n);
    int next = 0;
    const quint64 pairs = quint64(std::max(count, 0)) * quint64(std::max(moreCount, 0));
    if (pairs <= keysNumberedThemselves(n)) {
        // Few enough pairs to number the pairs themselves, in blocks of rows on the idle cores.
        combined.resize(n);
        const auto tokens = [&](int begin, int end, int *out) {
            for (int r = begin; r < end; ++r)
                out[r] = ids[r] * moreCount + more[r];
        };
        const auto nameToken = [&next](int) { return next++; };
        const auto nameRow = [](int) { return 0; };
        FirstAppearances numbering(static_cast<int>(n), static_cast<int>(pairs));
        if (!numbering.number(combined.data(), tokens, nameToken, nameRow, progress, interval))
            return -1;
    } else if (bitsFor(quint64(count)) + bitsFor(quint64(moreCount)) + bitsFor(quint64(n)) <= 64) {
        if (!numberPairsBySorting(ids, n, count, more, moreCount, progress, interval, combined,
                                  next))
            return -1;
    } else {
        struct Slot {
            quint64 pair = 0;
            int id = -1;
        };
        std::vector<Slot> pairSlots(tableSizeFor(std::min<quint64>(pairs, n)));
        const size_t mask = pairSlots.size() - 1;
        for (size_t r = 0; r < n; ++r) {
            if (!keepGoing(progress, int(r), interval))
                return -1;
            // The slot of a row a little ahead is fetched while this one is looked up.
            constexpr size_t Ahead = 8;
            if (r + Ahead < n) {
                const quint64 next =
                    (quint64(quint32(ids[r + Ahead])) << 32) | quint32(more[r + Ahead]);
                __builtin_prefetch(&pairSlots[mix(next) & mask]);
            }
            const quint64 pair = (quint64(quint32(ids[r])) << 32) | quint32(more[r]);
            size_t i = mix(pair) & mask;
            while (pairSlots[i].id >= 0 && pairSlots[i].pair != pair)
                i = (i + 1) & mask;
            if (pairSlots[i].id < 0)
                pairSlots[i] = {pair, next++};
            combined.push_back(pairSlots[i].id);
        }
    }
    return next;
}

int numberKeysFromArenas(const std::vector<CompactColumn::Layout> &layouts, int rows,
                         const std::function<QString(const QString &)> &fold, RowIds &ids,
                         const DistinctTexts::Progress &progress, int interval)
{
    // Per column: where its pieces start, per piece the token of its segment's first entry (-1
    // for empty cells), and per token the number of its text, token 0 standing for an empty
    // cell held by no segment.
    struct KeyColumn {
        std::vector<int> starts;
        std::vector<int> firstToken;
        std::vector<int> numberOf;
        int distinct = 0;
    };
    if (layouts.empty())
        return NotFromArenas;
    rows = std::max(rows, 0);
    std::vector<KeyColumn> columns(layouts.size());
    quint64 keys = 1;
    for (size_t k = 0; k < layouts.size(); ++k) {
        const std::vector<CompactColumn::Piece> &pieces = layouts[k].pieces;
        KeyColumn &column = columns[k];
        column.starts = CompactColumn::pieceStarts(pieces);
        std::vector<int> segmentOf;
        const std::vector<const CompactSegment *> segments =
            CompactColumn::distinctSegments(pieces, &segmentOf);
        std::vector<int> segmentToken;
        qint64 tokens = 1;
        for (const CompactSegment *segment : segments) {
            segmentToken.push_back(int(tokens));
            tokens += segment->entries();
            // Texts mostly distinct are numbered faster one column at a time, their texts
            // hashed on the idle cores.
            if (tokens > qint64(rows) / 4 + 1)
                return NotFromArenas;
        }
        column.firstToken.assign(pieces.size(), -1);
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (segmentOf[p] >= 0)
                column.firstToken[p] = segmentToken[size_t(segmentOf[p])];
        }
        column.numberOf.resize(size_t(tokens));
        const auto eachText = [&](const auto &number) {
            column.numberOf[0] = number(CompactText());
            for (size_t s = 0; s < segments.size(); ++s) {
                for (int e = 0; e < segments[s]->entries(); ++e) {
                    column.numberOf[size_t(segmentToken[s] + e)] =
                        number(segments[s]->entryText(quint32(e)));
                }
            }
        };
        if (fold) {
            // The folded texts are held here while the table refers to them.
            std::vector<QString> folded;
            folded.reserve(size_t(tokens));
            std::vector<const QString *> firstTexts;
            CellTexts table(firstTexts);
            eachText([&](const CompactText &text) {
                folded.push_back(fold(text.toString()));
                return table.idOf(folded.back());
            });
            column.distinct = int(firstTexts.size());
        } else {
            std::vector<CompactText> firstTexts;
            ArenaTexts table(firstTexts);
            eachText([&table](const CompactText &text) { return table.idOf(text); });
            column.distinct = int(firstTexts.size());
        }
        keys *= quint64(column.distinct);
        if (keys > keysNumberedThemselves(size_t(rows)))
            return NotFromArenas;
    }

    // A row's key: its numbers in the columns one after another, the first most significant.
    const auto tokens = [&](int begin, int end, int *out) {
        for (size_t k = 0; k < columns.size(); ++k) {
            const CompactColumn::Layout &layout = layouts[k];
            const KeyColumn &column = columns[k];
            size_t p = 0;
            int pieceStart = 0;
            int pieceEnd = -1;
            for (int r = begin; r < end; ++r) {
                const int row = layout.pieceRow(r);
                int number = column.numberOf[0];
                if (row >= 0) {
                    if (row >= pieceEnd || row < pieceStart) {
                        p = CompactColumn::pieceOf(column.starts, row);
                        pieceStart = column.starts[p];
                        pieceEnd = pieceStart + layout.pieces[p].count;
                    }
                    const int first = column.firstToken[p];
                    if (first >= 0) {
                        const CompactColumn::Piece &piece = layout.pieces[p];
                        number =
                            column.numberOf[size_t(first) +
                                            piece.segment->entryOf(piece.from + row - pieceStart)];
                    }
                }
                out[r] = k == 0 ? number : out[r] * column.distinct + number;
            }
        }
    };
    ids.resize(size_t(rows));
    int next = 0;
    FirstAppearances numbering(rows, int(keys));
    if (!numbering.number(
            ids.data(), tokens, [&next](int) { return next++; }, [](int) { return 0; }, progress,
            interval))
        return -1;
    return next;
}
