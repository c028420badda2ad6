#pragma once

// BIFF8 records: the workbook stream inside an .xls compound file. XlBook reads with it what
// the value reader leaves out (hidden rows and columns, hyperlinks, merged ranges) and writes
// .xls workbooks with it: a new workbook from the book's sheets, or an existing one where
// the globals and every unchanged sheet keep their records as they were.

#include <QByteArray>
#include <QString>

class XlBook;

// Sets hidden rows and columns, widths, hyperlinks and merges of the book's sheets (matched by
// name) from the workbook stream, and gives cells that the values library read as dates (in
// the format dateFormat) their numbers back when these are no dates. False when the stream
// cannot be walked.
bool readXlsSheetExtras(const QByteArray &workbookStream, XlBook &book, int dateFormat,
                        QString *error);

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
