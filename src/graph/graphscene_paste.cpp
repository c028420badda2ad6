#include "graph/graphscene.h"

// Pasting the items of a copied document: copies with new ids and aliases, placed clear of
// the graph, connected among themselves and selected.

#include "app/busycursor.h"
#include "app/globals.h"
#include "data/enumerationsio.h"
#include "graph/connection.h"
#include "graph/itemaliases.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Gap between the graph and items pasted without a point.
const double PasteMargin = 45;
const double PasteGap = 90;
// Width to height beyond which a graph counts as wide, and paste goes below it.
const double WideRatio = 1.3;
// Gap between the graph and a duplicated branch: one grid row.
const double BranchGap = 119.7;

// A copy of original added to the scene and prepared as a copy (a new id, a unique alias).
// The alias is made unique only once the copy is on the scene, so that copies added together
// do not take the same one.
Node *addCopyOf(GraphScene *scene, Node *original)
{
    Node *copy = original->clone();
    // A duplicate's runs give its columns the references the original's give them (under
    // its new id), those the copies below it hold.
    copy->takeColumnIdentityOf(*original);
    scene->addItem(copy);
    copy->connectToScene(scene);
    scene->prepareCopiedItem(copy);
    return copy;
}

} // namespace

QString GraphScene::uniqueAlias(const QString &text) const
{
    return ::uniqueAlias(this, text);
}

void GraphScene::prepareCopiedItem(Node *item)
{
    item->setId(-1);
    // The copy may already be on this scene: its own alias must not count as taken, so that
    // a copy pasted where no item has the name keeps it.
    if (const std::optional<QString> text = item->copyAliasBase()) {
        item->setAlias(QString());
        item->setAlias(uniqueAlias(*text));
    }
    item->detachCopyFromFiles();
}

void GraphScene::paste(const GraphScene *source, const QPointF &point)
{
    const QRectF before = itemsRect();
    QHash<Node *, Node *> copies;
    QMap<int, int> newIds;
    QList<Node *> added;
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    const QList<Node *> originals = source->nodes(false);
    for (Node *original : originals) {
        Node *copy = addCopyOf(this, original);
        copies.insert(original, copy);
        newIds.insert(original->id(), copy->id());
        added << copy;
        minX = std::min(minX, copy->pos().x());
        minY = std::min(minY, copy->pos().y());
    }
    for (Node *copy : qAsConst(added))
        copy->remapSourceIds(newIds);
    QPointF target = point;
    if (target.isNull()) {
        const bool wide = before.width() > 0 && before.height() > 0 &&
                          before.width() / before.height() > WideRatio;
        target = wide ? QPointF(before.left(), before.bottom() + PasteMargin)
                      : QPointF(before.right() + PasteGap, before.top());
    }
    for (Node *copy : qAsConst(added))
        copy->moveBy(target.x() - minX, target.y() - minY);
    QList<QGraphicsItem *> toSelect;
    for (Node *copy : qAsConst(added))
        toSelect << copy;
    const QList<Connection *> links = source->connections(false);
    for (Connection *link : links) {
        Node *start = copies.value(link->startNode());
        Node *end = copies.value(link->endNode());
        if (!start || !end)
            continue;
        auto *connection = new Connection(start, end);
        addItem(connection);
        toSelect << connection;
    }
    for (QGraphicsItem *item : qAsConst(toSelect))
        item->setSelected(true);
    for (Node *copy : qAsConst(added)) {
        auto *transformItem = dynamic_cast<TransformNode *>(copy);
        if (!transformItem || !transformItem->transform())
            continue;
        const QList<Parameter *> options = transformItem->transform()->parameters();
        for (Parameter *option : options) {
            Node *copiedSource = copies.value(Node::fromSourceItem(option->sourceNode()));
            if (copiedSource)
                option->setSourceNode(copiedSource, false);
        }
    }
    Connection::updatePaths(added);
    updateSceneRect();
    emit nodesAdded();
    if (isAutoRunOn())
        run(RunChanges, false);
}

Node *GraphScene::branchRoot() const
{
    // The selected items and the items the selected connections lead to.
    QList<Node *> candidates;
    QSet<Node *> candidateSet;
    const auto addCandidate = [&candidates, &candidateSet](Node *node) {
        if (node && !candidateSet.contains(node)) {
            candidateSet.insert(node);
            candidates << node;
        }
    };
    for (Node *node : nodes(true))
        addCandidate(node);
    for (Connection *link : connections(true))
        addCandidate(link->endNode());
    // The root is the one candidate no other candidate lies upstream of, found in one walk
    // downstream from all of them (asking, for each candidate, whether the others lie below
    // it walked the graph once per candidate: minutes for a long chain selected whole). The
    // graph has no cycles, so when one candidate alone is not below another, every other
    // one lies below it.
    const QSet<Node *> below = Node::downstreamClosureOf(candidates);
    Node *root = nullptr;
    for (Node *candidate : qAsConst(candidates)) {
        if (below.contains(candidate))
            continue;
        if (root)
            return nullptr;
        root = candidate;
    }
    return root;
}

void GraphScene::duplicateNodes(const QList<Node *> &items, QHash<Node *, Node *> &copies)
{
    // Depth first on a stack of our own: a call per level overflowed the thread's stack on a
    // chain of some ten thousand items. Each level copies its items, then goes through them
    // one by one, entering the level of the items below each that have no copy yet.
    struct Level {
        QList<Node *> items;
        int next = 0;
    };
    std::vector<Level> levels;
    const auto enter = [this, &copies, &levels](const QList<Node *> &level) {
        for (Node *item : level)
            copies.insert(item, addCopyOf(this, item));
        levels.push_back(Level{level, 0});
    };
    enter(items);
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next >= level.items.size()) {
            levels.pop_back();
            continue;
        }
        Node *item = level.items.at(level.next++);
        QList<Node *> below;
        for (Node *next : item->downstreamNodes(false)) {
            if (!copies.contains(next) && !below.contains(next))
                below << next;
        }
        if (!below.isEmpty())
            enter(below);
    }
}

void GraphScene::onDuplicateBranch()
{
    Node *root = branchRoot();
    if (!root)
        return;
    BusyCursor busy;
    UndoStep step(QStringLiteral("duplicate branch"));
    clearSelection();
    const QRectF before = itemsRect();
    QHash<Node *, Node *> copies;
    duplicateNodes({root}, copies);
    QMap<int, int> newIds;
    QList<Node *> added;
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        const QList<Node *> upstream = it.key()->upstreamNodes(true);
        for (Node *from : upstream)
            addItem(new Connection(copies.value(from, from), it.value()));
        newIds.insert(it.key()->id(), it.value()->id());
        added << it.value();
    }
    for (Node *copy : qAsConst(added))
        copy->remapSourceIds(newIds);
    const double r = root->center().y();
    double minY = std::numeric_limits<double>::max();
    double maxY = std::numeric_limits<double>::lowest();
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        minY = std::min(minY, it.key()->center().y());
        maxY = std::max(maxY, it.key()->center().y());
    }
    // The copy goes below the graph when the root lies nearer its bottom, else above it.
    const double shift = std::abs(r - before.bottom()) <= std::abs(r - before.top())
                             ? std::abs(before.bottom() - r) + std::abs(minY - r) + BranchGap
                             : -(std::abs(r - before.top()) + std::abs(maxY - r)) - BranchGap;
    for (Node *copy : qAsConst(added)) {
        copy->setCenter(copy->center() + QPointF(0, shift));
        copy->setSelected(true);
        const QList<Connection *> links = copy->connections(2);
        for (Connection *link : links)
            link->setSelected(true);
    }
    for (Node *copy : qAsConst(added)) {
        auto *transformItem = dynamic_cast<TransformNode *>(copy);
        if (!transformItem || !transformItem->transform())
            continue;
        const QList<Parameter *> options = transformItem->transform()->parameters();
        for (Parameter *option : options) {
            if (Node *copiedSource = copies.value(Node::fromSourceItem(option->sourceNode())))
                option->setSourceNode(copiedSource, false);
        }
    }
    Connection::updatePaths(added);
    updateSceneRect();
    emit nodesAdded();
    if (isAutoRunOn())
        run(RunChanges, false);
}
