#include "mainwindow/runcontroller.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/statusbar.h"
#include "mainwindow/viewstatecontroller.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"
#include "widgets/balloontip.h"
#include "widgets/tablewidget.h"
#include "widgets/updateblocker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace
{

const int RunShortMessageMs = 2000;
const int RunTipMs = 4000;
// How soon the handing over of kept keys looks again whether a run has finished unwinding.
const int UnwindingRunRetryMs = 20;

// The toolbar's button for the action when the toolbar shows one.
QWidget *visibleToolBarButton(QToolBar *toolBar, QAction *action)
{
    if (!toolBar->isVisible() || !toolBar->actions().contains(action))
        return nullptr;
    QWidget *button = toolBar->widgetForAction(action);
    return button && button->isVisible() ? button : nullptr;
}

} // namespace

RunController::RunController(MainWindow *window) : m_window(window) {}

QString RunController::milestoneLine(int exponent)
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

void RunController::runScene(int mode)
{
    GraphScene *scene = m_window->scene();
    if (!scene || scene->isBusy())
        return;
    stopRequested = false;
    scene->run(mode, false);
    stopRequested = false;
}

void RunController::onRunEverythingAction()
{
    runScene(RunEverything);
}

void RunController::onRunChangesAction()
{
    runScene(RunChanges);
}

void RunController::onRunSelectedAction()
{
    runScene(RunSelected);
}

void RunController::onRunStopAction()
{
    StatusBar *statusBar = m_window->statusBarWidget();
    if (statusBar)
        statusBar->showMessage(tr("Run stopped by user"), RunShortMessageMs);
    stopRequested = true;
    if (!m_window->m_runAutoAction->isChecked())
        return;
    m_window->m_runAutoAction->setChecked(false);
    if (QWidget *button =
            visibleToolBarButton(m_window->m_mainToolBar, m_window->m_runAutoAction)) {
        // The button is disabled while the run is still ending.
        showTipOnce(button, nullptr, QStringLiteral("tip_restart_auto_run"), tr("Auto run"),
                    tr("Click here to go back to auto running changes."), QString(), RunTipMs, true,
                    true, true);
    }
}

void RunController::onRunAutoToggled(bool checked)
{
    ItemPane *itemPane = m_window->itemPane();
    GraphScene *scene = m_window->scene();
    if (itemPane)
        itemPane->updateRunButtonTips();
    // The arrangement and the modified mark follow at once, also when Stop switches Auto run
    // off during a run; only the run of the changes waits for a scene that is not busy.
    arrangeRunActions(checked);
    onUpdateRunStatus();
    if (checked && scene && !scene->isBusy() &&
        !scene->nodesWithStatus(StatusToDo, false).isEmpty())
        runScene(RunChanges);
    m_window->setWindowModified(true);
}

void RunController::arrangeRunActions(bool autoRun)
{
    {
        UpdateBlocker blocker(m_window->m_mainToolBar);
        for (QAction *action : {m_window->m_runChangedAction, m_window->m_runSelectedAction}) {
            if (autoRun)
                m_window->m_mainToolBar->removeAction(action);
            else if (!m_window->m_mainToolBar->actions().contains(action))
                m_window->m_mainToolBar->insertAction(m_window->m_runStopAction, action);
        }
    }
    UpdateBlocker blocker(m_window->m_menuRun);
    const QList<QAction *> entries = m_window->m_menuRun->actions();
    for (QAction *action : entries) {
        if (!action->isSeparator())
            continue;
        m_window->m_menuRun->removeAction(action);
        if (action->parent() == m_window->m_menuRun)
            delete action;
    }
    const QList<QAction *> runActions = {m_window->m_runChangedAction,
                                         m_window->m_runSelectedAction,
                                         m_window->m_runEverythingAction};
    if (autoRun) {
        for (QAction *action : runActions)
            m_window->m_menuRun->removeAction(action);
    } else {
        for (QAction *action : runActions) {
            if (!m_window->m_menuRun->actions().contains(action))
                m_window->m_menuRun->insertAction(m_window->m_runStopAction, action);
        }
        m_window->m_menuRun->insertSeparator(m_window->m_runChangedAction);
        MainWindow::copyToolTipsToStatusTips(m_window->m_menuRun);
    }
    m_window->m_menuRun->insertSeparator(m_window->m_runStopAction);
}

void RunController::onUpdateRunStatus()
{
    ItemPane *itemPane = m_window->itemPane();
    GraphScene *scene = m_window->scene();
    // A run keeps every run action but Stop disabled; its end brings the status up to date.
    if (!scene || m_runLocked)
        return;
    const bool manual = !m_window->isAutoRunChecked();
    const QList<Node *> items = scene->nodes(false);
    const bool unprocessed = std::any_of(items.begin(), items.end(), [](const Node *node) {
        return node->status() == StatusToDo || node->status() == StatusError;
    });
    m_window->m_runEverythingAction->setEnabled(manual && !items.isEmpty());
    m_window->m_runChangedAction->setEnabled(manual && unprocessed);
    m_window->m_runSelectedAction->setEnabled(manual && !scene->nodes(true).isEmpty());
    // An item that needs updating again can no longer be compared.
    m_window->m_viewCompareHeadersAction->setEnabled(scene->canCompareHeaders());
    m_window->m_viewCompareDataAction->setEnabled(scene->canCompareDatasets());
    if (itemPane)
        itemPane->updateRunButtonTips();
    // Whatever changed the run status (items added, deleted or cut, an undo, an option that
    // sends an item back to Needs updating, the end of a run) changed the counts too, and
    // the memory in use: a read or a deletion is not followed by another heartbeat.
    updateStatusCounts();
    if (StatusBar *statusBar = m_window->statusBarWidget())
        statusBar->refreshMemoryFigure();
    if (m_window->m_runChangedAction->isEnabled()) {
        if (QWidget *button =
                visibleToolBarButton(m_window->m_mainToolBar, m_window->m_runChangedAction))
            showTipOnce(button, nullptr, QStringLiteral("tip_run_unprocessed"),
                        tr("Run unprocessed"), tr("Click here to run unprocessed changes."),
                        QString(), RunTipMs);
    }
}

void RunController::keepFocus()
{
    m_keptFocus = KeptFocus();
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_window)
        return;
    m_keptFocus.widget = focus;
    m_keptFocus.text = textCursorPlace(focus);
    QWidget *child = focus;
    for (QWidget *up = focus->parentWidget(); up && up != m_window;
         child = up, up = up->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(up->parentWidget());
        if (!view || up != view->viewport())
            continue;
        // The cell whose widget has the focus (a click into a cell's widget leaves the view's
        // current cell where it was); the current cell when the view itself has it.
        const QModelIndex cell = view->indexAt(child->geometry().center());
        m_keptFocus.view = view;
        m_keptFocus.row = cell.isValid() ? cell.row() : view->currentIndex().row();
        m_keptFocus.column = cell.isValid() ? cell.column() : view->currentIndex().column();
        break;
    }
    if (!m_keptFocus.view) {
        if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
            m_keptFocus.view = view;
            m_keptFocus.row = view->currentIndex().row();
            m_keptFocus.column = view->currentIndex().column();
        }
    }
}

void RunController::restoreFocusAndKeys()
{
    // A run begun meanwhile keeps the keys and the focus of this one; keys being handed over
    // take those of a run that began and ended while one of them was handled along.
    if (m_runLocked || m_handingOverKeys)
        return;
    m_restorePending = false;
    restoreKeptFocus();
    // Handling a key lets events run (an option is written, pending events go through): keys
    // typed meanwhile are kept as well and wait their turn, for a later key must not overtake
    // the kept ones (a Tab typed after two Downs would take them to the next row).
    m_handingOverKeys = true;
    while (!m_keptKeys.isEmpty() && !m_runLocked) {
        const KeptKey key = m_keptKeys.takeFirst();
        if (key.action && m_window->scene() && m_window->scene()->isBusy()) {
            // The run is still unwinding (its end lets pending events through), and a save
            // would be refused now: it waits, and the keys after it with it.
            m_keptKeys.prepend(key);
            m_handingOverKeys = false;
            m_restorePending = true;
            QTimer::singleShot(UnwindingRunRetryMs, this, &RunController::restoreFocusAndKeys);
            return;
        }
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = m_window;
        if (key.action) {
            // The key acts as it would now: a field that takes it for itself gets it, else its
            // action goes, after what the keys before it changed. An action that asks (Save
            // As, a question) lets events run meanwhile, and keys typed then wait their turn.
            QKeyEvent override(QEvent::ShortcutOverride, key.key,
                               Qt::KeyboardModifiers(key.modifiers), key.text);
            QApplication::sendEvent(target, &override);
            if (!override.isAccepted()) {
                if (key.action->isEnabled())
                    key.action->trigger();
                continue;
            }
        }
        QKeyEvent event(QEvent::Type(key.type), key.key, Qt::KeyboardModifiers(key.modifiers),
                        key.text, key.autoRepeat);
        QApplication::sendEvent(target, &event);
        // A run that began and ended as the key was handled (its item processed at once) gives
        // the focus back before the next key.
        if (m_restorePending && !m_runLocked) {
            m_restorePending = false;
            restoreKeptFocus();
        }
    }
    m_handingOverKeys = false;
    // A run under way hands the rest over at its end.
    if (m_runLocked)
        return;
    m_clickedDuringRun = false;
    qApp->removeEventFilter(this);
}

void RunController::restoreKeptFocus()
{
    const KeptFocus kept = m_keptFocus;
    m_keptFocus = KeptFocus();
    const auto takes = [](QWidget *widget) {
        return widget && widget->isVisible() && widget->isEnabled() &&
               widget->focusPolicy() != Qt::NoFocus;
    };
    QWidget *focus = QApplication::focusWidget();
    const bool moved = !focus || focus == kept.view || (kept.widget && focus != kept.widget);
    if (!m_window->isActiveWindow())
        return;
    // The user clicked into a field during the run, and the panel kept the click: the focus
    // is where the user clicked, and the keys typed after the click belong there.
    if (focus && m_clickedDuringRun && focus->isVisible() &&
        QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()).contains(m_keptClick))
        return;
    // Never by Tab's reason: a line edit would select its whole text, and the next key would
    // replace it.
    if (moved && takes(kept.widget)) {
        kept.widget->setFocus(Qt::OtherFocusReason);
        restoreTextCursorPlace(kept.widget, kept.text);
    } else if (moved && kept.view) {
        // The cell's editor was closed or its widget made anew: the same cell of the same
        // view takes the focus, an editor open again there as the user left it.
        auto *view = qobject_cast<QAbstractItemView *>(kept.view.data());
        if (auto *table = qobject_cast<TableWidget *>(view)) {
            table->restoreCellFocus(kept.row, kept.column, kept.text);
        } else if (view && view->isVisible() && view->isEnabled()) {
            const QModelIndex cell =
                view->model() ? view->model()->index(kept.row, kept.column) : QModelIndex();
            if (cell.isValid())
                view->setCurrentIndex(cell);
            view->setFocus(Qt::OtherFocusReason);
        }
    } else if (focus && focus == kept.widget) {
        // Given back already (by the panel that ran): the focus-out deselected its text.
        restoreTextCursorPlace(focus, kept.text);
    }
}

bool RunController::eventFilter(QObject *watched, QEvent *event)
{
    if ((m_runLocked || m_restorePending) &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == m_window) {
        // Only noted: the disabled panes drop the click, unless one keeps it; once they take
        // input again, the click itself moves the focus.
        m_keptClick = static_cast<QMouseEvent *>(event)->globalPos();
        m_clickedDuringRun = true;
    }
    if ((m_runLocked || m_restorePending || m_handingOverKeys) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window) {
        // Kept once, at the first widget that sees it; the disabled panes would drop it.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->spontaneous())
            return false;
        // The shortcut of a disabled action comes as a plain key: a save asked for now is
        // made when the run is over, never dropped.
        if (QAction *action = m_runLocked ? heldBackActionOf(key) : nullptr) {
            if (key->type() == QEvent::KeyPress)
                keepHeldBackAction(action, key);
            return true;
        }
        m_keptKeys.append({int(key->type()), key->key(), int(key->modifiers()), key->text(),
                           key->isAutoRepeat(), nullptr});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QAction *RunController::heldBackActionOf(const QKeyEvent *key) const
{
    const int modifiers = int(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                  Qt::AltModifier | Qt::MetaModifier));
    const QKeySequence pressed(key->key() | modifiers);
    for (QAction *action :
         {m_window->m_fileNewAction, m_window->m_fileOpenAction, m_window->m_fileSaveAction,
          m_window->m_fileSaveAsAction, m_window->m_fileExitAction}) {
        if (!action || !m_lockedActions.contains(action))
            continue;
        const QList<QKeySequence> shortcuts = action->shortcuts();
        for (const QKeySequence &shortcut : shortcuts) {
            if (shortcut.count() == 1 && shortcut == pressed)
                return action;
        }
    }
    return nullptr;
}

void RunController::keepHeldBackAction(QAction *action, const QKeyEvent *key)
{
    if (action == m_window->m_fileExitAction) {
        // As the window's close button: the run is asked to stop, and the window closes
        // through the save question once it has ended.
        if (!key->isAutoRepeat())
            QTimer::singleShot(0, m_window, &QWidget::close);
        return;
    }
    const bool save =
        action == m_window->m_fileSaveAction || action == m_window->m_fileSaveAsAction;
    if (save) {
        // Pressed again (the save seemed slow) with no other key between: one save.
        for (int i = m_keptKeys.size() - 1; i >= 0; --i) {
            const KeptKey &kept = m_keptKeys.at(i);
            if (kept.action == action)
                return;
            const bool modifier = kept.key == Qt::Key_Control || kept.key == Qt::Key_Shift ||
                                  kept.key == Qt::Key_Alt || kept.key == Qt::Key_Meta;
            if (kept.action || (kept.type == QEvent::KeyPress && !modifier))
                break;
        }
        if (StatusBar *statusBar = m_window->statusBarWidget())
            statusBar->showMessage(action == m_window->m_fileSaveAction
                                       ? tr("The document will be saved when the run ends")
                                       : tr("Save As opens when the run ends"));
    }
    m_keptKeys.append({int(QEvent::KeyPress), key->key(), int(key->modifiers()), key->text(),
                       key->isAutoRepeat(), action});
}

void RunController::onAllowUserInteraction(bool allow)
{
    GraphPane *graphPane = m_window->graphPane();
    if (!allow && !m_runLocked && !m_restorePending) {
        keepFocus();
        // A run begun while kept keys are handed over keeps them: its own follow them.
        if (!m_handingOverKeys) {
            m_keptKeys.clear();
            m_clickedDuringRun = false;
            qApp->installEventFilter(this);
        }
    }
    {
        UpdateBlocker toolBarBlocker(m_window->m_mainToolBar);
        UpdateBlocker menuBarBlocker(m_window->m_menuBar);
        m_runLocked = !allow;
        if (!allow) {
            // The actions themselves are disabled, not only their menus: a disabled menu
            // leaves the shortcuts of its actions working. Only the actions that were enabled
            // are enabled again at the end.
            m_lockedActions.clear();
            QList<QAction *> actions = m_window->m_mainToolBar->actions();
            const QList<QAction *> menus = m_window->m_menuBar->actions();
            for (QAction *menuAction : menus) {
                if (QMenu *menu = menuAction->menu()) {
                    menu->menuAction()->setEnabled(menu == m_window->m_menuRun);
                    actions += menu->actions();
                    const QList<QMenu *> submenus = menu->findChildren<QMenu *>();
                    for (QMenu *submenu : submenus)
                        actions += submenu->actions();
                }
            }
            for (QAction *action : qAsConst(actions)) {
                if (action->isSeparator() || action == m_window->m_runStopAction ||
                    !action->isEnabled() || m_lockedActions.contains(action))
                    continue;
                m_lockedActions.append(action);
                action->setEnabled(false);
            }
            const QList<QShortcut *> shortcuts =
                m_window->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
            for (QShortcut *shortcut : shortcuts) {
                if (shortcut->isEnabled()) {
                    m_lockedShortcuts.append(shortcut);
                    shortcut->setEnabled(false);
                }
            }
        } else {
            const QList<QAction *> menus = m_window->m_menuBar->actions();
            for (QAction *menuAction : menus)
                menuAction->setEnabled(true);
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
             {static_cast<QWidget *>(m_window->actionPane()), static_cast<QWidget *>(graphPane),
              static_cast<QWidget *>(m_window->itemPane()),
              static_cast<QWidget *>(m_window->logPane()),
              static_cast<QWidget *>(m_window->statusBarWidget())}) {
            if (pane)
                pane->setEnabled(allow);
        }
        m_window->m_runStopAction->setEnabled(!allow);
    }
    if (!allow) {
        if (graphPane)
            graphPane->setInteractive(false);
        return;
    }
    // After the panels have been filled from the run's results; the keys are kept until then.
    m_restorePending = true;
    QTimer::singleShot(0, this, &RunController::restoreFocusAndKeys);
    m_window->updateActionsForItems();
    m_window->updateSelectionStatus();
    m_window->viewStateController()->onZoomButtonClicked();
    m_window->updateUndoRedoActions();
    m_window->documentController()->onUpdateRecentDocs();
    m_window->viewStateController()->onEnableTwoScreenMode();
    if (graphPane)
        graphPane->setInteractive(true);
    onUpdateRunStatus();
    if (m_closeAfterRun) {
        // The run is still unwinding: the close goes through the save question once the
        // scene is no longer busy.
        m_closeAfterRun = false;
        QTimer::singleShot(0, m_window, &QWidget::close);
    }
}

void RunController::onCompletedTransforms()
{
    StatusBar *statusBar = m_window->statusBarWidget();
    GraphScene *scene = m_window->scene();
    if (statusBar)
        statusBar->showMessage(tr("Processing completed"), RunShortMessageMs);
    // The bars show the shares of the run just ended, not of an earlier one.
    if (m_window->m_viewTimingProfileAction->isChecked())
        m_window->viewStateController()->updateTimingProfile();
    announceRowMilestone();
    if (scene) {
        m_window->m_viewCompareHeadersAction->setEnabled(scene->canCompareHeaders());
        m_window->m_viewCompareDataAction->setEnabled(scene->canCompareDatasets());
    }
}

void RunController::announceRowMilestone()
{
    Settings *store = settings();
    if (!store || m_window->isCommandLineMode())
        return;
    const quint64 total = store->totalRowsProcessed();
    if (total <= 999999)
        return;
    const int exponent = int(std::floor(std::log10(double(total))));
    if (exponent < store->totalNextExpRowsToNotify())
        return;
    qlonglong power = 1;
    for (int i = 0; i < exponent && i < 18; ++i)
        power *= 10;
    showBalloonTip(m_window, tr("Achievement"),
                   tr("You have now transformed more than %1 rows of data in %2.\n%3")
                       .arg(QLocale().toString(power), productName(), milestoneLine(exponent)),
                   20000, false);
    store->setTotalNextExpRowsToNotify(exponent + 1);
}

QPixmap RunController::progressPixmap(const QPixmap &icon, int percentage)
{
    QPixmap pixmap = icon;
    if (percentage < 1 || percentage > 99 || pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // Filled without an outline, so that the bar ends exactly at its right edge.
    painter.fillRect(pixmap.rect(), QColor(211, 211, 211, 128));
    const int right = percentage * pixmap.width() / 100 - 1;
    painter.fillRect(QRect(QPoint(0, 0), QPoint(right, pixmap.height() - 1)),
                     QColor(0, 128, 0, 128));
    return pixmap;
}

void RunController::onShowProgress(int percent)
{
    StatusBar *statusBar = m_window->statusBarWidget();
    if (m_window->isCommandLineMode())
        return;
    const QPixmap icon(QStringLiteral(":/icons/QRW_128.png"));
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(progressPixmap(icon, percent)));
    if (statusBar)
        statusBar->setProgress(percent);
    updateStatusCounts();
}

void RunController::updateStatusCounts()
{
    StatusBar *statusBar = m_window->statusBarWidget();
    GraphScene *scene = m_window->scene();
    if (!statusBar || !scene)
        return;
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const QList<Node *> items = scene->nodes(false);
    for (const Node *node : items) {
        if (node->type() == NoteItemType)
            continue;
        const int icon = node->statusIcon();
        if (icon >= 0 && icon < 6)
            ++counts[icon];
    }
    statusBar->setStatusCounts(counts[StatusIconUpToDate], counts[StatusIconNeedsUpdate],
                               counts[StatusIconWarnings], counts[StatusIconError],
                               counts[StatusIconEmpty]);
}

void RunController::updateMemoryDisplay()
{
    StatusBar *statusBar = m_window->statusBarWidget();
    if (statusBar)
        statusBar->updateMemoryUsage();
}

void RunController::onSelectIconsOfType(NodeStatusIcon icon)
{
    GraphPane *graphPane = m_window->graphPane();
    GraphScene *scene = m_window->scene();
    if (!scene || scene->isBusy())
        return;
    scene->clearSelection();
    bool any = false;
    const QList<Node *> items = scene->nodes(false);
    for (Node *node : items) {
        if (node->type() == NoteItemType || node->statusIcon() != icon)
            continue;
        node->setSelected(true);
        any = true;
    }
    // Fits the selected items within the view's zoom limits, automatic fitting off.
    if (graphPane && any)
        graphPane->zoomSelected();
}
