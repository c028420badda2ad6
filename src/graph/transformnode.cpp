#include "graph/transformnode.h"

#include "app/colors.h"
#include "app/settings.h"
#include "data/documentkeys.h"
#include "data/numbertext.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QPainter>
#include <QPen>
#include <QSet>

namespace
{

QColor transformRoleColor(const Node *node, int role, bool active)
{
    if (GraphScene *s = node->graphScene())
        return s->themeColor(role, active);
    const QColor c = applicationColors()->color(role);
    return active ? c : lightenColor(c);
}

bool isLight(const QColor &color)
{
    // Perceived brightness (ITU-R BT.601 weights) on the 0..255 scale.
    return 0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue() > 127.5;
}

enum class Arrow { MoreRows, FewerRows, MoreColumns, FewerColumns };

void drawArrow(QPainter *painter, const QRectF &badge, Arrow arrow, bool lightBox)
{
    const double w0 = badge.width();
    const double h0 = badge.height();
    const QRectF r = badge.adjusted(0.2 * w0, 0.2 * h0, -0.2 * w0, -0.2 * h0);
    const double x0 = r.left();
    const double y0 = r.top();
    const double w = r.width();
    const double h = r.height();
    QPolygonF line;
    switch (arrow) {
    case Arrow::MoreRows:
        line << QPointF(x0 + w, y0 + h) << QPointF(x0 + w / 2, y0) << QPointF(x0, y0 + h);
        break;
    case Arrow::FewerRows:
        line << QPointF(x0, y0) << QPointF(x0 + w / 2, y0 + h) << QPointF(x0 + w, y0);
        break;
    case Arrow::MoreColumns:
        line << QPointF(x0, y0) << QPointF(x0 + w, y0 + h / 2) << QPointF(x0, y0 + h);
        break;
    case Arrow::FewerColumns:
        line << QPointF(x0 + w, y0) << QPointF(x0, y0 + h / 2) << QPointF(x0 + w, y0 + h);
        break;
    }
    const bool more = arrow == Arrow::MoreRows || arrow == Arrow::MoreColumns;
    QColor color;
    if (lightBox)
        color = more ? QColor(Qt::darkCyan) : QColor(Qt::darkMagenta);
    else
        color = more ? QColor(0x00, 0xAA, 0xAA) : QColor(0xAA, 0x00, 0xAA);
    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidthF(1.5);
    pen.setColor(color);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->drawPolyline(line);
    painter->restore();
}

} // namespace

bool TransformNode::s_holdingRows = false;
quint64 TransformNode::s_heldRows = 0;

void TransformNode::holdRowTotals()
{
    s_holdingRows = true;
}

void TransformNode::releaseRowTotals()
{
    s_holdingRows = false;
    if (s_heldRows == 0)
        return;
    if (Settings *store = settings())
        store->setTotalRowsProcessed(store->totalRowsProcessed() + s_heldRows);
    s_heldRows = 0;
}

TransformNode::TransformNode(int id, const QString &comment, Transform *transform)
    : Node(id, comment, QString()), m_transform(transform)
{
    connectTransform();
}

TransformNode::TransformNode(Transform *transform) : TransformNode(-1, QString(), transform) {}

TransformNode::~TransformNode()
{
    delete m_transform;
}

void TransformNode::connectTransform()
{
    if (m_transform)
        connect(m_transform, &Transform::processed, this, &Node::onProcessed);
}

Node *TransformNode::clone()
{
    auto *copy = new TransformNode(id(), comment(), m_transform ? m_transform->clone() : nullptr);
    copy->setPos(pos());
    // Every copy of an item (an undo state, a paste, a duplicated branch) holds its options as
    // their document text, as a load leaves them: it shows and saves them as this item would,
    // whatever state the copy's sources are in, and its first run resolves them. The sources
    // are still this item's here, so the texts are the ones this item writes.
    if (Transform *transform = copy->transform()) {
        const QList<Parameter *> options = transform->parameters();
        for (Parameter *option : options)
            option->columnText().holdDocumentText(*option);
    }
    return copy;
}

void TransformNode::holdColumnsAsDocument(const Node &original)
{
    Q_UNUSED(original)
    if (!m_transform)
        return;
    const QList<Parameter *> options = m_transform->parameters();
    for (Parameter *option : options) {
        option->columnText().forgetHeldValue();
        option->columnText().setPlacesAsSaved();
    }
}

void TransformNode::takeResultsOf(const Node &other)
{
    Node::takeResultsOf(other);
    const auto &item = static_cast<const TransformNode &>(other);
    if (m_transform && item.m_transform)
        m_transform->copyMessagesFrom(*item.m_transform);
    m_optionProblems = item.m_optionProblems;
    // The options hold their document text (a copy's options do): with the item's sources up
    // to date they resolve as the item's own did at its run.
    resolvePendingOptions();
    m_resolveMessages.clear();
    m_resolveNotices.clear();
}

QString TransformNode::label() const
{
    return m_transform ? m_transform->displayName() : QString();
}

QString TransformNode::name() const
{
    return m_transform ? m_transform->name() : QString();
}

QColor TransformNode::borderColor(bool active) const
{
    return transformRoleColor(this, RoleTransformBorder, active);
}

QColor TransformNode::boxColor(bool active) const
{
    return transformRoleColor(this, RoleTransformBox, active);
}

QColor TransformNode::textColor(bool active) const
{
    return transformRoleColor(this, RoleTransformText, active);
}

void TransformNode::removeConnection(Connection *connection)
{
    // The options are re-pointed before the connection is detached: afterwards the start
    // item could no longer be told from the other inputs.
    if (connection && m_transform && connection->endNode() == this) {
        Node *source = connection->startNode();
        const QList<Parameter *> options = m_transform->parameters();
        for (Parameter *option : options) {
            if (source && option->sourceNode() == source)
                option->clearSourceNode();
        }
    }
    Node::removeConnection(connection);
}

bool TransformNode::isReadyToProcess() const
{
    return allUpstreamDone();
}

bool TransformNode::passesOutputOnError() const
{
    return m_transform && m_transform->outputPassesOnFailure();
}

int TransformNode::boxStyle() const
{
    return 1;
}

int TransformNode::maxInputs() const
{
    return m_transform ? m_transform->maxInputs() : 0;
}

int TransformNode::maxOutputs() const
{
    return 2147483647;
}

int TransformNode::minInputs() const
{
    return m_transform ? m_transform->minInputs() : 0;
}

void TransformNode::setUpstream(bool newConnection)
{
    if (m_transform)
        m_transform->setUpstream(sourceItems(upstreamNodes(true)), newConnection);
}

void TransformNode::checkInputCount(int inputCount)
{
    const int minimum = minInputs();
    if (inputCount >= minimum)
        return;
    if (maxInputs() == minimum) {
        addWarning(
            QStringLiteral("%1 upstream %2 expected")
                .arg(minimum)
                .arg(minimum > 1 ? QStringLiteral("connections") : QStringLiteral("connection")));
    } else {
        addWarning(QStringLiteral("At least %1 upstream connections expected").arg(minimum));
    }
}

bool TransformNode::checkBeforeExecute(int inputCount)
{
    GraphScene *scene = graphScene();
    if (scene && scene->requiresInputs() && inputCount < minInputs())
        return false;
    QHash<QString, QStringList> lost;
    for (auto it = m_lostColumns.cbegin(); it != m_lostColumns.cend(); ++it) {
        const Parameter *option = m_transform->parameter(it.key());
        // Only while the option still stands for the text that lost them: a write since
        // (even one that set the same value again) decided the option anew.
        if (option && option->value() == it.value().value &&
            option->sourceNode() == it.value().source &&
            option->columnText().keepsInexactText(*option)) {
            lost.insert(it.key(), it.value().columns);
        }
    }
    const ColumnOptionProblems problems = checkColumnOptions(*m_transform, lost);
    addWarnings(problems.errors);
    addWarnings(problems.passedOver);
    return problems.errors.isEmpty();
}

void TransformNode::process(bool propagate, bool releaseUpstreamData)
{
    if (stopRequested)
        return;
    if (m_status != StatusDone && isReadyToProcess() && m_transform) {
        beginProcessing();
        resolvePendingOptions();
        reconnectColumns();
        // Messages of option texts resolved since the last run (possibly before this one
        // began) belong to this run.
        for (const Parameter *option : m_transform->parameters()) {
            const auto messages = m_resolveMessages.take(option->name());
            m_warnings += messages.first;
            m_info += messages.second;
        }
        m_resolveMessages.clear();
        // Every warning so far says that a choice in the options cannot be honoured: a
        // column that cannot be found again, a value that does not read.
        m_optionProblems = m_warnings.size();
        // The notices say how a text was read, and fail no run.
        for (const Parameter *option : m_transform->parameters())
            m_warnings += m_resolveNotices.take(option->name());
        m_resolveNotices.clear();
        const QList<SourceItem *> inputs = sourceItems(upstreamNodes(true));
        m_transform->clearMessages();
        bool failed = false;
        // An option still holding its document text would run at its default: the item
        // keeps its options as stored and does not run on others. A stop that cut the
        // resolve short says so itself, and an item short of inputs says that (below).
        const QStringList unresolved = unresolvedOptionLabels();
        const bool quiet = stopRequested || inputs.size() < minInputs();
        for (const QString &label : quiet ? QStringList() : unresolved)
            addWarning(QStringLiteral("Option '%1' not applied: it is kept as stored until its "
                                      "input is connected and has run")
                           .arg(label));
        const bool runnable = unresolved.isEmpty() && checkBeforeExecute(inputs.size());
        if (runnable)
            m_dataset = m_transform->execute(inputs, failed);
        else
            failed = true;
        // A loop that saw Stop at a progress point left the rest of its work undone: none of
        // what it made is passed on, whether or not the transform said so itself.
        if (runnable && !failed && stopRequested)
            m_dataset = m_transform->stopped(failed);
        if (!m_transform->keepsDrilldown())
            m_dataset.clearDrilldown();
        if (!m_transform->keepsVerifyMarks())
            m_dataset.clearRuleResults();
        // The transform's own columns (those without an upstream reference) are often named
        // from the data or by the options (a Pivot's value columns, a Spread's keys): numbered
        // by place, a value gone from the data would hand its number to the column after it,
        // and the options below would silently move there. They keep their references by name
        // from run to run, as an input's columns do; the columns passed on keep the upstream
        // references.
        stampColumnRefsFollowingNames();
        // A transform stopped before it ran has said why; which options are unset (the
        // one that names a missing column among them) would only blur that.
        if (runnable && m_transform->addUnsetWarnings())
            ++m_optionProblems;
        checkInputCount(inputs.size());
        // The window shows these as warnings on an item still being set up; a run without a
        // window would pass on a result made with options other than those written, so the
        // item fails there and the run says so.
        const GraphScene *scene = graphScene();
        if (!failed && m_optionProblems > 0 && scene && scene->optionProblemsFail()) {
            addInfo({QStringLiteral("Not applied: without a window, options that cannot be "
                                    "honoured as written fail the item")});
            failed = true;
        }
        endProcessing(!failed);
        m_dataset.releaseStringPool();
        s_heldRows += quint64(m_dataset.rowCount());
        if (!s_holdingRows)
            releaseRowTotals();
        if (releaseUpstreamData)
            Node::releaseUpstreamData();
    }
    if (propagate)
        passOnProcessing(releaseUpstreamData);
}

QStringList TransformNode::warnings() const
{
    QStringList lines = Node::warnings();
    if (m_transform)
        lines += m_transform->warnings();
    return lines;
}

QStringList TransformNode::info() const
{
    QStringList lines = Node::info();
    if (m_transform)
        lines += m_transform->info();
    return lines;
}

QVariantList TransformNode::stateValues() const
{
    QVariantList values = Node::stateValues();
    if (m_transform) {
        const QList<Parameter *> options = m_transform->parameters();
        for (const Parameter *option : options)
            values << option->value();
    }
    return values;
}

QString TransformNode::description() const
{
    return m_transform ? m_transform->description() : QString();
}

QString TransformNode::helpTopic() const
{
    return m_transform ? m_transform->name() : QString();
}

bool TransformNode::isProcessingItem() const
{
    return true;
}

void TransformNode::resolvePendingOptions()
{
    // Option texts read from a document (or held by a copy in an undo state or a paste) wait
    // until their source item is up to date.
    if (!m_transform)
        return;
    const QList<Parameter *> options = m_transform->parameters();
    for (Parameter *option : options) {
        // A text that did not read exactly is read again: its columns may be back.
        option->columnText().rereadInexactText(*option);
        if (!option->hasPendingText())
            continue;
        // A stop asked for while a long option was read leaves the rest pending.
        if (pollStopSignal())
            return;
        const SourceItem *source = option->sourceNode();
        const OptionResolve outcome = option->resolvePendingText();
        if (!outcome.resolved())
            continue;
        m_resolveMessages.insert(option->name(), qMakePair(outcome.warnings, outcome.info));
        m_resolveNotices.insert(option->name(), outcome.notices);
        // Columns the text named beyond the source's: a choice that was made must not pass
        // for one never made.
        if (outcome.lostColumns.isEmpty())
            m_lostColumns.remove(option->name());
        else
            m_lostColumns.insert(option->name(),
                                 LostColumns{option->value(), source, outcome.lostColumns});
    }
}

QStringList TransformNode::unresolvedOptionLabels() const
{
    QStringList labels;
    if (!m_transform)
        return labels;
    const QList<Parameter *> options = m_transform->parameters();
    for (const Parameter *option : options) {
        if (option->hasPendingText())
            labels << (option->label().isEmpty() ? option->name() : option->label());
    }
    return labels;
}

void TransformNode::remapSourceIds(const QMap<int, int> &idMap)
{
    if (!m_transform)
        return;
    // The map is looked up, not copied: a duplicated branch of N items passes each copy a
    // map of N ids.
    const QList<Parameter *> options = m_transform->parameters();
    for (Parameter *option : options)
        option->remapItemIds(idMap);
}

void TransformNode::markOwnOptionsNeedUpdating()
{
    if (m_transform) {
        const QList<Parameter *> options = m_transform->parameters();
        for (Parameter *option : options)
            option->setNeedsUpdating();
    }
}

QList<QPair<QString, QStringList>> TransformNode::columnsASaveLeavesOut(LeftOutColumns which) const
{
    QList<QPair<QString, QStringList>> leftOut;
    if (!m_transform)
        return leftOut;
    for (const Parameter *option : m_transform->parameters()) {
        const QStringList names = option->columnText().columnNamesLeftOut(*option, which);
        if (!names.isEmpty())
            leftOut.append({option->label().isEmpty() ? option->name() : option->label(), names});
    }
    return leftOut;
}

QList<PropertyRow> TransformNode::typeRows(bool brief, bool withOptions)
{
    QList<PropertyRow> rows;
    if (!m_transform)
        return rows;
    if (!brief) {
        rows << propertyRow(QStringLiteral("Connections in"),
                            intText(connections(ConnectionIncoming).size(), true));
        rows << propertyRow(QStringLiteral("Connections out"),
                            intText(connections(ConnectionOutgoing).size(), true));
        rows << propertyRow(QStringLiteral("Transform type"),
                            Transform::categoryName(m_transform->category(), false));
        rows << propertyRow(QStringLiteral("Description"), m_transform->description());
    }
    if (withOptions)
        rows += propertyRows(false);
    if (isFinished())
        rows << propertyRow(QStringLiteral("Result"), statusMessage());
    return rows;
}

QList<PropertyRow> TransformNode::propertyRows(bool /*toolTip*/)
{
    QList<PropertyRow> rows;
    if (!m_transform)
        return rows;
    QSet<QString> hidden;
    if (m_transform->hidesDisabledParameters()) {
        const QList<QPair<QString, bool>> states = m_transform->shownParameterStates();
        for (const auto &state : states) {
            if (!state.second)
                hidden.insert(state.first);
        }
    }
    const QList<Parameter *> options = m_transform->parameters();
    for (const Parameter *option : options) {
        if (hidden.contains(option->name()) || !option->isShownInSummary())
            continue;
        rows << propertyRow(option->label(), option->summaryText());
    }
    return rows;
}

QString TransformNode::statusText() const
{
    if (!m_transform)
        return QString();
    // An item stopped before its transform ran says why instead of nothing.
    // An item that failed says why: a summary of what its transform produced would read
    // like success ("1 col added").
    // One whose complete result failed the transform's own checks (Verify) keeps the summary
    // of those checks.
    const QString summary = m_transform->summary();
    const QStringList lines = warnings();
    if (m_status == StatusError && !lines.isEmpty() &&
        (summary.isEmpty() || !m_transform->outputPassesOnFailure()))
        return lines.first();
    return summary;
}

void TransformNode::reconnectColumns()
{
    if (!m_transform)
        return;
    const QList<Parameter *> options = m_transform->parameters();
    for (Parameter *option : options)
        option->reconnectColumns(m_warnings, m_info);
}

bool TransformNode::canCompareChanges() const
{
    return m_transform && m_transform->canCompareChanges();
}

bool TransformNode::keepsVerifyMarks() const
{
    return m_transform && m_transform->keepsVerifyMarks();
}

int TransformNode::columnOptionCount() const
{
    if (!m_transform)
        return 0;
    int count = 0;
    const QList<Parameter *> options = m_transform->parameters();
    for (const Parameter *option : options) {
        if (option->isColumnRelated())
            ++count;
    }
    return count;
}

bool TransformNode::inputOrderChanged()
{
    return m_transform && m_transform->inputOrderChanged(sourceItems(upstreamNodes(true)));
}

void TransformNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                          QWidget *widget)
{
    Node::paint(painter, option, widget);
    if (m_status != StatusDone || isPreview())
        return;
    Settings *store = settings();
    if (!store || !store->showChanges())
        return;
    const QList<Node *> upstream = upstreamNodes(true);
    if (upstream.isEmpty())
        return;
    const Node *first = upstream.first();
    QList<Arrow> arrows;
    if (first->columnCount() < columnCount())
        arrows << Arrow::MoreColumns;
    else if (first->columnCount() > columnCount())
        arrows << Arrow::FewerColumns;
    if (first->rowCount() < rowCount())
        arrows << Arrow::MoreRows;
    else if (first->rowCount() > rowCount())
        arrows << Arrow::FewerRows;
    const bool light = isLight(boxColor(true));
    if (arrows.size() == 1) {
        drawArrow(painter, badgeRect(1), arrows.first(), light);
    } else if (arrows.size() == 2) {
        drawArrow(painter, badgeRect(0), arrows.at(0), light);
        drawArrow(painter, badgeRect(2), arrows.at(1), light);
    }
}
