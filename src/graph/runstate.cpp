#include "graph/runstate.h"

#include "app/memoryusage.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/node.h"
#include "graph/undohooks.h"

#include <QElapsedTimer>

#include <csignal>
#include <unistd.h>

bool stopRequested = false;

namespace
{

volatile std::sig_atomic_t s_stopSignal = 0;

extern "C" void onStopSignal(int signalNumber)
{
    if (s_stopSignal != 0)
        ::_exit(1); // a second signal: the user does not want to wait
    s_stopSignal = signalNumber;
}

std::function<double()> s_memoryReader;
QElapsedTimer s_memoryReadTimer;
double s_memoryCached = 0.0;

// Reading /proc costs a file open; progress calls come from inner loops, so the figure is
// read at most four times a second.
constexpr qint64 MemoryReadIntervalMs = 250;

} // namespace

void installStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the run notices the signal at its next progress point.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int stopSignalReceived()
{
    return int(s_stopSignal);
}

bool pollStopSignal()
{
    if (s_stopSignal != 0)
        stopRequested = true;
    return stopRequested;
}

void resetStopSignal()
{
    s_stopSignal = 0;
}

void setMemoryUsageReader(std::function<double()> reader)
{
    s_memoryReader = std::move(reader);
    s_memoryReadTimer.invalidate();
}

double currentMemoryUsageGB()
{
    if (!s_memoryReadTimer.isValid() || s_memoryReadTimer.elapsed() >= MemoryReadIntervalMs) {
        s_memoryCached = s_memoryReader ? s_memoryReader() : processMemoryUsageGB();
        s_memoryReadTimer.start();
    }
    return s_memoryCached;
}

void resetGraphGlobals()
{
    stopRequested = false;
    resetMemoryLimitStop();
    Node::nextNodeId = 0;
    Node::topZValue = 0.0;
    Node::endRunEpoch();
    GraphScene::resetLastPulse();
    s_memoryReadTimer.invalidate();
    s_memoryCached = 0.0;
    resetUndoFlags();
}
