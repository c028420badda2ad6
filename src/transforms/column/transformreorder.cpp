/*
 * Works out the wanted order as a list of column references, turns each into its index in the
 * input and builds the result from those indexes. The option filled by createParameters holds
 * references rather than positions, and reorderColumnRefs combines them with the columns the input
 * has now. Cells, header names and references must all follow the same order.
 */
#include "transforms/column/transformreorder.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

TransformReorder::TransformReorder()
    : Transform(TransformDescriptor(47, QStringLiteral("Reorder"), QStringLiteral("Reorder Cols"),
                                    CategoryColumn)
                    .leavesOutGoneColumns({QStringLiteral("Columns")})
                    .description(QStringLiteral("Reorder columns."))
                    .keywords({"reorders", "rearranges", "swaps", "moves", "orders", "relocate"}))
{
}

void TransformReorder::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(new Parameter(ParameterType::ReorderColumns, QStringLiteral("Columns"),
                            QStringLiteral("Drag columns to reorder"), upstream.value(0)),
              QString(), NotRemembered);
}

Dataset TransformReorder::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columns = parameter(QStringLiteral("Columns"));
    if (inputs.size() != 1 || !inputs.first() || !columns)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const QList<ColumnRef> current = data.columnRefs();
    const QList<ColumnRef> order = reorderColumnRefs(current, columns->columnRefs());
    int moved = 0;
    QList<int> sources;
    // Counts positions that hold another column than before, not the drags made: A, B, C changed
    // to C, A, B counts 3.
    for (int t = 0; t < order.size(); ++t) {
        if (t >= current.size() || current.at(t) != order.at(t))
            ++moved;
        sources << data.columnIndexForRef(order.at(t)).value();
    }
    // An order that doesn't cover exactly the input's columns would lose or repeat some, so the
    // input is then returned as it is.
    if (moved == 0 || order.size() != data.columnCount()) {
        m_summary = QStringLiteral("No changes");
        return data;
    }
    // The columns are shared with the input whole, in their new order.
    Dataset result = datasetOfColumns(data, sources);
    if (data.hasHeader()) {
        QStringList names;
        for (int s : qAsConst(sources))
            names << data.headerNames().value(s);
        result.setHeader(names);
    }
    // Each reference goes to the new position of its column.
    result.setColumnRefs(order);
    m_summary = QStringLiteral("%1 cols reordered").arg(intText(moved, true));
    return result;
}
