#pragma once

#include "data/columnref.h"
#include "data/indexes.h"

#include <QHash>
#include <QSet>

class Dataset;

// The place (1-based column number) each column an option holds had in the option's source
// when it was last found there. An option's document text names its columns by number, and a
// column the source has lost for now (an edit upstream took it away) keeps the number it was
// last found at, so that the text a save writes still names every column the option holds:
// once the source has the column again, the text reads back to it.
class ColumnPlaces
{
public:
    // Notes the place in `source` of each reference given that the source holds; references it
    // lacks keep the place noted before. A null source notes nothing.
    void note(const Dataset *source, const QList<ColumnRef> &refs);
    // Forgets the places of references other than those given.
    void keepOnly(const QSet<ColumnRef> &refs);
    // The number to write for `ref`: its place in `source` when the source holds it, else the
    // place last noted for it when no column of the source stands there now (a column taken
    // away from the end, not from the middle: the text names columns by their places), else
    // 0 (no column).
    ColumnNumber number(const Dataset *source, const ColumnRef &ref) const;
    // The column each field of a text with one field per column stands for: the columns of
    // `source` in order, then each of `held` that the source lacks, at the place last noted for
    // it (null references where nothing stands). A place a column of the source holds stays
    // that column's.
    QList<ColumnRef> columnsInPlace(const Dataset *source, const QList<ColumnRef> &held) const;
    // The place noted for `ref`, whether or not a source holds it now; 0 when none was.
    int noted(const ColumnRef &ref) const { return m_places.value(ref, 0); }
    bool isEmpty() const { return m_places.isEmpty(); }

private:
    QHash<ColumnRef, int> m_places;
};
