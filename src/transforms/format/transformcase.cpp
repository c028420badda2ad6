#include "transforms/format/transformcase.h"

#include "data/dataset.h"
#include "data/textbuffermap.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <algorithm>
#include <vector>

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString CaseName = QStringLiteral("Case");
const QString KeepUpperName = QStringLiteral("Keep_Upper");

enum CaseIndex {
    LowerCase = 0,
    UpperCase,
    TitleCase,
    SentenceCase,
    LowerCamelCase,
    UpperCamelCase,
    KebabCase,
    SnakeCase,
    InvertedCase
};

// QString::toUpper (upper) or QString::toLower of a text of ASCII characters only, which map
// letter by letter: false, leaving result untouched, for a text holding other characters.
bool asciiCase(const QString &text, bool upper, QString &result)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const int size = text.size();
    const char16_t from = upper ? u'a' : u'A';
    int first = -1;
    for (int i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c >= 128)
            return false;
        if (first < 0 && c >= from && c <= from + 25)
            first = i;
    }
    if (first < 0) {
        result = text;
        return true;
    }
    result = QString(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    std::copy(chars, chars + first, out);
    for (int i = first; i < size; ++i) {
        const char16_t c = chars[i];
        out[i] = c >= from && c <= from + 25 ? char16_t(c ^ 0x20) : c;
    }
    return true;
}

// One chosen column while it is rewritten: each distinct character buffer is converted once
// and cells sharing a buffer share the converted text. The new cells are gathered only once
// a cell changes, so a column that keeps every text stays shared with the input.
struct ColumnRewrite {
    ColumnIndex column;
    const QString *in = nullptr;
    QVector<QString> out;
    TextBufferMap known;
    // Per known buffer: whether the conversion changed it, and the converted text if so.
    std::vector<bool> changed;
    std::vector<QString> converted;
};

} // namespace

TransformCase::TransformCase()
    : Transform(
          TransformDescriptor(2, QStringLiteral("Case"), QStringLiteral("Case"), CategoryFormat)
              .traits(TransformTrait::CanCompareChanges | TransformTrait::HidesDisabledParameters)
              .description(QStringLiteral(
                  "Changes the case of text in selected columns. E.g. to lower case."))
              .keywords({"cases", "lower", "upper", "toupper", "tolower", "title", "sentence",
                         "camel", "kebab", "snake", "inverted"}))
{
}

QStringList TransformCase::caseChoices()
{
    return {QStringLiteral("Lower case"),       QStringLiteral("Upper case"),
            QStringLiteral("Title case"),       QStringLiteral("Sentence case"),
            QStringLiteral("Lower camel case"), QStringLiteral("Upper camel case"),
            QStringLiteral("Kebab case"),       QStringLiteral("Snake case"),
            QStringLiteral("Inverted case")};
}

QString TransformCase::convert(const QString &text, int index, bool keepUpper)
{
    QString ascii;
    if ((index == UpperCase || index == LowerCase) && asciiCase(text, index == UpperCase, ascii))
        return ascii;
    switch (index) {
    case UpperCase:
        return text.toUpper();
    case TitleCase:
        return titleCase(text, keepUpper);
    case SentenceCase:
        return sentenceCase(text, keepUpper);
    case LowerCamelCase:
        return camelCase(text);
    case UpperCamelCase:
        return pascalCase(text);
    case KebabCase:
        return whitespaceToDashes(text);
    case SnakeCase:
        return whitespaceToUnderscores(text);
    case InvertedCase:
        return swapCase(text);
    default:
        return text.toLower();
    }
}

void TransformCase::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    const QStringList choices = caseChoices();
    QStringList examples;
    for (int i = 0; i < choices.size(); ++i)
        examples << QStringLiteral("%1 -> %2").arg(choices.at(i), convert(choices.at(i), i, false));

    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(new Parameter(T::Selection, CaseName, QStringLiteral("Change case to"),
                            choices.first(), choices),
              QStringLiteral("Select the new case. E.g.:\n%1\nClick the ? button for more "
                             "details.")
                  .arg(examples.join(QLatin1Char('\n'))),
              useUserDefaults);
    addOption(new Parameter(T::Bool, KeepUpperName, QStringLiteral("keep upper case"), false),
              QStringLiteral("Check to leave existing upper case letters unchanged."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformCase::parameterStates() const
{
    const Parameter *caseOption = parameter(CaseName);
    if (!caseOption)
        return {};
    const int index = caseOption->selectionIndex();
    return {{KeepUpperName, index == TitleCase || index == SentenceCase}};
}

Dataset TransformCase::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *caseOption = parameter(CaseName);
    const Parameter *columns = parameter(ColumnsName);
    const Parameter *keepUpperOption = parameter(KeepUpperName);
    if (!caseOption || !columns || !keepUpperOption) {
        m_summary = QStringLiteral("No changes");
        return Dataset();
    }
    Dataset result = *input;
    const int index = caseOption->selectionIndex();
    const bool keepUpper = keepUpperOption->boolValue();
    const InPlaceRewrite rewrite(columns->columnNumbers(true), result.columnCount());
    m_summary =
        InPlaceRewrite::summary(convertColumns(result, rewrite.columns(), index, keepUpper));
    return result;
}

InPlaceCounts TransformCase::convertColumns(Dataset &data, const QList<ColumnIndex> &columns,
                                            int index, bool keepUpper)
{
    // The pattern of InPlaceRewrite::run (row by row, progress every 1000 rows, a text that
    // comes out equal counts as unchanged and is not written), with the conversions shared
    // between the cells of one buffer and each changed column's cells replaced whole.
    InPlaceCounts counts;
    if (columns.isEmpty())
        return counts;
    const int rowCount = data.rowCount();
    std::vector<ColumnRewrite> rewrites(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        rewrites[size_t(i)].column = columns.at(i);
        rewrites[size_t(i)].in = data.columnCells(columns.at(i)).constData();
    }
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0)
            emit processed(double(r) / rowCount);
        for (ColumnRewrite &rewrite : rewrites) {
            const QString &text = rewrite.in[r];
            QString fresh;
            const QString *converted = &fresh;
            bool changed = false;
            const int known = rewrite.known.find(text);
            if (known != TextBufferMap::NotFound) {
                converted = &rewrite.converted[size_t(known)];
                changed = rewrite.changed[size_t(known)];
            } else {
                fresh = convert(text, index, keepUpper);
                changed = fresh != text;
                if (!rewrite.known.isBypassed()) {
                    rewrite.known.insert(text, int(rewrite.converted.size()));
                    rewrite.converted.push_back(changed ? fresh : QString());
                    rewrite.changed.push_back(changed);
                }
            }
            if (!changed) {
                ++counts.unchanged;
                if (!rewrite.out.isEmpty())
                    rewrite.out.data()[r] = text;
                continue;
            }
            ++counts.changed;
            if (rewrite.out.isEmpty()) {
                // The first change: the cells above it are the input's.
                rewrite.out.resize(rowCount);
                std::copy(rewrite.in, rewrite.in + r, rewrite.out.data());
            }
            rewrite.out.data()[r] = *converted;
        }
    }
    for (ColumnRewrite &rewrite : rewrites) {
        if (!rewrite.out.isEmpty())
            data.setColumnCells(rewrite.column, std::move(rewrite.out));
    }
    return counts;
}
