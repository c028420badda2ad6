/*
 * Builds a copy of one dataset with extra rows placed next to the rows that qualify. The options
 * made in createParameters are interpreted in one place, NewRowsOptions::read, which both
 * parameterStates and execute call, so the option display and the run agree on their meaning. A
 * run checks the choices first, then works out how many rows each input row adds, and only then
 * builds the result from those counts. Cells that give no usable number are gathered while
 * counting and become warnings once the rows are built.
 */
#include "transforms/row/transformnewrows.h"

#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QVector>

#include <limits>

namespace
{

// createParameters adds the options under these names and read looks them up by the same names; if
// one is missing, read returns false.
const QString NumberHowName = QStringLiteral("Number_How_Name");
const QString NumberColumnName = QStringLiteral("Number_Col_Name");
const QString NumberConstName = QStringLiteral("Number_Const_Name");
const QString AsName = QStringLiteral("As_Name");
const QString UserValueName = QStringLiteral("User_Defined_Row_Value");
const QString LocationName = QStringLiteral("Location_Name");
const QString ForName = QStringLiteral("For_Name");
const QString MatchColumnName = QStringLiteral("Match_Column_Name");
const QString MatchTypeName = QStringLiteral("Match_Type_Name");
const QString MatchValueName = QStringLiteral("Match_Value_Name");
const QString MatchCaseName = QStringLiteral("Match_Case_Sensitive");

// The values of these three enums are positions in the choice lists that createParameters passes,
// because they are compared with selectionIndex(). Reordering a list means renumbering its enum.
enum NumberHow { SameForEveryRow = 0, FromColumn = 1 };
enum As { BlankRows = 0, CopiedRows = 1, UserDefinedRows = 2 };
enum For { EveryRow = 0, RowsWhere = 1, FirstRow = 2, LastRow = 3 };

// The cap applies to each CellReport on its own, so non-numeric, negative and too large cells can
// list five each.
const int ListedCells = 5;
// Largest row count a dataset holds.
const qint64 RowLimit = std::numeric_limits<int>::max();

// Number cells that add no rows, of one kind: counted, the first few listed.
struct CellReport {
    // Goes on counting after the list is full, so that the heading gives the real total.
    qint64 count = 0;
    QStringList lines;

    void add(const QString &cell, const QString &columnName, int row)
    {
        ++count;
        // The count already includes this cell, so the fifth is still listed and the sixth is only
        // counted. Rows are shown from 1: index 0 reads as row 1.
        if (count <= ListedCells)
            lines << QStringLiteral("'%1' at column '%2' row %3")
                         .arg(cell, columnName)
                         .arg(qint64(row) + 1);
    }
    // The heading (from `heading`: %1 the label, %2 the count, %3 "value" or "values"), the
    // listed lines and "+ N other(s)".
    QStringList warningLines(const QString &heading, const QString &label) const
    {
        // An empty report gives no lines, not even a heading, so execute can append all its
        // reports without testing them.
        if (count == 0)
            return {};
        QStringList out;
        out << heading.arg(label).arg(count).arg(count == 1 ? QStringLiteral("value")
                                                            : QStringLiteral("values"));
        out += lines;
        // With 7 cells reported, 5 are listed and the last line reads "+ 2 others"; with 6 it
        // reads "+ 1 other"; with 5 or fewer there is no such line.
        const qint64 others = count - lines.size();
        if (others > 0)
            out << QStringLiteral("+ %1 %2").arg(others).arg(
                others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        return out;
    }
};

// What one run and the option states read from the options.
struct NewRowsOptions {
    bool same = true;
    // "Number_Col_Name", "Match_Column_Name" and "Match_Type_Name", for the checks and
    // messages that name them.
    const Parameter *numberColumn = nullptr;
    // These pointers are borrowed from the transform that was read, so the options must not
    // outlive its parameters.
    const Parameter *matchColumn = nullptr;
    const Parameter *matchType = nullptr;
    // "Number_Const_Name" within its limits, and its maximum (the largest count a cell
    // may give).
    int constant = 1;
    int maximumCount = 0;
    int as = BlankRows;
    QString userValue;
    bool above = true;
    int forRows = EveryRow;
    // The one condition of "Rows where".
    FilterTerms terms;
    bool matchCase = true;
    // The message of the first of "Number_How_Name", "As_Name", "Location_Name" and
    // "For_Name" whose stored text names none of its choices; empty when all are known.
    QString choiceProblem;

    // Reads every option of `transform`; false when one is missing.
    static bool read(const Transform &transform, NewRowsOptions *options);
};

// All names are checked before the first lookup, because the code below dereferences the
// parameters without testing them. When the result is false, `options` is left as it was.
bool NewRowsOptions::read(const Transform &transform, NewRowsOptions *options)
{
    if (!transform.hasParameters({NumberHowName, NumberColumnName, NumberConstName, AsName,
                                  UserValueName, LocationName, ForName, MatchColumnName,
                                  MatchTypeName, MatchValueName, MatchCaseName}))
        return false;
    const Parameter &numberHow = *transform.parameter(NumberHowName);
    const Parameter &numberConst = *transform.parameter(NumberConstName);
    const Parameter &asOption = *transform.parameter(AsName);
    const Parameter &location = *transform.parameter(LocationName);
    const Parameter &forOption = *transform.parameter(ForName);
    options->numberColumn = transform.parameter(NumberColumnName);
    options->matchColumn = transform.parameter(MatchColumnName);
    options->matchType = transform.parameter(MatchTypeName);
    options->same = numberHow.selectionIndex() == SameForEveryRow;
    options->constant = numberConst.boundedInt(numberConst.intValue());
    options->maximumCount = numberConst.maximumInt();
    options->as = asOption.selectionIndex();
    options->userValue = transform.parameter(UserValueName)->stringValue();
    // A plain comparison with index 0, "Above each row"; a stored text that names neither choice
    // is caught by choiceProblem, which execute looks at before using this.
    options->above = location.selectionIndex() == 0;
    options->forRows = forOption.selectionIndex();
    // Starting from empty terms leaves exactly one condition even if the same object is read into
    // twice. execute relies on this when it takes terms.first().
    options->terms = FilterTerms();
    options->terms.terms.append(
        ColumnCondition(options->matchColumn->columnRef(), options->matchType->selectionIndex(),
                        transform.parameter(MatchValueName)->stringValue()));
    options->matchCase = transform.parameter(MatchCaseName)->boolValue();
    options->choiceProblem.clear();
    // The loop ends at the first bad choice, so that its message is the one kept. The match
    // operator is left out because it matters only for "Rows where", and execute checks it there.
    for (const Parameter *choice : {&numberHow, &asOption, &location, &forOption}) {
        if (!checkSelection(*choice, &options->choiceProblem))
            break;
    }
    return true;
}

} // namespace

TransformNewRows::TransformNewRows()
    : Transform(TransformDescriptor(34, QStringLiteral("New_Rows"), QStringLiteral("New Rows"),
                                    CategoryRow)
                    .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
                    .failsOnGoneColumns({NumberColumnName, MatchColumnName})
                    .description(QStringLiteral("Add new rows."))
                    .keywords({"new", "inserts", "duplicate", "blank", "above", "below",
                               "separators", "copy"}))
{
}

void TransformNewRows::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // The position of a name in this list is what read passes to ColumnCondition as the operator,
    // and parameterStates to isUnaryCompareOperator. The names must therefore stay in the order
    // that compareOperators(true) gives.
    QStringList operations;
    for (CompareOperator op : compareOperators(true))
        operations << compareOperatorName(op);

    addOption(new Parameter(T::Selection, NumberHowName, QStringLiteral("Number added"),
                            QStringLiteral("Same for every row"),
                            QStringList{"Same for every row", "Set from a column"}),
              QStringLiteral("How to set the number of new rows to add per original row."),
              useUserDefaults);
    // With no upstream item, value(0) gives a null pointer instead of reading past the end of the
    // list.
    addOption(
        new Parameter(T::SingleColumn, NumberColumnName, QStringLiteral("Number column"),
                      upstream.value(0)),
        QStringLiteral("Select the column to get the number of new rows to add per original row."),
        NotRemembered, [](Parameter &option) { option.preselectSingleColumn(); });
    // The default of 0 adds nothing: in the fixed number mode execute returns the input as it is
    // until another number is set.
    addOption(new Parameter(T::Int, NumberConstName, QStringLiteral("Number value"), 0),
              QStringLiteral("The number of new rows to add for each original row."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(0);
                  // This maximum also limits counts read from a column, since read copies it to
                  // maximumCount.
                  option.setMaximumInt(Parameter::DefaultMaximumInt);
                  option.setWarnWhenZero(true);
              });
    addOption(new Parameter(T::Selection, AsName, QStringLiteral("As"),
                            QStringLiteral("Blank row(s)"),
                            QStringList{"Blank row(s)", "Copied row(s)", "User defined row(s)"}),
              QStringLiteral("Whether to add as blank rows, copied or user defined rows."),
              useUserDefaults);
    addOption(
        new Parameter(T::Text, UserValueName, QStringLiteral("With value"), QStringLiteral("---")),
        QStringLiteral("The user defined value for each column of the new row."), useUserDefaults);
    addOption(new Parameter(T::Selection, LocationName, QStringLiteral("Location"),
                            QStringLiteral("Above each row"),
                            QStringList{"Above each row", "Below each row"}),
              QStringLiteral("Whether to add new rows above or below existing rows."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, ForName, QStringLiteral("For"),
                            QStringLiteral("Every row"),
                            QStringList{"Every row", "Rows where", "First row", "Last row"}),
              QStringLiteral("Which rows to create new rows from."), useUserDefaults);
    addOption(new Parameter(T::SingleColumn, MatchColumnName, QStringLiteral("Column"),
                            upstream.value(0)),
              QStringLiteral("Select the column to match."), NotRemembered, [](Parameter &option) {
                  // Leaving the column unselected is a valid choice here, shown as "<Any>", so it
                  // brings no warning.
                  option.setNoneText(QStringLiteral("<Any>"));
                  option.setWarnWhenNoneSelected(false);
                  option.preselectSingleColumn();
              });
    addOption(new Parameter(T::Selection, MatchTypeName, QStringLiteral("Matches"),
                            compareOperatorName(CompareEqual), operations),
              QStringLiteral("The match type."), useUserDefaults);
    // An empty text is a valid thing to compare with, so it brings no warning either.
    addOption(new Parameter(T::Text, MatchValueName, QStringLiteral("Value"), QString()),
              QStringLiteral("The match value."), useUserDefaults,
              [](Parameter &option) { option.setWarnWhenEmpty(false); });
    addOption(new Parameter(T::Bool, MatchCaseName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformNewRows::parameterStates() const
{
    NewRowsOptions options;
    // The states depend on the values of several options, so without the full set an empty list is
    // returned.
    if (!NewRowsOptions::read(*this, &options))
        return {};
    const bool same = options.same;
    const int as = options.as;
    const bool where = options.forRows == RowsWhere;
    // A unary operator tests the cell alone, so the match value is of no use with it.
    const bool takesValue = where && !isUnaryCompareOperator(options.matchType->selectionIndex());
    // The location is off for copied rows because it can't change the result: row A with two
    // copies gives A, A, A whether the copies go above or below.
    return {{NumberHowName, true},
            {NumberColumnName, !same},
            {NumberConstName, same},
            {AsName, true},
            {UserValueName, as == UserDefinedRows},
            {LocationName, as != CopiedRows},
            {ForName, true},
            {MatchColumnName, where},
            {MatchTypeName, where},
            {MatchValueName, takesValue},
            {MatchCaseName, where}};
}

// A bad choice or pattern ends the run before any row is visited. A bad number cell does not: its
// row stays in the result and just gets no new rows.
Dataset TransformNewRows::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    NewRowsOptions options;
    if (!NewRowsOptions::read(*this, &options)) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    const Dataset &data = *inputs.first()->dataset();
    const Parameter &numberColumn = *options.numberColumn;
    const bool same = options.same;
    const int forRows = options.forRows;
    const FilterTerms &terms = options.terms;
    QString error = options.choiceProblem;
    bool valid = error.isEmpty();
    // The condition is checked only when it is in use, so a bad operator or pattern left behind
    // under another "For" choice does not fail the run. If the operator is bad, && skips the
    // pattern check and the operator's message is kept.
    if (valid && forRows == RowsWhere)
        valid = checkSelection(*options.matchType, &error) &&
                checkConstantPattern(terms.terms.first(), &error);
    if (!valid) {
        failed = true;
        m_warnings.append(error);
        return Dataset();
    }

    const int constant = options.constant;
    // This comes after the checks, so a bad choice fails even when there is nothing to add. Counts
    // from a column can't take this shortcut, as their cells have not been read yet.
    if (same && constant == 0) {
        m_summary = QStringLiteral("No changes");
        return data;
    }

    Dataset result;
    result.setColumnCount(data.columnCount());
    result.setColumnRefs(data.columnRefs());
    const int n = data.rowCount();
    qint64 added = 0;
    // An input without rows skips both passes but still gives a result with its columns and
    // header, and `added` stays 0.
    if (n > 0) {
        const int as = options.as;
        const bool above = options.above;
        // Built once for all new rows, with the value repeated for each column: "x" with three
        // columns gives x, x, x.
        const QStringList userRow =
            as == UserDefinedRows
                ? QStringList(QVector<QString>(data.columnCount(), options.userValue).toList())
                : QStringList();
        const bool matchCase = options.matchCase;
        const QHash<QString, ColumnIndex> names = data.columnIndexByName();
        // Detected once ahead of the loop, and only for the columns the condition refers to,
        // because rowPasses needs the formats again for every row.
        const QMap<ColumnIndex, QString> dateFormats =
            forRows == RowsWhere ? detectDateColumns(data, terms.referencedColumns(data))
                                 : QMap<ColumnIndex, QString>();
        // A pattern that takes in cells of the row differs from row to row, so the check made
        // before the run can't cover it. The first pass checks the substituted text of each row
        // instead.
        const bool rowPattern = forRows == RowsWhere && hasRowPattern(terms.terms.first());
        // Stays invalid when the number is the same for every row. If it is invalid in column
        // mode, no count is set and no rows are added.
        const ColumnIndex countColumn =
            same ? ColumnIndex() : data.columnIndexForRef(numberColumn.columnRef());
        const QString countColumnName =
            countColumn.isValid() ? data.columnName(countColumn) : QString();
        PatternProblems patterns;
        CellReport nonNumeric;
        CellReport negative;
        CellReport tooLarge;
        const QStringList blankRow(QVector<QString>(data.columnCount()).toList());

        // First pass: the rows to add after each input row, so that a result beyond the row
        // limit fails before any row is built.
        QVector<int> counts(n, 0);
        // Starts at n because every input row is kept. The sum needs 64 bits: two rows adding
        // 1,200,000,000 each would make 2,400,000,002, more than an int holds.
        qint64 total = n;
        for (int r = 0; r < n; ++r) {
            const RowIndex row(r);
            // The first pass reports progress from 0 to 0.5 and the second from 0.5 to 1.
            // Multiplying by 0.5 first makes the division a floating-point one.
            if (r % 1000 == 0 && progressStops(0.5 * r / n))
                return stopped(failed);
            // Stays true for "Every row", which has no branch below. In an input of one row, that
            // row is both the first and the last.
            bool qualifies = true;
            if (forRows == RowsWhere) {
                if (rowPattern)
                    patterns.check(
                        data.substituteColumnVariables(names, row, terms.terms.first().value()), r);
                qualifies = terms.rowPasses(data, names, row, dateFormats, matchCase);
            } else if (forRows == FirstRow) {
                qualifies = r == 0;
            } else if (forRows == LastRow) {
                qualifies = r == n - 1;
            }
            // The count stays 0 and the number cell is not looked at, so cells of rows that do not
            // qualify bring no warnings.
            if (!qualifies)
                continue;
            if (same) {
                counts[r] = constant;
            } else if (countColumn.isValid()) {
                const QString &cell = data.cell(row, countColumn);
                bool ok = false;
                // `ok` is tested before the number is used. The value is compared with the maximum
                // while still 64 bits wide, so 3000000000 is reported as too large instead of
                // being cut down to some other int.
                const qint64 number = textToLongLong(cell, false, false, &ok);
                if (!ok)
                    nonNumeric.add(cell, countColumnName, r);
                else if (number < 0)
                    negative.add(cell, countColumnName, r);
                else if (number > options.maximumCount)
                    tooLarge.add(cell, countColumnName, r);
                else
                    counts[r] = int(number);
            }
            total += counts.at(r);
        }
        // A total equal to the limit still passes. The cell and pattern reports are not appended
        // on this path, so the size message is what the first pass leaves behind.
        if (total > RowLimit) {
            failed = true;
            m_warnings.append(QStringLiteral("Too many rows: the result would have %1 rows")
                                  .arg(intText(total, true)));
            return Dataset();
        }

        // Second pass: the rows in place. Progress also comes every 1000 new rows, so that
        // Stop and the memory check act while one input row adds many.
        for (int r = 0; r < n; ++r) {
            const RowIndex row(r);
            if (r % 1000 == 0 && progressStops(0.5 + 0.5 * r / n))
                return stopped(failed);
            // With rows A and B and a count of 2, adding above gives new, new, A, new, new, B, and
            // adding below gives A, new, new, B, new, new. A count of 0 writes only the input row.
            const int k = counts.at(r);
            // If the conditional yields a temporary list, binding it to a const reference keeps it
            // alive for this whole iteration, so the inner loop can use it for each new row.
            const QStringList &newRow =
                as == UserDefinedRows ? userRow : (as == CopiedRows ? data.row(row) : blankRow);
            // Every row is made of cells that already exist (input cells, the one user row,
            // the one blank row): shared, not interned again.
            if (!above)
                result.appendRowOf(data, row);
            for (int i = 0; i < k; ++i) {
                // Testing for 999 rather than 0 skips the check at the start of each small batch.
                // A count of 2500 checks at i = 999 and 1999.
                if (i % 1000 == 999 && progressStops(0.5 + 0.5 * r / n))
                    return stopped(failed);
                result.appendRowOfSharedCells(newRow, false);
            }
            if (above)
                result.appendRowOf(data, row);
            added += k;
        }
        const QString label = numberColumn.label();
        m_warnings += nonNumeric.warningLines(QStringLiteral("'%1' has %2 non-numeric %3:"), label);
        m_warnings += negative.warningLines(QStringLiteral("'%1' has %2 negative %3:"), label);
        // The maximum is joined on before warningLines fills the placeholders. With a maximum of
        // 100 and two such cells, the heading ends in "has 2 values above 100:".
        m_warnings +=
            tooLarge.warningLines(QStringLiteral("'%1' has %2 %3 above ") +
                                      QString::number(options.maximumCount) + QLatin1Char(':'),
                                  label);
        const QString patternWarning = patterns.warning();
        if (!patternWarning.isEmpty())
            m_warnings.append(patternWarning);
    }
    // Outside the block for non-empty inputs, so that a header without any rows below it is kept
    // too.
    if (data.hasHeader())
        result.setHeader(data.headerNames());

    // `added` counts new rows only. It is also 0 when rows qualified but none of their number
    // cells gave a positive count.
    m_summary = added == 0 ? QStringLiteral("No changes")
                           : QStringLiteral("%1 new %2 added")
                                 .arg(intText(added, true),
                                      added == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return result;
}
