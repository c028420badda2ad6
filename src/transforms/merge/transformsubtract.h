#pragma once

#include "transform/transform.h"

// "Subtract": removes the rows of the top upstream dataset whose key occurs in the
// bottom one: all of them, or one top row per bottom row searched from the first or the last.
class TransformSubtract : public Transform
{
    Q_OBJECT

public:
    TransformSubtract() = default;

    int typeId() const override;
    QSet<QString> keywords() const override;
    int category() const override;
    bool isAdvanced() const override;
    bool canCompareChanges() const override;
    bool keepsDrilldown() const override;
    // Options "Column_1", "Column_2", "Match", "Case_Sensitive"; with user defaults the key
    // columns are guessed from the two inputs.
    void createParameters(const QList<Node*>& upstream, bool useUserDefaults) override;
    Transform* clone() const override;
    QString displayName() const override;
    QString name() const override;
    // Never fails; one input gives a copy of it, missing options an empty result.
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
