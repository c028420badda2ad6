#include "mainwindow/mainwindow.h"

// The window's life around the document: the title, the messages of the scene in the status
// bar and the log pane, closing (also during a run), and the auto-recovery file (the periodic
// save while editing, the offer of orphaned files at start and the save on the failure path).

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"
#include "data/paths.h"
#include "document/autorecovery.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/runstate.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/logpane.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/statusbar.h"
#include "panes/itempane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace
{

const int SessionShortMessageMs = 2000;
const int SessionTempMessageMs = 5000;

} // namespace

QString MainWindow::windowTitleText(const QString &documentPath)
{
    QString title;
    const QString fileName = QFileInfo(documentPath).fileName();
    if (!documentPath.isEmpty() && !fileName.isEmpty())
        title = QStringLiteral("%1 - ").arg(fileName);
    title += QStringLiteral("%1 %2").arg(productName(), versionText());
    return title;
}

void MainWindow::updateWindowTitle()
{
    const QString title = windowTitleText(documentPath());
    setWindowTitle(title + QStringLiteral("[*]"));
    if (m_itemPane)
        m_itemPane->setWindowTitle(title + QStringLiteral(" (2)"));
}

void MainWindow::onShowStatusBarMessage(QString text)
{
    // Stays until the next message replaces it.
    if (m_statusBar)
        m_statusBar->showMessage(text);
}

void MainWindow::onShowTempMessage(QString text)
{
    if (m_statusBar)
        m_statusBar->showMessage(text, SessionTempMessageMs);
}

void MainWindow::onShowLogMessage(QString text)
{
    if (m_commandLineMode)
        return;
    if (m_logPane)
        m_logPane->appendMessage(text);
}

void MainWindow::onShowLogMessage(Node *node)
{
    if (m_commandLineMode || !node || !m_logPane)
        return;
    m_logPane->appendMessage(node->summaryLine(true));
}

void MainWindow::onShowWarningMessage(QString text)
{
    if (m_commandLineMode)
        logWarning(text);
    else
        warningMessageBox(this, text);
}

void MainWindow::onShowCriticalMessage(QString text)
{
    if (m_commandLineMode)
        logWarning(text);
    else
        criticalMessageBox(this, text);
}

void MainWindow::onUpdateSelectedDataCellsSummary()
{
    if (m_statusBar && m_itemPane)
        m_statusBar->showSelectedCellsSummary(m_itemPane->selectedCellsSummary());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close during a run asks the run to stop; the window closes through the save question
    // once the run has ended (RunController::onAllowUserInteraction).
    if (m_scene && m_scene->isBusy()) {
        m_runController->setCloseAfterRun(true);
        stopRequested = true;
        if (m_statusBar)
            m_statusBar->showMessage(tr("Run stopped by user"), SessionShortMessageMs);
        event->ignore();
        return;
    }
    m_runController->setCloseAfterRun(false);
    // Unsaved changes are offered for saving; Cancel keeps the window open. Only a completed
    // close removes this instance's auto-recovery file: a cancelled close keeps the copy of
    // the changes that are still unsaved.
    if (!m_documentController->maybeSave()) {
        event->ignore();
        return;
    }
    if (m_itemPane && !m_itemPane->parent()) {
        delete m_itemPane;
        m_itemPane = nullptr;
    }
    Settings *store = settings();
    if (store && !m_commandLineMode) {
        store->setValue(QStringLiteral("geometry"), saveGeometry());
        store->setValue(QStringLiteral("window_state"), saveState(0));
        if (!documentPath().isEmpty()) {
            QString previous = documentPath();
            if (store->storeKind() == Settings::IniFile)
                previous = relativePathFrom(previous, Application::programFolder());
            store->setPreviousPath(previous);
        }
    }
    removeAutoRecoveryFile();
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        m_viewTwoScreensAction->isChecked() && m_itemPane && !m_itemPane->parentWidget())
        m_itemPane->raise();
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip && watched != this) {
        // A tip from inside another main window (a second window in tests) stays there.
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *owner = widget ? qobject_cast<MainWindow *>(widget->window()) : nullptr;
        if (!owner || owner == this) {
            QMainWindow::event(event);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::saveAutoRecoveryFile()
{
    // The failure path: the copy must outlive the window.
    m_keepRecoveryFile = true;
    return m_documentController->saveAutoRecoveryOnFailure();
}

void MainWindow::endAtMemoryLimit()
{
    // The run that stopped at the limit is still on the stack: the failure path (messages,
    // recovery save) runs from the event loop once it has unwound.
    Application *app = application();
    if (!app)
        return;
    QTimer::singleShot(0, app, [app]() { app->endAtMemoryLimit(); });
}

void MainWindow::buildStatusBar()
{
    Settings *store = settings();
    const bool feedback = !isPlaceholderAddress(supportEmailAddress());
    const bool video = !isPlaceholderAddress(webPageAddress(WebPage::IntroVideo)) && store &&
                       !store->value(QStringLiteral("intro_video_clicked"), false).toBool() &&
                       store->sessions() <= 3;
    m_statusBar =
        new StatusBar({m_editLocaleAction, m_viewActionPaneAction, m_viewLogAction,
                       m_viewItemPaneAction, m_viewTwoScreensAction, m_viewToggleThemeAction},
                      feedback, video, this);
    setStatusBar(m_statusBar);
    if (!m_commandLineMode)
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/QRW_128.png")));
}
