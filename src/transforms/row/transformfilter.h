#pragma once

#include "transform/transform.h"

struct FilterTerms;

// Keeps or removes the rows of its one upstream dataset by a list of column, operator and
// value terms (the "Columns" option), comparing dates, numbers or texts per column. Columns,
// header and column references pass through unchanged; only rows go.
class TransformFilter : public Transform
{
public:
    TransformFilter();

    // "Columns" (filter terms on the first upstream item), "Case_Sensitive", "Disable".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformFilter>(); }
    // The upstream rows that pass the terms, in order. Without exactly one upstream item or
    // with an option missing the result is empty and no summary is set. A term on a column
    // the input lacks fails the item at the column check before the run (checkColumnOptions);
    // the run reads the terms as kept, so such a term never tests every column. A regular
    // expression that does not compile sets `failed` with a warning quoting it.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Columns" and "Case_Sensitive" are enabled while "Disable" is off.
    QList<QPair<QString, bool>> parameterStates() const override;

private:
    // True, with a message naming it, when a term's regular expression does not compile.
    static bool hasInvalidPattern(const FilterTerms &terms, QString &message);
};
