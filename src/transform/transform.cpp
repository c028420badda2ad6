/*
 * Carries the behaviour transforms share: fixed metadata, an owned option list, the messages of a
 * run and progress with a stop check. The constructor copies the descriptor, and the metadata
 * getters answer from that copy. Options enter m_parameters through addOption, which configures an
 * option, loads the user's default and appends it; setUpstream then ties column options to their
 * inputs. During a run, progressStops reports progress and tells when to end through stopped,
 * while warnings, info and summary gather in members until clearMessages. Option pointers handed
 * out by the getters stay valid only until deleteParameters runs, which createParameters,
 * cloneParametersFrom and the destructor all do.
 */
#include "transform/transform.h"

#include "app/optiondefaults.h"
#include "app/runstate.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "transform/optioncheck.h"
#include "transform/parameter.h"
#include "transform/parameterkinds.h"

#include <algorithm>
#include <memory>

Transform::Transform(const TransformDescriptor &descriptor) : m_descriptor(descriptor) {}

Transform::~Transform()
{
    deleteParameters();
}

QSet<QString> Transform::keywords() const
{
    // A set, so a word found in both the name and the category counts once in searchMatch. The
    // name is lowered here, but the descriptor's words go in as they stand, and the comparison
    // there is case-sensitive.
    QSet<QString> words;
    const QStringList parts = displayName().toLower().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &part : parts)
        words.insert(part);
    switch (category()) {
    case CategoryMerge:
        words << QStringLiteral("blends") << QStringLiteral("merges");
        break;
    case CategoryColumn:
        words << QStringLiteral("columns");
        break;
    case CategoryRow:
        words << QStringLiteral("rows");
        break;
    case CategoryFormat:
        words << QStringLiteral("formatting") << QStringLiteral("formats");
        break;
    case CategoryAnalysis:
        words << QStringLiteral("analyse") << QStringLiteral("analyze")
              << QStringLiteral("analysis");
        break;
    // CategoryOther and unknown values add no words of their own.
    default:
        break;
    }
    for (const QString &word : m_descriptor.m_keywords)
        words.insert(word);
    return words;
}

int Transform::typeId() const
{
    return m_descriptor.m_typeId;
}

int Transform::category() const
{
    return m_descriptor.m_category;
}

bool Transform::isAdvanced() const
{
    return m_descriptor.has(TransformTrait::Advanced);
}

bool Transform::canCompareChanges() const
{
    return m_descriptor.has(TransformTrait::CanCompareChanges);
}

bool Transform::keepsDrilldown() const
{
    return m_descriptor.has(TransformTrait::KeepsDrilldown);
}

bool Transform::keepsVerifyMarks() const
{
    return m_descriptor.has(TransformTrait::KeepsVerifyMarks);
}

QString Transform::displayName() const
{
    return m_descriptor.m_displayName;
}

QString Transform::name() const
{
    return m_descriptor.m_name;
}

QString Transform::description() const
{
    return m_descriptor.m_description;
}

int Transform::minInputs() const
{
    return m_descriptor.m_minInputs;
}

int Transform::maxInputs() const
{
    return m_descriptor.m_maxInputs;
}

bool Transform::usesDateFormats() const
{
    return m_descriptor.has(TransformTrait::UsesDateFormats);
}

void Transform::createParameters(const QList<SourceItem *> & /*upstream*/, bool /*useUserDefaults*/)
{
    // The base ignores both arguments. Emptying the list first keeps a second call from leaving
    // two options of the same name, of which parameter() would find just the first.
    deleteParameters();
}

QList<Parameter *> Transform::parameters() const
{
    return m_parameters;
}

Parameter *Transform::parameter(const QString &name) const
{
    for (Parameter *option : m_parameters) {
        if (option->name() == name)
            return option;
    }
    return nullptr;
}

// Looks names up through the virtual parameter(), so an override there counts here too. An empty
// list of names gives true.
bool Transform::hasParameters(std::initializer_list<QString> names) const
{
    for (const QString &name : names) {
        if (!parameter(name))
            return false;
    }
    return true;
}

// Compares pointers alone, so a null item finds the first option whose source is null.
Parameter *Transform::parameterForSource(SourceItem *item) const
{
    for (Parameter *option : m_parameters) {
        if (option->sourceNode() == item)
            return option;
    }
    return nullptr;
}

QList<Parameter *> Transform::parametersForSource(SourceItem *item) const
{
    QList<Parameter *> options;
    for (Parameter *option : m_parameters) {
        if (option->sourceNode() == item)
            options.append(option);
    }
    return options;
}

bool Transform::inputOrderChanged(const QList<SourceItem *> & /*inputs*/)
{
    return false;
}

QString Transform::extraHelpText() const
{
    return m_descriptor.m_extraHelpText;
}

QString Transform::helpImageHtml() const
{
    return QStringLiteral("<div style=\"text-align:center;\"><img src=':/images/%1'></div>")
        .arg(imageName());
}

QString Transform::imageName() const
{
    return m_descriptor.m_imageName;
}

// Builds the middle of the sentence from the input limits: 2 and 2 give "2", 1 and 3 give "1 to
// 3". The order of the tests matters: UnlimitedInputs must be tested before n < m, or its number
// would be shown as an upper limit. Limits with the minimum above the maximum match no case and
// give an empty text.
QString Transform::inputsHelpText() const
{
    const int n = minInputs();
    const int m = maxInputs();
    QString text;
    if (n == 1 && m == 1)
        text = QStringLiteral("1 Input/Transform item");
    else if (m == n)
        text = QStringLiteral("<b>%1</b> Input/Transform items").arg(m);
    else if (m == UnlimitedInputs)
        text = QStringLiteral("<b>%1 or more</b> Input/Transform items").arg(n);
    else if (n < m)
        text = QStringLiteral("<b>%1 to %2</b> Input/Transform items").arg(n).arg(m);
    if (text.isEmpty())
        return text;
    return QStringLiteral("Select %1 in the Center pane and then click the button to perform this "
                          "transform.")
        .arg(text);
}

void Transform::setParameters(const QList<Parameter *> &options)
{
    // Equal means the same pointers in the same order, not options with equal values. The previous
    // options are not deleted here, so a caller that needs to free them must fetch them with
    // parameters() before the call.
    if (options == m_parameters)
        return;
    m_parameters = options;
}

// Hands out the inputs in list order and skips options not related to columns, which use up no
// input. With one input at most, the column options all share the first. Otherwise each takes the
// next: with two inputs and three column options, the third gets a null source. A subclass with
// several column options per input needs its own pairing.
void Transform::setUpstream(const QList<SourceItem *> &upstream, bool /*newConnection*/)
{
    QList<SourceItem *> remaining = upstream;
    for (Parameter *option : qAsConst(m_parameters)) {
        if (!option->isColumnRelated())
            continue;
        if (remaining.isEmpty())
            option->setSourceNode(nullptr, false);
        else if (maxInputs() < 2)
            option->setSourceNode(remaining.first(), false);
        else
            option->setSourceNode(remaining.takeFirst(), false);
    }
}

// The trait comes from the descriptor, but the option names below are empty until overridden, so a
// subclass that sets KeyBased or Dedupe has to supply the names that go with it.
bool Transform::isKeyBased() const
{
    return m_descriptor.has(TransformTrait::KeyBased);
}

bool Transform::isDedupe() const
{
    return m_descriptor.has(TransformTrait::Dedupe);
}

QString Transform::keyColumn1Name() const
{
    return QString();
}

QString Transform::keyColumn2Name() const
{
    return QString();
}

QString Transform::caseSensitiveName() const
{
    return QString();
}

QString Transform::dedupeColumnsName() const
{
    return QString();
}

QString Transform::matchTypeName() const
{
    return QString();
}

QString Transform::ignoreSpacesName() const
{
    return QString();
}

QString Transform::ignorePunctuationName() const
{
    return QString();
}

QString Transform::fuzzinessName() const
{
    return QString();
}

QString Transform::dedupeModeName() const
{
    return QString();
}

bool Transform::hidesDisabledParameters() const
{
    return m_descriptor.has(TransformTrait::HidesDisabledParameters);
}

bool Transform::isHidden() const
{
    return m_descriptor.has(TransformTrait::Hidden);
}

QList<QPair<QString, bool>> Transform::parameterStates() const
{
    // An empty list disables nothing: addUnsetWarnings counts an option missing from the list as
    // enabled.
    return {};
}

QList<QPair<QString, bool>> Transform::shownParameterStates() const
{
    const bool pending =
        std::any_of(m_parameters.cbegin(), m_parameters.cend(),
                    [](const Parameter *option) { return option->hasPendingText(); });
    if (!pending)
        return parameterStates();
    // The stored texts are turned into values on a temporary clone, so this transform's own
    // options keep their pending text for the run. The clone belongs to the caller, hence the
    // unique_ptr.
    std::unique_ptr<Transform> shown(clone());
    // Column numbers of the stored texts read as stand-ins, which name columns as numbers do.
    for (Parameter *option : qAsConst(shown->m_parameters))
        option->columnText().showStoredValue(*option);
    return shown->parameterStates();
}

bool Transform::addUnsetWarnings()
{
    // Only options explicitly listed as disabled are left out of the warning.
    QSet<QString> disabled;
    const QList<QPair<QString, bool>> states = parameterStates();
    for (const auto &state : states) {
        if (!state.second)
            disabled.insert(state.first);
    }
    QStringList labels;
    bool needed = false;
    for (const Parameter *option : qAsConst(m_parameters)) {
        if (option->isUnset() && !disabled.contains(option->name())) {
            labels.append(QStringLiteral("'%1'").arg(option->label()));
            // A column chosen and gone since is named by the column check; the transform's
            // own rule for it is how the choice is carried out. An option that holds columns
            // its source has is not set for a reason of its own (a Unique without a key).
            needed = needed || !(emptyValueHasMeaning(*option) ||
                                 (leavesOutGoneColumns(*option) && choiceGoneWithColumns(*option)));
        }
    }
    if (labels.isEmpty())
        return false;
    // Two unset options labelled Key and Value give "2 options not set ('Key','Value')". The
    // labels are filled in last, so a percent sign in one is not taken for a place marker.
    m_warnings.append(
        QStringLiteral("%1 %2 not set (%3)")
            .arg(labels.size())
            .arg(labels.size() == 1 ? QStringLiteral("option") : QStringLiteral("options"))
            .arg(labels.join(QLatin1Char(','))));
    // False can still come with a new warning, when each unset option has an accepted reason to be
    // empty.
    return needed;
}

bool Transform::emptyValueHasMeaning(const Parameter &option) const
{
    return m_descriptor.m_mayBeEmpty.contains(option.name());
}

bool Transform::leavesOutGoneColumns(const Parameter &option) const
{
    return m_descriptor.m_leavesOutGoneColumns.contains(option.name());
}

bool Transform::goneColumnsFailItem(const Parameter &option, const QList<ColumnRef> &gone) const
{
    // An option on the failing list does no harm while none of its columns is gone.
    return !gone.isEmpty() && m_descriptor.m_failsOnGoneColumns.contains(option.name());
}

void Transform::addParameter(Parameter *option)
{
    m_parameters.append(option);
}

Parameter *Transform::addOption(Parameter *option, const QString &toolTip, bool useUserDefaults,
                                const std::function<void(Parameter &)> &configure)
{
    option->setToolTip(toolTip);
    // An empty function is the default argument, and calling one would throw.
    if (configure)
        configure(*option);
    applyUserDefault(useUserDefaults, option);
    addParameter(option);
    return option;
}

void Transform::applyUserDefault(bool useUserDefaults, Parameter *option)
{
    if (!useUserDefaults || !option)
        return;
    // The mark is set before the store is looked at, so an option is remembered even when there
    // are no settings or no default saved yet.
    option->setRememberDefault(true);
    Settings *store = settings();
    if (!store)
        return;
    const OptionDefaults defaults(*store);
    if (!defaults.hasTransformDefault(name(), option->name()))
        return;
    // Settings files hold plain text; the option kind turns it back into a value.
    const QVariant stored = defaults.transformDefault(name(), option->name());
    // A kind without a reader takes the stored value unchanged. If the result is invalid, the
    // option keeps the value it already has.
    const StoredDefaultReader read = parameterKind(option->type()).readStoredDefault;
    const QVariant value = read ? read(*option, stored) : stored;
    if (value.isValid())
        option->setValue(value);
}

void Transform::storeUserDefault(Parameter *option)
{
    Settings *store = settings();
    if (!option || !store)
        return;
    // Uses the same pair of transform name and option name as applyUserDefault, so changing either
    // name cuts users off from the defaults they saved.
    OptionDefaults(*store).setTransformDefault(name(), option->name(), option->value());
}

void Transform::clearMessages()
{
    m_warnings.clear();
    m_info.clear();
    m_summary.clear();
    // Reset with the messages, or a pass granted in one run would still hold after a later
    // failure.
    m_outputPassesOnFailure = false;
}

void Transform::copyMessagesFrom(const Transform &other)
{
    m_warnings = other.m_warnings;
    m_info = other.m_info;
    m_summary = other.m_summary;
    m_outputPassesOnFailure = other.m_outputPassesOnFailure;
}

// Counts words, not matching keys: the break stops at the first key a word starts. For the keys
// "merge" and "merges", the words "mer" and "xyz" give 1. Callers must lower the case of typed
// words to match names.
int Transform::searchMatch(const QStringList &words) const
{
    const QSet<QString> keys = keywords();
    int count = 0;
    for (const QString &word : words) {
        for (const QString &key : keys) {
            if (key.startsWith(word, Qt::CaseSensitive)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

QString Transform::categoryName(int category, bool withMnemonic)
{
    // The mnemonic letters differ from one another: Analysis is marked at its y because All
    // already has the A.
    switch (category) {
    case CategoryAll:
        return withMnemonic ? QStringLiteral("&All") : QStringLiteral("All");
    case CategoryMerge:
        return withMnemonic ? QStringLiteral("&Merge") : QStringLiteral("Merge");
    case CategoryColumn:
        return withMnemonic ? QStringLiteral("&Column") : QStringLiteral("Column");
    case CategoryRow:
        return withMnemonic ? QStringLiteral("&Row") : QStringLiteral("Row");
    case CategoryFormat:
        return withMnemonic ? QStringLiteral("&Format") : QStringLiteral("Format");
    case CategoryAnalysis:
        return withMnemonic ? QStringLiteral("Anal&ysis") : QStringLiteral("Analysis");
    default:
        return withMnemonic ? QStringLiteral("&Other") : QStringLiteral("Other");
    }
}

// Tries the user's preferred formats on each column and leaves out those where none fits. Without
// settings there are no formats to try, so the map is empty.
QMap<ColumnIndex, QString> Transform::detectDateColumns(const Dataset &data,
                                                        const QSet<ColumnIndex> &columns)
{
    QMap<ColumnIndex, QString> formats;
    Settings *store = settings();
    if (!store)
        return formats;
    const QStringList dateFormats = OptionDefaults(*store).dateFormatList();
    for (const ColumnIndex &column : columns) {
        QString format;
        if (data.guessDateFormat(column, dateFormats, &format, 50))
            formats.insert(column, format);
    }
    return formats;
}

void Transform::cloneParametersFrom(const Transform &other)
{
    // Options made by the new object's constructor would otherwise stand beside the copies. The
    // copies are appended directly, not through addOption, so stored user defaults cannot
    // overwrite the copied values.
    deleteParameters();
    for (const Parameter *option : other.m_parameters)
        m_parameters.append(option->clone());
}

void Transform::deleteParameters()
{
    qDeleteAll(m_parameters);
    // The list must be emptied along with the deletion, as it would otherwise hold dangling
    // pointers that the next call deletes again.
    m_parameters.clear();
}

ProgressCallback Transform::progressCallback(double from, double to)
{
    // The sense is reversed: progressStops returns true to stop, the callback returns true to go
    // on. With a range of 0.5 to 0.8, a loop that is half done reports 0.65. The callback holds
    // this transform's pointer and must not outlive it.
    return
        [this, from, to](double fraction) { return !progressStops(from + (to - from) * fraction); };
}

bool Transform::progressStops(double fraction)
{
    // Emitted before the flag is read, so a stop set by a directly connected slot takes effect in
    // this same call.
    emit processed(fraction);
    return stopRequested;
}

Dataset Transform::stopped(bool &failed)
{
    m_warnings.append(QStringLiteral("Stopped before the result was complete"));
    failed = true;
    // Rows built so far are dropped; the caller returns this empty dataset as its result.
    return Dataset();
}
