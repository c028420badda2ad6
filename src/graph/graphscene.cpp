/*
 * Holds the nodes and connections of a graph and answers questions about them: by type, status,
 * selection, position or text. Nearly all queries go through nodes(), which picks the nodes out of
 * the scene's items, topmost first, on each call; nothing is cached. Connecting by hand is a state
 * of its own: startConnecting() sets the guide, the source node and the target markers, and
 * cancelConnecting() undoes all three. That must happen before items are deleted, as the guide is
 * an item of the scene too.
 */
#include "graph/graphscene.h"

#include "app/colors.h"
#include "app/dialoghooks.h"
#include "data/numbertext.h"
#include "graph/connection.h"
#include "graph/node.h"
#include "graph/notenode.h"
#include "graph/overlayitems.h"
#include "graph/transformnode.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPalette>
#include <QSignalBlocker>
#include <QTextDocumentFragment>

#include <algorithm>

GraphScene::GraphScene(QObject *parent) : QGraphicsScene(parent)
{
    // No spatial index: the tree index puts an item into every cell of the scene it covers
    // and sizes its cells by the item count, so items stacked at one position (a document
    // whose items were all placed at one point) cost memory and time with the square of
    // their number. A canvas holds few enough items to look through them all.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

GraphScene::~GraphScene()
{
    // Items reach back into the scene while they go (connections, markers), so they are
    // deleted while the scene object is still whole.
    cancelConnecting();
    clear();
}

void GraphScene::deleteAllItems()
{
    // Listeners hear nothing from the scene during the deletion, so a caller has to refresh
    // whatever depends on the selection or the items.
    const QSignalBlocker blocker(this);
    // The guide and the item being connected from go with the other items; forget them first
    // so that nothing uses them afterwards.
    cancelConnecting();
    // Nodes delete their own child items (markers, timing bar); connections belong to the
    // scene. Top-level items only, so that nothing is deleted twice.
    QList<Connection *> links;
    QList<QGraphicsItem *> others;
    for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
        // Child items are also in the list but go with their parents.
        if (item->parentItem())
            continue;
        if (auto *c = dynamic_cast<Connection *>(item))
            links.append(c);
        else
            others.append(item);
    }
    // Connections first: a deleted node must not leave dangling entries in another node's
    // connection list while that node still exists.
    for (Connection *c : qAsConst(links)) {
        if (c->startNode())
            c->startNode()->removeConnection(c);
        if (c->endNode())
            c->endNode()->removeConnection(c);
        delete c;
    }
    qDeleteAll(others);
    update();
}

// Null returns the scene to the application's colours, see colors(). No repaint is asked for here.
void GraphScene::setColors(Colors *colors)
{
    m_colors = colors;
}

Colors *GraphScene::colors() const
{
    return m_colors ? m_colors : applicationColors();
}

void GraphScene::updateSceneRect()
{
    // Only nodes count towards the rectangle, not connections. Without nodes the null rectangle
    // grows to 90 by 90 around the origin. Once set, the scene rectangle no longer follows the
    // items by itself, so this has to be called after changes.
    setSceneRect(itemsRect().adjusted(-45, -45, 45, 45));
}

// --- Queries ------------------------------------------------------------------------------

void GraphScene::clearItemData()
{
    const QList<Node *> all = nodes(false);
    for (Node *node : all) {
        node->clearDataset();
        node->setStatus(StatusToDo, false);
    }
}

QList<Node *> GraphScene::nodes(bool selectedOnly) const
{
    QList<Node *> result;
    // Descending order puts the topmost item first, and callers receive the nodes in that order.
    // Those that need reading order must sort, as findItems() does.
    for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
        if (selectedOnly && !item->isSelected())
            continue;
        if (auto *n = dynamic_cast<Node *>(item))
            result.append(n);
    }
    return result;
}

QList<Connection *> GraphScene::connections(bool selectedOnly) const
{
    QList<Connection *> result;
    for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
        if (selectedOnly && !item->isSelected())
            continue;
        if (auto *c = dynamic_cast<Connection *>(item))
            result.append(c);
    }
    return result;
}

QList<Node *> GraphScene::nodesOfType(int type, bool selectedOnly) const
{
    QList<Node *> result;
    for (Node *n : nodes(selectedOnly)) {
        if (n->type() == type)
            result.append(n);
    }
    return result;
}

QList<TransformNode *> GraphScene::transformNodes(bool selectedOnly) const
{
    return nodesOfClass<TransformNode>(selectedOnly);
}

QList<NoteNode *> GraphScene::noteNodes(bool selectedOnly) const
{
    return nodesOfClass<NoteNode>(selectedOnly);
}

// Looks through the whole scene on each call and returns null for an unknown id. Should two nodes
// share an id, the topmost is returned.
Node *GraphScene::nodeById(int id) const
{
    for (Node *n : nodes(false)) {
        if (n->id() == id)
            return n;
    }
    return nullptr;
}

QList<Node *> GraphScene::nodesWithStatus(int status, bool selectedOnly) const
{
    QList<Node *> result;
    for (Node *n : nodes(selectedOnly)) {
        if (n->status() == status)
            result.append(n);
    }
    return result;
}

// Nodes without any connection count as roots too.
QList<Node *> GraphScene::rootNodes() const
{
    QList<Node *> result;
    for (Node *n : nodes(false)) {
        if (n->upstreamNodes(false).isEmpty())
            result.append(n);
    }
    return result;
}

QRectF GraphScene::itemsRect() const
{
    // Uniting with a null rectangle yields the other one, so the origin is not drawn into the
    // result by the first node.
    QRectF rect;
    for (Node *n : nodes(false))
        rect |= n->mapRectToScene(n->boundingRect());
    return rect;
}

QList<Node *> GraphScene::collidingNodes(Node *node) const
{
    QList<Node *> result;
    if (!node)
        return result;
    // Qt leaves the node itself out of its colliding items, so overlapsOtherNode() need not put it
    // in `ignore`. The cast drops connections and markers.
    for (QGraphicsItem *item : collidingItems(node, Qt::IntersectsItemShape)) {
        if (auto *n = dynamic_cast<Node *>(item))
            result.append(n);
    }
    return result;
}

bool GraphScene::overlapsOtherNode(Node *node, const QList<Node *> &ignore) const
{
    const QList<Node *> hits = collidingNodes(node);
    return std::any_of(hits.begin(), hits.end(),
                       [&ignore](Node *n) { return !ignore.contains(n); });
}

// Lists the nodes that may take a new connection from `from`. Left out are the node itself, nodes
// with no free input, those it already feeds directly, and those upstream of it, which would close
// a cycle. With A to B to C, starting at C offers neither A nor B; starting at A skips B but
// offers C if it has an input free.
QList<Node *> GraphScene::connectTargets(Node *from) const
{
    QList<Node *> result;
    if (!from)
        return result;
    const QSet<Node *> upstream = from->upstreamClosure(false);
    for (Node *t : nodes(false)) {
        if (t == from || t->connections(ConnectionIncoming).size() >= t->maxInputs() ||
            t->hasDirectUpstream(from) || upstream.contains(t))
            continue;
        result.append(t);
    }
    return result;
}

void GraphScene::startConnecting(Node *from)
{
    if (!from)
        return;
    // A connection already being drawn is ended first; otherwise its guide and markers would stay
    // behind and its source node would remain fixed.
    cancelConnecting();
    const QRectF b = from->boundingRect();
    // The guide starts with no length at the middle of the node's right edge.
    const QPointF start = from->mapToScene(QPointF(b.right(), b.center().y()));
    m_connectionGuide = new ConnectionGuide(QLineF(start, start), colors()->color(RoleArrow),
                                            connectionThickness() + 2);
    addItem(m_connectionGuide);
    m_connectFrom = from;
    // Keeps a drag from moving the node while the connection is drawn; cancelConnecting() makes it
    // movable again.
    from->setFlag(QGraphicsItem::ItemIsMovable, false);
    clearSelection();
    for (Node *t : connectTargets(from))
        t->showConnectToMarker();
    update();
}

// Can be called at any time: with no connection being drawn, both pointers are null and nothing
// happens. Deleting the guide also takes it out of the scene.
void GraphScene::cancelConnecting()
{
    if (m_connectionGuide) {
        delete m_connectionGuide;
        m_connectionGuide = nullptr;
        for (Node *n : nodes(false))
            n->hideConnectToMarker();
    }
    if (m_connectFrom) {
        m_connectFrom->setFlag(QGraphicsItem::ItemIsMovable, true);
        m_connectFrom = nullptr;
    }
}

// Finds nodes of the requested kinds by text. With matchAll each word must occur somewhere, though
// not in the same place: "a" in the name and "b" in the comment satisfy both words. Without it one
// word is enough.
QList<Node *> GraphScene::findItems(const QStringList &words, bool matchAll, bool inNames,
                                    bool inComments, bool inOptions, bool inIds, bool inColumnNames,
                                    bool inData, bool inputs, bool transforms, bool outputs,
                                    bool charts, bool notes, Qt::CaseSensitivity cs) const
{
    QList<Node *> found;
    for (Node *n : nodes(false)) {
        const int t = n->type();
        const bool kindAsked = (t == InputItemType && inputs) ||
                               (t == TransformItemType && transforms) ||
                               (t == OutputItemType && outputs) || (t == ChartItemType && charts) ||
                               (t == NoteItemType && notes);
        if (!kindAsked)
            continue;
        // The option rows as Details shows them: their labels, and their values as plain text.
        QStringList optionTexts;
        // Option values are converted from HTML at most once per node, and only when a word was
        // not found in the name, id or comment before.
        bool optionTextsRead = false;
        auto matches = [&](const QString &word) {
            if (inNames && n->label().contains(word, cs))
                return true;
            // Ids are compared with case regardless of `cs`.
            if (inIds && intText(n->id(), false).contains(word, Qt::CaseSensitive))
                return true;
            if (inComments && n->comment().contains(word, cs))
                return true;
            if (inOptions) {
                if (!optionTextsRead) {
                    optionTexts = n->propertyNames();
                    for (const PropertyRow &row : n->propertyRows(false))
                        optionTexts.append(
                            QTextDocumentFragment::fromHtml(row.value).toPlainText());
                    optionTextsRead = true;
                }
                for (const QString &text : qAsConst(optionTexts)) {
                    if (text.contains(word, cs))
                        return true;
                }
            }
            const Dataset *data = n->dataset();
            if (inColumnNames && data && data->headerContains(word, cs))
                return true;
            return inData && data && data->contains(word, cs);
        };
        // Starting from matchAll settles an empty word list: every node of the requested kinds is
        // found with it, none without it.
        bool isFound = matchAll;
        for (const QString &word : words) {
            const bool m = matches(word);
            if (matchAll && !m) {
                isFound = false;
                break;
            }
            if (!matchAll && m) {
                isFound = true;
                break;
            }
        }
        if (isFound)
            found.append(n);
    }
    // nodes() delivers stacking order, which changes as items are raised, so the hits are sorted
    // before they are returned.
    sortByYThenX(found);
    return found;
}

// --- Colours ------------------------------------------------------------------------------

QColor GraphScene::themeColor(int role, bool strong) const
{
    const QColor c = colors()->color(role);
    return strong ? c : lightenColor(c);
}

double GraphScene::connectionThickness() const
{
    return colors()->connectionThickness();
}

int GraphScene::gradientEffect() const
{
    return colors()->gradientEffect();
}

QColor GraphScene::selectionColor() const
{
    const QColor c = colors()->color(RoleSelection);
    // A theme may leave the selection colour invalid; the system's highlight colour then stands
    // in.
    return c.isValid() ? c : QGuiApplication::palette().color(QPalette::Highlight);
}

// --- Slots --------------------------------------------------------------------------------

void GraphScene::onPosChanged(const QList<Node *> &nodes)
{
    onNodesMoved(nodes);
}

// --- Comparing items -------------------------------------------------------------------------

namespace
{
// True for an empty list, so both callers check the number of selected nodes as well.
bool allUpToDate(const QList<Node *> &items)
{
    return std::all_of(items.begin(), items.end(),
                       [](const Node *item) { return item->status() == StatusDone; });
}
} // namespace

// Takes exactly two nodes, whereas comparing headers accepts two or more; in both cases each must
// have StatusDone.
bool GraphScene::canCompareDatasets() const
{
    const QList<Node *> selected = nodes(true);
    return selected.size() == 2 && allUpToDate(selected);
}

bool GraphScene::canCompareHeaders() const
{
    const QList<Node *> selected = nodes(true);
    return selected.size() > 1 && allUpToDate(selected);
}

void GraphScene::onCompareHeaders()
{
    // The condition is tested again here, so triggering the slot with an unsuitable selection does
    // nothing. Without dialog hooks it does nothing either.
    if (!canCompareHeaders())
        return;
    if (DialogHooks *hooks = dialogHooks())
        hooks->compareHeaders(view(), nodes(true));
}

void GraphScene::onCompareDatasets()
{
    if (!canCompareDatasets())
        return;
    // The two nodes are passed topmost first, not in the order they were selected.
    if (DialogHooks *hooks = dialogHooks())
        hooks->compareDatasets(view(), nodes(true));
}
