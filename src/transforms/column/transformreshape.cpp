/*
 * Reads the input's cells row by row as one long sequence and deals them out again into rows of
 * the chosen width. execute first works out how many rows that takes, then copies the cells, and
 * last carries over the names and references of the columns that exist on both sides.
 */
#include "transforms/column/transformreshape.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <limits>

namespace
{

const QString SizeName = QStringLiteral("New_Size");
// Rows a dataset can index.
const qint64 MaxRows = std::numeric_limits<int>::max();

} // namespace

TransformReshape::TransformReshape()
    : Transform(
          TransformDescriptor(50, QStringLiteral("Reshape"), QStringLiteral("Reshape"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced)
              .description(QStringLiteral("Change the number of columns and rows. E.g. from 10 "
                                          "columns x 10 rows to 5 columns x 20 rows"))
              .keywords({"reshape", "shape", "resize", "size", "columns", "rows"}))
{
}

void TransformReshape::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    // Starting from the input's own width makes an untouched option a no-op in execute. Without
    // exactly one input the start is 2, and an input with no columns is raised to the minimum of
    // 1.
    const int columns =
        upstream.size() == 1 && upstream.first() ? upstream.first()->dataset()->columnCount() : 2;
    addOption(new Parameter(ParameterType::Int, SizeName, QStringLiteral("Number of columns"),
                            qMax(1, columns)),
              QStringLiteral("Change the dataset to have this many columns.\nThe new number of "
                             "rows will be calculated automatically."),
              NotRemembered, [](Parameter &option) { option.setMinimumInt(1); });
}

Dataset TransformReshape::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *size = parameter(SizeName);
    if (inputs.size() != 1 || !inputs.first() || !size)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    // A document may carry a size below 1: it is held to the option's limits.
    const int width = boundedIntValue(*size);
    // Held in 64 bits so that the product with the row count below can't overflow an int.
    const qint64 columns = data.columnCount();
    if (columns == 0 || width == columns) {
        m_summary = QStringLiteral("No changes");
        return data;
    }
    const qint64 cells = columns * data.rowCount();
    // Rounds up so that left-over cells get a row: 10 cells at width 4 give (10 + 3) / 4 = 3 rows,
    // the last one with two empty cells.
    const qint64 rows = (cells + width - 1) / width;
    if (rows > MaxRows) {
        m_warnings.append(QStringLiteral("Too many rows"));
        failed = true;
        return Dataset();
    }
    Dataset result;
    result.setColumnCount(width);
    qint64 s = 0;
    for (qint64 i = 0; i < rows; ++i) {
        if (i % 1000 == 0) {
            emit processed(double(i) / rows);
            if (stopRequested)
                break;
        }
        QStringList row;
        row.reserve(width);
        // s counts source cells across all rows and never restarts. With 3 source columns, s = 7
        // reads row 2, column 1, both counted from 0.
        for (int j = 0; j < width; ++j, ++s) {
            // A very wide row grows for long: let Stop and the memory check act.
            if (j > 0 && j % 1048576 == 0) {
                emit processed(double(i) / rows);
                if (stopRequested)
                    break;
            }
            row << (s < cells ? data.cell(RowIndex(int(s / columns)), ColumnIndex(int(s % columns)))
                              : QString());
        }
        // The break in the cell loop leaves a row that is too short, so it must not reach the
        // append below.
        if (stopRequested) {
            m_warnings.append(stoppedText());
            failed = true;
            return Dataset();
        }
        result.appendRowOfSharedCells(std::move(row), false);
    }
    // Columns beyond the old width are named by their position from 1: going from 2 to 4 columns
    // adds "3" and "4".
    if (data.hasHeader()) {
        QStringList names;
        for (int j = 0; j < width; ++j)
            names << (j < columns ? data.columnName(ColumnIndex(j)) : QString::number(j + 1));
        result.setHeader(names);
    }
    for (int j = 0; j < width && j < columns; ++j)
        result.setColumnRef(ColumnIndex(j), data.columnRef(ColumnIndex(j)));
    m_summary = QStringLiteral("Changed to %1 cols x %2 rows").arg(width).arg(rows);
    return result;
}
