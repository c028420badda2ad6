/*
 * Guesses which column of one table matches which column of another, and words the messages about
 * keys that repeat, carry outer whitespace or find no partner. For a guess, the two options yield
 * their datasets, candidate pairs are scored by the values their samples share and by their names,
 * and an accepted pair is written back into both options. The reports are independent of the
 * guess: each gathers a few example lines while counting everything, then appends a headline
 * followed by those lines, or nothing when the count is zero.
 */
#include "transform/keycolumns.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

const int MaxGuessRows = 10000;
// Together these bound the cost of a guess: a column is sampled from its first 1000 rows and at
// most 200 distinct values are kept.
const int SampleRows = 1000;
const int SampleValues = 200;
const int MaxCandidatePairs = 100;
// Shared by the three reports, so that a bad column adds a handful of lines and not one per row.
const int ListedLines = 5;

using ColumnPair = QPair<ColumnIndex, ColumnIndex>;

QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

// The sample of a column, computed once per column and call.
const QSet<QString> &cachedSample(QHash<int, QSet<QString>> &cache, const Dataset &data,
                                  ColumnIndex column)
{
    // The key is the column number alone, so one cache must serve one dataset only.
    auto it = cache.find(column.value());
    if (it == cache.end())
        it = cache.insert(column.value(),
                          sampleDistinctValues(data, column, SampleRows, SampleValues));
    return it.value();
}

// Dereferences the option unchecked; guessKeyColumns rules out null before calling.
const Dataset *sourceData(const Parameter *option)
{
    return itemDataset(option->sourceNode());
}

} // namespace

double keyGuessThreshold(int rows1, int rows2, bool scaleByRows)
{
    if (!scaleByRows)
        return 5.0;
    // The larger table decides: 1000 and 200 rows give ratios 0.2 and 1, so the threshold is 150 *
    // 0.2 = 30. From 3000 rows on the floor of 10 applies. An empty table counts as infinite and
    // leaves the decision to the other; two empty ones give an infinite threshold.
    const double inf = std::numeric_limits<double>::infinity();
    const double ratio1 = rows1 > 0 ? 200.0 / rows1 : inf;
    const double ratio2 = rows2 > 0 ? 200.0 / rows2 : inf;
    return std::max(10.0, 150.0 * std::min(ratio1, ratio2));
}

KeyColumnGuess scoreKeyColumns(const Dataset &d1, const Dataset &d2, bool scaleByRows,
                               const QStringList &dateFormats)
{
    KeyColumnGuess guess;
    guess.threshold = keyGuessThreshold(d1.rowCount(), d2.rowCount(), scaleByRows);
    // The threshold is already set here, but the score and columns keep their initial values.
    // Exactly 10000 rows are still scored.
    if (d1.rowCount() > MaxGuessRows || d2.rowCount() > MaxGuessRows)
        return guess;

    const QSet<ColumnPair> candidates =
        Dataset::keyColumnCandidates(d1, d2, MaxCandidatePairs, dateFormats);
    // A hash set has no meaningful order; score in column order so the outcome is stable.
    QList<ColumnPair> pairs = candidates.values();
    std::sort(pairs.begin(), pairs.end());

    const bool withNames = d1.hasHeader() && d2.hasHeader();
    QHash<int, QSet<QString>> samples1;
    QHash<int, QSet<QString>> samples2;
    for (const ColumnPair &pair : qAsConst(pairs)) {
        // Two caches, because inserting into a QHash can move its entries: filling the second must
        // not invalidate the reference just taken from the first.
        const QSet<QString> &sample1 = cachedSample(samples1, d1, pair.first);
        const QSet<QString> &sample2 = cachedSample(samples2, d2, pair.second);
        // Blank cells present in both columns are no evidence of a match, so the empty value is
        // not counted.
        double score = countCommonValues(sample1, sample2, false);
        if (withNames) {
            const QString name1 = d1.columnName(pair.first).toLower();
            const QString name2 = d2.columnName(pair.second).toLower();
            // With 10 common values, equal names give (10 + 2) * 1.5 = 18 and a contained name
            // gives (10 + 1) * 1.25 = 13.75. The contained name needs three characters, so that a
            // short one like "id" does not match inside "width".
            if (name1 == name2)
                score = (score + 2) * 1.5;
            else if ((name1.size() >= 3 && name2.contains(name1)) ||
                     (name2.size() >= 3 && name1.contains(name2)))
                score = (score + 1) * 1.25;
        }
        // Strictly greater, so on a tie the pair earlier in column order stays.
        if (score > guess.score) {
            guess.score = score;
            guess.first = pair.first;
            guess.second = pair.second;
        }
    }
    return guess;
}

bool guessKeyColumns(Parameter *key1, Parameter *key2, bool scaleThresholdByRows)
{
    if (!key1 || !key2 || key1->type() != ParameterType::SingleColumn ||
        key2->type() != ParameterType::SingleColumn)
        return false;
    const Dataset *d1 = sourceData(key1);
    const Dataset *d2 = sourceData(key2);
    if (!d1 || !d2)
        return false;

    // Without a settings store the list stays empty and the guess still runs.
    QStringList dateFormats;
    if (Settings *store = settings())
        dateFormats = OptionDefaults(*store).dateFormatList();
    const KeyColumnGuess guess = scoreKeyColumns(*d1, *d2, scaleThresholdByRows, dateFormats);
    if (!guess.accepted())
        return false;
    // The guess holds zero-based indexes while the option is asked by a position one higher: index
    // 0 becomes 1. Neither option is touched before the guess is accepted.
    key1->setValue(key1->columnRefVariantAt(guess.first.value() + 1));
    key2->setValue(key2->columnRefVariantAt(guess.second.value() + 1));
    return true;
}

bool swapKeyOptionsIfReordered(Parameter *key1, Parameter *key2)
{
    if (!key1 || !key2)
        return false;
    SourceItem *source1 = key1->sourceNode();
    SourceItem *source2 = key2->sourceNode();
    if (!source1 || !source2)
        return false;
    // Only a strictly greater y of the first source leads to a swap, so equal heights change
    // nothing, and a second call right after a swap does not undo it.
    if (!(itemCanvasY(source1) > itemCanvasY(source2)))
        return false;
    // Both values are read before any setter runs, because key1 is overwritten before key2
    // receives its old value.
    const QVariant value1 = key1->value();
    const QVariant value2 = key2->value();
    key1->setSourceNode(source2, true);
    key2->setSourceNode(source1, true);
    // Each value follows the source it was chosen on: key2 now has source1, so it gets value1.
    key1->setValue(value2);
    key2->setValue(value1);
    return true;
}

QSet<QString> sampleDistinctValues(const Dataset &data, ColumnIndex column, int maxRows,
                                   int maxValues)
{
    QSet<QString> values;
    if (!column.isValid() || column.value() >= data.columnCount())
        return values;
    const int rows = std::min(data.rowCount(), std::max(maxRows, 0));
    for (int r = 0; r < rows; ++r)
        values.insert(data.cell(RowIndex(r), column));
    // Sorting makes the cut repeatable, since hash order is not. Both columns of a pair keep their
    // smallest values, so common values are likelier to survive in both samples than with an
    // arbitrary pick.
    if (values.size() > maxValues) {
        QStringList sorted = values.values();
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(sorted.begin() + std::max(maxValues, 0), sorted.end());
        values = QSet<QString>(sorted.cbegin(), sorted.cend());
    }
    return values;
}

int countCommonValues(const QSet<QString> &a, const QSet<QString> &b, bool includeEmpty)
{
    int count = 0;
    for (const QString &value : a) {
        if (!includeEmpty && value.isEmpty())
            continue;
        if (b.contains(value))
            ++count;
    }
    return count;
}

// `counts` is indexed by a key's number, and `keyOf` is asked for the text of repeated keys only.
void reportRepeatedKeys(QStringList &warnings, const QString &columnLabel,
                        const std::vector<int> &counts, const std::function<QString(int)> &keyOf,
                        bool caseSensitive)
{
    std::vector<int> repeated;
    std::vector<QString> texts;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] >= 2)
            repeated.push_back(int(i));
    }
    if (repeated.empty())
        return;
    // Sorts positions instead of the texts, which must stay parallel to `repeated`. Counts {1, 3,
    // 2} give repeated {1, 2}; with texts "b" and "a" the order is {1, 0}, listing 'a' with 2 and
    // then 'b' with 3.
    std::vector<int> order(repeated.size());
    for (size_t i = 0; i < repeated.size(); ++i) {
        texts.push_back(keyOf(repeated[i]));
        order[i] = int(i);
    }
    std::sort(order.begin(), order.end(),
              [&texts](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
    const QString suffix = caseSensitive ? QString() : QStringLiteral(" (case insensitive)");
    QStringList lines;
    const int duplicated = int(repeated.size());
    for (int i = 0; i < std::min(duplicated, ListedLines); ++i) {
        const size_t k = size_t(order[size_t(i)]);
        // One arg call takes all the values, because chained calls would also replace a "%2"
        // occurring in the key's own text.
        lines.append(QStringLiteral("'%1' occurs %2 times%3")
                         .arg(texts[k], intText(counts[size_t(repeated[k])], true), suffix));
    }
    if (duplicated > ListedLines) {
        const int rest = duplicated - ListedLines;
        lines.append(QStringLiteral("+ %1 other %2")
                         .arg(intText(rest, true), plural(rest, QStringLiteral("duplicate"),
                                                          QStringLiteral("duplicates"))));
    }
    warnings.append(QStringLiteral("%1 duplicated %2 in the %3:")
                        .arg(intText(duplicated, true),
                             plural(duplicated, QStringLiteral("key"), QStringLiteral("keys")),
                             columnLabel));
    warnings.append(lines);
}

void reportWhitespaceKeys(QStringList &info, const QString &columnLabel, const Dataset &data,
                          ColumnIndex column, const std::function<void()> &poll)
{
    if (!column.isValid() || column.value() >= data.columnCount())
        return;
    QStringList lines;
    int found = 0;
    // Read from the arenas: only the first and the last character of each text are looked at,
    // so a compact column's cells are not made for it.
    CompactColumn::Reader reader(*data.compactColumn(column));
    const auto isSpace = [](const CompactText &text, int i) {
        // Narrow texts hold one Latin-1 byte per character, wide ones UTF-16 units, so the flag
        // must be checked before reading.
        return QChar(text.wide ? text.utf16()[i] : char16_t(text.latin1()[i])).isSpace();
    };
    for (int r = 0; r < data.rowCount(); ++r) {
        // First polled at row 65535, so shorter tables never call it; an empty function is
        // allowed.
        if (poll && r % 65536 == 65535)
            poll();
        const CompactText text = reader.text(r);
        // The size checks keep an empty text from being indexed, and a single character is tested
        // once only.
        const bool spaced = (text.size >= 1 && isSpace(text, 0)) ||
                            (text.size >= 2 && isSpace(text, text.size - 1));
        if (!spaced)
            continue;
        // Counting goes on past the listed lines, as the headline and the "+ N" line need the full
        // total.
        if (++found <= ListedLines)
            lines.append(
                QStringLiteral("'%1' at row %2").arg(text.toString(), intText(r + 1, true)));
    }
    if (found == 0)
        return;
    if (found > ListedLines) {
        const int rest = found - ListedLines;
        lines.append(QStringLiteral("+ %1 %2").arg(
            intText(rest, true), plural(rest, QStringLiteral("other with whitespace"),
                                        QStringLiteral("others with whitespace"))));
    }
    info.append(QStringLiteral("%1 values with leading or trailing whitespace in the %2:")
                    .arg(intText(found, true), columnLabel));
    info.append(lines);
    info.append(QStringLiteral("(keys are whitespace and case sensitive)"));
}

// Asks `missed` once per row in ascending order and reads a key's text only for the lines listed.
// The result is the number of rows missed, not of distinct keys; a column outside the data gives 0
// and no message.
int reportMissedKeys(QStringList &info, const QString &columnLabel, const Dataset &data,
                     ColumnIndex column, const std::function<bool(int row)> &missed)
{
    if (!column.isValid() || column.value() >= data.columnCount())
        return 0;
    CompactColumn::Reader keys(*data.compactColumn(column));
    QStringList lines;
    int misses = 0;
    for (int r = 0; r < data.rowCount(); ++r) {
        if (!missed(r))
            continue;
        if (++misses <= ListedLines)
            lines.append(QStringLiteral("'%1' at row %2")
                             .arg(keys.text(r).toString(), intText(r + 1, true)));
    }
    if (misses == 0)
        return 0;
    if (misses > ListedLines) {
        const int rest = misses - ListedLines;
        lines.append(QStringLiteral("+ %1 other %2")
                         .arg(intText(rest, true),
                              plural(rest, QStringLiteral("miss"), QStringLiteral("misses"))));
    }
    info.append(QStringLiteral("%1 %2 in the %3:")
                    .arg(intText(misses, true),
                         plural(misses, QStringLiteral("miss"), QStringLiteral("misses")),
                         columnLabel));
    info.append(lines);
    return misses;
}
