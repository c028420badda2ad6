#pragma once

// Reading a dataset's cells row by row for the text writers: compact columns straight from
// their arenas, so that writing a dataset read from a file does not make (and keep) a QString
// object per distinct text; columns whose cells are made from those cells, as before.

#include "data/compactcolumn.h"

#include <QString>
#include <QVector>

#include <type_traits>
#include <utility>
#include <vector>

class Dataset;

// The cells of a dataset for one writer on one thread, best read in rising row order. The
// reader holds what it reads (segments, row maps, cell vectors), so the dataset's columns may
// be made or replaced meanwhile without harm.
class CellReader
{
public:
    explicit CellReader(const Dataset &dataset);
    CellReader(const CellReader &) = delete;
    CellReader &operator=(const CellReader &) = delete;

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }

    // Where a cell's characters are. shared is, for a cell of a segment whose rows share
    // their texts, the number of that segment among the column's ones and entry the number of
    // the text in it (equal texts there have equal numbers); -1 otherwise. made is the cell
    // of a column whose cells are made.
    struct Cell {
        CompactText text;
        int shared = -1;
        quint32 entry = 0;
        const QString *made = nullptr;
    };
    Cell locate(int row, int column);
    // The text of a cell: a made cell itself, or a compact one copied into a buffer of the
    // column that the next call for the column reuses (an empty cell is a null text).
    const QString &text(int row, int column);
    const QString &text(int column, const Cell &cell);
    bool isEmpty(int row, int column) { return locate(row, column).text.isEmpty(); }
    // The cell of a column whose cells are made; null for a compact column.
    const QString *madeCell(int row, int column) const
    {
        const QString *cells = m_columns[size_t(column)].reader.madeCells();
        return cells ? cells + row : nullptr;
    }
    // Appends a cell's text to out without a copy in between.
    void appendTo(QString &out, int row, int column);
    // The distinct texts of the column's shared segment `shared` (see Cell).
    int entryCount(int column, int shared) const
    {
        return m_columns[size_t(column)].shared[size_t(shared)]->entries();
    }
    // Asks for the made cells of a row a little ahead of row to be fetched into the cache:
    // they live scattered in memory, and waiting for each one otherwise takes most of a
    // writer's time.
    void prefetchAhead(int row) const;

private:
    struct Column {
        explicit Column(CompactColumn::Reader from) : reader(std::move(from)) {}
        // Reads the arenas, or the cells of a made column.
        CompactColumn::Reader reader;
        // Per piece of the reader's layout: its segment's number among `shared`, or -1 when
        // its texts are not worth encoding once each.
        std::vector<int> pieceShared;
        std::vector<const CompactSegment *> shared;
        QString buffer;
    };
    std::vector<Column> m_columns;
    int m_rowCount = 0;
};

// A cell's text as a writer encodes it (escaped, quoted, measured), where encode(text, column)
// gives that: each distinct text of a segment whose rows share their texts is encoded once and
// the result reused; any other cell is encoded at each call.
template <typename Encode> class EncodedCells
{
public:
    using Value = std::decay_t<std::invoke_result_t<Encode, const QString &, int>>;

    EncodedCells(CellReader &cells, Encode encode)
        : m_cells(cells), m_encode(std::move(encode)), m_slots(size_t(cells.columnCount()))
    {
    }

    // The encoded text of a cell.
    Value at(int row, int column)
    {
        if (const QString *made = m_cells.madeCell(row, column))
            return m_encode(*made, column);
        const CellReader::Cell cell = m_cells.locate(row, column);
        if (const Value *value = shared(cell, column))
            return *value;
        return m_encode(m_cells.text(column, cell), column);
    }
    // The encoded text of a cell of a segment whose rows share their texts (encoded at the
    // first call for it); null for any other cell, which the caller encodes itself. Valid
    // until the next call.
    const Value *shared(const CellReader::Cell &cell, int column)
    {
        if (cell.shared < 0)
            return nullptr;
        std::vector<std::vector<qint32>> &segments = m_slots[size_t(column)];
        if (segments.size() <= size_t(cell.shared))
            segments.resize(size_t(cell.shared) + 1);
        std::vector<qint32> &indexes = segments[size_t(cell.shared)];
        if (indexes.empty())
            indexes.assign(size_t(m_cells.entryCount(column, cell.shared)), -1);
        qint32 &slot = indexes[cell.entry];
        if (slot < 0) {
            // The value may share the reader's buffer (an encoder that returns the text
            // unchanged): the reader then copies the next text into a new buffer.
            Value value = m_encode(m_cells.text(column, cell), column);
            slot = qint32(m_values.size());
            m_values.push_back(std::move(value));
        }
        return &m_values[size_t(slot)];
    }

private:
    CellReader &m_cells;
    Encode m_encode;
    // Per column, per shared segment, per entry: the index of its value in m_values (-1: not
    // encoded yet).
    std::vector<std::vector<std::vector<qint32>>> m_slots;
    std::vector<Value> m_values;
};
