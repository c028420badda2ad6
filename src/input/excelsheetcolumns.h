#pragma once

// The cells of a workbook sheet read straight into compact columns while the sheet's part is
// scanned, and the texts a read gives the cells of each kind.

#include "data/compactcolumn.h"
#include "input/xl/xlsheet.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class XlBook;

// Numbers as the default locale writes them, in fixed notation with the fewest digits that
// give the value back, and no group separators.
class ExcelNumberTexts
{
public:
    ExcelNumberTexts();
    QString text(double value) const;
    // Whether the locale writes numbers with '.' and '-', as plainText() does.
    bool plain() const { return m_plain; }
    // The value in fixed notation with '.' and '-' into buffer (room for 400 bytes): the
    // shortest digits that read back to the value, padded with zeros (1E+23 is 1 and 23
    // zeros, 5E-324 is 0.000...0005). Returns the end.
    static char *plainText(double value, char *buffer);

private:
    QChar m_point;
    QChar m_minus;
    bool m_plain = true;
};

// The time part a date number asks to be written with, as excelValueText's precision: 1
// none, 2 minutes, 3 seconds, 4 milliseconds (0 when every part is 0); -1 for a number that is
// no date.
int excelDatePrecision(const XlBook &book, const XlCell &cell);
// The date and time of a date cell (a number in a date format, or a strict date, which may
// lie before the book's first day); false for a value that is no date.
bool excelCellDate(const XlBook &book, const XlCell &cell, int *y, int *mo, int *d, int *h, int *mi,
                   int *s, int *ms);

// The text a read gives a cell: numbers as ExcelNumberTexts writes them; dates (numbers of a
// date format, and date cells) as yyyy-MM-dd with the time part the precision asks for (1
// none, 2 minutes, 3 seconds, anything else milliseconds); "true"/"false"; a string cell's
// string; else empty. outOfRange (may be null) is set for a date whose number is no date
// (negative, or past the year 9999): the number's text is given instead.
QString excelValueText(const XlBook &book, const XlCell &cell, int precision,
                       const ExcelNumberTexts &numbers, bool *outOfRange = nullptr);

// Takes a sheet's cells as its part is scanned (XlBook::readSheetCells) and stores the texts
// a read gives them, trimmed and simplified as asked, in one compact column per sheet column:
// equal texts of a column are stored once, a shared string is made into its text once, and
// ASCII texts written in cells are taken from their bytes. Rows above the first one read are passed
// over; hidden rows and empty rows are dropped and counted when asked, and so are the rows
// without cells between the rows that have some (the sheet's used range ends at its last
// row with a cell). Dates are written with the finest time part found among the first 1,000
// rows read of their column: those rows are held until that is known.
class ExcelSheetColumns : public XlCellSink
{
public:
    struct Options {
        int firstRead = 0; // the first sheet row read
        bool trim = false;
        bool simplify = false;
        bool ignoreEmptyRows = false;
        bool ignoreHiddenRows = false;
        bool ignoreHiddenColumns = false;
    };
    // The sheet's hidden columns are taken when the first row begins. keepReading hears the
    // fraction of the part read every few thousand rows; its false stops the read.
    ExcelSheetColumns(const XlBook &book, const Options &options,
                      std::function<bool(double fraction)> keepReading = {});
    ~ExcelSheetColumns() override;
    ExcelSheetColumns(const ExcelSheetColumns &) = delete;
    ExcelSheetColumns &operator=(const ExcelSheetColumns &) = delete;

    void beginSheet(const XlSheet &sheet) override { m_sheet = &sheet; }
    void beginRow(int index, bool hidden) override;
    void addCell(const XlCell &cell, std::string_view text) override;
    void endRow() override;
    bool keepReading(qint64 bytesRead, qint64 partBytes) override;

    // --- after the read ---

    // Stores the rows still held and waits for the store; false when memory ran out. Call
    // once, after the last row.
    bool finish();
    // Whether the sheet's hidden columns are those the rows were read with (a part that
    // declares its columns after its cells is not read so).
    bool sameHiddenColumns() const;
    // The used range as a sheet holding the cells gives it: the row after the last one with a
    // cell, the first column with a cell and the one after the last.
    int lastRow() const { return m_lastRow; }
    int firstCol() const { return m_firstCol < 0 ? 0 : m_firstCol; }
    int lastCol() const { return m_lastCol; }
    // The columns from firstCol() to lastCol() (the hidden ones left out when they are
    // ignored), each of rowCount() rows. Call once, after finish().
    CompactColumns takeColumns();
    int rowCount() const { return m_storedRows; }
    // Rows dropped as hidden, and as empty, when asked to.
    int hiddenRows() const { return m_hiddenRows; }
    int emptyRows() const { return m_emptyRows; }
    // Dates whose numbers are no dates, and the first five of them (sheet row and column,
    // 0-based).
    qint64 datesOutOfRange() const { return m_datesOutOfRange; }
    const std::vector<std::pair<int, int>> &firstDatesOutOfRange() const { return m_datePlaces; }

private:
    // A cell's text while its row is read: characters held elsewhere (stable), or at an
    // offset of the row's bytes.
    struct RowCell {
        int column;
        const void *stable;
        quint32 offset;
        int size;
        bool wide;
    };
    struct HeldCell {
        XlCell cell;
        size_t textOffset;
        size_t textSize;
    };
    struct HeldRow {
        int index;
        bool hidden;
        size_t firstCell;
        size_t endCell;
    };
    class Arena;
    enum RowMode { RowAbove, RowHeld, RowTaken };

    void settlePrecisions();
    void startRow();
    void takeCell(const XlCell &cell, std::string_view text);
    void endTakenRow(int index, bool hidden, bool hasCells);
    void storeRow();
    void storeEmptyRows(int count);
    bool storesColumn(int column) const;
    bool isDateFormat(int format);
    void numberText(const XlCell &cell, int column, RowCell *out);
    void stringText(std::string_view utf8, RowCell *out);
    // Text of ASCII characters; controls tells whether any is a tab, line break or the like.
    void asciiText(const char *begin, const char *end, bool controls, RowCell *out);
    void qstringText(QString text, RowCell *out);
    void putRowBytes(const void *data, size_t size, bool wide, RowCell *out);
    RowCell sharedText(int index);

    const XlBook &m_book;
    const XlSheet *m_sheet = nullptr;
    Options m_options;
    std::function<bool(double)> m_keepReading;
    ExcelNumberTexts m_numbers;

    // The used range.
    int m_lastRow = 0;
    int m_firstCol = -1;
    int m_lastCol = 0;

    // The row being read.
    int m_row = 0;
    bool m_rowHidden = false;
    bool m_rowHasCells = false;
    RowMode m_rowMode = RowAbove;
    std::vector<RowCell> m_rowCells;
    std::vector<char> m_rowBytes;
    bool m_rowHasText = false;

    // Hidden columns as the rows were read (taken at the first row).
    bool m_hiddenTaken = false;
    std::vector<bool> m_hiddenColumns;

    // The first rows, held until the time parts of the dates are known.
    bool m_precisionsKnown = false;
    std::vector<HeldRow> m_heldRows;
    std::vector<HeldCell> m_heldCells;
    std::string m_heldBytes;
    std::vector<int> m_precisions; // by sheet column
    std::vector<signed char> m_dateFormats;

    // Rows without cells since the last row stored or dropped, hidden ones counted when
    // hidden rows are ignored; the sheet row after that last row.
    int m_gapHidden = 0;
    int m_nextIndex = 0;
    int m_hiddenRows = 0;
    int m_emptyRows = 0;
    qint64 m_datesOutOfRange = 0;
    std::vector<std::pair<int, int>> m_datePlaces;

    // The rows stored, a batch at a time: the cells of a batch's rows in row order, stored
    // into their columns by the store (on a thread of its own where one can be had) while
    // the next batch is filled.
    struct Batch;
    class Store;
    void flush();
    std::unique_ptr<Batch> m_batch;
    std::unique_ptr<Store> m_store;
    int m_storedRows = 0;      // the rows of the batches given to the store, and of the batch
    int m_columnsSeen = 0;     // 1 + the last sheet column of a cell stored
    double m_fractionRead = 0; // of the part, as last told

    // Shared strings made into texts: by the string's index, 1 + the entry in m_shared (0:
    // not made yet).
    std::vector<quint32> m_sharedIndex;
    std::vector<RowCell> m_shared;
    std::vector<char> m_sharedBytes;
    std::unique_ptr<Arena> m_arena;
};
