#include "transforms/row/transformunique.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/columnoptiontext.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{

const QString ColumnOptionsName = QStringLiteral("Column_Options");
const QString DelimName = QStringLiteral("Delim");
const QString ConcatIgnoreEmptyName = QStringLiteral("Concat_Ignore_Empty");
const QString CountName = QStringLiteral("Count");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString DrilldownName = QStringLiteral("Drilldown");

const int GuessedDateType = 3;

bool isKnownOperation(int code)
{
    return uniqueOperationIndex(code) >= 0;
}

QString removedSummary(qint64 removed)
{
    if (removed == 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 row(s) removed").arg(intText(removed, true));
}

// Distinct texts of the rows with how often each occurs.
QHash<QString, int> textCounts(ColumnTexts &texts, const int *rows, int count)
{
    QHash<QString, int> counts;
    for (int i = 0; i < count; ++i)
        ++counts[texts.text(rows[i])];
    return counts;
}

// The key columns among the options; a key column that is gone adds a line to *lostKeys.
QList<ColumnIndex> uniqueKeyColumns(const Dataset &data, const QList<UniqueColumnOption> &options,
                                    const Parameter &columnOptions, QStringList *lostKeys)
{
    QList<ColumnIndex> keys;
    const QHash<ColumnRef, QString> rememberedNames = columnOptions.columnNames();
    for (const ColumnRef &ref : uniqueColumnsWithOperation(options, UniqueKeepUnique)) {
        const ColumnIndex index = data.columnIndexForRef(ref);
        if (index.isValid()) {
            keys.append(index);
            continue;
        }
        // An entry beyond the input's columns has no reference; the framework's line about
        // the option names its position.
        const QString name = rememberedNames.value(ref);
        lostKeys->append(QStringLiteral("Key column %1of '%2' not found in the input")
                             .arg(ref.isNull() ? QString()
                                               : QStringLiteral("'%1' ").arg(
                                                     name.isEmpty() ? ref.toString() : name),
                                  columnOptions.label()));
    }
    return keys;
}

// Sum, Average and the numeric Maximum and Minimum (op) of one column, in one pass over the
// rows in row order: each group's numbers are added and compared in the same order as when
// its rows are read one after another. Sums and averages go to madeTexts, the rows that win
// Maximum or Minimum to takenRows.
void uniqueNumericColumn(int op, const ColumnValues &values, const RowIds &groupOfRow, int rowCount,
                         int groupCount, std::vector<int> &takenRows,
                         std::vector<QString> &madeTexts)
{
    const bool extreme = op == UniqueMaximum || op == UniqueMinimum;
    if (!extreme) {
        std::vector<double> sums(size_t(groupCount), 0.0);
        std::vector<qint64> counts(size_t(groupCount), 0);
        for (int r = 0; r < rowCount; ++r) {
            const double value = values.at(r);
            if (std::isnan(value))
                continue;
            const size_t g = size_t(groupOfRow[size_t(r)]);
            sums[g] += value;
            ++counts[g];
        }
        std::vector<QString> &out = madeTexts;
        out.resize(size_t(groupCount));
        for (size_t g = 0; g < size_t(groupCount); ++g) {
            if (op == UniqueSum)
                out[g] = doubleText(sums[g]);
            else if (counts[g] > 0)
                out[g] = doubleText(sums[g] / double(counts[g]));
        }
        return;
    }
    // The first row with the greatest (smallest) number wins, as in a scan of the group.
    const bool maximum = op == UniqueMaximum;
    std::vector<double> best(size_t(groupCount), maximum ? -std::numeric_limits<double>::max()
                                                         : std::numeric_limits<double>::max());
    std::vector<int> &bestRow = takenRows;
    bestRow.assign(size_t(groupCount), -1);
    for (int r = 0; r < rowCount; ++r) {
        const double value = values.at(r);
        if (std::isnan(value))
            continue;
        const size_t g = size_t(groupOfRow[size_t(r)]);
        if (maximum ? value > best[g] : value < best[g]) {
            best[g] = value;
            bestRow[g] = r;
        }
    }
}

// The cell of a group (its `count` rows) in a column whose operation reads the group's rows:
// the row a Keep takes into *takenRow, or the text made for the group into *madeText.
inline void uniqueGroupCell(int op, ColumnTexts &columnTexts, const int *rows, int count,
                            bool ignoreEmpty, const QString &delim, int *takenRow,
                            QString *madeText)
{
    auto cellOf = [&](int i) { return columnTexts.text(rows[i]); };
    switch (op) {
    case UniqueKeepFirstNonEmpty:
        for (int i = 0; i < count; ++i) {
            if (!columnTexts.isEmpty(rows[i])) {
                *takenRow = rows[i];
                break;
            }
        }
        break;
    case UniqueKeepLastNonEmpty:
        for (int i = count - 1; i >= 0; --i) {
            if (!columnTexts.isEmpty(rows[i])) {
                *takenRow = rows[i];
                break;
            }
        }
        break;
    case UniqueConcat:
    case UniqueConcatDistinct: {
        const bool distinct = op == UniqueConcatDistinct;
        QSet<QString> taken;
        QStringList parts;
        for (int i = 0; i < count; ++i) {
            const QString &cell = cellOf(i);
            if (ignoreEmpty && cell.isEmpty())
                continue;
            if (distinct) {
                if (taken.contains(cell))
                    continue;
                taken.insert(cell);
            }
            parts.append(cell);
        }
        *madeText = parts.join(delim);
        break;
    }
    case UniqueCountDistinct:
        *madeText = intText(textCounts(columnTexts, rows, count).size());
        break;
    case UniqueCountUnique:
    case UniqueCountDuplicate: {
        const bool once = op == UniqueCountUnique;
        const QHash<QString, int> counts = textCounts(columnTexts, rows, count);
        qint64 n = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (once ? it.value() == 1 : it.value() > 1)
                ++n;
        }
        *madeText = intText(n);
        break;
    }
    case UniqueCountEmpty:
    case UniqueCountNonEmpty: {
        const bool empty = op == UniqueCountEmpty;
        qint64 n = 0;
        for (int i = 0; i < count; ++i) {
            if (cellOf(i).isEmpty() == empty)
                ++n;
        }
        *madeText = intText(n);
        break;
    }
    default: // the rest is taken whole
        break;
    }
}

// The result's columns. A column taking a row of each group is a selection of the input's
// column (no text copied, the input's arenas shared), columns taking the same rows sharing
// one map; made texts go into a column of their own. A million groups so take a few
// arrays of a million numbers instead of a million rows of strings.
CompactColumns uniqueResultColumns(const Dataset &data, const QVector<int> &operation,
                                   const std::vector<int> &firstRows,
                                   const std::vector<int> &lastRows,
                                   const std::vector<std::vector<int>> &takenRows,
                                   std::vector<std::vector<QString>> &madeTexts,
                                   std::vector<QString> &countTexts, int groupCount)
{
    const int columns = operation.size();
    std::optional<CompactColumn::Selector> firsts;
    std::optional<CompactColumn::Selector> lasts;
    CompactColumns resultColumns;
    resultColumns.reserve(columns + (countTexts.empty() ? 0 : 1));
    for (int c = 0; c < columns; ++c) {
        const int op = operation[c];
        const std::shared_ptr<const CompactColumn> input = data.compactColumn(ColumnIndex(c));
        if (op == UniqueKeepUnique || op == UniqueKeepFirst) {
            if (!firsts)
                firsts.emplace(firstRows);
            resultColumns.append(firsts->select(*input));
        } else if (op == UniqueKeepLast) {
            if (!lasts)
                lasts.emplace(lastRows);
            resultColumns.append(lasts->select(*input));
        } else if (!takenRows[size_t(c)].empty()) {
            resultColumns.append(CompactColumn::Selector(takenRows[size_t(c)]).select(*input));
        } else if (!madeTexts[size_t(c)].empty()) {
            resultColumns.append(CompactColumn::ofTexts(madeTexts[size_t(c)].data(), groupCount));
        } else { // Set empty, and codes this program does not know
            resultColumns.append(CompactColumn::empty(groupCount));
        }
    }
    if (!countTexts.empty())
        resultColumns.append(CompactColumn::ofTexts(countTexts.data(), groupCount));
    return resultColumns;
}

} // namespace

TransformUnique::TransformUnique()
    : Transform(
          TransformDescriptor(72, QStringLiteral("Unique"), QStringLiteral("Unique"), CategoryRow)
              .traits(TransformTrait::Advanced | TransformTrait::KeepsDrilldown)
              .mayBeEmpty({DelimName})
              .leavesOutGoneColumns({ColumnOptionsName})
              .description(
                  QStringLiteral("Aggregate rows that have matching values in selected columns."))
              .keywords({"unique",     "deduplication", "dedupe",     "dupe",       "removes",
                         "duplicates", "same",          "sums",       "latest",     "first",
                         "last",       "keeps",         "maximum",    "minimum",    "averages",
                         "mean",       "concatenates",  "aggregates", "delimiters", "groupby",
                         "group_by",   "distinct",      "rollup",     "sumif",      "flatten"}))
{
}

void TransformUnique::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QString concat = uniqueOperationName(UniqueConcat);
    const QString concatDistinct = uniqueOperationName(UniqueConcatDistinct);

    addOption(new Parameter(T::Unique, ColumnOptionsName, QStringLiteral("Column options"),
                            upstream.value(0)),
              QString(), NotRemembered);
    addOption(new Parameter(T::Text, DelimName, QStringLiteral("Concat delimiter"), ","),
              QStringLiteral("The delimiter to use between concatenated terms for '%1' or '%2'.")
                  .arg(concat, concatDistinct),
              useUserDefaults);
    addOption(new Parameter(T::Bool, ConcatIgnoreEmptyName,
                            QStringLiteral("ignore empty values for concat"), false),
              QStringLiteral("Check to ignore any empty values for '%1' or '%2'.")
                  .arg(concat, concatDistinct),
              useUserDefaults);
    addOption(new Parameter(T::Bool, CountName, QStringLiteral("add count column"), false),
              QStringLiteral("Check to add an additional column that counts the number of rows "
                             "that have been replaced with one unique row."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive '%1' matching.")
                  .arg(uniqueOperationName(UniqueKeepUnique)),
              useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

bool TransformUnique::usesDateFormats() const
{
    const Parameter *options = parameter(ColumnOptionsName);
    if (!options)
        return false;
    const QList<UniqueColumnOption> list = options->uniqueColumnOptions();
    return uniqueOperationCount(list, UniqueMinimum) + uniqueOperationCount(list, UniqueMaximum) >
           0;
}

QList<QPair<QString, bool>> TransformUnique::parameterStates() const
{
    const Parameter *options = parameter(ColumnOptionsName);
    if (!options)
        return {};
    const QList<UniqueColumnOption> list = options->uniqueColumnOptions();
    const bool concat = uniqueOperationCount(list, UniqueConcat) +
                            uniqueOperationCount(list, UniqueConcatDistinct) >
                        0;
    return {{ColumnOptionsName, true}, {DelimName, concat},       {ConcatIgnoreEmptyName, concat},
            {CountName, true},         {CaseSensitiveName, true}, {DrilldownName, true}};
}

bool TransformUnique::goneColumnsFailItem(const Parameter &option,
                                          const QList<ColumnRef> &gone) const
{
    if (option.name() != ColumnOptionsName || gone.isEmpty())
        return false;
    const QList<ColumnRef> keyList =
        uniqueColumnsWithOperation(option.uniqueColumnOptions(), UniqueKeepUnique);
    const QSet<ColumnRef> keys(keyList.cbegin(), keyList.cend());
    // Null: the columns a text names by place beyond the input's; a stand-in of a stored
    // column: one such column. Which column went cannot be told, so neither is judged by the
    // operation stored for its place. A column known by its reference or by its name is.
    return std::any_of(gone.cbegin(), gone.cend(), [&keys](const ColumnRef &ref) {
        return ref.isNull() || ColumnOptionText::storedColumnNumber(ref) > 0 || keys.contains(ref);
    });
}

Dataset TransformUnique::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *columnOptions = parameter(ColumnOptionsName);
    const Parameter *delimOption = parameter(DelimName);
    const Parameter *ignoreEmptyOption = parameter(ConcatIgnoreEmptyName);
    const Parameter *countOption = parameter(CountName);
    const Parameter *caseOption = parameter(CaseSensitiveName);
    const Parameter *drilldownOption = parameter(DrilldownName);
    if (inputs.size() != 1 || !inputs.first() || !columnOptions || !delimOption ||
        !ignoreEmptyOption || !countOption || !caseOption || !drilldownOption)
        return result;
    const Dataset &data = *inputs.first()->dataset();
    const QList<UniqueColumnOption> options = columnOptions->uniqueColumnOptions();

    // A key column that is gone would merge rows on the remaining keys only: a different
    // result that would pass for the one asked for.
    QStringList lostKeys;
    const QList<ColumnIndex> keys = uniqueKeyColumns(data, options, *columnOptions, &lostKeys);
    if (!lostKeys.isEmpty()) {
        failed = true;
        lostKeys.removeDuplicates();
        m_warnings.append(lostKeys);
        return result;
    }

    if (keys.isEmpty()) {
        result = data;
        result.clearDrilldown();
        m_summary = removedSummary(0);
        return result;
    }

    const QString delim = delimOption->stringValue();
    const bool ignoreEmpty = ignoreEmptyOption->boolValue();
    const bool withCount = countOption->boolValue();
    const bool withDrilldown = drilldownOption->boolValue();
    const bool matchCase = caseOption->boolValue();
    const int columns = data.columnCount();
    const int rowCount = data.rowCount();

    if (withCount) {
        result.setColumnCount(columns + 1);
        QList<ColumnRef> refs = data.columnRefs();
        refs.append(ColumnRef());
        result.setColumnRefs(refs);
        result.setHeader(data.columnNames() << QStringLiteral("Count"));
    } else {
        result.setColumnCount(columns);
        result.setColumnRefs(data.columnRefs());
        if (data.hasHeader())
            result.setHeader(data.headerNames());
    }

    // Grouping pass: the group number of every row, groups numbered by first appearance.
    // Each key column's distinct texts are numbered (lower-cased first when case does not
    // count), then the numbers of the key columns are combined row by row.
    RowIds groupOfRow;
    int groupCount = 0;
    {
        const int phases = 2 * keys.size() - 1;
        int phase = 0;
        const auto progress = [&](int rowsRead) {
            return !progressStops((phase + double(rowsRead) / rowCount) * 0.5 / phases);
        };
        std::function<QString(const QString &)> fold;
        if (!matchCase)
            fold = [](const QString &text) { return text.toLower(); };
        if (!numberRowsByKey(data, keys, fold, progress, phase, groupOfRow, groupCount, 1000))
            return stopped(failed);
    }

    // Operation and date format per column, looked up once.
    const QHash<ColumnRef, int> byColumn = uniqueOperationsByColumn(options);
    QVector<int> operation(columns, UniqueKeepFirst);
    QVector<QString> dateFormat(columns);
    QStringList dateFormats;
    if (Settings *store = settings())
        dateFormats = OptionDefaults(*store).dateFormatList();
    for (int c = 0; c < columns; ++c) {
        const ColumnIndex column(c);
        operation[c] = byColumn.value(data.columnRef(column), UniqueKeepFirst);
        if (operation[c] == UniqueMaximum || operation[c] == UniqueMinimum) {
            QString format;
            if (data.guessColumnType(column, dateFormats, &format, true) == GuessedDateType)
                dateFormat[c] = format;
        } else if (operation[c] == UniqueUnreadableOperation) {
            m_warnings.append(QStringLiteral("Column '%1' has an operation that is not a "
                                             "number: its cells are left empty")
                                  .arg(data.columnName(column)));
        } else if (!isKnownOperation(operation[c])) {
            m_warnings.append(
                QStringLiteral("Column '%1' has the unknown operation %2: its cells are left "
                               "empty")
                    .arg(data.columnName(column))
                    .arg(operation[c]));
        }
    }

    // Per group its size, first and last row (groups are numbered in order of their first
    // rows), and all its rows, contiguous and ascending, only where an operation reads more
    // than those (the operations that make a text per group, and the non-empty Keeps).
    const auto madePerGroup = [](int op) {
        return op == UniqueConcat || op == UniqueConcatDistinct || op == UniqueCountDistinct ||
               op == UniqueCountUnique || op == UniqueCountDuplicate || op == UniqueCountEmpty ||
               op == UniqueCountNonEmpty;
    };
    const auto readsGroupRows = [&madePerGroup](int op) {
        return madePerGroup(op) || op == UniqueKeepFirstNonEmpty || op == UniqueKeepLastNonEmpty;
    };
    const bool groupRows = std::any_of(operation.cbegin(), operation.cend(), readsGroupRows);
    std::vector<int> groupSizes(size_t(groupCount), 0);
    std::vector<int> firstRows(size_t(groupCount), 0);
    std::vector<int> lastRows(size_t(groupCount), 0);
    int firstsSeen = 0;
    for (int r = 0; r < rowCount; ++r) {
        const int group = groupOfRow[size_t(r)];
        ++groupSizes[size_t(group)];
        if (group == firstsSeen)
            firstRows[size_t(firstsSeen++)] = r;
        lastRows[size_t(group)] = r;
        if (withDrilldown)
            result.addDrilldownRow(RowIndex(group), ColumnIndex(-1), RowIndex(r));
    }
    RowsByNumber rowsByGroup;
    if (groupRows)
        rowsByGroup = rowsByNumber(groupOfRow.data(), rowCount, groupCount);

    // What each result column holds per group: the row of the input it takes (-1 for an empty
    // cell), for the Keep operations and the winners of Maximum and Minimum, or a text made
    // for the group (sums, counts, concatenations).
    std::vector<std::vector<int>> takenRows(static_cast<size_t>(columns));
    std::vector<std::vector<QString>> madeTexts(static_cast<size_t>(columns));
    // The texts of the columns that read every row of a group, from the numbering a compact
    // column keeps or from its arenas, so that their cells are not made (ColumnTexts).
    std::vector<std::unique_ptr<ColumnTexts>> texts(static_cast<size_t>(columns));

    // Sum, Average and the numeric Maximum and Minimum, column by column in one pass over
    // the rows in row order: each group's numbers are added and compared in the same order
    // as when its rows are read one after another, and cells sharing a text buffer are read once.
    const auto stillRunning = [this](int) { return !progressStops(0.5); };
    for (int c = 0; c < columns; ++c) {
        const int op = operation[c];
        const bool extreme = op == UniqueMaximum || op == UniqueMinimum;
        if (op != UniqueSum && op != UniqueAverage && !extreme)
            continue;
        // Maximum and Minimum of a date column compare the dates as Julian days.
        ColumnValues values;
        if (!values.read(data, ColumnIndex(c), dateFormat[c], stillRunning, 65536))
            return stopped(failed);
        uniqueNumericColumn(op, values, groupOfRow, rowCount, groupCount, takenRows[size_t(c)],
                            madeTexts[size_t(c)]);
    }

    for (int c = 0; c < columns; ++c) {
        const int op = operation[c];
        if (!readsGroupRows(op))
            continue;
        texts[size_t(c)] = std::make_unique<ColumnTexts>(data, ColumnIndex(c));
        if (madePerGroup(op))
            madeTexts[size_t(c)].resize(size_t(groupCount));
        else
            takenRows[size_t(c)].assign(size_t(groupCount), -1);
    }
    std::vector<QString> countTexts(withCount ? size_t(groupCount) : 0);
    for (int g = 0; g < groupCount; ++g) {
        if (g % 1000 == 0 && progressStops(0.5 + g * 0.5 / groupCount))
            return stopped(failed);
        // Without all of a group's rows only its first is read.
        const int *rows = groupRows ? rowsByGroup.of(g) : firstRows.data() + g;
        const int count = groupSizes[size_t(g)];
        for (int c = 0; c < columns; ++c) {
            if (!texts[size_t(c)])
                continue;
            int *takenRow =
                takenRows[size_t(c)].empty() ? nullptr : &takenRows[size_t(c)][size_t(g)];
            QString *madeText =
                madeTexts[size_t(c)].empty() ? nullptr : &madeTexts[size_t(c)][size_t(g)];
            uniqueGroupCell(operation[c], *texts[size_t(c)], rows, count, ignoreEmpty, delim,
                            takenRow, madeText);
        }
        if (withCount)
            countTexts[size_t(g)] = QString::number(count);
    }

    if (groupCount > 0) {
        result.setCompactColumns(uniqueResultColumns(data, operation, firstRows, lastRows,
                                                     takenRows, madeTexts, countTexts, groupCount),
                                 groupCount);
    }
    m_summary = removedSummary(qint64(rowCount) - result.rowCount());
    return result;
}
