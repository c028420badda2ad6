/*
 * Decides which cells, columns and whole datasets break a verify rule, the numeric rule code
 * choosing the test. Dataset rules take one call to checkVerifyDatasetRule. Column rules go
 * through a VerifyColumnCheck that serves a single column: the constructor reads each rule's
 * values, prepare compiles the pattern, checkCell judges the cells, and complete gives the
 * column-level verdict. Rules that one cell cannot settle, such as duplicates and missing values,
 * gather into member sets and hashes in cellFails for complete to read, so completing before the
 * last cell gives a partial answer. The gathered state is not reset, so another column needs
 * another object.
 */
#include "transforms/other/verifychecks.h"

#include "data/codepoints.h"
#include "data/dataset.h"
#include "data/identifierchecks.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "transform/patterncheck.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>

namespace
{

const QString Ellipsis = QStringLiteral("\u2026");

// Compiled once for the process; both match case-insensitively.
const QRegularExpression &emailPattern()
{
    // The whole value must be an address: text around it fails.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "(?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|\"(?:[\\x01-"
            "\\x08\\x0b\\x0c\\x0e-\\x1f\\x21\\x23-\\x5b\\x5d-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c"
            "\\x0e-\\x7f])*\")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9](?:[a-z0-9-]*"
            "[a-z0-9])?|\\[(?:(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9]))\\.){3}(?:(2("
            "5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9])|[a-z0-9-]*[a-z0-9]:(?:[\\x01-\\x08"
            "\\x0b\\x0c\\x0e-\\x1f\\x21-\\x5a\\x53-\\x7f]|\\\\[\\x01-\\x09\\x0b\\x0c\\x0e-\\x7f"
            "])+)\\])")),
        QRegularExpression::CaseInsensitiveOption);
    // The static is built on the first call and shared by later ones, so a column of many cells
    // pays for the pattern once.
    return pattern;
}

// Ten digits in groups of 3, 3 and 4 are required, with an optional country code and single
// separators: "+1 (555) 010-1234" matches, while "555-0100" has only seven digits and fails.
const QRegularExpression &telephonePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\+\\d{1,2}\\s?)?1?\\-?\\.?\\s?\\(?\\d{3}\\)?[\\s.-]?\\d{3}[\\s.-]?"
                       "\\d{4}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Needs at least one whitespace character, so an empty text does not match: rule 43 leaves empty
// cells to rule 7.
const QRegularExpression &blankPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s+$"));
    return pattern;
}

// Compares whole items, not parts of them. An empty list contains nothing, so with one rule 17
// fails every cell and rule 18 fails none.
bool listContains(const QStringList &items, const QString &text, Qt::CaseSensitivity cs)
{
    for (const QString &item : items) {
        if (item.compare(text, cs) == 0)
            return true;
    }
    return false;
}

// A path that names a network location is not local, and is not looked up.
bool isNetworkPath(const QString &text)
{
    // Catches both slash styles of a share path at the start, and a scheme separator anywhere in
    // the text. Rules 28 and 29 ask this before they touch the file system, so such a cell fails
    // without a lookup that could wait on a remote host.
    return text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("\\\\")) ||
           text.contains(QLatin1String("://"));
}

bool isPrintableCodePoint(uint code)
{
    // The joiners are part of emoji and script sequences.
    if (code == 0x200C || code == 0x200D)
        return true;
    // Tab and line feed are control characters and the soft hyphen is a format character, so all
    // three count as not printable. The joiners are format characters too, which is why they are
    // let through before this switch.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

// Judged by code point: a surrogate pair is one character, a lone half is not printable.
bool hasNonPrintable(const QString &text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            // The halves D83D and DE00, for example, combine to 0x1F600, whose own category
            // decides. Judged singly, each half would have the surrogate category and every emoji
            // would fail.
            if (!isPrintableCodePoint(QChar::surrogateToUcs4(c, text.at(i + 1))))
                return true;
            ++i;
            continue;
        }
        // A surrogate half without its partner reaches this test as its own value and is rejected
        // by category.
        if (!isPrintableCodePoint(c.unicode()))
            return true;
    }
    return false;
}

// Judged by code point, so that a pair (an emoji) is one character of its own category.
template <class Pred> bool anyChar(const QString &text, Pred pred)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        uint c = text.at(i).unicode();
        // The bounds test comes before the read of the next unit, so a high half at the very end
        // is passed to the predicate as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (pred(c))
            return true;
    }
    return false;
}

// Count of values strictly inside [min, max] not among `seen`, and the first five of them.
qint64 missingValues(const QSet<qint64> &seen, QList<qint64> *firstMissing)
{
    // Without this return the reads of the first and last element below would run on an empty
    // vector.
    if (seen.isEmpty())
        return 0;
    // A hash set has no order, and the gap arithmetic and the walk both need neighbours in
    // ascending order.
    QVector<qint64> sorted(seen.begin(), seen.end());
    std::sort(sorted.begin(), sorted.end());
    // The gaps in unsigned arithmetic: between the two ends of the 64-bit range they hold more
    // values than a signed count, which then stays at its largest.
    const quint64 gaps =
        quint64(sorted.last()) - quint64(sorted.first()) + 1 - quint64(sorted.size());
    // For 3, 5 and 9 the sum above is 9 - 3 + 1 - 3 = 4, the values 4, 6, 7 and 8. The count comes
    // from the ends alone, so it stays exact however early the walk below stops.
    const qint64 missing = gaps > quint64(std::numeric_limits<qint64>::max())
                               ? std::numeric_limits<qint64>::max()
                               : qint64(gaps);
    // Walk the gaps between consecutive seen values; only the first five are needed.
    for (int i = 1; i < sorted.size() && firstMissing->size() < 6; ++i) {
        // Adding 1 cannot overflow, because a larger seen value always follows. The size limit in
        // both loops keeps a gap of billions from being walked or stored.
        for (qint64 v = sorted.at(i - 1) + 1; v < sorted.at(i) && firstMissing->size() < 6; ++v)
            firstMissing->append(v);
    }
    return missing;
}

} // namespace

QString rowNumbersText(const QList<int> &rows, qint64 total)
{
    QStringList numbers;
    // Widened before the 1 is added, so that the largest int row cannot overflow.
    for (int row : rows)
        numbers << QString::number(qint64(row) + 1);
    QString text = numbers.join(QLatin1Char(','));
    // With the first five rows of eight, 0 to 4, the text is "1,2,3,4,5" followed by the ellipsis
    // and "+3 more".
    if (total > rows.size())
        text += QStringLiteral("%1+%2 more").arg(Ellipsis).arg(total - rows.size());
    return text;
}

// The codes here are numbered apart from the column rules: code 4 limits the rows here but looks
// for duplicates in cellFails. An unknown code yields an empty result, which counts as a pass.
VerifyDatasetResult checkVerifyDatasetRule(const Dataset &data, const VerifyRule &rule,
                                           bool caseSensitive)
{
    VerifyDatasetResult result;
    switch (rule.code) {
    case 0: {
        // Without a header there are no names to compare, so the rule passes.
        if (!data.hasHeader())
            break;
        const QStringList names = data.columnNames();
        std::map<QString, int> counts;
        QStringList keys;
        for (const QString &name : names) {
            const QString key = caseSensitive ? name : name.toLower();
            keys << key;
            ++counts[key];
        }
        // Each column that shares a name is a fail, not each name. Columns "a", "A" and "b"
        // without case sensitivity give columns 0 and 1, two fails and the detail 'a'x2.
        for (int c = 0; c < keys.size(); ++c) {
            if (counts[keys.at(c)] > 1) {
                result.columns << c;
                ++result.fails;
            }
        }
        QStringList parts;
        // The ordered map makes the detail list names in sorted order, the same on every run. When
        // case is ignored the names appear in lower case, since the keys are lowered.
        for (const auto &entry : counts) {
            if (entry.second > 1)
                parts << QStringLiteral("'%1'x%2").arg(entry.first).arg(entry.second);
        }
        result.detail = parts.join(QLatin1Char(','));
        break;
    }
    case 1:
    case 2:
        // The limit itself passes: with a limit of 3, rule 1 fails two columns and rule 2 fails
        // four, while three columns satisfy both.
        if ((rule.code == 1 && data.columnCount() < rule.intValue()) ||
            (rule.code == 2 && data.columnCount() > rule.intValue())) {
            result.fails = 1;
            result.detail = QStringLiteral("%1 column(s)").arg(data.columnCount());
        }
        break;
    case 3:
    case 4:
        if ((rule.code == 3 && data.rowCount() < rule.intValue()) ||
            (rule.code == 4 && data.rowCount() > rule.intValue())) {
            result.fails = 1;
            result.detail = QStringLiteral("%1 row(s)").arg(data.rowCount());
        }
        break;
    case 5: {
        const int rows = data.rowCount();
        for (int r = 0; r < rows; ++r) {
            if (data.isEmptyRowAt(RowIndex(r)))
                result.rows << r;
        }
        result.fails = result.rows.size();
        // Only the text is cut to five rows; result.rows keeps all of them for the caller.
        if (result.fails > 0)
            result.detail = QStringLiteral("input row(s)=%1")
                                .arg(rowNumbersText(result.rows.mid(0, 5), result.fails));
        break;
    }
    default:
        break;
    }
    return result;
}

// The vectors filled here run parallel to m_rules, so one rule index addresses a rule and its
// values everywhere in the class. A date format of blanks only counts as no format.
VerifyColumnCheck::VerifyColumnCheck(const QList<VerifyRule> &rules, const QString &dateFormat,
                                     bool caseSensitive)
    : m_rules(rules), m_dateFormat(dateFormat), m_hasDateFormat(!dateFormat.trimmed().isEmpty()),
      m_caseSensitive(caseSensitive),
      m_case(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
    const int n = m_rules.size();
    m_lists.resize(n);
    m_listSets.resize(n);
    m_reals.resize(n);
    m_ints.resize(n);
    m_dates.resize(n);
    m_texts.resize(n);
    // Every rule is read in all five forms whatever its code, so cellFails can index any vector
    // without first asking whether it was filled.
    for (int i = 0; i < n; ++i) {
        const VerifyRule &rule = m_rules.at(i);
        m_lists[i] = rule.listValue();
        m_reals[i] = rule.realValue();
        m_ints[i] = rule.intValue();
        m_dates[i] = rule.dateValue();
        m_texts[i] = rule.textValue();
        // The first rule 19 with a non-empty list supplies the one shared set of required items.
        // The list keeps order and repeats for the message; the set makes the test per cell quick.
        if (rule.code == 19 && m_required.isEmpty()) {
            m_required = m_lists.at(i);
            m_requiredSet = QSet<QString>(m_required.begin(), m_required.end());
        }
        if (rule.code == 20 && m_patternText.isEmpty())
            m_patternText = m_texts.at(i);
    }
}

VerifyColumnCheck::~VerifyColumnCheck() = default;

// Must run before the first cell when a rule 20 has a pattern. A default QRegularExpression is
// valid and matches everything, so without this call that rule would pass every cell. Having no
// pattern is a success and leaves error untouched.
bool VerifyColumnCheck::prepare(QString *error)
{
    if (m_patternText.isEmpty())
        return true;
    const auto options = m_caseSensitive ? QRegularExpression::NoPatternOption
                                         : QRegularExpression::CaseInsensitiveOption;
    return compileCheckedPattern(m_patternText, options, &m_pattern, error);
}

void VerifyColumnCheck::checkCell(int row, const QString &text, QVector<int> *failed)
{
    failed->clear();
    // All rules run even after one has failed, because the collecting rules must see each cell.
    // The indexes come out ascending, and the clear above lets the caller reuse one vector for all
    // cells.
    for (int i = 0; i < m_rules.size(); ++i) {
        if (cellFails(m_rules.at(i), i, row, text))
            failed->append(i);
    }
}

// Returns the verdict for this cell alone. Collecting rules return false here and speak in
// complete, and rules that need a number or date pass text that does not parse, except for the
// type rules 1, 2 and 3.
bool VerifyColumnCheck::cellFails(const VerifyRule &rule, int index, int row, const QString &text)
{
    switch (rule.code) {
    case 1: {
        bool ok = false;
        textToDouble(text, false, false, &ok);
        // The list holds exceptions: a text that is not a number still passes when it is one of
        // the items.
        return !ok && !listContains(m_lists.at(index), text, m_case);
    }
    case 2: {
        bool ok = false;
        textToLongLong(text, false, false, &ok);
        return !ok && !listContains(m_lists.at(index), text, m_case);
    }
    case 3:
        // Without a date format no text can be shown to be a date, so every cell fails; the date
        // rules further down pass in that case.
        return !m_hasDateFormat || !textToDate(text, m_dateFormat).isValid();
    case 4: {
        // The hash creates a missing entry with first at -1, which marks a value not seen before.
        // With case ignored, "Ann" in row 2 and "ann" in row 7 share one entry with first 2 and
        // more holding 7.
        DuplicateEntry &entry = m_textKeys[m_caseSensitive ? text : text.toLower()];
        if (entry.first < 0)
            entry.first = row;
        else
            entry.more.append(row);
        return false;
    }
    case 47:
    case 5: {
        bool ok = false;
        const qint64 value = textToLongLong(text, false, false, &ok);
        if (!ok)
            return false;
        // Both rules work on the parsed value rather than the text, so two spellings that parse to
        // one integer are the same value.
        if (rule.code == 5) {
            m_seenInts.insert(value);
        } else {
            DuplicateEntry &entry = m_intKeys[value];
            if (entry.first < 0)
                entry.first = row;
            else
                entry.more.append(row);
        }
        return false;
    }
    case 48:
    case 6: {
        if (!m_hasDateFormat)
            return false;
        const QDate date = textToDate(text, m_dateFormat);
        if (!date.isValid())
            return false;
        // Julian day numbers rise by one per calendar day, which lets missingValues count absent
        // days exactly as it counts absent integers.
        if (rule.code == 6) {
            m_seenDays.insert(date.toJulianDay());
        } else {
            DuplicateEntry &entry = m_dayKeys[date.toJulianDay()];
            if (entry.first < 0)
                entry.first = row;
            else
                entry.more.append(row);
        }
        return false;
    }
    case 7:
        return text.isEmpty();
    case 8:
        if (!text.isEmpty())
            m_anyNonEmpty = true;
        return false;
    case 9:
    case 10: {
        bool ok = false;
        const double value = textToDouble(text, false, false, &ok);
        if (!ok)
            return false;
        // Strict comparisons let the bound itself pass; the integer and date limits below behave
        // the same way.
        return rule.code == 9 ? value < m_reals.at(index) : value > m_reals.at(index);
    }
    case 11:
    case 12: {
        bool ok = false;
        const qint64 value = textToLongLong(text, false, false, &ok);
        if (!ok)
            return false;
        return rule.code == 11 ? value < m_ints.at(index) : value > m_ints.at(index);
    }
    case 13:
    case 14: {
        // An unreadable limit date switches the rule off instead of failing the column.
        if (!m_hasDateFormat || !m_dates.at(index).isValid())
            return false;
        const QDate date = textToDate(text, m_dateFormat);
        if (!date.isValid())
            return false;
        return rule.code == 13 ? date < m_dates.at(index) : date > m_dates.at(index);
    }
    case 15:
        return codePointCount(text) < m_ints.at(index);
    case 16:
        return codePointCount(text) > m_ints.at(index);
    case 17:
        return !listContains(m_lists.at(index), text, m_case);
    case 18:
        return listContains(m_lists.at(index), text, m_case);
    case 19:
        // Always case-sensitive, whatever the case flag says.
        if (!m_requiredSet.isEmpty() && m_requiredSet.contains(text)) {
            m_required.removeAll(text);
            m_requiredSet.remove(text);
        }
        return false;
    case 20:
        if (m_texts.at(index).isEmpty())
            return false;
        // A pattern that did not compile fails every cell rather than passing them unseen.
        return !m_pattern.isValid() || !m_pattern.match(text).hasMatch();
    case 21:
        return !m_texts.at(index).isEmpty() && !text.startsWith(m_texts.at(index), m_case);
    case 22:
        return !m_texts.at(index).isEmpty() && !text.endsWith(m_texts.at(index), m_case);
    case 23:
        return !m_texts.at(index).isEmpty() && !text.contains(m_texts.at(index), m_case);
    case 24:
        // Characters without case are unchanged by the conversion, so "123" passes both this rule
        // and the next.
        return text != text.toLower();
    case 25:
        return text != text.toUpper();
    case 26:
        return text != titleCase(text, false);
    case 27:
        return text != sentenceCase(text, false);
    case 28:
        if (text.trimmed().isEmpty() || isNetworkPath(text))
            return true;
        // A relative path is resolved against the working directory of the process, so the verdict
        // can depend on where the program runs.
        return !QFileInfo(text).isDir();
    case 29: {
        if (text.trimmed().isEmpty() || isNetworkPath(text))
            return true;
        const QFileInfo info(text);
        return info.isDir() || !info.exists();
    }
    case 30:
        return !emailPattern().match(text).hasMatch();
    case 31:
        return !telephonePattern().match(text).hasMatch();
    case 32:
        // Zero is the passing result of this and the other identifier checks; any other value
        // fails the cell.
        return checkEan13(text) != 0;
    case 33:
        return checkUpcA(text) != 0;
    case 34:
        // Punctuation and symbols are separate Unicode classes: "%" fails this rule, while "$"
        // fails rules 36 and 44.
        return anyChar(text, [](uint c) { return QChar::isPunct(c); });
    case 35:
        return anyChar(text, [](uint c) {
            return (c >= '0' && c <= '9') ||
                   (c > 0x7F && QChar::category(c) == QChar::Number_DecimalDigit);
        });
    case 36:
        return anyChar(text, [](uint c) { return QChar::category(c) == QChar::Symbol_Currency; });
    case 37:
        return anyChar(text, [](uint c) { return QChar::isSpace(c); });
    case 38:
        return text.trimmed().size() != text.size();
    case 39:
        return text.contains(QChar(0x09));
    case 40:
        return text.contains(QChar(0x0D));
    case 41:
        return text.contains(QChar(0x0A));
    case 42:
        return text.contains(QLatin1String("  "));
    case 43:
        return blankPattern().match(text).hasMatch();
    case 44:
        return anyChar(text, [](uint c) { return QChar::isSymbol(c); });
    case 45:
        // The limit is the end of Latin-1: "é" (0xE9) passes and "€" (0x20AC) fails.
        return anyChar(text, [](uint c) { return c > 0xFF; });
    case 46:
        return hasNonPrintable(text);
    case 49:
        return checkIsbn(text) != 0;
    case 50:
        return checkIban(text, m_caseSensitive) != 0;
    case 51:
        return checkGtin(text) != 0;
    case 52:
        return checkAsin(text, m_caseSensitive) != 0;
    case 53:
        return !text.isEmpty();
    default:
        // Rule 0 ends here too, since it concerns the column name and is judged in complete.
        return false;
    }
}

VerifyColumnResult VerifyColumnCheck::complete(int index, const QString &columnName) const
{
    VerifyColumnResult result;
    if (index < 0 || index >= m_rules.size())
        return result;
    const VerifyRule &rule = m_rules.at(index);
    // Turns one duplicate hash into a result. With value 7 in rows 1, 4 and 6 and value 9 in row 2
    // only, it gives one fail and the rows 1, 4, 6. Keys are sorted because the hash has no stable
    // order; the rows of a value keep the order in which the cells were fed.
    const auto gather = [&result](const auto &keys) {
        using Key = typename std::decay_t<decltype(keys)>::key_type;
        QVector<Key> duplicated;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (!it.value().more.isEmpty())
                duplicated.append(it.key());
        }
        std::sort(duplicated.begin(), duplicated.end());
        result.fails = duplicated.size();
        for (const Key &key : qAsConst(duplicated)) {
            const auto &entry = keys.value(key);
            result.duplicateRows << entry.first;
            for (int row : entry.more)
                result.duplicateRows << row;
        }
    };
    switch (rule.code) {
    case 0:
        if (m_texts.at(index).compare(columnName, m_case) != 0)
            result.fails = 1;
        break;
    case 4:
        gather(m_textKeys);
        break;
    case 47:
        gather(m_intKeys);
        break;
    case 48:
        gather(m_dayKeys);
        break;
    case 5:
    case 6: {
        QList<qint64> first;
        result.fails = missingValues(rule.code == 5 ? m_seenInts : m_seenDays, &first);
        if (result.fails > 0) {
            QStringList texts;
            // For 1, 2 and 10 seen, seven values are missing; the detail shows 3,4,5,6,7 and then
            // the ellipsis because the count exceeds five.
            for (int i = 0; i < first.size() && i < 5; ++i) {
                texts << (rule.code == 5
                              ? QString::number(first.at(i))
                              : dateText(QDate::fromJulianDay(first.at(i)), m_dateFormat));
            }
            result.detail = QStringLiteral("missing value(s)=%1").arg(texts.join(QLatin1Char(',')));
            if (result.fails > 5)
                result.detail += Ellipsis;
        }
        break;
    }
    case 8:
        // The flag starts false, so a column without any cells fails as well.
        if (!m_anyNonEmpty)
            result.fails = 1;
        break;
    case 19:
        // The second test exempts a rule whose own list is empty, as the remaining items are
        // shared by the whole object.
        if (!m_required.isEmpty() && !m_lists.at(index).isEmpty()) {
            result.fails = 1;
            result.detail = QStringLiteral("required value(s) not found=%1")
                                .arg(m_required.join(QLatin1Char(',')));
        }
        break;
    default:
        break;
    }
    return result;
}
