/*
 * Rewrites the cells of the chosen columns as hex digests, picking the algorithm by the index of
 * the stored choice. The list of choices, the switch that computes a digest and the HMAC index all
 * depend on the same numbering. Execution checks the stored choice, copies the input and lets
 * InPlaceRewrite call back for the texts, with a table of digests already computed. The secret
 * matters only to HMAC-MD5, and a fresh random one is proposed whenever the parameters are
 * created.
 */
#include "transforms/other/transformhash.h"

#include "data/dataset.h"
#include "data/stringpool.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString HashingName = QStringLiteral("Hashing");
const QString SecretName = QStringLiteral("Secret");
// Position of "HMAC-MD5" in hashingChoices(); it must move along if that list changes.
const int HmacMd5Index = 9;

// Each byte becomes two hex digits, so a 16-byte MD5 digest gives 32 characters. Hex digits are
// plain ASCII, so reading them as Latin-1 loses nothing.
QString digest(const QString &text, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

TransformHash::TransformHash()
    : Transform(
          TransformDescriptor(21, QStringLiteral("Hash"), QStringLiteral("Hash"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges |
                      TransformTrait::HidesDisabledParameters)
              .failsOnGoneColumns({ColumnsName})
              .description(QStringLiteral("One-way hash selected columns."))
              .keywords({"hashing", "sha1", "sha2", "sha3", "sha256", "sha512", "keccak", "md5",
                         "hmac", "anonymize", "anonimise", "cryptographic", "pseudonymise",
                         "pseudonymize", "masking"}))
{
}

QStringList TransformHash::hashingChoices()
{
    // The positions are the case labels of hashText(), so inserting or reordering entries here
    // needs the same change there.
    return {QStringLiteral("<select>"),   QStringLiteral("SHA1"),       QStringLiteral("SHA-256"),
            QStringLiteral("SHA-512"),    QStringLiteral("SHA3-256"),   QStringLiteral("SHA3-512"),
            QStringLiteral("Keccak-256"), QStringLiteral("Keccak-512"), QStringLiteral("MD5"),
            QStringLiteral("HMAC-MD5")};
}

QString TransformHash::newSecret()
{
    quint32 words[4];
    // The system generator draws on the operating system's randomness instead of a seeded sequence
    // that could be repeated.
    QRandomGenerator::system()->fillRange(words);
    QString text;
    // Padding each word to 8 digits keeps the length at 32: a word of 0xab is written as
    // "000000ab", not "ab".
    for (quint32 word : words)
        text += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return text;
}

QString TransformHash::hashText(const QString &text, int index, const QString &secret)
{
    switch (index) {
    case 1:
        return digest(text, QCryptographicHash::Sha1);
    case 2:
        return digest(text, QCryptographicHash::Sha256);
    case 3:
        return digest(text, QCryptographicHash::Sha512);
    case 4:
        // SHA-3 and Keccak pad the message differently, so the same text gives different digests.
        // Qt's "RealSha3" values name the standardised SHA-3.
        return digest(text, QCryptographicHash::RealSha3_256);
    case 5:
        return digest(text, QCryptographicHash::RealSha3_512);
    case 6:
        return digest(text, QCryptographicHash::Keccak_256);
    case 7:
        return digest(text, QCryptographicHash::Keccak_512);
    case 8:
        return digest(text, QCryptographicHash::Md5);
    case HmacMd5Index:
        return hmacMd5(text, secret);
    // Index 0 and any index outside the list give the text back unhashed.
    default:
        return text;
    }
}

void TransformHash::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QStringList choices = hashingChoices();
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    // The first choice is the placeholder that hashes nothing, hence the warning flag set on it.
    addOption(new Parameter(T::Selection, HashingName, QStringLiteral("Algorithm"), choices.first(),
                            choices),
              QStringLiteral("Select the hashing algorithm."), useUserDefaults,
              [](Parameter &option) { option.setWarnWhenFirstChoice(true); });
    // Every creation draws a new secret, so equal texts get different HMAC values in two items
    // unless they are given the same secret.
    addOption(new Parameter(T::Text, SecretName, QStringLiteral("Secret"), newSecret()),
              QStringLiteral("Secret key for HMAC-MD5."), NotRemembered);
}

QList<QPair<QString, bool>> TransformHash::parameterStates() const
{
    const Parameter *hashing = parameter(HashingName);
    if (!hashing)
        return {};
    return {{SecretName, hashing->selectionIndex() == HmacMd5Index}};
}

Dataset TransformHash::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *hashing = parameter(HashingName);
    if (!columns || !hashing) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    // Checked before the index is used; on a problem the input is returned unhashed, together with
    // the warning.
    const QString choiceProblem = hashing->unknownChoiceMessage();
    if (!choiceProblem.isEmpty()) {
        failed = true;
        m_warnings << choiceProblem;
        return *input;
    }
    Dataset result = *input;
    const int index = hashing->selectionIndex();
    const Parameter *secretOption = parameter(SecretName);
    InPlaceCounts counts;
    // For "<select>" the counts keep their initial state and the copy is returned untouched.
    if (index != 0) {
        if (index == HmacMd5Index && !secretOption) {
            // Without a key there is nothing to hash with: every chosen cell becomes empty.
            const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
            counts = rewrite.run(
                result, *this, [](const QString &, RowIndex, ColumnIndex) { return QString(); },
                InPlaceRewrite::ByText);
        } else {
            const QString secret = secretOption ? secretOption->stringValue() : QString();
            const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
            // Repeated values are hashed once per run.
            QHash<QString, QString> digests;
            // The text alone can serve as the key of the table because algorithm and secret are
            // fixed for the whole run. The lambda holds the secret and the table by reference, so
            // both must outlive this call.
            counts = rewrite.run(
                result, *this,
                [index, &secret, &digests](const QString &text, RowIndex, ColumnIndex) {
                    auto it = digests.constFind(text);
                    if (it == digests.constEnd())
                        it = digests.insert(text, hashText(text, index, secret));
                    return it.value();
                },
                InPlaceRewrite::ByText);
        }
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
