#include "graph/graphscene.h"

// The scene's own reactions to the mouse and the keyboard: drawing a new connection from a
// connect-from marker to a connect-to marker, and reporting a double click on an item.

#include "app/busycursor.h"
#include "app/globals.h"
#include "graph/connection.h"
#include "graph/overlayitems.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace
{

// The first marker of type T among the items at the scene position, topmost first.
template <typename T> T *markerAt(const QGraphicsScene *scene, const QPointF &position)
{
    for (QGraphicsItem *item : scene->items(position)) {
        if (auto *marker = dynamic_cast<T *>(item))
            return marker;
    }
    return nullptr;
}

} // namespace

void GraphScene::finishConnecting(Node *to)
{
    Node *from = m_connectFrom;
    if (!from || !to)
        return;
    {
        BusyCursor busy;
        if (m_connectionGuide)
            m_connectionGuide->hide();
        UndoStep step(QStringLiteral("add connection"));
        addItem(new Connection(from, to));
        Connection::updatePaths(QList<Node *>{from, to});
        if (auto *transformItem = dynamic_cast<TransformNode *>(to)) {
            transformItem->setUpstream(true);
            emit nodeParametersChanged(transformItem);
        }
        to->markOptionsNeedUpdating();
        cancelConnecting();
        to->setStatus(StatusToDo, true);
        if (isAutoRunOn())
            run(RunChanges, false);
    }
}

void GraphScene::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        cancelConnecting();
    QGraphicsScene::keyPressEvent(event);
}

void GraphScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    const QPointF position = event->scenePos();
    if (isConnecting()) {
        // The press ends the drawing: with a connection when it hits a connect-to marker.
        if (auto *marker = markerAt<ConnectToNodeOverlayItem>(this, position))
            finishConnecting(marker->node());
        cancelConnecting();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (auto *marker = markerAt<ConnectFromNodeOverlayItem>(this, position))
        startConnecting(marker->node());
}

void GraphScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_connectionGuide) {
        const QPointF start = m_connectionGuide->line().p1();
        m_connectionGuide->setLine(QLineF(start, event->scenePos()));
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void GraphScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseDoubleClickEvent(event);
    m_doubleClickPending = true;
}

void GraphScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (!m_doubleClickPending)
        return;
    m_doubleClickPending = false;
    if (nodes(true).size() == 1)
        emit doubleClickNode();
}
