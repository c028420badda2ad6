#pragma once

#include "transform/transform.h"

// Checks its upstream dataset against a rule set, records every fail on its output for the
// data view, optionally drops rows by fail severity, and fails when an Error rule fails
// while still passing its output on.
class TransformVerify : public Transform
{
public:
    TransformVerify();

    // "Rules", "Case_Sensitive", "Keep_Remove_rows", "No_Fail", "No_Info", "No_Warning",
    // "No_Error".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformVerify>(); }
    // The upstream rows (some removed when asked) with the fails recorded; `failed` when an
    // Error rule failed (the output is still the result) or a rule cannot be checked.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
    // True when a listed column of the rule set is typed Date.
    bool usesDateFormats() const override;
    // A gone column with a ticked rule fails the item: its rows would pass unchecked. One
    // with none is left out with the warning.
    bool goneColumnsFailItem(const Parameter &option, const QList<ColumnRef> &gone) const override;
};
