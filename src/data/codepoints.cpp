/*
 * Measures, cuts, reverses and pads text by code point while QString stores UTF-16 units. The
 * offset functions translate a character position into a unit offset, and the cutting functions
 * pass that offset to QString. pairAt serves walks from the start, pairEndsAt walks from the end.
 * A unit cannot be both a high and a low half, so pairs never overlap and both directions find the
 * same characters.
 */
#include "data/codepoints.h"

namespace
{

// Whether a pair starts at unit i.
bool pairAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

// Whether a pair ends at unit i.
bool pairEndsAt(QStringView text, qsizetype i)
{
    return i >= 1 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate();
}

} // namespace

int codePointCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pairAt(text, i))
            ++i;
        ++count;
    }
    return count;
}

int codePointOffset(QStringView text, qint64 index)
{
    // For 'a', an emoji pair and 'b', index 2 gives offset 3. The walk is linear in the index.
    qsizetype i = 0;
    for (qint64 k = 0; k < index && i < text.size(); ++k)
        i += pairAt(text, i) ? 2 : 1;
    return int(i);
}

int codePointOffsetFromEnd(QStringView text, qint64 count)
{
    // With the same text of four units, a count of 2 steps from 4 to 3 and then to 1, where the
    // pair begins.
    qsizetype i = text.size();
    for (qint64 k = 0; k < count && i > 0; ++k)
        i -= pairEndsAt(text, i - 1) ? 2 : 1;
    return int(i);
}

QString codePointLeft(const QString &text, qint64 count)
{
    return text.left(codePointOffset(text, qMax<qint64>(0, count)));
}

QString codePointRight(const QString &text, qint64 count)
{
    return text.mid(codePointOffsetFromEnd(text, qMax<qint64>(0, count)));
}

QString codePointMid(const QString &text, qint64 start, qint64 count)
{
    const int from = codePointOffset(text, qMax<qint64>(0, start));
    if (count < 0)
        return text.mid(from);
    // The count is measured in the remaining text, so the offset found is relative to from.
    const int to = from + codePointOffset(QStringView(text).mid(from), count);
    return text.mid(from, to - from);
}

QString codePointReversed(const QString &text)
{
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        if (pairEndsAt(text, i - 1)) {
            // The high half is appended first, as swapping the two would leave a broken pair.
            reversed.append(text.at(i - 2));
            reversed.append(text.at(i - 1));
            i -= 2;
        } else {
            reversed.append(text.at(--i));
        }
    }
    return reversed;
}

QString firstCodePoint(const QString &text)
{
    return text.left(codePointOffset(text, 1));
}

int codePointIndexOfOffset(QStringView text, int offset)
{
    int index = 0;
    // An offset of 2 inside the pair at units 1 and 2 still counts that pair, giving 2.
    for (qsizetype i = 0; i < text.size() && i < offset; ++i) {
        if (pairAt(text, i))
            ++i;
        ++index;
    }
    return index;
}

QVector<uint> codePoints(QStringView text)
{
    QVector<uint> points;
    // The unit count is an upper bound, as a pair yields one value.
    points.reserve(int(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pairAt(text, i)) {
            points.append(QChar::surrogateToUcs4(text.at(i), text.at(i + 1)));
            ++i;
        } else {
            points.append(text.at(i).unicode());
        }
    }
    return points;
}

QString codePointPadded(const QString &text, int length, const QString &pad, bool padRight)
{
    const int missing = length - codePointCount(text);
    if (missing <= 0 || pad.isEmpty())
        return text;
    const QString padding = pad.repeated(missing);
    return padRight ? text + padding : padding + text;
}
