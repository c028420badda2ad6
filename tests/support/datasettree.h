#pragma once

// The whole-tree form of the JSON and XML writers, for tests: a dataset made into one tree of
// nodes (laid out by NestedLayout, as the writers lay out each row) and the JSON of a node and
// its subtree. The writers write row by row; their bytes must be those of the whole tree
// (writeXmlNode, which writes an XML element and its subtree, is in output/datatreewriters.h).

#include "data/enumerationsio.h"

#include <QMap>
#include <QString>
#include <QStringList>

class DataTreeNode;
class Dataset;
class QTextStream;

// A new root (owned by the caller) with one unnamed row node per row and below each one path
// of nodes per column, built from the column's name split at "."; each node's column and
// order are the last column that passed through it. With removeEmpty, empty leaves, groups
// and rows are pruned. With valueMembers, a column that a later column's name makes a group
// too ("a" before "a.b") keeps its value in a first child without a name, as JSON writes it.
DataTreeNode *datasetToTree(const Dataset &dataset, bool removeEmpty, bool valueMembers = false);

// Deletes the empty leaves below node, bottom-up, and node itself when it ends empty and
// has a parent.
void pruneEmptyNodes(DataTreeNode *node);

// One node and its subtree, indented by indentWidth times its depth.
void writeJsonNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                   const QString &terminator, const QMap<int, JsonType> &types, int *issueCount,
                   QStringList *messages);
