#pragma once

// The program started with "-cli": from the parsed arguments to the process exit code,
// without a window. It opens the log, writes the version lines, runs the document and
// closes the log; while it runs it answers the window hooks in the window's place (the
// document's path for file-name variables, Auto Run off, no dialog parent).

#include "app/windowhooks.h"
#include "document/commandline.h"

#include <QString>

#include <memory>

class CommandLineLog;
class CommandLineRun;

class CommandLineProgram : public WindowHooks
{
public:
    explicit CommandLineProgram(const CommandLineOptions &options);
    ~CommandLineProgram() override;
    CommandLineProgram(const CommandLineProgram &) = delete;
    CommandLineProgram &operator=(const CommandLineProgram &) = delete;

    // Runs the document and returns the exit code (0 when every item ended up done, 1
    // otherwise, also when the log could not be kept). Argument errors and a missing document
    // end the process through abortProcessing.
    int exec();

    // Logs the message and "Aborted processing" (to `log` too, which is opened for them when
    // nothing has run yet, guarding the document), closes the log and ends the process with
    // exit code -1.
    [[noreturn]] static void abortProcessing(const QString &message, CommandLineLog *log,
                                             const QString &documentPath);

    bool isAutoRunChecked() const override { return false; }
    QString documentPath() const override { return m_loadedDocumentPath; }
    void clearAllItemData() override;
    bool saveAutoRecoveryFile() override { return false; }
    QWidget *dialogParent() override { return nullptr; }

private:
    CommandLineOptions m_options;
    std::unique_ptr<CommandLineLog> m_log;
    std::unique_ptr<CommandLineRun> m_run;
    QString m_loadedDocumentPath;
};
