/*
 * Changes a dataset in place: its rows, columns, header names, column refs and drill-down entries.
 * Cells are held column by column, either as plain vectors reached through editColumns() or as
 * compact columns, and m_cells.hasCompact decides which path an edit takes. An appended row is
 * first checked against the column count, then pooled if the columns are plain, then pushed; on
 * compact columns it is joined on as a small piece. Edits without a shortcut for compact columns
 * go through editColumns(). Rows and columns are counted by hand, so a path that adds or drops
 * cells must also adjust m_rowCount or m_columnCount, exactly once.
 */
#include "data/dataset.h"

#include "data/dataset_p.h"
#include "data/parallelwork.h"

#include <QSet>

#include <algorithm>

namespace
{

// Rows joined one by one leave a run of tiny pieces at the end (or the top) of a column; past
// this many its cells are made, so that a loop adding row after row pays once, not per row,
// for pieces and maps copied. The pieces of a file read in many parts are left alone.
constexpr int maxTinyPieces = 32;
constexpr int tinyPieceRows = 16;

// Looks at the 32 outermost pieces on the side that grows and is true just when each of them holds
// at most 16 rows. One larger piece among them is enough for false: with 40 pieces and a 1000-row
// piece tenth from the end, rows are still joined at the bottom.
bool joinedManyTimes(const CompactColumn::Layout &layout, bool atTop)
{
    const std::vector<CompactColumn::Piece> &pieces = layout.pieces;
    const int n = int(pieces.size());
    if (n < maxTinyPieces)
        return false;
    for (int i = 0; i < maxTinyPieces; ++i) {
        // With 40 pieces, i = 0 looks at piece 39 for the bottom and at piece 0 for the top.
        if (pieces[size_t(atTop ? i : n - 1 - i)].count > tinyPieceRows)
            return false;
    }
    return true;
}

// Cuts or pads a row with empty texts to the given width.
void fitRow(QStringList &cells, int width)
{
    if (cells.size() > width)
        cells.erase(cells.begin() + width, cells.end());
    else
        while (cells.size() < width)
            cells.append(QString());
}

} // namespace

// A row that fitForAppend() refuses is dropped silently. The check comes before the pooling, so
// neither a refused row nor a cell cut off by fitting gets into the pools.
void Dataset::appendRow(QStringList row, bool fit)
{
    if (!fitForAppend(row, fit))
        return;
    // Compact columns store the texts in segments of their own: pooling them here is no use.
    if (!m_cells.hasCompact.load(std::memory_order_acquire))
        internRow(row);
    pushRow(std::move(row));
}

// Leaves out internRow(): the texts are pushed just as the row holds them, so they share memory
// only as far as the caller's texts already do.
void Dataset::appendRowOfSharedCells(QStringList row, bool fit)
{
    if (fitForAppend(row, fit))
        pushRow(std::move(row));
}

// Equal widths allow a copy cell by cell, with no row list built in between. Otherwise the row is
// passed on without fitting, so one of another width is dropped once this dataset has rows. The
// row must exist in the source; its index is not checked here.
void Dataset::appendRowOf(const Dataset &source, RowIndex row)
{
    if (source.m_columnCount != m_columnCount || m_columnCount == 0) {
        appendRowOfSharedCells(source.row(row), false);
        return;
    }
    const int r = row.value();
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < m_columnCount; ++c)
        columns[c].append(source.columnCells(ColumnIndex(c)).at(r));
    ++m_rowCount;
}

// Expects a row that fitForAppend() has accepted: one cell is taken for each column without
// looking at the size of the list.
void Dataset::pushRow(QStringList &&cells)
{
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        joinCompactRow(std::move(cells), false);
        return;
    }
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < m_columnCount; ++c)
        columns[c].append(std::move(cells[c]));
    ++m_rowCount;
}

// Puts one cell at the top or bottom of each compact column. Normally the cell becomes a one-row
// column that is joined on; after a long run of tiny pieces at that end, or when layout() gives
// false, the column is rebuilt from its cells instead. The row is counted here, so callers must
// not raise m_rowCount again.
void Dataset::joinCompactRow(QStringList &&cells, bool atTop)
{
    CompactColumn::Joiner joiner;
    // Two datasets that share the list itself still show a use count of 1 for each column in it,
    // so use_count() alone would allow cells to be taken from the other dataset. Both tests are
    // needed before moving them out.
    const bool soleHolder = m_cells.compact.isDetached();
    for (int c = 0; c < m_columnCount; ++c) {
        const std::shared_ptr<CompactColumn> &column = m_cells.compact.at(c);
        std::shared_ptr<CompactColumn> joined;
        CompactColumn::Layout layout;
        if (column->layout(&layout) && !joinedManyTimes(layout, atTop)) {
            const std::shared_ptr<CompactColumn> added = CompactColumn::ofTexts(&cells.at(c), 1);
            joined = atTop ? joiner.join(*added, *column) : joiner.join(*column, *added);
        } else {
            // The cells of a column held here alone are taken over; others are copied.
            const std::shared_ptr<CompactColumn> own =
                soleHolder && column.use_count() == 1 ? column : column->madeCopy();
            QVector<QString> made = std::move(own->editableCells());
            if (atTop)
                made.prepend(std::move(cells[c]));
            else
                made.append(std::move(cells[c]));
            joined = std::make_shared<CompactColumn>(std::move(made));
        }
        // The lock covers just the swap of the pointer; the costly join above runs outside it.
        std::lock_guard<std::mutex> lock(compactMutex());
        m_cells.compact[c] = std::move(joined);
    }
    ++m_rowCount;
}

// Keeps the width of this dataset unless it has no columns yet. With 3 columns here, the last 2 of
// 5 incoming columns are left out, while 2 incoming columns get a third of empty cells. The cells
// are joined as compact columns if this side has them, taken over if this side has no rows and the
// other is compact, and otherwise appended as plain cells.
void Dataset::appendRows(const Dataset &other)
{
    if (other.m_rowCount == 0 || other.m_columnCount == 0)
        return;
    if (m_columnCount == 0)
        setColumnCount(other.m_columnCount);
    const int rows = other.m_rowCount;
    // This is a list of pointers of our own: cutting and padding it below leaves the other
    // dataset's list as it was.
    CompactColumns theirs = other.compactColumns();
    if (theirs.isEmpty() && m_cells.hasCompact.load(std::memory_order_acquire)) {
        // Plain cells below compact columns: the joins store their texts in segments.
        for (int c = 0; c < other.m_columnCount; ++c)
            theirs.append(std::make_shared<CompactColumn>(other.columnCells(ColumnIndex(c))));
    }
    while (theirs.size() > m_columnCount)
        theirs.removeLast();
    // An empty list means that both sides are plain. It must stay empty, or the next test would
    // take the padding for real columns.
    if (!theirs.isEmpty()) {
        while (theirs.size() < m_columnCount)
            theirs.append(CompactColumn::empty(rows));
    }
    if (m_rowCount == 0 && !theirs.isEmpty()) {
        // Nothing to join: other's columns are taken as they are.
        m_cells = CellStore();
        setCompactColumns(std::move(theirs), rows);
        return;
    }
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        CompactColumn::Joiner joiner;
        for (int c = 0; c < m_columnCount; ++c) {
            std::shared_ptr<CompactColumn> joined =
                joiner.join(*m_cells.compact.at(c), *theirs.at(c));
            std::lock_guard<std::mutex> lock(compactMutex());
            m_cells.compact[c] = std::move(joined);
        }
        m_rowCount += rows;
        return;
    }
    // The columns here are plain, though the other side may be compact; columnCells() then
    // supplies its cells.
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < m_columnCount; ++c) {
        if (c < other.m_columnCount)
            columns[c] += other.columnCells(ColumnIndex(c));
        else
            columns[c].resize(m_rowCount + rows);
    }
    m_rowCount += rows;
}

// Decides whether a row may be added and brings it to the column count. False comes back in one
// case: fitting is not asked for, the width differs and there are rows already. With 3 columns, a
// row of 5 is refused if a row exists, but cut to 3 if none does. The column count may change
// here, so callers must read it afterwards.
bool Dataset::fitForAppend(QStringList &row, bool fit)
{
    if (!fit && row.size() != m_columnCount) {
        if (m_rowCount > 0)
            return false;
        // The first row of a dataset without columns gives it its width; on a dataset that
        // has columns the row is fitted, so that all rows keep the column count.
        if (m_columnCount == 0 && !row.isEmpty())
            setColumnCount(row.size());
        fit = true;
    }
    if (fit)
        fitRow(row, m_columnCount);
    return true;
}

// The width can raise the column count but never lowers it. Texts are not pooled here; they are
// moved out of the rows, and the caller's list is left empty.
void Dataset::appendInternedRows(QList<QStringList> &&rows, int width)
{
    if (width > m_columnCount)
        setColumnCount(width);
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < m_columnCount; ++c)
        columns[c].reserve(m_rowCount + rows.size());
    // A row narrower than the columns is padded with empty cells (wider ones are cut).
    for (QStringList &row : rows) {
        const int n = std::min(m_columnCount, int(row.size()));
        for (int c = 0; c < n; ++c)
            columns[c].append(std::move(row[c]));
        for (int c = n; c < m_columnCount; ++c)
            columns[c].append(QString());
    }
    m_rowCount += rows.size();
    rows.clear();
}

// Each vector passed in must hold exactly the given number of cells: on an empty dataset it
// becomes the column as it is, and nothing here compares the lengths. Columns that get no vector
// are padded with empty cells.
void Dataset::appendInternedColumns(QVector<QVector<QString>> &&columns, int rows)
{
    if (columns.size() > m_columnCount)
        setColumnCount(columns.size());
    for (int c = 0; c < m_columnCount; ++c) {
        QVector<QString> &column = editColumns()[c];
        if (c >= columns.size()) {
            column.resize(m_rowCount + rows);
        } else if (m_rowCount == 0) {
            column = std::move(columns[c]);
        } else {
            // Cells are moved one at a time behind the existing ones, so no text is copied;
            // reserving first avoids growing the vector in steps.
            column.reserve(m_rowCount + rows);
            for (QString &cell : columns[c])
                column.append(std::move(cell));
        }
    }
    m_rowCount += rows;
    columns.clear();
}

// Stricter than appending: without fitting, a row of another width is dropped even if the dataset
// is empty, and a row never sets the column count.
void Dataset::prependRow(QStringList row, bool fit)
{
    if (!fit && row.size() != m_columnCount)
        return;
    if (fit)
        fitRow(row, m_columnCount);
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        joinCompactRow(std::move(row), true);
        return;
    }
    internRow(row);
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < m_columnCount; ++c)
        columns[c].prepend(std::move(row[c]));
    ++m_rowCount;
}

// Overwrites from the left: cells beyond the last column are ignored, and a short list leaves the
// remaining cells of the row as they were. The row must exist, since its index is used unchecked.
void Dataset::setRow(RowIndex row, QStringList cells)
{
    internRow(cells);
    const int r = row.value();
    const int n = std::min(m_columnCount, int(cells.size()));
    QVector<QVector<QString>> &columns = editColumns();
    for (int c = 0; c < n; ++c)
        columns[c][r] = std::move(cells[c]);
}

// An index out of range is ignored. Only the first row has a shortcut for compact columns; any
// other goes through editColumns().
void Dataset::removeRow(RowIndex row)
{
    const int r = row.value();
    if (r < 0 || r >= m_rowCount)
        return;
    if (r == 0 && m_cells.hasCompact.load(std::memory_order_acquire)) {
        // Compact columns start one row further down, sharing their arenas.
        std::lock_guard<std::mutex> lock(compactMutex());
        for (std::shared_ptr<CompactColumn> &column : m_cells.compact)
            column = column->withoutFirstRows(1);
        --m_rowCount;
        return;
    }
    for (QVector<QString> &column : editColumns())
        column.removeAt(r);
    --m_rowCount;
}

// Builds each column anew from the listed rows, in the order given, so it can filter, sort or
// repeat: {2, 0, 0} yields the third row followed by the first one twice. Each index must be a
// valid row.
void Dataset::selectRows(const std::vector<int> &rows)
{
    for (QVector<QString> &column : editColumns()) {
        QVector<QString> selected;
        selected.reserve(int(rows.size()));
        const QVector<QString> &source = column;
        for (const int r : rows)
            selected.append(source.at(r));
        column = std::move(selected);
    }
    m_rowCount = int(rows.size());
}

int Dataset::removeEmptyRows()
{
    std::vector<int> kept;
    kept.reserve(size_t(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r) {
        if (!isEmptyRowAt(RowIndex(r)))
            kept.push_back(r);
    }
    const int removed = m_rowCount - int(kept.size());
    // With nothing to remove, the columns are not touched at all, and compact ones stay as they
    // are.
    if (removed > 0)
        selectRows(kept);
    return removed;
}

// Without columns the call does nothing, as there would be no cells to back the count. A negative
// count is taken as 0, and added rows are empty.
void Dataset::setRowCount(int n)
{
    if (m_columnCount == 0)
        return;
    n = std::max(n, 0);
    if (n == m_rowCount)
        return;
    for (QVector<QString> &column : editColumns())
        column.resize(n);
    m_rowCount = n;
}

void Dataset::addColumn()
{
    insertColumn(ColumnIndex(m_columnCount));
}

// A position out of range is moved to the nearest end. Each list is clamped to its own size
// because refs and header names may be fewer than the columns. The new column starts with a null
// ref, and its name is stored only if there is a header.
void Dataset::insertColumn(ColumnIndex at, const QString &name)
{
    const int c = at.value();
    ++m_columnCount;
    m_columnRefs.insert(std::clamp(c, 0, int(m_columnRefs.size())), ColumnRef());
    m_refIndexStale = true;
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        // Compact columns stay compact (a rank column added before a sort, say): the new
        // column is one run of empty cells.
        CompactColumns &compact = m_cells.compact;
        compact.insert(std::clamp(c, 0, int(compact.size())), CompactColumn::empty(m_rowCount));
    } else {
        QVector<QVector<QString>> &columns = editColumns();
        columns.insert(std::clamp(c, 0, int(columns.size())), QVector<QString>(m_rowCount));
    }
    if (m_hasHeader)
        m_headerNames.insert(std::clamp(c, 0, int(m_headerNames.size())), name);
}

void Dataset::prependColumn()
{
    insertColumn(ColumnIndex(0));
}

void Dataset::moveColumn(ColumnIndex from, ColumnIndex to)
{
    const int f = from.value();
    const int t = to.value();
    if (f == t || f < 0 || f >= m_columnCount || t < 0 || t >= m_columnCount)
        return;
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(compactMutex());
        m_cells.compact.move(f, t);
    } else {
        editColumns().move(f, t);
    }
    // The list of names can be shorter than the column count, and moving needs both positions to
    // exist in it.
    if (m_hasHeader && f < m_headerNames.size() && t < m_headerNames.size())
        m_headerNames.move(f, t);
}

void Dataset::removeColumn(ColumnIndex column)
{
    const int c = column.value();
    if (c < 0 || c >= m_columnCount)
        return;
    // Removing the last column clears the dataset, since rows without columns have nothing to
    // hold.
    if (m_columnCount == 1) {
        clear();
        return;
    }
    if (c < m_columnRefs.size())
        m_columnRefs.removeAt(c);
    m_refIndexStale = true;
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        // The other columns stay compact, shared with the input they came from.
        std::lock_guard<std::mutex> lock(compactMutex());
        m_cells.compact.removeAt(c);
    } else {
        editColumns().removeAt(c);
    }
    if (c < m_stringPools.size())
        m_stringPools.remove(c);
    if (m_hasHeader && c < m_headerNames.size())
        m_headerNames.removeAt(c);
    --m_columnCount;
}

int Dataset::removeEmptyColumns()
{
    const QList<ColumnIndex> empty = emptyColumns();
    for (const ColumnIndex column : empty)
        removeColumn(column);
    return empty.size();
}

// Brings refs, header names and cells to the same width, cutting or padding on the right. Zero or
// less clears the dataset. New columns are made with m_rowCount cells, so that count must be right
// before the call.
void Dataset::setColumnCount(int n)
{
    if (n <= 0) {
        clear();
        return;
    }
    while (m_columnRefs.size() < n)
        m_columnRefs.append(ColumnRef());
    if (m_columnRefs.size() > n)
        m_columnRefs.erase(m_columnRefs.begin() + n, m_columnRefs.end());
    m_refIndexStale = true;
    if (m_hasHeader) {
        // A missing name is its zero-based position: going from 3 names to 5 adds "3" and "4".
        while (m_headerNames.size() < n)
            m_headerNames.append(QString::number(m_headerNames.size()));
        if (m_headerNames.size() > n)
            m_headerNames.erase(m_headerNames.begin() + n, m_headerNames.end());
    }
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        // The columns kept stay compact; new ones are runs of empty cells.
        std::lock_guard<std::mutex> lock(compactMutex());
        CompactColumns &compact = m_cells.compact;
        if (compact.size() > n)
            compact.resize(n);
        while (compact.size() < n)
            compact.append(CompactColumn::empty(m_rowCount));
    } else {
        QVector<QVector<QString>> &columns = editColumns();
        if (columns.size() > n)
            columns.resize(n);
        while (columns.size() < n)
            columns.append(QVector<QString>(m_rowCount));
    }
    m_columnCount = n;
}

// Sets the rows before the columns, so that added columns are created at the new height. Unlike
// setRowCount(), it also works on a dataset that has no columns yet.
void Dataset::resize(int rows, int columns)
{
    if (columns <= 0) {
        clear();
        return;
    }
    rows = std::max(rows, 0);
    // With the same row count editColumns() is not called, so compact columns stay compact.
    if (rows != m_rowCount) {
        for (QVector<QString> &column : editColumns())
            column.resize(rows);
        m_rowCount = rows;
    }
    setColumnCount(columns);
}

// Never changes the row count: surplus values are ignored, and rows beyond the last value keep
// their old cells.
void Dataset::setColumn(ColumnIndex column, const QStringList &values)
{
    const int c = column.value();
    const int n = std::min(m_rowCount, int(values.size()));
    QVector<QString> &cells = editColumn(column);
    for (int r = 0; r < n; ++r) {
        QString value = values.at(r);
        internCell(column, value);
        cells[r] = std::move(value);
    }
}

// An empty list turns the header off. The names are not fitted to the columns, so other code must
// check an index against the size of the list.
void Dataset::setHeader(const QStringList &names)
{
    QStringList stored = names;
    internRow(stored);
    m_headerNames = stored;
    m_hasHeader = !stored.isEmpty();
}

// Moves a row between the cells and the header. Switching off puts the names back as the first
// row; switching on takes the first row out as names. Without rows, switching on just sets the
// flag, and without names, switching off adds no row.
void Dataset::setHasHeader(bool on)
{
    if (on == m_hasHeader)
        return;
    if (!on) {
        if (!m_headerNames.isEmpty()) {
            // The names may be fewer (or more) than the columns: the new first row is
            // fitted like any other, so that no row is ragged.
            QStringList first = m_headerNames;
            fitRow(first, m_columnCount);
            if (m_cells.hasCompact.load(std::memory_order_acquire)) {
                // Returns early because joinCompactRow() has already counted the new row.
                joinCompactRow(std::move(first), true);
                m_headerNames.clear();
                m_hasHeader = false;
                return;
            }
            QVector<QVector<QString>> &columns = editColumns();
            for (int c = 0; c < m_columnCount; ++c)
                columns[c].prepend(first.at(c));
            ++m_rowCount;
        }
        m_headerNames.clear();
        m_hasHeader = false;
        return;
    }
    if (m_rowCount > 0 && m_cells.hasCompact.load(std::memory_order_acquire)) {
        // Compact columns start one row further down, sharing their arenas.
        QStringList names;
        names.reserve(m_columnCount);
        for (std::shared_ptr<CompactColumn> &column : m_cells.compact) {
            // The name has to be read before the next statement replaces the column by one without
            // that row.
            names.append(column->text(0));
            column = column->withoutFirstRows(1);
        }
        m_headerNames = names;
        --m_rowCount;
    } else if (m_rowCount > 0) {
        m_headerNames = row(RowIndex(0));
        // Each column moves its cells up by one: side by side on idle cores for large data.
        QVector<QVector<QString>> &cells = editColumns();
        // The non-const data() detaches the outer vector here, on one thread. The helpers then
        // work through the plain pointer, each call on a column of its own.
        QVector<QString> *columns = cells.data();
        runInParallel(cells.size(), idleHelperThreads(cells.size(), m_rowCount),
                      [columns](int c) { columns[c].removeFirst(); });
        --m_rowCount;
    }
    m_hasHeader = true;
}

void Dataset::setColumnName(ColumnIndex column, const QString &name)
{
    const int c = column.value();
    if (m_headerNames.isEmpty()) {
        // Without stored names, the whole list from columnNames() is stored along with the new
        // name, so the other columns have entries too.
        QStringList names = columnNames();
        if (c >= 0 && c < names.size())
            names[c] = name;
        internRow(names);
        m_headerNames = names;
    } else if (c >= 0 && c < m_headerNames.size()) {
        QString value = name;
        internCell(column, value);
        m_headerNames[c] = value;
    }
    m_hasHeader = true;
}

void Dataset::setColumnRef(ColumnIndex column, const ColumnRef &ref)
{
    const int c = column.value();
    if (c >= 0 && c < m_columnRefs.size())
        m_columnRefs[c] = ref;
    m_refIndexStale = true;
}

void Dataset::setColumnRefs(const QList<ColumnRef> &refs)
{
    m_columnRefs = refs;
    m_refIndexStale = true;
}

// Fills the null refs only, and only these use up a serial. If the second of three columns has a
// ref, the first and third get serials 1 and 2.
void Dataset::assignColumnRefs(int itemId)
{
    uint serial = 1;
    for (int i = 0; i < m_columnRefs.size(); ++i) {
        if (m_columnRefs.at(i).isNull())
            m_columnRefs[i] = ColumnRef(itemId, serial++);
    }
    m_refIndexStale = true;
}

// The first column with a ref keeps it and later ones are reset to null, which assignColumnRefs()
// can fill. Repeated null refs are no duplicates. The work is done on a copy, so without
// duplicates neither the refs nor the stale flag change.
void Dataset::clearDuplicateColumnRefs()
{
    QSet<ColumnRef> seen;
    QList<ColumnRef> refs = m_columnRefs;
    bool changed = false;
    for (ColumnRef &ref : refs) {
        if (seen.contains(ref)) {
            if (!ref.isNull()) {
                ref = ColumnRef();
                changed = true;
            }
        } else {
            seen.insert(ref);
        }
    }
    if (changed) {
        m_columnRefs = refs;
        m_refIndexStale = true;
    }
}

void Dataset::addDrilldownRow(RowIndex row, ColumnIndex column, RowIndex sourceRow)
{
    m_drilldownRows.insert(qMakePair(row.value(), column.value()), sourceRow.value());
}

void Dataset::addDrilldownRows(RowIndex row, ColumnIndex column, const QList<RowIndex> &sourceRows)
{
    // The key must have the same form as in addDrilldownRow(): row first, then column, as plain
    // numbers.
    const QPair<int, int> key(row.value(), column.value());
    for (const RowIndex source : sourceRows)
        m_drilldownRows.insert(key, source.value());
}
