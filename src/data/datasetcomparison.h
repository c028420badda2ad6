#pragma once

// Widget-free comparisons behind the comparison and exploration dialogs: two datasets lined
// up row by row or by key, the column headers of several datasets, the key values of two
// datasets and the summaries of a duplicate search.

#include "data/dataset.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// --- Two datasets side by side -------------------------------------------------------------

struct DatasetComparisonOptions {
    bool byKey = false; // false: row i faces row i; true: rows line up by key
    int show = 0;       // 0 all rows, 1 only matches, 2 only differences
    int leftKey = 0;    // 0 none; k >= 1 is column k - 1
    int rightKey = 0;
    bool sortByKey = false;    // key mode: keys in value order instead of first occurrence
    bool caseSensitive = true; // key mode: how keys match (cells always compare exactly)
    QStringList dateFormats;   // candidates for reading the keys as dates when sorting
};

// One side of a comparison: its dataset, the rows it shows lined up with the other side's, and
// its marks. Aligned rows are lists of row indexes: no cell is copied.
struct ComparedSide {
    // The side's dataset as compared (a copy sharing the input's cells); empty when key mode
    // has no key to line up by.
    Dataset dataset;
    // The dataset row shown at each aligned row; -1 for a filler row (all texts empty).
    QVector<int> rows;
    // The aligned rows that are filler rows.
    QSet<int> fillerRows;
    // (row, column) of every differing cell; column -1 marks the whole row.
    QVector<QPair<int, int>> changedCells;
    // Columns whose header differs from the other side's.
    QSet<int> changedColumns;
};

// The cell of an aligned row: the dataset's cell, the empty text in a filler row.
const QString &alignedCell(const ComparedSide &side, int row, int column);

struct DatasetComparison {
    ComparedSide left;
    ComparedSide right;
    // Aligned rows with a difference (a filler row on either side or a differing cell),
    // ascending.
    QVector<int> differingRows;
    // Rows the show filter hides, ascending.
    QVector<int> hiddenRows;
    int rowDifferences = 0;
    int headerDifferences = 0;
};

// Lines the two datasets up and marks what differs. The inputs are not changed; the sides
// share their cells. A key choice of 0 or beyond a side's columns in key mode gives two empty
// sides and no differences.
DatasetComparison compareDatasets(const Dataset &left, const Dataset &right,
                                  const DatasetComparisonOptions &options);

// The rows that the show filter `show` (0 all, 1 only matches, 2 only differences) hides in
// the comparison, ascending; derived from its differing rows without comparing again.
QVector<int> hiddenRowsFor(const DatasetComparison &comparison, int show);

// Takes the rows the show filter hides out of both sides (their marks and filler rows
// follow the rows that stay) and returns the 1-based aligned row numbers of the rows kept,
// for the views' row headers; empty, and nothing changed, when no row is hidden. One pass
// over the row lists and marks: the datasets stay as they are.
QStringList dropHiddenRows(DatasetComparison &comparison);

// --- Headers of several datasets -------------------------------------------------------------

struct HeaderComparison {
    // One row per name (by name) or position (by index), then the "Column Count" row; each
    // row holds the first column's text and one text per dataset.
    QVector<QStringList> rows;
    // Rows in which the datasets disagree (the last row included).
    QSet<int> differentRows;
    // Differing rows without the "Column Count" row.
    int differences = 0;
};

// Compares the column names (Dataset::columnName for each column, in order) of the datasets,
// by name (the positions each dataset has the name at) or by index (the name each dataset has
// at the position).
HeaderComparison compareHeaders(const QList<QStringList> &columnNames, bool byIndex);

// --- Key values of two datasets ------------------------------------------------------------------

struct KeyCount {
    QString key;      // the prepared key: lower-cased when matching ignores case
    int topCount = 0; // rows with the key on each side (0: the side lacks it)
    int bottomCount = 0;
};

struct KeyExploration {
    // Every key of either side once, in ascending text order (the empty key first).
    QVector<KeyCount> keys;
    int keysInBoth = 0;
    int topOnly = 0;
    int bottomOnly = 0;
    int topNonMatchingRows = 0;
    int bottomNonMatchingRows = 0;
};

// Counts the keys of column topColumn of top and bottomColumn of bottom (0-based). A column
// outside its dataset contributes no keys.
KeyExploration exploreKeys(const Dataset &top, int topColumn, const Dataset &bottom,
                           int bottomColumn, bool caseSensitive);
// The text shown for a prepared key: "(empty)" for the empty key only.
QString keyDisplayText(const QString &key);

// --- Summaries of a duplicate search -------------------------------------------------------------

struct DuplicateSummary {
    QSet<int> duplicateRows;         // rows whose "Duplicate" cell is "true"
    QMap<int, int> closenessCounts;  // closeness percentage -> duplicate rows
    QMap<int, int> duplicatesCounts; // number of duplicates -> non-duplicate rows
    int largestDuplicates = 0;
    int duplicateRowCount = 0;
    int nonDuplicateRowCount = 0;
};

// Reads the five columns a duplicate search adds after the input's inputColumns columns
// ("Group", "Row", "Closeness", "Duplicate", "Duplicates"). Cells that are no integer are
// left out of the counts.
DuplicateSummary summarizeDuplicates(const Dataset &result, int inputColumns);
