/*
 * Builds the direction, row scope and key column options, decides which of them are enabled, and
 * turns their stored values into a Choices for one run. createParameters adds the options,
 * parameterStates reports the enabled ones through states(), and readRun prepares a run. The
 * options are looked up by name each time, so the name constants tie these steps together. read()
 * uses the options without null checks, so hasOptions() has to succeed first, as readRun ensures.
 */
#include "transforms/format/filloptions.h"

#include "data/enumerations.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

namespace
{

const QString ColumnsName = QStringLiteral("Columns");
const QString DirectionName = QStringLiteral("Direction");
const QString ForName = QStringLiteral("For");
const QString KeyColumnName = QStringLiteral("Key_Column");

bool isVertical(int direction)
{
    return direction == FillDown || direction == FillUp;
}

} // namespace

// The position of a name in this list has to equal its direction code, because isVertical() and
// read() use the selection index directly as the code.
QStringList FillOptions::directionChoices()
{
    QStringList choices;
    for (int code : fillDirectionValues())
        choices << fillDirectionName(code);
    return choices;
}

QStringList FillOptions::forChoices()
{
    // The order matters: states() and read() test for index 1 as the keyed choice, and the tool
    // tip takes its text from the same position.
    return {QStringLiteral("All rows"), QStringLiteral("Rows with same key value")};
}

Parameter *FillOptions::newDirectionOption()
{
    const QStringList choices = directionChoices();
    return new Parameter(ParameterType::Selection, DirectionName, QStringLiteral("Direction"),
                         choices.first(), choices);
}

Parameter *FillOptions::newForOption()
{
    const QStringList choices = forChoices();
    return new Parameter(ParameterType::Selection, ForName, QStringLiteral("For"), choices.first(),
                         choices);
}

Parameter *FillOptions::newKeyColumnOption(SourceItem *source)
{
    return new Parameter(ParameterType::SingleColumn, KeyColumnName, QStringLiteral("Key column"),
                         source);
}

QList<QPair<QString, bool>> FillOptions::states(const Transform &transform)
{
    const Parameter *direction = transform.parameter(DirectionName);
    const Parameter *forRows = transform.parameter(ForName);
    if (!direction || !forRows)
        return {};
    const bool vertical = isVertical(direction->selectionIndex());
    // With "Down" and "For" at index 0 this gives true, false; with "For" at index 1 both are
    // true; with "Left" both are false whatever "For" holds.
    return {{ForName, vertical}, {KeyColumnName, vertical && forRows->selectionIndex() == 1}};
}

bool FillOptions::hasOptions(const Transform &transform)
{
    return transform.hasParameters({ColumnsName, DirectionName, ForName, KeyColumnName});
}

bool FillOptions::read(const Transform &transform, Choices *choices, QString *error)
{
    const Parameter *direction = transform.parameter(DirectionName);
    const Parameter *forRows = transform.parameter(ForName);
    const Parameter *key = transform.parameter(KeyColumnName);
    // Direction is checked first, so a bad direction returns before its index is used to decide
    // whether "For" matters. On failure *choices has not been touched.
    for (const Parameter *option : {direction, forRows}) {
        const QString problem = option->unknownChoiceMessage();
        // "For" only matters for the vertical directions, where it is shown.
        if (!problem.isEmpty() &&
            (option == direction || isVertical(direction->selectionIndex()))) {
            *error = problem;
            return false;
        }
    }
    choices->columns = transform.parameter(ColumnsName)->columnNumbers(true);
    choices->direction = direction->selectionIndex();
    // Clears a key left in a reused Choices, since the branch below sets one only for a keyed
    // vertical run.
    choices->key = ColumnIndex();
    if (isVertical(choices->direction) && forRows->selectionIndex() == 1) {
        const ColumnNumber number = key->columnNumber();
        // Column numbers start at 1, so number 3 becomes index 2. Without a positive number the
        // key stays unset and read() still succeeds.
        if (number.value() > 0)
            choices->key = number.index();
    }
    return true;
}

FillOptionsTransform::FillOptionsTransform(const TransformDescriptor &descriptor, ToolTips toolTips)
    : Transform(descriptor), m_toolTips(std::move(toolTips))
{
}

void FillOptionsTransform::createParameters(const QList<SourceItem *> &upstream,
                                            bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    // value(0) yields null instead of asserting when there is no upstream item.
    addOption(InPlaceRewrite::newColumnsOption(upstream.value(0)), QString(), NotRemembered);
    addOption(FillOptions::newDirectionOption(),
              m_toolTips.direction.arg(FillOptions::directionChoices().first()), useUserDefaults);
    addOption(FillOptions::newForOption(), m_toolTips.keyed.arg(FillOptions::forChoices().at(1)),
              useUserDefaults);
    addOption(FillOptions::newKeyColumnOption(upstream.value(0)), m_toolTips.key, NotRemembered);
}

QList<QPair<QString, bool>> FillOptionsTransform::parameterStates() const
{
    return FillOptions::states(*this);
}

const Dataset *FillOptionsTransform::readRun(const QList<SourceItem *> &inputs, bool &failed,
                                             FillOptions::Choices *choices, Dataset *early)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    // A missing input or option ends the run without marking it as failed, unlike an unknown
    // choice below.
    if (!input || !FillOptions::hasOptions(*this)) {
        *early = Dataset();
        return nullptr;
    }
    QString error;
    if (!FillOptions::read(*this, choices, &error)) {
        failed = true;
        m_warnings << error;
        *early = *input;
        return nullptr;
    }
    return input;
}
