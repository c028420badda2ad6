/*
 * Holds the verification rules of a dataset and its columns, and converts them to and from nested
 * QVariant lists. A VerifyRuleSet starts with one inactive rule for each dataset code, which
 * setDatasetRule only updates, while a column's list is created when it is first requested, set or
 * added to. Reading a stored form begins with such a fresh set and applies the stored rules to it.
 * Value kinds and defaults come from the verification catalogue, looked up by rule code.
 */
#include "transform/records/verifyrule.h"

#include "transform/records/verifycatalogue.h"

// An unset rule carries the column sentinel 54. That differs from the dataset sentinel 6, so
// isValidDatasetRule is true for it; ruleFromVariant therefore sets the "no rule" code of the kind
// it reads.
VerifyRule::VerifyRule() : severity(VerifyWarning), active(false), code(VerifyNoColumnRule) {}

VerifyRule::VerifyRule(int code, const QVariant &value, int severity, bool active)
    : value(value), severity(severity), active(active), code(code)
{
}

// Items are neither trimmed nor dropped: "a,,b" gives three items, the middle one empty, and an
// empty value gives one empty item, not an empty list.
QStringList VerifyRule::listValue() const
{
    return value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// Column and dataset codes share numbers, so the caller must pick the method that fits the rule:
// code 1 is a list for a column but a count for a dataset.
QString VerifyRule::columnValueText() const
{
    return verifyValueText(value, verifyColumnRuleValueKind(code));
}

QString VerifyRule::datasetValueText() const
{
    return verifyValueText(value, verifyDatasetRuleValueKind(code));
}

bool VerifyRule::isValidColumnRule() const
{
    return code != VerifyNoColumnRule;
}

bool VerifyRule::isValidDatasetRule() const
{
    return code != VerifyNoDatasetRule;
}

QVariant VerifyRule::toVariant() const
{
    return QVariantList{code, value, severity, active};
}

// Fewer than four parts give a rule with noRuleCode, which the matching validity test then
// rejects. The part order must stay that of toVariant.
static VerifyRule ruleFromVariant(const QVariant &value, int noRuleCode)
{
    const QVariantList parts = value.toList();
    VerifyRule rule;
    rule.code = noRuleCode;
    if (parts.size() < 4)
        return rule;
    rule.code = parts.at(0).toInt();
    rule.value = parts.at(1);
    rule.severity = parts.at(2).toInt();
    rule.active = parts.at(3).toBool();
    return rule;
}

VerifyRule VerifyRule::columnRuleFromVariant(const QVariant &value)
{
    return ruleFromVariant(value, VerifyNoColumnRule);
}

VerifyRule VerifyRule::datasetRuleFromVariant(const QVariant &value)
{
    return ruleFromVariant(value, VerifyNoDatasetRule);
}

bool VerifyRule::operator==(const VerifyRule &other) const
{
    return code == other.code && value == other.value && severity == other.severity &&
           active == other.active;
}

VerifyRuleSet::VerifyRuleSet()
{
    for (int code = 0; code < VerifyNoDatasetRule; ++code)
        m_datasetRules.append(
            VerifyRule(code, verifyDatasetRuleDefaultValue(code), VerifyWarning, false));
}

// A code that is not in the set changes nothing; no rule is added.
void VerifyRuleSet::setDatasetRule(int code, const QVariant &value, int severity, bool active)
{
    for (VerifyRule &rule : m_datasetRules) {
        if (rule.code == code) {
            rule.value = value;
            rule.severity = severity;
            rule.active = active;
            return;
        }
    }
}

QList<VerifyRule> VerifyRuleSet::activeDatasetRules() const
{
    QList<VerifyRule> rules;
    for (const VerifyRule &rule : m_datasetRules) {
        if (rule.active)
            rules.append(rule);
    }
    return rules;
}

int VerifyRuleSet::columnType(const ColumnRef &column) const
{
    return m_columnTypes.value(column, VerifyColumnText);
}

void VerifyRuleSet::setColumnType(const ColumnRef &column, int type)
{
    m_columnTypes.insert(column, type);
}

// Not const, because the first request stores the inactive defaults; that alone makes the set
// unequal to one whose column was never requested. The list is returned by value, so edits need
// setColumnRules to take effect.
QList<VerifyRule> VerifyRuleSet::columnRules(const ColumnRef &column)
{
    auto it = m_columnRules.find(column);
    if (it == m_columnRules.end())
        it = m_columnRules.insert(column, defaultColumnRules());
    return it.value();
}

// Unlike columnRules, this stores nothing; an unknown column gives an empty list.
QList<VerifyRule> VerifyRuleSet::storedColumnRules(const ColumnRef &column) const
{
    return m_columnRules.value(column);
}

void VerifyRuleSet::setColumnRules(const ColumnRef &column, const QList<VerifyRule> &rules)
{
    m_columnRules.insert(column, rules);
}

void VerifyRuleSet::addColumnRule(const ColumnRef &column, int code, const QVariant &value,
                                  int severity, bool active)
{
    // For a new column, operator[] starts an empty list, not the default one, and columnRules will
    // then add no defaults. An existing rule with the same code stays beside the new one.
    m_columnRules[column].append(VerifyRule(code, value, severity, active));
}

QList<VerifyRule> VerifyRuleSet::activeColumnRules(const ColumnRef &column) const
{
    QList<VerifyRule> rules;
    const auto it = m_columnRules.constFind(column);
    if (it == m_columnRules.constEnd())
        return rules;
    for (const VerifyRule &rule : it.value()) {
        if (rule.active)
            rules.append(rule);
    }
    return rules;
}

QHash<QPair<ColumnRef, int>, int> VerifyRuleSet::columnRuleSeverities(bool activeOnly) const
{
    QHash<QPair<ColumnRef, int>, int> severities;
    for (auto it = m_columnRules.constBegin(); it != m_columnRules.constEnd(); ++it) {
        for (const VerifyRule &rule : it.value()) {
            // If a column has two rules with the same code, the severity of the later one wins.
            if (!activeOnly || rule.active)
                severities.insert(qMakePair(it.key(), rule.code), rule.severity);
        }
    }
    return severities;
}

QHash<int, int> VerifyRuleSet::datasetRuleSeverities(bool activeOnly) const
{
    QHash<int, int> severities;
    for (const VerifyRule &rule : m_datasetRules) {
        if (!activeOnly || rule.active)
            severities.insert(rule.code, rule.severity);
    }
    return severities;
}

QString VerifyRuleSet::summaryText() const
{
    // Counts active rules, not columns: 3 in one column and 2 in another give 5.
    int columnCount = 0;
    for (const QList<VerifyRule> &rules : m_columnRules) {
        for (const VerifyRule &rule : rules) {
            if (rule.active)
                ++columnCount;
        }
    }
    return QStringLiteral("%1 dataset rule(s) and %2 column rule(s).")
        .arg(activeDatasetRules().size())
        .arg(columnCount);
}

void VerifyRuleSet::removeColumn(const ColumnRef &column)
{
    m_columnTypes.remove(column);
    m_columnRules.remove(column);
}

QList<VerifyRule> VerifyRuleSet::defaultColumnRules()
{
    QList<VerifyRule> rules;
    const QList<int> order = verifyDefaultColumnRuleOrder();
    for (int code : order)
        rules.append(VerifyRule(code, verifyColumnRuleDefaultValue(code), VerifyWarning, false));
    return rules;
}

// Rule lists must match in order as well as content. Types are compared in both directions,
// because a column may have an entry on one side only; Date against no entry then differs.
bool VerifyRuleSet::operator==(const VerifyRuleSet &other) const
{
    if (m_datasetRules != other.m_datasetRules || m_columnRules != other.m_columnRules)
        return false;
    // A column typed Text and an untyped column are the same.
    for (auto it = m_columnTypes.constBegin(); it != m_columnTypes.constEnd(); ++it) {
        if (other.columnType(it.key()) != it.value())
            return false;
    }
    for (auto it = other.m_columnTypes.constBegin(); it != other.m_columnTypes.constEnd(); ++it) {
        if (columnType(it.key()) != it.value())
            return false;
    }
    return true;
}

QVariant verifyRulesToVariant(const VerifyRuleSet &rules)
{
    QVariantList datasetRules;
    for (const VerifyRule &rule : rules.datasetRules())
        datasetRules.append(rule.toVariant());
    QVariantList columns;
    const QHash<ColumnRef, QList<VerifyRule>> columnRules = rules.allColumnRules();
    // Columns come from the stored rule lists, so one that has just a type is not written. QHash
    // has no fixed order, so equal sets may be written with their columns in a different order.
    for (auto it = columnRules.constBegin(); it != columnRules.constEnd(); ++it) {
        QVariantList ruleForms;
        for (const VerifyRule &rule : it.value())
            ruleForms.append(rule.toVariant());
        columns.append(
            QVariant(QVariantList{it.key().toVariant(), rules.columnType(it.key()), ruleForms}));
    }
    return QVariantList{datasetRules, columns};
}

VerifyRuleSet verifyRulesFromVariant(const QVariant &value)
{
    VerifyRuleSet rules;
    const QVariantList top = value.toList();
    if (top.size() < 2)
        return rules;
    const QVariantList datasetRules = top.at(0).toList();
    // Dataset codes absent from the stored form keep their inactive defaults.
    for (const QVariant &item : datasetRules) {
        const VerifyRule rule = VerifyRule::datasetRuleFromVariant(item);
        if (rule.isValidDatasetRule())
            rules.setDatasetRule(rule.code, rule.value, rule.severity, rule.active);
    }
    const QVariantList columns = top.at(1).toList();
    for (const QVariant &item : columns) {
        const QVariantList parts = item.toList();
        if (parts.size() < 3)
            continue;
        const ColumnRef column = ColumnRef::fromVariant(parts.at(0));
        rules.setColumnType(column, parts.at(1).toInt());
        // A column stored with no rules is still listed, as it was when written.
        rules.setColumnRules(column, rules.storedColumnRules(column));
        // Rules are appended to those the column already has, so a column listed twice keeps the
        // rules of both entries, with the type of the later one.
        const QVariantList ruleForms = parts.at(2).toList();
        for (const QVariant &form : ruleForms) {
            const VerifyRule rule = VerifyRule::columnRuleFromVariant(form);
            if (rule.isValidColumnRule())
                rules.addColumnRule(column, rule.code, rule.value, rule.severity, rule.active);
        }
    }
    return rules;
}
