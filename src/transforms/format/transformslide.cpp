/*
 * Moves the non-empty texts of the chosen columns together at one end of a range, leaving the
 * empty cells at the other. The run reads its choices and input, then works either down columns or
 * along rows. Going up or down, each column is copied out, cut into blocks of adjacent rows with
 * equal key values, and written back if it differs. Going left or right, each row is handled
 * within runs of adjacent chosen columns, and single cells are written. Both ways share the same
 * packing helper and one change counter, which counts columns in the first case and rows in the
 * second.
 */
#include "transforms/format/transformslide.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transforms/format/filloptions.h"

#include <functional>

namespace
{

// Packs the non-empty texts of cells[begin, end) to the front (or the back) of the range,
// keeping their order. `progress` is called with each index that is a multiple of 1000, so
// that one long column stays stoppable.
void pack(QStringList &cells, int begin, int end, bool toFront,
          const std::function<void(int)> &progress = {})
{
    // The texts are gathered before anything is written, because the range is then overwritten in
    // place and a value could otherwise be lost before it was moved.
    QStringList values;
    for (int i = begin; i < end; ++i) {
        // The index is the position in the whole list, not within the range, so a column cut into
        // many short blocks still reports once per 1000 rows.
        if (progress && i % 1000 == 0)
            progress(i);
        if (!cells.at(i).isEmpty())
            values.append(cells.at(i));
    }
    // One gap for each empty cell of the range. With a, empty, b, empty there are 2 gaps: packing
    // to the back writes empty, empty, a, b, and packing to the front writes a, b, empty, empty.
    const int gaps = (end - begin) - values.size();
    int i = begin;
    if (!toFront) {
        for (int g = 0; g < gaps; ++g)
            cells[i++].clear();
    }
    for (const QString &value : values)
        cells[i++] = value;
    // Clears what is left after packing to the front; when packing to the back, the gaps and
    // values have already filled the range.
    while (i < end)
        cells[i++].clear();
}

} // namespace

TransformSlide::TransformSlide()
    : FillOptionsTransform(
          TransformDescriptor(56, QStringLiteral("Slide"), QStringLiteral("Slide"), CategoryFormat)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({QStringLiteral("Columns")})
              .failsOnGoneColumns({QStringLiteral("Key_Column")})
              .description(QStringLiteral(
                  "Move non-empty values in selected columns to adjacent empty cells."))
              .keywords({"fills", "aligns", "indents", "unindents", "justify", "up", "down", "left",
                         "right", "empty", "moves", "shuffles", "across"}),
          {QStringLiteral("Direction to move non-empty values. E.g. '%1' means move non-empty "
                          "values downward into empty cells."),
           QStringLiteral("Use '%1' to slide a cell only when it has the same value in the 'Key "
                          "column' column as an adjacent cell."),
           QStringLiteral("Only slide if the 2 adjacent rows have the same value in this column.")})
{
}

Dataset TransformSlide::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    FillOptions::Choices choices;
    Dataset early;
    // A null input ends the run with the dataset left in early, before the choices are used.
    const Dataset *input = readRun(inputs, failed, &choices, &early);
    if (!input)
        return early;
    const Dataset &upstream = *input;
    Dataset result = upstream;
    const InPlaceRewrite chosen(choices.columns, result.columnCount());
    const QList<ColumnIndex> columns = chosen.columns();
    const int rows = result.rowCount();
    const bool vertical = choices.direction == FillDown || choices.direction == FillUp;
    // Rows count from the top and columns from the left, so Up and Left both pack towards the
    // lower index, and Down and Right towards the higher.
    const bool toFront = choices.direction == FillUp || choices.direction == FillLeft;
    qint64 changes = 0;

    if (vertical) {
        const ColumnIndex key = choices.key;
        // Held as a double so that the progress divisions below keep their fractions: halfway
        // through the second of 4 columns gives (1 + 0.5) / 4 = 0.375.
        const double columnCount = columns.size();
        for (int done = 0; done < columns.size(); ++done) {
            const ColumnIndex c = columns.at(done);
            emit processed(done / columnCount);
            const QStringList old = result.columnValues(c);
            QStringList cells = old;
            int begin = 0;
            // Each block holds at least one row, so the loop always advances. With no rows it is
            // skipped, and the progress callback never divides by zero.
            while (begin < rows) {
                int end = begin + 1;
                if (key.isValid()) {
                    // Keys are read from the upstream data, so the block borders hold even when
                    // the key column is itself slid. Only adjacent equal keys form a block: x, x,
                    // y, x gives rows 0 to 1, row 2 and row 3, and no value passes between the two
                    // x blocks.
                    const QString &blockKey = upstream.cell(RowIndex(begin), key);
                    while (end < rows && upstream.cell(RowIndex(end), key) == blockKey)
                        ++end;
                } else {
                    end = rows;
                }
                pack(cells, begin, end, toFront,
                     [&](int row) { emit processed((done + double(row) / rows) / columnCount); });
                begin = end;
            }
            // A column whose values were already packed is neither rewritten nor counted.
            if (cells != old) {
                result.setColumn(c, cells);
                ++changes;
            }
        }
    } else if (!columns.isEmpty()) {
        // Cells slide within runs of adjacent chosen columns. Only the cells that change are
        // written, so the columns outside the runs (and a chosen column where nothing moves)
        // stay shared with the input.
        QVector<QPair<int, int>> runs;
        const int columnTotal = result.columnCount();
        // Splits the chosen columns wherever an unchosen one lies between them, so no value jumps
        // over it. With columns 1, 2 and 4 chosen, the runs are [1, 3) and [4, 5).
        for (int c = 0; c < columnTotal;) {
            if (!chosen.isChosen(ColumnIndex(c))) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < columnTotal && chosen.isChosen(ColumnIndex(end)))
                ++end;
            runs.append({c, end});
            c = end;
        }
        QStringList cells;
        for (int r = 0; r < rows; ++r) {
            if (r % 1000 == 0 && progressStops(double(r) / rows))
                return stopped(failed);
            const RowIndex row(r);
            bool rowChanged = false;
            for (const auto &run : qAsConst(runs)) {
                cells.clear();
                for (int c = run.first; c < run.second; ++c)
                    cells.append(upstream.cell(row, ColumnIndex(c)));
                pack(cells, 0, int(cells.size()), toFront);
                for (int i = 0; i < cells.size(); ++i) {
                    const ColumnIndex c(run.first + i);
                    if (cells.at(i) != upstream.cell(row, c)) {
                        result.setCell(row, c, cells.at(i));
                        rowChanged = true;
                    }
                }
            }
            // A row counts once, however many of its cells or runs changed.
            if (rowChanged)
                ++changes;
        }
    }
    if (changes > 0) {
        const bool byRows = !vertical;
        m_summary =
            QStringLiteral("%1 %2 changed")
                .arg(intText(changes, true),
                     byRows
                         ? (changes == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                         : (changes == 1 ? QStringLiteral("column") : QStringLiteral("columns")));
    } else {
        m_summary = QStringLiteral("No changes");
    }
    return result;
}
