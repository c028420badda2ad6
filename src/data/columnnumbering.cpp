#include "data/columnnumbering.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

std::shared_ptr<ColumnNumbering> ColumnNumbering::fromCells(const QVector<QString> &cells,
                                                            const Progress &progress, int interval)
{
    std::shared_ptr<ColumnNumbering> numbering(new ColumnNumbering);
    // The texts are referred to in the numbering's own copy of the (shared) cells, which is
    // never written and so never detaches.
    numbering->m_cells = cells;
    if (!numbering->m_texts.build(numbering->m_cells, progress, interval))
        return nullptr;
    return numbering;
}

std::shared_ptr<ColumnNumbering> ColumnNumbering::fromLayout(const CompactColumn::Layout &layout,
                                                             int rows, const Progress &progress,
                                                             int interval)
{
    std::shared_ptr<ColumnNumbering> numbering(new ColumnNumbering);
    if (!numbering->m_texts.build(layout, rows, progress, interval))
        return nullptr;
    return numbering;
}

template <typename Read>
ColumnNumbering::Values ColumnNumbering::keptValues(bool dates, const QString &format,
                                                    const Progress &progress, int interval,
                                                    Read read) const
{
    // Reading depends on the default locale (decimal point, group separator, month names):
    // values are kept with the locale they were read in, and read again in another.
    const QLocale locale;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<Kept> &kept = dates ? m_dates : m_numbers;
    const auto keptFor = [&kept, &format]() {
        return std::find_if(kept.begin(), kept.end(),
                            [&format](const Kept &k) { return k.format == format; });
    };
    auto found = keptFor();
    if (found != kept.end() && found->locale == locale)
        return found->values;
    interval = std::max(interval, 1);
    const int distinct = m_texts.size();
    auto values = std::make_shared<std::vector<double>>(size_t(distinct));
    for (int i = 0; i < distinct; ++i) {
        if (progress && i % interval == 0 && !progress(i))
            return nullptr;
        (*values)[size_t(i)] = read(m_texts.text(i));
    }
    // A call made from within the progress may have kept values (and moved the others).
    found = keptFor();
    if (found != kept.end()) {
        found->locale = locale;
        found->values = values;
    } else {
        kept.push_back(Kept{format, locale, values});
    }
    return values;
}

ColumnNumbering::Values ColumnNumbering::numbers(const Progress &progress, int interval) const
{
    const CellNumberReader reader;
    return keptValues(false, QString(), progress, interval,
                      [&reader](const QString &text) { return cellNumberOrNaN(reader, text); });
}

namespace
{

// The Julian day of the text read with the date format (textToDate), NaN where it does not read.
double julianDayOrNaN(const QString &text, const QString &format)
{
    const QDate date = textToDate(text, format);
    return date.isValid() ? double(date.toJulianDay()) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

ColumnNumbering::Values ColumnNumbering::julianDays(const QString &format, const Progress &progress,
                                                    int interval) const
{
    return keptValues(true, format, progress, interval,
                      [&format](const QString &text) { return julianDayOrNaN(text, format); });
}

bool numberRowsByKey(const Dataset &data, const QList<ColumnIndex> &keyColumns,
                     const std::function<QString(const QString &)> &fold,
                     const DistinctTexts::Progress &progress, int &phase, RowIds &ids, int &count,
                     int interval)
{
    // Key columns that are compact and keep no numbering are numbered at once from their arenas
    // when their keys are few enough, with no number per row made (nor kept) for each column.
    if (!keyColumns.isEmpty()) {
        std::vector<CompactColumn::Layout> layouts(size_t(keyColumns.size()));
        bool fromArenas = true;
        for (int k = 0; fromArenas && k < keyColumns.size(); ++k) {
            const std::shared_ptr<const CompactColumn> column =
                data.compactColumnOf(keyColumns.at(k));
            fromArenas = column && !column->keptNumbering() && column->layout(&layouts[size_t(k)]);
        }
        const int keys = fromArenas ? numberKeysFromArenas(layouts, data.rowCount(), fold, ids,
                                                           progress, interval)
                                    : NotFromArenas;
        if (keys == -1)
            return false;
        if (keys != NotFromArenas) {
            count = keys;
            phase += 2 * keyColumns.size() - 1;
            return true;
        }
    }
    // The first column's numbers are combined with the second's where they lie (a kept
    // numbering's, or folded ones), and copied only for a key of one column.
    std::shared_ptr<const ColumnNumbering> firstNumbering;
    RowIds firstFolded;
    const RowIds *firstIds = nullptr;
    RowIds folded;
    for (int k = 0; k < keyColumns.size(); ++k) {
        std::shared_ptr<const ColumnNumbering> numbering =
            data.columnNumbering(keyColumns.at(k), progress, interval);
        if (!numbering)
            return false;
        ++phase;
        int distinct = numbering->size();
        const RowIds *columnIds = &numbering->ids();
        if (fold) {
            RowIds &into = k == 0 ? firstFolded : folded;
            distinct = numbering->texts().foldedIds(fold, into);
            columnIds = &into;
        }
        if (k == 0) {
            count = distinct;
            firstIds = columnIds;
            firstNumbering = std::move(numbering);
            if (keyColumns.size() == 1)
                ids.assign(columnIds->begin(), columnIds->end());
            continue;
        }
        count = k == 1 ? combineIds(firstIds->data(), int(firstIds->size()), count,
                                    columnIds->data(), distinct, ids, progress, interval)
                       : combineIds(ids, count, columnIds->data(), distinct, progress, interval);
        if (count < 0)
            return false;
        if (k == 1) {
            firstFolded = RowIds();
            firstNumbering.reset();
        }
        ++phase;
    }
    return true;
}

ColumnTexts::ColumnTexts(const Dataset &data, ColumnIndex column)
{
    const std::shared_ptr<const CompactColumn> compact = data.compactColumnOf(column);
    if (!compact) {
        m_cells = &data.columnCells(column);
        return;
    }
    m_numbering = compact->keptNumbering();
    if (!m_numbering)
        m_reader.emplace(*compact);
}

QString ColumnTexts::text(int row)
{
    if (m_numbering)
        return m_numbering->text(m_numbering->id(row));
    if (m_reader)
        return m_reader->text(row).toString();
    return m_cells->at(row);
}

bool ColumnTexts::isEmpty(int row)
{
    if (m_numbering)
        return m_numbering->text(m_numbering->id(row)).isEmpty();
    if (m_reader)
        return m_reader->text(row).isEmpty();
    return m_cells->at(row).isEmpty();
}

RowsByNumber rowsByNumber(const int *numberOfRow, int rowCount, int count)
{
    RowsByNumber grouped;
    grouped.start.assign(size_t(std::max(count, 0)) + 1, 0);
    const auto taken = [count](int n) { return n >= 0 && n < count; };
    for (int r = 0; r < rowCount; ++r) {
        if (taken(numberOfRow[r]))
            ++grouped.start[size_t(numberOfRow[r]) + 1];
    }
    for (size_t n = 0; n + 1 < grouped.start.size(); ++n)
        grouped.start[n + 1] += grouped.start[n];
    grouped.rows.resize(size_t(grouped.start.back()));
    std::vector<int> next(grouped.start.begin(), grouped.start.end() - 1);
    for (int r = 0; r < rowCount; ++r) {
        if (taken(numberOfRow[r]))
            grouped.rows[size_t(next[size_t(numberOfRow[r])]++)] = r;
    }
    return grouped;
}

ColumnVariableRows::ColumnVariableRows(const Dataset &data,
                                       const QHash<QString, ColumnIndex> &names,
                                       const QString &text)
    : m_template(text, names, data.columnCount()), m_columns(size_t(data.columnCount()))
{
    for (const int column : m_template.columns())
        m_columns[size_t(column)] = std::make_unique<ColumnTexts>(data, ColumnIndex(column));
}

QString ColumnVariableRows::text(int row)
{
    return m_template.fillWith([&](int column) { return m_columns[size_t(column)]->text(row); });
}

bool ColumnValues::read(const Dataset &data, ColumnIndex column, const QString &dateFormat,
                        const DistinctTexts::Progress &progress, int interval)
{
    *this = ColumnValues();
    const std::shared_ptr<const CompactColumn> compact = data.compactColumnOf(column);
    if (dateFormat.isEmpty() && !compact) {
        RowValues rows = readNumbers(data.columnCells(column), progress, interval);
        if (int(rows.size()) != data.rowCount())
            return false;
        m_rows = std::move(rows);
        m_rowCount = int(m_rows.size());
        return true;
    }
    CompactColumn::Layout layout;
    if (compact && !compact->keptNumbering() && compact->layout(&layout)) {
        // Read from the arenas while their entries are no more than the rows (a selection of
        // a few rows of large segments is numbered instead, which reads only those rows). A
        // segment may hold a row the column leaves out (the header line of a file read, the
        // first segment's first entry): a column of texts all distinct still reads its arenas.
        std::vector<int> valuesOf;
        const std::vector<const CompactSegment *> segments =
            CompactColumn::distinctSegments(layout.pieces, &valuesOf);
        qint64 entries = 0;
        for (const CompactSegment *segment : segments)
            entries += segment->entries();
        if (entries <= qint64(compact->rowCount()) + qint64(segments.size()))
            return readArenas(std::move(layout), segments, valuesOf, entries, compact->rowCount(),
                              dateFormat, progress, interval);
    }
    std::shared_ptr<const ColumnNumbering> numbering =
        data.columnNumbering(column, progress, interval);
    if (!numbering)
        return false;
    ColumnNumbering::Values values = dateFormat.isEmpty()
                                         ? numbering->numbers(progress, interval)
                                         : numbering->julianDays(dateFormat, progress, interval);
    if (!values)
        return false;
    m_ids = numbering->ids().data();
    m_rowCount = numbering->rowCount();
    m_numbering = std::move(numbering);
    m_values = std::move(values);
    return true;
}

bool ColumnValues::readArenas(CompactColumn::Layout layout,
                              const std::vector<const CompactSegment *> &segments,
                              const std::vector<int> &valuesOf, qint64 entries, int rows,
                              const QString &dateFormat, const DistinctTexts::Progress &progress,
                              int interval)
{
    const CellNumberReader reader;
    const auto valueOf = [&reader, &dateFormat](const QString &text) {
        return dateFormat.isEmpty() ? cellNumberOrNaN(reader, text)
                                    : julianDayOrNaN(text, dateFormat);
    };
    // Each segment's entries are read once, however many pieces share it, a segment a piece
    // of work on the idle cores (progress told between pieces).
    std::vector<std::vector<double>> segmentValues(segments.size());
    const int count = int(segments.size());
    const int helpers = idleHelperThreads(count, entries / std::max(1, count));
    std::atomic<qint64> entriesRead{0};
    qint64 told = 0;
    const bool done = runInParallel(
        count, helpers,
        [&](int s) {
            const CompactSegment &segment = *segments[size_t(s)];
            std::vector<double> &values = segmentValues[size_t(s)];
            values.resize(size_t(segment.entries()));
            for (int e = 0; e < segment.entries(); ++e)
                values[size_t(e)] = valueOf(segment.entryText(quint32(e)).toString());
            entriesRead += segment.entries();
        },
        [&]() {
            // Told as rows, in steps of the interval, however the entries compare with them.
            const qint64 read = std::min<qint64>(entriesRead, rows);
            for (; progress && told + std::max(interval, 1) <= read;
                 told += std::max(interval, 1)) {
                if (!progress(int(told)))
                    return false;
            }
            return true;
        });
    if (!done)
        return false;

    const std::vector<int> starts = CompactColumn::pieceStarts(layout.pieces);
    for (size_t p = 0; p < layout.pieces.size(); ++p) {
        const CompactColumn::Piece &piece = layout.pieces[p];
        ArenaPiece arena;
        arena.start = starts[p];
        arena.end = starts[p] + piece.count;
        arena.from = piece.from;
        if (piece.segment) {
            arena.segment = piece.segment.get();
            arena.values = segmentValues[size_t(valuesOf[p])].data();
        }
        m_pieces.push_back(arena);
    }
    // A piece for a layout without any, so that every row finds one.
    if (m_pieces.empty())
        m_pieces.push_back(ArenaPiece());
    m_emptyValue = valueOf(QString());
    m_segmentValues = std::move(segmentValues);
    m_layout = std::move(layout);
    m_rowCount = rows;
    m_fromArenas = true;
    return true;
}

size_t ColumnValues::findPiece(int at) const
{
    const auto after =
        std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), at,
                         [](int row, const ArenaPiece &piece) { return row < piece.start; });
    m_lastPiece = after == m_pieces.cbegin() ? 0 : size_t(after - m_pieces.cbegin()) - 1;
    return m_lastPiece;
}
