#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// The characters of a text counted as a reader sees them: by code point. A character outside
// the Basic Multilingual Plane (an emoji, a historic script) is a surrogate pair of two UTF-16
// units in a QString and counts as one here; cutting, padding and reversing never split one.
// A lone surrogate half counts as one character of its own. Counts and positions are in
// characters; counts below 0 are read as 0.

// The number of characters of the text.
int codePointCount(QStringView text);
// The unit offset of the character `index` (0-based) from the start; the text's size when
// the text has no more than `index` characters.
int codePointOffset(QStringView text, qint64 index);
// The unit offset at which the last `count` characters start; 0 when the text has no more.
int codePointOffsetFromEnd(QStringView text, qint64 count);
// The first `count` characters.
QString codePointLeft(const QString &text, qint64 count);
// The last `count` characters.
QString codePointRight(const QString &text, qint64 count);
// `count` characters from the character `start` on (all the rest with count < 0).
QString codePointMid(const QString &text, qint64 start, qint64 count = -1);
// The characters in reverse order, each pair kept in its order.
QString codePointReversed(const QString &text);
// The text's first character ("" for an empty text).
QString firstCodePoint(const QString &text);
// The number of characters in the units before `offset` (a pair the offset splits counts
// among them).
int codePointIndexOfOffset(QStringView text, int offset);
// The text as code points (a lone surrogate as itself).
QVector<uint> codePoints(QStringView text);
// The text padded to `length` characters with `pad` (one character, repeated) on the left or
// the right; a text that long already is returned as it stands.
QString codePointPadded(const QString &text, int length, const QString &pad, bool padRight);
