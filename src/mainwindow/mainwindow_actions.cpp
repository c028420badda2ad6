/*
 * Gives the window's actions their keys and tips and answers a few small interface events. The tip
 * code reads the shortcuts that the actions hold at that moment, so installShortcuts has to run
 * before appendShortcutsToTips. Status tips filled here are what onMenuActionHovered later shows
 * in the status bar.
 */
#include "mainwindow/mainwindow.h"

#include "app/settings.h"
#include "data/enumerationsui.h"
#include "graph/node.h"
#include "panes/itempane.h"
#include "panes/itemwidget.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolTip>

void MainWindow::updateToolbarIconSize()
{
    const Settings *store = settings();
    const int code = store ? store->toolbarIconSize() : IconsMedium;
    // Any code other than small or large gives 24 pixels, and so does a missing settings store.
    const int pixels = code == IconsSmall ? 16 : code == IconsLarge ? 32 : 24;
    m_mainToolBar->setIconSize(QSize(pixels, pixels));
}

// Walks submenus recursively. An action that opens a submenu gets no status tip of its own, only
// the entries below it do. QAction falls back to its text when no tool tip was set, so plain
// entries get a status tip too.
void MainWindow::copyToolTipsToStatusTips(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QAction *> actions = widget->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            copyToolTipsToStatusTips(action->menu());
            continue;
        }
        action->setStatusTip(action->toolTip());
    }
}

// Run this once: each run adds the suffix again to both tips. Only toolbar actions are covered,
// and those without a shortcut keep their tips.
void MainWindow::appendShortcutsToTips()
{
    const QList<QAction *> actions = m_mainToolBar->actions();
    for (QAction *action : actions) {
        const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
        if (shortcut.isEmpty())
            continue;
        // A tip "Undo" with the key Ctrl+Z becomes "Undo (Ctrl+Z)".
        const QString suffix = QStringLiteral(" (%1)").arg(shortcut);
        action->setToolTip(action->toolTip() + suffix);
        action->setStatusTip(action->statusTip() + suffix);
    }
}

bool MainWindow::isAutoRunChecked() const
{
    // A missing action counts as Auto Run being off.
    return m_runAutoAction && m_runAutoAction->isChecked();
}

void MainWindow::installShortcuts()
{
    m_editUndoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    m_editRedoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    m_editLocaleAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));
    m_viewZoomMagnifyAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    m_viewCompareHeadersAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    m_viewCompareDataAction->setShortcut(QKeySequence(QStringLiteral("Alt+D")));
    // The desktop's key for quitting (Ctrl+Q here).
    m_fileExitAction->setShortcut(QKeySequence::Quit);
    // Del deletes canvas items only while the canvas has the focus: pressed in a panel's cell,
    // an editor or a field (read-only or not) it belongs there and never takes an item away.
    // The menu entry and the toolbar button still delete wherever the focus is.
    if (m_graphPane) {
        // With this context the key works only in widgets that the action has been added to and in
        // their children, so the addAction call below is what makes Del work on the canvas.
        m_editDeleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_graphPane->addAction(m_editDeleteAction);
    }

    // Application-wide, so that they also work while the floating item pane is active.
    using Slot = void (MainWindow::*)();
    // The window is the parent of each shortcut and deletes it, so no pointer is kept.
    auto add = [this](const QKeySequence &keys, Slot slot) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add(QKeySequence(QStringLiteral("Ctrl+D")), &MainWindow::onDuplicateBranch);
    add(QKeySequence(Qt::ALT + Qt::Key_Left), &MainWindow::onCenterPaneFocus);
    add(QKeySequence(Qt::ALT + Qt::Key_Right), &MainWindow::onRightPaneFocus);
    // The position in the table is the digit minus one: entry 0 belongs to key 1. Both tables need
    // nine entries in this order, since the loops below index them from 0 to 8.
    const Slot ctrlSlots[] = {&MainWindow::onCtrl1, &MainWindow::onCtrl2, &MainWindow::onCtrl3,
                              &MainWindow::onCtrl4, &MainWindow::onCtrl5, &MainWindow::onCtrl6,
                              &MainWindow::onCtrl7, &MainWindow::onCtrl8, &MainWindow::onCtrl9};
    const Slot shiftCtrlSlots[] = {
        &MainWindow::onShiftCtrl1, &MainWindow::onShiftCtrl2, &MainWindow::onShiftCtrl3,
        &MainWindow::onShiftCtrl4, &MainWindow::onShiftCtrl5, &MainWindow::onShiftCtrl6,
        &MainWindow::onShiftCtrl7, &MainWindow::onShiftCtrl8, &MainWindow::onShiftCtrl9};
    // The key codes for the digits are consecutive, so digit 0 gives Ctrl+1 and onCtrl1, and digit
    // 8 gives Ctrl+9 and onCtrl9.
    for (int digit = 0; digit < 9; ++digit)
        add(QKeySequence(Qt::CTRL + Qt::Key_1 + digit), ctrlSlots[digit]);
    for (int digit = 0; digit < 9; ++digit)
        add(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_1 + digit), shiftCtrlSlots[digit]);
    add(QKeySequence(Qt::CTRL + Qt::Key_Left), &MainWindow::onCtrlKeyLeft);
    add(QKeySequence(Qt::CTRL + Qt::Key_Right), &MainWindow::onCtrlKeyRight);
    add(QKeySequence(Qt::CTRL + Qt::Key_Up), &MainWindow::onCtrlKeyUp);
    add(QKeySequence(Qt::CTRL + Qt::Key_Down), &MainWindow::onCtrlKeyDown);
    add(QKeySequence(QStringLiteral("Ctrl+K")), &MainWindow::onSetFocusToTransformFilter);
}

void MainWindow::onRightPaneFocus()
{
    ItemWidget *panel = m_itemPane ? m_itemPane->itemWidget() : nullptr;
    if (!panel || !panel->isVisible())
        return;
    // The floating item pane is a window of its own: it comes to the front first.
    if (m_itemPane->isWindow()) {
        m_itemPane->raise();
        m_itemPane->activateWindow();
    }
    panel->focusFirstOption();
}

// Any tip on show is hidden even without a node, since its text was set before the change.
void MainWindow::onNodeCommentChange(Node *node)
{
    if (node)
        node->update();
    QToolTip::hideText();
}

void MainWindow::onMenuActionHovered(QAction *action)
{
    if (!m_statusBar)
        return;
    // An action without a status tip clears the bar, so the text of the entry hovered before does
    // not linger. Messages disappear by themselves after two seconds.
    if (action && !action->statusTip().isEmpty())
        m_statusBar->showMessage(action->statusTip(), 2000);
    else
        m_statusBar->clearMessage();
}
