#include "mainwindow/mainwindow.h"

#include "data/environment.h"
#include "document/commandlinelog.h"
#include "document/commandlinerun.h"
#include "mainwindow/documentcontroller.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

void writeLine(CommandLineLog *log, const QString &text)
{
    if (log)
        log->writeLine(text);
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
    if (m_logFile && !m_logFile->isOpen()) {
        // Nothing has run: only the document could be harmed by opening the log.
        QString error;
        const QString document = m_commandLineDocument.isEmpty()
                                     ? QString()
                                     : QFileInfo(m_commandLineDocument).absoluteFilePath();
        if (!m_logFile->open(document.isEmpty() ? QStringList() : QStringList{document},
                             {QStringLiteral("the document")}, &error))
            qWarning().noquote() << error;
    }
    QString error;
    if (!closeLogFile(&error))
        qWarning().noquote() << error;
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(-1);
}

bool MainWindow::closeLogFile(QString *error)
{
    if (!m_logFile)
        return true;
    const bool ok = m_logFile->close(error);
    m_logFile.reset();
    return ok;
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
    options.log = m_logFile.get();
    CommandLineRun run(options);
    run.setDocumentLoadedHandler(
        [this](const QString &path) { m_documentController->setLoadedDocumentPath(path); });
    int exitCode = run.exec(m_scene);
    // A report that was asked for and not kept is lost work: the run does not end as done.
    QString error;
    if (!closeLogFile(&error)) {
        qWarning().noquote() << error;
        if (exitCode == CommandLineRun::ExitDone)
            exitCode = CommandLineRun::ExitItemsFailed;
    }
    return exitCode;
}
