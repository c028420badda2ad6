#pragma once

// What happens when the process passes the memory limit during processing.

// Called with the memory in use and the limit (GB) when use exceeds the limit. In a
// command-line run, or without a main window, throws MaxMemoryException at once (no dialog
// may wait for an answer). Otherwise asks the user: stopping throws MaxMemoryException;
// raising the limit stores the new limit and returns.
void handleMemoryLimitExceeded(double usedGB, double limitGB);
