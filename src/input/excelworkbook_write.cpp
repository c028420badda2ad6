// Writing a dataset into a sheet of a new or existing workbook, in named steps over the
// write's options: the target judged, the workbook opened or created, the styles, the rows,
// the save.

#include "input/excelworkbook.h"

#include "app/busycursor.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlbiff.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlpackage.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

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

// An .xls string holds UTF-16 units that other readers decode: a lone surrogate becomes
// U+FFFD. The format's string length holds at most the characters a cell shows.
int fitXlsText(QString *text)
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

// The warnings about the cells (or the column names: what) a write changed or could not write
// as they are, each with how many and where the first is (place).
void warnWriteNotes(Node *item, const CellNotes &notes, const QString &what,
                    const std::function<QString(const CellNotes::Kind &)> &place, bool xls,
                    bool date1904)
{
    if (!item)
        return;
    const CellNotes::Kind escaped = notes.kind(XlNoteEscaped);
    if (escaped.count > 0) {
        item->addWarning(QStringLiteral("%1 %2 hold characters an .xlsx file cannot hold as "
                                        "they are (control characters, U+FFFE, U+FFFF, lone "
                                        "surrogates): they were written as _xHHHH_ escapes, "
                                        "first %3")
                             .arg(escaped.count)
                             .arg(what, place(escaped)));
    }
    const CellNotes::Kind replaced = notes.kind(XlNoteReplaced);
    if (replaced.count > 0) {
        item->addWarning(QStringLiteral("%1 %2 hold lone surrogates, which an .xls file "
                                        "cannot hold: they were written as U+FFFD, first %3")
                             .arg(replaced.count)
                             .arg(what, place(replaced)));
    }
    const CellNotes::Kind dates = notes.kind(XlNoteDateAsText);
    if (dates.count > 0) {
        item->addWarning(
            QStringLiteral("%1 date(s) before %2 were written as text (the "
                           "workbook's dates start on %2), first %3")
                .arg(dates.count)
                .arg(date1904 ? QStringLiteral("1904-01-01") : QStringLiteral("1900-01-01"))
                .arg(place(dates)));
    }
    const CellNotes::Kind longCells = notes.kind(XlNoteLong);
    if (longCells.count > 0) {
        item->addWarning(
            (xls ? QStringLiteral("%1 %2 hold more than %3 characters, the most an Excel "
                                  "cell holds: they were cut to %3 characters, first %4")
                 : QStringLiteral("%1 %2 hold more than %3 characters, the most an Excel "
                                  "cell holds: Excel will not show them whole, first %4"))
                .arg(longCells.count)
                .arg(what)
                .arg(xlMaxCellCharacters)
                .arg(place(longCells)));
    }
}

// The warnings about the cells a write changed or could not write as they are.
void warnCellNotes(Node *item, const CellNotes &notes, const Dataset &dataset, bool xls,
                   bool date1904)
{
    warnWriteNotes(
        item, notes, QStringLiteral("cell(s)"),
        [&dataset](const CellNotes::Kind &k) {
            QString name = dataset.columnName(ColumnIndex(k.column));
            if (name.isEmpty())
                name = QString::number(k.column + 1);
            return QStringLiteral("at row %1, column '%2'").arg(k.row + 1).arg(name);
        },
        xls, date1904);
}

// The warnings about the column names a write changed or could not write as they are.
void warnNameNotes(Node *item, const CellNotes &notes, const Dataset &dataset, bool xls)
{
    warnWriteNotes(
        item, notes, QStringLiteral("column name(s)"),
        [&dataset](const CellNotes::Kind &k) {
            constexpr int shown = 60;
            const QString name = dataset.columnName(ColumnIndex(k.column));
            return QStringLiteral("the name of column %1 '%2'")
                .arg(k.column + 1)
                .arg(name.size() <= shown ? name : name.left(shown) + QStringLiteral("..."));
        },
        xls, false);
}

// Where the cells of a sheet's part end, streamed from the part without holding them: the
// used range as the sheet would hold it (every cell counts, as XlSheet's does), and whether a
// cell holds a value. Stop is heard as the part is read.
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
        m_values = m_values || xlCellHoldsValue(cell);
    }
    void endRow() override {}
    bool keepReading(qint64, qint64) override { return !pollStopSignal(); }
    XlRange range() const { return m_range; }
    bool values() const { return m_values; }

private:
    int m_row = 0;
    XlRange m_range{0, 0, XlSheet::maxColumns, 0};
    bool m_values = false;
};

// The sheet at index to append to, with *startRow the row below those it uses and *readsColumns
// whether a read of it gives columns: an .xlsx sheet's old rows are streamed to find out and
// stay unread (the save copies them); other sheets are read as usual. Null with *stopped set
// when a stop came, or with the reason in the book's errorMessage().
XlSheet *sheetToAppendTo(XlBook &book, int index, int *startRow, bool *readsColumns, bool *stopped)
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
    if (sheet) {
        // Below every row the sheet uses: its cells, and its merged ranges and hyperlinks,
        // which would take in the rows written into their cells.
        int end = sheet->lastRow();
        for (int m = 0; m < sheet->mergeSize(); ++m)
            end = std::max(end, sheet->merge(m).lastRow + 1);
        for (int h = 0; h < sheet->hyperlinkSize(); ++h)
            end = std::max(end, sheet->hyperlink(h).range.lastRow + 1);
        *startRow = end;
        *readsColumns = excelSheetReadsColumns(*sheet, sink.values());
    }
    return sheet;
}

// The ids of the styles the rows are written with.
struct WriteStyles {
    DatasetRows::FormatIds cells;
    int header;
};

// One write of writeExcelSheet: each step returns false with the message in *error.
class SheetWrite
{
public:
    SheetWrite(const ExcelSheetWriteOptions &options, const Dataset &dataset, QString *error,
               Node *item)
        : m_options(options), m_dataset(dataset), m_error(error), m_item(item)
    {
    }

    bool run()
    {
        if (m_options.path.trimmed().isEmpty())
            return false;
        BusyCursor busy;
        m_book = createExcelBook(m_options.fileType, m_options.path);
        if (!m_book) {
            *m_error =
                QStringLiteral("Unable to open/create Excel workbook '%1'.").arg(m_options.path);
            return false;
        }
        if (m_item)
            m_item->reportProgress(0, 1, 1, 0.0, 0.0);
        m_xls = m_book->kind() == XlBook::Xls;
        // The rows are judged against the sheet's limits before any old row is read, and
        // again below the old rows once they are known.
        m_writeHeader = m_options.writeHeader;
        if (!fits(0) || !openOrCreate())
            return false;
        // A sheet that reads with no columns is empty, whatever styles, widths or heights
        // it carries (a prepared template): it gets the header.
        if (m_options.append && m_options.headerOnlyIfEmpty && m_readsColumns)
            m_writeHeader = false;
        if (!fits(m_startRow))
            return false;
        if (!writeRows(makeStyles()) || !save())
            return false;
        if (m_item)
            m_item->reportProgress(1, 1, 1, 1.0, 1.0);
        if (m_item) {
            for (const QString &line : m_book->saveWarnings())
                m_item->addWarning(line);
        }
        warnNameNotes(m_item, m_nameNotes, m_dataset, m_xls);
        warnCellNotes(m_item, *m_notes, m_dataset, m_xls, m_book->isDate1904());
        return true;
    }

private:
    int headerRows() const { return m_writeHeader ? 1 : 0; }

    // Whether the rows fit below startRow of a sheet of the format.
    bool fits(int startRow)
    {
        const int rows = m_dataset.rowCount();
        const int columns = m_dataset.columnCount();
        const int maxRows = m_xls ? xlsMaxRows : XlSheet::maxRows;
        const int maxColumns = m_xls ? xlsMaxColumns : XlSheet::maxColumns;
        if (qint64(startRow) + headerRows() + rows <= maxRows && columns <= maxColumns)
            return true;
        *m_error = QStringLiteral("Sheet '%1' of '%2' cannot hold %3 more rows x %4 columns: an "
                                  "Excel %5 sheet holds at most %6 rows x %7 columns.")
                       .arg(m_options.sheet, m_options.path)
                       .arg(rows + headerRows())
                       .arg(columns)
                       .arg(m_xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"))
                       .arg(maxRows)
                       .arg(maxColumns);
        return false;
    }

    // The sheet the rows go into: the existing one of that name (emptied, or with
    // m_startRow below its last row), else a new one.
    bool openOrCreate()
    {
        if (m_options.useExisting && QFileInfo::exists(m_options.path)) {
            // An existing workbook that cannot be read is never replaced.
            const ProgressCallback untilStop = [](double) { return !pollStopSignal(); };
            if (!m_book->load(m_options.path, untilStop)) {
                *m_error = m_book->failure().kind == XlFailureKind::Stopped
                               ? stoppedMessage(m_options.path)
                               : excelLoadFailureText(m_options.path, *m_book, true);
                return false;
            }
            if (!openExisting())
                return false;
        }
        if (m_sheet)
            return true;
        m_sheet = m_book->addSheet(m_options.sheet);
        if (m_sheet)
            return true;
        const QString problems = XlBook::sheetNameProblems(m_options.sheet);
        *m_error = QStringLiteral("Unable to add sheet to '%1'.").arg(m_options.path) + problems;
        if (problems.isEmpty())
            *m_error += QStringLiteral("\n") + m_book->errorMessage();
        return false;
    }

    // The loaded workbook's sheet of that name, when it has one that takes rows.
    bool openExisting()
    {
        const QString &path = m_options.path;
        const QString &name = m_options.sheet;
        for (const QString &chart : m_book->chartSheetNames()) {
            if (sameSheetName(chart, name)) {
                *m_error = QStringLiteral("Sheet '%1' of '%2' is a chart sheet, which Quarrow "
                                          "does not write into: choose the name of a worksheet "
                                          "or of a new sheet.")
                               .arg(chart, path);
                return false;
            }
        }
        // Sheet names are told apart without regard to case, as a read finds a sheet and as
        // spreadsheet programs take them ("DATA" is the sheet "Data").
        int i = -1;
        for (int k = 0; k < m_book->sheetCount() && i < 0; ++k) {
            if (sameSheetName(m_book->getSheetName(k), name))
                i = k;
        }
        if (i < 0)
            return true;
        // Only a worksheet takes rows: a chart, dialog or macro sheet of that name is not
        // replaced by one.
        if (m_book->sheetKind(i) != XlSheetKind::Worksheet) {
            *m_error =
                QStringLiteral("Sheet '%1' of '%2' is a %3, which Quarrow does not write "
                               "into: choose the name of a worksheet or of a new sheet.")
                    .arg(m_book->getSheetName(i), path, xlSheetKindName(m_book->sheetKind(i)));
            return false;
        }
        // A sheet to overwrite needs no old cells read: they are all cleared. A sheet to
        // append to has its old rows streamed to find where they end; the save copies them as
        // they stand.
        bool stopped = false;
        m_sheet = !m_options.append
                      ? m_book->getSheetToClear(i)
                      : sheetToAppendTo(*m_book, i, &m_startRow, &m_readsColumns, &stopped);
        if (stopped) {
            *m_error = stoppedMessage(path);
            return false;
        }
        if (!m_sheet) {
            *m_error = excelLoadFailureText(path, *m_book, true);
            return false;
        }
        if (m_options.append)
            m_sheet->setAppendedFrom(m_startRow);
        return true;
    }

    // The writer formats on one plain font; hyperlinks and the header get fonts of their own.
    WriteStyles makeStyles()
    {
        XlBook &book = *m_book;
        WriteStyles styles{};
        XlFormat f;
        f.font = book.findOrAddFont(XlFont());
        f.setNumFormat(0);
        styles.cells.general = book.findOrAddFormat(f);
        f.setNumFormat(49);
        styles.cells.text = book.findOrAddFormat(f);
        f.setNumFormat(14);
        styles.cells.date = book.findOrAddFormat(f);
        f.setNumFormat(21);
        styles.cells.time = book.findOrAddFormat(f);
        XlFont blue;
        blue.color = 12;
        f.font = book.findOrAddFont(blue);
        f.setNumFormat(49);
        styles.cells.link = book.findOrAddFormat(f);
        styles.header = -1;
        if (m_writeHeader) {
            XlFont bold;
            bold.bold = true;
            f.font = book.findOrAddFont(bold);
            f.setNumFormat(49);
            styles.header = book.findOrAddFormat(f);
        }
        return styles;
    }

    // The header and the rows into the sheet: an .xls sheet is filled with the cells, an
    // .xlsx sheet reads them from the dataset as the save writes them out.
    bool writeRows(const WriteStyles &styles)
    {
        int row = m_startRow;
        if (m_writeHeader) {
            // A name is a cell of the sheet: held to the format's cell text as the cells are.
            for (int c = 0; c < m_dataset.columnCount(); ++c) {
                QString name = m_dataset.columnName(ColumnIndex(c));
                if (name.isEmpty())
                    name = QString::number(c + 1);
                const int notes =
                    m_xls ? fitXlsText(&name)
                          : (name.size() > xlMaxCellCharacters ? int(XlNoteLong) : 0) |
                                (xlsxEscapedCharacters(name) > 0 ? int(XlNoteEscaped) : 0);
                if (notes)
                    m_nameNotes.note(0, c, notes);
                m_sheet->writeStr(row, c, name, styles.header);
            }
            ++row;
        }
        // An .xlsx save reads compact columns from their arenas; an .xls sheet is filled
        // from the cells.
        DatasetRows source(m_dataset, *m_book, m_options.formats, m_options.dateFormats,
                           styles.cells, !m_xls);
        m_notes = source.notes();
        // Links first, in row order; the cells of a link column are written as text.
        if (!source.addHyperlinks(*m_sheet, row)) {
            *m_error = stoppedMessage(m_options.path);
            return false;
        }
        if (m_xls) {
            // Filling the sheet is the first half of the work, saving it the second; a stop
            // in either leaves the file as it was.
            if (!source.fill(*m_sheet, row, m_item)) {
                *m_error = stoppedMessage(m_options.path);
                return false;
            }
        } else {
            // An .xlsx save reads the rows from the dataset as it writes them out: the save
            // is the whole of the work.
            m_sheet->setRowSource(row, std::make_unique<DatasetRows>(std::move(source)));
        }
        return true;
    }

    bool save()
    {
        const QString &path = m_options.path;
        // Rows are all in; a stop that came since ends the write before the file is touched.
        if (pollStopSignal()) {
            *m_error = stoppedMessage(path);
            return false;
        }
        const double saveFrom = m_xls ? 0.5 : 0.0;
        Node *item = m_item;
        const ProgressCallback saveProgress = [item, saveFrom](double fraction) {
            if (item)
                item->reportProgress(qint64(fraction * 1000), 1000, 1, saveFrom, 1.0);
            return !pollStopSignal();
        };
        if (m_book->save(path, saveProgress))
            return true;
        if (m_book->saveStopped()) {
            *m_error = stoppedMessage(path);
            return false;
        }
        // An old part the save could not read (a sheet overwritten, whose part is read only
        // now) is the workbook's refusal, as the load gives it.
        if (xlReadRefusal(m_book->failure())) {
            *m_error = excelLoadFailureText(path, *m_book, true);
            return false;
        }
        // Each failure is told as what it is; only one that another program holding the file
        // may explain gets the road's hint.
        const XlFailure &failure = m_book->failure();
        if (xlMayBeOpenElsewhere(failure) && !m_options.openFileHint.isEmpty()) {
            *m_error = QStringLiteral("Unable to save to '%1'. %2\n%3")
                           .arg(path, m_options.openFileHint, m_book->errorMessage());
        } else {
            *m_error =
                QStringLiteral("Unable to save to '%1': %2").arg(path, xlFailureReason(failure));
        }
        return false;
    }

    const ExcelSheetWriteOptions &m_options;
    const Dataset &m_dataset;
    QString *m_error;
    Node *m_item;
    std::unique_ptr<XlBook> m_book;
    bool m_xls = false;
    bool m_writeHeader = true;
    XlSheet *m_sheet = nullptr;
    int m_startRow = 0;
    bool m_readsColumns = false; // the sheet appended to, as a read gives it
    std::shared_ptr<CellNotes> m_notes = std::make_shared<CellNotes>();
    CellNotes m_nameNotes; // of the header's names, by column
};

} // namespace

bool writeExcelSheet(const ExcelSheetWriteOptions &options, const Dataset &dataset, QString *error,
                     Node *item)
{
    return SheetWrite(options, dataset, error, item).run();
}
