/*
 * Compares the input's column names with the names held by the rename option, position by
 * position, and sets the merged list as the header of a copy of the dataset. createParameters adds
 * that option under the name by which execute looks it up. Names that end up on several columns
 * are kept as they are and only reported as information.
 */
#include "transforms/column/transformrenamecols.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <QMap>

namespace
{

const QString RenameName = QStringLiteral("RenameColumns");

} // namespace

TransformRenameCols::TransformRenameCols()
    : Transform(TransformDescriptor(46, QStringLiteral("Rename_Cols"),
                                    QStringLiteral("Rename Cols"), CategoryColumn)
                    .leavesOutGoneColumns({RenameName})
                    .description(QStringLiteral("Rename column headers."))
                    .keywords({"renames", "headers"}))
{
}

void TransformRenameCols::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(new Parameter(ParameterType::RenameColumns, RenameName, QStringLiteral("Columns"),
                            upstream.value(0)),
              QStringLiteral("Columns to be renamed."), NotRemembered);
}

Dataset TransformRenameCols::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Parameter *renames = parameter(RenameName);
    if (!renames) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    const Dataset &data = *inputs.first()->dataset();
    Dataset result = data;
    QStringList names = result.columnNames();
    const QStringList wanted = renames->renamedColumnNames();
    int renamed = 0;
    // Stopping at the shorter list leaves any column beyond the wanted names with the name it has.
    for (int i = 0; i < names.size() && i < wanted.size(); ++i) {
        if (names.at(i) != wanted.at(i)) {
            names[i] = wanted.at(i);
            ++renamed;
        }
    }
    // A dataset without columns gets no header set.
    if (!names.isEmpty())
        result.setHeader(names);
    // Counted after renaming, so an old name and a new one can clash too. A QMap walks its keys in
    // sorted order, which gives the messages a fixed order: names B, A, B yield one message, for B
    // with 2.
    QMap<QString, int> counts;
    for (const QString &name : qAsConst(names))
        ++counts[name];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1) {
            m_info.append(
                QStringLiteral("%1 columns named '%2'").arg(intText(it.value(), true), it.key()));
        }
    }
    m_summary = renamed == 0 ? QStringLiteral("No changes")
                             : countedText(renamed, QStringLiteral("col"), QStringLiteral("cols")) +
                                   QStringLiteral(" renamed");
    return result;
}
