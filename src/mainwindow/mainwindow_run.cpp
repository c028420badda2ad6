/*
 * Starts and stops runs, locks the window while one is in progress and shows what it did. The run
 * commands go through runScene, which refuses a busy scene; Stop raises a shared flag and switches
 * Auto run off. onAllowUserInteraction(false) must be followed by onAllowUserInteraction(true),
 * which restores the recorded actions and shortcuts before the status is worked out again.
 * m_runLocked keeps onUpdateRunStatus from enabling run actions in between. Progress and
 * completion update the window icon, the status bar, the timing bars and the row milestones.
 */
#include "mainwindow/mainwindow.h"

// The Run menu: the run commands, Stop and the Auto run switch, the enabled state of the run
// actions, the lock of the window while a run is in progress, and what a run reports (window
// icon progress, status counts, completion message, row-count milestones).

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "mainwindow/statusbar.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"
#include "widgets/balloontip.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace
{

const int ShortMessageMs = 2000;
const int RunTipMs = 4000;

// The toolbar's button for the action when the toolbar shows one.
QWidget *visibleToolBarButton(QToolBar *toolBar, QAction *action)
{
    if (!toolBar->isVisible() || !toolBar->actions().contains(action))
        return nullptr;
    // A button that does not fit on the toolbar exists but is hidden; it counts as absent, since a
    // tip could not point at it.
    QWidget *button = toolBar->widgetForAction(action);
    return button && button->isVisible() ? button : nullptr;
}

} // namespace

// The exponent is the power of ten reached, so 6 stands for a million rows; values without a case
// of their own get the general line.
QString MainWindow::milestoneLine(int exponent)
{
    switch (exponent) {
    case 6:
        return QStringLiteral("Take that, Excel!");
    case 7:
        return QStringLiteral("Maybe have a lie down?");
    case 8:
        return QStringLiteral("We're glad to see you're getting value for money.");
    case 9:
        return QStringLiteral("Welcome to the billion rows club.");
    case 10:
        return QStringLiteral("We think your boss should give you a raise!");
    case 11:
        return QStringLiteral("To infinity, and beyond!");
    case 12:
        // Only where the forum exists: its command is hidden otherwise.
        if (!isPlaceholderAddress(webPageAddress(WebPage::Forum)))
            return QStringLiteral("Share a screenshot of this on our user forum and brag a bit!");
        return QStringLiteral("Awesome!!");
    default:
        return QStringLiteral("Awesome!!");
    }
}

void MainWindow::runScene(int mode)
{
    if (!m_scene || m_scene->isBusy())
        return;
    // Cleared before the run so that an earlier Stop does not end it at once, and again afterwards
    // so that a Stop made during this run does not linger.
    stopRequested = false;
    m_scene->run(mode, false);
    stopRequested = false;
}

void MainWindow::onRunEverythingAction()
{
    runScene(RunEverything);
}

void MainWindow::onRunChangesAction()
{
    runScene(RunChanges);
}

void MainWindow::onRunSelectedAction()
{
    runScene(RunSelected);
}

void MainWindow::onRunStopAction()
{
    if (m_statusBar)
        m_statusBar->showMessage(tr("Run stopped by user"), ShortMessageMs);
    // This slot does not end the run itself; it raises the flag and returns, so the run may still
    // be in progress during the lines below.
    stopRequested = true;
    if (!m_runAutoAction->isChecked())
        return;
    // Auto run is switched off as well, since otherwise the next change could start the stopped
    // work again. The tip then shows where to switch it back on.
    m_runAutoAction->setChecked(false);
    if (QWidget *button = visibleToolBarButton(m_mainToolBar, m_runAutoAction)) {
        // The button is disabled while the run is still ending.
        showTipOnce(button, nullptr, QStringLiteral("tip_restart_auto_run"), tr("Auto run"),
                    tr("Click here to go back to auto running changes."), QString(), RunTipMs, true,
                    true, true);
    }
}

void MainWindow::onRunAutoToggled(bool checked)
{
    if (m_itemPane)
        m_itemPane->updateRunButtonTips();
    // The arrangement and the modified mark follow at once, also when Stop switches Auto run
    // off during a run; only the run of the changes waits for a scene that is not busy.
    arrangeRunActions(checked);
    // Follows arrangeRunActions because the tip for Run unprocessed looks for that action's
    // toolbar button, which has to be inserted first.
    onUpdateRunStatus();
    // Needs an item with StatusToDo: items in error alone do not start a run when Auto run is
    // switched on.
    if (checked && m_scene && !m_scene->isBusy() &&
        !m_scene->nodesWithStatus(StatusToDo, false).isEmpty())
        runScene(RunChanges);
    setWindowModified(true);
}

// Switching Auto run on takes the run actions out of the menu and two of them off the toolbar;
// switching it off puts them back before Stop. The call can be repeated with the same value:
// actions already in place are not inserted twice, and the separators are rebuilt each time.
void MainWindow::arrangeRunActions(bool autoRun)
{
    {
        UpdateBlocker blocker(m_mainToolBar);
        for (QAction *action : {m_runChangedAction, m_runSelectedAction}) {
            if (autoRun)
                m_mainToolBar->removeAction(action);
            else if (!m_mainToolBar->actions().contains(action))
                m_mainToolBar->insertAction(m_runStopAction, action);
        }
    }
    UpdateBlocker blocker(m_menuRun);
    const QList<QAction *> entries = m_menuRun->actions();
    for (QAction *action : entries) {
        if (!action->isSeparator())
            continue;
        m_menuRun->removeAction(action);
        // removeAction does not delete. Separators made by insertSeparator belong to the menu and
        // would pile up with each toggle; one with another parent is left to its owner.
        if (action->parent() == m_menuRun)
            delete action;
    }
    const QList<QAction *> runActions = {m_runChangedAction, m_runSelectedAction,
                                         m_runEverythingAction};
    if (autoRun) {
        for (QAction *action : runActions)
            m_menuRun->removeAction(action);
    } else {
        // Each action is inserted directly before Stop, so they end up in list order: changed,
        // selected, everything, Stop.
        for (QAction *action : runActions) {
            if (!m_menuRun->actions().contains(action))
                m_menuRun->insertAction(m_runStopAction, action);
        }
        m_menuRun->insertSeparator(m_runChangedAction);
        copyToolTipsToStatusTips(m_menuRun);
    }
    // With Auto run off the menu now reads separator, three run actions, separator, Stop. With it
    // on, this is the one separator left.
    m_menuRun->insertSeparator(m_runStopAction);
}

void MainWindow::onUpdateRunStatus()
{
    // A run keeps every run action but Stop disabled; its end brings the status up to date.
    if (!m_scene || m_runLocked)
        return;
    const bool manual = !isAutoRunChecked();
    const QList<Node *> items = m_scene->nodes(false);
    // An item in error counts as unprocessed, so Run unprocessed stays available to try it again.
    const bool unprocessed = std::any_of(items.begin(), items.end(), [](const Node *node) {
        return node->status() == StatusToDo || node->status() == StatusError;
    });
    // With Auto run on, manual is false and all three run actions are disabled, whatever the
    // items' status.
    m_runEverythingAction->setEnabled(manual && !items.isEmpty());
    m_runChangedAction->setEnabled(manual && unprocessed);
    m_runSelectedAction->setEnabled(manual && !m_scene->nodes(true).isEmpty());
    // An item that needs updating again can no longer be compared.
    m_viewCompareHeadersAction->setEnabled(m_scene->canCompareHeaders());
    m_viewCompareDataAction->setEnabled(m_scene->canCompareDatasets());
    if (m_itemPane)
        m_itemPane->updateRunButtonTips();
    if (m_runChangedAction->isEnabled()) {
        if (QWidget *button = visibleToolBarButton(m_mainToolBar, m_runChangedAction))
            showTipOnce(button, nullptr, QStringLiteral("tip_run_unprocessed"),
                        tr("Run unprocessed"), tr("Click here to run unprocessed changes."),
                        QString(), RunTipMs);
    }
}

// Locks the window with false and unlocks it with true. Locking records what it disables, so that
// unlocking does not enable something that was already disabled before the run. The unlocking half
// then recomputes the states that depend on the document, since the recorded ones date from before
// the run.
void MainWindow::onAllowUserInteraction(bool allow)
{
    {
        UpdateBlocker toolBarBlocker(m_mainToolBar);
        UpdateBlocker menuBarBlocker(m_menuBar);
        // Set before anything else: onUpdateRunStatus returns early while it is true, and the call
        // at the end of this method works because it is false again by then.
        m_runLocked = !allow;
        if (!allow) {
            // The actions themselves are disabled, not only their menus: a disabled menu
            // leaves the shortcuts of its actions working. Only the actions that were enabled
            // are enabled again at the end.
            m_lockedActions.clear();
            QList<QAction *> actions = m_mainToolBar->actions();
            const QList<QAction *> menus = m_menuBar->actions();
            for (QAction *menuAction : menus) {
                if (QMenu *menu = menuAction->menu()) {
                    // The Run menu stays open to the user, because Stop must remain reachable; its
                    // other entries are disabled one by one below.
                    menu->menuAction()->setEnabled(menu == m_menuRun);
                    actions += menu->actions();
                    // The search includes nested submenus, whose actions have shortcuts of their
                    // own to disable.
                    const QList<QMenu *> submenus = menu->findChildren<QMenu *>();
                    for (QMenu *submenu : submenus)
                        actions += submenu->actions();
                }
            }
            // An action on both the toolbar and a menu appears twice in the list. The first pass
            // disables it, so the second skips it and it is recorded once.
            for (QAction *action : qAsConst(actions)) {
                if (action->isSeparator() || action == m_runStopAction || !action->isEnabled() ||
                    m_lockedActions.contains(action))
                    continue;
                m_lockedActions.append(action);
                action->setEnabled(false);
            }
            // Shortcuts owned directly by the window belong to no action and would keep working
            // through the lock.
            const QList<QShortcut *> shortcuts =
                findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
            for (QShortcut *shortcut : shortcuts) {
                if (shortcut->isEnabled()) {
                    m_lockedShortcuts.append(shortcut);
                    shortcut->setEnabled(false);
                }
            }
        } else {
            const QList<QAction *> menus = m_menuBar->actions();
            for (QAction *menuAction : menus)
                menuAction->setEnabled(true);
            // The guarded pointers turn null when an action is deleted during the run, so such an
            // entry is skipped instead of being used.
            for (const QPointer<QAction> &action : qAsConst(m_lockedActions)) {
                if (action)
                    action->setEnabled(true);
            }
            m_lockedActions.clear();
            for (const QPointer<QShortcut> &shortcut : qAsConst(m_lockedShortcuts)) {
                if (shortcut)
                    shortcut->setEnabled(true);
            }
            m_lockedShortcuts.clear();
        }
        for (QWidget *pane :
             {static_cast<QWidget *>(m_actionPane), static_cast<QWidget *>(m_graphPane),
              static_cast<QWidget *>(m_itemPane), static_cast<QWidget *>(m_logPane),
              static_cast<QWidget *>(m_statusBar)}) {
            if (pane)
                pane->setEnabled(allow);
        }
        // Stop is the reverse of the rest: enabled during the lock and disabled outside it.
        m_runStopAction->setEnabled(!allow);
    }
    if (!allow) {
        if (m_graphPane)
            m_graphPane->setInteractive(false);
        return;
    }
    // Runs after the recorded actions are enabled, so that these updates have the last word on
    // actions such as undo, whose state the run may have changed.
    updateActionsForItems();
    updateSelectionStatus();
    onZoomButtonClicked();
    updateUndoRedoActions();
    onUpdateRecentDocs();
    onEnableTwoScreenMode();
    if (m_graphPane)
        m_graphPane->setInteractive(true);
    onUpdateRunStatus();
    if (m_closeAfterRun) {
        // The run is still unwinding: the close goes through the save question once the
        // scene is no longer busy.
        m_closeAfterRun = false;
        // A delay of 0 runs the close from the event loop after the current call has returned. The
        // flag is cleared first, so one request closes the window once.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::onCompletedTransforms()
{
    if (m_statusBar)
        m_statusBar->showMessage(tr("Processing completed"), ShortMessageMs);
    // The bars show the shares of the run just ended, not of an earlier one.
    if (m_viewTimingProfileAction->isChecked())
        updateTimingProfile();
    announceRowMilestone();
    if (m_scene) {
        m_viewCompareHeadersAction->setEnabled(m_scene->canCompareHeaders());
        m_viewCompareDataAction->setEnabled(m_scene->canCompareDatasets());
    }
}

// Announces each power of ten once. A total of 25,000,000 has a logarithm of about 7.4, so the
// exponent is 7 and the tip names 10,000,000 rows; 8 is then stored, and nothing more is shown
// before 100,000,000. A total that jumps over several powers announces the highest one.
void MainWindow::announceRowMilestone()
{
    Settings *store = settings();
    if (!store || m_commandLineMode)
        return;
    const quint64 total = store->totalRowsProcessed();
    if (total <= 999999)
        return;
    const int exponent = int(std::floor(std::log10(double(total))));
    if (exponent < store->totalNextExpRowsToNotify())
        return;
    qlonglong power = 1;
    // Stops at 10^18, the largest power of ten that fits a signed 64-bit integer.
    for (int i = 0; i < exponent && i < 18; ++i)
        power *= 10;
    showBalloonTip(this, tr("Achievement"),
                   tr("You have now transformed more than %1 rows of data in %2.\n%3")
                       .arg(QLocale().toString(power), productName(), milestoneLine(exponent)),
                   20000, false);
    store->setTotalNextExpRowsToNotify(exponent + 1);
}

// Works on a copy, so the icon passed in stays as it is. Percentages outside 1 to 99 return it
// without a bar, which makes 0 and 100 look like no run at all.
QPixmap MainWindow::progressPixmap(const QPixmap &icon, int percentage)
{
    QPixmap pixmap = icon;
    if (percentage < 1 || percentage > 99 || pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // Filled without an outline, so that the bar ends exactly at its right edge.
    painter.fillRect(pixmap.rect(), QColor(211, 211, 211, 128));
    // The right edge is inclusive, hence the 1 taken off: 50 percent of a width of 128 gives 63,
    // which fills the 64 columns 0 to 63.
    const int right = percentage * pixmap.width() / 100 - 1;
    painter.fillRect(QRect(QPoint(0, 0), QPoint(right, pixmap.height() - 1)),
                     QColor(0, 128, 0, 128));
    return pixmap;
}

void MainWindow::onShowProgress(int percent)
{
    if (m_commandLineMode)
        return;
    // Starts from the plain icon on each call, so the half-transparent layers do not build up from
    // one report to the next.
    const QPixmap icon(QStringLiteral(":/icons/QRW_128.png"));
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(progressPixmap(icon, percent)));
    if (m_statusBar)
        m_statusBar->setProgress(percent);
    updateStatusCounts();
}

void MainWindow::updateStatusCounts()
{
    if (!m_statusBar || !m_scene)
        return;
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const QList<Node *> items = m_scene->nodes(false);
    for (const Node *node : items) {
        if (node->type() == NoteItemType)
            continue;
        const int icon = node->statusIcon();
        // The icon value is used as an array index, so one outside 0 to 5 is left out of the
        // counts.
        if (icon >= 0 && icon < 6)
            ++counts[icon];
    }
    m_statusBar->setStatusCounts(counts[StatusIconUpToDate], counts[StatusIconNeedsUpdate],
                                 counts[StatusIconWarnings], counts[StatusIconError],
                                 counts[StatusIconEmpty]);
}

void MainWindow::updateMemoryDisplay()
{
    if (m_statusBar)
        m_statusBar->updateMemoryUsage();
}

void MainWindow::onSelectIconsOfType(NodeStatusIcon icon)
{
    if (!m_scene || m_scene->isBusy())
        return;
    // The old selection goes even when no item matches; nothing is selected then, and the view
    // does not move.
    m_scene->clearSelection();
    bool any = false;
    const QList<Node *> items = m_scene->nodes(false);
    for (Node *node : items) {
        if (node->type() == NoteItemType || node->statusIcon() != icon)
            continue;
        node->setSelected(true);
        any = true;
    }
    // Fits the selected items within the view's zoom limits, automatic fitting off.
    if (m_graphPane && any)
        m_graphPane->zoomSelected();
}
