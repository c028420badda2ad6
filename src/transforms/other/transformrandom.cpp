/*
 * Appends one column of pseudo-random numbers, dates or texts to a copy of the input. Both the
 * option states and the run first read all options into one struct, so they work from the same
 * values. The run then checks the bounds of the chosen type, seeds a generator and draws one value
 * per row into a column builder, which is put into the result at the end. Because the generator is
 * created from the seed on every run, the same options give the same values for the same rows.
 */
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

// The values are compared with the selection index of "Type" and must follow the order of its
// choices in createParameters.
enum RandomType { RandomReal = 0, RandomInteger, RandomDate, RandomText };

// Fifteen nines lie below 2^53, so whole numbers up to this limit are exact in a double, and the
// difference of two bounds can't overflow.
const double RealLimit = 999999999999999.0;
const QString MinimumLabel = QStringLiteral("Minimum");
const QString MaximumLabel = QStringLiteral("Maximum");

// What one run and the option states read from the options.
struct RandomOptions {
    QString newName;
    int type = RandomReal;
    quint32 seed = 0;
    double minimumReal = 0.0;
    double maximumReal = 1.0;
    qint64 minimumInt = 0;
    qint64 maximumInt = 100;
    QDate minimumDate;
    QDate maximumDate;
    QString dateFormat;
    QStringList textValues;
    // The message of "Type" when its stored text names none of its choices, else empty.
    QString choiceProblem;

    // Reads every option of `transform`; false when one is missing.
    static bool read(const Transform &transform, RandomOptions *options);
};

// The presence check must come first, since the lookups after it use their pointers untested. When
// an option is missing, the struct is left as it was.
bool RandomOptions::read(const Transform &transform, RandomOptions *options)
{
    if (!transform.hasParameters({NewNameName, TypeName, SeedName, MinimumRealName, MaximumRealName,
                                  MinimumIntName, MaximumIntName, MinimumDateName, MaximumDateName,
                                  DateFormatName, TextValuesName}))
        return false;
    const Parameter *type = transform.parameter(TypeName);
    options->newName = transform.parameter(NewNameName)->stringValue();
    options->type = type->selectionIndex();
    options->choiceProblem = type->unknownChoiceMessage();
    options->seed = quint32(transform.parameter(SeedName)->intValue());
    options->minimumReal = transform.parameter(MinimumRealName)->realValue();
    options->maximumReal = transform.parameter(MaximumRealName)->realValue();
    options->minimumInt = transform.parameter(MinimumIntName)->intValue();
    options->maximumInt = transform.parameter(MaximumIntName)->intValue();
    options->minimumDate = transform.parameter(MinimumDateName)->dateValue();
    options->maximumDate = transform.parameter(MaximumDateName)->dateValue();
    options->dateFormat = transform.parameter(DateFormatName)->stringValue();
    // Empty parts are kept and spaces are not trimmed: "a,,b" gives three values, one of them
    // empty. An empty option still gives a list with one empty text, so the list never has size 0.
    options->textValues =
        transform.parameter(TextValuesName)->stringValue().split(QLatin1Char(','));
    return true;
}

// A value in [minimum, maximum] from one 32-bit draw; the range is counted in 64 bits so the
// whole 32-bit span (2^32 values) does not wrap to 0.
qint64 drawBetween(QRandomGenerator &generator, qint64 minimum, qint64 maximum)
{
    // Multiplying the draw by the count and keeping the upper 32 bits scales it to 0 up to count -
    // 1. For 0 to 100 the count is 101, and a draw of 2147483648, half the span, gives 50. The
    // count may not exceed 2^32, or the product could overflow 64 bits, and minimum must not be
    // above maximum.
    const quint64 count = quint64(maximum - minimum + 1);
    return minimum + qint64((quint64(generator.generate()) * count) >> 32);
}

} // namespace

TransformRandom::TransformRandom()
    : Transform(
          TransformDescriptor(43, QStringLiteral("Random"), QStringLiteral("Random"), CategoryOther)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .mayBeEmpty({NewNameName})
              .description(QStringLiteral("Add a new column filled with pseudo-random "
                                          "numeric, date or text values."))
              .keywords({"seed", "synthetic", "generator", "psuedo", "pseudo"}))
{
}

void TransformRandom::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QString minimumTip = QStringLiteral("The minimum value to generate.");
    const QString maximumTip = QStringLiteral("The maximum value to generate.");
    const auto realLimits = [](Parameter &option) {
        option.setMinimumReal(-RealLimit);
        option.setMaximumReal(RealLimit);
    };
    // Bounds limited to the int range give at most 2^32 different values, the largest count
    // drawBetween can take.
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
    addOption(new Parameter(T::Real, MinimumRealName, MinimumLabel, 0.0), minimumTip,
              useUserDefaults, realLimits);
    addOption(new Parameter(T::Real, MaximumRealName, MaximumLabel, 1.0), maximumTip,
              useUserDefaults, realLimits);
    addOption(new Parameter(T::Int, MinimumIntName, MinimumLabel, 0), minimumTip, useUserDefaults,
              intLimits);
    addOption(new Parameter(T::Int, MaximumIntName, MaximumLabel, 100), maximumTip, useUserDefaults,
              intLimits);
    addOption(new Parameter(T::Date, MinimumDateName, MinimumLabel, today), minimumTip,
              useUserDefaults);
    addOption(new Parameter(T::Date, MaximumDateName, MaximumLabel, today), maximumTip,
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

// Only the options of the selected type are enabled. Name, type and seed apply to every type and
// are therefore not listed.
QList<QPair<QString, bool>> TransformRandom::parameterStates() const
{
    RandomOptions options;
    if (!RandomOptions::read(*this, &options))
        return {};
    const int index = options.type;
    return {{MinimumIntName, index == RandomInteger}, {MaximumIntName, index == RandomInteger},
            {MinimumRealName, index == RandomReal},   {MaximumRealName, index == RandomReal},
            {MinimumDateName, index == RandomDate},   {MaximumDateName, index == RandomDate},
            {DateFormatName, index == RandomDate},    {TextValuesName, index == RandomText}};
}

// An unknown type fails the run and returns the input without a new column, whereas unusable
// bounds still produce the column, filled with an error text.
Dataset TransformRandom::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    RandomOptions options;
    if (!RandomOptions::read(*this, &options))
        return Dataset();
    if (!options.choiceProblem.isEmpty()) {
        failed = true;
        m_warnings << options.choiceProblem;
        return *input;
    }
    const int type = options.type;
    // Only the bounds of the chosen type are compared, so leftover values of the other types can't
    // spoil a run. The minimum must be strictly below the maximum. Text has no bounds and is
    // always valid.
    bool valid = true;
    if (type == RandomReal)
        valid = options.minimumReal < options.maximumReal;
    else if (type == RandomInteger)
        valid = options.minimumInt < options.maximumInt;
    else if (type == RandomDate)
        valid = options.minimumDate < options.maximumDate;
    if (!valid)
        m_warnings << QStringLiteral("'%1' is greater than '%2'").arg(MinimumLabel, MaximumLabel);
    const QStringList &values = options.textValues;

    Dataset result = *input;
    // The column is added before its index is taken, as lastColumn would otherwise name a column
    // of the input.
    result.addColumn();
    const ColumnIndex target = result.lastColumn();
    // One generator serves all rows in order, so a row's value depends on the draws before it.
    // Adding a draw anywhere in the loop would change the results users get from their saved
    // seeds.
    QRandomGenerator generator(options.seed);
    const int rowCount = result.rowCount();
    const QString errorText = QStringLiteral("Error: min >= max");
    // The values go straight into a column of their own, not a QString object per row.
    CompactColumn::TextsBuilder column;
    for (int r = 0; r < rowCount; ++r) {
        // The cast matters: dividing two ints would report 0 until the end. The check runs every
        // 1000 rows, and a stop abandons the column built so far.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        QString text;
        if (!valid) {
            text = errorText;
        } else if (type == RandomReal) {
            const quint64 bits = generator.generate64();
            // The upper 53 bits, as many as a double holds exactly, are divided by 2^53, so u runs
            // from 0 to just below 1. If only the top bit is set, u is 0.5, and bounds of 10 and
            // 20 give 15.
            const double u = double(bits >> 11) * (1.0 / 9007199254740992.0);
            text = doubleText(options.minimumReal + u * (options.maximumReal - options.minimumReal),
                              false, -1, true);
        } else if (type == RandomInteger) {
            text = intText(drawBetween(generator, options.minimumInt, options.maximumInt));
        } else if (type == RandomDate) {
            // Julian day numbers turn dates into consecutive integers, so month ends and leap
            // years need no care. From 2024-02-28 to 2024-03-01 there are three possible days,
            // both bounds included.
            const qint64 day = drawBetween(generator, options.minimumDate.toJulianDay(),
                                           options.maximumDate.toJulianDay());
            text = QDate::fromJulianDay(day).toString(options.dateFormat);
        } else if (values.size() == 1) {
            // A single value needs no choice and takes no draw from the generator.
            text = values.first();
        } else {
            // The draw is scaled to an index as in drawBetween: with two values, the lower half of
            // the draws picks the first and the upper half the second. A value repeated in the
            // list is picked correspondingly more often.
            text = values.at(int((quint64(generator.generate()) * quint64(values.size())) >> 32));
        }
        // Runs for every row, error rows included, so the finished column has exactly as many
        // texts as the result has rows.
        column.append(text);
    }
    result.setCompactColumn(target, column.finish());
    // The new name may be empty, and the column then keeps the name it got when it was added.
    if (!options.newName.isEmpty())
        result.setColumnName(target, options.newName);
    // Bounds that cannot be honoured warn (once) and do not stop the run: the column shows
    // why in every row, and the items below go on.
    m_summary = QStringLiteral("1 col added");
    return result;
}
