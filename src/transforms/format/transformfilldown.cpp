#include "transforms/format/transformfilldown.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transforms/format/filloptions.h"

#include <algorithm>

TransformFillDown::TransformFillDown()
    : Transform(
          TransformDescriptor(18, QStringLiteral("Fill"), QStringLiteral("Fill"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .description(QStringLiteral(
                  "Fill empty cells in selected columns from adjacent non-empty cells."))
              .keywords({"fills", "up", "down", "left", "right", "adjacent", "empty", "across",
                         "completes", "copy", "copies"}))
{
}

void TransformFillDown::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(FillOptions::newDirectionOption(),
              QStringLiteral("Direction to fill to. E.g. '%1' means fill downward from non-empty "
                             "cells.")
                  .arg(FillOptions::directionChoices().first()),
              useUserDefaults);
    addOption(FillOptions::newForOption(),
              QStringLiteral("Use '%1' to fill a cell only when it has the same value in the 'Key "
                             "column' column as adjacent cell.")
                  .arg(FillOptions::forChoices().at(1)),
              useUserDefaults);
    addOption(FillOptions::newKeyColumnOption(upstream.value(0)),
              QStringLiteral("Only fill if the 2 adjacent rows have the same value in this "
                             "column."),
              NotRemembered);
}

QList<QPair<QString, bool>> TransformFillDown::parameterStates() const
{
    return FillOptions::states(*this);
}

Dataset TransformFillDown::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input || !FillOptions::hasOptions(*this))
        return Dataset();
    FillOptions::Choices choices;
    QString error;
    if (!FillOptions::read(*this, &choices, &error)) {
        failed = true;
        m_warnings << error;
        return *input;
    }
    const Dataset &upstream = *input;
    Dataset result = upstream;
    const InPlaceRewrite chosen(choices.columns, result.columnCount());
    QList<ColumnIndex> columns = chosen.columns();
    if (columns.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return result;
    }
    if (choices.direction == FillLeft)
        std::reverse(columns.begin(), columns.end());

    const int rows = result.rowCount();
    const int lastColumn = result.columnCount() - 1;
    const ColumnIndex key = choices.key;
    const auto sameKey = [&](int a, int b) {
        return !key.isValid() || upstream.cell(RowIndex(a), key) == upstream.cell(RowIndex(b), key);
    };
    qint64 filled = 0;
    const double columnCount = columns.size();
    for (int done = 0; done < columns.size(); ++done) {
        const ColumnIndex c = columns.at(done);
        emit processed(done / columnCount);
        // Progress inside the column too, so that one long column does not freeze the run.
        const auto progress = [&](int step) {
            if (step > 0 && step % 1000 == 0 && rows > 0)
                emit processed((done + double(step) / rows) / columnCount);
        };
        const auto fillFrom = [&](int r, ColumnIndex from, int sourceRow) {
            if (!result.cell(RowIndex(r), c).isEmpty())
                return;
            const QString &source = result.cell(RowIndex(sourceRow), from);
            if (source.isEmpty())
                return;
            result.setCell(RowIndex(r), c, source);
            ++filled;
        };
        switch (choices.direction) {
        case FillUp:
            for (int r = rows - 2; r >= 0; --r) {
                progress(rows - 2 - r);
                if (sameKey(r, r + 1))
                    fillFrom(r, c, r + 1);
            }
            break;
        case FillLeft:
            if (c.value() < lastColumn) {
                for (int r = 0; r < rows; ++r) {
                    progress(r);
                    fillFrom(r, ColumnIndex(c.value() + 1), r);
                }
            }
            break;
        case FillRight:
            if (c.value() > 0) {
                for (int r = 0; r < rows; ++r) {
                    progress(r);
                    fillFrom(r, ColumnIndex(c.value() - 1), r);
                }
            }
            break;
        default:
            for (int r = 1; r < rows; ++r) {
                progress(r);
                if (sameKey(r - 1, r))
                    fillFrom(r, c, r - 1);
            }
            break;
        }
    }
    InPlaceCounts counts;
    counts.changed = filled;
    counts.unchanged = qint64(columns.size()) * rows - filled;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
