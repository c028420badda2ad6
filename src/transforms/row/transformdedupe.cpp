/*
 * Works out which columns to compare, hands the upstream dataset and the matching options to
 * dedupeDataset, and words a summary from what comes back. The options are built in
 * createParameters and then looked up by name in parameterStates and execute, so both depend on it
 * having run. When no chosen column is found in the input, the engine is skipped and the input is
 * copied instead. A run stopped part way gives a failure and an empty dataset, not a partial
 * result.
 */
#include "transforms/row/transformdedupe.h"

#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/dedupeengine.h"

#include <algorithm>

namespace
{

const QString DrilldownName = QStringLiteral("Drilldown");

} // namespace

TransformDedupe::TransformDedupe()
    : Transform(
          TransformDescriptor(15, QStringLiteral("Dedupe"), QStringLiteral("Dedupe"), CategoryRow)
              .traits(TransformTrait::KeepsDrilldown | TransformTrait::Dedupe |
                      TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({dedupeColumnsName()})
              .description(
                  QStringLiteral("Remove or find rows with duplicate values in selected columns."))
              .keywords({"dedupes", "deduplication", "unique", "removes", "duplicates", "same",
                         "fuzzy", "distinct", "dupe"}))
{
}

void TransformDedupe::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // QList::value gives a null item for an empty list, where at(0) would be out of range, so this
    // also runs with nothing upstream.
    addOption(new Parameter(T::MultipleColumns, dedupeColumnsName(), QStringLiteral("Columns"),
                            upstream.value(0)),
              QString(), NotRemembered);
    // The order of the choices matters: parameterStates and execute both take selection index 0 to
    // mean exact matching, so a new choice must not go in front of "Exact".
    addOption(new Parameter(T::Selection, matchTypeName(), QStringLiteral("Matching"),
                            QStringLiteral("Exact"),
                            QStringList{QStringLiteral("Exact"), QStringLiteral("Fuzzy")}),
              QStringLiteral("Match type. Fuzzy matching allows matching of rows that are "
                             "close, but not identical.\nFuzzy matching is slower."),
              useUserDefaults);
    addOption(new Parameter(T::Int, fuzzinessName(), QStringLiteral("Closeness"), 80),
              QStringLiteral("How close the match has to be as a percentage to be considered a "
                             "duplicate.\nE.g. setting it to 80 means text in checked columns "
                             "must be at least 80% the same."),
              useUserDefaults, [](Parameter &option) {
                  // The upper limit stops at 99 because 100 is the closeness execute passes for
                  // exact matching.
                  option.setMinimumInt(40);
                  option.setMaximumInt(99);
                  option.setSuffix(QStringLiteral("%"));
              });
    addOption(new Parameter(T::Bool, caseSensitiveName(), QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive matching."), useUserDefaults);
    addOption(
        new Parameter(T::Bool, ignoreSpacesName(), QStringLiteral("ignore whitespace"), false),
        QStringLiteral("Check to ignore whitespace when matching."), useUserDefaults);
    addOption(new Parameter(T::Bool, ignorePunctuationName(), QStringLiteral("ignore punctuation"),
                            false),
              QStringLiteral("Check to ignore punctuation when matching."), useUserDefaults);

    // The names must be listed so that each one's position equals its enumeration value. The
    // default and the help text pick names by that value, and parameterStates and execute compare
    // the selection index with it directly.
    QStringList modes;
    for (int action : dedupeActionValues())
        modes.append(dedupeActionName(action));
    addOption(new Parameter(T::Selection, dedupeModeName(), QStringLiteral("Mode"),
                            modes.value(DedupeRemove), modes),
              QStringLiteral("%1: Removes all duplicate rows.\n"
                             "%2: Keeps only the duplicate rows (the inverse of '%1').\n"
                             "%3: Adds extra columns with information about duplicates. "
                             "Reorders rows, but does not remove them.")
                  .arg(modes.value(DedupeRemove), modes.value(DedupeKeepOnly),
                       modes.value(DedupeAddInformation)),
              useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

// Pairs each option name with whether it applies at present. With "Fuzzy" and removal chosen,
// closeness is on and drilldown off; with "Exact" and keep-only, both are off.
QList<QPair<QString, bool>> TransformDedupe::parameterStates() const
{
    const Parameter *matchType = parameter(matchTypeName());
    const Parameter *fuzziness = parameter(fuzzinessName());
    const Parameter *mode = parameter(dedupeModeName());
    // Only the options read below are tested; the other names are listed without being looked up.
    if (!matchType || !fuzziness || !mode)
        return {};
    const bool exact = matchType->selectionIndex() == 0;
    const bool removing = mode->selectionIndex() == DedupeRemove;
    return {{dedupeColumnsName(), true}, {matchTypeName(), true},
            {fuzzinessName(), !exact},   {caseSensitiveName(), true},
            {ignoreSpacesName(), true},  {ignorePunctuationName(), true},
            {dedupeModeName(), true},    {DrilldownName, exact && removing}};
}

// Resolves the key columns first, then either copies the input or runs the engine; both routes
// meet at the summary.
Dataset TransformDedupe::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *columns = parameter(dedupeColumnsName());
    const Parameter *matchType = parameter(matchTypeName());
    const Parameter *fuzziness = parameter(fuzzinessName());
    const Parameter *caseSensitive = parameter(caseSensitiveName());
    const Parameter *ignoreSpaces = parameter(ignoreSpacesName());
    const Parameter *ignorePunctuation = parameter(ignorePunctuationName());
    const Parameter *modeOption = parameter(dedupeModeName());
    const Parameter *drilldown = parameter(DrilldownName);
    // Leaves `failed` false, so a caller can't tell this empty result from a successful run by the
    // flag alone.
    if (inputs.size() != 1 || !inputs.first() || !columns || !matchType || !fuzziness ||
        !caseSensitive || !ignoreSpaces || !ignorePunctuation || !modeOption || !drilldown)
        return result;
    // Held by reference and left unchanged, so its row count can still be compared with the
    // result's at the end.
    const Dataset &data = *inputs.first()->dataset();
    const int mode = modeOption->selectionIndex();

    // The option's own source item may lag behind the input handed in; resolve the chosen
    // references in the dataset being deduplicated.
    QList<ColumnNumber> keys;
    const QList<ColumnRef> refs = columns->columnRefs();
    // References that resolve to no column are dropped, and two that resolve to the same column
    // count once. References landing on columns 4, 1 and 4 give the keys 4, 1, which the sort
    // below turns into 1, 4, so the order of choosing has no effect.
    for (const ColumnRef &ref : refs) {
        const ColumnIndex index = data.columnIndexForRef(ref);
        if (index.isValid() && !keys.contains(ColumnNumber(index)))
            keys.append(ColumnNumber(index));
    }
    std::sort(keys.begin(), keys.end());

    if (keys.isEmpty()) {
        result = data;
        // The information columns are added even without keys, so this mode widens the dataset
        // whether or not a column was found.
        if (mode == DedupeAddInformation)
            addDuplicateInfoColumns(result);
        result.clearDrilldown();
    } else {
        // Documents may carry a closeness outside the editor's limits.
        const int closeness =
            matchType->selectionIndex() == 0 ? 100 : fuzziness->boundedInt(fuzziness->intValue());
        // Lives only for this engine call. Its progress signal is passed on as this transform's
        // own, and Qt drops the connection when the object goes out of scope.
        DedupeProgress progress;
        connect(&progress, qOverload<double>(&DedupeProgress::processed), this,
                &Transform::processed);
        int groups = 0;
        int duplicates = 0;
        bool stopped = false;
        result = dedupeDataset(data, &progress, keys, caseSensitive->boolValue(),
                               ignoreSpaces->boolValue(), ignorePunctuation->boolValue(), closeness,
                               mode, drilldown->boolValue(), groups, duplicates, &stopped);
        // Rows not yet compared could still be duplicates, so whatever the engine returned is
        // discarded. Returning here also leaves the summary unset.
        if (stopped) {
            failed = true;
            m_warnings.append(QStringLiteral("Stopped before all rows were compared"));
            return Dataset();
        }
    }

    // This mode removes no rows, so a count of removed rows would wrongly read "No changes".
    if (mode == DedupeAddInformation) {
        m_summary = QStringLiteral("Duplicate information added");
    } else {
        // The same subtraction serves removal and keep-only: 10 rows in and 7 out gives "3 rows
        // removed", whichever rows were dropped.
        const int removed = data.rowCount() - result.rowCount();
        m_summary = removed == 0
                        ? QStringLiteral("No changes")
                        : QStringLiteral("%1 %2 removed")
                              .arg(intText(removed, true),
                                   removed == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    }
    return result;
}
