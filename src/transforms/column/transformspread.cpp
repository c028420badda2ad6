#include "transforms/column/transformspread.h"

#include "app/runstate.h"
#include "app/settings.h"
#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

const QString KeyName = QStringLiteral("Key_Column");
const QString ValueName = QStringLiteral("Value_Column");
const QString MissingName = QStringLiteral("Missing_Value");
const QString MinName = QStringLiteral("Min_New_Cols");
const QString MaxName = QStringLiteral("Max_New_Cols");

ColumnIndex columnIn(const Parameter &option, const Dataset &data)
{
    const int number = option.columnNumber().value();
    return number >= 1 && number <= data.columnCount() ? ColumnIndex(number - 1) : ColumnIndex();
}

} // namespace

TransformSpread::TransformSpread()
    : Transform(TransformDescriptor(61, QStringLiteral("Spread"), QStringLiteral("Spread"),
                                    CategoryColumn)
                    .traits(TransformTrait::Advanced)
                    .leavesOutGoneColumns({KeyName, ValueName})
                    .description(QStringLiteral(
                        "Pivot the selected key and value columns into multiple columns."))
                    .keywords({"spread", "multiple", "wider", "pivots", "crosstabs", "cast",
                               "unstack", "keys", "values", "pairs", "unmelts", "pivot_wider",
                               "denormalize", "denormalise"}))
{
}

void TransformSpread::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::SingleColumn, KeyName, QStringLiteral("Key column"), upstream.value(0)),
        QStringLiteral("The column whose values are to be come new column headers."),
        NotRemembered);
    addOption(new Parameter(T::SingleColumn, ValueName, QStringLiteral("Value column"),
                            upstream.value(0)),
              QStringLiteral("The column whose values will be spread."), NotRemembered);
    addOption(new Parameter(T::Text, MissingName, QStringLiteral("Missing value"), QString()),
              QStringLiteral("The value to set if no value found in the original dataset."),
              useUserDefaults, [](Parameter &option) { option.setWarnWhenEmpty(false); });
    addOption(new Parameter(T::Int, MinName, QStringLiteral("Min. new cols"), 0),
              QStringLiteral("The minimum number of new columns to create."), useUserDefaults);
    addOption(new Parameter(T::Int, MaxName, QStringLiteral("Max. new cols"), 100),
              QStringLiteral(
                  "The maximum number of new columns to create. Ignored if less than minimum."),
              useUserDefaults);
}

void TransformSpread::setUpstream(const QList<SourceItem *> &upstream, bool /*newConnection*/)
{
    if (upstream.isEmpty())
        return;
    for (const QString &name : {KeyName, ValueName}) {
        if (Parameter *option = parameter(name))
            option->setSourceNode(upstream.first(), true);
    }
}

Dataset TransformSpread::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *keyOption = parameter(KeyName);
    const Parameter *valueOption = parameter(ValueName);
    const Parameter *missing = parameter(MissingName);
    const Parameter *minOption = parameter(MinName);
    const Parameter *maxOption = parameter(MaxName);
    if (inputs.size() != 1 || !inputs.first() || !keyOption || !valueOption || !missing ||
        !minOption || !maxOption)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const ColumnIndex keyColumn = columnIn(*keyOption, data);
    const ColumnIndex valueColumn = columnIn(*valueOption, data);
    Dataset result;
    if (data.hasNoRows() || !keyColumn.isValid() || !valueColumn.isValid()) {
        result = data;
    } else {
        result = spread(data, keyColumn, valueColumn, missing->stringValue(),
                        boundedIntValue(*minOption), boundedIntValue(*maxOption));
        if (stopRequested) {
            m_warnings.append(stoppedText());
            failed = true;
            return Dataset();
        }
    }
    m_summary = sizeChangeText(data, result);
    if (m_summary.isEmpty())
        m_summary = result == data ? QStringLiteral("No changes") : QStringLiteral("Changed");
    return result;
}

Dataset TransformSpread::spread(const Dataset &data, ColumnIndex keyColumn, ColumnIndex valueColumn,
                                const QString &missing, int minimum, int maximum)
{
    const int rowCount = data.rowCount();
    const int width = data.columnCount();
    QList<ColumnIndex> others;
    for (int c = 0; c < width; ++c) {
        if (c != keyColumn.value() && c != valueColumn.value())
            others << ColumnIndex(c);
    }
    // First passes: the groups of rows that agree in every other column, numbered by their
    // first rows, and the distinct keys in order of first appearance, both numbered from the
    // arenas of compact columns without making their cells. The key and the value column may
    // be the same: the key text is then its own value.
    RowIds rowGroup;
    int groupCount = 0;
    const int phases = std::max(1, 2 * int(others.size()) - 1) + 1;
    int phase = 0;
    const auto progress = [&](int rowsRead) {
        return !progressStops((phase + double(rowsRead) / rowCount) * 0.5 / phases);
    };
    if (others.isEmpty()) {
        rowGroup.assign(size_t(rowCount), 0);
        groupCount = 1;
    } else if (!numberRowsByKey(data, others, {}, progress, phase, rowGroup, groupCount, 1000)) {
        return Dataset();
    }
    phase = phases - 1;
    const std::shared_ptr<const ColumnNumbering> keys =
        data.columnNumbering(keyColumn, progress, 1000);
    if (!keys)
        return Dataset();

    // The limits measure the result's width against the upstream width: at most width +
    // maximum columns (the keys that come first stay) and at least width + minimum (empty
    // columns at the right), so that a single key does not leave the result narrower.
    if (maximum < minimum) {
        m_warnings.append(
            QStringLiteral("'%1' < '%2'")
                .arg(QStringLiteral("Max. new cols"), QStringLiteral("Min. new cols")));
        maximum = minimum;
    }
    const qint64 room = qMax<qint64>(0, qint64(width) + maximum - others.size());
    const qint64 kept = qMin<qint64>(keys->size(), room);
    if (kept < keys->size()) {
        m_warnings.append(
            QStringLiteral("%1 key columns omitted").arg(intText(keys->size() - kept, true)));
    }
    const qint64 extra = qMax<qint64>(0, qint64(width) + minimum - others.size() - kept);
    const qint64 newWidth = others.size() + kept + extra;
    // Each kept key's column holds a byte per group at the least: a result beyond the memory
    // limit fails at once rather than after filling the memory column by column.
    if (Settings *store = settings()) {
        const double limitBytes = store->maxMemoryUsage() * 1024.0 * 1024.0 * 1024.0;
        if (double(groupCount) * double(kept) > limitBytes)
            throw std::bad_alloc();
    }

    // The rows of each kept key, in row order.
    const RowsByNumber rowsByKey = rowsByNumber(keys->ids().data(), rowCount, int(kept));

    // The result's columns: the other columns as selections of the first row of each group
    // (one map shared by all), each kept key a column of its texts per group (the value,
    // the missing value, or the clash of several values), the columns for the minimum empty.
    CompactColumns columns;
    columns.reserve(int(newWidth));
    {
        std::vector<int> firstRows(size_t(groupCount), 0);
        int firstsSeen = 0;
        for (int r = 0; r < rowCount && firstsSeen < groupCount; ++r) {
            if (rowGroup[size_t(r)] == firstsSeen)
                firstRows[size_t(firstsSeen++)] = r;
        }
        CompactColumn::Selector firsts(firstRows);
        for (const ColumnIndex &c : qAsConst(others))
            columns.append(firsts.select(*data.compactColumn(c)));
    }
    const QString clash = QStringLiteral("Error: multiple values");
    // The row of each group holding the current key's value: NoRow, a row, or MultipleRows.
    const int NoRow = -1;
    const int MultipleRows = -2;
    std::vector<int> source(size_t(groupCount), NoRow);
    // The texts of the current key's column: the missing value but where the key's rows set
    // another, set back after the column is made, so that each column costs its key's rows.
    std::vector<QString> texts(static_cast<size_t>(groupCount), missing);
    ColumnTexts values(data, valueColumn);
    qint64 cellsSinceProgress = 0;
    for (qint64 k = 0; k < kept + extra; ++k) {
        // Each column is a pass over the groups: wide results let Stop and the memory check
        // act between columns.
        cellsSinceProgress += groupCount;
        if (cellsSinceProgress >= 65536) {
            cellsSinceProgress = 0;
            if (progressStops(0.5 + 0.5 * double(k) / double(kept + extra)))
                return Dataset();
        }
        if (k >= kept) {
            columns.append(CompactColumn::empty(groupCount));
            continue;
        }
        const int *from = rowsByKey.of(int(k));
        const int *to = from + rowsByKey.size(int(k));
        for (const int *r = from; r != to; ++r) {
            int &at = source[size_t(rowGroup[size_t(*r)])];
            at = at == NoRow ? *r : MultipleRows;
        }
        for (const int *r = from; r != to; ++r) {
            const size_t g = size_t(rowGroup[size_t(*r)]);
            if (source[g] == *r)
                texts[g] = values.text(*r);
            else if (source[g] == MultipleRows)
                texts[g] = clash;
        }
        columns.append(CompactColumn::ofTexts(texts.data(), groupCount));
        for (const int *r = from; r != to; ++r) {
            const size_t g = size_t(rowGroup[size_t(*r)]);
            source[g] = NoRow;
            texts[g] = missing;
        }
    }

    QStringList names;
    for (int i = 0; i < others.size(); ++i) {
        const QString name =
            data.hasHeader() ? data.headerNames().value(others.at(i).value()) : QString();
        names << (name.isEmpty() ? QString::number(i + 1) : name);
    }
    for (qint64 k = 0; k < kept + extra; ++k)
        names << (k < kept ? keys->text(int(k)) : QString());
    Dataset result;
    result.setColumnCount(int(newWidth));
    result.setCompactColumns(std::move(columns), groupCount);
    result.setHeader(names);
    return result;
}
