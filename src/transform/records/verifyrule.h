#pragma once

#include "data/columnref.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

// One verification rule: a code (column rule 0..53 or dataset rule 0..5), its parameter
// value (shaped by the code's value kind), a VerifySeverity and whether it is checked.
class VerifyRule
{
public:
    // Null value, Warning, inactive, no column rule (code 54).
    VerifyRule();
    VerifyRule(int code, const QVariant &value, int severity, bool active);

    QVariant value;
    int severity;
    bool active;
    int code;

    QString textValue() const { return value.toString(); }
    int intValue() const { return value.toInt(); }
    double realValue() const { return value.toDouble(); }
    QDate dateValue() const { return value.toDate(); }
    // The value split at every "," (empty items kept, nothing trimmed).
    QStringList listValue() const;
    // Display text of the value by the kind of a column / dataset rule code.
    QString columnValueText() const;
    QString datasetValueText() const;

    bool isValidColumnRule() const;
    bool isValidDatasetRule() const;

    // [code, value, severity, active]
    QVariant toVariant() const;
    // Lists shorter than four read as the "no rule" code (54 / 6).
    static VerifyRule columnRuleFromVariant(const QVariant &value);
    static VerifyRule datasetRuleFromVariant(const QVariant &value);

    bool operator==(const VerifyRule &other) const;
    bool operator!=(const VerifyRule &other) const { return !(*this == other); }
};

// The rules of a verification: the six dataset rules (codes 0..5 in order) and, per
// listed column, a value type and a rule list. Columns are keyed by reference so the rules
// follow their columns through renames and moves.
class VerifyRuleSet
{
public:
    // The six default dataset rules, no columns.
    VerifyRuleSet();

    QList<VerifyRule> datasetRules() const { return m_datasetRules; }
    // Sets the first dataset rule with `code`; nothing for an unknown code.
    void setDatasetRule(int code, const QVariant &value, int severity, bool active);
    QList<VerifyRule> activeDatasetRules() const;

    // VerifyColumnType of a column; Text when none was set.
    int columnType(const ColumnRef &column) const;
    void setColumnType(const ColumnRef &column, int type);
    // Rule list of a column. An unlisted column first gets (and keeps) the default list
    // of all 54 inactive rules, so reading lists it.
    QList<VerifyRule> columnRules(const ColumnRef &column);
    // Rule list without creating one: empty for an unlisted column.
    QList<VerifyRule> storedColumnRules(const ColumnRef &column) const;
    void setColumnRules(const ColumnRef &column, const QList<VerifyRule> &rules);
    // Appends a rule; an unlisted column starts from an empty list.
    void addColumnRule(const ColumnRef &column, int code, const QVariant &value, int severity,
                       bool active);
    // Active rules of a listed column; empty (and nothing listed) otherwise.
    QList<VerifyRule> activeColumnRules(const ColumnRef &column) const;
    // (column, code) to severity over every listed column; later rules win.
    QHash<QPair<ColumnRef, int>, int> columnRuleSeverities(bool activeOnly) const;
    QHash<int, int> datasetRuleSeverities(bool activeOnly) const;
    // "%1 dataset rule(s) and %2 column rule(s)." with the active counts.
    QString summaryText() const;
    // Columns that have a rule list.
    QList<ColumnRef> listedColumns() const { return m_columnRules.keys(); }
    QHash<ColumnRef, int> columnTypes() const { return m_columnTypes; }
    QHash<ColumnRef, QList<VerifyRule>> allColumnRules() const { return m_columnRules; }
    // Drops a column's type and rules.
    void removeColumn(const ColumnRef &column);

    // Default rule list of a new column, in catalogue order.
    static QList<VerifyRule> defaultColumnRules();

    // Same rules and the same type for every column (untyped counting as Text).
    bool operator==(const VerifyRuleSet &other) const;
    bool operator!=(const VerifyRuleSet &other) const { return !(*this == other); }

private:
    QList<VerifyRule> m_datasetRules;
    QHash<ColumnRef, int> m_columnTypes;
    QHash<ColumnRef, QList<VerifyRule>> m_columnRules;
};

// [[dataset rule, ...], [[ref, type, [column rule, ...]], ...]]
QVariant verifyRulesToVariant(const VerifyRuleSet &rules);
// Starts from the default set; short or invalid parts are skipped.
VerifyRuleSet verifyRulesFromVariant(const QVariant &value);
