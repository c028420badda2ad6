#include "data/compactcolumn.h"

#include "data/columnnumbering.h"
#include "data/parallelwork.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace
{

// A pool table of at most this many slots (and the texts of its entries) is taken to stay in
// the cache while a batch of cells is looked up.
constexpr size_t cachedTableSlots = 8192;
// An arena addressed by 32-bit offsets; a column part this large is refused as too big.
constexpr qint64 maxArenaChars = qint64(std::numeric_limits<quint32>::max()) - 1;

} // namespace

QString CompactText::toString() const
{
    if (size == 0)
        return QString();
    if (wide)
        return QString(reinterpret_cast<const QChar *>(utf16()), size);
    return QString::fromLatin1(reinterpret_cast<const char *>(latin1()), size);
}

void CompactText::assignTo(QString &target) const
{
    if (size == 0) {
        target = QString();
        return;
    }
    target.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(target.data());
    if (wide)
        std::copy(utf16(), utf16() + size, out);
    else
        std::copy(latin1(), latin1() + size, out);
}

// --- CompactSegment ---------------------------------------------------------------------

CompactSegment::CompactSegment() = default;

void CompactSegment::widen()
{
    m_wideChars.reserve(m_narrowChars.capacity());
    m_wideChars.assign(m_narrowChars.begin(), m_narrowChars.end());
    LargeVector<uchar>().swap(m_narrowChars);
    m_wide = true;
}

namespace
{

// Whether every unit is Latin-1 (below U+0100).
template <typename Unit> bool allLatin1(const Unit *text, qsizetype size)
{
    if (sizeof(Unit) == 1)
        return true;
    unsigned any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= unsigned(text[i]);
    return any < 0x100;
}

} // namespace

template <typename Unit> quint32 CompactSegment::addEntry(const Unit *text, qsizetype length)
{
    const size_t size = size_t(length);
    if (!m_wide && !allLatin1(text, length))
        widen();
    const size_t held = m_wide ? m_wideChars.size() : m_narrowChars.size();
    if (qint64(held + size) > maxArenaChars)
        throw std::bad_alloc();
    // Inserted as a range: no zero fill before the characters are written.
    if (m_wide)
        m_wideChars.insert(m_wideChars.end(), text, text + size);
    else
        m_narrowChars.insert(m_narrowChars.end(), text, text + size);
    m_ends.push_back(quint32(held + size));
    return quint32(m_ends.size() - 1);
}

void CompactSegment::widenIds(int width)
{
    LargeVector<uchar> wider;
    wider.reserve(std::max(m_ids.capacity() / size_t(std::max(1, m_idWidth)), size_t(m_rows)) *
                  size_t(width));
    wider.resize(size_t(m_rows) * size_t(width));
    for (int r = 0; r < m_rows; ++r)
        storeId(wider.data() + size_t(r) * size_t(width), width,
                m_idWidth == 0 ? quint32(r) : idAt(r));
    m_ids.swap(wider);
    m_idWidth = width;
}

Q_ALWAYS_INLINE void CompactSegment::pushId(quint32 id)
{
    // Most rows: the width holds every entry and the vector has room, or (a segment that
    // stores each text on its own) the row holds its own entry.
    if (m_idWidth == 0 && id == quint32(m_rows)) {
        ++m_rows;
        return;
    }
    const size_t at = size_t(m_rows) * size_t(m_idWidth);
    if (m_idWidth == 1 && m_ends.size() <= 0x100 && at < m_ids.size()) {
        m_ids[at] = uchar(id);
        ++m_rows;
        return;
    }
    if (m_idWidth == 2 && m_ends.size() <= 0x10000 && at + 2 <= m_ids.size()) {
        const quint16 narrow = quint16(id);
        memcpy(m_ids.data() + at, &narrow, 2);
        ++m_rows;
        return;
    }
    if (m_idWidth == 3 && m_ends.size() <= 0x1000000 && at + 3 <= m_ids.size()) {
        storeId(m_ids.data() + at, 3, id);
        ++m_rows;
        return;
    }
    if (m_idWidth == 4 && at + 4 <= m_ids.size()) {
        memcpy(m_ids.data() + at, &id, 4);
        ++m_rows;
        return;
    }
    pushIdSlowly(id);
}

void CompactSegment::pushIdSlowly(quint32 id)
{
    // The first row whose entry is not its own, or an entry too large for the width.
    const quint32 entries = quint32(m_ends.size());
    const int width = entries <= 0x100 ? 1 : entries <= 0x10000 ? 2 : entries <= 0x1000000 ? 3 : 4;
    if (width > m_idWidth)
        widenIds(width);
    // The vector runs ahead of the rows (cut to them by seal()), so that a row costs no
    // resize of its own. Room reserved ahead is taken a step at a time: filled at once, the
    // room for a whole text's rows would be written (and its memory faulted in) even where
    // wider ids replace these soon after.
    constexpr size_t reservedStep = size_t(256) << 10;
    const size_t at = size_t(m_rows) * size_t(m_idWidth);
    if (at + sizeof(quint32) > m_ids.size())
        m_ids.resize(m_ids.capacity() >= at + sizeof(quint32)
                         ? std::min(m_ids.capacity(), at + reservedStep)
                         : std::max(at + sizeof(quint32), m_ids.size() * 2));
    storeId(m_ids.data() + at, m_idWidth, id);
    ++m_rows;
}

namespace
{

// Whether `count` (1 to 7) bytes are equal, compared without a loop and without touching a
// byte past them.
Q_ALWAYS_INLINE bool tailEquals(const uchar *a, const uchar *b, qsizetype count)
{
    if (count >= 4) {
        // Two words of four that overlap in the middle.
        quint32 x, y, z, w;
        memcpy(&x, a, 4);
        memcpy(&y, b, 4);
        memcpy(&z, a + count - 4, 4);
        memcpy(&w, b + count - 4, 4);
        return ((x ^ y) | (z ^ w)) == 0;
    }
    // One to three bytes: the first, the middle and the last (some of them the same).
    return ((a[0] ^ b[0]) | (a[count / 2] ^ b[count / 2]) | (a[count - 1] ^ b[count - 1])) == 0;
}

} // namespace

template <typename Unit>
Q_ALWAYS_INLINE bool CompactSegment::entryEquals(quint32 entry, const Unit *text,
                                                 qsizetype size) const
{
    const quint32 begin = entry == 0 ? 0 : m_ends[entry - 1];
    if (qsizetype(m_ends[entry] - begin) != size)
        return false;
    if (m_wide)
        return std::equal(text, text + size, m_wideChars.data() + begin);
    if (sizeof(Unit) == 1) {
        // Cells are short: words compared in place of a call.
        const uchar *a = reinterpret_cast<const uchar *>(text);
        const uchar *b = m_narrowChars.data() + begin;
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            quint64 x, y;
            memcpy(&x, a + i, 8);
            memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        return i == size || tailEquals(a + i, b + i, size - i);
    }
    return std::equal(text, text + size, m_narrowChars.data() + begin);
}

uint CompactSegment::entryHash(quint32 entry) const
{
    return entryText(entry).hash();
}

void CompactSegment::makeTable()
{
    m_pool.reserve(0, [this](Slot slot) { return slotHash(slot); });
}

template <typename Unit>
Q_ALWAYS_INLINE int CompactSegment::findEntry(const Unit *text, qsizetype size, uint hash,
                                              size_t *freeSlot) const
{
    // Every cell of a pooling column comes here: the probe is written out so that the
    // comparison inlines (passed to TextTable::find, it was called per probe).
    const quint32 tag = hash & ~slotEntryMask;
    for (size_t i = m_pool.home(hash);; i = m_pool.after(i)) {
        const Slot slot = m_pool.slot(i);
        if (slot.isFree()) {
            *freeSlot = i;
            return -1;
        }
        if ((slot.bits & ~slotEntryMask) == tag && entryEquals(slot.entry(), text, size))
            return int(slot.entry());
    }
}

template <typename Unit>
void CompactSegment::appendUnits(const Unit *text, qsizetype size, uint hash)
{
    appendText(text, size, hash);
}

template <typename Unit>
Q_ALWAYS_INLINE void CompactSegment::appendText(const Unit *text, qsizetype size, uint hash)
{
    // Most cells: a text of a pooling segment whose table is made (there is none once pooling
    // stops), found in it. The rest is out of line, so that this inlines into batch loops.
    if (Q_LIKELY(size > 0 && m_pool.hasSlots())) {
        size_t freeSlot = 0;
        const int entry = findEntry(text, size, hash, &freeSlot);
        if (Q_LIKELY(entry >= 0)) {
            pushId(quint32(entry));
            if (Q_UNLIKELY(m_pool.countFound()))
                stopPooling();
            return;
        }
        addPooled(text, size, hash, freeSlot);
        return;
    }
    appendRarely(text, size, hash);
}

template <typename Unit>
void CompactSegment::appendRarely(const Unit *text, qsizetype size, uint hash)
{
    if (size == 0) {
        appendEmpty();
    } else if (!m_pooling) {
        pushId(addEntry(text, size));
    } else {
        // The first pooled text: the table is made.
        makeTable();
        appendText(text, size, hash);
    }
}

template <typename Unit>
void CompactSegment::addPooled(const Unit *text, qsizetype size, uint hash, size_t freeSlot)
{
    if (m_ends.size() + 1 >= slotEntryMask) {
        // No room in a slot for more entries: the texts are stored on their own from here.
        stopPooling();
        pushId(addEntry(text, size));
        return;
    }
    const quint32 entry = addEntry(text, size);
    m_pool.add(freeSlot, slotOf(hash, entry), [this](Slot slot) { return slotHash(slot); });
    pushId(entry);
    if (m_pool.countAdded())
        stopPooling();
}

template void CompactSegment::appendUnits(const char16_t *, qsizetype, uint);

Q_ALWAYS_INLINE void CompactSegment::appendCell(const CompactText &cell, uint hash)
{
    // Latin-1 cells, the most, take the lookup inline.
    if (cell.wide)
        appendUnits(cell.utf16(), cell.size, hash);
    else
        appendText(cell.latin1(), cell.size, hash);
}

void CompactSegment::appendCells(const CompactText *cells, size_t count)
{
    if (!m_pooling) {
        for (size_t i = 0; i < count; ++i) {
            const CompactText &cell = cells[i];
            if (cell.wide)
                appendRarely(cell.utf16(), cell.size, 0);
            else
                appendRarely(cell.latin1(), cell.size, 0);
        }
        return;
    }
    m_batchHashes.resize(count);
    m_batchEntries.resize(count);
    uint *hashes = m_batchHashes.data();
    int *entries = m_batchEntries.data();
    for (size_t i = 0; i < count; ++i) {
        const CompactText &cell = cells[i];
        hashes[i] = cell.size == 0 ? 0 : cell.hash();
    }
    // Each lookup of a text not in the cache misses three times: the table slot, the entry's
    // end offsets, its characters. Each is requested some cells ahead, one step after the
    // other. The hints go stale when the table grows or pooling stops, which costs nothing.
    // A small table stays in the cache: its lookups need no loading ahead.
    if (m_pool.slotCount() <= cachedTableSlots) {
        for (size_t i = 0; i < count; ++i)
            appendCell(cells[i], hashes[i]);
        return;
    }
    constexpr size_t slotAhead = 24;
    constexpr size_t entryAhead = 16;
    constexpr size_t textAhead = 8;
    const auto prefetchSlot = [&](size_t i) {
        if (cells[i].size > 0)
            prefetch(hashes[i]);
    };
    const auto prefetchEntryOf = [&](size_t i) {
        entries[i] = cells[i].size > 0 ? prefetchEntry(hashes[i]) : -1;
    };
    const auto prefetchTextOf = [&](size_t i) { prefetchEntryText(entries[i]); };
    for (size_t i = 0; i < std::min(count, slotAhead); ++i)
        prefetchSlot(i);
    for (size_t i = 0; i < std::min(count, entryAhead); ++i)
        prefetchEntryOf(i);
    for (size_t i = 0; i < std::min(count, textAhead); ++i)
        prefetchTextOf(i);
    for (size_t i = 0; i < count; ++i) {
        if (i + slotAhead < count)
            prefetchSlot(i + slotAhead);
        if (i + entryAhead < count)
            prefetchEntryOf(i + entryAhead);
        if (i + textAhead < count)
            prefetchTextOf(i + textAhead);
        appendCell(cells[i], hashes[i]);
    }
}
template void CompactSegment::appendUnits(const uchar *, qsizetype, uint);

void CompactSegment::appendEmpty(int count)
{
    for (int k = 0; k < count; ++k) {
        if (m_pooling && m_emptyEntryPlusOne != 0) {
            pushId(m_emptyEntryPlusOne - 1);
            continue;
        }
        const quint32 entry = addEntry(static_cast<const uchar *>(nullptr), 0);
        if (m_pooling)
            m_emptyEntryPlusOne = entry + 1;
        pushId(entry);
    }
}

void CompactSegment::appendEntry(quint32 entry)
{
    Q_ASSERT(entry < m_ends.size());
    pushId(entry);
    // Counted as a text the pool found, so that a column of repeated texts keeps pooling the
    // texts appended afresh.
    if (m_pool.hasSlots() && m_pool.countFound())
        stopPooling();
}

void CompactSegment::stopPooling()
{
    m_pooling = false;
    m_pool.giveUp();
    m_emptyEntryPlusOne = 0;
}

void CompactSegment::reserveRows(qint64 rows)
{
    if (m_rows == 0)
        return;
    m_reservedRows = true;
    if (rows <= m_rows)
        return;
    const double growth = double(rows) / double(m_rows);
    if (m_pooling) {
        if (m_idWidth > 0)
            m_ids.reserve(size_t(rows) * size_t(m_idWidth));
        return;
    }
    m_ends.reserve(size_t(double(m_ends.size()) * growth) + 64);
    if (m_wide)
        m_wideChars.reserve(size_t(double(m_wideChars.size()) * growth) + 1024);
    else
        m_narrowChars.reserve(size_t(double(m_narrowChars.size()) * growth) + 1024);
}

void CompactSegment::seal()
{
    m_pool.releaseSlots();
    std::vector<uint>().swap(m_batchHashes);
    std::vector<int>().swap(m_batchEntries);
    giveBackRoom(m_narrowChars);
    giveBackRoom(m_wideChars);
    giveBackRoom(m_ends);
    m_ids.resize(size_t(m_rows) * size_t(m_idWidth));
    giveBackRoom(m_ids);
}

// --- CompactColumn ----------------------------------------------------------------------

CompactColumn::CompactColumn(std::vector<Piece> pieces) : m_pieces(std::move(pieces))
{
    for (const Piece &piece : m_pieces)
        m_rowCount += piece.count;
}

CompactColumn::CompactColumn(Layout layout, int rows)
    : m_rowCount(rows), m_pieces(std::move(layout.pieces)), m_map(std::move(layout.map)),
      m_mapFrom(layout.mapFrom)
{
    Q_ASSERT(m_map && m_mapFrom >= 0 && size_t(m_mapFrom) + size_t(rows) <= m_map->size());
}

CompactColumn::CompactColumn(QVector<QString> cells)
    : m_rowCount(cells.size()), m_cellsMade(true), m_cells(std::move(cells))
{
    std::call_once(m_made, []() {});
}

namespace
{

// The segments of the pieces for which taken(segment) holds, each once, in order of its first
// piece, and per piece the index of its segment among them or -1.
template <typename Taken>
std::vector<const CompactSegment *> segmentsWhere(const std::vector<CompactColumn::Piece> &pieces,
                                                  std::vector<int> *indexOf, Taken taken)
{
    std::vector<const CompactSegment *> segments;
    indexOf->assign(pieces.size(), -1);
    for (size_t p = 0; p < pieces.size(); ++p) {
        const CompactSegment *segment = pieces[p].segment.get();
        if (!segment || !taken(*segment))
            continue;
        const auto found = std::find(segments.begin(), segments.end(), segment);
        (*indexOf)[p] = int(found - segments.begin());
        if (found == segments.end())
            segments.push_back(segment);
    }
    return segments;
}

} // namespace

std::vector<const CompactSegment *>
CompactColumn::distinctSegments(const std::vector<Piece> &pieces, std::vector<int> *indexOf)
{
    return segmentsWhere(pieces, indexOf, [](const CompactSegment &) { return true; });
}

std::vector<const CompactSegment *>
CompactColumn::segmentsSharingEntries(const std::vector<Piece> &pieces, std::vector<int> *indexOf)
{
    return segmentsWhere(pieces, indexOf,
                         [](const CompactSegment &segment) { return segment.hasRowReferences(); });
}

std::vector<int> CompactColumn::pieceStarts(const std::vector<Piece> &pieces)
{
    std::vector<int> starts;
    starts.reserve(pieces.size());
    int at = 0;
    for (const Piece &piece : pieces) {
        starts.push_back(at);
        at += piece.count;
    }
    return starts;
}

const QVector<QString> &CompactColumn::cells() const
{
    std::call_once(m_made, [this]() {
        Layout held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            held.pieces = m_pieces;
            held.map = m_map;
            held.mapFrom = m_mapFrom;
        }
        QVector<QString> cells(m_rowCount);
        makeCells(held, m_rowCount, cells.data());
        std::vector<Piece> released;
        RowMap releasedMap;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cells = std::move(cells);
        released.swap(m_pieces);
        releasedMap.swap(m_map);
        m_cellsMade = true;
    });
    return m_cells;
}

namespace
{

// Rows made in one go on one thread; also the size below which a segment's texts are not
// worth a thread of their own.
constexpr int runRows = 32768;

// The segments of the pieces that share their texts (a reference per row), each once, with one
// object per entry made on the idle cores; `of` gives, per piece, its segment's index among
// them or -1. A selection of `selectedRows` rows shares the texts of every segment with fewer
// entries too: it takes some of their rows more than once (a lookup's values, a joined side).
struct SharedTexts {
    std::vector<const CompactSegment *> segments;
    std::vector<std::vector<QString>> texts;
    std::vector<int> of;
};

SharedTexts sharedTextsOf(const std::vector<CompactColumn::Piece> &pieces, int selectedRows = -1)
{
    SharedTexts shared;
    shared.segments = CompactColumn::segmentsSharingEntries(pieces, &shared.of);
    for (size_t p = 0; p < pieces.size(); ++p) {
        const CompactSegment *segment = pieces[p].segment.get();
        if (!segment || shared.of[p] >= 0 || selectedRows <= segment->entries())
            continue;
        const auto found = std::find(shared.segments.begin(), shared.segments.end(), segment);
        shared.of[p] = int(found - shared.segments.begin());
        if (found == shared.segments.end())
            shared.segments.push_back(segment);
    }
    shared.texts.resize(shared.segments.size());
    const int count = int(shared.segments.size());
    runInParallel(count, idleHelperThreads(count, runRows), [&](int i) {
        const CompactSegment &segment = *shared.segments[size_t(i)];
        std::vector<QString> &made = shared.texts[size_t(i)];
        made.resize(size_t(segment.entries()));
        for (int e = 0; e < segment.entries(); ++e)
            made[size_t(e)] = segment.entryText(quint32(e)).toString();
    });
    return shared;
}

// The part of makeCells for a column without a map: runs of a piece's rows, one segment each.
void makeCellsInOrder(const std::vector<CompactColumn::Piece> &pieces, QString *out)
{
    // The work in runs of rows; a segment that shares its texts first gets one object per
    // entry, which its runs hand to their cells without touching the reference count (that
    // would make the cores fight over the counts of the few texts of a column like a region);
    // the references are added per entry at the end.
    struct Run {
        const CompactSegment *segment;
        int from;
        int count;
        QString *out;
        // The segment's index among the shared ones, or -1.
        int shared;
        std::vector<int> counts;
        bool done;
    };
    SharedTexts shared = sharedTextsOf(pieces);
    std::vector<Run> runs;
    QString *at = out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const CompactColumn::Piece &piece = pieces[p];
        const CompactSegment *segment = piece.segment.get();
        const int s = shared.of[p];
        for (int from = 0; segment && from < piece.count; from += runRows) {
            const int count = std::min(runRows, piece.count - from);
            runs.push_back(Run{segment, piece.from + from, count, at + from, s,
                               std::vector<int>(s >= 0 ? size_t(segment->entries()) : 0), false});
        }
        at += piece.count;
    }
    const auto settle = [&]() {
        for (Run &run : runs) {
            if (!run.done || run.shared < 0)
                continue;
            std::vector<QString> &texts = shared.texts[size_t(run.shared)];
            for (size_t e = 0; e < run.counts.size(); ++e) {
                if (run.counts[e] > 0)
                    texts[e].data_ptr()->ref.atomic.fetchAndAddRelaxed(run.counts[e]);
            }
        }
    };
    try {
        runInParallel(int(runs.size()), idleHelperThreads(int(runs.size()), runRows), [&](int i) {
            Run &run = runs[size_t(i)];
            const CompactSegment &segment = *run.segment;
            if (run.shared < 0) {
                for (int r = 0; r < run.count; ++r)
                    run.out[r] = segment.text(run.from + r).toString();
                run.done = true;
                return;
            }
            // Nothing here allocates: the run is done whole once it starts.
            const std::vector<QString> &texts = shared.texts[size_t(run.shared)];
            int *counts = run.counts.data();
            for (int r = 0; r < run.count; ++r) {
                const quint32 entry = segment.entryOf(run.from + r);
                const QString &text = texts[entry];
                if (text.isNull())
                    continue;
                run.out[r].data_ptr() = const_cast<QString &>(text).data_ptr();
                ++counts[entry];
            }
            run.done = true;
        });
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

// The part of makeCells for a selection: the rows in map order jump between pieces, so each
// of a few blocks of rows reads every piece, with counts of its own per shared entry.
void makeSelectedCells(const CompactColumn::Layout &layout, int rows, QString *out)
{
    const std::vector<CompactColumn::Piece> &pieces = layout.pieces;
    const std::vector<int> starts = CompactColumn::pieceStarts(pieces);
    SharedTexts shared = sharedTextsOf(pieces, rows);
    std::vector<std::vector<QString>> &texts = shared.texts;
    const int runs = (rows + runRows - 1) / runRows;
    const int blocks = std::max(1, std::min(runs, idleHelperThreads(runs, runRows) + 1));
    const int blockRows = (rows + blocks - 1) / blocks;
    // counts[block][shared][entry]: the references a block handed out, added at the end. They
    // are counted as they are handed out, so that a block cut short by an exception settles
    // exactly what it took.
    std::vector<std::vector<std::vector<int>>> counts(static_cast<size_t>(blocks));
    for (std::vector<std::vector<int>> &block : counts) {
        block.resize(shared.segments.size());
        for (size_t s = 0; s < shared.segments.size(); ++s)
            block[s].assign(size_t(shared.segments[s]->entries()), 0);
    }
    const auto settle = [&]() {
        for (const std::vector<std::vector<int>> &block : counts) {
            for (size_t s = 0; s < block.size(); ++s) {
                for (size_t e = 0; e < block[s].size(); ++e) {
                    if (block[s][e] > 0)
                        texts[s][e].data_ptr()->ref.atomic.fetchAndAddRelaxed(block[s][e]);
                }
            }
        }
    };
    try {
        runInParallel(blocks, blocks - 1, [&](int b) {
            const int begin = b * blockRows;
            const int end = std::min(rows, begin + blockRows);
            std::vector<std::vector<int>> &blockCounts = counts[size_t(b)];
            size_t p = 0;
            int pieceEnd = -1;
            for (int r = begin; r < end; ++r) {
                const int row = layout.pieceRow(r);
                if (row < 0)
                    continue;
                if (row >= pieceEnd || row < starts[p]) {
                    p = CompactColumn::pieceOf(starts, row);
                    pieceEnd = starts[p] + pieces[p].count;
                }
                const CompactColumn::Piece &piece = pieces[p];
                if (!piece.segment)
                    continue;
                const int at = piece.from + row - starts[p];
                const int s = shared.of[p];
                if (s < 0) {
                    out[r] = piece.segment->text(at).toString();
                    continue;
                }
                const quint32 entry = piece.segment->entryOf(at);
                const QString &text = texts[size_t(s)][entry];
                if (text.isNull())
                    continue;
                out[r].data_ptr() = const_cast<QString &>(text).data_ptr();
                ++blockCounts[size_t(s)][entry];
            }
        });
    } catch (...) {
        settle();
        throw;
    }
    settle();
}

} // namespace

void CompactColumn::makeCells(const Layout &layout, int rows, QString *out)
{
    if (layout.map)
        makeSelectedCells(layout, rows, out);
    else
        makeCellsInOrder(layout.pieces, out);
}

bool CompactColumn::layout(Layout *layout) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cellsMade)
        return false;
    layout->pieces = m_pieces;
    layout->map = m_map;
    layout->mapFrom = m_mapFrom;
    return true;
}

bool CompactColumn::pieces(std::vector<Piece> *pieces) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cellsMade || m_map)
        return false;
    *pieces = m_pieces;
    return true;
}

QString CompactColumn::text(int row) const
{
    Layout held;
    if (!layout(&held))
        return m_cells.at(row);
    return textAt(held, pieceStarts(held.pieces), row).toString();
}

CompactText CompactColumn::textAt(const Layout &layout, const std::vector<int> &starts, int r)
{
    const int at = layout.pieceRow(r);
    if (at < 0)
        return CompactText();
    const size_t i = pieceOf(starts, at);
    const Piece &piece = layout.pieces[i];
    return piece.segment ? piece.segment->text(piece.from + at - starts[i]) : CompactText();
}

std::shared_ptr<const ColumnNumbering>
CompactColumn::numbering(const std::function<bool(int rowsRead)> &progress, int interval) const
{
    std::lock_guard<std::recursive_mutex> lock(m_numberingMutex);
    if (m_numbering)
        return m_numbering;
    Layout held;
    std::shared_ptr<const ColumnNumbering> built =
        layout(&held) ? ColumnNumbering::fromLayout(held, m_rowCount, progress, interval)
                      : ColumnNumbering::fromCells(m_cells, progress, interval);
    if (!built)
        return nullptr;
    // A call made from within this build's progress may have kept one meanwhile.
    if (!m_numbering)
        m_numbering = std::move(built);
    return m_numbering;
}

std::shared_ptr<const ColumnNumbering> CompactColumn::keptNumbering() const
{
    std::lock_guard<std::recursive_mutex> lock(m_numberingMutex);
    return m_numbering;
}

std::shared_ptr<CompactColumn> CompactColumn::madeCopy() const
{
    Layout held;
    if (!layout(&held))
        return std::make_shared<CompactColumn>(m_cells);
    QVector<QString> cells(m_rowCount);
    makeCells(held, m_rowCount, cells.data());
    return std::make_shared<CompactColumn>(std::move(cells));
}

QVector<QString> &CompactColumn::editableCells()
{
    cells();
    std::lock_guard<std::recursive_mutex> lock(m_numberingMutex);
    m_numbering.reset();
    return m_cells;
}

std::shared_ptr<CompactColumn> CompactColumn::withoutFirstRows(int rows) const
{
    Layout held;
    if (!layout(&held)) {
        // Already made: one segment-less piece cannot hold them, so the cells are taken over
        // as a column of their own.
        return std::make_shared<CompactColumn>(m_cells.mid(rows));
    }
    rows = std::min(std::max(rows, 0), m_rowCount);
    if (held.map) {
        held.mapFrom += rows;
        return std::make_shared<CompactColumn>(std::move(held), m_rowCount - rows);
    }
    std::vector<Piece> rest;
    for (Piece piece : held.pieces) {
        const int dropped = std::min(rows, piece.count);
        rows -= dropped;
        piece.from += dropped;
        piece.count -= dropped;
        if (piece.count > 0)
            rest.push_back(std::move(piece));
    }
    return std::make_shared<CompactColumn>(std::move(rest));
}

// --- CompactColumn::Selector ------------------------------------------------------------

CompactColumn::Selector::Selector(LargeVector<int> rows)
    : m_rows(std::make_shared<const LargeVector<int>>(std::move(rows)))
{
}

CompactColumn::Selector::Selector(const std::vector<int> &rows)
    : Selector(LargeVector<int>(rows.begin(), rows.end()))
{
}

std::shared_ptr<CompactColumn> CompactColumn::Selector::select(const CompactColumn &column)
{
    Layout held;
    if (column.layout(&held))
        return select(held);
    // The cells are made: the selected ones are taken from them, sharing their texts.
    const QVector<QString> &cells = column.cells();
    const LargeVector<int> &rows = *m_rows;
    QVector<QString> selected;
    selected.reserve(int(rows.size()));
    for (const int r : rows)
        selected.append(r >= 0 ? cells.at(r) : QString());
    return std::make_shared<CompactColumn>(std::move(selected));
}

std::shared_ptr<CompactColumn> CompactColumn::Selector::select(const Layout &layout)
{
    const int count = int(m_rows->size());
    Layout selection;
    selection.pieces = layout.pieces;
    if (!layout.map) {
        selection.map = m_rows;
        return std::make_shared<CompactColumn>(std::move(selection), count);
    }
    for (const Composed &composed : m_composed) {
        if (composed.source == layout.map && composed.from == layout.mapFrom) {
            selection.map = composed.map;
            return std::make_shared<CompactColumn>(std::move(selection), count);
        }
    }
    LargeVector<int> map;
    map.reserve(m_rows->size());
    for (const int r : *m_rows)
        map.push_back(r >= 0 ? layout.pieceRow(r) : -1);
    selection.map = std::make_shared<const LargeVector<int>>(std::move(map));
    m_composed.push_back(Composed{layout.map, layout.mapFrom, selection.map});
    return std::make_shared<CompactColumn>(std::move(selection), count);
}

// --- CompactColumn::Joiner -------------------------------------------------------------

std::shared_ptr<CompactColumn> CompactColumn::ofTexts(const QString *texts, int count)
{
    TextsBuilder builder;
    for (int i = 0; i < count; ++i)
        builder.append(texts[i]);
    return builder.finish();
}

void CompactColumn::TextsBuilder::append(const QString &text)
{
    m_segment->append(text, TextTableBase::hashOf(text));
    ++m_count;
}

std::shared_ptr<CompactColumn> CompactColumn::TextsBuilder::finish()
{
    std::shared_ptr<CompactSegment> segment = std::move(m_segment);
    const int count = m_count;
    m_segment = std::make_shared<CompactSegment>();
    m_count = 0;
    if (count <= 0)
        return std::make_shared<CompactColumn>(std::vector<Piece>());
    segment->seal();
    return std::make_shared<CompactColumn>(std::vector<Piece>{Piece{std::move(segment), 0, count}});
}

std::shared_ptr<CompactColumn> CompactColumn::empty(int rows)
{
    return std::make_shared<CompactColumn>(std::vector<Piece>{Piece{nullptr, 0, rows}});
}

namespace
{

// Adds a piece after the others, merged with the last one when it continues it (the next rows
// of the same segment, or more empty cells).
void appendPiece(std::vector<CompactColumn::Piece> &pieces, const CompactColumn::Piece &piece)
{
    if (piece.count <= 0)
        return;
    if (!pieces.empty()) {
        CompactColumn::Piece &last = pieces.back();
        if (last.segment == piece.segment &&
            (!piece.segment || last.from + last.count == piece.from)) {
            last.count += piece.count;
            return;
        }
    }
    pieces.push_back(piece);
}

} // namespace

std::shared_ptr<CompactColumn>
CompactColumn::Joiner::join(const std::vector<const CompactColumn *> &columns)
{
    std::vector<Layout> layouts(columns.size());
    std::vector<int> rows(columns.size());
    bool firstMade = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        rows[i] = columns[i]->rowCount();
        if (columns[i]->layout(&layouts[i]))
            continue;
        if (i == 0) {
            firstMade = true;
            break;
        }
        // Made cells after compact ones (a row edited since, say): their texts get a segment.
        const QVector<QString> &cells = columns[i]->cells();
        ofTexts(cells.constData(), cells.size())->layout(&layouts[i]);
    }
    if (firstMade) {
        QVector<QString> cells = columns.front()->cells();
        for (size_t i = 1; i < columns.size(); ++i) {
            const CompactColumn &column = *columns[i];
            Layout held;
            if (!column.layout(&held)) {
                cells += column.cells();
                continue;
            }
            const int at = cells.size();
            cells.resize(at + column.rowCount());
            makeCells(held, column.rowCount(), cells.data() + at);
        }
        return std::make_shared<CompactColumn>(std::move(cells));
    }

    // The pieces one after another; with a map anywhere, one map over all of them.
    std::vector<Piece> pieces;
    std::vector<Part> parts;
    bool mapped = false;
    int base = 0;
    qint64 total = 0;
    for (size_t i = 0; i < layouts.size(); ++i) {
        const Layout &layout = layouts[i];
        mapped = mapped || layout.map;
        parts.push_back(Part{layout.map, layout.mapFrom, rows[i], base});
        for (const Piece &piece : layout.pieces) {
            pieces.push_back(piece);
            base += piece.count;
        }
        total += rows[i];
    }
    if (total > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    if (!mapped) {
        std::vector<Piece> merged;
        merged.reserve(pieces.size());
        for (const Piece &piece : pieces)
            appendPiece(merged, piece);
        return std::make_shared<CompactColumn>(std::move(merged));
    }
    Layout joined;
    joined.pieces = std::move(pieces);
    for (const Composed &composed : m_composed) {
        if (composed.parts == parts) {
            joined.map = composed.map;
            return std::make_shared<CompactColumn>(std::move(joined), int(total));
        }
    }
    LargeVector<int> map;
    map.reserve(size_t(total));
    for (const Part &part : parts) {
        if (!part.map) {
            for (int r = 0; r < part.rows; ++r)
                map.push_back(part.base + r);
            continue;
        }
        const int *from = part.map->data() + part.mapFrom;
        for (int r = 0; r < part.rows; ++r)
            map.push_back(from[r] < 0 ? -1 : part.base + from[r]);
    }
    joined.map = std::make_shared<const LargeVector<int>>(std::move(map));
    m_composed.push_back(Composed{std::move(parts), joined.map});
    return std::make_shared<CompactColumn>(std::move(joined), int(total));
}

// --- CompactColumn::Reader --------------------------------------------------------------

CompactColumn::Reader::Reader(const CompactColumn &column)
{
    if (column.layout(&m_layout)) {
        m_starts = pieceStarts(m_layout.pieces);
    } else {
        m_cells = column.cells();
        m_made = true;
    }
}

CompactColumn::Reader::Reader(const QVector<QString> &cells) : m_made(true), m_cells(cells) {}

CompactText CompactColumn::Reader::text(int r)
{
    int piece;
    quint32 entry;
    return locate(r, &piece, &entry);
}

CompactText CompactColumn::Reader::text(int r, int *piece, quint32 *entry)
{
    return locate(r, piece, entry);
}

void CompactColumn::Reader::texts(int from, int count, CompactText *out, size_t stride)
{
    int piece;
    quint32 entry;
    for (int i = 0; i < count; ++i) {
        const CompactText text = locate(from + i, &piece, &entry);
        TextTableBase::prefetchLine(text.data);
        out[size_t(i) * stride].set(text.data, text.size, text.wide);
    }
}

Q_ALWAYS_INLINE CompactText CompactColumn::Reader::locate(int r, int *pieceIndex, quint32 *entry)
{
    *pieceIndex = -1;
    if (m_made) {
        const QString &text = m_cells.at(r);
        return CompactText{text.constData(), int(text.size()), true};
    }
    const int row = m_layout.pieceRow(r);
    if (row < 0)
        return CompactText();
    if (row >= m_pieceEnd || row < m_starts[m_piece]) {
        m_piece = pieceOf(m_starts, row);
        m_pieceEnd = m_starts[m_piece] + m_layout.pieces[m_piece].count;
    }
    const Piece &piece = m_layout.pieces[m_piece];
    if (!piece.segment)
        return CompactText();
    *pieceIndex = int(m_piece);
    *entry = piece.segment->entryOf(piece.from + row - m_starts[m_piece]);
    return piece.segment->entryText(*entry);
}

void CompactColumn::Reader::prefetch(int r, int step) const
{
    if (m_made)
        return;
    const int row = m_layout.pieceRow(r);
    if (row < 0)
        return;
    const size_t p = pieceOf(m_starts, row);
    const Piece &piece = m_layout.pieces[p];
    if (!piece.segment)
        return;
    const int segmentRow = piece.from + row - m_starts[p];
    if (step == 0)
        piece.segment->prefetchRowEntry(segmentRow);
    else if (step == 1)
        piece.segment->prefetchRowBounds(segmentRow);
    else
        piece.segment->prefetchRowText(segmentRow);
}

bool CompactColumn::sameText(const CompactText &a, const CompactText &b)
{
    if (a.size != b.size)
        return false;
    if (a.size == 0 || (a.data == b.data && a.wide == b.wide))
        return true;
    if (a.wide == b.wide)
        return std::memcmp(a.data, b.data, size_t(a.size) * (a.wide ? 2 : 1)) == 0;
    const CompactText &narrow = a.wide ? b : a;
    const CompactText &wide = a.wide ? a : b;
    const uchar *n = narrow.latin1();
    const char16_t *w = wide.utf16();
    for (int i = 0; i < a.size; ++i) {
        if (char16_t(n[i]) != w[i])
            return false;
    }
    return true;
}
