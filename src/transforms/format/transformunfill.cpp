#include "transforms/format/transformunfill.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transforms/format/filloptions.h"

#include <algorithm>

TransformUnfill::TransformUnfill()
    : Transform(TransformDescriptor(71, QStringLiteral("Unfill"), QStringLiteral("Unfill"),
                                    CategoryFormat)
                    .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                            TransformTrait::HidesDisabledParameters)
                    .description(QStringLiteral(
                        "Set cells with identical adjacent values to empty in selected columns."))
                    .keywords({"unfills", "empty", "blank", "repeat", "up", "down", "left", "right",
                               "adjacent", "across"}))
{
}

void TransformUnfill::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(FillOptions::newDirectionOption(),
              QStringLiteral("Direction to unfill to. E.g. '%1' means set identical values below "
                             "each cell to empty.")
                  .arg(FillOptions::directionChoices().first()),
              useUserDefaults);
    addOption(FillOptions::newForOption(),
              QStringLiteral("Use '%1' to unfill a cell only when it has the same value in the "
                             "'Key column' column as adjacent cell.")
                  .arg(FillOptions::forChoices().at(1)),
              useUserDefaults);
    addOption(FillOptions::newKeyColumnOption(upstream.value(0)),
              QStringLiteral("Only unfill if the 2 adjacent rows have the same value in this "
                             "column."),
              NotRemembered);
}

QList<QPair<QString, bool>> TransformUnfill::parameterStates() const
{
    return FillOptions::states(*this);
}

Dataset TransformUnfill::execute(const QList<Node *> &inputs, bool &failed)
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
    // Each comparison must see its neighbour before that neighbour is emptied.
    if (choices.direction == FillRight)
        std::reverse(columns.begin(), columns.end());

    const int rows = result.rowCount();
    const int lastColumn = result.columnCount() - 1;
    const ColumnIndex key = choices.key;
    const auto sameKey = [&](int a, int b) {
        return !key.isValid() || upstream.cell(RowIndex(a), key) == upstream.cell(RowIndex(b), key);
    };
    qint64 emptied = 0;
    const double columnCount = columns.size();
    for (int done = 0; done < columns.size(); ++done) {
        const ColumnIndex c = columns.at(done);
        emit processed(done / columnCount);
        const auto progress = [&](int step) {
            if (step > 0 && step % 1000 == 0 && rows > 0)
                emit processed((done + double(step) / rows) / columnCount);
        };
        const auto emptyWhenRepeat = [&](int r, ColumnIndex other, int otherRow) {
            const QString &text = result.cell(RowIndex(r), c);
            if (text.isEmpty() || text != result.cell(RowIndex(otherRow), other))
                return;
            result.setCell(RowIndex(r), c, QString());
            ++emptied;
        };
        switch (choices.direction) {
        case FillUp:
            for (int r = 0; r < rows - 1; ++r) {
                progress(r);
                if (sameKey(r, r + 1))
                    emptyWhenRepeat(r, c, r + 1);
            }
            break;
        case FillLeft:
            if (c.value() < lastColumn) {
                for (int r = 0; r < rows; ++r) {
                    progress(r);
                    emptyWhenRepeat(r, ColumnIndex(c.value() + 1), r);
                }
            }
            break;
        case FillRight:
            if (c.value() > 0) {
                for (int r = 0; r < rows; ++r) {
                    progress(r);
                    emptyWhenRepeat(r, ColumnIndex(c.value() - 1), r);
                }
            }
            break;
        default:
            for (int r = rows - 1; r >= 1; --r) {
                progress(rows - 1 - r);
                if (sameKey(r - 1, r))
                    emptyWhenRepeat(r, c, r - 1);
            }
            break;
        }
    }
    InPlaceCounts counts;
    counts.changed = emptied;
    counts.unchanged = qint64(columns.size()) * rows - emptied;
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
