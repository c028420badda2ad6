#pragma once

#include "transform/transform.h"

// Adds one column computed per row by the user's JavaScript function over the row's cells
// (column variables "$(name)" and "$(n)" become its parameters).
class TransformJavascript : public Transform
{
public:
    TransformJavascript();

    // "New_Name", "Type_As", "Script".
    void createParameters(const QList<Node *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformJavascript>(); }
    // The upstream dataset with the script's results in a new last column. Each run uses a
    // fresh engine, so nothing a script leaves behind reaches the next run. A script that
    // does not compile, or a row that runs past the time limit, fails the item and gives
    // the upstream dataset without the new column.
    Dataset execute(const QList<Node *> &inputs, bool &failed) override;

    // Longest time one row may run, in milliseconds (10 s unless changed, for tests).
    static int rowTimeLimit();
    static void setRowTimeLimit(int milliseconds);
};
