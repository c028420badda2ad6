/*
 * Starts the quarrow executable as a child process and turns its end into a result. runQuarrow()
 * makes a process that carries the resource limits, hands it to startQuarrow() for environment,
 * folder and launch, then waits and reads both output channels. The line helpers work later on the
 * stored texts. The limits take effect only through runQuarrow(), since startQuarrow() launches
 * whatever QProcess its caller made.
 */
#include "quarrowprocess.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

#include <sys/resource.h>

namespace
{

// Console noise of the platform plugins is not the program's output.
QStringList withoutPlatformNotices(const QString &text)
{
    // split() keeps empty parts: an empty text gives one empty line, and a text that ends in LF
    // gives an empty last line.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) {
                                   return line.startsWith(QLatin1String("QStandardPaths"));
                               }),
                lines.end());
    return lines;
}

// Sets the limits of the options in the child between fork and exec, as "ulimit" would.
class LimitedProcess : public QProcess
{
public:
    explicit LimitedProcess(const QuarrowRunOptions &options) : m_options(options) {}

protected:
    void setupChildProcess() override
    {
        const auto limit = [](int resource, qint64 bytes) {
            if (bytes <= 0)
                return;
            // The soft and the hard limit get the same value, so an unprivileged child cannot
            // raise its limit again.
            const rlimit value{rlim_t(bytes), rlim_t(bytes)};
            setrlimit(resource, &value);
        };
        limit(RLIMIT_FSIZE, m_options.fileSizeLimit);
        limit(RLIMIT_AS, m_options.addressSpaceLimit);
    }

private:
    QuarrowRunOptions m_options;
};

} // namespace

QStringList QuarrowRunResult::lines() const
{
    return withoutPlatformNotices(standardOutput + standardError);
}

QStringList QuarrowRunResult::errorLines() const
{
    // "a\n" splits into "a" and an empty line, which is dropped below; a silent standard error
    // thus gives an empty list.
    QStringList lines = withoutPlatformNotices(standardError);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString quarrowExecutable()
{
    return QStringLiteral(QUARROW_EXECUTABLE);
}

void startQuarrow(QProcess &process, const QStringList &arguments, const QuarrowRunOptions &options)
{
    // setProcessEnvironment() replaces the child's whole environment, so the changes are made on a
    // copy of the test's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (options.platform.isEmpty()) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), options.platform);
    }
    if (!options.home.isEmpty())
        environment.insert(QStringLiteral("HOME"), options.home);
    if (!options.configHome.isEmpty())
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), options.configHome);
    process.setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (options.loader.isEmpty())
        process.start(quarrowExecutable(), arguments);
    else
        process.start(options.loader, QStringList{quarrowExecutable()} + arguments);
}

QuarrowRunResult runQuarrow(const QStringList &arguments, const QuarrowRunOptions &options)
{
    LimitedProcess process(options);
    startQuarrow(process, arguments, options);
    QuarrowRunResult result;
    // The wait also fails when the program could not be started, so TimedOut covers that case too.
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        // Waits for the killed child to end, so that what it wrote until then can be read below.
        process.waitForFinished();
        result.exitCode = QuarrowRunResult::TimedOut;
    } else {
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                       : QuarrowRunResult::Crashed;
    }
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    return result;
}
