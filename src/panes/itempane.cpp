/*
 * Hosts the panel of the selected item and decides when its edits are processed. Showing an item
 * first retires the old panel, then builds the one that fits the item's type and connects its
 * signals. The panel asks for timing by signal (restart, stop, flush), and the pane's single-shot
 * timer hands control back to it through onProcessChanges(). The panel is held in a QPointer and
 * may vanish while it flushes or processes, so the flushing code tests it again after such calls.
 * The pane also widens its minimum width to what the panel needs.
 */
#include "panes/itempane.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "graph/node.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "panes/chartitemwidget.h"
#include "panes/commonitemwidget.h"
#include "panes/inputitemwidget.h"
#include "panes/noteitemwidget.h"
#include "panes/outputitemwidget.h"
#include "panes/transformitemwidget.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ItemPane::ItemPane(QWidget *parent) : QWidget(parent)
{
    UpdateBlocker blocker(this);
    setObjectName(QStringLiteral("ItemPane"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    setMinimumWidth(MinimumWidth);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    // One pause in editing gives one run; onRestartTimer() begins the count again after a further
    // edit.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ItemPane::onProcessChanges);
}

ItemPane::~ItemPane()
{
    // The panel goes while the pane's own members still exist; left to Qt's child cleanup it would
    // go after them. A full-screen panel has no parent, so that cleanup would miss it altogether.
    // If the panel is gone already, data() is null and the delete does nothing.
    m_timer.stop();
    delete m_itemWidget.data();
}

ItemWidget *ItemPane::itemWidget() const
{
    return m_itemWidget;
}

int ItemPane::processingDelayMs()
{
    // Without a settings store the delay is 2.0 seconds, so 2000 ms. The cast cuts off fractions
    // of a millisecond.
    Settings *store = settings();
    const double seconds = store ? store->processingDelay() : 2.0;
    return int(seconds * 1000);
}

void ItemPane::setSelectedItems(const QList<Node *> &items)
{
    if (items.size() == 1)
        showItem(items.first());
    else
        clearItemWidget();
    // paintEvent() draws its hint just when there is no panel, so a change of selection needs a
    // repaint.
    update();
}

void ItemPane::removePanel()
{
    if (!m_itemWidget)
        return;
    // The member is cleared before anything else runs, so a nested call during the flush finds no
    // panel and returns. The local pointer tells whether the panel outlived the flush and the
    // processing.
    QPointer<ItemWidget> panel = m_itemWidget.data();
    m_itemWidget = nullptr;
    // Edits go first, while the panel is still connected: one that starts the timer is then
    // processed just below.
    panel->flushEdits();
    if (m_timer.isActive()) {
        m_timer.stop();
        panel->onProcessChanges();
    }
    // Processing may have started the timer again; left running, it would fire for the next panel.
    m_timer.stop();
    if (!panel)
        return;
    // Deleted later: the panel may be inside one of its own slots (a click that selected
    // another item while its option change ran pending events).
    panel->disconnect(this);
    // The panel goes later, its item perhaps at once (Undo, Redo and a new document replace
    // the scene): nothing of the panel reads the item from here on.
    panel->releaseItem();
    // deleteLater() waits for the event loop, so until then an unhidden panel would stay visible
    // beside its successor.
    panel->hide();
    m_layout->removeWidget(panel);
    panel->deleteLater();
}

void ItemPane::clearItemWidget()
{
    removePanel();
    update();
}

void ItemPane::flushPendingEdits()
{
    if (!m_itemWidget)
        return;
    m_itemWidget->flushEdits();
    // Tested again in case flushing the edits removed the panel.
    if (m_itemWidget && m_timer.isActive()) {
        m_timer.stop();
        m_itemWidget->onProcessChanges();
    }
}

void ItemPane::settleBeforeSceneChange()
{
    if (m_itemWidget)
        m_itemWidget->flushEdits();
    // Stopped after the flush, because a flushed edit may itself start the timer.
    m_timer.stop();
}

void ItemPane::showItem(Node *item)
{
    removePanel();
    if (!item)
        return;
    ItemWidget *panel = nullptr;
    {
        BusyCursor busy;
        // The type number picks the class and the cast confirms it. If the cast fails the pane
        // stays empty, except for an input item, which gets the common panel.
        switch (item->type()) {
        case TransformItemType:
            if (auto *transformItem = dynamic_cast<TransformNode *>(item))
                panel = new TransformItemWidget(this, transformItem);
            break;
        case NoteItemType:
            if (auto *note = dynamic_cast<NoteNode *>(item))
                panel = new NoteItemWidget(this, note);
            break;
        case InputItemType:
            if (auto *input = dynamic_cast<InputNode *>(item)) {
                panel = new InputItemWidget(this, input);
                break;
            }
            // Other sources (stand-ins of the tests) keep the common panel.
            panel = new CommonItemWidget(this, item);
            break;
        case OutputItemType:
            if (auto *output = dynamic_cast<OutputNode *>(item))
                panel = new OutputItemWidget(this, output);
            break;
        case ChartItemType:
            if (auto *chart = dynamic_cast<ChartNode *>(item))
                panel = new ChartItemWidget(this, chart);
            break;
        default:
            break;
        }
    }
    if (!panel)
        return;
    // Set before the width is measured, since updateMinimumWidth() reads the member.
    m_itemWidget = panel;
    m_layout->addWidget(panel);
    updateMinimumWidth(true);
    // Done before currentTabChanged is connected: falling back to the first tab, when this panel
    // lacks the remembered one, then leaves m_lastTabName as it was.
    panel->selectTabByText(m_lastTabName);
    connect(panel, &ItemWidget::fullScreenReleased, this, &ItemPane::onFullScreenReleased);
    connect(panel, &ItemWidget::nodeStatusChanged, this, &ItemPane::nodeStatusChanged);
    connect(panel, &ItemWidget::nodeCommentChanged, this, &ItemPane::nodeCommentChanged);
    connect(panel, &ItemWidget::selectedDataCellsChanged, this,
            &ItemPane::selectedDataCellsChanged);
    connect(panel, &ItemWidget::changeNeedsSave, this, &ItemPane::changeNeedsSave);
    connect(panel, &ItemWidget::warnOverwritingOutputMoreThanOnce, this,
            &ItemPane::onWarnOverwritingOutputMoreThanOnce);
    connect(panel, &ItemWidget::flushTimer, this, &ItemPane::onFlushTimer);
    connect(panel, &ItemWidget::restartTimer, this, &ItemPane::onRestartTimer);
    connect(panel, &ItemWidget::stopTimer, this, &ItemPane::onStopTimer);
    connect(panel, &ItemWidget::restartTimerIfActive, this, &ItemPane::onRestartTimerIfActive);
    connect(panel, &ItemWidget::currentTabChanged, this, &ItemPane::onItemCurrentTabChanged);
    panel->show();
}

void ItemPane::refreshItem(Node *item)
{
    if (m_itemWidget && item && m_itemWidget->item() == item)
        m_itemWidget->refresh();
}

void ItemPane::nodeParameterChanged(Node *item)
{
    if (m_itemWidget && item && m_itemWidget->item() == item)
        m_itemWidget->nodeParameterChanged(item);
}

void ItemPane::updateTheme()
{
    if (m_itemWidget)
        m_itemWidget->updateTheme();
}

void ItemPane::updateRunButtonTips()
{
    if (m_itemWidget)
        m_itemWidget->updateRunButtonTips();
}

void ItemPane::refreshHeaderColours()
{
    if (m_itemWidget)
        m_itemWidget->updateHeaderColors();
    update();
}

void ItemPane::setDataFont(const QFont &font)
{
    if (m_itemWidget)
        m_itemWidget->setDataFont(font);
}

void ItemPane::enterFullscreen()
{
    if (m_itemWidget && !m_itemWidget->isFullscreen())
        m_itemWidget->showFullscreen(true);
}

void ItemPane::leaveFullscreen()
{
    if (m_itemWidget && m_itemWidget->isFullscreen())
        m_itemWidget->showFullscreen(false);
}

bool ItemPane::showPanelHelp()
{
    if (!m_itemWidget)
        return false;
    m_itemWidget->showItemHelp();
    return true;
}

QString ItemPane::selectedCellsSummary() const
{
    return QString();
}

void ItemPane::resizeDataColumns() {}

void ItemPane::onFullScreenReleased(ItemWidget *widget)
{
    // Leaving full screen gives the panel its parent back but no place in the layout, so it is
    // added again here. A panel that has been replaced meanwhile is ignored.
    if (widget && widget == m_itemWidget)
        m_layout->addWidget(widget);
}

void ItemPane::onWarnOverwritingOutputMoreThanOnce()
{
    emit warnOverwritingOutputMoreThanOnce();
}

void ItemPane::onProcessChanges()
{
    if (m_itemWidget)
        m_itemWidget->onProcessChanges();
}

void ItemPane::onFlushTimer()
{
    if (!m_itemWidget)
        return;
    // A running timer means an edit is waiting, and it is processed now. It is stopped first, so
    // that it cannot fire during the processing.
    if (m_timer.isActive()) {
        m_timer.stop();
        m_itemWidget->onProcessChanges();
        return;
    }
    // With no edit waiting, the item is still processed if it is ready and has status 0, which the
    // panel shows as awaiting an update. Otherwise leaving the panel costs nothing.
    Node *item = m_itemWidget->item();
    if (item && item->isReadyToProcess() && item->status() == 0)
        m_itemWidget->onProcessChanges();
}

void ItemPane::onRestartTimer()
{
    m_timer.stop();
    m_timer.setSingleShot(true);
    // The delay is read at each start, so a changed preference applies from the next edit on.
    m_timer.start(processingDelayMs());
}

void ItemPane::onStopTimer()
{
    m_timer.stop();
}

void ItemPane::onRestartTimerIfActive()
{
    // Clicks and keys put off a waiting run but must not start one where nothing was edited.
    if (m_timer.isActive())
        onRestartTimer();
}

void ItemPane::onItemCurrentTabChanged()
{
    if (m_itemWidget)
        m_lastTabName = m_itemWidget->currentTabText();
}

void ItemPane::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_itemWidget)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     tr("Select 1 item in the Center pane to view"));
}

void ItemPane::closeEvent(QCloseEvent *event)
{
    // Inside a parent the pane closes like other widgets. As a window of its own it refuses to
    // close and emits closed(), leaving the receiver to decide.
    if (parentWidget()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    emit closed();
}

void ItemPane::updateMinimumWidth(bool fresh)
{
    // At a large interface font a panel (its row of tabs, its option rows) may need more than
    // the usual width: the pane then asks for it, so that nothing of the panel is cut off. A
    // row of tabs neither elides nor scrolls, so it asks for the width of all its titles.
    if (!m_itemWidget) {
        setMinimumWidth(MinimumWidth);
        return;
    }
    const QMargins margins = m_layout->contentsMargins();
    int needed = m_itemWidget->minimumSizeHint().width();
    const QList<QTabWidget *> tabs = m_itemWidget->findChildren<QTabWidget *>();
    // The tab widget's frame and the panel's margins around the tab row.
    constexpr int AroundTabs = 24;
    for (const QTabWidget *tab : tabs)
        needed = std::max(needed, tab->tabBar()->sizeHint().width() + AroundTabs);
    // Set only when it changes: setting it asks the splitter for a layout.
    int width = std::max(MinimumWidth, needed + margins.left() + margins.right());
    // Example: a need of 530 plus margins of 1 and 1 gives 532. If rows then hide and the need
    // falls to 515, the pane stays at 532 until a fresh measurement, which gives 517.
    if (!fresh)
        width = std::max(width, minimumWidth());
    if (width != minimumWidth())
        setMinimumWidth(width);
}

bool ItemPane::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateMinimumWidth();
    return QWidget::event(event);
}

void ItemPane::changeEvent(QEvent *event)
{
    // A new interface font (Preferences, or the desktop's) changes what the panel needs:
    // measured once the panel's widgets have taken the font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The pane is the context object, so the call is dropped if the pane is destroyed first.
        QTimer::singleShot(0, this, [this]() { updateMinimumWidth(true); });
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != this && qobject_cast<QMainWindow *>(top) && top->isVisible())
                top->raise();
        }
    }
    QWidget::changeEvent(event);
}
