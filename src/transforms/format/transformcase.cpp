#include "transforms/format/transformcase.h"

#include "data/dataset.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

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
    const InPlaceCounts counts =
        rewrite.run(result, *this, [index, keepUpper](const QString &text, RowIndex, ColumnIndex) {
            return convert(text, index, keepUpper);
        });
    m_summary = InPlaceRewrite::summary(counts);
    return result;
}
