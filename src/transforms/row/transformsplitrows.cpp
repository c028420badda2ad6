/*
 * Works out one set of column positions for the whole dataset, then cuts each row there and
 * appends the pieces as rows of their own. The positions and the width of the result come from the
 * option's SplitRowsSpec; execute adds the outer edges and does the cutting. A regular expression
 * is checked before the positions are asked for, so a bad one ends the run with a warning. Column
 * references and header names of the result are those of the input's leading columns.
 */
#include "transforms/row/transformsplitrows.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/patterncheck.h"
#include "transform/records/splitrowsspec.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

namespace
{

const QString SplitRowsName = QStringLiteral("Split_Rows");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

} // namespace

TransformSplitRows::TransformSplitRows()
    : Transform(TransformDescriptor(60, QStringLiteral("Split_Rows"), QStringLiteral("Split Rows"),
                                    CategoryRow)
                    .traits(TransformTrait::Advanced | TransformTrait::UsesDateFormats)
                    .leavesOutGoneColumns({SplitRowsName})
                    .description(QStringLiteral("Split each row into multiple rows."))
                    .keywords({"splits", "breaks", "splitter", "splitting", "wraprows"}))
{
}

void TransformSplitRows::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::SplitRows, SplitRowsName, QStringLiteral("Split Rows"), upstream.value(0)),
        QString(), NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformSplitRows::parameterStates() const
{
    const Parameter *split = parameter(SplitRowsName);
    if (!split)
        return {};
    // Splitting every few columns goes by counting and compares no text, so case has no bearing on
    // it.
    return {{SplitRowsName, true},
            {CaseSensitiveName, split->splitRowsSpec().mode != SplitRowsSpec::EveryNColumns}};
}

Dataset TransformSplitRows::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Parameter *splitOption = parameter(SplitRowsName);
    const Parameter *caseOption = parameter(CaseSensitiveName);
    if (!splitOption || !caseOption)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    Dataset result;
    const int rowCount = data.rowCount();
    if (data.hasColumns()) {
        const SplitRowsSpec split = splitOption->splitRowsSpec();
        const bool cs = caseOption->boolValue();
        // Only the outcome of the compilation counts here: pattern is not used afterwards, and
        // splitPositions gets the specification itself. The check uses the same case setting as
        // the split.
        if (split.mode == SplitRowsSpec::MatchingNames && isRegexOperator(split.matchOperator)) {
            QRegularExpression pattern;
            QString error;
            if (!compileCheckedPattern(split.matchValue,
                                       cs ? QRegularExpression::NoPatternOption
                                          : QRegularExpression::CaseInsensitiveOption,
                                       &pattern, &error)) {
                failed = true;
                m_warnings.append(error);
                return Dataset();
            }
        }
        // width is filled in by splitPositions and becomes the column count of the result.
        int width = 0;
        QList<ColumnIndex> positions = split.splitPositions(data, width, cs);
        // Nowhere to cut: the input passes through whole, and the equal row count below makes the
        // summary "No changes".
        if (positions.isEmpty() || width <= 0) {
            result = data;
        } else {
            const int n = data.columnCount();
            // Neighbouring cuts bound one piece, the left one included and the right one not. With
            // 6 columns and positions 2 and 4 the cuts become 0, 2, 4, 6, giving columns 0-1, 2-3
            // and 4-5. The cuts must ascend, or a piece would get a negative length.
            QList<int> cuts;
            for (ColumnIndex position : positions)
                cuts << position.value();
            // Without this edge the columns before the first position would be lost.
            if (!cuts.contains(0))
                cuts.prepend(0);
            // Without this edge the last piece would have no end and its columns would be dropped.
            if (!cuts.contains(n))
                cuts.append(n);
            result.setColumnCount(width);
            // Bounded by n as well, since only columns the input has can lend a reference.
            for (int j = 0; j < width && j < n; ++j)
                result.setColumnRef(ColumnIndex(j), data.columnRef(ColumnIndex(j)));
            for (int r = 0; r < rowCount; ++r) {
                // Asked at row 0 and then every 1000 rows; the division is sound because the loop
                // body runs only when rowCount is above zero.
                if (r % 1000 == 0 && progressStops(double(r) / rowCount))
                    return stopped(failed);
                const QStringList cells = data.row(RowIndex(r));
                // One fewer pieces than cuts: four cuts turn each row into three, kept next to
                // each other in column order.
                for (int p = 0; p + 1 < cuts.size(); ++p)
                    result.appendRowOfSharedCells(
                        cells.mid(cuts.at(p), cuts.at(p + 1) - cuts.at(p)), true);
            }
            if (data.hasHeader())
                result.setHeader(data.headerNames().mid(0, width));
        }
    }
    // Judged by row count alone: 3 rows cut into three pieces each read "3 rows split into 9",
    // while a single piece per row counts as no change.
    m_summary = result.rowCount() == rowCount
                    ? QStringLiteral("No changes")
                    : QStringLiteral("%1 %2 split into %3")
                          .arg(intText(rowCount, true),
                               rowCount == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                               intText(result.rowCount(), true));
    return result;
}
