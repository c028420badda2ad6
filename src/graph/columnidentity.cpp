#include "graph/columnidentity.h"

#include "data/dataset.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// The header name of each column, empty where it has none (a header may also name fewer
// columns than the data has, as a fixed width read whose header line was ignored). The lining-up
// goes by these, never by the number a column without a name is shown by: a column added or
// taken out before it would hand its number, and its options, to another column.
QStringList headerNamesOfColumns(const Dataset &data)
{
    QStringList names;
    names.reserve(data.columnCount());
    const QStringList &header = data.headerNames();
    for (int c = 0; c < data.columnCount(); ++c)
        names.append(data.hasHeader() ? header.value(c) : QString());
    return names;
}

// The cost of an explanation of a new header: a column kept under its name costs nothing, one
// renamed by case, a trailing blank or to or from an empty name costs less than one taken out
// and one added (so such a rename is one), and more than either alone (so a name found again
// is never taken for a rename).
const int RenameCost = 3;
const int TakenOrAddedCost = 2;
// Beyond this many pairs of columns to weigh, the columns that names leave unpaired are not
// lined up at all: each is a new column (its options missing), never another's.
const qint64 MostPairsWeighed = 4000000;

// A name as a rename by case or by trailing blanks leaves it.
QString looseName(const QString &name)
{
    int end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end).toCaseFolded();
}

// One side of a lining-up: the own columns' header names (empty where a column has none),
// whether each had none, and the count of each name.
struct OwnSide {
    QStringList names;
    QList<bool> unnamed;
    QHash<QString, int> count;

    void add(const QString &name)
    {
        names.append(name);
        unnamed.append(name.isEmpty());
        ++count[name];
    }
    // A name only one column bears: columns without a name are never told by it, however few.
    bool ownName(const QString &name) const { return !name.isEmpty() && count.value(name) == 1; }
};

// Between two columns paired by name that are neighbours in both reads: the columns `before`
// (indexes into the last read's own columns) and `now` (into this read's) that names alone do
// not pair. Sets partner[now] to the column of
// `before` it lines up with in every cheapest explanation (kept in order, taken out, added,
// renamed by case, a trailing blank or an empty name); -1 stays where they differ. `budget`
// counts down the pairs weighed.
void lineUpBetween(const OwnSide &last, const OwnSide &read, const QList<int> &before,
                   const QList<int> &now, QList<int> &partner, qint64 &budget)
{
    const int n = before.size();
    const int m = now.size();
    if (n == 0 || m == 0)
        return;
    const qint64 pairs = qint64(n + 1) * (m + 1);
    if (pairs > budget)
        return;
    budget -= pairs;
    const int never = std::numeric_limits<int>::max() / 4;
    auto cost = [&](int i, int j) {
        const int b = before.at(i - 1);
        const int r = now.at(j - 1);
        if (last.names.at(b) == read.names.at(r))
            return 0;
        // Renamed to or from no name, by case or by trailing blanks.
        if (last.unnamed.at(b) || read.unnamed.at(r) ||
            looseName(last.names.at(b)) == looseName(read.names.at(r)))
            return RenameCost;
        return never;
    };
    const int width = m + 1;
    std::vector<int> to(size_t(n + 1) * size_t(width));
    std::vector<int> from(size_t(n + 1) * size_t(width));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            int best = i == 0 && j == 0 ? 0 : never;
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
            int best = i == n && j == m ? 0 : never;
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
            partner[now.at(only - 1)] = before.at(i - 1);
    }
}

// For each own column of this read, the own column of the last read it is, or -1. A name of
// its own in both reads pairs its columns wherever they stand; a name gone from the read and
// one new to it pair at the same place. The others (names several bear, columns without a
// name) pair only between two columns so paired (or an end of the header) that are neighbours
// among those columns in both reads, where every cheapest explanation there agrees
// (lineUpBetween): a column of a shared name that a column of a name of its own moved across
// may have moved itself, and cannot be told. The work grows with the columns names leave
// unpaired, not with the width.
QList<int> lineUp(const OwnSide &last, const OwnSide &read)
{
    const int n = last.names.size();
    const int m = read.names.size();
    QList<int> partner, fixedOf;
    partner.reserve(m);
    fixedOf.reserve(n);
    for (int j = 0; j < m; ++j)
        partner.append(-1);
    for (int i = 0; i < n; ++i)
        fixedOf.append(-1);
    QHash<QString, int> placeBefore;
    for (int i = 0; i < n; ++i)
        placeBefore.insert(last.names.at(i), i);
    for (int j = 0; j < m; ++j) {
        const QString &name = read.names.at(j);
        if (read.ownName(name) && last.ownName(name)) {
            partner[j] = placeBefore.value(name);
            fixedOf[partner.at(j)] = j;
        }
    }
    // A name gone and one new at a place are a rename unless either is a re-case or a blank
    // of another name gone or new (a column lost beside one re-cased), or either is no name
    // (which column lost or gained its name the neighbours tell): the lining-up decides.
    QHash<QString, int> looseGone, looseNew;
    for (int i = 0; i < n; ++i) {
        if (!read.count.contains(last.names.at(i)))
            ++looseGone[looseName(last.names.at(i))];
    }
    for (int j = 0; j < m; ++j) {
        if (!last.count.contains(read.names.at(j)))
            ++looseNew[looseName(read.names.at(j))];
    }
    for (int p = 0; p < std::min(n, m); ++p) {
        const QString before = looseName(last.names.at(p));
        const QString now = looseName(read.names.at(p));
        const bool plain =
            before == now || (looseGone.value(now) == 0 && looseNew.value(before) == 0);
        if (partner.at(p) < 0 && fixedOf.at(p) < 0 && !last.unnamed.at(p) && !read.unnamed.at(p) &&
            !read.count.contains(last.names.at(p)) && !last.count.contains(read.names.at(p)) &&
            plain) {
            partner[p] = p;
            fixedOf[p] = p;
        }
    }
    // The paired columns of each read in order, and the rank of each of this read's.
    QList<int> fixedBefore;
    for (int i = 0; i < n; ++i) {
        if (fixedOf.at(i) >= 0)
            fixedBefore.append(i);
    }
    QHash<int, int> rankNow;
    for (int j = 0; j < m; ++j) {
        if (partner.at(j) >= 0)
            rankNow.insert(j, rankNow.size());
    }
    qint64 budget = MostPairsWeighed;
    for (int g = 0; g <= fixedBefore.size(); ++g) {
        const int lowBefore = g > 0 ? fixedBefore.at(g - 1) : -1;
        const int highBefore = g < fixedBefore.size() ? fixedBefore.at(g) : n;
        const int lowNow = g > 0 ? fixedOf.at(lowBefore) : -1;
        const int highNow = g < fixedBefore.size() ? fixedOf.at(highBefore) : m;
        const int lowRank = g > 0 ? rankNow.value(lowNow) : -1;
        const int highRank = g < fixedBefore.size() ? rankNow.value(highNow) : rankNow.size();
        if (highRank != lowRank + 1)
            continue;
        QList<int> before, now;
        for (int i = lowBefore + 1; i < highBefore; ++i)
            before.append(i);
        for (int j = lowNow + 1; j < highNow; ++j)
            now.append(j);
        lineUpBetween(last, read, before, now, partner, budget);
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
    OwnSide last, read;
    QList<ColumnRef> lastRefs;
    QList<int> places;
    for (int i = 0; i < m_readRefs.size(); ++i) {
        if (m_readRefs.at(i).itemId() == itemId && !m_readRefs.at(i).isNull()) {
            last.add(m_readNames.value(i));
            lastRefs.append(m_readRefs.at(i));
        }
    }
    for (int c = 0; c < refs.size(); ++c) {
        if (refs.at(c).isNull()) {
            read.add(names.value(c));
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
    const auto before = m_layouts.constFind(read.names);
    if (before != m_layouts.cend()) {
        // A name of its own in the last read and this one keeps its column first: the header
        // read before gives the others the references they had then.
        QHash<QString, int> lastPlaces;
        for (int i = 0; i < last.names.size(); ++i) {
            if (last.ownName(last.names.at(i)))
                lastPlaces.insert(last.names.at(i), i);
        }
        for (int k = 0; k < read.names.size(); ++k) {
            const auto own = lastPlaces.constFind(read.names.at(k));
            if (own != lastPlaces.cend() && read.ownName(read.names.at(k)))
                give(k, lastRefs.at(*own));
        }
        for (int k = 0; k < read.names.size(); ++k) {
            if (refs.at(places.at(k)).isNull())
                give(k, before->value(k));
        }
    } else {
        const QList<int> partner = lineUp(last, read);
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
