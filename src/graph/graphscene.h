#pragma once

// Model of one document's canvas: the items and connections, whole-scene values, queries and
// the run loop.

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class ChartNode;
class Colors;
class Connection;
class ConnectionGuide;
class FolderSpec;
class InputNode;
class Node;
class NoteNode;
class OutputNode;
class QGraphicsView;
class Transform;
class TransformNode;

// How much of the scene a run processes.
enum RunMode : int { RunEverything = 0, RunChanges = 1, RunSelected = 2, RunForceAll = 3 };

// A settings value that an undo step changed besides the scene (a remembered option
// default): its key and its values before and after the step; an invalid value is unset.
struct UndoSettingChange {
    QString key;
    QVariant before;
    QVariant after;
};

class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit GraphScene(QObject *parent = nullptr);
    ~GraphScene() override;

    // Empties the scene without undo step or signals; a connection being drawn is cancelled
    // first.
    void deleteAllItems();
    // Colours of this scene only (not owned); null means the program-wide colours.
    void setColors(Colors *colors);
    Colors *colors() const;
    bool isBusy() const { return m_busy; }
    bool snapToGrid() const { return m_snapToGrid; }
    // Sets the flag; turning it on snaps every item (busy cursor) and repaints the grid.
    void setSnapToGrid(bool on);
    // Sets the flag only, moving nothing (a document being read restores it).
    void restoreSnapToGrid(bool on) { m_snapToGrid = on; }
    QString undoHint() const { return m_undoHint; }
    void setUndoHint(const QString &hint) { m_undoHint = hint; }
    // On a stored snapshot: the settings the change named by the undo hint changed too, in
    // the order they were first changed (a key once, with its first value before and its
    // last value after).
    const QList<UndoSettingChange> &undoSettings() const { return m_undoSettings; }
    void addUndoSetting(const QString &key, const QVariant &before, const QVariant &after);
    int todoCount() const { return m_todoCount; }
    int doneCount() const { return m_doneCount; }
    // Scene rectangle = itemsRect() grown by 45 on every side.
    void updateSceneRect();
    // Drops every item's data and marks it to do (memory ran out, or a run ends).
    void clearItemData();

    // --- Queries (topmost first unless said otherwise) --------------------------------
    QList<Node *> nodes(bool selectedOnly) const;
    QList<Connection *> connections(bool selectedOnly) const;
    // The items of nodes(selectedOnly) whose type() is the item type.
    QList<Node *> nodesOfType(int type, bool selectedOnly) const;
    // The items of nodes(selectedOnly) of one class, in the same order.
    template <class Item> QList<Item *> nodesOfClass(bool selectedOnly) const;
    // The input, output and chart items: their classes live in the folders above the scene,
    // so these are templates over the class, which the caller's use of the items makes known
    // (scene->inputNodes(false) is a list of InputNode).
    template <class Item = InputNode> QList<Item *> inputNodes(bool selectedOnly) const
    {
        return nodesOfClass<Item>(selectedOnly);
    }
    QList<TransformNode *> transformNodes(bool selectedOnly) const;
    template <class Item = OutputNode> QList<Item *> outputNodes(bool selectedOnly) const
    {
        return nodesOfClass<Item>(selectedOnly);
    }
    template <class Item = ChartNode> QList<Item *> chartNodes(bool selectedOnly) const
    {
        return nodesOfClass<Item>(selectedOnly);
    }
    QList<NoteNode *> noteNodes(bool selectedOnly) const;
    // The input items whose alias is the text exactly: letter case counts and a part of an
    // alias is no match.
    template <class Item = InputNode> QList<Item *> inputNodesWithAlias(const QString &alias) const;
    Node *nodeById(int id) const;
    QList<Node *> nodesWithStatus(int status, bool selectedOnly) const;
    // Items without upstream items.
    QList<Node *> rootNodes() const;
    // Union of the items' scene rectangles; connections and auxiliary items ignored.
    QRectF itemsRect() const;
    QList<Node *> collidingNodes(Node *node) const;
    bool overlapsOtherNode(Node *node, const QList<Node *> &ignore) const;
    // Exactly two items selected, both up to date.
    bool canCompareDatasets() const;
    // More than one item selected, all up to date.
    bool canCompareHeaders() const;
    bool isConnecting() const { return m_connectionGuide != nullptr; }
    Node *connectFrom() const { return m_connectFrom; }
    // Starts drawing a connection from the item: guide line and connect-to markers.
    void startConnecting(Node *from);
    // Ends drawing: removes the guide and every connect-to marker.
    void cancelConnecting();
    // Ends drawing with a connection from the item drawn from to `to`, in the undo step
    // "add connection"; `to` and everything below it need updating.
    void finishConnecting(Node *to);
    // Items connectable from the item: data items with room for one more input, not the
    // item, not upstream of it and not already fed by it.
    QList<Node *> connectTargets(Node *from) const;
    // Item search; the result is in canvas order top to bottom.
    QList<Node *> findItems(const QStringList &words, bool matchAll, bool inNames, bool inComments,
                            bool inOptions, bool inIds, bool inColumnNames, bool inData,
                            bool inputs, bool transforms, bool outputs, bool charts, bool notes,
                            Qt::CaseSensitivity cs) const;

    // --- Snapshot (graphscene_snapshot.cpp) -------------------------------------------
    // A deep copy that no view shows, owned by the caller: every item cloned with its id
    // and position, options referring to copied items re-pointed to the copies, the
    // connections between copied items, snap to grid; input watchers switched off.
    // A SessionCopy (an undo or redo state) gives its columns the references the session's
    // items know, whether its items run again or take over results; a DocumentCopy (a batch
    // row's) runs as the document opened afresh would, its columns found by their places.
    enum CloneUse { SessionCopy, DocumentCopy };
    GraphScene *clone(CloneUse use = SessionCopy) const;
    // True when both scenes hold items with the same ids, at the same places (within
    // 1e-12), with the same state values apart from the status.
    static bool sameItems(const GraphScene *a, const GraphScene *b);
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

    // --- Adding items (graphscene_add.cpp) ----------------------------------------------
    // Each adds its items at a free place with unique aliases, selects them, emits
    // nodesAdded and runs the changes when Auto run is on. Problems are reported through
    // showWarningMessage. The file, folder and clipboard inputs open no undo step: their
    // callers open "add file(s)", "add folder(s)" or "add clipboard" around them.

    // One input per file (per chosen sheet of a workbook) in a column from point downwards
    // (the null point: newInputPosition()); blocked extensions are reported in one message,
    // output-only formats and files of no known format are passed over. Returns the number
    // of inputs added.
    int addInputFiles(const QStringList &paths, QPointF point);
    // One folder input per folder, each after the folder dialog; a cancelled dialog ends the
    // loop. Returns the number added.
    int addFolderInputs(const QStringList &folders, QPointF point);
    // A folder input for the folder after the folder dialog, in the undo step "add folder".
    void addFolderInput(const QString &folder);
    // An input of the pasted text in the format it looks like.
    void addClipboardInput(const QString &text, QPointF point);
    // An output after the one selected item, in the undo step "add output"; nothing unless
    // exactly one item is selected. Warns when an Excel output exceeds the format's size. A
    // workbook's sheet is `sheet`, "Quarrow" when empty.
    void addOutput(const QString &path, int fileType, const QString &sheet = QString());
    // A chart after the one selected item, in the undo step "add chart".
    void addChart();
    // A note whose arrow (a NoteArrowType) points at point, in the undo step "add note".
    // Without an arrow a note covering an item moves beside it. Returns the note.
    NoteNode *addNote(QPointF point, int arrow);
    // A transform item of a clone of the prototype (not changed) after the selected items,
    // or inside the one selected connection, in the undo step "add '<name>'". A selection
    // it does not fit gets the refusal message and changes nothing. Returns the new item or
    // null.
    TransformNode *addTransform(const Transform *prototype);
    // The refusal message of addTransform for the selection counts.
    QString addTransformRefusal(const Transform *prototype, int inputs, int transforms, int outputs,
                                int connections) const;
    // Centre for an item added after the selection: right of the selected items (or of the
    // starts of the selected connections); with Ctrl held, a new row below everything.
    QPointF downstreamPosition() const;
    // Centre for a new input without a point: under the lowest item, in the leftmost column.
    QPointF newInputPosition() const;
    // The file wildcard and format proposed for a folder input: the most common allowed
    // extension of the folder's own files, "*.csv" and delimited text without any.
    static QPair<QString, int> folderInputDefaults(const QString &folder);
    // Whether an input reading one file reads this one (the same file, links resolved).
    bool isInputFile(const QString &path) const;
    // Whether a folder input would read this file: its wildcard matches the name (letter
    // case ignored, as the folder listing does) and the file lies in the input's folder, or
    // below it when the input searches sub-folders; folders compare by whole names, keeping
    // letter case.
    bool isFolderInputFile(const QString &path) const;
    // The input items behind the two checks above; null when there is none.
    Node *fileInputReading(const QString &path) const;
    Node *folderInputReading(const QString &path) const;
    // The output or chart item that writes this file (the same file, links resolved; the
    // path with its variables expanded, and the files one file per value wrote last);
    // null when there is none.
    Node *itemWriting(const QString &path) const;
    // Adds the input at point (snapped when snapToGrid), selects it and sets its tip flag.
    void placeNewInput(Node *input, const QPointF &point);
    // One file input at (point.x, point.y + offset); offset grows by one row of inputs.
    // False, and nothing added, when the file's format is not known.
    bool addInputFile(const QString &path, const QString &sheet, const QPointF &point,
                      double &offset);
    // Moves the item, centred at a proposed point, to the first place near it that covers
    // no item outside `ignored` (alternately lower and higher, then further right). With
    // `sources`, a place nearby (this column and the next, one row past the items above and
    // below) where the straight lines from them to the item cross no other item is preferred,
    // so that a new connection does not run through an item.
    void placeInFreeSpace(Node *item, const QList<Node *> &ignored,
                          const QList<Node *> &sources = {});
    // A new note lying on an item moves beside it with its arrow pointing at it, trying the
    // sides in an order that suits the item's kind; it stays when no side is free.
    void placeNoteNextToItem(NoteNode *note);
    // The first view showing the scene, or null.
    QGraphicsView *view() const;

    // --- Grid and moves (graphscene_grid.cpp) -----------------------------------------
    // Snaps the items to the grid (239.4 x 119.7) and returns the ones that moved. An item
    // that would cover another there goes on to the nearest free grid point.
    QList<Node *> snapNodes(const QList<Node *> &nodes);
    void snapNode(Node *node);
    // After items moved: snap everything when snapToGrid, mark transforms whose input order
    // changed, re-route, run when needed and Auto run is on, emit nodesPosChanged.
    void onNodesMoved(const QList<Node *> &moved);

    // --- Paste (graphscene_paste.cpp) -------------------------------------------------
    // An alias made from the path or name that no item of the scene has: the base name (a
    // folder's last name) cut to 30 characters, then with 1, 2, ... appended.
    QString uniqueAlias(const QString &text) const;
    // A copied item (already on this scene) takes a new id and, for files, folders, outputs
    // and charts, a unique alias; outputs stop writing and charts forget their file.
    void prepareCopiedItem(Node *item);
    // Adds copies of every item and connection of source with their top-left corner at
    // point; the null point puts them below a wide graph, else to its right. The copies are
    // selected; emits nodesAdded and runs the changes when Auto run is on.
    void paste(const GraphScene *source, const QPointF &point);
    // The item from which the selected items (and the ends of selected connections) all
    // descend; null when there is none or some selected item is not below it.
    Node *branchRoot() const;
    // Copies the items and, depth first, everything downstream of them (each once) into
    // copies; makes no connections.
    void duplicateNodes(const QList<Node *> &items, QHash<Node *, Node *> &copies);

    // --- Keyboard neighbours (graphscene_navigation.cpp) -------------------------------
    // The item's previous or next sibling when it has upstream items; otherwise the root
    // item before or after it in canvas order (by y, then x). Null at either end, for an
    // item that is not a root, and with fewer than two roots.
    virtual Node *previousNode(Node *item) const;
    virtual Node *nextNode(Node *item) const;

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
    // When set (a run without a window), a transform whose options cannot be honoured as
    // written (an option not set, a column not found, a value that does not read) ends in
    // Error instead of passing on a result made with other options. Off by default: the
    // window shows these as warnings of an item being set up.
    void setOptionProblemsFail(bool on) { m_optionProblemsFail = on; }
    bool optionProblemsFail() const { return m_optionProblemsFail; }

signals:
    void nodesAdded();
    void nodesDeleted();
    void nodesPosChanged();
    void nodeDataChanged(Node *node);
    void nodeParametersChanged(TransformNode *node);
    void completedTransforms();
    void fileOpen(QString path);
    void showStatusBarMessage(QString text);
    void showWarningMessage(QString text);
    void showCriticalMessage(QString text);
    void showTempMessage(QString text);
    void showLogMessage(QString text);
    void nodeProcessed(Node *node);
    void showProgress(int percent);
    void allowUserInteraction(bool allow);
    void doubleClickNode();
    void transformNodeAddedByUser(QString name);

public slots:
    // Copies the branch below branchRoot() in one undo step, fed by the same upstream items,
    // above or below the graph, and selects the copies.
    void onDuplicateBranch();
    // Open the comparison dialogs (through the window side's hooks) on the selected items,
    // in nodes() order, with view() as parent; nothing unless the selection allows it.
    void onCompareHeaders();
    void onCompareDatasets();
    // Highlights (or clears) the transform items whose transform has the type id, while the
    // mouse is over that transform's button in the action pane.
    void onHighlightTransformNodes(bool on, int transformType);
    void onPosChanged(const QList<Node *> &nodes);
    void onSourceChanged(Node *node);
    void onProcessingStart(Node *node);
    void onProcessed(Node *node, qreal fractionProcessed);
    void onProcessingEnd(Node *node);

protected:
    // Draws the grid points behind the items while snapToGrid is on.
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // Drawing a connection (graphscene_mouse.cpp): a press on a connect-from marker starts
    // it, the guide follows the mouse, the next press ends it (with a connection when it hits
    // a connect-to marker), Escape cancels it; a double click on an item reports it.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // --- Folder inputs and worksheet choice (graphscene_folders.cpp) ------------------
    // The sheets of a workbook the user chose to read (several allowed); empty when
    // cancelled or unreadable (the chooser says why).
    QStringList chooseWorkbookSheets(int format, const QString &path);
    // Shows the folder dialog for the proposal (file type choice shown); on OK the format
    // and source are the user's and true comes back. False when cancelled or without a
    // window to ask in.
    bool editFolderInput(int &format, FolderSpec &source);

    void selectByIndex(int type, int index);
    void runSelected();
    void runFromRoots(int mode);
    // Processes the start item and, depth first in canvas order, everything downstream that
    // becomes ready, with an explicit stack (a long chain must not nest calls per item).
    // passedOn holds the items that already handed on in this run.
    void processFrom(Node *start, bool releaseUpstreamData, QSet<Node *> &passedOn);
    void logSummary(qint64 elapsedMs);

    bool m_busy = false;
    ConnectionGuide *m_connectionGuide = nullptr;
    Node *m_connectFrom = nullptr;
    int m_todoCount = 0;
    int m_doneCount = 0;
    bool m_snapToGrid = true;
    QString m_undoHint;
    QList<UndoSettingChange> m_undoSettings;
    Colors *m_colors = nullptr;
    bool m_doubleClickPending = false;
    bool m_requiresInputs = false;
    bool m_optionProblemsFail = false;
};

template <class Item> QList<Item *> GraphScene::nodesOfClass(bool selectedOnly) const
{
    QList<Item *> result;
    for (auto *node : nodes(selectedOnly)) {
        if (auto *item = dynamic_cast<Item *>(node))
            result.append(item);
    }
    return result;
}

template <class Item> QList<Item *> GraphScene::inputNodesWithAlias(const QString &alias) const
{
    QList<Item *> result;
    for (Item *input : inputNodes<Item>(false)) {
        if (input->alias() == alias)
            result.append(input);
    }
    return result;
}

// Whether an output or chart may be added for the selection counts: exactly one input or
// transform item and no output or chart item.
bool isSingleSourceSelection(int inputs, int transforms, int outputs, int charts);
// Whether a transform of the prototype may be added for the selection counts: never with a
// note, output or chart selected; into one selected connection when nothing else is
// selected and it takes an input; otherwise when the inputs and transforms selected are as
// many as it takes.
bool canAddTransform(const Transform *transform, int inputs, int transforms, int outputs,
                     int charts, int notes, int connections);
