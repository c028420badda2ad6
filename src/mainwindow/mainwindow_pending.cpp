#include "mainwindow/mainwindow.h"

// Slots whose commands are built by later work: the commands say that they are not available
// yet. Each group moves to its own source file when its commands are built.

#include "graph/graphscene.h"

#include <QMenu>
#include <QStatusBar>

void MainWindow::onInputDataFromFolder()
{
    notAvailableYet(tr("Input from folder"));
}
