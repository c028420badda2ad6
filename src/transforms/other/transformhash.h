#pragma once

#include "transform/transform.h"

// Replaces every cell of the chosen columns by a one-way hash of its UTF-8 text, written in
// lower-case hexadecimal.
class TransformHash : public Transform
{
public:
    TransformHash();

    // "Columns", "Hashing", "Secret".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformHash>(); }
    // The upstream dataset with the chosen cells hashed; "<select>" leaves it unchanged. A
    // stored algorithm that names no choice fails the item.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Secret" only for HMAC-MD5.
    QList<QPair<QString, bool>> parameterStates() const override;

    // The algorithm choices in stored order, "<select>" first.
    static QStringList hashingChoices();
    // The digest of `text` by choice index (1..9) in lower-case hex; the text for 0.
    static QString hashText(const QString &text, int index, const QString &secret);
    // 128 bits from the system's random source, as 32 hex digits.
    static QString newSecret();
};
