#include "graph/graphscene.h"

// Deleting the selection with bridging, and selecting everything or the n-th input or output.

#include "app/globals.h"
#include "graph/connection.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QGraphicsView>
#include <QPair>
#include <QSet>

namespace
{

// Connects U to every unselected downstream item of X in X's place. The options of a
// downstream transform that refer to X are taken before its connection goes, because
// detaching clears them.
void bridge(GraphScene *scene, Node *x, Connection *incoming)
{
    Node *upstream = incoming->startNode();
    // What lies below x is marked by the caller.
    x->setStatus(StatusToDo, false);
    incoming->detachAndDelete();
    const QList<Connection *> outgoing = x->connections(0);
    for (Connection *link : outgoing) {
        Node *downstream = link->endNode();
        if (!downstream || downstream->isSelected())
            continue;
        QList<Parameter *> referring;
        auto *transformItem = dynamic_cast<TransformNode *>(downstream);
        if (transformItem && transformItem->transform())
            referring = transformItem->transform()->parametersForSource(x);
        link->detachAndDelete();
        scene->addItem(new Connection(upstream, downstream));
        for (Parameter *option : qAsConst(referring))
            option->setSourceNode(upstream, false);
        if (transformItem)
            transformItem->setUpstream(true);
    }
}

void removeDuplicateConnections(const QList<Connection *> &links)
{
    QSet<QPair<Node *, Node *>> seen;
    for (Connection *link : links) {
        const QPair<Node *, Node *> ends(link->startNode(), link->endNode());
        if (seen.contains(ends))
            link->detachAndDelete();
        else
            seen.insert(ends);
    }
}

} // namespace

void GraphScene::deleteSelected()
{
    // What the deleted connections and items lead to needs updating: marked in one walk
    // before anything goes.
    const QList<Connection *> selectedLinks = connections(true);
    const QList<Node *> selected = nodes(true);
    QList<Node *> ends;
    for (Connection *link : selectedLinks)
        ends << link->endNode();
    for (Node *node : selected) {
        for (Connection *link : node->connections(ConnectionOutgoing))
            ends << link->endNode();
    }
    ends.removeAll(nullptr);
    Node::setStatusWithDownstream(ends, StatusToDo);
    for (Connection *link : selectedLinks)
        link->detachAndDelete();
    for (Node *node : selected) {
        if (node->type() != TransformItemType)
            continue;
        const QList<Connection *> incoming = node->connections(1);
        if (incoming.size() != 1 || node->connections(0).isEmpty())
            continue;
        Node *upstream = incoming.first()->startNode();
        if (!upstream || upstream->isSelected())
            continue;
        bridge(this, node, incoming.first());
    }
    for (Node *node : selected)
        node->deleteWithConnections();
    removeDuplicateConnections(connections(false));
    Connection::updatePaths(nodes(false));
    updateSceneRect();
    if (isAutoRunOn())
        run(RunChanges, false);
    emit nodesDeleted();
}

void GraphScene::selectAll()
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        if (item->flags() & QGraphicsItem::ItemIsSelectable)
            item->setSelected(true);
    }
}

void GraphScene::selectInputByIndex(int index)
{
    selectByIndex(InputItemType, index);
}

void GraphScene::selectOutputByIndex(int index)
{
    selectByIndex(OutputItemType, index);
}

void GraphScene::selectByIndex(int type, int index)
{
    QList<Node *> candidates = nodesOfType(type, false);
    if (index < 0 || index > 9 || index >= candidates.size())
        return;
    sortByYThenX(candidates);
    clearSelection();
    Node *chosen = candidates.at(index);
    chosen->setSelected(true);
    const QList<QGraphicsView *> shownIn = views();
    if (!shownIn.isEmpty())
        shownIn.first()->ensureVisible(chosen, 50, 50);
}

void GraphScene::disconnectSelected(int direction)
{
    // What loses a connection needs updating, and everything below it: marked in one walk
    // before any connection goes.
    const QList<Node *> selected = nodes(true);
    QList<Node *> losing;
    for (Node *node : selected) {
        if ((direction == 1 || direction == 2) && !node->connections(1).isEmpty())
            losing << node;
        else if (direction == 0 || direction == 2)
            losing << node->downstreamNodes(false);
    }
    Node::setStatusWithDownstream(losing, StatusToDo);
    for (Node *node : selected) {
        if (!node->connections(2).isEmpty())
            node->deleteConnections(direction);
    }
    Connection::updatePaths(nodes(false));
    if (isAutoRunOn())
        run(RunChanges, false);
}

int GraphScene::columnOptionsAtRisk(bool includeSelected) const
{
    QSet<TransformNode *> atRisk;
    auto consider = [&](Node *node) {
        auto *transformItem = dynamic_cast<TransformNode *>(node);
        if (transformItem && (includeSelected || !transformItem->isSelected()))
            atRisk.insert(transformItem);
    };
    // The transforms the selected connections lead to, the selected items, and everything
    // downstream of either, walked once for all of them (a walk per item made deleting a long
    // chain selected whole quadratic).
    QList<Node *> starts;
    const QList<Connection *> links = connections(true);
    for (Connection *link : links) {
        Node *end = link->endNode();
        if (!end || end->type() != TransformItemType)
            continue;
        consider(end);
        starts << end;
    }
    const QList<Node *> selected = nodes(true);
    for (Node *node : selected) {
        starts << node;
        if (includeSelected)
            consider(node);
    }
    for (Node *next : Node::downstreamClosureOf(starts))
        consider(next);
    int count = 0;
    for (TransformNode *transformItem : qAsConst(atRisk))
        count += transformItem->columnOptionCount();
    return count;
}

void GraphScene::onHighlightTransformNodes(bool on, int transformType)
{
    for (TransformNode *transformItem : transformNodes(false)) {
        if (transformItem->transform() && transformItem->transform()->typeId() == transformType)
            transformItem->setHighlighted(on);
    }
}
