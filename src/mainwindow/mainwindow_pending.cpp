#include "mainwindow/mainwindow.h"

// Slots and operations whose commands are built by later work: the commands say that they
// are not available yet, the notifications do nothing. Each group moves to its own source
// file when its commands are built.

#include "graph/graphscene.h"

#include <QMenu>
#include <QStatusBar>

void MainWindow::onEditPreferences()
{
    notAvailableYet(tr("Preferences"));
}

void MainWindow::onOutputDataToFile()
{
    notAvailableYet(tr("Output to file"));
}

void MainWindow::onOutputDataToChart()
{
    notAvailableYet(tr("Output to chart"));
}

void MainWindow::onHelpCheckForUpdates()
{
    notAvailableYet(tr("Check For Updates"));
}

void MainWindow::onCompareHeaders()
{
    notAvailableYet(tr("Compare Headers"));
}

void MainWindow::onCompareDatasets()
{
    notAvailableYet(tr("Compare Data"));
}

// Keyboard commands whose panes and scene selection commands are built by later work.
void MainWindow::onRightPaneFocus()
{
    notAvailableYet(tr("Item pane focus"));
}

// Notifications with nothing to update until their panes and commands exist.
void MainWindow::onNodeCommentChange(Node *) {}
void MainWindow::onMenuActionHovered(QAction *) {}
void MainWindow::onAutoCheckForUpdates() {}
