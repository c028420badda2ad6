/*
 * Drops from the first input the rows whose key value also occurs in the second, and reports what
 * went. Execution finds the two key columns, turns the keys of both datasets into group numbers so
 * that rows are compared as integers, then scans the top rows once and sorts their row numbers
 * into kept and removed. The kept list becomes the result in a single step, while the removed list
 * feeds only the info lines. Execution reads its options by the names under which the parameters
 * were created, and a missing one ends the run with an empty result.
 */
#include "transforms/merge/transformsubtract.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/merge/mergecolumns.h"

#include <algorithm>
#include <vector>

namespace
{

// Creation and execution both use this name, so the option is found again only while they share
// it.
const QString MatchName = QStringLiteral("Match");

// Choices of "Match", by their index.
enum MatchMode { MatchAll = 0, MatchFirst = 1, MatchLast = 2 };

// Rows scanned between two progress reports, which are also the points where a stop is noticed.
const int ProgressStep = 1000;
// Removed rows that get an info line of their own; with 7 removed, five lines are followed by "+ 2
// others".
const int ListedRows = 5;

} // namespace

TransformSubtract::TransformSubtract()
    : KeyMatchTransform(
          TransformDescriptor(66, QStringLiteral("Subtract"), QStringLiteral("Subtract"),
                              CategoryMerge)
              .traits(TransformTrait::Advanced | TransformTrait::KeyBased)
              .inputs(2, 2)
              .failsOnGoneColumns({QStringLiteral("Column_1"), QStringLiteral("Column_2")})
              .description(QStringLiteral(
                  "Remove rows from the top upstream dataset (by vertical position) whose key "
                  "values are also in the bottom upstream dataset."))
              .keywords({"subtracts", "removes", "setdiff", "anti", "differences"}))
{
}

void TransformSubtract::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);

    Parameter *key1 = addKeyParameter(0, upstream);
    Parameter *key2 = addKeyParameter(1, upstream);
    // The order must follow MatchMode, because execute() reads the choice by its index.
    const QStringList choices{QStringLiteral("All matches"), QStringLiteral("First match"),
                              QStringLiteral("Last match")};
    addOption(
        new Parameter(ParameterType::Selection, MatchName, QStringLiteral("Remove"),
                      choices.first(), choices),
        QStringLiteral("%1: Remove every row from the top upstream dataset where the key exists in "
                       "the bottom upstream dataset.\n"
                       "%2: Remove 1 row in the top upstream dataset for each matching key in the "
                       "bottom upstream dataset, proceeding from first to last row in the top "
                       "upstream dataset.\n"
                       "%3: Remove 1 row in the top upstream dataset for each matching key in the "
                       "bottom upstream dataset, proceeding from last to first row in the top "
                       "upstream dataset.\n"
                       "Click the ? button for more details.")
            .arg(choices.at(0), choices.at(1), choices.at(2)),
        useUserDefaults);
    addCaseSensitiveParameter(useUserDefaults,
                              QStringLiteral("Check for case sensitive text matching."));
    chooseKeyColumns(key1, key2, useUserDefaults, false);
}

Dataset TransformSubtract::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    Dataset result;
    if (inputs.isEmpty())
        return result;
    // A lone input is passed through whole, since there are no keys to subtract yet.
    if (inputs.size() == 1) {
        m_summary = QStringLiteral("Connect a second dataset");
        return *inputs.first()->dataset();
    }

    SourceItem *topItem = inputs.at(0);
    SourceItem *bottomItem = inputs.at(1);
    // Each key option is looked up by the item it belongs to, so the top and bottom roles follow
    // the order of `inputs`.
    const Parameter *topKey = parameterForSource(topItem);
    const Parameter *bottomKey = parameterForSource(bottomItem);
    const Parameter *caseOption = parameter(caseSensitiveName());
    const Parameter *matchOption = parameter(MatchName);
    if (!topKey || !bottomKey || !caseOption || !matchOption)
        return result;

    const Dataset &top = *topItem->dataset();
    const Dataset &bottom = *bottomItem->dataset();
    ColumnIndex topColumn;
    ColumnIndex bottomColumn;
    // Both column indexes are filled in by this call; without a usable pair the top dataset is
    // returned as it came.
    if (!keyColumns(*topKey, top, *bottomKey, bottom, topColumn, bottomColumn)) {
        m_summary = QStringLiteral("No changes");
        return top;
    }
    // The columns are set up before any row is added, so the result keeps them even when every row
    // is removed.
    result.setColumnCount(top.columnCount());
    result.setColumnRefs(columnRefsOf(top));

    const bool caseSensitive = caseOption->boolValue();
    const int mode = matchOption->selectionIndex();
    const int t = top.rowCount();
    const int b = bottom.rowCount();

    NumberedKeys numbered;
    // Fills the first half of the progress bar's range by convention of the scans below, which
    // report from 0.5 upwards.
    if (!numberKeys(top, topColumn, bottom, bottomColumn, caseSensitive, &numbered))
        return stopped(failed);
    // Rows removed, in the order of the scan. The kept rows are taken at the end, in top
    // order, as one selection of top's rows (compact columns stay compact).
    QList<int> removed;
    std::vector<int> kept;
    kept.reserve(size_t(t));
    if (mode == MatchFirst || mode == MatchLast) {
        // Each bottom row removes at most one top row: the bottom rows of each key are
        // counted, and matching from the last row finds the top rows bottom up.
        std::vector<int> counts = rowsPerGroup(numbered.bottom.data(), b, numbered.bottomKeys);
        const bool fromLast = mode == MatchLast;
        // With top keys A, B, A, A and bottom keys A, A, the count for A starts at 2. "First
        // match" removes rows 0 and 2 and keeps 1 and 3; "Last match" removes rows 3 and 2 and
        // keeps 1 and 0, which are then reversed.
        for (int i = 0; i < t; ++i) {
            if (i % ProgressStep == 0 && progressStops(0.5 + 0.5 * i / t))
                return stopped(failed);
            const int r = fromLast ? t - 1 - i : i;
            // The membership test has to come first: the counts are kept per key of the bottom
            // dataset, so a top key absent there has no count to look up.
            if (numbered.topInBottom(r) && counts[size_t(numbered.top[size_t(r)])] > 0) {
                removed.append(r);
                --counts[size_t(numbered.top[size_t(r)])];
            } else {
                kept.push_back(r);
            }
        }
        // A backward scan collects the kept rows in descending order. `removed` is left as it is,
        // so the info lines then name the lowest rows of the dataset first.
        if (fromLast)
            std::reverse(kept.begin(), kept.end());
    } else {
        // No counting here: a single bottom row removes every top row with its key, and repeated
        // bottom keys change nothing.
        for (int r = 0; r < t; ++r) {
            if (r % ProgressStep == 0 && progressStops(0.5 + 0.5 * r / t))
                return stopped(failed);
            if (numbered.topInBottom(r))
                removed.append(r);
            else
                kept.push_back(r);
        }
    }
    appendRowsOf(result, top, kept);

    const std::shared_ptr<const CompactColumn> topKeys = top.compactColumn(topColumn);
    for (int i = 0; i < removed.size() && i < ListedRows; ++i) {
        const int r = removed.at(i);
        // Row numbers are shown counting from 1, and the key is read from the top dataset's own
        // column.
        m_info.append(QStringLiteral("Subtracted row %1 with key '%2'")
                          .arg(intText(r + 1, true), topKeys->text(r)));
    }
    if (removed.size() > ListedRows) {
        const int rest = removed.size() - ListedRows;
        m_info.append(QStringLiteral("+ %1 %2").arg(
            intText(rest, true), rest == 1 ? QStringLiteral("other") : QStringLiteral("others")));
    }
    // The keys are looked over once more: the window goes on repainting meanwhile.
    const auto stillWorking = [this]() { emit processed(0.99); };
    reportWhitespaceKeys(m_info, topKey->label(), top, topColumn, stillWorking);
    reportWhitespaceKeys(m_info, bottomKey->label(), bottom, bottomColumn, stillWorking);

    if (top.hasHeader())
        result.setHeader(top.headerNames());
    // Taken from the finished result, and equal to the size of `removed`, as each top row went
    // into exactly one of the two lists.
    const int difference = t - result.rowCount();
    m_summary = difference == 0
                    ? QStringLiteral("No changes")
                    : QStringLiteral("%1 row(s) removed").arg(intText(difference, true));
    return result;
}
