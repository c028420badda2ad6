/*
 * Splits each name into words and hands them out to up to five parts, working inwards from both
 * ends. Leading words that match the title list become honorifics and trailing words that match
 * the suffix list become suffixes; then last names are taken from the end, one first name from the
 * front, and the middle gets what is left. The order of these steps matters, because each one sees
 * only the words the earlier ones left. The word tests at the top are also callable from other
 * code, while the custom words are checked only while the rows are split.
 */
#include "transforms/column/transformsplitname.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace
{

const QString ColumnName = QStringLiteral("Column");
const QString LabelName = QStringLiteral("Label");
const QString TitleName = QStringLiteral("Title");
const QString CustomTitleName = QStringLiteral("Custom_Title");
const QString FirstName = QStringLiteral("First");
const QString MiddleName = QStringLiteral("Middle");
const QString LastName = QStringLiteral("Last");
const QString NumLastName = QStringLiteral("Num_Last");
const QString SuffixName = QStringLiteral("Suffix");
const QString CustomSuffixName = QStringLiteral("Custom_Suffix");

// The values index PartColumns and the per-part arrays in execute, and their order is also the
// order of the new columns, so a new part needs a matching entry in PartColumns and in the
// switches array.
enum NamePart { Honorifics = 0, FirstNames, MiddleNames, LastNames, Suffixes, PartCount };

const char *const PartColumns[PartCount] = {"Honorific", "First", "Middle", "Last", "Suffix"};

QSet<QString> wordSet(const char *words)
{
    // The lists hold letters outside ASCII, such as "señor" and "maître", so the bytes must be
    // decoded as UTF-8 for those words to match.
    const QStringList list = QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(list.cbegin(), list.cend());
}

const QSet<QString> &particles()
{
    // Built once, on first use. Entries must be lower case, because the lookup lowers the word
    // before it searches.
    static const QSet<QString> words =
        wordSet("auf da de del della dem den der di du la le ter van von");
    return words;
}

const QSet<QString> &suffixes()
{
    // Entries are lower case and without dots, because isNameSuffix removes every dot first; an
    // entry written "ph.d" would never match. Brackets are kept, which is why "hons" and "(hons)"
    // are both listed.
    static const QSet<QString> words = wordSet(
        "adc ae afc afm am aprn ara arrc ba bart bem beng bsc bt cb cbe cchem cd ceng cfa cgm "
        "ch cie cisa cissp citp cmath cma cmg cpa cpm csi cvo dbe dcb dcm dcmg dcvo dd dfc dfm "
        "dip dl dnp dphil dsc dsm dso ed engtech erd esq facs fbcs fca fiee fima fras frcp frcs "
        "frgs frs frsa frsl fsa gbe gc gcb gcie gcmg gcsi gcvo gm grad hons (hons) i idsm ieng "
        "ii iii iom iso iv ix jp jr kbe kc kcb kcie kcmg kcsg kcsi kcvo kg kp kt lg lt lvo ma "
        "mba mbcs mbe mc mch md mep miee mima mla mm mp mrcp mrcs ms msc msm msp mvo mw np obe "
        "obi om pc pe phd pmp ppra pra qc qfsm qgm qhc qhds qhns qhp qhs qpm ra raf rafvr rapc "
        "rd re rm rmr rn rnr rrc sgm sj snr td v vc vd vi vii viii vrd ws x");
    return words;
}

const QSet<QString> &titles()
{
    // Unlike the suffixes, entries here may hold an inner dot, as "sig.ra" does, because
    // isNameTitle drops only one dot at the end.
    static const QSet<QString> words = wordSet(
        "admiral air airman alderman ambassador archbishop archchancellor archdeacon archduke "
        "assistant associate baron baroness baronet bishop brig brigadier brother canon capt "
        "captain cardinal chairman chairwoman chancellor chaplain chief cllr col colonel "
        "commander commissioner commodore constable consul corporal councillor count countess "
        "cpl dame deputy director distinguished docteur doctor doktor don doña dr duchess duke "
        "earl excellency father first fr frau frl fru fräulein gen general governor grand "
        "headmaster headmistress her herr highness his holiness hon honour honourable hr "
        "inspector judge justice lady ladyship learned lieutenant lt lord lordship madam madame "
        "mademoiselle maj major marchioness marquess marquis marshal marshall master mayor "
        "maître meneer mevrouw minister miss mlle mme mons monsieur monsignor most mr mrs ms "
        "msgr officer pastor pope president prince princess private privy prof professor "
        "provincial provost pvt rabbi rear rector rev reverend right royal second senator "
        "senhor senhora senior sergeant señor señora señorita sgt sheikh sheriff sig sig.na "
        "sig.ra signor signora signorina sir sister sr sra srita superintendant superintendent "
        "the vice vice-chancellor visc viscount viscountess warden warrant yeoman your");
    return words;
}

const QRegularExpression &separator()
{
    // A comma separates words just as a space does and says nothing about their order: "Smith,
    // John" gives the words "Smith" and "John", in that order.
    static const QRegularExpression expression(QStringLiteral("[\\s,]+"));
    return expression;
}

QStringList splitWords(const QString &text)
{
    return text.split(separator(), Qt::SkipEmptyParts);
}

// The custom words of an option, lower-cased for matching that ignores case.
QSet<QString> customWords(const Parameter *option)
{
    // A missing option gives an empty set. The text is cut at spaces as well as commas, so a
    // custom entry "Grand Master" counts as two separate words. Dots are kept, so a custom "Xyz."
    // matches "xyz." but not "xyz".
    QSet<QString> words;
    if (option) {
        for (const QString &word : splitWords(option->stringValue()))
            words.insert(word.toLower());
    }
    return words;
}

} // namespace

bool isSurnameParticle(const QString &word)
{
    return particles().contains(word.toLower());
}

bool isNameSuffix(const QString &word)
{
    return suffixes().contains(word.toLower().remove(QLatin1Char('.')));
}

bool isNameTitle(const QString &word)
{
    // Works on a copy so that one final dot can go: "Dr." is looked up as "dr", while "Sig.ra"
    // keeps its inner dot and still finds its entry.
    QString text = word;
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return titles().contains(text.toLower());
}

QRegularExpression nameSeparator()
{
    return separator();
}

TransformSplitName::TransformSplitName()
    : Transform(
          TransformDescriptor(59, QStringLiteral("Split_Name"), QStringLiteral("Split Name"),
                              CategoryColumn)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnName})
              .description(QStringLiteral("Split a column containing people's names into "
                                          "separate columns for first name, last name "
                                          "etc."))
              .keywords({"splits", "splitter", "splitting", "separate", "names", "titles", "first",
                         "surname", "middle", "honorifics", "suffix", "people", "family", "last"}))
{
}

void TransformSplitName::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const auto addSwitch = [&](const QString &name, const char *label, const char *toolTip) {
        addOption(new Parameter(T::Bool, name, QString::fromUtf8(label), true),
                  QString::fromUtf8(toolTip), useUserDefaults);
    };
    // An empty list of custom words is a normal choice, so the warning for empty text is turned
    // off.
    const auto addCustom = [&](const QString &name, const char *label, const char *toolTip) {
        addOption(new Parameter(T::Text, name, QString::fromUtf8(label), QString()),
                  QString::fromUtf8(toolTip), useUserDefaults,
                  [](Parameter &option) { option.setWarnWhenEmpty(false); });
    };

    // value(0) gives null instead of failing when there is no upstream item.
    auto *column =
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0));
    column->preselectSingleColumn();
    addOption(column, QStringLiteral("Select the column containing names to split."),
              NotRemembered);
    addOption(new Parameter(T::Label, LabelName, QStringLiteral("Names may contain")), QString(),
              NotRemembered);
    addSwitch(TitleName, "honorific(s)",
              "Check if names may contain honorifics/titles (e.g. 'Mr' or 'Ms.').");
    addCustom(CustomTitleName, "Custom honorifics",
              "Add any custom honorifics, separated by commas. Case is not important.");
    addSwitch(FirstName, "first name(s)", "Check if names may contain first names (e.g. 'John').");
    addSwitch(MiddleName, "middle name(s)", "Check if names may contain middle names.");
    addSwitch(LastName, "last name(s)",
              "Check if names may contain last names/surnames (e.g. 'Smith'.");
    addOption(new Parameter(T::Int, NumLastName, QStringLiteral("Num last names"), 1),
              QStringLiteral("The number of last names expected. E.g 2 is common for Spanish "
                             "names."),
              useUserDefaults, [](Parameter &option) {
                  // execute reads the number through boundedInt, so this range also limits how
                  // many rounds the last-name loop makes.
                  option.setMinimumInt(1);
                  option.setMaximumInt(2);
              });
    addSwitch(SuffixName, "suffix(es)",
              "Check if names may contain suffixes/post-nominal titles (e.g. 'PhD' or 'Jr').");
    addCustom(CustomSuffixName, "Custom suffixes",
              "Add any custom suffixes, separated by commas. Case is not important.");
}

QList<QPair<QString, bool>> TransformSplitName::parameterStates() const
{
    const Parameter *title = parameter(TitleName);
    const Parameter *last = parameter(LastName);
    const Parameter *suffix = parameter(SuffixName);
    // All three switches are needed to work out the states, so if one is missing no states are
    // reported.
    if (!title || !last || !suffix)
        return {};
    return {{CustomTitleName, title->boolValue()},
            {NumLastName, last->boolValue()},
            {CustomSuffixName, suffix->boolValue()}};
}

Dataset TransformSplitName::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *column = parameter(ColumnName);
    const Parameter *numLast = parameter(NumLastName);
    // The entries must stand in the order of NamePart, since they are read by that index.
    const Parameter *switches[PartCount] = {parameter(TitleName), parameter(FirstName),
                                            parameter(MiddleName), parameter(LastName),
                                            parameter(SuffixName)};
    if (!column || !numLast)
        return Dataset();
    bool on[PartCount];
    bool any = false;
    for (int p = 0; p < PartCount; ++p) {
        if (!switches[p])
            return Dataset();
        on[p] = switches[p]->boolValue();
        any = any || on[p];
    }
    // New columns are added to this copy while names are read from the input, so the source index
    // stays valid throughout.
    Dataset result = *input;
    const ColumnIndex source = column->columnNumber().index();
    // With no usable column or with every part switched off, the copy goes back unchanged and this
    // does not count as a failure.
    if (!source.isValid() || source.value() >= input->columnCount() || !any) {
        m_summary = QStringLiteral("No changes");
        return result;
    }

    QStringList header = result.columnNames();
    int target[PartCount];
    for (int p = 0; p < PartCount; ++p) {
        // -1 marks a part that is switched off; the write loop skips such parts before it uses the
        // index.
        target[p] = -1;
        if (!on[p])
            continue;
        result.addColumn();
        target[p] = result.lastColumn().value();
        header << QString::fromLatin1(PartColumns[p]);
    }
    const QSet<QString> customTitles = customWords(parameter(CustomTitleName));
    const QSet<QString> customSuffixes = customWords(parameter(CustomSuffixName));
    const int lastCount = numLast->boundedInt(numLast->intValue());
    // Counts the rows in which a part got no words. A part that was never empty has no entry and
    // so no information line, and the sorted keys keep the lines in part order.
    QMap<int, qint64> emptyCounts;

    const int rowCount = result.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        // Progress is reported, and a stop noticed, once per 1000 rows. The division is safe
        // because the loop body runs only when there is at least one row.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        const RowIndex row(r);
        QStringList words = splitWords(input->cell(row, source));
        // Taking words from both ends moves an index pair, so a name of many words costs
        // linear time.
        int begin = 0;
        int end = words.size();
        QStringList parts[PartCount];
        if (on[Honorifics]) {
            // Takes titles until the first word that is not one. Only leading words are tested, so
            // in "Grace Pope" the word "Pope" stays available as a last name.
            while (begin < end) {
                const QString &word = words.at(begin);
                if (!customTitles.contains(word.toLower()) && !isNameTitle(word))
                    break;
                parts[Honorifics] << word;
                ++begin;
            }
        }
        QStringList backwards[PartCount]; // suffixes and last names, taken from the end
        // Suffixes must go before the last names so that the word at the end is then the surname.
        // With this part off, "John Smith PhD" gives "PhD" as the last name.
        if (on[Suffixes]) {
            while (begin < end) {
                const QString &word = words.at(end - 1);
                if (!customSuffixes.contains(word.toLower()) && !isNameSuffix(word))
                    break;
                backwards[Suffixes] << word;
                --end;
            }
        }
        // Last names come before the first name, so a name of one remaining word fills "Last" and
        // leaves "First" empty.
        if (on[LastNames]) {
            // Each round takes one word and then the particles in front of it. For "Dr. Jan van
            // der Berg, PhD" with a count of 1, it takes "Berg", "der" and "van" and stops at
            // "Jan". With a count of 2, "Ana López" goes wholly to the last names.
            for (int i = 0; i < lastCount; ++i) {
                if (begin < end)
                    backwards[LastNames] << words.at(--end);
                while (begin < end && isSurnameParticle(words.at(end - 1)))
                    backwards[LastNames] << words.at(--end);
            }
        }
        if (on[FirstNames] && begin < end)
            parts[FirstNames] << words.at(begin++);
        // begin never passes end, so the length is never negative; that matters because mid treats
        // -1 as "everything to the end".
        const QStringList rest = words.mid(begin, end - begin);
        // The leftover words go to the first of middle, first and last names that is switched on.
        // "Mary Ann Lee Smith" gives the middle "Ann Lee", or the first name "Mary Ann Lee" when
        // middle names are off. If all three are off, the words are dropped.
        if (on[MiddleNames])
            parts[MiddleNames] = rest;
        else if (on[FirstNames])
            parts[FirstNames] << rest;
        else if (on[LastNames])
            parts[LastNames] = rest;
        // Words taken from the end were stored in reverse, so "Berg", "der", "van" is turned back
        // into "van der Berg". This follows the sharing out of the leftover words because those
        // stand before the last names in the text.
        for (int p : {int(Suffixes), int(LastNames)}) {
            for (int i = backwards[p].size() - 1; i >= 0; --i)
                parts[p] << backwards[p].at(i);
        }
        for (int p = 0; p < PartCount; ++p) {
            if (!on[p])
                continue;
            if (parts[p].isEmpty())
                ++emptyCounts[p];
            else
                result.setCell(row, ColumnIndex(target[p]), parts[p].join(QLatin1Char(' ')));
        }
    }
    // The header was extended in step with the added columns, so it holds the upstream names
    // followed by one name per part switched on.
    result.setHeader(header);
    for (auto it = emptyCounts.cbegin(); it != emptyCounts.cend(); ++it) {
        m_info << QStringLiteral("%1 empty %2 value(s)")
                      .arg(it.value())
                      .arg(QString::fromLatin1(PartColumns[it.key()]));
    }
    const int added = result.columnCount() - input->columnCount();
    m_summary = added == 0 ? QStringLiteral("No changes")
                           : QStringLiteral("%1 %2 added")
                                 .arg(intText(added, true),
                                      added == 1 ? QStringLiteral("col") : QStringLiteral("cols"));
    return result;
}
