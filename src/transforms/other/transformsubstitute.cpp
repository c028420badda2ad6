/*
 * Evaluates a text template once per row and stores the results in a column added to a copy of the
 * input. execute() hands the template and the input's name lookup to ColumnVariableRows, collects
 * one text per row in a builder and installs the finished column in one step. ambiguousVariables()
 * then supplies the warning about names that fit several columns.
 */
#include "transforms/other/transformsubstitute.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QSet>

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString ScriptName = QStringLiteral("Script");

// The name variables used by the template that more than one column bears, each once, in
// column order.
QStringList ambiguousVariables(const Dataset &data, const QString &text)
{
    QStringList ambiguous;
    QSet<QString> seen;
    const QStringList names = data.columnNames();
    for (const QString &name : names) {
        const QString variable = Dataset::columnVariable(name);
        if (seen.contains(variable)) {
            // A variable becomes ambiguous at its second column and is already listed at its
            // third. Columns A, B, A, A give one entry for A, provided the template uses it.
            if (!ambiguous.contains(variable) && text.contains(variable))
                ambiguous << variable;
        }
        seen.insert(variable);
    }
    return ambiguous;
}

} // namespace

TransformSubstitute::TransformSubstitute()
    : Transform(TransformDescriptor(65, QStringLiteral("Substitute"), QStringLiteral("Substitute"),
                                    CategoryOther)
                    .traits(TransformTrait::Advanced)
                    .mayBeEmpty({NewNameName})
                    .description(QStringLiteral("Substitute column values into text."))
                    .keywords({"replaces", "text", "values", "scripting", "templates", "into",
                               "combines", "concatenates"}))
{
}

void TransformSubstitute::createParameters(const QList<SourceItem *> &upstream,
                                           bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Substitute")),
              QStringLiteral("The name for the new column."), NotRemembered);
    // value(0) gives a null pointer when there is no upstream item, where first() would be invalid
    // on an empty list.
    auto *script = new Parameter(T::Script, ScriptName, QStringLiteral("Substitution script"),
                                 upstream.value(0));
    script->setValue(QStringLiteral("First column value is $(1)"));
    addOption(script, QString(), NotRemembered);
}

Dataset TransformSubstitute::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    Dataset result = *input;
    const Parameter *newName = parameter(NewNameName);
    const Parameter *script = parameter(ScriptName);
    if (!newName || !script)
        return result;

    result.addColumn();
    // Taken after addColumn(), so it is the new column and not the last one of the input.
    const ColumnIndex target = result.lastColumn();
    const QString text = script->stringValue();
    // Built from the input and not from the result, so the template cannot refer to the column
    // being filled.
    const QHash<QString, ColumnIndex> names = input->columnIndexByName();
    const int rowCount = result.rowCount();
    // The template is read once; the cells of the columns it names are read from the arenas
    // of compact columns (not made into strings), and the new column is written into a
    // segment of its own, equal texts stored once.
    ColumnVariableRows filled(*input, names, text);
    CompactColumn::TextsBuilder values;
    for (int r = 0; r < rowCount; ++r) {
        // Checked at row 0 and then every 1000 rows. The division is reached only inside the loop,
        // so rowCount is never zero here.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        values.append(filled.text(r));
    }
    // The builder has received exactly one text per row by now, since a stopped run has already
    // returned.
    result.setCompactColumn(target, values.finish());
    // With no rows no ambiguous name was used to fill a cell, so there is nothing to warn about.
    if (rowCount > 0) {
        const QStringList ambiguous = ambiguousVariables(*input, text);
        if (!ambiguous.isEmpty()) {
            m_warnings << QStringLiteral("Ambiguous column name(s): %1, first column with name "
                                         "used")
                              .arg(ambiguous.join(QStringLiteral(", ")));
        }
    }
    const QString name = newName->stringValue();
    // An empty name is allowed and leaves the column with the name it got when it was added.
    if (!name.isEmpty())
        result.setColumnName(target, name);
    m_summary = QStringLiteral("%1 evaluated").arg(intText(rowCount, true));
    return result;
}
