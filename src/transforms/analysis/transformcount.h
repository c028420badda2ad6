#pragma once

#include "transform/transform.h"

// Counts how often each text of one column of its upstream dataset occurs: one output row
// per distinct text with its count, sorted by count or by text, with optional case folding
// and drill-down from each output row to the source rows holding the text.
class TransformCount : public Transform
{
public:
    TransformCount();

    // "Auto_New_Name", "New_Name", "Column", "Sort", "Order", "Case_Sensitive", "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCount>(); }
    // Two columns (text, count). Without exactly one upstream item the result is empty and
    // no summary is set; with no column chosen the result has the header only.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Name" is enabled while "Auto_New_Name" is off.
    QList<QPair<QString, bool>> parameterStates() const override;
};
