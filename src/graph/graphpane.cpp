/*
 * Shows a scene and keeps its scale between MinScale and MaxScale. While m_autoFit is on, resizing
 * and the node slots refit the view through fitItems(); zoomBy() turns it off, so that a chosen
 * zoom stays. Both ways of changing the scale end in zoomChanged().
 */
#include "graph/graphpane.h"

#include <QGraphicsScene>
#include <QtMath>

#include <algorithm>

GraphPane::GraphPane(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setObjectName(QStringLiteral("graphPane"));
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::RubberBandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void GraphPane::setAutoFit(bool on)
{
    m_autoFit = on;
    if (on)
        fitItems();
}

double GraphPane::scale() const
{
    return transform().m11();
}

void GraphPane::zoomBy(double factor)
{
    const double current = scale();
    if (current <= 0.0 || factor <= 0.0)
        return;
    // The view's scale() multiplies the present scale, hence the ratio: at 2.0 a factor of 2 is
    // cut to 3.0 and applied as 1.5.
    const double target = std::clamp(current * factor, MinScale, MaxScale);
    m_autoFit = false;
    QGraphicsView::scale(target / current, target / current);
    emit zoomChanged();
}

void GraphPane::onZoomToFit()
{
    m_autoFit = true;
    fitItems();
}

void GraphPane::onNodesAdded()
{
    if (m_autoFit)
        fitItems();
}

void GraphPane::onNodesDeleted()
{
    if (m_autoFit)
        fitItems();
}

void GraphPane::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (m_autoFit)
        fitItems();
}

void GraphPane::fitItems()
{
    if (!scene())
        return;
    const QRectF items = scene()->itemsBoundingRect();
    resetTransform();
    if (!items.isEmpty()) {
        fitInView(items.adjusted(-45, -45, 45, 45), Qt::KeepAspectRatio);
        // A few small items are shown at natural size rather than blown up.
        if (scale() > 1.0)
            resetTransform();
        if (scale() < MinScale)
            QGraphicsView::scale(MinScale / scale(), MinScale / scale());
        // Centred last, because the corrections above change the scale that fitInView() had
        // centred for.
        centerOn(items.center());
    }
    emit zoomChanged();
}
