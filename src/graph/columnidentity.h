#pragma once

// The identity of the columns an item gave: the reference and the name of each column of its
// last result. Two uses: an item that reads a file again gives each column of a name it gave
// before the reference it had (a column taken out of the file, moved, or put back, leaves the
// others theirs and gets its own back), and an item whose new result holds a column of an
// earlier name under another reference (a Stack whose top input changed) tells the items
// below to find their columns again by name.

#include "data/columnref.h"

#include <QHash>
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
    // Gives each column of `data` without a reference the reference the columns of its name
    // had (the first not yet given, in order), else that of the last result's column at its
    // place when that one's name is nowhere in `data` (a column renamed in the file), else a
    // new one of `itemId` numbered past every one given before. Without a header or anything
    // remembered the columns are numbered by their places (Dataset::assignColumnRefs). From
    // then on every name met is remembered with its references.
    void stampFollowingNames(Dataset &data, int itemId);
    void clear();

private:
    // The name of the last result's column i: its header name, or its number when it has none
    // (as Dataset::columnName gives it).
    QString nameAt(int i) const;

    QList<ColumnRef> m_refs;
    // The last result's header names as it holds them (shared, not copied).
    QStringList m_headerNames;
    bool m_hasHeader = false;
    // Every name this item gave, with the references of its columns in order (kept only for
    // an item that stamps its columns by name).
    QHash<QString, QList<ColumnRef>> m_refsByName;
    bool m_followsNames = false;
};
