/*
 * Checks a copy of one input dataset against a set of verification rules and reports the fails as
 * text, as marks on the output and as a failed state. Dataset rules run first, then the active
 * rules of each listed column, cell by cell and once more at the column's end. Both stages fill
 * shared tallies by severity and by rule, a flag byte for each row and lists of marks. Only after
 * all checks are rows filtered, which moves the row numbers in those lists, and only then are the
 * marks recorded on the result.
 */
#include "transforms/other/transformverify.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/records/verifycatalogue.h"
#include "transform/records/verifyrule.h"
#include "transforms/other/verifychecks.h"

#include <QSet>
#include <QVector>

#include <map>

namespace
{

// These names are the keys under which createParameters adds the options and the other methods
// look them up. If a lookup in execute finds nothing, the input passes through unchecked.
const QString RulesName = QStringLiteral("Rules");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString KeepRemoveName = QStringLiteral("Keep_Remove_rows");
const QString NoFailName = QStringLiteral("No_Fail");
const QString NoInfoName = QStringLiteral("No_Info");
const QString NoWarningName = QStringLiteral("No_Warning");
const QString NoErrorName = QStringLiteral("No_Error");

// Sizes the tallies that are indexed by severity, and bounds the values clampedSeverity lets
// through.
const int SeverityCount = 3;

// One failed rule in one cell. The row counts from 0 in the input until filterVerifiedRows
// renumbers it, where -1 means the row was removed. The severity is not held here;
// recordVerifyFails looks it up by column and code.
struct CellFail {
    int row;
    int column;
    int code;
};

// Severities index arrays of SeverityCount entries and choose a bit in the row flags, so a value
// outside 0 to 2 must not get through. A stored severity of 7, for instance, is treated as a
// warning.
int clampedSeverity(int severity)
{
    return severity >= 0 && severity < SeverityCount ? severity : VerifyWarning;
}

// The information line of a column rule: its value, its fails, the first rows that failed it
// and what its check adds.
QString verifyColumnRuleLine(const VerifyRule &rule, qint64 fails, const QList<int> &firstRows,
                             const QString &detail)
{
    const int severity = clampedSeverity(rule.severity);
    QString line = QStringLiteral("Column rule: %1").arg(verifyColumnRuleName(rule.code, true));
    const int kind = verifyColumnRuleValueKind(rule.code);
    if (kind != VerifyValueNone) {
        // Each piece is formatted by itself and then appended, so a percent sign in the rule's
        // value is not taken for a place marker by the later arg calls.
        line += QStringLiteral(" '%1'").arg(rule.columnValueText());
        if (kind == VerifyValueDate)
            line += QStringLiteral(" (yyyy-MM-dd)");
    }
    line += QStringLiteral(", %1 %2 fail(s)").arg(fails).arg(verifySeverityName(severity));
    // The list holds at most five rows, while fails is the full count; rowNumbersText gets both. A
    // rule that fails for the column as a whole can have fails but no rows, and then this part is
    // left out.
    if (!firstRows.isEmpty())
        line += QStringLiteral(" (input row(s)=%1)").arg(rowNumbersText(firstRows, fails));
    if (!detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(detail);
    return line;
}

// A column's fails in all and by severity.
QString verifyColumnFailsLine(const qint64 (&columnSeverity)[SeverityCount])
{
    // The fixed-size array reference makes the compiler reject a tally of any other length, so
    // these three indexes stay in range.
    const qint64 total = columnSeverity[0] + columnSeverity[1] + columnSeverity[2];
    QString failsLine = QStringLiteral("%1 fails").arg(total);
    // A column without fails reads just "0 fails". Otherwise all three severities are listed, even
    // those with a count of zero.
    if (total > 0) {
        failsLine += QStringLiteral(" (%1 %2, %3 %4, %5 %6)")
                         .arg(columnSeverity[VerifyError])
                         .arg(verifySeverityName(VerifyError))
                         .arg(columnSeverity[VerifyWarning])
                         .arg(verifySeverityName(VerifyWarning))
                         .arg(columnSeverity[VerifyInformation])
                         .arg(verifySeverityName(VerifyInformation));
    }
    return failsLine;
}

// The counts of fails by severity, those with any, most severe first.
QStringList verifySeverityParts(const qint64 (&severityFails)[SeverityCount])
{
    QStringList severityParts;
    // The order of this table sets the order of the text. Two errors and one information fail give
    // "2 error" and "1 information"; the words have no plural.
    const QPair<int, QString> severityWords[] = {
        {VerifyError, QStringLiteral("%1 error")},
        {VerifyWarning, QStringLiteral("%1 warning")},
        {VerifyInformation, QStringLiteral("%1 information")}};
    for (const auto &word : severityWords) {
        if (severityFails[word.first] > 0)
            severityParts << word.second.arg(intText(severityFails[word.first], true));
    }
    return severityParts;
}

// The summary block in front of the information lines.
QString verifySummaryBlock(qint64 total, const QStringList &severityParts,
                           const QVector<quint8> &rowFlags, int failedColumns,
                           const std::map<int, qint64> &datasetRuleFails,
                           const std::map<int, qint64> &columnRuleFails)
{
    // A row counts once however many rules it failed. Fails of a column or dataset that name no
    // row leave the flags at 0, so the total can be above zero with no rows counted here.
    int rowsWithFails = 0;
    for (quint8 flags : rowFlags) {
        if (flags != 0)
            ++rowsWithFails;
    }
    QString block = QStringLiteral("%1 verification fail(s)").arg(intText(total, true));
    if (!severityParts.isEmpty())
        block += QStringLiteral(" (%1)").arg(severityParts.join(QStringLiteral(", ")));
    if (rowsWithFails > 0)
        block += QStringLiteral("\n%1 row(s) with fails").arg(rowsWithFails);
    if (failedColumns > 0)
        block += QStringLiteral("\n%1 columns(s) with fails").arg(failedColumns);
    // The map is sorted by rule code, so the lines come in code order. A dataset rule that passed
    // has an entry too, with a count of zero, which is why the count is tested.
    for (const auto &entry : datasetRuleFails) {
        if (entry.second > 0)
            block +=
                QStringLiteral("\nDataset rule: %1, %2 fail(s)")
                    .arg(verifyDatasetRuleName(entry.first, false), intText(entry.second, true));
    }
    for (const auto &entry : columnRuleFails) {
        if (entry.second > 0)
            block +=
                QStringLiteral("\nColumn rule: %1, %2 fail(s)")
                    .arg(verifyColumnRuleName(entry.first, false), intText(entry.second, true));
    }
    return block;
}

// The rows that fail or pass by the flags of each row (a bit per severity with a fail, bit 3
// for any fail): kept (filter 1) or removed (filter 2) when they are selected. The marks'
// rows are moved to the rows' new places (-1 for a row removed). Gives the rows removed.
int filterVerifiedRows(Dataset &result, const QVector<quint8> &rowFlags, int filter, bool fail,
                       bool info, bool warning, bool error, QList<QPair<int, int>> &datasetRowMarks,
                       QVector<CellFail> &cellFails)
{
    const int rowCount = rowFlags.size();
    const bool all = fail && info && warning && error;
    // A row is chosen when any ticked group matches it. A row with both a warning and an error is
    // chosen by either box, and a row with no flags only by the box for no fails.
    const auto selected = [&](quint8 flags) {
        return (fail && flags == 0) || (info && (flags & (1 << VerifyInformation))) ||
               (warning && (flags & (1 << VerifyWarning))) ||
               (error && (flags & (1 << VerifyError)));
    };
    // Rows are kept unless a filter says otherwise. With all four boxes ticked each row is
    // selected, so filter 1 keeps the whole dataset.
    QVector<bool> keep(rowCount, true);
    if (filter == 1 && !all) {
        for (int r = 0; r < rowCount; ++r)
            keep[r] = selected(rowFlags.at(r));
    } else if (filter == 2) {
        // With all four boxes ticked this removes every row, since each row belongs to at least
        // one of the groups.
        for (int r = 0; r < rowCount; ++r)
            keep[r] = !all && !selected(rowFlags.at(r));
    }
    const int removed = result.keepRows(keep);
    if (removed > 0) {
        // Maps old row numbers to new ones. If the first and third of three rows are kept, it
        // holds 0, -1, 1.
        QVector<int> newIndex(rowCount, -1);
        int next = 0;
        for (int r = 0; r < rowCount; ++r) {
            if (keep.at(r))
                newIndex[r] = next++;
        }
        // The numbers in both lists must still be input rows here. Renumbering a second time would
        // look up moved rows, or -1, in a table meant for the old ones.
        for (auto &mark : datasetRowMarks)
            mark.first = newIndex.at(mark.first);
        for (CellFail &cell : cellFails)
            cell.row = newIndex.at(cell.row);
    }
    return removed;
}

// The fails recorded in the result at the rows' new places, with the severities of their
// rules.
void recordVerifyFails(Dataset &result, const VerifyRuleSet &rules,
                       const QList<QPair<int, int>> &datasetColumnMarks,
                       const QList<QPair<int, int>> &datasetRowMarks,
                       const QList<QPair<int, int>> &columnFails,
                       const QVector<CellFail> &cellFails)
{
    // The lists carry rule codes only, so the severities come from the rule set: by code for
    // dataset rules, by column and code for column rules, as the same code can have another
    // severity in another column.
    const QHash<int, int> datasetSeverities = rules.datasetRuleSeverities(true);
    const QHash<QPair<ColumnRef, int>, int> columnSeverities = rules.columnRuleSeverities(true);
    for (const auto &mark : datasetColumnMarks)
        result.recordColumnDatasetRuleFail(ColumnIndex(mark.first), mark.second,
                                           datasetSeverities.value(mark.second));
    // Rows that the filter removed are marked -1 and have no place in the result to record on.
    for (const auto &mark : datasetRowMarks) {
        if (mark.first >= 0)
            result.recordRowDatasetRuleFail(RowIndex(mark.first), mark.second,
                                            datasetSeverities.value(mark.second));
    }
    for (const auto &fail : columnFails) {
        // This list has every rule that reported fails when its column was completed, including
        // those that named duplicate rows. Only rules that concern the column as a whole are
        // recorded on it; failed cells are recorded in the next loop.
        if (!isColumnLevelVerifyRule(fail.second))
            continue;
        const ColumnIndex column(fail.first);
        result.recordColumnRuleFail(
            column, fail.second,
            columnSeverities.value(qMakePair(result.columnRef(column), fail.second)));
    }
    for (const CellFail &cell : cellFails) {
        if (cell.row < 0)
            continue;
        const ColumnIndex column(cell.column);
        result.recordCellRuleFail(
            RowIndex(cell.row), column, cell.code,
            columnSeverities.value(qMakePair(result.columnRef(column), cell.code)));
    }
}

// The date format of a column's checks: that of its date format rule or, for a column of
// dates without one, one inferred from its cells (dateFormats, the formats tried, are read
// from the settings the first time), with warnings saying so.
QString verifyColumnDateFormat(const Dataset &result, ColumnIndex column,
                               const QList<VerifyRule> &active, int type, QStringList &dateFormats,
                               QStringList *columnWarnings)
{
    QString dateFormat;
    // Code 3 is the date format rule, and the first active one decides.
    for (const VerifyRule &rule : active) {
        if (rule.code == 3) {
            dateFormat = rule.columnValueText();
            break;
        }
    }
    // A format that is set is used for a column of any type, but only date columns get a guess. A
    // format of nothing but spaces counts as not set.
    if (type != VerifyColumnDate || !dateFormat.trimmed().isEmpty())
        return dateFormat;
    *columnWarnings
        << QStringLiteral("No date format set for '%1'").arg(verifyColumnRuleName(3, true));
    // The caller hands in the same list for each column, so once it is filled the settings are not
    // read again.
    if (dateFormats.isEmpty() && settings())
        dateFormats = OptionDefaults(*settings()).dateFormatList();
    QString guessed;
    if (result.guessDateFormat(column, dateFormats, &guessed, 50)) {
        *columnWarnings << QStringLiteral("Inferred date format for column %1 as '%2'")
                               .arg(column.value() + 1)
                               .arg(guessed);
        return guessed;
    }
    *columnWarnings
        << QStringLiteral("Unable to infer date format for column %1").arg(column.value() + 1);
    // Reached only when guessing failed, so the format returned is blank and the check goes on
    // with that.
    return dateFormat;
}

// The information line of a dataset rule and its check.
QString verifyDatasetRuleLine(const VerifyRule &rule, int severity,
                              const VerifyDatasetResult &check)
{
    QString line = QStringLiteral("Dataset rule: %1").arg(verifyDatasetRuleName(rule.code, true));
    // Only rules with codes 1 to 4 show their value in the line.
    if (rule.code >= 1 && rule.code <= 4)
        line += QStringLiteral(" '%1'").arg(rule.datasetValueText());
    line += QStringLiteral(", %1 %2 fail(s)").arg(check.fails).arg(verifySeverityName(severity));
    if (!check.detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(check.detail);
    return line;
}

} // namespace

// Rules is named as the option from which gone columns may be left out; goneColumnsFailItem
// decides when losing one must fail the item instead.
TransformVerify::TransformVerify()
    : Transform(
          TransformDescriptor(75, QStringLiteral("Verify"), QStringLiteral("Verify"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::KeepsVerifyMarks |
                      TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({RulesName})
              .description(QStringLiteral("Verify that values in the dataset are as "
                                          "expected."))
              .keywords({"verify", "verifies", "validates", "asserts", "expects", "checks"}))
{
}

// The base class sets up first, then the options are added under the names that execute and
// parameterStates read. The rule set is marked NotRemembered, while the other options follow
// useUserDefaults.
void TransformVerify::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(
        new Parameter(T::VerifyRules, RulesName, QStringLiteral("Verify rules"), upstream.value(0)),
        QStringLiteral("The verification rules."), NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching.\nOnly applies to some "
                             "rules. Hover over a rule or see the documentation for more "
                             "details."),
              useUserDefaults);
    // The order of the choices matters: execute and filterVerifiedRows work by index, with 0 for
    // no filter, 1 for keep and 2 for remove.
    addOption(
        new Parameter(
            T::Selection, KeepRemoveName, QStringLiteral("Filter"), QStringLiteral("Keep all rows"),
            QStringList{QStringLiteral("Keep all rows"), QStringLiteral("Keep rows with:"),
                        QStringLiteral("Remove rows with:")}),
        QStringLiteral("Whether to keep or remove rows based on fail severity."), useUserDefaults);
    // This box and the next three start ticked, so choosing a filter selects all rows until a box
    // is cleared: keep then drops nothing, and remove drops everything.
    addOption(new Parameter(T::Bool, NoFailName, QStringLiteral("no fails"), true),
              QStringLiteral("Check to keep or remove rows with no verification fails."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, NoInfoName, QStringLiteral("Information fails"), true),
              QStringLiteral("Check to keep or remove rows with no 'Information' verification "
                             "fails."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, NoWarningName, QStringLiteral("Warning fails"), true),
              QStringLiteral("Check to keep or remove rows with no 'Warning' verification "
                             "fails."),
              useUserDefaults);
    addOption(new Parameter(T::Bool, NoErrorName, QStringLiteral("Error fails"), true),
              QStringLiteral("Check to keep or remove rows with no 'Error' verification "
                             "fails."),
              useUserDefaults);
}

// The four boxes that pick rows by fails are enabled only while a filter is chosen, as execute
// ignores them at index 0. A missing filter option disables them as well.
QList<QPair<QString, bool>> TransformVerify::parameterStates() const
{
    const Parameter *filter = parameter(KeepRemoveName);
    const bool filtering = filter && filter->selectionIndex() != 0;
    return {{RulesName, true},       {CaseSensitiveName, true}, {KeepRemoveName, true},
            {NoFailName, filtering}, {NoInfoName, filtering},   {NoWarningName, filtering},
            {NoErrorName, filtering}};
}

// Looks for an active rule on any gone column and stops at the first one found. Columns whose
// rules are all inactive do not fail the item.
bool TransformVerify::goneColumnsFailItem(const Parameter &option,
                                          const QList<ColumnRef> &gone) const
{
    if (option.name() != RulesName || gone.isEmpty())
        return false;
    const VerifyRuleSet rules = option.verifyRules();
    // A null reference cannot be looked up in the rules, so it is only noted here and settled from
    // the kept value after the loop.
    bool beyond = false;
    for (const ColumnRef &ref : gone) {
        if (ref.isNull())
            beyond = true;
        else if (!rules.activeColumnRules(ref).isEmpty())
            return true;
    }
    if (!beyond)
        return false;
    // The columns a document names beyond the input's: the kept value holds them as
    // stand-ins, with their rules.
    const VerifyRuleSet kept = verifyRulesFromVariant(option.columnText().keptValue(option));
    for (const ColumnRef &ref : kept.listedColumns()) {
        if (ColumnOptionText::storedColumnNumber(ref) > 0 && !kept.activeColumnRules(ref).isEmpty())
            return true;
    }
    return false;
}

bool TransformVerify::usesDateFormats() const
{
    const Parameter *rules = parameter(RulesName);
    if (!rules)
        return false;
    const VerifyRuleSet set = rules->verifyRules();
    // Goes by the column's type, not by its active rules, because execute looks for a date format
    // on each date column it checks, even one with no active rule.
    for (const ColumnRef &ref : set.listedColumns()) {
        if (set.columnType(ref) == VerifyColumnDate)
            return true;
    }
    return false;
}

// Runs the checks, then the filter, then the recording, in that order, because the later steps use
// row numbers and tallies from the earlier ones. It returns the input unchanged when an option is
// missing, the filter choice is unknown or a column's check cannot be prepared; the last two also
// set failed.
Dataset TransformVerify::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    // The checks read this copy and the filter and marks change it, so the input stays as it was.
    Dataset result = *input;
    const Parameter *rulesOption = parameter(RulesName);
    const Parameter *caseOption = parameter(CaseSensitiveName);
    const Parameter *filterOption = parameter(KeepRemoveName);
    const Parameter *noFail = parameter(NoFailName);
    const Parameter *noInfo = parameter(NoInfoName);
    const Parameter *noWarning = parameter(NoWarningName);
    const Parameter *noError = parameter(NoErrorName);
    if (!rulesOption || !caseOption || !filterOption || !noFail || !noInfo || !noWarning ||
        !noError) {
        return result;
    }
    // An unknown filter choice stops the run before any check, since its index could not be
    // trusted to mean keep or remove.
    const QString choiceProblem = filterOption->unknownChoiceMessage();
    if (!choiceProblem.isEmpty()) {
        failed = true;
        m_warnings << choiceProblem;
        return result;
    }
    const bool caseSensitive = caseOption->boolValue();
    const VerifyRuleSet rules = rulesOption->verifyRules();

    qint64 severityFails[SeverityCount] = {0, 0, 0};
    // Counts by rule code over the whole dataset, so the same rule on two columns adds up to one
    // entry.
    std::map<int, qint64> datasetRuleFails;
    std::map<int, qint64> columnRuleFails;
    const int rowCount = result.rowCount();
    // Per row: a bit per severity with a fail, bit 3 for any fail.
    QVector<quint8> rowFlags(rowCount, 0);
    QSet<int> failedColumns;
    QList<QPair<int, int>> datasetColumnMarks;
    QList<QPair<int, int>> datasetRowMarks;
    QList<QPair<int, int>> columnFails;
    QVector<CellFail> cellFails;
    // Severities are combined with OR, so a row that fails an error rule and a warning rule has
    // both bits and bit 3. The severity must be clamped first, or it could land on bit 3 or
    // beyond.
    const auto markRow = [&rowFlags](int row, int severity) {
        rowFlags[row] |= quint8((1 << severity) | (1 << 3));
    };

    // Dataset rules.
    const QList<VerifyRule> datasetRules = rules.activeDatasetRules();
    m_info << QStringLiteral("Dataset [%1 rule(s) active]").arg(datasetRules.size());
    QStringList errorLines;
    QStringList warningLines;
    for (const VerifyRule &rule : datasetRules) {
        const int severity = clampedSeverity(rule.severity);
        const VerifyDatasetResult check = checkVerifyDatasetRule(result, rule, caseSensitive);
        datasetRuleFails[rule.code] += check.fails;
        severityFails[severity] += check.fails;
        // Columns and rows are marked apart: only rows set flags, so a dataset rule that names
        // just columns has no effect on the row filter.
        for (int column : check.columns)
            datasetColumnMarks << qMakePair(column, rule.code);
        for (int row : check.rows) {
            datasetRowMarks << qMakePair(row, rule.code);
            markRow(row, severity);
        }
        const QString line = verifyDatasetRuleLine(rule, severity, check);
        m_info << line;
        if (check.fails > 0 && severity == VerifyError)
            errorLines << line;
        else if (check.fails > 0 && severity == VerifyWarning)
            warningLines << line;
    }
    // Errors go ahead of warnings whatever the order of the rules. Fails of information severity
    // appear only among the information lines.
    m_warnings << errorLines << warningLines;

    // Column rules, in column order.
    const QList<ColumnRef> listed = rules.listedColumns();
    const QSet<ColumnRef> listedSet(listed.begin(), listed.end());
    QStringList dateFormats;
    // Kept at 1 or more as the divisor for progress. With four listed columns the values sent are
    // 0, 0.25, 0.5 and 0.75.
    const int listedCount = std::max(1, int(listed.size()));
    int checkedCount = 0;
    QVector<int> failedRules;
    // Walks the dataset's columns, not the rule set's list, so reports follow the data's order and
    // listed columns that are not in the data are passed over.
    for (int c = 0; c < result.columnCount(); ++c) {
        const ColumnIndex column(c);
        const ColumnRef ref = result.columnRef(column);
        if (!listedSet.contains(ref))
            continue;
        emit processed(double(checkedCount++) / listedCount);
        const QList<VerifyRule> active = rules.activeColumnRules(ref);
        const int type = rules.columnType(ref);
        QStringList columnWarnings;
        const QString dateFormat =
            verifyColumnDateFormat(result, column, active, type, dateFormats, &columnWarnings);
        // One check object serves one column and is used in a fixed order: prepare, then checkCell
        // for each row, then complete for each rule. The rule numbers it deals in are positions in
        // active.
        VerifyColumnCheck check(active, dateFormat, caseSensitive);
        QString patternError;
        if (!check.prepare(&patternError)) {
            failed = true;
            // The name and the problem go in with one arg call, so a name that contains "%3" is
            // not filled with the problem's text.
            m_warnings << columnWarnings
                       << QStringLiteral("Column %1: '%2': %3")
                              .arg(c + 1)
                              .arg(result.columnName(column), patternError);
            // No partial result is given: one column that cannot be prepared ends the run, with
            // earlier columns' marks dropped and the plain input returned.
            m_summary.clear();
            return *input;
        }
        m_warnings << columnWarnings;

        const int ruleCount = active.size();
        // These lists run parallel to active, one entry for each rule, and start afresh for each
        // column.
        QVector<qint64> ruleFails(ruleCount, 0);
        QVector<QList<int>> firstRows(ruleCount);
        QVector<QString> details(ruleCount);
        qint64 columnSeverity[SeverityCount] = {0, 0, 0};
        for (int r = 0; r < rowCount && ruleCount > 0; ++r) {
            // Fills failedRules with the positions of the rules this cell fails. The vector is
            // declared outside the loops so its storage can be reused.
            check.checkCell(r, result.cell(RowIndex(r), column), &failedRules);
            for (int index : qAsConst(failedRules)) {
                const VerifyRule &rule = active.at(index);
                const int severity = clampedSeverity(rule.severity);
                ++ruleFails[index];
                ++columnRuleFails[rule.code];
                // Only the first five rows are kept for the text; all fails are still counted and
                // marked.
                if (firstRows[index].size() < 5)
                    firstRows[index] << r;
                markRow(r, severity);
                failedColumns.insert(c);
                ++columnSeverity[severity];
                ++severityFails[severity];
                // One entry for each failed rule, so a cell that fails two rules adds two fails to
                // the total but is still one row with fails.
                cellFails.append(CellFail{r, c, rule.code});
            }
        }
        for (int index = 0; index < ruleCount; ++index) {
            const VerifyRule &rule = active.at(index);
            const int severity = clampedSeverity(rule.severity);
            // Some results are known only once all cells were seen, such as duplicates, so this
            // must come after the row loop.
            const VerifyColumnResult done = check.complete(index, result.columnName(column));
            // Duplicate rows get flags and cell marks here, but their number is added below from
            // done.fails; counting them here as well would double it.
            for (int row : done.duplicateRows) {
                if (firstRows[index].size() < 5)
                    firstRows[index] << row;
                markRow(row, severity);
                cellFails.append(CellFail{row, c, rule.code});
            }
            if (done.fails > 0) {
                ruleFails[index] += done.fails;
                columnRuleFails[rule.code] += done.fails;
                failedColumns.insert(c);
                columnSeverity[severity] += done.fails;
                severityFails[severity] += done.fails;
                columnFails << qMakePair(c, rule.code);
            }
            details[index] = done.detail;
        }

        const QString columnLine = QStringLiteral("Column %1: '%2' [Type=%3, %4 rule(s) active]")
                                       .arg(c + 1)
                                       .arg(result.columnName(column), verifyColumnTypeName(type))
                                       .arg(ruleCount);
        m_info << columnLine;
        QStringList columnErrors;
        QStringList columnWarningLines;
        if (ruleCount > 0) {
            m_info << verifyColumnFailsLine(columnSeverity);
            for (int index = 0; index < ruleCount; ++index) {
                const VerifyRule &rule = active.at(index);
                const QString line = verifyColumnRuleLine(rule, ruleFails.at(index),
                                                          firstRows.at(index), details.at(index));
                m_info << line;
                const int severity = clampedSeverity(rule.severity);
                if (ruleFails.at(index) > 0 && severity == VerifyError)
                    columnErrors << line;
                else if (ruleFails.at(index) > 0 && severity == VerifyWarning)
                    columnWarningLines << line;
            }
        }
        // The column's heading goes into the warnings only when lines follow it, so columns that
        // pass or have only information fails add none.
        if (!columnErrors.isEmpty() || !columnWarningLines.isEmpty())
            m_warnings << columnLine << columnErrors << columnWarningLines;
    }

    // The summary block goes in front of the information lines.
    const qint64 total = severityFails[0] + severityFails[1] + severityFails[2];
    const QStringList severityParts = verifySeverityParts(severityFails);
    // Built before the filter runs, so its counts describe the input's rows, including those about
    // to be removed.
    m_info.prepend(verifySummaryBlock(total, severityParts, rowFlags, failedColumns.size(),
                                      datasetRuleFails, columnRuleFails));

    // Rows to keep, gathered in one pass.
    const int filter = filterOption->selectionIndex();
    int removed = 0;
    if (filter != 0 && rowCount > 0) {
        removed = filterVerifiedRows(result, rowFlags, filter, noFail->boolValue(),
                                     noInfo->boolValue(), noWarning->boolValue(),
                                     noError->boolValue(), datasetRowMarks, cellFails);
    }

    // Record the results at the rows' new places.
    recordVerifyFails(result, rules, datasetColumnMarks, datasetRowMarks, columnFails, cellFails);

    if (total == 0) {
        m_summary = QStringLiteral("No verifications fails");
    } else {
        // Replaces any earlier summary. One error and two warnings with two rows removed give "3
        // fails (1 error,2 warning), 2 row(s) removed".
        m_summary = QStringLiteral("%1 %2")
                        .arg(intText(total, true))
                        .arg(total == 1 ? QStringLiteral("fail") : QStringLiteral("fails"));
        // The summary joins the counts without a space, the information block with one.
        if (!severityParts.isEmpty())
            m_summary += QStringLiteral(" (%1)").arg(severityParts.join(QLatin1Char(',')));
    }
    if (removed > 0)
        m_summary += QStringLiteral(", %1 row(s) removed").arg(intText(removed, true));
    // The tallies are not reduced by the filter, so an error still fails the item when its row was
    // removed. Warnings and information fails do not fail it.
    if (severityFails[VerifyError] > 0) {
        failed = true;
        setOutputPassesOnFailure(true);
    }
    return result;
}
