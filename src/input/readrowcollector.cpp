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
    CellSpan span{nullptr, nullptr, 0, end - begin, column, 0, -1};
    if (begin < end) {
        m_rowHasText = true;
        if (stable && !copied)
            span.chars = begin;
        else
            span.offset = keep(begin, end);
    }
    m_cells.push_back(span);
}

void ReadRowCollector::addAsciiCell(const char *text, qsizetype length, bool plain)
{
    if (m_skipping)
        return;
    if (!plain) {
        // Tabs and other control characters: the white-space rules of addCell().
        m_widened.resize(size_t(length));
        for (qsizetype i = 0; i < length; ++i)
            m_widened[size_t(i)] = QChar(ushort(uchar(text[i])));
        addCell(m_widened.data(), length);
        return;
    }
    const int column = int(m_cells.size() - m_rowStartCell);
    if (column >= maxColumns)
        throw TooManyColumns{m_rowsEnded};
    const char *begin = text;
    const char *end = text + length;
    if (m_trim) {
        while (begin < end && *begin == ' ')
            ++begin;
        while (end > begin && *(end - 1) == ' ')
            --end;
    }
    CellSpan span{nullptr, nullptr, 0, end - begin, column, 0, -1};
    if (begin < end) {
        m_rowHasText = true;
        span.ascii = begin;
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
    if (m_rowEnds.empty())
        return;
    // A column that first appears now is empty in the rows stored before.
    while (m_segments.size() < size_t(m_widest)) {
        auto segment = std::make_shared<CompactSegment>();
        if (Dataset::optimizeFor == 1)
            segment->stopPooling();
        segment->appendEmpty(m_rowCount);
        m_segments.push_back(std::move(segment));
        m_finished.emplace_back();
    }
    std::vector<CompactSegment *> &columns = m_flushSegments;
    columns.resize(m_segments.size());
    for (size_t c = 0; c < m_segments.size(); ++c)
        columns[c] = m_segments[c].get();
    for (size_t i = 0; i < ended; ++i) {
        CellSpan &span = m_cells[i];
        if (span.length == 0 || !columns[size_t(span.column)]->isPooling())
            span.hash = 0;
        else if (span.ascii)
            span.hash =
                CompactSegment::hashOf(reinterpret_cast<const uchar *>(span.ascii), span.length);
        else
            span.hash = CompactSegment::hashOf(cellText(span));
    }

    // In columns with many distinct texts each pool lookup misses the caches three times:
    // the table slot, the entry's end offsets, its characters. Each is requested some cells
    // ahead, one step after the other, so that the lookups wait for memory together rather
    // than one after another.
    constexpr size_t slotAhead = 48;
    constexpr size_t entryAhead = 32;
    constexpr size_t textAhead = 16;
    const auto prefetchSlot = [&](size_t i) {
        const CellSpan &span = m_cells[i];
        if (span.length > 0)
            columns[size_t(span.column)]->prefetch(span.hash);
    };
    const auto prefetchEntry = [&](size_t i) {
        CellSpan &span = m_cells[i];
        span.entry = span.length > 0 ? columns[size_t(span.column)]->prefetchEntry(span.hash) : -1;
    };
    const auto prefetchText = [&](size_t i) {
        const CellSpan &span = m_cells[i];
        if (span.entry >= 0)
            columns[size_t(span.column)]->prefetchEntryText(span.entry);
    };
    for (size_t i = 0; i < std::min(ended, slotAhead); ++i)
        prefetchSlot(i);
    for (size_t i = 0; i < std::min(ended, entryAhead); ++i)
        prefetchEntry(i);
    for (size_t i = 0; i < std::min(ended, textAhead); ++i)
        prefetchText(i);
    const int width = int(columns.size());
    size_t cell = 0;
    for (const size_t rowEnd : m_rowEnds) {
        int column = 0;
        for (; cell < rowEnd; ++cell, ++column) {
            if (cell + slotAhead < ended)
                prefetchSlot(cell + slotAhead);
            if (cell + entryAhead < ended)
                prefetchEntry(cell + entryAhead);
            if (cell + textAhead < ended)
                prefetchText(cell + textAhead);
            const CellSpan &span = m_cells[cell];
            if (span.length == 0)
                columns[size_t(column)]->appendEmpty();
            else if (span.ascii)
                columns[size_t(column)]->appendLatin1(reinterpret_cast<const uchar *>(span.ascii),
                                                      span.length, span.hash);
            else
                columns[size_t(column)]->append(cellText(span), span.hash);
        }
        for (; column < width; ++column)
            columns[size_t(column)]->appendEmpty();
        ++m_rowCount;
    }
    m_rowEnds.clear();
    for (size_t c = 0; c < m_segments.size(); ++c) {
        std::shared_ptr<CompactSegment> &segment = m_segments[c];
        if (segment->isPooling() || !segment->hasRowReferences())
            continue;
        segment->seal();
        const int rows = segment->rowCount();
        m_finished[c].push_back(CompactColumn::Piece{std::move(segment), 0, rows});
        segment = std::make_shared<CompactSegment>();
        segment->stopPooling();
    }
    // The current row stays, moved to the front.
    m_cells.erase(m_cells.begin(), m_cells.begin() + qsizetype(ended));
    if (m_rowStartChar > 0) {
        for (CellSpan &span : m_cells) {
            if (!span.chars && !span.ascii)
                span.offset -= qsizetype(m_rowStartChar);
        }
        m_rowChars.erase(m_rowChars.begin(), m_rowChars.begin() + qsizetype(m_rowStartChar));
    }
    m_rowStartCell = 0;
    m_rowStartChar = 0;
}

void ReadRowCollector::setCharsRead(qint64 chars)
{
    m_charsRead = chars;
    // Once enough rows tell how long rows are, each segment reserves room for the rows the
    // whole text promises (and a little more), instead of doubling its arrays as it grows.
    // Judged between blocks, when the rows stored and the characters read agree.
    constexpr int rowsToJudge = 8192;
    if (m_reserved || m_rowCount < rowsToJudge || m_expectedChars <= 0 || chars <= 0)
        return;
    m_reserved = true;
    const double promised = double(m_rowCount) * double(m_expectedChars) / double(chars);
    for (const std::shared_ptr<CompactSegment> &segment : m_segments)
        segment->reserveRows(qint64(promised * 1.05) + 256);
}

void ReadRowCollector::endBlock()
{
    flushRows();
    for (CellSpan &span : m_cells) {
        if (span.chars) {
            span.offset = keep(span.chars, span.chars + span.length);
            span.chars = nullptr;
        } else if (span.ascii) {
            span.offset = qsizetype(m_rowChars.size());
            for (qsizetype i = 0; i < span.length; ++i)
                m_rowChars.push_back(QChar(ushort(uchar(span.ascii[i]))));
            span.ascii = nullptr;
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
