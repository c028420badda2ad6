#include "graph/undohooks.h"

namespace
{

UndoHooks *s_hooks = nullptr;
bool s_stepOpen = false;
bool s_movePending = false;
// Whether the pending move opened the step itself (else an outer guard owns it).
bool s_moveOwnsStep = false;

} // namespace

void setUndoHooks(UndoHooks *hooks)
{
    s_hooks = hooks;
}

UndoHooks *undoHooks()
{
    return s_hooks;
}

UndoStep::UndoStep(const QString &description)
{
    if (s_stepOpen)
        return;
    s_stepOpen = true;
    m_opened = true;
    if (s_hooks)
        s_hooks->prepareUndo(description);
}

UndoStep::~UndoStep()
{
    if (!m_opened)
        return;
    s_stepOpen = false;
    if (s_hooks)
        s_hooks->finishUndo();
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
        if (s_hooks)
            s_hooks->prepareUndo(name);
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
    if (s_hooks)
        s_hooks->finishUndo();
}

void resetUndoFlags()
{
    s_stepOpen = false;
    s_movePending = false;
    s_moveOwnsStep = false;
}
