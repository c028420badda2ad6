// Column translations of Parameter through its source item's current dataset.

#include "transform/parameter.h"

#include "data/dataset.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/splitrowsspec.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"
#include "transform/sourceitem.h"

#include <algorithm>

// Translates between the column references held in an option's value and 1-based column numbers,
// looking the dataset up through the source item on each call. Some lookups first ask m_text,
// whose reading modes can replace the dataset as the source of numbers, references or the column
// count. Without a dataset, lookups that need one give null or empty results. The last methods
// write m_value instead: they select columns or put back defaults when the source changes.
const Dataset *Parameter::sourceDataset() const
{
    return itemDataset(m_sourceNode);
}

ColumnNumber Parameter::columnNumber() const
{
    return columnNumberOf(columnRef());
}

// Unsorted, the numbers keep the order of the value: references to columns 3 and 1 give 3, 1, or
// 1, 3 when sorted. References that resolve to no column are dropped, so the list can be shorter
// than the value.
QList<ColumnNumber> Parameter::columnNumbers(bool sorted) const
{
    QList<ColumnNumber> numbers = columnNumbersFromVariant(m_value);
    if (sorted)
        std::sort(numbers.begin(), numbers.end());
    return numbers;
}

ColumnNumber Parameter::columnNumberOf(const ColumnRef &ref) const
{
    // In this mode the number is read from the reference itself, so this comes before the dataset
    // check and works with no source.
    if (m_text.readsStandIns())
        return ColumnNumber(ColumnOptionText::storedColumnNumber(ref));
    const Dataset *data = sourceDataset();
    if (!data || ref.isNull())
        return ColumnNumber();
    return ColumnNumber(data->columnIndexForRef(ref));
}

ColumnRef Parameter::columnRefAt(int number) const
{
    if (m_text.readsStandIns())
        return ColumnOptionText::storedColumnRef(number);
    if (m_text.readsSavedSlots())
        return m_text.savedSlot(number);
    const Dataset *data = sourceDataset();
    // Numbers run from 1 to the column count: with 4 columns, 4 becomes index 3, while 0 and 5
    // give a null reference.
    if (!data || number < 1 || number > data->columnCount())
        return ColumnRef();
    return data->columnRef(ColumnIndex(number - 1));
}

int Parameter::documentColumnCount() const
{
    // The count has to come from the same slots that columnRefAt() reads in this mode, so that a
    // loop over the numbers matches them.
    if (m_text.readsSavedSlots())
        return m_text.savedSlotCount();
    const Dataset *data = sourceDataset();
    return data ? data->columnCount() : 0;
}

QVariant Parameter::columnRefVariantAt(int number) const
{
    return columnRefAt(number).toVariant();
}

// One pass over the dataset builds the whole table, which spares a lookup per reference. The modes
// of m_text are not consulted here.
QHash<ColumnRef, ColumnNumber> Parameter::columnNumbersByRef() const
{
    QHash<ColumnRef, ColumnNumber> numbers;
    const Dataset *data = sourceDataset();
    if (!data)
        return numbers;
    for (int c = 0; c < data->columnCount(); ++c)
        numbers.insert(data->columnRef(ColumnIndex(c)), ColumnNumber(c + 1));
    return numbers;
}

QVariant Parameter::columnNumbersToVariant(const QList<ColumnNumber> &numbers) const
{
    QVariantList list;
    for (ColumnNumber number : numbers) {
        const ColumnRef ref = columnRefAt(number.value());
        // A number without a column is left out, not kept as a null entry, so later entries move
        // up.
        if (!ref.isNull())
            list.append(ref.toVariant());
    }
    return list;
}

QList<ColumnNumber> Parameter::columnNumbersFromVariant(const QVariant &value) const
{
    QList<ColumnNumber> numbers;
    if (m_text.readsStandIns()) {
        for (const ColumnRef &ref : ColumnRef::listFromVariant(value)) {
            // A stored number of 0 counts as no column and is skipped.
            if (const int number = ColumnOptionText::storedColumnNumber(ref))
                numbers.append(ColumnNumber(number));
        }
        return numbers;
    }
    const Dataset *data = sourceDataset();
    if (!data)
        return numbers;
    const QList<ColumnRef> refs = ColumnRef::listFromVariant(value);
    for (const ColumnRef &ref : refs) {
        if (ref.isNull())
            continue;
        const ColumnIndex index = data->columnIndexForRef(ref);
        if (index.isValid())
            numbers.append(ColumnNumber(index));
    }
    return numbers;
}

ColumnNumber Parameter::columnNumberFromVariant(const QVariant &value) const
{
    return columnNumberOf(ColumnRef::fromVariant(value));
}

QStringList Parameter::renamedColumnNames() const
{
    QStringList names;
    const Dataset *data = sourceDataset();
    if (!data)
        return names;
    QHash<ColumnRef, QString> newNames;
    const QList<ColumnRename> renames = columnRenames();
    // If a column is listed twice, the later rename wins, because insert() replaces the earlier
    // name.
    for (const ColumnRename &rename : renames)
        newNames.insert(rename.column, rename.newName);
    for (int c = 0; c < data->columnCount(); ++c) {
        const ColumnIndex index(c);
        const auto it = newNames.constFind(data->columnRef(index));
        // Names follow dataset order; a rename whose column the dataset lacks has no effect.
        names.append(it != newNames.constEnd() ? it.value() : data->columnName(index));
    }
    return names;
}

void Parameter::selectAllColumns()
{
    if (m_type != ParameterType::MultipleColumns && m_type != ParameterType::OptionalColumns)
        return;
    const Dataset *data = sourceDataset();
    if (!data || data->columnCount() < 1)
        return;
    QVariantList list;
    for (int c = 0; c < data->columnCount(); ++c)
        list.append(data->columnRef(ColumnIndex(c)).toVariant());
    m_value = list;
}

void Parameter::preselectSingleColumn()
{
    const Dataset *data = sourceDataset();
    // Only a one-column source leaves no choice to make; otherwise the value stays as it is.
    if (!data || data->columnCount() != 1)
        return;
    const QVariant ref = data->columnRef(ColumnIndex(0)).toVariant();
    if (m_type == ParameterType::SingleColumn)
        m_value = ref;
    else if (m_type == ParameterType::MultipleColumns)
        m_value = QVariantList{ref};
}

void Parameter::resetForSource()
{
    if (!m_sourceNode)
        return;
    switch (m_type) {
    case ParameterType::FilterColumns:
        m_value = filterTermsToVariant(FilterTerms::defaultTerms());
        break;
    case ParameterType::If:
        m_value = ifRulesToVariant(IfRules::defaultRules());
        break;
    case ParameterType::SplitRows:
        m_value = splitRowsSpecToVariant(SplitRowsSpec());
        break;
    case ParameterType::Unique: {
        const Dataset *data = sourceDataset();
        // The source item may have no dataset yet, and the option then starts with an empty list.
        m_value = uniqueColumnOptionsToVariant(data ? defaultUniqueColumnOptions(*data)
                                                    : QList<UniqueColumnOption>());
        break;
    }
    case ParameterType::VerifyRules:
        m_value = verifyRulesToVariant(VerifyRuleSet());
        break;
    // Other types, plain column selections among them, keep their value and its references.
    default:
        break;
    }
}

void Parameter::setSourceNode(SourceItem *node, bool reset)
{
    // The node is stored first because resetForSource() reads it; with a null node, the reset
    // leaves the value alone.
    m_sourceNode = node;
    if (reset)
        resetForSource();
}
