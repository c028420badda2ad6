#pragma once

// Narrow interface through which the engine asks the user something or shows a hint: the
// window side installs its dialogs behind it at start-up. Without an implementation (programs
// and tests of the engine alone) every question is answered as a run without a window
// answers it, and hints are not shown.

#include <QList>
#include <QString>
#include <QStringList>

class Node;
class QWidget;
struct FolderSpec;

class DialogHooks
{
public:
    virtual ~DialogHooks() = default;
    // The file format chosen for a file of an unknown extension among `formats`
    // (FileFormat values); NoFileFormat when declined.
    virtual int askFileFormat(QWidget *parent, const QString &extension,
                              const QList<int> &formats) = 0;
    // Shows the list of files a multi-file output would write; true to go on.
    virtual bool confirmMultiFileOutput(QWidget *parent, const QString &text) = 0;
    // The sheets of the workbook at `path` to read, each becoming an input; empty when
    // cancelled or when there is nothing to choose.
    virtual QStringList chooseWorkbookSheets(QWidget *parent, int format, const QString &path) = 0;
    // Edits the folder and format of a folder input; false when cancelled.
    virtual bool editFolderInput(QWidget *parent, int &format, FolderSpec &source) = 0;
    // Shows a one-time hint pointing at the widget unless the tip's key says it was shown;
    // true when shown.
    virtual bool showTipOnce(QWidget *widget, const QString &tipKey, const QString &title,
                             const QString &text) = 0;
    // Builds, while memory is still there, the window that tells the user that memory ran
    // out; the application object calls it once it is built and has a window.
    virtual void prepareOutOfMemoryMessage(const QString &title, const QString &text) = 0;
    // Shows the prepared window (modal); false when none was prepared.
    virtual bool showOutOfMemoryMessage() = 0;
    // Destroys the prepared window (before the application object goes).
    virtual void releaseOutOfMemoryMessage() = 0;
    // Shows the datasets of the first two items side by side (modal).
    virtual void compareDatasets(QWidget *parent, const QList<Node *> &items) = 0;
    // Shows the column headers of the items in one table (modal).
    virtual void compareHeaders(QWidget *parent, const QList<Node *> &items) = 0;
};

// Installs the hooks (not owned); null removes them.
void setDialogHooks(DialogHooks *hooks);
// The installed hooks; null without a window side.
DialogHooks *dialogHooks();
