#include "mainwindow/mainwindow.h"

#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "document/autorecovery.h"

// The slots that already do their whole job with the panes at hand: exit, snap to grid, zoom,
// pane and toolbar visibility and canvas display settings.

#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/enumerationsio.h"
#include "document/autorecovery.h"
#include "graph/graphscene.h"
#include "graph/node.h"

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

const int TempMessageMs = 5000;

} // namespace

void MainWindow::onFileExitAction()
{
    if (m_scene && m_scene->isBusy())
        return;
    close();
}

void MainWindow::onZoomToFitToggled(bool checked)
{
    if (m_graphPane && checked != m_graphPane->isAutoZoom())
        m_graphPane->setAutoZoom(checked);
}

void MainWindow::onZoomIn()
{
    if (m_graphPane)
        m_graphPane->onZoomIn();
}

void MainWindow::onZoomOut()
{
    if (m_graphPane)
        m_graphPane->onZoomOut();
}

void MainWindow::onZoomButtonClicked()
{
    // The scale changed: the zoom actions follow what the view can still do.
    if (!m_graphPane)
        return;
    m_viewZoomInAction->setEnabled(m_graphPane->canZoomIn());
    m_viewZoomOutAction->setEnabled(m_graphPane->canZoomOut());
    m_viewZoomFitAction->setChecked(m_graphPane->isAutoZoom());
}

void MainWindow::onCenterPaneFocus()
{
    if (m_graphPane)
        m_graphPane->setFocus(Qt::ShortcutFocusReason);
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

void MainWindow::updateActionsForItems()
{
    const bool hasSelection = m_scene && !m_scene->selectedItems().isEmpty();
    m_editDeleteAction->setEnabled(hasSelection);
    // The run actions follow the run status alone.
    onUpdateRunStatus();
    updateBatchActions();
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
