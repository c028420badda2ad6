#pragma once

#include "transform/transform.h"

// Appends a "true"/"false" column comparing, row by row, the cell of one chosen column with
// the cell of another by one comparison operator (as dates, numbers or texts).
class TransformCompare : public Transform
{
public:
    TransformCompare();

    // "Auto_New_Name", "New_Name", "Column1", "Comparison", "Column2", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCompare>(); }
    // The upstream copy plus the comparison column, named "first symbol second" or by
    // "New_Name"; the summary counts true and false rows. Without exactly one upstream item
    // the result is empty and no summary is set. A column never chosen, or a chosen column the
    // input no longer has, leaves the new column empty and unnamed (the unset warning or the
    // column check names it). A "Comparison" text naming no operator sets `failed` with a warning
    // naming it and claims no counts.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Name" is enabled only while "Auto_New_Name" is off.
    QList<QPair<QString, bool>> parameterStates() const override;
};
