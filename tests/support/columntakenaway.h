#pragma once

// A column taken away from the left or the middle of a transform's input, for every kind:
// by an edit of the Remove Cols above it or by a file without it, saved before the items run
// again and after, and in copies of the scene in the session. The tables are split by the side
// the column is taken from and the way it goes, each part a test class of its own, so that
// each program ends well inside its time limit.

#include <QMetaType>

enum class TakenFrom { Left, Middle };
enum class Narrowed { UpstreamEdit, InputFile };
// How a copy of the scene in the session comes to life: an undo or redo state whose items run
// again, one whose items take over the outgoing scene's results (Auto run off), and a state
// copied from one that never ran (a redo state taken of an undo state).
enum class SessionCopy { RunAgain, ResultsTakenOver, CopyOfCopy };

Q_DECLARE_METATYPE(TakenFrom)
Q_DECLARE_METATYPE(Narrowed)
Q_DECLARE_METATYPE(SessionCopy)

// The rows of the table of a column taken from `takenFrom` by `narrowed` (columns transform,
// takenFrom, narrowed, autoRun): every kind, Auto run on and off.
void addColumnTakenAwayRows(TakenFrom takenFrom, Narrowed narrowed);
// One row of that table, its data fetched from the current test row. A document names
// columns by their places, and the place of a column taken from the left or the middle is
// another column's now: the text never names that other column, and a save that leaves a
// column out says so (columnChoicesASaveLeavesOut) naming only columns truly gone. Open, the
// options keep the column: once it is back they give the first run's rows; the saved document
// gives the rows the open one gives on the narrowed input, and, once the column is back, the
// first run's rows unless the save said it left a column out.
void checkColumnTakenAway();
// The rows of the table of session copies of a column taken from `takenFrom` by `narrowed`
// (columns transform, takenFrom, narrowed, road, setInEditor): every kind and Unique set in
// its editor, every kind of copy.
void addColumnKeptInSessionCopiesRows(TakenFrom takenFrom, Narrowed narrowed);
// One row of that table: a column taken away is left out of the option's document text, but
// the option keeps it until the user takes it out; a copy of the scene in the session keeps it
// too, whether its items run again or take over the results: a save of the copy names it first,
// as one of the scene does, and once the column is back the copy gives the first run's rows.
void checkColumnKeptInSessionCopies();
