// Keyboard neighbours of an item on the canvas.

#include "graph/graphscene.h"

#include "graph/node.h"

namespace
{

// Steps through the roots in sorted order without wrapping: with three roots, index 2 and step 1
// give target 3, hence null.
Node *rootNeighbour(const GraphScene *scene, Node *item, int step)
{
    QList<Node *> roots = scene->rootNodes();
    if (roots.size() < 2)
        return nullptr;
    sortByYThenX(roots);
    const int index = roots.indexOf(item);
    // Without this check, index -1 plus step 1 would yield the first root.
    if (index < 0)
        return nullptr;
    const int target = index + step;
    return target >= 0 && target < roots.size() ? roots.at(target) : nullptr;
}

} // namespace

Node *GraphScene::previousNode(Node *item) const
{
    if (!item)
        return nullptr;
    // Items with upstream items move among siblings; root order applies only to the rest.
    if (!item->upstreamNodes(false).isEmpty())
        return item->previousSibling();
    return rootNeighbour(this, item, -1);
}

Node *GraphScene::nextNode(Node *item) const
{
    if (!item)
        return nullptr;
    if (!item->upstreamNodes(false).isEmpty())
        return item->nextSibling();
    return rootNeighbour(this, item, 1);
}
