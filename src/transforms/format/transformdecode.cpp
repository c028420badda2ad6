/*
 * Converts cell texts to or from Base64, percent-encoding, escaped HTML and escaped XML. The index
 * of the selected choice is the link between the parts: decodeChoices() gives the texts in index
 * order, execute() reads the selected index, and convert() switches on it. convert() keeps no
 * state, so it can be used without a transform object, and execute() merely applies it to a copy
 * of the input.
 */
#include "transforms/format/transformdecode.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString DecodeName = QStringLiteral("Decode");

// The values are positions in the list of decodeChoices(). Reordering or inserting an entry in one
// place requires the same change in the other, or a choice would run the wrong conversion.
enum DecodeIndex {
    NoConversion = 0,
    FromBase64,
    ToBase64,
    FromUrl,
    ToUrl,
    FromHtml,
    ToHtml,
    FromXml,
    ToXml
};

// The resource provider of HTML parsing: markup in a cell (an image, a style sheet) must
// never make the program read a file or reach the network.
class NoResources : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// The decoded bytes are read as UTF-8 and cut at the first NUL byte. "QUJD" gives "ABC", while
// "QQBC" decodes to the bytes 41 00 42 (hex) and gives just "A".
QString fromBase64(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// Undoes the five predefined XML entities only; numeric references such as "&#65;" stay as they
// are.
QString fromEscapedXml(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // The ampersand has to come last. "&amp;lt;" then correctly gives "&lt;"; replaced first, it
    // would produce a new "&lt;" that a later step turned into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString fromEscapedHtml(const QString &text)
{
    // One per call: a document kept for the life of the process would outlive the
    // application object.
    NoResources provider;
    // The text is parsed as real HTML, so tags disappear and runs of blanks collapse, besides the
    // entities being decoded. "<b>a</b> &lt; b" gives "a < b". Encoding a text and decoding it
    // again can therefore lose spacing.
    QString plain = QTextDocumentFragment::fromHtml(text, &provider).toPlainText();
    // Rendering turns a non-breaking space into U+00A0; the decoded value is plain text.
    plain.replace(QChar(0x00A0), QLatin1Char(' '));
    return plain;
}

} // namespace

TransformDecode::TransformDecode()
    : Transform(TransformDescriptor(14, QStringLiteral("Decode"), QStringLiteral("Decode"),
                                    CategoryFormat)
                    .traits(TransformTrait::Advanced | TransformTrait::CanCompareChanges)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Convert to/from Base64 encoding, URL encoding, "
                                                "escaped HTML or escaped XML."))
                    .keywords({"decodings", "encodings", "encodes", "html", "xml", "escaping",
                               "escaped", "urls", "base64", "decodes"}))
{
}

QStringList TransformDecode::decodeChoices()
{
    return {QStringLiteral("<select>"),           QStringLiteral("From Base64 encoding"),
            QStringLiteral("To Base64 encoding"), QStringLiteral("From URL encoding"),
            QStringLiteral("To URL encoding"),    QStringLiteral("From escaped HTML"),
            QStringLiteral("To escaped HTML"),    QStringLiteral("From escaped XML"),
            QStringLiteral("To escaped XML")};
}

QString TransformDecode::convert(const QString &text, int index)
{
    switch (index) {
    case FromBase64:
        return fromBase64(text);
    case ToBase64:
        // Base64 output is plain ASCII, so reading it as Latin-1 loses nothing; the characters
        // themselves are encoded from their UTF-8 bytes.
        return QString::fromLatin1(text.toUtf8().toBase64());
    case FromUrl:
        // The document's own decoding: every decoded character is kept, a U+FEFF at the
        // start and a NUL included.
        return percentDecode(text);
    case ToUrl:
        // Everything but letters, digits and "-", ".", "_", "~" is encoded, separators included:
        // "a b/c" becomes "a%20b%2Fc".
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    case FromHtml:
        return fromEscapedHtml(text);
    case ToHtml:
        return text.toHtmlEscaped();
    case FromXml:
        return fromEscapedXml(text);
    case ToXml:
        return xmlEscape(text);
    default:
        return text;
    }
}

void TransformDecode::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    const QStringList choices = decodeChoices();
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    // The default choice converts nothing, so the option is set to warn while it is still
    // selected.
    addOption(new Parameter(ParameterType::Selection, DecodeName, QStringLiteral("Change"),
                            choices.first(), choices),
              QStringLiteral("Select how to decode/encode the data."), useUserDefaults,
              [](Parameter &option) { option.setWarnWhenFirstChoice(true); });
}

Dataset TransformDecode::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *decode = parameter(DecodeName);
    // A missing option ends the run with an empty dataset but not as a failure.
    if (!columns || !decode) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const int index = decode->selectionIndex();
    InPlaceCounts counts;
    // With "<select>" no cell is visited, and the result is the unaltered copy.
    if (index != NoConversion) {
        const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
        // The callback ignores row and column: equal texts give equal results, whichever cell they
        // stand in.
        counts = rewrite.run(
            result, *this,
            [index](const QString &text, RowIndex, ColumnIndex) { return convert(text, index); },
            InPlaceRewrite::ByText);
    }
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
