#include "mainwindow/windowside.h"

#include "mainwindow/windowdialogs.h"
#include "views/chartwidget.h"

void installWindowSide()
{
    installWindowDialogs();
    installChartPlots();
}
