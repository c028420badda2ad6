#include "input/readrowcollector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/mman.h>

ReadRowCollector::ReadRowCollector(Dataset &dataset, bool trim, bool simplify, bool ignoreEmptyRows)
    : m_dataset(dataset), m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows)
{
    m_clean.reserve(256);
}

bool ReadRowCollector::isKept(const void *chars, qsizetype from) const
{
    const auto at = reinterpret_cast<quintptr>(chars);
    return at >= reinterpret_cast<quintptr>(m_rowChars.data() + from) &&
           at < reinterpret_cast<quintptr>(m_rowChars.data() + m_rowChars.size());
}

void ReadRowCollector::moveKeptCells(qsizetype from, const QChar *to)
{
    for (std::vector<CompactText> &cells : m_columnCells) {
        for (CompactText &cell : cells) {
            if (cell.size > 0 && isKept(cell.data, from))
                cell.data = to + (static_cast<const QChar *>(cell.data) - m_rowChars.data() - from);
        }
    }
}

const QChar *ReadRowCollector::keep(const QChar *begin, const QChar *end)
{
    const size_t size = size_t(end - begin);
    if (m_rowChars.size() + size > m_rowChars.capacity()) {
        // Growing moves the characters: the cells pointing into them follow.
        std::vector<QChar> grown;
        grown.reserve(std::max(2 * m_rowChars.capacity(), m_rowChars.size() + size) + 1024);
        grown.assign(m_rowChars.begin(), m_rowChars.end());
        moveKeptCells(0, grown.data());
        m_rowChars.swap(grown);
    }
    const QChar *at = m_rowChars.data() + m_rowChars.size();
    m_rowChars.insert(m_rowChars.end(), begin, end);
    return at;
}

const QChar *ReadRowCollector::widened(const char *text, qsizetype length)
{
    m_widened.resize(size_t(length));
    for (qsizetype i = 0; i < length; ++i)
        m_widened[size_t(i)] = QChar(ushort(uchar(text[i])));
    return m_widened.data();
}

void ReadRowCollector::addColumn()
{
    m_columnCells.emplace_back(size_t(m_pendingRows));
}

void ReadRowCollector::addCell(const QChar *text, qsizetype length, bool stable, bool plain)
{
    if (m_skipping)
        return;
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
    const void *data = nullptr;
    if (begin < end) {
        m_rowHasText = true;
        data = stable && !copied ? begin : keep(begin, end);
    }
    pushCell(data, int(end - begin), true);
}

void ReadRowCollector::addWidenedCell(const char *text, qsizetype length)
{
    addCell(widened(text, length), length);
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
    const int width = m_rowWidth;
    recordWidth(width, inputRow);
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRows;
        clearRow();
        return;
    }
    if (width > m_widest)
        m_widest = width;
    // A narrower row is empty in the columns it lacks.
    for (size_t c = size_t(width); c < m_columnCells.size(); ++c)
        m_columnCells[c].emplace_back();
    ++m_pendingRows;
    m_rowWidth = 0;
    m_rowStartChar = m_rowChars.size();
    m_rowHasText = false;
    // Very wide rows are stored in smaller batches, so that the cells pending stay few.
    constexpr size_t maxPendingCells = 1 << 16;
    if (m_pendingRows >= batchRows ||
        size_t(m_pendingRows) * m_columnCells.size() >= maxPendingCells)
        flushRows();
}

void ReadRowCollector::flushRows()
{
    if (m_pendingRows == 0)
        return;
    const size_t rows = size_t(m_pendingRows);
    // A column that first appears now is empty in the rows stored before. Columns only the
    // rows dropped had are not stored.
    while (m_segments.size() < size_t(m_widest)) {
        auto segment = std::make_shared<CompactSegment>();
        if (Dataset::optimizeFor == 1)
            segment->stopPooling();
        segment->appendEmpty(m_rowCount);
        m_segments.push_back(std::move(segment));
        m_finished.emplace_back();
    }
    for (size_t c = 0; c < m_segments.size(); ++c)
        m_segments[c]->appendCells(m_columnCells[c].data(), rows);
    m_rowCount += m_pendingRows;
    m_pendingRows = 0;
    for (size_t c = 0; c < m_segments.size(); ++c) {
        std::shared_ptr<CompactSegment> &segment = m_segments[c];
        if (!segment->gaveUpSharing())
            continue;
        segment->seal();
        const int count = segment->rowCount();
        m_finished[c].push_back(CompactColumn::Piece{std::move(segment), 0, count});
        segment = std::make_shared<CompactSegment>();
        segment->stopPooling();
    }
    // The current row's cells stay, moved to the front, and so do its copied characters.
    for (std::vector<CompactText> &cells : m_columnCells)
        cells.erase(cells.begin(), cells.begin() + qsizetype(rows));
    if (m_rowStartChar > 0) {
        moveKeptCells(qsizetype(m_rowStartChar), m_rowChars.data());
        m_rowChars.erase(m_rowChars.begin(), m_rowChars.begin() + qsizetype(m_rowStartChar));
        m_rowStartChar = 0;
    }
}

void ReadRowCollector::setCharsRead(qint64 chars)
{
    m_charsRead = chars;
    // Once enough rows tell how long rows are, each segment reserves room for the rows the
    // whole text promises (and a little more), instead of doubling its arrays as it grows.
    // Judged between blocks, when the rows stored and the characters read agree.
    constexpr int rowsToJudge = 8192;
    if (m_promisedRows <= 0) {
        if (m_rowCount < rowsToJudge || m_expectedChars <= 0 || chars <= 0)
            return;
        m_promisedRows = double(m_rowCount) * double(m_expectedChars) / double(chars);
    }
    // A segment judges its texts' length from rows of its own: one that took over from a
    // segment that gave up pooling waits for some.
    constexpr int segmentRowsToJudge = 1024;
    for (const std::shared_ptr<CompactSegment> &held : m_segments) {
        CompactSegment &segment = *held;
        if (segment.reservedRows() || segment.rowCount() < segmentRowsToJudge)
            continue;
        const double rowsBefore = double(m_rowCount - segment.rowCount());
        segment.reserveRows(qint64((m_promisedRows - rowsBefore) * 1.05) + 256);
    }
}

void ReadRowCollector::endBlock()
{
    flushRows();
    // The current row's cells that point into the caller's characters are copied.
    for (int c = 0; c < m_rowWidth; ++c) {
        CompactText &cell = m_columnCells[size_t(c)].back();
        if (cell.size == 0 || isKept(cell.data, 0))
            continue;
        const QChar *chars = cell.wide ? static_cast<const QChar *>(cell.data)
                                       : widened(static_cast<const char *>(cell.data), cell.size);
        // keep() may move the cells: the cell is written after it.
        const QChar *kept = keep(chars, chars + cell.size);
        cell.data = kept;
        cell.wide = true;
    }
}

void ReadRowCollector::clearRow()
{
    for (int c = 0; c < m_rowWidth; ++c)
        m_columnCells[size_t(c)].pop_back();
    m_rowWidth = 0;
    m_rowChars.resize(m_rowStartChar);
    m_rowHasText = false;
}

void ReadRowCollector::appendRow(const QStringList &row, qint64 inputRow)
{
    for (const QString &cell : row)
        addCell(cell.constData(), cell.size());
    endRow(inputRow);
}

ReadRowCollector::~ReadRowCollector() = default;

void ReadRowCollector::storeColumns(Dataset &dataset, CompactColumns columns, int rows)
{
    if (dataset.hasNoColumns() && dataset.hasNoRows() && !columns.isEmpty()) {
        dataset.setCompactColumns(std::move(columns), rows);
        return;
    }
    QVector<QVector<QString>> cells;
    cells.reserve(columns.size());
    for (const std::shared_ptr<CompactColumn> &column : columns)
        cells.append(column->cells());
    dataset.appendInternedColumns(std::move(cells), rows);
}

void ReadRowCollector::finish()
{
    int rows = 0;
    CompactColumns columns;
    for (std::vector<CompactColumn::Piece> &pieces : takeColumns(&rows))
        columns.append(std::make_shared<CompactColumn>(std::move(pieces)));
    storeColumns(m_dataset, std::move(columns), rows);
}

std::vector<std::vector<CompactColumn::Piece>> ReadRowCollector::takeColumns(int *rowCount)
{
    flushRows();
    std::vector<std::vector<CompactColumn::Piece>> columns;
    columns.swap(m_finished);
    for (size_t c = 0; c < m_segments.size(); ++c) {
        std::shared_ptr<CompactSegment> &segment = m_segments[c];
        segment->seal();
        const int rows = segment->rowCount();
        if (rows > 0 || columns[c].empty())
            columns[c].push_back(CompactColumn::Piece{std::move(segment), 0, rows});
    }
    m_segments.clear();
    *rowCount = m_rowCount;
    m_rowCount = 0;
    return columns;
}

void ReadRowCollector::discard()
{
    m_segments.clear();
    m_finished.clear();
    m_rowCount = 0;
    m_columnCells.clear();
    m_pendingRows = 0;
    m_rowWidth = 0;
    m_rowChars.clear();
    m_rowStartChar = 0;
    m_rowHasText = false;
    m_widths.clear();
    m_lastWidthEntry = nullptr;
    m_lastWidth = -1;
}
