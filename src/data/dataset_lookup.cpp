/*
 * Answers questions about a table without changing its contents: column names and lookups, text
 * searches, excerpts for display, stepping from cell to cell and drilldown sources. Indices are
 * 0-based inside, while column numbers shown or typed as text are 1-based. The name lookups build
 * on columnNames(), so a column with a blank or absent header name is found by its number. The
 * searches count an empty search text as found before they look at any index or cell.
 */
#include "data/dataset.h"

#include "data/columntemplate.h"
#include "data/textutils.h"

#include <QRegularExpression>

#include <algorithm>

QList<ColumnIndex> Dataset::allColumns() const
{
    QList<ColumnIndex> columns;
    columns.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c)
        columns.append(ColumnIndex(c));
    return columns;
}

QList<RowIndex> Dataset::allRows() const
{
    QList<RowIndex> rows;
    rows.reserve(m_rowCount);
    for (int r = 0; r < m_rowCount; ++r)
        rows.append(RowIndex(r));
    return rows;
}

QString Dataset::columnName(ColumnIndex column) const
{
    const int c = column.value();
    // The header list can be shorter than the table, so the index is checked against it and not
    // against m_columnCount. Column 2 with a blank or absent name is called "3".
    if (m_hasHeader && c >= 0 && c < m_headerNames.size()) {
        const QString &name = m_headerNames.at(c);
        if (!name.isEmpty())
            return name;
    }
    return QString::number(c + 1);
}

QStringList Dataset::columnNames() const
{
    QStringList names;
    if (m_hasHeader) {
        // With a header the result is as long as the header list, whatever m_columnCount says.
        names = m_headerNames;
        for (int c = 0; c < names.size(); ++c) {
            if (names.at(c).isEmpty())
                names[c] = QString::number(c + 1);
        }
        return names;
    }
    names.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c)
        names.append(QString::number(c + 1));
    return names;
}

bool Dataset::headerContains(const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    const QStringList names = columnNames();
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return name.contains(text, cs); });
}

ColumnIndex Dataset::columnIndexForName(const QString &text) const
{
    // The match is exact and case-sensitive. Of several columns with the same name the leftmost
    // wins, and an unknown name gives index -1.
    const int index = columnNames().indexOf(text);
    return ColumnIndex(index);
}

QHash<QString, ColumnIndex> Dataset::columnIndexByName() const
{
    QHash<QString, ColumnIndex> map;
    const QStringList names = columnNames();
    // Real names go in first and the first of equal trimmed names keeps the key, so a duplicate
    // further right never replaces it.
    for (int c = 0; c < names.size(); ++c) {
        const QString key = names.at(c).trimmed();
        if (!map.contains(key))
            map.insert(key, ColumnIndex(c));
    }
    // Numbers only fill keys that are still free. With the headers "2" and "b", "2" stays with
    // column 0, "1" is added for column 0, and column 1 is reached as "b" only.
    for (int c = 0; c < names.size(); ++c) {
        const QString key = QString::number(c + 1);
        if (!map.contains(key))
            map.insert(key, ColumnIndex(c));
    }
    return map;
}

QString Dataset::columnVariable(const QString &name)
{
    // Trimmed like the keys of columnIndexByName(), so that the variable matches its entry there.
    return QStringLiteral("$(%1)").arg(name.trimmed());
}

QString Dataset::columnNumberVariable(ColumnIndex column)
{
    return QStringLiteral("$(%1)").arg(column.value() + 1);
}

QString Dataset::substituteColumnVariables(const QHash<QString, ColumnIndex> &map, RowIndex row,
                                           const QString &text, bool escapeForRegex) const
{
    if (!text.contains(QLatin1String("$(")))
        return text;
    // The callback below reads the cell at this row without a check, so for a row outside the
    // table the template is given a column count of 0.
    const bool rowValid = row.value() >= 0 && row.value() < m_rowCount;
    return ColumnTemplate(text, map, rowValid ? m_columnCount : 0).fillWith([&](int column) {
        const QString &cell = columnCells(ColumnIndex(column)).at(row.value());
        // Escaping covers the inserted cell only: "a.b" becomes "a\.b" and matches literally,
        // while the text around the variable keeps its pattern meaning.
        return escapeForRegex ? QRegularExpression::escape(cell) : cell;
    });
}

ColumnRef Dataset::columnRef(ColumnIndex column) const
{
    const int c = column.value();
    if (c < 0 || c >= m_columnCount || c >= m_columnRefs.size())
        return ColumnRef();
    return m_columnRefs.at(c);
}

ColumnIndex Dataset::columnIndexForRef(const ColumnRef &ref) const
{
    // The index is rebuilt on demand, and this has to come before the lookup, which would
    // otherwise answer from outdated entries.
    if (m_refIndexStale)
        rebuildRefIndex();
    if (ref.isNull())
        return ColumnIndex();
    return m_refIndex.value(ref, ColumnIndex());
}

bool Dataset::contains(const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    for (const QVector<QString> &column : cellColumns()) {
        for (const QString &cell : column) {
            if (cell.contains(text, cs))
                return true;
        }
    }
    return false;
}

bool Dataset::columnContains(ColumnIndex column, const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    const int c = column.value();
    // Tested after the empty text, so an empty search text is found even in a column that does not
    // exist.
    if (c < 0 || c >= m_columnCount)
        return false;
    const QVector<QString> &cells = columnCells(ColumnIndex(c));
    return std::any_of(cells.cbegin(), cells.cend(),
                       [&](const QString &cell) { return cell.contains(text, cs); });
}

bool Dataset::rowContains(RowIndex row, const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    const int r = row.value();
    // This check guards the unchecked at(r) in the search below.
    if (r < 0 || r >= m_rowCount)
        return false;
    return std::any_of(
        cellColumns().cbegin(), cellColumns().cend(),
        [&](const QVector<QString> &cells) { return cells.at(r).contains(text, cs); });
}

QStringList Dataset::columnValues(ColumnIndex column) const
{
    const QVector<QString> &cells = columnCells(ColumnIndex(column.value()));
    return QStringList(cells.cbegin(), cells.cend());
}

// Values follow the order of the given columns, and a column named twice is read twice. The row
// must exist, as it is not checked here.
QStringList Dataset::cellsOf(RowIndex row, const QList<ColumnIndex> &columns) const
{
    const int r = row.value();
    QStringList values;
    values.reserve(columns.size());
    for (const ColumnIndex column : columns)
        values.append(columnCells(ColumnIndex(column.value())).at(r));
    return values;
}

QStringList Dataset::columnExamples(int n, int maxLength) const
{
    // A negative n becomes 0, and n = 5 in a table of 3 rows becomes 3.
    const int taken = std::clamp(n, 0, m_rowCount);
    QStringList examples;
    examples.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c) {
        QStringList values;
        for (int r = 0; r < taken; ++r)
            values.append(elideText(columnCells(ColumnIndex(c)).at(r), maxLength, true));
        // An ellipsis shows that further rows exist: n = 2 in a table of 5 rows gives two values
        // and the ellipsis.
        if (taken < m_rowCount)
            values.append(ellipsisText());
        // Replaces the whole list, including an ellipsis just added when n is 0 but the table has
        // rows.
        if (taken == 0)
            values = QStringList{QStringLiteral("No values")};
        examples.append(QStringLiteral("( %1 )").arg(values.join(QLatin1String(", "))));
    }
    return examples;
}

QList<ColumnIndex> Dataset::emptyColumns() const
{
    QList<ColumnIndex> columns;
    // Compact columns are read from their arenas: asking for their cells would make them all.
    const CompactColumns compact = compactColumns();
    // Runs from the last column to the first, so a caller can remove the columns in list order
    // without shifting those still to come.
    for (int c = m_columnCount - 1; c >= 0; --c) {
        // Stays true when there are no rows, so every column of a table without rows counts as
        // empty.
        bool empty = true;
        if (c < compact.size()) {
            CompactColumn::Reader reader(*compact.at(c));
            for (int r = 0; r < m_rowCount && empty; ++r)
                empty = reader.text(r).isEmpty();
        } else {
            const QVector<QString> &cells = columnCells(ColumnIndex(c));
            empty = std::all_of(cells.cbegin(), cells.cend(),
                                [](const QString &cell) { return cell.isEmpty(); });
        }
        if (empty)
            columns.append(ColumnIndex(c));
    }
    return columns;
}

// Moves in reading order, along the row and then to the start of the next. With 3 columns, row 0
// column 2 leads to row 1 column 0. When it returns false, both arguments are unchanged.
bool Dataset::nextCell(RowIndex &row, ColumnIndex &column) const
{
    if (m_rowCount == 0)
        return false;
    // A column of -1 also passes here and moves to column 0 of the same row.
    if (column.value() < m_columnCount - 1) {
        column = ColumnIndex(column.value() + 1);
        return true;
    }
    if (row.value() < m_rowCount - 1) {
        row = RowIndex(row.value() + 1);
        column = ColumnIndex(0);
        return true;
    }
    return false;
}

bool Dataset::previousCell(RowIndex &row, ColumnIndex &column) const
{
    if (m_rowCount == 0)
        return false;
    // At the first column, or before it, the step goes to the last column of the row above; in the
    // first row there is none, and the position stays as it was.
    if (column.value() < 1) {
        if (row.value() < 1)
            return false;
        row = RowIndex(row.value() - 1);
        column = ColumnIndex(m_columnCount - 1);
        return true;
    }
    column = ColumnIndex(column.value() - 1);
    return true;
}

QList<RowIndex> Dataset::drilldownRows(RowIndex row, ColumnIndex column) const
{
    // Entries under column -1 belong to the whole row, so they are included whichever column is
    // asked for.
    QList<int> sources = m_drilldownRows.values(qMakePair(row.value(), -1));
    // Without this test a query for column -1 would list the same entries twice.
    if (column.value() != -1)
        sources += m_drilldownRows.values(qMakePair(row.value(), column.value()));
    // The hash gives no dependable row order, hence the sort. Duplicates are kept: a source stored
    // under both keys appears twice.
    std::sort(sources.begin(), sources.end());
    QList<RowIndex> rows;
    rows.reserve(sources.size());
    for (const int source : sources)
        rows.append(RowIndex(source));
    return rows;
}
