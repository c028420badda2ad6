#include "mainwindow/mainwindow.h"

#include "data/environment.h"

#include <QAction>
#include <QMenuBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quarrow %1").arg(versionText()));
    QMenu *runMenu = menuBar()->addMenu(tr("&Run"));
    m_runAutoAction = runMenu->addAction(tr("&Auto Run"));
    m_runAutoAction->setObjectName(QStringLiteral("m_runAutoAction"));
    m_runAutoAction->setCheckable(true);
    resize(1000, 700);
}

MainWindow::~MainWindow() = default;

void MainWindow::clearAllItemData()
{
    // No document items exist yet.
}

bool MainWindow::saveAutoRecoveryFile()
{
    return false;
}

QString MainWindow::documentPath() const
{
    return m_documentPath;
}
