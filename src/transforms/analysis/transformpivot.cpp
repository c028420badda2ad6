#include "transforms/analysis/transformpivot.h"

#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/records/sortcolumn.h"
#include "transform/sourceitem.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

const QString RowsName = QStringLiteral("Rows");
const QString ColumnsName = QStringLiteral("Columns");
const QString SumName = QStringLiteral("Sum");
const QString SummarizeAsName = QStringLiteral("Summarize_As");
const QString NonCalcName = QStringLiteral("Non_Calc");
const QString TotalsName = QStringLiteral("Totals");
const QString TotalTypeName = QStringLiteral("Total_Type");
const QString DelimiterName = QStringLiteral("Delimiter");
const QString DrilldownName = QStringLiteral("Drilldown");

const QString EmptyLabel = QStringLiteral("(Empty)");

enum SummaryKind {
    KindSum = 0,
    KindMinimum,
    KindMaximum,
    KindAverage,
    KindMedian,
    KindMode,
    KindDeviation,
    KindCount,
    KindCountDistinct
};

enum TotalBy { TotalRowsAndColumns = 0, TotalRows = 1, TotalColumns = 2 };

const int MaxNumberWarnings = 4;

QStringList summaryChoices()
{
    return {QStringLiteral("Sum"),
            QStringLiteral("Minimum"),
            QStringLiteral("Maximum"),
            QStringLiteral("Average"),
            QStringLiteral("Median"),
            QStringLiteral("Mode"),
            QStringLiteral("Standard deviation"),
            QStringLiteral("Count"),
            QStringLiteral("Count distinct")};
}

QString numberText(double value)
{
    return doubleText(value);
}

// The summary of numbers for kinds 0-6; noNumberText where a statistic has no number.
QString numbersSummary(int kind, const QList<double> &numbers, const QString &noNumberText)
{
    bool ok = true;
    switch (kind) {
    case KindSum:
        return numberText(sumValues(numbers));
    case KindMinimum: {
        const double value = minValue(numbers, &ok);
        return ok ? numberText(value) : noNumberText;
    }
    case KindMaximum: {
        const double value = maxValue(numbers, &ok);
        return ok ? numberText(value) : noNumberText;
    }
    case KindAverage: {
        const double value = meanValue(numbers, &ok);
        return ok ? numberText(value) : noNumberText;
    }
    case KindMedian: {
        const double value = medianValue(numbers, &ok);
        return ok ? numberText(value) : noNumberText;
    }
    case KindMode:
        return doubleListText(modeValues(numbers));
    case KindDeviation: {
        if (numbers.isEmpty())
            return noNumberText;
        const double value = standardDeviation(SampleDeviation, numbers, &ok);
        return numberText(ok ? value : 0.0);
    }
    default:
        return QString();
    }
}

// Key texts with every empty text shown as "(Empty)", joined.
QString keyText(const QStringList &key, const QString &delimiter)
{
    QStringList shown;
    shown.reserve(key.size());
    for (const QString &text : key)
        shown.append(text.isEmpty() ? EmptyLabel : text);
    const QString joined = shown.join(delimiter);
    return joined.isEmpty() ? EmptyLabel : joined;
}

bool allEmpty(const QStringList &key)
{
    return std::all_of(key.cbegin(), key.cend(),
                       [](const QString &text) { return text.isEmpty(); });
}

// Rows grouped by a key number: group k holds rows[start[k]] .. rows[start[k + 1] - 1],
// in ascending row order.
struct Groups {
    std::vector<int> start;
    RowIds rows;

    Groups(const RowIds &keyOfRow, const RowIds &usedRows, int keyCount)
        : start(size_t(keyCount) + 1, 0), rows(usedRows.size())
    {
        for (int r : usedRows)
            ++start[size_t(keyOfRow[size_t(r)]) + 1];
        for (int k = 0; k < keyCount; ++k)
            start[size_t(k) + 1] += start[size_t(k)];
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int r : usedRows)
            rows[size_t(fill[size_t(keyOfRow[size_t(r)])]++)] = r;
    }
    int size(int key) const { return start[size_t(key) + 1] - start[size_t(key)]; }
    QList<RowIndex> rowIndexes(int key) const
    {
        QList<RowIndex> list;
        list.reserve(size(key));
        for (int i = start[size_t(key)]; i < start[size_t(key) + 1]; ++i)
            list.append(RowIndex(rows[size_t(i)]));
        return list;
    }
};

} // namespace

QString pivotSummaryText(int kind, const QStringList &texts, const QString &noNumberText)
{
    if (kind == KindCount || kind == KindCountDistinct) {
        QSet<QString> distinct;
        qint64 count = 0;
        for (const QString &text : texts) {
            if (text.isEmpty())
                continue;
            ++count;
            distinct.insert(text);
        }
        return intText(kind == KindCount ? count : qint64(distinct.size()));
    }
    return numbersSummary(kind, textsToDoubles(texts, false, true), noNumberText);
}

TransformPivot::TransformPivot()
    : Transform(
          TransformDescriptor(41, QStringLiteral("Pivot"), QStringLiteral("Pivot"),
                              CategoryAnalysis)
              .traits(TransformTrait::Advanced | TransformTrait::KeepsDrilldown |
                      TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({RowsName, ColumnsName, SumName})
              .description(QStringLiteral("Create a pivot table to summarize selected columns."))
              .keywords({"pivots", "summarises", "tables", "totals", "minimum", "maximum",
                         "averages", "mean", "median", "mode", "standard", "deviation", "crosstabs",
                         "counts", "distinct", "sumif"}))
{
}

void TransformPivot::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);
    auto warnWhenEmpty = [](Parameter &option) { option.setWarnWhenEmptyTable(true); };

    addOption(new Parameter(T::PivotColumns, RowsName, QStringLiteral("Pivot columns"), source),
              QStringLiteral("Column(s) in the upstream dataset that will be used to create "
                             "columns in the pivot table."),
              NotRemembered, warnWhenEmpty);
    addOption(new Parameter(T::PivotColumns, ColumnsName, QStringLiteral("Pivot rows"), source),
              QStringLiteral("Column(s) in the upstream dataset that will be used to create "
                             "rows in the pivot table."),
              NotRemembered, warnWhenEmpty);
    addOption(new Parameter(T::SingleColumn, SumName, QStringLiteral("Values"), source),
              QStringLiteral("The column in the upstream dataset that will be used for values "
                             "in the pivot table."),
              NotRemembered);
    addOption(new Parameter(T::Selection, SummarizeAsName, QStringLiteral("Summarize by"),
                            QStringLiteral("Sum"), summaryChoices()),
              QStringLiteral("How to summarize values.\nClick the ? button for more details."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, NonCalcName, QStringLiteral("Set non-calculated"),
                            QStringLiteral("Zero"),
                            QStringList{QStringLiteral("Zero"), QStringLiteral("Empty")}),
              QStringLiteral("How to set values not calculated by the pivot."), useUserDefaults);
    addOption(new Parameter(T::Bool, TotalsName, QStringLiteral("add totals"), true),
              QStringLiteral("Check to add row and/or column totals."), useUserDefaults);
    addOption(new Parameter(T::Selection, TotalTypeName, QStringLiteral("Total by"),
                            QStringLiteral("Rows and columns"),
                            QStringList{QStringLiteral("Rows and columns"), QStringLiteral("Rows"),
                                        QStringLiteral("Columns")}),
              QStringLiteral("Whether to total by rows, columns or both."), useUserDefaults);
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Delimiter"), "/"),
              QStringLiteral("Delimiter to separate column names."), useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

void TransformPivot::setUpstream(const QList<SourceItem *> &upstream, bool newConnection)
{
    Q_UNUSED(newConnection)
    if (upstream.isEmpty())
        return;
    for (const QString &name : {RowsName, ColumnsName, SumName}) {
        if (Parameter *option = parameter(name))
            option->setSourceNode(upstream.first(), true);
    }
}

QList<QPair<QString, bool>> TransformPivot::parameterStates() const
{
    const Parameter *rows = parameter(RowsName);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *totals = parameter(TotalsName);
    if (!rows || !columns || !totals)
        return {};
    const int rowEntries = rows->sortColumns().size();
    const int columnEntries = columns->sortColumns().size();
    return {{TotalTypeName, totals->boolValue() && rowEntries > 0 && columnEntries > 0},
            {DelimiterName, rowEntries > 1 || columnEntries > 1}};
}

bool TransformPivot::emptyValueHasMeaning(const Parameter &option) const
{
    // Either key list may be left empty as long as the other one is not: the names of the
    // chosen key columns then stand in for the missing key.
    const QString other = option.name() == RowsName      ? ColumnsName
                          : option.name() == ColumnsName ? RowsName
                                                         : QString();
    const Parameter *otherList = other.isEmpty() ? nullptr : parameter(other);
    return otherList && !otherList->sortColumns().isEmpty();
}

namespace
{

// Key columns in their stored order; a chosen column that is gone adds a line to *lost.
QList<ColumnIndex> pivotKeyColumns(const Dataset &data, const Parameter &option, QStringList *lost)
{
    QList<ColumnIndex> columns;
    const QHash<ColumnRef, QString> names = option.columnNames();
    for (const SortColumn &level : option.sortColumns()) {
        if (level.column.isNull())
            continue;
        const ColumnIndex index = data.columnIndexForRef(level.column);
        if (index.isValid()) {
            columns.append(index);
        } else {
            const QString name = names.value(level.column);
            lost->append(QStringLiteral("Key column '%1' of '%2' not found in the input")
                             .arg(name.isEmpty() ? level.column.toString() : name, option.label()));
        }
    }
    return columns;
}

std::vector<ColumnTexts> pivotColumnTexts(const Dataset &data, const QList<ColumnIndex> &columns)
{
    std::vector<ColumnTexts> texts;
    for (const ColumnIndex &column : columns)
        texts.emplace_back(data, column);
    return texts;
}

// The key of row r. Without key columns of one kind, the other kind's column names stand in
// for every row.
QStringList pivotKeyAt(std::vector<ColumnTexts> &keyTexts, const QStringList &names, int r)
{
    if (keyTexts.empty())
        return names;
    QStringList key;
    key.reserve(int(keyTexts.size()));
    for (ColumnTexts &texts : keyTexts)
        key.append(texts.text(r));
    return key;
}

// Key numbers in sorted order: lists compare text by text (UTF-16 code units), a
// prefix first. Keys are distinct, so the order is total.
std::vector<int> pivotSortedOrder(const QList<QStringList> &keys)
{
    std::vector<int> order(size_t(keys.size()));
    for (int i = 0; i < keys.size(); ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(),
              [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
    return order;
}

// Cells numbered by (row key, column key) in order of first appearance among the rows
// with a value (of R row keys and C column keys); cellNumbers finds the number of each pair
// that received values, cellOfRow the cell of each such row. Gives the number of cells.
int numberPivotCells(const RowIds &usedRows, const RowIds &rowKeyOfRow,
                     const RowIds &columnKeyOfRow, int R, int C, QHash<quint64, int> &cellNumbers,
                     RowIds &cellOfRow)
{
    const bool direct = quint64(R) * quint64(C) <= (quint64(1) << 22);
    std::vector<int> cellOfPair(direct ? size_t(R) * size_t(C) : 0, -1);
    for (const int r : usedRows) {
        const int rowKey = rowKeyOfRow[size_t(r)];
        const int columnKey = columnKeyOfRow[size_t(r)];
        const quint64 pair = (quint64(quint32(rowKey)) << 32) | quint32(columnKey);
        int cell = -1;
        if (direct) {
            int &known = cellOfPair[size_t(rowKey) * size_t(C) + size_t(columnKey)];
            if (known < 0) {
                known = cellNumbers.size();
                cellNumbers.insert(pair, known);
            }
            cell = known;
        } else {
            auto it = cellNumbers.constFind(pair);
            if (it == cellNumbers.constEnd())
                it = cellNumbers.insert(pair, cellNumbers.size());
            cell = it.value();
        }
        cellOfRow[size_t(r)] = cell;
    }
    return cellNumbers.size();
}

// Sums per row key, per column key, per cell and in all.
struct PivotSums {
    std::vector<double> rows;
    std::vector<double> columns;
    std::vector<double> cells;
    double grand = 0;
};

// Sums are added up in one pass in row order, the order in which each group's list of
// numbers would be summed.
PivotSums pivotSums(const RowIds &usedRows, const ColumnValues &valueNumbers,
                    const RowIds &rowKeyOfRow, const RowIds &columnKeyOfRow,
                    const RowIds &cellOfRow, int R, int C, int cellCount)
{
    PivotSums sums;
    sums.rows.assign(size_t(R), 0.0);
    sums.columns.assign(size_t(C), 0.0);
    sums.cells.assign(size_t(cellCount), 0.0);
    for (const int r : usedRows) {
        const double number = valueNumbers.at(r);
        if (std::isnan(number))
            continue;
        sums.rows[size_t(rowKeyOfRow[size_t(r)])] += number;
        sums.columns[size_t(columnKeyOfRow[size_t(r)])] += number;
        sums.cells[size_t(cellOfRow[size_t(r)])] += number;
        sums.grand += number;
    }
    return sums;
}

// The total row and column the options leave out of the table (its last row and column).
void dropPivotTotals(Dataset &result, bool totals, int totalBy, bool noRowKeys, bool noColumnKeys)
{
    bool dropRow = false;
    bool dropColumn = false;
    if (!totals) {
        dropRow = dropColumn = true;
    } else if (noRowKeys) {
        dropRow = true;
    } else if (noColumnKeys) {
        dropColumn = true;
    } else {
        dropRow = totalBy == TotalRows;
        dropColumn = totalBy == TotalColumns;
    }
    if (dropRow)
        result.setRowCount(result.rowCount() - 1);
    if (dropColumn)
        result.setColumnCount(result.columnCount() - 1);
}

// Every row's number of its key over all rows (one number when there are no key
// columns of the kind), in order of first appearance.
bool numberPivotRows(const Dataset &data, const QList<ColumnIndex> &keyColumns,
                     const DistinctTexts::Progress &progress, int &phase, RowIds &ids, int &count)
{
    ids.assign(size_t(data.rowCount()), 0);
    count = 1;
    return numberRowsByKey(data, keyColumns, {}, progress, phase, ids, count, 1000);
}

// The names of the columns among names.
QStringList pivotColumnNames(const QStringList &names, const QList<ColumnIndex> &columns)
{
    QStringList picked;
    for (const ColumnIndex &c : columns)
        picked.append(names.at(c.value()));
    return picked;
}

// The summary of the values of rows[from] .. rows[to - 1].
QString pivotSummary(bool numeric, int kind, const ColumnValues &valueNumbers,
                     ColumnTexts &valueTexts, const QString &noNumberText, const RowIds &rows,
                     int from, int to)
{
    if (numeric) {
        QList<double> numbers;
        numbers.reserve(to - from);
        for (int i = from; i < to; ++i) {
            const double number = valueNumbers.at(rows[size_t(i)]);
            if (!std::isnan(number))
                numbers.append(number);
        }
        return numbersSummary(kind, numbers, noNumberText);
    }
    QStringList texts;
    texts.reserve(to - from);
    for (int i = from; i < to; ++i)
        texts.append(valueTexts.text(rows[size_t(i)]));
    return pivotSummaryText(kind, texts);
}

// The label of a row key in the table's first column.
QString pivotRowLabel(const QStringList &key, bool noRowKeys, const QString &grandLabel,
                      const QString &delimiter)
{
    if (noRowKeys)
        return grandLabel;
    if (allEmpty(key))
        return EmptyLabel;
    return keyText(key, delimiter);
}

// The table's header: the key columns' names, the column keys in order, the total.
QStringList pivotHeader(bool noRowKeys, bool noColumnKeys, const QStringList &rowKeyNames,
                        const QStringList &columnKeyNames, const QList<QStringList> &columnKeys,
                        const std::vector<int> &columnOrder, const QString &delimiter,
                        const QString &grandLabel)
{
    QStringList header;
    header.reserve(columnKeys.size() + 2);
    if (noColumnKeys) {
        header << rowKeyNames.join(delimiter) << grandLabel << grandLabel;
    } else {
        header << (noRowKeys ? columnKeyNames : rowKeyNames).join(delimiter);
        for (const int key : columnOrder)
            header << keyText(columnKeys.at(key), delimiter);
        header << grandLabel;
    }
    return header;
}

// One kind of key (rows or columns) as collectPivotKeys() numbers it: every row's number of
// its key over all rows, of idCount keys; the key columns' texts; and the names that stand in
// for the key without key columns of this kind.
struct PivotKeySide {
    RowIds &ids;
    int idCount;
    std::vector<ColumnTexts> &texts;
    const QStringList &namesInstead;
};

// The keys of the rows with a value, numbered in order of first appearance among them.
struct PivotKeys {
    QList<QStringList> rows;
    QList<QStringList> columns;
    RowIds usedRows;
};

// Numbers the keys of the n rows: each side's numbers over all rows are replaced in place by
// the numbers among the rows with a value (-1 for a row without value). stops(r) is asked
// every 1000 rows (true ends the numbering: false); with numeric values, notNumber(r) hears of
// each row whose value is no number.
template <typename Stops, typename NotNumber>
bool collectPivotKeys(int n, bool numeric, const ColumnValues &valueNumbers,
                      ColumnTexts &valueTexts, const PivotKeySide &rowSide,
                      const PivotKeySide &columnSide, const Stops &stops,
                      const NotNumber &notNumber, PivotKeys &keys)
{
    keys.usedRows.reserve(size_t(n));
    std::vector<int> rowKeyOfId(size_t(rowSide.idCount), -1);
    std::vector<int> columnKeyOfId(size_t(columnSide.idCount), -1);
    for (int r = 0; r < n; ++r) {
        if (r % 1000 == 0 && stops(r))
            return false;
        if (numeric && std::isnan(valueNumbers.at(r)))
            notNumber(r);
        if (valueTexts.isEmpty(r)) {
            rowSide.ids[size_t(r)] = -1;
            columnSide.ids[size_t(r)] = -1;
            continue;
        }
        int &rowKey = rowKeyOfId[size_t(rowSide.ids[size_t(r)])];
        if (rowKey < 0) {
            rowKey = keys.rows.size();
            keys.rows.append(pivotKeyAt(rowSide.texts, rowSide.namesInstead, r));
        }
        int &columnKey = columnKeyOfId[size_t(columnSide.ids[size_t(r)])];
        if (columnKey < 0) {
            columnKey = keys.columns.size();
            keys.columns.append(pivotKeyAt(columnSide.texts, columnSide.namesInstead, r));
        }
        rowSide.ids[size_t(r)] = rowKey;
        columnSide.ids[size_t(r)] = columnKey;
        keys.usedRows.push_back(r);
    }
    return true;
}

} // namespace

Dataset TransformPivot::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *rowsOption = parameter(RowsName);
    const Parameter *columnsOption = parameter(ColumnsName);
    const Parameter *sumOption = parameter(SumName);
    const Parameter *summarizeOption = parameter(SummarizeAsName);
    const Parameter *nonCalcOption = parameter(NonCalcName);
    const Parameter *totalsOption = parameter(TotalsName);
    const Parameter *totalTypeOption = parameter(TotalTypeName);
    const Parameter *delimiterOption = parameter(DelimiterName);
    const Parameter *drilldownOption = parameter(DrilldownName);
    if (inputs.size() != 1 || !inputs.first() || !rowsOption || !columnsOption || !sumOption ||
        !summarizeOption || !nonCalcOption || !totalsOption || !totalTypeOption ||
        !delimiterOption || !drilldownOption)
        return result;
    const Dataset &data = *inputs.first()->dataset();

    // Key columns in their stored order. A chosen column that is gone would silently give
    // a table of other keys, so it fails the item.
    QStringList lost;
    const QList<ColumnIndex> columnKeyColumns = pivotKeyColumns(data, *rowsOption, &lost);
    const QList<ColumnIndex> rowKeyColumns = pivotKeyColumns(data, *columnsOption, &lost);
    if (!lost.isEmpty()) {
        failed = true;
        m_warnings.append(lost);
        return result;
    }
    const int valueNumber = sumOption->columnNumber().value();
    if (valueNumber < 1 || (columnKeyColumns.isEmpty() && rowKeyColumns.isEmpty()))
        return result;

    const ColumnIndex valueColumn(valueNumber - 1);
    const int kind = summarizeOption->selectionIndex();
    const QString grandLabel = QStringLiteral("Grand %1").arg(summarizeOption->selectionText());
    const QString noNumberText =
        nonCalcOption->selectionIndex() == 0 ? QStringLiteral("0") : QString();
    const bool totals = totalsOption->boolValue();
    const int totalBy = totalTypeOption->selectionIndex();
    const QString delimiter = delimiterOption->stringValue();
    const bool withDrilldown = drilldownOption->boolValue();
    const bool numeric = kind < KindCount;

    const QStringList names = data.columnNames();
    const QStringList rowKeyNames = pivotColumnNames(names, rowKeyColumns);
    const QStringList columnKeyNames = pivotColumnNames(names, columnKeyColumns);

    // The distinct texts of every key column are numbered once and the value cells read as
    // numbers once per text buffer; the rows then carry numbers only.
    // Rows keep their indexes; value texts are read again from the input when needed.
    const int n = data.rowCount();
    const int phases = 2 * (rowKeyColumns.size() + columnKeyColumns.size()) + 2;
    int phase = 0;
    const DistinctTexts::Progress progress = [&](int rowsRead) {
        return !progressStops(0.5 * (phase + double(rowsRead) / n) / phases);
    };
    RowIds rowIds;
    RowIds columnIds;
    int rowIdCount = 0;
    int columnIdCount = 0;
    if (!numberPivotRows(data, rowKeyColumns, progress, phase, rowIds, rowIdCount) ||
        !numberPivotRows(data, columnKeyColumns, progress, phase, columnIds, columnIdCount))
        return stopped(failed);
    // The texts of the keys and values are read through the numberings the columns keep, from
    // their arenas or from their cells (the cells of compact columns are not made). A summary
    // of texts reads the value column through its numbering (each distinct text made once),
    // numbers read it from its arenas.
    if (!numeric && data.keepsColumnNumbering(valueColumn) &&
        !data.columnNumbering(valueColumn, progress, 1000))
        return stopped(failed);
    std::vector<ColumnTexts> rowKeyTexts = pivotColumnTexts(data, rowKeyColumns);
    std::vector<ColumnTexts> columnKeyTexts = pivotColumnTexts(data, columnKeyColumns);
    ColumnTexts valueTexts(data, valueColumn);
    ColumnValues valueNumbers;
    if (numeric && !valueNumbers.read(data, valueColumn, QString(), progress, 1000))
        return stopped(failed);
    phase = phases - 1;

    // The keys of the rows with a value, numbered in order of first appearance among them.
    // The numbers over all rows are replaced in place by these (-1 for a row without value).
    const RowIds &rowKeyOfRow = rowIds;
    const RowIds &columnKeyOfRow = columnIds;
    PivotKeys keys;
    qint64 notNumbers = 0;
    const auto stops = [&](int r) { return progressStops(0.5 * (phase + double(r) / n) / phases); };
    const auto notNumber = [&](int r) {
        if (++notNumbers <= MaxNumberWarnings) {
            m_warnings.append(
                QStringLiteral("'%1' is not a numerical value in column '%2' at row %3")
                    .arg(valueTexts.text(r), data.columnName(valueColumn))
                    .arg(r + 1));
        }
    };
    if (!collectPivotKeys(n, numeric, valueNumbers, valueTexts,
                          PivotKeySide{rowIds, rowIdCount, rowKeyTexts, columnKeyNames},
                          PivotKeySide{columnIds, columnIdCount, columnKeyTexts, rowKeyNames},
                          stops, notNumber, keys))
        return stopped(failed);
    const QList<QStringList> &rowKeys = keys.rows;
    const QList<QStringList> &columnKeys = keys.columns;
    const RowIds &usedRows = keys.usedRows;
    const qint64 rest = notNumbers - MaxNumberWarnings;
    if (rest > 0) {
        m_warnings.append(QStringLiteral("+ %1 %2").arg(rest).arg(
            rest == 1 ? QStringLiteral("other") : QStringLiteral("others")));
    }
    m_summary = QStringLiteral("Pivot table created");
    if (rowKeys.isEmpty() || columnKeys.isEmpty())
        return result;

    const std::vector<int> rowOrder = pivotSortedOrder(rowKeys);
    const std::vector<int> columnOrder = pivotSortedOrder(columnKeys);
    const int R = rowKeys.size();
    const int C = columnKeys.size();

    QHash<quint64, int> cellNumbers;
    RowIds cellOfRow(size_t(n), -1);
    const int cellCount =
        numberPivotCells(usedRows, rowKeyOfRow, columnKeyOfRow, R, C, cellNumbers, cellOfRow);

    // Sums are added up in one pass; other summaries, and the links, need each group's rows.
    const bool streamedSums = kind == KindSum;
    const PivotSums sums = streamedSums ? pivotSums(usedRows, valueNumbers, rowKeyOfRow,
                                                    columnKeyOfRow, cellOfRow, R, C, cellCount)
                                        : PivotSums();
    // Rows per row key, per column key and per cell, each in ascending row order.
    const bool grouped = !streamedSums || withDrilldown;
    const auto groupsOf = [&](const RowIds &keyOfRow, int keyCount) {
        return grouped ? std::make_unique<Groups>(keyOfRow, usedRows, keyCount) : nullptr;
    };
    const std::unique_ptr<Groups> byRowKey = groupsOf(rowKeyOfRow, R);
    const std::unique_ptr<Groups> byColumnKey = groupsOf(columnKeyOfRow, C);
    const std::unique_ptr<Groups> byCell = groupsOf(cellOfRow, cellCount);

    auto summary = [&](const RowIds &rows, int from, int to) {
        return pivotSummary(numeric, kind, valueNumbers, valueTexts, noNumberText, rows, from, to);
    };
    auto groupSummary = [&](const std::unique_ptr<Groups> &groups, const std::vector<double> &sums,
                            int key) {
        if (streamedSums)
            return numberText(sums[size_t(key)]);
        return summary(groups->rows, groups->start[size_t(key)], groups->start[size_t(key) + 1]);
    };

    result.resize(R + 1, C + 2);
    const QString fill = noNumberText.isEmpty() ? QString() : QStringLiteral("0");
    qint64 cellsDone = 0;
    const double cellTotal = double(R) * double(C);
    for (int i = 0; i < R; ++i) {
        const int rowKey = rowOrder[size_t(i)];
        const RowIndex outRow(i);
        const QStringList &key = rowKeys.at(rowKey);
        result.setCell(outRow, ColumnIndex(0),
                       pivotRowLabel(key, rowKeyColumns.isEmpty(), grandLabel, delimiter));
        // The cells of this row: only the pairs that received values are looked up.
        for (int j = 0; j < C; ++j) {
            // Progress by cells, so that a table of very many column keys reports too.
            if (cellsDone++ % 1000 == 0 && progressStops(0.5 + 0.5 * double(cellsDone) / cellTotal))
                return stopped(failed);
            const int columnKey = columnOrder[size_t(j)];
            const quint64 pair = (quint64(quint32(rowKey)) << 32) | quint32(columnKey);
            const auto it = cellNumbers.constFind(pair);
            const ColumnIndex outColumn(j + 1);
            if (it == cellNumbers.constEnd()) {
                if (!fill.isEmpty())
                    result.setCell(outRow, outColumn, fill);
                continue;
            }
            result.setCell(outRow, outColumn, groupSummary(byCell, sums.cells, it.value()));
            if (withDrilldown)
                result.addDrilldownRows(outRow, outColumn, byCell->rowIndexes(it.value()));
        }
        result.setCell(outRow, ColumnIndex(C + 1), groupSummary(byRowKey, sums.rows, rowKey));
        if (withDrilldown)
            result.addDrilldownRows(outRow, ColumnIndex(C + 1), byRowKey->rowIndexes(rowKey));
    }
    const RowIndex totalRow(R);
    result.setCell(totalRow, ColumnIndex(0), grandLabel);
    for (int j = 0; j < C; ++j) {
        const int columnKey = columnOrder[size_t(j)];
        result.setCell(totalRow, ColumnIndex(j + 1),
                       groupSummary(byColumnKey, sums.columns, columnKey));
        if (withDrilldown)
            result.addDrilldownRows(totalRow, ColumnIndex(j + 1),
                                    byColumnKey->rowIndexes(columnKey));
    }
    result.setCell(totalRow, ColumnIndex(C + 1),
                   streamedSums ? numberText(sums.grand)
                                : summary(usedRows, 0, int(usedRows.size())));

    result.setHeader(pivotHeader(rowKeyColumns.isEmpty(), columnKeyColumns.isEmpty(), rowKeyNames,
                                 columnKeyNames, columnKeys, columnOrder, delimiter, grandLabel));

    dropPivotTotals(result, totals, totalBy, rowKeyColumns.isEmpty(), columnKeyColumns.isEmpty());
    return result;
}
