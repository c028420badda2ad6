#pragma once

#include "transform/transform.h"

// Removes a fixed number of characters from the start or the end of each cell of the chosen
// columns.
class TransformChop : public Transform
{
public:
    TransformChop();

    // "Columns", "Length", "From".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformChop>(); }
    // A copy of the upstream dataset with the chosen cells shortened; the summary counts changed
    // and unchanged cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
