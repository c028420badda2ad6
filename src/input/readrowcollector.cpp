#include "input/readrowcollector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/mman.h>

namespace
{

// Asks for huge pages over the whole 2 MB pages of a large buffer that is about to be
// filled: one page fault per 2 MB rather than per 4 KB. Only advice; nothing changes when
// the system gives none.
void adviseHugePages(void *begin, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    if (bytes < 2 * hugePage)
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(hugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}

} // namespace

ReadRowCollector::ReadRowCollector(Dataset &dataset, bool trim, bool simplify, bool ignoreEmptyRows)
    : m_dataset(dataset), m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows)
{
    m_clean.reserve(256);
}

qsizetype ReadRowCollector::keep(const QChar *begin, const QChar *end)
{
    const qsizetype start = qsizetype(m_rowChars.size());
    m_rowChars.insert(m_rowChars.end(), begin, end);
    return start;
}

void ReadRowCollector::addCell(const QChar *text, qsizetype length, bool stable, bool plain)
{
    if (m_skipping)
        return;
    const int column = int(m_cells.size() - m_rowStartCell);
    if (column >= maxColumns)
        throw TooManyColumns{m_rowsEnded};
    const QChar *begin = text;
    const QChar *end = text + length;
    bool copied = false;
    if (plain) {
        // Printable ASCII: only spaces can be trimmed, and nothing needs simplifying.
        if (m_trim) {
            while (begin < end && begin->unicode() == ' ')
                ++begin;
            while (end > begin && (end - 1)->unicode() == ' ')
                --end;
        }
    } else {
        if (m_trim) {
            while (begin < end && begin->isSpace())
                ++begin;
            while (end > begin && (end - 1)->isSpace())
                --end;
        }
        if (m_simplify && begin < end) {
            // Only cells that hold white space other than plain spaces need the buffer.
            const QChar *p = begin;
            while (p < end && (p->unicode() == ' ' || !p->isSpace()))
                ++p;
            if (p < end) {
                m_clean.assign(begin, p);
                for (; p < end; ++p) {
                    if (p->unicode() == '\r')
                        continue;
                    m_clean.push_back(p->isSpace() ? QChar(QLatin1Char(' ')) : *p);
                }
                begin = m_clean.data();
                end = begin + m_clean.size();
                copied = true;
            }
        }
    }
    CellSpan span{nullptr, 0, end - begin, column, 0};
    if (begin < end) {
        m_rowHasText = true;
        if (stable && !copied)
            span.chars = begin;
        else
            span.offset = keep(begin, end);
    }
    m_cells.push_back(span);
}

void ReadRowCollector::recordWidth(int width, qint64 inputRow)
{
    // Rows of a file mostly share one width: keep the last entry at hand.
    if (width != m_lastWidth || !m_lastWidthEntry) {
        auto it = m_widths.find(width);
        if (it == m_widths.end())
            it = m_widths.insert(width, qMakePair(qint64(0), inputRow));
        m_lastWidth = width;
        m_lastWidthEntry = &it.value();
    }
    ++m_lastWidthEntry->first;
}

void ReadRowCollector::endRow(qint64 inputRow)
{
    ++m_rowsEnded;
    if (m_skipping) {
        clearRow();
        return;
    }
    const int width = int(m_cells.size() - m_rowStartCell);
    recordWidth(width, inputRow);
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRows;
        clearRow();
        return;
    }
    if (width > m_widest)
        m_widest = width;
    m_rowEnds.push_back(m_cells.size());
    m_rowStartCell = m_cells.size();
    m_rowStartChar = m_rowChars.size();
    m_rowHasText = false;
    if (int(m_rowEnds.size()) >= batchRows)
        flushRows();
}

void ReadRowCollector::flushRows()
{
    const size_t ended = m_rowStartCell;
    const int pending = int(m_rowEnds.size());
    if (pending == 0)
        return;
    // The pool of each column for this batch; null where the cells are stored unpooled.
    m_flushPools.assign(size_t(m_widest), nullptr);
    if (Dataset::optimizeFor != 1) {
        if (m_pools.size() < size_t(m_widest))
            m_pools.resize(size_t(m_widest));
        for (int c = 0; c < m_widest; ++c) {
            if (!isUnpooled(c) && !m_pools[size_t(c)].isBypassed())
                m_flushPools[size_t(c)] = &m_pools[size_t(c)];
        }
    }
    CellPool *const *pools = m_flushPools.data();
    for (size_t i = 0; i < ended; ++i) {
        CellSpan &span = m_cells[i];
        span.hash = span.length > 0 && pools[span.column] ? StringPool::hashOf(cellText(span)) : 0;
    }

    // The cells go straight into their columns. A row wider than the rows before it adds
    // columns that are empty for those rows; a narrower row leaves the rest of its columns
    // empty. Each column holds the rows stored so far and reserves room for the rows the text
    // is likely to hold: the room is only reserved, so memory pages are touched as rows come
    // rather than all at once when a column grows.
    const int needed = m_rowCount + pending;
    if (needed > m_capacity || int(m_columns.size()) < m_widest) {
        if (needed > m_capacity)
            m_capacity = capacityFor(needed);
        m_columns.resize(std::max(int(m_columns.size()), m_widest));
        for (QVector<QString> &column : m_columns) {
            if (column.capacity() < m_capacity) {
                column.reserve(m_capacity);
                adviseHugePages(column.data(), size_t(column.capacity()) * sizeof(QString));
            }
        }
    }
    for (QVector<QString> &column : m_columns)
        column.resize(needed);
    m_columnData.resize(size_t(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnData[size_t(c)] = m_columns[c].data();
    QString *const *columns = m_columnData.data();

    // In columns with many distinct texts each pool lookup misses the caches: the table slot
    // of a cell some cells ahead is requested, so that the lookups wait for memory together
    // rather than one after another.
    constexpr size_t slotAhead = 48;
    const auto prefetchSlot = [&](size_t i) {
        const CellSpan &span = m_cells[i];
        if (span.length > 0 && pools[span.column])
            pools[span.column]->prefetch(span.hash);
    };
    for (size_t i = 0; i < std::min(ended, slotAhead); ++i)
        prefetchSlot(i);
    size_t cell = 0;
    for (const size_t rowEnd : m_rowEnds) {
        for (; cell < rowEnd; ++cell) {
            if (cell + slotAhead < ended)
                prefetchSlot(cell + slotAhead);
            const CellSpan &span = m_cells[cell];
            if (span.length == 0)
                continue;
            const int column = span.column;
            CellPool *const pool = pools[column];
            if (pool) {
                pool->store(cellText(span), span.hash, columns[column][m_rowCount]);
                if (m_poolProbe > 0 && countProbe(column))
                    m_flushPools[size_t(column)] = nullptr;
            } else {
                columns[column][m_rowCount] = cellText(span).toString();
            }
        }
        ++m_rowCount;
    }
    m_rowEnds.clear();
    // The current row stays, moved to the front.
    m_cells.erase(m_cells.begin(), m_cells.begin() + qsizetype(ended));
    if (m_rowStartChar > 0) {
        for (CellSpan &span : m_cells) {
            if (!span.chars)
                span.offset -= qsizetype(m_rowStartChar);
        }
        m_rowChars.erase(m_rowChars.begin(), m_rowChars.begin() + qsizetype(m_rowStartChar));
    }
    m_rowStartCell = 0;
    m_rowStartChar = 0;
}

void ReadRowCollector::setPoolProbe(int texts)
{
    m_poolProbe = std::max(0, texts);
}

bool ReadRowCollector::countProbe(int column)
{
    if (size_t(column) >= m_probes.size()) {
        m_probes.resize(size_t(column) + 1, 0);
        m_unpooled.resize(size_t(column) + 1, 0);
    }
    if (++m_probes[size_t(column)] != m_poolProbe)
        return false;
    if (size_t(column) < m_pools.size() &&
        qint64(m_pools[size_t(column)].size()) * 100 >= qint64(m_poolProbe) * 99)
        m_unpooled[size_t(column)] = 1;
    return m_unpooled[size_t(column)] != 0;
}

int ReadRowCollector::capacityFor(int rows) const
{
    // Twice as many when nothing better is known; else the rows that the text read so far
    // promises for the whole text, and a quarter more in case the rest has shorter rows.
    qint64 wanted = qint64(rows) * 2;
    if (m_expectedChars > 0 && m_charsRead > 0) {
        const double promised = double(rows) * double(m_expectedChars) / double(m_charsRead);
        wanted = std::max(qint64(rows) + 1024, qint64(promised * 1.25) + 1024);
    }
    return int(std::min<qint64>(std::max<qint64>(wanted, 1024), std::numeric_limits<int>::max()));
}

void ReadRowCollector::endBlock()
{
    flushRows();
    for (CellSpan &span : m_cells) {
        if (span.chars) {
            span.offset = keep(span.chars, span.chars + span.length);
            span.chars = nullptr;
        }
    }
}

void ReadRowCollector::clearRow()
{
    m_cells.resize(m_rowStartCell);
    m_rowChars.resize(m_rowStartChar);
    m_rowHasText = false;
}

void ReadRowCollector::appendRow(const QStringList &row, qint64 inputRow)
{
    for (const QString &cell : row)
        addCell(cell.constData(), cell.size());
    endRow(inputRow);
}

void ReadRowCollector::settlePools()
{
    for (CellPool &pool : m_pools)
        pool.settle();
}

ReadRowCollector::~ReadRowCollector()
{
    // The cells must hold all their references before they go.
    settlePools();
}

void ReadRowCollector::finish()
{
    flushRows();
    settlePools();
    std::vector<CellPool>().swap(m_pools);
    for (QVector<QString> &column : m_columns) {
        column.resize(m_rowCount);
        // Room reserved for rows that did not come is given back where it is worth a copy:
        // the unused room of a large column was never touched and takes no memory pages.
        if (column.capacity() > m_rowCount + m_rowCount / 4 && column.capacity() < smallColumn)
            column.squeeze();
    }
    m_dataset.appendInternedColumns(std::move(m_columns), m_rowCount);
    m_columns.clear();
    m_rowCount = 0;
    m_capacity = 0;
}

QVector<QVector<QString>> ReadRowCollector::takeColumns(int *rowCount)
{
    flushRows();
    settlePools();
    std::vector<CellPool>().swap(m_pools);
    for (QVector<QString> &column : m_columns)
        column.resize(m_rowCount);
    QVector<QVector<QString>> columns;
    columns.swap(m_columns);
    *rowCount = m_rowCount;
    m_rowCount = 0;
    m_capacity = 0;
    return columns;
}

void ReadRowCollector::discard()
{
    settlePools();
    m_columns.clear();
    std::vector<CellPool>().swap(m_pools);
    m_rowCount = 0;
    m_capacity = 0;
    m_rowEnds.clear();
    m_cells.clear();
    m_rowChars.clear();
    m_rowStartCell = 0;
    m_rowStartChar = 0;
    m_rowHasText = false;
    m_widths.clear();
    m_lastWidthEntry = nullptr;
    m_lastWidth = -1;
}

// --- The column pools ---------------------------------------------------------------------

namespace
{

constexpr size_t minimumPoolSlots = 16;

} // namespace

void ReadRowCollector::CellPool::swap(CellPool &other) noexcept
{
    m_slots.swap(other.m_slots);
    std::swap(m_mask, other.m_mask);
    std::swap(m_count, other.m_count);
    std::swap(m_probed, other.m_probed);
    std::swap(m_nextCheck, other.m_nextCheck);
    std::swap(m_checkedTexts, other.m_checkedTexts);
    std::swap(m_checkedCount, other.m_checkedCount);
    std::swap(m_bypassed, other.m_bypassed);
    std::swap(m_hasCounted, other.m_hasCounted);
}

void ReadRowCollector::CellPool::rehash(size_t slotCount)
{
    // The new table is made before the old one is touched: when memory runs out, the old one
    // stays whole with the references it counted.
    std::vector<Slot> fresh;
    fresh.reserve(slotCount);
    adviseHugePages(fresh.data(), slotCount * sizeof(Slot));
    fresh.resize(slotCount);
    const uint mask = uint(slotCount - 1);
    for (Slot &slot : m_slots) {
        if (slot.length == 0)
            continue;
        size_t i = slot.hash & mask;
        while (fresh[i].length != 0)
            i = (i + 1) & mask;
        Slot &to = fresh[i];
        to.hash = slot.hash;
        to.length = slot.length;
        to.text.swap(slot.text);
        to.counted = slot.counted;
        to.inlined = slot.inlined;
        memcpy(to.chars, slot.chars, sizeof(to.chars));
    }
    m_slots.swap(fresh);
    m_mask = mask;
}

void ReadRowCollector::CellPool::insert(size_t at, QStringView text, uint hash, QString &cell)
{
    Slot &slot = m_slots[at];
    const qsizetype length = text.size();
    slot.text = text.toString();
    slot.hash = hash;
    slot.length = int(length);
    slot.inlined = length <= inlineChars;
    for (qsizetype k = 0; slot.inlined && k < length; ++k) {
        const ushort u = text[k].unicode();
        slot.inlined = u < 0x100;
        slot.chars[k] = char(u);
    }
    cell = slot.text;
    ++m_count;
    // At most three quarters full: the probe sequences stay short, and most probes end
    // within the slot's cache line.
    if (size_t(m_count) * 4 > m_slots.size() * 3)
        rehash(m_slots.size() * 2);
}

void ReadRowCollector::CellPool::store(QStringView text, uint hash, QString &cell)
{
    if (m_bypassed) {
        cell = text.toString();
        return;
    }
    if (m_slots.empty())
        rehash(minimumPoolSlots);
    const qsizetype length = text.size();
    const QChar *chars = text.data();
    size_t i = hash & m_mask;
    for (;; i = (i + 1) & m_mask) {
        Slot &slot = m_slots[i];
        if (slot.length == 0) {
            insert(i, text, hash, cell);
            break;
        }
        if (slot.hash != hash || slot.length != length)
            continue;
        if (slot.inlined) {
            qsizetype k = 0;
            while (k < length && chars[k].unicode() == uchar(slot.chars[k]))
                ++k;
            if (k < length)
                continue;
            // The cell shares the pooled text; settle() adds its reference.
            Q_ASSERT(cell.isNull());
            cell.data_ptr() = slot.text.data_ptr();
            ++slot.counted;
            m_hasCounted = true;
            break;
        }
        if (memcmp(slot.text.constData(), chars, size_t(length) * sizeof(QChar)) != 0)
            continue;
        cell = slot.text;
        break;
    }
    if (++m_probed == m_nextCheck)
        checkPooling();
}

void ReadRowCollector::CellPool::checkPooling()
{
    // Pooling pays where texts repeat. It is given up when 99% or more of the first 4,096
    // texts differed (ids), when more than 90% of the first 65,536 did (as StringPool does),
    // or later when more than three quarters of the texts since the last check were new
    // (free text that repeats now and then): such a column's table would grow with nearly
    // every text and hold more than it saves.
    const qint64 texts = m_probed - m_checkedTexts;
    const qint64 added = qint64(m_count) - m_checkedCount;
    bool giveUp = false;
    if (m_probed == earlyCheck)
        giveUp = added * 100 >= texts * 99;
    else if (m_checkedTexts == 0)
        giveUp = added * 10 > texts * 9;
    else
        giveUp = added * 4 > texts * 3;
    if (!giveUp) {
        if (m_probed == earlyCheck) {
            m_nextCheck = StringPool::adaptiveProbe;
        } else {
            m_checkedTexts = m_probed;
            m_checkedCount = m_count;
            m_nextCheck = m_probed * 2;
        }
        return;
    }
    settle();
    std::vector<Slot>().swap(m_slots);
    m_mask = 0;
    m_count = 0;
    m_bypassed = true;
}

void ReadRowCollector::CellPool::settle()
{
    if (!m_hasCounted)
        return;
    for (Slot &slot : m_slots) {
        if (slot.counted > 0) {
            slot.text.data_ptr()->ref.atomic.fetchAndAddRelaxed(slot.counted);
            slot.counted = 0;
        }
    }
    m_hasCounted = false;
}
