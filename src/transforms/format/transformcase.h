#pragma once

#include "transform/transform.h"

struct InPlaceCounts;

// Changes the letter case of the text in the chosen columns of its one upstream dataset:
// lower, upper, title, sentence, two camel cases, kebab, snake or inverted case.
class TransformCase : public Transform
{
public:
    TransformCase();

    // "Columns", "Case", "Keep_Upper".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCase>(); }
    // A copy of the upstream dataset with the chosen cells converted; the summary counts
    // the changed and unchanged cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Keep_Upper" is enabled for title and sentence case only.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The choice texts of "Case", in index order.
    static QStringList caseChoices();
    // `text` converted by the case of choice `index` (0 to 8); keepUpper matters for title
    // and sentence case only.
    static QString convert(const QString &text, int index, bool keepUpper);

private:
    // Converts the cells of the chosen columns of data, counting the changed and unchanged
    // ones; progress every 1000 rows.
    InPlaceCounts convertColumns(Dataset &data, const QList<ColumnIndex> &columns, int index,
                                 bool keepUpper);
};
