#pragma once

#include "transform/transform.h"

// Finds rows whose values in the selected columns repeat an earlier row's, exactly or
// fuzzily, and removes them, keeps only them, or adds five columns of group information.
// The matching is the dedupe engine's (dedupeengine.h), which the duplicates explorer also
// runs with this transform's option names.
class TransformDedupe : public Transform
{
public:
    TransformDedupe();

    // "Columns", "Match_Type", "Fuzziness", "Case_Sensitive", "Ignore_Spaces",
    // "Ignore_Punctuation", "Dedupe_Mode", "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformDedupe>(); }
    // Runs the engine on the upstream dataset. Without exactly one upstream item or with an
    // option missing the result is empty and no summary is set; without key columns the
    // input passes through (without drill-down links).
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // Names of the options the item pane and the duplicates explorer look up.
    QString caseSensitiveName() const override { return QStringLiteral("Case_Sensitive"); }
    QString dedupeColumnsName() const override { return QStringLiteral("Columns"); }
    QString matchTypeName() const override { return QStringLiteral("Match_Type"); }
    QString ignoreSpacesName() const override { return QStringLiteral("Ignore_Spaces"); }
    QString ignorePunctuationName() const override { return QStringLiteral("Ignore_Punctuation"); }
    QString fuzzinessName() const override { return QStringLiteral("Fuzziness"); }
    QString dedupeModeName() const override { return QStringLiteral("Dedupe_Mode"); }
    // "Fuzziness" only for fuzzy matching; "Drilldown" only for exact removal.
    QList<QPair<QString, bool>> parameterStates() const override;
};
