/*
 * Turns mouse, wheel, pinch, key and drop events into zooming, selection changes and signals, and
 * paints a magnifier and an empty-canvas hint over the scene. Scaling goes through zoomToRect,
 * which fits a rectangle, or scaleBy, which multiplies the current scale; both emit
 * zoomButtonClicked. m_autoZoom links the two: while it is set, resizing and item changes refit
 * the scene, and a manual zoom clears it. The magnifier's state sits in m_magnify, m_mousePos and
 * m_mouseInside, which the mouse handlers update and paintEvent reads. Hand scrolling switches
 * interaction off, and the wheel, key press and drop handlers return at once until it is back on.
 */
#include "canvas/graphpane.h"

#include "app/colors.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpanetooltip.h"
#include "data/dataset.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "views/datapreviewdialog.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace
{

// Half sizes of the area around the cursor that the magnifier repaints.
const int MagnifierHalfWidth = 225;
const int MagnifierHalfHeight = 113;
// The half sizes above follow from these and have to change with them: 225 is half of 450, and 113
// is half of 225 rounded up.
const int LensWidth = 450;
const int LensHeight = 225;

int wheelSensitivity()
{
    Settings *store = settings();
    return std::clamp(store ? store->mouseWheelSensitivity() : 5, 1, 9);
}

} // namespace

GraphPane::GraphPane(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_paneToolTip(std::make_unique<GraphPaneToolTip>(this))
{
    setObjectName(QStringLiteral("graphPane"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setDragMode(QGraphicsView::RubberBandDrag);
    setMouseTracking(true);
    viewport()->grabGesture(Qt::PinchGesture);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// Defined here, where GraphPaneToolTip is a complete type: the header only forward-declares it,
// and the unique_ptr needs the full type to delete it.
GraphPane::~GraphPane() = default;

GraphScene *GraphPane::graphScene() const
{
    return qobject_cast<GraphScene *>(scene());
}

double GraphPane::zoomFactor() const
{
    return transform().m11();
}

QRectF GraphPane::visibleSceneRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void GraphPane::zoomToRect(const QRectF &rect)
{
    if (!rect.isEmpty())
        fitInView(rect, Qt::KeepAspectRatio);
    emit zoomButtonClicked();
}

void GraphPane::setAutoZoom(bool on)
{
    m_autoZoom = on;
    onAutoZoom();
}

// Each direction is handled on its own, about the centre. A 100 x 100 rectangle grows by (658.8 -
// 100) / 2 = 279.4 left and right and by (329.4 - 100) / 2 = 114.7 above and below, giving 658.8 x
// 329.4; a side already long enough stays unchanged.
QRectF GraphPane::fitRect(const QRectF &sceneRect)
{
    QRectF r = sceneRect;
    if (r.width() < MinFitWidth) {
        const double grow = (MinFitWidth - r.width()) / 2;
        r.adjust(-grow, 0, grow, 0);
    }
    if (r.height() < MinFitHeight) {
        const double grow = (MinFitHeight - r.height()) / 2;
        r.adjust(0, -grow, 0, grow);
    }
    return r;
}

void GraphPane::hideToolTip()
{
    m_paneToolTip->hide();
}

QString GraphPane::emptyCanvasHint()
{
    return tr("ADD YOUR DATA\ndrag files here; or\nclick [%1] or [%2] buttons")
        .arg(tr("From File"), tr("From Clipboard"));
}

// --- Zoom ---------------------------------------------------------------------------------

void GraphPane::onAutoZoom()
{
    if (!m_autoZoom || !scene())
        return;
    zoomToRect(fitRect(scene()->sceneRect()));
}

void GraphPane::onZoomToFit()
{
    m_autoZoom = true;
    onAutoZoom();
}

void GraphPane::scaleBy(double factor)
{
    if (factor <= 0.0)
        return;
    scale(factor, factor);
    // Cleared before the signal, so a slot that reads isAutoZoom sees the new state. Left on, the
    // next resize would replace the scale just chosen with a fit.
    m_autoZoom = false;
    emit zoomButtonClicked();
}

void GraphPane::onZoomIn(int sensitivity)
{
    scaleBy(Settings::wheelZoomFactor(std::clamp(sensitivity, 1, 9)));
}

void GraphPane::onZoomIn()
{
    onZoomIn(5);
}

void GraphPane::onZoomOut(int sensitivity)
{
    scaleBy(1.0 / Settings::wheelZoomFactor(std::clamp(sensitivity, 1, 9)));
}

void GraphPane::onZoomOut()
{
    onZoomOut(5);
}

void GraphPane::onNodesAdded()
{
    onAutoZoom();
    if (Node *first = firstSelectedNode())
        ensureVisible(first, 50, 50);
    // The whole viewport is repainted because the empty-canvas hint is painted over it and could
    // otherwise remain outside the new item's area.
    viewport()->update();
}

void GraphPane::onNodesDeleted()
{
    onAutoZoom();
    viewport()->update();
}

void GraphPane::zoomSelected()
{
    const QList<QGraphicsItem *> selected =
        scene() ? scene()->selectedItems() : QList<QGraphicsItem *>();
    if (selected.isEmpty())
        return;
    m_autoZoom = false;
    QRectF united;
    for (QGraphicsItem *item : selected)
        united |= item->sceneBoundingRect();
    united.adjust(-90, -45, 90, 45);
    zoomToRect(united & scene()->sceneRect());
}

void GraphPane::showSelected()
{
    const QList<QGraphicsItem *> selected =
        scene() ? scene()->selectedItems() : QList<QGraphicsItem *>();
    QRectF united;
    for (QGraphicsItem *item : selected)
        united |= item->sceneBoundingRect();
    if (united.width() <= 0 || united.height() <= 0)
        return;
    m_autoZoom = false;
    zoomToRect(united.adjusted(-180, -90, 180, 90));
}

// A pinch changes the scale by fixed steps, whatever its size; 1.25 and 0.8 are inverses, so one
// step in and one step out restore the scale. The limit is tested before the step: from 2.9 a step
// in reaches 3.625, and the next one is refused.
bool GraphPane::handlePinch(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch || !(pinch->changeFlags() & QPinchGesture::ScaleFactorChanged))
        return false;
    if (pinch->scaleFactor() > 1.0 && canZoomIn())
        scaleBy(1.25);
    else if (pinch->scaleFactor() <= 1.0 && canZoomOut())
        scaleBy(0.8);
    return true;
}

// --- Mouse, wheel and magnifier bookkeeping ----------------------------------------------

void GraphPane::wheelEvent(QWheelEvent *event)
{
    if (!isInteractive())
        return;
    Settings *store = settings();
    const int behaviour = store ? store->mouseWheelBehaviour() : 0;
    // Ctrl or a held middle button swaps scrolling and zooming for this event. With behaviour 0
    // the plain wheel scrolls and Ctrl zooms; with 1 and 2 the plain wheel zooms and Ctrl scrolls.
    const bool inverted =
        (event->modifiers() & Qt::ControlModifier) || (event->buttons() & Qt::MiddleButton);
    int zoomAs = -1; // -1 scrolls, 1 forward zooms in, 2 forward zooms out
    switch (behaviour) {
    case 0:
        zoomAs = inverted ? 1 : -1;
        break;
    case 1:
        zoomAs = inverted ? -1 : 1;
        break;
    case 2:
        zoomAs = inverted ? -1 : 2;
        break;
    default:
        return;
    }
    if (zoomAs < 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Wheel zooming keeps the scene point under the cursor in place. The anchor must be set before
    // scaleBy and restored afterwards, or button zooming would follow the cursor too.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    const int d = event->angleDelta().y();
    // A negative c means zoom in. A forward turn gives, for example, d = 120: zoomAs 1 makes it
    // -120 and zooms in, zoomAs 2 keeps 120 and zooms out. A purely horizontal turn gives 0 and
    // changes nothing.
    const int c = zoomAs == 2 ? d : -d;
    const double factor = Settings::wheelZoomFactor(wheelSensitivity());
    if (c < 0 && canZoomIn())
        scaleBy(factor);
    else if (c > 0 && canZoomOut())
        scaleBy(1.0 / factor);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    event->accept();
}

// The corners are inclusive, so this covers 452 x 227 pixels: the full lens of 450 x 225 and one
// pixel on each side for its outline.
void GraphPane::updateMagnifierArea(const QPoint &centre)
{
    viewport()->update(
        QRect(QPoint(centre.x() - MagnifierHalfWidth - 1, centre.y() - MagnifierHalfHeight),
              QPoint(centre.x() + MagnifierHalfWidth, centre.y() + MagnifierHalfHeight)));
}

void GraphPane::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QGraphicsView::mousePressEvent(event);
    if (m_magnify)
        updateMagnifierArea(m_mousePos);
}

void GraphPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        showContextMenu(event->pos());
        if (m_magnify)
            updateMagnifierArea(m_mousePos);
    }
}

void GraphPane::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    // The area at the old position is repainted before m_mousePos moves on, which erases the lens
    // there; the second call draws it at the new position.
    if (m_magnify)
        updateMagnifierArea(m_mousePos);
    m_mousePos = event->pos();
    if (m_magnify)
        updateMagnifierArea(m_mousePos);
}

void GraphPane::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    m_mouseInside = true;
    if (m_magnify)
        updateMagnifierArea(m_mousePos);
}

void GraphPane::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    m_mouseInside = false;
    if (m_magnify)
        updateMagnifierArea(m_mousePos);
}

void GraphPane::scrollContentsBy(int dx, int dy)
{
    // The base class may shift pixels already on screen, and a lens drawn there would move along
    // with them, so the whole viewport is repainted.
    QGraphicsView::scrollContentsBy(dx, dy);
    if (m_magnify)
        viewport()->update();
}

void GraphPane::onMagnifyUnderCursor(bool on)
{
    m_magnifierMask = QBitmap();
    m_magnifierPixmap = QPixmap();
    if (on != m_magnify) {
        m_magnify = on;
        viewport()->update();
    }
}

// --- Keyboard -----------------------------------------------------------------------------

Node *GraphPane::firstSelectedNode() const
{
    GraphScene *s = graphScene();
    if (!s)
        return nullptr;
    const QList<Node *> selected = s->nodes(true);
    return selected.isEmpty() ? nullptr : selected.first();
}

// Three cases are tried in order: a lone selected note receives the character, letters and Space
// open the transform menu for another selection, and Shift starts hand scrolling. The base class
// then gets the key as well. Ctrl, Alt and Meta combinations skip all three; Shift is not among
// them, because it is part of typing capitals.
void GraphPane::keyPressEvent(QKeyEvent *event)
{
    if (!isInteractive())
        return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    GraphScene *s = graphScene();
    const int key = event->key();
    if (s && s->nodesOfType(NoteItemType, true).size() == 1 && s->nodes(true).size() == 1) {
        // The character as the keyboard layout made it; without a text, the key code
        // (cased by Shift). Codes beyond 16 bits are keys such as Shift or F2, not characters.
        QChar c;
        if (!event->text().isEmpty())
            c = event->text().at(0);
        else if (key > 0 && key <= 0xffff)
            c = (event->modifiers() & Qt::ShiftModifier) ? QChar(key).toUpper()
                                                         : QChar(key).toLower();
        // If c was never set it is the null character and fails all four tests. Backspace and
        // Escape fail them too, while Enter passes as a space.
        if (c.isLetterOrNumber() || c.isSpace() || c.isPunct() || c.isSymbol())
            emit typedCharInNote(c);
    } else if ((key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space) {
        // The menu opens at the first selected item, or at the first selected connection when no
        // item is selected; this check ensures that one of them exists. A point scrolled out of
        // view is replaced by the centre of the visible part.
        if (s && (!s->nodes(true).isEmpty() || !s->connections(true).isEmpty())) {
            QPointF point;
            if (Node *first = firstSelectedNode())
                point = first->center();
            else
                point = s->connections(true).first()->sceneBoundingRect().center();
            const QRectF visible = visibleSceneRect();
            if (!visible.contains(point))
                point = visible.center();
            const QString typed =
                key == Qt::Key_Space ? QStringLiteral(" ") : QString(QChar(key)).toLower();
            showTransformMenu(typed, viewport()->mapToGlobal(mapFromScene(point)));
        }
    } else if (key == Qt::Key_Shift) {
        // Hand scrolling needs somewhere to scroll and no mouse button held, so pressing Shift in
        // the middle of a rubber band drag does not change the drag mode.
        const bool scrollable =
            horizontalScrollBar()->maximum() != horizontalScrollBar()->minimum() ||
            verticalScrollBar()->maximum() != verticalScrollBar()->minimum();
        if (scrollable && QApplication::mouseButtons() == Qt::NoButton) {
            setInteractive(false);
            setDragMode(QGraphicsView::ScrollHandDrag);
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void GraphPane::keyReleaseEvent(QKeyEvent *event)
{
    QGraphicsView::keyReleaseEvent(event);
    if (!isInteractive() && dragMode() == QGraphicsView::ScrollHandDrag) {
        setDragMode(QGraphicsView::RubberBandDrag);
        setInteractive(true);
        return;
    }
    if (isInteractive() && event->key() == Qt::Key_Menu) {
        if (Node *first = firstSelectedNode())
            showContextMenu(mapFromScene(first->center()));
    }
}

void GraphPane::selectTarget(Node *target)
{
    if (!target || !scene())
        return;
    scene()->clearSelection();
    target->setSelected(true);
    ensureVisible(target, 50, 50);
    QToolTip::hideText();
}

void GraphPane::selectNext()
{
    GraphScene *s = graphScene();
    Node *first = firstSelectedNode();
    if (s && first && !s->isBusy())
        selectTarget(s->nextNode(first));
}

void GraphPane::selectPrevious()
{
    GraphScene *s = graphScene();
    Node *first = firstSelectedNode();
    if (s && first && !s->isBusy())
        selectTarget(s->previousNode(first));
}

void GraphPane::selectFirstUpstream()
{
    GraphScene *s = graphScene();
    Node *first = firstSelectedNode();
    if (!s || !first || s->isBusy())
        return;
    const QList<Node *> upstream = first->upstreamNodes(true);
    if (!upstream.isEmpty())
        selectTarget(upstream.first());
}

void GraphPane::selectFirstDownstream()
{
    GraphScene *s = graphScene();
    Node *first = firstSelectedNode();
    if (!s || !first || s->isBusy())
        return;
    const QList<Node *> downstream = first->downstreamNodes(true);
    if (!downstream.isEmpty())
        selectTarget(downstream.first());
}

// --- Data ---------------------------------------------------------------------------------

void GraphPane::previewDataUnderCursor()
{
    if (!scene())
        return;
    const QPointF scenePos = mapToScene(viewport()->mapFromGlobal(QCursor::pos()));
    QGraphicsItem *item = scene()->itemAt(scenePos, transform());
    Node *node = nullptr;
    // The item hit may be only a part of a node, so the loop climbs the parents until one is a
    // Node. toGraphicsObject gives null for an item that is no QGraphicsObject, and casting null
    // gives null, so such an item is passed over.
    for (QGraphicsItem *i = item; i && !node; i = i->parentItem())
        node = dynamic_cast<Node *>(static_cast<QGraphicsObject *>(i->toGraphicsObject()));
    if (!node || !node->isDataItem() || node->status() != StatusDone || !node->dataset())
        return;
    DataPreviewDialog dialog(this, QCursor::pos(),
                             QStringLiteral("%1 (%2)").arg(node->label(), node->sizeText()),
                             node->dataset());
    dialog.exec();
}

bool GraphPane::copyNeedsQuestion(qint64 rows, qint64 columns)
{
    // 64-bit: a million rows by a few thousand columns overflows an int.
    return rows * columns >= 1000000;
}

void GraphPane::onCopyDataSelected()
{
    GraphScene *s = graphScene();
    if (!s)
        return;
    const QList<Node *> selected = s->nodes(true);
    if (selected.size() != 1 || !selected.first()->dataset())
        return;
    const Dataset *data = selected.first()->dataset();
    const qint64 rows = data->rowCount();
    const qint64 columns = data->columnCount();
    if (copyNeedsQuestion(rows, columns) &&
        warningMessageBox(this,
                          tr("Are you sure you want to copy %1 rows x %2 cols into the "
                             "clipboard?")
                              .arg(rows)
                              .arg(columns),
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    Settings *store = settings();
    QApplication::clipboard()->setMimeData(data->toMimeData(store ? store->copyDataAs() : 0));
}

// --- Drag and drop ------------------------------------------------------------------------

void GraphPane::dragEnterEvent(QDragEnterEvent *event)
{
    // The base class runs first because it sets the event's accepted state from the scene's
    // answer, and the test below has to have the last word.
    QGraphicsView::dragEnterEvent(event);
    if (event->mimeData() && (event->mimeData()->hasUrls() || event->mimeData()->hasText()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GraphPane::dragMoveEvent(QDragMoveEvent *event)
{
    QGraphicsView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void GraphPane::dropEvent(QDropEvent *event)
{
    GraphScene *s = graphScene();
    if (!isInteractive() || (s && s->isBusy()))
        return;
    QGraphicsView::dropEvent(event);
    const QMimeData *data = event->mimeData();
    if (!data)
        return;
    const QPointF scenePos = mapToScene(event->pos());
    // Urls are tested first because a dragged file can offer its path as text too and would then
    // be reported as textDropped.
    if (data->hasUrls()) {
        event->acceptProposedAction();
        const QList<QUrl> urls = data->urls();
        // After the drop has returned to the system: opening a document may show dialogs.
        QTimer::singleShot(0, this,
                           [this, urls, scenePos]() { onProcessDroppedPaths(urls, scenePos); });
    } else if (data->hasText()) {
        event->acceptProposedAction();
        emit textDropped(mimeDataText(data), scenePos);
    }
}

void GraphPane::onProcessDroppedPaths(const QList<QUrl> &urls, const QPointF &scenePos)
{
    emit urlsDropped(urls, scenePos);
}

// --- Events and painting ------------------------------------------------------------------

bool GraphPane::event(QEvent *event)
{
    return QGraphicsView::event(event);
}

bool GraphPane::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The items carry no tool tips of their own: the canvas tip answers instead of the
        // scene (whose empty answer would close it).
        Settings *store = settings();
        // Level 0 shows no tip and other levels show one; only level 2 passes true as the last
        // argument. Level 2 also stands in when there is no settings store.
        const int level = store ? store->showCenterPaneTips() : 2;
        if (level != 0 && isInteractive()) {
            auto *help = static_cast<QHelpEvent *>(event);
            m_paneToolTip->show(help->pos(), help->globalPos(), level == 2);
        }
        return true;
    }
    if (event->type() == QEvent::Gesture && isInteractive())
        handlePinch(static_cast<QGestureEvent *>(event));
    return QGraphicsView::viewportEvent(event);
}

void GraphPane::drawBackground(QPainter *painter, const QRectF &rect)
{
    GraphScene *s = graphScene();
    const QColor background =
        s ? s->themeColor(RoleBackground, true) : applicationColors()->color(RoleBackground);
    if (background.isValid())
        painter->fillRect(rect, background);
    QGraphicsView::drawBackground(painter, rect);
}

void GraphPane::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    onAutoZoom();
}

void GraphPane::paintEvent(QPaintEvent *event)
{
    QGraphicsView::paintEvent(event);
    // The base class has finished with its own painter by now. The lens opens a new one on the
    // viewport, which Qt allows only during a paint event, so paintMagnifier must not be called
    // from elsewhere.
    if (m_magnify && m_mouseInside)
        paintMagnifier();
    GraphScene *s = graphScene();
    // A GraphScene counts as empty when it has no nodes, even if other items remain; a plain scene
    // must have no items at all, and a missing scene counts as empty.
    const bool empty = s ? s->nodes(false).isEmpty() : (!scene() || scene()->items().isEmpty());
    paintPlaceholderText(viewport(), empty ? emptyCanvasHint() : QString(), false);
}

void GraphPane::paintMagnifier()
{
    const QRect area = viewport()->rect();
    int width = LensWidth;
    int height = LensHeight;
    if (area.height() < height)
        height = area.height();
    // A narrow view sets both sizes: in a view 300 wide and 200 high, the height first drops to
    // 200 and then to 150, half the width.
    if (area.width() < LensWidth) {
        width = area.width();
        height = width / 2;
    }
    if (width <= 0 || height <= 0)
        return;
    const QRect lens(m_mousePos.x() - width / 2, m_mousePos.y() - height / 2, width, height);
    // At full height this is 225 / 247.5, about 0.91. At a zoom of 0.25 the division below makes
    // it about 3.64, so items appear in the lens at nearly their unscaled size. At a zoom of 1.0
    // the minimum of 3.0 takes over. The lower bound of 0.001 avoids dividing by a scale close to
    // zero.
    double magnification = height / 247.50000000000003;
    const double current = zoomFactor();
    if (current < 1.0 && current > 0.001)
        magnification /= current;
    magnification = std::max(magnification, 3.0);
    // The source is the part of the viewport that fills the lens: at a magnification of 3.0, 150 x
    // 75 pixels around the cursor are spread over 450 x 225.
    const int sourceWidth = qRound(width / magnification);
    const int sourceHeight = qRound(height / magnification);
    const QRect source(m_mousePos.x() - sourceWidth / 2, m_mousePos.y() - sourceHeight / 2,
                       sourceWidth, sourceHeight);
    const int radius = int(height / 20);
    // The mask depends only on the lens size, so it is kept between paints and rebuilt when that
    // size changes. Pixels drawn with color1 stay visible; the cleared corners become transparent.
    if (m_magnifierMask.isNull() || m_magnifierMask.size() != lens.size()) {
        m_magnifierMask = QBitmap(lens.size());
        m_magnifierMask.clear();
        QPainter maskPainter(&m_magnifierMask);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::color1);
        maskPainter.drawRoundedRect(QRect(QPoint(0, 0), lens.size()), radius, radius);
    }
    if (m_magnifierPixmap.isNull() || m_magnifierPixmap.size() != lens.size())
        m_magnifierPixmap = QPixmap(lens.size());
    m_magnifierPixmap.fill(backgroundBrush().color().isValid() ? backgroundBrush().color()
                                                               : QColor(Qt::white));
    {
        QPainter pixmapPainter(&m_magnifierPixmap);
        pixmapPainter.setRenderHint(QPainter::Antialiasing);
        // Rendering the view itself would recurse into this paint: render the scene region.
        if (scene())
            scene()->render(&pixmapPainter, QRectF(QPointF(0, 0), QSizeF(lens.size())),
                            mapToScene(source).boundingRect(), Qt::KeepAspectRatio);
    }
    // Set after the inner painter has gone out of scope, because a pixmap cannot take a mask while
    // it is being painted on.
    m_magnifierPixmap.setMask(m_magnifierMask);
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.drawPixmap(lens, m_magnifierPixmap);
    painter.setPen(QColor(Qt::gray));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(lens, radius, radius);
}
