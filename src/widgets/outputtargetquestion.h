#pragma once

// The questions asked when a file is chosen as an output's target, by whatever road it was
// chosen (the add-output dialog, the File box typed or browsed or dropped on, a batch row):
// the one place that puts targetQuestion() to the user.

#include "graph/writetarget.h"

#include <QString>

class QWidget;

// Asks what choosing `text` (a path, with a sheet part for a workbook) as the target of a
// write of `kind` needs: "%1 already exists.\nDo you want to replace it?" (the file's name; a
// warning box with Ok and Cancel) when the write replaces an existing file, or the sheet to
// write when a sheet goes into an existing workbook and none is named (the workbook's sheets
// offered, "Quarrow" first; no replace question then). Returns the accepted text, with the
// chosen sheet part, or a null string when the user declined.
QString confirmWriteTarget(QWidget *parent, const QString &text, const WriteTargetKind &kind);
