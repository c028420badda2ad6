#pragma once

#include "transform/transform.h"

#include <QRegularExpression>
#include <QString>

// True when the lower-cased word is a surname particle ("van", "de", ...).
bool isSurnameParticle(const QString &word);
// True when the lower-cased word without its dots is a name suffix ("Jr.", "Ph.D.", ...).
bool isNameSuffix(const QString &word);
// True when the word, without one trailing dot and lower-cased, is an honorific ("Dr.").
bool isNameTitle(const QString &word);
// A copy of the shared separator of name words: runs of white space and commas.
QRegularExpression nameSeparator();

// Splits the personal names of one chosen column into up to five new columns: "Honorific",
// "First", "Middle", "Last" and "Suffix".
class TransformSplitName : public Transform
{
public:
    TransformSplitName();

    // "Column", "Label", "Title", "Custom_Title", "First", "Middle", "Last", "Num_Last",
    // "Suffix", "Custom_Suffix".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformSplitName>(); }
    // A copy of the upstream dataset with one new column per part switched on; information
    // lines count the rows in which a part came out empty.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Custom_Title", "Num_Last" and "Custom_Suffix" follow "Title", "Last" and "Suffix".
    QList<QPair<QString, bool>> parameterStates() const override;
};
