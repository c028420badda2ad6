#include "graph/graphscene.h"

// Deep copies of a scene for the undo history and the batch run, and the comparison that
// tells whether an edit changed anything.

#include "graph/connection.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace
{

// Index of the status among the leading state values of every item (id, alias, comment,
// number of connections, status).
const int StatusStateIndex = 4;

bool sameCoordinate(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b));
}

// The state values without the status: running items changes their status but is no edit,
// so a step around it must still count as empty.
QVariantList editableState(const Node *node)
{
    QVariantList values = node->stateValues();
    if (values.size() > StatusStateIndex)
        values.removeAt(StatusStateIndex);
    return values;
}

// A copy that runs as the document opened afresh would (a batch row's): its options hold the
// texts a save writes, and an input or a transform the header of its own columns a save writes
// with them, which its first result lines up with the one it gives.
void holdAsDocument(Node &item, const Node &original)
{
    item.holdColumnsAsDocument(original);
    QStringList names;
    const bool givesOwnColumns =
        original.type() == InputItemType || original.type() == TransformItemType;
    if (givesOwnColumns && original.boundHeader(&names))
        item.bindToSavedHeader(names);
}

QMap<int, Node *> nodesById(const GraphScene *scene)
{
    QMap<int, Node *> byId;
    const QList<Node *> nodes = scene->nodes(false);
    for (Node *node : nodes)
        byId.insert(node->id(), node);
    return byId;
}

} // namespace

GraphScene *GraphScene::clone(CloneUse use) const
{
    auto *copy = new GraphScene(parent());
    copy->m_snapToGrid = m_snapToGrid;
    QHash<Node *, Node *> copies;
    const QList<Node *> originals = nodes(false);
    for (Node *original : originals) {
        Node *item = original->clone();
        // Run again or taking over the original's result, a session copy gives its columns
        // the references the copies below it hold.
        if (use == SessionCopy)
            item->takeColumnIdentityOf(*original);
        else
            holdAsDocument(*item, *original);
        copy->addItem(item);
        item->connectToScene(copy);
        copies.insert(original, item);
    }
    copy->setWatchersActive(false);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        auto *transformItem = dynamic_cast<TransformNode *>(it.value());
        if (!transformItem || !transformItem->transform())
            continue;
        const QList<Parameter *> options = transformItem->transform()->parameters();
        for (Parameter *option : options) {
            Node *source = Node::fromSourceItem(option->sourceNode());
            if (source && copies.contains(source))
                option->setSourceNode(copies.value(source), false);
        }
    }
    const QList<Connection *> links = connections(false);
    for (Connection *link : links) {
        Node *start = copies.value(link->startNode());
        Node *end = copies.value(link->endNode());
        if (start && end)
            copy->addItem(new Connection(start, end));
    }
    Connection::updatePaths(copy->nodes(false));
    copy->updateSceneRect();
    return copy;
}

void GraphScene::addUndoSetting(const QString &key, const QVariant &before, const QVariant &after)
{
    for (UndoSettingChange &change : m_undoSettings) {
        if (change.key == key) {
            change.after = after;
            return;
        }
    }
    m_undoSettings.append({key, before, after});
}

bool GraphScene::sameItems(const GraphScene *a, const GraphScene *b)
{
    const QMap<int, Node *> left = nodesById(a);
    const QMap<int, Node *> right = nodesById(b);
    if (left.size() != right.size())
        return false;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const Node *other = right.value(it.key());
        if (!other)
            return false;
        const QPointF p = it.value()->pos();
        const QPointF q = other->pos();
        if (!sameCoordinate(p.x(), q.x()) || !sameCoordinate(p.y(), q.y()))
            return false;
        if (editableState(it.value()) != editableState(other))
            return false;
    }
    return true;
}

void GraphScene::setWatchersActive(bool on)
{
    for (Node *item : nodes(false))
        item->setWatcherActive(on);
}
