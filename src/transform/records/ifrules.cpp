/*
 * Evaluates the IF clauses of a rule set against dataset rows and converts the rules to and from
 * nested variant lists. A clause holds when all its conditions do, each tested on one column or on
 * any cell of the row. The stored form relies on position: the ELSE value is the last item of the
 * outer list and the THEN value the last item of each clause.
 */
#include "transform/records/ifrules.h"

#include "data/dataset.h"

IfClause IfClause::defaultClause()
{
    IfClause clause;
    clause.conditions.append(ColumnCondition());
    return clause;
}

// Leaves the clause without conditions, so matches() is false for every row until one is added.
// This differs from defaultClause(), which holds one empty condition.
void IfClause::clear()
{
    conditions.clear();
    thenValue.clear();
}

bool IfClause::matches(const Dataset &data, const QHash<QString, ColumnIndex> &columnIndexByName,
                       RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                       bool caseSensitive) const
{
    if (conditions.isEmpty())
        return false;
    for (const ColumnCondition &condition : conditions) {
        // The range stays empty (0 to -1) when the column is not in the dataset. The condition
        // then fails, and the whole clause with it.
        int first = 0;
        int last = -1;
        if (condition.column().isNull()) {
            last = data.columnCount() - 1;
        } else {
            const ColumnIndex column = data.columnIndexForRef(condition.column());
            if (column.isValid())
                first = last = column.value();
        }
        bool holds = false;
        // No condition is skipped for an empty value here, unlike in FilterTerms; the condition
        // itself decides what an empty value matches.
        for (int c = first; c <= last && !holds; ++c) {
            const ColumnIndex column(c);
            holds = condition.matches(data, columnIndexByName, row, data.cell(row, column),
                                      dateFormats.value(column), caseSensitive);
        }
        if (!holds)
            return false;
    }
    return true;
}

IfRules IfRules::defaultRules()
{
    IfRules rules;
    rules.clauses.append(IfClause::defaultClause());
    return rules;
}

bool IfRules::isDefault() const
{
    return *this == defaultRules();
}

QSet<ColumnIndex> IfRules::conditionColumns(const Dataset &data) const
{
    QSet<ColumnIndex> columns;
    for (const IfClause &clause : clauses) {
        for (const ColumnCondition &condition : clause.conditions) {
            if (condition.column().isNull()) {
                for (int c = 0; c < data.columnCount(); ++c)
                    columns.insert(ColumnIndex(c));
                // Leaves only this clause's conditions; the size check below then ends the outer
                // loop, as the set already holds every column.
                break;
            }
            const ColumnIndex column = data.columnIndexForRef(condition.column());
            if (column.isValid())
                columns.insert(column);
        }
        if (columns.size() >= data.columnCount())
            break;
    }
    return columns;
}

QVariant ifRulesToVariant(const IfRules &rules)
{
    QVariantList list;
    for (const IfClause &clause : rules.clauses) {
        QVariantList items;
        for (const ColumnCondition &condition : clause.conditions) {
            items.append(condition.column().toVariant());
            items.append(condition.storedOperator());
            items.append(condition.value());
        }
        // The THEN value goes after the condition triples, so a clause with two conditions has 3 +
        // 3 + 1 = 7 items.
        items.append(clause.thenValue);
        list.append(QVariant(items));
    }
    list.append(rules.elseValue);
    return list;
}

IfRules ifRulesFromVariant(const QVariant &value)
{
    const QVariantList items = value.toList();
    if (items.isEmpty())
        return IfRules::defaultRules();
    IfRules rules;
    rules.elseValue = items.last().toString();
    // The last item is the ELSE value and is left out. A list of one item therefore gives rules
    // without clauses.
    for (int i = 0; i < items.size() - 1; ++i) {
        IfClause clause;
        QVariantList parts = items.at(i).toList();
        if (!parts.isEmpty()) {
            clause.thenValue = parts.takeLast().toString();
            // Reads whole triples only. Of 7 items, 6 remain after the THEN value is taken, read
            // at p = 0 and p = 3; one or two left over are dropped.
            for (int p = 0; p + 2 < parts.size(); p += 3)
                clause.conditions.append(ColumnCondition(ColumnRef::fromVariant(parts.at(p)),
                                                         parts.at(p + 1).toInt(),
                                                         parts.at(p + 2).toString()));
        }
        // An empty or unreadable item is still added, as a clause without conditions that never
        // holds, so the other clauses keep their positions.
        rules.clauses.append(clause);
    }
    return rules;
}
