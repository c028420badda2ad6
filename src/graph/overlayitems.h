#pragma once

// Small decorations around canvas items: the timing bar, the connect-from and connect-to
// markers, and the guide line drawn while a connection is dragged.

#include <QGraphicsObject>
#include <QGraphicsPathItem>
#include <QLineF>

class Node;

// Bar above an item showing its share of the summed processing time.
class TimingBar : public QGraphicsObject
{
    Q_OBJECT

public:
    // A child of node, centred above it.
    explicit TimingBar(Node *node);
    void setFraction(double fraction) { m_fraction = fraction; }
    double fraction() const { return m_fraction; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    Node *m_node;
    double m_fraction = 0.0;
};

// Round plus-sign marker on an item's edge; emits clicked() on mouse release.
class NodeOverlayItem : public QGraphicsObject
{
    Q_OBJECT

public:
    // A child of node, Z 9999, invisible until shown.
    explicit NodeOverlayItem(Node *node);
    ~NodeOverlayItem() override;
    Node *node() const { return m_node; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void clicked(Node *node);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Node *m_node;
    bool m_cursorSet = false;
};

// Marker on the right edge of an item a connection may start from.
class ConnectFromNodeOverlayItem : public NodeOverlayItem
{
    Q_OBJECT

public:
    using NodeOverlayItem::NodeOverlayItem;
};

// Marker on the left edge of an item that may receive the connection being dragged.
class ConnectToNodeOverlayItem : public NodeOverlayItem
{
    Q_OBJECT

public:
    using NodeOverlayItem::NodeOverlayItem;
};

// Line with an arrow head from the start of a new connection to the mouse.
class ConnectionGuide : public QGraphicsPathItem
{
public:
    ConnectionGuide(const QLineF &line, const QColor &colour, double width);
    // Redraws to the new line; the stored line (its start) stays.
    void setLine(const QLineF &line);
    QLineF line() const { return m_line; }

private:
    void buildPath(const QLineF &line);
    QLineF m_line;
};
