#pragma once

#include <QtGlobal>

#include <functional>

// Spreading independent pieces of work (one per column, say) over the cores that other
// processes leave idle at the moment.

// The helper threads worth starting beside the calling thread for `pieces` pieces of about
// `cellsPerPiece` cells each: none for small work, else one per idle core (the calling
// thread's own core not counted), at most one per piece beyond the first. Inside a piece of a
// runInParallel with helpers, the idle cores are shared out among its threads.
int idleHelperThreads(int pieces, qint64 cellsPerPiece);

// Runs work(i) once for every i in 0 .. count - 1: on the calling thread and on `helpers`
// helper threads, each taking the next piece not yet taken. work must touch nothing shared
// but what it only reads, and must not report progress or send signals from a helper. An
// exception thrown by work (on any thread) stops the taking of further pieces and is
// rethrown on the calling thread once every helper has finished its current piece.
void runInParallel(int count, int helpers, const std::function<void(int)> &work);
