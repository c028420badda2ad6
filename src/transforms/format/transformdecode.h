#pragma once

#include "transform/transform.h"

// Decodes or encodes the cells of the chosen columns: Base64, URL percent-encoding, escaped HTML
// or escaped XML.
class TransformDecode : public Transform
{
public:
    TransformDecode();

    // "Columns", "Decode".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformDecode>(); }
    // A copy of the upstream dataset with the chosen cells converted; the summary counts changed
    // and unchanged cells.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;

    // The choice texts of "Decode", in index order ("<select>" first).
    static QStringList decodeChoices();
    // `text` converted by the choice of `index` (1 to 8); 0 and others give it unchanged.
    // Markup never loads a file or network resource.
    static QString convert(const QString &text, int index);
};
