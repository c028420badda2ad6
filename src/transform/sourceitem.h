#pragma once

// What the option framework asks of the item that feeds an option or a transform: its last
// dataset, its processing status, a short text of some of its columns and its height on the
// canvas. The items are the
// canvas's (graph/node.h, a folder above this one), which defines these functions: this
// folder holds pointers to items and reaches them through here alone.

#include "data/columnref.h"

#include <QList>
#include <QString>

class Dataset;
class Node;

// The item's last dataset; null for a null item.
const Dataset *itemDataset(const Node *item);
// The item's processing status (NodeStatus); StatusToDo for a null item.
int itemStatus(const Node *item);
// "2 columns (a,b)" for the columns of the item's dataset; at most max names, then "...".
QString itemColumnListText(const Node *item, const QList<ColumnRef> &columns, int max);
// The item's vertical position on the canvas (the upper of two inputs is the first); 0 for
// a null item.
double itemCanvasY(const Node *item);
