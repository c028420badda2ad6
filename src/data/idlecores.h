#pragma once

// How many threads a large pass may spread over without crowding other processes.

#include <QString>

// The processors this process may run on: those its affinity mask allows (a start under
// taskset, a container's cpuset), fewer where its control group's processor quota (cgroup v2
// "cpu.max") gives it less time than that; the processors online when neither can be read.
// At least 1. Worked out once.
int usableProcessorCores();

// The cores other processes leave idle: the usable cores less what the other processes keep busy,
// taken as the larger of the one-minute load average and the threads running right now (both
// from /proc/loadavg, less the calling thread), at least 1. All cores when the load cannot be
// read. Every call is noted for the run's report (parallelUseText).
int idleProcessorCores();

// The cores idle for given figures: `cores` processors, the one-minute `loadAverage` and
// `running` threads runnable now, both counting the calling thread. At least 1.
int idleProcessorCores(int cores, double loadAverage, int running);

// Forgets what earlier passes noted: call when a run starts.
void resetParallelUse();
// Notes that a pass ran on `threads` threads (the calling thread counted).
void noteThreadsUsed(int threads);
// One line on the threads the passes since resetParallelUse() used and why: how many at
// most, the cores, and what the other processes kept busy when it was decided.
QString parallelUseText();
