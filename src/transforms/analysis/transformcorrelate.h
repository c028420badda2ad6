#pragma once

#include "transform/transform.h"

// The Pearson correlation of every pair of chosen numeric columns of its one upstream
// dataset, as a square table with the column names down the first column.
class TransformCorrelate : public Transform
{
public:
    TransformCorrelate();

    // "Columns".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCorrelate>(); }
    // The correlation table; pairs are taken per pair of columns from the rows where both
    // cells are numbers. Cells without a result read "N/A" and are explained in warnings.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
