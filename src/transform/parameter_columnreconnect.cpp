// Column reconnection by remembered names and item-id remapping of Parameter: both walk
// every ColumnRef held in the option's value, whatever its type.

#include "transform/parameter.h"

#include "data/dataset.h"
#include "data/documentkeys.h"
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

// Gets a reference and returns true when it replaced it.
using RefVisitor = std::function<bool(ColumnRef &)>;

// Calls visit on every reference of a value of the given type, in value order. Returns
// true when a reference was replaced; the rewritten value is then in value. Types without
// references (and VerifyRules, which is keyed by reference) are not visited.
bool visitColumnRefs(int type, QVariant &value, const RefVisitor &visit)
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

// The column-related types whose values store column references: all but Script.
bool holdsColumnRefs(int type)
{
    return Parameter::isColumnRelatedType(type) && type != ParameterType::Script;
}

// Hash order is arbitrary: visit table keys in a fixed order so messages come out the same
// way every run.
QList<ColumnRef> sortedRefs(QList<ColumnRef> refs)
{
    std::sort(refs.begin(), refs.end(), [](const ColumnRef &a, const ColumnRef &b) {
        return a.itemId() != b.itemId() ? a.itemId() < b.itemId() : a.serial() < b.serial();
    });
    return refs;
}

} // namespace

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
        const ColumnIndex byName = data->columnIndexForName(rememberedName);
        if (byName.isValid()) {
            newRef = data->columnRef(byName);
            info.append(
                QStringLiteral("Reconnected to column '%1' for '%2'").arg(rememberedName, m_name));
            return true;
        }
        warnings.append(
            QStringLiteral("Cannot reconnect to column '%1' for '%2'").arg(rememberedName, m_name));
        return false;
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
    auto reconnectOne = [&](ColumnRef &ref, QStringList &warns, QStringList &infos) {
        ColumnRef newRef;
        QString currentName;
        const bool rebound =
            reconnectColumn(ref, m_columnNames.value(ref), newRef, currentName, warns, infos);
        if (rebound)
            ref = newRef;
        if (!ref.isNull())
            names.insert(ref, currentName);
        return rebound;
    };

    if (m_type == ParameterType::VerifyRules) {
        VerifyRuleSet rules = verifyRulesFromVariant(m_value);
        bool changed = false;
        const QHash<ColumnRef, int> types = rules.columnTypes();
        for (const ColumnRef &key : sortedRefs(types.keys())) {
            ColumnRef ref = key;
            if (reconnectOne(ref, warnings, info)) {
                const int type = types.value(key, 0);
                QList<VerifyRule> keptRules = rules.storedColumnRules(key);
                const bool hadRules = rules.allColumnRules().contains(key);
                rules.removeColumn(key);
                rules.setColumnType(ref, type);
                // The rule pass below finds this key already moved; carry its rules now.
                if (hadRules)
                    rules.setColumnRules(ref, keptRules);
                changed = true;
            }
        }
        // The rule table again, with throw-away lists, so that a column that has both a
        // type and rules is reported once.
        QStringList quietWarnings;
        QStringList quietInfo;
        const QHash<ColumnRef, QList<VerifyRule>> ruleTable = rules.allColumnRules();
        for (const ColumnRef &key : sortedRefs(ruleTable.keys())) {
            ColumnRef ref = key;
            if (reconnectOne(ref, quietWarnings, quietInfo)) {
                const QList<VerifyRule> moved = ruleTable.value(key);
                const bool hadType = rules.columnTypes().contains(key);
                const int type = rules.columnType(key);
                rules.removeColumn(key);
                rules.setColumnRules(ref, moved);
                if (hadType)
                    rules.setColumnType(ref, type);
                changed = true;
            }
        }
        if (changed)
            m_value = verifyRulesToVariant(rules);
    } else {
        QVariant value = m_value;
        const bool changed = visitColumnRefs(
            m_type, value, [&](ColumnRef &ref) { return reconnectOne(ref, warnings, info); });
        if (changed)
            m_value = value;
    }
    if (holdsColumnRefs(m_type)) {
        m_columnNames = names;
        // The places of the columns found now; a column the source lacks keeps the place it
        // was last found at, for the document text.
        noteColumnPlaces();
        const QList<ColumnRef> held = heldColumnRefs();
        m_columnPlaces.keepOnly(QSet<ColumnRef>(held.cbegin(), held.cend()));
    }
    m_needsUpdating = false;
}

QList<ColumnRef> Parameter::heldColumnRefs() const
{
    if (m_type == ParameterType::VerifyRules)
        return verifyRulesFromVariant(m_value).listedColumns();
    QList<ColumnRef> refs;
    QVariant value = m_value;
    visitColumnRefs(m_type, value, [&refs](ColumnRef &ref) {
        refs.append(ref);
        return false;
    });
    return refs;
}

void Parameter::noteColumnPlaces()
{
    if (!holdsColumnRefs(m_type) || m_storedColumns || !sourceResolves())
        return;
    const Dataset *data = sourceDataset();
    const QList<ColumnRef> held = heldColumnRefs();
    m_columnPlaces.note(data, held);
    // The names too: a column the source loses before the next run is named by the name it
    // was chosen by (in the warnings, the editors and the save's question), and found by it.
    for (const ColumnRef &ref : held) {
        const ColumnIndex index = data->columnIndexForRef(ref);
        if (index.isValid())
            m_columnNames.insert(ref, data->columnName(index));
    }
}

QVariant Parameter::keptValue() const
{
    const Dataset *source = sourceDataset();
    if (!source || keptColumnNumbers().isEmpty())
        return m_value;
    // The kept text read with every column as a stand-in; those the source has are its
    // columns again.
    Parameter reader(*this);
    reader.m_storedColumns = true;
    if (!reader.fromString(m_kept.text, DocumentKeys::CurrentVersion))
        return m_value;
    QVariant value = reader.m_value;
    if (m_type == ParameterType::VerifyRules) {
        // Rules are keyed by column: the keys move, with their types and rules.
        const VerifyRuleSet read = verifyRulesFromVariant(value);
        VerifyRuleSet rules = read;
        const QHash<ColumnRef, int> types = read.columnTypes();
        const QHash<ColumnRef, QList<VerifyRule>> ruleTable = read.allColumnRules();
        QList<ColumnRef> keys = ruleTable.keys();
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            if (!ruleTable.contains(it.key()))
                keys << it.key();
        }
        for (const ColumnRef &ref : qAsConst(keys)) {
            const int number = storedColumnNumber(ref);
            if (number < 1 || number > source->columnCount())
                continue;
            const ColumnRef column = source->columnRef(ColumnIndex(number - 1));
            rules.removeColumn(ref);
            if (types.contains(ref))
                rules.setColumnType(column, types.value(ref));
            if (ruleTable.contains(ref))
                rules.setColumnRules(column, ruleTable.value(ref));
        }
        return verifyRulesToVariant(rules);
    }
    visitColumnRefs(m_type, value, [source](ColumnRef &ref) {
        const int number = storedColumnNumber(ref);
        if (number < 1 || number > source->columnCount())
            return false;
        ref = source->columnRef(ColumnIndex(number - 1));
        return true;
    });
    return value;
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
    if (m_type == ParameterType::VerifyRules) {
        VerifyRuleSet rules = verifyRulesFromVariant(m_value);
        VerifyRuleSet remapped = rules;
        bool changed = false;
        const QHash<ColumnRef, int> types = rules.columnTypes();
        const QHash<ColumnRef, QList<VerifyRule>> ruleTable = rules.allColumnRules();
        QList<ColumnRef> keys = types.keys();
        for (auto it = ruleTable.cbegin(); it != ruleTable.cend(); ++it) {
            if (!types.contains(it.key()))
                keys.append(it.key());
        }
        // Remove every old key first, so that a new id that equals another old id is not
        // overwritten by the later removal.
        QList<QPair<ColumnRef, ColumnRef>> moves;
        for (const ColumnRef &key : keys) {
            ColumnRef ref = key;
            if (remap(ref))
                moves.append({key, ref});
        }
        for (const auto &move : moves)
            remapped.removeColumn(move.first);
        for (const auto &move : moves) {
            if (types.contains(move.first))
                remapped.setColumnType(move.second, types.value(move.first));
            if (ruleTable.contains(move.first))
                remapped.setColumnRules(move.second, ruleTable.value(move.first));
            changed = true;
        }
        if (changed)
            m_value = verifyRulesToVariant(remapped);
        return;
    }
    QVariant value = m_value;
    if (visitColumnRefs(m_type, value, remap))
        m_value = value;
}
