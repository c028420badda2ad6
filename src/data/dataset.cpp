#include "data/dataset.h"

#include <algorithm>

bool Dataset::operator==(const Dataset &other) const
{
    if (m_columnCount != other.m_columnCount)
        return false;
    if (m_rowCount != other.m_rowCount)
        return false;
    if (m_columns != other.m_columns)
        return false;
    return columnNames() == other.columnNames();
}

void Dataset::clear()
{
    m_stringPools.clear();
    m_columnCount = 0;
    m_rowCount = 0;
    m_columns.clear();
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
    if (c >= m_stringPools.size())
        m_stringPools.resize(c + 1);
    m_stringPools[c].internAdaptive(text);
}

QString Dataset::internedText(ColumnIndex column, QStringView text)
{
    return internedText(column, text, StringPool::hashOf(text));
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
    uint hashes[16];
    const int hashed = std::min(n, 16);
    for (int i = 0; i < hashed; ++i) {
        const StringPool &pool = m_stringPools.at(i);
        hashes[i] = pool.isBypassed() ? 0 : StringPool::hashOf(source.at(i));
        pool.prefetch(hashes[i]);
    }
    QString replacement;
    for (int i = 0; i < n; ++i) {
        StringPool &pool = m_stringPools[i];
        const QString &cell = source.at(i);
        const uint hash = i < hashed ? hashes[i] : pool.isBypassed() ? 0 : StringPool::hashOf(cell);
        if (pool.internAdaptive(cell, hash, replacement))
            cells[i] = std::move(replacement);
    }
}

QStringList Dataset::row(RowIndex row) const
{
    const int r = row.value();
    QStringList cells;
    cells.reserve(m_columnCount);
    for (const QVector<QString> &column : m_columns)
        cells.append(column.at(r));
    return cells;
}

void Dataset::rowInto(RowIndex row, QStringList &cells) const
{
    const int r = row.value();
    if (cells.size() != m_columnCount) {
        cells.clear();
        cells.reserve(m_columnCount);
        for (const QVector<QString> &column : m_columns)
            cells.append(column.at(r));
        return;
    }
    for (int c = 0; c < m_columnCount; ++c)
        cells[c] = m_columns.at(c).at(r);
}

void Dataset::prefetchRowCells(RowIndex row) const
{
    const int r = row.value();
    for (const QVector<QString> &column : m_columns)
        __builtin_prefetch(const_cast<QString &>(column.at(r)).data_ptr());
}

void Dataset::setCell(RowIndex row, ColumnIndex column, const QString &text)
{
    QString value = text;
    internCell(column, value);
    m_columns[column.value()][row.value()] = std::move(value);
}

void Dataset::setColumnCells(ColumnIndex column, QVector<QString> cells)
{
    Q_ASSERT(cells.size() == m_rowCount);
    m_columns[column.value()] = std::move(cells);
}

void Dataset::rebuildRefIndex() const
{
    m_refIndex.clear();
    m_refIndex.reserve(m_columnRefs.size());
    for (int i = 0; i < m_columnRefs.size(); ++i)
        m_refIndex.insert(m_columnRefs.at(i), ColumnIndex(i));
    m_refIndexStale = false;
}

void Dataset::clearRefIndex()
{
    m_refIndex.clear();
}

void Dataset::clearDrilldown()
{
    m_drilldownRows.clear();
}

bool Dataset::columnsEqual(const Dataset *a, ColumnIndex ca, const Dataset *b, ColumnIndex cb)
{
    if (!a || !b || a->rowCount() != b->rowCount())
        return false;
    if (ca.value() < 0 || ca.value() >= a->columnCount() || cb.value() < 0 ||
        cb.value() >= b->columnCount())
        return false;
    return a->m_columns.at(ca.value()) == b->m_columns.at(cb.value());
}

bool Dataset::rowsEqual(const Dataset *a, RowIndex ra, const Dataset *b, RowIndex rb)
{
    if (!a || !b || a->columnCount() != b->columnCount())
        return false;
    if (ra.value() < 0 || ra.value() >= a->rowCount() || rb.value() < 0 ||
        rb.value() >= b->rowCount())
        return false;
    for (int c = 0; c < a->columnCount(); ++c) {
        if (a->m_columns.at(c).at(ra.value()) != b->m_columns.at(c).at(rb.value()))
            return false;
    }
    return true;
}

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
    return std::all_of(m_columns.cbegin(), m_columns.cend(),
                       [r](const QVector<QString> &column) { return column.at(r).isEmpty(); });
}
