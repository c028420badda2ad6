/*
 * Adds a column to the rows of a top dataset, filling it with values found by key in a bottom
 * dataset. The options are created once, then read back by name into one Options record, which
 * both the enabled states and the run are built from. A run starts with a copy of the top dataset
 * plus one column, checks the options and column numbers, and hands a shared Run record to one of
 * three matchers chosen by match type. The matchers leave their counts and listed misses in that
 * record, and the report, the summary and the new column's name come from it afterwards. A stopped
 * run or a bad option returns an empty dataset with the failure flag set, while an input or column
 * that has yet to be chosen isn't a failure.
 */
#include "transforms/merge/transformlookup.h"

#include "app/runstate.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"

namespace
{

// Options are created and found again by these texts. A changed text makes a lookup by the old
// name come back null, and Options::read() gives up on the first null it meets.
const QString AutoNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString TopKeyName = QStringLiteral("Top_Lookup_Column");
const QString BottomKeyName = QStringLiteral("Bottom_Lookup_Column");
const QString ValueName = QStringLiteral("Bottom_Value_Column");
const QString MatchTypeName = QStringLiteral("Match_Type");
const QString FuzzinessName = QStringLiteral("Fuzziness");
const QString ValuesUsedName = QStringLiteral("Bottom_Values_Used");
const QString FuzzyValuesUsedName = QStringLiteral("Fuzzy_Bottom_Values_Used");
const QString EmptyValuesName = QStringLiteral("Empty_Values");
const QString DelimName = QStringLiteral("Delim");
const QString IfNoMatchName = QStringLiteral("If_No_Match");
const QString NoMatchValueName = QStringLiteral("Non_Matching_Value");
const QString CaseName = QStringLiteral("Case_Sensitive");

// Shared between the option labels, the hints that refer to other options, and the messages of a
// run, so that they all use the same wording.
const QString TopKeyLabel = QStringLiteral("Top key column");
const QString BottomKeyLabel = QStringLiteral("Bottom key column");
const QString ValueLabel = QStringLiteral("Bottom value column");
const QString ValuesUsedLabel = QStringLiteral("Bottom values used");
const QString IfNoMatchLabel = QStringLiteral("If no match");

const int ProgressStep = 1000;
// Number of misses taken as already listed one by one. execute() subtracts it from the total to
// get the count in the closing "other" line, so whatever fills missLines has to keep to the same
// limit.
const int ListedLines = 5;

// These two are positions in the list of lookupMatchTypeName(), and so selection indexes too. Any
// other index goes to matchComparison().
const int MatchExact = 0;
const int MatchFuzzy = 1;

// Zero takes the plural form, since 1 alone is singular.
QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

} // namespace

// The position in the list is the match type number: 3 gives "Bottom contains top" and 22 the last
// entry. A number outside the list, such as -1 or 23, gives "Exact". Reordering the names changes
// what a selection index means, for MatchExact and MatchFuzzy above all.
QString lookupMatchTypeName(int number)
{
    static const QStringList names = {
        QStringLiteral("Exact"),
        QStringLiteral("Fuzzy"),
        QStringLiteral("Equal"),
        QStringLiteral("Bottom contains top"),
        QStringLiteral("Bottom starts with top"),
        QStringLiteral("Bottom ends with top"),
        QStringLiteral("Bottom greater than top"),
        QStringLiteral("Bottom greater than equal to top"),
        QStringLiteral("Bottom matches top regex"),
        QStringLiteral("Top contains bottom"),
        QStringLiteral("Top starts with bottom"),
        QStringLiteral("Top ends with bottom"),
        QStringLiteral("Top greater than bottom"),
        QStringLiteral("Top greater than equal to bottom"),
        QStringLiteral("Top matches bottom regex"),
        QStringLiteral("Not exact"),
        QStringLiteral("Not equal"),
        QStringLiteral("Bottom doesn't contain top"),
        QStringLiteral("Bottom doesn't start with top"),
        QStringLiteral("Bottom doesn't end with top"),
        QStringLiteral("Top doesn't contain bottom"),
        QStringLiteral("Top doesn't start with bottom"),
        QStringLiteral("Top doesn't end with bottom"),
    };
    return number >= 1 && number < names.size() ? names.at(number) : names.first();
}

// The descriptor refers to options by the same constants that createParameters() uses, so both
// must go on naming the same options. Key columns and the value column are declared separately for
// the case of a column that is gone.
TransformLookup::TransformLookup()
    : Transform(
          TransformDescriptor(31, QStringLiteral("Lookup"), QStringLiteral("Lookup"), CategoryMerge)
              .traits(TransformTrait::KeyBased | TransformTrait::HidesDisabledParameters)
              .inputs(2, 2)
              .mayBeEmpty({DelimName})
              .leavesOutGoneColumns({ValueName})
              .failsOnGoneColumns({TopKeyName, BottomKeyName})
              .description(QStringLiteral(
                  "Look up the values from the top upstream dataset (by vertical position) by "
                  "key in the bottom upstream dataset."))
              .keywords({"lookup", "ids", "keys", "table", "matches", "matching", "fuzzy",
                         "replace", "vlookup", "xlookup"}))
{
}

// The order of the addOption() calls matters: swapColumnOptionsIfReordered() finds the top key,
// bottom key and value column by their positions 2, 3 and 4. A new option therefore belongs after
// the value column, or those positions have to change with it.
void TransformLookup::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // value() with a default gives null for an input that isn't connected, so no size check is
    // needed here. The later code tests bottomItem before using it.
    SourceItem *topItem = upstream.value(0, nullptr);
    SourceItem *bottomItem = upstream.value(1, nullptr);

    addOption(
        new Parameter(T::Bool, AutoNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    Parameter *topKey = addOption(
        new Parameter(T::SingleColumn, TopKeyName, TopKeyLabel, topItem),
        QStringLiteral("Select the column in the top upstream dataset that you want to lookup "
                       "in the bottom upstream dataset."),
        NotRemembered);
    Parameter *bottomKey =
        addOption(new Parameter(T::SingleColumn, BottomKeyName, BottomKeyLabel, bottomItem),
                  QStringLiteral("Select a column in the bottom upstream dataset matching '%1'.")
                      .arg(TopKeyLabel),
                  NotRemembered);
    Parameter *value = addOption(
        new Parameter(T::SingleColumn, ValueName, ValueLabel, bottomItem),
        QStringLiteral("Select a column in the bottom upstream dataset containing the values "
                       "you want to lookup."),
        NotRemembered);
    // Building the choices by counting up from 0 makes the selection index equal to the match type
    // number, which Options::read() relies on. If LastMatchType ran past the list of names, the
    // extra choices would all read "Exact".
    QStringList matchTypes;
    for (int type = 0; type <= LastMatchType; ++type)
        matchTypes.append(lookupMatchTypeName(type));
    addOption(new Parameter(T::Selection, MatchTypeName, QStringLiteral("Matching"),
                            matchTypes.first(), matchTypes),
              QStringLiteral(
                  "How to match keys.\nExact matches as text.\nFuzzy matching allows matching "
                  "of rows that are close, but not identical.\nRegex matches values in the top "
                  "upstream dataset with regular expressions in the bottom upstream "
                  "dataset.\nEqual matches dates and numeric as dates and numeric.\nExact "
                  "matching is fastest. Other matches types may be much slower.\nClick the ? "
                  "button for more details."),
              useUserDefaults);
    // The bounds set here, 40 to 99, are applied again when Options::read() passes the stored
    // number through boundedInt().
    addOption(new Parameter(T::Int, FuzzinessName, QStringLiteral("Closeness"), 80),
              QStringLiteral("How close the match has to be as a percentage to be considered "
                             "a match."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(40);
                  option.setMaximumInt(99);
                  option.setSuffix(QStringLiteral("%"));
              });
    addOption(new Parameter(T::Selection, ValuesUsedName, ValuesUsedLabel, QStringLiteral("First"),
                            QStringList{QStringLiteral("First"), QStringLiteral("All")}),
              QStringLiteral("If '%1' has duplicates, select whether to use the first lookup "
                             "value or all unique lookup values.")
                  .arg(BottomKeyLabel),
              useUserDefaults);
    // Carries the same label as the option before it. parameterStates() enables one of the two at
    // a time: this one for fuzzy matching, the other for the rest. The order of choices is fixed
    // by use: index 0 means a single value, and 1 or 2 may join several with the delimiter.
    addOption(new Parameter(T::Selection, FuzzyValuesUsedName, ValuesUsedLabel,
                            QStringLiteral("First best"),
                            QStringList{QStringLiteral("First best"), QStringLiteral("All best"),
                                        QStringLiteral("All")}),
              QStringLiteral("If '%1' has more than one fuzzy match, select whether to use:\n"
                             "'%2': The best match. If there are multiple values that are an "
                             "equally good match, use the first one.\n'%3': The best matches. "
                             "If there are multiple values that are equally good, use all of "
                             "them. Duplicate values are only shown once.\n'%4': All matches. "
                             "Duplicate values are only shown once.")
                  .arg(ValuesUsedLabel, QStringLiteral("First best"), QStringLiteral("All best"),
                       QStringLiteral("All")),
              useUserDefaults);
    addOption(new Parameter(T::Bool, EmptyValuesName, QStringLiteral("ignore empty values"), false),
              QStringLiteral("Check to ignore bottom upstream dataset rows with empty values."),
              useUserDefaults);
    addOption(new Parameter(T::Text, DelimName, QStringLiteral("Delimiter"), QStringLiteral(",")),
              QStringLiteral("The delimiter to use between concatenated terms for '%1'='%2' or "
                             "'%1'='%3'.")
                  .arg(ValuesUsedLabel, QStringLiteral("All"), QStringLiteral("All best")),
              useUserDefaults);
    // Options::read() tests for index 0 to decide whether the no match value is used, so that
    // choice has to stay first.
    addOption(new Parameter(T::Selection, IfNoMatchName, IfNoMatchLabel,
                            QStringLiteral("Use no match value"),
                            QStringList{QStringLiteral("Use no match value"),
                                        QStringLiteral("Leave unchanged")}),
              QStringLiteral("What to do if there is of no match amongst lookup values."),
              useUserDefaults);
    addOption(
        new Parameter(T::Text, NoMatchValueName, QStringLiteral("No match value"), QString()),
        QStringLiteral("The value to set for any value in '%1' not found in '%2' when "
                       "'%3' set to '%4'.\nYou can use column variables. e.g. $(1) to "
                       "reference the first column value in the top upstream dataset.\n"
                       "See 'Column variables' in the help.")
            .arg(TopKeyLabel, BottomKeyLabel, IfNoMatchLabel, QStringLiteral("Use no match value")),
        useUserDefaults, [](Parameter &option) { option.setWarnWhenEmpty(false); });
    addOption(new Parameter(T::Bool, CaseName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);

    if (!useUserDefaults)
        return;
    // Guesses are made just for user defaults; otherwise the method has already returned and the
    // column options stay as they were created.
    guessKeyColumns(topKey, bottomKey, false);
    // With two bottom columns, the one that isn't the key must be the value. If the guess chose
    // column 2 as key, the value becomes column 1; if it chose column 1, the value becomes column
    // 2. With no guess, the key is set to column 1 and the value to column 2. For any other column
    // count the value column is left for the user to select.
    if (upstream.size() >= 2 && bottomItem && bottomItem->dataset()->columnCount() == 2) {
        const int chosen = bottomKey->columnNumber().value();
        if (chosen < 1) {
            bottomKey->setValue(bottomKey->columnRefVariantAt(1));
            value->setValue(value->columnRefVariantAt(2));
        } else if (chosen == 1) {
            value->setValue(value->columnRefVariantAt(2));
        } else if (chosen == 2) {
            value->setValue(value->columnRefVariantAt(1));
        }
    }
}

// Points the column options at the current inputs: the top key at the first, the bottom key and
// the value column at the second. With one input the two bottom options keep the source they had.
// The null tests cover options that haven't been created.
void TransformLookup::setUpstream(const QList<SourceItem *> &upstream, bool /*newConnection*/)
{
    Parameter *topKey = parameter(TopKeyName);
    Parameter *bottomKey = parameter(BottomKeyName);
    Parameter *value = parameter(ValueName);
    if (!upstream.isEmpty() && topKey)
        topKey->setSourceNode(upstream.at(0), true);
    if (upstream.size() >= 2) {
        if (bottomKey)
            bottomKey->setSourceNode(upstream.at(1), true);
        if (value)
            value->setSourceNode(upstream.at(1), true);
    }
}

// Lets the column options follow when the two inputs change places. The keys trade places through
// swapKeyOptionsIfReordered(), and the value column then moves to the dataset that used to be on
// top and is now at the bottom. Returns true when a swap was made; with fewer than five options
// nothing is touched.
bool TransformLookup::swapColumnOptionsIfReordered(const QList<Parameter *> &options)
{
    if (options.size() < 5)
        return false;
    // Has to be read before the swap, which may give this option another source.
    SourceItem *formerTop = options.at(2)->sourceNode();
    if (!swapKeyOptionsIfReordered(options.at(2), options.at(3)))
        return false;
    options.at(4)->setSourceNode(formerTop, true);
    // The former choice named a column of the other dataset, so it is cleared instead of being
    // carried over to an unrelated column.
    options.at(4)->setValue(QVariant());
    return true;
}

bool TransformLookup::inputOrderChanged(const QList<SourceItem *> &inputs)
{
    return !inputs.isEmpty() && swapColumnOptionsIfReordered(m_parameters);
}

// Collects the option objects first and fills the record afterwards, so a false return leaves
// *options as it was. True means that all the options exist, not that their values are usable:
// column numbers below 1 and unknown choices are left for the caller to handle.
bool TransformLookup::Options::read(const Transform &transform, Options *options)
{
    const Parameter *autoName = transform.parameter(AutoNameName);
    const Parameter *newName = transform.parameter(NewNameName);
    const Parameter *topKey = transform.parameter(TopKeyName);
    const Parameter *bottomKey = transform.parameter(BottomKeyName);
    const Parameter *value = transform.parameter(ValueName);
    const Parameter *matchType = transform.parameter(MatchTypeName);
    const Parameter *delim = transform.parameter(DelimName);
    const Parameter *ifNoMatch = transform.parameter(IfNoMatchName);
    const Parameter *noMatchValue = transform.parameter(NoMatchValueName);
    const Parameter *caseSensitive = transform.parameter(CaseName);
    const Parameter *emptyValues = transform.parameter(EmptyValuesName);
    const Parameter *fuzziness = transform.parameter(FuzzinessName);
    const Parameter *valuesUsed = transform.parameter(ValuesUsedName);
    const Parameter *fuzzyValuesUsed = transform.parameter(FuzzyValuesUsedName);
    if (!autoName || !newName || !topKey || !bottomKey || !value || !matchType || !delim ||
        !ifNoMatch || !noMatchValue || !caseSensitive || !emptyValues || !fuzziness ||
        !valuesUsed || !fuzzyValuesUsed)
        return false;

    options->autoName = autoName->boolValue();
    options->newName = newName->stringValue();
    // Column numbers count from 1 here; execute() turns them into zero-based indexes once it has
    // checked them.
    options->topKeyNumber = topKey->columnNumber().value();
    options->bottomKeyNumber = bottomKey->columnNumber().value();
    options->valueNumber = value->columnNumber().value();
    options->matchType = matchType->selectionIndex();
    options->allValues = valuesUsed->selectionIndex() == 1;
    options->fuzzyMode = fuzzyValuesUsed->selectionIndex();
    options->fuzziness = fuzziness->boundedInt(fuzziness->intValue());
    options->caseSensitive = caseSensitive->boolValue();
    options->ignoreEmpty = emptyValues->boolValue();
    options->useNoMatchValue = ifNoMatch->selectionIndex() == 0;
    options->noMatchText = noMatchValue->stringValue();
    options->delimiter = delim->stringValue();
    // A stored choice that names nothing would otherwise pass as the first choice.
    options->choiceProblem.clear();
    // The first message found ends the loop. read() still returns true with a problem set, so a
    // caller that needs valid choices must test choiceProblem itself, as execute() does.
    for (const Parameter *choice : {matchType, valuesUsed, fuzzyValuesUsed, ifNoMatch}) {
        options->choiceProblem = choice->unknownChoiceMessage();
        if (!options->choiceProblem.isEmpty())
            break;
    }
    return true;
}

// Works out which options have an effect under the current choices. The delimiter matters when
// several values can be joined: fuzzy matching with "All best" (mode 1) enables it, while exact
// matching with "First" doesn't. If an option is missing, the list is empty.
QList<QPair<QString, bool>> TransformLookup::parameterStates() const
{
    Options options;
    if (!Options::read(*this, &options))
        return {};
    const bool fuzzy = options.matchType == MatchFuzzy;
    // Fuzzy matching has its own choice of values used, so the setting of the other option must
    // not count here, and the reverse.
    const bool several = fuzzy ? options.fuzzyMode != 0 : options.allValues;
    return {{NewNameName, !options.autoName},
            {ValuesUsedName, !fuzzy},
            {FuzzinessName, fuzzy},
            {FuzzyValuesUsedName, fuzzy},
            {NoMatchValueName, options.useNoMatchValue},
            {DelimName, several}};
}

// Column 1 is the key of the first input and column 2 that of the second, the same order as in
// swapColumnOptionsIfReordered().
QString TransformLookup::keyColumn1Name() const
{
    return TopKeyName;
}

QString TransformLookup::keyColumn2Name() const
{
    return BottomKeyName;
}

QString TransformLookup::caseSensitiveName() const
{
    return CaseName;
}

// Returns whether the run should be given up, and reports progress on the way when done is a
// multiple of ProgressStep: 0, 1000 and 2000 emit, 1500 doesn't. A caller whose counts skip those
// multiples would still be able to stop but would report no progress.
bool TransformLookup::stopAt(qint64 done, double fraction)
{
    if (done % ProgressStep == 0)
        emit processed(fraction);
    return stopRequested;
}

Dataset TransformLookup::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Run run;
    if (inputs.isEmpty() || !Options::read(*this, &run))
        return Dataset();
    // An unknown choice has to fail before matching, since its index would otherwise select a
    // matcher or mode the user didn't ask for.
    if (!run.choiceProblem.isEmpty()) {
        m_warnings.append(run.choiceProblem);
        failed = true;
        return Dataset();
    }

    const Dataset &top = *inputs.at(0)->dataset();
    // Starting from a copy of the top dataset keeps its rows, their order and its columns; the
    // lookup needs one more column at the end.
    Dataset result = top;
    result.addColumn();
    QString columnName = run.autoName ? displayName() : run.newName;

    // Captures by reference, so it uses the column name as it stands at the call, including the
    // longer automatic name set at the end of a successful run. The new column is the last one,
    // hence names.last(), which needs a list that isn't empty.
    const auto finish = [&result, &columnName]() {
        QStringList names = result.columnNames();
        if (!names.isEmpty())
            names.last() = columnName;
        result.setHeader(names);
        return result;
    };

    // Not a failure: the top rows come back with the new column and no values looked up.
    if (inputs.size() != 2) {
        m_summary = QStringLiteral("Connect a second dataset");
        return finish();
    }
    const Dataset &bottom = *inputs.at(1)->dataset();
    const int kT = run.topKeyNumber;
    const int kB = run.bottomKeyNumber;
    const int kV = run.valueNumber;
    // A number below 1 means that no column is chosen. This is tested before the upper bounds, so
    // an unfinished setup gives a summary and not a warning.
    if (kT < 1 || kB < 1 || kV < 1) {
        m_summary = QStringLiteral("No changes");
        return finish();
    }
    // The item checks chosen columns before it runs; a direct call can still name one
    // beyond its dataset.
    const struct {
        QString label;
        int number;
        bool found;
    } bounds[] = {{TopKeyLabel, kT, kT <= top.columnCount()},
                  {BottomKeyLabel, kB, kB <= bottom.columnCount()},
                  {ValueLabel, kV, kV <= bottom.columnCount()}};
    // Without this check the indexes below could point past the last column. For example, value
    // column 4 with a bottom dataset of 3 columns fails 4 <= 3, and the warning names the option
    // and the number 4. The first bad column ends the run.
    for (const auto &bound : bounds) {
        if (!bound.found) {
            m_warnings.append(QStringLiteral("Option '%1': column %2 not found in the input")
                                  .arg(bound.label)
                                  .arg(bound.number));
            failed = true;
            return Dataset();
        }
    }

    // The record borrows these pointers: two belong to the inputs and one is the local result, so
    // it must not outlive this call.
    run.top = &top;
    run.bottom = &bottom;
    run.result = &result;
    // From numbers counted from 1 to indexes counted from 0: column 3 becomes index 2.
    run.topKey = ColumnIndex(kT - 1);
    run.bottomKey = ColumnIndex(kB - 1);
    run.bottomValue = ColumnIndex(kV - 1);
    // The added column is the last: a top dataset of 4 columns gives a result of 5, so index 4.
    run.newColumn = ColumnIndex(result.columnCount() - 1);
    // The no match text may contain column variables, so the index of top column names is built
    // just when that text is in use.
    if (run.useNoMatchValue)
        run.names = top.columnIndexByName();

    bool completed = true;
    if (run.matchType == MatchExact) {
        // The new column selects its texts from the arenas of the inputs.
        completed = matchExact(run);
    } else {
        // The matchers fill the new column's cells in place: the result lends them out,
        // holding the top key's cells (shared, of the same length) meanwhile, so that writing
        // them neither copies them nor makes a second column.
        run.cells = result.columnCells(run.newColumn);
        // Must come after the cells have been taken into run.cells, which would otherwise receive
        // the top key's cells. Until the cells are moved back, the new column of run.result shows
        // the keys, so a matcher has to use run.cells for the values it has written.
        result.setColumnCells(run.newColumn, top.columnCells(run.topKey));
        completed = run.matchType == MatchFuzzy ? matchFuzzy(run) : matchComparison(run);
        // After a stop the cells aren't put back, because the result is dropped below.
        if (completed)
            result.setColumnCells(run.newColumn, std::move(run.cells));
    }
    // A partly filled column could pass for real misses, so a stopped run returns no rows at all
    // and counts as failed.
    if (!completed) {
        m_warnings.append(QStringLiteral("Stopped before all rows were looked up"));
        failed = true;
        return Dataset();
    }

    // Misses are reported as information and don't fail the run. With 8 misses the text opens with
    // "8 misses", adds the collected lines and ends with "+ 3 other misses"; with 6 the end is "+
    // 1 other miss", and with 5 there is no closing line.
    if (run.unmatched > 0) {
        QStringList lines;
        lines.append(
            QStringLiteral("%1 %2 in the %3:")
                .arg(intText(run.unmatched, true),
                     plural(run.unmatched, QStringLiteral("miss"), QStringLiteral("misses")),
                     BottomKeyLabel));
        lines += run.missLines;
        if (run.unmatched > ListedLines) {
            const qint64 rest = run.unmatched - ListedLines;
            lines.append(QStringLiteral("+ %1 other %2")
                             .arg(intText(rest, true),
                                  plural(rest, QStringLiteral("miss"), QStringLiteral("misses"))));
        }
        m_info += lines;
    }
    // The keys are looked over once more: the window goes on repainting meanwhile.
    const auto stillWorking = [this]() { emit processed(0.99); };
    // Done for both key columns even when there were no misses, and after the miss report, so any
    // notes on whitespace follow it in m_info.
    reportWhitespaceKeys(m_info, TopKeyLabel, top, run.topKey, stillWorking);
    reportWhitespaceKeys(m_info, BottomKeyLabel, bottom, run.bottomKey, stillWorking);
    m_summary = QStringLiteral("%1 matched, %2 unmatched")
                    .arg(intText(run.matched, true), intText(run.unmatched, true));
    // Set this late because it needs a valid value column; the earlier exits keep the plain
    // display name. If displayName() gives "Lookup" and the value column is "Price", the new
    // column is called "Lookup Price". A name entered by hand is left alone.
    if (run.autoName)
        columnName = QStringLiteral("%1 %2").arg(displayName(), bottom.columnName(run.bottomValue));
    return finish();
}
