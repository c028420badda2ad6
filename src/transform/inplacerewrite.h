#pragma once

#include "data/indexes.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class Dataset;
class SourceItem;
class Parameter;
class Transform;

// Cell counts of one in-place rewrite; 64-bit because rows times columns can pass 2^31.
struct InPlaceCounts {
    qint64 changed = 0;
    qint64 unchanged = 0;
};

// The in-place pattern of the format transforms: on a copy of the upstream dataset, every
// cell of the chosen columns is rewritten one by one, row by row, and counted as changed or
// unchanged; progress is reported every 1000 rows. The header and the other cells are never
// touched. Typical use in an execute:
//
//     Dataset result = upstream;
//     const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
//     const InPlaceCounts counts = rewrite.run(result, *this, [&](const QString& text,
//                                                 RowIndex, ColumnIndex) { return ...; });
//     m_summary = InPlaceRewrite::summary(counts);
class InPlaceRewrite
{
public:
    // The new text of one cell, given its text and place. Called once per chosen cell.
    using CellRewrite =
        std::function<QString(const QString &text, RowIndex row, ColumnIndex column)>;

    // The mask of the chosen 1-based column numbers among `columnCount` columns; numbers
    // that name no column (0, negative, beyond the last) are dropped, repeats count once.
    InPlaceRewrite(const QList<ColumnNumber> &chosen, int columnCount);

    // True when at least one chosen column exists.
    bool hasColumns() const { return !m_columns.isEmpty(); }
    // The chosen columns that exist, ascending.
    QList<ColumnIndex> columns() const { return m_columns; }
    // True when `column` is among the chosen ones.
    bool isChosen(ColumnIndex column) const;

    // Rewrites every chosen cell of `data` in row order (within a row, in column order):
    // a new text that equals the old one code unit by code unit counts as unchanged and is
    // not written; any other is pooled for its column and counts as changed. A column with a
    // change is replaced whole at the end (Dataset::setColumnCells), so the callback reads
    // the cells as they were, and the columns not chosen are never made or copied. Of a
    // dataset holding compact columns, the chosen columns are read from their arenas and the
    // changed ones replaced by compact columns of the new texts (Dataset::setCompactColumn):
    // no cell is made. Empty cells are visited and counted too. Before row r, when r is a
    // multiple of 1000, reports r / rowCount through progress.progressStops and leaves the
    // rest of the rows unvisited once the run is stopped (the caller's item then fails as
    // stopped; of compact columns none is replaced then). Without chosen columns nothing is
    // visited and no progress is reported. With byText the new text depends on the old text
    // alone (not on its row or column): of compact columns, the rewrite is then called once
    // per text shared by rows and not again for its other rows (which count as it did).
    InPlaceCounts run(Dataset &data, Transform &progress, const CellRewrite &rewrite,
                      bool byText = false) const;
    // run()'s byText, for a rewrite that is a function of the old text alone.
    static constexpr bool ByText = true;

    // The dataset of the one upstream item; null unless `inputs` holds exactly one item.
    static const Dataset *singleInput(const QList<SourceItem *> &inputs);
    // A new "several columns" option (no tool tip set) whose source is `source` and that
    // holds the source's only column when it has exactly one. The caller hands it to
    // Transform::addOption.
    static Parameter *newColumnsOption(SourceItem *source,
                                       const QString &name = QStringLiteral("Columns"),
                                       const QString &label = QStringLiteral("Columns"));

    // "%1 changed, %2 unchanged" with both counts grouped in the default locale when
    // something changed, else "No changes".
    static QString summary(const InPlaceCounts &counts);

private:
    QVector<bool> m_mask;
    QList<ColumnIndex> m_columns;
};
