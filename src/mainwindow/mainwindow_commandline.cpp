#include "mainwindow/mainwindow.h"

#include "data/environment.h"
#include "document/commandlinerun.h"

#include <QDebug>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

void writeLine(QIODevice *file, const QString &text)
{
    if (file && file->isOpen())
        file->write((text + QLatin1Char('\n')).toUtf8());
}

} // namespace

void MainWindow::logInfo(const QString &text)
{
    qInfo().noquote() << text;
    if (m_commandLineMode)
        writeLine(m_logFile.get(), text);
}

void MainWindow::logWarning(const QString &text)
{
    QString shown = text;
    if (shown.startsWith(QLatin1Char(' ')))
        shown.remove(0, 1);
    // Red only where a terminal shows it; escape codes would clutter redirected output.
    if (isatty(STDERR_FILENO))
        shown = QStringLiteral("\x1b[31m%1\x1b[0m").arg(shown);
    qWarning().noquote() << shown;
    if (m_commandLineMode)
        writeLine(m_logFile.get(), text);
}

void MainWindow::abortProcessing(const QString &message)
{
    logWarning(message);
    logWarning(tr("Aborted processing"));
    closeLogFile();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(-1);
}

void MainWindow::closeLogFile()
{
    if (!m_logFile)
        return;
    m_logFile->close();
    m_logFile.reset();
}

void MainWindow::openLogFile(const QString &path, bool overwrite)
{
    auto file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Text |
                                     (overwrite ? QIODevice::Truncate : QIODevice::Append);
    // A run whose report cannot be kept is refused before anything is processed.
    if (!file->open(mode))
        abortProcessing(tr("Could not open log file at '%1'").arg(path));
    m_logFile = std::move(file);
}

void MainWindow::writeVersionLines(bool version, bool build)
{
    if (version)
        logInfo(tr("Version: %1 %2").arg(QStringLiteral("Quarrow"), versionText()));
    if (build)
        logInfo(tr("Build: %1").arg(buildTimestamp()));
}

int MainWindow::runCommandLine()
{
    CommandLineRunOptions options;
    options.documentPath = m_commandLineDocument;
    options.verbosity = m_verbosity;
    options.aliasOverrides = m_aliasOverrides;
    options.logFile = m_logFile.get();
    CommandLineRun run(options);
    run.setDocumentLoadedHandler([this](const QString &path) { m_documentPath = path; });
    const int exitCode = run.exec(m_scene);
    closeLogFile();
    return exitCode;
}
