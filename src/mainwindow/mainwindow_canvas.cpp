#include "mainwindow/mainwindow.h"

// The canvas commands of the window: moving the selection with Ctrl and the arrow keys, the
// quick data preview, Find Items and the commands that the canvas menus offer.

#include "canvas/finditemsdialog.h"
#include "canvas/graphpane.h"
#include "data/enumerationsui.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "mainwindow/additemcontroller.h"
#include "panes/itempane.h"
#include "panes/itemwidget.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalBlocker>

void MainWindow::onCtrlKeyLeft()
{
    if (m_graphPane)
        m_graphPane->selectFirstUpstream();
}

void MainWindow::onCtrlKeyRight()
{
    if (m_graphPane)
        m_graphPane->selectFirstDownstream();
}

void MainWindow::onCtrlKeyUp()
{
    if (m_graphPane)
        m_graphPane->selectPrevious();
}

void MainWindow::onCtrlKeyDown()
{
    if (m_graphPane)
        m_graphPane->selectNext();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    QMainWindow::keyPressEvent(event);
    const QString text = event->text();
    if (m_graphPane && m_graphPane->isVisible() &&
        (text == QLatin1String("#") || text == QLatin1String("=")))
        m_graphPane->previewDataUnderCursor();
}

void MainWindow::installCanvasCommands()
{
    if (!m_graphPane)
        return;
    CanvasCommands k;
    k.showFullscreen = [this]() { onShowNodeFullscreen(); };
    k.help = m_helpAction;
    k.runChanged = m_runChangedAction;
    k.runSelected = m_runSelectedAction;
    k.cut = m_editCutAction;
    k.copy = m_editCopyAction;
    k.paste = m_editPasteAction;
    k.zoomSelected = m_viewZoomSelectedAction;
    k.compareHeaders = m_viewCompareHeadersAction;
    k.compareData = m_viewCompareDataAction;
    k.deleteItems = m_editDeleteAction;
    k.isAutoRunOn = [this]() { return isAutoRunChecked(); };
    // A folder input goes below the inputs wherever the menu was opened.
    AddItemController *adder = m_addItemController.get();
    k.inputFromFolder = [adder](const QPointF &) { adder->onInputDataFromFolder(); };
    k.outputToFile = [adder]() { adder->onOutputDataToFile(); };
    k.outputToChart = [adder]() { adder->onOutputDataToChart(); };
    k.pasteAt = [adder](const QPointF &point) { adder->pasteAt(point); };
    k.inputFromFile = [adder](const QPointF &point) { adder->inputDataFromFile(point); };
    k.inputFromClipboard = [adder](const QPointF &point) { adder->inputFromClipboard(point); };
    k.addTransform = [adder](Transform *prototype) { adder->onAddedTransform(prototype); };
    k.addNote = [adder](int place, const QPointF &point) {
        // Auto, above, right, below, left: the arrow points back at the menu's point.
        static const NoteArrowType arrows[] = {ArrowNone, ArrowDown, ArrowLeft, ArrowUp,
                                               ArrowRight};
        if (place >= 0 && place < 5)
            adder->addNoteAt(arrows[place], point);
    };
    k.connectFromSelected = [this]() { connectFromSelected(); };
    k.duplicateBranch = [this]() { onDuplicateBranch(); };
    k.disconnectSelected = [this]() { onDisconnectSelected(); };
    k.disconnectUpstream = [this]() { onDisconnectToSelected(); };
    k.disconnectDownstream = [this]() { onDisconnectFromSelected(); };
    m_graphPane->setCanvasCommands(k);
    // The menu shows the window's Cut, Copy, Zoom Selected and Delete as they stand: set them
    // for the empty selection before any selection change has done so.
    updateSelectionStatus();
}

void MainWindow::connectFromSelected()
{
    if (!m_scene || m_scene->isBusy())
        return;
    const QList<Node *> selected = m_scene->nodes(true);
    if (selected.size() == 1)
        m_scene->startConnecting(selected.first());
}

void MainWindow::onFind()
{
    if (m_scene && m_scene->isBusy())
        return;
    if (!m_viewFindAction->isChecked()) {
        if (m_findDialog)
            m_findDialog->hide();
        return;
    }
    if (!m_findDialog) {
        auto *dialog = new FindItemsDialog(this, m_scene);
        dialog->setGraphPane(m_graphPane);
        connect(dialog, &QObject::destroyed, this, &MainWindow::onFindItemsDialogDestroyed);
        m_findDialog = dialog;
    }
    m_findDialog->show();
    m_findDialog->activateWindow();
}

void MainWindow::onFindItemsDialogDestroyed(QObject *)
{
    const QSignalBlocker blocker(m_viewFindAction);
    m_viewFindAction->setChecked(false);
    m_findDialog = nullptr;
}

void MainWindow::updateFindDialogScene()
{
    // Undo, redo, New and Open replace the scene: the window searches the current one.
    if (auto *dialog = qobject_cast<FindItemsDialog *>(m_findDialog.data()))
        dialog->setScene(m_scene);
}

void MainWindow::onAppendToNote(QChar character)
{
    // Characters typed on the canvas while one note is selected go to its panel.
    if (m_itemPane)
        if (ItemWidget *panel = m_itemPane->itemWidget())
            panel->appendToNote(character);
}
