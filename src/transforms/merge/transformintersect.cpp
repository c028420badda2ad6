/*
 * Filters the first input's rows down to those whose key also occurs in the second input, and
 * reports how the two key sets overlap. createParameters() sets up two key columns and the case
 * option, which execute() reads back. execute() then numbers the keys of both sides in one shared
 * set of groups, so rows are matched by comparing group numbers instead of texts. The kept rows
 * are copied in one go, and the same numbering supplies the counts behind the summary, infos and
 * warnings.
 */
#include "transforms/merge/transformintersect.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/merge/mergecolumns.h"

TransformIntersect::TransformIntersect()
    : KeyMatchTransform(
          TransformDescriptor(26, QStringLiteral("Intersect"), QStringLiteral("Intersect"),
                              CategoryMerge)
              .traits(TransformTrait::Advanced | TransformTrait::KeyBased)
              .inputs(2, 2)
              .failsOnGoneColumns({QStringLiteral("Column_1"), QStringLiteral("Column_2")})
              .description(QStringLiteral(
                  "Keep only rows from the top upstream dataset (by vertical position) whose key "
                  "values are also in the bottom upstream dataset."))
              .keywords({"intersects", "intersection", "keys", "both"}))
{
}

void TransformIntersect::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    // Index 0 is the top input and 1 the bottom, the same order in which execute() reads its
    // inputs.
    Parameter *key1 = addKeyParameter(
        0, upstream, QStringLiteral("Select a common (key) column in the top upstream dataset."));
    Parameter *key2 = addKeyParameter(1, upstream);
    addCaseSensitiveParameter(useUserDefaults,
                              QStringLiteral("Check for case sensitive text matching."));
    // Runs last because it needs both key parameters to exist already.
    chooseKeyColumns(key1, key2, useUserDefaults, false);
}

Dataset TransformIntersect::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    Dataset result;
    if (inputs.isEmpty())
        return result;
    if (inputs.size() == 1) {
        // The columns of the one input without its rows; the item gives new references.
        const Dataset &only = *inputs.first()->dataset();
        // Setting the column count adds no rows, so later steps can still see the columns while no
        // second dataset is connected.
        result.setColumnCount(only.columnCount());
        if (only.hasHeader() && result.hasColumns())
            result.setHeader(only.headerNames());
        m_summary = QStringLiteral("Connect a second dataset");
        return result;
    }

    SourceItem *topItem = inputs.at(0);
    SourceItem *bottomItem = inputs.at(1);
    // The key options are looked up by the input they belong to, not by name, so each column
    // choice goes with its own dataset.
    const Parameter *topKey = parameterForSource(topItem);
    const Parameter *bottomKey = parameterForSource(bottomItem);
    const Parameter *caseOption = parameter(caseSensitiveName());
    if (!topKey || !bottomKey || !caseOption)
        return result;

    const Dataset &top = *topItem->dataset();
    const Dataset &bottom = *bottomItem->dataset();
    // The columns and their references are in place before any early return below, so a result
    // without matching rows still has the top dataset's structure.
    result.setColumnCount(top.columnCount());
    if (result.hasColumns())
        result.setColumnRefs(columnRefsOf(top));
    // Shared by the exit without usable key columns and the normal one. It captures result by
    // reference and so acts on its state at the time of the call.
    const auto takeHeader = [&top, &result]() {
        if (top.hasHeader() && result.hasColumns())
            result.setHeader(top.headerNames());
    };

    ColumnIndex topColumn;
    ColumnIndex bottomColumn;
    if (!keyColumns(*topKey, top, *bottomKey, bottom, topColumn, bottomColumn)) {
        takeHeader();
        m_summary = QStringLiteral("0 intersecting rows");
        return result;
    }
    const bool caseSensitive = caseOption->boolValue();
    NumberedKeys numbered;
    // When numbering ends early, the prepared result is dropped and stopped() decides what is
    // returned, so no partly matched rows get out.
    if (!numberKeys(top, topColumn, bottom, bottomColumn, caseSensitive, &numbered))
        return stopped(failed);
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int groups = numbered.keys.size();
    // The top rows with a bottom key, taken at once: rows of compact columns become one
    // selection over the same arenas, none of the other columns' cells made. Each side's
    // rows are counted per key, for the keys in both and the repeated ones.
    std::vector<int> kept;
    // Walking the top rows in ascending order keeps their order and their duplicates. Progress is
    // sent every 65536 rows: with 131072 rows it reports 0.5 at row 0 and 0.7 at row 65536.
    for (int r = 0; r < t; ++r) {
        if (r % 65536 == 0)
            emit processed(0.5 + 0.4 * r / t);
        if (numbered.topInBottom(r))
            kept.push_back(r);
    }
    const std::vector<int> topCounts = rowsPerGroup(numbered.top.data(), t, groups);
    const std::vector<int> bottomCounts = rowsPerGroup(numbered.bottom.data(), b, groups);
    appendRowsOf(result, top, kept);
    int matched = 0;
    // Groups below bottomKeys are the bottom's keys, so one of them with top rows is a key in
    // both. Going on to all groups would also count keys found just in the top.
    for (int g = 0; g < numbered.bottomKeys; ++g)
        matched += topCounts[size_t(g)] > 0 ? 1 : 0;

    // Counts rows, whereas matched counts distinct keys. With top keys A, A, B, C and bottom keys
    // A, C, C, D, rows 0, 1 and 3 are kept: rows is 3, matched is 2, and B and D are the missed
    // keys.
    const int rows = result.rowCount();
    m_info.append(QStringLiteral("%1 rows have keys in both datasets").arg(intText(rows, true)));
    m_info.append(
        QStringLiteral("%1 unique keys appear in both datasets").arg(intText(matched, true)));
    const int topOnly = reportMissedKeys(m_info, topKey->label(), top, topColumn,
                                         [&](int r) { return !numbered.topInBottom(r); });
    // A bottom row misses when its group has no top rows, which is why topCounts must be complete
    // before this point.
    const int bottomOnly =
        reportMissedKeys(m_info, bottomKey->label(), bottom, bottomColumn,
                         [&](int r) { return topCounts[size_t(numbered.bottom[size_t(r)])] == 0; });
    const auto keyOf = [&numbered](int g) { return numbered.keys.key(g); };
    // Repeated keys go to the warnings, while missed keys and whitespace go to the infos.
    reportRepeatedKeys(m_warnings, topKey->label(), topCounts, keyOf, caseSensitive);
    reportRepeatedKeys(m_warnings, bottomKey->label(), bottomCounts, keyOf, caseSensitive);
    // The keys are looked over once more: the window goes on repainting meanwhile.
    const auto stillWorking = [this]() { emit processed(0.99); };
    reportWhitespaceKeys(m_info, topKey->label(), top, topColumn, stillWorking);
    reportWhitespaceKeys(m_info, bottomKey->label(), bottom, bottomColumn, stillWorking);

    takeHeader();
    m_summary = QStringList{QStringLiteral("%1 %2 with keys in both")
                                .arg(intText(rows, true),
                                     rows == 1 ? QStringLiteral("row") : QStringLiteral("rows")),
                            QStringLiteral("%1 top only").arg(intText(topOnly, true)),
                            QStringLiteral("%1 bottom only").arg(intText(bottomOnly, true))}
                    .join(QStringLiteral(", "));
    return result;
}
