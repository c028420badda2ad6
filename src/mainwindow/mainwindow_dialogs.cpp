#include "mainwindow/mainwindow.h"

// The window's small dialogs: the messages of the commands, item summary, About, Getting Started at
// the first start, the disable-outputs question on open and the reconnect guide after deleting a
// connection.

#include "mainwindow/nodesummarydialog.h"

#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/environment.h"
#include "graph/graphscene.h"
#include "widgets/aboutdialog.h"
#include "widgets/balloontip.h"
#include "widgets/gettingstarteddialog.h"
#include "widgets/moviedialogs.h"

namespace
{

void (*s_documentMessageHandler)(const QString &) = nullptr;

} // namespace

void MainWindow::setDocumentMessageHandler(void (*handler)(const QString &))
{
    s_documentMessageHandler = handler;
}

bool MainWindow::hasDocumentMessageHandler()
{
    return s_documentMessageHandler != nullptr;
}

void MainWindow::showDocumentMessage(const QString &text, bool critical)
{
    if (s_documentMessageHandler) {
        s_documentMessageHandler(text);
    } else if (m_commandLineMode) {
        logWarning(text);
    } else if (critical) {
        criticalMessageBox(this, text);
    } else {
        warningMessageBox(this, text);
    }
}

void MainWindow::onViewNodeSummary()
{
    if (!m_scene || m_scene->isBusy())
        return;
    NodeSummaryDialog dialog(this, m_scene);
    dialog.exec();
}

void MainWindow::onHelpAbout()
{
    if (m_scene && m_scene->isBusy())
        return;
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::showConnectionMovieOnce()
{
    Settings *store = settings();
    if (m_commandLineMode || !store || !isVisible())
        return;
    OptionDefaults tips(*store);
    if (tips.tipShown(QStringLiteral("tip_connection_movie")))
        return;
    tips.setTipShown(QStringLiteral("tip_connection_movie"));
    // Modal to the window without a nested event loop inside the delete command.
    auto *dialog = new ConnectionMovieDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainWindow::showGettingStartedOnce()
{
    Settings *store = settings();
    if (m_commandLineMode || !store || !isVisible())
        return;
    if (!store->cachedValue(QStringLiteral("show_getting_started"), true).toBool())
        return;
    // Stored first, so that a crash while it shows does not bring it back.
    store->setCachedValue(QStringLiteral("show_getting_started"), false);
    auto *dialog =
        new GettingStartedDialog(this, !isPlaceholderAddress(webPageAddress(WebPage::IntroVideo)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &GettingStartedDialog::videoRequested, this, &MainWindow::onHelpIntroVideo);
    connect(dialog, &GettingStartedDialog::quickStartRequested, this,
            &MainWindow::onHelpQuickStart);
    dialog->open();
}
