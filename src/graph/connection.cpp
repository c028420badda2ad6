/*
 * Draws the edge between two nodes as a curve with an arrow head, and shares out the room where
 * several edges meet at one node. The static updatePaths() first sets offsets and leads for the
 * connections around the given nodes; updatePath() then turns them into the curve and head that
 * paint() and shape() use. After a node moves or gains a connection, updatePaths() has to run
 * again before the drawing fits. Colours and thickness come from the GraphScene, or from the
 * application's colours outside one.
 */
#include "graph/connection.h"

#include "app/colors.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace
{

// The routing uses this value for pi; stored layouts depend on it.
constexpr double Pi = 3.1412;
constexpr double FullTurn = 2 * Pi;

// Brings an angle into the range from 0 up to, but not including, FullTurn. The second loop must
// follow the first: a tiny negative angle plus FullTurn can round to FullTurn itself, which then
// becomes 0.
double normaliseAngle(double a)
{
    while (a < 0)
        a += FullTurn;
    while (a >= FullTurn)
        a -= FullTurn;
    return a;
}

GraphScene *sceneOf(const QGraphicsItem *item)
{
    return item ? qobject_cast<GraphScene *>(item->scene()) : nullptr;
}

QColor arrowColour(const QGraphicsItem *item, bool strong)
{
    if (GraphScene *s = sceneOf(item))
        return s->themeColor(RoleArrow, strong);
    const QColor c = applicationColors()->color(RoleArrow);
    return strong ? c : lightenColor(c);
}

double thickness(const QGraphicsItem *item)
{
    GraphScene *s = sceneOf(item);
    return s ? s->connectionThickness() : applicationColors()->connectionThickness();
}

} // namespace

double Connection::zBelowItems(double itemZ)
{
    // Items start at 0 and rise by a thousandth per selection: far from this offset.
    return itemZ - 1e6;
}

Connection::Connection(Node *startNode, Node *endNode) : m_startNode(startNode), m_endNode(endNode)
{
    setFlags(ItemIsSelectable);
    // A missing end counts as height 0. Ends at 0.002 and 0.005 give 0.005 - 1e6 = -999999.995; a
    // double still tells thousandths apart at that size.
    setZValue(zBelowItems(
        std::max(startNode ? startNode->zValue() : 0.0, endNode ? endNode->zValue() : 0.0)));
    setAcceptHoverEvents(true);
    if (startNode)
        startNode->addConnection(this);
    if (endNode)
        endNode->addConnection(this);
}

// Leaves the nodes' lists alone: where the nodes live on, a connection deleted directly must be
// taken out of them first, as GraphScene::deleteAllItems() does.
Connection::~Connection() = default;

void Connection::detachAndDelete()
{
    if (m_startNode && m_endNode) {
        m_startNode->removeConnection(this);
        m_endNode->removeConnection(this);
    }
    delete this;
}

Node *Connection::node(int side) const
{
    if (side == 0)
        return m_startNode;
    if (side == 1)
        return m_endNode;
    return nullptr;
}

int Connection::startId() const
{
    return m_startNode ? m_startNode->id() : -1;
}

int Connection::endId() const
{
    return m_endNode ? m_endNode->id() : -1;
}

// Stores the flag only; unlike the hover events it neither repaints nor highlights the end nodes.
void Connection::setHovered(bool hovered)
{
    m_hovered = hovered;
}

void Connection::updatePaths(Node *node)
{
    updatePaths(QList<Node *>{node});
}

void Connection::updatePaths(const QList<Node *> &nodes)
{
    // The nodes at either end of the nodes' connections, and their connections, each once in
    // the order first met. Sets tell what is held already: a document's whole graph comes here
    // when it is loaded, and searching the lists made that quadratic in its items.
    QList<Node *> affected;
    QSet<Node *> affectedSet;
    for (Node *n : nodes) {
        if (!n)
            continue;
        for (Connection *c : n->connections(ConnectionAll)) {
            for (Node *end : {c->startNode(), c->endNode()}) {
                if (end && !affectedSet.contains(end)) {
                    affectedSet.insert(end);
                    affected.append(end);
                }
            }
        }
    }
    QList<Connection *> connections;
    QSet<Connection *> connectionSet;
    // Spreading the anchors of a neighbour also shifts its edges to nodes outside `affected`, so
    // those connections need new paths too.
    for (Node *n : qAsConst(affected)) {
        for (Connection *c : n->connections(ConnectionAll)) {
            if (!connectionSet.contains(c)) {
                connectionSet.insert(c);
                connections.append(c);
            }
        }
    }
    for (Node *o : qAsConst(affected)) {
        for (int side = 0; side <= 1; ++side) {
            struct Entry {
                Connection *c;
                double angle;
            };
            std::vector<Entry> entries;
            const QPointF p = o->connectionPoint(side, 0, 0);
            for (Connection *c : o->connections(side)) {
                Node *other = side == 0 ? c->endNode() : c->startNode();
                if (!other)
                    continue;
                const QPointF q = o->mapFromItem(other, other->connectionPoint(1 - side, 0, 0));
                // Both formulas sort the other ends from top to bottom. With p at (0, 0) on side
                // 0, q at (100, -50) gives 2.68, while q at (100, 50) gives -2.68, normalised to
                // 3.60. Side 1 mirrors this: q at (-100, -50) gives 2.68 and (-100, 50) gives
                // 3.60.
                const double angle =
                    side == 0 ? normaliseAngle(std::atan2(p.y() - q.y(), p.x() - q.x()))
                              : normaliseAngle(FullTurn - std::atan2(q.y() - p.y(), q.x() - p.x()));
                entries.push_back({c, angle});
            }
            std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
                if (a.angle != b.angle)
                    return a.angle < b.angle;
                // Equal angles need a fixed order, and std::less gives one even for pointers to
                // unrelated objects, where a plain < need not.
                return std::less<const Connection *>()(a.c, b.c);
            });
            const int n = int(entries.size());
            const double h = o->boundingRect().height();
            double spacing = 16;
            // Anchors sit 16 apart, centred on 0, unless that would fill more than three quarters
            // of the height. Three connections on a node 40 high need 32 > 30, so the spacing is
            // 15: offsets -15, 0, 15 and leads 175, 125, 75.
            if ((n - 1) * 16.0 > 0.75 * h && n > 1)
                spacing = 0.75 * h / (n - 1);
            for (int j = 0; j < n; ++j) {
                Connection *c = entries[size_t(j)].c;
                const double offset = (j - (n - 1) * 0.5) * spacing;
                const double lead = 75 + 50 * (n - 1 - j);
                if (c->m_startNode == o && side == 0) {
                    c->m_startOffset = offset;
                    c->m_startLead = lead;
                } else if (c->m_endNode == o && side == 1) {
                    c->m_endOffset = offset;
                    c->m_endLead = lead;
                }
            }
        }
    }
    // Only now are the offsets final at both ends, since each end is set while a different node is
    // visited. A hidden connection gets new offsets but keeps its old path.
    for (Connection *c : qAsConst(connections)) {
        if (c->isVisible())
            c->updatePath();
    }
}

void Connection::updatePath()
{
    if (!m_startNode || !m_endNode)
        return;
    // This pen is not the one drawn with: paint() makes its own.
    setPen(QPen(QBrush(arrowColour(this, true)), 15, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    const QPointF p1 = mapFromItem(m_startNode, m_startNode->connectionPoint(0, m_startOffset, 0));
    QPointF p2 = mapFromItem(m_endNode, m_endNode->connectionPoint(1, m_endOffset, 0));
    p2.setX(p2.x() - thickness(this));
    // Limits the leads by the smaller distance between the ends, but to no less than 24. Distances
    // of 300 and 100 give f = 40, so a lead of 75 becomes 40; level ends give f = 0 and a lead of
    // 24.
    const double f = std::min(std::abs(p1.x() - p2.x()), std::abs(p1.y() - p2.y())) / 2.5;
    const double lead1 = std::max(24.0, std::min(m_startLead, f));
    const double lead2 = std::max(24.0, std::min(m_endLead, f));
    const QPointF p3 =
        mapFromItem(m_startNode, m_startNode->connectionPoint(0, m_startOffset, lead1));
    const QPointF p4 = mapFromItem(m_endNode, m_endNode->connectionPoint(1, m_endOffset, lead2));

    // The same turns as arrowHead() makes for an angle of Pi / 3 and size 8, written as numbers:
    // 5/6 and 2/3 of Pi. They do not follow a change to Pi. For a line pointing right, b1 and b2
    // lie about 6.9 behind the tip, 4 above and 4 below it.
    double t = std::atan2(p2.x() - p4.x(), p2.y() - p4.y()) + 2.6176666666666666;
    const QPointF b1 = p2 + 8 * QPointF(std::sin(t), std::cos(t));
    t += 2.0941333333333336;
    const QPointF b2 = b1 + 8 * QPointF(std::sin(t), std::cos(t));
    m_arrow = QPolygonF({p2, b1, b2, p2});
    const QPointF m = (b1 + b2) / 2;

    QPainterPath path(p1);
    if (p2.x() > p1.x()) {
        // The curve ends at m, the middle of the head's base, so that the line does not run on to
        // the tip.
        path.cubicTo(p3, p4, m);
    } else {
        // The end lies level with or left of the start, so two curves meet at the midpoint c. The
        // control points on either side of c share its y, which makes the join smooth.
        const QPointF c = (p1 + m) / 2;
        path.cubicTo(p3, QPointF(p3.x(), c.y()), c);
        path.cubicTo(QPointF(p4.x(), c.y()), p4, m);
    }
    path.addPolygon(m_arrow);
    setPath(path);
}

QPolygonF Connection::arrowHead(const QLineF &line, double angle, double size, QPointF *baseCentre)
{
    const double x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
    double t = std::atan2(x2 - x1, y2 - y1) + (Pi - angle * 0.5);
    const QPointF b1(x2 + size * std::sin(t), y2 + size * std::cos(t));
    t += Pi - angle;
    const QPointF b2(b1.x() + size * std::sin(t), b1.y() + size * std::cos(t));
    if (baseCentre)
        *baseCentre = (b1 + b2) / 2;
    return QPolygonF({QPointF(x2, y2), b1, b2, QPointF(x2, y2)});
}

QPainterPath Connection::shape() const
{
    // Only a band of 5 to each side of the path can be hit, not the area that a bend encloses.
    QPainterPathStroker stroker;
    stroker.setWidth(10);
    return stroker.createStroke(path());
}

void Connection::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    QColor colour;
    GraphScene *s = sceneOf(this);
    // Selection wins over status; otherwise the full arrow colour shows that the start node is
    // done, and the lighter one that it is not.
    if (isSelected() && s)
        colour = s->selectionColor();
    else
        colour = arrowColour(this, m_startNode && m_startNode->status() == StatusDone);
    double width = thickness(this);
    if (isSelected() || m_hovered)
        width += 2;
    painter->setPen(QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
    painter->setBrush(colour);
    painter->drawPolygon(m_arrow, Qt::OddEvenFill);
    painter->restore();
}

void Connection::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    update();
    for (Node *n : {m_startNode, m_endNode}) {
        if (n) {
            n->setHighlighted(true);
            n->update();
        }
    }
}

void Connection::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = false;
    update();
    for (Node *n : {m_startNode, m_endNode}) {
        if (n) {
            n->setHighlighted(false);
            n->update();
        }
    }
}
