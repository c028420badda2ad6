#pragma once

#include "transform/transform.h"

// Scores the numbers of one column by standard deviations from the mean or by
// inter-quartile ranges outside the quartiles, and caps, removes, keeps or replaces the
// values whose score lies beyond a threshold.
class TransformOutliers : public Transform
{
public:
    TransformOutliers();

    // "Column", "Score_By", "Threshold", "Action", "New_Value", "Non_Numeric", "Add_Scores".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformOutliers>(); }
    // A copy of the input with the outliers acted on (and a "Score" column when asked);
    // fails on a stored choice that names none of its option's choices.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Value" only for "Set value", "Non_Numeric" for every action but capping.
    QList<QPair<QString, bool>> parameterStates() const override;
};
