#pragma once

#include "transform/transform.h"

#include <QStringList>

// Counts the sequences of consecutive words (n-grams) in the text of one column, or sums
// the numbers of another column over the rows where each occurs.
class TransformNgram : public Transform
{
public:
    TransformNgram();

    // "Column", "Min_N", "Max_N", "Sum", "Case_Sensitive", "Drilldown".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformNgram>(); }
    // One row per distinct n-gram: text, words, count or sum; longer n-grams first, then
    // larger totals, then the text by code units. Fails when "Max_N" is below "Min_N".
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // The words of `text` in order: maximal runs of letters, decimal digits and the
    // apostrophe; lower-cased when not caseSensitive.
    static QStringList splitWords(const QString &text, bool caseSensitive);
    // Every window of minN words in text order, then of minN + 1 words, up to maxN.
    static QList<QStringList> wordNgrams(const QString &text, int minN, int maxN,
                                         bool caseSensitive);
};
