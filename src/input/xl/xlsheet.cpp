/*
 * Holds one sheet in memory as rows ordered by index, each with cells ordered by column, so that
 * lookups and edits can use binary search. A loader adds rows with appendRow() and has to call
 * finishRows() before anything is looked up; markLoaded() then clears the change flags that edits
 * raise. Texts live in the book, and a cell keeps only the index that addString() gave. The extent
 * methods combine the held cells with a range of unread cells and the used range of a row source.
 * Extent ends are exclusive, while setCol() and clear() take inclusive ones.
 */
#include "input/xl/xlsheet.h"

#include "input/xl/xlbook.h"

#include <algorithm>

// Without a code the id alone decides: 14 is a date, 0 is not. With one, the scan looks for a date
// or time letter outside literal text, so "yyyy-mm" is a date at its first letter and "0.00" never
// is. Id 14 with the code "0.00" is therefore no date.
bool isDateNumberFormat(int id, const QString &code)
{
    // A workbook's own code for an id decides, a built-in id's included (other readers
    // follow a workbook that gives a built-in id a code of its own).
    if (code.isEmpty())
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
               (id >= 50 && id <= 58);
    // Both states last from the opening to the closing mark, so a ';' or a letter inside quotes,
    // as in 0" days", neither ends the section nor counts as a date letter.
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            // Elapsed-time brackets ([h], [mm], [ss]) are times; colours and locales are not.
            if (c == QLatin1Char(']')) {
                bracket = false;
            } else if (i > 0 && code.at(i - 1) == QLatin1Char('[')) {
                const QChar l = c.toLower();
                if (l == QLatin1Char('h') || l == QLatin1Char('m') || l == QLatin1Char('s'))
                    return true;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These three take the next character as their argument, so it is skipped: 0\d shows a
            // literal d and is no date. At the end of the code the extra step simply ends the
            // loop.
            ++i;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
                l == QLatin1Char('h') || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// The book is used without a null check when strings and formats are looked up, so it must be
// there for as long as those methods are called.
XlSheet::XlSheet(XlBook *book, const QString &name) : m_book(book), m_name(name) {}

QString xlSheetKindName(XlSheetKind kind)
{
    // There is no default case, so that a compiler can warn when a kind is added. A worksheet
    // leaves the switch and gets the final return.
    switch (kind) {
    case XlSheetKind::Worksheet:
        break;
    case XlSheetKind::MacroSheet:
        return QStringLiteral("macro sheet");
    case XlSheetKind::DialogSheet:
        return QStringLiteral("dialog sheet");
    case XlSheetKind::ChartSheet:
        return QStringLiteral("chart sheet");
    }
    return QStringLiteral("worksheet");
}

// Here maxRows stands for "none found yet". Rows are ordered, so the first one with cells settles
// the search; rows that carry only a height or format don't count. The source is asked only when
// nothing else is there, which relies on its rows lying below the held and unread cells. An empty
// sheet gives 0, as lastRow() does.
int XlSheet::firstRow() const
{
    int first = m_unreadCells ? m_unreadRange.firstRow : int(maxRows);
    for (const XlRow &row : m_rows) {
        if (!row.cells.empty()) {
            first = std::min(first, row.index);
            break;
        }
    }
    if (first == maxRows && m_sourceUsed)
        first = m_sourceRange.firstRow;
    return first == maxRows ? 0 : first;
}

// One past the last used row: a last cell in row 9 gives 10. A used source answers at once, on the
// same assumption that its rows come last.
int XlSheet::lastRow() const
{
    if (m_sourceUsed)
        return m_sourceRange.lastRow;
    int last = m_unreadCells ? m_unreadRange.lastRow : 0;
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        if (!it->cells.empty())
            return std::max(last, it->index + 1);
    }
    return last;
}

int XlSheet::firstCol() const
{
    int first = m_sourceUsed ? m_sourceRange.firstCol : int(maxColumns);
    if (m_unreadCells)
        first = std::min(first, m_unreadRange.firstCol);
    // No early exit as in firstRow(), because a later row may start further left. Within a row the
    // front cell is enough, as cells are ordered by column.
    for (const XlRow &row : m_rows) {
        if (!row.cells.empty())
            first = std::min(first, int(row.cells.front().column));
    }
    return first == maxColumns ? 0 : first;
}

int XlSheet::lastCol() const
{
    int last = m_sourceUsed ? m_sourceRange.lastCol : 0;
    if (m_unreadCells)
        last = std::max(last, m_unreadRange.lastCol);
    for (const XlRow &row : m_rows) {
        if (!row.cells.empty())
            last = std::max(last, int(row.cells.back().column) + 1);
    }
    return last;
}

void XlSheet::setUnreadCells(const XlRange &range)
{
    m_unreadRange = range;
    // The ends are exclusive, so a range such as rows 5 to 5 is empty and counts as no unread
    // cells.
    m_unreadCells = range.lastRow > range.firstRow && range.lastCol > range.firstCol;
}

// Takes over the source, whose row 0 lands on sheet row firstRow; null removes the present one.
// The used range is worked out once, here, so a source whose texts change later needs setting
// again. Example: with firstRow 10 and a source of 5 rows by 3 columns whose first row and last
// column are empty, the range is rows 11 to 15 and columns 0 to 2, ends exclusive.
void XlSheet::setRowSource(int firstRow, std::unique_ptr<XlRowSource> source)
{
    m_modified = true;
    m_rowSource = std::move(source);
    m_rowSourceFirst = firstRow;
    m_sourceUsed = false;
    if (!m_rowSource)
        return;
    // The used range from its edges inwards: a pass over every cell only where whole rows
    // or columns at the edges are empty.
    const XlRowSource &rows = *m_rowSource;
    const int rowCount = rows.rowCount();
    const int columnCount = rows.columnCount();
    auto rowUsed = [&](int r) {
        for (int c = 0; c < columnCount; ++c) {
            if (!rows.textView(r, c).isEmpty())
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < rowCount && !rowUsed(top))
        ++top;
    // Every text is empty, so m_sourceUsed stays false. This return also guarantees the loops
    // below a used cell to stop at, which is why they check no bounds.
    if (top == rowCount)
        return;
    int bottom = rowCount - 1;
    while (!rowUsed(bottom))
        --bottom;
    // Rows outside top to bottom are known to be empty, so they are not looked at again.
    auto columnUsed = [&](int c) {
        for (int r = top; r <= bottom; ++r) {
            if (!rows.textView(r, c).isEmpty())
                return true;
        }
        return false;
    };
    int left = 0;
    while (!columnUsed(left))
        ++left;
    int right = columnCount - 1;
    while (!columnUsed(right))
        --right;
    m_sourceUsed = true;
    m_sourceRange = XlRange{firstRow + top, firstRow + bottom + 1, left, right + 1};
}

// Needs ordered rows, so after out-of-order appendRow() calls finishRows() must run first. The
// pointer goes into the vector and does not outlast an added row.
const XlRow *XlSheet::findRow(int row) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                               [](const XlRow &r, int index) { return r.index < index; });
    return it != m_rows.end() && it->index == row ? &*it : nullptr;
}

// Inserts a missing row at its ordered place, which shifts the rows behind it: finish with one
// returned reference before asking for another row. The index is not checked here.
XlRow &XlSheet::rowForWrite(int row)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                               [](const XlRow &r, int index) { return r.index < index; });
    if (it != m_rows.end() && it->index == row)
        return *it;
    XlRow added;
    added.index = row;
    return *m_rows.insert(it, std::move(added));
}

// Spares the search when rows arrive in order. Indexes 3, 5, 5 give two rows, the second 5
// continuing the first; 3, 5, 4 raises the flag that makes finishRows() sort. The caller adds
// cells in column order, since a row that is not merged is never sorted.
XlRow &XlSheet::appendRow(int index)
{
    if (!m_rows.empty() && m_rows.back().index == index)
        return m_rows.back();
    if (!m_rows.empty() && m_rows.back().index > index)
        m_rowsUnsorted = true;
    XlRow added;
    added.index = index;
    m_rows.push_back(std::move(added));
    return m_rows.back();
}

void XlSheet::finishRows()
{
    if (!m_rowsUnsorted)
        return;
    m_rowsUnsorted = false;
    // The sort must be stable: rows of one index stay in order of arrival, and the merge below
    // lets the later one win.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const XlRow &a, const XlRow &b) { return a.index < b.index; });
    std::vector<XlRow> merged;
    merged.reserve(m_rows.size());
    for (XlRow &row : m_rows) {
        if (merged.empty() || merged.back().index != row.index) {
            merged.push_back(std::move(row));
            continue;
        }
        XlRow &into = merged.back();
        // The later row's attributes replace the earlier ones as a whole, while the cells of both
        // are joined.
        into.hidden = row.hidden;
        into.height = row.height;
        into.format = row.format;
        into.cells.insert(into.cells.end(), row.cells.begin(), row.cells.end());
        std::stable_sort(into.cells.begin(), into.cells.end(),
                         [](const XlCell &a, const XlCell &b) { return a.column < b.column; });
        // Repeated cells: the last one holds.
        auto last =
            std::unique(into.cells.rbegin(), into.cells.rend(),
                        [](const XlCell &a, const XlCell &b) { return a.column == b.column; });
        // Going backwards, unique() keeps the last of each run and packs the survivors at the end,
        // so the leftovers to erase are at the front. Columns 1, 2 joined with a later 1 sort to
        // 1, 1, 2; the first 1 goes and the later one stays.
        into.cells.erase(into.cells.begin(), last.base());
    }
    m_rows = std::move(merged);
}

const XlCell *XlSheet::findCell(int row, int col) const
{
    const XlRow *r = findRow(row);
    if (!r)
        return nullptr;
    auto it = std::lower_bound(r->cells.begin(), r->cells.end(), col,
                               [](const XlCell &c, int column) { return c.column < column; });
    return it != r->cells.end() && it->column == col ? &*it : nullptr;
}

// Marks the sheet modified even if the caller then changes nothing. An existing cell comes back
// with its old contents, so each writer sets type, formula flag and format itself. The column is
// stored in 16 bits and not checked here.
XlCell &XlSheet::cellForWrite(int row, int col)
{
    m_modified = true;
    XlRow &r = rowForWrite(row);
    // Writing a row from left to right ends here each time, with no search and no shifting of
    // cells.
    if (r.cells.empty() || r.cells.back().column < col) {
        XlCell cell;
        cell.column = quint16(col);
        r.cells.push_back(cell);
        return r.cells.back();
    }
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), col,
                               [](const XlCell &c, int column) { return c.column < column; });
    if (it != r.cells.end() && it->column == col)
        return *it;
    XlCell cell;
    cell.column = quint16(col);
    return *r.cells.insert(it, cell);
}

XlCellType XlSheet::cellType(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    return cell ? cell->type : XlCellEmpty;
}

// A strict date is one by its type; a plain number only by its format, and one whose format the
// book does not know is no date.
bool XlSheet::isDate(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    if (!cell)
        return false;
    if (cell->type == XlCellStrictDate)
        return true;
    if (cell->type != XlCellNumber)
        return false;
    const XlFormat *format = m_book->format(cell->format);
    return format && isDateNumberFormat(format->numFormat, format->numFormatCode);
}

// The type is not checked: a boolean gives 1 or 0, and a missing cell 0.0 just like a stored zero.
// Ask cellType() where the difference matters.
double XlSheet::readNum(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    return cell ? cell->number : 0.0;
}

// Numbers are not turned into text but give an empty string. A cell from writeFormula() is stored
// as a string too, so its formula text comes back here.
QString XlSheet::readStr(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    return cell && cell->type == XlCellString ? m_book->string(int(cell->string)) : QString();
}

bool XlSheet::readBool(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    return cell && cell->number != 0;
}

int XlSheet::cellFormat(int row, int col) const
{
    const XlCell *cell = findCell(row, col);
    return cell ? cell->format : -1;
}

void XlSheet::setCellFormat(int row, int col, int format)
{
    XlCell &cell = cellForWrite(row, col);
    // An empty type is what cellType() reports for a missing cell, so a cell that exists only for
    // its format becomes blank instead.
    if (cell.type == XlCellEmpty)
        cell.type = XlCellBlank;
    cell.format = format;
}

bool XlSheet::rowHidden(int row) const
{
    const XlRow *r = findRow(row);
    return r && r->hidden;
}

bool XlSheet::colHidden(int col) const
{
    return col >= 0 && col < m_columns.size() && m_columns.at(col).hidden;
}

double XlSheet::colWidth(int col) const
{
    return col >= 0 && col < m_columns.size() ? m_columns.at(col).width : -1;
}

double XlSheet::rowHeight(int row) const
{
    const XlRow *r = findRow(row);
    return r ? r->height : -1;
}

// A range reaching outside the sheet is refused whole, not clipped. Setting columns 2 to 4 on a
// sheet without column entries makes five of them, 0 and 1 with default values.
void XlSheet::setCol(int first, int last, double width, int format, bool hidden)
{
    if (first < 0 || last < first || last >= maxColumns)
        return;
    m_modified = true;
    if (m_columns.size() <= last)
        m_columns.resize(last + 1);
    for (int c = first; c <= last; ++c)
        m_columns[c] = XlColumnInfo{width, hidden, format};
    m_columnsChanged = true;
}

void XlSheet::setRow(int row, double height, int format, bool hidden)
{
    if (row < 0 || row >= maxRows)
        return;
    m_modified = true;
    XlRow &r = rowForWrite(row);
    r.height = height;
    r.format = format;
    r.hidden = hidden;
}

// Call it once loading is done, since loading through the editing methods raises the same flags.
// It also forgets the unread range, so setUnreadCells() has to come afterwards.
void XlSheet::markLoaded()
{
    m_modified = m_cleared = m_columnsChanged = m_hyperlinksChanged = m_mergesChanged = false;
    m_appendedFrom = -1;
    m_unreadCells = false;
}

// An index out of range changes nothing. Later links move down by one, so several are best removed
// from the highest index down.
void XlSheet::delHyperlink(int index)
{
    if (index >= 0 && index < m_hyperlinks.size()) {
        m_hyperlinks.remove(index);
        m_modified = true;
        m_hyperlinksChanged = true;
    }
}

void XlSheet::addHyperlink(const QString &target, int firstRow, int lastRow, int firstCol,
                           int lastCol)
{
    m_hyperlinks.append(XlHyperlink{target, XlRange{firstRow, lastRow, firstCol, lastCol}});
    m_modified = true;
    m_hyperlinksChanged = true;
}

void XlSheet::setMerge(int firstRow, int lastRow, int firstCol, int lastCol)
{
    m_merges.append(XlRange{firstRow, lastRow, firstCol, lastCol});
    m_modified = true;
    m_mergesChanged = true;
}

void XlSheet::clearMerges()
{
    m_merges.clear();
    m_modified = true;
    m_mergesChanged = true;
}

// Both ends are inclusive: rows 2 to 4 means three rows. Emptied rows stay with their height,
// format and hidden state, and links, merges, unread cells and the row source are not touched.
void XlSheet::clear(int firstRow, int lastRow, int firstCol, int lastCol)
{
    m_modified = true;
    m_cleared = true;
    for (XlRow &row : m_rows) {
        if (row.index < firstRow || row.index > lastRow)
            continue;
        row.cells.erase(std::remove_if(row.cells.begin(), row.cells.end(),
                                       [&](const XlCell &c) {
                                           return c.column >= firstCol && c.column <= lastCol;
                                       }),
                        row.cells.end());
    }
}

// Unlike clear(), this drops the rows themselves, attributes included, and the links. Columns,
// merges and a row source stay.
void XlSheet::clearUnread()
{
    m_rows.clear();
    m_hyperlinks.clear();
    m_modified = m_cleared = m_hyperlinksChanged = true;
    m_unreadCells = false;
    rowAttributesInPart = true;
}

// Only the string index is replaced; a number the cell held before remains in its field, which is
// why readers go by the type.
void XlSheet::writeStr(int row, int col, const QString &text, int format)
{
    XlCell &cell = cellForWrite(row, col);
    cell.type = XlCellString;
    cell.formula = false;
    cell.format = format;
    cell.string = m_book->addString(text);
}

void XlSheet::writeNum(int row, int col, double value, int format)
{
    XlCell &cell = cellForWrite(row, col);
    cell.type = XlCellNumber;
    cell.formula = false;
    cell.format = format;
    cell.number = value;
}

void XlSheet::writeBool(int row, int col, bool value, int format)
{
    XlCell &cell = cellForWrite(row, col);
    cell.type = XlCellBoolean;
    cell.formula = false;
    cell.format = format;
    cell.number = value ? 1 : 0;
}

// The formula is kept as a string cell, and only the formula flag tells it from text. The other
// writers reset that flag, so that a value written over a formula is not taken for one.
void XlSheet::writeFormula(int row, int col, const QString &formula, int format)
{
    XlCell &cell = cellForWrite(row, col);
    cell.type = XlCellString;
    cell.formula = true;
    cell.format = format;
    cell.string = m_book->addString(formula);
}
