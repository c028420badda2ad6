#pragma once

#include "transform/transform.h"

#include <QDateTime>

// Adds a date-time stamp with the document, computer and user as a row or a column.
class TransformStamp : public Transform
{
public:
    TransformStamp();

    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformStamp>(); }
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    QList<QPair<QString, bool>> parameterStates() const override;
    // The stamp text for `format` at `now`: date-time codes before the first "!", then
    // "$(f)", "$(c)" and "$(u)" in one pass, then the text after the "!" unchanged.
    static QString stampText(const QString &format, const QDateTime &now);
};
