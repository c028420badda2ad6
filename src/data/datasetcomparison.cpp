/*
 * Compares two datasets and marks where they differ. An alignment step first pairs their rows, by
 * position or by key, giving both sides equally long row lists in which -1 stands for a filler
 * row. The marking steps then read these lists and record changed cells, differing rows and
 * changed headers, and the hidden rows follow from the differing ones, so the order of the steps
 * matters. Afterwards the aligned rows can be read cell by cell or reduced to the visible ones.
 * The other functions stand apart from that result: they compare header lists, count the keys of
 * two columns and summarize the outcome of a duplicate search.
 */
#include "data/datasetcomparison.h"

#include "data/columnnumbering.h"
#include "data/numbertext.h"
#include "data/valueorder.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace
{

const QString &emptyText()
{
    // Static because alignedCell hands out a reference, which must outlive the call.
    static const QString empty;
    return empty;
}

// Row r of the aligned side: the dataset's rows in order, then filler rows up to n.
void alignInOrder(const Dataset &source, int n, ComparedSide &side)
{
    side.dataset = source;
    const int rows = source.rowCount();
    side.rows.resize(n);
    for (int r = 0; r < n; ++r) {
        if (r < rows) {
            side.rows[r] = r;
        } else {
            // With 3 source rows and n = 5, rows becomes 0, 1, 2, -1, -1 and fillerRows holds 3
            // and 4. The two must agree, since markCells and alignedCell go by the -1.
            side.rows[r] = -1;
            side.fillerRows.insert(r);
        }
    }
}

// The longer dataset sets the length, so at most one side gets filler rows and an aligned row is
// never filler on both.
void alignByRow(const Dataset &left, const Dataset &right, DatasetComparison &result)
{
    const int n = std::max(left.rowCount(), right.rowCount());
    alignInOrder(left, n, result.left);
    alignInOrder(right, n, result.right);
}

// The distinct keys of a run, numbered in order of first sight: an open-addressing table of
// key numbers over one list of keys, so that a row costs one hash and no allocation of its
// own (a node per key made the table the larger part of a key alignment).
class KeyTable
{
public:
    explicit KeyTable(int expected)
    {
        int capacity = 16;
        // Doubling from 16 keeps the length a power of two and leaves the expected keys at most
        // half of the slots: 100 keys get 256 slots, as 128 is still below 200.
        while (capacity < 2 * expected)
            capacity *= 2;
        m_slots.assign(capacity, -1);
        m_keys.reserve(expected);
        m_hashes.reserve(expected);
    }

    const QStringList &keys() const { return m_keys; }

    // The key's number; a key not seen before gets the next one.
    int number(const QString &key)
    {
        const uint hash = qHash(key);
        // The mask replaces a modulo and works only because the number of slots is a power of two.
        size_t slot = hash & (m_slots.size() - 1);
        // Linear probing: the search steps to the next slot, wrapping at the end, until it meets
        // the key or an empty slot. It ends because at least half of the slots are empty whenever
        // a search starts.
        for (;;) {
            const int n = m_slots[slot];
            if (n < 0)
                break;
            // Pooled cells share their characters: the address settles most matches.
            if (m_hashes[n] == hash &&
                (m_keys.at(n).constData() == key.constData() || m_keys.at(n) == key))
                return n;
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        const int n = m_keys.size();
        m_keys << key;
        m_hashes.push_back(hash);
        m_slots[slot] = n;
        // Growing after the insertion restores the half-empty rule: with 16 slots the ninth key
        // (18 > 16) brings 32. The number n stays valid, because it is an index into m_keys and
        // not a slot.
        if (2 * m_keys.size() > int(m_slots.size()))
            grow();
        return n;
    }

private:
    // Rebuilds only the slots. The stored hashes place each key anew without hashing its text
    // again, and no texts are compared because the keys are already distinct.
    void grow()
    {
        m_slots.assign(2 * m_slots.size(), -1);
        for (int n = 0; n < int(m_hashes.size()); ++n) {
            size_t slot = m_hashes[n] & (m_slots.size() - 1);
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = n;
        }
    }

    std::vector<int> m_slots; // key number per slot, -1 empty; a power of two long
    QStringList m_keys;
    // Parallel to m_keys: entry n is the hash of key n, so both lists must be appended to
    // together.
    std::vector<uint> m_hashes;
};

// Numbers every row's key: keyOfRow[r] is the key number of row r.
void numberKeys(const Dataset &dataset, int column, bool caseSensitive, KeyTable &table,
                QVector<int> &keyOfRow)
{
    const int rows = dataset.rowCount();
    keyOfRow.resize(rows);
    for (int r = 0; r < rows; ++r) {
        const QString &cell = dataset.cell(RowIndex(r), ColumnIndex(column));
        // Without case sensitivity the lower-case text itself becomes the key, so "AB" and "ab"
        // share a number and the later sort sees the lower-case form.
        keyOfRow[r] = table.number(caseSensitive ? cell : cell.toLower());
    }
}

// Pairs the rows key by key: the first left row of a key meets its first right row, the second
// meets the second, and the surplus of the longer group meets filler rows. A key with 2 rows on
// the left and 3 on the right takes 3 aligned rows, the last one filler on the left.
void alignByKey(const Dataset &left, const Dataset &right, const DatasetComparisonOptions &options,
                DatasetComparison &result)
{
    // The options count columns from 1, so a key of 0 becomes -1 and ends the alignment here.
    // Nothing has been stored in the result by then, so no rows are aligned or compared.
    const int leftColumn = options.leftKey - 1;
    const int rightColumn = options.rightKey - 1;
    if (leftColumn < 0 || rightColumn < 0 || leftColumn >= left.columnCount() ||
        rightColumn >= right.columnCount())
        return;

    // Sized for the longer side alone; the table grows if the two sides have few keys in common.
    KeyTable table(std::max(left.rowCount(), right.rowCount()));
    QVector<int> leftKeyOfRow;
    QVector<int> rightKeyOfRow;
    // Both sides go through the same table, so equal numbers mean equal keys across the datasets.
    // Left goes first, which also fixes the unsorted order: the left keys as first met, then those
    // found only on the right.
    numberKeys(left, leftColumn, options.caseSensitive, table, leftKeyOfRow);
    numberKeys(right, rightColumn, options.caseSensitive, table, rightKeyOfRow);
    const QStringList &keys = table.keys();
    // Both groupings get the full key count, because the loops below ask each side for every key,
    // including keys that it lacks.
    const RowsByNumber leftGroups =
        rowsByNumber(leftKeyOfRow.constData(), leftKeyOfRow.size(), keys.size());
    const RowsByNumber rightGroups =
        rowsByNumber(rightKeyOfRow.constData(), rightKeyOfRow.size(), keys.size());

    QVector<int> order;
    if (options.sortByKey) {
        QString dateFormat;
        // The result is ignored on purpose of the sort: the format that reads the most of up to 50
        // non-empty left cells is used even if it does not read them all, and dateFormat stays
        // empty if none reads any.
        left.guessDateFormat(ColumnIndex(leftColumn), options.dateFormats, &dateFormat, 50);
        order = sortedValueOrder(keys, dateFormat);
    } else {
        order.resize(keys.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
    }

    result.left.dataset = left;
    result.right.dataset = right;
    // A key takes as many aligned rows as its larger group; the sum is needed only to reserve the
    // lists once.
    const int aligned = [&] {
        int n = 0;
        for (int k = 0; k < keys.size(); ++k)
            n += std::max(leftGroups.size(k), rightGroups.size(k));
        return n;
    }();
    result.left.rows.reserve(aligned);
    result.right.rows.reserve(aligned);
    const auto append = [](ComparedSide &side, const RowsByNumber &groups, int key, int i) {
        if (i < groups.size(key)) {
            side.rows.append(groups.of(key)[i]);
        } else {
            // The filler's index is the size before the append, so this line must come before the
            // next one.
            side.fillerRows.insert(side.rows.size());
            side.rows.append(-1);
        }
    };
    for (int key : qAsConst(order)) {
        const int m = std::max(leftGroups.size(key), rightGroups.size(key));
        for (int i = 0; i < m; ++i) {
            append(result.left, leftGroups, key, i);
            append(result.right, rightGroups, key, i);
        }
    }
}

// Needs both sides aligned, as it reads the datasets and row lists stored in the result. Changed
// cells are recorded as aligned row and column, not as rows of the source datasets.
void markCells(const DatasetComparisonOptions &options, DatasetComparison &result)
{
    const Dataset &left = result.left.dataset;
    const Dataset &right = result.right.dataset;
    const int leftColumns = left.columnCount();
    const int rightColumns = right.columnCount();
    const int maxColumns = std::max(leftColumns, rightColumns);
    const int rows = std::min(result.left.rows.size(), result.right.rows.size());
    for (int r = 0; r < rows; ++r) {
        const int leftRow = result.left.rows.at(r);
        const int rightRow = result.right.rows.at(r);
        bool differs = false;
        if (leftRow < 0 || rightRow < 0) {
            // Column -1 stands for the whole row. Both sides get the mark, although only one of
            // them has the filler.
            result.left.changedCells.append({r, -1});
            result.right.changedCells.append({r, -1});
            differs = true;
        } else {
            for (int c = 0; c < maxColumns; ++c) {
                // A column that only one side has is marked on that side alone, yet it makes every
                // aligned row without filler a differing one.
                if (c >= leftColumns) {
                    result.right.changedCells.append({r, c});
                    differs = true;
                } else if (c >= rightColumns) {
                    result.left.changedCells.append({r, c});
                    differs = true;
                } else {
                    const QString &a = left.cell(RowIndex(leftRow), ColumnIndex(c));
                    const QString &b = right.cell(RowIndex(rightRow), ColumnIndex(c));
                    // Pooled cells share their characters: one address test settles most.
                    if (a.constData() != b.constData() && a != b) {
                        result.left.changedCells.append({r, c});
                        result.right.changedCells.append({r, c});
                        differs = true;
                    }
                }
            }
        }
        // A row is added once however many of its cells differ, and in ascending order, which
        // hiddenRowsFor relies on.
        if (differs) {
            ++result.rowDifferences;
            result.differingRows.append(r);
        }
    }
    // Must follow the loop, because the hidden rows are derived from the finished differingRows.
    result.hiddenRows = hiddenRowsFor(result, options.show);
}

// Only headers that differ are counted and marked, filler rows or not.
void markHeaders(DatasetComparison &result)
{
    const Dataset &left = result.left.dataset;
    const Dataset &right = result.right.dataset;
    const int leftColumns = left.columnCount();
    const int rightColumns = right.columnCount();
    const int maxColumns = std::max(leftColumns, rightColumns);
    for (int c = 0; c < maxColumns; ++c) {
        if (c >= leftColumns) {
            result.right.changedColumns.insert(c);
        } else if (c >= rightColumns) {
            result.left.changedColumns.insert(c);
        } else if (left.columnName(ColumnIndex(c)) != right.columnName(ColumnIndex(c))) {
            result.left.changedColumns.insert(c);
            result.right.changedColumns.insert(c);
        } else {
            continue;
        }
        // Counts column positions, so a pair of unequal names adds one although it is marked on
        // both sides.
        ++result.headerDifferences;
    }
}

} // namespace

const QString &alignedCell(const ComparedSide &side, int row, int column)
{
    // The default of -1 makes a row outside the alignment read like a filler row: both give the
    // empty text.
    const int source = side.rows.value(row, -1);
    if (source < 0 || column < 0 || column >= side.dataset.columnCount())
        return emptyText();
    return side.dataset.cell(RowIndex(source), ColumnIndex(column));
}

DatasetComparison compareDatasets(const Dataset &left, const Dataset &right,
                                  const DatasetComparisonOptions &options)
{
    DatasetComparison result;
    if (options.byKey)
        alignByKey(left, right, options, result);
    else
        alignByRow(left, right, result);
    // Marking reads the aligned sides, so it has to come after either alignment.
    markCells(options, result);
    markHeaders(result);
    return result;
}

// A show of 1 hides the differing rows, 2 hides the equal ones, and any other value hides none.
QVector<int> hiddenRowsFor(const DatasetComparison &comparison, int show)
{
    QVector<int> hidden;
    if (show == 1) {
        hidden = comparison.differingRows;
    } else if (show == 2) {
        const int rows = comparison.left.rows.size();
        hidden.reserve(rows - comparison.differingRows.size());
        // Walks all rows and the ascending differingRows side by side instead of searching for
        // each row. With 5 rows of which 1 and 3 differ, 0, 2 and 4 are hidden.
        int next = 0; // index of the next differing row
        for (int r = 0; r < rows; ++r) {
            if (next < comparison.differingRows.size() && comparison.differingRows.at(next) == r)
                ++next;
            else
                hidden.append(r);
        }
    }
    return hidden;
}

// Removes the hidden rows from both sides and renumbers everything that refers to aligned rows. It
// returns the former row numbers, counted from 1, as labels for the rows kept, or an empty list if
// nothing was hidden. The members rowDifferences and hiddenRows still describe the full alignment
// afterwards.
QStringList dropHiddenRows(DatasetComparison &comparison)
{
    if (comparison.hiddenRows.isEmpty())
        return QStringList();
    const int rows = comparison.left.rows.size();
    // New position of every aligned row, -1 for a hidden one.
    QVector<int> position(rows, 0);
    for (int row : qAsConst(comparison.hiddenRows)) {
        if (row >= 0 && row < rows)
            position[row] = -1;
    }
    QStringList labels;
    labels.reserve(rows - comparison.hiddenRows.size());
    int next = 0;
    for (int r = 0; r < rows; ++r) {
        if (position.at(r) < 0)
            continue;
        // Of 5 rows with 0, 2 and 4 hidden, rows 1 and 3 move to positions 0 and 1 and get the
        // labels 2 and 4.
        position[r] = next++;
        labels << intText(r + 1);
    }
    for (ComparedSide *side : {&comparison.left, &comparison.right}) {
        QVector<int> kept;
        kept.reserve(next);
        QSet<int> fillers;
        for (int r = 0; r < rows && r < side->rows.size(); ++r) {
            if (position.at(r) < 0)
                continue;
            // As in the alignment, the filler's new index is the size of kept before the row is
            // appended.
            if (side->rows.at(r) < 0)
                fillers.insert(kept.size());
            kept.append(side->rows.at(r));
        }
        side->rows = kept;
        side->fillerRows = fillers;
        QVector<QPair<int, int>> cells;
        for (const auto &cell : qAsConst(side->changedCells)) {
            // Only the row is translated; the column passes through unchanged, so the -1 of a
            // whole-row mark survives.
            if (cell.first < rows && position.at(cell.first) >= 0)
                cells.append({position.at(cell.first), cell.second});
        }
        side->changedCells = cells;
    }
    QVector<int> differing;
    // Positions rise with the old row numbers, so the list stays ascending.
    for (int row : qAsConst(comparison.differingRows)) {
        if (row < rows && position.at(row) >= 0)
            differing.append(position.at(row));
    }
    comparison.differingRows = differing;
    return labels;
}

// Builds a table with a label in the first cell and then one cell per header list. By index, a row
// holds the names at one position; otherwise, a row holds the positions of one name.
HeaderComparison compareHeaders(const QList<QStringList> &columnNames, bool byIndex)
{
    HeaderComparison result;
    const int items = columnNames.size();
    if (byIndex) {
        int rows = 0;
        for (const QStringList &names : columnNames)
            rows = std::max(rows, int(names.size()));
        for (int k = 0; k < rows; ++k) {
            QStringList row{intText(k + 1)};
            for (const QStringList &names : columnNames)
                row << (k < names.size() ? names.at(k) : QString());
            result.rows.append(row);
        }
    } else {
        QHash<QString, QVector<QStringList>> positions;
        QStringList distinct;
        for (int i = 0; i < items; ++i) {
            const QStringList &names = columnNames.at(i);
            for (int p = 0; p < names.size(); ++p) {
                auto found = positions.find(names.at(p));
                if (found == positions.end()) {
                    // Each name starts with an empty list per dataset, so a dataset without the
                    // name yields an empty cell. A name that stands at positions 2 and 5 of one
                    // dataset yields "2, 5".
                    found = positions.insert(names.at(p), QVector<QStringList>(items));
                    distinct << names.at(p);
                }
                (*found)[i] << intText(p + 1);
            }
        }
        sortValues(distinct, QString());
        for (const QString &name : distinct) {
            QStringList row{name};
            const QVector<QStringList> &lists = positions.value(name);
            for (const QStringList &list : lists)
                row << list.join(QStringLiteral(", "));
            result.rows.append(row);
        }
    }
    QStringList counts{QStringLiteral("Column Count")};
    for (const QStringList &names : columnNames)
        counts << intText(names.size());
    // The counts must be the last row, because the loop below recognizes them by that place.
    result.rows.append(counts);

    const int last = result.rows.size() - 1;
    for (int r = 0; r <= last; ++r) {
        const QStringList &row = result.rows.at(r);
        // Starts at 1 to skip the label. Comparing neighbours is enough: if no neighbouring pair
        // differs, all cells are equal. With a single header list there is no pair and so no
        // difference.
        for (int i = 1; i + 1 < row.size(); ++i) {
            if (row.at(i) != row.at(i + 1)) {
                result.differentRows.insert(r);
                // Unequal column counts mark their row but are not counted as a difference of
                // their own.
                if (r != last)
                    ++result.differences;
                break;
            }
        }
    }
    return result;
}

// Counts the rows per key in each column and merges the two tables. A column outside its dataset
// counts as having no keys, so all keys of the other side are then found on that side only.
KeyExploration exploreKeys(const Dataset &top, int topColumn, const Dataset &bottom,
                           int bottomColumn, bool caseSensitive)
{
    // Keyed by the prepared text itself, so that a real cell "(empty)" stays apart from the
    // empty key.
    const auto count = [caseSensitive](const Dataset &dataset, int column) {
        QHash<QString, int> counts;
        if (column < 0 || column >= dataset.columnCount())
            return counts;
        const int rows = dataset.rowCount();
        for (int r = 0; r < rows; ++r) {
            const QString &cell = dataset.cell(RowIndex(r), ColumnIndex(column));
            ++counts[caseSensitive ? cell : cell.toLower()];
        }
        return counts;
    };
    const QHash<QString, int> topCounts = count(top, topColumn);
    const QHash<QString, int> bottomCounts = count(bottom, bottomColumn);

    // The ordered map brings the keys of both sides together and makes the result sorted by key
    // text, which the hash tables would not.
    QMap<QString, KeyCount> all;
    for (auto it = topCounts.constBegin(); it != topCounts.constEnd(); ++it) {
        KeyCount &entry = all[it.key()];
        entry.key = it.key();
        entry.topCount = it.value();
    }
    for (auto it = bottomCounts.constBegin(); it != bottomCounts.constEnd(); ++it) {
        KeyCount &entry = all[it.key()];
        entry.key = it.key();
        entry.bottomCount = it.value();
    }
    KeyExploration result;
    result.keys.reserve(all.size());
    for (const KeyCount &entry : all) {
        result.keys.append(entry);
        // Matches are counted in keys, while the non-matching totals are counted in rows. For top
        // a, a, b and bottom b, c, one key is in both, topOnly grows by 1 with 2 rows, and
        // bottomOnly by 1 with 1 row.
        if (entry.topCount > 0 && entry.bottomCount > 0) {
            ++result.keysInBoth;
        } else if (entry.topCount > 0) {
            ++result.topOnly;
            result.topNonMatchingRows += entry.topCount;
        } else {
            ++result.bottomOnly;
            result.bottomNonMatchingRows += entry.bottomCount;
        }
    }
    return result;
}

// For display only: the empty key and a real cell "(empty)" give the same text here, so the result
// cannot serve as a key.
QString keyDisplayText(const QString &key)
{
    return key.isEmpty() ? QStringLiteral("(empty)") : key;
}

DuplicateSummary summarizeDuplicates(const Dataset &result, int inputColumns)
{
    DuplicateSummary summary;
    // The columns read lie at fixed offsets behind the input columns: with 3 input columns they
    // are 5, 6 and 7 counted from 0, so the dataset needs at least 8 columns. With fewer, the
    // summary is returned unfilled.
    const int closenessColumn = inputColumns + 2;
    const int duplicateColumn = inputColumns + 3;
    const int duplicatesColumn = inputColumns + 4;
    if (inputColumns < 0 || result.columnCount() <= duplicatesColumn)
        return summary;
    const int rows = result.rowCount();
    for (int r = 0; r < rows; ++r) {
        // The explicit return type keeps the reference; a deduced one would copy the text on each
        // call.
        const auto cell = [&result, r](int column) -> const QString & {
            return result.cell(RowIndex(r), ColumnIndex(column));
        };
        bool ok = false;
        if (cell(duplicateColumn) == QLatin1String("true")) {
            summary.duplicateRows.insert(r);
            ++summary.duplicateRowCount;
            // A closeness that is not readable as an integer is left out of closenessCounts, but
            // its row has already been counted as a duplicate.
            const int closeness = textToInt(cell(closenessColumn), false, false, &ok);
            if (ok)
                ++summary.closenessCounts[closeness];
        } else {
            ++summary.nonDuplicateRowCount;
            // The number of duplicates is read only from rows not flagged "true", so
            // largestDuplicates is the maximum over those rows.
            const int n = textToInt(cell(duplicatesColumn), false, false, &ok);
            if (ok) {
                ++summary.duplicatesCounts[n];
                summary.largestDuplicates = std::max(summary.largestDuplicates, n);
            }
        }
    }
    return summary;
}
