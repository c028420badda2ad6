#pragma once

// Shared services of the transforms that match the rows of two datasets by one key column
// each (Join, Intersect, Subtract, Lookup): guessing the key columns when the transform is
// added, and the three key reports (duplicate keys, keys with white space at an end, keys
// without a partner in the other dataset). The reports append their lines to the message
// list the caller passes (a transform's warnings or info); the callers count and match the
// keys themselves (KeyIndex numbers them once) and pass what they found.

#include "data/indexes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Dataset;
class Parameter;

// The outcome of scoring the candidate key pairs of two datasets.
struct KeyColumnGuess {
    ColumnIndex first;  // column of the first dataset; invalid when no pair was scored
    ColumnIndex second; // column of the second dataset
    double score = 0.0; // best score found (0 when none)
    double threshold = 0.0;
    // True when the best score beats the threshold.
    bool accepted() const { return first.isValid() && score > threshold; }
};

// The score a pair must beat: 5, or with scaleByRows the larger of 10 and
// 150 * min(200 / rows1, 200 / rows2), computed in floating point (an empty dataset gives
// infinity for its side, so two empty datasets are never matched).
double keyGuessThreshold(int rows1, int rows2, bool scaleByRows);

// Scores the candidate column pairs of d1 and d2 by their shared sampled values, with a
// bonus for equal or contained header names. Pairs are scored in column order, so among
// equal scores the leftmost pair wins. Datasets over 10000 rows give an empty guess.
KeyColumnGuess scoreKeyColumns(const Dataset &d1, const Dataset &d2, bool scaleByRows,
                               const QStringList &dateFormats);

// Sets both single-column options to the best pair of their source datasets and returns
// true; false (options unchanged) when either option is missing, is not a one-column
// option, has no source item, or no pair beats the threshold. Uses the preferred date
// formats of the settings when a settings store exists.
bool guessKeyColumns(Parameter *key1, Parameter *key2, bool scaleThresholdByRows);

// Keeps two key options with their datasets after upstream items moved: when the source
// item of key1 now stands strictly lower on the canvas than that of key2, the options
// exchange their source items and values and the result is true. False when either option
// is missing or has no source item, or nothing changed places.
bool swapKeyOptionsIfReordered(Parameter *key1, Parameter *key2);

// The distinct texts of the column in its first maxRows rows (the empty text included);
// when there are more than maxValues, only the maxValues smallest in text order are kept.
QSet<QString> sampleDistinctValues(const Dataset &data, ColumnIndex column, int maxRows,
                                   int maxValues);

// How many values of a are also in b; empty values of a count only with includeEmpty.
int countCommonValues(const QSet<QString> &a, const QSet<QString> &b, bool includeEmpty);

// Appends to `warnings` a block on the keys that occur more than once: counts[k] rows hold
// key k, whose text as compared (lower case unless caseSensitive) keyOf(k) gives; only the
// repeated keys' texts are asked for, and the first five in text order are listed. Nothing
// when no key repeats.
void reportRepeatedKeys(QStringList &warnings, const QString &columnLabel,
                        const std::vector<int> &counts, const std::function<QString(int)> &keyOf,
                        bool caseSensitive);

// Appends to `info` a block on the key cells with white space at the start, or at the end
// of a text of two or more characters; nothing when there are none. poll, when given, is
// called every 65,536 rows, so that a transform can report that it is still at work.
void reportWhitespaceKeys(QStringList &info, const QString &columnLabel, const Dataset &data,
                          ColumnIndex column, const std::function<void()> &poll = {});

// Appends to `info` a block on the rows whose key has no partner in the other dataset
// (missed(row) tells of each row), and returns their number (0 adds nothing). The listed keys
// are read as they stand, without making a compact column's cells.
int reportMissedKeys(QStringList &info, const QString &columnLabel, const Dataset &data,
                     ColumnIndex column, const std::function<bool(int row)> &missed);
