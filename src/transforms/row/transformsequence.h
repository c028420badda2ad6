#pragma once

#include "transform/transform.h"

// Completes a sequence of integers or days held in one column of its one upstream dataset:
// a row for every member between the bounds that the column lacks, all rows sorted by the
// column, the other cells of the new rows blank, copied or set to one text.
class TransformSequence : public Transform
{
public:
    TransformSequence();

    // "How_Name", "Col_Name", the minimum and maximum options, "Order", "As_Name",
    // "User_Defined_Row_Value".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSequence>(); }
    // The input with the missing rows, sorted by the parsed values of the column (cells that
    // do not parse after the others, in input order). A date format that cannot be found or
    // bounds that make no sequence set `failed` and leave the input unchanged.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The bound values only while their type is "User defined" and fits the kind of values.
    QList<QPair<QString, bool>> parameterStates() const override;
    // True while the rows added are dates.
    bool usesDateFormats() const override;
};
