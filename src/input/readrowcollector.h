#pragma once

// The row collector that every reader of an input fills.

#include "data/dataset.h"

#include <QChar>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Collects the rows a reader produces for one dataset. Each cell is trimmed and simplified
// as asked and stored in its column's compact segment (equal texts stored once, no object
// per cell); rows whose cells are all empty are dropped and counted when asked. A row
// narrower than others gets empty cells in the columns it lacks.
class ReadRowCollector
{
public:
    ReadRowCollector(Dataset &dataset, bool trim, bool simplify, bool ignoreEmptyRows);
    ~ReadRowCollector();
    ReadRowCollector(const ReadRowCollector &) = delete;
    ReadRowCollector &operator=(const ReadRowCollector &) = delete;

    // The size of the whole text in characters and how much of it was read so far: hints that
    // let the columns reserve room for the rows to come once rather than grow again and
    // again (0: unknown).
    void setExpectedChars(qint64 chars) { m_expectedChars = chars; }
    void setCharsRead(qint64 chars);

    // While skipping (ignored leading rows), cells and rows are thrown away unprocessed.
    void setSkipping(bool on) { m_skipping = on; }
    bool isSkipping() const { return m_skipping; }
    // Adds one cell of the current row. With stable the characters stay valid until
    // endBlock() (they are read from there), else they are copied at once. plain tells that
    // every character is printable ASCII (U+0020 to U+007E), which spares the white-space
    // tests. Throws TooManyColumns when the row grows past maxColumns.
    void addCell(const QChar *text, qsizetype length, bool stable = false, bool plain = false);
    // addCell() for a cell of ASCII bytes (each byte one character) that stay valid until
    // endBlock().
    void addAsciiCell(const char *text, qsizetype length, bool plain)
    {
        if (m_skipping)
            return;
        if (!plain) {
            // Tabs and other control characters: the white-space rules of addCell().
            addWidenedCell(text, length);
            return;
        }
        const char *begin = text;
        const char *end = text + length;
        if (m_trim) {
            while (begin < end && *begin == ' ')
                ++begin;
            while (end > begin && *(end - 1) == ' ')
                --end;
        }
        if (begin < end)
            m_rowHasText = true;
        pushCell(begin < end ? begin : nullptr, int(end - begin), false);
    }
    // True when the current row has no cell yet.
    bool rowIsEmpty() const { return m_rowWidth == 0; }
    // Ends the current row: records its width against inputRow (0-based position in the
    // input), then drops it when empty rows are ignored and every cell is empty, else keeps
    // it. A skipped row is forgotten.
    void endRow(qint64 inputRow);
    // A whole row at once, for readers that split rows themselves.
    void appendRow(const QStringList &row, qint64 inputRow);
    // The characters given as stable are about to go: the rows ended are stored and the
    // current row's cells copied.
    void endBlock();
    // Moves the rows into the dataset, padded to the widest. Call once, at the end.
    void finish();
    // finish() for a reader that joins the rows of several collectors itself: the rows by
    // column (*rowCount cells each, empty where a row is narrower) instead of into the
    // dataset. Call once, at the end.
    std::vector<std::vector<CompactColumn::Piece>> takeColumns(int *rowCount);
    // Stores compact columns of `rows` cells each into dataset: taken as they are by a
    // dataset without rows or columns, appended as cells (as appendInternedColumns) to any
    // other.
    static void storeColumns(Dataset &dataset, CompactColumns columns, int rows);
    // Forgets every row (after a failure).
    void discard();

    int emptyRowCount() const { return m_emptyRows; }
    // Width -> (rows of that width, 0-based input row of the first one).
    const QMap<int, QPair<qint64, qint64>> &widths() const { return m_widths; }

    // The widest row read: a line of millions of fields would otherwise take gigabytes
    // (a table per column) before any limit is seen.
    static constexpr int maxColumns = 100000;
    // Thrown by addCell() for a row wider than maxColumns.
    struct TooManyColumns {
        qint64 inputRow; // 0-based
    };

private:
    void recordWidth(int width, qint64 inputRow);
    // Forgets the current row's cells.
    void clearRow();
    // Stores the cells of the rows ended in their segments.
    void flushRows();
    // Copies characters into m_rowChars; returns where they start.
    const QChar *keep(const QChar *begin, const QChar *end);
    // Whether the characters lie in m_rowChars at or after `from`.
    bool isKept(const void *chars, qsizetype from) const;
    // Points the cells whose characters lie in m_rowChars at or after `from` to the same
    // characters at `to` (where those characters are about to move).
    void moveKeptCells(qsizetype from, const QChar *to);
    // The ASCII bytes as UTF-16, in m_widened.
    const QChar *widened(const char *text, qsizetype length);
    // Adds a cell to the current row, set in place in its column's vector (CompactText::set).
    void pushCell(const void *data, int size, bool wide)
    {
        const size_t column = size_t(m_rowWidth);
        if (column >= size_t(maxColumns))
            throw TooManyColumns{m_rowsEnded};
        if (column == m_columnCells.size())
            addColumn();
        m_columnCells[column].emplace_back().set(data, size, wide);
        ++m_rowWidth;
    }
    // A column no row had before: empty in the rows pending.
    void addColumn();
    // addCell() for ASCII bytes, widened first.
    void addWidenedCell(const char *text, qsizetype length);

    Dataset &m_dataset;
    bool m_trim;
    bool m_simplify;
    bool m_ignoreEmptyRows;
    bool m_skipping = false;
    bool m_rowHasText = false;
    int m_widest = 0;
    int m_emptyRows = 0;
    int m_lastWidth = -1;
    qint64 m_rowsEnded = 0;
    QPair<qint64, qint64> *m_lastWidthEntry = nullptr;
    // The cells of the rows ended but not yet stored, by column, then those of the current
    // row: every column holds m_pendingRows cells (empty where a row is narrower), and the
    // first m_rowWidth columns one more. Rows are stored a batch at a time, column by
    // column, so that a column's pool lookups overlap. A cell's characters are either the
    // caller's (valid until endBlock()) or copied into m_rowChars, which never moves while
    // cells point into it (keep() moves them along when it must grow).
    static constexpr int batchRows = 256;
    std::vector<std::vector<CompactText>> m_columnCells;
    int m_pendingRows = 0;
    int m_rowWidth = 0;
    std::vector<QChar> m_rowChars;
    // Where the current row's characters begin in m_rowChars.
    size_t m_rowStartChar = 0;
    // The rows stored so far, by column: the segment being filled (equal texts stored once)
    // after the column's finished ones, together m_rowCount cells. A segment that gives up
    // pooling is finished at the next flush, so that the rows after it need no reference
    // each, while those before keep sharing their entries.
    std::vector<std::shared_ptr<CompactSegment>> m_segments;
    std::vector<std::vector<CompactColumn::Piece>> m_finished;
    int m_rowCount = 0;
    // The rows the whole text promises, judged once enough rows are read (0 before). Each
    // segment reserves room for its share once; one that takes over from a segment that gave
    // up pooling, once it has rows of its own to judge by.
    double m_promisedRows = 0;
    qint64 m_expectedChars = 0;
    qint64 m_charsRead = 0;
    std::vector<QChar> m_clean;
    std::vector<QChar> m_widened;
    QMap<int, QPair<qint64, qint64>> m_widths;
};
