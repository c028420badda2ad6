/*
 * Keeps the panes, the splitter sizes and the checkable View actions in step in both directions.
 * Toggling an action makes PaneSizes compute new splitter sizes, while dragging a splitter sets
 * the action's check mark with its signals blocked, so that the change does not come back as
 * another toggle. Two-screen mode takes the item pane out of the main splitter into a window of
 * its own and later appends it again. The timing profile gives each processed item a bar for its
 * share of the total time.
 */
#include "mainwindow/mainwindow.h"

// Showing and hiding the panes through the splitters, two-screen mode and the timing profile.

#include "mainwindow/panesizes.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "canvas/graphpane.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>

void MainWindow::onActionPaneVisibilityToggled(bool checked)
{
    if (!m_mainSplitter || !m_actionPane)
        return;
    // A pane collapsed by the splitter has no width of its own left: take its minimum.
    const int width = std::max(m_actionPane->width(), m_actionPane->minimumSizeHint().width());
    m_mainSplitter->setSizes(PaneSizes::actionPane(m_mainSplitter->sizes(), checked, width));
}

void MainWindow::onItemPaneVisibilityToggled(bool checked)
{
    // With the item pane in its own window the splitter holds fewer than three widgets, so there
    // is no third size to set.
    if (!m_mainSplitter || !m_itemPane || m_mainSplitter->count() != 3)
        return;
    const int width = std::max(m_itemPane->width(), m_itemPane->minimumSizeHint().width());
    m_mainSplitter->setSizes(PaneSizes::itemPane(m_mainSplitter->sizes(), checked, width));
}

void MainWindow::onLogPaneVisibilityToggled(bool checked)
{
    if (!m_logPane)
        return;
    m_logPane->setVisible(checked);
    // The log pane gets new room only when it is lower than the minimum; a greater height set
    // earlier is kept.
    if (checked && m_centerSplitter && m_logPane->height() < PaneSizes::MinimumLogHeight)
        m_centerSplitter->setSizes(PaneSizes::logPane(m_centerSplitter->sizes()));
}

void MainWindow::onHSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    const QList<int> sizes = m_mainSplitter->sizes();
    // Handle 1 lies between the first two widgets, handle 2 before the third. Sizes of {0, 800,
    // 300} after moving handle 1 mean that the action pane is collapsed, and its action is
    // unchecked.
    if (index == 1 && !sizes.isEmpty()) {
        const QSignalBlocker blocker(m_viewActionPaneAction);
        m_viewActionPaneAction->setChecked(sizes.at(0) >= 1);
    } else if (index == 2) {
        const QSignalBlocker blocker(m_viewItemPaneAction);
        m_viewItemPaneAction->setChecked(sizes.size() == 3 && sizes.at(2) >= 1);
    }
}

void MainWindow::onLogPaneSizeChanged()
{
    if (!m_logPane)
        return;
    // isVisibleTo asks whether the pane would show if the window did, so a window that is itself
    // hidden does not uncheck the action.
    const QSignalBlocker blocker(m_viewLogAction);
    m_viewLogAction->setChecked(m_logPane->isVisibleTo(this) && m_logPane->height() > 0);
}

void MainWindow::onItemPaneClosed()
{
    m_viewTwoScreensAction->setChecked(false);
}

void MainWindow::onEnableTwoScreenMode()
{
    const bool twoScreens = QGuiApplication::screens().size() > 1;
    // Signals are not blocked here, so whatever is connected to the action's toggling also runs
    // when the second screen goes away.
    if (!twoScreens && m_viewTwoScreensAction->isChecked())
        m_viewTwoScreensAction->setChecked(false);
    m_viewTwoScreensAction->setEnabled(twoScreens);
}

void MainWindow::onTwoScreenModeToggled(bool checked)
{
    if (!m_itemPane || !m_mainSplitter)
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (checked) {
        if (m_itemPane->parentWidget() == m_mainSplitter && screens.size() > 1) {
            m_itemPane->leaveFullscreen();
            // Without a parent the pane becomes a top-level window. Changing the parent hides a
            // widget, hence the show() that follows, here and after docking.
            m_itemPane->setParent(nullptr, Qt::Window);
            m_itemPane->show();
            // Picks a screen other than the main window's: the second one, or the first when the
            // window is already on the second. The pane is moved there before it is maximized so
            // that it fills that screen.
            QScreen *target = screens.at(1);
            if (target == screen())
                target = screens.at(0);
            m_itemPane->move(target->geometry().topLeft());
            m_itemPane->resize(target->geometry().size());
            m_itemPane->showMaximized();
            m_itemPane->resizeDataColumns();
        }
    } else if (!m_itemPane->parentWidget()) {
        m_itemPane->leaveFullscreen();
        // addWidget appends, so the pane is the last widget again, where onHSplitterMoved looks
        // for its size at index 2.
        m_mainSplitter->addWidget(m_itemPane);
        m_itemPane->show();
        m_itemPane->resizeDataColumns();
    }
    // Tested afresh rather than taken from checked: with a single screen the pane stays docked
    // although the mode was switched on.
    const bool docked = m_itemPane->parentWidget() == m_mainSplitter;
    const QSignalBlocker blocker(m_viewItemPaneAction);
    m_viewItemPaneAction->setChecked(docked);
    m_viewItemPaneAction->setEnabled(docked);
    if (!docked || !checked)
        updateWindowTitle();
}

void MainWindow::onViewTimingProfileToggled(bool checked)
{
    if (checked)
        updateTimingProfile();
    else
        hideTimingBars();
    if (m_graphPane)
        m_graphPane->viewport()->update();
}

void MainWindow::hideTimingBars()
{
    if (!m_scene)
        return;
    const QList<Node *> items = m_scene->nodes(false);
    for (Node *item : items)
        item->hideTimingBar();
}

void MainWindow::updateTimingProfile()
{
    if (!m_scene)
        return;
    const QList<Node *> items = m_scene->nodes(false);
    qint64 total = 0;
    auto profiled = [](const Node *item) {
        return item->type() != NoteItemType && item->status() == 2;
    };
    for (const Node *item : items) {
        if (profiled(item))
            total += item->processingMs();
    }
    for (Node *item : items) {
        // Items of 300 ms and 100 ms get bars of 0.75 and 0.25. A total of 0 hides the bars, which
        // also avoids dividing by zero.
        if (total >= 1 && profiled(item))
            item->showTimingBar(double(item->processingMs()) / double(total));
        else
            item->hideTimingBar();
    }
    if (m_graphPane)
        m_graphPane->viewport()->update();
}
