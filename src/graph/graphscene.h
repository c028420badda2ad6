#pragma once

// Model of one document's canvas: the items and connections, whole-scene values, queries and
// the run loop.

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class CanvasColors;
class Connection;
class ConnectionGuide;
class Node;
class TransformNode;

// How much of the scene a run processes.
enum RunMode : int { RunEverything = 0, RunChanges = 1, RunSelected = 2, RunForceAll = 3 };

class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphScene(QObject* parent = nullptr);
    ~GraphScene() override;

    // Empties the scene without undo step or signals; a connection being drawn is cancelled
    // first.
    void deleteAllItems();
    // Colours of this scene only (not owned); null means the program-wide colours.
    void setColors(CanvasColors* colors);
    CanvasColors* colors() const;
    bool isBusy() const { return m_busy; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    QString undoHint() const { return m_undoHint; }
    void setUndoHint(const QString& hint) { m_undoHint = hint; }
    int todoCount() const { return m_todoCount; }
    int doneCount() const { return m_doneCount; }
    // Scene rectangle = itemsRect() grown by 45 on every side.
    void updateSceneRect();

    // --- Queries (topmost first unless said otherwise) --------------------------------
    QList<Node*> nodes(bool selectedOnly) const;
    QList<Connection*> connections(bool selectedOnly) const;
    // The items of nodes(selectedOnly) whose type() is the item type.
    QList<Node*> nodesOfType(int type, bool selectedOnly) const;
    Node* nodeById(int id) const;
    QList<Node*> nodesWithStatus(int status, bool selectedOnly) const;
    // Items without upstream items.
    QList<Node*> rootNodes() const;
    // Union of the items' scene rectangles; connections and auxiliary items ignored.
    QRectF itemsRect() const;
    QList<Node*> collidingNodes(Node* node) const;
    bool overlapsOtherNode(Node* node, const QList<Node*>& ignore) const;
    bool isConnecting() const { return m_connectionGuide != nullptr; }
    Node* connectFrom() const { return m_connectFrom; }
    // Starts drawing a connection from the item: guide line and connect-to markers.
    void startConnecting(Node* from);
    // Ends drawing: removes the guide and every connect-to marker.
    void cancelConnecting();
    // Items connectable from the item: data items with room for one more input, not the
    // item, not upstream of it and not already fed by it.
    QList<Node*> connectTargets(Node* from) const;
    // Item search; the result is in canvas order top to bottom.
    QList<Node*> findItems(const QStringList& words, bool matchAll, bool inNames,
                           bool inComments, bool inOptions, bool inIds, bool inColumnNames,
                           bool inData, bool inputs, bool transforms, bool outputs,
                           bool charts, bool notes, Qt::CaseSensitivity cs) const;

    // --- Snapshot (graphscene_snapshot.cpp) -------------------------------------------
    // A deep copy that no view shows, owned by the caller: every item cloned with its id
    // and position, options referring to copied items re-pointed to the copies, the
    // connections between copied items, snap to grid; input watchers switched off.
    GraphScene* clone() const;
    // True when both scenes hold items with the same ids, at the same places (within
    // 1e-12), with the same state values apart from the status.
    static bool sameItems(const GraphScene* a, const GraphScene* b);
    // Switches the file watchers of every input item on or off.
    void setWatchersActive(bool on);

    // --- Editing (graphscene_edit.cpp) ------------------------------------------------
    // Deletes the selected connections and items. A selected transform item with exactly
    // one incoming connection from an unselected item is bridged: its upstream item is
    // connected to each unselected downstream item, whose options referring to the deleted
    // item then refer to the upstream item. Duplicate connections are removed. Emits
    // nodesDeleted.
    void deleteSelected();
    // Removes the connections of the selected items in the direction (0 outgoing, 1 incoming,
    // 2 all), marking the items whose input goes as needing an update.
    void disconnectSelected(int direction);
    // The column-related options of the transform items that a disconnection may reset:
    // those below the selected connections and items, and the selected transform items
    // themselves with includeSelected.
    int columnOptionsAtRisk(bool includeSelected) const;
    // Selects every item and connection.
    void selectAll();
    // Selects the input (output) item at the index (0 to 9) in canvas order and scrolls to
    // it; nothing for an index out of range.
    void selectInputByIndex(int index);
    void selectOutputByIndex(int index);

    // --- Paste (graphscene_paste.cpp) -------------------------------------------------
    // An alias made from the path or name that no item of the scene has: the base name (a
    // folder's last name) cut to 30 characters, then with 1, 2, ... appended.
    QString uniqueAlias(const QString& text) const;
    // A copied item (already on this scene) takes a new id and, for files, folders, outputs
    // and charts, a unique alias; outputs stop writing and charts forget their file.
    void prepareCopiedItem(Node* item);
    // Adds copies of every item and connection of source with their top-left corner at
    // point; the null point puts them below a wide graph, else to its right. The copies are
    // selected; emits nodesAdded and runs the changes when Auto run is on.
    void paste(const GraphScene* source, const QPointF& point);
    // The item from which the selected items (and the ends of selected connections) all
    // descend; null when there is none or some selected item is not below it.
    Node* branchRoot() const;
    // Copies the items and, depth first, everything downstream of them (each once) into
    // copies; makes no connections.
    void duplicateNodes(const QList<Node*>& items, QHash<Node*, Node*>& copies);

    // --- Colours ----------------------------------------------------------------------
    // A role's colour; lightened unless strong.
    QColor themeColor(int role, bool strong) const;
    double connectionThickness() const;
    int gradientEffect() const;
    // Role 0 of the scheme; the palette's highlight colour when that is invalid.
    QColor selectionColor() const;

    // --- Run loop ---------------------------------------------------------------------
    // Brings the scene up to date; ignored while a run is in progress. noBeep only
    // suppresses the end-of-run beep.
    void run(int mode, bool noBeep = false);
    // run(RunChanges) when Auto run is on.
    void runChangesIfAutoRun();
    // Forgets the time of the last hand-over to the event loop (tests).
    static void resetLastPulse();
    // When set (a run without a window), items that lack the inputs they need end in Error
    // and produce nothing: an output or a transform without an upstream item, a transform
    // with fewer than its least number of inputs. Off by default: in the window such an
    // item is part of a graph being built.
    void setRequiresInputs(bool on) { m_requiresInputs = on; }
    bool requiresInputs() const { return m_requiresInputs; }

signals:
    void nodesAdded();
    void nodesDeleted();
    void nodesPosChanged();
    void nodeDataChanged(Node* node);
    void nodeParametersChanged(TransformNode* node);
    void completedTransforms();
    void fileOpen(QString path);
    void showStatusBarMessage(QString text);
    void showWarningMessage(QString text);
    void showCriticalMessage(QString text);
    void showTempMessage(QString text);
    void showLogMessage(QString text);
    void nodeProcessed(Node* node);
    void showProgress(int percent);
    void showProgressBusyStart();
    void showProgressBusyEnd();
    void allowUserInteraction(bool allow);
    void doubleClickNode();
    void transformNodeAddedByUser(QString name);

public slots:
    // Copies the branch below branchRoot() in one undo step, fed by the same upstream items,
    // above or below the graph, and selects the copies.
    void onDuplicateBranch();
    // Highlights (or clears) the transform items whose transform has the type id, while the
    // mouse is over that transform's button in the action pane.
    void onHighlightTransformNodes(bool on, int transformType);
    void onPosChanged(const QList<Node*>& nodes);
    void onSourceChanged(Node* node);
    void onProcessingStart(Node* node);
    void onProcessed(Node* node, qreal fractionProcessed);
    void onProcessingEnd(Node* node);

private:
    void selectByIndex(int type, int index);
    void runSelected();
    void runFromRoots(int mode);
    // Processes the start item and, depth first in canvas order, everything downstream that
    // becomes ready, with an explicit stack (a long chain must not nest calls per item).
    // passedOn holds the items that already handed on in this run.
    void processFrom(Node* start, bool releaseUpstreamData, QSet<Node*>& passedOn);
    void logSummary(qint64 elapsedMs);

    bool m_busy = false;
    ConnectionGuide* m_connectionGuide = nullptr;
    Node* m_connectFrom = nullptr;
    int m_todoCount = 0;
    int m_doneCount = 0;
    bool m_snapToGrid = true;
    QString m_undoHint;
    CanvasColors* m_colors = nullptr;
    bool m_doubleClickPending = false;
    bool m_requiresInputs = false;
};
