#include "input/excelsheetcolumns.h"

#include "data/dataset.h"
#include "data/parallelwork.h"
#include "data/textutils.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlpackage.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace
{

char *twoDigits(char *p, int n)
{
    if (n < 10)
        *p++ = '0';
    return std::to_chars(p, p + 12, n).ptr;
}

// A date's text as yyyy-MM-dd with the time part the precision asks for (see
// excelValueText), into p; returns the end.
char *dateText(char *p, int y, int mo, int d, int h, int mi, int s, int ms, int precision)
{
    for (int width = y < 10 ? 3 : y < 100 ? 2 : y < 1000 ? 1 : 0; width > 0; --width)
        *p++ = '0';
    p = std::to_chars(p, p + 12, y).ptr;
    *p++ = '-';
    p = twoDigits(p, mo);
    *p++ = '-';
    p = twoDigits(p, d);
    if (precision == 1)
        return p;
    *p++ = 'T';
    p = twoDigits(p, h);
    *p++ = ':';
    p = twoDigits(p, mi);
    if (precision == 2)
        return p;
    *p++ = ':';
    p = twoDigits(p, s);
    if (precision == 3)
        return p;
    *p++ = '.';
    if (ms < 100)
        *p++ = '0';
    if (ms < 10)
        *p++ = '0';
    return std::to_chars(p, p + 12, ms).ptr;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char trueText[] = "true";
const char falseText[] = "false";

} // namespace

ExcelNumberTexts::ExcelNumberTexts()
{
    const QLocale locale;
    m_point = locale.decimalPoint();
    m_minus = locale.negativeSign();
    m_plain = m_point == QLatin1Char('.') && m_minus == QLatin1Char('-');
}

char *ExcelNumberTexts::plainText(double value, char *buffer)
{
    // The shortest digits that read back to the value, placed in fixed notation by hand: a
    // fixed conversion would write the binary value's exact digits (1E+23 as
    // 99999999999999991611392) where the shortest ones are 1 and 23 zeros.
    char scientific[40];
    const char *begin = scientific;
    const char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                    std::chars_format::scientific)
                          .ptr;
    const char *e = std::find(begin, end, 'e');
    if (e == end) // "inf" and "nan" as they are
        return std::copy(begin, end, buffer);
    char *out = buffer;
    const char *p = begin;
    if (*p == '-')
        *out++ = *p++;
    char digits[24];
    int count = 0;
    for (; p < e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    // The digits before the decimal point.
    const int whole = exponent + 1;
    if (whole <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -whole, '0');
        return std::copy(digits, digits + count, out);
    }
    if (whole >= count) {
        out = std::copy(digits, digits + count, out);
        return std::fill_n(out, whole - count, '0');
    }
    out = std::copy(digits, digits + whole, out);
    *out++ = '.';
    return std::copy(digits + whole, digits + count, out);
}

QString ExcelNumberTexts::text(double value) const
{
    char buffer[400];
    QString out = QString::fromLatin1(buffer, int(plainText(value, buffer) - buffer));
    if (m_point != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), m_point);
    if (m_minus != QLatin1Char('-'))
        out.replace(QLatin1Char('-'), m_minus);
    return out;
}

bool excelCellDate(const XlBook &book, const XlCell &cell, int *y, int *mo, int *d, int *h, int *mi,
                   int *s, int *ms)
{
    return book.dateUnpack(cell.number, y, mo, d, h, mi, s, ms) ||
           (cell.type == XlCellStrictDate &&
            book.earlyDateUnpack(cell.number, y, mo, d, h, mi, s, ms));
}

int excelDatePrecision(const XlBook &book, const XlCell &cell)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!excelCellDate(book, cell, &y, &mo, &d, &h, &mi, &s, &ms))
        return -1;
    if (ms)
        return 4;
    if (s)
        return 3;
    if (h || mi)
        return 2;
    return y || mo || d ? 1 : 0;
}

QString excelValueText(const XlBook &book, const XlCell &cell, int precision,
                       const ExcelNumberTexts &numbers, bool *outOfRange)
{
    switch (cell.type) {
    case XlCellNumber:
    case XlCellStrictDate: {
        const XlFormat *format = book.format(cell.format);
        const bool date = cell.type == XlCellStrictDate ||
                          (format && isDateNumberFormat(format->numFormat, format->numFormatCode));
        if (!date)
            return numbers.text(cell.number);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        if (!excelCellDate(book, cell, &y, &mo, &d, &h, &mi, &s, &ms)) {
            if (outOfRange)
                *outOfRange = true;
            return numbers.text(cell.number);
        }
        char buffer[64];
        return QString::fromLatin1(
            buffer, int(dateText(buffer, y, mo, d, h, mi, s, ms, precision) - buffer));
    }
    case XlCellString:
        return book.string(int(cell.string));
    case XlCellBoolean:
        return cell.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

// Characters that stay where they are put: blocks that are never moved or freed while the
// reader lives.
class ExcelSheetColumns::Arena
{
public:
    void *store(const void *data, size_t size)
    {
        // Two-byte units stay aligned.
        m_used = (m_used + 1) & ~size_t(1);
        if (m_blocks.empty() || m_used + size > m_blockSize) {
            const size_t blockSize = std::max(m_blockSize, size);
            m_blocks.push_back(std::make_unique<char[]>(blockSize));
            m_blockSize = std::max(m_blockSize, size_t(1) << 16);
            m_used = 0;
            if (size > m_blockSize) {
                // A block of its own; the next text starts a fresh block.
                std::memcpy(m_blocks.back().get(), data, size);
                m_used = m_blockSize;
                return m_blocks.back().get();
            }
        }
        char *at = m_blocks.back().get() + m_used;
        std::memcpy(at, data, size);
        m_used += size;
        return at;
    }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockSize = size_t(1) << 16;
    size_t m_used = 0;
};

// One batch of rows: their cells in row order, by sheet column and row of the batch, their
// characters in the batch's bytes or held elsewhere for the whole read.
struct ExcelSheetColumns::Batch {
    struct Cell {
        int column;
        int row;
        CompactText text;
    };
    std::vector<Cell> cells;
    std::vector<char> bytes;
    size_t bytesUsed = 0;
    int rows = 0;
    int columns = 0;         // the columns that exist from this batch on
    qint64 expectedRows = 0; // the rows the whole part promises, once judged (0 before)
    Batch() { bytes.resize(size_t(1) << 20); }
    void clear()
    {
        cells.clear();
        bytesUsed = 0;
        rows = 0;
    }
};

// The compact columns, filled a batch at a time in order: on a helper thread when one can be
// started (the reading thread then fills the next batch), else where the batch is given.
class ExcelSheetColumns::Store
{
public:
    Store()
    {
        try {
            m_threaded = m_tasks.start([this]() {
                try {
                    work();
                } catch (...) {
                    // Out of memory between batches: the read fails, and batches given from
                    // now on are dropped where they are given.
                    m_failed = true;
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_workerGone = true;
                    m_changed.notify_all();
                }
            });
        } catch (...) {
            // No thread to be had: the batches are stored where they are given.
        }
    }
    ~Store() { stop(); }

    // Takes a filled batch and gives back an empty one to fill next.
    std::unique_ptr<Batch> give(std::unique_ptr<Batch> batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_threaded || m_workerGone) {
            lock.unlock();
            store(*batch);
            batch->clear();
            return batch;
        }
        // At most two batches wait: memory stays bounded when the store falls behind.
        m_changed.wait(lock, [&]() { return m_queue.size() < 2 || m_workerGone; });
        m_queue.push_back(std::move(batch));
        std::unique_ptr<Batch> next;
        if (!m_spare.empty()) {
            next = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_changed.notify_all();
        return next ? std::move(next) : std::make_unique<Batch>();
    }
    // Waits for every batch given; false when memory ran out.
    bool finish()
    {
        stop();
        return !m_failed;
    }
    // The columns, each of `rows` rows (the store's rows and empty ones after them).
    std::vector<std::vector<CompactColumn::Piece>> take(int columns, int rows)
    {
        std::vector<std::vector<CompactColumn::Piece>> taken(size_t(std::max(0, columns)));
        for (size_t c = 0; c < taken.size(); ++c) {
            std::vector<CompactColumn::Piece> &pieces = taken[c];
            if (c >= m_columns.size() || !m_columns[c].segment) {
                pieces.push_back(CompactColumn::Piece{nullptr, 0, rows});
                continue;
            }
            Column &column = m_columns[c];
            pieces = std::move(column.finished);
            column.segment->seal();
            const int count = column.segment->rowCount();
            if (count > 0 || pieces.empty())
                pieces.push_back(CompactColumn::Piece{std::move(column.segment), 0, count});
            if (m_rows < rows)
                pieces.push_back(CompactColumn::Piece{nullptr, 0, rows - m_rows});
        }
        m_columns.clear();
        return taken;
    }

private:
    struct Column {
        std::shared_ptr<CompactSegment> segment;
        std::vector<CompactColumn::Piece> finished;
    };

    void stop()
    {
        if (!m_threaded)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_tasks.join();
        m_threaded = false;
    }
    void work()
    {
        for (;;) {
            std::unique_ptr<Batch> batch;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            store(*batch);
            batch->clear();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_spare.push_back(std::move(batch));
            }
            m_changed.notify_all();
        }
    }
    void store(const Batch &batch)
    {
        if (m_failed)
            return;
        try {
            storeCells(batch);
        } catch (const std::bad_alloc &) {
            m_failed = true;
            m_columns.clear();
        }
    }
    void storeCells(const Batch &batch)
    {
        const size_t rows = size_t(batch.rows);
        if (m_columns.size() < size_t(batch.columns))
            m_columns.resize(size_t(batch.columns));
        if (batch.expectedRows > 0 && !m_reserved) {
            // Room for the rows to come at once, rather than growing again and again.
            m_reserved = true;
            for (Column &column : m_columns) {
                if (column.segment)
                    column.segment->reserveRows(batch.expectedRows + batch.expectedRows / 20);
            }
        }
        // The batch's cells by column (rows in order), then each column's rows at once.
        m_counts.assign(m_columns.size() + 1, 0);
        for (const Batch::Cell &cell : batch.cells)
            ++m_counts[size_t(cell.column) + 1];
        for (size_t c = 1; c < m_counts.size(); ++c)
            m_counts[c] += m_counts[c - 1];
        m_byColumn.resize(batch.cells.size());
        std::vector<size_t> at(m_counts.begin(), m_counts.end() - 1);
        for (const Batch::Cell &cell : batch.cells)
            m_byColumn[at[size_t(cell.column)]++] = &cell;
        m_dense.resize(rows);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const size_t first = m_counts[c];
            const size_t end = m_counts[c + 1];
            Column &column = m_columns[c];
            if (!column.segment) {
                if (first == end)
                    continue;
                // Empty in the rows stored before.
                column.segment = std::make_shared<CompactSegment>();
                if (Dataset::optimizeFor == 1)
                    column.segment->stopPooling();
                if (m_rows > 0)
                    column.segment->appendEmpty(m_rows);
            }
            std::shared_ptr<CompactSegment> &segment = column.segment;
            if (first == end) {
                segment->appendEmpty(int(rows));
            } else {
                std::fill(m_dense.begin(), m_dense.end(), CompactText());
                for (size_t i = first; i < end; ++i)
                    m_dense[size_t(m_byColumn[i]->row)] = m_byColumn[i]->text;
                segment->appendCells(m_dense.data(), rows);
            }
            // A segment that gave up pooling is finished, so that the rows after it need no
            // reference each while those before keep sharing their entries.
            if (!segment->isPooling() && segment->hasRowReferences()) {
                segment->seal();
                const int count = segment->rowCount();
                column.finished.push_back(CompactColumn::Piece{std::move(segment), 0, count});
                segment = std::make_shared<CompactSegment>();
                segment->stopPooling();
            }
        }
        m_rows += int(rows);
    }

    ConcurrentTasks m_tasks;
    bool m_threaded = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Batch>> m_queue;
    std::vector<std::unique_ptr<Batch>> m_spare;
    bool m_stop = false;
    bool m_workerGone = false;
    // On the store's thread (read by the others once it is done).
    std::vector<Column> m_columns;
    int m_rows = 0;
    bool m_reserved = false;
    std::atomic<bool> m_failed{false};
    std::vector<size_t> m_counts;
    std::vector<const Batch::Cell *> m_byColumn;
    std::vector<CompactText> m_dense;
};

ExcelSheetColumns::ExcelSheetColumns(const XlBook &book, const Options &options,
                                     std::function<bool(double)> keepReading)
    : m_book(book), m_options(options), m_keepReading(std::move(keepReading)),
      m_arena(std::make_unique<Arena>())
{
    m_options.firstRead = std::max(0, m_options.firstRead);
    m_nextIndex = m_options.firstRead;
    m_batch = std::make_unique<Batch>();
    m_store = std::make_unique<Store>();
}

ExcelSheetColumns::~ExcelSheetColumns()
{
    // The store may still be storing texts held in the arena: it ends first.
    m_store.reset();
}

bool ExcelSheetColumns::keepReading(qint64 bytesRead, qint64 partBytes)
{
    m_fractionRead = partBytes > 0 ? std::min(1.0, double(bytesRead) / double(partBytes)) : 0.0;
    return !m_keepReading || m_keepReading(m_fractionRead);
}

void ExcelSheetColumns::beginRow(int index, bool hidden)
{
    if (!m_hiddenTaken && m_sheet) {
        m_hiddenTaken = true;
        const QVector<XlColumnInfo> &columns = m_sheet->columns();
        m_hiddenColumns.assign(size_t(columns.size()), false);
        for (int c = 0; c < columns.size(); ++c)
            m_hiddenColumns[size_t(c)] = columns.at(c).hidden;
    }
    m_row = index;
    m_rowHidden = hidden;
    m_rowHasCells = false;
    if (index < m_options.firstRead) {
        m_rowMode = RowAbove;
        return;
    }
    if (!m_precisionsKnown) {
        if (qint64(index) < qint64(m_options.firstRead) + 1000) {
            m_rowMode = RowHeld;
            m_heldRows.push_back(HeldRow{index, hidden, m_heldCells.size(), m_heldCells.size()});
            return;
        }
        settlePrecisions();
    }
    m_rowMode = RowTaken;
    startRow();
}

void ExcelSheetColumns::addCell(const XlCell &cell, std::string_view text)
{
    const int column = cell.column;
    if (m_firstCol < 0 || column < m_firstCol)
        m_firstCol = column;
    // A cell that only carries a style holds no value: rows and columns of such cells past
    // the last value (a style given to whole rows or columns) are not read.
    if (!xlCellHoldsValue(cell))
        return;
    m_rowHasCells = true;
    m_lastCol = std::max(m_lastCol, column + 1);
    switch (m_rowMode) {
    case RowAbove:
        return;
    case RowHeld:
        m_heldCells.push_back(HeldCell{cell, m_heldBytes.size(), text.size()});
        m_heldBytes.append(text.data(), text.size());
        m_heldRows.back().endCell = m_heldCells.size();
        return;
    case RowTaken:
        takeCell(cell, text);
        return;
    }
}

void ExcelSheetColumns::endRow()
{
    if (m_rowHasCells)
        m_lastRow = m_row + 1;
    if (m_rowMode == RowTaken)
        endTakenRow(m_row, m_rowHidden, m_rowHasCells);
    m_rowMode = RowAbove;
}

bool ExcelSheetColumns::isDateFormat(int format)
{
    if (format < 0 || format >= m_book.formatCount())
        return false;
    if (size_t(format) >= m_dateFormats.size())
        m_dateFormats.resize(size_t(format) + 1, -1);
    signed char &known = m_dateFormats[size_t(format)];
    if (known < 0) {
        const XlFormat *f = m_book.format(format);
        known = f && isDateNumberFormat(f->numFormat, f->numFormatCode) ? 1 : 0;
    }
    return known == 1;
}

void ExcelSheetColumns::settlePrecisions()
{
    m_precisionsKnown = true;
    // The finest time part among the first 20 dates of each column in the rows held.
    std::vector<int> seen;
    for (const HeldCell &held : m_heldCells) {
        const XlCell &cell = held.cell;
        if (cell.type != XlCellNumber && cell.type != XlCellStrictDate)
            continue;
        if (cell.type == XlCellNumber && !isDateFormat(cell.format))
            continue;
        const size_t column = cell.column;
        if (seen.size() <= column)
            seen.resize(column + 1, 0);
        if (seen[column] >= 20)
            continue;
        const int p = excelDatePrecision(m_book, cell);
        if (p < 0)
            continue;
        ++seen[column];
        if (m_precisions.size() <= column)
            m_precisions.resize(column + 1, 0);
        m_precisions[column] = std::max(m_precisions[column], p);
    }
    // The rows held go on as if they were read now.
    std::vector<HeldRow> rows;
    rows.swap(m_heldRows);
    std::vector<HeldCell> cells;
    cells.swap(m_heldCells);
    std::string bytes;
    bytes.swap(m_heldBytes);
    const int current = m_row;
    for (const HeldRow &row : rows) {
        m_row = row.index;
        startRow();
        for (size_t i = row.firstCell; i < row.endCell; ++i) {
            takeCell(cells[i].cell,
                     std::string_view(bytes.data() + cells[i].textOffset, cells[i].textSize));
        }
        endTakenRow(row.index, row.hidden, row.endCell > row.firstCell);
    }
    m_row = current;
}

void ExcelSheetColumns::startRow()
{
    m_rowCells.clear();
    m_rowBytes.clear();
    m_rowHasText = false;
}

bool ExcelSheetColumns::storesColumn(int column) const
{
    return !(m_options.ignoreHiddenColumns && size_t(column) < m_hiddenColumns.size() &&
             m_hiddenColumns[size_t(column)]);
}

void ExcelSheetColumns::putRowBytes(const void *data, size_t size, bool wide, RowCell *out)
{
    // Two-byte units stay aligned (the batch's bytes start aligned, and rows are copied
    // there at even offsets).
    if (m_rowBytes.size() & 1)
        m_rowBytes.push_back(0);
    out->stable = nullptr;
    out->offset = quint32(m_rowBytes.size());
    out->size = int(wide ? size / 2 : size);
    out->wide = wide;
    const char *bytes = static_cast<const char *>(data);
    m_rowBytes.insert(m_rowBytes.end(), bytes, bytes + size);
}

void ExcelSheetColumns::asciiText(const char *begin, const char *end, bool controls, RowCell *out)
{
    if (m_options.trim) {
        while (begin < end && isAsciiSpace(*begin))
            ++begin;
        while (end > begin && isAsciiSpace(*(end - 1)))
            --end;
    }
    const char *control = begin;
    while (controls && control < end && !(*control >= '\t' && *control <= '\r'))
        ++control;
    if (!controls || control == end) {
        putRowBytes(begin, size_t(end - begin), false, out);
        return;
    }
    // Tabs, line breaks and the like: carriage returns go (all of them when simplifying, else
    // those before a line feed), and when simplifying the others become spaces.
    std::string clean(begin, control);
    for (const char *p = control; p < end; ++p) {
        const char c = *p;
        if (m_options.simplify) {
            if (c == '\r')
                continue;
            clean.push_back(c >= '\t' && c <= '\r' ? ' ' : c);
        } else if (c == '\r' && p + 1 < end && p[1] == '\n') {
            continue;
        } else {
            clean.push_back(c);
        }
    }
    putRowBytes(clean.data(), clean.size(), false, out);
}

void ExcelSheetColumns::qstringText(QString text, RowCell *out)
{
    if (m_options.trim)
        text = text.trimmed();
    if (m_options.simplify)
        whitespaceToSpaces(text);
    else if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QChar *chars = text.constData();
    const int size = text.size();
    bool narrow = true;
    for (int i = 0; i < size && narrow; ++i)
        narrow = chars[i].unicode() <= 0xFF;
    if (!narrow) {
        putRowBytes(chars, size_t(size) * 2, true, out);
        return;
    }
    std::string latin1(size_t(size), '\0');
    for (int i = 0; i < size; ++i)
        latin1[size_t(i)] = char(chars[i].unicode());
    putRowBytes(latin1.data(), latin1.size(), false, out);
}

void ExcelSheetColumns::stringText(std::string_view utf8, RowCell *out)
{
    // One pass tells a plain ASCII text (the common one) from one that needs decoding: a
    // byte above 0x7F, or "_x" that may begin an escape.
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    bool control = false;
    for (const char *p = begin; p < end; ++p) {
        const uchar c = uchar(*p);
        if (c >= 0x80 || (c == '_' && p + 1 < end && p[1] == 'x')) {
            qstringText(xlDecodeEscapes(utf8Text(begin, qsizetype(utf8.size()))), out);
            return;
        }
        control = control || (c >= '\t' && c <= '\r');
    }
    asciiText(begin, end, control, out);
}

ExcelSheetColumns::RowCell ExcelSheetColumns::sharedText(int index)
{
    if (m_sharedIndex.empty())
        m_sharedIndex.resize(size_t(m_book.stringCount()), 0);
    quint32 &entry = m_sharedIndex[size_t(index)];
    if (entry == 0) {
        // Made once, into characters that stay: every cell of the string points there.
        RowCell made{0, nullptr, 0, 0, false};
        m_rowBytes.swap(m_sharedBytes);
        m_rowBytes.clear();
        qstringText(m_book.string(index), &made);
        made.stable = made.size == 0 ? nullptr
                                     : m_arena->store(m_rowBytes.data() + made.offset,
                                                      size_t(made.size) * (made.wide ? 2 : 1));
        m_rowBytes.swap(m_sharedBytes);
        m_shared.push_back(made);
        entry = quint32(m_shared.size());
    }
    return m_shared[entry - 1];
}

void ExcelSheetColumns::numberText(const XlCell &cell, int column, RowCell *out)
{
    const bool date = cell.type == XlCellStrictDate || isDateFormat(cell.format);
    char buffer[512];
    if (date) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        if (excelCellDate(m_book, cell, &y, &mo, &d, &h, &mi, &s, &ms)) {
            const int precision =
                size_t(column) < m_precisions.size() ? m_precisions[size_t(column)] : 0;
            putRowBytes(buffer,
                        size_t(dateText(buffer, y, mo, d, h, mi, s, ms, precision) - buffer), false,
                        out);
            return;
        }
        if (++m_datesOutOfRange <= 5)
            m_datePlaces.emplace_back(m_row, column);
    }
    if (!m_numbers.plain()) {
        qstringText(m_numbers.text(cell.number), out);
        return;
    }
    putRowBytes(buffer, size_t(ExcelNumberTexts::plainText(cell.number, buffer) - buffer), false,
                out);
}

void ExcelSheetColumns::takeCell(const XlCell &cell, std::string_view text)
{
    RowCell out{cell.column, nullptr, 0, 0, false};
    switch (cell.type) {
    case XlCellString:
        if (cell.string >= 0)
            out = sharedText(int(cell.string));
        else
            stringText(text, &out);
        out.column = cell.column;
        break;
    case XlCellNumber:
    case XlCellStrictDate:
        numberText(cell, cell.column, &out);
        break;
    case XlCellBoolean:
        out.stable = cell.number != 0 ? trueText : falseText;
        out.size = cell.number != 0 ? 4 : 5;
        break;
    default:
        return;
    }
    if (out.size == 0)
        return;
    m_rowCells.push_back(out);
    if (storesColumn(cell.column))
        m_rowHasText = true;
}

void ExcelSheetColumns::endTakenRow(int index, bool hidden, bool hasCells)
{
    if (!hasCells) {
        // Counted as hidden only once a row with cells comes after it.
        if (hidden && m_options.ignoreHiddenRows)
            ++m_gapHidden;
        return;
    }
    // The rows without cells before this one: hidden ones are dropped, the others empty.
    const int plain = index - m_nextIndex - m_gapHidden;
    m_hiddenRows += m_gapHidden;
    m_gapHidden = 0;
    m_nextIndex = index + 1;
    if (plain > 0) {
        if (m_options.ignoreEmptyRows)
            m_emptyRows += plain;
        else
            storeEmptyRows(plain);
    }
    if (hidden && m_options.ignoreHiddenRows)
        ++m_hiddenRows;
    else if (m_options.ignoreEmptyRows && !m_rowHasText)
        ++m_emptyRows;
    else
        storeRow();
}

void ExcelSheetColumns::storeRow()
{
    Batch &batch = *m_batch;
    const size_t size = (m_rowBytes.size() + 1) & ~size_t(1);
    if (batch.bytesUsed + size > batch.bytes.size()) {
        flush();
        if (size > m_batch->bytes.size())
            m_batch->bytes.resize(size);
    }
    Batch &into = *m_batch;
    char *bytes = into.bytes.data() + into.bytesUsed;
    if (!m_rowBytes.empty())
        std::memcpy(bytes, m_rowBytes.data(), m_rowBytes.size());
    into.bytesUsed += size;
    for (const RowCell &cell : m_rowCells) {
        if (!storesColumn(cell.column))
            continue;
        m_columnsSeen = std::max(m_columnsSeen, cell.column + 1);
        into.cells.push_back(Batch::Cell{
            cell.column, into.rows,
            CompactText{cell.stable ? cell.stable : bytes + cell.offset, cell.size, cell.wide}});
    }
    ++into.rows;
    ++m_storedRows;
    // Batches of about 64 K cells, fewer rows the wider the sheet.
    if (into.rows >= 1024 || into.cells.size() >= 65536 ||
        qint64(into.rows) * std::max(1, m_columnsSeen) >= 262144)
        flush();
}

void ExcelSheetColumns::storeEmptyRows(int count)
{
    while (count > 0) {
        const int rows = std::min(count, 1024 - m_batch->rows);
        m_batch->rows += rows;
        m_storedRows += rows;
        count -= rows;
        if (m_batch->rows >= 1024 || qint64(m_batch->rows) * std::max(1, m_columnsSeen) >= 262144)
            flush();
    }
}

void ExcelSheetColumns::flush()
{
    if (m_batch->rows == 0)
        return;
    m_batch->columns = m_columnsSeen;
    // Once enough rows tell how long rows are, the columns reserve room for the rows the part
    // promises.
    m_batch->expectedRows = 0;
    if (m_storedRows >= 8192 && m_fractionRead > 0.001)
        m_batch->expectedRows = qint64(m_storedRows / m_fractionRead);
    m_batch = m_store->give(std::move(m_batch));
}

bool ExcelSheetColumns::finish()
{
    if (!m_precisionsKnown)
        settlePrecisions();
    flush();
    return m_store->finish();
}

bool ExcelSheetColumns::sameHiddenColumns() const
{
    if (!m_sheet)
        return m_hiddenColumns.empty();
    const QVector<XlColumnInfo> &columns = m_sheet->columns();
    const size_t count = std::max(size_t(columns.size()), m_hiddenColumns.size());
    for (size_t c = 0; c < count; ++c) {
        const bool now = c < size_t(columns.size()) && columns.at(int(c)).hidden;
        const bool then = c < m_hiddenColumns.size() && m_hiddenColumns[c];
        if (now != then)
            return false;
    }
    return true;
}

CompactColumns ExcelSheetColumns::takeColumns()
{
    CompactColumns columns;
    std::vector<std::vector<CompactColumn::Piece>> stored =
        m_store->take(std::max(m_lastCol, m_columnsSeen), m_storedRows);
    for (int c = firstCol(); c < m_lastCol; ++c) {
        if (!storesColumn(c))
            continue;
        columns.append(std::make_shared<CompactColumn>(std::move(stored[size_t(c)])));
    }
    return columns;
}
