/*
 * Builds the cross product by counting through the result rows and working out from each row
 * number which row of every input belongs to it. execute() first has rowProduct() check the size,
 * then derives one stride per input, appends the joined rows and finally sets column references
 * and names in the same input order. The ids of the inputs are noted at the end of a run, also of
 * a failed or stopped one, and inputOrderChanged() compares against them.
 */
#include "transforms/merge/transformcross.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/sourceitem.h"
#include "transforms/merge/mergecolumns.h"

#include <QVector>

namespace
{

const int ProgressStep = 1000;

} // namespace

TransformCross::TransformCross()
    : Transform(
          TransformDescriptor(12, QStringLiteral("Cross"), QStringLiteral("Cross"), CategoryMerge)
              .traits(TransformTrait::Advanced)
              .inputs(2, UnlimitedInputs)
              .description(QStringLiteral(
                  "Create every possible row combination of every upstream dataset."))
              .keywords({"cross", "cartesian", "products"})
              .imageName(QStringLiteral("cross.png")))
{
}

bool TransformCross::rowProduct(const QList<qint64> &rowCounts, qint64 *product)
{
    // No inputs give 0 rows; otherwise 1 is the neutral start for the multiplication.
    qint64 running = rowCounts.isEmpty() ? 0 : 1;
    for (qint64 rows : rowCounts) {
        if (rows <= 0) {
            // Once 0, the product stays 0: the size check below is skipped and later factors
            // multiply 0.
            running = 0;
            continue;
        }
        // running * rows > MaxRows, asked without forming the product.
        if (running > 0 && running > MaxRows / rows) {
            // An empty input further on would still make the product 0.
            for (qint64 later : rowCounts) {
                if (later <= 0) {
                    *product = 0;
                    return true;
                }
            }
            return false;
        }
        // Cannot pass MaxRows after the check above. With rows = 3 the limit is 2147483647 / 3 =
        // 715827882, and 715827882 * 3 = 2147483646 still fits.
        running *= rows;
    }
    *product = running;
    return true;
}

Dataset TransformCross::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const int n = inputs.size();
    // Called on each way out, so that a failed or stopped run also counts as having seen this
    // input order.
    const auto remember = [this, &inputs]() {
        m_rememberedUpstreamIds.clear();
        for (SourceItem *item : inputs)
            m_rememberedUpstreamIds.append(item ? item->id() : -1);
    };

    if (n == 1) {
        result = *inputs.first()->dataset();
        m_summary = QStringLiteral("No changes");
    } else if (n >= 2) {
        QList<qint64> rowCounts;
        int columns = 0;
        bool anyHeader = false;
        for (SourceItem *item : inputs) {
            const Dataset &data = *item->dataset();
            rowCounts.append(data.rowCount());
            columns += data.columnCount();
            anyHeader = anyHeader || data.hasHeader();
        }
        qint64 total = 0;
        // Has to come before the strides and the row loop: the total bounds the loop, and the
        // limit keeps every row number within the int that RowIndex is given.
        if (!rowProduct(rowCounts, &total)) {
            m_warnings.append(QStringLiteral("Too many rows"));
            m_summary = QStringLiteral("Too many rows");
            failed = true;
            remember();
            return Dataset();
        }
        // strides[k]: the product of the row counts of the inputs after input k.
        QVector<qint64> strides(n, 1);
        // Filled from the last input backwards, since each stride needs the one after it. Row
        // counts 2, 3, 4 give strides 12, 4, 1; result row 17 then takes row 17 / 12 % 2 = 1, row
        // 17 / 4 % 3 = 1 and row 17 % 4 = 1. An empty input can make strides 0, but total is 0
        // then and the loop that divides by them never runs.
        for (int k = n - 2; k >= 0; --k)
            strides[k] = rowCounts.at(k + 1) * strides[k + 1];
        if (columns > 0) {
            result.setColumnCount(columns);
            QVector<const Dataset *> data(n);
            for (int k = 0; k < n; ++k)
                data[k] = inputs.at(k)->dataset();
            for (qint64 r = 0; r < total; ++r) {
                // True for row 0 as well, so a stop requested early is noticed before any row is
                // built.
                if (r % ProgressStep == 0) {
                    emit processed(double(r) / double(total));
                    if (stopRequested) {
                        m_warnings.append(QStringLiteral("Stopped before all rows were built"));
                        failed = true;
                        remember();
                        return Dataset();
                    }
                }
                QStringList row;
                row.reserve(columns);
                for (int k = 0; k < n; ++k)
                    row += data[k]->row(RowIndex(int((r / strides[k]) % rowCounts.at(k))));
                result.appendRowOfSharedCells(std::move(row), false);
            }
            QList<ColumnRef> refs;
            QStringList names;
            for (const Dataset *input : data) {
                refs += columnRefsOf(*input);
                names += columnNamesOf(*input);
            }
            result.setColumnRefs(refs);
            // One input with a header is enough; columnNamesOf() supplies column numbers as names
            // for the inputs without one.
            if (anyHeader)
                result.setHeader(names);
        }
        m_summary = QStringLiteral("Crossed %1 inputs").arg(intText(n, true));
    }
    result.clearDuplicateColumnRefs();
    remember();
    return result;
}

bool TransformCross::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    if (inputs.size() < 2)
        return false;
    QList<int> ids;
    for (SourceItem *item : inputs)
        ids.append(item ? item->id() : -1);
    // Before the first run the remembered list is empty, so two or more inputs count as changed.
    return ids != m_rememberedUpstreamIds;
}
