#include "input/excelworkbook.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/runstate.h"
#include "input/excelsheetcolumns.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlpackage.h"

#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{

// The message of a read that a stop ended.
QString readStoppedText(const QString &path)
{
    return QStringLiteral("Reading '%1' was stopped.").arg(path);
}

// The sheet by name in any case, else by its 1-based position; for an empty text the first
// worksheet, the sheets that hold cells (a chart or dialog sheet holds none, a macro sheet
// formulas), else the first sheet that is no chart sheet.
int findSheet(XlBook &book, const QString &sheet, bool byPosition)
{
    if (sheet.isEmpty()) {
        int firstOfCells = -1;
        for (int i = 0; i < book.sheetCount(); ++i) {
            if (book.sheetKind(i) == XlSheetKind::Worksheet)
                return i;
            if (firstOfCells < 0 && book.sheetType(i) == 0)
                firstOfCells = i;
        }
        return firstOfCells;
    }
    for (int i = 0; i < book.sheetCount(); ++i) {
        if (sameSheetName(book.getSheetName(i), sheet))
            return i;
    }
    if (byPosition) {
        for (int i = 0; i < book.sheetCount(); ++i) {
            if (QString::number(i + 1) == sheet)
                return i;
        }
    }
    return -1;
}

// Why no sheet of cells was found by that name (empty: the first): a chart sheet is named as
// one, which holds no cells to read.
QString missingSheetText(const XlBook &book, const QString &path, const QString &sheet)
{
    const QStringList charts = book.chartSheetNames();
    for (const QString &chart : charts) {
        if (sameSheetName(chart, sheet))
            return QStringLiteral("Sheet '%1' of '%2' is a chart sheet, which holds no cells to "
                                  "read: choose a worksheet.")
                .arg(chart, path);
    }
    if (sheet.isEmpty() && !charts.isEmpty())
        return QStringLiteral("'%1' holds no worksheet, only the chart sheet(s) '%2', which "
                              "hold no cells to read.")
            .arg(path, charts.join(QStringLiteral("', '")));
    if (sheet.isEmpty())
        return QStringLiteral("'%1' holds no worksheet.").arg(path);
    return QStringLiteral("Sheet '%1' not found.").arg(sheet);
}

// The caller's progress for one sheet read: hears the fraction of the read done and answers
// whether to go on. Once it has said stop, the read is stopped and it is not asked again. An
// empty callback never stops the read.
class ReadProgress
{
public:
    explicit ReadProgress(const ProgressCallback &progress) : m_progress(progress) {}
    bool keepReading(double fraction)
    {
        if (!m_stopped && m_progress && !m_progress(fraction))
            m_stopped = true;
        return !m_stopped;
    }

private:
    const ProgressCallback &m_progress;
    bool m_stopped = false;
};

// Whether a read puts the hyperlink's target into cells: a link with a target over cells from
// the first row read and the first column read on.
bool linkGoesIntoCells(const XlHyperlink &link, int firstRead, int firstCol)
{
    const XlRange &range = link.range;
    return !link.target.isEmpty() && range.lastRow >= firstRead && range.firstCol >= firstCol &&
           range.lastRow >= range.firstRow && range.lastCol >= range.firstCol;
}

// Puts each hyperlink after a bar into every cell of its range that is read (the range may
// reach past the used range: the dataset grows to hold it). The links are applied row by row
// so that each cell is written once however many links cover it: the work and the memory
// grow with the cells linked, whose sum is bounded like the cells of a sheet. False with
// *error when the links cover too much or the read was stopped.
bool addHyperlinks(const XlSheet &sheet, const QString &path, int firstRead, int firstCol,
                   Dataset &dataset, QString *error, ReadProgress &progress)
{
    struct Link {
        int firstRow;
        int lastRow;
        int firstCol;
        int lastCol;
        QString target;
    };
    std::vector<Link> links;
    qint64 linkedCells = 0;
    qint64 linkedChars = 0;
    int needRows = dataset.rowCount();
    int needCols = dataset.columnCount();
    for (int h = 0; h < sheet.hyperlinkSize(); ++h) {
        const XlHyperlink link = sheet.hyperlink(h);
        const XlRange &range = link.range;
        if (!linkGoesIntoCells(link, firstRead, firstCol))
            continue;
        const int top = qMax(range.firstRow, firstRead);
        const qint64 cells = qint64(range.lastRow - top + 1) * (range.lastCol - range.firstCol + 1);
        needRows = qMax(needRows, range.lastRow - firstRead + 1);
        needCols = qMax(needCols, range.lastCol - firstCol + 1);
        linkedCells += cells;
        linkedChars += cells * (link.target.size() + 1);
        if (qint64(needRows) * needCols > XlBook::maxCells || linkedCells > XlBook::maxCells) {
            *error =
                QStringLiteral("A hyperlink of sheet '%1' of '%2' covers too many cells "
                               "(%3).")
                    .arg(sheet.name(), path,
                         QStringLiteral("%1:%2").arg(range.lastRow + 1).arg(range.lastCol + 1));
            dataset.clear();
            return false;
        }
        links.push_back({top - firstRead, range.lastRow - firstRead, range.firstCol - firstCol,
                         range.lastCol - firstCol, link.target});
    }
    if (links.empty())
        return true;
    const double neededGB =
        (double(linkedChars) * 2.0 + double(needRows) * needCols * 8.0 + linkedCells * 24.0) / 1e9;
    const double limitGB = settings() ? settings()->maxMemoryUsage() : 4.0;
    if (neededGB > 0.01 && currentMemoryUsageGB() + neededGB > limitGB) {
        *error = QStringLiteral("The hyperlinks of sheet '%1' of '%2' add about %3 GB, more than "
                                "the memory limit of %4 GB allows.")
                     .arg(sheet.name(), path)
                     .arg(neededGB, 0, 'f', 1)
                     .arg(limitGB, 0, 'f', 1);
        dataset.clear();
        return false;
    }
    if (needRows > dataset.rowCount() || needCols > dataset.columnCount())
        dataset.resize(needRows, needCols);

    // Links in order of their first row; those covering the current row in sheet order.
    std::vector<int> byStart(links.size());
    for (size_t i = 0; i < links.size(); ++i)
        byStart[i] = int(i);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&links](int a, int b) { return links[a].firstRow < links[b].firstRow; });
    std::set<int> active;
    QVector<QString> texts(needCols);
    QVector<int> touched;
    size_t next = 0;
    qint64 sinceCheck = 0;
    int row = links[byStart[0]].firstRow;
    while (next < byStart.size() || !active.empty()) {
        if (active.empty())
            row = qMax(row, links[byStart[next]].firstRow);
        while (next < byStart.size() && links[byStart[next]].firstRow <= row)
            active.insert(byStart[next++]);
        for (const int l : active) {
            const Link &link = links[l];
            for (int c = link.firstCol; c <= link.lastCol; ++c) {
                if (texts[c].isNull()) {
                    texts[c] = dataset.cell(RowIndex(row), ColumnIndex(c));
                    if (texts[c].isNull())
                        texts[c] = QLatin1String("");
                    touched.append(c);
                }
                texts[c] += QLatin1Char('|');
                texts[c] += link.target;
            }
            sinceCheck += link.lastCol - link.firstCol + 1;
        }
        for (const int c : qAsConst(touched)) {
            dataset.setCell(RowIndex(row), ColumnIndex(c), texts[c]);
            texts[c] = QString();
        }
        touched.clear();
        for (auto it = active.begin(); it != active.end();) {
            if (links[*it].lastRow <= row)
                it = active.erase(it);
            else
                ++it;
        }
        ++row;
        if (sinceCheck >= 65536) {
            sinceCheck = 0;
            if (!progress.keepReading(1.0)) {
                *error = readStoppedText(path);
                dataset.clear();
                return false;
            }
        }
    }
    return true;
}

// Whether a sheet's rows from the first one read fit the memory limit and the cell limit;
// false with *error when not. Checked before the dataset is made: a used range declared to
// the last row would otherwise take all memory. `rowCount` is the rows the dataset will
// have: with empty rows left out, those holding a value, so that one stray cell far down
// does not refuse a small sheet. With empty rows kept (`emptyRowsKept`) the refusal says
// which option reads the sheet.
bool sheetSizeAllowed(const QString &name, const QString &path, qint64 rowCount, int width,
                      bool emptyRowsKept, QString *error)
{
    const QString hint = emptyRowsKept ? QStringLiteral(" With \"Ignore empty rows\" on, only "
                                                        "the rows that hold values are read.")
                                       : QString();
    const double neededGB = (double(rowCount) * qMax(1, width) * 12.0 + rowCount * 64.0) / 1e9;
    const double limitGB = settings() ? settings()->maxMemoryUsage() : 4.0;
    if (neededGB > 0.01 && currentMemoryUsageGB() + neededGB > limitGB) {
        *error = QStringLiteral("Sheet '%1' of '%2' holds %3 rows x %4 columns, about %5 GB, "
                                "more than the memory limit of %6 GB allows.")
                     .arg(name, path)
                     .arg(rowCount)
                     .arg(width)
                     .arg(neededGB, 0, 'f', 1)
                     .arg(limitGB, 0, 'f', 1) +
                 hint;
        return false;
    }
    if (rowCount * qMax(1, width) > XlBook::maxCells) {
        *error = QStringLiteral("Sheet '%1' of '%2' is too large to read (%3 rows x %4 columns).")
                     .arg(name, path)
                     .arg(rowCount)
                     .arg(width) +
                 hint;
        return false;
    }
    return true;
}

// The warning about date cells whose numbers are no dates: places holds the first of them
// (sheet row and column, 0-based) in row order.
void warnDatesOutOfRange(QStringList *warnings, int count,
                         const std::vector<std::pair<int, int>> &places)
{
    if (count <= 0 || !warnings)
        return;
    QStringList first;
    for (size_t i = 0; i < places.size() && i < 5; ++i) {
        first << QStringLiteral("sheet row %1, column %2")
                     .arg(places[i].first + 1)
                     .arg(places[i].second + 1);
    }
    QString text = QStringLiteral("Date cells whose numbers are no dates were read as the "
                                  "numbers: %1")
                       .arg(first.join(QStringLiteral("; ")));
    if (count > 5)
        text += QStringLiteral(" and %1 other cell(s)").arg(count - 5);
    warnings->append(text);
}

// Where a sheet's values end: one past the last row and the last column holding one. Cells
// that only carry a style hold none, so that a style given to whole rows or columns does
// not make the sheet as large as the format (as the read into columns does).
void valueEnds(const XlSheet &sheet, int *lastRow, int *lastCol)
{
    for (const XlRow &row : sheet.rows()) {
        for (auto cell = row.cells.rbegin(); cell != row.cells.rend(); ++cell) {
            if (xlCellHoldsValue(*cell)) {
                *lastRow = row.index + 1;
                *lastCol = qMax(*lastCol, int(cell->column) + 1);
                break;
            }
        }
    }
}

bool s_readIntoColumns = true;

enum ColumnsRead { ColumnsDone, ColumnsFailed, ColumnsNotRead };

// One sheet read: what it reads and how, what it tells, and its progress.
struct SheetRead {
    const ExcelReadOptions &options;
    ExcelReadResult &result;
    ReadProgress &progress;

    // The first sheet row read.
    int firstRead() const { return qMax(0, options.ignoredRows); }
};

// Reads an .xlsx sheet straight into compact columns as its part is scanned, dropping hidden
// and empty rows and hidden columns on the way, as the reading through the sheet's cells
// would. A sheet that read cannot give the same result (rows or cells out of order, columns
// declared after the cells, hyperlinks to put into cells) is left to that reading:
// ColumnsNotRead.
ColumnsRead readSheetColumns(XlBook &book, int index, SheetRead &read, Dataset &dataset)
{
    if (book.kind() != XlBook::Xlsx)
        return ColumnsNotRead;
    const ExcelReadOptions &o = read.options;
    const QString &path = o.path;
    ExcelReadResult &result = read.result;
    ExcelSheetColumns::Options columnOptions;
    columnOptions.firstRead = o.ignoredRows;
    columnOptions.trim = o.trim;
    columnOptions.simplify = o.simplify;
    columnOptions.ignoreEmptyRows = o.ignoreEmptyRows;
    columnOptions.ignoreHiddenRows = o.ignoreHiddenRows;
    columnOptions.ignoreHiddenColumns = o.ignoreHiddenColumns;
    ReadProgress &progress = read.progress;
    const auto keepReading = [&progress](double fraction) {
        return progress.keepReading(fraction);
    };
    ExcelSheetColumns columns(book, columnOptions, keepReading);
    XlSheet *xs = nullptr;
    switch (book.readSheetCells(index, columns, &xs)) {
    case XlBook::CellsRead:
        break;
    case XlBook::CellsFailed:
        result.error = excelLoadFailureText(path, book);
        return ColumnsFailed;
    case XlBook::CellsStopped:
        result.error = readStoppedText(path);
        return ColumnsFailed;
    case XlBook::CellsNotStreamed:
        return ColumnsNotRead;
    }
    if (!columns.finish()) {
        result.error = QStringLiteral("Sheet '%1' of '%2' holds more text than memory allows.")
                           .arg(xs->name(), path);
        return ColumnsFailed;
    }
    const int firstRead = read.firstRead();
    const int firstCol = columns.firstCol();
    const qint64 rowCount = qMax(0, columns.lastRow() - firstRead);
    const int width = columns.lastCol() - firstCol;
    bool linked = false;
    for (int h = 0; h < xs->hyperlinkSize() && !linked; ++h)
        linked = linkGoesIntoCells(xs->hyperlink(h), firstRead, firstCol);
    if (linked || !columns.sameHiddenColumns()) {
        book.unloadSheet(index);
        return ColumnsNotRead;
    }
    // Empty rows left out were never stored: the rows the sheet spans are no measure of it.
    const qint64 rowsMade = o.ignoreEmptyRows ? qint64(columns.rowCount()) : rowCount;
    if (!sheetSizeAllowed(xs->name(), path, rowsMade, width, !o.ignoreEmptyRows, &result.error))
        return ColumnsFailed;
    if (rowCount > 0 && width > 0) {
        // A stop asked for while the rows were read (a small sheet is read before any check).
        if (!progress.keepReading(1.0)) {
            result.error = readStoppedText(path);
            return ColumnsFailed;
        }
        const int rows = columns.rowCount();
        CompactColumns taken = columns.takeColumns();
        result.hiddenRows = columns.hiddenRows();
        if (o.ignoreHiddenColumns)
            result.hiddenColumns = width - taken.size();
        // With every column hidden nothing is left, empty rows included.
        if (!taken.isEmpty()) {
            dataset.setCompactColumns(std::move(taken), rows);
            result.emptyRows = columns.emptyRows();
        }
    }
    warnDatesOutOfRange(&result.warnings, int(columns.datesOutOfRange()),
                        columns.firstDatesOutOfRange());
    progress.keepReading(1.0);
    return ColumnsDone;
}

// What the cells of a sheet read through its held rows are made into: the rows from firstRead
// to lastRow and the columns from firstCol to lastCol.
struct HeldCellsRange {
    int firstRead;
    int firstCol;
    int lastRow;
    int lastCol;
    // With onlyRowsRead, only the sheet rows of rowsRead (ascending) are made into rows: the
    // others hold no value and are left out as empty rows before any of their cells is made.
    bool onlyRowsRead = false;
    std::vector<int> rowsRead;

    qint64 sheetRowCount() const { return qMax(0, lastRow - firstRead); }
    qint64 rowCount() const { return onlyRowsRead ? qint64(rowsRead.size()) : sheetRowCount(); }
    int width() const { return lastCol - firstCol; }
    // The sheet row of the dataset's row r.
    int sheetRow(int r) const { return onlyRowsRead ? rowsRead[size_t(r)] : r + firstRead; }
};

// Where empty rows are left out, picks the sheet rows that hold a value in the columns read,
// so that a sheet whose few cells lie far apart (its used range, or a stray cell, spanning
// thousands of rows) costs the rows it holds, not the rows it spans. The rows passed over are
// counted as the later steps would count them: hidden (when hidden rows are left out), else
// empty. Not done when a hyperlink puts its target into cells: it may fill a row of no value.
void pickRowsWithValues(const XlSheet &sheet, const ExcelReadOptions &options,
                        HeldCellsRange &range, ExcelReadResult &result)
{
    if (!options.ignoreEmptyRows || range.sheetRowCount() <= 0 || range.width() <= 0)
        return;
    for (int h = 0; h < sheet.hyperlinkSize(); ++h) {
        if (linkGoesIntoCells(sheet.hyperlink(h), range.firstRead, range.firstCol))
            return;
    }
    // With every column hidden and left out nothing is left, and no row is counted as empty.
    if (options.ignoreHiddenColumns) {
        int c = range.firstCol;
        while (c < range.lastCol && sheet.colHidden(c))
            ++c;
        if (c == range.lastCol)
            return;
    }
    int hidden = 0;
    for (const XlRow &row : sheet.rows()) {
        if (row.index < range.firstRead)
            continue;
        if (row.index >= range.lastRow)
            break;
        const bool holdsValue =
            std::any_of(row.cells.begin(), row.cells.end(), [&range](const XlCell &cell) {
                return xlCellHoldsValue(cell) && int(cell.column) >= range.firstCol &&
                       int(cell.column) < range.lastCol;
            });
        if (holdsValue)
            range.rowsRead.push_back(row.index);
        else if (options.ignoreHiddenRows && row.hidden)
            ++hidden;
    }
    range.onlyRowsRead = true;
    result.hiddenRows += hidden;
    result.emptyRows += int(range.sheetRowCount() - qint64(range.rowsRead.size())) - hidden;
}

// Makes a sheet's held cells into the dataset's columns, column by column on the helper
// threads (each column's pool is its own), a slice of rows at a time with progress and Stop
// between slices. Texts of the book's strings are taken as they are: the book holds a
// column's repeated text once; other texts go through the column's pool.
class HeldCellsReader
{
public:
    HeldCellsReader(const XlBook &book, const XlSheet &sheet, const HeldCellsRange &range,
                    const ExcelReadOptions &options, Dataset &dataset)
        : m_book(book), m_rows(sheet.rows()), m_range(range), m_options(options),
          m_dataset(dataset), m_width(range.width()), m_outOfRange(size_t(qMax(0, m_width)))
    {
        const QMap<int, int> precisions = excelTimePrecisions(book, sheet, range.firstRead);
        m_precisionOf.fill(0, m_width);
        for (auto it = precisions.begin(); it != precisions.end(); ++it) {
            if (it.key() >= range.firstCol && it.key() < range.lastCol)
                m_precisionOf[it.key() - range.firstCol] = it.value();
        }
    }

    // False (the dataset emptied) when the read was stopped.
    bool read(ReadProgress &progress)
    {
        const qint64 rowCount = m_range.rowCount();
        // Decided once for the whole read: each column is one piece of every slice.
        const int helpers = idleHelperThreads(m_width, rowCount);
        QVector<QVector<QString>> columns = makeColumns(helpers);
        QString none;
        m_dataset.internCell(ColumnIndex(m_width - 1), none); // every column's pool made here
        const size_t firstHeld = heldRowAt(m_range.firstRead);
        const size_t endHeld = heldRowAt(m_range.lastRow);
        m_firstHeld = firstHeld;
        // The dataset row of each held row, -1 for a row not read.
        m_rowOf.assign(endHeld - firstHeld, -1);
        if (!m_range.onlyRowsRead) {
            for (size_t i = firstHeld; i < endHeld; ++i)
                m_rowOf[i - firstHeld] = m_rows[i].index - m_range.firstRead;
        } else {
            size_t i = firstHeld;
            for (size_t r = 0; r < m_range.rowsRead.size(); ++r) {
                while (i < endHeld && m_rows[i].index < m_range.rowsRead[r])
                    ++i;
                if (i < endHeld && m_rows[i].index == m_range.rowsRead[r])
                    m_rowOf[i - firstHeld] = int(r);
            }
        }
        const qint64 heldCount = qint64(qMax<size_t>(endHeld - firstHeld, 1));
        constexpr size_t sliceRows = 65536;
        for (size_t slice = firstHeld;; slice += sliceRows) {
            // The cells are the second half of the read, after the load.
            const double done =
                slice < endHeld ? double(qint64(slice - firstHeld)) / double(heldCount) : 1.0;
            if (!progress.keepReading(0.5 + 0.5 * done)) {
                m_dataset.clear();
                return false;
            }
            if (slice >= endHeld)
                break;
            const size_t sliceEnd = std::min(endHeld, slice + sliceRows);
            runInParallel(m_width, helpers, [&](int c) { readColumn(c, slice, sliceEnd); });
        }
        m_dataset.appendInternedColumns(std::move(columns), int(rowCount));
        return true;
    }

    // The warning about date cells whose numbers are no dates, in row order.
    void warnDates(QStringList *warnings) const
    {
        int count = 0;
        std::vector<std::pair<int, int>> places;
        for (const OutOfRange &dates : m_outOfRange) {
            count += int(dates.count);
            places.insert(places.end(), dates.first.begin(), dates.first.end());
        }
        std::sort(places.begin(), places.end());
        warnDatesOutOfRange(warnings, count, places);
    }

private:
    struct OutOfRange {
        qint64 count = 0;
        std::vector<std::pair<int, int>> first; // sheet row and column, at most 5
    };

    // The columns' cells, empty. Fresh memory is costly to touch: each column is made on the
    // thread that fills it.
    QVector<QVector<QString>> makeColumns(int helpers)
    {
        const int rowCount = int(m_range.rowCount());
        QVector<QVector<QString>> columns(m_width);
        m_cellsOf.assign(size_t(m_width), nullptr);
        std::vector<QVector<QString>> made(static_cast<size_t>(m_width));
        runInParallel(m_width, helpers, [&](int c) {
            made[size_t(c)].resize(rowCount);
            m_cellsOf[size_t(c)] = made[size_t(c)].data();
        });
        for (int c = 0; c < m_width; ++c)
            columns[c] = std::move(made[size_t(c)]);
        return columns;
    }

    // The place among the held rows of the first row at or after the sheet row.
    size_t heldRowAt(int index) const
    {
        return size_t(std::lower_bound(m_rows.begin(), m_rows.end(), index,
                                       [](const XlRow &x, int i) { return x.index < i; }) -
                      m_rows.begin());
    }

    // The cell of a held row in the sheet column, or null.
    static const XlCell *cellAt(const XlRow &row, int c, int column)
    {
        const std::vector<XlCell> &held = row.cells;
        // Rows are mostly full from the first column: the cell is then at its place.
        if (size_t(c) < held.size() && held[size_t(c)].column == column)
            return &held[size_t(c)];
        auto at = std::lower_bound(held.begin(), held.end(), column,
                                   [](const XlCell &x, int col) { return x.column < col; });
        return at == held.end() || at->column != column ? nullptr : &*at;
    }

    // The text read of a cell, trimmed or simplified as asked; *changed when it is not the
    // book's string as it stands.
    QString cellText(const XlCell &cell, int precision, bool *outOfRange, bool *changed) const
    {
        QString text = excelValueText(m_book, cell, precision, m_numbers, outOfRange);
        *changed = cell.type != XlCellString;
        if (m_options.trim) {
            const QString trimmed = text.trimmed();
            if (trimmed.size() != text.size()) {
                text = trimmed;
                *changed = true;
            }
        }
        if (m_options.simplify) {
            // Untouched texts keep their characters.
            const QChar *before = text.constData();
            whitespaceToSpaces(text);
            *changed = *changed || text.constData() != before;
        } else if (text.contains(QLatin1Char('\r'))) {
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            *changed = true;
        }
        return text;
    }

    // The cells of column c in the held rows from fromRow to toRow; on a helper thread.
    void readColumn(int c, size_t fromRow, size_t toRow)
    {
        const int column = m_range.firstCol + c;
        const int precision = m_precisionOf.at(c);
        QString *cells = m_cellsOf[size_t(c)];
        OutOfRange &dates = m_outOfRange[size_t(c)];
        for (size_t i = fromRow; i < toRow; ++i) {
            const int at = m_rowOf[i - m_firstHeld];
            if (at < 0)
                continue;
            const XlRow &row = m_rows[i];
            const XlCell *cell = cellAt(row, c, column);
            if (!cell)
                continue;
            bool outOfRange = false;
            bool changed = false;
            QString text = cellText(*cell, precision, &outOfRange, &changed);
            if (outOfRange && ++dates.count <= 5)
                dates.first.emplace_back(row.index, column);
            if (changed)
                m_dataset.internCell(ColumnIndex(c), text);
            cells[at] = std::move(text);
        }
    }

    const XlBook &m_book;
    const std::vector<XlRow> &m_rows;
    const HeldCellsRange m_range;
    const ExcelReadOptions &m_options;
    Dataset &m_dataset;
    const int m_width;
    const ExcelNumberTexts m_numbers;
    QVector<int> m_precisionOf;
    std::vector<QString *> m_cellsOf;
    std::vector<OutOfRange> m_outOfRange;
    size_t m_firstHeld = 0;
    std::vector<int> m_rowOf;
};

// Makes the sheet's held cells into the dataset's columns and warns of date cells whose
// numbers are no dates. False with the message when the read was stopped.
bool readHeldCells(const XlBook &book, const XlSheet &sheet, const HeldCellsRange &range,
                   SheetRead &read, Dataset &dataset)
{
    if (range.rowCount() > 0 && range.width() > 0) {
        HeldCellsReader reader(book, sheet, range, read.options, dataset);
        if (!reader.read(read.progress)) {
            read.result.error = readStoppedText(read.options.path);
            return false;
        }
        reader.warnDates(&read.result.warnings);
    }
    return true;
}

// Leaves out of the dataset the sheet's hidden rows and columns and the empty rows, as asked,
// counting them in the result.
void leaveOutIgnored(const XlSheet &sheet, const HeldCellsRange &range,
                     const ExcelReadOptions &options, Dataset &dataset, ExcelReadResult &result)
{
    if (options.ignoreHiddenRows) {
        // Dropped in one pass: removing them one by one moved every later row each time.
        QVector<bool> keep(dataset.rowCount(), true);
        for (int r = 0; r < dataset.rowCount(); ++r)
            keep[r] = !sheet.rowHidden(range.sheetRow(r));
        result.hiddenRows += dataset.keepRows(keep);
    }
    if (options.ignoreHiddenColumns) {
        for (int c = dataset.columnCount() - 1; c >= 0; --c) {
            if (sheet.colHidden(c + range.firstCol)) {
                dataset.removeColumn(ColumnIndex(c));
                ++result.hiddenColumns;
            }
        }
    }
    if (options.ignoreEmptyRows)
        result.emptyRows += dataset.removeEmptyRows();
}

} // namespace

bool excelSheetReadsColumns(const XlSheet &sheet, bool valuesStreamed)
{
    if (valuesStreamed)
        return true;
    for (const XlRow &row : sheet.rows()) {
        if (std::any_of(row.cells.begin(), row.cells.end(), xlCellHoldsValue))
            return true;
    }
    for (int h = 0; h < sheet.hyperlinkSize(); ++h) {
        if (linkGoesIntoCells(sheet.hyperlink(h), 0, sheet.firstCol()))
            return true;
    }
    return false;
}

QString excelLoadFailureText(const QString &path, const XlBook &book, bool writing)
{
    return QStringLiteral("Unable to load Excel workbook '%1' information.\n").arg(path) +
           (writing ? xlFailureText(path, book.failure(), true) : book.errorMessage());
}

std::unique_ptr<XlBook> createExcelBook(int fileType, const QString &path)
{
    if (path.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<XlBook>(fileType == FormatExcelXls ? XlBook::Xls : XlBook::Xlsx);
}

void setExcelReadsIntoColumns(bool on)
{
    s_readIntoColumns = on;
}

QMap<int, int> excelTimePrecisions(const XlBook &book, const XlSheet &sheet, int firstRow)
{
    QMap<int, int> precisions;
    QMap<int, int> seen;
    const int first = sheet.firstCol();
    const int last = sheet.lastCol();
    for (int c = first; c < last; ++c)
        precisions.insert(c, 0);
    const int endRow = qMin(firstRow + 1000, sheet.lastRow());
    for (const XlRow &row : sheet.rows()) {
        if (row.index < firstRow)
            continue;
        if (row.index >= endRow)
            break;
        for (const XlCell &cell : row.cells) {
            if (cell.type != XlCellNumber && cell.type != XlCellStrictDate)
                continue;
            const XlFormat *format = book.format(cell.format);
            if (cell.type == XlCellNumber &&
                !(format && isDateNumberFormat(format->numFormat, format->numFormatCode)))
                continue;
            int &count = seen[cell.column];
            if (count >= 20)
                continue;
            const int p = excelDatePrecision(book, cell);
            if (p < 0)
                continue;
            ++count;
            int &best = precisions[cell.column];
            best = qMax(best, p);
        }
    }
    return precisions;
}

bool readExcelSheet(const ExcelReadOptions &options, Dataset &dataset, ExcelReadResult *result)
{
    *result = ExcelReadResult();
    const QString &path = options.path;
    dataset.clear();
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return false;
    BusyCursor busy;
    std::unique_ptr<XlBook> book = createExcelBook(options.fileType, path);
    if (!book) {
        result->error = QStringLiteral("Unable to open Excel workbook '%1'.").arg(path);
        return false;
    }
    ReadProgress progress(options.progress);
    progress.keepReading(0.0);
    const ProgressCallback loading = [&progress](double) { return progress.keepReading(0.0); };
    if (!book->load(path, loading)) {
        result->error = book->failure().kind == XlFailureKind::Stopped
                            ? readStoppedText(path)
                            : excelLoadFailureText(path, *book);
        return false;
    }
    const int index = findSheet(*book, options.sheet, true);
    if (index < 0 || book->sheetType(index) != 0) {
        result->error =
            missingSheetText(*book, path, index < 0 ? options.sheet : book->getSheetName(index));
        return false;
    }
    // The book's and the sheet's warnings come before those of the read; an .xlsx sheet's
    // are known once its cells have been read.
    const int warningsAt = result->warnings.size();
    auto bookWarnings = [&]() {
        const QStringList found = book->readWarnings(index);
        for (int i = 0; i < found.size(); ++i)
            result->warnings.insert(warningsAt + i, found.at(i));
    };
    SheetRead read{options, *result, progress};
    if (s_readIntoColumns) {
        const ColumnsRead columns = readSheetColumns(*book, index, read, dataset);
        if (columns != ColumnsNotRead) {
            bookWarnings();
            return columns == ColumnsDone;
        }
    }
    XlSheet *xs = book->getSheet(index);
    bookWarnings();
    if (!xs) {
        result->error = excelLoadFailureText(path, *book);
        return false;
    }

    HeldCellsRange range{read.firstRead(), xs->firstCol(), 0, xs->firstCol()};
    valueEnds(*xs, &range.lastRow, &range.lastCol);
    pickRowsWithValues(*xs, options, range, *result);
    if (!sheetSizeAllowed(xs->name(), path, range.rowCount(), range.width(),
                          !options.ignoreEmptyRows, &result->error))
        return false;
    if (!readHeldCells(*book, *xs, range, read, dataset))
        return false;
    if (!addHyperlinks(*xs, path, range.firstRead, range.firstCol, dataset, &result->error,
                       progress))
        return false;
    leaveOutIgnored(*xs, range, options, dataset, *result);
    progress.keepReading(1.0);
    return true;
}

bool copyExcelStyleTemplate(int templateType, const QString &templatePath,
                            const QString &templateSheet, int fileType, const QString &path,
                            const QString &sheet, QString *error)
{
    if (isSameFile(templatePath, path) && sameSheetName(templateSheet, sheet)) {
        *error = QStringLiteral("Cannot use a sheet as it's own style template.");
        return false;
    }
    BusyCursor busy;
    std::unique_ptr<XlBook> source = createExcelBook(templateType, templatePath);
    if (!source || !source->load(templatePath)) {
        *error = QStringLiteral("Unable to read '%1'.").arg(templatePath);
        return false;
    }
    const int sourceIndex = findSheet(*source, templateSheet, false);
    XlSheet *from = sourceIndex >= 0 ? source->getSheet(sourceIndex) : nullptr;
    if (!from) {
        *error =
            QStringLiteral("Unable to read sheet '%1' from '%2'.").arg(templateSheet, templatePath);
        return false;
    }
    std::unique_ptr<XlBook> target = createExcelBook(fileType, path);
    if (!target || !target->load(path)) {
        *error = QStringLiteral("Unable to read '%1'.").arg(path);
        return false;
    }
    if (target->kind() == XlBook::Xls) {
        *error = QStringLiteral("Unable to save changes to '%1'.").arg(path);
        return false;
    }
    const int targetIndex = findSheet(*target, sheet, false);
    XlSheet *to = targetIndex >= 0 ? target->getSheet(targetIndex) : nullptr;
    if (!to) {
        *error = QStringLiteral("Unable to read sheet '%1' from '%2'.").arg(sheet, path);
        return false;
    }
    const int firstCol = qMin(from->firstCol(), to->firstCol());
    const int lastCol = qMax(from->lastCol(), to->lastCol());
    for (int c = firstCol; c < lastCol; ++c)
        to->setCol(c, c, from->colWidth(c), -1, from->colHidden(c));
    for (int m = 0; m < from->mergeSize(); ++m) {
        const XlRange r = from->merge(m);
        to->setMerge(r.firstRow, r.lastRow, r.firstCol, r.lastCol);
    }
    QHash<int, int> copies;
    const int firstRow = qMin(from->firstRow(), to->firstRow());
    const int lastRow = qMax(from->lastRow(), to->lastRow());
    for (int r = firstRow; r < lastRow; ++r) {
        if (from->rowHeight(r) >= 0 || from->rowHidden(r) || to->rowHeight(r) >= 0 ||
            to->rowHidden(r))
            to->setRow(r, from->rowHeight(r), -1, from->rowHidden(r));
        for (int c = firstCol; c < lastCol; ++c) {
            const int format = from->cellFormat(r, c);
            if (format < 0)
                continue;
            auto it = copies.find(format);
            if (it == copies.end())
                it = copies.insert(format, target->addFormatFrom(*source, format));
            to->setCellFormat(r, c, it.value());
        }
    }
    if (!target->save(path)) {
        *error = QStringLiteral("Unable to save changes to '%1'.").arg(path);
        return false;
    }
    return true;
}

bool copyExcelStyle(int templateType, const QString &templatePath, const QString &templateSheet,
                    int fileType, const QString &path, const QString &sheet, QString *error)
{
    return copyExcelStyleTemplate(templateType, templatePath, templateSheet, fileType, path, sheet,
                                  error);
}

QString libxlVersionText()
{
    return QStringLiteral("libzip %1").arg(QString::fromLatin1(zip_libzip_version()));
}
