#pragma once

#include "transform/transform.h"

// Rescales the numbers of the chosen columns so that they sum to a target, their maximum
// becomes a target, or their minimum and maximum land on two targets; over all values, per
// column or per row.
class TransformScale : public Transform
{
public:
    TransformScale();

    // "Columns", "From", "To", "By", "Of".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformScale>(); }
    // A copy of the upstream dataset with the chosen cells rescaled; cells that cannot be
    // scaled get an error text and are listed in the warnings. Fails on a stored choice that
    // names no choice.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
};
