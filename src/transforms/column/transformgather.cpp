#include "transforms/column/transformgather.h"

#include "data/dataset.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transforms/column/countedtext.h"

#include <QSet>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString KeyName = QStringLiteral("Key_Column");
const QString ValueName = QStringLiteral("Value_Column");

} // namespace

TransformGather::TransformGather()
    : Transform(
          TransformDescriptor(20, QStringLiteral("Gather"), QStringLiteral("Gather"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced)
              .mayBeEmpty({KeyName, ValueName})
              .description(QStringLiteral("Unpivot selected columns into key and value columns."))
              .keywords({"gathers", "unpivots", "longer", "tall", "pivots", "groups", "keys",
                         "values", "normalize", "normalise", "molten", "melts", "pivot_longer"}))
{
}

void TransformGather::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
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

Dataset TransformGather::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *key = parameter(KeyName);
    const Parameter *value = parameter(ValueName);
    if (inputs.size() != 1 || !inputs.first() || !columns || !key || !value)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    Dataset result;
    if (data.hasRows()) {
        const int width = data.columnCount();
        QList<int> selected;
        for (const ColumnNumber &number : columns->columnNumbers(true)) {
            const int c = number.value() - 1;
            if (c >= 0 && c < width && !selected.contains(c))
                selected.append(c);
        }
        QStringList names = data.columnNames();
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
            refs << ColumnRef() << ColumnRef();
            header << key->stringValue() << value->stringValue();
            const int rowCount = data.rowCount();
            result.setColumnCount(kept.size() + 2);
            for (int r = 0; r < rowCount; ++r) {
                if (r % 1000 == 0 && progressStops(double(r) / rowCount))
                    return stopped(failed);
                const RowIndex source(r);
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
    m_summary = sizeChangeText(data, result);
    if (m_summary.isEmpty())
        m_summary = QStringLiteral("No changes");
    return result;
}
