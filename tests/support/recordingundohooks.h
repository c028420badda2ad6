#pragma once

// Undo hooks that record the names of the steps taken, installed while the object lives.

#include "graph/undohooks.h"

#include <QStringList>

class RecordingUndoHooks : public UndoHooks
{
public:
    RecordingUndoHooks()
    {
        resetUndoFlags();
        setUndoHooks(this);
    }
    ~RecordingUndoHooks() override { setUndoHooks(nullptr); }
    RecordingUndoHooks(const RecordingUndoHooks &) = delete;
    RecordingUndoHooks &operator=(const RecordingUndoHooks &) = delete;

    void prepareUndo(const QString &hint) override { steps.append(hint); }
    void finishUndo() override { ++finished; }

    // Names of the steps opened, in order.
    QStringList steps;
    int finished = 0;
};
