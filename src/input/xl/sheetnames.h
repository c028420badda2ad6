#pragma once

// The sheets of a workbook without reading its cells: names, kinds and used ranges, for
// choosing sheets and for matching them against a sheet wildcard.

#include "data/progresscallback.h"
#include "input/xl/xlfailure.h"

#include <QList>
#include <QString>
#include <QStringList>

// One sheet of a workbook, in book order. Ranges are 0-based with exclusive ends, so the
// used range B2:D11 is rows 1..11 and columns 1..4 (10 rows, 3 columns); an empty sheet has
// lastRow and lastCol 0.
struct WorkbookSheet {
    QString name;
    // False for chart sheets (and .xls modules); macro and dialog sheets hold cells as
    // worksheets do.
    bool worksheet = true;
    int firstRow = 0;
    int lastRow = 0;
    int firstCol = 0;
    int lastCol = 0;

    // An ordinary worksheet with a name and a used range.
    bool hasData() const { return worksheet && !name.isEmpty() && lastRow > 0 && lastCol > 0; }
    // "%1 (%2 cols x %3 rows)" with the name and the used range's size.
    QString label() const;
};

// Every sheet of the .xlsx (FormatExcelXlsx) or .xls (FormatExcelXls) workbook at path.
// False with a reason in *error when the file is no readable workbook of that type (not a
// package, a damaged or encrypted file, a part that is not well-formed or holds a DTD), and
// the refusal's kind in *failure when given (None for a path that is no file). The progress
// function (when given) is asked every megabyte of an .xls workbook, which is read whole; its
// false answer ends the read (false, a Stopped failure).
bool readWorkbookSheets(int fileType, const QString &path, QList<WorkbookSheet> *sheets,
                        QString *error, XlFailure *failure = nullptr,
                        const ProgressCallback &progress = {});

// The names of the sheets with data, in book order; empty when the workbook cannot be read.
QStringList workbookSheetNames(int fileType, const QString &path);

// The names of the sheets with data that match the wildcard as a whole, ignoring case (every
// sheet for an empty wildcard or "*"), in book order; empty when the workbook cannot be read.
QStringList matchingSheetNames(int fileType, const QString &path, const QString &wildcard);

// Whether two texts name the same sheet: sheet names are told apart without regard to case, as
// spreadsheet programs take them ("DATA" is the sheet "Data"). Every read and write finds its
// sheet by this rule, and so does whatever counts the sheets written.
bool sameSheetName(const QString &a, const QString &b);

// Whether the name matches the sheet wildcard as matchingSheetNames() matches it.
bool sheetNameMatches(const QString &name, const QString &wildcard);

// The index of the sheet that a sheet text names: the first sheet for an empty text, else
// the first sheet of that name in any case, else the sheet whose 1-based position the text
// gives ("2" reads the second sheet unless a sheet is named "2"); -1 when none.
int sheetIndexForText(const QList<WorkbookSheet> &sheets, const QString &text);
