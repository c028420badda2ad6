#include "data/dataset.h"

#include <QSet>

#include <algorithm>

namespace
{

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

void Dataset::appendRow(QStringList row, bool fit)
{
    if (!fitForAppend(row, fit))
        return;
    internRow(row);
    m_rows.append(std::move(row));
}

void Dataset::appendRowOfSharedCells(QStringList row, bool fit)
{
    if (fitForAppend(row, fit))
        m_rows.append(std::move(row));
}

bool Dataset::fitForAppend(QStringList &row, bool fit)
{
    if (!fit && row.size() != m_columnCount) {
        if (!m_rows.isEmpty())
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

void Dataset::appendInternedRows(QList<QStringList> &&rows, int width)
{
    if (width > m_columnCount)
        setColumnCount(width);
    for (QStringList &row : rows) {
        if (row.size() != m_columnCount)
            fitRow(row, m_columnCount);
    }
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        m_rows.append(rows);
    rows.clear();
}

void Dataset::prependRow(QStringList row, bool fit)
{
    if (!fit && row.size() != m_columnCount)
        return;
    if (fit)
        fitRow(row, m_columnCount);
    internRow(row);
    m_rows.prepend(std::move(row));
}

void Dataset::setRow(RowIndex row, QStringList cells)
{
    internRow(cells);
    m_rows[row.value()] = std::move(cells);
}

void Dataset::removeRow(RowIndex row)
{
    if (row.value() >= 0 && row.value() < m_rows.size())
        m_rows.removeAt(row.value());
}

int Dataset::removeEmptyRows()
{
    int removed = 0;
    for (int r = m_rows.size() - 1; r >= 0; --r) {
        if (isEmptyRow(m_rows.at(r))) {
            m_rows.removeAt(r);
            ++removed;
        }
    }
    return removed;
}

void Dataset::setRowCount(int n)
{
    if (m_columnCount == 0)
        return;
    n = std::max(n, 0);
    if (m_rows.size() > n) {
        m_rows.erase(m_rows.begin() + n, m_rows.end());
        return;
    }
    if (m_rows.size() < n) {
        const QStringList empty = QVector<QString>(m_columnCount).toList();
        m_rows.reserve(n);
        while (m_rows.size() < n)
            m_rows.append(empty);
    }
}

void Dataset::addColumn()
{
    ++m_columnCount;
    m_columnRefs.append(ColumnRef());
    m_refIndexStale = true;
    for (QStringList &row : m_rows)
        row.append(QString());
    if (m_hasHeader)
        m_headerNames.append(QString());
}

void Dataset::insertColumn(ColumnIndex at, const QString &name)
{
    const int c = at.value();
    ++m_columnCount;
    m_columnRefs.insert(std::clamp(c, 0, int(m_columnRefs.size())), ColumnRef());
    m_refIndexStale = true;
    for (QStringList &row : m_rows)
        row.insert(std::clamp(c, 0, int(row.size())), QString());
    if (m_hasHeader)
        m_headerNames.insert(std::clamp(c, 0, int(m_headerNames.size())), name);
}

void Dataset::prependColumn()
{
    ++m_columnCount;
    m_columnRefs.prepend(ColumnRef());
    m_refIndexStale = true;
    for (QStringList &row : m_rows)
        row.prepend(QString());
    if (m_hasHeader)
        m_headerNames.prepend(QString());
}

void Dataset::moveColumn(ColumnIndex from, ColumnIndex to)
{
    const int f = from.value();
    const int t = to.value();
    if (f == t || f < 0 || f >= m_columnCount || t < 0 || t >= m_columnCount)
        return;
    for (QStringList &row : m_rows)
        row.move(f, t);
    if (m_hasHeader && f < m_headerNames.size() && t < m_headerNames.size())
        m_headerNames.move(f, t);
}

void Dataset::removeColumn(ColumnIndex column)
{
    const int c = column.value();
    if (c < 0 || c >= m_columnCount)
        return;
    if (m_columnCount == 1) {
        clear();
        return;
    }
    if (c < m_columnRefs.size())
        m_columnRefs.removeAt(c);
    m_refIndexStale = true;
    for (QStringList &row : m_rows) {
        if (c < row.size())
            row.removeAt(c);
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
        while (m_headerNames.size() < n)
            m_headerNames.append(QString::number(m_headerNames.size()));
        if (m_headerNames.size() > n)
            m_headerNames.erase(m_headerNames.begin() + n, m_headerNames.end());
    }
    // Writing through m_rows detaches rows shared with copies: only do it when a row
    // actually changes width.
    const bool reshape = std::any_of(m_rows.cbegin(), m_rows.cend(),
                                     [n](const QStringList &row) { return row.size() != n; });
    if (reshape) {
        for (QStringList &row : m_rows)
            fitRow(row, n);
    }
    m_columnCount = n;
}

void Dataset::resize(int rows, int columns)
{
    if (columns <= 0) {
        clear();
        return;
    }
    rows = std::max(rows, 0);
    if (m_rows.size() > rows)
        m_rows.erase(m_rows.begin() + rows, m_rows.end());
    if (m_rows.size() < rows) {
        const QStringList empty = QVector<QString>(columns).toList();
        m_rows.reserve(rows);
        while (m_rows.size() < rows)
            m_rows.append(empty);
    }
    setColumnCount(columns);
}

void Dataset::setColumn(ColumnIndex column, const QStringList &values)
{
    const int c = column.value();
    const int n = std::min(int(m_rows.size()), int(values.size()));
    for (int r = 0; r < n; ++r) {
        QString value = values.at(r);
        internCell(column, value);
        m_rows[r][c] = value;
    }
}

void Dataset::setHeader(const QStringList &names)
{
    QStringList stored = names;
    internRow(stored);
    m_headerNames = stored;
    m_hasHeader = !stored.isEmpty();
}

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
            m_rows.prepend(first);
        }
        m_headerNames.clear();
        m_hasHeader = false;
        return;
    }
    if (!m_rows.isEmpty())
        m_headerNames = m_rows.takeFirst();
    m_hasHeader = true;
}

void Dataset::setColumnName(ColumnIndex column, const QString &name)
{
    const int c = column.value();
    if (m_headerNames.isEmpty()) {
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

void Dataset::assignColumnRefs(int itemId)
{
    uint serial = 1;
    for (int i = 0; i < m_columnRefs.size(); ++i) {
        if (m_columnRefs.at(i).isNull())
            m_columnRefs[i] = ColumnRef(itemId, serial++);
    }
    m_refIndexStale = true;
}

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
    const QPair<int, int> key(row.value(), column.value());
    for (const RowIndex source : sourceRows)
        m_drilldownRows.insert(key, source.value());
}
