/*
 * Builds short texts for summaries and option checks, and reads an integer option within its
 * limits. Each function works from its arguments alone and keeps no state.
 */
#include "transforms/column/countedtext.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"

#include <QStringList>

QString countedText(qint64 count, const QString &singular, const QString &plural)
{
    // Only a count of exactly 1 takes the singular, so zero gives "0 rows".
    return QStringLiteral("%1 %2").arg(intText(count, true), count == 1 ? singular : plural);
}

QString sizeChangeText(const Dataset &before, const Dataset &after)
{
    QStringList parts;
    // An equal count adds no part, which leaves no stray comma. Going from 10 to 8 columns and 5
    // to 6 rows gives "2 cols removed, 1 row added".
    const auto part = [&parts](qint64 from, qint64 to, const QString &one, const QString &many) {
        if (from > to)
            parts << countedText(from - to, one, many) + QStringLiteral(" removed");
        else if (from < to)
            parts << countedText(to - from, one, many) + QStringLiteral(" added");
    };
    part(before.columnCount(), after.columnCount(), QStringLiteral("col"), QStringLiteral("cols"));
    part(before.rowCount(), after.rowCount(), QStringLiteral("row"), QStringLiteral("rows"));
    return parts.join(QStringLiteral(", "));
}

QString unknownChoiceText(const Parameter &option)
{
    QString text = option.rejectedChoiceText();
    if (text.isEmpty()) {
        // Without a rejected text, the stored value itself is compared with the choices.
        text = option.value().toString();
        if (option.choices().toStringList().contains(text))
            return QString();
    }
    return QStringLiteral("Option '%1': '%2' is not one of its choices").arg(option.label(), text);
}

QString stoppedText()
{
    return QStringLiteral("Stopped before the result was complete");
}

int boundedIntValue(const Parameter &option)
{
    bool ok = false;
    const qint64 value = option.value().toLongLong(&ok);
    // A value that is no integer counts as 0 and is then bounded too.
    return option.boundedInt(ok ? value : 0);
}
