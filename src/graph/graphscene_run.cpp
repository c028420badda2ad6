// The run loop: which items a run processes, in which order, and what it reports.

#include "graph/graphscene.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "data/numbertext.h"
#include "data/valuereading.h"
#include "graph/memorylimit.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"

#include <QApplication>
#include <QElapsedTimer>

namespace
{

// Time of the last hand-over to the event loop, shared by all scenes.
QElapsedTimer s_lastPulse;

// Least time between hand-overs while an item works: short enough that the window repaints
// at least every 200 ms and a Stop takes effect well within half a second.
constexpr qint64 PulseIntervalMs = 100;
// Least time between the hand-overs at the start and end of items. Each hand-over lets the
// scene refresh its items, which takes time in proportion to their number: handing over at
// every item of a long chain made a run grow with the square of its length.
constexpr qint64 ItemPulseIntervalMs = 40;

void pulse()
{
    if (Application *app = application())
        app->pulse();
    else
        QCoreApplication::processEvents();
}

// Marks a run for Node::passOnProcessing, holds the row totals and pins the local time zone
// for the run, and ends all three however the run ends.
struct RunEpoch {
    RunEpoch()
    {
        Node::beginRunEpoch();
        TransformNode::holdRowTotals();
        pinLocalTimeZone();
    }
    ~RunEpoch()
    {
        releaseLocalTimeZone();
        TransformNode::releaseRowTotals();
        Node::endRunEpoch();
    }
};

// A run without a window: an output (or chart) without an upstream item fails rather than
// ending up to date with nothing written.
bool lacksInputs(const Node *node)
{
    return (node->type() == OutputItemType || node->type() == ChartItemType) &&
           node->upstreamNodes(false).isEmpty();
}

} // namespace

void GraphScene::resetLastPulse()
{
    s_lastPulse.invalidate();
}

void GraphScene::runChangesIfAutoRun()
{
    if (isAutoRunOn())
        run(RunChanges, false);
}

void GraphScene::run(int mode, bool noBeep)
{
    if (m_busy)
        return;
    // Whatever ends the run (an exception included), the scene is not left busy.
    struct BusyState {
        bool &busy;
        explicit BusyState(bool &flag) : busy(flag) { busy = true; }
        ~BusyState() { busy = false; }
    } busyState(m_busy);
    emit allowUserInteraction(false);
    BusyCursor busyCursor;
    RunEpoch epoch;
    pulse();

    emit showLogMessage(QStringLiteral("Started: %1").arg(currentDateTimeText()));
    QElapsedTimer clock;
    clock.start();
    m_todoCount = 0;
    m_doneCount = 0;
    emit showProgress(0);

    if (mode == RunSelected)
        runSelected();
    else
        runFromRoots(mode);

    const qint64 elapsedMs = clock.elapsed();
    emit showLogMessage(QStringLiteral("Finished: %1").arg(currentDateTimeText()));
    emit completedTransforms();
    emit showProgress(100);
    if (m_doneCount > 0)
        logSummary(elapsedMs);
    update();

    Settings *s = settings();
    if (!noBeep && s && s->beepAfterProcessing() && qobject_cast<QApplication *>(qApp))
        QApplication::beep();
    emit allowUserInteraction(true);
    m_busy = false;
    finishRunAtMemoryLimit();
}

void GraphScene::runSelected()
{
    const QList<Node *> selected = nodes(true);
    Node::setStatusWithDownstream(selected, StatusToDo);

    // The selected items and what they wait on upstream, each once, found in one walk up
    // from all of them (a walk per item made a long chain selected whole quadratic).
    QList<Node *> pending = selected;
    const QSet<Node *> selectedSet(selected.begin(), selected.end());
    for (Node *u : Node::upstreamClosureOf(selected)) {
        if (u->status() == StatusError)
            u->setStatus(StatusToDo, false);
        if (u->status() == StatusToDo && !selectedSet.contains(u))
            pending.append(u);
    }
    m_todoCount = pending.size();
    sortByXThenY(pending);

    while (!pending.isEmpty()) {
        if (stopRequested) {
            emit showLogMessage(QStringLiteral("  Stopped by user"));
            break;
        }
        bool processedAny = false;
        QList<Node *> waitingNodes;
        for (Node *n : qAsConst(pending)) {
            const QList<Node *> up = n->upstreamNodes(false);
            const bool waiting = std::any_of(
                up.begin(), up.end(), [](const Node *u) { return u->status() == StatusToDo; });
            if (waiting) {
                waitingNodes.append(n);
                continue;
            }
            n->process(false, false);
            processedAny = true;
        }
        pending = waitingNodes;
        // What is left waits on an item that stayed Needs updating (its own upstream item
        // failed): no later pass can change that.
        if (!processedAny)
            break;
    }
}

void GraphScene::runFromRoots(int mode)
{
    QList<Node *> all = nodes(false);
    if (mode == RunEverything || mode == RunForceAll) {
        for (Node *n : qAsConst(all))
            n->setStatus(StatusToDo, false);
    } else {
        for (Node *n : qAsConst(all)) {
            if (n->status() == StatusError)
                n->setStatus(StatusToDo, false);
        }
    }
    m_todoCount = int(std::count_if(all.begin(), all.end(),
                                    [](const Node *n) { return n->status() != StatusDone; }));
    sortByXThenY(all);
    const bool release = mode == RunForceAll;
    QSet<Node *> passedOn;
    for (Node *n : qAsConst(all)) {
        if (m_requiresInputs && n->status() != StatusDone && lacksInputs(n)) {
            const QString line = QStringLiteral("1 upstream connection expected");
            if (!n->warnings().contains(line))
                n->addWarning(line);
            n->setStatus(StatusError, false);
        } else if (n->upstreamNodes(false).isEmpty()) {
            processFrom(n, release, passedOn);
        }
        if (stopRequested) {
            emit showLogMessage(QStringLiteral("  Stopped by user"));
            break;
        }
    }
}

void GraphScene::processFrom(Node *start, bool releaseUpstreamData, QSet<Node *> &passedOn)
{
    // The order of the nested form: an item, then each of its downstream items (top to
    // bottom) with everything below it before the next one.
    QList<Node *> stack{start};
    while (!stack.isEmpty() && !stopRequested) {
        Node *n = stack.takeLast();
        n->process(false, releaseUpstreamData);
        const bool passes = itemPassesRows(n);
        if (!passes || passedOn.contains(n))
            continue;
        passedOn.insert(n);
        const QList<Node *> next = n->downstreamNodes(true);
        for (int i = next.size() - 1; i >= 0; --i)
            stack.append(next.at(i));
    }
}

void GraphScene::logSummary(qint64 elapsedMs)
{
    const QString processedLine =
        QStringLiteral("%1 item(s) processed in %2").arg(m_doneCount).arg(elapsedText(elapsedMs));
    emit showTempMessage(processedLine);
    emit showLogMessage(processedLine);

    const QList<Node *> all = nodes(false);
    const int withWarnings =
        int(std::count_if(all.begin(), all.end(), [](const Node *n) { return n->hasWarnings(); }));
    emit showLogMessage(QStringLiteral("%1 item(s) with warnings").arg(withWarnings));

    QStringList counts;
    for (int status : {int(StatusDone), int(StatusToDo), int(StatusError)}) {
        counts << QStringLiteral("%1: %2")
                      .arg(nodeStatusName(status))
                      .arg(nodesWithStatus(status, false).size());
    }
    emit showLogMessage(QStringLiteral("%1\n").arg(counts.join(QStringLiteral(", "))));
}

void GraphScene::onProcessingStart(Node *node)
{
    if (!node)
        return;
    emit nodeDataChanged(node);
    emit showStatusBarMessage(QStringLiteral("Processing '%1'").arg(node->label()));
}

void GraphScene::onProcessed(Node *, qreal fractionProcessed)
{
    if (s_lastPulse.isValid()) {
        const bool itemEdge = fractionProcessed >= 1.0 || fractionProcessed == 0.0;
        if (s_lastPulse.elapsed() < (itemEdge ? ItemPulseIntervalMs : PulseIntervalMs))
            return;
    }
    // The run's progress follows the running item between the ends of items, so that one
    // long item does not leave it standing still; it reaches 100 only when the run ends.
    if (m_busy && m_todoCount > 0 && fractionProcessed > 0.0 && fractionProcessed < 1.0 &&
        m_doneCount < m_todoCount) {
        const double done = (m_doneCount + fractionProcessed) * 100.0 / m_todoCount;
        emit showProgress(qMin(99, int(done)));
    }
    pulse();
    s_lastPulse.start();
}

void GraphScene::onProcessingEnd(Node *node)
{
    if (!node)
        return;
    node->onProcessed(1.0);
    emit nodeDataChanged(node);
    ++m_doneCount;
    if (m_todoCount > 0)
        emit showProgress(m_doneCount > m_todoCount ? 100 : m_doneCount * 100 / m_todoCount);
    else
        emit showProgress(100);
    emit nodeProcessed(node);
}

void GraphScene::onSourceChanged(Node *node)
{
    if (!node || m_busy)
        return;
    node->setStatus(StatusToDo, true);
    if (isAutoRunOn())
        run(RunChanges, false);
}
