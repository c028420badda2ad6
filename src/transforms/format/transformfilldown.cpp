/*
 * Fills empty cells from a neighbouring cell in the chosen direction. The base class reads the
 * options through readRun(), FillOptions::forEachNeighbour() pairs each visited cell with its
 * neighbour, and the callback in execute() decides whether to copy. The copies go into a duplicate
 * of the input, and the number of them makes the summary.
 */
#include "transforms/format/transformfilldown.h"

#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transforms/format/filloptions.h"

TransformFillDown::TransformFillDown()
    : FillOptionsTransform(
          TransformDescriptor(18, QStringLiteral("Fill"), QStringLiteral("Fill"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({QStringLiteral("Columns")})
              .failsOnGoneColumns({QStringLiteral("Key_Column")})
              .description(QStringLiteral(
                  "Fill empty cells in selected columns from adjacent non-empty cells."))
              .keywords({"fills", "up", "down", "left", "right", "adjacent", "empty", "across",
                         "completes", "copy", "copies"}),
          {QStringLiteral(
               "Direction to fill to. E.g. '%1' means fill downward from non-empty cells."),
           QStringLiteral("Use '%1' to fill a cell only when it has the same value in the 'Key "
                          "column' column as adjacent cell."),
           QStringLiteral("Only fill if the 2 adjacent rows have the same value in this column.")})
{
}

Dataset TransformFillDown::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    FillOptions::Choices choices;
    Dataset early;
    // A null return means there is nothing to fill here; `early` is then the dataset to hand back,
    // and `failed` is left as readRun() set it.
    const Dataset *input = readRun(inputs, failed, &choices, &early);
    if (!input)
        return early;
    const Dataset &upstream = *input;
    Dataset result = upstream;
    // Used here only to settle the chosen columns against the dataset; the filling does not go
    // through its run().
    const InPlaceRewrite chosen(choices.columns, result.columnCount());
    const QList<ColumnIndex> columns = chosen.columns();
    if (columns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    qint64 filled = 0;
    FillOptions::forEachNeighbour(
        upstream, choices, columns, true,
        [&](int r, ColumnIndex c, int sourceRow, ColumnIndex source) {
            // Cells with content are never overwritten. A cell holding just blanks is not empty
            // and so is no gap.
            if (!result.cell(RowIndex(r), c).isEmpty())
                return;
            // The source is read from `result`, not `upstream`, so a cell just filled can feed the
            // next one. Filling down "A", "", "" gives row 2 its "A" from row 1, provided the rows
            // are visited in the fill direction.
            const QString &text = result.cell(RowIndex(sourceRow), source);
            if (text.isEmpty())
                return;
            result.setCell(RowIndex(r), c, text);
            ++filled;
        },
        [this](double done) { emit processed(done); });
    InPlaceCounts counts;
    counts.changed = filled;
    // Widened before multiplying to avoid overflow. With 4 columns, 100 rows and 30 filled cells,
    // 370 are unchanged.
    counts.unchanged = qint64(columns.size()) * result.rowCount() - filled;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
