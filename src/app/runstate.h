#pragma once

// Process-wide state of runs: the stop flag, the stop signals, the files a run may leave
// behind and the memory figure, with the test hooks that reset them.

#include <QString>

#include <functional>

// Set by the Stop action and at the memory limit; read by the run loop and by items while
// they work.
extern bool stopRequested;

// Stop signals (SIGINT, SIGTERM) of a run without a window: the first is only recorded and
// turned into stopRequested at the run's next progress point (pollStopSignal), so that the
// run can leave its targets as they were; a second ends the program at once with exit code 1.
void installStopSignalHandlers();
// The number of the first stop signal received, 0 when none.
int stopSignalReceived();
// Sets stopRequested when a stop signal has come; returns stopRequested.
bool pollStopSignal();
// Tests: called at every pollStopSignal() before the flag is read, so that a stop can come
// while a long walk is under way; an empty function removes it (resetRunState too).
void setStopPollHook(std::function<void()> hook);

// Files that only this run made and nobody else needs (the temporary file of an atomic save,
// a target's previous contents kept aside until the run ends). A second stop signal, which
// ends the program at once, removes them before it exits. The list has a fixed room, so the
// signal handler reads it without allocating; a path that does not fit is not listed.
// Returns the slot, -1 when not listed.
int registerDisposableFile(const QString &path);
// Takes a file off the list (it was renamed into place or removed); -1 is ignored.
void unregisterDisposableFile(int slot);

// Lists the temporary file of an atomic save (a QSaveFile) while it is open: the name is the
// one the open descriptor has, read from /proc/self/fd. Off the list when destroyed.
class DisposableTemporaryFile
{
public:
    explicit DisposableTemporaryFile(int descriptor);
    ~DisposableTemporaryFile();
    DisposableTemporaryFile(const DisposableTemporaryFile &) = delete;
    DisposableTemporaryFile &operator=(const DisposableTemporaryFile &) = delete;

private:
    int m_slot = -1;
};

// Memory in use by the process in GB; the default reads the process figure. Tests install
// their own reader; an empty function restores the default.
void setMemoryUsageReader(std::function<double()> reader);
// Memory use in GB, read from the reader at most every 250 ms (cached in between); `fresh`
// reads it now, for a figure shown once after a read or a deletion.
double currentMemoryUsageGB(bool fresh = false);

// Clears the stop flag and the cached memory figure (tests; resetGraphGlobals in
// graph/runstate.h resets the graph layer's values with them).
void resetRunState();
