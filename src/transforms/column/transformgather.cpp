/*
 * Turns a wide table into a long one: the selected columns are replaced by a column of their names
 * and a column of their values, and the other columns are repeated beside them. execute sorts the
 * input's columns into selected and kept ones, checks the resulting row count, and then builds the
 * rows in one of two ways. Compact input goes to gatheredColumns, which works by selecting row
 * numbers; other input is written row by row. Both ways give the same order: input row first, then
 * the selected columns in the order they were chosen.
 */
#include "transforms/column/transformgather.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <QSet>

#include <limits>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString KeyName = QStringLiteral("Key_Column");
const QString ValueName = QStringLiteral("Value_Column");

// The gathered rows taken from compact columns, each input row once per gathered column: the
// kept columns are selections of the input's (one map shared by all), the key column is a
// segment of the gathered columns' names and the value column a selection of the gathered
// columns joined end to end. No text of the input is copied and no cell made.
CompactColumns gatheredColumns(const CompactColumns &compact, const QList<int> &kept,
                               const QList<int> &selected, const QStringList &names, int rows)
{
    // There must be at least one selected column, and rows * k must fit an int. execute ensures
    // both before it calls this function.
    const int k = selected.size();
    const int total = rows * k;
    CompactColumns result;
    std::shared_ptr<CompactColumn> values;
    if (k == 1) {
        // One row each: the columns are the input's own.
        for (const int c : kept)
            result.append(compact.at(c));
        values = compact.at(selected.first());
    } else {
        // Both maps have one entry per output row. With 3 rows and 2 selected columns, repeated is
        // 0, 0, 1, 1, 2, 2 and interleaved is 0, 3, 1, 4, 2, 5.
        LargeVector<int> repeated;
        LargeVector<int> interleaved;
        repeated.reserve(size_t(total));
        interleaved.reserve(size_t(total));
        for (int r = 0; r < rows; ++r) {
            for (int j = 0; j < k; ++j) {
                repeated.push_back(r);
                // In the joined column, selected column j takes the rows from j * rows onwards, so
                // input row r of that column is found at j * rows + r. The join below must keep
                // the order of selected for this to hold.
                interleaved.push_back(j * rows + r);
            }
        }
        // The map is moved into the selector, so repeated must not be used after this line. The
        // one selector then serves all the kept columns.
        CompactColumn::Selector keptRows(std::move(repeated));
        for (const int c : kept)
            result.append(keptRows.select(*compact.at(c)));
        std::vector<const CompactColumn *> gathered;
        for (const int c : selected)
            gathered.push_back(compact.at(c).get());
        const std::shared_ptr<CompactColumn> joined = CompactColumn::Joiner().join(gathered);
        values = CompactColumn::Selector(std::move(interleaved)).select(*joined);
    }
    auto keys = std::make_shared<CompactSegment>();
    // Each name is hashed once here rather than once per output row, as the same k names recur for
    // every input row.
    std::vector<uint> hashes;
    for (const int c : selected)
        hashes.push_back(TextTableBase::hashOf(names.at(c)));
    // The nesting matches that of the maps above, row outside and column inside. If the two
    // differed, names would stand beside values from other columns.
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < k; ++j)
            keys->append(names.at(selected.at(j)), hashes[size_t(j)]);
    }
    keys->seal();
    // The key column is a single piece that covers the segment from 0 to total, which is the
    // number of names appended above.
    result.append(std::make_shared<CompactColumn>(
        std::vector<CompactColumn::Piece>{CompactColumn::Piece{std::move(keys), 0, total}}));
    // The order of appending is kept columns, key, value. execute builds its header and column
    // references in the same order, so a change here needs one there.
    result.append(std::move(values));
    return result;
}

} // namespace

TransformGather::TransformGather()
    : Transform(
          TransformDescriptor(20, QStringLiteral("Gather"), QStringLiteral("Gather"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced)
              .mayBeEmpty({KeyName, ValueName})
              .leavesOutGoneColumns({ColumnsName})
              .description(QStringLiteral("Unpivot selected columns into key and value columns."))
              .keywords({"gathers", "unpivots", "longer", "tall", "pivots", "groups", "keys",
                         "values", "normalize", "normalise", "molten", "melts", "pivot_longer"}))
{
}

void TransformGather::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(new Parameter(T::MultipleColumns, ColumnsName, QStringLiteral("Columns"),
                            upstream.value(0)),
              QString(), NotRemembered);
    addOption(new Parameter(T::Text, KeyName, QStringLiteral("Key column name"), QString()),
              QStringLiteral("The name for the new key column."), NotRemembered);
    addOption(new Parameter(T::Text, ValueName, QStringLiteral("Value column name"), QString()),
              QStringLiteral("The name for the new value column."), NotRemembered);
}

Dataset TransformGather::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *key = parameter(KeyName);
    const Parameter *value = parameter(ValueName);
    if (inputs.size() != 1 || !inputs.first() || !columns || !key || !value)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    Dataset result;
    // An input without rows skips this block, and the result stays a default dataset.
    if (data.hasRows()) {
        const int width = data.columnCount();
        QList<int> selected;
        // The numbers count from 1. Those outside the input and repeats are dropped, so a column
        // is gathered at most once per row.
        for (const ColumnNumber &number : columns->columnNumbers(true)) {
            const int c = number.value() - 1;
            if (c >= 0 && c < width && !selected.contains(c))
                selected.append(c);
        }
        QStringList names = data.columnNames();
        // With nothing selected, the rows stay as they are and two new columns are added at the
        // right, named by the two options.
        if (selected.isEmpty()) {
            result = data;
            result.addColumn();
            result.addColumn();
            result.setHeader(names << key->stringValue() << value->stringValue());
        } else {
            // The kept columns, their references and names; the cells are copied once.
            const QSet<int> gathered(selected.cbegin(), selected.cend());
            QList<int> kept;
            QList<ColumnRef> refs;
            QStringList header;
            for (int c = 0; c < width; ++c) {
                if (gathered.contains(c))
                    continue;
                kept << c;
                refs << data.columnRef(ColumnIndex(c));
                header << names.at(c);
            }
            // The key and value columns come from no single input column, so they get default
            // references. These keep the list as long as the header.
            refs << ColumnRef() << ColumnRef();
            header << key->stringValue() << value->stringValue();
            const int rowCount = data.rowCount();
            // The multiplication is done in 64 bits: 1,000,000 rows with 3,000 selected columns
            // make 3,000,000,000 rows, which an int can't hold. The check comes before any row is
            // built.
            const qint64 total = qint64(rowCount) * selected.size();
            if (total > std::numeric_limits<int>::max()) {
                failed = true;
                m_warnings.append(QStringLiteral("Too many rows (%1)").arg(intText(total, true)));
                return Dataset();
            }
            result.setColumnCount(kept.size() + 2);
            const CompactColumns compact = data.compactColumns();
            if (!compact.isEmpty()) {
                result.setCompactColumns(gatheredColumns(compact, kept, selected, names, rowCount),
                                         int(total));
            }
            // The condition on compact makes this loop do nothing when the columns have already
            // been set above.
            for (int r = 0; compact.isEmpty() && r < rowCount; ++r) {
                if (r % 1000 == 0 && progressStops(double(r) / rowCount))
                    return stopped(failed);
                const RowIndex source(r);
                // The kept cells are collected once per input row. Each output row starts from
                // this list and adds its own name and value.
                QStringList base;
                base.reserve(kept.size() + 2);
                for (int c : qAsConst(kept))
                    base << data.cell(source, ColumnIndex(c));
                for (int c : qAsConst(selected)) {
                    QStringList row = base;
                    row << names.at(c) << data.cell(source, ColumnIndex(c));
                    result.appendRowOfSharedCells(std::move(row), false);
                }
            }
            result.setHeader(header);
            result.setColumnRefs(refs);
        }
    }
    // The summary compares the sizes of input and result. When that gives no text, it says that
    // nothing changed.
    m_summary = sizeChangeText(data, result);
    if (m_summary.isEmpty())
        m_summary = QStringLiteral("No changes");
    return result;
}
