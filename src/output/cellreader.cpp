/*
 * Delivers dataset cells as text, whether a column holds ready strings or compact segments. The
 * constructor sets up one reader per column, locate() finds a cell, and text() or appendTo() turns
 * it into a string. Compact cells are written into one buffer per column, so a reference from
 * text() keeps its content only until the next compact cell of that column is read.
 */
#include "output/cellreader.h"

#include "data/dataset.h"

#include <algorithm>
#include <cstring>

namespace
{

// A segment is worth encoding once per distinct text when its rows repeat texts: at least
// two rows per text on average.
bool worthSharing(const CompactSegment &segment)
{
    // 500 entries over 1000 rows qualify, 501 do not. The 64-bit product cannot overflow.
    return segment.hasRowReferences() && qint64(segment.entries()) * 2 <= segment.rowCount();
}

const QString &nullText()
{
    // Static because text() returns it by reference.
    static const QString none;
    return none;
}

} // namespace

CellReader::CellReader(const Dataset &dataset) : m_rowCount(dataset.rowCount())
{
    const int count = dataset.columnCount();
    const CompactColumns compact = dataset.compactColumns();
    m_columns.reserve(size_t(count));
    for (int c = 0; c < count; ++c) {
        // Unless there is a compact column for each column, the whole dataset is read from full
        // cells.
        if (compact.size() != count) {
            m_columns.emplace_back(CompactColumn::Reader(dataset.columnCells(ColumnIndex(c))));
            continue;
        }
        Column &column = m_columns.emplace_back(CompactColumn::Reader(*compact.at(c)));
        if (column.reader.madeCells())
            continue;
        for (const CompactColumn::Piece &piece : column.reader.layout().pieces) {
            int number = -1;
            if (piece.segment && worthSharing(*piece.segment)) {
                // A segment is known by its address, so pieces A, B, A get the numbers 0, 1, 0.
                // Pieces not worth sharing get -1, which keeps the list aligned with the piece
                // index that locate() uses.
                const auto found =
                    std::find(column.shared.begin(), column.shared.end(), piece.segment.get());
                number = int(found - column.shared.begin());
                if (found == column.shared.end())
                    column.shared.push_back(piece.segment.get());
            }
            column.pieceShared.push_back(number);
        }
    }
}

CellReader::Cell CellReader::locate(int row, int column)
{
    Column &col = m_columns[size_t(column)];
    if (const QString *cells = col.reader.madeCells()) {
        const QString &text = cells[row];
        // Points into the existing string without copying it; the last member lets text() return
        // that very string.
        return Cell{CompactText{text.constData(), int(text.size()), true}, -1, 0, &text};
    }
    int piece = -1;
    quint32 entry = 0;
    const CompactText text = col.reader.text(row, &piece, &entry);
    return Cell{text, piece < 0 ? -1 : col.pieceShared[size_t(piece)], entry};
}

const QString &CellReader::text(int row, int column)
{
    if (const QString *cell = madeCell(row, column))
        return *cell;
    return text(column, locate(row, column));
}

const QString &CellReader::text(int column, const Cell &cell)
{
    if (cell.made)
        return *cell.made;
    const int size = cell.text.size;
    // An empty compact cell comes back as a null string and leaves the buffer alone.
    if (size == 0)
        return nullText();
    Column &col = m_columns[size_t(column)];
    // A buffer shared with a value a caller kept is replaced, not overwritten.
    if (!col.buffer.isDetached())
        col.buffer = QString(size, Qt::Uninitialized);
    else
        col.buffer.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(col.buffer.data());
    if (cell.text.wide) {
        std::memcpy(out, cell.text.utf16(), size_t(size) * sizeof(char16_t));
    } else {
        // Latin-1 codes equal the first 256 UTF-16 units, so each byte is simply widened.
        const uchar *in = cell.text.latin1();
        for (int i = 0; i < size; ++i)
            out[i] = in[i];
    }
    return col.buffer;
}

void CellReader::appendTo(QString &out, int row, int column)
{
    if (const QString *cell = madeCell(row, column)) {
        out += *cell;
        return;
    }
    // Bypasses the column's buffer, so a reference from text() keeps its content.
    const CompactText text = locate(row, column).text;
    if (text.wide)
        out.append(reinterpret_cast<const QChar *>(text.utf16()), text.size);
    else
        out.append(QLatin1String(reinterpret_cast<const char *>(text.latin1()), text.size));
}

void CellReader::prefetchAhead(int row) const
{
    constexpr int Ahead = 4;
    // The last four rows have no row that far ahead, and reading on would pass the end of the
    // cells.
    if (row + Ahead >= m_rowCount)
        return;
    for (const Column &column : m_columns) {
        if (const QString *cells = column.reader.madeCells())
            __builtin_prefetch(const_cast<QString &>(cells[row + Ahead]).data_ptr());
    }
}
