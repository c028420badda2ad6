/*
 * Gives canvas items their shared behaviour: identity, access to the dataset, messages, and the
 * handling of selection, hovering and dragging. Selecting an item raises it; the first position
 * change of a drag opens an undo step and gathers the notes pointing at the item, and further
 * changes carry those notes along. The release lets the scene react through nodePosChanged and
 * then closes the step. m_moveRecorded ties these events together, so their order matters. Many
 * getters go through other virtual methods, so an override in a subclass also changes what the
 * dependent ones return.
 */
#include "graph/node.h"

#include "app/colors.h"
#include "app/settings.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/notenode.h"
#include "graph/overlayitems.h"
#include "graph/runstate.h"
#include "graph/undohooks.h"
#include "transform/sourceitem.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

int Node::nextNodeId = 0;
double Node::topZValue = 0.0;

namespace
{

// Without a settings store the notes follow their item.
bool settingAutoMoveNotes()
{
    Settings *s = settings();
    return s ? s->autoMoveNotes() : true;
}

} // namespace

Node::Node(int id, const QString &comment, const QString &alias)
    : QGraphicsObject(nullptr), m_alias(alias.trimmed()), m_comment(comment)
{
    setZValue(0.0);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    // An explicit id leaves nextNodeId as it is, so whoever passes one must see to it that the
    // counter does not hand out the same number later.
    if (id == -1)
        m_id = nextNodeId++;
    else
        m_id = id;
    m_shadowEffect = new QGraphicsDropShadowEffect();
    m_shadowEffect->setBlurRadius(40);
    setGraphicsEffect(m_shadowEffect); // the item takes ownership
    // Single shot, so one hover leads to one guide update; hoverEnterEvent starts it again for the
    // next.
    m_guideTimer.setSingleShot(true);
    connect(&m_guideTimer, &QTimer::timeout, this, &Node::onUpdateConnectionGuide);
}

Node::~Node() = default;

// --- Identity -----------------------------------------------------------------------------

void Node::setId(int id)
{
    // The old id is kept because the remapping below needs both. With id 5 and the counter at 12,
    // setId(-1) gives 12, moves the counter to 13 and remaps the column identity from 5 to 12.
    const int before = m_id;
    m_id = id == -1 ? nextNodeId++ : id;
    // A copy given a new id gives its columns under it, with the serials the original gave.
    if (before != -1)
        m_columnIdentity.remapItemId(before, m_id);
}

int Node::id() const
{
    return m_id;
}

bool Node::hasNoRows() const
{
    return m_dataset.hasNoRows();
}

QString Node::comment() const
{
    return m_comment;
}

void Node::setComment(const QString &comment)
{
    m_comment = comment;
}

QPointF Node::center() const
{
    return pos() + boundingRect().center();
}

// The inverse of center(): the middle of the bounding rectangle lands on the point, wherever the
// item's own origin lies in that rectangle.
void Node::setCenter(const QPointF &point)
{
    setPos(point - boundingRect().center());
}

QString Node::locationText() const
{
    return label();
}

QString Node::name() const
{
    return label();
}

QString Node::title() const
{
    return label();
}

QString Node::alias() const
{
    return m_alias;
}

void Node::setAlias(const QString &alias)
{
    m_alias = alias.trimmed();
}

void Node::setMoveRecorded(bool recorded)
{
    m_moveRecorded = recorded;
}

bool Node::isDataItem() const
{
    const int t = type();
    return t == InputItemType || t == TransformItemType || t == OutputItemType ||
           t == ChartItemType;
}

// Null while the item is on no scene or on a scene of another class, so callers test the result.
GraphScene *Node::graphScene() const
{
    return qobject_cast<GraphScene *>(scene());
}

bool Node::isProcessingItem() const
{
    return true;
}

// --- Dataset ------------------------------------------------------------------------------

Dataset *Node::dataset()
{
    // The column and row getters below read through this virtual method, whereas hasNoRows, the
    // stamping methods and clearDataset use m_dataset directly. An override that returns another
    // dataset therefore affects the first group but not the second.
    return &m_dataset;
}

const Dataset *Node::dataset() const
{
    return &m_dataset;
}

QStringList Node::columnNames() const
{
    return dataset()->columnNames();
}

QStringList Node::columnValuesText(int rows, int length) const
{
    return dataset()->columnExamples(rows, length);
}

int Node::columnCount() const
{
    return dataset()->columnCount();
}

int Node::rowCount() const
{
    return dataset()->rowCount();
}

// Column numbers count from 1: three columns give 1, 2, 3, and an empty dataset gives an empty
// list.
QList<ColumnNumber> Node::columnNumbers() const
{
    QList<ColumnNumber> result;
    const int n = columnCount();
    result.reserve(n);
    for (int i = 1; i <= n; ++i)
        result.append(ColumnNumber(i));
    return result;
}

bool Node::hasHeader() const
{
    return dataset()->hasHeader();
}

void Node::stampColumnRefs()
{
    m_dataset.assignColumnRefs(m_id);
}

void Node::stampColumnRefsFollowingNames()
{
    m_columnIdentity.stampFollowingNames(m_dataset, m_id);
}

void Node::clearDataset()
{
    m_dataset.clear();
}

void Node::reconnectColumns() {}

// --- Messages -----------------------------------------------------------------------------

void Node::addWarning(const QString &line)
{
    m_warnings.append(line);
}

void Node::addWarnings(const QStringList &lines)
{
    m_warnings.append(lines);
}

void Node::addInfo(const QStringList &lines)
{
    m_info.append(lines);
}

// Counts through the virtual warnings(), so lines a subclass adds there are included; hasWarnings
// and hasInfo work the same way.
int Node::warningCount() const
{
    return warnings().size();
}

bool Node::hasWarnings() const
{
    return !warnings().isEmpty();
}

QStringList Node::warnings() const
{
    return m_warnings;
}

bool Node::hasInfo() const
{
    return !info().isEmpty();
}

QStringList Node::info() const
{
    return m_info;
}

// The position is not among the values, so moving an item does not by itself make two states
// differ.
QVariantList Node::stateValues() const
{
    return {id(), alias(), comment(), m_connectionList.size(), status()};
}

// --- Scene wiring and Qt overrides --------------------------------------------------------

void Node::connectToScene(QObject *scene)
{
    auto *graph = qobject_cast<GraphScene *>(scene);
    if (!graph)
        return;
    connect(this, &Node::nodePosChanged, graph, &GraphScene::onPosChanged);
    connect(this, &Node::processingStart, graph, &GraphScene::onProcessingStart);
    connect(this, &Node::processed, graph, &GraphScene::onProcessed);
    connect(this, &Node::processingEnd, graph, &GraphScene::onProcessingEnd);
}

QVariant Node::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSelectedChange && value.toBool() && scene()) {
        // The shared top value grows with each selection, so the item last selected lies above
        // those selected before: from 0.004 it goes to 0.005. Its connections follow to a height
        // derived from the same value.
        topZValue += 0.001;
        setZValue(topZValue);
        for (Connection *c : qAsConst(m_connectionList))
            c->setZValue(Connection::zBelowItems(topZValue));
        // Offsets from an earlier drag may be out of date, since notes can have moved since; the
        // next drag gathers them anew.
        m_attachedNotes.clear();
    } else if (change == ItemPositionChange && scene()) {
        // Only a drag with the mouse is a move of the user's own: the program places items
        // (adding, pasting, snapping) inside undo steps of its own.
        const bool dragged = isSelected() && scene()->mouseGrabberItem() != nullptr;
        // Runs while pos() is still the old position, so the undo step opens before the item has
        // moved and the offsets are measured from where the drag began.
        if (dragged && !m_moveRecorded) {
            beginMoveUndo(QStringLiteral("move item(s)"));
            refreshAttachedNotes();
        }
        // The position the item is about to take: pos() still holds the old one, and notes
        // placed from it would end a move one step behind.
        const QPointF here = value.toPointF();
        // The offset is item minus note. An item at (100, 50) with a note at (40, 50) stores (60,
        // 0); when the item goes to (110, 50), the note goes to (50, 50). The list outlives the
        // drag, so a later move by the program, such as the snap on release, carries the notes
        // too.
        for (const auto &attached : qAsConst(m_attachedNotes)) {
            if (NoteNode *note = attached.first.data())
                note->setPos(here - attached.second);
        }
        if (dragged)
            m_moveRecorded = true;
    } else if (change == ItemPositionHasChanged && scene()) {
        // Routed once the new position is in place, so the curves never lag a move behind.
        Connection::updatePaths(this);
    }
    return QGraphicsObject::itemChange(change, value);
}

// Works in two steps: the scene finds notes whose shape touches a rectangle around the item's
// centre, then the side the note lies on is matched with its arrow. Notes themselves and items
// without a scene get an empty result.
QHash<NoteNode *, QPointF> Node::collectAttachedNotes(bool includeSelected) const
{
    QHash<NoteNode *, QPointF> result;
    if (type() == NoteItemType || !scene())
        return result;
    const QPointF c = center();
    const QRectF area(c.x() - 239.4, c.y() - 119.7, 478.8, 239.4);
    const QList<QGraphicsItem *> candidates = scene()->items(area, Qt::IntersectsItemShape);
    for (QGraphicsItem *item : candidates) {
        if (item->type() != NoteItemType || (item->isSelected() && !includeSelected))
            continue;
        // The type test above is what makes this static cast valid.
        Node *note = static_cast<Node *>(static_cast<QGraphicsObject *>(item));
        const QPointF n = note->center();
        const int arrow = note->noteArrowType();
        // A note counts when its arrow points towards the item and its centre is nearly level with
        // the item's, or nearly in line above or below it. With the item's centre at (0, 0), a
        // note centred at (-150, 20) with arrow 2 is attached, as 20 is within 59.85; with arrow 4
        // it is not.
        const bool attached = (n.x() <= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 2) ||
                              (n.x() >= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 4) ||
                              (n.y() <= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 3) ||
                              (n.y() >= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 1);
        if (attached)
            result.insert(static_cast<NoteNode *>(note), pos() - note->pos());
    }
    return result;
}

int Node::noteArrowType() const
{
    return 0;
}

// Selected notes are included. With the setting off the list stays empty, so a drag moves this
// item without its notes.
void Node::refreshAttachedNotes()
{
    m_attachedNotes.clear();
    if (!settingAutoMoveNotes())
        return;
    const QHash<NoteNode *, QPointF> found = collectAttachedNotes(true);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        m_attachedNotes.append(qMakePair(QPointer<NoteNode>(it.key()), it.value()));
}

QList<NoteNode *> Node::attachedNotes() const
{
    QList<NoteNode *> result;
    for (const auto &attached : m_attachedNotes) {
        if (attached.first)
            result << attached.first.data();
    }
    return result;
}

void Node::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_guideTimer.stop();
    m_hovered = true;
    for (Connection *c : qAsConst(m_connectionList)) {
        c->setHovered(true);
        c->update();
    }
    update();
    // The guide waits until the pointer has rested on the item for 250 ms; leaving earlier stops
    // the timer, so sweeping across the canvas does not trigger it.
    m_guideTimer.start(250);
}

void Node::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_guideTimer.stop();
    hideConnectFromMarker();
    m_hovered = false;
    for (Connection *c : qAsConst(m_connectionList)) {
        c->setHovered(false);
        c->update();
    }
    update();
}

void Node::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mousePressEvent(event);
    hideConnectFromMarker();
}

void Node::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    // A click without movement does not set the flag in itemChange, so it neither reports a move
    // nor closes an undo step.
    if (m_moveRecorded) {
        // The scene snaps and re-routes first, so that the snap belongs to the drag's one
        // undo step; the step closes after it.
        GraphScene *s = graphScene();
        emit nodePosChanged(s ? s->nodes(true) : QList<Node *>());
        // Cleared after the signal, not before: the item still grabs the mouse here, so a position
        // set by the scene's slot looks like a drag to itemChange and would open a second undo
        // step.
        m_moveRecorded = false;
        if (s) {
            // Items dragged along set their own flags but get no release event. Left set, the flag
            // would keep their next drag from opening an undo step.
            for (Node *other : s->nodes(true))
                other->setMoveRecorded(false);
        }
        if (isMoveUndoPending())
            endMoveUndo();
    }
}

bool Node::readsFile(const QString & /*path*/) const
{
    return false;
}

bool Node::readsFolderFile(const QString & /*path*/) const
{
    return false;
}

bool Node::writesTo(const QString & /*path*/) const
{
    return false;
}

void Node::setWatcherActive(bool /*on*/) {}

std::optional<QString> Node::copyAliasBase() const
{
    return std::nullopt;
}

void Node::detachCopyFromFiles() {}

double Node::canvasY() const
{
    return pos().y();
}

// SourceItem is the second base of Node, so the two pointers to one object can differ in address;
// the dynamic cast adjusts the pointer as well as testing the class.
Node *Node::fromSourceItem(SourceItem *item)
{
    return dynamic_cast<Node *>(item);
}

const Node *Node::fromSourceItem(const SourceItem *item)
{
    return dynamic_cast<const Node *>(item);
}
