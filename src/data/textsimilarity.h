#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Edit distances and similarity percentages between texts. Characters are UTF-16 code units
// compared by code (case-sensitive); every insertion, deletion or replacement costs 1.

// The Levenshtein distance of a and b.
int levenshteinDistance(const QString &a, const QString &b);

// The same distance, computed 64 characters at a time (bit-parallel) when both texts are
// long, so that texts of 100,000 characters take a fraction of a second.
int fastLevenshteinDistance(const QString &a, const QString &b);

// The Levenshtein distance counted by code point, where a pair (an emoji) is one character:
// fastLevenshteinDistance when neither text holds a pair.
int codePointLevenshteinDistance(const QString &a, const QString &b);

// The smaller of the Levenshtein distance of a and b and limit (limit >= 0; a negative limit
// counts as 0). Stops as soon as the distance is known to exceed the limit.
qint64 boundedLevenshteinDistance(const QString &a, const QString &b, int limit);

// The same on character arrays: a and b point at la and lb characters.
qint64 boundedLevenshteinDistance(const QChar *a, qint64 la, const QChar *b, qint64 lb,
                                  qint64 limit);

// The similarity of a and b in percent: 100 for equal texts, lower as the distance grows;
// -1 when it is under minimum.
int similarityPercent(const QString &a, const QString &b, int minimum);

// The similarity of two lists compared item by item, as one percentage sharing one distance
// budget; -1 when under minimum; 0 when the lists differ in length; 100 for empty lists.
int listSimilarityPercent(const QStringList &a, const QStringList &b, int minimum);

// False when the length differences alone exceed the distance budget that a similarity of
// `minimum` percent leaves for texts of lengths a and b (lists: item by item, one shared
// budget), so that no distance needs computing.
bool lengthsCanReach(const std::vector<int> &a, const std::vector<int> &b, int minimum);

// The window of total lengths (inclusive) that a text or list may have and still reach a
// similarity of `closeness` percent with one of total length `total`: the edit distance is
// at least the length difference D, and the budget at most (100 - closeness)% of
// (T1 + T2 + D) / 2. False when no length can (the window is then empty); with closeness 0
// every length can, and the window is 0 .. the largest qint64.
bool similarTotalLengths(qint64 total, int closeness, qint64 *low, qint64 *high);
