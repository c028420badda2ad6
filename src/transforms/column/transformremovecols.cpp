#include "transforms/column/transformremovecols.h"

#include "data/dataset.h"
#include "graph/node.h"
#include "transform/parameter.h"
#include "transforms/column/countedtext.h"

#include <QSet>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");

} // namespace

TransformRemoveCols::TransformRemoveCols()
    : Transform(TransformDescriptor(44, QStringLiteral("Remove"), QStringLiteral("Remove Cols"),
                                    CategoryColumn)
                    .description(QStringLiteral("Uncheck the columns you wish to remove."))
                    .keywords({"remove", "pull", "select", "deletes", "choosecols", "drop", "cut"}))
{
}

void TransformRemoveCols::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    Parameter *columns = addOption(new Parameter(ParameterType::OptionalColumns, ColumnsName,
                                                 QStringLiteral("Columns"), upstream.value(0)),
                                   QString(), NotRemembered);
    columns->selectAllColumns();
}

void TransformRemoveCols::setUpstream(const QList<Node *> &upstream, bool newConnection)
{
    Transform::setUpstream(upstream, newConnection);
    if (!newConnection)
        return;
    if (Parameter *columns = parameter(ColumnsName))
        columns->selectAllColumns();
}

Dataset TransformRemoveCols::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *columns = parameter(ColumnsName);
    if (inputs.size() != 1 || !inputs.first() || !columns)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const int width = data.columnCount();
    QList<int> kept;
    QSet<int> seen;
    for (const ColumnNumber &number : columns->columnNumbers(true)) {
        const int c = number.value() - 1;
        if (c >= 0 && c < width && !seen.contains(c)) {
            seen.insert(c);
            kept << c;
        }
    }
    Dataset result;
    if (kept.size() == width) {
        result = data;
        // The kept columns keep the names they showed.
        if (!result.hasHeader() && width > 0)
            result.setHeader(data.columnNames());
    } else if (!kept.isEmpty()) {
        // Only the kept cells are copied, in one pass.
        const QStringList names = data.columnNames();
        QStringList header;
        QList<ColumnRef> refs;
        for (int c : qAsConst(kept)) {
            header << names.at(c);
            refs << data.columnRef(ColumnIndex(c));
        }
        result.setColumnCount(kept.size());
        const int rowCount = data.rowCount();
        for (int r = 0; r < rowCount; ++r) {
            if (r % 1000 == 0)
                emit processed(double(r) / rowCount);
            const QStringList &cells = data.row(RowIndex(r));
            QStringList row;
            row.reserve(kept.size());
            for (int c : qAsConst(kept))
                row << cells.at(c);
            result.appendRowOfSharedCells(std::move(row), false);
        }
        result.setHeader(header);
        result.setColumnRefs(refs);
    }
    const int removed = width - kept.size();
    m_summary = removed == 0 ? QStringLiteral("No changes")
                             : countedText(removed, QStringLiteral("col"), QStringLiteral("cols")) +
                                   QStringLiteral(" removed");
    return result;
}
