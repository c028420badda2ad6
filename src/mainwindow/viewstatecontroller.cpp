/*
 * Keeps three things in step: the window's checkable actions, the stored settings, and the real
 * state of canvas and panes. Toggle slots carry a user's choice to the setting, view or splitter.
 * The opposite slots, for a handle or pane that changed by itself, set the check mark under a
 * signal blocker, so that the toggle does not come back and move the pane again. Whether the item
 * pane is docked is not stored: its parent widget tells, being the main splitter or nothing.
 */
#include "mainwindow/viewstatecontroller.h"

// The canvas zoom and display settings, showing and hiding the panes through the splitters,
// two-screen mode, the timing profile and the window's geometry at start.

#include "mainwindow/mainwindow.h"
#include "mainwindow/panesizes.h"
#include "mainwindow/runcontroller.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "app/settings.h"
#include "canvas/graphpane.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

ViewStateController::ViewStateController(MainWindow *window) : m_window(window) {}

// Asked anew at each use rather than kept, so no pointer to a replaced scene stays here. It may be
// null, which the callers test.
GraphScene *ViewStateController::scene() const
{
    return m_window->scene();
}

void ViewStateController::onZoomSelected()
{
    // A busy scene refuses this zoom; the plain zoom steps below have no such condition.
    if (m_window->graphPane() && scene() && !scene()->isBusy())
        m_window->graphPane()->zoomSelected();
}

void ViewStateController::onMagnifyUnderCursor(bool on)
{
    if (m_window->graphPane())
        m_window->graphPane()->onMagnifyUnderCursor(on);
}

void ViewStateController::onZoomToFitToggled(bool checked)
{
    // The comparison ends the circle with onZoomButtonClicked(), which sets this action's mark
    // from isAutoZoom(): a toggle that only reports what the view already does changes nothing.
    if (m_window->graphPane() && checked != m_window->graphPane()->isAutoZoom())
        m_window->graphPane()->setAutoZoom(checked);
}

void ViewStateController::onZoomIn()
{
    if (m_window->graphPane())
        m_window->graphPane()->onZoomIn();
}

void ViewStateController::onZoomOut()
{
    if (m_window->graphPane())
        m_window->graphPane()->onZoomOut();
}

void ViewStateController::onZoomButtonClicked()
{
    // The scale changed: the zoom actions follow what the view can still do.
    if (!m_window->graphPane())
        return;
    m_window->m_viewZoomInAction->setEnabled(m_window->graphPane()->canZoomIn());
    m_window->m_viewZoomOutAction->setEnabled(m_window->graphPane()->canZoomOut());
    m_window->m_viewZoomFitAction->setChecked(m_window->graphPane()->isAutoZoom());
}

void ViewStateController::onShowCommentsToggled(bool checked)
{
    // Without a settings store the choice is not kept, but the scene is still repainted. The same
    // holds for the two slots that follow.
    if (Settings *store = settings())
        store->setShowComments(checked);
    if (scene())
        scene()->update();
}

void ViewStateController::onShowChangesToggled(bool checked)
{
    if (Settings *store = settings())
        store->setShowChanges(checked);
    if (scene())
        scene()->update();
}

void ViewStateController::onShowWarningsToggled(bool checked)
{
    if (Settings *store = settings())
        store->setShowWarnings(checked);
    if (scene())
        scene()->update();
    // Items with warnings count as up to date while warnings are hidden.
    m_window->runController()->updateStatusCounts();
}

void ViewStateController::onShowCenterToolTipsDetailedToggled(bool checked)
{
    // Only the action being switched on writes its level (2 detailed, 1 brief, 0 off). The one
    // being switched off writes nothing, so the stored level does not depend on which of the two
    // signals comes first.
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(2);
}

void ViewStateController::onShowCenterToolTipsBriefToggled(bool checked)
{
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(1);
}

void ViewStateController::onShowCenterToolTipsOffToggled(bool checked)
{
    if (checked)
        if (Settings *store = settings())
            store->setShowCenterPaneTips(0);
}

void ViewStateController::onToolBarVisibilityToggled(bool checked)
{
    m_window->m_mainToolBar->setVisible(checked);
}

void ViewStateController::onToolBarVisibilityChanged()
{
    // isVisibleTo() asks whether the toolbar would show if the window did, so a window that is
    // itself hidden does not clear the mark.
    const QSignalBlocker blocker(m_window->m_viewToolBarAction);
    m_window->m_viewToolBarAction->setChecked(m_window->m_mainToolBar->isVisibleTo(m_window));
}

void ViewStateController::applyViewSettings()
{
    Settings *store = settings();
    if (!store)
        return;
    // Signals are not blocked here: a mark that changes runs its toggle slot, which stores the
    // value just read and repaints the scene.
    m_window->m_viewCommentsAction->setChecked(store->showComments());
    m_window->m_viewChangesAction->setChecked(store->showChanges());
    m_window->m_viewWarningsAction->setChecked(store->showWarnings());
    // A stored level other than 0 or 1 falls to the detailed tips.
    switch (store->showCenterPaneTips()) {
    case 0:
        m_window->m_viewToolTipsOff->setChecked(true);
        break;
    case 1:
        m_window->m_viewToolTipsBrief->setChecked(true);
        break;
    default:
        m_window->m_viewToolTipsDetailed->setChecked(true);
        break;
    }
}

QRect ViewStateController::centredGeometry(const QRect &available)
{
    const int width = 1400;
    const int height = 900;
    // One short side is enough for a null result: 1920 x 900 gives none although it is wide
    // enough. An area of 1920 x 1040 at (0, 40) puts the window at (260, 110).
    if (available.width() <= width || available.height() <= height)
        return QRect();
    // The available area need not start at (0, 0): a panel at the top or left, or a second
    // screen, moves its origin.
    return QRect(available.x() + (available.width() - width) / 2,
                 available.y() + (available.height() - height) / 2, width, height);
}

void ViewStateController::showWithGeometry()
{
    // Shown before it is placed, because placeApartFromFirst() works with the window's frame,
    // which is not known until the window has been shown.
    m_window->show();
    Settings *store = settings();
    bool restored = false;
    if (store) {
        // Only the geometry decides whether the window counts as restored; the result of
        // restoreState() is not used. With nothing stored the byte array is empty,
        // restoreGeometry() returns false and the centred placement follows. The 0 is the state
        // version and must equal the one the state was saved with.
        m_window->restoreState(store->value(QStringLiteral("window_state")).toByteArray(), 0);
        restored =
            m_window->restoreGeometry(store->value(QStringLiteral("geometry")).toByteArray());
    }
    if (restored) {
        if (m_window->isNewWindow())
            placeApartFromFirst();
        return;
    }
    // Without a screen the geometry is null too, so the window is maximised as on a small screen.
    const QScreen *screen = m_window->screen();
    const QRect geometry = screen ? centredGeometry(screen->availableGeometry()) : QRect();
    if (geometry.isNull()) {
        m_window->showMaximized();
        return;
    }
    m_window->setGeometry(geometry);
    // Nothing stored yet: the first window took the same centred place.
    if (m_window->isNewWindow())
        placeApartFromFirst();
}

void ViewStateController::placeApartFromFirst()
{
    // The stored or centred geometry is the first window's: a second window there would hide
    // it exactly.
    // It moves down and right by a title bar's height, or up and left where the screen ends.
    if (m_window->isMaximized() || m_window->isFullScreen())
        return;
    const QScreen *screen = m_window->screen();
    const int step = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    QRect frame = m_window->frameGeometry();
    frame.translate(step, step);
    // The frame has already moved one step, so going back two leaves it one step up and left of
    // the start. With a title bar of 24 the step is 32, and x goes from 500 to 532 and then to
    // 468.
    if (screen && !screen->availableGeometry().contains(frame))
        frame.translate(-2 * step, -2 * step);
    // move() positions the frame, not the client area, which is why the frame's rectangle was
    // shifted.
    m_window->move(frame.topLeft());
}

ViewStateController::ViewState ViewStateController::saveViewState() const
{
    ViewState state;
    // The default state has autoFit set, so restoreViewState() later leaves the view alone.
    if (!m_window->graphPane())
        return state;
    state.autoFit = m_window->graphPane()->isAutoZoom();
    state.transform = m_window->graphPane()->transform();
    // The transform holds the scale but not the scroll position, so the scene point in the middle
    // of the viewport is kept beside it.
    state.centre =
        m_window->graphPane()->mapToScene(m_window->graphPane()->viewport()->rect().center());
    return state;
}

void ViewStateController::restoreViewState(const ViewState &state)
{
    // A view that the user zoomed stays where it was instead of jumping to the new scene.
    if (!m_window->graphPane() || state.autoFit)
        return;
    // Automatic zoom goes off first so that it cannot fit over the restored scale. Centring comes
    // last because its scroll position depends on the transform.
    m_window->graphPane()->setAutoZoom(false);
    m_window->graphPane()->setTransform(state.transform);
    m_window->graphPane()->centerOn(state.centre);
}

void ViewStateController::onActionPaneVisibilityToggled(bool checked)
{
    if (!m_window->mainSplitter() || !m_window->actionPane())
        return;
    // A pane collapsed by the splitter has no width of its own left: take its minimum.
    const int width = std::max(m_window->actionPane()->width(),
                               m_window->actionPane()->minimumSizeHint().width());
    m_window->mainSplitter()->setSizes(
        PaneSizes::actionPane(m_window->mainSplitter()->sizes(), checked, width));
}

void ViewStateController::onItemPaneVisibilityToggled(bool checked)
{
    // The item pane is the third column. While it has a screen of its own the splitter holds fewer
    // panes, and there is no column to resize.
    if (!m_window->mainSplitter() || !m_window->itemPane() ||
        m_window->mainSplitter()->count() != 3)
        return;
    const int width =
        std::max(m_window->itemPane()->width(), m_window->itemPane()->minimumSizeHint().width());
    m_window->mainSplitter()->setSizes(
        PaneSizes::itemPane(m_window->mainSplitter()->sizes(), checked, width));
}

void ViewStateController::onLogPaneVisibilityToggled(bool checked)
{
    if (!m_window->logPane())
        return;
    m_window->logPane()->setVisible(checked);
    // A pane that is shown again may still be flat from an earlier drag, so the sizes are dealt
    // out anew below the minimum height. A taller pane keeps its height, and hiding needs no sizes
    // because the splitter gives the room to the others.
    if (checked && m_window->centerSplitter() &&
        m_window->logPane()->height() < PaneSizes::MinimumLogHeight)
        m_window->centerSplitter()->setSizes(
            PaneSizes::logPane(m_window->centerSplitter()->sizes()));
}

void ViewStateController::onHSplitterMoved(int pos, int index)
{
    Q_UNUSED(pos)
    const QList<int> sizes = m_window->mainSplitter()->sizes();
    // Handle 1 lies between the first two panes and handle 2 between the last two. A width of 0
    // means collapsed: sizes of 0, 900 and 300 after moving handle 1 clear the action pane's mark.
    if (index == 1 && !sizes.isEmpty()) {
        const QSignalBlocker blocker(m_window->m_viewActionPaneAction);
        m_window->m_viewActionPaneAction->setChecked(sizes.at(0) >= 1);
    } else if (index == 2) {
        const QSignalBlocker blocker(m_window->m_viewItemPaneAction);
        m_window->m_viewItemPaneAction->setChecked(sizes.size() == 3 && sizes.at(2) >= 1);
    }
}

void ViewStateController::onLogPaneSizeChanged()
{
    if (!m_window->logPane())
        return;
    const QSignalBlocker blocker(m_window->m_viewLogAction);
    // The height is tested as well because a pane squeezed flat by the splitter is not hidden.
    m_window->m_viewLogAction->setChecked(m_window->logPane()->isVisibleTo(m_window) &&
                                          m_window->logPane()->height() > 0);
}

void ViewStateController::onItemPaneClosed()
{
    // Clearing the mark is what brings the pane back, through onTwoScreenModeToggled(false).
    m_window->m_viewTwoScreensAction->setChecked(false);
}

void ViewStateController::onEnableTwoScreenMode()
{
    const bool twoScreens = QGuiApplication::screens().size() > 1;
    // When the second screen goes away, the toggle docks the item pane again.
    if (!twoScreens && m_window->m_viewTwoScreensAction->isChecked())
        m_window->m_viewTwoScreensAction->setChecked(false);
    m_window->m_viewTwoScreensAction->setEnabled(twoScreens);
}

void ViewStateController::onTwoScreenModeToggled(bool checked)
{
    if (!m_window->itemPane() || !m_window->mainSplitter())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (checked) {
        if (m_window->itemPane()->parentWidget() == m_window->mainSplitter() &&
            screens.size() > 1) {
            m_window->itemPane()->leaveFullscreen();
            // This takes the pane out of the splitter and out of its ownership. Changing the
            // parent also hides a widget, hence the show() that follows.
            m_window->itemPane()->setParent(nullptr, Qt::Window);
            m_window->itemPane()->show();
            // The pane goes to a screen the window is not on: number 1, or number 0 when the
            // window is on 1.
            QScreen *target = screens.at(1);
            if (target == m_window->screen())
                target = screens.at(0);
            // Moved before it is maximised, since maximising fills the screen the pane is on.
            m_window->itemPane()->move(target->geometry().topLeft());
            m_window->itemPane()->resize(target->geometry().size());
            m_window->itemPane()->showMaximized();
            m_window->itemPane()->resizeDataColumns();
        }
    } else if (!m_window->itemPane()->parentWidget()) {
        m_window->itemPane()->leaveFullscreen();
        // Appending makes the pane the last column again, the place onHSplitterMoved() reads at
        // index 2, and gives its ownership back to the splitter.
        m_window->mainSplitter()->addWidget(m_window->itemPane());
        m_window->itemPane()->show();
        m_window->itemPane()->resizeDataColumns();
    }
    // Taken from the parent and not from `checked`, because with a single screen the request
    // leaves the pane docked. An undocked pane has no column to show or hide, so its action is
    // disabled.
    const bool docked = m_window->itemPane()->parentWidget() == m_window->mainSplitter();
    const QSignalBlocker blocker(m_window->m_viewItemPaneAction);
    m_window->m_viewItemPaneAction->setChecked(docked);
    m_window->m_viewItemPaneAction->setEnabled(docked);
    if (!docked || !checked)
        m_window->updateWindowTitle();
}

void ViewStateController::onViewTimingProfileToggled(bool checked)
{
    if (checked)
        updateTimingProfile();
    else
        hideTimingBars();
    // hideTimingBars() asks for no repaint itself. After updateTimingProfile() this request merges
    // with the one made there.
    if (m_window->graphPane())
        m_window->graphPane()->viewport()->update();
}

void ViewStateController::hideTimingBars()
{
    if (!scene())
        return;
    const QList<Node *> items = scene()->nodes(false);
    for (Node *item : items)
        item->hideTimingBar();
}

void ViewStateController::updateTimingProfile()
{
    if (!scene())
        return;
    const QList<Node *> items = scene()->nodes(false);
    qint64 total = 0;
    // Both loops use this one test, so the shares that are shown add up to 1.
    auto profiled = [](const Node *item) {
        return item->type() != NoteItemType && item->status() == 2;
    };
    for (const Node *item : items) {
        if (profiled(item))
            total += item->processingMs();
    }
    // The total must be complete before the first share: 300 ms and 100 ms give 0.75 and 0.25. A
    // total of 0 would divide by zero, so the bars are hidden instead, as are those of items that
    // no longer qualify.
    for (Node *item : items) {
        if (total >= 1 && profiled(item))
            item->showTimingBar(double(item->processingMs()) / double(total));
        else
            item->hideTimingBar();
    }
    if (m_window->graphPane())
        m_window->graphPane()->viewport()->update();
}
