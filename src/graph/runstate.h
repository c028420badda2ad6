#pragma once

// Process-wide state of runs: the stop flag and the test hooks that reset it.

#include <functional>

// Set by the Stop action and at the memory limit; read by the run loop and by items while
// they work.
extern bool stopRequested;

// Memory in use by the process in GB; the default reads the process figure. Tests install
// their own reader; an empty function restores the default.
void setMemoryUsageReader(std::function<double()> reader);
// Memory use in GB, read from the reader at most every 250 ms (cached in between).
double currentMemoryUsageGB();

// Resets every program-wide value of the graph layer: the stop flags, the next item id, the
// top Z value, the time of the last hand-over to the event loop, the cached memory figure
// and the open undo steps.
void resetGraphGlobals();
