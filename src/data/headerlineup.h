#pragma once

// Lining up two headers of one table: which column of the earlier header each column of the
// later one is, by the rule atop graph/columnidentity.h. Every road that follows columns by
// their header names passes here: an input reading its file again (a document opened on an
// export whose header changed is one: its input was bound to the header it was saved with),
// and a Unique text saved with its columns' names read against the header its input has now.

#include <QList>
#include <QStringList>

class Dataset;

// The header name of each column of `data`, empty where it has none (a header may also name
// fewer columns than the data has, as a fixed width read whose header line was ignored, and a
// dataset without a header names none). The lining-up goes by these, never by the number a
// column without a name is shown by: a column added or taken out before it would hand its
// number, and its options, to another column.
QStringList headerNamesOfColumns(const Dataset &data);

// For each column of `now` (header names, empty where a column has none), the index of the
// column of `before` it is, or -1: a new column, or one the rule cannot tell. No column of
// `before` is given to two columns of `now`. The work grows with the columns that names of
// their own do not pair (and the changes between them), not with the width.
QList<int> lineUpHeaders(const QStringList &before, const QStringList &now);
