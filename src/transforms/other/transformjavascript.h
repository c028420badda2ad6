#pragma once

#include "transform/transform.h"

// Adds one column computed per row by the user's JavaScript function over the row's cells
// (column variables "$(name)" and "$(n)" become its parameters).
class TransformJavascript : public Transform
{
public:
    TransformJavascript();

    // "New_Name", "Type_As", "Script".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformJavascript>(); }
    // The upstream dataset with the script's results in a new last column. Each run uses a
    // fresh engine, so nothing a script leaves behind reaches the next run. A script that
    // does not compile, a row that runs past the time limit (compiling the script and
    // turning a row's result into text count as the row's time), a script whose memory
    // passes its budget or the memory limit, or one the engine cannot find memory for,
    // fails the item and gives the upstream dataset without the new column.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // Longest time one row may run, in milliseconds (10 s unless changed, for tests).
    static int rowTimeLimit();
    static void setRowTimeLimit(int milliseconds);
    // Most memory, in MB, the process may gain while one run's script works (2 GB unless
    // changed, for tests). The engine ends a process that asks it for much more, so it is
    // stopped at this budget, and at the memory limit, whichever comes first.
    static int scriptMemoryBudgetMB();
    static void setScriptMemoryBudgetMB(int megabytes);
};
