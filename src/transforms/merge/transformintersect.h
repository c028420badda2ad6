#pragma once

#include "transform/transform.h"

// "Intersect": keeps the rows of the top upstream dataset whose key also occurs in
// the bottom one, in the top's order, duplicates included.
class TransformIntersect : public Transform
{
    Q_OBJECT

public:
    TransformIntersect() = default;

    int typeId() const override;
    QSet<QString> keywords() const override;
    int category() const override;
    bool isAdvanced() const override;
    bool canCompareChanges() const override;
    bool keepsDrilldown() const override;
    // Options "Column_1", "Column_2", "Case_Sensitive"; with user defaults the key columns
    // are guessed from the two inputs.
    void createParameters(const QList<Node*>& upstream, bool useUserDefaults) override;
    Transform* clone() const override;
    QString displayName() const override;
    QString name() const override;
    // Never fails; one input gives its columns and header without rows, missing options an
    // empty result.
    Dataset execute(const QList<Node*>& inputs, bool& failed) override;
    // Swaps the key options (source and value) when their items changed places.
    bool inputOrderChanged(const QList<Node*>& inputs) override;
    QString description() const override;
    int minInputs() const override;
    int maxInputs() const override;
    bool usesDateFormats() const override;
    bool isKeyBased() const override;
    QString keyColumn1Name() const override;
    QString keyColumn2Name() const override;
    QString caseSensitiveName() const override;
};
