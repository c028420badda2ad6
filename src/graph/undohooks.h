#pragma once

// Narrow interface through which canvas edits take undo snapshots. The main window installs
// its implementation; without one, undo steps do nothing.

#include <QString>
#include <QVariant>

class UndoHooks
{
public:
    virtual ~UndoHooks() = default;
    // Take a snapshot of the current scene under the step description.
    virtual void prepareUndo(const QString &hint) = 0;
    // Close the step (dropping the snapshot when nothing changed).
    virtual void finishUndo() = 0;
    // A settings value changed inside the open step (an invalid value means unset): Undo of
    // the step puts `before` back and Redo `after`.
    virtual void recordSettingChange(const QString &key, const QVariant &before,
                                     const QVariant &after)
    {
        Q_UNUSED(key)
        Q_UNUSED(before)
        Q_UNUSED(after)
    }
};

// Installs the hooks (not owned); null removes them.
void setUndoHooks(UndoHooks *hooks);
UndoHooks *undoHooks();

// Guard around one editing operation. The outermost guard takes the snapshot; nested guards
// do nothing.
class UndoStep
{
public:
    explicit UndoStep(const QString &description);
    ~UndoStep();
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

private:
    bool m_opened = false;
};

// Whether an undo step is open.
bool isUndoStepOpen();
// Opens the move step unless one is already open.
void beginMoveUndo(const QString &name);
bool isMoveUndoPending();
// Closes the move step when the move opened it; a step of an outer guard stays open.
void endMoveUndo();
// Clears both flags without calling the hooks (tests).
void resetUndoFlags();
