#pragma once

#include "data/indexes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QJsonValue;
class StringPool;
struct JsonItem;

// One node of the tree that JSON and XML documents are read into and written from: a name, a
// text value, the kind of source item and an ordered list of owned children. Deleting a node
// deletes its whole subtree and takes it off its parent's list.
class DataTreeNode
{
public:
    // Receives the fraction of the work done (0..1). It may throw to stop a long walk (the
    // memory limit does); the walk leaves the tree and the rows consistent when it does.
    using ProgressHook = std::function<void(double)>;

    // Source kinds beyond QJsonValue::Type and QDomNode::NodeType: a node made for no source
    // item (synthetic roots, nodes built from a dataset).
    static constexpr int NoSourceType = -1;

    // The number of nodes alive in the process; a new node's id is the count at its creation.
    static qint64 liveNodeCount;

    // A node appended to parent's children when parent is not null; column and order -1.
    DataTreeNode(DataTreeNode *parent, const QString &name, const QString &value, int type);
    // Leaves the parent's list, then deletes the children depth first, last child first.
    ~DataTreeNode();
    DataTreeNode(const DataTreeNode &) = delete;
    DataTreeNode &operator=(const DataTreeNode &) = delete;

    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    // QJsonValue::Type for JSON nodes, QDomNode::NodeType for XML nodes, -1 for no source.
    int type() const { return m_type; }
    // The dataset column a leaf came from (writers); -1 until set.
    ColumnIndex column() const { return m_column; }
    void setColumn(ColumnIndex column) { m_column = column; }
    // The source column index used to order siblings (writers); -1 until set.
    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }
    // A copy of the child list; the nodes stay owned by this node.
    QList<DataTreeNode *> children() const { return m_children; }
    bool hasParent() const { return m_parent != nullptr; }
    bool hasChildren() const { return !m_children.isEmpty(); }

    // The first child whose name equals name (case-sensitive); null when none.
    DataTreeNode *child(const QString &name) const;
    // The number of ancestors; 0 for a root.
    int depth() const;
    // False for a root and for the last child of its parent.
    bool hasNextSibling() const;
    // Sets the parent and, when not null, appends this node to its children. An earlier
    // parent's list is not touched: use on parentless nodes or after takeChildren.
    void setParent(DataTreeNode *parent);
    // Appends the nodes in order and becomes their parent (earlier parents' lists untouched).
    void adoptChildren(const QList<DataTreeNode *> &nodes);
    // Hands over the children: this node keeps none, the caller owns the returned nodes
    // (which keep their parent pointer until adopted or deleted).
    QList<DataTreeNode *> takeChildren();

    // The ancestors' non-empty names followed by this node's when not empty.
    QStringList fullNamePath() const;
    // The parts of the column name flattenToRows gives this node's values: empty for a root
    // and at depth 1, and for an object at depth 2 (a record).
    QStringList columnNamePath() const;

    // Adds the nodes of one JSON value under parent: scalars as text (numbers through
    // doubleText), arrays with their elements named by position (unnamed with longLayout),
    // objects with their scalar members first, then objects, then arrays, in key order; "."
    // in keys becomes "-". trim and cleanWhitespace clean names and values. Names and values
    // are interned in jsonStringPool().
    static void fromJson(const QJsonValue &value, const QString &name, DataTreeNode *parent,
                         bool longLayout, bool trim, bool cleanWhitespace);

    // fromJson for a value already read by readJsonText (numbers keep their source text).
    static void fromJsonItem(const JsonItem &item, const QString &name, DataTreeNode *parent,
                             bool longLayout, bool trim, bool cleanWhitespace);

    // Parses a JSON document (UTF-8, an optional byte-order mark, any value at the top) and
    // lays it out under root as the JSON reader walks it: a top-level array becomes one
    // synthetic holder node (type -1, no name) per element, holding that element without a
    // name; any other value becomes one unnamed node under root. Nodes are built as fromJson
    // builds them, except that each number keeps its source text, so long ids and tiny values
    // come through unchanged. Returns false with a message for malformed or too deeply nested
    // text; root then gains no node.
    static bool fromJsonText(const QByteArray &json, DataTreeNode *root, bool longLayout, bool trim,
                             bool cleanWhitespace, QString *errorMessage = nullptr);

    // Walks the subtree of node as read from JSON (depth 0 synthetic root, depth 1 document
    // or array element holder, depth 2 records), appending new column names to columns and
    // rows to rows. A scalar writes its value into every current row; in the long layout
    // each array element gets its own copy of the rows as they stood before the array.
    // Rows may be shorter than columns; the caller pads them. Progress goes to progress
    // (may be empty) as from + (to - from) * (base + step * id / liveNodeCount), at nodes
    // whose id is a multiple of 1000 and, in the long layout, every 4096 rows copied for
    // array elements (sibling arrays multiply the rows).
    static void flattenToRows(const ProgressHook &progress, const DataTreeNode *node,
                              QStringList &columns, QList<QStringList> &rows, bool longLayout,
                              double base, double step, double from, double to);

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_value;
    int m_type = NoSourceType;
    ColumnIndex m_column;
    int m_order = -1;
    DataTreeNode *m_parent = nullptr;
    QList<DataTreeNode *> m_children;
};

// The process-wide pool of the JSON reader's node names and values.
StringPool &jsonStringPool();

// Empties jsonStringPool(); the JSON reader calls it after each document.
void clearJsonStringPool();
