/*
 * Collects the fails of rule checks, answers with a status or a text for a cell, row or column,
 * and renumbers the results when rows are dropped. One hash holds the worst result per (row,
 * column) pair, where -1 in either place stands for the whole row or column. Separate hashes count
 * fails per rule, by row and by column, and list the rules each cell failed. The record methods
 * update the worst result and the counts together, and the queries rely on that.
 */
#include "data/dataset.h"

#include "data/textutils.h"

#include <QCoreApplication>

#include <algorithm>

namespace
{

// Only 0 to 2 are stored. That leaves 3 free for ruleStatus() to mean that nothing is recorded.
bool isRecordedResult(int result)
{
    return result >= 0 && result <= 2;
}

QString columnRuleName(int rule)
{
    // The naming function is optional. Without it rule 7 reads "Column rule 7", subject to
    // translation.
    if (Dataset::columnRuleNameFunction)
        return Dataset::columnRuleNameFunction(rule, false);
    return QCoreApplication::translate("Dataset", "Column rule %1").arg(rule);
}

QString datasetRuleName(int rule)
{
    if (Dataset::datasetRuleNameFunction)
        return Dataset::datasetRuleNameFunction(rule, false);
    return QCoreApplication::translate("Dataset", "Dataset rule %1").arg(rule);
}

// One line per counted rule, in rule-code order so that the text does not depend on hashing.
void appendCountLines(QStringList &lines, const QHash<int, int> &counts, const QString &format,
                      QString (*name)(int))
{
    QList<int> rules = counts.keys();
    std::sort(rules.begin(), rules.end());
    // Name and count are filled in by a single arg() call, so a rule name that itself contains
    // "%2" is not mistaken for the place of the count.
    for (int rule : rules)
        lines.append(format.arg(name(rule), QString::number(counts.value(rule))));
}

} // namespace

void Dataset::raiseRuleResult(int row, int column, int result)
{
    if (!isRecordedResult(result))
        return;
    const QPair<int, int> key(row, column);
    // The stored value can only rise: after 1, a result of 0 changes nothing and a result of 2
    // replaces it.
    auto it = m_worstRuleResult.find(key);
    if (it == m_worstRuleResult.end())
        m_worstRuleResult.insert(key, result);
    else if (result > it.value())
        it.value() = result;
}

// One failed cell shows at three levels. Result 1 at row 4, column 2 raises the entries (4, 2),
// (4, -1) and (-1, 2), so row and column status need no search through the cells.
void Dataset::recordCellRuleFail(RowIndex row, ColumnIndex column, int rule, int result)
{
    // raiseRuleResult() makes the same test but protects only the worst results; the counters
    // below need their own.
    if (!isRecordedResult(result))
        return;
    raiseRuleResult(row.value(), column.value(), result);
    raiseRuleResult(row.value(), -1, result);
    raiseRuleResult(-1, column.value(), result);
    ++m_columnRuleFailsByRow[row.value()][rule];
    ++m_columnRuleFailsByColumn[column.value()][rule];
    m_cellRuleFails.insert(qMakePair(row.value(), column.value()), rule);
}

// Touches no row entry, as the fail belongs to the column as a whole. Its count shares a hash with
// the cell fails, so a column's number for a rule is the sum of both.
void Dataset::recordColumnRuleFail(ColumnIndex column, int rule, int result)
{
    if (!isRecordedResult(result))
        return;
    raiseRuleResult(-1, column.value(), result);
    ++m_columnRuleFailsByColumn[column.value()][rule];
}

// Raises the same (-1, column) entry as a column rule does, but counts separately so that the text
// can tell the two kinds apart.
void Dataset::recordColumnDatasetRuleFail(ColumnIndex column, int rule, int result)
{
    if (!isRecordedResult(result))
        return;
    raiseRuleResult(-1, column.value(), result);
    ++m_datasetRuleFailsByColumn[column.value()][rule];
}

void Dataset::recordRowDatasetRuleFail(RowIndex row, int rule, int result)
{
    if (!isRecordedResult(result))
        return;
    raiseRuleResult(row.value(), -1, result);
    ++m_datasetRuleFailsByRow[row.value()][rule];
}

void Dataset::clearRuleResults()
{
    // All six hashes are cleared together. Counts left behind would stay hidden while the first is
    // empty and reappear with the next recorded fail.
    m_worstRuleResult.clear();
    m_datasetRuleFailsByRow.clear();
    m_datasetRuleFailsByColumn.clear();
    m_columnRuleFailsByRow.clear();
    m_columnRuleFailsByColumn.clear();
    m_cellRuleFails.clear();
}

bool Dataset::hasRuleResults() const
{
    // Each record method raises a worst result before it counts, so this one hash tells whether
    // anything is recorded.
    return !m_worstRuleResult.isEmpty();
}

int Dataset::ruleStatus(RowIndex row, ColumnIndex column) const
{
    // An index of -1 asks for the summary of the whole row or column.
    return m_worstRuleResult.value(qMakePair(row.value(), column.value()), 3);
}

QString Dataset::ruleFailText(RowIndex row, ColumnIndex column, int maxLength) const
{
    if (m_worstRuleResult.isEmpty())
        return QString();
    const QString datasetFormat =
        QCoreApplication::translate("Dataset", "Dataset rule fail: %1 (%2)");
    const QString columnFormat =
        QCoreApplication::translate("Dataset", "Column rule fail: %1 (%2)");

    QStringList lines;
    // An invalid column asks for the row's text, an invalid row for the column's, and two valid
    // indices for the cell's. Rows and columns list counts per rule, a cell just the rule names.
    if (!column.isValid()) {
        appendCountLines(lines, m_datasetRuleFailsByRow.value(row.value()), datasetFormat,
                         datasetRuleName);
        appendCountLines(lines, m_columnRuleFailsByRow.value(row.value()), columnFormat,
                         columnRuleName);
    } else if (row.isValid()) {
        // QMultiHash::values lists the most recently recorded fail first.
        const QList<int> rules = m_cellRuleFails.values(qMakePair(row.value(), column.value()));
        const QString cellFormat = QCoreApplication::translate("Dataset", "Column rule fail: %1");
        for (int rule : rules)
            lines.append(cellFormat.arg(columnRuleName(rule)));
    } else {
        appendCountLines(lines, m_datasetRuleFailsByColumn.value(column.value()), datasetFormat,
                         datasetRuleName);
        appendCountLines(lines, m_columnRuleFailsByColumn.value(column.value()), columnFormat,
                         columnRuleName);
    }
    // The length limit applies to the joined text, not to each line.
    return elideText(lines.join(QLatin1Char('\n')), maxLength);
}

// Returns the number of rows dropped. Rows beyond the end of keep stay, so a short or empty list
// drops nothing it does not mention.
int Dataset::keepRows(const QVector<bool> &keep)
{
    const int oldCount = m_rowCount;
    // Maps old rows to new ones, -1 meaning dropped. With 4 rows and keep = true, false, true, the
    // map is 0, -1, 1, 2, the kept rows are 0, 2, 3, and 1 is returned.
    QVector<int> newIndex(oldCount, -1);
    std::vector<int> kept;
    kept.reserve(size_t(oldCount));
    for (int r = 0; r < oldCount; ++r) {
        if (r >= keep.size() || keep.at(r)) {
            newIndex[r] = int(kept.size());
            kept.push_back(r);
        }
    }
    const int dropped = oldCount - int(kept.size());
    if (dropped > 0)
        selectRows(kept);
    if (dropped == 0 || !hasRuleResults())
        return dropped;
    const auto mapRow = [&newIndex](int row) {
        return row >= 0 && row < newIndex.size() ? newIndex.at(row) : row;
    };
    // Row -1 stands for a whole column and stays.
    QHash<QPair<int, int>, int> worst;
    for (auto it = m_worstRuleResult.cbegin(); it != m_worstRuleResult.cend(); ++it) {
        // The sign is tested on the old row, because after mapping -1 would mean a dropped row and
        // could not be told from a whole-column entry.
        const int row = it.key().first < 0 ? -1 : mapRow(it.key().first);
        if (it.key().first < 0 || row >= 0)
            worst.insert(qMakePair(row, it.key().second), it.value());
    }
    m_worstRuleResult = worst;
    // Only hashes keyed by row need new keys. The per-column counts are left alone and still
    // include the fails of dropped rows.
    for (auto *byRow : {&m_datasetRuleFailsByRow, &m_columnRuleFailsByRow}) {
        QHash<int, QHash<int, int>> moved;
        for (auto it = byRow->cbegin(); it != byRow->cend(); ++it) {
            const int row = mapRow(it.key());
            if (row >= 0)
                moved.insert(row, it.value());
        }
        *byRow = moved;
    }
    QMultiHash<QPair<int, int>, int> cells;
    for (auto it = m_cellRuleFails.cbegin(); it != m_cellRuleFails.cend(); ++it) {
        const int row = mapRow(it.key().first);
        if (row >= 0)
            cells.insert(qMakePair(row, it.key().second), it.value());
    }
    m_cellRuleFails = cells;
    return dropped;
}
