// How an item looks: its box, borders, areas, badges, markers and timing bar.

#include "graph/node.h"

#include "app/settings.h"
#include "graph/canvascolors.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/overlayitems.h"
#include "graph/runstate.h"
#include "graph/undohooks.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// --- Appearance ---------------------------------------------------------------------------

int Node::gradientEffect() const
{
    GraphScene* s = graphScene();
    return s ? s->gradientEffect() : applicationCanvasColors()->gradientEffect();
}

QPointF Node::connectionPoint(int side, double dy, double lead) const
{
    const QRectF r = boundingRect();
    double x = 0.0;
    if (side == ConnectionOutgoing)
        x = r.width() + lead;
    else if (side == ConnectionIncoming)
        x = -lead;
    return QPointF(x, r.height() / 2 + dy);
}

double Node::selectedBorderWidth() const
{
    return 6;
}

double Node::borderWidth() const
{
    return 2;
}

double Node::hoverBorderWidth() const
{
    return 4;
}

double Node::highlightBorderWidth() const
{
    return 3;
}

int Node::boxStyle() const
{
    return 0;
}

void Node::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

QRectF Node::boundingRect() const
{
    return QRectF(0, 0, 180, 90);
}

QRectF Node::statusIconRect() const
{
    const QRectF b = boundingRect();
    const double d = 0.09 * b.width();
    return QRectF(b.x() + 0.3 * d, b.y() + (b.height() - d) / 2, d, d);
}

QRectF Node::contentRect() const
{
    const double s = selectedBorderWidth();
    const double icon = statusIconRect().width();
    return boundingRect().adjusted(s + icon, s, -s - icon, -s);
}

QRectF Node::titleRect() const
{
    QRectF c = contentRect();
    c.setHeight(c.height() * 0.6);
    return c;
}

QRectF Node::subtitleRect() const
{
    const QRectF c = contentRect();
    return QRectF(c.x(), c.y() + c.height() * 0.6, c.width(), c.height() * 0.2);
}

QRectF Node::lowerRect(bool commentShown) const
{
    const QRectF c = contentRect();
    const double top = commentShown ? 0.8 : 0.6;
    return QRectF(c.x(), c.y() + c.height() * top, c.width(), c.height() * (1.0 - top));
}

QRectF Node::progressBarRect(bool commentShown) const
{
    const QRectF l = lowerRect(commentShown);
    return QRectF(l.x() + l.width() * 0.1, l.y() + l.height() * 0.4, l.width() * 0.8,
                  l.height() * 0.2);
}

QRectF Node::badgeRect(int position) const
{
    const QRectF b = boundingRect();
    const double a = 0.08 * b.width();
    const double s = 2 * a;
    const QRectF base(b.x() + b.width() - 0.33 * a - a, b.y() + (b.height() - s) / 2, a, s);
    switch (position) {
    case 0:
        return QRectF(base.x(), base.y() - 0.1 * s, a, s / 2);
    case 1:
        return QRectF(base.x(), base.y() + s / 4, a, s / 2);
    case 2:
        return QRectF(base.x(), base.y() + s / 2 + 0.1 * s, a, s / 2);
    default:
        return base;
    }
}

// A plain drawing: box, title and size or progress; the full appearance is drawn elsewhere.
void Node::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool active = status() != StatusToDo;
    GraphScene* s = graphScene();
    double width = borderWidth();
    QColor border = borderColor(active);
    if (isSelected()) {
        width = selectedBorderWidth();
        border = s ? s->selectionColor() : border;
    } else if (m_hovered) {
        width = hoverBorderWidth();
    } else if (m_highlighted) {
        width = highlightBorderWidth();
    }
    const QRectF box = boundingRect().adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter->setPen(QPen(border, width));
    painter->setBrush(boxColor(active));
    const double radius = boxStyle() == 1 ? box.width() / 24 : box.width() / 6;
    painter->drawRoundedRect(box, radius, radius);
    painter->setPen(textColor(active));
    painter->drawText(titleRect(), Qt::AlignCenter, label());
    if (status() == StatusProcessing) {
        const QRectF r = progressBarRect(false);
        painter->fillRect(r, Qt::lightGray);
        QRectF done = r;
        done.setWidth(r.width() * std::clamp(m_progress, 0.0, 1.0));
        painter->fillRect(done, Qt::green);
    } else if (isFinished()) {
        painter->drawText(lowerRect(false), Qt::AlignCenter, boxSizeText());
    }
    painter->restore();
}

// --- Markers and timing bar ---------------------------------------------------------------

void Node::showTimingBar(double fraction)
{
    if (!m_timingBar)
        m_timingBar = new TimingBar(this);
    m_timingBar->setFraction(fraction);
    m_timingBar->update();
}

void Node::hideTimingBar()
{
    if (m_timingBar) {
        delete m_timingBar;
        m_timingBar = nullptr;
        update();
    }
}

void Node::showConnectToMarker()
{
    if (m_connectToMarker)
        return;
    m_connectToMarker = new ConnectToNodeOverlayItem(this);
    const QRectF b = boundingRect();
    m_connectToMarker->setPos(b.x() - 20, b.y() + b.height() / 2 - 20);
    m_connectToMarker->setVisible(true);
}

void Node::hideConnectFromMarker()
{
    if (m_connectFromMarker) {
        delete m_connectFromMarker;
        m_connectFromMarker = nullptr;
        update();
    }
}

void Node::hideConnectToMarker()
{
    if (m_connectToMarker) {
        delete m_connectToMarker;
        m_connectToMarker = nullptr;
        update();
    }
}

void Node::onUpdateConnectionGuide()
{
    GraphScene* s = graphScene();
    if ((s && s->isConnecting()) || !canStartConnection() || m_connectFromMarker)
        return;
    m_connectFromMarker = new ConnectFromNodeOverlayItem(this);
    const QRectF b = boundingRect();
    m_connectFromMarker->setPos(b.x() + b.width() - 20, b.y() + b.height() / 2 - 20);
    m_connectFromMarker->setVisible(true);
}
