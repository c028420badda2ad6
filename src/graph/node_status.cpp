// Status, progress, the memory limit and handing on processing.

#include "graph/node.h"

#include "app/colors.h"
#include "app/settings.h"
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

int Node::s_runEpoch = 0;
int Node::s_epochCounter = 0;

namespace
{

// Least time between two progress reports of one item (its end excepted). Each report may
// hand control to the event loop, which must happen at least every 200 ms for the window
// to repaint and take Stop while an item works. The scene hands over at most every 100 ms
// and skips the reports in between, so reports come at well under half that pace: at 80 ms
// a report just short of the scene's interval was dropped and the next came 160 ms on.
constexpr qint64 ProgressIntervalMs = 40;

bool settingShowWarnings()
{
    Settings *s = settings();
    return s ? s->showWarnings() : true;
}

double settingMaxMemory()
{
    Settings *s = settings();
    return s ? s->maxMemoryUsage() : 4.0;
}

} // namespace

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
        for (Node *below : downstreamClosure(false))
            below->setStatus(status, false);
    }
    if (changed) {
        for (Connection *c : connections(ConnectionOutgoing))
            c->update();
    }
}

void Node::takeResultsOf(const Node &other)
{
    m_dataset = other.m_dataset;
    // The identity belongs with the result: the next run follows the names it gave.
    m_columnIdentity = other.m_columnIdentity;
    m_status = other.m_status;
    m_processingMs = other.m_processingMs;
    m_lastProcessed = other.m_lastProcessed;
    m_emptyInputAbove = other.m_emptyInputAbove;
    m_warnings = other.m_warnings;
    m_info = other.m_info;
    update();
}

void Node::setStatusWithDownstream(const QList<Node *> &nodes, int status)
{
    for (Node *node : nodes)
        node->setStatus(status, false);
    for (Node *below : downstreamClosureOf(nodes))
        below->setStatus(status, false);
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
    pollStopSignal();
    const double used = currentMemoryUsageGB();
    const double limit = settingMaxMemory();
    if (used > limit)
        handleMemoryLimitExceeded(used, limit); // without a raised limit the run stops

    // At most one report per ProgressIntervalMs, the end always: the report is what hands
    // control to the event loop, so the window repaints and sees Stop at this pace even when
    // the fraction hardly moves.
    const double f = fractionProcessed;
    if (f < 1.0 && m_lastProgress.isValid() && !m_lastProgress.hasExpired(ProgressIntervalMs))
        return;
    setProgress(f);
    update();
    emit processed(this, f);
    m_lastProgress.start();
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
    for (Node *u : upstreamNodes(false)) {
        if (u->dataset()->hasNoColumns())
            continue;
        const QList<Node *> users = u->downstreamNodes(false);
        const bool needed = std::any_of(users.begin(), users.end(),
                                        [](const Node *d) { return d->status() == StatusToDo; });
        if (!needed)
            u->clearDataset();
    }
}

void Node::markOptionsNeedUpdating()
{
    // One walk rather than a call per item down the graph, which overflowed the stack on a
    // long chain.
    markOwnOptionsNeedUpdating();
    for (Node *below : downstreamClosure(false))
        below->markOwnOptionsNeedUpdating();
}

void Node::markOwnOptionsNeedUpdating() {}

QList<QPair<QString, QStringList>> Node::columnsASaveLeavesOut(LeftOutColumns which) const
{
    Q_UNUSED(which)
    return {};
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
    pollStopSignal();
    m_dataset.clear();
    m_warnings.clear();
    m_info.clear();
    // Upstream items are done by now: what their inputs read is known.
    m_emptyInputAbove.clear();
    m_upstreamColumnsAtRun.clear();
    for (const Node *u : upstreamNodes(false))
        m_upstreamColumnsAtRun.insert(u->id(), u->dataset()->columnRefs());
    for (const Node *u : upstreamNodes(false)) {
        if (!u->m_emptyInputAbove.isEmpty()) {
            m_emptyInputAbove = u->m_emptyInputAbove;
            break;
        }
    }
    setStatus(StatusProcessing, false);
    setProgress(0.0);
    m_lastProgress.invalidate();
    emit processingStart(this);
    m_timer.start();
}

void Node::endProcessing(bool ok)
{
    m_processingMs = m_timer.isValid() ? m_timer.elapsed() : 0;
    m_lastProcessed = QDateTime::currentDateTime();
    if (type() == InputItemType && m_dataset.hasNoColumns()) {
        m_emptyInputAbove =
            QStringLiteral("Input '%1' (Id=%2)").arg(label(), QString::number(id()));
    }
    // Columns of names given before under other references (a Stack whose first input
    // changed) are new columns to the items below: they find theirs again by name, as after a
    // new connection.
    const bool remade = m_columnIdentity.remadeIn(m_dataset);
    m_columnIdentity.remember(m_dataset);
    if (remade) {
        for (Node *below : downstreamClosure(false))
            below->markOwnOptionsNeedUpdating();
    }
    setStatus(ok ? StatusDone : StatusError, false);
    emit processingEnd(this);
    for (Node *d : downstreamNodes(false))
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
    for (Node *d : downstreamNodes(true)) {
        if (stopRequested)
            return;
        d->process(true, releaseUpstreamData);
    }
}
