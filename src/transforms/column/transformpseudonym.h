#pragma once

#include "transform/transform.h"

// Adds a column holding a seeded pseudonym (prefix and zero-filled number) for the value of
// the chosen column; equal values share a pseudonym.
class TransformPseudonym : public Transform
{
public:
    TransformPseudonym();

    // "Auto_New_Name", "New_Name", "Column", "Prefix", "Start_At", "Seed".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformPseudonym>(); }
    // The upstream dataset with the pseudonym column at the right.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "New_Name" only while "Auto_New_Name" is off.
    QList<QPair<QString, bool>> parameterStates() const override;

    // Width of the zero fill for `rows` rows: the smallest w with 10^w >= rows, 0 for none.
    static int fillWidth(qint64 rows);
};
