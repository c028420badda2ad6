#pragma once

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class QTemporaryFile;
class Colors;
class Settings;
class Transform;

// Handler of failed allocations: ends the program through Application::endOutOfMemory()
// (without an application object: logs "Out of memory" and aborts). In a command-line run
// every failure throws std::bad_alloc instead (the first gives back the memory reserve), so
// that the run can fail the item that was working and still write its report.
void outOfMemoryHandler();

// The transforms the program offers: one prototype of each, owned by the catalogue. The
// program's start makes it (makeTransformRegistry, transforms/registry.h) and hands it to the
// application, so that this layer needs no transform class.
class TransformCatalog
{
public:
    virtual ~TransformCatalog() = default;
    // The prototypes sorted by display name without regard to case.
    virtual QList<Transform *> prototypes() const = 0;
    // The prototype whose name() equals `name` (case-sensitive), or null.
    virtual Transform *prototype(const QString &name) const = 0;
};

// The application object: interface font and style, the settings store, the catalogue of
// transform prototypes, the text codec names, the remembered folders, temporary files, and
// the orderly end of the program when an exception reaches the event loop.
class Application : public QApplication
{
    Q_OBJECT

public:
    // Exit codes when an exception ends the program.
    enum ExitCode { ExitMemoryLimit = 1, ExitStdException = 2, ExitUnknownException = 3 };

    // `appFolder` stands for the program's folder when not empty (tests use a temporary
    // folder); otherwise the folder of the program file is used.
    Application(int &argc, char **argv, const QString &appFolder = QString());
    ~Application() override;

    // Passes the event on; an exception that escapes ends the program (exit codes 2 and 3).
    bool notify(QObject *receiver, QEvent *event) override;

    // Ends the program after a run stopped at the memory limit: frees the items' data, tells
    // the user (standard error in a command-line run), saves the auto-recovery file and ends
    // the event loop with ExitMemoryLimit.
    void endAtMemoryLimit();
    // Ends the program when memory ran out (a failed allocation, or a std::bad_alloc that
    // reached the event dispatch or the command-line run): gives back the memory reserve,
    // logs "Out of memory", tells the user "<product> ran out of memory!" (standard error in
    // a command-line run, else the dialog kept since start-up) and ends the process with
    // ExitMemoryLimit. Never returns.
    [[noreturn]] void endOutOfMemory();
    // The out-of-memory message, built at start-up when the program has a window; else null.

    // Emits heartBeat() and processes pending events once.
    void pulse();

    // Applies the stored preferences that every start uses, window or command line: the
    // stored locale written back, the interface font, the start date of the processed-rows
    // count and what datasets optimise for. The font goes through applyFont when given (the
    // window restyles its widgets with it), else QApplication::setFont.
    void applyStartSettings(const std::function<void(const QFont &)> &applyFont = {});

    // The current settings store; replaced by the two move operations.
    Settings *settings() const { return m_settings; }
    // The colour schemes of the canvas (owned; made right after the settings store).
    Colors *colors() const { return m_colors; }
    // The colour of a CanvasColorRole in the current colour scheme.
    QColor color(int role) const;
    // True after the store was opened on "quarrow.ini".
    bool moveSettingsToIniFile();
    // Moves the store to the platform store and deletes "quarrow.ini". When the file cannot
    // be deleted the user is told and false is returned; the store stays the platform's.
    bool moveSettingsToPlatformStore();

    // The default interface font: the system font, one point larger when under 10 points.
    QFont defaultFont() const { return m_defaultFont; }
    // `font`, one point larger when it is under 10 points.
    static QFont defaultFontFor(const QFont &font);
    // The default font in the system's fixed-pitch family.
    QFont monospaceFont() const;
    // Name of the monospaced family recommended for data tables.
    QString monospaceFamily() const;

    // Path of "quarrow.ini" in the program folder, native separators.
    QString iniFilePath() const;
    // The program folder with native separators and a trailing separator.
    QString appFolder() const;
    // The folder of the program file, in the form of appFolder; needs no object.
    static QString programFolder();
    // The folder of the program's own files (the help pages, the How Do I? questions, the
    // example) for a program in `programFolder`: that folder itself in a build tree, where
    // they are copied beside the program, and <prefix>/share/quarrow for a program installed
    // in <prefix>/bin. Native separators and a trailing separator, as programFolder.
    static QString dataFolderFor(const QString &programFolder);

    QString lastDocDir() const { return m_lastDocDir; }
    QString lastDataDir() const { return m_lastDataDir; }
    QString lastOutputDataDir() const { return m_lastOutputDataDir; }
    // Remember the folder of a path; a missing folder stores the Documents folder.
    void setLastDocDir(const QString &filePath);
    void setLastDataDir(const QString &fileOrFolderPath);
    void setLastOutputDataDir(const QString &filePath);

    // Creates a new empty file with the extension in a private temporary folder and returns
    // its path; every such file is deleted when the application ends. Empty on failure.
    // (Callers elsewhere know it as newTempFilePath.)
    QString temporaryFilePath(const QString &extension);
    // Removes the temporary files handed out so far (the destructor does it too).
    void removeTemporaryFiles();

    // Takes the catalogue of transforms (the program's start hands it over once, after
    // building the application). Until then there are no transforms.
    void setTransformCatalog(std::unique_ptr<TransformCatalog> catalog);
    // The prototypes sorted by display name without regard to case; the catalogue keeps
    // ownership. Empty without a catalogue.
    QList<Transform *> transformPrototypes() const;
    // The prototype whose name() equals `name` (case-sensitive), or null. (Callers elsewhere
    // know it as findTransform.)
    Transform *transformPrototype(const QString &name) const;

    // Names of the text codecs, aliases of earlier codecs removed, sorted.
    QStringList codecNames() const;

    // True when the program runs without a window ("-cli" among the arguments).
    bool isCommandLineRun() const { return m_commandLineRun; }
    // Whether "-cli" (any case, one leading dash) is among the arguments after the first.
    static bool hasCommandLineOption(const QStringList &arguments);

    friend void outOfMemoryHandler();

signals:
    // Emitted by pulse() during long work on the GUI thread.
    void heartBeat();

private:
    // Shows the message of an exception (or writes it to standard error in a command-line
    // run), saves the auto-recovery file and ends the event loop with `exitCode`.
    void endAfterException(const QString &warning, const QString &message, int exitCode);
    void releaseMemoryReserve();
    static QString withTrailingSeparator(const QString &path);
    static QString documentsFolder();

    Settings *m_settings = nullptr;
    Colors *m_colors = nullptr;
    QFont m_defaultFont;
    std::unique_ptr<TransformCatalog> m_transformCatalog;
    // Listed on first use: asking every converter for its aliases takes a noticeable part
    // of a start, and only the encoding lists of the item panes show them.
    mutable QStringList m_codecNames;
    QString m_lastDocDir;
    QString m_lastDataDir;
    QString m_lastOutputDataDir;
    char *m_memoryReserve = nullptr;
    std::unique_ptr<QTemporaryDir> m_temporaryDir;
    std::vector<std::unique_ptr<QTemporaryFile>> m_temporaryFiles;
    QDir m_appFolder;
    bool m_commandLineRun = false;
    bool m_ending = false;
};
