/*
 * Declares a Transform subclass that sets up its options from upstream, copies itself through
 * cloneAs and yields its Dataset in execute.
 */
#pragma once

#include "transform/transform.h"

// Appends a column of new random identifiers.
class TransformUUID : public Transform
{
public:
    TransformUUID();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformUUID>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
