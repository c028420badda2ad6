#pragma once

#include "transform/transform.h"

// Adds a column of seeded pseudo-random reals, integers, dates or listed texts; the same
// seed and options always give the same column.
class TransformRandom : public Transform
{
public:
    TransformRandom();

    // "New_Name", "Type", "Seed", "Minimum_Real", "Maximum_Real", "Minimum_Int",
    // "Maximum_Int", "Minimum_Date", "Maximum_Date", "Date_Format", "Text_Values".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformRandom>(); }
    // The upstream dataset with the new column. Bounds whose minimum is not below their
    // maximum fill the column with "Error: min >= max" and warn; the flow goes on.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The bounds of the chosen type only.
    QList<QPair<QString, bool>> parameterStates() const override;
};
