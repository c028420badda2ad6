/*
 * Applies changed preferences to the open window and starts update checks. onEditPreferences
 * copies the settings before the dialog opens and compares them afterwards, so only the parts
 * whose values differ are refreshed. The automatic check goes through a posted event that
 * customEvent receives, while the Help command calls checkForUpdates directly; the flag passed on
 * tells the two apart.
 */
#include "mainwindow/mainwindow.h"

// Edit > Preferences with the re-application of what changed, and the update check on demand
// and at the chosen interval.

#include "app/settings.h"
#include "canvas/graphpane.h"
#include "graph/graphscene.h"
#include "mainwindow/statusbar.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"
#include "preferences/preferencesdialog.h"
#include "preferences/updatecheck.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsItem>

namespace
{

// The custom event that starts the automatic update check from the event loop.
const QEvent::Type AutoUpdateCheckEvent = QEvent::Type(QEvent::User + 2);

} // namespace

void MainWindow::onEditPreferences()
{
    Settings *store = settings();
    if (!store || (m_scene && m_scene->isBusy()))
        return;
    // Values, not references into the store, must be kept: the dialog can change the store, and
    // the comparisons below need the old state.
    const int uiTheme = store->uiTheme();
    const int iconSize = store->toolbarIconSize();
    const QFont uiFont = store->uiFont();
    const QFont dataFont = store->dataFont();
    const int padding = store->dataFontVerticalPadding();
    const int scheme = store->colorScheme();
    const bool gray = store->grayLeftPaneButtons();
    const double maxMemory = store->maxMemoryUsage();

    PreferencesDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The store may have moved while the dialog was open.
    store = settings();
    if (!store)
        return;

    if (store->toolbarIconSize() != iconSize)
        updateToolbarIconSize();
    if (store->uiFont() != uiFont) {
        applyApplicationFont(store->uiFont());
        // The data font is set again after a new application font, even if the data font itself is
        // unchanged.
        if (m_itemPane)
            m_itemPane->setDataFont(store->dataFont());
    } else if (store->dataFont() != dataFont || store->dataFontVerticalPadding() != padding) {
        if (m_itemPane)
            m_itemPane->setDataFont(store->dataFont());
    }
    // With the custom scheme the colors may have been edited while the scheme number stayed the
    // same, so it is applied on each acceptance.
    if (store->colorScheme() != scheme || store->colorScheme() == SchemeCustom)
        applyCanvasColors();
    // onGraphSelectionChanged updates the action pane, which is how a changed button style reaches
    // it without a new selection.
    if (store->grayLeftPaneButtons() != gray)
        onGraphSelectionChanged();
    if (!qFuzzyCompare(store->maxMemoryUsage(), maxMemory) && m_statusBar)
        m_statusBar->updateMemoryUsage();
    if (store->uiTheme() != uiTheme)
        onUpdateUITheme();
}

void MainWindow::applyCanvasColors()
{
    if (m_scene) {
        m_scene->setBackgroundBrush(QBrush(m_scene->colors()->color(RoleBackground)));
        const QList<QGraphicsItem *> items = m_scene->items();
        for (QGraphicsItem *item : items)
            item->update();
    }
    if (m_graphPane)
        m_graphPane->viewport()->update();
    if (m_actionPane)
        m_actionPane->updateColors();
    if (m_itemPane)
        m_itemPane->refreshHeaderColours();
}

void MainWindow::onHelpCheckForUpdates()
{
    checkForUpdates(false);
}

void MainWindow::onAutoCheckForUpdates()
{
    Settings *store = settings();
    if (!store || m_commandLineMode || store->updateCheckUrl().isEmpty())
        return;
    // The sessions, the interval and the date of the last check decide together whether a check is
    // due today.
    if (!isAutoUpdateCheckDue(store->sessions(), store->autoUpdateInterval(),
                              store->lastUpdatedCheck(), QDate::currentDate()))
        return;
    // The event queue takes ownership of the event and deletes it after delivery, so it has to be
    // created with new. Posting lets the caller finish before the check begins.
    QCoreApplication::postEvent(this, new QEvent(AutoUpdateCheckEvent));
}

void MainWindow::customEvent(QEvent *event)
{
    if (event->type() == AutoUpdateCheckEvent)
        checkForUpdates(true);
}

void MainWindow::checkForUpdates(bool automatic)
{
    ::checkForUpdates(this, automatic);
}
