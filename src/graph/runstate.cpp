#include "graph/runstate.h"

#include "app/memoryusage.h"
#include "graph/graphscene.h"
#include "graph/memorylimit.h"
#include "graph/node.h"
#include "graph/undohooks.h"

#include <QElapsedTimer>

bool stopRequested = false;

namespace
{

std::function<double()> s_memoryReader;
QElapsedTimer s_memoryReadTimer;
double s_memoryCached = 0.0;

// Reading /proc costs a file open; progress calls come from inner loops, so the figure is
// read at most four times a second.
constexpr qint64 MemoryReadIntervalMs = 250;

} // namespace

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
    Node::nextId = 0;
    Node::topZValue = 0.0;
    Node::endRunEpoch();
    GraphScene::resetLastPulse();
    s_memoryReadTimer.invalidate();
    s_memoryCached = 0.0;
    resetUndoFlags();
}
