/*
 * Paints the helpers that appear around nodes and while a connection is being drawn. The timing
 * bar and the round markers are child items of their node, so they move with it and use its
 * coordinates. A marker also borrows the application-wide override cursor while hovered and has to
 * give it back exactly once. The guide is a path item whose whole path is rebuilt for each new
 * line.
 */
#include "graph/overlayitems.h"

#include "app/colors.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TimingBar::TimingBar(Node *node) : QGraphicsObject(node), m_node(node)
{
    // The bar is 15.3 high, so its lower edge lies at -3.825, just above the node's zero line. A
    // node 95 wide gives x = -38, an equal overhang on both sides.
    setPos((node->boundingRect().width() - 171) / 2, -19.125);
}

QRectF TimingBar::boundingRect() const
{
    return QRectF(0, 0, 171, 15.3);
}

void TimingBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    GraphScene *s = m_node->graphScene();
    Colors *colours = applicationColors();
    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setColor(s ? s->themeColor(RoleArrow, true) : colours->color(RoleArrow));
    // Width 0 is a cosmetic pen in Qt: one pixel at any zoom.
    pen.setWidthF(0);
    painter->setPen(pen);
    const QRectF r = boundingRect();
    painter->setBrush(s ? s->themeColor(RoleBackground, true) : colours->color(RoleBackground));
    painter->drawRect(r);
    QRectF bar = r;
    bar.setWidth(r.width() * m_fraction);
    // Runs from green to red: fraction 0 gives hue 120, 0.5 gives 21 and 1 gives 0. The fraction
    // must not exceed 1, since a negative base with this exponent yields no number.
    const int hue = int(120 * std::pow(1.0 - m_fraction, 2.5));
    painter->setBrush(QColor::fromHsv(hue, 255, 255, 255));
    painter->drawRect(bar);
    painter->restore();
}

NodeOverlayItem::NodeOverlayItem(Node *node) : QGraphicsObject(node), m_node(node)
{
    setZValue(9999);
    setAcceptHoverEvents(true);
    setVisible(false);
}

// A marker can be deleted while the mouse is over it, and the pointing hand would then stay on for
// the whole application.
NodeOverlayItem::~NodeOverlayItem()
{
    if (m_cursorSet && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QRectF NodeOverlayItem::boundingRect() const
{
    return QRectF(0, 0, 40, 40);
}

void NodeOverlayItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen = painter->pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setColor(Qt::white);
    pen.setWidthF(3);
    painter->setPen(pen);
    painter->setOpacity(0.9);
    const QRectF circle = boundingRect().adjusted(1.5, 1.5, -1.5, -1.5);
    painter->setBrush(QColor(75, 75, 75));
    painter->drawEllipse(circle);
    painter->setBrush(Qt::NoBrush);
    // The second pass makes the 90 percent opaque white ring nearly solid.
    painter->drawEllipse(circle);
    painter->setOpacity(1.0);
    const double inset = circle.width() * 0.3;
    const QRectF plus = circle.adjusted(inset, inset, -inset, -inset);
    const QPointF c = plus.center();
    painter->drawLine(int(plus.left()), int(c.y()), int(plus.right()), int(c.y()));
    painter->drawLine(int(c.x()), int(plus.top()), int(c.x()), int(plus.bottom()));
    pen.setWidthF(1);
    pen.setColor(QColor(75, 75, 75));
    painter->setPen(pen);
    painter->drawEllipse(boundingRect());
    painter->restore();
}

void NodeOverlayItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // An override cursor that is already active is left alone, and the flag records that this
    // marker has nothing to restore.
    if (!QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        m_cursorSet = true;
    }
}

void NodeOverlayItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (m_cursorSet && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_cursorSet = false;
}

void NodeOverlayItem::mousePressEvent(QGraphicsSceneMouseEvent *)
{
    // Accepting the press makes the release come here.
}

void NodeOverlayItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    emit clicked(m_node);
}

ConnectionGuide::ConnectionGuide(const QLineF &line, const QColor &colour, double width)
    : m_line(line)
{
    // Lies above the node markers, which use 9999.
    setZValue(99999);
    setPen(QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    setBrush(colour);
    buildPath(line);
}

void ConnectionGuide::setLine(const QLineF &line)
{
    buildPath(line);
}

void ConnectionGuide::buildPath(const QLineF &line)
{
    QPainterPath path(line.p1());
    path.lineTo(line.p2());
    // The head is a subpath of its own; the straight line encloses no area, so the brush fills
    // only the head.
    path.addPolygon(Connection::arrowHead(line, 1.0470666666666666, 8));
    setPath(path);
}
