#include "graph/columnidentity.h"

#include "data/dataset.h"

#include <QSet>

#include <algorithm>

namespace
{

// The name of each column, as Dataset::columnName gives it: a header may name fewer columns
// than the data has (a fixed width read whose header line was ignored), and those go by
// their numbers.
QStringList namesOfColumns(const Dataset &data)
{
    QStringList names;
    names.reserve(data.columnCount());
    for (int c = 0; c < data.columnCount(); ++c)
        names.append(data.columnName(ColumnIndex(c)));
    return names;
}

} // namespace

void ColumnIdentity::remember(const Dataset &data)
{
    if (!data.hasColumns())
        return;
    m_refs = data.columnRefs();
    m_headerNames = data.headerNames();
    m_hasHeader = data.hasHeader();
}

bool ColumnIdentity::remadeIn(const Dataset &data) const
{
    if (m_refs.isEmpty() || !data.hasColumns())
        return false;
    const QList<ColumnRef> refs = data.columnRefs();
    if (refs == m_refs)
        return false;
    const QSet<ColumnRef> present(refs.cbegin(), refs.cend());
    const QSet<ColumnRef> known(m_refs.cbegin(), m_refs.cend());
    // Columns that share a name are told apart by the order in which the name occurs: the
    // second "amount" remembered is the second "amount" given now.
    QHash<QString, QList<int>> placesOfName;
    for (int i = 0; i < data.columnCount(); ++i)
        placesOfName[data.columnName(ColumnIndex(i))].append(i);
    QHash<QString, int> occurrence;
    for (int i = 0; i < m_refs.size(); ++i) {
        const QString name = nameAt(i);
        const int nth = occurrence[name]++;
        const ColumnRef &ref = m_refs.at(i);
        if (ref.isNull() || present.contains(ref))
            continue;
        const QList<int> places = placesOfName.value(name);
        if (nth >= places.size())
            continue;
        // Only a column under a reference not given before is made anew: one the item gave
        // already is that column, and keeps its own options.
        const ColumnRef &now = refs.at(places.at(nth));
        if (!now.isNull() && !known.contains(now))
            return true;
    }
    return false;
}

void ColumnIdentity::stampFollowingNames(Dataset &data, int itemId)
{
    m_followsNames = true;
    // A result without columns (a failed run, a file that could not be read) tells nothing of
    // them: the next result follows the names of the last that had some.
    if (!data.hasColumns())
        return;
    if (m_refsByName.isEmpty() || !m_readHeader || !data.hasHeader()) {
        data.assignColumnRefs(itemId);
        noteRead(data, itemId);
        return;
    }
    QList<ColumnRef> refs = data.columnRefs();
    const QStringList names = namesOfColumns(data);
    QSet<ColumnRef> given(refs.cbegin(), refs.cend());
    uint lastSerial = 0;
    for (auto it = m_readPlaces.cbegin(); it != m_readPlaces.cend(); ++it) {
        if (it.key().itemId() == itemId)
            lastSerial = std::max(lastSerial, it.key().serial());
    }
    for (int c = 0; c < refs.size(); ++c) {
        if (!refs.at(c).isNull())
            continue;
        for (const ColumnRef &ref : m_refsByName.value(names.value(c))) {
            if (ref.itemId() == itemId && !given.contains(ref)) {
                refs[c] = ref;
                given.insert(ref);
                break;
            }
        }
    }
    // A column whose name is new takes the reference of the last read's column at its place
    // whose name is gone: the file renamed it.
    const QSet<QString> present(names.cbegin(), names.cend());
    for (int c = 0; c < refs.size() && c < m_readRefs.size(); ++c) {
        const ColumnRef &before = m_readRefs.at(c);
        if (refs.at(c).isNull() && before.itemId() == itemId && !given.contains(before) &&
            !m_refsByName.contains(names.value(c)) && !present.contains(m_readNames.value(c))) {
            refs[c] = before;
            given.insert(before);
        }
    }
    for (ColumnRef &ref : refs) {
        if (ref.isNull())
            ref = ColumnRef(itemId, ++lastSerial);
    }
    data.setColumnRefs(refs);
    noteRead(data, itemId);
}

void ColumnIdentity::noteRead(const Dataset &data, int itemId)
{
    m_readRefs = data.columnRefs();
    m_readNames = namesOfColumns(data);
    m_readHeader = data.hasHeader();
    m_readOwnRefs.clear();
    // Only the item's own columns: those of the items above keep their references whatever
    // this item does, and a wide result passed on is not remembered name by name.
    for (int i = 0; i < m_readRefs.size(); ++i) {
        const ColumnRef &ref = m_readRefs.at(i);
        if (ref.isNull() || ref.itemId() != itemId)
            continue;
        m_readOwnRefs.append(ref);
        m_readPlaces.insert(ref, m_readOwnRefs.size());
        if (!m_readHeader)
            continue;
        QList<ColumnRef> &known = m_refsByName[m_readNames.value(i)];
        if (!known.contains(ref))
            known.append(ref);
    }
}

void ColumnIdentity::remapItemId(int from, int to)
{
    if (from == to)
        return;
    auto remapped = [from, to](ColumnRef ref) {
        if (!ref.isNull() && ref.itemId() == from)
            ref.setItemId(to);
        return ref;
    };
    auto remapList = [&remapped](QList<ColumnRef> &refs) {
        for (ColumnRef &ref : refs)
            ref = remapped(ref);
    };
    remapList(m_refs);
    remapList(m_readRefs);
    remapList(m_readOwnRefs);
    for (QList<ColumnRef> &refs : m_refsByName)
        remapList(refs);
    QHash<ColumnRef, int> places;
    for (auto it = m_readPlaces.cbegin(); it != m_readPlaces.cend(); ++it)
        places.insert(remapped(it.key()), it.value());
    m_readPlaces = places;
}

ColumnRef ColumnIdentity::refReadAfresh(const ColumnRef &ref) const
{
    if (!m_followsNames || ref.isNull())
        return ref;
    const int place = m_readPlaces.value(ref);
    if (place == 0)
        return ref;
    if (m_readOwnRefs.value(place - 1) == ref || place > m_readOwnRefs.size())
        return ColumnRef(ref.itemId(), uint(place));
    return ColumnRef();
}

QString ColumnIdentity::nameAt(int i) const
{
    const QString name = m_hasHeader ? m_headerNames.value(i) : QString();
    return name.isEmpty() ? QString::number(i + 1) : name;
}
