#pragma once

// The canvas view: shows the current scene, zooms it (buttons, wheel, pinch, fitting),
// moves the selection by keyboard, shows tool tips, a magnifier and the empty-canvas hint,
// takes dropped files and text, and copies or previews an item's data.

#include <QBitmap>
#include <QGraphicsView>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QUrl>

#include <functional>
#include <memory>

class GraphPaneToolTip;
class QAction;
class QMenu;
class Transform;
class GraphScene;
class Node;
class QGestureEvent;

// What the canvas menus call beyond the view and the scene. The main window fills it; an
// entry left null (an action, a function) leaves its menu entry out, so that a command that
// is not built never shows.
struct CanvasCommands {
    // Window actions added as they are.
    QAction *help = nullptr;
    QAction *runChanged = nullptr;
    QAction *runSelected = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *zoomSelected = nullptr;
    QAction *compareHeaders = nullptr;
    QAction *compareData = nullptr;
    QAction *deleteItems = nullptr;
    // Commands that take the scene position where the menu was opened.
    std::function<void(const QPointF &)> inputFromFile;
    std::function<void(const QPointF &)> inputFromFolder;
    std::function<void(const QPointF &)> inputFromClipboard;
    std::function<void(const QPointF &)> pasteAt;
    // A note placed 0 automatically, 1 above, 2 right, 3 below or 4 left of a position.
    std::function<void(int, const QPointF &)> addNote;
    std::function<void()> showFullscreen;
    std::function<void()> outputToFile;
    std::function<void()> outputToChart;
    // Adds a transform of the prototype for the selection.
    std::function<void(Transform *)> addTransform;
    std::function<void()> duplicateBranch;
    std::function<void()> connectFromSelected;
    // Disconnect the selected items: every connection, those coming in, those going out.
    std::function<void()> disconnectSelected;
    std::function<void()> disconnectUpstream;
    std::function<void()> disconnectDownstream;
    std::function<bool()> isAutoRunOn;
};

class GraphPane : public QGraphicsView
{
    Q_OBJECT

public:
    // Zoom limits: zooming in stops at a scale of 3.0, zooming out at 0.1.
    static constexpr double MaxScale = 3.0;
    static constexpr double MinScale = 0.1;
    // A fitted scene rectangle is at least this large, so a small graph is not blown up.
    static constexpr double MinFitWidth = 658.8;
    static constexpr double MinFitHeight = 329.4;

    explicit GraphPane(QGraphicsScene *scene = nullptr, QWidget *parent = nullptr);
    ~GraphPane() override;

    // The view's scene as a GraphScene; null for another kind of scene.
    GraphScene *graphScene() const;
    // The horizontal scale of the view transform.
    double zoomFactor() const;
    bool canZoomIn() const { return zoomFactor() < MaxScale; }
    bool canZoomOut() const { return zoomFactor() > MinScale; }
    // The viewport mapped into the scene.
    QRectF visibleSceneRect() const;
    // Fits the rectangle into the view keeping the aspect ratio; emits zoomButtonClicked.
    void zoomToRect(const QRectF &rect);
    // While on, the whole scene is fitted after items are added or deleted and on resizing.
    bool isAutoZoom() const { return m_autoZoom; }
    void setAutoZoom(bool on);
    // The rectangle that fitting shows for a scene rectangle: grown evenly on both sides to at
    // least MinFitWidth by MinFitHeight.
    static QRectF fitRect(const QRectF &sceneRect);
    // Forgets the canvas tool tip's current item (the next tip is rebuilt).
    void hideToolTip();
    GraphPaneToolTip *paneToolTip() const { return m_paneToolTip.get(); }

    // Fits the selected items with margins (clipped to the scene); automatic fitting off.
    void zoomSelected();
    // Fits the selected items with wider margins (not clipped); automatic fitting off.
    void showSelected();
    // Keyboard navigation from the first selected item: next or previous neighbour, first
    // upstream or downstream item in canvas order. Nothing while the scene is busy.
    void selectNext();
    void selectPrevious();
    void selectFirstUpstream();
    void selectFirstDownstream();
    // Opens the data preview of the done data item under the mouse cursor; nothing over a
    // note, an item not done or empty canvas.
    void previewDataUnderCursor();
    bool isMagnifying() const { return m_magnify; }

    // The commands the menus offer (see CanvasCommands).
    void setCanvasCommands(const CanvasCommands &commands) { m_commands = commands; }
    const CanvasCommands &canvasCommands() const { return m_commands; }
    // The right-click menu at a viewport point: the item there becomes the selection (an
    // already selected one keeps it), then the menu runs modally.
    void showContextMenu(const QPoint &viewportPos);
    // The menu as built for the current selection at a scene position, not shown; owned by
    // the caller. Tests read its entries.
    QMenu *buildContextMenu(const QPointF &scenePos);
    // The type-ahead transform menu, opened by typing with inputs, transforms or
    // connections selected (and no output or chart).
    void showTransformMenu(const QString &typed, const QPoint &globalPos);
    // The transforms the type-ahead menu offers for the current selection; empty when it
    // does not open.
    QList<Transform *> typeAheadTransforms() const;
    // True when a copy of rows x columns cells asks first (a million cells or more).
    static bool copyNeedsQuestion(qint64 rows, qint64 columns);

    // The text painted on an empty canvas.
    static QString emptyCanvasHint();

signals:
    // The scale changed; the window updates its zoom actions.
    void zoomButtonClicked();
    // A character typed while exactly one note is selected.
    void typedCharInNote(QChar c);
    // Files or folders dropped at a scene position (handed on after the drop has returned).
    void urlsDropped(const QList<QUrl> &urls, const QPointF &scenePos);
    // Text dropped at a scene position.
    void textDropped(const QString &text, const QPointF &scenePos);

public slots:
    void onNodesAdded();
    void onNodesDeleted();
    // Fits the scene when automatic fitting is on.
    void onAutoZoom();
    // Switches automatic fitting on and fits the scene.
    void onZoomToFit();
    // Scales by Settings::wheelZoomFactor(sensitivity); automatic fitting off. The limits are
    // the caller's to test (canZoomIn, canZoomOut).
    void onZoomIn(int sensitivity);
    void onZoomIn();
    void onZoomOut(int sensitivity);
    void onZoomOut();
    // Copies the single selected item's dataset to the clipboard, asking first from a
    // million cells on.
    void onCopyDataSelected();
    void onMagnifyUnderCursor(bool on);
    // Hands dropped paths on as urlsDropped.
    void onProcessDroppedPaths(const QList<QUrl> &urls, const QPointF &scenePos);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The colour scheme's background under whatever the scene draws.
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void scaleBy(double factor);
    void selectTarget(Node *target);
    Node *firstSelectedNode() const;
    void updateMagnifierArea(const QPoint &centre);
    void paintMagnifier();
    bool handlePinch(QGestureEvent *event);

    bool m_autoZoom = true;
    std::unique_ptr<GraphPaneToolTip> m_paneToolTip;
    bool m_magnify = false;
    QPoint m_mousePos;
    bool m_mouseInside = true;
    QBitmap m_magnifierMask;
    QPixmap m_magnifierPixmap;
    CanvasCommands m_commands;
};
