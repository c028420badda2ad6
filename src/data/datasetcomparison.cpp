#include "data/datasetcomparison.h"

#include "data/numbertext.h"

#include <QHash>

#include <algorithm>

namespace
{

QStringList emptyRow(int columns)
{
    QStringList cells;
    cells.reserve(columns);
    for (int c = 0; c < columns; ++c)
        cells << QString();
    return cells;
}

void appendFiller(ComparedSide &side, const QStringList &filler)
{
    side.dataset.appendRowOfSharedCells(filler, true);
    side.fillerRows.insert(side.dataset.rowCount() - 1);
}

void alignByRow(const Dataset &left, const Dataset &right, DatasetComparison &result)
{
    const int n = std::max(left.rowCount(), right.rowCount());
    result.left.dataset = left;
    result.right.dataset = right;
    for (ComparedSide *side : {&result.left, &result.right}) {
        const QStringList filler = emptyRow(side->dataset.columnCount());
        while (side->dataset.rowCount() < n)
            appendFiller(*side, filler);
    }
}

void alignByKey(const Dataset &left, const Dataset &right, const DatasetComparisonOptions &options,
                DatasetComparison &result)
{
    const int leftColumn = options.leftKey - 1;
    const int rightColumn = options.rightKey - 1;
    if (leftColumn < 0 || rightColumn < 0 || leftColumn >= left.columnCount() ||
        rightColumn >= right.columnCount())
        return;

    // One list of rows per key, in row order; the keys in order of first occurrence on the
    // left, then the keys only the right has.
    QHash<QString, int> keyNumber;
    QStringList keys;
    QVector<QVector<int>> leftRows;
    QVector<QVector<int>> rightRows;
    const auto index = [&](const Dataset &dataset, int column, bool isLeft) {
        const int rows = dataset.rowCount();
        for (int r = 0; r < rows; ++r) {
            QString key = dataset.cell(RowIndex(r), ColumnIndex(column));
            if (!options.caseSensitive)
                key = key.toLower();
            auto found = keyNumber.constFind(key);
            int number;
            if (found == keyNumber.constEnd()) {
                number = keys.size();
                keyNumber.insert(key, number);
                keys << key;
                leftRows.append(QVector<int>());
                rightRows.append(QVector<int>());
            } else {
                number = found.value();
            }
            (isLeft ? leftRows : rightRows)[number].append(r);
        }
    };
    index(left, leftColumn, true);
    index(right, rightColumn, false);

    QVector<int> order(keys.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    if (options.sortByKey) {
        QString dateFormat;
        left.guessDateFormat(ColumnIndex(leftColumn), options.dateFormats, &dateFormat, 50);
        QStringList sorted = keys;
        sortValues(sorted, dateFormat);
        for (int i = 0; i < sorted.size(); ++i)
            order[i] = keyNumber.value(sorted.at(i));
    }

    for (ComparedSide *side : {&result.left, &result.right}) {
        const Dataset &source = side == &result.left ? left : right;
        side->dataset.setColumnCount(source.columnCount());
        if (source.hasHeader())
            side->dataset.setHeader(source.headerNames());
    }
    const QStringList leftFiller = emptyRow(left.columnCount());
    const QStringList rightFiller = emptyRow(right.columnCount());
    for (int number : order) {
        const QVector<int> &l = leftRows.at(number);
        const QVector<int> &r = rightRows.at(number);
        const int m = std::max(l.size(), r.size());
        for (int i = 0; i < m; ++i) {
            if (i < l.size())
                result.left.dataset.appendRowOfSharedCells(left.row(RowIndex(l.at(i))), true);
            else
                appendFiller(result.left, leftFiller);
            if (i < r.size())
                result.right.dataset.appendRowOfSharedCells(right.row(RowIndex(r.at(i))), true);
            else
                appendFiller(result.right, rightFiller);
        }
    }
}

void markCells(const DatasetComparisonOptions &options, DatasetComparison &result)
{
    const Dataset &left = result.left.dataset;
    const Dataset &right = result.right.dataset;
    const int leftColumns = left.columnCount();
    const int rightColumns = right.columnCount();
    const int maxColumns = std::max(leftColumns, rightColumns);
    const int rows = std::min(left.rowCount(), right.rowCount());
    for (int r = 0; r < rows; ++r) {
        bool differs = false;
        if (result.left.fillerRows.contains(r) || result.right.fillerRows.contains(r)) {
            result.left.changedCells.append({r, -1});
            result.right.changedCells.append({r, -1});
            differs = true;
        } else {
            const QStringList &leftRow = left.row(RowIndex(r));
            const QStringList &rightRow = right.row(RowIndex(r));
            for (int c = 0; c < maxColumns; ++c) {
                if (c >= leftColumns) {
                    result.right.changedCells.append({r, c});
                    differs = true;
                } else if (c >= rightColumns) {
                    result.left.changedCells.append({r, c});
                    differs = true;
                } else if (leftRow.at(c) != rightRow.at(c)) {
                    result.left.changedCells.append({r, c});
                    result.right.changedCells.append({r, c});
                    differs = true;
                }
            }
        }
        if (differs)
            ++result.rowDifferences;
        if ((options.show == 1 && differs) || (options.show == 2 && !differs))
            result.hiddenRows.append(r);
    }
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
        ++result.headerDifferences;
    }
}

} // namespace

DatasetComparison compareDatasets(const Dataset &left, const Dataset &right,
                                  const DatasetComparisonOptions &options)
{
    DatasetComparison result;
    if (options.byKey)
        alignByKey(left, right, options, result);
    else
        alignByRow(left, right, result);
    markCells(options, result);
    markHeaders(result);
    return result;
}

QStringList dropHiddenRows(DatasetComparison &comparison)
{
    if (comparison.hiddenRows.isEmpty())
        return QStringList();
    const int rows = comparison.left.dataset.rowCount();
    // New position of every aligned row, -1 for a hidden one.
    QVector<int> position(rows, 0);
    for (int row : qAsConst(comparison.hiddenRows)) {
        if (row >= 0 && row < rows)
            position[row] = -1;
    }
    QStringList labels;
    int next = 0;
    for (int r = 0; r < rows; ++r) {
        if (position.at(r) < 0)
            continue;
        position[r] = next++;
        labels << intText(r + 1);
    }
    for (ComparedSide *side : {&comparison.left, &comparison.right}) {
        Dataset kept;
        kept.setColumnCount(side->dataset.columnCount());
        if (side->dataset.hasHeader())
            kept.setHeader(side->dataset.headerNames());
        for (int r = 0; r < rows && r < side->dataset.rowCount(); ++r) {
            if (position.at(r) >= 0)
                kept.appendRowOfSharedCells(side->dataset.row(RowIndex(r)), true);
        }
        side->dataset = std::move(kept);
        QSet<int> fillers;
        for (int row : qAsConst(side->fillerRows)) {
            if (row < rows && position.at(row) >= 0)
                fillers.insert(position.at(row));
        }
        side->fillerRows = fillers;
        QVector<QPair<int, int>> cells;
        for (const auto &cell : qAsConst(side->changedCells)) {
            if (cell.first < rows && position.at(cell.first) >= 0)
                cells.append({position.at(cell.first), cell.second});
        }
        side->changedCells = cells;
    }
    return labels;
}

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
    result.rows.append(counts);

    const int last = result.rows.size() - 1;
    for (int r = 0; r <= last; ++r) {
        const QStringList &row = result.rows.at(r);
        for (int i = 1; i + 1 < row.size(); ++i) {
            if (row.at(i) != row.at(i + 1)) {
                result.differentRows.insert(r);
                if (r != last)
                    ++result.differences;
                break;
            }
        }
    }
    return result;
}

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

QString keyDisplayText(const QString &key)
{
    return key.isEmpty() ? QStringLiteral("(empty)") : key;
}

DuplicateSummary summarizeDuplicates(const Dataset &result, int inputColumns)
{
    DuplicateSummary summary;
    const int closenessColumn = inputColumns + 2;
    const int duplicateColumn = inputColumns + 3;
    const int duplicatesColumn = inputColumns + 4;
    if (inputColumns < 0 || result.columnCount() <= duplicatesColumn)
        return summary;
    const int rows = result.rowCount();
    for (int r = 0; r < rows; ++r) {
        const QStringList &row = result.row(RowIndex(r));
        bool ok = false;
        if (row.at(duplicateColumn) == QLatin1String("true")) {
            summary.duplicateRows.insert(r);
            ++summary.duplicateRowCount;
            const int closeness = textToInt(row.at(closenessColumn), false, false, &ok);
            if (ok)
                ++summary.closenessCounts[closeness];
        } else {
            ++summary.nonDuplicateRowCount;
            const int n = textToInt(row.at(duplicatesColumn), false, false, &ok);
            if (ok) {
                ++summary.duplicatesCounts[n];
                summary.largestDuplicates = std::max(summary.largestDuplicates, n);
            }
        }
    }
    return summary;
}
