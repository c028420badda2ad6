/*
 * Adds a text before or after the content of each chosen cell. The text may hold column variables,
 * which are resolved per row from the input, while the changes go into a copy of it. Keeping the
 * two apart makes the result independent of the order in which cells are rewritten.
 */
#include "transforms/format/transforminsert.h"

#include "data/columnnumbering.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString InsertName = QStringLiteral("Insert");
const QString WithName = QStringLiteral("With");

} // namespace

TransformInsert::TransformInsert()
    : Transform(TransformDescriptor(25, QStringLiteral("Insert"), QStringLiteral("Insert"),
                                    CategoryFormat)
                    .traits(TransformTrait::CanCompareChanges)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Append/prepend text in selected columns."))
                    .keywords({"at", "text", "prepends", "appends", "inserts"}))
{
}

void TransformInsert::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Text, InsertName, QStringLiteral("Insert"), QString()),
              QStringLiteral("Text to insert.\nYou can use column variables. e.g. $(1) to "
                             "reference the first column value.\nSee 'Column variables' in the "
                             "help."),
              useUserDefaults);
    // execute() tests for index 1, so "End" has to stay the second choice.
    addOption(new Parameter(T::Selection, WithName, QStringLiteral("At"), QStringLiteral("Start"),
                            QStringList{QStringLiteral("Start"), QStringLiteral("End")}),
              QStringLiteral("Where to insert text."), useUserDefaults);
}

Dataset TransformInsert::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *insert = parameter(InsertName);
    const Parameter *with = parameter(WithName);
    // A missing option gives an empty dataset and the summary "No changes", but is not treated as
    // a failure.
    if (!columns || !insert || !with) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const QString text = insert->stringValue();
    InPlaceCounts counts;
    // An empty text would change nothing, so the run is skipped and the copy is returned with the
    // changed count untouched.
    if (!text.isEmpty()) {
        const bool atEnd = with->selectionIndex() == 1;
        const QHash<QString, ColumnIndex> names = input->columnIndexByName();
        // Without "$(" the same text goes into each cell, and the lookup per row is skipped.
        const bool hasVariables = text.contains(QLatin1String("$("));
        // Variables read the untouched input, never a cell this run already changed: the
        // template read once, the cells it names from the arenas (not made into strings).
        ColumnVariableRows filled(*input, names, text);
        const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
        counts = rewrite.run(result, *this, [&](const QString &cell, RowIndex row, ColumnIndex) {
            // With "$(1)-" inserted at the start, a row holding "A" and "x" gives "A-x" in the
            // second column. If the first column is chosen too, it becomes "A-A", yet the second
            // still gets "A-x".
            const QString inserted = hasVariables ? filled.text(row.value()) : text;
            return atEnd ? cell + inserted : inserted + cell;
        });
    }
    // The summary tells only how many cells changed; unlike the shared summary of InPlaceRewrite,
    // it is built here from that one count.
    m_summary = counts.changed > 0 ? QStringLiteral("%1 changed").arg(intText(counts.changed, true))
                                   : QStringLiteral("No changes");
    return result;
}
