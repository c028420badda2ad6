#pragma once

#include <QChar>
#include <QColor>
#include <QString>
#include <QStringList>

class QTextStream;

// Shared text helpers: escaping, one-text list forms, colour text, case changes, white
// space, lines, shortening and a few counters. All are pure apart from randomIndex.

// The unit separator U+001F that joins lists kept in one text.
inline constexpr QChar unitSeparator()
{
    return QChar(0x1F);
}
// The one-character ellipsis "…" (U+2026).
const QString &ellipsisText();

// --- decoding ---
// UTF-8 bytes as text, every U+FEFF kept: a mark at the start of a file is dropped where the
// file is opened, never at the start of a piece of it (a value, a name, a block).
QString utf8Text(const char *bytes, qsizetype size);

// --- escaping and markup ---
// "&" "\"" "'" "<" ">" replaced by their XML entities ("&" first).
QString xmlEscape(const QString &text);
// The five entities back to their characters, "&amp;" last ("&amp;lt;" gives "&lt;").
QString xmlUnescape(const QString &text);
// <span style="color: #rrggbb;">text</span>; the text is inserted as it stands.
QString coloredHtml(const QString &text, const QColor &color);
// <tag>text</tag>; the text is inserted as it stands.
QString htmlTag(const QString &tag, const QString &text);

// --- lists in one text ---
// The texts joined by U+001F; an empty list gives "".
QString joinUnitSeparated(const QStringList &list);
// Splits on U+001F when the text holds one, else on "^"; empty parts are kept.
QStringList splitUnitSeparated(const QString &text);
// RFC 3986 percent-encoding of the UTF-8 bytes (A-Z a-z 0-9 - . _ ~ stay).
QString percentEncode(const QString &text);
// Decodes %XX sequences and reads the bytes as UTF-8 (QUrl::fromPercentEncoding), keeping every
// character the bytes hold: a NUL, and a U+FEFF at the start, which Qt's conversion drops.
QString percentDecode(const QString &text);
QStringList percentEncodeList(const QStringList &list);
QStringList percentDecodeList(const QStringList &list);
// "r\x1Fg\x1Fb" in decimal; "" for an invalid colour. Alpha is not kept.
QString colorToText(const QColor &color);
// The opaque colour of the first three U+001F-separated parts; invalid for "" or when
// fewer than three non-empty parts remain.
QColor colorFromText(const QString &text);

// --- case ---
// Upper-case letters to lower case and every other letter to upper case.
QString swapCase(const QString &text);
// First letter upper case; later letters lower case unless keepOthers.
QString sentenceCase(const QString &text, bool keepOthers);
// First letter of every word upper case; the others lower case unless keepOthers. After an
// apostrophe a letter neither starts a word nor follows a letter ("o'NEIL" -> "O'Neil").
QString titleCase(const QString &text, bool keepOthers);
// Words (runs of non-space) joined: the first lower case, the others title case.
QString camelCase(const QString &text);
// Words joined, each in title case.
QString pascalCase(const QString &text);

// --- white space and lines ---
// Removes CR and turns every other white-space character into a space.
void whitespaceToSpaces(QString &text);
// Turns white space other than tab, LF, CR and space into a space.
void otherWhitespaceToSpaces(QString &text);
// Every run of white space replaced by one "-".
QString whitespaceToDashes(const QString &text);
// Every run of white space replaced by one "_".
QString whitespaceToUnderscores(const QString &text);
// Replaces NUL, space, tab, CR, LF, no-break space and other white space by visible symbols.
void showInvisibleChars(QString &text);
// The tool tip (HTML) that lists the symbols of showInvisibleChars.
QString invisibleCharsToolTip();
// Splits at CR LF, LF or CR. With skipEmpty every empty line is dropped; without it only a
// trailing empty line is (so "" gives no line).
QStringList splitLines(const QString &text, bool skipEmpty);
// Every line of the stream (LF or CR LF), each split again at a lone CR. With skipEmpty,
// empty parts are not returned and skippedCount is raised by one for each (never reset).
QStringList readStreamLines(QTextStream &stream, bool skipEmpty, int &skippedCount);
// Inserts LF after every lineLength characters (a pair, such as an emoji, is one and never
// split) since the last line break; with breakAtWord
// the break waits for the next white-space or punctuation character. lineLength < 0 or ""
// gives the text unchanged.
QString wrapText(const QString &text, int lineLength, bool breakAtWord);
// The text cut to maxLength characters (a pair, such as an emoji, is one and never cut), the
// last being "…" when ellipsis is set and maxLength > 1. maxLength < 0 gives the text
// unchanged.
QString elideText(const QString &text, int maxLength, bool ellipsis = true);

// --- counting and tests ---
// Number of distinct texts (case-sensitive); empty texts not counted with skipEmpty.
int distinctCount(const QStringList &list, bool skipEmpty);
// The list size, or the number of non-empty texts with skipEmpty.
int textCount(const QStringList &list, bool skipEmpty);
// Number of maximal runs of characters that are neither white space nor punctuation.
int wordCount(const QString &text);
// True when the text holds "*" or "?".
bool hasWildcard(const QString &text);
// A pseudo-random index, uniform in 0 .. n - 1; -1 when n < 1.
int randomIndex(int n);
// Seeds the generator behind randomIndex (for repeatable draws); it is otherwise seeded
// from the system at start.
void seedRandomIndex(quint32 seed);
