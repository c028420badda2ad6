#include "input/excelworkbook.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/fileformat.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "data/paths.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "input/excelsheetcolumns.h"
#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlpackage.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace
{

const QString unableToLoad = QStringLiteral("Unable to load Excel workbook '%1' information.");

// The sheet by name in any case, else by its 1-based position; for an empty text the first
// sheet that holds cells (a chart sheet holds none).
int findSheet(XlBook &book, const QString &sheet, bool byPosition)
{
    if (sheet.isEmpty()) {
        for (int i = 0; i < book.sheetCount(); ++i) {
            if (book.sheetType(i) == 0)
                return i;
        }
        return -1;
    }
    for (int i = 0; i < book.sheetCount(); ++i) {
        if (book.getSheetName(i).compare(sheet, Qt::CaseInsensitive) == 0)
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
        if (chart.compare(sheet, Qt::CaseInsensitive) == 0)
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
        if (link.target.isEmpty() || range.lastRow < firstRead || range.firstCol < firstCol ||
            range.lastRow < range.firstRow || range.lastCol < range.firstCol)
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
                *error = QStringLiteral("Reading '%1' was stopped.").arg(path);
                dataset.clear();
                return false;
            }
        }
    }
    return true;
}

QString stoppedMessage(const QString &path)
{
    return QStringLiteral("Stopped: '%1' left as it was")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// The cells a writer could not write as they are, or had to tell about: how many of each kind
// and the first (in row and column order). Shared by the copies of a row source; written to
// from several threads.
class CellNotes
{
public:
    struct Kind {
        int count = 0;
        int row = -1;
        int column = -1;
    };
    void note(int row, int column, int notes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int bit = 0; bit < kindCount; ++bit) {
            if (!(notes & (1 << bit)))
                continue;
            Kind &k = m_kinds[bit];
            ++k.count;
            if (k.row < 0 || row < k.row || (row == k.row && column < k.column)) {
                k.row = row;
                k.column = column;
            }
        }
    }
    Kind kind(XlCellNote note) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int bit = 0; bit < kindCount; ++bit) {
            if (note == (1 << bit))
                return m_kinds[bit];
        }
        return Kind();
    }

private:
    static constexpr int kindCount = 4;
    mutable std::mutex m_mutex;
    Kind m_kinds[kindCount];
};

// The cells of a dataset as rows of a sheet, each non-empty text written by the Excel format
// of its column (Text for a column without one), and as text where it does not read as that
// format. An .xlsx save streams the rows from it; an .xls sheet is filled from it.
class DatasetRows : public XlRowSource
{
public:
    struct FormatIds {
        int general;
        int text;
        int date;
        int time;
        int link;
    };

    // With views, columns the dataset holds compactly are read from their arenas (no cell
    // is made); otherwise every column's cells are made and read.
    DatasetRows(const Dataset &dataset, const XlBook &book, const QMap<int, ExcelFormat> &formats,
                const QMap<int, QString> &dateFormats, FormatIds ids, bool views)
        : m_dataset(&dataset), m_book(&book), m_rows(dataset.rowCount()),
          m_columns(dataset.columnCount()), m_ids(ids)
    {
        const QLocale locale;
        m_plainNumbers = locale.decimalPoint() == QLatin1Char('.') &&
                         locale.negativeSign() == QLatin1Char('-') &&
                         locale.zeroDigit() == QLatin1Char('0');
        const CompactColumns compact = views ? dataset.compactColumns() : CompactColumns();
        m_views.resize(size_t(m_columns));
        for (int c = 0; c < m_columns; ++c) {
            ColumnView &view = m_views[size_t(c)];
            if (c < compact.size() && compact.at(c)->layout(&view.layout)) {
                view.starts = CompactColumn::pieceStarts(view.layout.pieces);
                m_allCells = false;
            } else {
                view.cells = dataset.columnCells(ColumnIndex(c)).constData();
            }
            m_formats.push_back(formats.value(c, ExcelText));
            m_dateFormats.push_back(dateFormats.value(c));
        }
    }

    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    const QString &text(int row, int column) const override
    {
        const ColumnView &view = m_views[size_t(column)];
        if (view.cells)
            return view.cells[row];
        // A compact cell's text lives until the thread's next call: callers copy it.
        static thread_local QString made;
        made = textView(row, column).toString();
        return made;
    }
    // Found without state, so that rows can be read on several threads.
    CompactText textView(int row, int column) const override
    {
        const ColumnView &view = m_views[size_t(column)];
        if (view.cells) {
            const QString &text = view.cells[row];
            return CompactText{text.constData(), int(text.size()), true};
        }
        return CompactColumn::textAt(view.layout, view.starts, row);
    }

    bool costlyColumn(int column) const override
    {
        // Numbers are mostly plain texts, written as they stand.
        switch (m_formats[size_t(column)]) {
        case ExcelBoolean:
        case ExcelDate:
        case ExcelTime:
            return true;
        default:
            return false;
        }
    }

    void prefetchRow(int row) const override
    {
        if (m_allCells)
            m_dataset->prefetchRowCells(RowIndex(row));
    }

    // The dataset and the formats are only read.
    bool concurrentReads() const override { return true; }

    void noteCell(int row, int column, int notes) const override
    {
        m_notes->note(row, column, notes);
    }
    const std::shared_ptr<CellNotes> &notes() const { return m_notes; }

    XlCell cell(int row, int column, bool *numberIsText, int *notes) const override
    {
        const ExcelFormat format = m_formats[size_t(column)];
        // Only the formats that read the text make it into a string; short Latin-1 texts are
        // widened on the stack.
        QChar widened[64];
        const bool reads = format == ExcelBoolean || format == ExcelDate || format == ExcelNumber ||
                           format == ExcelFormula || format == ExcelTime;
        const QString text = reads ? asString(textView(row, column), widened, 64) : QString();
        XlCell cell;
        cell.column = quint16(column);
        cell.type = XlCellNumber;
        switch (format) {
        case ExcelBoolean: {
            bool ok = false;
            const bool value = textToBool(text, true, true, &ok);
            if (ok) {
                cell.type = XlCellBoolean;
                cell.number = value ? 1 : 0;
                return cell;
            }
            break;
        }
        case ExcelDate: {
            const QDate date = textToDate(text, m_dateFormats[size_t(column)]);
            if (!date.isValid())
                break;
            // A day before the workbook's first one has no serial a spreadsheet program
            // shows as a date: it keeps its text.
            if (date < (m_book->isDate1904() ? QDate(1904, 1, 1) : QDate(1900, 1, 1))) {
                if (notes)
                    *notes |= XlNoteDateAsText;
                break;
            }
            cell.number = m_book->datePack(date.year(), date.month(), date.day());
            cell.format = m_ids.date;
            return cell;
        }
        case ExcelGeneral:
            cell.type = XlCellString;
            return cell;
        case ExcelNumber: {
            cell.format = m_ids.general;
            // A plain decimal text that is already the number's shortest form is written as
            // it stands, without reading it.
            if (numberIsText && m_plainNumbers && xlIsShortestNumberText(text)) {
                *numberIsText = true;
                return cell;
            }
            bool ok = false;
            cell.number = textToDouble(text, false, false, &ok);
            if (ok)
                return cell;
            cell.number = 0;
            cell.format = -1;
            break;
        }
        case ExcelFormula:
            cell.type = XlCellString;
            cell.formula = text.trimmed().startsWith(QLatin1Char('='));
            return cell;
        case ExcelTime: {
            const QTime time = textToTime(text);
            if (time.isValid()) {
                cell.number = time.msecsSinceStartOfDay() / 86400000.0;
                cell.format = m_ids.time;
                return cell;
            }
            break;
        }
        case ExcelHyperlink:
            cell.type = XlCellString;
            cell.format = m_ids.link;
            return cell;
        default:
            break;
        }
        cell.type = XlCellString;
        cell.format = m_ids.text;
        return cell;
    }

    // Adds a hyperlink for every non-empty cell of the hyperlink columns, the rows placed
    // from the sheet row firstRow on; false when stopped.
    bool addHyperlinks(XlSheet &sheet, int firstRow) const
    {
        std::vector<int> linkColumns;
        for (int c = 0; c < m_columns; ++c) {
            if (m_formats[size_t(c)] == ExcelHyperlink)
                linkColumns.push_back(c);
        }
        if (linkColumns.empty())
            return true;
        for (int r = 0; r < m_rows; ++r) {
            if (r % 4096 == 0 && pollStopSignal())
                return false;
            for (const int c : linkColumns) {
                const CompactText text = textView(r, c);
                if (!text.isEmpty())
                    sheet.addHyperlink(text.toString(), firstRow + r, firstRow + r, c, c);
            }
        }
        return true;
    }

    // Writes the cells into the sheet from the row firstRow on, reporting progress from 0 to
    // 0.5; false when stopped.
    bool fill(XlSheet &sheet, int firstRow, Node *item) const
    {
        for (int r = 0; r < m_rows; ++r) {
            if (r % 1000 == 0) {
                if (item)
                    item->reportProgress(r, m_rows, 1000, 0.0, 0.5);
                if (pollStopSignal())
                    return false;
            }
            const int row = firstRow + r;
            for (int c = 0; c < m_columns; ++c) {
                QString text = this->text(r, c);
                if (text.isEmpty())
                    continue;
                int notes = 0;
                const XlCell cell = this->cell(r, c, nullptr, &notes);
                if (cell.type == XlCellString)
                    notes |= fitXlsText(&text);
                if (notes)
                    noteCell(r, c, notes);
                switch (cell.type) {
                case XlCellBoolean:
                    sheet.writeBool(row, c, cell.number != 0, cell.format);
                    break;
                case XlCellNumber:
                    sheet.writeNum(row, c, cell.number, cell.format);
                    break;
                default:
                    if (cell.formula)
                        sheet.writeFormula(row, c, text, cell.format);
                    else
                        sheet.writeStr(row, c, text, cell.format);
                }
            }
        }
        return true;
    }

private:
    // An .xls string holds UTF-16 units that other readers decode: a lone surrogate becomes
    // U+FFFD. The format's string length holds at most the characters a cell shows.
    static int fitXlsText(QString *text)
    {
        int notes = 0;
        const int n = int(text->size());
        for (int i = 0; i < n; ++i) {
            const QChar c = text->at(i);
            if (!c.isSurrogate())
                continue;
            if (c.isHighSurrogate() && i + 1 < n && text->at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            (*text)[i] = QChar::ReplacementCharacter;
            notes |= XlNoteReplaced;
        }
        if (text->size() > xlMaxCellCharacters) {
            int cut = xlMaxCellCharacters;
            if (text->at(cut - 1).isHighSurrogate())
                --cut;
            text->truncate(cut);
            notes |= XlNoteLong;
        }
        return notes;
    }

    struct ColumnView {
        // The column's cells when they are made, else its pieces and where each begins.
        const QString *cells = nullptr;
        CompactColumn::Layout layout;
        std::vector<int> starts;
    };
    // The characters as a string: wide ones in place, short Latin-1 ones widened into buffer.
    static QString asString(const CompactText &text, QChar *buffer, int capacity)
    {
        if (text.isEmpty())
            return QString();
        if (text.wide)
            return QString::fromRawData(reinterpret_cast<const QChar *>(text.utf16()), text.size);
        if (text.size > capacity)
            return text.toString();
        for (int i = 0; i < text.size; ++i)
            buffer[i] = QChar(ushort(text.latin1()[i]));
        return QString::fromRawData(buffer, text.size);
    }

    const Dataset *m_dataset;
    const XlBook *m_book;
    int m_rows;
    int m_columns;
    FormatIds m_ids;
    bool m_plainNumbers = false;
    bool m_allCells = true;
    std::vector<ColumnView> m_views;
    std::vector<ExcelFormat> m_formats;
    std::vector<QString> m_dateFormats;
    std::shared_ptr<CellNotes> m_notes = std::make_shared<CellNotes>();
};

// The warnings about the cells a write changed or could not write as they are.
void warnCellNotes(Node *item, const CellNotes &notes, const Dataset &dataset, bool xls,
                   bool date1904)
{
    if (!item)
        return;
    auto place = [&dataset](const CellNotes::Kind &k) {
        QString name = dataset.columnName(ColumnIndex(k.column));
        if (name.isEmpty())
            name = QString::number(k.column + 1);
        return QStringLiteral("row %1, column '%2'").arg(k.row + 1).arg(name);
    };
    const CellNotes::Kind escaped = notes.kind(XlNoteEscaped);
    if (escaped.count > 0) {
        item->addWarning(QStringLiteral("%1 cell(s) hold characters an .xlsx file cannot hold as "
                                        "they are (control characters, U+FFFE, U+FFFF, lone "
                                        "surrogates): they were written as _xHHHH_ escapes, "
                                        "first at %2")
                             .arg(escaped.count)
                             .arg(place(escaped)));
    }
    const CellNotes::Kind replaced = notes.kind(XlNoteReplaced);
    if (replaced.count > 0) {
        item->addWarning(QStringLiteral("%1 cell(s) hold lone surrogates, which an .xls file "
                                        "cannot hold: they were written as U+FFFD, first at %2")
                             .arg(replaced.count)
                             .arg(place(replaced)));
    }
    const CellNotes::Kind dates = notes.kind(XlNoteDateAsText);
    if (dates.count > 0) {
        item->addWarning(
            QStringLiteral("%1 date(s) before %2 were written as text (the "
                           "workbook's dates start on %2), first at %3")
                .arg(dates.count)
                .arg(date1904 ? QStringLiteral("1904-01-01") : QStringLiteral("1900-01-01"))
                .arg(place(dates)));
    }
    const CellNotes::Kind longCells = notes.kind(XlNoteLong);
    if (longCells.count > 0) {
        item->addWarning(
            (xls ? QStringLiteral("%1 cell(s) hold more than %2 characters, the most an Excel "
                                  "cell holds: they were cut to %2 characters, first at %3")
                 : QStringLiteral("%1 cell(s) hold more than %2 characters, the most an Excel "
                                  "cell holds: Excel will not show them whole, first at %3"))
                .arg(longCells.count)
                .arg(xlMaxCellCharacters)
                .arg(place(longCells)));
    }
}

// Whether a sheet's rows from the first one read fit the memory limit and the cell limit;
// false with *error when not. Checked before the dataset is made: a used range declared to
// the last row would otherwise take all memory.
bool sheetSizeAllowed(const QString &name, const QString &path, qint64 rowCount, int width,
                      QString *error)
{
    const double neededGB = (double(rowCount) * qMax(1, width) * 12.0 + rowCount * 64.0) / 1e9;
    const double limitGB = settings() ? settings()->maxMemoryUsage() : 4.0;
    if (neededGB > 0.01 && currentMemoryUsageGB() + neededGB > limitGB) {
        *error = QStringLiteral("Sheet '%1' of '%2' holds %3 rows x %4 columns, about %5 GB, "
                                "more than the memory limit of %6 GB allows.")
                     .arg(name, path)
                     .arg(rowCount)
                     .arg(width)
                     .arg(neededGB, 0, 'f', 1)
                     .arg(limitGB, 0, 'f', 1);
        return false;
    }
    if (rowCount * qMax(1, width) > XlBook::maxCells) {
        *error = QStringLiteral("Sheet '%1' of '%2' is too large to read (%3 rows x %4 columns).")
                     .arg(name, path)
                     .arg(rowCount)
                     .arg(width);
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
            if (cell->type != XlCellBlank && cell->type != XlCellEmpty) {
                *lastRow = row.index + 1;
                *lastCol = qMax(*lastCol, int(cell->column) + 1);
                break;
            }
        }
    }
}

bool s_readIntoColumns = true;

enum ColumnsRead { ColumnsDone, ColumnsFailed, ColumnsNotRead };

// Reads an .xlsx sheet straight into compact columns as its part is scanned, dropping hidden
// and empty rows and hidden columns on the way, as the reading through the sheet's cells
// would. A sheet that read cannot give the same result (rows or cells out of order, columns
// declared after the cells, hyperlinks to put into cells) is left to that reading:
// ColumnsNotRead.
ColumnsRead readSheetColumns(XlBook &book, int index, const QString &path,
                             const ExcelSheetColumns::Options &options, Dataset &dataset,
                             int *emptyRows, int *hiddenColumns, int *hiddenRows, QString *error,
                             QStringList *warnings, ReadProgress &progress)
{
    if (book.kind() != XlBook::Xlsx)
        return ColumnsNotRead;
    const auto keepReading = [&progress](double fraction) {
        return progress.keepReading(fraction);
    };
    ExcelSheetColumns columns(book, options, keepReading);
    XlSheet *xs = nullptr;
    switch (book.readSheetCells(index, columns, &xs)) {
    case XlBook::CellsRead:
        break;
    case XlBook::CellsFailed:
        *error = unableToLoad.arg(path) + QStringLiteral("\n") + book.errorMessage();
        return ColumnsFailed;
    case XlBook::CellsStopped:
        *error = QStringLiteral("Reading '%1' was stopped.").arg(path);
        return ColumnsFailed;
    case XlBook::CellsNotStreamed:
        return ColumnsNotRead;
    }
    if (!columns.finish()) {
        *error = QStringLiteral("Sheet '%1' of '%2' holds more text than memory allows.")
                     .arg(xs->name(), path);
        return ColumnsFailed;
    }
    const int firstRead = qMax(0, options.firstRead);
    const int firstCol = columns.firstCol();
    const int lastCol = columns.lastCol();
    const qint64 rowCount = qMax(0, columns.lastRow() - firstRead);
    const int width = lastCol - firstCol;
    bool linked = false;
    for (int h = 0; h < xs->hyperlinkSize() && !linked; ++h) {
        const XlHyperlink link = xs->hyperlink(h);
        const XlRange &range = link.range;
        linked = !link.target.isEmpty() && range.lastRow >= firstRead &&
                 range.firstCol >= firstCol && range.lastRow >= range.firstRow &&
                 range.lastCol >= range.firstCol;
    }
    if (linked || !columns.sameHiddenColumns()) {
        book.unloadSheet(index);
        return ColumnsNotRead;
    }
    if (!sheetSizeAllowed(xs->name(), path, rowCount, width, error))
        return ColumnsFailed;
    if (rowCount > 0 && width > 0) {
        // A stop asked for while the rows were read (a small sheet is read before any check).
        if (!progress.keepReading(1.0)) {
            *error = QStringLiteral("Reading '%1' was stopped.").arg(path);
            return ColumnsFailed;
        }
        const int rows = columns.rowCount();
        CompactColumns taken = columns.takeColumns();
        *hiddenRows = columns.hiddenRows();
        if (options.ignoreHiddenColumns)
            *hiddenColumns = width - taken.size();
        // With every column hidden nothing is left, empty rows included.
        if (!taken.isEmpty()) {
            dataset.setCompactColumns(std::move(taken), rows);
            *emptyRows = columns.emptyRows();
        }
    }
    warnDatesOutOfRange(warnings, int(columns.datesOutOfRange()), columns.firstDatesOutOfRange());
    progress.keepReading(1.0);
    return ColumnsDone;
}

// Where the cells of a sheet's part end, streamed from the part without holding them: the
// used range as the sheet would hold it (every cell counts, as XlSheet's does). Stop is
// heard as the part is read.
class UsedRangeSink : public XlCellSink
{
public:
    UsedRangeSink() = default;
    void beginRow(int index, bool) override { m_row = index; }
    void addCell(const XlCell &cell, std::string_view) override
    {
        if (m_range.lastRow == 0)
            m_range.firstRow = m_row;
        m_range.lastRow = m_row + 1;
        m_range.firstCol = std::min(m_range.firstCol, int(cell.column));
        m_range.lastCol = std::max(m_range.lastCol, int(cell.column) + 1);
    }
    void endRow() override {}
    bool keepReading(qint64, qint64) override { return !pollStopSignal(); }
    XlRange range() const { return m_range; }

private:
    int m_row = 0;
    XlRange m_range{0, 0, XlSheet::maxColumns, 0};
};

// The sheet at index to append to, with *startRow the row after its last cell: an .xlsx
// sheet's old rows are streamed to find it and stay unread (the save copies them); other
// sheets are read as usual. Null with *stopped set when a stop came, or with the reason in
// the book's errorMessage().
XlSheet *sheetToAppendTo(XlBook &book, int index, int *startRow, bool *stopped)
{
    UsedRangeSink sink;
    XlSheet *sheet = nullptr;
    switch (book.readSheetCells(index, sink, &sheet)) {
    case XlBook::CellsRead:
        sheet->setUnreadCells(sink.range());
        break;
    case XlBook::CellsStopped:
        *stopped = true;
        return nullptr;
    case XlBook::CellsFailed:
        return nullptr;
    case XlBook::CellsNotStreamed:
        sheet = book.getSheet(index);
        break;
    }
    if (sheet)
        *startRow = sheet->lastRow();
    return sheet;
}

// What the cells of a sheet read through its held rows are made into: the rows from firstRead
// to lastRow and the columns from firstCol to lastCol, trimmed or simplified as asked.
struct HeldCellsRead {
    int firstRead;
    int firstCol;
    int lastRow;
    int lastCol;
    bool trim;
    bool simplify;
};

// Makes the sheet's held cells into the dataset's columns, column by column on the helper
// threads, a slice of rows at a time with progress and Stop between slices; warns of date cells
// whose numbers are no dates. False (the dataset emptied) when the read was stopped.
bool readHeldCells(const XlBook &readBook, const XlSheet &sheet, const QString &path,
                   const HeldCellsRead &read, Dataset &dataset, QStringList *warnings,
                   ReadProgress &progress, QString *error)
{
    const int firstRead = read.firstRead;
    const int firstCol = read.firstCol;
    const int lastRow = read.lastRow;
    const int lastCol = read.lastCol;
    const bool trim = read.trim;
    const bool simplify = read.simplify;
    const qint64 rowCount = qMax(0, lastRow - firstRead);
    const int width = lastCol - firstCol;
    const XlSheet *xs = &sheet;
    int datesOutOfRange = 0;
    std::vector<std::pair<int, int>> datePlaces;
    if (rowCount > 0 && width > 0) {
        const QMap<int, int> precisions = excelTimePrecisions(readBook, *xs, firstRead);
        QVector<int> precisionOf(width, 0);
        for (auto it = precisions.begin(); it != precisions.end(); ++it) {
            if (it.key() >= firstCol && it.key() < lastCol)
                precisionOf[it.key() - firstCol] = it.value();
        }
        const ExcelNumberTexts numbers;
        const qint64 totalCells = rowCount * width;
        // The cells are made column by column, each column on its own thread (its pool is
        // its own), a slice of rows at a time, with progress and Stop between slices. Texts
        // of the book's strings are taken as they are: the book holds a column's repeated
        // text once. Other texts go through the column's pool.
        // Decided once for the whole read: each column is one piece of every slice.
        const int helpers = idleHelperThreads(width, rowCount);
        QVector<QVector<QString>> columns(width);
        std::vector<QString *> cellsOf(size_t(width), nullptr);
        // Fresh memory is costly to touch: each column is made on the thread that fills it.
        std::vector<QVector<QString>> made(static_cast<size_t>(width));
        runInParallel(width, helpers, [&](int c) {
            made[size_t(c)].resize(int(rowCount));
            cellsOf[size_t(c)] = made[size_t(c)].data();
        });
        for (int c = 0; c < width; ++c)
            columns[c] = std::move(made[size_t(c)]);
        QString none;
        dataset.internCell(ColumnIndex(width - 1), none); // every column's pool made here
        struct OutOfRange {
            qint64 count = 0;
            std::vector<std::pair<int, int>> first; // sheet row and column, at most 5
        };
        std::vector<OutOfRange> outOfRangeOf(static_cast<size_t>(width));
        const std::vector<XlRow> &sheetRows = xs->rows();
        auto rowAt = [&](int index) {
            return size_t(std::lower_bound(sheetRows.begin(), sheetRows.end(), index,
                                           [](const XlRow &x, int i) { return x.index < i; }) -
                          sheetRows.begin());
        };
        const size_t firstHeld = rowAt(firstRead);
        const size_t endHeld = rowAt(lastRow);
        auto readColumn = [&](int c, size_t fromRow, size_t toRow) {
            const int column = firstCol + c;
            const int precision = precisionOf.at(c);
            QString *cells = cellsOf[size_t(c)];
            OutOfRange &dates = outOfRangeOf[size_t(c)];
            for (size_t i = fromRow; i < toRow; ++i) {
                const XlRow &row = sheetRows[i];
                const std::vector<XlCell> &held = row.cells;
                // Rows are mostly full from the first column: the cell is then at its place.
                const XlCell *cell = nullptr;
                if (size_t(c) < held.size() && held[size_t(c)].column == column) {
                    cell = &held[size_t(c)];
                } else {
                    auto at =
                        std::lower_bound(held.begin(), held.end(), column,
                                         [](const XlCell &x, int col) { return x.column < col; });
                    if (at == held.end() || at->column != column)
                        continue;
                    cell = &*at;
                }
                bool outOfRange = false;
                QString text = excelValueText(readBook, *cell, precision, numbers, &outOfRange);
                if (outOfRange && ++dates.count <= 5)
                    dates.first.emplace_back(row.index, column);
                bool changed = cell->type != XlCellString;
                if (trim) {
                    const QString trimmed = text.trimmed();
                    if (trimmed.size() != text.size()) {
                        text = trimmed;
                        changed = true;
                    }
                }
                if (simplify) {
                    // Untouched texts keep their characters.
                    const QChar *before = text.constData();
                    whitespaceToSpaces(text);
                    changed = changed || text.constData() != before;
                } else if (text.contains(QLatin1Char('\r'))) {
                    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    changed = true;
                }
                if (changed)
                    dataset.internCell(ColumnIndex(c), text);
                cells[row.index - firstRead] = std::move(text);
            }
        };
        constexpr size_t sliceRows = 65536;
        for (size_t slice = firstHeld;; slice += sliceRows) {
            // The cells are the second half of the read, after the load.
            const qint64 rowsDone = slice < endHeld ? sheetRows[slice].index - firstRead : rowCount;
            if (!progress.keepReading(0.5 + 0.5 * double(rowsDone * width) / double(totalCells))) {
                *error = QStringLiteral("Reading '%1' was stopped.").arg(path);
                dataset.clear();
                return false;
            }
            if (slice >= endHeld)
                break;
            const size_t sliceEnd = std::min(endHeld, slice + sliceRows);
            runInParallel(width, helpers, [&](int c) { readColumn(c, slice, sliceEnd); });
        }
        for (const OutOfRange &dates : outOfRangeOf) {
            datesOutOfRange += int(dates.count);
            datePlaces.insert(datePlaces.end(), dates.first.begin(), dates.first.end());
        }
        std::sort(datePlaces.begin(), datePlaces.end());
        dataset.appendInternedColumns(std::move(columns), int(rowCount));
    }
    warnDatesOutOfRange(warnings, datesOutOfRange, datePlaces);
    return true;
}

// The rows and columns a read leaves out, and how many of each.
struct LeftOut {
    int firstRead;
    int firstCol;
    bool emptyRows;
    bool hiddenRows;
    bool hiddenColumns;
};

// Leaves out of the dataset the sheet's hidden rows and columns and the empty rows, as asked,
// counting them in the result.
void leaveOutIgnored(const XlSheet &sheet, const LeftOut &leave, Dataset &dataset,
                     ExcelReadResult *result)
{
    const XlSheet *xs = &sheet;
    const int firstRead = leave.firstRead;
    const int firstCol = leave.firstCol;
    const bool ignoreEmptyRows = leave.emptyRows;
    const bool ignoreHiddenRows = leave.hiddenRows;
    const bool ignoreHiddenColumns = leave.hiddenColumns;
    int *emptyRows = &result->emptyRows;
    int *hiddenColumns = &result->hiddenColumns;
    int *hiddenRows = &result->hiddenRows;
    if (ignoreHiddenRows) {
        // Dropped in one pass: removing them one by one moved every later row each time.
        QVector<bool> keep(dataset.rowCount(), true);
        for (int r = 0; r < dataset.rowCount(); ++r)
            keep[r] = !xs->rowHidden(r + firstRead);
        *hiddenRows += dataset.keepRows(keep);
    }
    if (ignoreHiddenColumns) {
        for (int c = dataset.columnCount() - 1; c >= 0; --c) {
            if (xs->colHidden(c + firstCol)) {
                dataset.removeColumn(ColumnIndex(c));
                ++*hiddenColumns;
            }
        }
    }
    if (ignoreEmptyRows)
        *emptyRows = dataset.removeEmptyRows();
}

} // namespace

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
    const int fileType = options.fileType;
    const QString &path = options.path;
    const QString &sheet = options.sheet;
    const bool trim = options.trim;
    const bool simplify = options.simplify;
    const bool ignoreEmptyRows = options.ignoreEmptyRows;
    const int ignoredRows = options.ignoredRows;
    const bool ignoreHiddenColumns = options.ignoreHiddenColumns;
    const bool ignoreHiddenRows = options.ignoreHiddenRows;
    const ProgressCallback &progressCallback = options.progress;
    int *emptyRows = &result->emptyRows;
    int *hiddenColumns = &result->hiddenColumns;
    int *hiddenRows = &result->hiddenRows;
    QString *error = &result->error;
    QStringList *warnings = &result->warnings;
    dataset.clear();
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return false;
    BusyCursor busy;
    std::unique_ptr<XlBook> book = createExcelBook(fileType, path);
    if (!book) {
        *error = QStringLiteral("Unable to open Excel workbook '%1'.").arg(path);
        return false;
    }
    ReadProgress progress(progressCallback);
    progress.keepReading(0.0);
    if (!book->load(path)) {
        *error = unableToLoad.arg(path) + QStringLiteral("\n") + book->errorMessage();
        return false;
    }
    const int index = findSheet(*book, sheet, true);
    if (index < 0 || book->sheetType(index) != 0) {
        *error = missingSheetText(*book, path, index < 0 ? sheet : book->getSheetName(index));
        return false;
    }
    // The book's and the sheet's warnings come before those of the read; an .xlsx sheet's
    // are known once its cells have been read.
    const int warningsAt = warnings ? warnings->size() : 0;
    auto bookWarnings = [&]() {
        if (!warnings || index < 0)
            return;
        const QStringList found = book->readWarnings(index);
        for (int i = 0; i < found.size(); ++i)
            warnings->insert(warningsAt + i, found.at(i));
    };
    if (index >= 0 && s_readIntoColumns) {
        const ColumnsRead read = readSheetColumns(
            *book, index, path,
            {ignoredRows, trim, simplify, ignoreEmptyRows, ignoreHiddenRows, ignoreHiddenColumns},
            dataset, emptyRows, hiddenColumns, hiddenRows, error, warnings, progress);
        if (read != ColumnsNotRead) {
            bookWarnings();
            return read == ColumnsDone;
        }
    }
    XlSheet *xs = book->getSheet(index);
    bookWarnings();
    if (!xs) {
        *error = unableToLoad.arg(path) + QStringLiteral("\n") + book->errorMessage();
        return false;
    }

    const int firstRead = qMax(0, ignoredRows);
    const int firstCol = xs->firstCol();
    int lastRow = 0;
    int lastCol = firstCol;
    valueEnds(*xs, &lastRow, &lastCol);
    const qint64 rowCount = qMax(0, lastRow - firstRead);
    const int width = lastCol - firstCol;
    if (!sheetSizeAllowed(xs->name(), path, rowCount, width, error))
        return false;
    if (!readHeldCells(*book, *xs, path, {firstRead, firstCol, lastRow, lastCol, trim, simplify},
                       dataset, warnings, progress, error))
        return false;

    if (!addHyperlinks(*xs, path, firstRead, firstCol, dataset, error, progress))
        return false;

    leaveOutIgnored(*xs,
                    {firstRead, firstCol, ignoreEmptyRows, ignoreHiddenRows, ignoreHiddenColumns},
                    dataset, result);
    progress.keepReading(1.0);
    return true;
}

bool writeExcelSheet(int fileType, const QString &path, const QString &sheetName, bool useExisting,
                     bool append, const Dataset &dataset, const QMap<int, ExcelFormat> &formats,
                     const QMap<int, QString> &dateFormats, bool writeHeader, QString *error,
                     Node *item)
{
    if (path.trimmed().isEmpty())
        return false;
    BusyCursor busy;
    std::unique_ptr<XlBook> book = createExcelBook(fileType, path);
    if (!book) {
        *error = QStringLiteral("Unable to open/create Excel workbook '%1'.").arg(path);
        return false;
    }
    if (item)
        item->reportProgress(0, 1, 1, 0.0, 0.0);

    const int rows = dataset.rowCount();
    const int columns = dataset.columnCount();
    const bool xls = book->kind() == XlBook::Xls;
    const int maxRows = xls ? xlsMaxRows : XlSheet::maxRows;
    const int maxColumns = xls ? xlsMaxColumns : XlSheet::maxColumns;
    // The rows are judged against the sheet's limits before any old row is read, and again
    // below the old rows once they are known.
    auto tooLarge = [&](int startRow) {
        if (qint64(startRow) + (writeHeader ? 1 : 0) + rows <= maxRows && columns <= maxColumns)
            return false;
        *error = QStringLiteral("Sheet '%1' of '%2' cannot hold %3 more rows x %4 columns: an "
                                "Excel %5 sheet holds at most %6 rows x %7 columns.")
                     .arg(sheetName, path)
                     .arg(rows + (writeHeader ? 1 : 0))
                     .arg(columns)
                     .arg(xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"))
                     .arg(maxRows)
                     .arg(maxColumns);
        return true;
    };
    if (tooLarge(0))
        return false;

    XlSheet *sheet = nullptr;
    int startRow = 0;
    if (useExisting && QFileInfo::exists(path)) {
        // An existing workbook that cannot be read is never replaced.
        if (!book->load(path)) {
            *error = unableToLoad.arg(path) + QStringLiteral("\n") + book->errorMessage();
            return false;
        }
        for (const QString &chart : book->chartSheetNames()) {
            if (chart.compare(sheetName, Qt::CaseInsensitive) == 0) {
                *error = QStringLiteral("Sheet '%1' of '%2' is a chart sheet, which Quarrow does "
                                        "not write into: choose the name of a worksheet or of a "
                                        "new sheet.")
                             .arg(chart, path);
                return false;
            }
        }
        for (int i = 0; i < book->sheetCount(); ++i) {
            if (book->getSheetName(i) != sheetName)
                continue;
            // Only a worksheet takes rows: a chart, dialog or macro sheet of that name is
            // not replaced by one.
            if (book->sheetKind(i) != XlSheetKind::Worksheet) {
                *error = QStringLiteral("Sheet '%1' of '%2' is a %3, which Quarrow does not write "
                                        "into: choose the name of a worksheet or of a new sheet.")
                             .arg(sheetName, path, xlSheetKindName(book->sheetKind(i)));
                return false;
            }
            // A sheet to overwrite needs no old cells read: they are all cleared. A sheet to
            // append to has its old rows streamed to find where they end; the save copies
            // them as they stand.
            bool stopped = false;
            sheet =
                !append ? book->getSheetToClear(i) : sheetToAppendTo(*book, i, &startRow, &stopped);
            if (stopped) {
                *error = stoppedMessage(path);
                return false;
            }
            if (!sheet) {
                *error = unableToLoad.arg(path) + QStringLiteral("\n") + book->errorMessage();
                return false;
            }
            break;
        }
        if (sheet && append)
            sheet->setAppendedFrom(startRow);
    }
    if (!sheet) {
        sheet = book->addSheet(sheetName);
        if (!sheet) {
            *error = QStringLiteral("Unable to add sheet to '%1'.").arg(path) +
                     XlBook::sheetNameProblems(sheetName);
            if (XlBook::sheetNameProblems(sheetName).isEmpty())
                *error += QStringLiteral("\n") + book->errorMessage();
            return false;
        }
    }

    if (tooLarge(startRow))
        return false;

    // The writer formats on one plain font; hyperlinks and the header get fonts of their own.
    const int plainFont = book->findOrAddFont(XlFont());
    XlFormat f;
    f.font = plainFont;
    f.setNumFormat(0);
    const int generalFormat = book->findOrAddFormat(f);
    f.setNumFormat(49);
    const int textFormat = book->findOrAddFormat(f);
    f.setNumFormat(14);
    const int dateFormat = book->findOrAddFormat(f);
    f.setNumFormat(21);
    const int timeFormat = book->findOrAddFormat(f);
    XlFont blue;
    blue.color = 12;
    f.font = book->findOrAddFont(blue);
    f.setNumFormat(49);
    const int linkFormat = book->findOrAddFormat(f);

    int row = startRow;
    if (writeHeader) {
        XlFont bold;
        bold.bold = true;
        f.font = book->findOrAddFont(bold);
        f.setNumFormat(49);
        const int headerFormat = book->findOrAddFormat(f);
        for (int c = 0; c < columns; ++c) {
            QString name = dataset.columnName(ColumnIndex(c));
            if (name.isEmpty())
                name = QString::number(c + 1);
            sheet->writeStr(row, c, name, headerFormat);
        }
        ++row;
    }

    // An .xlsx save reads compact columns from their arenas; an .xls sheet is filled from
    // the cells.
    DatasetRows source(dataset, *book, formats, dateFormats,
                       {generalFormat, textFormat, dateFormat, timeFormat, linkFormat}, !xls);
    const std::shared_ptr<CellNotes> notes = source.notes();
    // Links first, in row order; the cells of a link column are written as text.
    if (!source.addHyperlinks(*sheet, row)) {
        *error = stoppedMessage(path);
        return false;
    }
    if (xls) {
        // Filling the sheet is the first half of the work, saving it the second; a stop in
        // either leaves the file as it was.
        if (!source.fill(*sheet, row, item)) {
            *error = stoppedMessage(path);
            return false;
        }
    } else {
        // An .xlsx save reads the rows from the dataset as it writes them out: the save is
        // the whole of the work.
        sheet->setRowSource(row, std::make_unique<DatasetRows>(std::move(source)));
    }

    // Rows are all in; a stop that came since ends the write before the file is touched.
    if (pollStopSignal()) {
        *error = stoppedMessage(path);
        return false;
    }
    const double saveFrom = xls ? 0.5 : 0.0;
    const ProgressCallback saveProgress = [item, saveFrom](double fraction) {
        if (item)
            item->reportProgress(qint64(fraction * 1000), 1000, 1, saveFrom, 1.0);
        return !pollStopSignal();
    };
    if (!book->save(path, saveProgress)) {
        if (book->saveStopped()) {
            *error = stoppedMessage(path);
            return false;
        }
        // An old part the save could not read (a sheet overwritten, whose part is read only
        // now) is the workbook's refusal, as the load gives it.
        if (xlReadRefusal(book->failure())) {
            *error = unableToLoad.arg(path) + QStringLiteral("\n") + book->errorMessage();
            return false;
        }
        *error = QStringLiteral("Unable to save to '%1'. If this file is already open, close it "
                                "and click the write to file button in the 'Data' tab.")
                     .arg(path);
        if (!book->errorMessage().isEmpty())
            *error += QStringLiteral("\n") + book->errorMessage();
        return false;
    }
    if (item)
        item->reportProgress(1, 1, 1, 1.0, 1.0);
    warnCellNotes(item, *notes, dataset, xls, book->isDate1904());
    return true;
}

bool copyExcelStyleTemplate(int templateType, const QString &templatePath,
                            const QString &templateSheet, int fileType, const QString &path,
                            const QString &sheet, QString *error)
{
    if (isSameFile(templatePath, path) && templateSheet.compare(sheet, Qt::CaseInsensitive) == 0) {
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
