/*
 * Carries a run without a window from parsed options to an exit code. exec creates the log, prints
 * the version lines and passes document, overrides and log to a CommandLineRun, whose load
 * callback supplies the path that documentPath() returns. Refused options and a missing document
 * leave through abortProcessing, which does not return. The run only borrows the log pointer, so
 * the log is released after the run has finished.
 */
#include "document/commandlineprogram.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"
#include "document/commandlinelog.h"
#include "document/commandlinerun.h"
#include "graph/graphscene.h"
#include "graph/node.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace
{

// Looks the text up in the "MainWindow" translation context; a text without a translation there
// comes back unchanged.
QString programText(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

CommandLineProgram::CommandLineProgram(const CommandLineOptions &options) : m_options(options) {}

CommandLineProgram::~CommandLineProgram()
{
    // Hooks installed by another object in the meantime are left in place.
    if (windowHooks() == this)
        setWindowHooks(nullptr);
}

void CommandLineProgram::abortProcessing(const QString &message, CommandLineLog *log,
                                         const QString &documentPath)
{
    // With a log not yet open, both lines wait in memory and are written by the open below.
    commandLineWarning(message, log);
    commandLineWarning(programText("Aborted processing"), log);
    if (log && !log->isOpen()) {
        // Nothing has run: only the document could be harmed by opening the log.
        QString error;
        const QString document =
            documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absoluteFilePath();
        // Without a document the guarded list is empty, so the single role is not looked up.
        if (!log->open(document.isEmpty() ? QStringList() : QStringList{document},
                       {QStringLiteral("the document")}, &error))
            qWarning().noquote() << error;
    }
    QString error;
    if (log && !log->close(&error))
        qWarning().noquote() << error;
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(-1);
}

int CommandLineProgram::exec()
{
    if (Application *app = application())
        app->applyStartSettings();
    // Refused options create no log, so the reason goes to the console only.
    if (!m_options.ok())
        abortProcessing(m_options.error, nullptr, QString());
    const QString document = m_options.documentPath.isEmpty()
                                 ? QString()
                                 : QFileInfo(m_options.documentPath).absoluteFilePath();
    // Opened by the run, after the path is checked against the document and its files.
    if (!m_options.logPath.isEmpty()) {
        m_log = std::make_unique<CommandLineLog>(
            expandLogPath(m_options.logPath, m_options.documentPath), m_options.overwrite);
    }
    // An empty line comes first, except at verbosity 0 with a document and no version or build
    // request.
    if (m_options.verbosity > 0 || m_options.version || m_options.build || document.isEmpty())
        commandLineInfo(QString(), m_log.get());
    if (m_options.version) {
        commandLineInfo(programText("Version: %1 %2").arg(QStringLiteral("Quarrow"), versionText()),
                        m_log.get());
    }
    if (m_options.build)
        commandLineInfo(programText("Build: %1").arg(buildTimestamp()), m_log.get());
    // Asked only for the version or build, the run has done what it was asked.
    if (document.isEmpty() && (m_options.version || m_options.build)) {
        if (m_log)
            m_log->close(nullptr);
        m_log.reset();
        return 0;
    }
    if (document.isEmpty())
        abortProcessing(programText("No .%1 file specified.").arg(QStringLiteral("transform")),
                        m_log.get(), QString());

    // Set before the run, because a non-default locale stored in the document is applied after
    // loading and has to win.
    if (const Settings *store = settings()) {
        const QLocale locale = store->locale();
        if (!isDefaultLocale(locale))
            QLocale::setDefault(locale);
    }
    setWindowHooks(this);
    CommandLineRunOptions options;
    options.documentPath = document;
    options.verbosity = m_options.verbosity;
    options.aliasOverrides = m_options.aliasOverrides;
    options.log = m_log.get();
    m_run = std::make_unique<CommandLineRun>(options);
    // Called once the document has loaded; until then documentPath() returns an empty string.
    m_run->setDocumentLoadedHandler([this](const QString &path) { m_loadedDocumentPath = path; });
    int exitCode = m_run->exec();
    // A report that was asked for and not kept is lost work: the run does not end as done.
    QString error;
    if (m_log && !m_log->close(&error)) {
        qWarning().noquote() << error;
        if (exitCode == CommandLineRun::ExitDone)
            exitCode = CommandLineRun::ExitItemsFailed;
    }
    m_log.reset();
    return exitCode;
}

void CommandLineProgram::clearAllItemData()
{
    // Can be called before m_run exists, when there is no scene to clear.
    if (GraphScene *scene = m_run ? m_run->ownScene() : nullptr)
        scene->clearItemData();
}
