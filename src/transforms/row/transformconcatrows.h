#pragma once

#include "transform/transform.h"

// Joins runs of consecutive rows of its one upstream dataset into single wider rows: every
// n rows, at rows started by a cell that meets (or stops meeting) a condition, or by runs
// of equal keys.
class TransformConcatRows : public Transform
{
public:
    TransformConcatRows();

    // "Mode", "Rows", "While_Or_Until", "Matches", "Value", "Key_Column",
    // "Repeat_Key_Column", "Case_Sensitive", "Concat_Value".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformConcatRows>(); }
    // The joined rows, padded to the widest. A stored choice naming nothing or an invalid
    // regular expression under a pattern operator sets `failed`.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // Each mode's options only while it is chosen.
    QList<QPair<QString, bool>> parameterStates() const override;
    bool emptyValueHasMeaning(const Parameter &option) const override;

private:
    // The modes' joins into result. False ends the run with result as it is (a fault set
    // `failed`, or a stop).
    bool concatFixed(const Dataset &data, Dataset &result, bool &failed);
    bool concatVariable(const Dataset &data, Dataset &result, bool &failed);
    bool concatByKey(const Dataset &data, Dataset &result, bool &failed);
};
