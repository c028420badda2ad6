#pragma once

// An item that feeds a transform or one of its options, as the transform layer sees it: its
// identity, its last dataset, its processing status and its place on the canvas. The canvas's
// items (graph/node.h, a folder above this one) implement it; transforms, their options and
// the option checks hold SourceItem pointers and reach the items through this interface alone.

#include "data/columnref.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

class SourceItem
{
public:
    // Program-wide id of the item.
    virtual int id() const = 0;
    // Name shown on the item's box.
    virtual QString label() const = 0;
    // The item's last dataset, never null.
    virtual Dataset *dataset() = 0;
    virtual const Dataset *dataset() const = 0;
    // The size shown on the item's box: "3 cols x 1.2k rows".
    virtual QString boxSizeText() const = 0;
    // The item's processing status (NodeStatus).
    virtual int status() const = 0;
    // Up to date or Error: the dataset is what the last run left.
    virtual bool isFinished() const = 0;
    // In Error, the item's output is still complete and passed on downstream (a verification
    // that found Error fails).
    virtual bool passesOutputOnError() const = 0;
    // The names of the dataset's columns; one "( a, b, ... )" example per column from its
    // first `rows` rows, cells elided to `length` characters.
    virtual QStringList columnNames() const = 0;
    virtual QStringList columnValuesText(int rows, int length) const = 0;
    // "2 columns (a,b)" for the columns of the item's dataset; at most max names, then "...".
    virtual QString columnListText(const QList<ColumnRef> &columns, int max) const = 0;
    // The item's vertical position on the canvas (the upper of two inputs is the first).
    virtual double canvasY() const = 0;
    // When the item, or one above it, ended in Error without passing its rows on (the columns
    // it will give, and their places, are not known until the items between run again): the
    // datasets of the nearest items above it that pass their rows on. Empty otherwise, and for
    // an item that knows no items above it.
    virtual QList<const Dataset *> datasetsAboveError() const { return {}; }
    // The columns of an item above, now and as the item below it last ran on them.
    struct ColumnsAbove {
        const Dataset *now = nullptr;
        QList<ColumnRef> then;
    };
    // When the item waits (it does not pass its rows on: not run since a change, Auto run
    // off): the nearest items above it that pass their rows on and whose columns are not
    // those the items below them last ran on (an input read again), each with the columns it
    // gave then. Empty when none changed, and for an item that knows no items above it.
    virtual QList<ColumnsAbove> columnsChangedAbove() const { return {}; }
    // When the item does not pass its rows on (in Error, below an Error, not run): a column
    // of the nearest items above it that do stands where a document opened now would number
    // it otherwise (an input read again moved it since it was first read). A document text
    // that waits for this item, never read, names its columns by places they no longer hold.
    // False for an item that knows no items above it.
    virtual bool columnsMovedAbove() const { return false; }
    // The columns a document's places name in the item's dataset, where an item whose columns
    // it passes on was bound to the header the document was saved with and read another
    // (ColumnIdentity::bindToSavedHeader): the columns of that header in its order, in place of
    // those the item read (those gone from the file too), the others where they stand, and the
    // columns the header lacked last. `names` gets the saved names of the columns the dataset
    // lacks. Empty when the places name the dataset's columns as they are.
    virtual QList<ColumnRef> columnsAsSaved(QHash<ColumnRef, QString> *names) const
    {
        Q_UNUSED(names)
        return {};
    }

protected:
    // Items are deleted as what they are, never through this interface.
    ~SourceItem() = default;
};

// Null-safe forms for option code whose source may be unset.
// The item's last dataset; null for a null item.
const Dataset *itemDataset(const SourceItem *item);
// The item passes its rows on: up to date, or in Error with its output passed on. Option
// texts that name its columns by number are read against its dataset then, as the items
// below it run on that dataset. False for a null item.
bool itemPassesRows(const SourceItem *item);
// SourceItem::columnListText; empty for a null item.
QString itemColumnListText(const SourceItem *item, const QList<ColumnRef> &columns, int max);
// SourceItem::canvasY; 0 for a null item.
double itemCanvasY(const SourceItem *item);

// The items of a list of some item class, as the transform layer takes them.
template <class Item> QList<SourceItem *> sourceItems(const QList<Item *> &items)
{
    QList<SourceItem *> result;
    result.reserve(items.size());
    for (Item *item : items)
        result.append(item);
    return result;
}
