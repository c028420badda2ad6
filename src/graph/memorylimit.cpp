#include "graph/memorylimit.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/insufficientmemorydialog.h"
#include "app/maxmemoryexception.h"

#include <QDebug>

void handleMemoryLimitExceeded(double usedGB, double limitGB)
{
    const Application* app = application();
    if (!app || app->isCommandLineRun() || !mainWindow()) {
        // Nobody can answer a dialog: end the run; the application object ends the program
        // with exit code 1.
        qWarning().noquote() << QStringLiteral(
                                    "Maximum memory usage=%1 GB. Current memory usage=%2 GB.")
                                    .arg(limitGB, 0, 'f', 1)
                                    .arg(usedGB, 0, 'f', 1);
        throw MaxMemoryException();
    }
    checkMemoryLimit();
}
