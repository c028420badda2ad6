/*
 * Builds a new name for each column from the texts of the top rows, optionally preceded by the
 * existing name, then removes those rows. Names and cells are read from the untouched input while
 * a copy of it is changed, and the summary comes from comparing the two. An unknown choice for the
 * existing header fails the run before anything is copied.
 */
#include "transforms/row/transformheader.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

namespace
{

const QString RowsName = QStringLiteral("Num_Rows");
const QString ModeName = QStringLiteral("Mode");
const QString DelimiterName = QStringLiteral("Delimiter");

} // namespace

TransformHeader::TransformHeader()
    : Transform(
          TransformDescriptor(22, QStringLiteral("Header"), QStringLiteral("Header"), CategoryRow)
              .traits(TransformTrait::Advanced)
              .description(QStringLiteral("Move rows to the header."))
              .keywords({"headers", "appends", "overwrites", "moves", "columns", "names"}))
{
}

void TransformHeader::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(new Parameter(T::Int, RowsName, QStringLiteral("Top rows to move"), 1),
              QStringLiteral("Number of rows to move from the top of the dataset to the header."),
              useUserDefaults, [](Parameter &option) { option.setWarnWhenZero(true); });
    // execute recognises "Append" by selection index 1, so the order of these two choices must
    // stay.
    addOption(new Parameter(T::Selection, ModeName, QStringLiteral("Existing header"),
                            QStringLiteral("Overwrite"), QStringList{"Overwrite", "Append"}),
              QStringLiteral("Whether to overwrite or append to the existing header."),
              useUserDefaults);
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Delimiter"), QString()),
              QStringLiteral(
                  "Text to separate elements of each header if moving multiple rows or appending."),
              useUserDefaults, [](Parameter &option) { option.setWarnWhenEmpty(false); });
}

QList<QPair<QString, bool>> TransformHeader::parameterStates() const
{
    const Parameter *rows = parameter(RowsName);
    const Parameter *mode = parameter(ModeName);
    if (!rows || !mode || !parameter(DelimiterName))
        return {};
    // The delimiter matters only when a name can have more than one part. Overwriting with a
    // single row gives one part per column, so it is off then.
    return {{RowsName, true},
            {ModeName, true},
            {DelimiterName, mode->selectionIndex() > 0 || rows->intValue() > 1}};
}

Dataset TransformHeader::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *rows = parameter(RowsName);
    const Parameter *mode = parameter(ModeName);
    const Parameter *delimiter = parameter(DelimiterName);
    if (inputs.size() != 1 || !inputs.first() || !rows || !mode || !delimiter)
        return Dataset();
    // A stored choice that matches neither entry fails, instead of silently being treated as
    // "Overwrite".
    const QString problem = unknownChoiceText(*mode);
    if (!problem.isEmpty()) {
        m_warnings.append(problem);
        failed = true;
        return Dataset();
    }
    const Dataset &data = *inputs.first()->dataset();
    Dataset result = data;
    // Asking for 5 rows of a 3-row dataset moves 3 and leaves none; with 0 the copy goes out
    // unchanged.
    const int k = qMin(boundedIntValue(*rows), data.rowCount());
    if (k > 0) {
        const bool append = mode->selectionIndex() == 1;
        const QString joint = delimiter->stringValue();
        // The first rows' texts are read from compact columns without making their cells.
        const CompactColumns compact = data.compactColumns();
        QStringList names;
        for (int c = 0; c < data.columnCount(); ++c) {
            const ColumnIndex column(c);
            QStringList parts;
            if (append) {
                const QString name = data.columnName(column);
                if (!name.isEmpty())
                    parts << name;
            }
            for (int r = 0; r < k; ++r) {
                const QString cell =
                    compact.isEmpty() ? data.cell(RowIndex(r), column) : compact.at(c)->text(r);
                // Empty cells are skipped so that they leave no doubled delimiter: "Q1", "" and
                // "Sales" joined by "-" give "Q1-Sales". If nothing is left to join, the name is
                // empty.
                if (!cell.isEmpty())
                    parts << cell;
            }
            names << parts.join(joint);
        }
        result.setHeader(names);
        // Always removes row 0, because the rows below move up each time. Removing by `r` with k =
        // 2 would take the first and third original rows.
        for (int r = 0; r < k; ++r)
            result.removeRow(RowIndex(0));
    }
    QStringList messages;
    // Compares the names themselves, so moving a row that repeats the existing header reports only
    // the removed row.
    if (result.columnNames() != data.columnNames())
        messages << QStringLiteral("Header names updated");
    if (result.rowCount() < data.rowCount()) {
        messages << countedText(data.rowCount() - result.rowCount(), QStringLiteral("row"),
                                QStringLiteral("rows")) +
                        QStringLiteral(" removed");
    }
    m_summary =
        messages.isEmpty() ? QStringLiteral("No changes") : messages.join(QStringLiteral(", "));
    return result;
}
