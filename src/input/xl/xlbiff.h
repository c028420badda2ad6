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
// What was left out or cut short goes to the book's read warnings. False with the reason in
// *error (broken records, too many cells, or xlsEncryptedReason() for an encrypted workbook).
bool readXlsWorkbook(const QByteArray &workbookStream, XlBook &book, QString *error);

// Every sheet the workbook stream lists, with its kind and the used range its size record
// gives, without reading the cells. False with the reason as readXlsWorkbook() gives it.
bool readXlsSheetList(const QByteArray &workbookStream, QList<WorkbookSheet> *sheets,
                      QString *error);

// The workbook stream of the .xls file at path: the "Workbook" stream of Excel 97 and later,
// else the "Book" stream of Excel 5 and 95 (*biff5 set), or the file itself when it is such a
// stream without a compound file around it. *root gets the whole compound file (empty for a
// bare stream). False with the reason in *error (xlsEncryptedReason() for an encrypted
// package; a workbook of Excel 2.x to 4 is named by its version); a damaged compound file
// that could still be read puts what was left out in *warning, when given.
bool readXlsWorkbookStream(const QString &path, XlCompoundEntry *root, QByteArray *stream,
                           bool *biff5, QString *error, QString *warning = nullptr);

// The reason the .xls readings give for an encrypted package in the compound file.
inline QString xlsEncryptedReason()
{
    return QStringLiteral("the workbook is encrypted");
}

// The reason the .xls readings give for a workbook stream whose records are encrypted (a
// FILEPASS record in the globals), which spreadsheet programs open without a password when
// it is the format's default one.
inline QString xlsEncryptedRecordsReason()
{
    return QStringLiteral("the workbook's records are encrypted");
}

// The message for an .xls workbook the readings refuse for `reason`: an encrypted workbook
// and one of Excel 2.x to 4 are named as such, with what makes them readable; any other
// reason reads "'path': not a readable .xls workbook (reason)".
QString xlsFailureText(const QString &path, const QString &reason);

// "'path' is encrypted (password-protected); ...": the message for an encrypted workbook of
// either kind.
QString xlEncryptedWorkbookText(const QString &path);

// Whether the file at path is an encrypted package: a compound file holding the
// "EncryptionInfo" or "EncryptedPackage" stream, which is what a password makes of an .xlsx
// workbook. Only the compound file's directory is read.
bool isEncryptedPackage(const QString &path);

// Builds the workbook stream of the book. oldStream is the stream of the file the book was
// loaded from (empty for a new workbook): its globals and sheets are copied and only the
// changed sheets are written again. False with the reason in *error (a sheet too large for
// the format, a workbook that cannot be edited).
bool writeXlsWorkbookStream(XlBook &book, const QByteArray &oldStream, QByteArray *out,
                            QString *error);

// The largest sheet an .xls workbook holds.
constexpr int xlsMaxRows = 65536;
constexpr int xlsMaxColumns = 256;
