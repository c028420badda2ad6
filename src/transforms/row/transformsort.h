#pragma once

#include "transform/transform.h"

// Reorders the rows of its one upstream dataset by a list of columns, each ascending or
// descending, comparing dates and numbers by value when asked ("intelligent" sort), and can
// append a "Rank" column. The sorting itself is Dataset::sort.
class TransformSort : public Transform
{
public:
    TransformSort();

    // "Columns", "Rank_Add", "Rank_Types", "Rank_By", "Intelligent_Sort",
    // "Locale_Aware_Sort", "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSort>(); }
    // The upstream rows in sorted order (plus the rank column when asked); the sort report
    // goes to info(). Without exactly one upstream item or with an option missing the result
    // is empty and no summary is set.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Rank_Types" and "Rank_By" are enabled while "Rank_Add" is on.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The "Rank_Types" tool tip: every rank type with its description.
    static QString rankTypesToolTip();
};
