#pragma once

// Shared steps of the readers that build their own header and rows (JSON, XML, vCard): the
// whole text gathered from its blocks, progress that can stop a tree walk, and the dataset
// filled from the header and the rows.

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;
class TextBlocks;
struct InputReadContext;

namespace StructuredRows
{

// Thrown by a progress hook when the read is to stop (Stop, or the memory limit).
struct Stopped {
};

// The whole text; empty after a refused NUL character or a read error (the caller names
// those) and when progress asked to stop.
QString gatherText(TextBlocks &text, const InputReadContext &context, bool *stopped);

// Reports progress at fraction (0..1) of the read; throws Stopped when asked to stop.
void progressOrStop(const InputReadContext &context, double fraction);

// The dataset gets the header's columns and names, then every row cut or padded to the
// column count; rows whose cells are all empty are skipped when ignoreEmptyRows is set.
void fill(Dataset &dataset, const QStringList &header, QList<QStringList> &rows,
          bool ignoreEmptyRows);

// The warning of a read that was stopped before its end.
QString stoppedMessage(const QString &name);
// The warning of a read that ran out of memory.
QString tooBigMessage(const QString &name);
// The warning of a read whose rows have more columns than a dataset holds.
QString tooManyColumnsMessage(const QString &name);
// Inside a catch block: the warning of a read ended by what it threw (a Stop, a lack of
// memory, too many columns); anything else is thrown on.
QString failureMessage(const QString &name);

} // namespace StructuredRows
