#include "graph/memorylimit.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "graph/runstate.h"

#include <QCoreApplication>
#include <QDebug>

namespace
{

MemoryLimitHandler *s_handler = nullptr;
bool s_limitReached = false;
// Runs that follow (a batch goes on to its next file) stop at once; the program is ended once.
bool s_endHandedOver = false;

void requestStop()
{
    s_limitReached = true;
    stopRequested = true;
}

} // namespace

void setMemoryLimitHandler(MemoryLimitHandler *handler)
{
    s_handler = handler;
}

MemoryLimitHandler *memoryLimitHandler()
{
    return s_handler;
}

bool handleMemoryLimitExceeded(double usedGB, double limitGB)
{
    if (s_limitReached)
        return false;
    const Application *app = application();
    if (!s_handler || (app && app->isCommandLineRun())) {
        // Nobody can answer a dialog: end the run; its caller ends with exit code 1.
        qWarning().noquote() << QStringLiteral(
                                    "Maximum memory usage=%1 GB. Current memory usage=%2 GB.")
                                    .arg(limitGB, 0, 'f', 1)
                                    .arg(usedGB, 0, 'f', 1);
        requestStop();
        return false;
    }
    double newLimit = limitGB;
    if (!s_handler->askToRaiseMemoryLimit(usedGB, limitGB, &newLimit)) {
        requestStop();
        return false;
    }
    if (Settings *store = settings())
        store->setMaxMemoryUsage(newLimit);
    QCoreApplication::processEvents();
    return true;
}

bool memoryLimitReached()
{
    return s_limitReached;
}

void finishRunAtMemoryLimit()
{
    if (!s_limitReached || !s_handler || s_endHandedOver)
        return;
    s_endHandedOver = true;
    s_handler->endAtMemoryLimit();
}

void resetMemoryLimitStop()
{
    s_limitReached = false;
    s_endHandedOver = false;
}
