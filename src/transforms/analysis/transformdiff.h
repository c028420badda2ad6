#pragma once

#include "transform/transform.h"

// Lists the differences between the top and the bottom upstream dataset: columns on one
// side only, renamed columns, changed values and rows on one side only; rows are matched
// by position or by a key column on each side.
class TransformDiff : public Transform
{
public:
    TransformDiff();

    // "By", "Top_Key_Column", "Bottom_Key_Column", "Sort_by_Key", "Case_Sensitive",
    // "Max_Diffs".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformDiff>(); }
    // One row per difference under a fixed header; "Not compared" with a warning when the
    // inputs or key columns needed are missing.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The key options only in key mode.
    QList<QPair<QString, bool>> parameterStates() const override;
    // The top key column always belongs to the upper of the two items.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;
};
