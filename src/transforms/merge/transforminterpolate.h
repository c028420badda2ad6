#pragma once

#include "transform/transform.h"

// "Interpolate": adds one column to the top upstream dataset holding, for the number in the
// top sample column, the value read off the numeric (x, y) samples of the bottom upstream
// dataset: the nearest sample's y (piecewise) or the straight line between the two
// neighbouring samples (linear); beyond the samples, the y of the nearest end.
class TransformInterpolate : public Transform
{
    Q_OBJECT

public:
    TransformInterpolate();

    // "Auto_New_Name", "New_Name", "Top_Sample_Column", "Bottom_Sample_Column",
    // "Bottom_Value_Column", "Interpolation_Type"; with user defaults the numeric columns
    // of small inputs are chosen.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformInterpolate>(); }
    // Fails when the bottom dataset gives no numeric sample, when "Interpolation_Type" holds
    // a text that is none of its choices or when a chosen column lies outside its dataset.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The top sample column follows the first input, both bottom columns the second.
    void setUpstream(const QList<SourceItem *> &upstream, bool newConnection) override;
    // Swaps the sample options when their items changed places, clearing the value column.
    bool inputOrderChanged(const QList<SourceItem *> &inputs) override;
    QList<QPair<QString, bool>> parameterStates() const override;
};
