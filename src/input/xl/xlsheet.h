#pragma once

// One worksheet of an XlBook: its cells (sparse, by row), hidden rows and columns, widths and
// heights, merged ranges and hyperlinks. Rows and columns are 0-based.

#include "data/compactcolumn.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <vector>

class XlBook;
class XlSheet;

enum XlCellType : unsigned char {
    XlCellEmpty = 0,
    XlCellNumber = 1,
    XlCellString = 2,
    XlCellBoolean = 3,
    XlCellBlank = 4,
    XlCellError = 5,
    XlCellStrictDate = 6,
};

// 16 bytes a cell: sheets of millions of cells are held whole.
struct XlCell {
    quint16 column = 0;
    XlCellType type = XlCellEmpty;
    bool formula = false; // the string is a formula text (written cells only)
    qint32 format = -1;   // index into the book's formats, -1 for none
    union {
        double number = 0; // number, boolean (0/1) or serial date
        qint64 string;     // string cells: index into the book's strings
    };
};

// Whether a cell holds a value: a cell that only carries a style (blank) holds none, so that a
// read gives it no row or column of its own.
inline bool xlCellHoldsValue(const XlCell &cell)
{
    return cell.type != XlCellEmpty && cell.type != XlCellBlank;
}

struct XlRow {
    int index = 0;
    bool hidden = false;
    double height = -1; // points, -1 for the default
    int format = -1;
    std::vector<XlCell> cells; // in column order
};

struct XlColumnInfo {
    double width = -1; // characters, -1 for the default
    bool hidden = false;
    int format = -1;
};

// The kinds of sheet a workbook holds: the first three hold cells (a macro or dialog sheet's
// cells are read as a worksheet's), a chart sheet holds none.
enum class XlSheetKind { Worksheet, MacroSheet, DialogSheet, ChartSheet };

// "worksheet", "macro sheet", ... as messages name the kind.
QString xlSheetKindName(XlSheetKind kind);

struct XlRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstCol = 0;
    int lastCol = 0;
};

struct XlHyperlink {
    QString target;
    XlRange range;
};

// The most characters a spreadsheet program shows in a cell.
constexpr int xlMaxCellCharacters = 32767;

// What a writer tells a row source about one of its cells.
enum XlCellNote {
    XlNoteEscaped = 1,    // characters the file cannot hold as they are, written as escapes
    XlNoteReplaced = 2,   // characters the file cannot hold, replaced (a lone surrogate)
    XlNoteLong = 4,       // more characters than a spreadsheet cell shows (32,767)
    XlNoteDateAsText = 8, // a date before the workbook's first day, written as its text
};

// The characters of the text that an .xlsx part holds only as "_xHHHH_" escapes (control
// characters, U+FFFE, U+FFFF, lone surrogates): what the writer counts as XlNoteEscaped.
int xlsxEscapedCharacters(const QString &text);

// Rows that a sheet does not hold as cells but takes from elsewhere when it is saved (the
// .xlsx writer streams them into the package): rowCount() rows from the sheet row given to
// XlSheet::setRowSource on, their cells at columns 0 to columnCount() - 1. The source must
// stay alive and unchanged until the save is done.
class XlRowSource
{
public:
    virtual ~XlRowSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The text of a cell; an empty text is no cell. Cells of one column whose texts share
    // their characters (the same data pointer and length, as pooled texts do) are equal
    // cells: a writer may encode such a cell once and repeat it.
    virtual const QString &text(int row, int column) const = 0;
    // The text of a cell as a view of its characters, valid until the save is done: what a
    // writer reads. By default text()'s characters; a source that holds its texts otherwise
    // than as QString objects gives them as they are held (equal cells of a column again
    // sharing their characters).
    virtual CompactText textView(int row, int column) const
    {
        const QString &t = text(row, column);
        return CompactText{t.constData(), int(t.size()), true};
    }
    // A hint for a writer's pass over the rows, without effect on results: the row's texts
    // will be read soon.
    virtual void prefetchRow(int row) const { Q_UNUSED(row); }
    // The cell of a non-empty text: its type, format and number; strings and formulas are
    // the text itself. *numberIsText (when given) is set when the cell is a number whose
    // shortest text is the cell's text, so that a writer can copy the text. *notes (when
    // given) gets the XlCellNote bits the source has to tell about the cell.
    virtual XlCell cell(int row, int column, bool *numberIsText = nullptr,
                        int *notes = nullptr) const = 0;
    // Told for each written cell whose text the writer could not write as it is, or whose
    // cell() gave notes: the XlCellNote bits. May be called from several threads at once.
    virtual void noteCell(int row, int column, int notes) const
    {
        Q_UNUSED(row);
        Q_UNUSED(column);
        Q_UNUSED(notes);
    }
    // Whether deciding a cell of the column costs more than encoding its text (a number or
    // date is read from it): a writer then keeps more of the column's encoded cells.
    virtual bool costlyColumn(int column) const
    {
        Q_UNUSED(column);
        return false;
    }
    // Whether text(), cell() and prefetchRow() may be called from several threads at once
    // (they only read): a writer may then make rows on helper threads.
    virtual bool concurrentReads() const { return false; }
};

// Takes the cells of a sheet as its part is scanned, in place of the sheet holding them
// (XlBook::readSheetCells): rows come in rising index order, the cells of a row in rising
// column order, each row between beginRow() and endRow().
class XlCellSink
{
public:
    virtual ~XlCellSink() = default;
    // Before the first row: the sheet whose part is read. Its columns, hyperlinks and merges
    // are filled in as they come in the part (columns mostly before the rows).
    virtual void beginSheet(const XlSheet &sheet) { Q_UNUSED(sheet); }
    // A row begins: its 0-based index and whether it is hidden.
    virtual void beginRow(int index, bool hidden) = 0;
    // A cell of the current row, as a sheet would hold it. A string written in the cell
    // itself (inline, or a formula's text result) has cell.string -1 and its UTF-8 bytes
    // (checked, with "_xHHHH_" escapes still in them) in text, valid during the call; a shared
    // string has its index among the book's strings.
    virtual void addCell(const XlCell &cell, std::string_view text) = 0;
    virtual void endRow() = 0;
    // Told every few thousand rows how many bytes of the part were read so far; false stops
    // the read.
    virtual bool keepReading(qint64 bytesRead, qint64 partBytes)
    {
        Q_UNUSED(bytesRead);
        Q_UNUSED(partBytes);
        return true;
    }
};

class XlSheet
{
public:
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;

    XlSheet(XlBook *book, const QString &name);

    QString name() const { return m_name; }
    XlBook *book() const { return m_book; }

    // The used range: first row or column with a cell, and the index after the last one.
    int firstRow() const;
    int lastRow() const;
    int firstCol() const;
    int lastCol() const;

    XlCellType cellType(int row, int col) const;
    bool isDate(int row, int col) const;
    double readNum(int row, int col) const;
    QString readStr(int row, int col) const;
    bool readBool(int row, int col) const;
    // The format index of the cell, -1 for none.
    int cellFormat(int row, int col) const;
    void setCellFormat(int row, int col, int format);

    bool rowHidden(int row) const;
    bool colHidden(int col) const;
    double colWidth(int col) const;
    double rowHeight(int row) const;
    void setCol(int first, int last, double width, int format, bool hidden);
    void setRow(int row, double height, int format, bool hidden);

    int hyperlinkSize() const { return m_hyperlinks.size(); }
    XlHyperlink hyperlink(int index) const { return m_hyperlinks.value(index); }
    void delHyperlink(int index);
    void addHyperlink(const QString &target, int firstRow, int lastRow, int firstCol, int lastCol);

    int mergeSize() const { return m_merges.size(); }
    XlRange merge(int index) const { return m_merges.value(index); }
    void setMerge(int firstRow, int lastRow, int firstCol, int lastCol);

    // Removes every cell of the range (inclusive).
    void clear(int firstRow, int lastRow, int firstCol, int lastCol);
    // Removes every merged range (read or not: a saved part loses its merges too).
    void clearMerges();
    // A sheet of a loaded package emptied without reading its part: no cells and no links;
    // its rows' attributes stay in the part (rowAttributesInPart), where the save that
    // rewrites it takes them from.
    void clearUnread();

    void writeStr(int row, int col, const QString &text, int format = -1);
    void writeNum(int row, int col, double value, int format = -1);
    void writeBool(int row, int col, bool value, int format = -1);
    void writeFormula(int row, int col, const QString &formula, int format = -1);

    // Rows from firstRow on that the save takes from the source instead of cells; every row
    // the sheet holds must be above them. The used range counts them; the cell reading
    // functions above do not see them.
    void setRowSource(int firstRow, std::unique_ptr<XlRowSource> source);
    const XlRowSource *rowSource() const { return m_rowSource.get(); }
    int rowSourceFirstRow() const { return m_rowSourceFirst; }

    // --- For the package readers and writers ------------------------------------------
    std::vector<XlRow> &rows() { return m_rows; }
    const std::vector<XlRow> &rows() const { return m_rows; }
    QVector<XlColumnInfo> &columns() { return m_columns; }
    const QVector<XlColumnInfo> &columns() const { return m_columns; }
    QVector<XlHyperlink> &hyperlinks() { return m_hyperlinks; }
    QVector<XlRange> &merges() { return m_merges; }
    // A row added by a reader. Rows read in order are appended; a row that comes before
    // rows already held is held apart until finishRows() puts it in place, so that a sheet
    // whose rows come in reverse order loads in linear time.
    XlRow &appendRow(int index);
    // After a reader's last appendRow(): rows in index order, a row given more than once
    // merged into one (its later attributes and cells hold).
    void finishRows();
    // Whether the cells, hyperlinks or merges changed since loading (the writer keeps an
    // unchanged sheet's part as it was).
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    // Whether the sheet was only written below its old rows (the xlsx writer then keeps the
    // old rows as they were and adds the new ones).
    int appendedFrom() const { return m_appendedFrom; }
    void setAppendedFrom(int row) { m_appendedFrom = row; }
    // Cells the sheet's part holds that were not read into the sheet (an append that
    // streamed the old rows to find where they end): the used range counts their range (rows
    // and columns, last ones exclusive), and a save that has to write every row reads them.
    void setUnreadCells(const XlRange &range);
    bool hasUnreadCells() const { return m_unreadCells; }
    // The unread cells are held now (read into the rows): the range no longer counts apart.
    void unreadCellsRead() { m_unreadCells = false; }
    bool wasCleared() const { return m_cleared; }
    bool columnsChanged() const { return m_columnsChanged; }
    bool hyperlinksChanged() const { return m_hyperlinksChanged; }
    bool mergesChanged() const { return m_mergesChanged; }
    // After loading: nothing changed yet.
    void markLoaded();

    // The package part of a loaded sheet, its relationship id and whether its cells are in.
    QString partName;
    QString relationshipId;
    bool loaded = true;
    bool rowAttributesInPart = false;
    // A sheet of a loaded package whose relationship or part is missing: it reads as empty
    // and is not written into.
    bool partMissing = false;
    int sheetId = 0;

private:
    const XlCell *findCell(int row, int col) const;
    XlCell &cellForWrite(int row, int col);
    const XlRow *findRow(int row) const;
    XlRow &rowForWrite(int row);

    XlBook *m_book;
    QString m_name;
    std::vector<XlRow> m_rows;
    QVector<XlColumnInfo> m_columns;
    QVector<XlHyperlink> m_hyperlinks;
    QVector<XlRange> m_merges;
    bool m_modified = false;
    bool m_cleared = false;
    bool m_columnsChanged = false;
    bool m_hyperlinksChanged = false;
    bool m_mergesChanged = false;
    int m_appendedFrom = -1;
    bool m_rowsUnsorted = false;
    std::unique_ptr<XlRowSource> m_rowSource;
    int m_rowSourceFirst = 0;
    // The used range of the source's rows (sheet rows and columns, last ones exclusive).
    XlRange m_sourceRange;
    bool m_sourceUsed = false;
    XlRange m_unreadRange; // as m_sourceRange
    bool m_unreadCells = false;
};
