/*
 * Passes on only the columns that are checked. The option starts with all columns selected, and
 * setUpstream selects them all again for a new connection, so nothing is removed until a column is
 * unchecked. execute turns the selection into a list of valid, distinct column indices and then
 * either copies the input whole or puts together a dataset from references to the kept columns.
 */
#include "transforms/column/transformremovecols.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <QSet>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");

} // namespace

TransformRemoveCols::TransformRemoveCols()
    : Transform(TransformDescriptor(44, QStringLiteral("Remove"), QStringLiteral("Remove Cols"),
                                    CategoryColumn)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Uncheck the columns you wish to remove."))
                    .keywords({"remove", "pull", "select", "deletes", "choosecols", "drop", "cut"}))
{
}

void TransformRemoveCols::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    Parameter *columns = addOption(new Parameter(ParameterType::OptionalColumns, ColumnsName,
                                                 QStringLiteral("Columns"), upstream.value(0)),
                                   QString(), NotRemembered);
    columns->selectAllColumns();
}

void TransformRemoveCols::setUpstream(const QList<SourceItem *> &upstream, bool newConnection)
{
    Transform::setUpstream(upstream, newConnection);
    // An update of an existing connection must not reach the reset below, which would undo the
    // user's unchecked columns.
    if (!newConnection)
        return;
    if (Parameter *columns = parameter(ColumnsName))
        columns->selectAllColumns();
}

Dataset TransformRemoveCols::execute(const QList<SourceItem *> &inputs, bool &failed)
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
        // Column numbers count from 1 and indices from 0. Numbers out of range and repeats are
        // skipped, so that kept.size() can be compared with the width: with 5 columns, the numbers
        // 1, 3, 3, 9 keep indices 0 and 2, and 3 columns count as removed.
        if (c >= 0 && c < width && !seen.contains(c)) {
            seen.insert(c);
            kept << c;
        }
    }
    Dataset result;
    // This test comes before the one for an empty list, so an input without columns is passed on
    // as unchanged. If columns exist but none is kept, neither branch runs and the result stays an
    // empty dataset.
    if (kept.size() == width) {
        result = data;
        // The kept columns keep the names they showed.
        if (!result.hasHeader() && width > 0)
            result.setHeader(data.columnNames());
    } else if (!kept.isEmpty()) {
        // The kept columns are shared with the input whole.
        const QStringList names = data.columnNames();
        // Names and references are gathered in the same loop because they are matched by position
        // in the result.
        QStringList header;
        QList<ColumnRef> refs;
        for (int c : qAsConst(kept)) {
            header << names.at(c);
            refs << data.columnRef(ColumnIndex(c));
        }
        result = datasetOfColumns(data, kept);
        result.setHeader(header);
        result.setColumnRefs(refs);
    }
    const int removed = width - kept.size();
    m_summary = removed == 0 ? QStringLiteral("No changes")
                             : countedText(removed, QStringLiteral("col"), QStringLiteral("cols")) +
                                   QStringLiteral(" removed");
    return result;
}
