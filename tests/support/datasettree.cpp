/*
 * Builds a whole dataset as one node tree and writes such a tree as JSON. datasetToTree hangs one
 * branch per row under a root, following a NestedLayout planned once from the column names, and
 * may hand the result to pruneEmptyNodes. writeJsonNode then walks a node and its children
 * recursively, and jsonValueText turns each value into JSON text. The column index stored on a
 * node links the two halves: it is how the writer finds the JSON type of a value. The issue
 * counter and message list are passed down the whole recursion, so they cover the subtree rather
 * than one node.
 */
#include "support/datasettree.h"

#include "data/dataset.h"
#include "data/datatree.h"
#include "data/nestednames.h"
#include "data/numbertext.h"
#include "output/datatreewriters.h"

#include <QTextStream>

#include <algorithm>

namespace
{

// The node's column picks the type, and a column absent from types counts as JsonAutomatic. A
// value that does not fit its type becomes null and is counted: "abc" under JsonNumber at column
// index 2 gives null and a message naming column 3.
QString jsonValueText(const DataTreeNode *node, const QMap<int, JsonType> &types, int *issueCount,
                      QStringList *messages)
{
    const int column = node->column().value();
    const JsonType type = types.value(column, JsonAutomatic);
    const QString value = node->value();
    bool issue = false;
    QString text;
    switch (type) {
    case JsonBoolean: {
        bool ok = false;
        const bool on = textToBool(value, true, true, &ok);
        if (ok)
            text = on ? QStringLiteral("true") : QStringLiteral("false");
        else
            issue = true;
        break;
    }
    case JsonNumber:
        if (isPlainNumber(value))
            text = value.trimmed();
        else
            issue = true;
        break;
    // Raw data goes out unescaped and unchecked, so it never counts as an issue. An empty value
    // becomes null because a key must be followed by something.
    case JsonRawData:
        text = value.isEmpty() ? QStringLiteral("null") : value;
        break;
    // JsonAutomatic ends up here too, so digits in an untyped column are still quoted: 12 is
    // written as "12", and an empty value as "".
    default:
        text = QLatin1Char('"') + jsonEscape(value) + QLatin1Char('"');
        break;
    }
    if (issue) {
        text = QStringLiteral("null");
        int count = 1;
        if (issueCount)
            count = ++*issueCount;
        // Only the first five issues leave a message, though the counter runs on. Without a
        // counter, count stays 1 and every issue is reported.
        if (messages && count <= 5) {
            messages->append(QStringLiteral("'%1' not of type %2 in column %3.")
                                 .arg(value, jsonTypeName(type), QString::number(column + 1)));
        }
    }
    return text;
}

} // namespace

DataTreeNode *datasetToTree(const Dataset &dataset, bool removeEmpty, bool valueMembers)
{
    auto *root = new DataTreeNode(nullptr, QString(), QString(), DataTreeNode::NoSourceType);
    const NestedLayout layout(dataset.columnNames(), NestedLayout::Json);
    const QVector<NestedLayout::Node> &planned = layout.nodes();
    for (int r = 0; r < dataset.rowCount(); ++r) {
        // The layout's nodes in their order, each after its parent.
        QVector<DataTreeNode *> made(planned.size(), nullptr);
        made[0] = new DataTreeNode(root, QString(), QString(), DataTreeNode::NoSourceType);
        // Index 0 is the row itself, made above. A parent has a lower index than its children, so
        // made.at(node.parent) is already filled when it is needed.
        for (int i = 1; i < planned.size(); ++i) {
            const NestedLayout::Node &node = planned.at(i);
            made[i] = new DataTreeNode(made.at(node.parent), node.written, QString(),
                                       DataTreeNode::NoSourceType);
            made[i]->setColumn(ColumnIndex(node.column));
            made[i]->setOrder(node.column);
        }
        // Values wait for a second pass because a group's own value must go before its children,
        // which all have to exist by then.
        for (int i = 0; i < planned.size(); ++i) {
            const int c = planned.at(i).valueColumn;
            if (c < 0)
                continue;
            const QString value = dataset.cell(RowIndex(r), ColumnIndex(c));
            // Columns "a" and "a.b" holding 1 and 2 give a group a with an unnamed child 1
            // followed by b with 2. Without valueMembers the 1 stays on the group node, where
            // writeJsonNode does not write it as long as the group has children.
            if (valueMembers && !planned.at(i).children.isEmpty()) {
                // The value of a group goes first, in a member without a name.
                auto *member =
                    new DataTreeNode(nullptr, QString(), value, DataTreeNode::NoSourceType);
                member->setColumn(ColumnIndex(c));
                member->setOrder(c);
                QList<DataTreeNode *> members = made[i]->takeChildren();
                members.prepend(member);
                made[i]->adoptChildren(members);
            } else {
                made[i]->setValue(value);
            }
        }
    }
    if (removeEmpty)
        pruneEmptyNodes(root);
    return root;
}

// Works on a copy of the child list, since children are deleted during the loop. A child may also
// delete itself inside the recursive call, so it must not be touched afterwards; the same holds
// for the caller's node if it has a parent. For a row whose only path is a, b with an empty b, b
// goes first, then a, then the row. The root has no parent and survives.
void pruneEmptyNodes(DataTreeNode *node)
{
    const QList<DataTreeNode *> children = node->children();
    for (DataTreeNode *child : children) {
        if (child->value().isEmpty() && !child->hasChildren())
            delete child;
        else
            pruneEmptyNodes(child);
    }
    if (node->value().isEmpty() && !node->hasChildren() && node->hasParent())
        delete node;
}

void writeJsonNode(QTextStream &stream, const DataTreeNode *node, int indentWidth,
                   const QString &terminator, const QMap<int, JsonType> &types, int *issueCount,
                   QStringList *messages)
{
    // With indentWidth 4 a node at depth 2 starts after 8 spaces; a negative width counts as 0.
    const QString indent(std::max(0, indentWidth) * node->depth(), QLatin1Char(' '));
    const QLatin1String comma(node->hasNextSibling() ? "," : "");
    const QList<DataTreeNode *> &children = node->children();
    // The key comes from the group but the value and its type from the child, because the group's
    // column may be that of a later column that passed through it. Rows are excluded by the depth
    // test and stay objects.
    if (node->depth() > 1 && children.size() == 1 && children.first()->name().isEmpty() &&
        !children.first()->hasChildren()) {
        // A group left with nothing but its own value (its members pruned) is that value, as
        // the row writer writes it.
        stream << indent << QLatin1Char('"') << jsonEscape(node->name()) << QLatin1String("\": ")
               << jsonValueText(children.first(), types, issueCount, messages) << comma
               << terminator;
    } else if (node->hasChildren()) {
        stream << indent;
        // Only a row goes without a key: a nameless group inside a row still needs one.
        if (!node->name().isEmpty() || node->depth() > 1)
            stream << QLatin1Char('"') << jsonEscape(node->name()) << QLatin1String("\": {");
        else
            stream << QLatin1Char('{');
        stream << terminator;
        for (const DataTreeNode *child : node->children())
            writeJsonNode(stream, child, indentWidth, terminator, types, issueCount, messages);
        stream << indent << QLatin1Char('}') << comma << terminator;
    } else if (node->name().isEmpty() && node->depth() <= 1) {
        // A row without members (a dataset without columns) is an empty object.
        stream << indent << QLatin1String("{}") << comma << terminator;
    } else {
        stream << indent << QLatin1Char('"') << jsonEscape(node->name()) << QLatin1String("\": ")
               << jsonValueText(node, types, issueCount, messages) << comma << terminator;
    }
}
