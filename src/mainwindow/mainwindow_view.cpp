#include "mainwindow/mainwindow.h"

#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "document/autorecovery.h"

// The slots that already do their whole job with the panes at hand: exit, snap to grid, the
// run commands, zoom, pane and toolbar visibility, canvas display settings and messages.

#include "app/globals.h"
#include "app/settings.h"
#include "data/enumerationsio.h"
#include "document/autorecovery.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/graphpane.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace
{

const int ShortMessageMs = 2000;
const int TempMessageMs = 5000;

} // namespace

void MainWindow::onFileExitAction()
{
    close();
}

void MainWindow::onRunAutoToggled(bool checked)
{
    if (m_itemPane)
        m_itemPane->updateRunButtonTips();
    if (checked && m_scene)
        m_scene->runChangesIfAutoRun();
}

void MainWindow::onRunEverythingAction()
{
    if (m_scene)
        m_scene->run(RunEverything);
}

void MainWindow::onRunChangesAction()
{
    if (m_scene)
        m_scene->run(RunChanges);
}

void MainWindow::onRunSelectedAction()
{
    if (m_scene)
        m_scene->run(RunSelected);
}

void MainWindow::onZoomToFitToggled(bool checked)
{
    if (m_graphPane && checked != m_graphPane->autoFit())
        m_graphPane->setAutoFit(checked);
}

void MainWindow::onZoomIn()
{
    if (m_graphPane)
        m_graphPane->zoomBy(1.25);
}

void MainWindow::onZoomOut()
{
    if (m_graphPane)
        m_graphPane->zoomBy(0.8);
}

void MainWindow::onZoomButtonClicked()
{
    // The scale changed: the zoom actions follow what the view can still do.
    if (!m_graphPane)
        return;
    m_viewZoomInAction->setEnabled(m_graphPane->canZoomIn());
    m_viewZoomOutAction->setEnabled(m_graphPane->canZoomOut());
    m_viewZoomFitAction->setChecked(m_graphPane->autoFit());
}

void MainWindow::onCenterPaneFocus()
{
    if (m_graphPane)
        m_graphPane->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::onShowStatusBarMessage(QString text)
{
    if (m_statusBar)
        m_statusBar->showMessage(text, ShortMessageMs);
}

void MainWindow::onShowTempMessage(QString text)
{
    if (m_statusBar)
        m_statusBar->showMessage(text, TempMessageMs);
}

void MainWindow::onShowLogMessage(QString text)
{
    if (m_commandLineMode)
        return;
    if (m_logPane)
        m_logPane->appendPlainText(text);
}

void MainWindow::onShowLogMessage(Node *node)
{
    Q_UNUSED(node)
}

void MainWindow::onShowWarningMessage(QString text)
{
    if (m_commandLineMode)
        logWarning(text);
    else
        warningMessageBox(this, text);
}

void MainWindow::onShowCriticalMessage(QString text)
{
    if (m_commandLineMode)
        logWarning(text);
    else
        criticalMessageBox(this, text);
}

void MainWindow::onShowCommentsToggled(bool checked)
{
    if (Settings *store = settings())
        store->setShowComments(checked);
    if (m_scene)
        m_scene->update();
}

void MainWindow::onShowChangesToggled(bool checked)
{
    if (Settings *store = settings())
        store->setShowChanges(checked);
    if (m_scene)
        m_scene->update();
}

void MainWindow::onShowWarningsToggled(bool checked)
{
    if (Settings *store = settings())
        store->setShowWarnings(checked);
    if (m_scene)
        m_scene->update();
}

void MainWindow::onShowCenterToolTipsDetailedToggled(bool checked)
{
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(2);
}

void MainWindow::onShowCenterToolTipsBriefToggled(bool checked)
{
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(1);
}

void MainWindow::onShowCenterToolTipsOffToggled(bool checked)
{
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(0);
}

void MainWindow::onToolBarVisibilityToggled(bool checked)
{
    m_mainToolBar->setVisible(checked);
}

void MainWindow::onToolBarVisibilityChanged()
{
    const QSignalBlocker blocker(m_viewToolBarAction);
    m_viewToolBarAction->setChecked(m_mainToolBar->isVisibleTo(this));
}

void MainWindow::onClipboardChanged()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    m_editPasteAction->setEnabled(
        mime && !mime->data(QStringLiteral("application/quarrow-transformfile")).isEmpty());
}

void MainWindow::addNote(NoteArrowType arrow)
{
    Q_UNUSED(arrow)
    notAvailableYet(tr("Add note"));
}

void MainWindow::updateWindowTitle()
{
    const QString name = m_documentPath.isEmpty() ? tr("untitled")
                                                  : QFileInfo(m_documentPath).fileName();
    setWindowTitle(QStringLiteral("%1 - %2[*]").arg(productName(), name));
}

void MainWindow::updateActionsForItems()
{
    const bool hasItems = m_scene && !m_scene->nodes(false).isEmpty();
    const bool hasSelection = m_scene && !m_scene->selectedItems().isEmpty();
    m_editDeleteAction->setEnabled(hasSelection);
    m_runSelectedAction->setEnabled(hasSelection);
    m_runChangedAction->setEnabled(hasItems);
    updateActionPaneCounts();
}

void MainWindow::clearAllItemData()
{
    if (!m_scene)
        return;
    const QList<Node *> nodes = m_scene->nodes(false);
    for (Node *node : nodes) {
        node->clearDataset();
        node->setStatus(StatusToDo, false);
    }
}

bool MainWindow::saveAutoRecoveryFile()
{
    // Not again when this instance's file was written less than a second ago.
    if (!isAutoRecoverySaveDue(m_scene, isWindowModified(), 1))
        return false;
    QString errorText;
    return ::saveAutoRecoveryFile(m_scene, m_documentNotes, isAutoRunChecked(), m_batchSettings,
                                  errorText);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved changes are offered for saving; Cancel keeps the window open. Only a completed
    // close removes this instance's auto-recovery file.
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    removeAutoRecoveryFile();
    event->accept();
}

void MainWindow::clearDocument()
{
    m_undoTimer.stop();
    clearUndoHistory();
    if (m_logPane)
        m_logPane->clear();
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    if (m_scene)
        m_scene->deleteAllItems();
    m_batchSettings.clear();
}

void MainWindow::notAvailableYet(const QString &command)
{
    if (m_commandLineMode || !m_statusBar)
        return;
    m_statusBar->showMessage(tr("'%1' is not available yet.").arg(command), ShortMessageMs);
}
