#pragma once

// Which column an option follows, in five lines:
// 1. Places: a document names columns by place; its first read binds each option to the column
//    at that place (a Unique text with column names, to the column of that name).
// 2. Names: in a session an option follows its column's identity; an input read again gives each
//    known name its column's identity; columns that share a name are lined up with the last read
//    (added, taken out, renamed in place), and one that cannot be told apart is a new column.
// 3. Renames: a column whose name is new takes the identity of the one at its place whose name is
//    gone; after a new connection lost columns re-bind to the first of their name (rebindByName).
// 4. Missing: a gone column stays the option's, named missing, never handed to a column the item
//    knew; a save writes its last place unless another column holds it, else names it.
// 5. Copies: undo and redo states and saves carry the session's binding, places as of now.
//
// The identity of the columns an item gave. Two uses: an item that gives columns of its own
// again (an input reading its file, a transform whose columns are named from the data or by its
// options, as a Pivot's value columns) gives each of a name it gave before the reference it had
// (a column taken out, moved, or put back, leaves the others theirs and gets its own back), and an
// item whose new result holds a column of an earlier name under another reference (a Stack whose
// top input changed) tells the items below to find their columns again by name. The identity goes
// with the item's result: a copy of the item in the session (an undo state, a duplicate, a batch
// run) and an item that takes over another's result carry it, so that they give the references the
// session's items and options know.

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

class Dataset;

class ColumnIdentity
{
public:
    // Notes the columns of a result; a result without columns notes nothing, so the next one
    // is judged against the last that had some.
    void remember(const Dataset &data);
    // True when `data` gives a name of the remembered columns, whose reference it no longer
    // holds, under a reference not remembered (a name that several columns bear, remembered
    // or now, tells nothing: which one is new cannot be told, and each keeps its options,
    // missing when gone): its columns were made anew, and references to the remembered ones
    // would be lost. A column under a remembered reference is the column it was.
    bool remadeIn(const Dataset &data) const;
    // Gives each column `data` read without a reference (the item's own columns; the others
    // carry the references of the items above) the reference the column of its name had in
    // the reads before (the first not yet given, in order), else that of the last read's own
    // column at its place when that one's name is nowhere in `data` (a column renamed in the
    // file, a new column's name edited), else a new one of `itemId` numbered past every one
    // given before. Columns of a name that several bear (now or in the last read) are not
    // taken in the order of the name: the names as a recent read had them give that read's
    // references again; else each is the last read's column it lines up with in every
    // cheapest way (kept in order, renamed in place, others added or taken out around it),
    // and a new column where the ways differ: the options of those it cannot tell are
    // missing, never handed to a neighbour. Without a header or anything read before the own
    // columns are numbered in order (Dataset::assignColumnRefs); a result without columns (a
    // failed run) is not noted.
    // An input calls it on the columns as read, before any is taken out; a transform on its
    // result.
    void stampFollowingNames(Dataset &data, int itemId);
    // The reference the column `ref` of this item has once the item runs afresh (a document
    // opened): a fresh run numbers the item's own columns in order. Its number among the own
    // columns of the last read; the number it was last read at when that lies beyond them
    // (taken from the end, it has that number again once it is back); null when another column
    // stands at that number now. `ref` itself for an item that does not stamp its columns by
    // name, whose references are those a fresh run gives.
    ColumnRef refReadAfresh(const ColumnRef &ref) const;
    // The item's id changed (a duplicated item takes a new one): its references follow.
    void remapItemId(int from, int to);

private:
    // The name of the last result's column i: its header name, or its number when it has none
    // (as Dataset::columnName gives it).
    QString nameAt(int i) const;
    // Notes the columns of a read: their references, names and the places of those of
    // `itemId`.
    void noteRead(const Dataset &data, int itemId);
    // The names that more than one column bears in `before` or in `now`.
    static QSet<QString> sharedNames(const QStringList &before, const QStringList &now);

    // The last result's references and header names (shared, not copied).
    QList<ColumnRef> m_refs;
    QStringList m_headerNames;
    bool m_hasHeader = false;
    // Kept only for an item that stamps its columns by name: the columns of its last read, in
    // the order of the file's (before empty columns are taken out), and whether the read had a
    // header; the references of its own columns in order; every name of an own column read
    // with a header, with the references of its columns in order; the number each own
    // reference was last read at among the own columns (from 1).
    bool m_followsNames = false;
    QList<ColumnRef> m_readRefs;
    QStringList m_readNames;
    bool m_readHeader = false;
    QList<ColumnRef> m_readOwnRefs;
    QHash<QString, QList<ColumnRef>> m_refsByName;
    QHash<ColumnRef, int> m_readPlaces;
    // The names and references of the own columns of the last few reads with a name shared
    // by several columns, the latest first: a read with the same names as one of them gives
    // those columns their references again.
    struct OwnLayout {
        QStringList names;
        QList<ColumnRef> refs;
    };
    static const int MostLayouts = 8;
    QList<OwnLayout> m_layouts;
};
