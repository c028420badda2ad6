/*
 * Finds and changes the characters that a format or an encoding cannot take, in two separate
 * passes. makeWritableFrom applies a format's rule in place; EncodingCheck builds a bit table of
 * the Basic Multilingual Plane once from trial conversions and then answers from it, with
 * rewriteUnheld serving both replacing and escaping. The format's rule has to run before
 * replaceUnheld, since it turns lone surrogates into U+FFFD while the encoding pass lets them
 * through. The two message functions search the dataset again for the first place, and only for a
 * count above zero.
 */
#include "output/unwritablecharacters.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "output/cellreader.h"

#include <QTextCodec>

namespace
{

constexpr ushort ReplacementCharacter = 0xFFFD;

bool isSurrogate(ushort u)
{
    // The mask keeps the top five bits, which are the same from 0xD800 to 0xDFFF: 0xDC00 gives
    // 0xD800, while 0xE000 stays 0xE000.
    return (u & 0xF800) == 0xD800;
}

// Whether the rule leaves the unit out (a lone surrogate is replaced, not left out).
bool isLeftOut(ushort u, UnwritableRule rule)
{
    switch (rule) {
    case UnwritableRule::Text:
        return u == 0;
    case UnwritableRule::Escaped:
        return false;
    case UnwritableRule::Xml:
        return (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF;
    }
    return false;
}

// Whether the unit needs a closer look: one left out, or a surrogate.
bool isSuspect(ushort u, UnwritableRule rule)
{
    return isSurrogate(u) || isLeftOut(u, rule);
}

} // namespace

// A partner must lie within the size units given: a high surrogate as the last unit is lone, and
// so is a low one at 0.
bool isLoneSurrogateAt(const QChar *text, int size, int i)
{
    const ushort u = text[i].unicode();
    if (!isSurrogate(u))
        return false;
    if (u < 0xDC00) // high: a low one must follow
        return i + 1 >= size || !text[i + 1].isLowSurrogate();
    return i == 0 || !text[i - 1].isHighSurrogate();
}

int makeWritableFrom(QString &out, int from, int at, UnwritableRule rule)
{
    const int size = out.size();
    const QChar *text = out.constData();
    int i = at;
    // The usual text holds nothing to change: one pass without a copy.
    for (; i < size; ++i) {
        const ushort u = text[i].unicode();
        if (!isSuspect(u, rule))
            continue;
        // Pairs are judged within the text from position from on, so a low surrogate right there
        // is lone even when a high one stands before it. A proper pair is suspect but passes, and
        // a text with nothing worse returns 0 unchanged.
        if (isLeftOut(u, rule) || isLoneSurrogateAt(text + from, size - from, i - from))
            break;
    }
    if (i == size)
        return 0;
    int changed = 0;
    QString tail;
    tail.reserve(size - i);
    // Neighbours are read from the unchanged out while tail is built apart, so leaving out a unit
    // does not join the two beside it. Under the Text rule the units 0xD83D, 0, 0xDE00 become two
    // U+FFFD with changed at 3, not a new pair.
    for (int k = i; k < size; ++k) {
        const QChar c = text[k];
        const ushort u = c.unicode();
        if (isLeftOut(u, rule)) {
            ++changed;
        } else if (isSurrogate(u) && isLoneSurrogateAt(text + from, size - from, k - from)) {
            tail += QChar(ReplacementCharacter);
            ++changed;
        } else {
            tail += c;
        }
    }
    // text points into out, so out may change only after the loop.
    out.truncate(i);
    out += tail;
    return changed;
}

int unwritableCount(const QString &text, UnwritableRule rule)
{
    // The copy shares its data with text until something changes, so counting in a text with
    // nothing to change copies no characters.
    QString copy = text;
    return makeWritable(copy, 0, rule);
}

QString UnwritableCount::message(const Dataset &dataset, bool namesWritten, int fileFormat) const
{
    if (m_count <= 0)
        return QString();
    QString text = QStringLiteral("%1 character(s) not allowed in %2 were left out or replaced "
                                  "with U+FFFD")
                       .arg(m_count)
                       .arg(fileFormatName(fileFormat));
    const int columns = dataset.columnCount();
    const auto columnText = [&](int c) {
        return QStringLiteral("column %1 '%2'").arg(c + 1).arg(dataset.columnName(ColumnIndex(c)));
    };
    if (namesWritten) {
        const QStringList names = dataset.columnNames();
        for (int c = 0; c < names.size(); ++c) {
            if (unwritableCount(names.at(c), m_rule) > 0)
                return text + QStringLiteral(" (the first in the name of %1)").arg(columnText(c));
        }
    }
    // Only a write that changed something looks for the first place again.
    CellReader cells(dataset);
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (unwritableCount(cells.text(r, c), m_rule) > 0) {
                return text +
                       QStringLiteral(" (the first in row %1, %2)").arg(r + 1).arg(columnText(c));
            }
        }
    }
    // Reached when no searched name or cell explains the count, as when the characters stood in
    // the comment of a YAML file.
    return text;
}

void appendWriterMessage(QString *message, const QString &line)
{
    if (!message || line.isEmpty())
        return;
    if (!message->isEmpty())
        *message += QLatin1Char('\n');
    *message += line;
}

namespace
{

// The characters of [from, to) the codec cannot hold, counted by one conversion.
int unheldIn(const QTextCodec *codec, const QString &all, int from, int to)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    codec->fromUnicode(all.constData() + from, to - from, &state);
    return state.invalidChars;
}

// Marks the characters of [from, to) of the plane in held, halving a range that holds some
// and not others: most ranges are held whole or not at all.
void markHeld(const QTextCodec *codec, const QString &plane, int from, int to,
              std::vector<quint64> &held)
{
    const int unheld = unheldIn(codec, plane, from, to);
    if (unheld == to - from)
        return;
    if (unheld == 0) {
        // The character u is bit u & 63 of word u >> 6: U+20AC is bit 44 of word 130.
        for (int u = from; u < to; ++u)
            held[size_t(u >> 6)] |= quint64(1) << (u & 63);
        return;
    }
    // Halving ends at one unit at the latest, which counts as 0 or 1. For ISO-8859-1 the range
    // from 0 to 0x1000 has 3840 units not held, so it is split; each upper half is then dropped
    // whole, until 0 to 0x100 has none and is marked, after 9 conversions instead of 4096.
    const int middle = from + (to - from) / 2;
    markHeld(codec, plane, from, middle, held);
    markHeld(codec, plane, middle, to, held);
}

} // namespace

EncodingCheck::EncodingCheck(const QTextCodec *codec) : m_codec(codec)
{
    if (!codec)
        return;
    // The plane without its surrogates, whose units mean nothing on their own.
    QString plane(0x10000, QChar(0));
    for (int u = 0; u < 0x10000; ++u)
        plane[u] = (u & 0xF800) == 0xD800 ? QChar(0x20) : QChar(ushort(u));
    m_held.assign(0x10000 / 64, 0);
    for (int from = 0; from < 0x10000; from += 0x1000)
        markHeld(codec, plane, from, from + 0x1000, m_held);
    // These bits are set whatever the codec made of the spaces put in their place, so that lone
    // surrogates count as held and m_all depends on real characters alone.
    for (int u = 0xD800; u < 0xE000; ++u)
        m_held[size_t(u >> 6)] |= quint64(1) << (u & 63);
    m_all = true;
    for (const quint64 word : m_held)
        m_all = m_all && word == ~quint64(0);
    if (m_all) {
        // A codec that holds the whole plane (GB18030) is asked about the others once.
        const QString beyond = QString::fromUcs4(U"\U0001F600");
        m_all = unheldIn(codec, beyond, 0, beyond.size()) == 0;
    }
    // With the table gone, a lookup must test m_all before it indexes m_held, as holds and
    // firstUnheld do.
    if (m_all)
        m_held.clear();
}

bool EncodingCheck::holds(uint codePoint) const
{
    if (m_all)
        return true;
    if (codePoint < 0x10000)
        return (m_held[codePoint >> 6] >> (codePoint & 63)) & 1;
    // A character beyond the plane has no bit in the table, so each call converts its surrogate
    // pair.
    const char32_t ucs4 = codePoint;
    const QString pair = QString::fromUcs4(&ucs4, 1);
    return unheldIn(m_codec, pair, 0, pair.size()) == 0;
}

int EncodingCheck::firstUnheld(const QChar *text, int from, int size) const
{
    if (m_all)
        return size;
    for (int i = from; i < size; ++i) {
        const ushort u = text[i].unicode();
        if ((u & 0xF800) != 0xD800) {
            if (!((m_held[u >> 6] >> (u & 63)) & 1))
                return i;
            continue;
        }
        // A pair is judged as one character, and i steps over its low half. When it is not held,
        // the index returned is that of the high half, so a caller must pass over two units. A
        // lone surrogate meets neither return and is passed by.
        if (u < 0xDC00 && i + 1 < size && text[i + 1].isLowSurrogate()) {
            if (!holds(QChar::surrogateToUcs4(text[i], text[i + 1])))
                return i;
            ++i;
        }
    }
    return size;
}

namespace
{

// Rewrites out from the unit at on: each character the check does not hold goes through
// unheld(out, codePoint), the others are copied. Returns the count.
template <typename Unheld>
int rewriteUnheld(const EncodingCheck &check, QString &out, int at, Unheld unheld)
{
    // tail is a copy because out is cut and refilled while the text is read, so what unheld
    // appends is not searched again. With "a€b", at 1 and '?' under ISO-8859-1, tail is "€b", '?'
    // is appended, plainFrom becomes 1, and the remaining "b" gives "a?b" with a count of 1.
    const QString tail = out.mid(at);
    out.truncate(at);
    const QChar *text = tail.constData();
    const int size = tail.size();
    int count = 0;
    int plainFrom = 0;
    for (int i = check.firstUnheld(text, 0, size); i < size;
         i = check.firstUnheld(text, plainFrom, size)) {
        out.append(text + plainFrom, i - plainFrom);
        const bool pair = text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate();
        unheld(out, pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode());
        ++count;
        plainFrom = i + (pair ? 2 : 1);
    }
    out.append(text + plainFrom, size - plainFrom);
    return count;
}

} // namespace

int EncodingCheck::replaceUnheld(QString &out, int from, QChar replacement) const
{
    const int at = firstUnheld(out.constData(), from, out.size());
    if (at == out.size())
        return 0;
    return rewriteUnheld(*this, out, at,
                         [replacement](QString &text, uint) { text += replacement; });
}

void EncodingCheck::escapeUnheld(QString &out, int from, void (*escape)(QString &, uint)) const
{
    const int at = firstUnheld(out.constData(), from, out.size());
    if (at < out.size())
        rewriteUnheld(*this, out, at, escape);
}

int EncodingCheck::unheldCount(const QString &text) const
{
    if (m_all)
        return 0;
    QString copy = text;
    // firstUnheld passes lone surrogates by, so they first become U+FFFD, as in the written text:
    // under ISO-8859-1 a text of one lone surrogate then counts 1.
    makeWritable(copy, 0, UnwritableRule::Escaped);
    return replaceUnheld(copy, 0);
}

void appendCharacterReference(QString &out, uint codePoint)
{
    out += QLatin1String("&#");
    out += QString::number(codePoint);
    out += QLatin1Char(';');
}

void appendJsonCodePointEscape(QString &out, uint codePoint)
{
    const auto unit = [&out](uint u) {
        out += QLatin1String("\\u");
        out += QString::number(u, 16).rightJustified(4, QLatin1Char('0'));
    };
    if (codePoint < 0x10000) {
        unit(codePoint);
    } else {
        unit(QChar::highSurrogate(codePoint));
        unit(QChar::lowSurrogate(codePoint));
    }
}

void appendYamlCodePointEscape(QString &out, uint codePoint)
{
    // The plane's characters as JSON writes them; the others whole, where JSON has a pair.
    if (codePoint < 0x10000) {
        appendJsonCodePointEscape(out, codePoint);
        return;
    }
    out += QLatin1String("\\U");
    out += QString::number(codePoint, 16).rightJustified(8, QLatin1Char('0'));
}

QString unheldMessage(const Dataset &dataset, const EncodingCheck &check, int count,
                      const QString &encoding, bool namesWritten, bool cellsSearched,
                      QChar replacement)
{
    if (count <= 0)
        return QString();
    const QString text =
        QStringLiteral("%1 character(s) that %2 cannot hold were replaced with '%3'")
            .arg(count)
            .arg(encoding.trimmed())
            .arg(replacement);
    const auto columnText = [&](int c) {
        return QStringLiteral("column %1 '%2'").arg(c + 1).arg(dataset.columnName(ColumnIndex(c)));
    };
    if (namesWritten) {
        const QStringList names = dataset.columnNames();
        for (int c = 0; c < names.size(); ++c) {
            if (check.unheldCount(names.at(c)) > 0)
                return text + QStringLiteral(" (the first in the name of %1)").arg(columnText(c));
        }
    }
    if (!cellsSearched)
        return text;
    CellReader cells(dataset);
    const int rows = dataset.rowCount();
    const int columns = dataset.columnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A lone surrogate was written as U+FFFD, which the encoding may not hold either.
            QString cell = cells.text(r, c);
            makeWritable(cell, 0, UnwritableRule::Escaped);
            // Stops at the first character not held, where unheldCount would rewrite the rest of
            // the cell.
            if (check.firstUnheld(cell.constData(), 0, cell.size()) < cell.size()) {
                return text +
                       QStringLiteral(" (the first in row %1, %2)").arg(r + 1).arg(columnText(c));
            }
        }
    }
    return text;
}
