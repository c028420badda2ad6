#pragma once

#include "transform/transform.h"

// A profile of the chosen columns of its one upstream dataset: one row per metric (counts
// of kinds of values, lengths, numeric ranges, optionally statistics and dates, the most
// frequent values) and one column per chosen column.
class TransformSummary : public Transform
{
public:
    TransformSummary();

    // "Columns", "Check_For_Dates", "Check_Stats".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSummary>(); }
    // The metric table; "N/A" where a figure cannot be computed.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
};
