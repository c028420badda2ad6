#pragma once

// Base class of every canvas item: identity, last dataset, processing status, relations to
// other items through connections, progress with the memory limit, and the texts an item
// shows about itself.

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/columnidentity.h"
#include "transform/optioncheck.h"
#include "transform/sourceitem.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QHash>
#include <QLinearGradient>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVector>

#include <optional>

class Connection;
class ConnectFromNodeOverlayItem;
class ConnectToNodeOverlayItem;
class FolderSpec;
class GraphScene;
class Node;
class NoteNode;
class QGraphicsDropShadowEffect;
class QPainter;
class TimingBar;
class TransformNode;

// QGraphicsItem::type() of the concrete item classes.
enum ItemType : int {
    InputItemType = QGraphicsItem::UserType + 1,
    TransformItemType = QGraphicsItem::UserType + 2,
    OutputItemType = QGraphicsItem::UserType + 3,
    NoteItemType = QGraphicsItem::UserType + 4,
    ChartItemType = QGraphicsItem::UserType + 5
};

// Both directions, for connections() and deleteConnections() (0 and 1 are ConnectionDirection).
constexpr int ConnectionAll = 2;

// The icon an item shows for its status.
enum NodeStatusIcon : int {
    StatusIconEmpty = 0,
    StatusIconProcessing = 1,
    StatusIconUpToDate = 2,
    StatusIconWarnings = 3,
    StatusIconError = 4,
    StatusIconNeedsUpdate = 5
};

// One line of an item's property table: a plain name and an HTML value.
struct PropertyRow {
    QString name;
    QString value;
};

// A row whose value is escaped (line breaks become "<br>") when asked, then put in a red
// span when asked.
PropertyRow propertyRow(const QString &name, const QString &value, bool red = false,
                        bool escape = true);

// n shortened with the suffix "k", "m" or "g" by powers of base (1000 or 1024).
QString abbreviatedNumber(qint64 n, int base);

// The lines (without empty ones when skipEmpty), each after prefix, joined by line breaks.
QString linesText(const QStringList &lines, bool skipEmpty, const QString &prefix);

// "Input", "Transform", "Output", "Note", "Chart" for an item type; "&" first for menus.
QString itemTypeName(int type, bool accelerator = false);

// "File created by Quarrow <version> at <date> <time>."
QString createdByComment();

// Canvas orders. Items whose main coordinate differs by less than 1 (transitively, as
// neighbours in a sorted run) form one group ordered by the other coordinate; the sorts are
// stable so equal items keep their list order.
// Draws a NodeStatusIcon into the rectangle: a coloured disc with a white glyph. An unknown
// icon draws nothing. The painter's state is kept.
void statusIconPainter(QPainter *painter, const QRectF &rect, int icon);
// A size by size pixmap, transparent, with the icon drawn over all of it.
QPixmap nodeStatusPixmap(int icon, int size);

void sortByXThenY(QList<Node *> &nodes);
void sortByY(QList<Node *> &nodes);
void sortByYThenX(QList<Node *> &nodes);

class Node : public QGraphicsObject, public SourceItem
{
    Q_OBJECT

public:
    // id -1 takes the next program-wide id. The alias is stored trimmed.
    Node(int id, const QString &comment, const QString &alias);
    ~Node() override;

    // The canvas item behind a source item of the transform layer; null for null or for
    // an item of another kind.
    static Node *fromSourceItem(SourceItem *item);
    static const Node *fromSourceItem(const SourceItem *item);

    // Program-wide counter of item ids; never lowered by the program (tests reset it).
    // (Callers elsewhere know it as nextId.)
    static int nextNodeId;
    // Z value given to the most recently selected item.
    static double topZValue;

    // --- Identity ---------------------------------------------------------------------
    // A new item of the same class, id, comment and settings at the same position; no
    // connections.
    virtual Node *clone() = 0;
    // Takes over what `other` got from its last run (its dataset with the identity of its
    // columns, status, messages and timings; subclasses add what their runs keep): `other` is this
    // item in another state of the document with the same settings and upstream items (undo and
    // redo), so its result is this item's. `other` must be of this item's class.
    virtual void takeResultsOf(const Node &other);
    // Tool tip table; empty for a preview item.
    virtual QString toolTipHtml(bool wide);
    // -1 takes the next id.
    virtual void setId(int id);
    int id() const override;
    virtual bool hasNoRows() const;
    virtual QString comment() const;
    virtual void setComment(const QString &comment);
    virtual QPointF center() const;
    virtual void setCenter(const QPointF &point);
    // pos().y().
    double canvasY() const override;
    // Name shown on the box.
    QString label() const override = 0;
    virtual QString locationText() const;
    virtual QString name() const;
    virtual QString typeName() const;
    // The item's line in the run report.
    virtual QString summaryLine(bool detailed);
    virtual QString dataHtmlTable(bool toolTip, bool wide, int wrap, int elide, int maxLength);
    virtual QString title() const;
    virtual QString debugName() const;

    // --- Appearance -------------------------------------------------------------------
    virtual QColor borderColor(bool active) const = 0;
    virtual QColor boxColor(bool active) const = 0;
    virtual QColor textColor(bool active) const = 0;
    // Gradient strength of the scene's colours, 0 (flat) to 10.
    virtual int gradientEffect() const;
    // Anchor of a connection in item coordinates: side 0 right edge, 1 left edge.
    virtual QPointF connectionPoint(int side, double dy, double lead) const;
    virtual double selectedBorderWidth() const;
    virtual double borderWidth() const;
    virtual double hoverBorderWidth() const;
    virtual double highlightBorderWidth() const;

    // --- Connections (the item lists them; the scene owns them) -----------------------
    // Appends without a duplicate check; null is ignored.
    virtual void addConnection(Connection *connection);
    // Connections of a direction (0 outgoing, 1 incoming, 2 all), in the order added.
    virtual QList<Connection *> connections(int direction) const;
    // Removes every occurrence; null is ignored.
    virtual void removeConnection(Connection *connection);
    // Detaches the matching connections from both items, removes them from the scene and
    // deletes them.
    virtual void deleteConnections(int direction);
    // Deletes every connection and then the item itself: the caller must not use the item
    // afterwards. The items its outgoing connections lead to get Needs updating; marking
    // everything downstream of them is the caller's (setStatusWithDownstream, once for all the
    // items it deletes).
    virtual void deleteWithConnections();
    virtual void setMoveRecorded(bool recorded);

    // --- Status -----------------------------------------------------------------------
    // Stores the status; with propagate every downstream item gets it too (each once).
    virtual void setStatus(int status, bool propagate);
    // setStatus(status, true) for many items in one walk: each of nodes and every item
    // downstream of any of them gets the status once. A walk per item made the commands on a
    // long chain selected whole quadratic.
    static void setStatusWithDownstream(const QList<Node *> &nodes, int status);
    // 2 for a preview item, else the field.
    int status() const override;
    virtual QString sizeText() const;
    QString boxSizeText() const override;
    virtual QString summarySizeText() const;
    // Up to date or Error (the field, not the preview flag).
    bool isFinished() const override;
    // Every direct upstream item is Up to date or passes its output on in error (true
    // without any).
    virtual bool allUpstreamDone() const;
    // The item ended in Error yet its output is complete and may be used downstream (a
    // verification that found Error fails). False here.
    bool passesOutputOnError() const override;
    QList<const Dataset *> datasetsAboveError() const override;
    QList<ColumnsAbove> columnsChangedAbove() const override;
    bool columnsMovedAbove() const override;
    QList<ColumnRef> columnsAsSaved(QHash<ColumnRef, QString> *names) const override;
    virtual bool isReadyToProcess() const = 0;
    // 0 rounded box, 1 less rounded (transforms, charts).
    virtual int boxStyle() const;

    // --- Dataset ----------------------------------------------------------------------
    Dataset *dataset() override;
    const Dataset *dataset() const override;
    QStringList columnNames() const override;
    QStringList columnValuesText(int rows, int length) const override;
    // "2 columns (a,b)"; at most max names, then "...".
    QString columnListText(const QList<ColumnRef> &columns, int max) const override;
    virtual int columnCount() const;
    virtual int rowCount() const;
    virtual QList<ColumnNumber> columnNumbers() const;
    virtual bool hasHeader() const;
    virtual int maxInputs() const = 0;
    virtual int maxOutputs() const = 0;

    // --- Relations --------------------------------------------------------------------
    // Direct upstream items, null ends skipped; sorted by y then x when asked.
    virtual QList<Node *> upstreamNodes(bool sorted) const;
    virtual QList<Node *> downstreamNodes(bool sorted) const;
    // Downstream items of every upstream item, each once; this item only with includeSelf.
    virtual QList<Node *> siblings(bool includeSelf) const;
    virtual Node *previousSibling() const;
    virtual Node *nextSibling() const;
    virtual QSet<Node *> upstreamSet() const;
    virtual QSet<Node *> upstreamClosure(bool includeSelf) const;
    virtual QSet<Node *> upstreamOfType(int type, bool includeSelf) const;
    virtual QSet<Node *> downstreamClosure(bool includeSelf) const;
    // Every item downstream (upstream) of any of nodes, in one walk however many they are; one
    // of nodes only when it lies downstream (upstream) of another.
    static QSet<Node *> downstreamClosureOf(const QList<Node *> &nodes);
    static QSet<Node *> upstreamClosureOf(const QList<Node *> &nodes);
    virtual QSet<Node *> downstreamOfType(int type, bool includeSelf) const;
    // Transform items downstream: all of them, or only the direct ones.
    virtual QSet<TransformNode *> downstreamTransforms(bool all) const;
    // This item is reachable from other along incoming connections.
    virtual bool isUpstreamOf(const Node *other) const;
    // One of other's outgoing connections ends here.
    virtual bool hasDirectUpstream(const Node *other) const;

    // --- Overlay markers and timing bar ------------------------------------------------
    virtual void showConnectToMarker();
    virtual void hideConnectFromMarker();
    virtual void hideConnectToMarker();

    // --- Processing -------------------------------------------------------------------
    virtual void setProgress(double progress);
    // Processing contract: return when stopRequested; when not Up to date and ready, clear
    // the dataset and messages, status Updating, processingStart, work with progress,
    // timings, status Up to date or Error, processingEnd, resolvePendingOptions downstream;
    // optionally releaseUpstreamData(); with propagate, pass the call on to
    // downstreamNodes(true) while Up to date.
    virtual void process(bool propagate, bool releaseUpstreamData) = 0;
    virtual QString alias() const;
    // Stored trimmed.
    virtual void setAlias(const QString &alias);
    // Connects the processing signals to the scene's slots of the same meaning.
    virtual void connectToScene(QObject *scene);
    // Fewer outgoing connections than maxOutputs() and some item may receive one.
    virtual bool canStartConnection() const;
    // 0 without upstream items, else 1 + the greatest depth upstream.
    virtual int depth() const;
    // When total != 0 and done is a multiple of step: onProcessed(from + (to - from) *
    // done / total).
    virtual void reportProgress(qint64 done, qint64 total, qint64 step, double from, double to);

    // --- Messages ---------------------------------------------------------------------
    virtual int warningCount() const;
    virtual bool hasWarnings() const;
    virtual QStringList warnings() const;
    virtual QString warningsText(bool skipEmpty, const QString &prefix) const;
    virtual bool hasInfo() const;
    virtual QStringList info() const;
    virtual QString infoText(bool skipEmpty, const QString &prefix) const;
    // Id, alias, comment, connection count and status; subclasses append theirs. Compared
    // by the scene to detect whether an edit changed anything.
    virtual QVariantList stateValues() const;
    virtual QString statusMessage() const;
    virtual int statusIcon() const;
    virtual QString description() const = 0;
    virtual QString helpTopic() const = 0;
    // The item's scene, or null.
    virtual GraphScene *graphScene() const;
    virtual bool isProcessingItem() const;
    virtual void showTimingBar(double fraction);
    virtual void hideTimingBar();
    virtual qint64 processingMs() const;
    virtual QDateTime lastProcessed() const;
    // The input at or above this item whose last read gave no columns (an empty folder, a
    // file without columns), named as "Input 'label' (Id=n)"; empty when every input above
    // read something. Items that write files write nothing below such an input, whatever a
    // transform in between adds. Set as the item starts processing (an input: as it ends).
    QString emptyInputAbove() const { return m_emptyInputAbove; }
    virtual QStringList propertyNames();
    // Resolve option values held as text once their source item is done.
    virtual void resolvePendingOptions() = 0;
    // Replace item ids held in options after a paste.
    virtual void remapSourceIds(const QMap<int, int> &idMap) = 0;
    // Marks the options of this item and of every item downstream of it (each once) as
    // needing an update from their sources, through markOwnOptionsNeedUpdating.
    void markOptionsNeedUpdating();
    // Marks this item's own options; nothing for an item without options of that kind.
    virtual void markOwnOptionsNeedUpdating();
    // The columns the user chose that a save of this item leaves out of its document text
    // now (the source lacks them, and their places are other columns' now; or they are lost
    // among columns of one name): one entry per option, its label and `which` of its columns
    // as the warnings name them ('NAME'). None by default.
    virtual QList<QPair<QString, QStringList>>
    columnsASaveLeavesOut(LeftOutColumns which = LeftOutColumns::All) const;

    // --- Geometry of the box ----------------------------------------------------------
    virtual QRectF contentRect() const;
    virtual QRectF titleRect() const;
    virtual QRectF progressBarRect(bool commentShown) const;
    virtual QRectF subtitleRect() const;
    virtual QRectF lowerRect(bool commentShown) const;
    virtual QRectF statusIconRect() const;
    virtual QRectF badgeRect(int position) const;

    // --- Property rows ----------------------------------------------------------------
    virtual QList<PropertyRow> summaryRows(bool toolTip);
    virtual QList<PropertyRow> typeRows(bool toolTip, bool wide) = 0;
    virtual QList<PropertyRow> notesRows(bool toolTip, bool wide);
    virtual QList<PropertyRow> fileRows(const QString &path, bool readable, bool writable);
    virtual QList<PropertyRow> folderRows(const FolderSpec &location);
    virtual QList<PropertyRow> propertyRows(bool toolTip) = 0;
    virtual QString statusText() const = 0;
    // Reconnect column options by remembered names; nothing here.
    virtual void reconnectColumns();

    // --- Files read and written, pasted copies (the scene asks these of every item) -----
    // The item reads this one file (a file input; its path without the worksheet, the same
    // file as the run's refusal to write over an input's file). False here.
    virtual bool readsFile(const QString &path) const;
    // The item is a folder input that would read this file. False here.
    virtual bool readsFolderFile(const QString &path) const;
    // The item writes this file (an output or a chart). False here.
    virtual bool writesTo(const QString &path) const;
    // Starts or stops watching the files the item reads. Nothing here.
    virtual void setWatcherActive(bool on);
    // The text a pasted copy makes its new alias from; none keeps the alias. None here.
    virtual std::optional<QString> copyAliasBase() const;
    // A pasted copy does not act on the original's files before the user says so (an output
    // stops writing, a chart forgets its file). Nothing here.
    virtual void detachCopyFromFiles();

    // The vertical box gradient of a fill colour at an effect strength (1 to 10): lighter
    // upper half, darker lower half, a sharp step in the middle.
    static QLinearGradient boxGradient(const QColor &fill, int effect, const QRectF &box);
    // The title's lines: split before the first "[" (not at the start), else one line.
    static QStringList titleLines(const QString &label);

    // --- Qt overrides -----------------------------------------------------------------
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // --- Non-virtual helpers ----------------------------------------------------------
    void addWarning(const QString &line);
    void addWarnings(const QStringList &lines);
    void addInfo(const QStringList &lines);
    bool isPreview() const { return m_preview; }
    void setPreview(bool preview) { m_preview = preview; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isHovered() const { return m_hovered; }
    bool moveRecorded() const { return m_moveRecorded; }
    double progress() const { return m_progress; }
    // Input, transform, output or chart item.
    bool isDataItem() const;
    // The only upstream item, else null.
    Node *singleUpstreamNode() const;
    // Gives columns without a reference this item's id and a running number from 1.
    void stampColumnRefs();
    // Gives columns without a reference the references the columns of their names had in the
    // item's last result (ColumnIdentity::stampFollowingNames): for an item that reads a file
    // again or names columns from its data, whose columns may have moved or gone.
    void stampColumnRefsFollowingNames();
    // The reference the column `ref` of this item has once the item runs afresh, as in a
    // document opened (ColumnIdentity::refReadAfresh); null when the column cannot be named so
    // (another column stands at its place now).
    ColumnRef columnRefRunAfresh(const ColumnRef &ref) const
    {
        return m_columnIdentity.refReadAfresh(ref);
    }
    // The header names of the item's own columns as a document names them by place: those of
    // its result as it stands (an input's empty columns taken out), else those it was bound to
    // (ColumnIdentity::boundHeader); false without a header.
    bool boundHeader(QStringList *names) const;
    // Binds the item, before its first read, to the header a document was saved with
    // (ColumnIdentity::bindToSavedHeader).
    void bindToSavedHeader(const QStringList &names)
    {
        m_columnIdentity.bindToSavedHeader(names, m_id);
    }
    // A copy that runs as the document opened afresh would (a batch row's: without the
    // identity, its columns numbered by their places): holds the columns its settings name by
    // the references such a run gives them, as `original` would write them. `original` is of
    // this item's class.
    virtual void holdColumnsAsDocument(const Node &original) { Q_UNUSED(original) }
    // Takes the identity of `original`'s columns: this item is its copy in the session (an
    // undo or redo state, a duplicate), whose runs give the columns the references the
    // original's give them, those the copied options and charts hold.
    void takeColumnIdentityOf(const Node &original)
    {
        m_columnIdentity = original.m_columnIdentity;
        m_upstreamColumnsAtRun = original.m_upstreamColumnsAtRun;
    }
    void clearDataset();
    // Empties the datasets of upstream items no longer needed by any item that still
    // needs updating.
    void releaseUpstreamData();
    // Notes near the item whose arrow points at it, with their offsets.
    QHash<NoteNode *, QPointF> collectAttachedNotes(bool includeSelected) const;
    void refreshAttachedNotes();
    // The notes that currently travel with this item (deleted ones are left out).
    QList<NoteNode *> attachedNotes() const;
    // A note's arrow direction (1 up, 2 right, 3 down, 4 left); 0 for other items.
    virtual int noteArrowType() const;
    TimingBar *timingBar() const { return m_timingBar; }
    ConnectFromNodeOverlayItem *connectFromMarker() const { return m_connectFromMarker; }
    ConnectToNodeOverlayItem *connectToMarker() const { return m_connectToMarker; }

signals:
    void nodePosChanged(QList<Node *> nodes);
    void processingStart(Node *node);
    void processingEnd(Node *node);
    void processed(Node *node, qreal fractionProcessed);

public slots:
    // Memory check, then a throttled progress report (at most one per ProgressIntervalMs,
    // the end always). Past the memory limit, unless the user raises it, the run is asked to
    // stop (stopRequested).
    void onProcessed(double fractionProcessed);
    void onUpdateConnectionGuide();

    // A scene run brackets itself with these, so that passOnProcessing() hands on from each
    // item at most once per run (repeated diamonds stay linear).
    static void beginRunEpoch();
    static void endRunEpoch();

protected:
    // The common first steps of process(): clears the dataset and messages, status
    // Updating, progress 0, processingStart, starts the timer.
    void beginProcessing();
    // The common last steps: timings, status Up to date (ok) or Error, processingEnd,
    // resolvePendingOptions() downstream, repaint.
    void endProcessing(bool ok);
    // When Up to date: process(true, releaseUpstreamData) on downstreamNodes(true) in order,
    // stopping when stopRequested; once per item per run.
    void passOnProcessing(bool releaseUpstreamData);

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // Fields, in the documented order; subclasses set them while processing.
    Dataset m_dataset;
    // The columns of the last result that had some (endProcessing).
    ColumnIdentity m_columnIdentity;
    int m_status = StatusToDo;
    qint64 m_processingMs = 0;
    QDateTime m_lastProcessed;
    QString m_emptyInputAbove;
    // The columns each direct upstream item (by id) gave as this item last started to run.
    QHash<int, QList<ColumnRef>> m_upstreamColumnsAtRun;
    QStringList m_warnings;
    QStringList m_info;
    QGraphicsDropShadowEffect *m_shadowEffect = nullptr;
    bool m_hovered = false;
    bool m_highlighted = false;
    QString m_alias;
    QList<Connection *> m_connectionList;
    int m_id = -1;
    bool m_moveRecorded = false;
    ConnectFromNodeOverlayItem *m_connectFromMarker = nullptr;
    ConnectToNodeOverlayItem *m_connectToMarker = nullptr;
    QString m_comment;
    double m_progress = 0.0;
    bool m_preview = false;
    QElapsedTimer m_lastProgress;
    TimingBar *m_timingBar = nullptr;
    // Notes that travel with this item while it moves, with their offsets. Guarded: a note
    // deleted meanwhile drops out instead of being written to.
    QVector<QPair<QPointer<NoteNode>, QPointF>> m_attachedNotes;
    QTimer m_guideTimer;

private:
    static int s_runEpoch;
    static int s_epochCounter;
    QElapsedTimer m_timer;
    int m_passedOnEpoch = 0;
};
