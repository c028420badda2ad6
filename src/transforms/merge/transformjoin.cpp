#include "transforms/merge/transformjoin.h"

#include "app/runstate.h"
#include "data/columncells.h"
#include "data/dataset.h"
#include "data/idlecores.h"
#include "data/largearray.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/merge/keyindex.h"
#include "transforms/merge/mergecolumns.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace
{

const QString ByName = QStringLiteral("By");
const QString Include1Name = QStringLiteral("Include_Non_Matching_1");
const QString Include2Name = QStringLiteral("Include_Non_Matching_2");
const QString DetailedName = QStringLiteral("Detailed_Report");

const int ProgressStep = 1000;
// The rows of one side that make up each row of a result (-1: none).
using RowList = LargeVector<int>;
// Results from this many rows on gather their columns on several threads.
const int ParallelGatherRows = ParallelKeyRows;

// Threads for gathering the columns of a large result: the idle cores, at most one per
// column.
int gatherThreads(int columns)
{
    return std::max(1, std::min(idleProcessorCores(), columns));
}

// Bottom rows without a match carry their key in the top key column: keyCells (the top key
// column of the result) gets the bottom key (column kB, counted from 1) of each such row.
void giveUnmatchedBottomKeys(QVector<QString> &keyCells, const RowList &topOf,
                             const Dataset &bottom, const RowList &bottomOf, int kB)
{
    const QVector<QString> &bottomKeys = bottom.columnCells(ColumnIndex(kB - 1));
    for (size_t i = 0; i < topOf.size(); ++i) {
        if (topOf[i] < 0)
            keyCells[int(i)] = bottomKeys.at(bottomOf[i]);
    }
}

// The columns of a joined result, gathered from the rows paired up (top rows topOf, bottom rows
// bottomOf, -1: none), the bottom key column left out (kT, kB: the key columns, counted from
// 1). Empty when progress asked to stop.
QVector<QVector<QString>> gatheredColumns(const Dataset &top, const RowList &topOf,
                                          const Dataset &bottom, const RowList &bottomOf, int kT,
                                          int kB, const ProgressCallback &progress)
{
    const int cT = top.columnCount();
    const int cB = bottom.columnCount();
    const int width = cT + cB - 1;
    // The columns are gathered before they go into the result, which then takes them as
    // they are, without making empty columns of its own first.
    // Each result column: the top or bottom column it comes from and the rows it takes.
    struct Source {
        const QVector<QString> *cells;
        const RowList *rows;
    };
    std::vector<Source> sources;
    for (int c = 0; c < cT; ++c)
        sources.push_back({&top.columnCells(ColumnIndex(c)), &topOf});
    for (int c = 0; c < cB; ++c) {
        if (c != kB - 1)
            sources.push_back({&bottom.columnCells(ColumnIndex(c)), &bottomOf});
    }
    QVector<QVector<QString>> columns(width);
    QVector<QString> *gathered = columns.data();
    // Large results gather their columns on several threads, one column at a time each: the
    // sources are only read (copying a text only counts a reference, which is atomic).
    const int threads = int(topOf.size()) < ParallelGatherRows ? 1 : gatherThreads(width);
    // Only this thread reports progress (before each column it gathers) and hears Stop,
    // which leaves the columns not yet begun to nobody.
    std::atomic<int> begun{0};
    const bool gatheredAll = runInParallel(
        width, threads - 1,
        [&](int c) {
            ++begun;
            gathered[c] = gatherCells(*sources[size_t(c)].cells, *sources[size_t(c)].rows);
        },
        [&]() { return progress(double(begun) / width); });
    if (!gatheredAll)
        return {};
    giveUnmatchedBottomKeys(columns[kT - 1], topOf, bottom, bottomOf, kB);
    return columns;
}

// gatheredColumns() for inputs holding compact columns (straight from a reader, or selected
// from one): selections of their rows over the same arenas, one map of rows per side (the
// lists taken over), no cell copied. Columns whose cells are made (the keys, a side without
// compact columns) are gathered; the top key column is made when bottom rows without a match
// (`unmatchedBottom`) give it their keys.
CompactColumns selectedColumns(const Dataset &top, RowList topOf, const Dataset &bottom,
                               RowList bottomOf, int kT, int kB, bool unmatchedBottom)
{
    const CompactColumns topCompact = top.compactColumns();
    const CompactColumns bottomCompact = bottom.compactColumns();
    CompactColumn::Selector topSelector(std::move(topOf));
    CompactColumn::Selector bottomSelector(std::move(bottomOf));
    const RowList &topRows = *topSelector.rows();
    const RowList &bottomRows = *bottomSelector.rows();
    const auto take = [](const Dataset &side, const CompactColumns &compact,
                         CompactColumn::Selector &selector, int c) {
        if (!compact.isEmpty())
            return selector.select(*compact.at(c));
        return std::make_shared<CompactColumn>(
            gatherCells(side.columnCells(ColumnIndex(c)), *selector.rows()));
    };
    CompactColumns columns;
    for (int c = 0; c < top.columnCount(); ++c) {
        if (c != kT - 1 || !unmatchedBottom) {
            columns.append(take(top, topCompact, topSelector, c));
            continue;
        }
        QVector<QString> keys = gatherCells(top.columnCells(ColumnIndex(c)), topRows);
        giveUnmatchedBottomKeys(keys, topRows, bottom, bottomRows, kB);
        columns.append(std::make_shared<CompactColumn>(std::move(keys)));
    }
    for (int c = 0; c < bottom.columnCount(); ++c) {
        if (c != kB - 1)
            columns.append(take(bottom, bottomCompact, bottomSelector, c));
    }
    return columns;
}

QString rowsWord(qint64 count)
{
    return count == 1 ? QStringLiteral("row") : QStringLiteral("rows");
}

// The b bottom rows of each of the groups in bottom order (a counting sort of the rows' groups,
// -1 for none): group g holds (*bottomRows)[(*groupStart)[g] .. (*groupStart)[g + 1]).
void joinBottomRowsByGroup(const int *bottomGroup, int b, int groups, QVector<int> *groupStart,
                           QVector<int> *bottomRows)
{
    QVector<int> &start = *groupStart;
    start.fill(0, groups + 1);
    for (int r = 0; r < b; ++r) {
        if (bottomGroup[r] >= 0)
            ++start[bottomGroup[r] + 1];
    }
    for (int g = 0; g < groups; ++g)
        start[g + 1] += start[g];
    bottomRows->resize(start.at(groups));
    QVector<int> next = start;
    for (int r = 0; r < b; ++r) {
        if (bottomGroup[r] >= 0)
            (*bottomRows)[next[bottomGroup[r]]++] = r;
    }
}

// Per group whether it has rows on both sides: the top rows' groups (t of them, -1 for none)
// that hold bottom rows (groupStart as joinBottomRowsByGroup() makes it).
std::vector<char> joinMatchedGroups(const int *topGroup, int t, const QVector<int> &groupStart,
                                    int groups)
{
    std::vector<char> matched(size_t(groups), 0);
    for (int r = 0; r < t; ++r) {
        const int g = topGroup[r];
        if (g >= 0 && groupStart.at(g + 1) - groupStart.at(g) > 0)
            matched[size_t(g)] = 1;
    }
    return matched;
}

// The bottom rows (b of them) whose group is not matched.
qint64 joinUnmatchedRows(const int *bottomGroup, int b, const std::vector<char> &matched)
{
    qint64 rows = 0;
    for (int r = 0; r < b; ++r)
        rows += bottomGroup[r] >= 0 && matched[size_t(bottomGroup[r])] ? 0 : 1;
    return rows;
}

} // namespace

TransformJoin::TransformJoin()
    : KeyMatchTransform(
          TransformDescriptor(29, QStringLiteral("Join"), QStringLiteral("Join"), CategoryMerge)
              .traits(TransformTrait::KeyBased | TransformTrait::HidesDisabledParameters)
              .inputs(2, 2)
              .failsOnGoneColumns({QStringLiteral("Column_1"), QStringLiteral("Column_2")})
              .description(QStringLiteral(
                  "Merge 2 upstream datasets side by side using common (key) columns or row "
                  "numbers. The bottom upstream dataset (by vertical position) is joined to the "
                  "right of the top upstream dataset."))
              .keywords({"joins", "denormalise", "denormalize", "two", "2", "common", "keys",
                         "side", "horizontally", "unique", "ids", "inner", "outer", "left", "right",
                         "enrich"})
              .extraHelpText(QStringLiteral(
                  "NB/ Use a <b>Stack</b> transform to merge datasets one on top of another."))
              .imageName(QStringLiteral("join.png")),
          1, 3)
{
}

void TransformJoin::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    addOption(new Parameter(ParameterType::Selection, ByName, QStringLiteral("By"),
                            QStringLiteral("Key"),
                            QStringList{QStringLiteral("Key"), QStringLiteral("Row number")}),
              QStringLiteral("Choose how to join the 2 datsets."), useUserDefaults);
    Parameter *key1 = addKeyParameter(0, upstream);
    addOption(new Parameter(ParameterType::Bool, Include1Name,
                            QStringLiteral("include top non-matching rows"), false),
              QStringLiteral("Check to include rows in the top upstream dataset with no "
                             "matching value in the bottom upstream dataset ('left join')."),
              useUserDefaults);
    Parameter *key2 = addKeyParameter(1, upstream);
    addOption(new Parameter(ParameterType::Bool, Include2Name,
                            QStringLiteral("include bottom non-matching rows"), false),
              QStringLiteral("Check to include rows in the bottom upstream dataset with no "
                             "matching value in the top upstream dataset ('right join')."),
              useUserDefaults);
    addCaseSensitiveParameter(useUserDefaults,
                              QStringLiteral("Check for case sensitive matching of keys."));
    addOption(
        new Parameter(ParameterType::Bool, DetailedName, QStringLiteral("detailed report"), false),
        QStringLiteral("Report on duplicate keys in each dataset, overlap of keys in both "
                       "datasets and leading and trailing whitespace in keys. This slows "
                       "down the join."),
        useUserDefaults);

    chooseKeyColumns(key1, key2, useUserDefaults, true);
}

Dataset TransformJoin::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    if (inputs.isEmpty())
        return Dataset();
    if (inputs.size() == 1) {
        m_summary = QStringLiteral("Connect a second dataset");
        return *inputs.first()->dataset();
    }

    SourceItem *topItem = inputs.at(0);
    SourceItem *bottomItem = inputs.at(1);
    const Parameter *by = parameter(ByName);
    const Parameter *topKey = parameterForSource(topItem);
    const Parameter *bottomKey = parameterForSource(bottomItem);
    const Parameter *include1 = parameter(Include1Name);
    const Parameter *include2 = parameter(Include2Name);
    const Parameter *caseSensitive = parameter(caseSensitiveName());
    const Parameter *detailed = parameter(DetailedName);
    if (!by || !topKey || !bottomKey || !include1 || !include2 || !caseSensitive || !detailed)
        return Dataset();

    const Dataset &top = *topItem->dataset();
    const Dataset &bottom = *bottomItem->dataset();
    Dataset result =
        by->selectionIndex() == 1
            ? joinByRowNumber(top, bottom, include1->boolValue(), include2->boolValue())
            : joinByKey(top, bottom, *topKey, *bottomKey, include1->boolValue(),
                        include2->boolValue(), caseSensitive->boolValue(), detailed->boolValue(),
                        failed);
    // The loops end early with an empty result once Stop was pressed.
    if (stopRequested)
        return stopped(failed);
    return result;
}

Dataset TransformJoin::joinByRowNumber(const Dataset &top, const Dataset &bottom, bool includeTop,
                                       bool includeBottom)
{
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int cT = top.columnCount();
    const int cB = bottom.columnCount();
    int n = std::min(t, b);
    if (includeTop && includeBottom)
        n = std::max(t, b);
    else if (includeTop)
        n = t;
    else if (includeBottom)
        n = b;

    // Row r of the result lines up row r of each side; a side that has run out gives
    // empty cells (-1).
    std::vector<int> topOf;
    std::vector<int> bottomOf;
    topOf.reserve(size_t(n));
    bottomOf.reserve(size_t(n));
    int topUsed = 0;
    int bottomUsed = 0;
    for (int r = 0; r < n; ++r) {
        topOf.push_back(r < t ? r : -1);
        bottomOf.push_back(r < b ? r : -1);
        topUsed += r < t ? 1 : 0;
        bottomUsed += r < b ? 1 : 0;
    }
    Dataset result;
    if (cT + cB > 0)
        result.resize(n, cT + cB);
    for (int c = 0; c < cT + cB; ++c) {
        if (progressStops(double(c) / (cT + cB)))
            return Dataset();
        const bool fromTop = c < cT;
        result.setColumnCells(ColumnIndex(c),
                              gatherCells(fromTop ? top.columnCells(ColumnIndex(c))
                                                  : bottom.columnCells(ColumnIndex(c - cT)),
                                          fromTop ? topOf : bottomOf));
    }

    if (result.hasColumns()) {
        result.setColumnRefs(columnRefsOf(top) + columnRefsOf(bottom));
        if (top.hasHeader() || bottom.hasHeader())
            result.setHeader(columnNamesOf(top) + columnNamesOf(bottom));
        result.clearDuplicateColumnRefs();
    }

    const int rows = result.rowCount();
    m_summary = QStringLiteral("%1 %2 joined").arg(intText(rows, true), rowsWord(rows));
    m_info.append(QStringLiteral("%1 %2 used from %3 in top upstream dataset")
                      .arg(intText(topUsed, true), rowsWord(topUsed), intText(t, true)));
    m_info.append(QStringLiteral("%1 %2 used from %3 in bottom upstream dataset")
                      .arg(intText(bottomUsed, true), rowsWord(bottomUsed), intText(b, true)));
    return result;
}

Dataset TransformJoin::joinByKey(const Dataset &top, const Dataset &bottom, const Parameter &topKey,
                                 const Parameter &bottomKey, bool includeTop, bool includeBottom,
                                 bool caseSensitive, bool detailed, bool &failed)
{
    ColumnIndex topColumn;
    ColumnIndex bottomColumn;
    if (!keyColumns(topKey, top, bottomKey, bottom, topColumn, bottomColumn)) {
        m_summary = QStringLiteral("No changes");
        return top;
    }
    const int kT = topColumn.value() + 1;
    const int kB = bottomColumn.value() + 1;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int cT = top.columnCount();
    const int cB = bottom.columnCount();
    // The bottom key column is left out of every row, so the top key column carries the key
    // of joined, left and right rows alike.
    const int width = cT + cB - 1;
    // Every key is hashed once: the distinct keys of the smaller side are numbered as
    // groups, the other side's keys are only looked up (-1: no such key there).
    // Every row's group is written by the grouping, where the pages of a large side are first
    // touched on the threads that share out its rows.
    const std::unique_ptr<int[]> topGroups(new int[size_t(t)]);
    const std::unique_ptr<int[]> bottomGroups(new int[size_t(b)]);
    const int *const topGroup = topGroups.get();
    const int *const bottomGroup = bottomGroups.get();
    // Numbering the keys is the first third of the work, joining the rows the rest.
    KeyIndex keys(std::min(t, b));
    const ProgressCallback grouping = progressCallback(0.0, 0.3);
    const bool grouped = t < b ? groupKeys(top, topColumn, caseSensitive, topGroups.get(), bottom,
                                           bottomColumn, bottomGroups.get(), keys, grouping)
                               : groupKeys(bottom, bottomColumn, caseSensitive, bottomGroups.get(),
                                           top, topColumn, topGroups.get(), keys, grouping);
    if (!grouped)
        return Dataset();
    const int groups = keys.size();

    // The bottom rows of each group in bottom order: group g holds
    // bottomRows[groupStart[g] .. groupStart[g + 1]).
    QVector<int> groupStart;
    QVector<int> bottomRows;
    joinBottomRowsByGroup(bottomGroup, b, groups, &groupStart, &bottomRows);
    const auto bottomCount = [&groupStart](int g) {
        return g < 0 ? 0 : groupStart.at(g + 1) - groupStart.at(g);
    };

    // Groups with rows on both sides: their keys are the matched keys.
    std::vector<char> matched;
    if (includeBottom || detailed)
        matched = joinMatchedGroups(topGroup, t, groupStart, groups);
    const qint64 rightRows = includeBottom ? joinUnmatchedRows(bottomGroup, b, matched) : 0;

    // The rows of the result as pairs of a top and a bottom row (-1: none): the joined rows
    // in top order, each with its group's bottom rows in bottom order, then the top rows
    // without a match, then the bottom rows without one. The columns are gathered from these
    // pairs afterwards, one column at a time. The top rows go in pieces of ProgressStep rows,
    // on the idle cores: each piece's pairs and rows without a match are counted, then
    // written where the pieces before leave off.
    const int pieces = (t + ProgressStep - 1) / ProgressStep;
    const int threads = keyPassThreads(t, pieces);
    std::vector<qint64> pairsBefore(size_t(pieces) + 1, 0);
    std::vector<qint64> leftBefore(size_t(pieces) + 1, 0);
    const auto pieceEnd = [t](int piece) { return std::min(t, (piece + 1) * ProgressStep); };
    std::atomic<int> begun{0};
    const bool counted = runInParallel(
        pieces, threads - 1,
        [&](int piece) {
            ++begun;
            qint64 joined = 0;
            qint64 left = 0;
            for (int r = piece * ProgressStep; r < pieceEnd(piece); ++r) {
                const int count = bottomCount(topGroup[r]);
                joined += count;
                left += count == 0 ? 1 : 0;
            }
            pairsBefore[size_t(piece) + 1] = joined;
            leftBefore[size_t(piece) + 1] = left;
        },
        [&]() { return !progressStops(0.3 + 0.2 * (double(begun) * ProgressStep) / t); });
    if (!counted)
        return Dataset();
    for (size_t p = 0; p < size_t(pieces); ++p) {
        pairsBefore[p + 1] += pairsBefore[p];
        leftBefore[p + 1] += leftBefore[p];
    }
    const qint64 pairs = pairsBefore.back();
    const qint64 leftRows = includeTop ? leftBefore.back() : 0;
    const qint64 total = pairs + leftRows + rightRows;
    if (total > std::numeric_limits<int>::max()) {
        m_warnings.append(QStringLiteral("Too many rows"));
        m_summary = QStringLiteral("Too many rows");
        failed = true;
        return Dataset();
    }
    // The two lists are made side by side: first touching fresh memory is most of their cost.
    RowList topOf;
    RowList bottomOf;
    runInParallel(2, threads > 1 && total >= ParallelGatherRows ? 1 : 0,
                  [&](int list) { (list == 0 ? topOf : bottomOf).assign(size_t(total), -1); });
    runInParallel(pieces, threads - 1, [&](int piece) {
        size_t pairAt = size_t(pairsBefore[size_t(piece)]);
        size_t leftAt = size_t(pairs + leftBefore[size_t(piece)]);
        for (int r = piece * ProgressStep; r < pieceEnd(piece); ++r) {
            const int g = topGroup[r];
            const int count = bottomCount(g);
            if (count == 0) {
                if (includeTop)
                    topOf[leftAt++] = r;
                continue;
            }
            const int first = groupStart.at(g);
            for (int i = first; i < first + count; ++i) {
                topOf[pairAt] = r;
                bottomOf[pairAt++] = bottomRows.at(i);
            }
        }
    });
    if (includeBottom) {
        size_t rightAt = size_t(pairs + leftRows);
        for (int r = 0; r < b; ++r) {
            const int g = bottomGroup[r];
            if (g < 0 || !matched[size_t(g)])
                bottomOf[rightAt++] = r;
        }
    }

    Dataset result;
    const CompactColumns topCompact = top.compactColumns();
    const CompactColumns bottomCompact = bottom.compactColumns();
    if (!topCompact.isEmpty() || !bottomCompact.isEmpty()) {
        if (progressStops(0.5))
            return Dataset();
        result.setCompactColumns(selectedColumns(top, std::move(topOf), bottom, std::move(bottomOf),
                                                 kT, kB, rightRows > 0),
                                 int(total));
    } else {
        QVector<QVector<QString>> columns =
            gatheredColumns(top, topOf, bottom, bottomOf, kT, kB, progressCallback(0.5, 1.0));
        if (columns.isEmpty())
            return Dataset();
        result.appendInternedColumns(std::move(columns), int(total));
    }

    QList<ColumnRef> refs = columnRefsOf(top) + columnRefsOf(bottom);
    refs.removeAt(cT + kB - 1);
    result.setColumnRefs(refs);
    if (top.hasHeader() || bottom.hasHeader()) {
        QStringList names = columnNamesOf(top) + columnNamesOf(bottom);
        names.removeAt(cT + kB - 1);
        result.setHeader(names);
    }
    result.clearDuplicateColumnRefs();

    const int rows = result.rowCount();
    m_summary = QStringLiteral("%1 %2 joined").arg(intText(rows, true), rowsWord(rows));
    m_info.append(QStringLiteral("%1 rows have keys in both datasets").arg(intText(pairs, true)));

    if (detailed) {
        // The reports come from the keys' groups: a row misses when its key has no rows on the
        // other side, and the side whose keys were only looked up has its other keys numbered
        // now, so that each side's rows can be counted per key.
        int matchedKeys = 0;
        for (int g = 0; g < groups; ++g)
            matchedKeys += matched[size_t(g)] ? 1 : 0;
        const auto missed = [&matched](const int *groupOf) {
            return [&matched, groupOf](int r) {
                return groupOf[r] < 0 || !matched[size_t(groupOf[r])];
            };
        };
        const QString topLabel = topKey.label();
        const QString bottomLabel = bottomKey.label();
        const int topOnly = reportMissedKeys(m_info, topLabel, top, topColumn, missed(topGroup));
        const int bottomOnly =
            reportMissedKeys(m_info, bottomLabel, bottom, bottomColumn, missed(bottomGroup));
        m_info.append(QStringLiteral("%1 unique keys appear in both datasets")
                          .arg(intText(matchedKeys, true)));
        m_info.append(QStringLiteral("%1 top only").arg(intText(topOnly, true)));
        m_info.append(QStringLiteral("%1 bottom only").arg(intText(bottomOnly, true)));
        const bool topProbed = !(t < b);
        const Dataset &probe = topProbed ? top : bottom;
        LargeVector<int> probeGroups(static_cast<size_t>(probe.rowCount()));
        if (!::numberKeys(probe, topProbed ? topColumn : bottomColumn, caseSensitive,
                          probeGroups.data(), keys, 0.0, 1.0, [](double) { return true; }))
            return Dataset();
        const auto keyOf = [&keys](int g) { return keys.key(g); };
        reportRepeatedKeys(m_warnings, topLabel,
                           rowsPerGroup(topProbed ? probeGroups.data() : topGroup, t, keys.size()),
                           keyOf, caseSensitive);
        reportRepeatedKeys(
            m_warnings, bottomLabel,
            rowsPerGroup(topProbed ? bottomGroup : probeGroups.data(), b, keys.size()), keyOf,
            caseSensitive);
        // The keys are looked over once more: the window goes on repainting meanwhile.
        const auto stillWorking = [this]() { emit processed(0.99); };
        reportWhitespaceKeys(m_info, topLabel, top, topColumn, stillWorking);
        reportWhitespaceKeys(m_info, bottomLabel, bottom, bottomColumn, stillWorking);
    }
    return result;
}

QList<QPair<QString, bool>> TransformJoin::parameterStates() const
{
    const Parameter *by = parameter(ByName);
    if (!by)
        return {};
    const bool byKey = by->selectionIndex() != 1;
    return {qMakePair(keyColumn1Name(), byKey), qMakePair(keyColumn2Name(), byKey),
            qMakePair(caseSensitiveName(), byKey), qMakePair(DetailedName, byKey)};
}
