#pragma once

#include "transform/transform.h"

// Moves the columns into the order held by reference in its option; columns it does not
// name follow in their upstream order.
class TransformReorder : public Transform
{
public:
    TransformReorder();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformReorder>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
