#pragma once

// Runs the quarrow executable in a child process, the one way tests start the program.

#include <QString>
#include <QStringList>

class QProcess;

struct QuarrowRunOptions {
    // Working folder of the child; the test's current folder when empty.
    QString workingDirectory;
    // HOME and XDG_CONFIG_HOME of the child, so that it never touches the user's settings;
    // inherited when empty.
    QString home;
    QString configHome;
    // QT_QPA_PLATFORM of the child. Empty removes it, together with DISPLAY and
    // WAYLAND_DISPLAY, so a "-cli" run must find its headless platform by itself.
    QString platform;
    // A program that starts quarrow (given as its first argument), such as the dynamic
    // loader; quarrow is started directly when empty.
    QString loader;
    int timeoutMs = 60000;
    // The child's file size limit (RLIMIT_FSIZE) and address space limit (RLIMIT_AS) in
    // bytes; 0 leaves a limit as inherited.
    qint64 fileSizeLimit = 0;
    qint64 addressSpaceLimit = 0;
};

struct QuarrowRunResult {
    static const int TimedOut = -100;
    static const int Crashed = -101;

    // The program's exit code, or TimedOut / Crashed.
    int exitCode = TimedOut;
    QString standardOutput;
    QString standardError;

    // Standard output, then standard error, split into lines, without the platform's own
    // "QStandardPaths" notices.
    QStringList lines() const;
    // Standard error alone, the same way, without a last empty line.
    QStringList errorLines() const;
};

// The path of the quarrow executable built with the tests.
QString quarrowExecutable();

// Sets up process to run quarrow with `options` (environment, working folder) and starts it
// with `arguments` without waiting, for tests that act on the program while it runs
// (signals, two runs at once).
void startQuarrow(QProcess &process, const QStringList &arguments,
                  const QuarrowRunOptions &options = QuarrowRunOptions());

// Starts quarrow with `arguments`, waits for its end and collects its output.
QuarrowRunResult runQuarrow(const QStringList &arguments,
                            const QuarrowRunOptions &options = QuarrowRunOptions());
