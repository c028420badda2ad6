#pragma once

#include "data/dataset.h"
#include "data/indexes.h"

#include <QList>
#include <QObject>
#include <QStringList>

// Progress and stop control of one dedupe run. The caller creates one object per run,
// connects its signals and passes it to dedupeDataset(). The stop request belongs to this
// object alone, so stopping one run (the duplicates explorer's) never cuts short another
// (a Dedupe item's) that happens to be going on.
class DedupeProgress : public QObject
{
    Q_OBJECT

public:
    explicit DedupeProgress(QObject *parent = nullptr);

    // True once stop() was called; the engine reads it before every row.
    bool isStopRequested() const { return m_stopRequested; }

public slots:
    // Asks the run using this object to end before its next row. The run then fails
    // (dedupeDataset() reports it as stopped and returns no rows).
    void stop();

signals:
    // Fraction 0..1 of the input rows handled.
    void processed(double progress);
    // The same fraction with the groups (rows that are not duplicates) and duplicate rows
    // found so far; emitted only in the "Add duplicate information" mode.
    void processed(double progress, int nonDupesFound, int dupesFound);

private:
    bool m_stopRequested = false;
};

// Finds the rows of `input` whose key (the cells of keyColumns, 1-based, normalised by
// the three flags) repeats an earlier row's key, exactly when closeness is 100, else when
// the keys are at least `closeness` percent similar. `mode` is a DedupeAction:
//   0 the input without its duplicate rows, 1 only the duplicate rows, 2 every row with
//   the columns "Group", "Row", "Closeness", "Duplicate" and "Duplicates", grouped.
// With drilldown (mode 0, exact matching) each kept row links to its own input row and to
// the rows of its duplicates. On return nonDupesFound and dupesFound hold the number of
// groups and of duplicate rows (an unknown mode returns the bare columns and leaves them
// untouched). `progress` may be null. When its stop is requested the run fails: the result
// has the columns but no rows, both counts are 0 and *stopped (when given) is set true.
Dataset dedupeDataset(const Dataset &input, DedupeProgress *progress,
                      const QList<ColumnNumber> &keyColumns, bool caseSensitive, bool ignoreSpaces,
                      bool ignorePunctuation, int closeness, int mode, bool drilldown,
                      int &nonDupesFound, int &dupesFound, bool *stopped = nullptr);

// The key of one row: one normalised text per key column, in the dataset's column order
// (each column once; numbers naming no column are ignored). Texts are lower-cased unless
// caseSensitive, and lose their white space and punctuation when asked.
QStringList dedupeKey(const Dataset &data, RowIndex row, const QList<ColumnNumber> &keyColumns,
                      bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation);

// Appends the five empty information columns "Group", "Row", "Closeness", "Duplicate" and
// "Duplicates"; a dataset without header gets one (its columns named by number).
void addDuplicateInfoColumns(Dataset &data);
