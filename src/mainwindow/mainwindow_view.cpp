/*
 * Keeps the commands and panes of the window in line with what the scene, the selection and the
 * clipboard hold. updateActionsForItems is the center: it takes the item list from the scene,
 * shows or hides the item pane, sets the enabled state of actions and passes the same list on to
 * showItemsTip. clearDocument empties the window in a fixed order, from the undo history through
 * the panes to the scene, and gives memory back at the end.
 */
#include "mainwindow/mainwindow.h"

#include "app/memoryusage.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "document/autorecovery.h"

// Exit, the Paste command's enabling from the clipboard, the actions and tips that follow the
// items of the scene, and emptying the window's document for the lower layers.

#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/enumerationsio.h"
#include "document/autorecovery.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/runcontroller.h"
#include "widgets/actionbutton.h"
#include "widgets/balloontip.h"
#include "widgets/howdoibutton.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace
{

const int TempMessageMs = 5000;

} // namespace

void MainWindow::onFileExitAction()
{
    // Exit does nothing during a run, unlike closing the window, which asks the run to stop.
    // Otherwise close() leads to closeEvent and its question about unsaved changes.
    if (m_scene && m_scene->isBusy())
        return;
    close();
}

void MainWindow::onCenterPaneFocus()
{
    if (m_graphPane)
        m_graphPane->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::onClipboardChanged()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // QMimeData returns an empty array for a format it does not hold, so one test covers both a
    // foreign clipboard and an empty entry.
    m_editPasteAction->setEnabled(
        mime && !mime->data(QStringLiteral("application/quarrow-transformfile")).isEmpty());
}

void MainWindow::updateActionsForItems()
{
    const QList<Node *> items = m_scene ? m_scene->nodes(false) : QList<Node *>();
    const bool hasItems = !items.isEmpty();
    // An empty canvas has nothing to show in the item pane.
    if (m_itemPane && m_itemPane->isHidden() == hasItems) {
        // Taken before the visibility changes. An item pane outside the splitter, as a window of
        // its own, has no width to remember and needs no refresh.
        const bool docked = m_mainSplitter && m_itemPane->parentWidget() == m_mainSplitter;
        if (docked && !hasItems) {
            // The width must be read before hiding, since a splitter reports 0 for a hidden child.
            // A pane already collapsed to 0 keeps the width remembered earlier.
            const QList<int> sizes = m_mainSplitter->sizes();
            if (sizes.size() == 3 && sizes.at(2) > 0)
                m_hiddenItemPaneWidth = sizes.at(2);
        }
        m_itemPane->setVisible(hasItems);
        if (docked)
            m_mainSplitter->refresh();
    }
    const bool hasSelection = m_scene && !m_scene->selectedItems().isEmpty();
    m_editDeleteAction->setEnabled(hasSelection);
    // The run actions follow the run status alone.
    m_runController->onUpdateRunStatus();
    updateActionPaneCounts();
    // A run has these locked; its end calls this again.
    if (!m_runController->isRunLocked()) {
        m_fileBatchProcessAction->setEnabled(hasItems);
        m_viewNodeSummaryAction->setEnabled(hasItems);
    }
    updateBatchActions();
    showItemsTip(items);
}

void MainWindow::showItemsTip(const QList<Node *> &items)
{
    if (m_commandLineMode || !isVisible())
        return;
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    // Other item types are not counted here, though items.size() below includes them.
    for (const Node *item : items) {
        if (item->type() == InputItemType)
            ++inputs;
        else if (item->type() == TransformItemType)
            ++transforms;
        else if (item->type() == OutputItemType)
            ++outputs;
    }
    const int tipMs = 20000;
    // The first tip that applies and has not been shown yet; at most one per call.
    if (inputs > 1 && m_graphPane &&
        showTipOnce(m_graphPane, nullptr, QStringLiteral("tip_select_multiple"),
                    tr("Merge datasets"),
                    tr("Select 2 or more dataset items to use Join/Lookup/Intersect/Subtract "
                       "etc."),
                    QString(), tipMs))
        return;
    // showTipOnce stands last in each condition, so a tip is not used up while its condition
    // fails. With 2 inputs and 3 transforms the merge tip comes first; once that returns false, 5
    // items bring this one, and after it the 3 transforms bring the output tip.
    if (m_howDoIButton && items.size() > 2 &&
        showTipOnce(m_howDoIButton, nullptr, QStringLiteral("tip_how_do_I"), tr("How Do I?"),
                    tr("Click here for help with common tasks."), QString(), tipMs))
        return;
    ActionButton *output = m_actionPane ? m_actionPane->fileOutputButton() : nullptr;
    if (output && output->isVisible() && transforms > 2 &&
        showTipOnce(output, m_actionPane, QStringLiteral("tip_output_button"),
                    tr("Output transformed dataset"),
                    tr("Click the '%1' button (below the transform buttons) to export the "
                       "transformed dataset to a file.\nMultiple file formats are supported.")
                        .arg(output->buttonText()),
                    QString(), tipMs))
        return;
    ActionButton *chart = m_actionPane ? m_actionPane->chartButton() : nullptr;
    if (chart && chart->isVisible() && outputs > 1)
        showTipOnce(chart, m_actionPane, QStringLiteral("tip_chart_button"),
                    tr("Visualize dataset"),
                    tr("Click the '%1' button (below the transform buttons) to visualize the "
                       "dataset as a chart.\nMultiple chart types are supported.")
                        .arg(chart->buttonText()),
                    QString(), tipMs);
}

void MainWindow::clearAllItemData()
{
    if (m_scene)
        m_scene->clearItemData();
}

void MainWindow::clearDocument()
{
    // Stopped first, so that no pending timeout reaches the undo code after the history is
    // cleared.
    m_undoTimer.stop();
    clearUndoHistory();
    if (m_logPane)
        m_logPane->clear();
    // The pane lets go of its item widget before the items themselves are deleted.
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    if (m_scene)
        m_scene->deleteAllItems();
    m_documentController->editableBatchSettings()->clear();
    // Comes last, when the items and the history have been released.
    returnFreedMemory();
}
