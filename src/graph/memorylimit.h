#pragma once

// What happens when the process passes the memory limit during processing. Passing the limit
// never throws: it requests a stop of the run (the flag the run loop and the items test
// between steps), and once the run has ended the installed handler ends the program.

// The window side of the memory limit, installed by the main window (not owned).
class MemoryLimitHandler
{
public:
    virtual ~MemoryLimitHandler() = default;
    // Asks whether to go on with a raised limit. True with the new limit in *newLimitGB to go
    // on; false to stop.
    virtual bool askToRaiseMemoryLimit(double usedGB, double limitGB, double *newLimitGB) = 0;
    // Called once a run stopped at the limit has ended: frees the data, tells the user, saves
    // the auto-recovery file and ends the program with exit code 1.
    virtual void endAtMemoryLimit() = 0;
};

// Installs the handler; null removes it.
void setMemoryLimitHandler(MemoryLimitHandler *handler);
MemoryLimitHandler *memoryLimitHandler();

// Called with the memory in use and the limit (GB) when use exceeds the limit. In a
// command-line run, or without a handler, logs the figures and requests the stop at once (no
// dialog may wait for an answer). Otherwise asks the handler: raising stores the new limit and
// returns true; stopping requests the stop. Returns false once the stop is requested (later
// calls return false without asking again).
bool handleMemoryLimitExceeded(double usedGB, double limitGB);

// True after the run was asked to stop at the memory limit.
bool memoryLimitReached();
// Called when a run has ended: after a stop at the memory limit, hands over to the handler's
// endAtMemoryLimit() (once, however many runs follow). Without a handler the flag stays set for the
// caller of the run (the command-line run turns it into its exit code).
void finishRunAtMemoryLimit();
// Clears the flag (part of resetting the graph's program-wide state).
void resetMemoryLimitStop();
