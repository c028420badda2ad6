#pragma once

// The identity of the columns an item gave. Two uses: an item that reads a file again gives
// each column of a name it read before the reference it had (a column taken out of the file,
// moved, or put back, leaves the others theirs and gets its own back), and an item whose new
// result holds a column of an earlier name under another reference (a Stack whose top input
// changed) tells the items below to find their columns again by name.

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QStringList>

class Dataset;

class ColumnIdentity
{
public:
    // Notes the columns of a result; a result without columns notes nothing, so the next one
    // is judged against the last that had some.
    void remember(const Dataset &data);
    // True when `data` gives a name of the remembered columns, whose reference it no longer
    // holds, under another reference: its columns were made anew, and references to the
    // remembered ones would be lost.
    bool remadeIn(const Dataset &data) const;
    // Gives each column `data` read without a reference the reference the columns of its
    // name had in the reads before (the first not yet given, in order), else that of the last
    // read's column at its place when that one's name is nowhere in `data` (a column renamed
    // in the file), else a new one of `itemId` numbered past every one given before. Without
    // a header or anything read before the columns are numbered by their places
    // (Dataset::assignColumnRefs). Called on the columns as read, before any is taken out.
    void stampFollowingNames(Dataset &data, int itemId);
    // The reference the column `ref` of this item has once the item reads its file afresh (a
    // document opened, a copy of the item): a fresh read numbers the columns by their places.
    // Its place in the last read; the place it was last read at when that lies beyond the last
    // read's columns (taken from the end, it has that place again in the file that has it
    // back); null when another column stands at that place now. `ref` itself for an item that
    // does not stamp its columns by name, whose references are those a fresh run gives.
    ColumnRef refReadAfresh(const ColumnRef &ref) const;

private:
    // The name of the last result's column i: its header name, or its number when it has none
    // (as Dataset::columnName gives it).
    QString nameAt(int i) const;
    // Notes the columns of a read: their references, names and places.
    void noteRead(const Dataset &data);

    // The last result's references and header names (shared, not copied).
    QList<ColumnRef> m_refs;
    QStringList m_headerNames;
    bool m_hasHeader = false;
    // Kept only for an item that stamps its columns by name: the columns of its last read, in
    // the order of the file's (before empty columns are taken out), and whether the read had a
    // header; every name read with a header, with the references of its columns in order; the
    // place each reference was last read at (from 1).
    bool m_followsNames = false;
    QList<ColumnRef> m_readRefs;
    QStringList m_readNames;
    bool m_readHeader = false;
    QHash<QString, QList<ColumnRef>> m_refsByName;
    QHash<ColumnRef, int> m_readPlaces;
};
