// The identity an input gives the columns of a file read again: a name of its own follows its
// column, a name gone and one new at a place are a rename, columns of a shared name are the
// columns of the last read every cheapest explanation lines them up with (else new columns,
// never a neighbour), and a header read before gives its columns back. Fixed cases, sequences
// of reads, and thousands of export changes made at random against each column's true
// identity.

#include "data/dataset.h"
#include "graph/columnidentity.h"

#include <QRandomGenerator>
#include <QSet>
#include <QVector>
#include <QtTest>

#include <algorithm>

namespace
{

const int ItemId = 1;

Dataset headerOnly(const QString &header)
{
    Dataset data;
    const QStringList names = header.split(QLatin1Char(','));
    data.setColumnCount(names.size());
    data.setHeader(names);
    return data;
}

// The serial of each column read, "new" for one given a reference never given before.
QString stamped(ColumnIdentity &identity, const QString &header, uint lastSerial)
{
    Dataset data = headerOnly(header);
    identity.stampFollowingNames(data, ItemId);
    QStringList serials;
    for (const ColumnRef &ref : data.columnRefs())
        serials << (ref.serial() > lastSerial ? QStringLiteral("new")
                                              : QString::number(ref.serial()));
    return serials.join(QLatin1Char(','));
}

} // namespace

class TstColumnIdentity : public QObject
{
    Q_OBJECT

private slots:
    void fileReadAgain_data();
    void fileReadAgain();
    void sameNamesAgainGiveTheirColumnsBack();
    void readsInTurn_data();
    void readsInTurn();
    void widePairKeepsItsColumns();
    void randomExportChanges();
};

void TstColumnIdentity::fileReadAgain_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Serials of the first read are 1, 2, ... in order.
    QTest::addColumn<QString>("serials");
    QTest::newRow("two, one added at the left") << "id,amount,amount,qty"
                                                << "amount,id,amount,amount,qty"
                                                << "new,1,2,3,4";
    QTest::newRow("two apart, one added beside the first: which cannot be told")
        << "id,amount,qty,amount"
        << "id,amount,amount,qty,amount"
        << "1,new,new,3,4";
    QTest::newRow("two apart, one added beside the last") << "id,amount,qty,amount"
                                                          << "id,amount,qty,amount,amount"
                                                          << "1,2,3,new,new";
    QTest::newRow("two apart, one added at the end") << "id,amount,qty,amount,note"
                                                     << "id,amount,qty,amount,note,amount"
                                                     << "1,2,3,4,5,new";
    QTest::newRow("two, one lost: which cannot be told") << "id,amount,amount,qty"
                                                         << "id,amount,qty"
                                                         << "1,new,4";
    QTest::newRow("two apart, the first lost") << "id,amount,qty,amount"
                                               << "id,qty,amount"
                                               << "1,3,4";
    QTest::newRow("two, the first renamed by case") << "id,email,email"
                                                    << "id,Email,email"
                                                    << "1,2,3";
    QTest::newRow("two, the second renamed by case") << "id,email,email"
                                                     << "id,email,EMAIL"
                                                     << "1,2,3";
    QTest::newRow("two, the first with a trailing blank") << "id,email,email"
                                                          << "id,email ,email"
                                                          << "1,2,3";
    QTest::newRow("two, the first renamed to empty") << "id,email,email"
                                                     << "id,,email"
                                                     << "1,2,3";
    QTest::newRow("three, the first lost") << "id,a,a,a,note"
                                           << "id,a,a,note"
                                           << "1,new,new,5";
    QTest::newRow("three, the first renamed A") << "id,a,a,a,note"
                                                << "id,A,a,a,note"
                                                << "1,2,3,4,5";
    QTest::newRow("three, one added at the left") << "id,a,a,a,note"
                                                  << "a,id,a,a,a,note"
                                                  << "new,1,2,3,4,5";
    QTest::newRow("three, the second renamed to empty") << "id,a,a,a,note"
                                                        << "id,a,,a,note"
                                                        << "1,2,3,4,5";
    QTest::newRow("a name shared only now: the old one lines up") << "id,amount,qty"
                                                                  << "amount,id,amount,qty"
                                                                  << "new,1,2,3";
    QTest::newRow("lone names still follow their names when moved") << "id,amount,amount,qty,note"
                                                                    << "note,id,amount,amount,qty"
                                                                    << "5,1,2,3,4";
    // Columns without a header name go by their neighbours, never by the number they are
    // shown by.
    QTest::newRow("no name first, a column added at the left") << ",name,amount"
                                                               << "region,,name,amount"
                                                               << "new,1,2,3";
    QTest::newRow("the named column before no name lost") << "id,email,,phone"
                                                          << "id,,phone"
                                                          << "1,3,4";
    QTest::newRow("two without a name, a column added before them") << "n1,,,m"
                                                                    << "n1,q,,,m"
                                                                    << "1,new,2,3,4";
    QTest::newRow("a name lost before no name") << "a,b,,c"
                                                << "a,,c"
                                                << "1,3,4";
    QTest::newRow("two without a name, one lost: which cannot be told") << "n1,,,m"
                                                                        << "n1,,m"
                                                                        << "1,new,4";
    QTest::newRow("no name moved from the first place to the last") << ",name,amount"
                                                                    << "name,amount,"
                                                                    << "2,3,new";
    QTest::newRow("a name of its own renamed to no name") << "a,b,c"
                                                          << "a,,c"
                                                          << "1,2,3";
    QTest::newRow("no name given a name") << "a,,c"
                                          << "a,b,c"
                                          << "1,2,3";
    QTest::newRow("no name given the name of a number") << ",x"
                                                        << "1,x"
                                                        << "1,2";
    QTest::newRow("a blank name is a name") << " ,name,amount"
                                            << "region, ,name,amount"
                                            << "new,1,2,3";
}

void TstColumnIdentity::fileReadAgain()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, serials);
    ColumnIdentity identity;
    Dataset first = headerOnly(before);
    identity.stampFollowingNames(first, ItemId);
    const uint count = uint(first.columnCount());
    QCOMPARE(stamped(identity, after, count), serials);
}

void TstColumnIdentity::sameNamesAgainGiveTheirColumnsBack()
{
    // A column lost and put back: while it was gone neither of the name could be told, and
    // the whole file again gives both their own.
    ColumnIdentity identity;
    Dataset first = headerOnly(QStringLiteral("id,amount,amount,qty"));
    identity.stampFollowingNames(first, ItemId);
    QCOMPARE(stamped(identity, QStringLiteral("id,amount,qty"), 4), QStringLiteral("1,new,4"));
    QCOMPARE(stamped(identity, QStringLiteral("id,amount,amount,qty"), 5),
             QStringLiteral("1,2,3,4"));
}

void TstColumnIdentity::readsInTurn_data()
{
    // The headers read in turn ("|" between reads) and the serials each read gives ("new" for
    // one never given before).
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("serials");
    QTest::newRow("three x, one lost and q added at the end: which x went cannot be told")
        << "x,x,x|x,x,q"
        << "new,new,new|new,new,new";
    QTest::newRow("id and two x, the last lost and q added") << "id,x,x|id,x,q"
                                                             << "new,new,new|1,new,new";
    QTest::newRow("names of their own, the first lost and q added: q is new")
        << "a,b,c|b,c,q"
        << "new,new,new|2,3,new";
    QTest::newRow("x,x,y,y to y,x,y,x: no rename of a name still read")
        << "x,x,y,y|y,x,y,x"
        << "new,new,new,new|new,new,new,new";
    QTest::newRow("the second amount lost, the first re-cased, the whole file back")
        << "id,amount,amount,qty|id,amount,qty|id,AMOUNT,qty|id,amount,amount,qty"
        << "new,new,new,new|1,new,4|1,5,4|1,2,3,4";
    QTest::newRow("the first file back after nine other reads")
        << "id,a,a,qty|id,a,qty|id,a,qty,b1|id,a,qty,b2|id,a,qty,b3|id,a,qty,b4|id,a,qty,b5|"
           "id,a,qty,b6|id,a,qty,b7|id,a,qty,b8|id,a,a,qty"
        << "new,new,new,new|1,new,4|1,5,4,new|1,5,4,6|1,5,4,6|1,5,4,6|1,5,4,6|1,5,4,6|1,5,4,6|"
           "1,5,4,6|1,2,3,4";
    QTest::newRow("a name of its own moved among same-named columns, then back at the end while "
                  "an a is re-cased")
        << "id,a,a,a,note|id,a,note,a,a|id,a,A,a,note"
        << "new,new,new,new,new|1,new,5,new,new|1,new,new,new,5";
    QTest::newRow("an x added at the left for one read, then the file as it was")
        << "id,x,y|x,id,x,y|id,x,y"
        << "new,new,new|new,1,2,3|1,2,3";
    QTest::newRow("a name of its own renamed in place, then renamed back")
        << "id,x,x,a|id,x,x,b|id,x,x,a"
        << "new,new,new,new|1,2,3,4|1,2,3,4";
    QTest::newRow("the name of its own first and an x last swapped: the x's cannot be told")
        << "id,x,x|x,x,id"
        << "new,new,new|new,new,1";
    QTest::newRow("two names of their own and two x, the first and the last swapped")
        << "a,q,x,x|x,q,x,a"
        << "new,new,new,new|new,2,new,1";
    QTest::newRow("the first lost and the second re-cased: a re-case, not a rename of the first")
        << "x,y,z|Y,z"
        << "new,new,new|2,3";
    QTest::newRow("a column lost and another of its name added elsewhere: not given back by name")
        << "id,a,b|id,b|a,id,b"
        << "new,new,new|1,3|new,1,3";
    // Where a name of its own in the last read and a header read before disagree, the name
    // wins: an option set on the last read's "a" keeps acting on it.
    QTest::newRow("a header read before against a name of its own: the name wins")
        << "a,c|c|c,a|a,c"
        << "new,new|2|2,new|3,2";
    QTest::newRow("a header read before gives same-named columns back beside names of their own")
        << "x,x,a|x,a|a,x,x|x,x,a"
        << "new,new,new|new,3|3,new,new|1,2,3";
    QTest::newRow("columns without a name put back") << "id,,,v|id,,v|id,,,v"
                                                     << "new,new,new,new|1,new,4|1,2,3,4";
}

void TstColumnIdentity::readsInTurn()
{
    QFETCH(QString, headers);
    QFETCH(QString, serials);
    ColumnIdentity identity;
    QStringList given;
    uint lastSerial = 0;
    for (const QString &header : headers.split(QLatin1Char('|'))) {
        given << stamped(identity, header, lastSerial);
        lastSerial += uint(given.last().count(QStringLiteral("new")));
    }
    QCOMPARE(given.join(QLatin1Char('|')), serials);
}

void TstColumnIdentity::widePairKeepsItsColumns()
{
    // 2,100 columns of names of their own but the first and the last, both "x": a column added
    // at the end, the last re-cased, the first file again. The columns between have names of
    // their own and hold the pair where it is, however many they are.
    QStringList names;
    names << QStringLiteral("x");
    for (int c = 2; c < 2100; ++c)
        names << QStringLiteral("c%1").arg(c);
    names << QStringLiteral("x");
    ColumnIdentity identity;
    Dataset first = headerOnly(names.join(QLatin1Char(',')));
    identity.stampFollowingNames(first, ItemId);
    const QList<ColumnRef> firstRefs = first.columnRefs();
    QStringList wider = names;
    wider << QStringLiteral("q");
    Dataset again = headerOnly(wider.join(QLatin1Char(',')));
    identity.stampFollowingNames(again, ItemId);
    QCOMPARE(again.columnRefs().mid(0, 2100), firstRefs);
    QStringList recased = names;
    recased.last() = QStringLiteral("X");
    Dataset third = headerOnly(recased.join(QLatin1Char(',')));
    identity.stampFollowingNames(third, ItemId);
    QCOMPARE(third.columnRefs(), firstRefs);
}

// --- export changes at random ------------------------------------------------------------------

namespace
{

// A column of the generated file: its header name and the column it truly is.
struct TrueColumn {
    QString name;
    int id = 0;
};
using TrueHeader = QList<TrueColumn>;

QStringList namesOf(const TrueHeader &header)
{
    QStringList names;
    for (const TrueColumn &column : header)
        names << column.name;
    return names;
}

QList<int> idsOf(const TrueHeader &header)
{
    QList<int> ids;
    for (const TrueColumn &column : header)
        ids << column.id;
    return ids;
}

QString describe(const TrueHeader &header)
{
    QStringList parts;
    for (const TrueColumn &column : header)
        parts << QStringLiteral("%1#%2").arg(column.name).arg(column.id);
    return parts.join(QLatin1Char(','));
}

// An option bound to the column `id` as the identity gave it: `ref`.
struct BoundOption {
    int id = 0;
    ColumnRef ref;
};

// A name only one column of `names` bears; a column without a name never has one of its own.
bool ownNameIn(const QStringList &names, const QString &name)
{
    return !name.isEmpty() && names.count(name) == 1;
}

// A name as a rename by case or by trailing blanks leaves it.
QString looseName(QString name)
{
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name.toCaseFolded();
}

// The cost of a story of an export change, as the lining-up weighs it: a column kept under its
// name costs nothing, one renamed by case, a trailing blank or to or from no name 3, one taken
// out or added 2; another rename cannot be told (-1).
int pairCost(const QString &before, const QString &now)
{
    if (before == now)
        return 0;
    if (before.isEmpty() || now.isEmpty() || looseName(before) == looseName(now))
        return 3;
    return -1;
}

// True when, between two columns paired by names (a name of its own in both, or renamed at its
// place) that are neighbours in both headers, the true story of `next` costs more than another
// the names allow, or is none they allow (columns crossed, renamed otherwise): names tell
// another story there.
bool costlierThanNamesTell(const TrueHeader &last, const TrueHeader &next)
{
    const QStringList before = namesOf(last);
    const QStringList now = namesOf(next);
    QList<int> fixedOf, partnerOf;
    for (int i = 0; i < last.size(); ++i)
        fixedOf << -1;
    for (int j = 0; j < next.size(); ++j)
        partnerOf << -1;
    for (int j = 0; j < next.size(); ++j) {
        if (ownNameIn(now, now.at(j)) && ownNameIn(before, now.at(j))) {
            partnerOf[j] = before.indexOf(now.at(j));
            fixedOf[partnerOf.at(j)] = j;
        }
    }
    // A rename at a place, unless either name is a re-case or a blank of another gone or new.
    QStringList looseGone, looseNew;
    for (const QString &name : before) {
        if (!now.contains(name))
            looseGone << looseName(name);
    }
    for (const QString &name : now) {
        if (!before.contains(name))
            looseNew << looseName(name);
    }
    for (int p = 0; p < std::min(last.size(), next.size()); ++p) {
        const bool plain = looseName(before.at(p)) == looseName(now.at(p)) ||
                           (!looseGone.contains(looseName(now.at(p))) &&
                            !looseNew.contains(looseName(before.at(p))));
        if (fixedOf.at(p) < 0 && partnerOf.at(p) < 0 && !before.at(p).isEmpty() &&
            !now.at(p).isEmpty() && !now.contains(before.at(p)) && !before.contains(now.at(p)) &&
            plain) {
            fixedOf[p] = p;
            partnerOf[p] = p;
        }
    }
    QList<int> fixedBefore, fixedNow;
    for (int i = 0; i < last.size(); ++i) {
        if (fixedOf.at(i) >= 0)
            fixedBefore << i;
    }
    for (int j = 0; j < next.size(); ++j) {
        if (partnerOf.at(j) >= 0)
            fixedNow << j;
    }
    for (int g = 0; g <= fixedBefore.size(); ++g) {
        const int lowBefore = g > 0 ? fixedBefore.at(g - 1) : -1;
        const int highBefore = g < fixedBefore.size() ? fixedBefore.at(g) : last.size();
        const int lowNow = g > 0 ? fixedOf.at(lowBefore) : -1;
        const int highNow = g < fixedBefore.size() ? fixedOf.at(highBefore) : next.size();
        const int lowRank = g > 0 ? fixedNow.indexOf(lowNow) : -1;
        const int highRank = g < fixedBefore.size() ? fixedNow.indexOf(highNow) : fixedNow.size();
        if (highRank != lowRank + 1)
            continue;
        const int n = highBefore - lowBefore - 1;
        const int m = highNow - lowNow - 1;
        // The cheapest story of the stretch.
        const int never = 1 << 20;
        QVector<QVector<int>> best(n + 1, QVector<int>(m + 1, never));
        best[0][0] = 0;
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= m; ++j) {
                if (i > 0)
                    best[i][j] = std::min(best[i][j], best[i - 1][j] + 2);
                if (j > 0)
                    best[i][j] = std::min(best[i][j], best[i][j - 1] + 2);
                const int cost =
                    i > 0 && j > 0 ? pairCost(before.at(lowBefore + i), now.at(lowNow + j)) : -1;
                if (cost >= 0)
                    best[i][j] = std::min(best[i][j], best[i - 1][j - 1] + cost);
            }
        }
        // The true story: the columns of the stretch in both, in order, each at the cost of its
        // rename; the others taken out or added.
        int truth = 0;
        int lastMatched = 0;
        int matched = 0;
        for (int i = 1; i <= n; ++i) {
            int j = 0;
            for (int k = 1; k <= m; ++k) {
                if (next.at(lowNow + k).id == last.at(lowBefore + i).id)
                    j = k;
            }
            if (j == 0)
                continue;
            const int cost = pairCost(before.at(lowBefore + i), now.at(lowNow + j));
            if (j < lastMatched || cost < 0)
                return true;
            lastMatched = j;
            truth += cost;
            ++matched;
        }
        truth += 2 * (n - matched) + 2 * (m - matched);
        if (truth > best[n][m])
            return true;
    }
    return false;
}

// True when names cannot tell `next` from another story of the same header, so that no rule
// could follow its columns: a name of its own in `last` and `next` on another column (names
// say it is that column); a name gone and one new at a place that are other columns (names say
// it was renamed); a stretch whose true story is not among the cheapest (costlierThanNamesTell);
// the names of an earlier version on other columns, but where a name of its own in the last
// read holds its column (the last binding wins).
bool outsideNames(const QList<TrueHeader> &reads, const TrueHeader &next)
{
    const TrueHeader &last = reads.last();
    const QStringList before = namesOf(last);
    const QStringList now = namesOf(next);
    QSet<int> ids;
    for (const TrueColumn &column : next) {
        if (ids.contains(column.id))
            return true;
        ids.insert(column.id);
    }
    for (int c = 0; c < next.size(); ++c) {
        const QString &name = now.at(c);
        if (ownNameIn(now, name) && ownNameIn(before, name) &&
            last.at(before.indexOf(name)).id != next.at(c).id)
            return true;
        if (c < last.size() && last.at(c).id != next.at(c).id && !now.contains(before.at(c)) &&
            !before.contains(name) && !name.isEmpty() && !before.at(c).isEmpty())
            return true;
    }
    if (costlierThanNamesTell(last, next))
        return true;
    for (const TrueHeader &read : reads) {
        if (namesOf(read) != now)
            continue;
        for (int c = 0; c < next.size(); ++c) {
            if (read.at(c).id != next.at(c).id &&
                !(ownNameIn(now, now.at(c)) && ownNameIn(before, now.at(c))))
                return true;
        }
    }
    return false;
}

// One change of an export: a column of a new, a present, an earlier or no name added anywhere,
// one taken out, one renamed in place to a new, an earlier or no name, re-cased, given a
// trailing blank, or any column moved (same-named ones too). False when it cannot be made.
bool changeOnce(QRandomGenerator &random, const QStringList &earlierNames, TrueHeader &next,
                int *lastId, int *lastName, QString *change)
{
    const int place = random.bounded(next.size());
    auto earlierName = [&]() { return earlierNames.at(random.bounded(earlierNames.size())); };
    switch (random.bounded(10)) {
    case 0:
        next.insert(random.bounded(next.size() + 1),
                    {QStringLiteral("n%1").arg(++*lastName), ++*lastId});
        *change = QStringLiteral("new name added");
        return true;
    case 1:
        next.insert(random.bounded(next.size() + 1), {next.at(place).name, ++*lastId});
        *change = QStringLiteral("present name added");
        return true;
    case 2:
        next.insert(random.bounded(next.size() + 1), {QString(), ++*lastId});
        *change = QStringLiteral("column without a name added");
        return true;
    case 3:
        if (next.size() < 2)
            return false;
        next.removeAt(place);
        *change = QStringLiteral("taken out");
        return true;
    case 4:
        next[place].name = QStringLiteral("n%1").arg(++*lastName);
        *change = QStringLiteral("renamed");
        return true;
    case 5: {
        const QString name = random.bounded(3) == 0 ? QString() : earlierName();
        if (name == next.at(place).name)
            return false;
        next[place].name = name;
        *change = name.isEmpty() ? QStringLiteral("name taken away")
                                 : QStringLiteral("renamed to an earlier name");
        return true;
    }
    case 6: {
        const QString name = next.at(place).name;
        next[place].name =
            name != name.toLower() ? name.toLower() : name.left(1).toUpper() + name.mid(1);
        *change = QStringLiteral("re-cased");
        return next.at(place).name != name;
    }
    case 7:
        next[place].name += QLatin1Char(' ');
        *change = QStringLiteral("trailing blank");
        return true;
    default: {
        if (next.size() < 2)
            return false;
        const TrueColumn moved = next.takeAt(place);
        next.insert(random.bounded(next.size() + 1), moved);
        *change = QStringLiteral("moved");
        return true;
    }
    }
}

// Makes the next version of an export from `reads` (the versions read so far, the last one
// latest): one change or two, or an earlier version back (whose columns of a name of their own
// in the last read are the last read's). A version that names cannot tell (outsideNames) is
// never made.
TrueHeader nextExport(QRandomGenerator &random, const QList<TrueHeader> &reads, int *lastId,
                      int *lastName, QString *change)
{
    const TrueHeader &last = reads.last();
    QStringList earlierNames;
    for (const TrueHeader &read : reads)
        earlierNames << namesOf(read);
    for (;;) {
        TrueHeader next = last;
        if (reads.size() >= 2 && random.bounded(8) == 0) {
            next = reads.at(random.bounded(reads.size() - 1));
            const QStringList before = namesOf(last);
            const QStringList now = namesOf(next);
            for (int c = 0; c < next.size(); ++c) {
                if (ownNameIn(now, now.at(c)) && ownNameIn(before, now.at(c)))
                    next[c].id = last.at(before.indexOf(now.at(c))).id;
            }
            *change = QStringLiteral("earlier version back");
        } else {
            const int changes = random.bounded(3) == 0 ? 2 : 1;
            QStringList made;
            bool ok = true;
            for (int i = 0; i < changes && ok; ++i) {
                QString one;
                ok = changeOnce(random, earlierNames, next, lastId, lastName, &one);
                made << one;
            }
            if (!ok)
                continue;
            *change = made.join(QStringLiteral(" and "));
        }
        if (!outsideNames(reads, next))
            return next;
    }
}

} // namespace

void TstColumnIdentity::randomExportChanges()
{
    // Each option acts on its own column or is missing, never on another; one bound while a
    // version was read has its column again when that version comes back (but where a name of
    // its own in the last read holds another); a name of its own in the last read and this one
    // keeps its column.
    QRandomGenerator random(20261217);
    const QStringList pool{
        QStringLiteral("x"),      QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("id"),
        QStringLiteral("amount"), QString(),           QString(),           QStringLiteral(" ")};
    // Exports whose columns without a name are known to have been followed by their numbers.
    const QStringList starts{QStringLiteral(",name,amount"), QStringLiteral("id,email,,phone"),
                             QStringLiteral("n1,,,m"), QStringLiteral("a,b,,c")};
    int wrong = 0;
    // Sequences with an option on another column, one missing though its version came back,
    // and a name of its own that lost its column.
    int onAnother = 0, notBack = 0, ownLost = 0;
    QStringList firstFaults;
    const int sequences = 2500;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        ColumnIdentity identity;
        int lastId = 0;
        int lastName = 0;
        TrueHeader header;
        if (random.bounded(4) == 0) {
            const QString start = starts.at(random.bounded(starts.size()));
            for (const QString &name : start.split(QLatin1Char(',')))
                header.append({name, ++lastId});
        } else {
            const int width = 1 + random.bounded(12);
            for (int i = 0; i < width; ++i)
                header.append({pool.at(random.bounded(pool.size())), ++lastId});
        }
        QList<TrueHeader> reads;
        // The references each read gave, by the read.
        QList<QList<ColumnRef>> refsOfReads;
        QList<BoundOption> options;
        // What changed at each read: the story of a sequence that goes wrong.
        QStringList changes;
        QString change = QStringLiteral("first read");
        const int count = 1 + random.bounded(12);
        for (int read = 0; read < count; ++read) {
            if (read > 0)
                header = nextExport(random, reads, &lastId, &lastName, &change);
            const QStringList now = namesOf(header);
            Dataset data;
            data.setColumnCount(now.size());
            data.setHeader(now);
            identity.stampFollowingNames(data, ItemId);
            const QList<ColumnRef> refs = data.columnRefs();
            changes << change;
            // The last earlier read of this very header: it gives its columns back.
            QList<int> sameHeader;
            for (int before = reads.size() - 1; before >= 0 && sameHeader.isEmpty(); --before) {
                if (namesOf(reads.at(before)) == now)
                    sameHeader << before;
            }
            QStringList faults;
            for (const BoundOption &option : qAsConst(options)) {
                const int at = refs.indexOf(option.ref);
                if (at >= 0 && header.at(at).id != option.id) {
                    faults << QStringLiteral("the option of #%1 acts on #%2")
                                  .arg(option.id)
                                  .arg(header.at(at).id);
                }
                // A version read while the option had its column gives it back, where a name
                // of its own in the last read and this one does not hold another column.
                for (int before : qAsConst(sameHeader)) {
                    const int then = refsOfReads.at(before).indexOf(option.ref);
                    if (at < 0 && then >= 0 && header.at(then).id == option.id &&
                        !(ownNameIn(now, now.at(then)) &&
                          ownNameIn(namesOf(reads.last()), now.at(then))))
                        faults << QStringLiteral("the option of #%1 is missing, its version back")
                                      .arg(option.id);
                }
            }
            if (read > 0) {
                const TrueHeader &previous = reads.last();
                const QStringList before = namesOf(previous);
                const QList<int> previousIds = idsOf(previous);
                for (int c = 0; c < header.size(); ++c) {
                    const int was = previousIds.indexOf(header.at(c).id);
                    if (was >= 0 && ownNameIn(before, header.at(c).name) &&
                        ownNameIn(now, header.at(c).name) &&
                        previous.at(was).name == header.at(c).name &&
                        refsOfReads.last().at(was) != refs.at(c))
                        faults << QStringLiteral("'%1' of its own lost its column")
                                      .arg(header.at(c).name);
                }
            }
            reads << header;
            refsOfReads << refs;
            if (!faults.isEmpty() && firstFaults.size() < 10) {
                QStringList story;
                uint lastSerial = 0;
                for (int r = 0; r < reads.size(); ++r) {
                    QStringList shown;
                    for (const ColumnRef &ref : refsOfReads.at(r)) {
                        shown << (ref.serial() > lastSerial ? QStringLiteral("new")
                                                            : QString::number(ref.serial()));
                    }
                    for (const ColumnRef &ref : refsOfReads.at(r))
                        lastSerial = std::max(lastSerial, ref.serial());
                    story << QStringLiteral("%1: %2 -> %3")
                                 .arg(changes.at(r), describe(reads.at(r)),
                                      shown.join(QLatin1Char(',')));
                }
                firstFaults << faults.join(QStringLiteral("; ")) + QStringLiteral("\n  ") +
                                   story.join(QStringLiteral("\n  "));
            }
            if (!faults.isEmpty()) {
                ++wrong;
                const QString all = faults.join(QLatin1Char(';'));
                onAnother += all.contains(QLatin1String(" acts on ")) ? 1 : 0;
                notBack += all.contains(QLatin1String(" is missing")) ? 1 : 0;
                ownLost += all.contains(QLatin1String(" lost its column")) ? 1 : 0;
                break;
            }
            // Options chosen on this version's columns, same-named ones among them.
            const int chosen = random.bounded(3);
            for (int i = 0; i < chosen; ++i) {
                const int c = random.bounded(header.size());
                options.append({header.at(c).id, refs.at(c)});
            }
        }
    }
    if (wrong > 0) {
        QFAIL(qPrintable(QStringLiteral("%1 of %2 sequences went wrong (an option on another "
                                        "column: %3, missing though its version is back: %4, "
                                        "a name of its own lost its column: %5); the first:\n%6")
                             .arg(wrong)
                             .arg(sequences)
                             .arg(onAnother)
                             .arg(notBack)
                             .arg(ownLost)
                             .arg(firstFaults.join(QStringLiteral("\n")))));
    }
}

QTEST_GUILESS_MAIN(TstColumnIdentity)
#include "tst_columnidentity.moc"
