/*
 * Chains the installers so that one call supplies the engine with dialogs, plots and item makers.
 */
#include "mainwindow/windowside.h"

#include "document/itemmakers.h"
#include "mainwindow/windowdialogs.h"
#include "views/chartwidget.h"

void installWindowSide()
{
    installWindowDialogs();
    installChartPlots();
}

void installProgramServices()
{
    installWindowSide();
    installItemMakers();
}
