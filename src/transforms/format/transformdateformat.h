#pragma once

#include "transform/transform.h"

#include <QStringList>

// Rewrites the date and time texts of the chosen columns from one format and locale to
// another; values that do not parse are listed and left, emptied or replaced.
class TransformDateFormat : public Transform
{
public:
    TransformDateFormat();

    // "Columns", "Input_Locale", "Input", "Output_Locale", "Output", "Non_Date",
    // "User_Defined"; the two formats are guessed from the upstream data.
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformDateFormat>(); }
    // A copy of the upstream dataset with the dates rewritten; the summary counts changed
    // and unchanged cells. Fails on a locale or stored choice that names nothing.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;

    // The input and output formats guessed for `data` from the preferred `dateFormats`.
    static QPair<QString, QString> guessFormats(const Dataset *data,
                                                const QStringList &dateFormats);
};
