#pragma once

#include "transform/transform.h"

// Cuts every row of its one upstream dataset into several shorter rows at the same column
// positions: before columns whose names match, at a repeated header name, or every few
// columns from a start column.
class TransformSplitRows : public Transform
{
public:
    TransformSplitRows();

    // "Split_Rows", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSplitRows>(); }
    // One row per piece, padded to the widest piece. An invalid regular expression under a
    // pattern operator sets `failed`.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Case_Sensitive" unless the split goes every few columns.
    QList<QPair<QString, bool>> parameterStates() const override;
};
