/*
 * Cuts one contiguous run of rows out of a dataset, or keeps only that run. Each end is either a
 * position counted from the start or end of the data, or the row found by testing one column
 * condition. A run first reads all options into one struct and checks the choices and the
 * conditions of the bounds that search. It then fixes the first row, and only after that the last
 * row, whose search range depends on the first. The option states come from the same struct, so
 * what is enabled follows the modes the run acts on.
 */
#include "transforms/row/transformslice.h"

#include "data/columncells.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <algorithm>

namespace
{

// These names are the link between createParameters, which registers the options, and
// SliceOptions::read, parameterStates and emptyValueHasMeaning, which look them up or report on
// them. An option renamed or dropped in createParameters alone makes read return false, and the
// run then returns an empty dataset.
const QString KeepRemoveName = QStringLiteral("Keep_Remove");
const QString FromModeName = QStringLiteral("From_Mode");
const QString FromColumnName = QStringLiteral("From_Column");
const QString FromOperationName = QStringLiteral("From_Operation");
const QString FromValueName = QStringLiteral("From_Value");
const QString FromPlusName = QStringLiteral("From_Plus");
const QString FromIncludeName = QStringLiteral("From_Include_First");
const QString ToModeName = QStringLiteral("To_Mode");
const QString ToColumnName = QStringLiteral("To_Column");
const QString ToOperationName = QStringLiteral("To_Operation");
const QString ToValueName = QStringLiteral("To_Value");
const QString ToMinusName = QStringLiteral("To_Minus");
const QString ToIncludeName = QStringLiteral("To_Include_Last");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

// The values are positions in the choice list of "From_Mode" in createParameters, because read
// stores selectionIndex() unchanged. Reordering that list without this enum would silently change
// the meaning of a choice.
enum FromMode { FromStart = 0, FromStartPlus = 1, FromFirstWhere = 2, FromLastWhere = 3 };
// Positions in the choice list of "To_Mode", tied to its order in the same way.
enum ToMode { ToEnd = 0, ToEndMinus = 1, ToNextWhere = 2, ToLastWhere = 3 };

// %1 becomes "From" or "To" in createParameters; the $(1) in the text is left alone because
// QString::arg only replaces markers that begin with a percent sign.
const QString ValueToolTip = QStringLiteral(
    "The '%1' value to match.\nYou can use column variables. e.g. $(1) to reference the first "
    "column value.\nSee 'Column variables' in the help.");

// The position in this list is later used as the operator itself: boundTerms and the unary and
// empty value checks all take selectionIndex(). The order must therefore stay that of
// compareOperators(true), with nothing filtered out or sorted.
QStringList operationChoices()
{
    QStringList choices;
    for (CompareOperator op : compareOperators(true))
        choices << compareOperatorName(op);
    return choices;
}

// Decides for both parameterStates and execute whether the column, operation and value of the
// "From" bound count; for the two positional modes they are ignored.
bool fromSearches(int mode)
{
    return mode == FromFirstWhere || mode == FromLastWhere;
}

bool toSearches(int mode)
{
    return mode == ToNextWhere || mode == ToLastWhere;
}

// No column is a valid choice here and stands for any column, hence the replaced text and the
// suppressed warning.
void configureColumn(Parameter &option)
{
    option.setNoneText(QStringLiteral("<Any>"));
    option.setWarnWhenNoneSelected(false);
    option.preselectSingleColumn();
}

// The lower limit of 0 keeps a count from moving a bound outwards: "Start plus" cannot begin
// before row 0, nor "End minus" end after the last row.
void configureCount(Parameter &option)
{
    option.setMinimumInt(0);
    option.setMaximumInt(Parameter::DefaultMaximumInt);
    option.setSuffix(QStringLiteral(" row(s)"));
}

} // namespace

TransformSlice::TransformSlice()
    : Transform(
          TransformDescriptor(55, QStringLiteral("Slice"), QStringLiteral("Slice"), CategoryRow)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({FromColumnName, ToColumnName})
              .description(QStringLiteral("Keep or remove a contiguous section of rows."))
              .keywords({"slices", "continuous", "section", "keeps", "removes", "from", "to",
                         "starts", "ends", "matching", "matches"}))
{
}

// The two columns and the two row counts pass NotRemembered, the other options useUserDefaults.
// The default values given here are the same as the initial values in SliceOptions, so a change to
// one belongs in the other too.
void TransformSlice::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QStringList operations = operationChoices();

    addOption(new Parameter(T::Selection, KeepRemoveName, QStringLiteral("Mode"),
                            QStringLiteral("Keep"), QStringList{"Keep", "Remove"}),
              QStringLiteral("Choose to keep only the rows in the slice or remove only the rows "
                             "in the slice."),
              useUserDefaults);
    addOption(
        new Parameter(T::Selection, FromModeName, QStringLiteral("From"),
                      QStringLiteral("First row where"),
                      QStringList{"Start", "Start plus", "First row where", "Last row where"}),
        QStringLiteral("Where to start the slice."), useUserDefaults);
    addOption(
        new Parameter(T::SingleColumn, FromColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("The 'From' column to match."), NotRemembered, configureColumn);
    addOption(new Parameter(T::Selection, FromOperationName, QStringLiteral("Matches"),
                            operations.first(), operations),
              QStringLiteral("The 'From' match operation."), useUserDefaults);
    addOption(new Parameter(T::Text, FromValueName, QStringLiteral("Value"), QString()),
              ValueToolTip.arg(QStringLiteral("From")), useUserDefaults);
    addOption(new Parameter(T::Int, FromPlusName, QStringLiteral("Plus"), 1),
              QStringLiteral("The number of rows after the start row."), NotRemembered,
              configureCount);
    addOption(new Parameter(T::Bool, FromIncludeName, QStringLiteral("include 'From' row"), true),
              QStringLiteral("Check to include the 'From' row in the slice."), useUserDefaults);
    addOption(new Parameter(T::Selection, ToModeName, QStringLiteral("To"),
                            QStringLiteral("Last row where"),
                            QStringList{"End", "End minus", "Next row where", "Last row where"}),
              QStringLiteral("Where to end the slice. Note that the 'From' row and above are "
                             "ignored for matching."),
              useUserDefaults);
    addOption(
        new Parameter(T::SingleColumn, ToColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("The 'To' column to match."), NotRemembered, configureColumn);
    addOption(new Parameter(T::Selection, ToOperationName, QStringLiteral("Matches"),
                            operations.first(), operations),
              QStringLiteral("The 'To' match operation."), useUserDefaults);
    addOption(new Parameter(T::Text, ToValueName, QStringLiteral("Value"), QString()),
              ValueToolTip.arg(QStringLiteral("To")), useUserDefaults);
    addOption(new Parameter(T::Int, ToMinusName, QStringLiteral("Minus"), 1),
              QStringLiteral("The number of rows before the end row."), NotRemembered,
              configureCount);
    addOption(new Parameter(T::Bool, ToIncludeName, QStringLiteral("include 'To' row"), true),
              QStringLiteral("Check to include the 'To' row in the slice."), useUserDefaults);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

namespace
{

// One bound's condition, as the only term of a keep / match-any selection, on the column as
// kept: a bound column the input lacks fails the item at the column check before the run, and
// never counts here as no column (which would be any column).
FilterTerms boundTerms(const Parameter &column, const Parameter &operation, const Parameter &value)
{
    FilterTerms terms;
    terms.terms.append(
        ColumnCondition(ColumnRef::fromVariant(column.columnText().keptValue(column)),
                        operation.selectionIndex(), value.stringValue()));
    return terms;
}

// What one run and the option states read from the options.
struct SliceOptions {
    // The initial values only matter until read succeeds, which overwrites every one of them.
    bool keep = true;
    int from = FromFirstWhere;
    int to = ToLastWhere;
    // Each bound's column and operation options, for the checks that name them.
    const Parameter *fromColumn = nullptr;
    const Parameter *fromOperation = nullptr;
    const Parameter *toColumn = nullptr;
    const Parameter *toOperation = nullptr;
    // Each holds exactly one condition, built by boundTerms even when the mode does not search;
    // checkBound and searchRows rely on that when they take the first term.
    FilterTerms fromTerms;
    FilterTerms toTerms;
    // Within the options' limits.
    int fromPlus = 1;
    int toMinus = 1;
    // When false, the bound found is moved one row inwards, for positional modes as well as for
    // searches.
    bool fromInclude = true;
    bool toInclude = true;
    bool matchCase = true;
    // The message of the first of "Keep_Remove", "From_Mode" and "To_Mode" whose stored
    // text names none of its choices; empty when all are known.
    QString choiceProblem;

    // Reads every option of `transform`; false when one is missing.
    static bool read(const Transform &transform, SliceOptions *options);
};

// Fetches every option first and tests all the pointers together, so that nothing is dereferenced
// until all are known to exist. On false the column and operation pointers may be null and the
// other fields still have their initial values, so callers must not use the struct.
bool SliceOptions::read(const Transform &transform, SliceOptions *options)
{
    const Parameter *keepRemove = transform.parameter(KeepRemoveName);
    const Parameter *fromMode = transform.parameter(FromModeName);
    const Parameter *fromValue = transform.parameter(FromValueName);
    const Parameter *fromPlus = transform.parameter(FromPlusName);
    const Parameter *fromInclude = transform.parameter(FromIncludeName);
    const Parameter *toMode = transform.parameter(ToModeName);
    const Parameter *toValue = transform.parameter(ToValueName);
    const Parameter *toMinus = transform.parameter(ToMinusName);
    const Parameter *toInclude = transform.parameter(ToIncludeName);
    const Parameter *matchCase = transform.parameter(CaseSensitiveName);
    options->fromColumn = transform.parameter(FromColumnName);
    options->fromOperation = transform.parameter(FromOperationName);
    options->toColumn = transform.parameter(ToColumnName);
    options->toOperation = transform.parameter(ToOperationName);
    if (!keepRemove || !fromMode || !fromValue || !fromPlus || !fromInclude || !toMode ||
        !toValue || !toMinus || !toInclude || !matchCase || !options->fromColumn ||
        !options->fromOperation || !options->toColumn || !options->toOperation)
        return false;

    options->keep = keepRemove->selectionIndex() == 0;
    options->from = fromMode->selectionIndex();
    options->to = toMode->selectionIndex();
    options->fromTerms = boundTerms(*options->fromColumn, *options->fromOperation, *fromValue);
    options->toTerms = boundTerms(*options->toColumn, *options->toOperation, *toValue);
    // The stored count is brought within the limits set by configureCount before it takes part in
    // row arithmetic.
    options->fromPlus = fromPlus->boundedInt(fromPlus->intValue());
    options->toMinus = toMinus->boundedInt(toMinus->intValue());
    options->fromInclude = fromInclude->boolValue();
    options->toInclude = toInclude->boolValue();
    options->matchCase = matchCase->boolValue();
    options->choiceProblem.clear();
    for (const Parameter *choice : {keepRemove, fromMode, toMode}) {
        if (!checkSelection(*choice, &options->choiceProblem))
            break;
    }
    return true;
}

} // namespace

// Gives an empty list when an option is missing. The two include options stay enabled in every
// mode because execute applies them to positional bounds too, while case sensitivity matters only
// if at least one bound searches.
QList<QPair<QString, bool>> TransformSlice::parameterStates() const
{
    SliceOptions options;
    if (!SliceOptions::read(*this, &options))
        return {};
    const int from = options.from;
    const int to = options.to;
    const bool fromWhere = fromSearches(from);
    const bool toWhere = toSearches(to);
    // A unary operator compares with nothing, so its value field is disabled even though the bound
    // searches.
    const bool fromValue =
        fromWhere && !isUnaryCompareOperator(options.fromOperation->selectionIndex());
    const bool toValue = toWhere && !isUnaryCompareOperator(options.toOperation->selectionIndex());
    return {{KeepRemoveName, true},      {FromModeName, true},
            {FromColumnName, fromWhere}, {FromOperationName, fromWhere},
            {FromValueName, fromValue},  {FromPlusName, from == FromStartPlus},
            {FromIncludeName, true},     {ToModeName, true},
            {ToColumnName, toWhere},     {ToOperationName, toWhere},
            {ToValueName, toValue},      {ToMinusName, to == ToEndMinus},
            {ToIncludeName, true},       {CaseSensitiveName, fromWhere || toWhere}};
}

bool TransformSlice::emptyValueHasMeaning(const Parameter &option) const
{
    // "Equal to" an empty value finds the first empty cell; an operator that needs a value
    // drops a condition without one instead.
    const QString operation = option.name() == FromValueName ? FromOperationName
                              : option.name() == ToValueName ? ToOperationName
                                                             : QString();
    // For an option other than the two values the operation name is empty, the pointer null and
    // the answer false.
    const Parameter *matches = operation.isEmpty() ? nullptr : parameter(operation);
    return matches && compareOperatorAllowsEmptyValue(matches->selectionIndex());
}

namespace
{

// Checks one bound's condition options before any row is tested.
bool checkBound(const Parameter &operation, const FilterTerms &terms, QString *error)
{
    // The operation is checked before the pattern, and the && stops at the first failure, so the
    // error holds the message of that one. The terms must not be empty.
    return checkSelection(operation, error) && checkConstantPattern(terms.terms.first(), error);
}

// The first row from `begin` towards `end` (both included) that passes, or -1. Progress
// goes from `base` over `share` of the run.
int searchRows(Transform &transform, const FilterTerms &terms, const Dataset &data,
               const QHash<QString, ColumnIndex> &names, bool matchCase, int begin, int end,
               double base, double share, PatternProblems &patterns)
{
    // Worked out once per search, before the loop, since the formats belong to the columns and not
    // to the row being tested.
    const QMap<ColumnIndex, QString> dateFormats =
        Transform::detectDateColumns(data, terms.referencedColumns(data));
    const ColumnCondition &condition = terms.terms.first();
    // A pattern that contains column variables differs from row to row, so it can only be checked
    // inside the loop; a constant one has already passed checkBound.
    const bool rowPattern = hasRowPattern(condition);
    // The direction follows from the order of the arguments. With 10 rows, begin 9 and end 0 give
    // step -1 and span 9, so k = 0 tests row 9 and k = 9 tests row 0. Equal arguments test one
    // row. Both must be existing rows, as neither is checked here.
    const int step = end >= begin ? 1 : -1;
    const qint64 span = qAbs(qint64(end) - begin);
    for (qint64 k = 0; k <= span; ++k) {
        // A span of 0 is left out because the fraction would divide by zero.
        if (k % 1000 == 0 && span > 0)
            emit transform.processed(base + share * double(k) / double(span));
        const RowIndex row(int(begin + step * k));
        // Only rows up to the match are visited, so a bad pattern in a row beyond it is not
        // reported.
        if (rowPattern)
            patterns.check(data.substituteColumnVariables(names, row, condition.value()),
                           row.value());
        if (terms.rowPasses(data, names, row, dateFormats, matchCase))
            return row.value();
    }
    return -1;
}

} // namespace

Dataset TransformSlice::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    SliceOptions options;
    if (!SliceOptions::read(*this, &options))
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const int from = options.from;
    const int to = options.to;
    QString error = options.choiceProblem;
    // Only bounds that search are checked: an unusable operation or pattern left behind in a
    // positional bound does not fail the run. The chain stops at the first problem, which becomes
    // the warning.
    const bool valid =
        error.isEmpty() &&
        (!fromSearches(from) || checkBound(*options.fromOperation, options.fromTerms, &error)) &&
        (!toSearches(to) || checkBound(*options.toOperation, options.toTerms, &error));
    if (!valid) {
        // A bound that cannot be found as set would empty ("Keep") or pass ("Remove") the
        // dataset as if the search had run.
        failed = true;
        m_warnings.append(error);
        return Dataset();
    }

    // Columns and references are set before any row is added, so a result without rows still has
    // the shape of the input.
    Dataset result;
    result.setColumnCount(data.columnCount());
    result.setColumnRefs(data.columnRefs());
    const int n = data.rowCount();
    if (n > 0) {
        const bool keep = options.keep;
        const bool matchCase = options.matchCase;
        const QHash<QString, ColumnIndex> names = data.columnIndexByName();
        // Shared by both searches, so that their pattern problems end up in one warning.
        PatternProblems patterns;
        // Rows as 64-bit numbers: a bound plus or minus a count never wraps.
        qint64 s = -1;
        switch (from) {
        case FromStart:
            s = 0;
            break;
        case FromStartPlus:
            s = options.fromPlus;
            break;
        case FromFirstWhere:
            // Searches forwards from the top; the default case below swaps the two ends to find
            // the last match first. Either one reports the first third of the progress.
            s = searchRows(*this, options.fromTerms, data, names, matchCase, 0, n - 1, 0.0, 0.33,
                           patterns);
            break;
        default:
            s = searchRows(*this, options.fromTerms, data, names, matchCase, n - 1, 0, 0.0, 0.33,
                           patterns);
            break;
        }
        // A failed search leaves -1, which must be tested before the increment, or it would turn
        // into row 0. With "include" off, a match at row 4 gives s = 5, and a match in the last
        // row gives s = n, which is no slice.
        bool hasSlice = s >= 0;
        if (hasSlice && !options.fromInclude)
            ++s;
        hasSlice = hasSlice && s < n;

        qint64 e = -1;
        if (hasSlice) {
            switch (to) {
            case ToEnd:
                e = n - 1;
                break;
            case ToEndMinus:
                // With 10 rows and a count of 3 the last row is 9 - 3 = 6. A count beyond the data
                // stops at row 0.
                e = std::max<qint64>(0, n - 1 - qint64(options.toMinus));
                break;
            case ToNextWhere:
                // The guard matters when s is the last row: begin would be n and end n - 1, which
                // searchRows would take as a backward search starting at a row that does not
                // exist.
                e = s + 1 < n ? searchRows(*this, options.toTerms, data, names, matchCase,
                                           int(s + 1), n - 1, 0.33, 0.34, patterns)
                              : -1;
                break;
            default:
                // Searches upwards from the last row and stops at s, so a match above the slice's
                // first row is never found.
                e = searchRows(*this, options.toTerms, data, names, matchCase, n - 1, int(s), 0.33,
                               0.34, patterns);
                break;
            }
            // Again the -1 of a failed search is tested before the bound is moved. If s = 5 and
            // the match is row 5, leaving it out gives e = 4, which lies before s, so there is no
            // slice.
            hasSlice = e >= 0;
            if (hasSlice && !options.toInclude)
                --e;
            hasSlice = hasSlice && e >= 0 && e < n && e >= s;
        }

        if (hasSlice) {
            // The rows kept, appended at once: compact columns become one selection over the
            // same arenas rather than strings.
            std::vector<int> rows;
            // With 10 rows, s = 2 and e = 5, "Keep" collects rows 2 to 5 and "Remove" collects 0,
            // 1 and 6 to 9. Input order is kept either way.
            for (int r = 0; r < n; ++r) {
                if (r % 1000 == 0 && progressStops(0.67 + 0.33 * double(r) / n))
                    return stopped(failed);
                const bool inside = r >= s && r <= e;
                if (inside == keep)
                    rows.push_back(r);
            }
            appendRowsOf(result, data, rows);
        } else if (!keep) {
            // With no slice there is nothing to remove, so the whole input passes; for "Keep" the
            // result stays without rows.
            result = data;
        }
        const QString patternWarning = patterns.warning();
        if (!patternWarning.isEmpty())
            m_warnings.append(patternWarning);
    }
    if (data.hasHeader())
        result.setHeader(data.headerNames());

    // Counted from the finished result, so it is right for both modes and is 0 for an empty input.
    const qint64 removed = qint64(n) - result.rowCount();
    m_summary = removed == 0
                    ? QStringLiteral("No changes")
                    : QStringLiteral("%1 %2 removed")
                          .arg(intText(removed, true),
                               removed == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return result;
}
