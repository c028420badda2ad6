#include "transforms/merge/keyindex.h"

#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "data/textbuffermap.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{

const int ProgressStep = 1000;

// The group of every cell of a key column, in row order: keys.insert (numbering new keys) on
// the build side, keys.find (-1 for a key the build side lacks) on the probe side. Cells that
// share their characters with an earlier cell take its group without hashing the key again.
// False (the groups incomplete) when progress asked to stop.
template <typename Lookup>
bool groupColumn(const Dataset &data, ColumnIndex column, bool caseSensitive, int *groups,
                 double done, double total, const ProgressCallback &progress, Lookup lookup)
{
    const QString *cells = data.columnCells(column).constData();
    int *out = groups;
    TextBufferMap seen;
    QString buffer;
    for (int r = 0; r < data.rowCount(); ++r) {
        if (r % ProgressStep == 0 && !progress((done + r) / total))
            return false;
        const QString &cell = cells[r];
        int group = seen.find(cell);
        if (group == TextBufferMap::NotFound) {
            // The map holds the group + 1, so that -1 (not found) is kept as 0.
            const QStringView key = KeyIndex::folded(cell, caseSensitive, buffer);
            group = lookup(key, KeyIndex::hashOf(key));
            seen.insert(cell, group + 1);
        } else {
            group -= 1;
        }
        out[r] = group;
    }
    return true;
}

// Rows of a key column looked up together: the unit of spreading the lookups over threads
// and of reporting their progress.
const int GroupChunkRows = 8192;

// groupColumn() for a compact column's rows, read from its arenas: the text of each entry of
// a segment that shares its entries between rows is folded and looked up once (when its first
// row is met), every other text once per row. With `threads` above 1 (only for a lookup that
// changes nothing) the rows are shared out in chunks: threads meeting one entry at once may
// both look it up, finding the same group. lookup(key, hash) looks up in index.
template <typename Lookup>
bool groupCompactColumn(const CompactColumn &column, const CompactColumn::Layout &layout,
                        bool caseSensitive, int *out, int threads, double done, double total,
                        const ProgressCallback &progress, const KeyIndex &index, Lookup lookup)
{
    // The group + 2 of each shared entry once looked up (0 before; group -1 is a key the other
    // side lacks).
    EntryResults<std::atomic<int>> entryGroups(layout.pieces,
                                               EntryResults<std::atomic<int>>::AtOnce);
    const int rows = column.rowCount();
    const int chunks = (rows + GroupChunkRows - 1) / GroupChunkRows;
    std::atomic<int> begun{0};
    return runInParallel(
        chunks, threads - 1,
        [&](int chunk) {
            ++begun;
            CompactColumn::Reader reader(column);
            // Lookups wait a few rows, their slots loaded meanwhile: in a large index nearly
            // every lookup would otherwise wait for memory on its own. A row whose shared
            // entry is met again before its lookup was made is looked up again (to the same
            // group).
            constexpr int Ahead = 8;
            struct Pending {
                int row;
                std::atomic<int> *cache; // the entry's group + 2, where kept
                uint hash;
                QStringView key;
                QString buffer;
            };
            Pending pending[Ahead];
            int queued = 0;
            const auto lookUpPending = [&](Pending &waiting) {
                out[waiting.row] = lookup(waiting.key, waiting.hash);
                if (waiting.cache)
                    waiting.cache->store(out[waiting.row] + 2, std::memory_order_relaxed);
            };
            const int end = std::min(rows, (chunk + 1) * GroupChunkRows);
            for (int r = chunk * GroupChunkRows; r < end; ++r) {
                int piece;
                quint32 entry;
                const CompactText text = reader.text(r, &piece, &entry);
                // An empty cell of no segment, or a made cell, is looked up on its own.
                std::atomic<int> *cache = entryGroups.at(piece, entry);
                if (cache) {
                    const int group = cache->load(std::memory_order_relaxed);
                    if (group != 0) {
                        out[r] = group - 2;
                        continue;
                    }
                }
                Pending &next = pending[queued % Ahead];
                if (queued >= Ahead)
                    lookUpPending(next);
                next.row = r;
                next.cache = cache;
                next.key = KeyIndex::folded(text, caseSensitive, next.buffer);
                next.hash = KeyIndex::hashOf(next.key);
                index.prefetch(next.hash);
                ++queued;
            }
            for (int i = std::max(0, queued - Ahead); i < queued; ++i)
                lookUpPending(pending[i % Ahead]);
        },
        [&]() { return progress((done + double(begun) * GroupChunkRows) / total); });
}

// groupColumn() for a column that keeps its numbering (a compact column): from a numbering
// kept already, each distinct text is folded and looked up once, in order of first
// appearance, and every row takes its text's group; else from the column's arenas
// (groupCompactColumn()), on `threads` threads. The column's cells are never made. Other columns go
// through groupColumn(). lookup(key, hash) looks up in index (insert or find).
template <typename Lookup>
bool groupKeyColumn(const Dataset &data, ColumnIndex column, bool caseSensitive, int *groups,
                    int threads, double done, double total, const ProgressCallback &progress,
                    const KeyIndex &index, Lookup lookup)
{
    CompactColumn::Layout layout;
    const std::shared_ptr<const ColumnNumbering> numbering = data.keptColumnNumbering(column);
    if (!numbering) {
        const CompactColumns compact = data.compactColumns();
        if (compact.isEmpty() || !compact.at(column.value())->layout(&layout))
            return groupColumn(data, column, caseSensitive, groups, done, total, progress, lookup);
        return groupCompactColumn(*compact.at(column.value()), layout, caseSensitive, groups,
                                  threads, done, total, progress, index, lookup);
    }
    if (!progress(done / total))
        return false;
    std::vector<int> groupOf(size_t(numbering->size()));
    QString buffer;
    for (int id = 0; id < numbering->size(); ++id) {
        const QStringView key = KeyIndex::folded(numbering->text(id), caseSensitive, buffer);
        groupOf[size_t(id)] = lookup(key, KeyIndex::hashOf(key));
    }
    const RowIds &ids = numbering->ids();
    for (int r = 0; r < data.rowCount(); ++r)
        groups[r] = groupOf[size_t(ids[size_t(r)])];
    return true;
}

} // namespace

KeyIndex::KeyIndex(int expected)
{
    const size_t n = size_t(std::max(expected, 0));
    m_table.reserve(n, slotHash);
    m_offsets.reserve(n + 1);
}

bool KeyIndex::equals(int group, QStringView key) const
{
    const size_t begin = m_offsets[size_t(group)];
    const size_t length = m_offsets[size_t(group) + 1] - begin;
    // An empty key may have no characters at all (a null view): memcmp must not see it.
    return length == size_t(key.size()) &&
           (length == 0 || std::memcmp(m_chars.data() + begin, key.utf16(),
                                       size_t(length) * sizeof(char16_t)) == 0);
}

size_t KeyIndex::slotOf(QStringView key, uint hash) const
{
    return m_table.find(hash, [this, key, hash](const Slot &slot) {
        return slot.hash == hash && equals(slot.group, key);
    });
}

int KeyIndex::insert(QStringView key, uint hash)
{
    const size_t i = slotOf(key, hash);
    if (!m_table.slot(i).isFree())
        return m_table.slot(i).group;
    const int group = size();
    m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
    m_offsets.push_back(m_chars.size());
    m_table.add(i, Slot{hash, group}, slotHash);
    return group;
}

int KeyIndex::find(QStringView key, uint hash) const
{
    return m_table.slot(slotOf(key, hash)).group;
}

QString KeyIndex::key(int group) const
{
    const size_t begin = m_offsets[size_t(group)];
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + begin),
                   int(m_offsets[size_t(group) + 1] - begin));
}

QStringView KeyIndex::folded(QStringView key, bool caseSensitive, QString &buffer)
{
    if (caseSensitive)
        return key;
    const int size = int(key.size());
    const QChar *text = key.data();
    bool upper = false;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128) {
            buffer = key.toString().toLower();
            return buffer;
        }
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (!upper)
        return key;
    buffer.resize(size);
    QChar *out = buffer.data();
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return buffer;
}

QStringView KeyIndex::folded(const CompactText &key, bool caseSensitive, QString &buffer)
{
    if (key.wide)
        return folded(QStringView(key.utf16(), key.size), caseSensitive, buffer);
    if (key.size == 0)
        return QStringView();
    buffer.resize(key.size);
    QChar *out = buffer.data();
    const uchar *in = key.latin1();
    for (int i = 0; i < key.size; ++i)
        out[i] = QChar(char16_t(in[i]));
    // Folding the widened text builds its result in the same buffer: an ASCII key is
    // lower-cased in place, any other made anew from a copy.
    return folded(QStringView(buffer), caseSensitive, buffer);
}

std::vector<int> rowsPerGroup(const int *groups, int rows, int groupCount)
{
    std::vector<int> counts(size_t(std::max(groupCount, 0)), 0);
    for (int r = 0; r < rows; ++r)
        ++counts[size_t(groups[r])];
    return counts;
}

int keyPassThreads(qint64 rows, int pieces)
{
    return rows < ParallelKeyRows ? 1 : std::max(1, std::min(idleProcessorCores(), pieces));
}

bool numberKeys(const Dataset &data, ColumnIndex column, bool caseSensitive, int *groups,
                KeyIndex &keys, double done, double total, const ProgressCallback &progress)
{
    return groupKeyColumn(data, column, caseSensitive, groups, 1, done, total, progress, keys,
                          [&keys](QStringView key, uint hash) { return keys.insert(key, hash); });
}

bool groupKeys(const Dataset &build, ColumnIndex buildColumn, bool caseSensitive, int *buildGroup,
               const Dataset &probe, ColumnIndex probeColumn, int *probeGroup, KeyIndex &keys,
               const ProgressCallback &progress)
{
    const double total = std::max(1.0, double(build.rowCount()) + probe.rowCount());
    // Numbering changes the index, so it takes one thread; looking up only reads it.
    const int probeChunks = (probe.rowCount() + GroupChunkRows - 1) / GroupChunkRows;
    return numberKeys(build, buildColumn, caseSensitive, buildGroup, keys, 0.0, total, progress) &&
           groupKeyColumn(probe, probeColumn, caseSensitive, probeGroup,
                          keyPassThreads(probe.rowCount(), probeChunks), build.rowCount(), total,
                          progress, keys,
                          [&keys](QStringView key, uint hash) { return keys.find(key, hash); });
}
