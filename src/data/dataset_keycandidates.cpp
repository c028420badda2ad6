/*
 * Proposes pairs of columns, one from each dataset, that may serve as matching keys. Candidate
 * columns are picked on each side first. If all their combinations fit the limit they are returned
 * unranked; otherwise passes over the header names add the likeliest pairs first, and the
 * remaining room is filled in column order.
 */
#include "data/dataset.h"

#include <QSet>

namespace
{

using ColumnPair = QPair<ColumnIndex, ColumnIndex>;

QList<ColumnIndex> candidateColumns(const Dataset &dataset, const QStringList &dateFormats)
{
    QList<ColumnIndex> columns;
    for (int c = 0; c < dataset.columnCount(); ++c) {
        if (dataset.isKeyCandidateColumn(ColumnIndex(c), dateFormats))
            columns.append(ColumnIndex(c));
    }
    return columns;
}

// The stored header name in lower case; a missing or empty name is the empty text.
QString lowerName(const Dataset &dataset, ColumnIndex column)
{
    return dataset.headerNames().value(column.value()).toLower();
}

} // namespace

QSet<QPair<ColumnIndex, ColumnIndex>> Dataset::keyColumnCandidates(const Dataset &a,
                                                                   const Dataset &b, int maxPairs,
                                                                   const QStringList &dateFormats)
{
    QSet<ColumnPair> pairs;
    const QList<ColumnIndex> first = candidateColumns(a, dateFormats);
    const QList<ColumnIndex> second = candidateColumns(b, dateFormats);
    // The product is taken in 64 bits, as two large counts could overflow an int. With a limit of
    // 10, 2 by 5 candidates return all 10 pairs here, while 3 by 4 go on to the passes below.
    if (qint64(first.size()) * second.size() <= maxPairs) {
        for (ColumnIndex ca : first) {
            for (ColumnIndex cb : second)
                pairs.insert(qMakePair(ca, cb));
        }
        return pairs;
    }

    const auto full = [&pairs, maxPairs]() { return pairs.size() >= maxPairs; };
    // Adds the pair unless the set is full; returns false once it is full.
    const auto add = [&pairs, &full](ColumnIndex ca, ColumnIndex cb) {
        if (full())
            return false;
        pairs.insert(qMakePair(ca, cb));
        return !full();
    };

    if (a.hasHeader() && b.hasHeader()) {
        // These names run parallel to the candidate lists: index i is a place in that list, not a
        // column number.
        QStringList firstNames;
        for (ColumnIndex c : first)
            firstNames.append(lowerName(a, c));
        QStringList secondNames;
        for (ColumnIndex c : second)
            secondNames.append(lowerName(b, c));

        for (int i = 0; i < first.size() && !full(); ++i) {
            for (int j = 0; j < second.size() && !full(); ++j) {
                if (firstNames.at(i) == secondNames.at(j))
                    add(first.at(i), second.at(j));
            }
        }
        for (int i = 0; i < first.size() && !full(); ++i) {
            const QString &x = firstNames.at(i);
            for (int j = 0; j < second.size() && !full(); ++j) {
                const QString &y = secondNames.at(j);
                // The contained name needs three characters or more: "order" matches "order no",
                // but "no" does not. This also keeps out empty names, which any text contains.
                if ((x.size() >= 3 && y.contains(x)) || (y.size() >= 3 && x.contains(y)))
                    add(first.at(i), second.at(j));
            }
        }
        const QString id = QStringLiteral("id ");
        QList<ColumnIndex> firstIds;
        for (int i = 0; i < first.size(); ++i) {
            if (firstNames.at(i).contains(id))
                firstIds.append(first.at(i));
        }
        QList<ColumnIndex> secondIds;
        for (int j = 0; j < second.size(); ++j) {
            if (secondNames.at(j).contains(id))
                secondIds.append(second.at(j));
        }
        for (ColumnIndex ca : qAsConst(firstIds)) {
            for (ColumnIndex cb : qAsConst(secondIds)) {
                if (!add(ca, cb))
                    break;
            }
        }
    }

    // Pairs already in the set are passed over without using up room. As there are more
    // combinations than the limit allows, a positive limit is reached exactly.
    for (ColumnIndex ca : first) {
        for (ColumnIndex cb : second) {
            if (!add(ca, cb))
                return pairs;
        }
    }
    return pairs;
}
