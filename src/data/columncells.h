#pragma once

// Building a dataset's columns from the cells of other columns, for transforms that select,
// repeat or line up rows: one pass per column over the rows chosen, texts shared, no list
// per row.

#include "data/dataset.h"
#include "data/parallelwork.h"

#include <QString>
#include <QVector>

#include <vector>

// The cells of a column at the rows listed (a vector of int), in list order; a row of -1 gives
// an empty cell.
template <typename Rows>
QVector<QString> gatherCells(const QVector<QString> &cells, const Rows &rows)
{
    QVector<QString> result;
    const size_t n = rows.size();
    result.reserve(int(n));
    const QString *in = cells.constData();
    for (size_t i = 0; i < n; ++i) {
        // Copying a text writes to its reference count: the texts a few rows ahead are
        // fetched early.
        constexpr size_t Ahead = 8;
        if (i + Ahead < n && rows[i + Ahead] >= 0)
            __builtin_prefetch(const_cast<QString &>(in[rows[i + Ahead]]).data_ptr(), 1);
        const int r = rows[i];
        if (r >= 0)
            result.append(in[r]);
        else
            result.append(QString());
    }
    return result;
}

// The texts of a compact column at the rows listed, made from its arenas: one object per
// text of a segment that shares its texts (made when first met), one per cell otherwise.
// False, with result untouched, when the column's cells are made already (read those).
inline bool gatherCompactCells(const CompactColumn &column, const std::vector<int> &rows,
                               QVector<QString> &result)
{
    CompactColumn::Layout layout;
    if (!column.layout(&layout))
        return false;
    const std::vector<CompactColumn::Piece> &pieces = layout.pieces;
    const std::vector<int> starts = CompactColumn::pieceStarts(pieces);
    // Per piece, the objects of its segment's entries met so far.
    std::vector<std::vector<QString>> made(pieces.size());
    QVector<QString> cells;
    cells.reserve(int(rows.size()));
    for (const int selected : rows) {
        const int r = selected < 0 ? -1 : layout.pieceRow(selected);
        if (r < 0) {
            cells.append(QString());
            continue;
        }
        const size_t i = CompactColumn::pieceOf(starts, r);
        const CompactColumn::Piece &piece = pieces[i];
        const CompactSegment *segment = piece.segment.get();
        const int row = piece.from + r - starts[i];
        if (!segment) {
            cells.append(QString());
        } else if (!segment->hasRowReferences()) {
            cells.append(segment->text(row).toString());
        } else {
            std::vector<QString> &texts = made[i];
            if (texts.empty())
                texts.resize(size_t(segment->entries()));
            const quint32 entry = segment->entryOf(row);
            if (texts[entry].isNull())
                texts[entry] = segment->entryText(entry).toString();
            cells.append(texts[entry]);
        }
    }
    result = std::move(cells);
    return true;
}

// A new dataset with the rows of source and the listed columns of it, in list order (a column
// may come more than once), the cells shared (nothing else of source: no header, references,
// links or rule results), followed by extraColumns empty columns: for transforms that choose,
// reorder or add columns.
inline Dataset datasetOfColumns(const Dataset &source, const QList<int> &columns,
                                int extraColumns = 0)
{
    Dataset result;
    if (columns.size() + extraColumns <= 0)
        return result;
    const CompactColumns compact = source.compactColumns();
    if (!compact.isEmpty()) {
        // Compact columns are shared as they are (none made into strings); the extra ones
        // are runs of empty cells.
        CompactColumns taken;
        taken.reserve(columns.size() + extraColumns);
        for (const int c : columns)
            taken.append(compact.at(c));
        for (int c = 0; c < extraColumns; ++c)
            taken.append(CompactColumn::empty(source.rowCount()));
        result.setCompactColumns(std::move(taken), source.rowCount());
        return result;
    }
    result.resize(source.rowCount(), columns.size() + extraColumns);
    for (int i = 0; i < columns.size(); ++i)
        result.setColumnCells(ColumnIndex(i), source.columnCells(ColumnIndex(columns.at(i))));
    return result;
}

// datasetOfColumns() with every column of source: for transforms that add columns to their
// input's cells.
inline Dataset datasetSharingColumns(const Dataset &source, int extraColumns = 0)
{
    QList<int> columns;
    columns.reserve(source.columnCount());
    for (int c = 0; c < source.columnCount(); ++c)
        columns.append(c);
    return datasetOfColumns(source, columns, extraColumns);
}

// Appends the listed rows of source (each an existing row) to target, sharing their texts:
// Dataset::appendRowOf for many rows, built one column at a time when target has no rows
// yet and as many columns as source.
inline void appendRowsOf(Dataset &target, const Dataset &source, const std::vector<int> &rows)
{
    if (target.hasRows() || target.hasNoColumns() || target.columnCount() != source.columnCount()) {
        for (const int r : rows)
            target.appendRowOf(source, RowIndex(r));
        return;
    }
    if (rows.empty())
        return;
    // Compact columns (straight from a reader, or selected from such) give selections over
    // the same arenas: no cell is made, the rows are one shared map.
    const CompactColumns compact = source.compactColumns();
    if (!compact.isEmpty()) {
        CompactColumn::Selector selector(rows);
        CompactColumns selected;
        selected.reserve(compact.size());
        for (const std::shared_ptr<CompactColumn> &column : compact)
            selected.append(selector.select(*column));
        target.setCompactColumns(std::move(selected), int(rows.size()));
        return;
    }
    // Gathered side by side on idle cores and handed over whole: no column of empty cells
    // is made only to be replaced.
    QVector<QVector<QString>> columns(source.columnCount());
    QVector<QString> *out = columns.data();
    runInParallel(source.columnCount(),
                  idleHelperThreads(source.columnCount(), qint64(rows.size())),
                  [&](int c) { out[c] = gatherCells(source.columnCells(ColumnIndex(c)), rows); });
    target.appendInternedColumns(std::move(columns), int(rows.size()));
}
