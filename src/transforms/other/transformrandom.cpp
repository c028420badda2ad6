#include "transforms/other/transformrandom.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QDate>
#include <QRandomGenerator>

#include <limits>

namespace
{

const QString NewNameName = QStringLiteral("New_Name");
const QString TypeName = QStringLiteral("Type");
const QString SeedName = QStringLiteral("Seed");
const QString MinimumRealName = QStringLiteral("Minimum_Real");
const QString MaximumRealName = QStringLiteral("Maximum_Real");
const QString MinimumIntName = QStringLiteral("Minimum_Int");
const QString MaximumIntName = QStringLiteral("Maximum_Int");
const QString MinimumDateName = QStringLiteral("Minimum_Date");
const QString MaximumDateName = QStringLiteral("Maximum_Date");
const QString DateFormatName = QStringLiteral("Date_Format");
const QString TextValuesName = QStringLiteral("Text_Values");

enum RandomType { RandomReal = 0, RandomInteger, RandomDate, RandomText };

const double RealLimit = 999999999999999.0;

// A value in [minimum, maximum] from one 32-bit draw; the range is counted in 64 bits so the
// whole 32-bit span (2^32 values) does not wrap to 0.
qint64 drawBetween(QRandomGenerator &generator, qint64 minimum, qint64 maximum)
{
    const quint64 count = quint64(maximum - minimum + 1);
    return minimum + qint64((quint64(generator.generate()) * count) >> 32);
}

} // namespace

TransformRandom::TransformRandom()
    : Transform(
          TransformDescriptor(43, QStringLiteral("Random"), QStringLiteral("Random"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .description(QStringLiteral("Add a new column filled with pseudo-random "
                                          "numeric, date or text values."))
              .keywords({"seed", "synthetic", "generator", "psuedo", "pseudo"}))
{
}

void TransformRandom::createParameters(const QList<Node *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QString minimumTip = QStringLiteral("The minimum value to generate.");
    const QString maximumTip = QStringLiteral("The maximum value to generate.");
    const auto realLimits = [](Parameter &option) {
        option.setMinimumReal(-RealLimit);
        option.setMaximumReal(RealLimit);
    };
    const auto intLimits = [](Parameter &option) {
        option.setMinimumInt(std::numeric_limits<int>::min());
        option.setMaximumInt(std::numeric_limits<int>::max());
    };
    const QDate today = QDate::currentDate();

    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Random")),
              QStringLiteral("The name for the new column."), NotRemembered);
    addOption(new Parameter(T::Selection, TypeName, QStringLiteral("Type"), QStringLiteral("Real"),
                            QStringList{QStringLiteral("Real"), QStringLiteral("Integer"),
                                        QStringLiteral("Date"), QStringLiteral("Text")}),
              QStringLiteral("The type of values to generate."), useUserDefaults);
    addOption(new Parameter(T::Int, SeedName, QStringLiteral("Seed"), 0),
              QStringLiteral("The seed value for the random number generator."), NotRemembered,
              [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(std::numeric_limits<int>::max());
              });
    addOption(new Parameter(T::Real, MinimumRealName, QStringLiteral("Minimum"), 0.0), minimumTip,
              useUserDefaults, realLimits);
    addOption(new Parameter(T::Real, MaximumRealName, QStringLiteral("Maximum"), 1.0), maximumTip,
              useUserDefaults, realLimits);
    addOption(new Parameter(T::Int, MinimumIntName, QStringLiteral("Minimum"), 0), minimumTip,
              useUserDefaults, intLimits);
    addOption(new Parameter(T::Int, MaximumIntName, QStringLiteral("Maximum"), 100), maximumTip,
              useUserDefaults, intLimits);
    addOption(new Parameter(T::Date, MinimumDateName, QStringLiteral("Minimum"), today), minimumTip,
              useUserDefaults);
    addOption(new Parameter(T::Date, MaximumDateName, QStringLiteral("Maximum"), today), maximumTip,
              useUserDefaults);
    addOption(new Parameter(T::Text, DateFormatName, QStringLiteral("Format"),
                            QStringLiteral("yyyy-MM-dd")),
              QStringLiteral("The date format, e.g. yyyy-MM-dd.\n%1\nClick the ? button for "
                             "details.")
                  .arg(dateFormatHelpLines().join(QLatin1Char('\n'))),
              useUserDefaults);
    addOption(new Parameter(T::Text, TextValuesName, QStringLiteral("Values"),
                            QStringLiteral("Value1,Value2")),
              QStringLiteral("A comma separated list of values to randomly select from.\nEmpty "
                             "values and repeated values are allowed."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformRandom::parameterStates() const
{
    const Parameter *type = parameter(TypeName);
    if (!type)
        return {};
    const int index = type->selectionIndex();
    return {{MinimumIntName, index == RandomInteger}, {MaximumIntName, index == RandomInteger},
            {MinimumRealName, index == RandomReal},   {MaximumRealName, index == RandomReal},
            {MinimumDateName, index == RandomDate},   {MaximumDateName, index == RandomDate},
            {DateFormatName, index == RandomDate},    {TextValuesName, index == RandomText}};
}

Dataset TransformRandom::execute(const QList<Node *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const QStringList names{NewNameName,     TypeName,       SeedName,       MinimumRealName,
                            MaximumRealName, MinimumIntName, MaximumIntName, MinimumDateName,
                            MaximumDateName, DateFormatName, TextValuesName};
    for (const QString &name : names) {
        if (!parameter(name))
            return Dataset();
    }
    const Parameter *typeOption = parameter(TypeName);
    const QString choiceProblem = typeOption->unknownChoiceMessage();
    if (!choiceProblem.isEmpty()) {
        failed = true;
        m_warnings << choiceProblem;
        return *input;
    }
    const int type = typeOption->selectionIndex();
    const double minimumReal = parameter(MinimumRealName)->realValue();
    const double maximumReal = parameter(MaximumRealName)->realValue();
    const qint64 minimumInt = parameter(MinimumIntName)->intValue();
    const qint64 maximumInt = parameter(MaximumIntName)->intValue();
    const QDate minimumDate = parameter(MinimumDateName)->dateValue();
    const QDate maximumDate = parameter(MaximumDateName)->dateValue();
    const QString dateFormat = parameter(DateFormatName)->stringValue();

    bool valid = true;
    QString minimumLabel;
    QString maximumLabel;
    if (type == RandomReal && !(minimumReal < maximumReal)) {
        valid = false;
        minimumLabel = parameter(MinimumRealName)->label();
        maximumLabel = parameter(MaximumRealName)->label();
    } else if (type == RandomInteger && minimumInt >= maximumInt) {
        valid = false;
        minimumLabel = parameter(MinimumIntName)->label();
        maximumLabel = parameter(MaximumIntName)->label();
    } else if (type == RandomDate && !(minimumDate < maximumDate)) {
        valid = false;
        minimumLabel = parameter(MinimumDateName)->label();
        maximumLabel = parameter(MaximumDateName)->label();
    }
    if (!valid)
        m_warnings << QStringLiteral("'%1' is greater than '%2'").arg(minimumLabel, maximumLabel);
    const QStringList values = parameter(TextValuesName)->stringValue().split(QLatin1Char(','));

    Dataset result = *input;
    result.addColumn();
    const ColumnIndex target = result.lastColumn();
    QRandomGenerator generator(quint32(parameter(SeedName)->intValue()));
    const int rowCount = result.rowCount();
    const QString errorText = QStringLiteral("Error: min >= max");
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0)
            emit processed(double(r) / rowCount);
        QString text;
        if (!valid) {
            text = errorText;
        } else if (type == RandomReal) {
            const quint64 bits = generator.generate64();
            const double u = double(bits >> 11) * (1.0 / 9007199254740992.0);
            text = doubleText(minimumReal + u * (maximumReal - minimumReal), false, -1, true);
        } else if (type == RandomInteger) {
            text = intText(drawBetween(generator, minimumInt, maximumInt));
        } else if (type == RandomDate) {
            const qint64 day =
                drawBetween(generator, minimumDate.toJulianDay(), maximumDate.toJulianDay());
            text = QDate::fromJulianDay(day).toString(dateFormat);
        } else if (values.size() == 1) {
            text = values.first();
        } else {
            text = values.at(int((quint64(generator.generate()) * quint64(values.size())) >> 32));
        }
        result.setCell(RowIndex(r), target, text);
    }
    const QString name = parameter(NewNameName)->stringValue();
    if (!name.isEmpty())
        result.setColumnName(target, name);
    m_summary = QStringLiteral("1 col added");
    // Bounds that cannot be honoured end the item in Error; the column shows why.
    if (!valid)
        failed = true;
    return result;
}
