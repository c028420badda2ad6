#include "graph/columnidentity.h"

#include "data/dataset.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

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

// The cost of lining a column of the last read up with one read now: the same column under
// its name costs nothing, a column renamed at its place costs less than one taken out and one
// added (so a rename in place is one), and more than either alone (so a name found again is
// never taken for a rename).
const int SameNameCost = 0;
const int RenameCost = 3;
const int TakenOrAddedCost = 2;
// Beyond this many pairs of columns to weigh, columns that share a name are not matched at
// all: each is a new column (its options missing), never another's.
const qint64 MostPairsWeighed = 4000000;

// For each column of `before`, the column of `now` it is in every cheapest lining-up of the
// two lists (columns kept in order, taken out, added or renamed in place), or -1 where the
// cheapest ones differ (two of a name, one gone: which one went cannot be told) or it has
// none. Columns of equal names at both ends whose names occur once are lined up first.
QList<int> certainPartners(const QStringList &before, const QStringList &now,
                           const QSet<QString> &shared)
{
    QList<int> partner;
    for (int i = 0; i < before.size(); ++i)
        partner.append(-1);
    int head = 0;
    while (head < before.size() && head < now.size() && before.at(head) == now.at(head) &&
           !shared.contains(before.at(head))) {
        partner[head] = head;
        ++head;
    }
    int tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before.at(before.size() - 1 - tail) == now.at(now.size() - 1 - tail) &&
           !shared.contains(now.at(now.size() - 1 - tail))) {
        partner[before.size() - 1 - tail] = now.size() - 1 - tail;
        ++tail;
    }
    const int n = before.size() - head - tail;
    const int m = now.size() - head - tail;
    if (n == 0 || m == 0 || qint64(n + 1) * (m + 1) > MostPairsWeighed)
        return partner;
    const int width = m + 1;
    auto cost = [&](int i, int j) {
        return before.at(head + i - 1) == now.at(head + j - 1) ? SameNameCost : RenameCost;
    };
    // Cheapest cost from the start to (i, j), and from (i, j) to the end.
    std::vector<int> to(size_t(n + 1) * size_t(width));
    std::vector<int> from(size_t(n + 1) * size_t(width));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            int best = i == 0 && j == 0 ? 0 : std::numeric_limits<int>::max();
            if (i > 0)
                best = std::min(best, to[size_t(i - 1) * width + j] + TakenOrAddedCost);
            if (j > 0)
                best = std::min(best, to[size_t(i) * width + j - 1] + TakenOrAddedCost);
            if (i > 0 && j > 0)
                best = std::min(best, to[size_t(i - 1) * width + j - 1] + cost(i, j));
            to[size_t(i) * width + j] = best;
        }
    }
    for (int i = n; i >= 0; --i) {
        for (int j = m; j >= 0; --j) {
            int best = i == n && j == m ? 0 : std::numeric_limits<int>::max();
            if (i < n)
                best = std::min(best, from[size_t(i + 1) * width + j] + TakenOrAddedCost);
            if (j < m)
                best = std::min(best, from[size_t(i) * width + j + 1] + TakenOrAddedCost);
            if (i < n && j < m)
                best = std::min(best, from[size_t(i + 1) * width + j + 1] + cost(i + 1, j + 1));
            from[size_t(i) * width + j] = best;
        }
    }
    const int total = to[size_t(n) * width + m];
    for (int i = 1; i <= n; ++i) {
        int ways = 0;
        int only = -1;
        for (int j = 0; j <= m && ways < 2; ++j) {
            // Column i taken out, or lined up with column j.
            if (to[size_t(i - 1) * width + j] + TakenOrAddedCost + from[size_t(i) * width + j] ==
                total)
                ways += 2;
            if (j > 0 &&
                to[size_t(i - 1) * width + j - 1] + cost(i, j) + from[size_t(i) * width + j] ==
                    total) {
                ++ways;
                only = j;
            }
        }
        if (ways == 1)
            partner[head + i - 1] = head + only - 1;
    }
    return partner;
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
    // Columns that share a name (remembered or given now) cannot be told apart by their
    // name: one of them under a new reference is a new column, and the options on the others
    // stay theirs (missing when gone) rather than find a neighbour of the name.
    QHash<QString, QList<int>> placesOfName;
    for (int i = 0; i < data.columnCount(); ++i)
        placesOfName[data.columnName(ColumnIndex(i))].append(i);
    QHash<QString, int> remembered;
    for (int i = 0; i < m_refs.size(); ++i)
        ++remembered[nameAt(i)];
    for (int i = 0; i < m_refs.size(); ++i) {
        const QString name = nameAt(i);
        const ColumnRef &ref = m_refs.at(i);
        if (ref.isNull() || present.contains(ref) || remembered.value(name) > 1)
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
    // The own columns of the last read and of this one, by name.
    QStringList ownBefore, ownNow;
    QList<ColumnRef> ownBeforeRefs;
    QList<int> ownNowPlaces;
    for (int i = 0; i < m_readRefs.size(); ++i) {
        if (m_readRefs.at(i).itemId() == itemId && !m_readRefs.at(i).isNull()) {
            ownBefore.append(m_readNames.value(i));
            ownBeforeRefs.append(m_readRefs.at(i));
        }
    }
    for (int c = 0; c < refs.size(); ++c) {
        if (refs.at(c).isNull()) {
            ownNow.append(names.value(c));
            ownNowPlaces.append(c);
        }
    }
    const QSet<QString> shared = sharedNames(ownBefore, ownNow);
    if (!shared.isEmpty()) {
        // Columns that share a name are not told apart by the order of the name: a column
        // added before one of them would take its options. The same names as a read before
        // are the same columns again; else each is the column of the last read it lines up
        // with in every cheapest way (in place, renamed in place, or with columns added or
        // taken out around it), and a new column where that cannot be told.
        QList<ColumnRef> byLayout;
        for (const OwnLayout &layout : qAsConst(m_layouts)) {
            if (layout.names == ownNow) {
                byLayout = layout.refs;
                break;
            }
        }
        QList<int> partner;
        if (byLayout.isEmpty())
            partner = certainPartners(ownBefore, ownNow, shared);
        QHash<int, int> beforeOf;
        for (int i = 0; i < partner.size(); ++i) {
            if (partner.at(i) >= 0)
                beforeOf.insert(partner.at(i), i);
        }
        for (int k = 0; k < ownNow.size(); ++k) {
            const int i = beforeOf.value(k, -1);
            ColumnRef ref;
            if (!byLayout.isEmpty() && shared.contains(ownNow.at(k)))
                ref = byLayout.value(k);
            else if (i >= 0 && (shared.contains(ownNow.at(k)) || shared.contains(ownBefore.at(i))))
                ref = ownBeforeRefs.at(i);
            if (!ref.isNull() && ref.itemId() == itemId && !given.contains(ref)) {
                refs[ownNowPlaces.at(k)] = ref;
                given.insert(ref);
            }
        }
    }
    for (int c = 0; c < refs.size(); ++c) {
        // A shared name's columns that are left are new columns.
        if (!refs.at(c).isNull() || shared.contains(names.value(c)))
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
            !m_refsByName.contains(names.value(c)) && !present.contains(m_readNames.value(c)) &&
            !shared.contains(names.value(c)) && !shared.contains(m_readNames.value(c))) {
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
    if (!m_readHeader)
        return;
    OwnLayout layout;
    for (int i = 0; i < m_readRefs.size(); ++i) {
        if (!m_readRefs.at(i).isNull() && m_readRefs.at(i).itemId() == itemId) {
            layout.names.append(m_readNames.value(i));
            layout.refs.append(m_readRefs.at(i));
        }
    }
    // Only reads with a name shared by several columns are kept, the last few of them.
    if (sharedNames(layout.names, {}).isEmpty())
        return;
    for (int i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts.at(i).names == layout.names) {
            m_layouts.removeAt(i);
            break;
        }
    }
    m_layouts.prepend(layout);
    while (m_layouts.size() > MostLayouts)
        m_layouts.removeLast();
}

QSet<QString> ColumnIdentity::sharedNames(const QStringList &before, const QStringList &now)
{
    QSet<QString> shared;
    for (const QStringList *names : {&before, &now}) {
        QSet<QString> seen;
        for (const QString &name : *names) {
            if (seen.contains(name))
                shared.insert(name);
            seen.insert(name);
        }
    }
    return shared;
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
    for (OwnLayout &layout : m_layouts)
        remapList(layout.refs);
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
