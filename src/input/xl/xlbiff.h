#pragma once

// BIFF records: the workbook stream inside an .xls compound file. XlBook reads its sheets with
// it (values, hidden rows and columns, hyperlinks, merged ranges) and writes BIFF8 workbooks
// with it: a new workbook from the book's sheets, or an existing one where the globals and
// every unchanged sheet keep their records as they were.

#include "data/progresscallback.h"
#include "input/xl/sheetnames.h"
#include "input/xl/xlfailure.h"
#include "input/xl/xlstopcheck.h"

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
// What was left out or cut short goes to the book's read warnings. False with the failure in
// *failure (broken records, too many cells, encrypted records). The check hears the stop
// while the global records, the shared-string table and the sheets' records are read (a
// Stopped failure).
bool readXlsWorkbook(const QByteArray &workbookStream, XlBook &book, XlFailure *failure,
                     XlStopCheck &check);

// Every sheet the workbook stream lists, with its kind and the used range its size record
// gives, without reading the cells. False with the failure as readXlsWorkbook() gives it; the
// check (when given) hears a stop as the records are read (a Stopped failure).
bool readXlsSheetList(const QByteArray &workbookStream, QList<WorkbookSheet> *sheets,
                      XlFailure *failure, XlStopCheck *check = nullptr);

// The workbook stream of the .xls file at path: the "Workbook" stream of Excel 97 and later,
// else the "Book" stream of Excel 5 and 95 (*biff5 set), or the file itself when it is such a
// stream without a compound file around it. *root gets the whole compound file (empty for a
// bare stream). False with the failure in *failure (an encrypted package, a workbook of
// Excel 2.x to 4 by its version, a file too large or damaged); a damaged compound file that
// could still be read puts what was left out in *warning, when given. The check (when given)
// hears a stop while the file is read and its streams are gathered (a Stopped failure).
bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, XlFailure *failure, QString *warning = nullptr,
                           XlStopCheck *check = nullptr);

// Whether the file at path is an encrypted package: a compound file holding the
// "EncryptionInfo" or "EncryptedPackage" stream, which is what a password makes of an .xlsx
// workbook. Only the compound file's directory is read.
bool isEncryptedPackage(const QString &path);
// Why the file is no workbook of the kind it is read as (xls: an .xls workbook, else an .xlsx
// one), told by its first bytes before any reading: an encrypted package, or a workbook of
// another format (XlFailureKind::OtherFormat). No failure when it may be one of the kind.
XlFailure workbookFormatRefusal(const QString &path, bool xls);

// Builds the workbook stream of the book. oldStream is the stream of the file the book was
// loaded from (empty for a new workbook): its globals and sheets are copied and only the
// changed sheets are written again. False with the reason in *error (a sheet too large for
// the format, a workbook that cannot be edited), or when the check (when given) heard a stop
// as the records were made and the stream laid out.
bool writeXlsWorkbookStream(XlBook &book, const QByteArray &oldStream, QByteArray *out,
                            QString *error, XlStopCheck *check = nullptr);

// The largest sheet an .xls workbook holds.
constexpr int xlsMaxRows = 65536;
constexpr int xlsMaxColumns = 256;
