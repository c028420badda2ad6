#pragma once

#include "transform/transform.h"

#include "data/indexes.h"

// Merges the rows of its upstream dataset that share the texts of the key columns (the
// "Column_Options" entries with operation 0) into one row per key, in order of first
// appearance, filling every other column by its operation; optionally adds a count column
// and drill-down links from each merged row to its source rows.
class TransformUnique : public Transform
{
public:
    TransformUnique();

    // "Column_Options", "Delim", "Concat_Ignore_Empty", "Count", "Case_Sensitive",
    // "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformUnique>(); }
    // One row per key. Without a key column the input passes through (the option counts as
    // not set: a run without a window fails the item). A key column that the input no longer
    // holds fails the item naming it; an operation code this program does not know leaves
    // its column empty with a warning.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // True while some column is Maximum or Minimum (they may compare dates).
    bool usesDateFormats() const override;
    // "Delim" and "Concat_Ignore_Empty" are enabled while some column is Concat or Concat
    // distinct.
    QList<QPair<QString, bool>> parameterStates() const override;
    // A gone key column fails the item; a gone column with another operation only fills its
    // own column and is left out with the warning. That holds for a column gone within the
    // session and for one a document names by a name the input lacks (the window saves its
    // Unique with the columns' names). A column a document names only by its place beyond
    // the input's cannot be told from the one that took its place: it fails too.
    bool goneColumnsFailItem(const Parameter &option, const QList<ColumnRef> &gone) const override;
};
