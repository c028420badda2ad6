#include "graph/columnidentity.h"

#include "data/dataset.h"
#include "data/headerlineup.h"

#include <QSet>

#include <algorithm>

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
    // Columns that share a name (remembered or given now) cannot be told apart by their
    // name: one of them under a new reference is a new column, and the options on the others
    // stay theirs (missing when gone) rather than find a neighbour of the name. Nor can
    // columns without a header name, whose numbers are places, not names.
    QHash<QString, QList<int>> placesOfName;
    for (int i = 0; i < data.columnCount(); ++i) {
        placesOfName[data.hasHeader() ? data.headerNames().value(i) : QString::number(i + 1)]
            .append(i);
    }
    QHash<QString, int> remembered;
    for (int i = 0; i < m_refs.size(); ++i)
        ++remembered[nameAt(i)];
    for (int i = 0; i < m_refs.size(); ++i) {
        const QString name = nameAt(i);
        const ColumnRef &ref = m_refs.at(i);
        if (ref.isNull() || present.contains(ref) || name.isEmpty() || remembered.value(name) > 1)
            continue;
        const QList<int> places = placesOfName.value(name);
        if (places.size() != 1)
            continue;
        // Only a column under a reference not given before is made anew: one the item gave
        // already is that column, and keeps its own options.
        const ColumnRef &now = refs.at(places.first());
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
    if (m_layouts.isEmpty() || !m_readHeader || !data.hasHeader()) {
        data.assignColumnRefs(itemId);
        noteRead(data, itemId);
        return;
    }
    QList<ColumnRef> refs = data.columnRefs();
    const QStringList names = headerNamesOfColumns(data);
    QSet<ColumnRef> given(refs.cbegin(), refs.cend());
    // The own columns of the last read and of this one.
    QStringList lastNames, readNames;
    QList<ColumnRef> lastRefs;
    QList<int> places;
    for (int i = 0; i < m_readRefs.size(); ++i) {
        if (m_readRefs.at(i).itemId() == itemId && !m_readRefs.at(i).isNull()) {
            lastNames.append(m_readNames.value(i));
            lastRefs.append(m_readRefs.at(i));
        }
    }
    for (int c = 0; c < refs.size(); ++c) {
        if (refs.at(c).isNull()) {
            readNames.append(names.value(c));
            places.append(c);
        }
    }
    auto give = [&](int k, const ColumnRef &ref) {
        if (ref.isNull() || ref.itemId() != itemId || given.contains(ref))
            return false;
        refs[places.at(k)] = ref;
        given.insert(ref);
        return true;
    };
    const auto before = m_layouts.constFind(readNames);
    if (before != m_layouts.cend()) {
        // A name of its own in the last read and this one keeps its column first: the header
        // read before gives the others the references they had then.
        QHash<QString, int> lastCount, readCount, lastPlaces;
        for (const QString &name : qAsConst(lastNames))
            ++lastCount[name];
        for (const QString &name : qAsConst(readNames))
            ++readCount[name];
        auto ownIn = [](const QHash<QString, int> &count, const QString &name) {
            return !name.isEmpty() && count.value(name) == 1;
        };
        for (int i = 0; i < lastNames.size(); ++i) {
            if (ownIn(lastCount, lastNames.at(i)))
                lastPlaces.insert(lastNames.at(i), i);
        }
        for (int k = 0; k < readNames.size(); ++k) {
            const auto own = lastPlaces.constFind(readNames.at(k));
            if (own != lastPlaces.cend() && ownIn(readCount, readNames.at(k)))
                give(k, lastRefs.at(*own));
        }
        for (int k = 0; k < readNames.size(); ++k) {
            if (refs.at(places.at(k)).isNull())
                give(k, before->value(k));
        }
    } else {
        const QList<int> partner = lineUpHeaders(lastNames, readNames);
        for (int k = 0; k < partner.size(); ++k) {
            if (partner.at(k) >= 0)
                give(k, lastRefs.at(partner.at(k)));
        }
    }
    for (ColumnRef &ref : refs) {
        if (ref.isNull())
            ref = ColumnRef(itemId, ++m_lastSerial);
    }
    data.setColumnRefs(refs);
    noteRead(data, itemId);
}

void ColumnIdentity::noteRead(const Dataset &data, int itemId)
{
    m_readRefs = data.columnRefs();
    m_readNames = headerNamesOfColumns(data);
    m_readHeader = data.hasHeader();
    m_readOwnRefs.clear();
    m_readOwnNames.clear();
    QStringList ownNames;
    QList<ColumnRef> ownRefs;
    // Only the item's own columns: those of the items above keep their references whatever
    // this item does, and a wide result passed on is not remembered name by name.
    for (int i = 0; i < m_readRefs.size(); ++i) {
        const ColumnRef &ref = m_readRefs.at(i);
        if (ref.isNull() || ref.itemId() != itemId)
            continue;
        m_readOwnRefs.append(ref);
        m_readPlaces.insert(ref, m_readOwnRefs.size());
        m_lastSerial = std::max(m_lastSerial, ref.serial());
        if (!m_readHeader)
            continue;
        ownNames.append(m_readNames.value(i));
        ownRefs.append(ref);
    }
    if (m_readHeader) {
        m_readOwnNames = ownNames;
        // Every header read is kept (the oldest go past a bound on their columns), so that one
        // read again gives each column its own reference back, however long ago it was read.
        if (m_layouts.contains(ownNames)) {
            m_layoutOrder.removeOne(ownNames);
            m_layoutColumns -= ownNames.size();
        }
        m_layouts.insert(ownNames, ownRefs);
        m_layoutOrder.append(ownNames);
        m_layoutColumns += ownNames.size();
        while (m_layoutOrder.size() > 1 &&
               (m_layoutColumns > MostLayoutColumns || m_layoutOrder.size() > MostLayouts)) {
            const QStringList oldest = m_layoutOrder.takeFirst();
            m_layoutColumns -= oldest.size();
            m_layouts.remove(oldest);
        }
    }
    // The places of references neither the last read nor a header kept holds are forgotten
    // once they are as many as those: the table stays within twice the columns kept, and is
    // walked whole only after it has doubled.
    const qint64 kept = m_layoutColumns + m_readOwnRefs.size();
    if (m_readPlaces.size() > 2 * kept + 64) {
        QSet<ColumnRef> held(m_readOwnRefs.cbegin(), m_readOwnRefs.cend());
        for (const QList<ColumnRef> &layout : qAsConst(m_layouts))
            held.unite(QSet<ColumnRef>(layout.cbegin(), layout.cend()));
        for (auto it = m_readPlaces.begin(); it != m_readPlaces.end();) {
            if (held.contains(it.key()))
                ++it;
            else
                it = m_readPlaces.erase(it);
        }
    }
}

bool ColumnIdentity::boundHeader(QStringList *names) const
{
    if (!m_readHeader || m_readOwnRefs.isEmpty())
        return false;
    *names = m_readOwnNames;
    return true;
}

void ColumnIdentity::bindToSavedHeader(const QStringList &names, int itemId)
{
    if (names.isEmpty())
        return;
    m_followsNames = true;
    m_savedNames = names;
    m_savedRefs.clear();
    for (int i = 0; i < names.size(); ++i)
        m_savedRefs.append(ColumnRef(itemId, uint(i + 1)));
    // As a read of that header: the first read lines its own header up with it.
    Dataset data;
    data.setColumnCount(names.size());
    data.setHeader(names);
    data.setColumnRefs(m_savedRefs);
    noteRead(data, itemId);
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
    remapList(m_savedRefs);
    for (QList<ColumnRef> &refs : m_layouts)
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
    // A reference given past the last one given never stood here (a document's column beyond
    // those read): it keeps its number. One given and forgotten has no place to give.
    if (place == 0)
        return ref.serial() > m_lastSerial ? ref : ColumnRef();
    if (m_readOwnRefs.value(place - 1) == ref || place > m_readOwnRefs.size())
        return ColumnRef(ref.itemId(), uint(place));
    return ColumnRef();
}

QString ColumnIdentity::nameAt(int i) const
{
    if (!m_hasHeader)
        return QString::number(i + 1);
    return m_headerNames.value(i);
}
