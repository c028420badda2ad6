#pragma once

#include "transform/transform.h"

// Inserts blank, copied or user-defined rows above or below the rows of its one upstream
// dataset that qualify (every row, rows matching a condition, the first or the last row), a
// fixed number per row or a number read from a column. Input rows and columns are kept.
class TransformNewRows : public Transform
{
public:
    TransformNewRows();

    // The eleven options, from "Number_How_Name" to "Match_Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformNewRows>(); }
    // The input rows with the new rows in place. Without exactly one upstream item the result
    // is empty; with an option missing it is empty with the summary "No changes". Number
    // cells that are not numbers, negative or above the "Number value" maximum add no rows
    // and are listed in warnings. A choice or operator text naming nothing, a regular
    // expression that does not compile, or a result beyond the row limit sets `failed` with a
    // warning naming it. A number or match column the input no longer has fails the item
    // before it runs: the column check names it.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // Options shown only where they apply (see the options' descriptions in the help).
    QList<QPair<QString, bool>> parameterStates() const override;
};
