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

// The cost of an explanation of a new header: a column kept under its name costs nothing, one
// renamed by case, a trailing blank or to or from an empty name costs less than one taken out
// and one added (so such a rename is one), and more than either alone (so a name found again
// is never taken for a rename).
const int RenameCost = 3;
const int TakenOrAddedCost = 2;
// Beyond this many pairs of stretches to weigh, the columns that names leave unpaired are not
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

// One side of a lining-up: the own columns' names, whether each had no header name, and the
// count of each name.
struct OwnSide {
    QStringList names;
    QList<bool> unnamed;
    QHash<QString, int> count;

    void add(const QString &name, bool noName)
    {
        names.append(name);
        unnamed.append(noName);
        ++count[name];
    }
};

// A stretch of columns lined up as one: a run of columns paired by their names that follow
// each other in both reads, or a single column.
struct Stretch {
    int first = 0;
    int length = 1;
};

// The stretches of one read: `pairedWith` gives each column's partner in the other read (-1
// for none); a run of partners that follow each other is one stretch.
QList<Stretch> stretchesOf(const QList<int> &pairedWith)
{
    QList<Stretch> stretches;
    for (int i = 0; i < pairedWith.size();) {
        Stretch stretch;
        stretch.first = i;
        if (pairedWith.at(i) >= 0) {
            while (i + stretch.length < pairedWith.size() &&
                   pairedWith.at(i + stretch.length) == pairedWith.at(i) + stretch.length)
                ++stretch.length;
        }
        stretches.append(stretch);
        i += stretch.length;
    }
    return stretches;
}

// For each own column of this read, the own column of the last read it is, or -1. A name of
// its own in both reads pairs its columns wherever they stand; a name gone from the read and
// one new to it pair at the same place. The others pair where every cheapest explanation of
// the new header agrees: columns kept in order (those paired by name only with each other),
// taken out, added, renamed by case, a trailing blank or to or from an empty name; a column
// paired by name that does not keep its order moved. A run of columns paired by name that
// follow each other in both reads is weighed as one, so the work grows with the columns
// names leave unpaired, not with the width.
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
        if (read.count.value(name) == 1 && last.count.value(name) == 1) {
            partner[j] = placeBefore.value(name);
            fixedOf[partner.at(j)] = j;
        }
    }
    for (int p = 0; p < std::min(n, m); ++p) {
        if (partner.at(p) < 0 && fixedOf.at(p) < 0 && !read.count.contains(last.names.at(p)) &&
            !last.count.contains(read.names.at(p))) {
            partner[p] = p;
            fixedOf[p] = p;
        }
    }
    const QList<Stretch> before = stretchesOf(fixedOf);
    const QList<Stretch> now = stretchesOf(partner);
    const int rows = before.size();
    const int cols = now.size();
    if (qint64(rows + 1) * (cols + 1) > MostPairsWeighed)
        return partner;
    const int never = std::numeric_limits<int>::max() / 4;
    auto cost = [&](int i, int j) {
        const int b = before.at(i - 1).first;
        const int r = now.at(j - 1).first;
        if (fixedOf.at(b) >= 0 || partner.at(r) >= 0)
            return fixedOf.at(b) == r ? 0 : never;
        if (last.names.at(b) == read.names.at(r))
            return 0;
        if (last.unnamed.at(b) || read.unnamed.at(r) ||
            looseName(last.names.at(b)) == looseName(read.names.at(r)))
            return RenameCost;
        return never;
    };
    auto taken = [&](int i) { return TakenOrAddedCost * before.at(i - 1).length; };
    auto added = [&](int j) { return TakenOrAddedCost * now.at(j - 1).length; };
    // Cheapest cost from the start to (i, j), and from (i, j) to the end.
    const int width = cols + 1;
    std::vector<int> to(size_t(rows + 1) * size_t(width));
    std::vector<int> from(size_t(rows + 1) * size_t(width));
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= cols; ++j) {
            int best = i == 0 && j == 0 ? 0 : never;
            if (i > 0)
                best = std::min(best, to[size_t(i - 1) * width + j] + taken(i));
            if (j > 0)
                best = std::min(best, to[size_t(i) * width + j - 1] + added(j));
            if (i > 0 && j > 0)
                best = std::min(best, to[size_t(i - 1) * width + j - 1] + cost(i, j));
            to[size_t(i) * width + j] = best;
        }
    }
    for (int i = rows; i >= 0; --i) {
        for (int j = cols; j >= 0; --j) {
            int best = i == rows && j == cols ? 0 : never;
            if (i < rows)
                best = std::min(best, from[size_t(i + 1) * width + j] + taken(i + 1));
            if (j < cols)
                best = std::min(best, from[size_t(i) * width + j + 1] + added(j + 1));
            if (i < rows && j < cols)
                best = std::min(best, from[size_t(i + 1) * width + j + 1] + cost(i + 1, j + 1));
            from[size_t(i) * width + j] = best;
        }
    }
    const int total = to[size_t(rows) * width + cols];
    for (int i = 1; i <= rows; ++i) {
        if (fixedOf.at(before.at(i - 1).first) >= 0)
            continue;
        int ways = 0;
        int only = -1;
        for (int j = 0; j <= cols && ways < 2; ++j) {
            // Column i taken out, or lined up with column j.
            if (to[size_t(i - 1) * width + j] + taken(i) + from[size_t(i) * width + j] == total)
                ways += 2;
            if (j > 0 &&
                to[size_t(i - 1) * width + j - 1] + cost(i, j) + from[size_t(i) * width + j] ==
                    total) {
                ++ways;
                only = j;
            }
        }
        if (ways == 1)
            partner[now.at(only - 1).first] = before.at(i - 1).first;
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
    if (m_layouts.isEmpty() || !m_readHeader || !data.hasHeader()) {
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
    // The own columns of the last read and of this one.
    OwnSide last, read;
    QList<ColumnRef> lastRefs;
    QList<int> places;
    for (int i = 0; i < m_readRefs.size(); ++i) {
        if (m_readRefs.at(i).itemId() == itemId && !m_readRefs.at(i).isNull()) {
            last.add(m_readNames.value(i), m_readUnnamed.value(i));
            lastRefs.append(m_readRefs.at(i));
        }
    }
    for (int c = 0; c < refs.size(); ++c) {
        if (refs.at(c).isNull()) {
            read.add(names.value(c), data.headerNames().value(c).isEmpty());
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
    // A header read before gives its columns the references they had then.
    const auto before = m_layouts.constFind(read.names);
    if (before != m_layouts.cend()) {
        for (int k = 0; k < read.names.size(); ++k)
            give(k, before->value(k));
    } else {
        const QList<int> partner = lineUp(last, read);
        for (int k = 0; k < partner.size(); ++k) {
            if (partner.at(k) >= 0)
                give(k, lastRefs.at(partner.at(k)));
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
    m_readUnnamed.clear();
    for (int i = 0; i < m_readNames.size(); ++i)
        m_readUnnamed.append(data.headerNames().value(i).isEmpty());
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
        if (!m_readHeader)
            continue;
        ownNames.append(m_readNames.value(i));
        ownRefs.append(ref);
    }
    if (!m_readHeader)
        return;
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
