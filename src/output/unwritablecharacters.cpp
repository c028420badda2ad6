#include "output/unwritablecharacters.h"

#include "data/dataset.h"
#include "data/fileformat.h"
#include "output/cellreader.h"

namespace
{

constexpr ushort ReplacementCharacter = 0xFFFD;

bool isSurrogate(ushort u)
{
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
        if (isLeftOut(u, rule) || isLoneSurrogateAt(text + from, size - from, i - from))
            break;
    }
    if (i == size)
        return 0;
    int changed = 0;
    QString tail;
    tail.reserve(size - i);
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
    out.truncate(i);
    out += tail;
    return changed;
}

int unwritableCount(const QString &text, UnwritableRule rule)
{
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
