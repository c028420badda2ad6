#pragma once

#include "transform/transform.h"

#include <QList>
#include <QVector>

// Keeps a subset of the rows of its one upstream dataset: spread evenly, from the top or
// the bottom, or drawn at random from a stored seed, always in input order.
class TransformSample : public Transform
{
public:
    TransformSample();

    // "Rows", "Spread", "Seed", "Disable".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSample>(); }
    // The chosen rows with the upstream columns, references and header. A stored choice
    // that names none of the spreads sets `failed`.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Seed" only for the random spreads; nothing but "Disable" while it is on.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The row indexes, ascending, that "Randomly (for quality)" keeps: k draws from the
    // pool of rows 0 .. n - 1, each taking the entry at floor(size * x / 2^32) out of the
    // remaining pool (kept in order).
    static QVector<int> qualityDraw(int n, int k, quint32 seed);
};
