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

void MainWindow::onBatchProcessAction()
{
    notAvailableYet(tr("Batch Process"));
}

void MainWindow::onCommandLineAction()
{
    notAvailableYet(tr("Command Line"));
}

void MainWindow::onRunStopAction()
{
    notAvailableYet(tr("Stop Run"));
}

void MainWindow::onInputDataFromFile()
{
    notAvailableYet(tr("Input from file"));
}

void MainWindow::onInputDataFromFolder()
{
    notAvailableYet(tr("Input from folder"));
}

void MainWindow::onInputFromClipboard()
{
    notAvailableYet(tr("Input from clipboard"));
}

void MainWindow::onOutputDataToFile()
{
    notAvailableYet(tr("Output to file"));
}

void MainWindow::onOutputDataToChart()
{
    notAvailableYet(tr("Output to chart"));
}

void MainWindow::onAddNoteAuto()
{
    notAvailableYet(tr("Add note"));
}

void MainWindow::onAddNoteLeft()
{
    notAvailableYet(tr("Add note"));
}

void MainWindow::onAddNoteRight()
{
    notAvailableYet(tr("Add note"));
}

void MainWindow::onAddNoteAbove()
{
    notAvailableYet(tr("Add note"));
}

void MainWindow::onAddNoteBelow()
{
    notAvailableYet(tr("Add note"));
}

void MainWindow::onAddedTransform(Transform *)
{
    notAvailableYet(tr("Add transform"));
}

void MainWindow::onZoomSelected()
{
    notAvailableYet(tr("Zoom Selected"));
}

void MainWindow::onFind()
{
    notAvailableYet(tr("Find Items"));
}

void MainWindow::onHelpIntroVideo()
{
    notAvailableYet(tr("Introduction video"));
}

void MainWindow::onHelpFAQ()
{
    notAvailableYet(tr("FAQ Page"));
}

void MainWindow::onHelpForum()
{
    notAvailableYet(tr("Forum"));
}

void MainWindow::onHelpSupport()
{
    notAvailableYet(tr("Technical Support"));
}

void MainWindow::onHelpCheckForUpdates()
{
    notAvailableYet(tr("Check For Updates"));
}

void MainWindow::onHelpSubToNewsletter()
{
    notAvailableYet(tr("Newsletter"));
}

void MainWindow::onFeedbackClicked()
{
    notAvailableYet(tr("Feedback"));
}

void MainWindow::onMagnifyUnderCursor(bool)
{
    notAvailableYet(tr("Magnify Cursor"));
}

void MainWindow::onCompareHeaders()
{
    notAvailableYet(tr("Compare Headers"));
}

void MainWindow::onCompareDatasets()
{
    notAvailableYet(tr("Compare Data"));
}

void MainWindow::onSelectIconsOfType(NodeStatusIcon)
{
    notAvailableYet(tr("Select items"));
}

// Keyboard commands whose panes and scene selection commands are built by later work.
void MainWindow::onRightPaneFocus()
{
    notAvailableYet(tr("Item pane focus"));
}

void MainWindow::moveSelectionNotAvailable()
{
    notAvailableYet(tr("Move selection"));
}

void MainWindow::onCtrlKeyLeft() { moveSelectionNotAvailable(); }
void MainWindow::onCtrlKeyRight() { moveSelectionNotAvailable(); }
void MainWindow::onCtrlKeyUp() { moveSelectionNotAvailable(); }
void MainWindow::onCtrlKeyDown() { moveSelectionNotAvailable(); }

// Notifications with nothing to update until their panes and commands exist.
void MainWindow::onUpdateRunStatus() {}
void MainWindow::onNodeCommentChange(Node *) {}
void MainWindow::onCompletedTransforms() {}
void MainWindow::onAppendToNote(QChar) {}
void MainWindow::onMenuActionHovered(QAction *) {}
void MainWindow::onAutoCheckForUpdates() {}
void MainWindow::onShowProgress(int) {}
void MainWindow::onUpdateSelectedDataCellsSummary() {}
void MainWindow::onFindItemsDialogDestroyed(QObject *) {}
