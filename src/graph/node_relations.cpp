// Connections of an item, the items up- and downstream of it, and canvas order.

#include "graph/node.h"

#include "app/colors.h"
#include "app/settings.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/overlayitems.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

struct PosRecord {
    Node *node;
    double main;
    double other;
};

// Stable sort by the main coordinate; then runs of neighbours whose main coordinate
// differs by less than 1 are ordered by the other coordinate. Unlike a comparator with a
// tolerance, this is a strict weak ordering in each step.
void sortGrouped(QList<Node *> &nodes, bool xMain)
{
    if (nodes.size() < 2)
        return;
    std::vector<PosRecord> records;
    records.reserve(size_t(nodes.size()));
    for (Node *n : qAsConst(nodes)) {
        const QPointF p = n ? n->pos() : QPointF();
        records.push_back({n, xMain ? p.x() : p.y(), xMain ? p.y() : p.x()});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PosRecord &a, const PosRecord &b) { return a.main < b.main; });
    size_t start = 0;
    while (start < records.size()) {
        size_t end = start + 1;
        while (end < records.size() && records[end].main - records[end - 1].main < 1.0)
            ++end;
        if (end - start > 1) {
            std::stable_sort(
                records.begin() + long(start), records.begin() + long(end),
                [](const PosRecord &a, const PosRecord &b) { return a.other < b.other; });
        }
        start = end;
    }
    for (int i = 0; i < nodes.size(); ++i)
        nodes[i] = records[size_t(i)].node;
}

// Every node reached from any of starts by following next (upstreamNodes or downstreamNodes)
// again and again, each once, in one walk; a start itself only when reached from another.
template <typename Starts>
QSet<Node *> closure(const Starts &starts, QList<Node *> (Node::*next)(bool) const)
{
    QSet<Node *> result;
    QList<const Node *> work;
    for (const Node *start : starts)
        work.append(start);
    while (!work.isEmpty()) {
        const Node *q = work.takeLast();
        for (Node *n : (q->*next)(false)) {
            if (!result.contains(n)) {
                result.insert(n);
                work.append(n);
            }
        }
    }
    return result;
}

// The closure of one start; start itself only with includeSelf.
QSet<Node *> closure(const Node *start, QList<Node *> (Node::*next)(bool) const, bool includeSelf)
{
    QSet<Node *> result = closure(QList<const Node *>{start}, next);
    if (includeSelf)
        result.insert(const_cast<Node *>(start));
    return result;
}

} // namespace

void sortByXThenY(QList<Node *> &nodes)
{
    sortGrouped(nodes, true);
}

void sortByYThenX(QList<Node *> &nodes)
{
    sortGrouped(nodes, false);
}

void sortByY(QList<Node *> &nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node *a, const Node *b) { return a->pos().y() < b->pos().y(); });
}

// --- Connections --------------------------------------------------------------------------

void Node::addConnection(Connection *connection)
{
    if (connection)
        m_connectionList.append(connection);
}

QList<Connection *> Node::connections(int direction) const
{
    QList<Connection *> result;
    for (Connection *c : m_connectionList) {
        const bool out = c->startNode() == this;
        const bool in = c->endNode() == this;
        if ((direction == ConnectionOutgoing && out) || (direction == ConnectionIncoming && in) ||
            direction == ConnectionAll)
            result.append(c);
    }
    return result;
}

void Node::removeConnection(Connection *connection)
{
    if (connection)
        m_connectionList.removeAll(connection);
}

void Node::deleteConnections(int direction)
{
    const QList<Connection *> list = connections(direction);
    for (Connection *c : list) {
        if (c->startNode())
            c->startNode()->removeConnection(c);
        if (c->endNode())
            c->endNode()->removeConnection(c);
        if (c->scene())
            c->scene()->removeItem(c);
        delete c;
    }
}

void Node::deleteWithConnections()
{
    const QList<Connection *> out = connections(ConnectionOutgoing);
    for (Connection *c : out) {
        Node *end = c->endNode();
        if (end) {
            end->setStatus(StatusToDo, false);
            end->removeConnection(c);
        }
        removeConnection(c);
        delete c;
    }
    const QList<Connection *> in = connections(ConnectionIncoming);
    for (Connection *c : in) {
        if (c->startNode())
            c->startNode()->removeConnection(c);
        removeConnection(c);
        delete c;
    }
    delete this;
}

// --- Relations ----------------------------------------------------------------------------

QList<Node *> Node::upstreamNodes(bool sorted) const
{
    QList<Node *> result;
    for (Connection *c : m_connectionList) {
        if (c->endNode() == this && c->startNode())
            result.append(c->startNode());
    }
    if (sorted && result.size() > 1)
        sortByYThenX(result);
    return result;
}

QList<Node *> Node::downstreamNodes(bool sorted) const
{
    QList<Node *> result;
    for (Connection *c : m_connectionList) {
        if (c->startNode() == this && c->endNode())
            result.append(c->endNode());
    }
    if (sorted && result.size() > 1)
        sortByYThenX(result);
    return result;
}

Node *Node::singleUpstreamNode() const
{
    const QList<Node *> up = upstreamNodes(false);
    return up.size() == 1 ? up.first() : nullptr;
}

bool Node::hasDirectUpstream(const Node *other) const
{
    if (!other)
        return false;
    const QList<Connection *> out = other->connections(ConnectionOutgoing);
    return std::any_of(out.begin(), out.end(),
                       [this](const Connection *c) { return c->endNode() == this; });
}

QList<Node *> Node::siblings(bool includeSelf) const
{
    QList<Node *> result;
    QSet<Node *> seen;
    for (Node *u : upstreamNodes(false)) {
        for (Node *d : u->downstreamNodes(false)) {
            if (d == this && !includeSelf)
                continue;
            if (!seen.contains(d)) {
                seen.insert(d);
                result.append(d);
            }
        }
    }
    return result;
}

Node *Node::previousSibling() const
{
    QList<Node *> list = siblings(true);
    sortByYThenX(list);
    const int i = list.indexOf(const_cast<Node *>(this));
    return i > 0 ? list.at(i - 1) : nullptr;
}

Node *Node::nextSibling() const
{
    QList<Node *> list = siblings(true);
    sortByYThenX(list);
    const int i = list.indexOf(const_cast<Node *>(this));
    return i >= 0 && i + 1 < list.size() ? list.at(i + 1) : nullptr;
}

QSet<Node *> Node::upstreamClosure(bool includeSelf) const
{
    return closure(this, &Node::upstreamNodes, includeSelf);
}

QSet<Node *> Node::downstreamClosure(bool includeSelf) const
{
    return closure(this, &Node::downstreamNodes, includeSelf);
}

QSet<Node *> Node::downstreamClosureOf(const QList<Node *> &nodes)
{
    return closure(nodes, &Node::downstreamNodes);
}

QSet<Node *> Node::upstreamClosureOf(const QList<Node *> &nodes)
{
    return closure(nodes, &Node::upstreamNodes);
}

QSet<Node *> Node::upstreamSet() const
{
    return upstreamClosure(false);
}

QSet<Node *> Node::upstreamOfType(int type, bool includeSelf) const
{
    QSet<Node *> result;
    for (Node *n : upstreamClosure(includeSelf)) {
        if (n->type() == type)
            result.insert(n);
    }
    return result;
}

QSet<Node *> Node::downstreamOfType(int type, bool includeSelf) const
{
    QSet<Node *> result;
    for (Node *n : downstreamClosure(includeSelf)) {
        if (n->type() == type)
            result.insert(n);
    }
    return result;
}

QSet<TransformNode *> Node::downstreamTransforms(bool all) const
{
    QSet<TransformNode *> result;
    const QList<Node *> candidates =
        all ? downstreamClosure(false).values() : downstreamNodes(false);
    for (Node *n : candidates) {
        if (n->type() == TransformItemType)
            result.insert(static_cast<TransformNode *>(n));
    }
    return result;
}

bool Node::isUpstreamOf(const Node *other) const
{
    if (!other)
        return false;
    QSet<const Node *> seen;
    QList<const Node *> work{other};
    while (!work.isEmpty()) {
        const Node *q = work.takeLast();
        for (Node *n : q->upstreamNodes(false)) {
            if (n == this)
                return true;
            if (!seen.contains(n)) {
                seen.insert(n);
                work.append(n);
            }
        }
    }
    return false;
}

namespace
{

int depthOf(const Node *node, QHash<const Node *, int> &memo)
{
    const auto it = memo.constFind(node);
    if (it != memo.constEnd())
        return it.value();
    int depth = 0;
    for (Node *u : node->upstreamNodes(false))
        depth = std::max(depth, depthOf(u, memo) + 1);
    memo.insert(node, depth);
    return depth;
}

// Calls `reached(below, up)` for every item `up` that passes its rows on and is the nearest
// such item above `from`, through the items that do not (each walked once); `below` is the
// item `up` feeds. An item above reached through two items is passed once for each.
void forEachNearestPassingRows(const Node *from,
                               const std::function<void(const Node *, const Node *)> &reached)
{
    QList<const Node *> pending{from};
    QSet<const Node *> seen{from};
    while (!pending.isEmpty()) {
        const Node *item = pending.takeFirst();
        for (const Node *up : item->upstreamNodes(true)) {
            if (itemPassesRows(up)) {
                reached(item, up);
            } else if (!seen.contains(up)) {
                seen.insert(up);
                pending.append(up);
            }
        }
    }
}

} // namespace

int Node::depth() const
{
    QHash<const Node *, int> memo;
    return depthOf(this, memo);
}

bool Node::allUpstreamDone() const
{
    const QList<Node *> up = upstreamNodes(false);
    return std::all_of(up.begin(), up.end(), [](const Node *n) { return itemPassesRows(n); });
}

bool Node::passesOutputOnError() const
{
    return false;
}

QList<const Dataset *> Node::datasetsAboveError() const
{
    QList<const Dataset *> above;
    const auto failed = [](const Node *n) {
        return n->status() == StatusError && !n->passesOutputOnError();
    };
    const QSet<Node *> closure = upstreamClosure(false);
    if (!failed(this) && std::none_of(closure.cbegin(), closure.cend(), failed))
        return above;
    // Up through the items that do not pass their rows on, to the nearest that do.
    QSet<const Node *> taken;
    forEachNearestPassingRows(this, [&above, &taken](const Node *, const Node *up) {
        if (!taken.contains(up)) {
            taken.insert(up);
            above.append(up->dataset());
        }
    });
    return above;
}

QList<SourceItem::ColumnsAbove> Node::columnsChangedAbove() const
{
    QList<ColumnsAbove> changed;
    if (itemPassesRows(this))
        return changed;
    // Up through the items that wait, to the nearest that pass their rows on.
    forEachNearestPassingRows(this, [&changed](const Node *item, const Node *up) {
        const auto then = item->m_upstreamColumnsAtRun.constFind(up->id());
        if (then != item->m_upstreamColumnsAtRun.cend() && *then != up->dataset()->columnRefs())
            changed.append({up->dataset(), *then});
    });
    return changed;
}

bool Node::columnsMovedAbove() const
{
    const GraphScene *s = graphScene();
    if (!s || itemPassesRows(this))
        return false;
    // Up through the items that wait, to the nearest that pass their rows on.
    bool moved = false;
    forEachNearestPassingRows(this, [s, &moved](const Node *, const Node *up) {
        for (const ColumnRef &ref : up->dataset()->columnRefs()) {
            if (moved)
                return;
            const Node *owner = ref.isNull() ? nullptr : s->nodeById(ref.itemId());
            moved = owner && owner->columnRefRunAfresh(ref) != ref;
        }
    });
    return moved;
}

bool Node::boundHeader(QStringList *names) const
{
    QStringList held;
    if (!m_columnIdentity.boundHeader(&held))
        return false;
    const Dataset *data = dataset();
    if (data->hasColumns() && data->hasHeader()) {
        const QList<ColumnRef> refs = data->columnRefs();
        const QStringList header = data->headerNames();
        held.clear();
        for (int c = 0; c < refs.size(); ++c) {
            if (refs.at(c).itemId() == m_id)
                held.append(header.value(c));
        }
        if (held.isEmpty())
            return false;
    }
    *names = held;
    return true;
}

QList<ColumnRef> Node::columnsAsSaved(QHash<ColumnRef, QString> *names) const
{
    const GraphScene *s = graphScene();
    if (!s)
        return {};
    QList<ColumnRef> columns = dataset()->columnRefs();
    QSet<int> owners;
    for (const ColumnRef &ref : qAsConst(columns)) {
        if (!ref.isNull())
            owners.insert(ref.itemId());
    }
    bool changed = false;
    for (int ownerId : qAsConst(owners)) {
        const Node *owner = s->nodeById(ownerId);
        if (!owner)
            continue;
        const QList<ColumnRef> &saved = owner->m_columnIdentity.savedRefs();
        if (saved.isEmpty())
            continue;
        // The item read the header it was saved with: its columns stand where they stood.
        const QList<ColumnRef> &read = owner->m_columnIdentity.readOwnRefs();
        if (read == saved)
            continue;
        changed = true;
        // The places the saved header's columns that were read hold, filled in its order; those
        // it lacks now stand after the one before them in it (first, where none is), and the
        // columns it did not have come after every other, in the order read: a text kept as
        // read names them by places past the saved header's, as a text read again in the
        // session does. Those the item read but that do not reach this item (taken out on the
        // way) stood nowhere here then either.
        const QSet<ColumnRef> savedSet(saved.cbegin(), saved.cend());
        const QSet<ColumnRef> readSet(read.cbegin(), read.cend());
        const QSet<ColumnRef> here(columns.cbegin(), columns.cend());
        QList<ColumnRef> present;
        for (const ColumnRef &ref : saved) {
            if (here.contains(ref))
                present.append(ref);
        }
        int next = 0;
        for (ColumnRef &ref : columns) {
            if (savedSet.contains(ref))
                ref = present.at(next++);
        }
        const QStringList &savedNames = owner->m_columnIdentity.savedNames();
        QList<ColumnRef> placed;
        int k = 0;
        auto placeGoneUpTo = [&](const ColumnRef &upTo) {
            for (; k < saved.size() && saved.at(k) != upTo; ++k) {
                // Only those the file lacks now are placed: gone, they are missing here.
                if (!readSet.contains(saved.at(k))) {
                    placed.append(saved.at(k));
                    if (names)
                        names->insert(saved.at(k), savedNames.value(k));
                }
            }
        };
        bool leading = present.isEmpty();
        QList<ColumnRef> unsaved;
        for (const ColumnRef &ref : qAsConst(columns)) {
            if (ref.itemId() == ownerId && !savedSet.contains(ref)) {
                unsaved.append(ref);
                // Where nothing of the saved header was read, it stands at the first column
                // the item read now.
                if (leading) {
                    placeGoneUpTo(ColumnRef());
                    leading = false;
                }
                continue;
            }
            if (savedSet.contains(ref)) {
                placeGoneUpTo(ref);
                ++k;
            }
            placed.append(ref);
        }
        placeGoneUpTo(ColumnRef());
        columns = placed + unsaved;
    }
    return changed ? columns : QList<ColumnRef>();
}

bool Node::canStartConnection() const
{
    if (connections(ConnectionOutgoing).size() >= maxOutputs())
        return false;
    GraphScene *s = graphScene();
    return s && !s->connectTargets(const_cast<Node *>(this)).isEmpty();
}
