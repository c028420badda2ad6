/*
 * Stores a table column by column, either as vectors of QString cells or as compact columns, and
 * switches between the two. While hasCompact is set the compact columns are the current data;
 * makeCellColumns() fills the cell vectors from them and then clears the flag. Edits replace or
 * change single columns, so datasets copied from each other go on sharing the rest. Cell texts can
 * also be pooled per column, so that equal texts share their characters. compactMutex() covers the
 * making of cells and the swapping of compact columns.
 */
#include "data/dataset.h"

#include "data/columnnumbering.h"
#include "data/dataset_p.h"

#include <algorithm>
#include <mutex>

// One mutex for all datasets of the process, created at the first call. It is not recursive: code
// holding it must not call compactColumns(), compactColumnOf() or anything else here that locks
// it.
std::mutex &compactMutex()
{
    static std::mutex mutex;
    return mutex;
}

Dataset::CellStore &Dataset::CellStore::operator=(const CellStore &other)
{
    if (this == &other)
        return *this;
    // Another thread may be making the source's cells, as makeCellColumns() is const. The lock
    // keeps the three members consistent with each other, and the flag is read again under it
    // because it may have been cleared since this test. If it is already clear here, the acquire
    // guarantees that the finished cell vectors are seen, and compact columns the source still
    // keeps are not taken over.
    if (other.hasCompact.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(compactMutex());
        columns = other.columns;
        compact = other.compact;
        hasCompact.store(other.hasCompact.load(std::memory_order_relaxed),
                         std::memory_order_release);
        return *this;
    }
    columns = other.columns;
    compact.clear();
    hasCompact.store(false, std::memory_order_release);
    return *this;
}

// Takes no lock, so no other thread may be using either store. The source is left without cells,
// without compact columns and with the flag clear.
Dataset::CellStore &Dataset::CellStore::operator=(CellStore &&other) noexcept
{
    columns = std::move(other.columns);
    compact = std::move(other.compact);
    hasCompact.store(other.hasCompact.load(std::memory_order_acquire), std::memory_order_release);
    other.columns.clear();
    other.compact.clear();
    other.hasCompact.store(false, std::memory_order_release);
    return *this;
}

void Dataset::makeCellColumns() const
{
    // Held until all columns are made: a second thread asking for cells waits here, then finds the
    // flag clear and returns without making them again.
    std::lock_guard<std::mutex> lock(compactMutex());
    if (!m_cells.hasCompact.load(std::memory_order_relaxed))
        return;
    const CompactColumns &compact = m_cells.compact;
    QVector<QVector<QString>> columns(compact.size());
    // One column after another, each spread over the idle cores by runs of rows.
    for (int c = 0; c < compact.size(); ++c)
        columns[c] = compact.at(c)->cells();
    // Must come before the flag is cleared, since a reader that sees the flag clear goes straight
    // to these vectors without the lock.
    m_cells.columns = std::move(columns);
    // The compact columns stay until the next edit: a column's cells handed out before (by
    // columnCells()) are theirs.
    m_cells.hasCompact.store(false, std::memory_order_release);
}

void Dataset::setCompactColumns(CompactColumns columns, int rows)
{
    Q_ASSERT(m_rowCount == 0 && (m_columnCount == 0 || m_columnCount == columns.size()));
    if (columns.isEmpty())
        return;
    // References (and header names) as for any other widening; a dataset with as many
    // columns keeps its own.
    if (m_columnCount != columns.size())
        setColumnCount(columns.size());
    // Set after the widening above, so that setColumnCount() still works on a dataset without
    // rows.
    m_rowCount = rows;
    m_cells.columns.clear();
    m_cells.compact = std::move(columns);
    m_cells.hasCompact.store(true, std::memory_order_release);
}

// Empty once the cells have been made, even though the compact columns may still be kept;
// compactColumnOf() does find them then. The list is copied under the lock because an edit may
// swap one of its elements.
CompactColumns Dataset::compactColumns() const
{
    if (!m_cells.hasCompact.load(std::memory_order_acquire))
        return CompactColumns();
    std::lock_guard<std::mutex> lock(compactMutex());
    return m_cells.compact;
}

// With no compact form held, the cells are wrapped in a new column that is not stored here, so
// each such call builds another one.
std::shared_ptr<const CompactColumn> Dataset::compactColumn(ColumnIndex column) const
{
    std::shared_ptr<const CompactColumn> held = compactColumnOf(column);
    return held ? held : std::make_shared<CompactColumn>(columnCells(column));
}

std::shared_ptr<const CompactColumn> Dataset::compactColumnOf(ColumnIndex column) const
{
    // Compact columns stay after their cells are made, until the next edit (which drops
    // them), so they still hold the column's texts while any are here.
    std::lock_guard<std::mutex> lock(compactMutex());
    if (m_cells.compact.isEmpty())
        return nullptr;
    return m_cells.compact.at(column.value());
}

std::shared_ptr<const ColumnNumbering>
Dataset::columnNumbering(ColumnIndex column, const std::function<bool(int rowsRead)> &progress,
                         int interval) const
{
    // A compact column is asked for its own numbering; one built from plain cells is not stored
    // here, so asking again reads the rows again. This is what keepsColumnNumbering() lets callers
    // find out.
    if (const std::shared_ptr<const CompactColumn> compact = compactColumnOf(column))
        return compact->numbering(progress, interval);
    return ColumnNumbering::fromCells(m_cells.columns.at(column.value()), progress, interval);
}

bool Dataset::keepsColumnNumbering(ColumnIndex column) const
{
    return compactColumnOf(column) != nullptr;
}

std::shared_ptr<const ColumnNumbering> Dataset::keptColumnNumbering(ColumnIndex column) const
{
    const std::shared_ptr<const CompactColumn> compact = compactColumnOf(column);
    return compact ? compact->keptNumbering() : nullptr;
}

bool Dataset::operator==(const Dataset &other) const
{
    if (m_columnCount != other.m_columnCount)
        return false;
    if (m_rowCount != other.m_rowCount)
        return false;
    if (columnNames() != other.columnNames())
        return false;
    const CompactColumns mine = compactColumns();
    const CompactColumns theirs = other.compactColumns();
    if (mine.isEmpty() && theirs.isEmpty())
        return cellColumns() == other.cellColumns();
    // Compact columns (a sorted or filtered copy of its input, say) are compared from their
    // arenas, up to the first difference: no cell is made for it.
    for (int c = 0; c < m_columnCount; ++c) {
        // The same column object on both sides needs no reading: after one column of a copied
        // dataset is replaced, only that column is compared text by text.
        if (!mine.isEmpty() && !theirs.isEmpty() && mine.at(c) == theirs.at(c))
            continue;
        // Each side gets a reader for the form it is in, so a dataset of plain cells can be
        // compared with a compact one.
        CompactColumn::Reader a = mine.isEmpty() ? CompactColumn::Reader(m_cells.columns.at(c))
                                                 : CompactColumn::Reader(*mine.at(c));
        CompactColumn::Reader b = theirs.isEmpty()
                                      ? CompactColumn::Reader(other.m_cells.columns.at(c))
                                      : CompactColumn::Reader(*theirs.at(c));
        for (int r = 0; r < m_rowCount; ++r) {
            if (!CompactColumn::sameText(a.text(r), b.text(r)))
                return false;
        }
    }
    return true;
}

void Dataset::clear()
{
    m_stringPools.clear();
    m_columnCount = 0;
    m_rowCount = 0;
    m_cells = CellStore();
    m_hasHeader = false;
    m_headerNames.clear();
    m_columnRefs.clear();
    m_refIndex.clear();
    m_refIndexStale = false;
    m_drilldownRows.clear();
    m_worstRuleResult.clear();
    m_datasetRuleFailsByRow.clear();
    m_datasetRuleFailsByColumn.clear();
    m_columnRuleFailsByRow.clear();
    m_columnRuleFailsByColumn.clear();
    m_cellRuleFails.clear();
}

// Interning may go on afterwards: internCell() and internRow() create pools again as columns need
// them.
void Dataset::releaseStringPool()
{
    if (!m_stringPools.isEmpty())
        m_stringPools.clear();
}

void Dataset::internCell(ColumnIndex column, QString &text)
{
    if (optimizeFor == 1 || !column.isValid())
        return;
    const int c = column.value();
    // Pools are created up to the column asked for: with 3 pools, a text for column 5 makes it 6.
    if (c >= m_stringPools.size())
        m_stringPools.resize(c + 1);
    m_stringPools[c].internAdaptive(text);
}

QString Dataset::internedText(ColumnIndex column, QStringView text)
{
    return internedText(column, text, TextTableBase::hashOf(text));
}

void Dataset::internRow(QStringList &cells)
{
    if (optimizeFor == 1)
        return;
    const int n = cells.size();
    if (n > m_stringPools.size())
        m_stringPools.resize(n);
    // Reading through a const reference leaves a row shared with its source (a row copied
    // from pooled data) undetached while none of its cells needs replacing.
    const QStringList &source = cells;
    // The cells' characters and then their slots are requested first: a row's lookups in
    // large pools then wait for memory together rather than one after another.
    // (data_ptr() only reads the text's header pointer.)
    for (int i = 0; i < n; ++i)
        __builtin_prefetch(const_cast<QString &>(source.at(i)).data_ptr());
    // Only the first 16 cells are hashed and prefetched ahead. In a row of 20, cells 16 to 19 are
    // hashed in the loop below, just before their lookup. A bypassed pool gets 0, which saves
    // hashing the text.
    uint hashes[16];
    const int hashed = std::min(n, 16);
    for (int i = 0; i < hashed; ++i) {
        const StringPool &pool = m_stringPools.at(i);
        hashes[i] = pool.isBypassed() ? 0 : TextTableBase::hashOf(source.at(i));
        pool.prefetch(hashes[i]);
    }
    QString replacement;
    for (int i = 0; i < n; ++i) {
        StringPool &pool = m_stringPools[i];
        const QString &cell = source.at(i);
        const uint hash = i < hashed          ? hashes[i]
                          : pool.isBypassed() ? 0
                                              : TextTableBase::hashOf(cell);
        // Writing through cells detaches a shared row, so it happens only when the pool supplies
        // another text. The reference source names the same list, so later cells are still read
        // correctly after that.
        if (pool.internAdaptive(cell, hash, replacement))
            cells[i] = std::move(replacement);
    }
}

QStringList Dataset::row(RowIndex row) const
{
    const int r = row.value();
    QStringList cells;
    cells.reserve(m_columnCount);
    for (const QVector<QString> &column : cellColumns())
        cells.append(column.at(r));
    return cells;
}

void Dataset::prefetchRowCells(RowIndex row) const
{
    const int r = row.value();
    for (const QVector<QString> &column : cellColumns())
        __builtin_prefetch(const_cast<QString &>(column.at(r)).data_ptr());
}

void Dataset::setCell(RowIndex row, ColumnIndex column, const QString &text)
{
    // Interning works on a copy, as it may replace the text with the pool's own.
    QString value = text;
    internCell(column, value);
    editColumn(column)[row.value()] = std::move(value);
}

QVector<QString> &Dataset::editColumn(ColumnIndex column)
{
    const int c = column.value();
    if (!m_cells.hasCompact.load(std::memory_order_acquire))
        return editColumns()[c];
    // Held by this dataset alone once edited: later edits of the column go straight in.
    if (m_cells.compact.isDetached()) {
        // Editing in place needs both tests. A detached list can still hold columns shared with
        // another dataset, for instance after only one column of a copy was edited; changing such
        // a column directly would change the other dataset too.
        const std::shared_ptr<CompactColumn> &held = m_cells.compact.at(c);
        if (held.use_count() == 1)
            return held->editableCells();
    }
    // Copied before the lock is taken, so other threads wait only for the swap. The plain pointer
    // is needed because own is moved from; the list then keeps the column alive.
    std::shared_ptr<CompactColumn> own = m_cells.compact.at(c)->madeCopy();
    CompactColumn *edited = own.get();
    {
        std::lock_guard<std::mutex> lock(compactMutex());
        m_cells.compact[c] = std::move(own);
    }
    return edited->editableCells();
}

void Dataset::setColumnCells(ColumnIndex column, QVector<QString> cells)
{
    Q_ASSERT(cells.size() == m_rowCount);
    if (m_cells.hasCompact.load(std::memory_order_acquire)) {
        // One column changed (Case, Calculate, Hash ...): the others stay compact, shared
        // with the input they came from.
        auto changed = std::make_shared<CompactColumn>(std::move(cells));
        std::lock_guard<std::mutex> lock(compactMutex());
        m_cells.compact[column.value()] = std::move(changed);
        return;
    }
    editColumns()[column.value()] = std::move(cells);
}

void Dataset::setCompactColumn(ColumnIndex column, std::shared_ptr<CompactColumn> compact)
{
    Q_ASSERT(compact && compact->rowCount() == m_rowCount);
    if (!m_cells.hasCompact.load(std::memory_order_acquire)) {
        // The dataset is already in cell form, so the column is turned into cells instead of
        // mixing the two forms.
        editColumns()[column.value()] = compact->cells();
        return;
    }
    std::lock_guard<std::mutex> lock(compactMutex());
    m_cells.compact[column.value()] = std::move(compact);
}

void Dataset::rebuildRefIndex() const
{
    m_refIndex.clear();
    m_refIndex.reserve(m_columnRefs.size());
    for (int i = 0; i < m_columnRefs.size(); ++i)
        m_refIndex.insert(m_columnRefs.at(i), ColumnIndex(i));
    m_refIndexStale = false;
}

void Dataset::clearDrilldown()
{
    m_drilldownRows.clear();
}

// Missing datasets, differing row counts and columns out of range all count as not equal. Column
// names are not compared.
bool Dataset::columnsEqual(const Dataset *a, ColumnIndex ca, const Dataset *b, ColumnIndex cb)
{
    if (!a || !b || a->rowCount() != b->rowCount())
        return false;
    if (ca.value() < 0 || ca.value() >= a->columnCount() || cb.value() < 0 ||
        cb.value() >= b->columnCount())
        return false;
    return a->columnCells(ColumnIndex(ca.value())) == b->columnCells(ColumnIndex(cb.value()));
}

bool Dataset::rowsEqual(const Dataset *a, RowIndex ra, const Dataset *b, RowIndex rb)
{
    if (!a || !b || a->columnCount() != b->columnCount())
        return false;
    if (ra.value() < 0 || ra.value() >= a->rowCount() || rb.value() < 0 ||
        rb.value() >= b->rowCount())
        return false;
    // Cells are matched by position, and the two row numbers may differ.
    for (int c = 0; c < a->columnCount(); ++c) {
        if (a->columnCells(ColumnIndex(c)).at(ra.value()) !=
            b->columnCells(ColumnIndex(c)).at(rb.value()))
            return false;
    }
    return true;
}

// A row without cells counts as empty; a cell holding only spaces does not.
bool Dataset::isEmptyRow(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

bool Dataset::isEmptyRowAt(RowIndex row) const
{
    const int r = row.value();
    // Stops at the first column with text in this row.
    return std::all_of(cellColumns().cbegin(), cellColumns().cend(),
                       [r](const QVector<QString> &column) { return column.at(r).isEmpty(); });
}
