#pragma once

#include "data/columncondition.h"
#include "data/indexes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

class Dataset;

// One IF or ELSE IF clause: conditions that must all hold, and the value a row then gets.
struct IfClause {
    QList<ColumnCondition> conditions;
    QString thenValue;

    // One empty condition (every column, contains, empty value) and an empty THEN value.
    static IfClause defaultClause();
    void clear();
    // True when every condition holds for the row; a clause without conditions never holds.
    // A condition on every column holds when any cell satisfies it.
    bool matches(const Dataset &data, const QHash<QString, ColumnIndex> &columnIndexByName,
                 RowIndex row, const QMap<ColumnIndex, QString> &dateFormats,
                 bool caseSensitive) const;

    bool operator==(const IfClause &other) const
    {
        return conditions == other.conditions && thenValue == other.thenValue;
    }
    bool operator!=(const IfClause &other) const { return !(*this == other); }
};

// The rules of the If transform: clauses in evaluation order and the ELSE value.
struct IfRules {
    QList<IfClause> clauses;
    QString elseValue;

    // One default clause and an empty ELSE value: a fresh If option's value.
    static IfRules defaultRules();
    bool isDefault() const;
    // Columns of `data` that the conditions test.
    QSet<ColumnIndex> conditionColumns(const Dataset &data) const;

    bool operator==(const IfRules &other) const
    {
        return clauses == other.clauses && elseValue == other.elseValue;
    }
    bool operator!=(const IfRules &other) const { return !(*this == other); }
};

// [clause, ..., ELSE], a clause being [ref, operator, value, ..., THEN].
QVariant ifRulesToVariant(const IfRules &rules);
// An empty list gives defaultRules(); otherwise the last item is the ELSE value.
IfRules ifRulesFromVariant(const QVariant &value);
