#pragma once

// The identity of the columns an item gave in its last result: the reference and the name of
// each column. Two uses: an item that reads a file again gives the columns of the names it
// read before the references they had (a column taken out of the file, or moved, leaves the
// others theirs), and an item whose new result holds a column of an earlier name under
// another reference (a Stack whose first input changed) tells the items below to find their
// columns again by name.

#include "data/columnref.h"

#include <QList>
#include <QStringList>

class Dataset;

class ColumnIdentity
{
public:
    // Notes the columns of `data`; a result without columns notes nothing, so the next one is
    // judged against the last that had some.
    void remember(const Dataset &data);
    // True when `data` gives a name of the remembered columns, whose reference it no longer
    // holds, under another reference: its columns were made anew, and references to the
    // remembered ones would be lost.
    bool remadeIn(const Dataset &data) const;
    // Gives each column of `data` without a reference the reference of the remembered column
    // of its name (the first not yet given, in order), else that of the remembered column at
    // its place when that one's name is nowhere in `data` (a column renamed in the file), else
    // a new one of `itemId` numbered past every remembered one. Without a header or anything
    // remembered the columns are numbered by their places (Dataset::assignColumnRefs).
    void stampFollowingNames(Dataset &data, int itemId) const;
    void clear();

private:
    QList<ColumnRef> m_refs;
    QStringList m_names;
    bool m_hasHeader = false;
};
