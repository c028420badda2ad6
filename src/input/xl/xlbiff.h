#pragma once

// BIFF records: the workbook stream inside an .xls compound file. XlBook reads its sheets with
// it (values, hidden rows and columns, hyperlinks, merged ranges) and writes BIFF8 workbooks
// with it: a new workbook from the book's sheets, or an existing one where the globals and
// every unchanged sheet keep their records as they were.

#include "input/xl/sheetnames.h"

#include <QByteArray>
#include <QList>
#include <QString>

class XlBook;
struct XlCompoundEntry;

// Reads the worksheets of a workbook stream (Excel 97 and later, or the 8-bit strings of
// Excel 5 and 95 in the stream's code page) into the empty book: every cell's value from its
// record, a formula's by its cached result (number, text, boolean or error), a number in a
// date format as its serial with that format (in the workbook's date system); hidden rows
// and columns, widths, hyperlinks and merges. Chart, macro and module sheets are left out.
// False with the reason in *error (broken records, an encrypted workbook, too many cells).
bool readXlsWorkbook(const QByteArray &workbookStream, XlBook &book, QString *error);

// Every sheet the workbook stream lists, with its kind and the used range its size record
// gives, without reading the cells. False with the reason as readXlsWorkbook() gives it.
bool readXlsSheetList(const QByteArray &workbookStream, QList<WorkbookSheet> *sheets,
                      QString *error);

// The workbook stream of the .xls file at path, its records checked (each record within the
// stream, the string table whole, one sane size a sheet): the "Workbook" stream of Excel 97
// and later, else the "Book" stream of Excel 5 and 95 (*biff5 set). *root gets the whole
// compound file. False with the reason in *error.
bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, QString *error);

// True when the records other readers trust hold what they declare: every shared-string
// table (SST record and its CONTINUE records) holds its strings within its records, and each
// sheet has at most one size (DIMENSIONS record, as long as its format needs) that runs
// forward and within the largest sheet. The stream must be a whole sequence of records.
bool hasSoundRecords(const QByteArray &workbookStream);

// Builds the workbook stream of the book. oldStream is the stream of the file the book was
// loaded from (empty for a new workbook): its globals and sheets are copied and only the
// changed sheets are written again. False with the reason in *error (a sheet too large for
// the format, a workbook that cannot be edited).
bool writeXlsWorkbookStream(XlBook &book, const QByteArray &oldStream, QByteArray *out,
                            QString *error);

// The largest sheet an .xls workbook holds.
constexpr int xlsMaxRows = 65536;
constexpr int xlsMaxColumns = 256;
