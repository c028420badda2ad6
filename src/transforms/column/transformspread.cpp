#include "transforms/column/transformspread.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/column/countedtext.h"

#include <QHash>
#include <QVector>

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
                    .description(QStringLiteral(
                        "Pivot the selected key and value columns into multiple columns."))
                    .keywords({"spread", "multiple", "wider", "pivots", "crosstabs", "cast",
                               "unstack", "keys", "values", "pairs", "unmelts", "pivot_wider",
                               "denormalize", "denormalise"}))
{
}

void TransformSpread::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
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

void TransformSpread::setUpstream(const QList<Node *> &upstream, bool /*newConnection*/)
{
    if (upstream.isEmpty())
        return;
    for (const QString &name : {KeyName, ValueName}) {
        if (Parameter *option = parameter(name))
            option->setSourceNode(upstream.first(), true);
    }
}

Dataset TransformSpread::execute(const QList<Node *> &inputs, bool &failed)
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
    QList<int> others;
    for (int c = 0; c < width; ++c) {
        if (c != keyColumn.value() && c != valueColumn.value())
            others << c;
    }
    // First pass: the distinct keys in order of first appearance, the groups of rows that
    // agree in every other column, and where each row goes. The key and the value column
    // may be the same: the key text is then its own value.
    QHash<QString, int> keyIndex;
    QStringList keys;
    // Groups are found by the hash of their other cells, without building a list per row:
    // each group is its first row, and groups of one hash are chained.
    QHash<uint, int> firstGroupOfHash;
    QVector<int> groupRow;
    QVector<int> nextGroupOfHash;
    QVector<int> rowGroup(rowCount);
    QVector<int> rowKey(rowCount);
    const auto sameOthers = [&data, &others](int r, int earlier) {
        for (int c : others) {
            if (data.cell(RowIndex(r), ColumnIndex(c)) !=
                data.cell(RowIndex(earlier), ColumnIndex(c)))
                return false;
        }
        return true;
    };
    // Rows and their cells lie scattered in memory: ask for them a few rows ahead.
    const int ahead = 4;
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(0.5 * r / rowCount))
            return Dataset();
        if (r + ahead < rowCount)
            data.prefetchRowCells(RowIndex(r + ahead));
        const QString &key = data.cell(RowIndex(r), keyColumn);
        auto k = keyIndex.find(key);
        if (k == keyIndex.end()) {
            k = keyIndex.insert(key, keys.size());
            keys << key;
        }
        uint hash = 0;
        for (int c : qAsConst(others))
            hash = hash * 31 + qHash(data.cell(RowIndex(r), ColumnIndex(c)));
        auto first = firstGroupOfHash.find(hash);
        int group = first == firstGroupOfHash.end() ? -1 : first.value();
        while (group >= 0 && !sameOthers(r, groupRow.at(group)))
            group = nextGroupOfHash.at(group);
        if (group < 0) {
            group = groupRow.size();
            groupRow << r;
            if (first == firstGroupOfHash.end()) {
                nextGroupOfHash << -1;
                firstGroupOfHash.insert(hash, group);
            } else {
                // Put the new group at the head of its hash's chain.
                nextGroupOfHash << first.value();
                first.value() = group;
            }
        }
        rowGroup[r] = group;
        rowKey[r] = k.value();
    }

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
    const qint64 kept = qMin<qint64>(keys.size(), room);
    if (kept < keys.size()) {
        m_warnings.append(
            QStringLiteral("%1 key columns omitted").arg(intText(keys.size() - kept, true)));
    }
    const qint64 extra = qMax<qint64>(0, qint64(width) + minimum - others.size() - kept);

    Dataset result;
    const qint64 newWidth = others.size() + kept + extra;
    result.setColumnCount(int(newWidth));
    const QString clash = QStringLiteral("Error: multiple values");
    // The upstream row of each group and kept key: NoRow, a row, or MultipleRows.
    const int groupCount = groupRow.size();
    const int NoRow = -1;
    const int MultipleRows = -2;
    std::vector<int> source(size_t(groupCount) * size_t(kept), NoRow);
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(0.5 + 0.25 * r / rowCount))
            return Dataset();
        const int k = rowKey.at(r);
        if (k >= kept)
            continue;
        int &at = source[size_t(rowGroup.at(r)) * size_t(kept) + size_t(k)];
        at = at == NoRow ? r : MultipleRows;
    }
    // Each result row is built once, in place.
    for (int g = 0; g < groupCount; ++g) {
        if (g % 1000 == 0) {
            emit processed(0.75 + 0.25 * g / groupCount);
            if (stopRequested)
                return Dataset();
        }
        const RowIndex first(groupRow.at(g));
        QStringList row;
        row.reserve(int(newWidth));
        for (int c : qAsConst(others))
            row << data.cell(first, ColumnIndex(c));
        const int *sources = source.data() + size_t(g) * size_t(kept);
        for (qint64 k = 0; k < kept + extra; ++k) {
            // Very wide rows grow for long: let Stop and the memory check act.
            if (k > 0 && k % 1048576 == 0) {
                emit processed(0.75 + 0.25 * g / groupCount);
                if (stopRequested)
                    return Dataset();
            }
            if (k >= kept)
                row << QString();
            else if (sources[k] == NoRow)
                row << missing;
            else if (sources[k] == MultipleRows)
                row << clash;
            else
                row << data.cell(RowIndex(sources[k]), valueColumn);
        }
        result.appendRowOfSharedCells(std::move(row), false);
    }

    QStringList names;
    for (int i = 0; i < others.size(); ++i) {
        const QString name = data.hasHeader() ? data.headerNames().value(others.at(i)) : QString();
        names << (name.isEmpty() ? QString::number(i + 1) : name);
    }
    for (qint64 k = 0; k < kept + extra; ++k)
        names << (k < kept ? keys.at(int(k)) : QString());
    result.setHeader(names);
    return result;
}
