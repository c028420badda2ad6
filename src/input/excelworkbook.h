#pragma once

// Workbook services of the inputs and outputs: reading one sheet into a dataset, the text of
// one cell, writing a dataset into a sheet of a new or existing workbook, copying a template
// sheet's styling, and the version text of the workbook layer. Each call makes its own
// XlBook and releases it before returning; failures are false with a message.

#include "data/enumerationsio.h"
#include "data/progresscallback.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class Dataset;
class Node;
class XlBook;
class XlSheet;

// A book of the kind of the file type (2 is .xls, anything else .xlsx); null for a path
// that is empty after trimming.
std::unique_ptr<XlBook> createExcelBook(int fileType, const QString &path);

// What readExcelSheet reads, and how.
struct ExcelReadOptions {
    int fileType = 0;
    QString path;
    QString sheet; // by name in any case, else by its 1-based position; empty: the first
    bool trim = false;
    bool simplify = false;
    bool ignoreEmptyRows = false;
    int ignoredRows = 0;
    bool ignoreHiddenColumns = false;
    bool ignoreHiddenRows = false;
    // Hears the fraction of the read done; when it answers false the read ends with
    // "Reading '...' was stopped." and an empty dataset (an empty progress never stops it).
    ProgressCallback progress;
};

// What a read tells besides its rows: the rows and columns left out, the reason it failed,
// and warnings about the cells read (date cells holding no dates, numbers that are not
// finite, ...).
struct ExcelReadResult {
    int emptyRows = 0;
    int hiddenColumns = 0;
    int hiddenRows = 0;
    QString error;
    QStringList warnings;
};

// Reads one sheet into the dataset. A missing file gives false without an error text.
bool readExcelSheet(const ExcelReadOptions &options, Dataset &dataset, ExcelReadResult *result);

// Whether .xlsx sheets are read straight into compact columns (the default) or, as .xls
// sheets are, through the cells a sheet holds; for tests that compare both.
void setExcelReadsIntoColumns(bool on);

// Column index -> finest time part among the first 1000 rows' date cells (0 none, 1 date,
// 2 minutes, 3 seconds, 4 milliseconds).
QMap<int, int> excelTimePrecisions(const XlBook &book, const XlSheet &sheet, int firstRow);

// What writeExcelSheet writes, and where.
struct ExcelSheetWriteOptions {
    int fileType = 0; // 2 is .xls, anything else .xlsx
    QString path;
    QString sheet;
    // An existing workbook is loaded and keeps its other sheets (a workbook that cannot be
    // loaded is an error and stays untouched); else a new workbook replaces the file.
    bool useExisting = false;
    // The rows go below the rows the sheet uses (cells, merged ranges, hyperlinks); else the
    // sheet is emptied first.
    bool append = false;
    // The column names as a first row, in bold.
    bool writeHeader = true;
    // With append: the header only into a sheet that reads with no columns (cells that only
    // carry a style do not count), as the write finds the sheet in the one load it makes.
    bool headerOnlyIfEmpty = false;
    // What the user can do when the save may have failed because the file is open in another
    // program, worded for the road the write came from; empty: nothing is said.
    QString openFileHint;
    QMap<int, ExcelFormat> formats; // by column index; Text for a column without one
    QMap<int, QString> dateFormats; // by column index: how its date texts read
};

// Writes the dataset into a sheet as the options say. The item (when given) hears the
// progress and gets the warnings about cells written otherwise than they stand; a stop leaves
// the file as it was. False with the message in *error.
bool writeExcelSheet(const ExcelSheetWriteOptions &options, const Dataset &dataset, QString *error,
                     Node *item = nullptr);

// Whether readExcelSheet reads the sheet (from its first row) with columns: a cell of it holds
// a value (xlCellHoldsValue: cells that only carry a style hold none), or a hyperlink puts its
// target into cells. valuesStreamed tells whether a cell streamed from the sheet's part in
// place of being held (XlBook::readSheetCells) holds a value.
bool excelSheetReadsColumns(const XlSheet &sheet, bool valuesStreamed);

// The message of a workbook that could not be loaded: "Unable to load Excel workbook '...'
// information." and the book's refusal on the next line, worded for a write into the workbook
// when writing is set (a workbook of the other Excel format names the file type to write it
// as).
QString excelLoadFailureText(const QString &path, const XlBook &book, bool writing = false);

// Copies column widths, row heights, hidden flags, merges and cell formats of the template
// sheet onto the sheet of the workbook, and saves that workbook.
bool copyExcelStyleTemplate(int templateType, const QString &templatePath,
                            const QString &templateSheet, int fileType, const QString &path,
                            const QString &sheet, QString *error);
// The same, under the name the outputs use.
bool copyExcelStyle(int templateType, const QString &templatePath, const QString &templateSheet,
                    int fileType, const QString &path, const QString &sheet, QString *error);

// The versions of the libraries under the workbook layer, for the About text.
QString libxlVersionText();
