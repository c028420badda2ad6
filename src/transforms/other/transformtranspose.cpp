/*
 * Turns each source column into one result row, with the header names, if there are any, treated
 * as an extra source row in front. execute() first collects all the result rows as string lists,
 * then sizes the result and moves the rows in, and last promotes the first row to header if asked.
 * Columns k and v with rows (a, 1) and (b, 2) become the rows (k, a, b) and (v, 1, 2).
 */
#include "transforms/other/transformtranspose.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

namespace
{

const QString HeaderName = QStringLiteral("Header");

} // namespace

TransformTranspose::TransformTranspose()
    : Transform(TransformDescriptor(69, QStringLiteral("Transpose"), QStringLiteral("Transpose"),
                                    CategoryOther)
                    .description(QStringLiteral("Swap (rotate) rows and columns."))
                    .keywords({"transposes", "rotates", "swap", "rows", "columns", "into"}))
{
}

void TransformTranspose::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(new Parameter(ParameterType::Bool, HeaderName, QStringLiteral("has header"), false),
              QStringLiteral("Check to make the new first row the header."), useUserDefaults);
}

Dataset TransformTranspose::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Parameter *header = parameter(HeaderName);
    Dataset result;
    const Dataset &data = *inputs.first()->dataset();
    if (header && (data.hasHeader() || data.hasRows())) {
        // The header names become the first source row.
        const bool withNames = data.hasHeader() && data.hasColumns();
        // The width of the result: 2 columns with a header and 3 rows give 2 result rows of 4
        // cells.
        const int sourceRows = data.rowCount() + (withNames ? 1 : 0);
        const int sourceColumns = data.columnCount();
        const QStringList names = withNames ? data.columnNames() : QStringList();
        // One result row per source column, built cell by cell along the source rows.
        QList<QStringList> rows;
        rows.reserve(sourceColumns);
        for (int c = 0; c < sourceColumns; ++c) {
            QStringList row;
            row.reserve(sourceRows);
            rows << row;
        }
        for (int r = 0; r < sourceRows; ++r) {
            // One column per source row: a long dataset makes a very wide result.
            if (r % 1000 == 0) {
                // Emitted before the flag is read, so a stop set by a directly connected slot
                // takes effect in the same round.
                emit processed(double(r) / sourceRows);
                if (stopRequested) {
                    m_warnings.append(stoppedText());
                    failed = true;
                    return Dataset();
                }
            }
            // With names in front, source row 0 maps to -1, which selects the names below, and
            // source row 1 maps to data row 0.
            const int dataRow = withNames ? r - 1 : r;
            for (int c = 0; c < sourceColumns; ++c) {
                rows[c] << (dataRow < 0 ? names.at(c)
                                        : data.cell(RowIndex(dataRow), ColumnIndex(c)));
            }
        }
        // Zero when there is a header but no columns and no rows; the result then stays empty.
        if (sourceRows > 0) {
            result.setColumnCount(sourceRows);
            for (QStringList &row : rows)
                result.appendRowOfSharedCells(std::move(row), false);
            // The row is copied into the header before it is removed. It comes from the first
            // source column, so a one-column source leaves a header with no rows.
            if (header->boolValue() && result.hasRows()) {
                result.setHeader(result.row(RowIndex(0)));
                result.removeRow(RowIndex(0));
            }
        }
    }
    m_summary = QStringLiteral("Transposed");
    return result;
}
