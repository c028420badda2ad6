#pragma once

// The command-line run of a ".transform" document: load it, point the aliased items at the
// files named on the command line, run the whole graph once, write the report at the chosen
// verbosity and hand back the process exit code. It needs no window and opens no dialog.

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CommandLineLog;
class GraphScene;

// Writes the text as an informational message of Qt's log and, with a log, a line to it.
void commandLineInfo(const QString &text, CommandLineLog *log);
// Writes the text (one leading blank dropped) as a Qt warning, red where standard error is a
// terminal, and the unchanged text as a line to the log.
void commandLineWarning(const QString &text, CommandLineLog *log);

// What the run takes from the parsed command line.
struct CommandLineRunOptions {
    // The document as named on the command line; a relative path is taken against the
    // working folder, where the argument parser found it.
    QString documentPath;
    // 0 Silent, 1 Summary, 2 Normal, 3 Extra, 4 Maximum; clamped into that range.
    int verbosity = 0;
    // "alias=value" texts of "-file" and "-folder", in command-line order.
    QStringList aliasOverrides;
    // The log file (not owned), opened by the run once its path is known not to be one of
    // the run's files; null for the console only.
    CommandLineLog *log = nullptr;
};

class CommandLineRun
{
public:
    // Exit codes: every examined item ended up to date; some did not (also when an
    // exception escaped the run); an error in the document or an override (or the
    // arguments, for the caller).
    enum ExitCode { ExitDone = 0, ExitItemsFailed = 1, ExitAborted = -1 };

    explicit CommandLineRun(const CommandLineRunOptions &options);
    ~CommandLineRun();
    CommandLineRun(const CommandLineRun &) = delete;
    CommandLineRun &operator=(const CommandLineRun &) = delete;

    // Called after a successful load with the absolute document path, before the overrides
    // and the run (the main window records it as its document path).
    void setDocumentLoadedHandler(std::function<void(const QString &)> handler);

    // Loads the document into `scene` (not owned; its items are replaced), or into a scene
    // of the run's own when null, then overrides, runs and reports. Returns the exit code:
    // 0 or 1 after the report (1 also when the document lost items or connections on load,
    // or an item lacked the inputs it needs), -1 after "Aborted processing" (the document
    // cannot be loaded or an override is bad; nothing has run then). The memory limit ends
    // the run with a logged message and 1, as does another exception. The caller ends the
    // process and closes the log file.
    int exec(GraphScene *scene = nullptr);

    // The scene of the last exec when the run made its own; null otherwise.
    GraphScene *ownScene() const { return m_ownScene.get(); }

    // The counters of the last exec.
    int errors() const { return m_errors; }
    int warnings() const { return m_warnings; }

    // Writes the text as an informational message of Qt's log, and a line to the log file.
    void logInfo(const QString &text);
    // Writes the text (one leading blank dropped) in red as a Qt warning, and the unchanged
    // text as a line to the log file.
    void logWarning(const QString &text);

    // Gives the value of one override to every input and output item with the alias
    // (trimmed, compared exactly). A relative path in the value is taken against the working
    // folder. Returns false with errorText, changing nothing, when no item has the alias,
    // when an input and an output share it (the run would overwrite its own input), or when
    // the file of a file input or the folder of another input does not exist. inputChanged
    // tells whether an input item took the value.
    static bool applyAliasOverride(GraphScene *scene, const QString &alias, const QString &value,
                                   bool &inputChanged, QString &errorText);
    // Splits "alias=value" at every "="; false with errorText unless there are exactly two
    // parts.
    static bool splitOverride(const QString &text, QString &alias, QString &value,
                              QString &errorText);
    // Files that more than one Overwrite output (or chart) wrote in the last run, sorted by
    // path, with the number of writers; empty unless the scene holds more than one output.
    // Outputs that each write their own sheet into one workbook (its other sheets kept) do
    // not overwrite each other: a sheet written by several is named "file[sheet]".
    static QMap<QString, int> outputPathWriteCounts(const GraphScene *scene);

private:
    // Logs the text and "Aborted processing"; returns ExitAborted.
    int abort(const QString &text);
    // Opens the log unless its path is the document or a file that an input reads or an
    // output or chart writes (scene may be null: the document alone is checked). False with
    // errorText when it is refused or cannot be opened; true without a log.
    bool openLog(const GraphScene *scene, QString &errorText);
    int runAndReport(GraphScene *scene, const QString &messages);
    void report(GraphScene *scene, qint64 elapsedMs);

    CommandLineRunOptions m_options;
    std::function<void(const QString &)> m_documentLoaded;
    std::unique_ptr<GraphScene> m_ownScene;
    // The document lost items or connections on load (counted as one error).
    bool m_resultsLost = false;
    int m_errors = 0;
    int m_warnings = 0;
};
