/*
 * Turns the chosen sort columns into signed column numbers and has the dataset sort a copy of the
 * input by them, with an optional "Rank" column at the end. createParameters sets up the options
 * under the names below, and parameterStates and execute find them again by the same names. In
 * execute the order matters: keys and rank-by number are worked out from the untouched input, the
 * rank column is appended next, and the sort runs last on the copy. The input itself is only read,
 * so it can still be compared with the result for the summary.
 */
#include "transforms/row/transformsort.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "transform/parameter.h"
#include "transform/records/sortcolumn.h"
#include "transform/sourceitem.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString RankAddName = QStringLiteral("Rank_Add");
const QString RankTypesName = QStringLiteral("Rank_Types");
const QString RankByName = QStringLiteral("Rank_By");
const QString IntelligentName = QStringLiteral("Intelligent_Sort");
const QString LocaleAwareName = QStringLiteral("Locale_Aware_Sort");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

} // namespace

TransformSort::TransformSort()
    : Transform(
          TransformDescriptor(57, QStringLiteral("Sort"), QStringLiteral("Sort"), CategoryRow)
              .traits(TransformTrait::UsesDateFormats | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnsName})
              .failsOnGoneColumns({RankByName})
              .description(
                  QStringLiteral("Sort rows by text, numeric and date values in selected columns."))
              .keywords({"sorts", "sorting", "levels", "ordering", "ascending", "arrange",
                         "descending", "rankings", "dense", "cumulative"}))
{
}

// Numbered place markers are filled by one arg() call with both texts, so a percent sign followed
// by a digit inside a name or description is not replaced a second time.
QString TransformSort::rankTypesToolTip()
{
    QString text = QStringLiteral("Rank type:\n");
    for (int type : rankTypeValues())
        text += QStringLiteral("%1: %2\n").arg(rankTypeName(type), rankTypeDescription(type));
    return text + QStringLiteral("Click the ? button for details.");
}

void TransformSort::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);

    // The two options that point at columns pass NotRemembered instead of useUserDefaults, because
    // a column belongs to one particular input.
    addOption(new Parameter(T::SortColumns, ColumnsName, QStringLiteral("Sorting"), source),
              QString(), NotRemembered);
    addOption(new Parameter(T::Bool, RankAddName, QStringLiteral("add rank"), false),
              QStringLiteral("Add a rank column."), useUserDefaults);

    // execute reads the choice back by its position in this list (selectionIndex through
    // toRankType), so the order of the entries matters and not just their texts.
    QStringList rankNames;
    for (int type : rankTypeValues())
        rankNames.append(rankTypeName(type));
    addOption(new Parameter(T::Selection, RankTypesName, QStringLiteral("Rank type"),
                            rankTypeName(RankMinimum), rankNames),
              rankTypesToolTip(), useUserDefaults);

    // Held in a variable because the tool tip quotes the option's own text for "no column".
    // Choosing none is a valid setting that gives a single ranking, so the warning for it is
    // switched off.
    auto *rankBy = new Parameter(T::SingleColumn, RankByName, QStringLiteral("Rank by"), source);
    addOption(rankBy,
              QStringLiteral("Rank separately for each distinct value in this column.\n"
                             "Leave as %1 if you only want a single ranking.")
                  .arg(rankBy->noneText()),
              NotRemembered, [](Parameter &option) { option.setWarnWhenNoneSelected(false); });

    addOption(new Parameter(T::Bool, IntelligentName, QStringLiteral("intelligent sort"), true),
              QStringLiteral("Check to sort dates as dates and numbers as numbers (slower).\n"
                             "If unchecked, everything is sorted alphabetically as text."),
              useUserDefaults);
    addOption(
        new Parameter(T::Bool, LocaleAwareName, QStringLiteral("locale aware"), false),
        QStringLiteral("Check to sort text based on the locale set in 'Preferences' (slower)."),
        useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Ignore case if unchecked."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformSort::parameterStates() const
{
    const Parameter *rankAdd = parameter(RankAddName);
    // A missing "Rank_Add" counts as off, which disables both rank options.
    const bool ranking = rankAdd && rankAdd->boolValue();
    return {{ColumnsName, true},      {RankAddName, true},     {RankTypesName, ranking},
            {RankByName, ranking},    {IntelligentName, true}, {LocaleAwareName, true},
            {CaseSensitiveName, true}};
}

Dataset TransformSort::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    Dataset result;
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *rankAdd = parameter(RankAddName);
    const Parameter *rankTypes = parameter(RankTypesName);
    const Parameter *rankBy = parameter(RankByName);
    const Parameter *intelligent = parameter(IntelligentName);
    const Parameter *localeAware = parameter(LocaleAwareName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    if (inputs.size() != 1 || !inputs.first() || !columns || !rankAdd || !rankTypes || !rankBy ||
        !intelligent || !localeAware || !caseSensitive)
        return result;
    const Dataset &data = *inputs.first()->dataset();
    result = data;

    QList<int> keys;
    const QList<SortColumn> sortColumns = columns->sortColumns();
    // The sign of a key carries the direction, so column numbers start at 1: zero could not be
    // negated. The third column (index 2) becomes 3 when ascending and -3 when descending. The
    // keys keep the order of the option's list, and a column the input lacks is skipped without
    // disturbing the others.
    for (const SortColumn &column : sortColumns) {
        const ColumnIndex index = data.columnIndexForRef(column.column);
        if (!index.isValid())
            continue;
        keys.append(column.ascending ? index.value() + 1 : -(index.value() + 1));
    }

    const bool addRank = rankAdd->boolValue();
    const int rankType = toRankType(rankTypes->selectionIndex());
    // The rank-by column is looked up in the dataset being sorted, not in whatever the
    // option's source item holds at the moment.
    const ColumnIndex rankByIndex = data.columnIndexForRef(rankBy->columnRef());
    // 0 means ranking without a rank-by column, which is unambiguous since real columns count from
    // 1 here as in the keys.
    const int rankByNumber = rankByIndex.isValid() ? rankByIndex.value() + 1 : 0;

    // The column has to exist before the sort, which is told through addRank to rank. Being the
    // last column, it leaves the numbers in keys and rankByNumber valid.
    if (addRank) {
        result.addColumn();
        result.setColumnName(result.lastColumn(), QStringLiteral("Rank"));
    }
    if (!keys.isEmpty()) {
        // Without settings the list of date formats is simply empty and the sort still runs.
        const QStringList dateFormats =
            settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
        QString report;
        // The sort changes result in place, so after a false return it must not be handed on;
        // stopped() supplies the return value instead.
        if (!result.sort(keys, dateFormats, addRank, rankType, rankByNumber,
                         localeAware->boolValue(), caseSensitive->boolValue(),
                         intelligent->boolValue(), &report, progressCallback()))
            return stopped(failed);
        if (!report.isEmpty())
            m_info.append(report);
    }
    // With no usable key and no rank column, result is still the plain copy of the input and the
    // summary reads "No changes".
    m_summary = result == data ? QStringLiteral("No changes") : QStringLiteral("Sorted");
    return result;
}
