/*
 * Adds a column holding a freshly generated UUID for every row of a copy of the input. execute()
 * turns the chosen format into a QUuid string form, fills a compact column builder row by row,
 * installs the column and then names it. The ids are created anew on each run, so running again on
 * the same data gives different ones.
 */
#include "transforms/other/transformuuid.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <QUuid>

namespace
{

const QString NameName = QStringLiteral("New_Name");
const QString FormatName = QStringLiteral("Format");

} // namespace

TransformUUID::TransformUUID()
    : Transform(
          TransformDescriptor(74, QStringLiteral("UUID"), QStringLiteral("UUID"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .mayBeEmpty({NameName})
              .description(QStringLiteral("Add a column of Universally Unique Identifiers."))
              .keywords({"uuid", "unique", "universally", "identifier", "guid", "globally"}))
{
}

void TransformUUID::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(
        new Parameter(ParameterType::Text, NameName, QStringLiteral("New column name"), "UUID"),
        QStringLiteral("The name for the new column."), NotRemembered);
    // execute() tells the formats apart by index, so their order here must stay as it is.
    addOption(new Parameter(ParameterType::Selection, FormatName, QStringLiteral("Format"),
                            QStringLiteral("Standard"),
                            QStringList{"Standard", "Without braces", "Without braces or dashes"}),
              QStringLiteral("Format of the UUIDs."), useUserDefaults);
}

Dataset TransformUUID::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *name = parameter(NameName);
    const Parameter *format = parameter(FormatName);
    if (inputs.size() != 1 || !inputs.first() || !name || !format)
        return Dataset();
    // Checked before the index is used, since the mapping below would quietly give the form with
    // braces for any index other than 1 or 2.
    const QString problem = unknownChoiceText(*format);
    if (!problem.isEmpty()) {
        m_warnings.append(problem);
        failed = true;
        return Dataset();
    }
    // Index 0 keeps this form of 38 characters; without braces it is 36, and without dashes too it
    // is 32.
    QUuid::StringFormat form = QUuid::WithBraces;
    if (format->selectionIndex() == 1)
        form = QUuid::WithoutBraces;
    else if (format->selectionIndex() == 2)
        form = QUuid::Id128;
    Dataset result = *inputs.first()->dataset();
    result.addColumn();
    const int rowCount = result.rowCount();
    // The ids go straight into a column of their own: a million of them held as QString
    // objects took twice their texts' room.
    CompactColumn::TextsBuilder ids;
    for (int r = 0; r < rowCount; ++r) {
        // Reports progress and looks for a stop at row 0 and every 1000 rows after; a stop leaves
        // before the column is installed.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        ids.append(QUuid::createUuid().toString(form));
    }
    result.setCompactColumn(result.lastColumn(), ids.finish());
    // An empty name skips this block, so a dataset without a header is not given one just because
    // a column was added.
    if (!name->stringValue().isEmpty()) {
        // The current names become the header first, so the other columns keep theirs when the new
        // one is named.
        if (!result.hasHeader())
            result.setHeader(result.columnNames());
        result.setColumnName(result.lastColumn(), name->stringValue());
    }
    m_summary = QStringLiteral("1 col added");
    return result;
}
