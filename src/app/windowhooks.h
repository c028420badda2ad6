#pragma once

// Narrow interface through which the lower layers reach the main window: the Auto run state,
// the current document's path, freeing the items' data and the auto-recovery save. The main
// window installs its implementation; without one (command-line tools, tests) the accessors
// answer as if no window existed.

#include <QString>

class QWidget;

class WindowHooks
{
public:
    virtual ~WindowHooks() = default;
    // Whether "Auto Run" is on.
    virtual bool isAutoRunChecked() const = 0;
    // Path of the current ".transform" document; empty while never saved.
    virtual QString documentPath() const = 0;
    // Empties the dataset of every item of the current document and marks it to do.
    virtual void clearAllItemData() = 0;
    // Writes the auto-recovery file of the current document; true when it wrote one.
    virtual bool saveAutoRecoveryFile() = 0;
    // The window that parents message boxes and dialogs.
    virtual QWidget *dialogParent() = 0;
};

// Installs the hooks (not owned); null removes them.
void setWindowHooks(WindowHooks *hooks);
// The installed hooks; null without a main window.
WindowHooks *windowHooks();
