#pragma once

// Directed edge of the processing graph, drawn as a routed curve with an arrow head.

#include <QGraphicsPathItem>
#include <QList>
#include <QPolygonF>

class Node;

class Connection : public QGraphicsPathItem
{
public:
    // Selectable, z above both items; registers itself with the start item, then the end
    // item. The path stays empty until updatePaths() runs for the items.
    Connection(Node *startNode, Node *endNode);
    ~Connection() override;

    // Removes the connection from both items' lists (when both are set) and deletes it.
    virtual void detachAndDelete();

    Node *startNode() const { return m_startNode; }
    Node *endNode() const { return m_endNode; }
    // 0 start item, 1 end item, else null.
    Node *node(int side) const;
    int startId() const;
    int endId() const;
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    double startOffset() const { return m_startOffset; }
    double endOffset() const { return m_endOffset; }
    double startLead() const { return m_startLead; }
    double endLead() const { return m_endLead; }
    QPolygonF arrow() const { return m_arrow; }

    // The stacking value of a connection whose topmost item is at `itemZ`: below every item,
    // so that a click on an item that a connection crosses selects the item, and among the
    // connections in the order of their items.
    static double zBelowItems(double itemZ);

    // Spreads the anchors of every connection touching the items (and their neighbours)
    // and rebuilds the paths of the visible ones.
    static void updatePaths(const QList<Node *> &nodes);
    static void updatePaths(Node *node);
    // Rebuilds this connection's path and arrow from its offsets and leads.
    void updatePath();
    // Arrow head polygon (tip, B1, B2, tip) at the end of line; baseCentre receives the
    // midpoint of its base when given.
    static QPolygonF arrowHead(const QLineF &line, double angle, double size,
                               QPointF *baseCentre = nullptr);

    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    bool m_hovered = false;
    Node *m_startNode = nullptr;
    Node *m_endNode = nullptr;
    QPolygonF m_arrow;
    double m_startOffset = 0.0;
    double m_endOffset = 0.0;
    double m_startLead = 0.0;
    double m_endLead = 0.0;
};
