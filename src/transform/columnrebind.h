#pragma once

// Re-binding a column an option (a transform's, an output's or a chart's) has lost to the
// column of the name it was last seen by. Every road that re-binds by name passes here: the
// reconnection pass after a new connection or a result made anew above. (A Unique text saved
// with its columns' names lines its header up with the source's instead: lineUpHeaders.)

#include "data/columnref.h"

#include <QString>
#include <QStringList>

class Dataset;

// The first column of `data` named `name` (a new source's columns are matched by name, the
// first of a name taken): its reference, with "Reconnected to column 'NAME' for 'OPTION'"
// appended to `info`; when `data` has no column of that name, the null reference with
// "Cannot reconnect to column 'NAME' for 'OPTION'" appended to `warnings`.
ColumnRef rebindByName(const Dataset &data, const QString &name, const QString &option,
                       QStringList &warnings, QStringList &info);
