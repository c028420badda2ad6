/*
 * Forwards the window's warnings and aborts to the command-line code, an abort together with the
 * current command-line document.
 */
#include "mainwindow/mainwindow.h"

#include "document/commandlineprogram.h"
#include "document/commandlinerun.h"

void MainWindow::logWarning(const QString &text)
{
    commandLineWarning(text, nullptr);
}

void MainWindow::abortProcessing(const QString &message)
{
    CommandLineProgram::abortProcessing(message, nullptr, m_commandLineDocument);
}
