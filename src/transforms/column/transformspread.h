#pragma once

#include "data/indexes.h"
#include "transform/transform.h"

// Pivots a key and a value column into one new column per distinct key, one row per group
// of rows that agree in all other columns.
class TransformSpread : public Transform
{
public:
    TransformSpread();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSpread>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // Both column options take the first upstream item; an empty list keeps their source.
    void setUpstream(const QList<SourceItem *> &upstream, bool newConnection) override;

private:
    // The spread itself, once both columns are known and the input has rows.
    Dataset spread(const Dataset &data, ColumnIndex keyColumn, ColumnIndex valueColumn,
                   const QString &missing, int minimum, int maximum);
};
