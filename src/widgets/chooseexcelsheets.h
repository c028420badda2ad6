#pragma once

// Asking which sheets of a workbook to read when a workbook becomes an input.

#include <QString>
#include <QStringList>

class QWidget;

// Lists the sheets with data of the workbook at path and lets the user choose: the only
// sheet without asking, else one sheet (oneSheet; the current sheet preselected when the
// workbook has it) or several. labelSuffix is appended to the dialog's label. Returns the
// chosen sheet names in the order chosen; empty when cancelled, when there is nothing to
// choose or the workbook cannot be read (each shown in a warning box). Never asks in a
// command-line run: there it takes the current sheet when the workbook has it, else
// nothing.
QStringList chooseExcelSheets(QWidget *parent, int fileType, const QString &path, bool oneSheet,
                              const QString &labelSuffix, const QString &currentSheet);
