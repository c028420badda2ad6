#pragma once

// Which column an option follows, in five lines (src/data/headerlineup.h lines headers up by
// them):
// 1. Places: a document names columns by place; its first read binds each option to the column
//    at that place. A document saved with an item's header (and a Unique text saved with its
//    columns' names) lines the saved header up with the one read by lines 2 to 4, as a file
//    read again: the options follow the columns the places named when it was saved.
// 2. Own names: a column whose header name no other bears (last read or this one) follows its
//    name wherever it moves, before anything else: it is name-paired.
// 3. The others (names several bear, no name, names gone or new; a column without a header
//    name is shown by a number, a place, not a name) keep their options where every cheapest
//    explanation of the new header agrees. An explanation counts each change once: a column
//    taken out, one added, one name-paired moved, one renamed: by case or a trailing blank (a
//    name of blanks only has no such form), to or from no name, or a name gone to one new
//    between the same name-paired neighbours (or the header's ends), neither a re-case or a
//    trailing blank of a name of the other header. Nothing pairs across a name-paired column
//    that stays; with no name of its own in common, nothing is renamed (but where each header
//    is a single column). Where cheapest explanations tie and differ on a column, its options
//    go missing.
// 4. Missing: an option stays on its column, warned missing, never moved to another; a header
//    read before gives the columns line 2 does not keep their own back, before line 3. Kept:
//    the last 1,000 headers up to 1,000,000 columns, the places of at most twice their
//    references; cost: the columns names leave unpaired and the changes (at most 4,000,000
//    pairs weighed a read: past that, those columns line up with none, their options missing).
// 5. Copies: undo and redo states and saves carry the session's binding, places as of now; a new
//    connection re-binds lost columns by name (rebindByName).
//
// The identity of the columns an item gave. Two uses: an item that gives columns of its own
// again (an input reading its file, a transform whose columns are named from the data or by its
// options, as a Pivot's value columns) gives each column it is sure of the reference it had (a
// column taken out or moved leaves the others theirs; a header put back gives each its own), and an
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
    // missing when gone; nor does a column without a header name): its columns were made anew,
    // and references to the remembered ones would be lost. A column under a remembered
    // reference is the column it was.
    bool remadeIn(const Dataset &data) const;
    // Gives each column `data` read without a reference (the item's own columns; the others
    // carry the references of the items above) the reference of the column it is, by the rule
    // atop this file, by header names (a column without one has no name here, whatever number
    // it is shown by): a name of its own in the last read and this one takes its column's; the
    // names of a header read before (in any read since the item was made, up to the bounds)
    // give the other columns that read's references; the columns left (names several bear,
    // names gone or new, no name) each take the last read's column they are lined up with in
    // every cheapest explanation (lineUpHeaders), else a new one of `itemId` numbered past
    // every one given before: the options of the columns it cannot tell apart (two of a name,
    // one lost; a column renamed beside one taken out) are missing, never handed to a
    // neighbour or found again by name. The work grows with the columns names do not pair, not
    // with the width. Without a header or anything read before (or a saved header it was bound
    // to) the own columns are numbered in order (Dataset::assignColumnRefs); a result without
    // columns (a failed run) is not noted. An input calls it on the columns as read, before any
    // is taken out; a transform on its result.
    void stampFollowingNames(Dataset &data, int itemId);
    // The reference the column `ref` of this item has once the item runs afresh (a document
    // opened): a fresh run numbers the item's own columns in order. Its number among the own
    // columns of the last read; the number it was last read at when that lies beyond them
    // (taken from the end, it has that number again once it is back); null when another column
    // stands at that number now, or its place is forgotten (past the bounds). `ref` itself for
    // an item that does not stamp its columns by name, whose references are those a fresh run
    // gives, and for one past every reference given (a document's column beyond those read).
    ColumnRef refReadAfresh(const ColumnRef &ref) const;
    // The item's id changed (a duplicated item takes a new one): its references follow.
    void remapItemId(int from, int to);
    // The header names of the item's own columns as a document names them by place (places
    // as of now, refReadAfresh): the last read's, or the saved header the item was bound to
    // while it has not read since. False without one (nothing read with a header).
    bool boundHeader(QStringList *names) const;
    // Binds an item that has not read yet to the header a document was saved with (its own
    // columns, in order): the document's places name the references (itemId, 1) to (itemId,
    // n), and the first read lines its header up with this one, as a file read again.
    void bindToSavedHeader(const QStringList &names, int itemId);
    // The references the saved header gave (bindToSavedHeader), in its order, and its names;
    // empty when the item was not bound to one.
    const QList<ColumnRef> &savedRefs() const { return m_savedRefs; }
    const QStringList &savedNames() const { return m_savedNames; }
    // The references of the item's own columns in its last read, in order.
    const QList<ColumnRef> &readOwnRefs() const { return m_readOwnRefs; }

private:
    // The name of the last result's column i: its header name (empty where it has none), its
    // number in a result without a header.
    QString nameAt(int i) const;
    // Notes the columns of a read: their references, names and the places of those of
    // `itemId`, and the header of its own columns with their references.
    void noteRead(const Dataset &data, int itemId);

    // The last result's references and header names (shared, not copied).
    QList<ColumnRef> m_refs;
    QStringList m_headerNames;
    bool m_hasHeader = false;
    // Kept only for an item that stamps its columns by name: the columns of its last read, in
    // the order of the file's (before empty columns are taken out), with their header names
    // (empty where a column has none), and whether the read had a header; the references of its
    // own columns in order; the number each own reference was last read at among the own
    // columns (from 1), for those of the last read and of the headers kept (others are
    // forgotten once they are as many); the highest serial given.
    bool m_followsNames = false;
    QList<ColumnRef> m_readRefs;
    QStringList m_readNames;
    bool m_readHeader = false;
    QList<ColumnRef> m_readOwnRefs;
    QStringList m_readOwnNames;
    // The saved header the item was bound to, and the references it gave.
    QList<ColumnRef> m_savedRefs;
    QStringList m_savedNames;
    QHash<ColumnRef, int> m_readPlaces;
    uint m_lastSerial = 0;
    // The own columns' names of every header read (up to the bounds, the oldest dropped
    // first) with the references they were given: a header read again gives them back.
    static const int MostLayouts = 1000;
    static const qint64 MostLayoutColumns = 1000000;
    QHash<QStringList, QList<ColumnRef>> m_layouts;
    QList<QStringList> m_layoutOrder;
    qint64 m_layoutColumns = 0;
};
