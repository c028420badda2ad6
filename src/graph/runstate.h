#pragma once

// The state of runs as the graph layer sees it: the process-wide state (the stop flag, the
// stop signals, the disposable files, the memory figure) and the reset of the graph layer's
// program-wide values.

#include "app/runstate.h"

// Resets every program-wide value of the graph layer: the stop flags, the next item id, the
// top Z value, the time of the last hand-over to the event loop, the cached memory figure
// and the open undo steps.
void resetGraphGlobals();
