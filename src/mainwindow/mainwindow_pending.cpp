#include "mainwindow/mainwindow.h"

// Slots and operations whose commands are built by later work: the commands say that they
// are not available yet, the notifications do nothing. Each group moves to its own source
// file when its commands are built.

#include "graph/graphscene.h"

#include <QStatusBar>

void MainWindow::onEditUndo()
{
    notAvailableYet(tr("Undo"));
}

void MainWindow::onEditRedo()
{
    notAvailableYet(tr("Redo"));
}

void MainWindow::onEditSelectAllAction()
{
    notAvailableYet(tr("Select All"));
}

void MainWindow::onEditCutAction()
{
    notAvailableYet(tr("Cut"));
}

void MainWindow::onEditCopyAction()
{
    notAvailableYet(tr("Copy"));
}

void MainWindow::onEditPasteAction()
{
    notAvailableYet(tr("Paste"));
}

void MainWindow::onEditDeleteAction()
{
    notAvailableYet(tr("Delete"));
}

void MainWindow::onEditLocale()
{
    notAvailableYet(tr("Locale"));
}

void MainWindow::onEditPreferences()
{
    notAvailableYet(tr("Preferences"));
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

void MainWindow::onShowNodeFullscreen()
{
    notAvailableYet(tr("Full screen item"));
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

void MainWindow::onHelpAbout()
{
    notAvailableYet(tr("About"));
}

void MainWindow::onFeedbackClicked()
{
    notAvailableYet(tr("Feedback"));
}

void MainWindow::onViewNodeSummary()
{
    notAvailableYet(tr("Item Summary"));
}

void MainWindow::onViewTimingProfileToggled(bool)
{
    notAvailableYet(tr("Timing Profile"));
}

void MainWindow::onMagnifyUnderCursor(bool)
{
    notAvailableYet(tr("Magnify Cursor"));
}

void MainWindow::onToggleUITheme()
{
    notAvailableYet(tr("Toggle UI Theme"));
}

void MainWindow::onTwoScreenModeToggled(bool)
{
    notAvailableYet(tr("Two Screen Mode"));
}

void MainWindow::onDuplicateBranch()
{
    notAvailableYet(tr("Duplicate branch"));
}

void MainWindow::onCompareHeaders()
{
    notAvailableYet(tr("Compare Headers"));
}

void MainWindow::onCompareDatasets()
{
    notAvailableYet(tr("Compare Data"));
}

void MainWindow::onDisconnectSelected()
{
    notAvailableYet(tr("Disconnect"));
}

void MainWindow::onDisconnectFromSelected()
{
    notAvailableYet(tr("Disconnect"));
}

void MainWindow::onDisconnectToSelected()
{
    notAvailableYet(tr("Disconnect"));
}

void MainWindow::onSelectIconsOfType(NodeStatusIcon)
{
    notAvailableYet(tr("Select items"));
}

// Notifications with nothing to update until their panes and commands exist.
void MainWindow::onUpdateRunStatus() {}
void MainWindow::onGraphSelectionChanged() {}
void MainWindow::onNodesChanged() {}
void MainWindow::onNodeDataChanged(Node *) {}
void MainWindow::onNodeParameterChanged(TransformNode *) {}
void MainWindow::onNodesPosChanged() {}
void MainWindow::onNodeCommentChange(Node *) {}
void MainWindow::onCompletedTransforms() {}
void MainWindow::onZoomButtonClicked() {}
void MainWindow::onAppendToNote(QChar) {}
void MainWindow::onCenterPaneFocus() {}
void MainWindow::onRightPaneFocus() {}
void MainWindow::onPrepareUndo(QString) {}
void MainWindow::onFinishUndo() {}
void MainWindow::onMenuActionHovered(QAction *) {}
void MainWindow::onClearRecentDocSelected() {}
void MainWindow::onRecentDocSelected() {}
void MainWindow::onAutoCheckForUpdates() {}
void MainWindow::onShowProgress(int) {}
void MainWindow::onItemPaneClosed() {}
void MainWindow::onHSplitterMoved(int, int) {}
void MainWindow::onLogPaneSizeChanged() {}
void MainWindow::onCtrl1() {}
void MainWindow::onCtrl2() {}
void MainWindow::onCtrl3() {}
void MainWindow::onCtrl4() {}
void MainWindow::onCtrl5() {}
void MainWindow::onCtrl6() {}
void MainWindow::onCtrl7() {}
void MainWindow::onCtrl8() {}
void MainWindow::onCtrl9() {}
void MainWindow::onShiftCtrl1() {}
void MainWindow::onShiftCtrl2() {}
void MainWindow::onShiftCtrl3() {}
void MainWindow::onShiftCtrl4() {}
void MainWindow::onShiftCtrl5() {}
void MainWindow::onShiftCtrl6() {}
void MainWindow::onShiftCtrl7() {}
void MainWindow::onShiftCtrl8() {}
void MainWindow::onShiftCtrl9() {}
void MainWindow::onCtrlKeyLeft() {}
void MainWindow::onCtrlKeyRight() {}
void MainWindow::onCtrlKeyUp() {}
void MainWindow::onCtrlKeyDown() {}
void MainWindow::onSetFocusToTransformFilter() {}
void MainWindow::onAllowUserInteraction(bool) {}
void MainWindow::onProcessUndoRedoChanges() {}
void MainWindow::onUpdateUITheme() {}
void MainWindow::onUpdateSelectedDataCellsSummary() {}
void MainWindow::onChangeNeedsSave() {}
void MainWindow::onFindItemsDialogDestroyed(QObject *) {}
