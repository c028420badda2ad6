/*
 * Opens web pages and a feedback mail from the Help commands, and hides commands that have no
 * usable address. Each page slot hands its WebPage value to openPage, which looks up the address
 * and reports a failed opening to the user. hideUnavailableCommands puts the same placeholder test
 * to the actions, so a page command it leaves visible has an address that openPage accepts.
 */
#include "mainwindow/mainwindow.h"

// The Help commands that open the maker's web pages and the feedback mail, and the hiding of
// commands whose service is not configured or not built.

#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"

#include <QAction>

namespace
{

// The shortcut goes too, so that no key sequence stays bound to a command the user cannot see.
void hideAction(QAction *action)
{
    action->setVisible(false);
    action->setShortcut(QKeySequence());
}

} // namespace

void MainWindow::hideUnavailableCommands()
{
    // The update check needs the address of an update service.
    Settings *store = settings();
    if (!store || store->updateCheckUrl().isEmpty()) {
        hideAction(m_helpCheckForUpdatesAction);
        disconnect(m_helpCheckForUpdatesAction, nullptr, this, nullptr);
    }
    const std::pair<QAction *, WebPage> pages[] = {
        {m_helpFAQAction, WebPage::FAQ},
        {m_helpForumAction, WebPage::Forum},
        {m_helpSupportAction, WebPage::Support},
        {m_helpSubscribeToNewsletterAction, WebPage::Newsletter},
        {m_helpIntroVideoAction, WebPage::IntroVideo},
    };
    for (const auto &page : pages) {
        if (isPlaceholderAddress(webPageAddress(page.second)))
            hideAction(page.first);
    }
}

namespace
{

// A placeholder address ends the call silently; the message box is for a real address that could
// not be opened.
void openPage(QWidget *parent, WebPage page)
{
    const QString address = webPageAddress(page);
    if (isPlaceholderAddress(address))
        return;
    if (!openWebPage(address))
        criticalMessageBox(parent, QObject::tr("Unable to open '%1'.").arg(address));
}

} // namespace

void MainWindow::onHelpFAQ()
{
    openPage(this, WebPage::FAQ);
}

void MainWindow::onHelpForum()
{
    openPage(this, WebPage::Forum);
}

void MainWindow::onHelpSupport()
{
    openPage(this, WebPage::Support);
}

void MainWindow::onHelpSubToNewsletter()
{
    openPage(this, WebPage::Newsletter);
}

void MainWindow::onHelpIntroVideo()
{
    openPage(this, WebPage::IntroVideo);
    // Recorded whether or not the page opened: the flag tells that the command was used.
    if (Settings *store = settings())
        store->setValue(QStringLiteral("intro_video_clicked"), true);
}

void MainWindow::onFeedbackClicked()
{
    const QString address = supportEmailAddress();
    if (isPlaceholderAddress(address))
        return;
    if (!openMailTo(address, QString(), QString(), QStringLiteral("Feedback"), QString())) {
        criticalMessageBox(this, tr("%1 is unable to interface with your email. Please email "
                                    "your feedback to %2.")
                                     .arg(productName(), address));
    }
}
