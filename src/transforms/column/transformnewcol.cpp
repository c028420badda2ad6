/*
 * Adds a column at the right of a copy of its single input and gives every row of it the same
 * text. The options built by createParameters are looked up by name again in execute, which turns
 * the value into cells and, when a name was given, sets the header.
 */
#include "transforms/column/transformnewcol.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

namespace
{

const QString NameName = QStringLiteral("New_Name");
const QString ValueName = QStringLiteral("New_Value");

} // namespace

TransformNewCol::TransformNewCol()
    : Transform(TransformDescriptor(33, QStringLiteral("New_Col"), QStringLiteral("New Col"),
                                    CategoryColumn)
                    .mayBeEmpty({NameName, ValueName})
                    .description(QStringLiteral("Add a new column filled with a specified value."))
                    .keywords({"new", "inserts", "creates", "mutate", "adds", "expand"}))
{
}

void TransformNewCol::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(
        new Parameter(ParameterType::Text, NameName, QStringLiteral("New column name"), QString()),
        QStringLiteral("The name for the new column."), NotRemembered);
    addOption(new Parameter(ParameterType::Text, ValueName, QStringLiteral("New column value"),
                            QString()),
              QStringLiteral("Value to populate the new column."), useUserDefaults);
}

Dataset TransformNewCol::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *name = parameter(NameName);
    const Parameter *value = parameter(ValueName);
    // Without exactly one input, or with an option absent, the result is an empty dataset and
    // failed stays false.
    if (inputs.size() != 1 || !inputs.first() || !name || !value)
        return Dataset();
    Dataset result = *inputs.first()->dataset();
    result.addColumn();
    const ColumnIndex column = result.lastColumn();
    const QString text = value->stringValue();
    result.setColumnCells(column, QVector<QString>(result.rowCount(), text));
    if (!name->stringValue().isEmpty()) {
        // A dataset without a header first gets the names it already showed, so that naming the
        // new column leaves the others' names as they were. With an empty name this whole step is
        // skipped.
        if (!result.hasHeader())
            result.setHeader(result.columnNames());
        result.setColumnName(column, name->stringValue());
    }
    m_summary = QStringLiteral("1 col added");
    return result;
}
