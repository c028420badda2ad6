#pragma once

#include "transform/transform.h"

// Keeps the selected columns and removes the others.
class TransformRemoveCols : public Transform
{
public:
    TransformRemoveCols();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformRemoveCols>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // After a new connection every column of the new source is selected again.
    void setUpstream(const QList<SourceItem *> &upstream, bool newConnection) override;
};
