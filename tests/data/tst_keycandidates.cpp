/*
 * Checks which column pairs Dataset::keyColumnCandidates proposes as possible keys between two
 * datasets when the number of pairs is limited. Small generated datasets with code-like cells
 * stand for the usual case, and single names or columns are then replaced to steer the choice.
 * Columns with matching names have to come before the rest, and places left over are filled in
 * column order.
 */
#include "data/dataset.h"

#include <QSet>
#include <QtTest>

namespace
{

using Pairs = QSet<QPair<ColumnIndex, ColumnIndex>>;

// A dataset whose columns hold codes (key candidates) under the given names; the names may
// be empty for a dataset without header.
Dataset codes(int columns, const QStringList &names = {})
{
    Dataset dataset;
    dataset.setColumnCount(columns);
    for (int r = 0; r < 3; ++r) {
        QStringList row;
        // Cells read like K2-0 for column 2, row 0, so the values within a column are all
        // distinct.
        for (int c = 0; c < columns; ++c)
            row.append(QString("K%1-%2").arg(c).arg(r));
        dataset.appendRow(row);
    }
    if (!names.isEmpty())
        dataset.setHeader(names);
    return dataset;
}

QStringList numberedNames(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

bool hasPair(const Pairs &pairs, int a, int b)
{
    // The pair is ordered: a counts columns of the first dataset, b those of the second.
    return pairs.contains(qMakePair(ColumnIndex(a), ColumnIndex(b)));
}

const QStringList formats{"yyyy-MM-dd"};

} // namespace

class TestKeyCandidates : public QObject
{
    Q_OBJECT

private slots:
    void allPairsWhenFewEnough();
    void namePassesComeFirst();
    void withoutHeaderFillInColumnOrder();
    void nonCandidatesNeverPaired();
};

void TestKeyCandidates::allPairsWhenFewEnough()
{
    // Five times eight columns give 40 pairs, below the limit of 100, so all are returned,
    // including the very last one.
    const Pairs pairs = Dataset::keyColumnCandidates(codes(5), codes(8), 100, formats);
    QCOMPARE(pairs.size(), 40);
    QVERIFY(hasPair(pairs, 4, 7));
}

void TestKeyCandidates::namePassesComeFirst()
{
    // Twenty by twenty columns give 400 possible pairs for 100 places. The special names sit at
    // the high indexes, which filling in column order would not reach, so their pairs can only
    // come from the name matching.
    QStringList first = numberedNames("a", 20);
    QStringList second = numberedNames("b", 20);
    first[19] = "Customer";
    second[19] = "customer";
    first[18] = "Cust";
    second[17] = "Customer No";
    first[17] = "No";
    first[16] = "";
    second[16] = "";
    first[15] = "order id x";
    second[15] = "line id y";
    const Pairs pairs =
        Dataset::keyColumnCandidates(codes(20, first), codes(20, second), 100, formats);
    QCOMPARE(pairs.size(), 100);
    QVERIFY(hasPair(pairs, 19, 19)); // equal without case
    QVERIFY(hasPair(pairs, 16, 16)); // two empty names are equal
    QVERIFY(hasPair(pairs, 18, 17)); // "cust" within "customer no"
    QVERIFY(hasPair(pairs, 19, 17)); // "customer" within "customer no"
    QVERIFY(hasPair(pairs, 15, 15)); // both hold "id "
    // Two characters are too few to match by name; the fill never reaches column 17.
    QVERIFY(!hasPair(pairs, 17, 17));
    // The names a0 and b0 do not match, so this pair shows that the remaining places are filled
    // from the first columns on.
    QVERIFY(hasPair(pairs, 0, 0));
}

void TestKeyCandidates::withoutHeaderFillInColumnOrder()
{
    // With no names to go by, 100 places at 20 partners each cover exactly the first five columns
    // of the first dataset.
    const Pairs pairs = Dataset::keyColumnCandidates(codes(20), codes(20), 100, formats);
    QCOMPARE(pairs.size(), 100);
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 20; ++b)
            QVERIFY(hasPair(pairs, a, b));
    }
    QVERIFY(Dataset::keyColumnCandidates(codes(20), codes(20), 0, formats).isEmpty());
}

void TestKeyCandidates::nonCandidatesNeverPaired()
{
    Dataset first = codes(3);
    // Numbers, dates with an empty cell and, in the second dataset, a text containing a space
    // replace the codes. Only column 2 and column 0 stay eligible, although all six pairs would
    // fit the limit.
    first.setColumn(ColumnIndex(0), {"1.5", "2", "3"});
    first.setColumn(ColumnIndex(1), {"2020-01-01", "2020-02-01", ""});
    Dataset second = codes(2);
    second.setColumn(ColumnIndex(1), {"a b", "c", "d"});
    const Pairs pairs = Dataset::keyColumnCandidates(first, second, 100, formats);
    QCOMPARE(pairs, Pairs({qMakePair(ColumnIndex(2), ColumnIndex(0))}));
}

QTEST_GUILESS_MAIN(TestKeyCandidates)
#include "tst_keycandidates.moc"
