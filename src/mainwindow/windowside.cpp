#include "mainwindow/windowside.h"

#include "views/chartwidget.h"
#include "widgets/windowdialogs.h"

void installWindowSide()
{
    installWindowDialogs();
    installChartPlots();
}
