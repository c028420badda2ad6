/*
 * Adds a column whose text is chosen row by row from a list of rules. execute first validates the
 * rules with rulesProblem and deals with rules left at their defaults, then prepares once what all
 * rows need: date formats, column names, patterns that depend on the row, and the split THEN and
 * ELSE texts. The row loop then tests the clauses in order and appends one text per row to a
 * builder. That builder becomes the last column after the loop, so stopping midway never yields a
 * partly filled column.
 */
#include "transforms/column/transformif.h"

#include "data/columncells.h"
#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/records/ifrules.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString IfName = QStringLiteral("If");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

// The first problem that keeps the rules from being evaluated as they were set, or empty.
QString rulesProblem(const Parameter &option, const IfRules &rules, const Dataset &data)
{
    QString error;
    // Clauses and their conditions are checked in the order they are kept, and the first problem
    // ends the search, so at most one message is given.
    for (const IfClause &clause : rules.clauses) {
        for (const ColumnCondition &condition : clause.conditions) {
            // The operator is checked before the pattern, so a condition with an unknown code is
            // reported by that code and its pattern isn't looked at.
            if (!condition.hasKnownOperator())
                return QStringLiteral("Option '%1': operator code %2 names no operator")
                    .arg(option.label())
                    .arg(condition.storedOperator());
            if (!checkConstantPattern(condition, &error))
                return error;
        }
    }
    return QString();
}

} // namespace

TransformIf::TransformIf()
    : Transform(
          TransformDescriptor(23, QStringLiteral("If"), QStringLiteral("If"), CategoryColumn)
              .traits(TransformTrait::Advanced | TransformTrait::UsesDateFormats)
              .failsOnGoneColumns({IfName})
              .description(
                  QStringLiteral("Create a new column with values conditional on other columns."))
              .keywords({"if", "then", "else", "conditional", "branch", "and", "or", "equals",
                         "less", "greater", "than", "not", "regular", "regex", "sumif", "countif"}))
{
}

void TransformIf::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("If")),
              QStringLiteral("The name for the new column."), NotRemembered);
    addOption(new Parameter(T::If, IfName, QStringLiteral("If"), upstream.value(0)), QString(),
              NotRemembered);
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Check for case sensitive text matching."), useUserDefaults);
}

Dataset TransformIf::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    // This copy serves the early returns below. When the rules are evaluated, it is replaced by a
    // dataset built to share the input's columns.
    Dataset result = data;
    const Parameter *newName = parameter(NewNameName);
    const Parameter *ifOption = parameter(IfName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    if (!newName || !ifOption || !caseSensitive)
        return result;

    // The rules as kept: a condition on a column the input lacks fails the item at the column
    // check before the run, and never counts here as a condition on no column.
    const IfRules rules = ifRulesFromVariant(ifOption->columnText().keptValue(*ifOption));
    const QString problem = rulesProblem(*ifOption, rules, data);
    if (!problem.isEmpty()) {
        // Evaluating what remains would give rows the ELSE value for no visible reason.
        failed = true;
        m_warnings.append(problem);
        return Dataset();
    }

    const QString name = newName->stringValue();
    // Default rules can't give any row a text, so the column is added without going through the
    // rows. An empty name is not set.
    if (rules.isDefault()) {
        result.addColumn();
        if (!name.isEmpty())
            result.setColumnName(ColumnIndex(result.columnCount() - 1), name);
        m_summary = QStringLiteral("THEN and ELSE empty");
        return result;
    }

    const bool matchCase = caseSensitive->boolValue();
    // Detected once over the columns that the conditions use, and then handed to every match, so
    // all rows are compared under the same date formats.
    const QMap<ColumnIndex, QString> dateFormats =
        detectDateColumns(data, rules.conditionColumns(data));
    const QHash<QString, ColumnIndex> names = data.columnIndexByName();
    // These are pointers into rules.clauses. They stay valid because rules is const and lives
    // until execute returns.
    QList<const ColumnCondition *> rowPatterns;
    for (const IfClause &clause : rules.clauses) {
        for (const ColumnCondition &condition : clause.conditions) {
            if (hasRowPattern(condition))
                rowPatterns.append(&condition);
        }
    }
    PatternProblems patternProblems;
    // The THEN and ELSE texts are split at their variables once, not for every row, and the
    // columns they name are read from the arenas (no cells made for them).
    std::vector<ColumnVariableRows> thenValues;
    // One entry is made per clause, in the same order, so the index of the matching clause also
    // finds its THEN text.
    thenValues.reserve(size_t(rules.clauses.size()));
    for (const IfClause &clause : rules.clauses)
        thenValues.emplace_back(data, names, clause.thenValue);
    ColumnVariableRows elseValue(data, names, rules.elseValue);

    // The upstream columns (shared, not copied) with the rows' values in a new last column.
    result = datasetSharingColumns(data, 1);
    CompactColumn::TextsBuilder values;
    // The list of references must grow along with the columns: the input's own come first, then a
    // default one for the new column.
    QList<ColumnRef> refs = data.columnRefs();
    refs.append(ColumnRef());
    result.setColumnRefs(refs);
    const int rowCount = data.rowCount();
    qint64 elseRows = 0;
    for (int r = 0; r < rowCount; ++r) {
        const RowIndex row(r);
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        // These patterns contain column variables, so their text is known only once a row's cells
        // are filled in. They are checked for each row, even when an earlier clause decides it,
        // and problems are gathered into one warning after the loop.
        for (const ColumnCondition *condition : rowPatterns)
            patternProblems.check(data.substituteColumnVariables(names, row, condition->value()),
                                  r);
        // ELSE is the starting choice, and the first clause that matches replaces it. The break
        // matters: a later clause that also matches must not override an earlier one.
        ColumnVariableRows *value = &elseValue;
        for (int c = 0; c < rules.clauses.size(); ++c) {
            if (rules.clauses.at(c).matches(data, names, row, dateFormats, matchCase)) {
                value = &thenValues[size_t(c)];
                break;
            }
        }
        // The pointer tells which text was chosen. Comparing texts instead would miscount rows
        // whose THEN text equals the ELSE text.
        if (value == &elseValue)
            ++elseRows;
        values.append(value->text(r));
    }
    result.setCompactColumn(result.lastColumn(), values.finish());
    // Without an input header and without a new name, no header is set. If only the name is given,
    // columnNames supplies names for the input's columns, so that the new one stands over the last
    // column.
    if (data.hasHeader() || !name.isEmpty()) {
        QStringList header = data.hasHeader() ? data.headerNames() : data.columnNames();
        header.append(name);
        result.setHeader(header);
    }
    const QString patternWarning = patternProblems.warning();
    if (!patternWarning.isEmpty())
        m_warnings.append(patternWarning);
    // Rows that didn't fall to ELSE matched some clause: with 10 rows of which 4 took ELSE, the
    // summary reports 6 and 4.
    m_summary = QStringLiteral("%1 match(es) IF/ELSE IF, %2 match(es) ELSE")
                    .arg(intText(rowCount - elseRows, true), intText(elseRows, true));
    return result;
}
