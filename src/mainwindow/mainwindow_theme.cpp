/*
 * Keeps the look of the window in step with the theme in force. The toggle and the automatic check
 * both end in applyTheme, which sets or clears the application style sheet, renews the icons of
 * actions and panes, and then applies the canvas colors. m_appliedTheme records what was applied
 * last: the toggle stores its opposite, and the check compares against it. m_themeChangeRunning is
 * set for the length of applyTheme and makes the check stand back meanwhile.
 */
#include "mainwindow/mainwindow.h"

// The light and dark themes: applying the theme in force, the toggle command and the timer
// that follows the desktop while the theme is automatic.

#include "canvas/finditemsdialog.h"
#include "graph/graphscene.h"
#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "app/settings.h"
#include "data/enumerationsui.h"
#include "widgets/balloontip.h"
#include "widgets/howdoibutton.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QtDebug>

void MainWindow::onToggleUITheme()
{
    // The choice is stored before applyTheme runs, because applyTheme takes no argument and goes
    // by effectiveUiTheme. Without settings nothing is switched and the theme in force is just
    // applied again.
    Settings *store = settings();
    if (store) {
        if (m_appliedTheme == UiThemeDark)
            store->setUiTheme(UiThemeLight);
        else if (m_appliedTheme == UiThemeLight)
            store->setUiTheme(UiThemeDark);
    }
    applyTheme();
    // Has to come after applyTheme: its icon update ends by hiding the balloon tip and would take
    // this one away.
    showTipOnce(this, nullptr, QStringLiteral("top_center_pane_colors"), tr("Center pane colors"),
                tr("You can change the Center pane colors in the 'Colors' tab of the "
                   "'Preferences' window."),
                QString(), 20000);
}

void MainWindow::onUpdateUITheme()
{
    // A skipped check loses nothing. No state changes here, so the next call makes the same
    // comparison again.
    if (QApplication::activeModalWidget() || m_themeChangeRunning)
        return;
    if (effectiveUiTheme() != m_appliedTheme)
        applyTheme();
}

void MainWindow::applyTheme()
{
    m_themeChangeRunning = true;
    if (effectiveUiTheme() != UiThemeDark) {
        qApp->setStyleSheet(QString());
        updateThemeIcons();
        m_appliedTheme = UiThemeLight;
    } else {
        const QString sheet = darkStyleSheet();
        // With no sheet the previous style stays in place, but the theme is still recorded as dark
        // below. Otherwise onUpdateUITheme would see a difference and apply the theme again at
        // each call.
        if (!sheet.isEmpty())
            qApp->setStyleSheet(sheet);
        else
            qWarning() << "Unable to set dark stylesheet, file not found";
        updateThemeIcons();
        m_appliedTheme = UiThemeDark;
    }
    applyCanvasColors();
    m_themeChangeRunning = false;
}

void MainWindow::updateThemeIcons()
{
    UpdateBlocker blocker(this);
    // The action pointers are read at the time of the call; the loop skips those that are still
    // null.
    const std::pair<QAction *, const char *> icons[] = {
        {m_fileNewAction, "document-corner@2x.png"},
        {m_fileOpenAction, "folder-open@2x.png"},
        {m_fileOpenRecentAction, "folder-open-time@2x.png"},
        {m_fileBatchProcessAction, "pages-stack@2x.png"},
        {m_fileSaveAction, "save@2x.png"},
        {m_editUndoAction, "command-undo@2x.png"},
        {m_editRedoAction, "command-redo@2x.png"},
        {m_editCutAction, "cut@2x.png"},
        {m_editCopyAction, "copy@2x.png"},
        {m_editPasteAction, "paste@2x.png"},
        {m_editDeleteAction, "remove-button@2x.png"},
        {m_editLocaleAction, "locale@2x.png"},
        {m_editPreferencesAction, "settings@2x.png"},
        {m_editSnapToGridAction, "grid@2x.png"},
        {m_runAutoAction, "run-auto@2x.png"},
        {m_runChangedAction, "run-all@2x.png"},
        {m_runSelectedAction, "run-selected@2x.png"},
        {m_runStopAction, "run-stop@2x.png"},
        {m_viewZoomFitAction, "zoom@2x.png"},
        {m_viewZoomInAction, "zoom-in@2x.png"},
        {m_viewZoomOutAction, "zoom-out@2x.png"},
        {m_viewZoomMagnifyAction, "zoom-cursor@2x.png"},
        {m_viewFindAction, "zoom-item@2x.png"},
        {m_viewNodeSummaryAction, "summary@2x.png"},
        {m_viewTimingProfileAction, "time@2x.png"},
        {m_viewActionPaneAction, "left-pane@2x.png"},
        {m_viewLogAction, "bottom-pane@2x.png"},
        {m_viewItemPaneAction, "right-pane@2x.png"},
        {m_viewTwoScreensAction, "screens@2x.png"},
        {m_viewToggleThemeAction, "theme@2x.png"},
        {m_helpAction, "question-mark-button@2x.png"},
        {m_helpIntroVideoAction, "movie@2x.png"},
        {m_helpQuickStartAction, "execute@2x.png"},
        {m_helpCheckForUpdatesAction, "cloud-download@2x.png"},
    };
    for (const auto &entry : icons) {
        if (entry.first)
            entry.first->setIcon(themedIcon(QLatin1String(entry.second)));
    }
    if (m_actionPane)
        m_actionPane->updateTheme();
    if (m_itemPane)
        m_itemPane->updateTheme();
    if (m_logPane)
        m_logPane->updateTheme();
    if (m_howDoIButton)
        m_howDoIButton->updateTheme();
    if (m_statusBar)
        m_statusBar->updateTheme();
    // The cast gives null both when no dialog is open and when the object is of another class.
    if (auto *findDialog = qobject_cast<FindItemsDialog *>(m_findDialog.data()))
        findDialog->updateTheme();
    hideBalloonTip();
}
