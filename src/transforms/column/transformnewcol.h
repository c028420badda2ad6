#pragma once

#include "transform/transform.h"

// Appends one column holding the same text in every row.
class TransformNewCol : public Transform
{
public:
    TransformNewCol();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformNewCol>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
