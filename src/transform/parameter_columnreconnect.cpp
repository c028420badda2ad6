// Column reconnection by remembered names and item-id remapping of Parameter: both walk
// every ColumnRef held in the option's value, whatever its type.

#include "transform/parameter.h"

#include "data/dataset.h"
#include "data/documentkeys.h"
#include "transform/columnrebind.h"
#include "transform/parameterkinds.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"
#include "transform/sourceitem.h"

#include <algorithm>
#include <functional>

namespace
{

// Hash order is arbitrary: visit table keys in a fixed order so messages come out the same
// way every run.
QList<ColumnRef> sortedRefs(QList<ColumnRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ColumnRef &a, const ColumnRef &b) {
        return a.itemId() != b.itemId() ? a.itemId() < b.itemId() : a.serial() < b.serial();
    });
    return refs;
}

// The per-column tables of a rule set as column-and-code records, as a Unique's entries are:
// every column with a value type, then every column with rules alone (each group in a fixed
// order), its value type the code (0 when it has none).
QList<UniqueColumnOption> verifyColumnEntries(const VerifyRuleSet &rules)
{
    QList<UniqueColumnOption> entries;
    const QHash<ColumnRef, int> types = rules.columnTypes();
    for (const ColumnRef &ref : sortedRefs(types.keys()))
        entries.append({ref, types.value(ref)});
    QList<ColumnRef> rulesAlone;
    for (const ColumnRef &ref : rules.listedColumns()) {
        if (!types.contains(ref))
            rulesAlone.append(ref);
    }
    for (const ColumnRef &ref : sortedRefs(rulesAlone))
        entries.append({ref, 0});
    return entries;
}

// The rule set with each column of `before` whose record in `after` names another column
// moved there, its value type and rules with it. Every old column goes first, so that a
// column that is another's new one keeps what moves to it.
VerifyRuleSet verifyColumnsMoved(const VerifyRuleSet &rules,
                                 const QList<UniqueColumnOption> &before,
                                 const QList<UniqueColumnOption> &after)
{
    VerifyRuleSet moved = rules;
    const QHash<ColumnRef, int> types = rules.columnTypes();
    const QHash<ColumnRef, QList<VerifyRule>> ruleTable = rules.allColumnRules();
    for (int i = 0; i < before.size(); ++i) {
        if (after.at(i).column != before.at(i).column)
            moved.removeColumn(before.at(i).column);
    }
    for (int i = 0; i < before.size(); ++i) {
        const ColumnRef &from = before.at(i).column;
        const ColumnRef &to = after.at(i).column;
        if (to == from)
            continue;
        if (types.contains(from))
            moved.setColumnType(to, types.value(from));
        if (ruleTable.contains(from))
            moved.setColumnRules(to, ruleTable.value(from));
    }
    return moved;
}

} // namespace

bool visitColumnRefs(int type, QVariant &value, const std::function<bool(ColumnRef &)> &visit)
{
    bool changed = false;
    switch (type) {
    case ParameterType::SingleColumn: {
        ColumnRef ref = ColumnRef::fromVariant(value);
        changed = visit(ref);
        if (changed)
            value = ref.toVariant();
        break;
    }
    case ParameterType::MultipleColumns:
    case ParameterType::ReorderColumns:
    case ParameterType::OptionalColumns: {
        QList<ColumnRef> refs = ColumnRef::listFromVariant(value);
        for (ColumnRef &ref : refs)
            changed |= visit(ref);
        if (changed)
            value = ColumnRef::listToVariant(refs);
        break;
    }
    case ParameterType::SortColumns:
    case ParameterType::PivotColumns: {
        QList<SortColumn> columns = sortColumnsFromVariant(value);
        for (SortColumn &column : columns)
            changed |= visit(column.column);
        if (changed)
            value = sortColumnsToVariant(columns);
        break;
    }
    case ParameterType::FilterColumns: {
        FilterTerms terms = filterTermsFromVariant(value);
        for (ColumnCondition &term : terms.terms) {
            ColumnRef ref = term.column();
            if (visit(ref)) {
                term.setColumn(ref);
                changed = true;
            }
        }
        if (changed)
            value = filterTermsToVariant(terms);
        break;
    }
    case ParameterType::If: {
        IfRules rules = ifRulesFromVariant(value);
        for (IfClause &clause : rules.clauses) {
            for (ColumnCondition &condition : clause.conditions) {
                ColumnRef ref = condition.column();
                if (visit(ref)) {
                    condition.setColumn(ref);
                    changed = true;
                }
            }
        }
        if (changed)
            value = ifRulesToVariant(rules);
        break;
    }
    case ParameterType::RenameColumns: {
        QList<ColumnRename> renames = columnRenamesFromVariant(value);
        for (ColumnRename &rename : renames)
            changed |= visit(rename.column);
        if (changed)
            value = columnRenamesToVariant(renames);
        break;
    }
    case ParameterType::SplitRows: {
        SplitRowsSpec split = splitRowsSpecFromVariant(value);
        changed = visit(split.startColumn);
        if (changed)
            value = splitRowsSpecToVariant(split);
        break;
    }
    case ParameterType::VerifyRules: {
        // A rule set is keyed by column: a replaced column takes its type and rules along.
        const VerifyRuleSet rules = verifyRulesFromVariant(value);
        const QList<UniqueColumnOption> before = verifyColumnEntries(rules);
        QList<UniqueColumnOption> after = before;
        for (UniqueColumnOption &entry : after)
            changed |= visit(entry.column);
        if (changed)
            value = verifyRulesToVariant(verifyColumnsMoved(rules, before, after));
        break;
    }
    case ParameterType::Unique:
    case ParameterType::ColumnCodes: {
        QList<UniqueColumnOption> options = uniqueColumnOptionsFromVariant(value);
        for (UniqueColumnOption &option : options)
            changed |= visit(option.column);
        if (changed)
            value = uniqueColumnOptionsToVariant(options);
        break;
    }
    default:
        break;
    }
    return changed;
}

bool holdsColumnRefs(int type)
{
    return Parameter::isColumnRelatedType(type) && type != ParameterType::Script;
}

void Parameter::forEachColumnRef(const std::function<void(const ColumnRef &)> &take) const
{
    if (m_type == ParameterType::VerifyRules) {
        for (const ColumnRef &ref : verifyRulesFromVariant(m_value).listedColumns())
            take(ref);
        return;
    }
    // A split's start column counts only when the mode splits from it.
    if (m_type == ParameterType::SplitRows &&
        splitRowsSpecFromVariant(m_value).mode != SplitRowsSpec::EveryNColumns)
        return;
    QVariant value = m_value;
    visitColumnRefs(m_type, value, [&take](ColumnRef &ref) {
        take(ref);
        return false;
    });
}

bool Parameter::reconnectColumn(const ColumnRef &ref, const QString &rememberedName,
                                ColumnRef &newRef, QString &currentName, QStringList &warnings,
                                QStringList &info)
{
    currentName = rememberedName;
    if (ref.isNull() || !m_sourceNode)
        return false;
    const Dataset *data = itemDataset(m_sourceNode);
    const ColumnIndex found = data->columnIndexForRef(ref);
    if (m_needsUpdating && !found.isValid() && !rememberedName.isEmpty()) {
        newRef = rebindByName(*data, rememberedName, m_name, warnings, info);
        return !newRef.isNull();
    }
    if (found.isValid())
        currentName = data->columnName(found);
    return false;
}

void Parameter::reconnectColumns(QStringList &warnings, QStringList &info)
{
    if (!m_sourceNode)
        return;
    QHash<ColumnRef, QString> names;
    // One reference: re-bind it when it was lost, and note its current name under the
    // reference the value holds from now on.
    auto reconnectOne = [&](ColumnRef &ref) {
        ColumnRef newRef;
        QString currentName;
        const bool rebound =
            reconnectColumn(ref, m_columnNames.value(ref), newRef, currentName, warnings, info);
        if (rebound)
            ref = newRef;
        if (!ref.isNull())
            names.insert(ref, currentName);
        return rebound;
    };
    // Every column of the value once (a rule set's column with a type and rules too), so that
    // each re-binding is told once.
    QVariant value = m_value;
    if (visitColumnRefs(m_type, value, reconnectOne))
        m_value = value;
    if (holdsColumnRefs(m_type)) {
        m_columnNames = names;
        // The places of the columns found now; a column the source lacks keeps the place it
        // was last found at, for the document text.
        m_text.noteColumnPlaces(*this);
        m_text.forgetOtherPlaces(*this);
    }
    m_needsUpdating = false;
}

QList<ColumnRef> Parameter::heldColumnRefs() const
{
    QList<ColumnRef> refs;
    QVariant value = m_value;
    visitColumnRefs(m_type, value, [&refs](ColumnRef &ref) {
        refs.append(ref);
        return false;
    });
    return refs;
}

void Parameter::remapItemIds(const QMap<int, int> &idMap)
{
    if (idMap.isEmpty())
        return;
    auto remap = [&idMap](ColumnRef &ref) {
        if (ref.isNull())
            return false;
        const auto it = idMap.constFind(ref.itemId());
        if (it == idMap.constEnd() || it.value() == ref.itemId())
            return false;
        ref.setItemId(it.value());
        return true;
    };
    QVariant value = m_value;
    if (visitColumnRefs(m_type, value, remap))
        m_value = value;
    // The value a copy holds beside its text names the copied items' columns too.
    m_text.rewriteHeldValue(
        [this, &remap](QVariant &held) { visitColumnRefs(m_type, held, remap); });
}
