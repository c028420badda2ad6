#include "graph/columnidentity.h"

#include "data/dataset.h"

#include <QHash>
#include <QSet>

#include <algorithm>

void ColumnIdentity::remember(const Dataset &data)
{
    if (!data.hasColumns())
        return;
    m_refs = data.columnRefs();
    m_names = data.columnNames();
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
    QHash<QString, int> placeOfName;
    const QStringList names = data.columnNames();
    for (int i = names.size() - 1; i >= 0; --i)
        placeOfName.insert(names.at(i), i);
    for (int i = 0; i < m_refs.size(); ++i) {
        const ColumnRef &ref = m_refs.at(i);
        if (ref.isNull() || present.contains(ref))
            continue;
        const auto found = placeOfName.constFind(m_names.value(i));
        if (found != placeOfName.constEnd() && !refs.at(found.value()).isNull() &&
            refs.at(found.value()) != ref)
            return true;
    }
    return false;
}

void ColumnIdentity::stampFollowingNames(Dataset &data, int itemId) const
{
    if (m_refs.isEmpty() || !m_hasHeader || !data.hasHeader()) {
        data.assignColumnRefs(itemId);
        return;
    }
    QList<ColumnRef> refs = data.columnRefs();
    const QStringList names = data.columnNames();
    // The remembered columns of each name, in order, still to be given.
    QHash<QString, QList<int>> byName;
    uint lastSerial = 0;
    for (int i = m_refs.size() - 1; i >= 0; --i) {
        if (m_refs.at(i).itemId() == itemId) {
            byName[m_names.value(i)].prepend(i);
            lastSerial = std::max(lastSerial, m_refs.at(i).serial());
        }
    }
    QVector<bool> given(m_refs.size(), false);
    for (int c = 0; c < refs.size(); ++c) {
        if (!refs.at(c).isNull())
            continue;
        auto it = byName.find(names.value(c));
        if (it == byName.end() || it->isEmpty())
            continue;
        const int from = it->takeFirst();
        refs[c] = m_refs.at(from);
        given[from] = true;
    }
    // A column whose name is new takes the reference of the column at its place whose name
    // is gone: the file renamed it.
    const QSet<QString> present(names.cbegin(), names.cend());
    for (int c = 0; c < refs.size(); ++c) {
        if (!refs.at(c).isNull() || c >= m_refs.size() || given.at(c))
            continue;
        if (m_refs.at(c).itemId() == itemId && !present.contains(m_names.value(c))) {
            refs[c] = m_refs.at(c);
            given[c] = true;
        }
    }
    for (ColumnRef &ref : refs) {
        if (ref.isNull())
            ref = ColumnRef(itemId, ++lastSerial);
    }
    data.setColumnRefs(refs);
}

void ColumnIdentity::clear()
{
    m_refs.clear();
    m_names.clear();
    m_hasHeader = false;
}
