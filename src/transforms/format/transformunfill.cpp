/*
 * Empties each chosen cell whose text equals that of its neighbour in the chosen direction. The
 * run reads its choices and input, copies the dataset, and lets a shared walk over neighbouring
 * cells hand each pair to a callback that compares and empties in the copy. The number of emptied
 * cells then gives the summary, with all other chosen cells counted as unchanged.
 */
#include "transforms/format/transformunfill.h"

#include "data/dataset.h"
#include "transform/inplacerewrite.h"
#include "transforms/format/filloptions.h"

TransformUnfill::TransformUnfill()
    : FillOptionsTransform(
          TransformDescriptor(71, QStringLiteral("Unfill"), QStringLiteral("Unfill"),
                              CategoryFormat)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({QStringLiteral("Columns")})
              .failsOnGoneColumns({QStringLiteral("Key_Column")})
              .description(QStringLiteral(
                  "Set cells with identical adjacent values to empty in selected columns."))
              .keywords({"unfills", "empty", "blank", "repeat", "up", "down", "left", "right",
                         "adjacent", "across"}),
          {QStringLiteral("Direction to unfill to. E.g. '%1' means set identical values below each "
                          "cell to empty."),
           QStringLiteral("Use '%1' to unfill a cell only when it has the same value in the 'Key "
                          "column' column as adjacent cell."),
           QStringLiteral(
               "Only unfill if the 2 adjacent rows have the same value in this column.")})
{
}

Dataset TransformUnfill::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    FillOptions::Choices choices;
    Dataset early;
    const Dataset *input = readRun(inputs, failed, &choices, &early);
    if (!input)
        return early;
    const Dataset &upstream = *input;
    Dataset result = upstream;
    const InPlaceRewrite chosen(choices.columns, result.columnCount());
    const QList<ColumnIndex> columns = chosen.columns();
    if (columns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    qint64 emptied = 0;
    FillOptions::forEachNeighbour(
        upstream, choices, columns, false,
        [&](int r, ColumnIndex c, int otherRow, ColumnIndex other) {
            // Both texts come from the copy being emptied, so a cell must be visited before its
            // neighbour is emptied. For a, a, a downwards, row 2 has to be compared before row 1
            // is cleared, or it would meet an empty cell and stay.
            const QString &text = result.cell(RowIndex(r), c);
            // Cells already empty are passed over, so they count as unchanged.
            if (text.isEmpty() || text != result.cell(RowIndex(otherRow), other))
                return;
            result.setCell(RowIndex(r), c, QString());
            ++emptied;
        },
        [this](double done) { emit processed(done); });
    InPlaceCounts counts;
    counts.changed = emptied;
    // Widened before multiplying, so a large table cannot overflow an int. With 3 columns, 10 rows
    // and 4 emptied cells, 26 are unchanged.
    counts.unchanged = qint64(columns.size()) * result.rowCount() - emptied;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
