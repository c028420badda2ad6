#pragma once

#include "transform/transform.h"

// Keeps or removes one contiguous run of rows of its one upstream dataset, from a From row
// to a To row, each found by position or by a one-term condition. Columns, header and row
// order pass through unchanged.
class TransformSlice : public Transform
{
public:
    TransformSlice();

    // "Keep_Remove", the From options, the To options and "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSlice>(); }
    // The rows of the slice ("Keep") or all others ("Remove"); without a slice "Keep" gives
    // no rows and "Remove" every row. Without exactly one upstream item or with an option
    // missing the result is empty and no summary is set. A bound's column the input lacks
    // fails the item at the column check before the run (checkColumnOptions). A choice or
    // operator text naming nothing or a regular expression that does not compile sets
    // `failed` with a warning naming it.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // The column, operation and value options only while their mode searches by condition;
    // "From_Plus" and "To_Minus" only for "Start plus" and "End minus".
    QList<QPair<QString, bool>> parameterStates() const override;
    bool emptyValueHasMeaning(const Parameter &option) const override;
};
