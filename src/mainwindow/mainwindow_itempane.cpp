/*
 * Carries selection, data and parameter changes from the graph scene to the item pane, and
 * connects the pane's signals to the window and its controllers. The pane and the scene may be
 * absent, so the slots test for them before use. A new locale reaches furthest: it repaints the
 * items, puts transforms and charts back to status 0 and leaves it to the scene to run them.
 */
#include "mainwindow/mainwindow.h"

#include "data/environment.h"
// The item pane's part of the window: the selection reaching the pane, full screen, the
// document locale and the flush of pending panel edits before saving.

#include "editors/localedialog.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/viewstatecontroller.h"
#include "panes/itempane.h"

#include <QLocale>
#include <QStatusBar>

// The pane and both controllers must exist before this call, since the connections take their
// pointers as they stand now.
void MainWindow::connectItemPane()
{
    connect(m_itemPane, &ItemPane::changeNeedsSave, this, &MainWindow::onChangeNeedsSave);
    connect(m_itemPane, &ItemPane::closed, m_viewStateController.get(),
            &ViewStateController::onItemPaneClosed);
    connect(m_itemPane, &ItemPane::nodeCommentChanged, this, &MainWindow::onNodeCommentChange);
    connect(m_itemPane, &ItemPane::nodeStatusChanged, m_runController.get(),
            &RunController::onUpdateRunStatus);
    connect(m_itemPane, &ItemPane::selectedDataCellsChanged, this,
            &MainWindow::onUpdateSelectedDataCellsSummary);
}

void MainWindow::flushItemPane()
{
    if (m_itemPane)
        m_itemPane->flushPendingEdits();
}

void MainWindow::onGraphSelectionChanged()
{
    // These updates come before the early return, so the status bar and the action pane follow the
    // selection even without an item pane.
    updateSelectionStatus();
    updateActionPane();
    // Run selected items follows the selection.
    m_runController->onUpdateRunStatus();
    if (!m_itemPane || !m_scene)
        return;
    m_itemPane->setSelectedItems(m_scene->nodes(true));
}

void MainWindow::onShowNodeFullscreen()
{
    if (m_itemPane)
        m_itemPane->enterFullscreen();
}

void MainWindow::onNodeDataChanged(Node *node)
{
    if (!node || !m_itemPane)
        return;
    if (node->type() == TransformItemType)
        m_itemPane->nodeParameterChanged(node);
    m_itemPane->refreshItem(node);
    if (node->status() == 2 && m_statusBar)
        m_statusBar->showMessage(tr("%1 updated").arg(node->title()), 2000);
}

void MainWindow::onNodeParameterChanged(TransformNode *node)
{
    if (m_itemPane)
        m_itemPane->nodeParameterChanged(node);
    setWindowModified(true);
}

void MainWindow::onChangeNeedsSave()
{
    setWindowModified(true);
}

void MainWindow::onEditLocale()
{
    if (m_commandLineMode || !m_scene || m_scene->isBusy())
        return;
    const QLocale shown;
    LocaleDialog dialog(this, shown);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QLocale chosen = dialog.locale();
    // Choosing the locale in use again changes nothing and leaves the document unmodified.
    if (isDefaultLocale(chosen))
        return;
    // The default changes before the items are touched, so that a QLocale constructed without
    // arguments from here on already has the new conventions.
    QLocale::setDefault(chosen);
    setLocale(chosen);
    bool marked = false;
    const QList<Node *> items = m_scene->nodes(false);
    for (Node *item : items) {
        item->update();
        // Other items are repainted but keep their status; with no transform or chart in the
        // document there is nothing to run.
        if (item->type() == TransformItemType || item->type() == ChartItemType) {
            item->setStatus(0, false);
            marked = true;
        }
    }
    if (marked)
        m_scene->runChangesIfAutoRun();
    setWindowModified(true);
}
