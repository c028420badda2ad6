/*
 * Works out at which columns a row is to be split and how wide the widest piece is, and converts
 * the split settings to and from a variant list. splitPositions() picks one of three helpers by
 * mode, by matching column names, by the first repeated header name or by a fixed step, and then
 * derives the width from the positions they return.
 */
#include "transform/records/splitrowsspec.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/numbertext.h"

#include <QHash>

#include <algorithm>

namespace
{

QList<int> matchingNamePositions(const SplitRowsSpec &split, const Dataset &data,
                                 bool caseSensitive)
{
    QList<int> positions;
    const QStringList names = data.columnNames();
    QString dateFormat;
    const QStringList formats =
        settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
    // Every format is tried and the last one that reads the match value as a date wins. If none
    // does, or there are no settings, the format stays empty.
    for (const QString &format : formats) {
        if (textToDate(split.matchValue, format).isValid())
            dateFormat = format;
    }
    // Starts at 1 because column 0 begins the row anyway; a split there would have nothing before
    // it.
    for (int j = 1; j < names.size(); ++j) {
        if (compareValues(split.matchOperator, names.at(j), split.matchValue, dateFormat,
                          dateFormat, caseSensitive))
            positions.append(j);
    }
    return positions;
}

QList<int> repeatedNamePositions(const Dataset &data, bool caseSensitive)
{
    QList<int> positions;
    if (!data.hasHeader())
        return positions;
    const QStringList names = data.headerNames();
    const auto keyOf = [caseSensitive](const QString &name) {
        return caseSensitive ? name : name.toLower();
    };
    // Names are counted under the same key they are later compared by, so "Id" and "ID" are
    // repeats only when case is ignored.
    QHash<QString, int> counts;
    for (const QString &name : names)
        ++counts[keyOf(name)];
    for (const QString &name : names) {
        const QString key = keyOf(name);
        if (counts.value(key) < 2)
            continue;
        // Only the first name that repeats sets the positions. Headers Key, A, B, A, B give 1 and
        // 3; A, B, A, B give just 2, as column 0 is not listed.
        for (int k = 1; k < names.size(); ++k) {
            if (keyOf(names.at(k)) == key)
                positions.append(k);
        }
        break;
    }
    return positions;
}

QList<int> everyNPositions(const SplitRowsSpec &split, const Dataset &data)
{
    QList<int> positions;
    if (split.startColumn.isNull())
        return positions;
    const ColumnIndex start = data.columnIndexForRef(split.startColumn);
    if (!start.isValid())
        return positions;
    // A step below 1 (only possible from a hand-edited document) would never reach the end
    // of the row and repeat the same position; step by one column instead.
    const qint64 step = std::max(1, split.every);
    const qint64 columnCount = data.columnCount();
    // Ends after the given number of positions or at the last column: start 2, step 3 and times 3
    // give 2, 5, 8 in ten columns but only 2, 5 in seven. The 64-bit position keeps a very large
    // step from overflowing.
    for (qint64 p = start.value(); positions.size() < split.times && p < columnCount; p += step)
        positions.append(int(p));
    return positions;
}

} // namespace

QList<ColumnIndex> SplitRowsSpec::splitPositions(const Dataset &data, int &width,
                                                 bool caseSensitive) const
{
    QList<int> positions;
    switch (mode) {
    case MatchingNames:
        positions = matchingNamePositions(*this, data, caseSensitive);
        break;
    case Automatic:
        positions = repeatedNamePositions(data, caseSensitive);
        break;
    case EveryNColumns:
        positions = everyNPositions(*this, data);
        break;
    // The mode is read from stored data unchecked, so an unknown one ends up here and gives no
    // positions.
    default:
        break;
    }
    // The width below is taken from the gaps between neighbours, which needs ascending order.
    std::sort(positions.begin(), positions.end());
    QList<ColumnIndex> result;
    if (positions.isEmpty())
        return result;
    // The columns before the first position and those after the last count as pieces too.
    // Positions 4, 6 and 9 in 11 columns give pieces of 4, 2, 3 and 2, so the width is 4. Without
    // positions the function has already returned and width is left as the caller set it.
    int widest = positions.first();
    for (int i = 1; i < positions.size(); ++i)
        widest = std::max(widest, positions.at(i) - positions.at(i - 1));
    widest = std::max(widest, data.columnCount() - positions.last());
    width = widest;
    for (int p : positions)
        result.append(ColumnIndex(p));
    return result;
}

bool SplitRowsSpec::operator==(const SplitRowsSpec &other) const
{
    return mode == other.mode && times == other.times && every == other.every &&
           startColumn == other.startColumn && matchOperator == other.matchOperator &&
           matchValue == other.matchValue;
}

QVariant splitRowsSpecToVariant(const SplitRowsSpec &split)
{
    // splitRowsSpecFromVariant() reads these by index, so the order must stay the same in both.
    return QVariantList{split.mode,          split.times,
                        split.every,         split.startColumn.toVariant(),
                        split.matchOperator, split.matchValue};
}

SplitRowsSpec splitRowsSpecFromVariant(const QVariant &value)
{
    SplitRowsSpec split;
    const QVariantList parts = value.toList();
    // A shorter list is not read in part; it gives a default spec.
    if (parts.size() < 6)
        return split;
    split.mode = parts.at(0).toInt();
    split.times = parts.at(1).toInt();
    split.every = parts.at(2).toInt();
    split.startColumn = ColumnRef::fromVariant(parts.at(3));
    split.matchOperator = parts.at(4).toInt();
    split.matchValue = parts.at(5).toString();
    return split;
}
