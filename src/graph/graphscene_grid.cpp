#include "graph/graphscene.h"

// The canvas grid: snapping items to it, the handling of moved items, and drawing the grid
// points behind the items.

#include "app/busycursor.h"
#include "app/globals.h"
#include "graph/connection.h"
#include "graph/node.h"
#include "graph/transformnode.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

const double GridColumnStep = 239.4;
const double GridRowStep = 119.7;
// Within this distance of a grid point in x and y an item counts as on it.
const double OnGrid = 0.2394;

// qRound's rounding: to the nearest integer, halves up.
double gridCoordinate(double v, double step)
{
    return std::floor(v / step + 0.5) * step;
}

// A colour light enough for light grey points (perceived brightness above half).
bool isLightBackground(const QColor &c)
{
    return 299 * c.red() + 587 * c.green() + 114 * c.blue() > 127999;
}

// The grid points around `point` at `ring` cells' distance (a column counts as two rows, so
// that a ring is as wide as it is high), nearest first; on equal distance below before
// above and right before left.
QList<QPointF> gridRing(const QPointF &point, int ring)
{
    QList<QPair<double, QPointF>> ranked;
    for (int column = -ring; column <= ring; ++column) {
        for (int row = -2 * ring; row <= 2 * ring; ++row) {
            if (std::max(std::abs(column), (std::abs(row) + 1) / 2) != ring)
                continue;
            const QPointF offset(column * GridColumnStep, row * GridRowStep);
            ranked.append({std::hypot(offset.x(), offset.y()), offset});
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second.y() != b.second.y())
            return a.second.y() > b.second.y();
        return a.second.x() > b.second.x();
    });
    QList<QPointF> points;
    for (const auto &candidate : qAsConst(ranked))
        points << point + candidate.second;
    return points;
}

} // namespace

void GraphScene::setSnapToGrid(bool on)
{
    m_snapToGrid = on;
    if (on) {
        BusyCursor busy;
        snapNodes(nodes(false));
    }
    update();
}

QList<Node *> GraphScene::snapNodes(const QList<Node *> &items)
{
    QList<Node *> moved;
    for (Node *node : items) {
        const QPointF c = node->center();
        const QPointF grid(gridCoordinate(c.x(), GridColumnStep),
                           gridCoordinate(c.y(), GridRowStep));
        if (std::abs(c.x() - grid.x()) <= OnGrid && std::abs(c.y() - grid.y()) <= OnGrid)
            continue;
        node->setCenter(grid);
        moved << node;
    }
    // Two items can round to one grid point (they stood less than a cell apart), and an item
    // on a grid point covers any other item there. The one the snap brought there moves on to
    // the nearest free grid point and the one that was there stays: no item ends on another.
    QList<Node *> order = moved;
    for (Node *node : items) {
        if (!order.contains(node))
            order << node;
    }
    // Notes are left where they snapped, and an item never moves for a note: a note sits
    // beside the item it is about, and its place is the user's.
    QList<Node *> notes;
    for (Node *node : nodes(false)) {
        if (node->type() == NoteItemType)
            notes << node;
    }
    for (Node *node : qAsConst(order)) {
        if (node->type() != NoteItemType && overlapsOtherNode(node, notes)) {
            const QPointF c = node->center();
            const QPointF grid(gridCoordinate(c.x(), GridColumnStep),
                               gridCoordinate(c.y(), GridRowStep));
            // Ring n holds a free place once n exceeds the number of items, so this ends.
            bool placed = false;
            for (int ring = 1; !placed; ++ring) {
                const QList<QPointF> candidates = gridRing(grid, ring);
                for (const QPointF &candidate : candidates) {
                    node->setCenter(candidate);
                    if (!overlapsOtherNode(node, notes)) {
                        placed = true;
                        break;
                    }
                }
            }
            if (!moved.contains(node))
                moved << node;
        }
        node->update();
    }
    for (Node *node : qAsConst(moved))
        node->refreshAttachedNotes();
    return moved;
}

void GraphScene::snapNode(Node *node)
{
    if (node)
        snapNodes({node});
}

void GraphScene::onNodesMoved(const QList<Node *> &moved)
{
    if (m_snapToGrid)
        snapNodes(nodes(false));
    bool runDue = false;
    QList<Node *> touched = moved;
    for (Node *node : moved) {
        const QSet<TransformNode *> below = node->downstreamTransforms(false);
        for (TransformNode *transformItem : below) {
            if (transformItem->connections(1).size() > 1 && transformItem->inputOrderChanged()) {
                emit nodeParametersChanged(transformItem);
                transformItem->setStatus(StatusToDo, true);
                runDue = true;
            }
        }
        touched << node->upstreamNodes(false) << node->downstreamNodes(false);
    }
    updateSceneRect();
    Connection::updatePaths(touched);
    if (runDue && isAutoRunOn())
        run(RunChanges, false);
    emit nodesPosChanged();
}

void GraphScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    if (!m_snapToGrid || nodes(false).isEmpty())
        return;
    painter->save();
    const QColor colour =
        isLightBackground(backgroundBrush().color()) ? QColor(Qt::lightGray) : QColor(Qt::darkGray);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(QBrush(colour));
    double x0 = qRound(rect.left() / GridColumnStep) * GridColumnStep;
    while (x0 < rect.left())
        x0 += GridColumnStep;
    double y0 = qRound(rect.top() / GridRowStep) * GridRowStep;
    while (y0 < rect.top())
        y0 += GridRowStep;
    for (double x = x0; x < rect.right(); x += GridColumnStep) {
        for (double y = y0; y < rect.bottom(); y += GridRowStep) {
            const int left = int(x - 1.5);
            const int top = int(y - 1.5);
            painter->drawRect(QRect(QPoint(left, top), QPoint(left + 2, top + 2)));
        }
    }
    painter->restore();
}
