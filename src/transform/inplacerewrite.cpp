#include "transform/inplacerewrite.h"

#include "data/compactrewriter.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transform/transform.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{

// InPlaceRewrite::run of a dataset holding compact columns: the chosen columns are read from
// their arenas and the new texts written into a segment of their own, so that neither the old
// nor the new cells are made; each cell's text is handed to the rewrite in one QString object
// reused from cell to cell.
InPlaceCounts runInArenas(Dataset &data, const CompactColumns &compact,
                          const QList<ColumnIndex> &columns, Transform &progress,
                          const InPlaceRewrite::CellRewrite &rewrite, bool byText)
{
    struct Target {
        ColumnIndex column;
        std::unique_ptr<CompactRewriter> rewriter;
    };
    const int rowCount = data.rowCount();
    std::vector<Target> targets;
    for (const ColumnIndex column : columns) {
        if (column.value() < compact.size())
            targets.push_back(
                Target{column, std::make_unique<CompactRewriter>(*compact.at(column.value()), 0,
                                                                 rowCount, byText)});
    }
    QString old;
    QString fresh;
    const auto counted = [&targets]() {
        InPlaceCounts counts;
        for (const Target &target : targets) {
            counts.changed += target.rewriter->changed();
            counts.unchanged += target.rewriter->unchanged();
        }
        return counts;
    };
    for (int r = 0; r < rowCount; ++r) {
        // A stopped run discards the result: no column is replaced by one cut short.
        if (r % 1000 == 0 && progress.progressStops(double(r) / rowCount))
            return counted();
        for (Target &target : targets) {
            target.rewriter->rewriteUntil(
                r + 1, [&](const CompactText &text, int row, CompactText *out) {
                    text.assignTo(old);
                    fresh = rewrite(old, RowIndex(row), target.column);
                    if (fresh == old)
                        return false;
                    *out = CompactText{fresh.utf16(), int(fresh.size()), true};
                    return true;
                });
        }
    }
    for (Target &target : targets) {
        if (target.rewriter->changed() > 0)
            data.setCompactColumn(target.column, CompactRewriter::join(target.rewriter->finish()));
    }
    return counted();
}

} // namespace

InPlaceRewrite::InPlaceRewrite(const QList<ColumnNumber> &chosen, int columnCount)
    : m_mask(qMax(0, columnCount), false)
{
    for (const ColumnNumber &number : chosen) {
        const int c = number.value() - 1;
        if (c >= 0 && c < m_mask.size())
            m_mask[c] = true;
    }
    for (int c = 0; c < m_mask.size(); ++c) {
        if (m_mask.at(c))
            m_columns.append(ColumnIndex(c));
    }
}

bool InPlaceRewrite::isChosen(ColumnIndex column) const
{
    return column.isValid() && column.value() < m_mask.size() && m_mask.at(column.value());
}

InPlaceCounts InPlaceRewrite::run(Dataset &data, Transform &progress, const CellRewrite &rewrite,
                                  bool byText) const
{
    InPlaceCounts counts;
    if (m_columns.isEmpty())
        return counts;
    const CompactColumns compact = data.compactColumns();
    if (!compact.isEmpty())
        return runInArenas(data, compact, m_columns, progress, rewrite, byText);
    // The chosen columns are rewritten as copies of their cells and put back whole: every
    // other column stays as it was, shared with the input (and compact, when it was read so).
    struct Rewritten {
        ColumnIndex column;
        QVector<QString> cells;
        bool changed = false;
    };
    std::vector<Rewritten> rewritten;
    for (const ColumnIndex column : m_columns) {
        if (column.value() < data.columnCount())
            rewritten.push_back({column, data.columnCells(column), false});
    }
    const int rowCount = data.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        // A stopped run discards the result: the rows not visited stay as they were.
        if (r % 1000 == 0 && progress.progressStops(double(r) / rowCount))
            break;
        const RowIndex row(r);
        for (Rewritten &target : rewritten) {
            const QString &text = std::as_const(target.cells).at(r);
            QString changed = rewrite(text, row, target.column);
            if (changed == text) {
                ++counts.unchanged;
            } else {
                data.internCell(target.column, changed);
                target.cells[r] = std::move(changed);
                target.changed = true;
                ++counts.changed;
            }
        }
    }
    for (Rewritten &target : rewritten) {
        if (target.changed)
            data.setColumnCells(target.column, std::move(target.cells));
    }
    return counts;
}

const Dataset *InPlaceRewrite::singleInput(const QList<SourceItem *> &inputs)
{
    if (inputs.size() != 1 || !inputs.first())
        return nullptr;
    return itemDataset(inputs.first());
}

Parameter *InPlaceRewrite::newColumnsOption(SourceItem *source, const QString &name,
                                            const QString &label)
{
    auto *option = new Parameter(ParameterType::MultipleColumns, name, label, source);
    option->preselectSingleColumn();
    return option;
}

QString InPlaceRewrite::summary(const InPlaceCounts &counts)
{
    if (counts.changed <= 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 changed, %2 unchanged")
        .arg(intText(counts.changed, true), intText(counts.unchanged, true));
}
