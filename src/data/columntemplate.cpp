/*
 * Splits a text once into literal and column parts, which fillWith then joins for every row. The
 * constructor first brings the name index to trimmed keys, then scans left to right, gathering
 * literal text until a variable resolves. Whatever does not resolve stays in the text as written.
 */
#include "data/columntemplate.h"

#include <QStringList>

#include <algorithm>

ColumnTemplate::ColumnTemplate(const QString &text,
                               const QHash<QString, ColumnIndex> &columnIndexByName,
                               int columnCount)
{
    const QLatin1String opener("$(");
    // Variables are written with trimmed names: an index holding untrimmed names is
    // normalised as the dataset's own substitution does it (longer names first).
    int maxKeyLength = 0;
    bool untrimmed = false;
    for (auto it = columnIndexByName.cbegin(); it != columnIndexByName.cend(); ++it) {
        maxKeyLength = std::max(maxKeyLength, int(it.key().size()));
        untrimmed = untrimmed || it.key().trimmed().size() != it.key().size();
    }
    QHash<QString, ColumnIndex> keys = columnIndexByName;
    if (untrimmed) {
        QStringList names = columnIndexByName.keys();
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        keys.clear();
        for (const QString &name : qAsConst(names)) {
            const QString trimmed = name.trimmed();
            // The longest untrimmed spelling comes first and wins: with " a " and "a" as keys, "a"
            // maps to the column of " a ".
            if (!keys.contains(trimmed))
                keys.insert(trimmed, columnIndexByName.value(name));
        }
    }

    QString literal;
    int pos = 0;
    while (pos < text.size()) {
        const int start = text.indexOf(opener, pos);
        if (start < 0)
            break;
        literal.append(text.midRef(pos, start - pos));
        const int keyStart = start + 2;
        // Bounds the search for ")" by the longest key: with "$(" at 0 and a longest key of 4,
        // index 6 is the last one tried.
        const int limit = std::min(int(text.size()), keyStart + maxKeyLength + 1);
        int matchEnd = -1;
        int matchColumn = -1;
        // Goes from right to left so that the longest name wins, as names may hold ")": with keys
        // "a" and "a)b", "$(a)b)" names "a)b".
        for (int close = text.lastIndexOf(QLatin1Char(')'), limit - 1); close >= keyStart;
             close = close > 0 ? text.lastIndexOf(QLatin1Char(')'), close - 1) : -1) {
            const auto it = keys.constFind(text.mid(keyStart, close - keyStart));
            if (it == keys.constEnd())
                continue;
            const int c = it.value().value();
            // A column outside the range does not end the search; a shorter name may still match.
            if (c >= 0 && c < columnCount) {
                matchEnd = close + 1;
                matchColumn = c;
                break;
            }
        }
        if (matchEnd < 0) {
            // Only the "$" is passed over, so in "$($(a)" the inner variable is still found.
            literal.append(QLatin1Char('$'));
            pos = start + 1;
            continue;
        }
        if (!literal.isEmpty()) {
            m_parts.append(Part{literal, -1});
            literal.clear();
        }
        m_parts.append(Part{QString(), matchColumn});
        pos = matchEnd;
    }
    literal.append(text.midRef(pos));
    // An empty text still gets one empty literal, so m_parts is never empty.
    if (!literal.isEmpty() || m_parts.isEmpty())
        m_parts.append(Part{literal, -1});
}

QList<int> ColumnTemplate::columns() const
{
    QList<int> named;
    for (const Part &part : m_parts) {
        if (part.column >= 0 && !named.contains(part.column))
            named.append(part.column);
    }
    return named;
}
