/*
 * Converts and measures texts for display, storage and counting: escaping, separators, percent
 * codes, colours, letter case, whitespace, lines and words. Most functions return a new text; the
 * ones taking a non-const reference change the caller's text in place. Pairs such as escaping and
 * unescaping, or a colour and its text, are built to undo each other and must be changed together.
 * The state that lasts between calls is a few constants made on first use and the random
 * generator, which the draw and the seeding share.
 */
#include "data/textutils.h"

#include "data/codepoints.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace
{

struct EscapePair {
    QString character;
    QString entity;
};

const QVector<EscapePair> &escapePairs()
{
    // "&" must come first when escaping and last when unescaping.
    static const QVector<EscapePair> pairs = {
        {QStringLiteral("&"), QStringLiteral("&amp;")},
        {QStringLiteral("\""), QStringLiteral("&quot;")},
        {QStringLiteral("'"), QStringLiteral("&apos;")},
        {QStringLiteral("<"), QStringLiteral("&lt;")},
        {QStringLiteral(">"), QStringLiteral("&gt;")},
    };
    return pairs;
}

const QChar symbolNull(0x2205);
const QChar symbolSpace(0x00B7);
const QChar symbolTab(0x2192);
const QChar symbolCarriageReturn(0x2190);
const QChar symbolLineFeed(0x21B5);
const QChar symbolNoBreakSpace(0x237D);
const QChar symbolOtherWhitespace(0x25A1);
const QChar symbolNonPrintable(0x2203);

bool isLetter(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

// ASCII is decided by range, without the category lookup. Titlecase letters count as neither lower
// nor upper.
bool isLowerLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'a' && u <= 'z';
    return c.category() == QChar::Letter_Lowercase;
}

bool isUpperLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z';
    return c.category() == QChar::Letter_Uppercase;
}

// Skipping empty parts means that whitespace at either end yields no empty word, and a blank text
// yields an empty list.
QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// One generator for the whole process, seeded on the first call. It has no lock, so draws must not
// overlap between threads.
QRandomGenerator &randomIndexGenerator()
{
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    return generator;
}

} // namespace

const QString &ellipsisText()
{
    static const QString ellipsis(QChar(0x2026));
    return ellipsis;
}

QString utf8Text(const char *bytes, qsizetype size)
{
    // Qt's conversion takes a leading EF BB BF for a byte order mark and drops it: the
    // leading ones are counted here and the rest converted after them.
    qsizetype marks = 0;
    // The size test comes first so that no byte past the end is read. EF BB BF EF BB BF 41 counts
    // 2 marks and leaves "A" to convert.
    while (size - 3 * marks >= 3 && uchar(bytes[3 * marks]) == 0xEF &&
           uchar(bytes[3 * marks + 1]) == 0xBB && uchar(bytes[3 * marks + 2]) == 0xBF)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes, int(size));
    return QString(int(marks), QChar(0xFEFF)) +
           QString::fromUtf8(bytes + 3 * marks, int(size - 3 * marks));
}

QString xmlEscape(const QString &text)
{
    // One pass per pair over the whole text. Were "&" not first, "<" would become "&lt;" and then
    // "&amp;lt;".
    QString result = text;
    for (const EscapePair &pair : escapePairs())
        result.replace(pair.character, pair.entity);
    return result;
}

QString xmlUnescape(const QString &text)
{
    QString result = text;
    const QVector<EscapePair> &pairs = escapePairs();
    // Starts at 1 to leave "&" for the end: "&amp;lt;" becomes "&lt;" and is not unescaped a
    // second time to "<".
    for (int i = 1; i < pairs.size(); ++i)
        result.replace(pairs.at(i).entity, pairs.at(i).character);
    result.replace(pairs.at(0).entity, pairs.at(0).character);
    return result;
}

// The text is inserted as HTML, so plain text has to go through xmlEscape() first. The colour's
// name carries no alpha.
QString coloredHtml(const QString &text, const QColor &color)
{
    return QStringLiteral("<span style=\"color: %1;\">%2</span>").arg(color.name(), text);
}

QString htmlTag(const QString &tag, const QString &text)
{
    // All places are filled by one call, so a "%1" inside text is not taken for a place.
    return QStringLiteral("<%1>%2</%3>").arg(tag, text, tag);
}

QString joinUnitSeparated(const QStringList &list)
{
    return list.join(unitSeparator());
}

QStringList splitUnitSeparated(const QString &text)
{
    // A single unit separator is enough to make "^" an ordinary character; without one, "a^b"
    // splits in two. An empty text gives a list of one empty item.
    if (text.contains(unitSeparator()))
        return text.split(unitSeparator());
    return text.split(QLatin1Char('^'));
}

QString percentEncode(const QString &text)
{
    // The unreserved characters stay as they are: a field of them is shared as it is.
    const auto unreserved = [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '-' || u == '.' || u == '_' || u == '~';
    };
    if (std::all_of(text.cbegin(), text.cend(), unreserved))
        return text;
    // Other characters are encoded by their UTF-8 bytes, so the result is pure ASCII: "a b"
    // becomes "a%20b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString percentDecode(const QString &text)
{
    // Most fields hold no escape: they are shared as they are (a list of millions of column
    // numbers is decoded at once).
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Escapes stand for UTF-8 bytes, so they are resolved on bytes before the text is decoded;
    // utf8Text() then keeps a leading U+FEFF.
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    return utf8Text(bytes.constData(), bytes.size());
}

QStringList percentEncodeList(const QStringList &list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QString &text : list)
        result.append(percentEncode(text));
    return result;
}

QStringList percentDecodeList(const QStringList &list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QString &text : list)
        result.append(percentDecode(text));
    return result;
}

// Alpha is not written, and colorFromText() returns an opaque colour. An invalid colour is the
// empty text, which reads back as invalid.
QString colorToText(const QColor &color)
{
    if (!color.isValid())
        return QString();
    return QString::number(color.red()) + unitSeparator() + QString::number(color.green()) +
           unitSeparator() + QString::number(color.blue());
}

QColor colorFromText(const QString &text)
{
    if (text.isEmpty())
        return QColor();
    const QStringList parts = text.split(unitSeparator(), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return QColor();
    // QColor clamps nothing itself: keep components in range so the colour stays valid.
    const auto component = [&parts](int i) { return qBound(0, parts.at(i).toInt(), 255); };
    // A part that is no number counts as 0, so the parts 300, x and 5 give (255, 0, 5). Parts
    // after the third are ignored.
    return QColor(component(0), component(1), component(2), 255);
}

// Works one code unit at a time, so the length never changes; a letter without a single-character
// counterpart stays as it is.
QString swapCase(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c.isUpper())
            c = c.toLower();
        else if (c.isLetter())
            c = c.toUpper();
    }
    return result;
}

// Raises the first letter of the whole text, not of each sentence, and passes over what comes
// before it: "3 APPLES left" becomes "3 Apples left" unless keepOthers is set.
QString sentenceCase(const QString &text, bool keepOthers)
{
    QString result = text;
    bool first = true;
    for (QChar &c : result) {
        if (!c.isLetter())
            continue;
        if (first) {
            c = c.toUpper();
            first = false;
        } else if (!keepOthers) {
            c = c.toLower();
        }
    }
    return result;
}

QString titleCase(const QString &text, bool keepOthers)
{
    QString result = text;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        bool wordStart = i == 0;
        bool afterLetter = false;
        if (i > 0) {
            const QChar before = text.at(i - 1);
            afterLetter = isLetter(before);
            // A letter after an apostrophe or a combining mark neither starts a word nor follows a
            // letter, so it keeps its case: "O'NEIL" becomes "O'Neil". After a digit a word does
            // start: "3d" becomes "3D".
            wordStart = !afterLetter && before.category() != QChar::Mark_NonSpacing &&
                        before != QLatin1Char('\'');
        }
        if (wordStart) {
            if (isLowerLetter(c))
                result[i] = c.toUpper();
        } else if (!keepOthers && afterLetter && isUpperLetter(c)) {
            result[i] = c.toLower();
        }
    }
    return result;
}

// The first word is lowered whole and the others get a capital, so "hello big WORLD" becomes
// "helloBigWorld".
QString camelCase(const QString &text)
{
    const QStringList parts = words(text);
    QString result;
    for (int i = 0; i < parts.size(); ++i)
        result += i == 0 ? parts.at(i).toLower() : titleCase(parts.at(i), false);
    return result;
}

// Capitals inside a word are lowered too: "XML file" becomes "XmlFile".
QString pascalCase(const QString &text)
{
    QString result;
    for (const QString &word : words(text))
        result += titleCase(word, false);
    return result;
}

void whitespaceToSpaces(QString &text)
{
    // A text with nothing to change keeps its (possibly shared) characters.
    const QChar *chars = text.constData();
    const QChar *end = chars + text.size();
    while (chars < end && !(chars->isSpace() && *chars != QLatin1Char(' ')))
        ++chars;
    if (chars == end)
        return;
    // Removing these first turns a CR LF pair into one space instead of two. From here on chars
    // and end may point into an old buffer and must not be used.
    text.remove(QLatin1Char('\r'));
    for (QChar &c : text) {
        if (c.isSpace() && c != QLatin1Char(' '))
            c = QLatin1Char(' ');
    }
}

// Tabs and line breaks stay, so rows and columns in the text survive; a no-break space or a form
// feed becomes a plain space.
void otherWhitespaceToSpaces(QString &text)
{
    for (QChar &c : text) {
        const ushort u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == ' ')
            continue;
        if (c.isSpace())
            c = QLatin1Char(' ');
    }
}

// A whole run becomes one dash, also at the ends: a text starting with two spaces starts with one
// dash.
QString whitespaceToDashes(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral("-"));
}

QString whitespaceToUnderscores(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral("_"));
}

// Replaces one character by one, so positions in the shown text match those in the original.
void showInvisibleChars(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0x0000:
            c = symbolNull;
            break;
        case 0x0020:
            c = symbolSpace;
            break;
        case 0x0009:
            c = symbolTab;
            break;
        case 0x000D:
            c = symbolCarriageReturn;
            break;
        case 0x000A:
            c = symbolLineFeed;
            break;
        case 0x00A0:
            c = symbolNoBreakSpace;
            break;
        default:
            // Reached just by whitespace without a symbol of its own; the no-break space is
            // whitespace too and needs its case above.
            if (c.isSpace())
                c = symbolOtherWhitespace;
            break;
        }
    }
}

QString invisibleCharsToolTip()
{
    // Each arg() fills the lowest place number left, so the calls must follow the order of the
    // rows.
    return QStringLiteral(
               "<html>Show invisible characters in the dataset as symbols:<table><tbody>"
               "<tr><td>Null: </td><td>%1</td></tr><tr><td>Space: </td><td>%2</td></tr>"
               "<tr><td>Tab: </td><td>%3</td></tr><tr><td>Carriage return: </td><td>%4</td>"
               "</tr><tr><td>Line feed: </td><td>%5<td></tr><tr><td>Non-breaking space: "
               "</td><td>%6<td></tr><tr><td>Other whitespace: </td><td>%7<td></tr><tr><td>"
               "Other non-printable: </td><td>%8<td></tr></tbody></table></html>")
        .arg(symbolNull)
        .arg(symbolSpace)
        .arg(symbolTab)
        .arg(symbolCarriageReturn)
        .arg(symbolLineFeed)
        .arg(symbolNoBreakSpace)
        .arg(symbolOtherWhitespace)
        .arg(symbolNonPrintable);
}

QStringList splitLines(const QString &text, bool skipEmpty)
{
    // CR LF is tried first, so that it counts as one break and not as two with an empty line
    // between.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = text.split(lineBreak, skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
    // A final break ends the last line and starts no new one: "a\nb\n" gives two lines, "a\n\n"
    // gives "a" and an empty line. An empty text gives none.
    if (!skipEmpty && !lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The stream ends lines at LF or CR LF, so a lone CR is split here. Skipped lines are added to
// skippedCount, which the caller has to set beforehand.
QStringList readStreamLines(QTextStream &stream, bool skipEmpty, int &skippedCount)
{
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char('\r'));
        for (const QString &part : parts) {
            if (skipEmpty && part.isEmpty())
                ++skippedCount;
            else
                lines.append(part);
        }
    }
    return lines;
}

QString wrapText(const QString &text, int lineLength, bool breakAtWord)
{
    // A length of 0 never completes a line, so it leaves the text as it is too.
    if (lineLength <= 0 || text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size() + (lineLength > 0 ? text.size() / lineLength : 0));
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        result.append(c);
        // A break already in the text starts the count again, so existing lines are wrapped one by
        // one.
        if (c == QLatin1Char('\n')) {
            count = 0;
            continue;
        }
        // A pair (an emoji) is one character: the break never comes between its halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            result.append(text.at(++i));
        ++count;
        // With breakAtWord a full line runs on to the next space or punctuation mark: "ab cdef gh"
        // at 4 breaks after "cdef ". Without it "abcdef" at 3 gives "abc\ndef\n", with a break
        // after the last full line too.
        if (count >= lineLength && (!breakAtWord || c.isSpace() || c.isPunct())) {
            result.append(QLatin1Char('\n'));
            count = 0;
        }
    }
    return result;
}

// A negative maxLength means no limit. The ellipsis counts towards the length: "abcdef" at 4
// becomes "abc" and the ellipsis. At 1 there is no room for it, so the first character stands
// alone.
QString elideText(const QString &text, int maxLength, bool ellipsis)
{
    // Counted by character, so that a pair (an emoji) is kept or cut whole.
    if (maxLength < 0 || text.size() <= maxLength || codePointCount(text) <= maxLength)
        return text;
    if (ellipsis && maxLength > 1)
        return codePointLeft(text, maxLength - 1) + ellipsisText();
    return codePointLeft(text, maxLength);
}

int distinctCount(const QStringList &list, bool skipEmpty)
{
    QSet<QString> seen;
    for (const QString &text : list) {
        if (!(skipEmpty && text.isEmpty()))
            seen.insert(text);
    }
    return seen.size();
}

int textCount(const QStringList &list, bool skipEmpty)
{
    if (!skipEmpty)
        return list.size();
    int count = 0;
    for (const QString &text : list) {
        if (!text.isEmpty())
            ++count;
    }
    return count;
}

// Counts the starts of runs without whitespace or punctuation, so "don't" is two words, while a
// lone symbol such as "+" is one.
int wordCount(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool wordChar = !c.isSpace() && !c.isPunct();
        if (wordChar && !inWord)
            ++count;
        inWord = wordChar;
    }
    return count;
}

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// Gives 0 to n - 1, or -1 when there is nothing to choose from, so callers must test the result
// before using it as an index.
int randomIndex(int n)
{
    if (n < 1)
        return -1;
    return int(randomIndexGenerator().bounded(quint32(n)));
}

// Restarts the shared generator: the same seed followed by the same calls of randomIndex() gives
// the same numbers.
void seedRandomIndex(quint32 seed)
{
    randomIndexGenerator().seed(seed);
}
