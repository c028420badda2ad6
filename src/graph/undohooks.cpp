#include "graph/undohooks.h"

namespace
{

UndoHooks *s_undoHooks = nullptr;
bool s_stepOpen = false;
bool s_movePending = false;
// Whether the pending move opened the step itself (else an outer guard owns it).
bool s_moveOwnsStep = false;

} // namespace

void setUndoHooks(UndoHooks *hooks)
{
    s_undoHooks = hooks;
}

UndoHooks *undoHooks()
{
    return s_undoHooks;
}

UndoStep::UndoStep(const QString &description)
{
    if (s_stepOpen)
        return;
    s_stepOpen = true;
    m_opened = true;
    if (s_undoHooks)
        s_undoHooks->prepareUndo(description);
}

UndoStep::~UndoStep()
{
    if (!m_opened)
        return;
    s_stepOpen = false;
    if (s_undoHooks)
        s_undoHooks->finishUndo();
}

bool isUndoStepOpen()
{
    return s_stepOpen;
}

// A move spans many position changes and ends at the mouse release, so it cannot be a
// scoped guard: the flags hold it open in between.
void beginMoveUndo(const QString &name)
{
    if (s_movePending)
        return;
    s_movePending = true;
    s_moveOwnsStep = !s_stepOpen;
    if (s_moveOwnsStep) {
        s_stepOpen = true;
        if (s_undoHooks)
            s_undoHooks->prepareUndo(name);
    }
}

bool isMoveUndoPending()
{
    return s_movePending;
}

void endMoveUndo()
{
    if (!s_movePending)
        return;
    s_movePending = false;
    // A step opened by an outer guard is that guard's to finish.
    if (!s_moveOwnsStep)
        return;
    s_moveOwnsStep = false;
    s_stepOpen = false;
    if (s_undoHooks)
        s_undoHooks->finishUndo();
}

void resetUndoFlags()
{
    s_stepOpen = false;
    s_movePending = false;
    s_moveOwnsStep = false;
}
