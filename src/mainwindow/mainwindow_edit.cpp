#include "mainwindow/mainwindow.h"

// The undo history of whole-scene snapshots, the Edit commands that change the graph, the
// keyboard selection of inputs and outputs, and the change slots that keep the modified mark,
// the actions and the status bar in step with the scene.

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "document/documentwriter.h"
#include "document/scenestaleness.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/undohooks.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/viewstatecontroller.h"
#include "panes/itempane.h"
#include "widgets/fieldundokeys.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStatusBar>

#include <utility>

namespace
{

const int MaxUndoScenes = 10;
const char *const TransformMime = "application/quarrow-transformfile";
const char *const XmlMime = "application/xml";

bool askWithMessageBox(QWidget *parent, const QString &text, bool information,
                       QMessageBox::StandardButton defaultButton)
{
    // The product's boxes: titled "Quarrow", every button with its Alt+letter.
    const QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    const QMessageBox::StandardButton answer =
        information ? informationMessageBox(parent, text, buttons, defaultButton)
                    : warningMessageBox(parent, text, buttons, defaultButton);
    return answer == QMessageBox::Ok;
}

bool (*s_questionAnswer)(const QString &text) = nullptr;

} // namespace

void MainWindow::prepareUndo(const QString &hint)
{
    onPrepareUndo(hint);
}

void MainWindow::finishUndo()
{
    onFinishUndo();
}

void MainWindow::recordSettingChange(const QString &key, const QVariant &before,
                                     const QVariant &after)
{
    // The open step's snapshot is the front entry, taken before the change.
    if (m_undoIndex == -1 && !m_undoList.isEmpty() && m_undoList.first() != m_scene)
        m_undoList.first()->addUndoSetting(key, before, after);
}

namespace
{

// Puts the settings a step changed back to their values before it (undo) or after it (redo).
void applyUndoSettings(const GraphScene *snapshot, bool before)
{
    Settings *store = settings();
    if (!store)
        return;
    for (const UndoSettingChange &change : snapshot->undoSettings())
        store->setCachedValue(change.key, before ? change.before : change.after);
}

bool changesSettings(const GraphScene *snapshot)
{
    for (const UndoSettingChange &change : snapshot->undoSettings()) {
        if (change.before != change.after)
            return true;
    }
    return false;
}

} // namespace

void MainWindow::onPrepareUndo(QString name)
{
    // While an undo or redo swaps the scenes, the history is theirs alone (see
    // releasePanelBeforeSwap: nothing should open a step then).
    if (!m_scene || m_swappingScenes)
        return;
    // More text typed into the same field: the snapshot taken before the typing began holds
    // for the whole run, so that undo takes the text back at once.
    if (FieldUndoKeys::continuesTyping(name) && m_undoIndex == -1 && !m_undoList.isEmpty() &&
        m_undoList.first() != m_scene)
        return;
    FieldUndoKeys::endTyping();
    m_documentController->saveAutoRecoveryIfDue();
    BusyCursor busy;
    // Redo states, and the current scene's own entry, give way to the new step once it turns
    // out to change something; until then they are held aside, so that a step that changes
    // nothing (an editor left without an edit) leaves Redo as it was.
    dropHeldUndoStates();
    if (m_undoIndex >= 0) {
        m_heldUndoIndex = m_undoIndex;
        for (int i = 0; i <= m_undoIndex && !m_undoList.isEmpty(); ++i)
            m_heldUndoStates.append(m_undoList.takeFirst());
    }
    m_undoIndex = -1;
    GraphScene *snapshot = m_scene->clone();
    snapshot->setUndoHint(name);
    m_undoList.prepend(snapshot);
    if (m_heldUndoStates.isEmpty())
        dropHeldUndoStates();
    // Undo is there from the moment the step opens: a Ctrl+Z pressed while the edit still
    // runs (a delete that waits on an input being read) waits for it instead of meeting a
    // disabled command, as it would in a new document.
    updateUndoRedoActions();
}

void MainWindow::discardUndoState(GraphScene *state)
{
    // One scene may be held in two places for a moment (the current scene is an entry of the
    // list while undone): it goes only once nothing holds it any more.
    if (state && state != m_scene && !m_undoList.contains(state) &&
        !m_heldUndoStates.contains(state))
        delete state;
}

void MainWindow::dropHeldUndoStates()
{
    const QList<GraphScene *> held = std::exchange(m_heldUndoStates, {});
    m_heldUndoIndex = -1;
    for (GraphScene *dropped : held)
        discardUndoState(dropped);
    while (m_undoList.size() > MaxUndoScenes)
        discardUndoState(m_undoList.takeLast());
}

void MainWindow::onFinishUndo()
{
    if (m_swappingScenes)
        return;
    {
        BusyCursor busy;
        if (!m_undoList.isEmpty() && m_undoIndex == -1 && m_undoList.first() != m_scene) {
            if (GraphScene::sameItems(m_scene, m_undoList.first()) &&
                !changesSettings(m_undoList.first())) {
                discardUndoState(m_undoList.takeFirst());
                FieldUndoKeys::endTyping();
                // Nothing changed: the redo states come back as they were.
                if (!m_heldUndoStates.isEmpty()) {
                    for (int i = m_heldUndoStates.size() - 1; i >= 0; --i)
                        m_undoList.prepend(m_heldUndoStates.at(i));
                    m_undoIndex = m_heldUndoIndex;
                    m_heldUndoStates.clear();
                    m_heldUndoIndex = -1;
                }
            } else {
                FieldUndoKeys::stepKept(m_undoList.first()->undoHint());
                setWindowModified(true);
            }
        }
        dropHeldUndoStates();
    }
    updateUndoRedoActions();
    // An undo or redo pressed while the step was open goes next, once the caller that closed
    // the step is done with the scene.
    if (!m_waitingSwaps.isEmpty())
        QMetaObject::invokeMethod(this, &MainWindow::onWaitingSwaps, Qt::QueuedConnection);
}

bool MainWindow::canSwapScenes() const
{
    // An undo step still open (a Ctrl+Z let through while a step lets pending events run, a
    // drag under way) would be closed against another scene; a swap under way is not entered
    // again.
    return m_scene && !m_scene->isBusy() && !isUndoStepOpen() && !m_swappingScenes;
}

bool MainWindow::releasePanelBeforeSwap(bool undo)
{
    // A panel edit still waiting belongs to the live scene: it is written now, as a step of
    // its own, rather than processed against a scene that has become a stored state.
    if (m_itemPane)
        m_itemPane->settleBeforeSceneChange();
    const bool stateToGoTo =
        undo ? (m_undoIndex == -1 ? !m_undoList.isEmpty() : m_undoIndex < m_undoList.size() - 1)
             : m_undoIndex > 0 && m_undoIndex < m_undoList.size();
    if (!stateToGoTo)
        return false;
    // The panel goes before the undo index moves: an editor that commits as it hides (a cell
    // left, a field's pending text) takes its step while the history is still as the index
    // says, and so cannot drop the entry the swap is about to hand over.
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    return canSwapScenes();
}

void MainWindow::onEditUndo()
{
    requestSwap(true);
}

void MainWindow::onEditRedo()
{
    requestSwap(false);
}

void MainWindow::requestSwap(bool undo)
{
    if (!m_scene)
        return;
    // Not now (a run under way, a step still open while an edit lets pending events run, a
    // swap under way): the key waits its turn, behind any that wait already, rather than
    // being lost; what the user saw undone comes back once the scene is free.
    if (!m_waitingSwaps.isEmpty() || !canSwapScenes()) {
        m_waitingSwaps.append(undo);
        if (!m_waitingSwapTimer.isActive())
            m_waitingSwapTimer.start();
        return;
    }
    swapScenes(undo);
}

void MainWindow::onWaitingSwaps()
{
    while (!m_waitingSwaps.isEmpty() && canSwapScenes())
        swapScenes(m_waitingSwaps.takeFirst());
    if (!m_waitingSwaps.isEmpty())
        m_waitingSwapTimer.start();
}

void MainWindow::swapScenes(bool undo)
{
    if (!releasePanelBeforeSwap(undo)) {
        updateUndoRedoActions();
        return;
    }
    BusyCursor busy;
    const ViewStateController::ViewState view = m_viewStateController->saveViewState();
    if (undo) {
        if (m_undoIndex == -1) {
            // The live state goes in front so that Redo can return to it.
            onPrepareUndo(QString());
            if (m_undoList.size() >= 2)
                m_undoIndex = 1;
        } else if (m_undoIndex < m_undoList.size() - 1) {
            ++m_undoIndex;
        }
        if (m_undoIndex >= 0 && m_undoIndex < m_undoList.size()) {
            // Entry [index] is the state before the change it names: its settings go back
            // too.
            applyUndoSettings(m_undoList.at(m_undoIndex), true);
            activateScene();
            setWindowModified(true);
        }
    } else if (m_undoIndex > 0 && m_undoIndex < m_undoList.size()) {
        // The change named by entry [index] is made again, with its settings.
        applyUndoSettings(m_undoList.at(m_undoIndex), false);
        --m_undoIndex;
        activateScene();
        setWindowModified(true);
    }
    updateUndoRedoActions();
    m_viewStateController->restoreViewState(view);
}

void MainWindow::updateUndoRedoActions()
{
    const int size = m_undoList.size();
    if (size > 0 && m_undoIndex < size - 1) {
        m_editUndoAction->setText(tr("&Undo %1").arg(m_undoList.at(m_undoIndex + 1)->undoHint()));
        m_editUndoAction->setEnabled(true);
    } else {
        m_editUndoAction->setText(tr("&Undo"));
        m_editUndoAction->setEnabled(false);
    }
    if (m_undoIndex > 0 && m_undoIndex < size) {
        m_editRedoAction->setText(tr("&Redo %1").arg(m_undoList.at(m_undoIndex)->undoHint()));
        m_editRedoAction->setEnabled(true);
    } else {
        m_editRedoAction->setText(tr("&Redo"));
        m_editRedoAction->setEnabled(false);
    }
}

void MainWindow::clearUndoHistory()
{
    m_undoTimer.stop();
    // Keys pressed for the history that goes go with it.
    m_waitingSwaps.clear();
    m_waitingSwapTimer.stop();
    FieldUndoKeys::endTyping();
    dropHeldUndoStates();
    while (!m_undoList.isEmpty())
        discardUndoState(m_undoList.takeFirst());
    m_undoIndex = -1;
    updateUndoRedoActions();
}

void MainWindow::onProcessUndoRedoChanges()
{
    m_undoTimer.stop();
    if (!m_scene)
        return;
    // A run the user started since the undo goes first: the undo's changes run once it has
    // ended (a run cannot start inside another).
    if (m_scene->isBusy()) {
        m_undoTimer.start();
        return;
    }
    m_scene->runChangesIfAutoRun();
    // The selection is left alone: the undo emptied it (activateScene), so whatever is
    // selected now the user chose since, and clearing it would take away the panel they are
    // editing in.
}

void MainWindow::onEditDeleteAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    const bool connectionsDeleted = !m_scene->connections(true).isEmpty();
    {
        UndoStep step(QStringLiteral("delete"));
        BusyCursor busy;
        if (m_itemPane)
            m_itemPane->clearItemWidget();
        m_scene->deleteSelected();
    }
    if (connectionsDeleted)
        showConnectionMovieOnce();
}

void MainWindow::onEditSelectAllAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    BusyCursor busy;
    if (m_itemPane)
        m_itemPane->setUpdatesEnabled(false);
    m_scene->selectAll();
    if (m_itemPane)
        m_itemPane->setUpdatesEnabled(true);
}

void MainWindow::onSnapToGridToggled(bool checked)
{
    if (!m_scene || m_scene->isBusy())
        return;
    UndoStep step(checked ? QStringLiteral("snap on") : QStringLiteral("snap off"));
    m_scene->setSnapToGrid(checked);
    m_scene->update();
    setWindowModified(true);
}

void MainWindow::onNodesChanged()
{
    updateActionsForItems();
    setWindowModified(true);
}

void MainWindow::onNodesPosChanged()
{
    // The next drag of any item opens its own undo step.
    if (m_scene) {
        for (Node *node : m_scene->nodes(false))
            node->setMoveRecorded(false);
    }
    if (m_graphPane && m_graphPane->isAutoZoom())
        m_graphPane->onZoomToFit();
    setWindowModified(true);
}

void MainWindow::updateSelectionStatus()
{
    const int items = m_scene ? m_scene->nodes(true).size() : 0;
    const int links = m_scene ? m_scene->connections(true).size() : 0;
    m_editCutAction->setEnabled(items > 0);
    m_editCopyAction->setEnabled(items > 0);
    m_viewZoomSelectedAction->setEnabled(items > 0);
    m_viewCompareHeadersAction->setEnabled(m_scene && m_scene->canCompareHeaders());
    m_viewCompareDataAction->setEnabled(m_scene && m_scene->canCompareDatasets());
    m_editDeleteAction->setEnabled(items + links > 0);
    if (!m_statusBar)
        return;
    QStringList parts;
    if (items > 0)
        parts << tr("%1 %2").arg(items).arg(items == 1 ? tr("item") : tr("items"));
    if (links > 0)
        parts << tr("%1 %2").arg(links).arg(links == 1 ? tr("connection") : tr("connections"));
    if (parts.isEmpty())
        m_statusBar->clearMessage();
    else
        m_statusBar->showMessage(tr("%1 selected").arg(parts.join(QStringLiteral(" + "))));
}

void MainWindow::selectInputByIndex(int index)
{
    if (m_scene && !m_scene->isBusy())
        m_scene->selectInputByIndex(index);
}

void MainWindow::selectOutputByIndex(int index)
{
    if (m_scene && !m_scene->isBusy())
        m_scene->selectOutputByIndex(index);
}

void MainWindow::onCtrl1()
{
    selectInputByIndex(0);
}
void MainWindow::onCtrl2()
{
    selectInputByIndex(1);
}
void MainWindow::onCtrl3()
{
    selectInputByIndex(2);
}
void MainWindow::onCtrl4()
{
    selectInputByIndex(3);
}
void MainWindow::onCtrl5()
{
    selectInputByIndex(4);
}
void MainWindow::onCtrl6()
{
    selectInputByIndex(5);
}
void MainWindow::onCtrl7()
{
    selectInputByIndex(6);
}
void MainWindow::onCtrl8()
{
    selectInputByIndex(7);
}
void MainWindow::onCtrl9()
{
    selectInputByIndex(8);
}
void MainWindow::onShiftCtrl1()
{
    selectOutputByIndex(0);
}
void MainWindow::onShiftCtrl2()
{
    selectOutputByIndex(1);
}
void MainWindow::onShiftCtrl3()
{
    selectOutputByIndex(2);
}
void MainWindow::onShiftCtrl4()
{
    selectOutputByIndex(3);
}
void MainWindow::onShiftCtrl5()
{
    selectOutputByIndex(4);
}
void MainWindow::onShiftCtrl6()
{
    selectOutputByIndex(5);
}
void MainWindow::onShiftCtrl7()
{
    selectOutputByIndex(6);
}
void MainWindow::onShiftCtrl8()
{
    selectOutputByIndex(7);
}
void MainWindow::onShiftCtrl9()
{
    selectOutputByIndex(8);
}

// --- Clipboard ------------------------------------------------------------------------------

void MainWindow::copySelectionToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || !m_scene)
        return;
    const QByteArray bytes = clipboardText(m_scene, documentPath()).toUtf8();
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(TransformMime), bytes);
    mime->setData(QLatin1String(XmlMime), bytes);
    clipboard->setMimeData(mime);
}

QPointF MainWindow::actionPosition(QObject *sender)
{
    const auto *action = qobject_cast<QAction *>(sender);
    if (!action || action->data().isNull())
        return QPointF();
    return action->data().toPointF();
}

void MainWindow::onEditCopyAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    BusyCursor busy;
    copySelectionToClipboard();
}

void MainWindow::onEditCutAction()
{
    if (!m_scene || m_scene->isBusy())
        return;
    BusyCursor busy;
    UndoStep step(QStringLiteral("cut"));
    copySelectionToClipboard();
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    m_scene->deleteSelected();
}

void MainWindow::onDuplicateBranch()
{
    if (m_scene && !m_scene->isBusy())
        m_scene->onDuplicateBranch();
}

void MainWindow::onCompareHeaders()
{
    if (m_scene && !m_scene->isBusy())
        m_scene->onCompareHeaders();
}

void MainWindow::onCompareDatasets()
{
    if (m_scene && !m_scene->isBusy())
        m_scene->onCompareDatasets();
}

// --- Disconnecting -------------------------------------------------------------------------

void MainWindow::setQuestionAnswer(bool (*answer)(const QString &text))
{
    s_questionAnswer = answer;
}

bool MainWindow::askOkCancel(const QString &question, bool information,
                             QuestionDefault defaultAnswer)
{
    if (s_questionAnswer)
        return s_questionAnswer(question);
    return askWithMessageBox(this, question, information,
                             defaultAnswer == QuestionDefault::Cancel ? QMessageBox::Cancel
                                                                      : QMessageBox::Ok);
}

void MainWindow::disconnectSelected(int mode)
{
    if (!m_scene || m_scene->isBusy())
        return;
    const int atRisk = m_scene->columnOptionsAtRisk(mode != 0);
    if (atRisk > 0) {
        const QString question =
            tr("This disconnection may reset %1 column related option(s) downstream. Are you "
               "sure you want to do that?\n\nNote that you can insert a transform by selecting "
               "an exiting connection then adding a transform.")
                .arg(atRisk);
        if (!askOkCancel(question))
            return;
    }
    BusyCursor busy;
    UndoStep step(QStringLiteral("disconnect"));
    m_scene->disconnectSelected(mode);
}

void MainWindow::onDisconnectFromSelected()
{
    disconnectSelected(0);
}

void MainWindow::onDisconnectToSelected()
{
    disconnectSelected(1);
}

void MainWindow::onDisconnectSelected()
{
    disconnectSelected(2);
}

void MainWindow::activateScene()
{
    if (m_undoIndex < 0 || m_undoIndex >= m_undoList.size())
        return;
    GraphScene *next = m_undoList.at(m_undoIndex);
    if (next == m_scene)
        return;
    // Until the new scene is in place no step may take or drop entries of the history: the
    // entry handed over stays the list's until it is the window's scene.
    const QScopedValueRollback<bool> swapping(m_swappingScenes, true);
    markItemsChangedSince(next, m_scene);
    // The incoming items hold their column options as document text, which an item reads
    // once its source passes on its rows. A source that took over its result above did so
    // without a run, and a run is what has the items below it read their texts: they read
    // them now, so that an item waiting for a run (Auto run off) has its options to edit, as
    // after a run of its source, rather than editors greyed until it runs itself.
    for (Node *item : next->nodes(false))
        item->resolvePendingOptions();
    // Nothing outlives the scene it reads: the panel lets go of its item and datasets, and
    // the outgoing scene tells the window nothing more, before that scene is stored or goes.
    if (m_itemPane)
        m_itemPane->clearItemWidget();
    disconnectSceneSignals();
    if (!m_undoList.contains(m_scene)) {
        // Deleted after the panel (whose deletion was posted first), so that nothing the
        // panel still holds (its option editors) points into a deleted scene.
        m_scene->setWatchersActive(false);
        m_scene->deleteLater();
    }
    m_scene = next;
    m_scene->clearSelection();
    updateFindDialogScene();
    if (m_graphPane) {
        m_graphPane->setScene(m_scene);
        connectSceneSignals();
        m_graphPane->onZoomToFit();
    }
    onGraphSelectionChanged();
    // Items the swap marked for running enable Run Unprocessed at once.
    m_runController->onUpdateRunStatus();
    Settings *store = settings();
    const double delay = store ? store->processingDelay() : 2.0;
    m_undoTimer.setSingleShot(true);
    m_undoTimer.start(int(delay * 1000));
}
