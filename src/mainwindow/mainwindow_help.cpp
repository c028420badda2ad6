#include "mainwindow/mainwindow.h"

#include "panes/itempane.h"

// The Help commands that open help topics, and the How Do I? button.

#include "widgets/fileextensiontypedialog.h"
#include "widgets/helptopics.h"
#include "widgets/howdoibutton.h"

#include <QToolBar>

namespace
{
void showDialogHelp(QWidget *parent, const QString &topic)
{
    showHelpTopic(topic, parent);
}
} // namespace

void MainWindow::installHelp()
{
    FileExtensionTypeDialog::setHelpTopicHandler(&showDialogHelp);
    auto *button = new HowDoIButton(m_mainToolBar);
    // Without a question to offer, the button is left out.
    if (!button->hasEntries()) {
        delete button;
        return;
    }
    m_howDoIButton = button;
    m_mainToolBar->addWidget(m_howDoIButton);
}

void MainWindow::onHelp()
{
    if (m_itemPane && m_itemPane->showPanelHelp())
        return;
    showHelpTopic(QStringLiteral("Introduction"), this);
}

void MainWindow::onHelpQuickStart()
{
    showHelpTopic(QStringLiteral("Quick_start_guide"), this);
}

void MainWindow::onHelpExpertTips()
{
    showHelpTopic(QStringLiteral("Expert_tips"), this);
}

void MainWindow::onHelpKeyboardShortcuts()
{
    showHelpTopic(QStringLiteral("Keyboard_shortcuts"), this);
}
