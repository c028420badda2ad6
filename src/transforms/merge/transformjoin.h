#pragma once

#include "transforms/merge/keymatchtransform.h"

// "Join": puts the bottom upstream dataset to the right of the top one, pairing rows by
// equal keys (inner, with optional left and right non-matching rows) or by row number.
class TransformJoin : public KeyMatchTransform
{
    Q_OBJECT

public:
    // The key options stand second and fourth.
    TransformJoin();

    // Options "By", "Column_1", "Include_Non_Matching_1", "Column_2",
    // "Include_Non_Matching_2", "Case_Sensitive", "Detailed_Report"; with user defaults
    // the key columns are guessed from the two inputs.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformJoin>(); }
    // Fails only for a result of more rows than a dataset holds; one input gives a copy of
    // it, missing options an empty result.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The key and report options are disabled when joining by row number.
    QList<QPair<QString, bool>> parameterStates() const override;

private:
    Dataset joinByRowNumber(const Dataset &top, const Dataset &bottom, bool includeTop,
                            bool includeBottom);
    Dataset joinByKey(const Dataset &top, const Dataset &bottom, const Parameter &topKey,
                      const Parameter &bottomKey, bool includeTop, bool includeBottom,
                      bool caseSensitive, bool detailed, bool &failed);
};
