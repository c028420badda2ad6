#include "transforms/row/dedupeengine.h"

#include "data/columncells.h"
#include "data/columnnumbering.h"
#include "data/enumerations.h"
#include "data/textsimilarity.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

DedupeProgress::DedupeProgress(QObject *parent) : QObject(parent) {}

void DedupeProgress::stop()
{
    m_stopRequested = true;
}

namespace
{

// Ascending indexes of the key columns that exist in `data`, each once.
QVector<int> keyColumnIndexes(const Dataset &data, const QList<ColumnNumber> &keyColumns)
{
    QSet<int> wanted;
    for (const ColumnNumber &number : keyColumns)
        wanted.insert(number.value());
    QVector<int> indexes;
    for (int c = 0; c < data.columnCount(); ++c) {
        if (wanted.contains(c + 1))
            indexes.append(c);
    }
    return indexes;
}

QString normalisedCell(const QString &cell, bool caseSensitive, bool ignoreSpaces,
                       bool ignorePunctuation)
{
    const QString text = caseSensitive ? cell : cell.toLower();
    if (!ignoreSpaces && !ignorePunctuation)
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if ((ignoreSpaces && ch.isSpace()) || (ignorePunctuation && ch.isPunct()))
            continue;
        kept.append(ch);
    }
    return kept;
}

QStringList keyOf(const Dataset &data, RowIndex row, const QVector<int> &columns,
                  bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation)
{
    QStringList key;
    key.reserve(columns.size());
    for (int c : columns)
        key.append(normalisedCell(data.cell(row, ColumnIndex(c)), caseSensitive, ignoreSpaces,
                                  ignorePunctuation));
    return key;
}

// The keys of the rows that opened a group, with what fuzzy matching needs to skip the
// pairs that cannot reach the threshold without computing their edit distance.
class Representatives
{
public:
    Representatives(int closeness, int expectedRows) : m_closeness(closeness)
    {
        m_exact.reserve(expectedRows);
    }

    bool isExact() const { return m_closeness >= 100; }
    int size() const { return int(m_firstRows.size()); }
    int firstRow(int index) const { return m_firstRows[size_t(index)]; }

    // Adds a key that is not yet present; returns its index.
    int add(const QStringList &key, int firstRow)
    {
        const int index = size();
        m_exact.insert(key, index);
        m_firstRows.push_back(firstRow);
        if (!isExact()) {
            m_keys.push_back(key);
            std::vector<int> lengths;
            int total = 0;
            for (const QString &text : key) {
                lengths.push_back(text.size());
                total += text.size();
            }
            m_lengths.push_back(std::move(lengths));
            m_byTotal[total].push_back(index);
        }
        return index;
    }

    // The representative whose key equals `key`, or -1.
    int findIdentical(const QStringList &key) const { return m_exact.value(key, -1); }

    // Fuzzy matching: the representative with the highest similarity of at least the
    // closeness (ties go to the earliest first row), or -1. With firstFound the first
    // similar one found is enough. The similarity goes to *similarity.
    int findSimilar(const QStringList &key, bool firstFound, int *similarity) const
    {
        *similarity = -1;
        const int identical = findIdentical(key);
        if (identical >= 0) {
            *similarity = 100;
            return identical;
        }
        std::vector<int> lengths;
        qint64 total = 0;
        for (const QString &text : key) {
            lengths.push_back(text.size());
            total += text.size();
        }
        // Only keys whose total length lies in the window the closeness allows can match.
        auto low = m_byTotal.cbegin();
        auto high = m_byTotal.cend();
        if (m_closeness > 0) {
            qint64 lowTotal = 0;
            qint64 highTotal = 0;
            if (!similarTotalLengths(total, m_closeness, &lowTotal, &highTotal))
                return -1;
            const qint64 largest = std::numeric_limits<int>::max();
            low = m_byTotal.lower_bound(int(std::min(lowTotal, largest)));
            high = m_byTotal.upper_bound(int(std::min(highTotal, largest)));
        }
        int best = -1;
        int bestSimilarity = -1;
        for (auto it = low; it != high; ++it) {
            for (int index : it->second) {
                const int minimum = std::max(m_closeness, bestSimilarity);
                if (!lengthsCanReach(lengths, m_lengths[size_t(index)], minimum))
                    continue;
                const int value = listSimilarityPercent(key, m_keys[size_t(index)], minimum);
                if (value < minimum)
                    continue;
                if (best < 0 || value > bestSimilarity ||
                    (value == bestSimilarity && firstRow(index) < firstRow(best))) {
                    best = index;
                    bestSimilarity = value;
                    if (firstFound)
                        break;
                }
            }
            if (firstFound && best >= 0)
                break;
        }
        *similarity = bestSimilarity;
        return best;
    }

private:
    int m_closeness;
    QHash<QStringList, int> m_exact;
    std::vector<QStringList> m_keys;
    std::vector<int> m_firstRows;
    std::vector<std::vector<int>> m_lengths;
    std::map<int, std::vector<int>> m_byTotal;
};

bool stopRequested(const DedupeProgress *progress)
{
    return progress && progress->isStopRequested();
}

// Position of one mode-2 result row in the final order.
struct GroupedRow {
    int group;
    bool duplicate;
    int closeness;
    int row;
};

// Exact matching: every key column's distinct texts numbered (normalised first when case,
// spaces or punctuation are ignored), the numbers of the key columns combined row by row,
// so that a row repeats an earlier key exactly when its number is not new. Returns the
// number of every row's key, numbered in order of first appearance, and sets keyCount; an
// empty list when a stop was asked for.
RowIds exactKeyNumbers(const Dataset &input, DedupeProgress *progress, const QVector<int> &columns,
                       bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation, int &keyCount)
{
    const int rowCount = input.rowCount();
    const bool normalised = !caseSensitive || ignoreSpaces || ignorePunctuation;
    const int phases = std::max(1, 2 * int(columns.size()) - 1);
    int phase = 0;
    // Progress every 1000 rows of each pass; the stop request is read after each report.
    const DistinctTexts::Progress report = [&](int rowsRead) {
        if (progress)
            emit progress->processed((phase + double(rowsRead) / rowCount) / phases);
        return !stopRequested(progress);
    };
    RowIds keys(size_t(rowCount), 0);
    keyCount = rowCount > 0 ? 1 : 0;
    // Without key columns every row has the same (empty) key.
    if (columns.isEmpty() && rowCount > 0 && !report(0))
        return {};
    QList<ColumnIndex> keyColumns;
    for (int column : columns)
        keyColumns.append(ColumnIndex(column));
    std::function<QString(const QString &)> fold;
    if (normalised) {
        fold = [=](const QString &text) {
            return normalisedCell(text, caseSensitive, ignoreSpaces, ignorePunctuation);
        };
    }
    if (!numberRowsByKey(input, keyColumns, fold, report, phase, keys, keyCount, 1000))
        return {};
    return keys;
}

Dataset removeOrKeepDuplicates(const Dataset &input, Dataset result, DedupeProgress *progress,
                               const QVector<int> &columns, bool caseSensitive, bool ignoreSpaces,
                               bool ignorePunctuation, int closeness, int mode, bool drilldown,
                               int &nonDupesFound, int &dupesFound, bool *stopped)
{
    const bool exact = closeness >= 100;
    const bool linkRows = drilldown && exact && mode == DedupeRemove;
    const int rowCount = input.rowCount();
    // The rows kept, stored in one pass per column at the end; links refer to their places.
    std::vector<int> kept;
    const int base = result.rowCount();
    if (exact) {
        int keyCount = 0;
        const RowIds keys = exactKeyNumbers(input, progress, columns, caseSensitive, ignoreSpaces,
                                            ignorePunctuation, keyCount);
        if (rowCount > 0 && keys.empty()) {
            *stopped = true;
            return result;
        }
        // The result row of each key's first row, for the links of its repeats.
        std::vector<int> resultRowOfKey(linkRows ? size_t(keyCount) : 0);
        int seen = 0;
        for (int r = 0; r < rowCount; ++r) {
            const int key = keys[size_t(r)];
            if (key < seen) {
                if (mode == DedupeKeepOnly)
                    kept.push_back(r);
                else if (linkRows)
                    result.addDrilldownRow(RowIndex(resultRowOfKey[size_t(key)]), ColumnIndex(),
                                           RowIndex(r));
                continue;
            }
            ++seen;
            if (mode == DedupeRemove) {
                kept.push_back(r);
                if (linkRows) {
                    const int place = base + int(kept.size()) - 1;
                    resultRowOfKey[size_t(key)] = place;
                    result.addDrilldownRow(RowIndex(place), ColumnIndex(), RowIndex(r));
                }
            }
        }
        appendRowsOf(result, input, kept);
        if (progress && rowCount != 0)
            emit progress->processed(1.0);
        nonDupesFound = keyCount;
        dupesFound = rowCount - keyCount;
        return result;
    }

    Representatives representatives(closeness, input.rowCount());
    const int period = 25;
    for (int r = 0; r < rowCount; ++r) {
        if (stopRequested(progress)) {
            *stopped = true;
            appendRowsOf(result, input, kept);
            return result;
        }
        const RowIndex row(r);
        if (progress && r % period == 0)
            emit progress->processed(double(r) / rowCount);
        const QStringList key =
            keyOf(input, row, columns, caseSensitive, ignoreSpaces, ignorePunctuation);
        int similarity = 0;
        const int match = representatives.findSimilar(key, true, &similarity);
        if (match < 0)
            representatives.add(key, r);
        if ((match >= 0) == (mode == DedupeKeepOnly))
            kept.push_back(r);
    }
    appendRowsOf(result, input, kept);
    if (progress && rowCount != 0)
        emit progress->processed(1.0);
    nonDupesFound = representatives.size();
    dupesFound = rowCount - nonDupesFound;
    return result;
}

Dataset addDuplicateInformation(const Dataset &input, Dataset result, DedupeProgress *progress,
                                const QVector<int> &columns, bool caseSensitive, bool ignoreSpaces,
                                bool ignorePunctuation, int closeness, int &nonDupesFound,
                                int &dupesFound, bool *stopped)
{
    const int f = input.columnCount();
    addDuplicateInfoColumns(result);
    Representatives representatives(closeness, input.rowCount());
    const bool exact = representatives.isExact();
    const int period = exact ? 1000 : 25;
    const int rowCount = input.rowCount();
    std::vector<int> groupDuplicates; // by representative index (= group number - 1)
    std::vector<GroupedRow> order;
    QList<QStringList> rows;
    order.reserve(size_t(rowCount));
    rows.reserve(rowCount);
    int duplicates = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (stopRequested(progress)) {
            *stopped = true;
            return result;
        }
        const RowIndex row(r);
        const QStringList key =
            keyOf(input, row, columns, caseSensitive, ignoreSpaces, ignorePunctuation);
        if (progress && r % period == 0) {
            const double fraction = double(r) / rowCount;
            emit progress->processed(fraction, representatives.size(), duplicates);
            emit progress->processed(fraction);
        }
        int similarity = 100;
        const int match = exact ? representatives.findIdentical(key)
                                : representatives.findSimilar(key, false, &similarity);
        QStringList cells = input.row(row);
        if (match < 0) {
            const int group = representatives.add(key, r) + 1;
            groupDuplicates.push_back(0);
            cells << QString::number(group) << QString::number(r + 1) << QString()
                  << QStringLiteral("false") << QString();
            order.push_back({group, false, 0, r});
        } else {
            ++groupDuplicates[size_t(match)];
            ++duplicates;
            cells << QString::number(match + 1) << QString::number(r + 1)
                  << QString::number(similarity) << QStringLiteral("true") << QString();
            order.push_back({match + 1, true, similarity, r});
        }
        rows.append(cells);
    }
    for (const GroupedRow &entry : order) {
        if (!entry.duplicate)
            rows[entry.row][f + 4] = QString::number(groupDuplicates[size_t(entry.group - 1)]);
    }
    if (progress && rowCount != 0) {
        emit progress->processed(1.0, representatives.size(), duplicates);
        emit progress->processed(1.0);
    }
    // The information columns hold integers: order them as integers, whatever the cells
    // of the first rows would make a type-guessing sort decide.
    std::sort(order.begin(), order.end(), [](const GroupedRow &a, const GroupedRow &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.duplicate != b.duplicate)
            return !a.duplicate;
        if (a.closeness != b.closeness)
            return a.closeness > b.closeness;
        return a.row < b.row;
    });
    for (const GroupedRow &entry : order)
        result.appendRow(rows.at(entry.row), false);
    nonDupesFound = representatives.size();
    dupesFound = duplicates;
    return result;
}

} // namespace

QStringList dedupeKey(const Dataset &data, RowIndex row, const QList<ColumnNumber> &keyColumns,
                      bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation)
{
    return keyOf(data, row, keyColumnIndexes(data, keyColumns), caseSensitive, ignoreSpaces,
                 ignorePunctuation);
}

void addDuplicateInfoColumns(Dataset &data)
{
    const int first = data.columnCount();
    data.setColumnCount(first + 5);
    const QStringList names{QStringLiteral("Group"), QStringLiteral("Row"),
                            QStringLiteral("Closeness"), QStringLiteral("Duplicate"),
                            QStringLiteral("Duplicates")};
    for (int i = 0; i < names.size(); ++i)
        data.setColumnName(ColumnIndex(first + i), names.at(i));
}

Dataset dedupeDataset(const Dataset &input, DedupeProgress *progress,
                      const QList<ColumnNumber> &keyColumns, bool caseSensitive, bool ignoreSpaces,
                      bool ignorePunctuation, int closeness, int mode, bool drilldown,
                      int &nonDupesFound, int &dupesFound, bool *stopped)
{
    bool stoppedHere = false;
    Dataset result;
    result.setColumnCount(input.columnCount());
    result.setColumnRefs(input.columnRefs());
    if (input.hasHeader())
        result.setHeader(input.headerNames());
    if (stopped)
        *stopped = false;

    const QVector<int> columns = keyColumnIndexes(input, keyColumns);
    // 100 and above is exact matching; no similarity is below 0.
    closeness = std::max(0, std::min(closeness, 100));
    switch (mode) {
    case DedupeRemove:
    case DedupeKeepOnly:
        result = removeOrKeepDuplicates(input, std::move(result), progress, columns, caseSensitive,
                                        ignoreSpaces, ignorePunctuation, closeness, mode, drilldown,
                                        nonDupesFound, dupesFound, &stoppedHere);
        break;
    case DedupeAddInformation:
        result = addDuplicateInformation(input, std::move(result), progress, columns, caseSensitive,
                                         ignoreSpaces, ignorePunctuation, closeness, nonDupesFound,
                                         dupesFound, &stoppedHere);
        break;
    default:
        return result;
    }
    if (stoppedHere) {
        // A stopped run is a failure, not a smaller answer: keep the columns, drop the rows
        // and links handled so far.
        result.setRowCount(0);
        result.clearDrilldown();
        nonDupesFound = 0;
        dupesFound = 0;
        if (stopped)
            *stopped = true;
    }
    return result;
}
