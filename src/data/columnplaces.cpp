/*
 * Maps column references to 1-based places, so that a column the source lacks can still be written
 * by number. note() fills the map from a source and keepOnly() trims it, while number() and
 * columnsInPlace() only read it and put the source's present columns before noted places. A
 * missing column therefore has a place only if note() ran while the source held it.
 */
#include "data/columnplaces.h"

#include "data/dataset.h"

void ColumnPlaces::note(const Dataset *source, const QList<ColumnRef> &refs)
{
    if (!source)
        return;
    for (const ColumnRef &ref : refs) {
        if (ref.isNull())
            continue;
        const ColumnIndex index = source->columnIndexForRef(ref);
        if (index.isValid())
            m_places.insert(ref, index.value() + 1);
    }
}

void ColumnPlaces::keepOnly(const QSet<ColumnRef> &refs)
{
    for (auto it = m_places.begin(); it != m_places.end();) {
        if (refs.contains(it.key()))
            ++it;
        else
            it = m_places.erase(it);
    }
}

ColumnNumber ColumnPlaces::number(const Dataset *source, const ColumnRef &ref) const
{
    if (ref.isNull())
        return ColumnNumber();
    const int place = noted(ref);
    if (source) {
        const ColumnIndex index = source->columnIndexForRef(ref);
        if (index.isValid())
            return ColumnNumber(index);
        // A place another column of the source stands at now would read back as that column:
        // such a column is left out of the text, as the source has no number for it.
        if (place <= source->columnCount())
            return ColumnNumber();
    }
    // Reached without a source, or for a place past its last column.
    return ColumnNumber(place);
}

QList<ColumnRef> ColumnPlaces::columnsInPlace(const Dataset *source,
                                              const QList<ColumnRef> &held) const
{
    QList<ColumnRef> columns;
    if (!source)
        return columns;
    const int count = source->columnCount();
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns.append(source->columnRef(ColumnIndex(i)));
    for (const ColumnRef &ref : held) {
        const int place = noted(ref);
        if (ref.isNull() || place < 1 || source->columnIndexForRef(ref).isValid())
            continue;
        // With 3 source columns and a held one noted at 5, nulls fill places 4 and 5, then index 4
        // takes the reference. When two missing columns share a place, the earlier in held keeps
        // it.
        while (columns.size() < place)
            columns.append(ColumnRef());
        if (columns.at(place - 1).isNull())
            columns[place - 1] = ref;
    }
    return columns;
}
