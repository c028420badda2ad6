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

int Node::nextId = 0;
double Node::topZValue = 0.0;
int Node::s_runEpoch = 0;
int Node::s_epochCounter = 0;

namespace {

// Item ids of markOptionsNeedUpdating calls already made in the outermost call, so an
// item reached along several paths is marked once.
QSet<Node*>* s_markVisited = nullptr;

bool settingShowWarnings()
{
    Settings* s = settings();
    return s ? s->showWarnings() : true;
}

bool settingAutoMoveNotes()
{
    Settings* s = settings();
    return s ? s->autoMoveNotes() : true;
}

double settingMaxMemory()
{
    Settings* s = settings();
    return s ? s->maxMemoryUsage() : 4.0;
}

struct PosRecord {
    Node* node;
    double main;
    double other;
};

// Stable sort by the main coordinate; then runs of neighbours whose main coordinate
// differs by less than 1 are ordered by the other coordinate. Unlike a comparator with a
// tolerance, this is a strict weak ordering in each step.
void sortGrouped(QList<Node*>& nodes, bool xMain)
{
    if (nodes.size() < 2)
        return;
    std::vector<PosRecord> records;
    records.reserve(size_t(nodes.size()));
    for (Node* n : qAsConst(nodes)) {
        const QPointF p = n ? n->pos() : QPointF();
        records.push_back({n, xMain ? p.x() : p.y(), xMain ? p.y() : p.x()});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PosRecord& a, const PosRecord& b) { return a.main < b.main; });
    size_t start = 0;
    while (start < records.size()) {
        size_t end = start + 1;
        while (end < records.size() && records[end].main - records[end - 1].main < 1.0)
            ++end;
        if (end - start > 1) {
            std::stable_sort(records.begin() + long(start), records.begin() + long(end),
                             [](const PosRecord& a, const PosRecord& b) {
                                 return a.other < b.other;
                             });
        }
        start = end;
    }
    for (int i = 0; i < nodes.size(); ++i)
        nodes[i] = records[size_t(i)].node;
}

// Every node reached from start by following next (upstreamNodes or downstreamNodes)
// again and again, each once; start itself only with includeSelf.
QSet<Node*> closure(const Node* start, QList<Node*> (Node::*next)(bool) const,
                    bool includeSelf)
{
    QSet<Node*> result;
    QList<const Node*> work{start};
    while (!work.isEmpty()) {
        const Node* q = work.takeLast();
        for (Node* n : (q->*next)(false)) {
            if (!result.contains(n)) {
                result.insert(n);
                work.append(n);
            }
        }
    }
    if (includeSelf)
        result.insert(const_cast<Node*>(start));
    return result;
}

} // namespace

void sortByXThenY(QList<Node*>& nodes)
{
    sortGrouped(nodes, true);
}

void sortByYThenX(QList<Node*>& nodes)
{
    sortGrouped(nodes, false);
}

void sortByY(QList<Node*>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node* a, const Node* b) { return a->pos().y() < b->pos().y(); });
}

Node::Node(int id, const QString& comment, const QString& alias)
    : QGraphicsObject(nullptr), m_alias(alias.trimmed()), m_comment(comment)
{
    setZValue(0.0);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    if (id == -1)
        m_id = nextId++;
    else
        m_id = id;
    m_shadowEffect = new QGraphicsDropShadowEffect();
    m_shadowEffect->setBlurRadius(40);
    setGraphicsEffect(m_shadowEffect); // the item takes ownership
    m_guideTimer.setSingleShot(true);
    connect(&m_guideTimer, &QTimer::timeout, this, &Node::onUpdateConnectionGuide);
}

Node::~Node() = default;

// --- Identity -----------------------------------------------------------------------------

void Node::setId(int id)
{
    m_id = id == -1 ? nextId++ : id;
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

void Node::setComment(const QString& comment)
{
    m_comment = comment;
}

QPointF Node::center() const
{
    return pos() + boundingRect().center();
}

void Node::setCenter(const QPointF& point)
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

void Node::setAlias(const QString& alias)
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
    return t == InputItemType || t == TransformItemType || t == OutputItemType
           || t == ChartItemType;
}

GraphScene* Node::graphScene() const
{
    return qobject_cast<GraphScene*>(scene());
}

bool Node::isProcessingItem() const
{
    return true;
}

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

// --- Connections --------------------------------------------------------------------------

void Node::addConnection(Connection* connection)
{
    if (connection)
        m_connectionList.append(connection);
}

QList<Connection*> Node::connections(int direction) const
{
    QList<Connection*> result;
    for (Connection* c : m_connectionList) {
        const bool out = c->startNode() == this;
        const bool in = c->endNode() == this;
        if ((direction == ConnectionOutgoing && out) || (direction == ConnectionIncoming && in)
            || direction == ConnectionAll)
            result.append(c);
    }
    return result;
}

void Node::removeConnection(Connection* connection)
{
    if (connection)
        m_connectionList.removeAll(connection);
}

void Node::deleteConnections(int direction)
{
    const QList<Connection*> list = connections(direction);
    for (Connection* c : list) {
        if (c->startNode())
            c->startNode()->removeConnection(c);
        if (c->endNode())
            c->endNode()->removeConnection(c);
        if (c->scene())
            c->scene()->removeItem(c);
        delete c;
    }
}

void Node::deleteWithConnections()
{
    const QList<Connection*> out = connections(ConnectionOutgoing);
    for (Connection* c : out) {
        Node* end = c->endNode();
        if (end) {
            end->setStatus(StatusToDo, true);
            end->removeConnection(c);
        }
        removeConnection(c);
        delete c;
    }
    const QList<Connection*> in = connections(ConnectionIncoming);
    for (Connection* c : in) {
        if (c->startNode())
            c->startNode()->removeConnection(c);
        removeConnection(c);
        delete c;
    }
    delete this;
}

// --- Relations ----------------------------------------------------------------------------

QList<Node*> Node::upstreamNodes(bool sorted) const
{
    QList<Node*> result;
    for (Connection* c : m_connectionList) {
        if (c->endNode() == this && c->startNode())
            result.append(c->startNode());
    }
    if (sorted && result.size() > 1)
        sortByYThenX(result);
    return result;
}

QList<Node*> Node::downstreamNodes(bool sorted) const
{
    QList<Node*> result;
    for (Connection* c : m_connectionList) {
        if (c->startNode() == this && c->endNode())
            result.append(c->endNode());
    }
    if (sorted && result.size() > 1)
        sortByYThenX(result);
    return result;
}

Node* Node::singleUpstreamNode() const
{
    const QList<Node*> up = upstreamNodes(false);
    return up.size() == 1 ? up.first() : nullptr;
}

bool Node::hasDirectUpstream(const Node* other) const
{
    if (!other)
        return false;
    const QList<Connection*> out = other->connections(ConnectionOutgoing);
    return std::any_of(out.begin(), out.end(),
                       [this](const Connection* c) { return c->endNode() == this; });
}

QList<Node*> Node::siblings(bool includeSelf) const
{
    QList<Node*> result;
    QSet<Node*> seen;
    for (Node* u : upstreamNodes(false)) {
        for (Node* d : u->downstreamNodes(false)) {
            if (d == this && !includeSelf)
                continue;
            if (!seen.contains(d)) {
                seen.insert(d);
                result.append(d);
            }
        }
    }
    return result;
}

Node* Node::previousSibling() const
{
    QList<Node*> list = siblings(true);
    sortByYThenX(list);
    const int i = list.indexOf(const_cast<Node*>(this));
    return i > 0 ? list.at(i - 1) : nullptr;
}

Node* Node::nextSibling() const
{
    QList<Node*> list = siblings(true);
    sortByYThenX(list);
    const int i = list.indexOf(const_cast<Node*>(this));
    return i >= 0 && i + 1 < list.size() ? list.at(i + 1) : nullptr;
}

QSet<Node*> Node::upstreamClosure(bool includeSelf) const
{
    return closure(this, &Node::upstreamNodes, includeSelf);
}

QSet<Node*> Node::downstreamClosure(bool includeSelf) const
{
    return closure(this, &Node::downstreamNodes, includeSelf);
}

QSet<Node*> Node::upstreamSet() const
{
    return upstreamClosure(false);
}

QSet<Node*> Node::upstreamOfType(int type, bool includeSelf) const
{
    QSet<Node*> result;
    for (Node* n : upstreamClosure(includeSelf)) {
        if (n->type() == type)
            result.insert(n);
    }
    return result;
}

QSet<Node*> Node::downstreamOfType(int type, bool includeSelf) const
{
    QSet<Node*> result;
    for (Node* n : downstreamClosure(includeSelf)) {
        if (n->type() == type)
            result.insert(n);
    }
    return result;
}

QSet<TransformNode*> Node::downstreamTransforms(bool all) const
{
    QSet<TransformNode*> result;
    const QList<Node*> candidates =
        all ? downstreamClosure(false).values() : downstreamNodes(false);
    for (Node* n : candidates) {
        // TransformNode derives from Node alone, so the pointer value is the same.
        if (n->type() == TransformItemType)
            result.insert(reinterpret_cast<TransformNode*>(n));
    }
    return result;
}

bool Node::isUpstreamOf(const Node* other) const
{
    if (!other)
        return false;
    QSet<const Node*> seen;
    QList<const Node*> work{other};
    while (!work.isEmpty()) {
        const Node* q = work.takeLast();
        for (Node* n : q->upstreamNodes(false)) {
            if (n == this)
                return true;
            if (!seen.contains(n)) {
                seen.insert(n);
                work.append(n);
            }
        }
    }
    return false;
}

namespace {

int depthOf(const Node* node, QHash<const Node*, int>& memo)
{
    const auto it = memo.constFind(node);
    if (it != memo.constEnd())
        return it.value();
    int depth = 0;
    for (Node* u : node->upstreamNodes(false))
        depth = std::max(depth, depthOf(u, memo) + 1);
    memo.insert(node, depth);
    return depth;
}

} // namespace

int Node::depth() const
{
    QHash<const Node*, int> memo;
    return depthOf(this, memo);
}

bool Node::allUpstreamDone() const
{
    const QList<Node*> up = upstreamNodes(false);
    return std::all_of(up.begin(), up.end(), [](const Node* n) {
        return n->status() == StatusDone
            || (n->status() == StatusError && n->passesOutputOnError());
    });
}

bool Node::passesOutputOnError() const
{
    return false;
}

bool Node::canStartConnection() const
{
    if (connections(ConnectionOutgoing).size() >= maxOutputs())
        return false;
    GraphScene* s = graphScene();
    return s && !s->connectTargets(const_cast<Node*>(this)).isEmpty();
}

// --- Status -------------------------------------------------------------------------------

int Node::status() const
{
    return m_preview ? int(StatusDone) : m_status;
}

bool Node::isFinished() const
{
    return m_status == StatusDone || m_status == StatusError;
}

void Node::setStatus(int status, bool propagate)
{
    const bool changed = status != m_status;
    if (changed) {
        m_status = status;
        update();
    }
    if (propagate) {
        // Each downstream item once, depth first in canvas order.
        QSet<Node*> seen;
        QList<Node*> stack = downstreamNodes(true);
        std::reverse(stack.begin(), stack.end());
        while (!stack.isEmpty()) {
            Node* n = stack.takeLast();
            if (seen.contains(n))
                continue;
            seen.insert(n);
            n->setStatus(status, false);
            QList<Node*> next = n->downstreamNodes(true);
            for (int i = next.size() - 1; i >= 0; --i)
                stack.append(next.at(i));
        }
    }
    if (changed) {
        for (Connection* c : connections(ConnectionOutgoing))
            c->update();
    }
}

int Node::statusIcon() const
{
    switch (status()) {
    case StatusToDo:
        return StatusIconNeedsUpdate;
    case StatusProcessing:
        return StatusIconProcessing;
    case StatusError:
        return StatusIconError;
    default:
        break;
    }
    if (m_preview)
        return StatusIconUpToDate;
    if (settingShowWarnings() && hasWarnings())
        return StatusIconWarnings;
    if (hasNoRows())
        return StatusIconEmpty;
    return StatusIconUpToDate;
}

void Node::setProgress(double progress)
{
    m_progress = progress;
}

void Node::onProcessed(double fractionProcessed)
{
    const double used = currentMemoryUsageGB();
    const double limit = settingMaxMemory();
    if (used > limit)
        handleMemoryLimitExceeded(used, limit); // without a raised limit the run stops

    const double f = fractionProcessed;
    const QDateTime now = QDateTime::currentDateTime();
    if (f < 1.0 && m_lastProgress.isValid() && m_lastProgress.msecsTo(now) < 250)
        return;
    if (f == 0.0 || f >= 1.0 || std::abs(m_progress - f) >= 0.02) {
        setProgress(f);
        update();
        emit processed(this, f);
    }
    m_lastProgress = now;
}

void Node::reportProgress(qint64 done, qint64 total, qint64 step, double from, double to)
{
    if (total == 0 || step < 1 || done % step != 0)
        return;
    onProcessed(from + (to - from) * double(done) / double(total));
}

qint64 Node::processingMs() const
{
    return m_processingMs;
}

QDateTime Node::lastProcessed() const
{
    return m_lastProcessed;
}

void Node::releaseUpstreamData()
{
    for (Node* u : upstreamNodes(false)) {
        if (u->dataset()->hasNoColumns())
            continue;
        const QList<Node*> users = u->downstreamNodes(false);
        const bool needed = std::any_of(users.begin(), users.end(), [](const Node* d) {
            return d->status() == StatusToDo;
        });
        if (!needed)
            u->clearDataset();
    }
}

void Node::markOptionsNeedUpdating()
{
    const bool outermost = s_markVisited == nullptr;
    QSet<Node*> visited;
    if (outermost)
        s_markVisited = &visited;
    for (Node* d : downstreamNodes(false)) {
        if (s_markVisited->contains(d))
            continue;
        s_markVisited->insert(d);
        d->markOptionsNeedUpdating();
    }
    if (outermost)
        s_markVisited = nullptr;
}

void Node::beginRunEpoch()
{
    s_runEpoch = ++s_epochCounter;
}

void Node::endRunEpoch()
{
    s_runEpoch = 0;
}

void Node::beginProcessing()
{
    m_dataset.clear();
    m_warnings.clear();
    m_info.clear();
    setStatus(StatusProcessing, false);
    setProgress(0.0);
    m_lastProgress = QDateTime();
    emit processingStart(this);
    m_timer.start();
}

void Node::endProcessing(bool ok)
{
    m_processingMs = m_timer.isValid() ? m_timer.elapsed() : 0;
    m_lastProcessed = QDateTime::currentDateTime();
    setStatus(ok ? StatusDone : StatusError, false);
    emit processingEnd(this);
    for (Node* d : downstreamNodes(false))
        d->resolvePendingOptions();
    update();
}

void Node::passOnProcessing(bool releaseUpstreamData)
{
    if (status() != StatusDone)
        return;
    // Within a run an item hands on once: the last of a downstream item's upstream items
    // to finish is the one whose call processes it, so later calls would only repeat work.
    if (s_runEpoch != 0) {
        if (m_passedOnEpoch == s_runEpoch)
            return;
        m_passedOnEpoch = s_runEpoch;
    }
    for (Node* d : downstreamNodes(true)) {
        if (stopRequested)
            return;
        d->process(true, releaseUpstreamData);
    }
}

// --- Dataset ------------------------------------------------------------------------------

Dataset* Node::dataset()
{
    return &m_dataset;
}

const Dataset* Node::dataset() const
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

void Node::clearDataset()
{
    m_dataset.clear();
}

void Node::reconnectColumns() {}

// --- Messages -----------------------------------------------------------------------------

void Node::addWarning(const QString& line)
{
    m_warnings.append(line);
}

void Node::addWarnings(const QStringList& lines)
{
    m_warnings.append(lines);
}

void Node::addInfo(const QStringList& lines)
{
    m_info.append(lines);
}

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

QVariantList Node::stateValues() const
{
    return {id(), alias(), comment(), m_connectionList.size(), status()};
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

// --- Scene wiring and Qt overrides --------------------------------------------------------

void Node::connectToScene(QObject* scene)
{
    auto* graph = qobject_cast<GraphScene*>(scene);
    if (!graph)
        return;
    connect(this, &Node::nodePosChanged, graph, &GraphScene::onPosChanged);
    connect(this, &Node::processingStart, graph, &GraphScene::onProcessingStart);
    connect(this, &Node::processed, graph, &GraphScene::onProcessed);
    connect(this, &Node::processingEnd, graph, &GraphScene::onProcessingEnd);
}

QVariant Node::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedChange && value.toBool() && scene()) {
        topZValue += 0.001;
        setZValue(topZValue);
        for (Connection* c : qAsConst(m_connectionList))
            c->setZValue(topZValue);
        m_attachedNotes.clear();
    } else if (change == ItemPositionChange && scene()) {
        if (!m_moveRecorded && isSelected()) {
            beginMoveUndo(QStringLiteral("move item(s)"));
            m_attachedNotes.clear();
            if (settingAutoMoveNotes())
                m_attachedNotes = collectAttachedNotes(true);
        }
        const QPointF here = pos();
        for (auto it = m_attachedNotes.constBegin(); it != m_attachedNotes.constEnd(); ++it) {
            // A note is a QGraphicsItem through Node; its class is only forward-declared.
            QGraphicsItem* note = reinterpret_cast<Node*>(it.key());
            note->setPos(here - it.value());
        }
        m_moveRecorded = true;
    } else if (change == ItemPositionHasChanged && scene()) {
        // Routed once the new position is in place, so the curves never lag a move behind.
        Connection::updatePaths(this);
    }
    return QGraphicsObject::itemChange(change, value);
}

QHash<NoteNode*, QPointF> Node::collectAttachedNotes(bool includeSelected) const
{
    QHash<NoteNode*, QPointF> result;
    if (type() == NoteItemType || !scene())
        return result;
    const QPointF c = center();
    const QRectF area(c.x() - 239.4, c.y() - 119.7, 478.8, 239.4);
    const QList<QGraphicsItem*> candidates = scene()->items(area, Qt::IntersectsItemShape);
    for (QGraphicsItem* item : candidates) {
        if (item->type() != NoteItemType || (item->isSelected() && !includeSelected))
            continue;
        Node* note = static_cast<Node*>(static_cast<QGraphicsObject*>(item));
        const QPointF n = note->center();
        const int arrow = note->noteArrowType();
        const bool attached =
            (n.x() <= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 2)
            || (n.x() >= c.x() && std::abs(n.y() - c.y()) <= 59.85 && arrow == 4)
            || (n.y() <= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 3)
            || (n.y() >= c.y() && std::abs(n.x() - c.x()) <= 119.7 && arrow == 1);
        if (attached)
            result.insert(reinterpret_cast<NoteNode*>(note), pos() - note->pos());
    }
    return result;
}

int Node::noteArrowType() const
{
    return 0;
}

void Node::refreshAttachedNotes()
{
    m_attachedNotes.clear();
    if (settingAutoMoveNotes())
        m_attachedNotes = collectAttachedNotes(true);
}

void Node::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    m_guideTimer.stop();
    m_hovered = true;
    for (Connection* c : qAsConst(m_connectionList)) {
        c->setHovered(true);
        c->update();
    }
    update();
    m_guideTimer.start(250);
}

void Node::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    m_guideTimer.stop();
    hideConnectFromMarker();
    m_hovered = false;
    for (Connection* c : qAsConst(m_connectionList)) {
        c->setHovered(false);
        c->update();
    }
    update();
}

void Node::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mousePressEvent(event);
    hideConnectFromMarker();
}

void Node::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsObject::mouseReleaseEvent(event);
    if (m_moveRecorded) {
        if (isMoveUndoPending())
            endMoveUndo();
        GraphScene* s = graphScene();
        emit nodePosChanged(s ? s->nodes(true) : QList<Node*>());
    }
}
