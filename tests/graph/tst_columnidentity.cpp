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
    // A name emptied and the neighbour without one named, every column in place: two renames,
    // or one column taken out and one added, cost the same; neither gets the other's options.
    QTest::newRow("a name emptied and its unnamed neighbour named: a tie") << "id,region,,amount"
                                                                           << "id,,email,amount"
                                                                           << "1,new,new,4";
    QTest::newRow("a blank name emptied and its unnamed neighbour named: a tie")
        << "id, ,,amount"
        << "id,,email,amount"
        << "1,new,new,4";
    // A name of its own that moved is one change: cheaper than taking out and adding the
    // columns it moved across, which stay theirs.
    QTest::newRow("a name of its own moved across an index without a name") << ",a,b"
                                                                            << "a,,b"
                                                                            << "2,1,3";
    QTest::newRow("a name of its own moved across two without a name") << "a,,,b"
                                                                       << ",,a,b"
                                                                       << "2,3,1,4";
    QTest::newRow("a name of its own moved away from two of a name") << "x,x,g"
                                                                     << "g,x,x"
                                                                     << "3,1,2";
    QTest::newRow("a name of its own moved away from two of a name, one lost: a tie") << "x,x,g"
                                                                                      << "g,x"
                                                                                      << "3,new";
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
    QTest::newRow("a name of its own moved among same-named columns, which keep theirs, then back "
                  "at the end while an a is re-cased")
        << "id,a,a,a,note|id,a,note,a,a|id,a,A,a,note"
        << "new,new,new,new,new|1,2,5,3,4|1,2,3,4,5";
    QTest::newRow("an x added at the left for one read, then the file as it was")
        << "id,x,y|x,id,x,y|id,x,y"
        << "new,new,new|new,1,2,3|1,2,3";
    QTest::newRow("a name of its own renamed in place, then renamed back")
        << "id,x,x,a|id,x,x,b|id,x,x,a"
        << "new,new,new,new|1,2,3,4|1,2,3,4";
    QTest::newRow("the name of its own first moved last: the x's keep theirs")
        << "id,x,x|x,x,id"
        << "new,new,new|2,3,1";
    // Two moves (a to the end, q between the x's) cost less than a moved and an x taken out
    // and added: the x's keep theirs in order.
    QTest::newRow("two names of their own moved, the x's in order") << "a,q,x,x|x,q,x,a"
                                                                    << "new,new,new,new|3,2,4,1";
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

// The cost of a story of an export change, in halves of a change as the lining-up weighs it:
// a column kept under its name costs nothing, one renamed by case, a trailing blank or to or
// from no name a change (2); another rename cannot be told (-1). A column taken out or added
// costs a change, a column of a name of its own moved half a change on each side.
int pairCost(const QString &before, const QString &now)
{
    if (before == now)
        return 0;
    if (before.isEmpty() || now.isEmpty() || looseName(before) == looseName(now))
        return 2;
    return -1;
}

// What a story lines up: a column names do not pair, or a column paired by names (kept in
// order, or moved: half a change on each side).
struct StoryToken {
    int column = -1;
    int block = -1;
    int size = 1;
};

// The cheapest cost of lining `before` up with `now`. With `sameColumn`, a story that lines up
// only columns that are one column and leaves none of those out: the true story (-1 when there
// is none, the columns crossed).
int cheapestStory(const TrueHeader &last, const TrueHeader &next, const QVector<StoryToken> &before,
                  const QVector<StoryToken> &now, bool sameColumn)
{
    const int never = 1 << 20;
    QSet<int> idsInBoth;
    if (sameColumn) {
        QSet<int> lastIds;
        for (const StoryToken &t : before) {
            if (t.column >= 0)
                lastIds.insert(last.at(t.column).id);
        }
        for (const StoryToken &t : now) {
            if (t.column >= 0 && lastIds.contains(next.at(t.column).id))
                idsInBoth.insert(next.at(t.column).id);
        }
    }
    auto leaves = [&](const StoryToken &t, bool inLast) {
        if (t.column < 0)
            return t.size;
        const int id = inLast ? last.at(t.column).id : next.at(t.column).id;
        return idsInBoth.contains(id) ? never : 2;
    };
    auto lined = [&](const StoryToken &a, const StoryToken &b) {
        if (a.block >= 0 || b.block >= 0)
            return a.block == b.block ? 0 : never;
        if (sameColumn && last.at(a.column).id != next.at(b.column).id)
            return never;
        const int cost = pairCost(last.at(a.column).name, next.at(b.column).name);
        return cost < 0 ? never : cost;
    };
    const int n = before.size();
    const int m = now.size();
    QVector<QVector<int>> best(n + 1, QVector<int>(m + 1, never));
    best[0][0] = 0;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            if (i > 0)
                best[i][j] = std::min(best[i][j], best[i - 1][j] + leaves(before.at(i - 1), true));
            if (j > 0)
                best[i][j] = std::min(best[i][j], best[i][j - 1] + leaves(now.at(j - 1), false));
            if (i > 0 && j > 0)
                best[i][j] = std::min(best[i][j],
                                      best[i - 1][j - 1] + lined(before.at(i - 1), now.at(j - 1)));
            best[i][j] = std::min(best[i][j], never);
        }
    }
    return best[n][m] >= never ? -1 : best[n][m];
}

// True when the true story of `next` costs more than another the names allow, or is none they
// allow (columns of shared names or without a name crossed, renamed otherwise): names tell
// another story. Columns paired by names (a name of its own in both, or renamed at its place)
// may move, a change each; the others are kept in order, taken out, added or renamed.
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
    // The tokens: each paired column stands alone here (a run of them moved whole costs what
    // its columns moved one by one do).
    QVector<StoryToken> beforeTokens, nowTokens;
    for (int i = 0; i < last.size(); ++i)
        beforeTokens.append(fixedOf.at(i) < 0 ? StoryToken{i, -1, 1} : StoryToken{-1, i, 1});
    for (int j = 0; j < next.size(); ++j)
        nowTokens.append(partnerOf.at(j) < 0 ? StoryToken{j, -1, 1}
                                             : StoryToken{-1, partnerOf.at(j), 1});
    const int truth = cheapestStory(last, next, beforeTokens, nowTokens, true);
    return truth < 0 || truth > cheapestStory(last, next, beforeTokens, nowTokens, false);
}

// True when names cannot tell `next` from another story of the same header, so that no rule
// could follow its columns: a name of its own in `last` and `next` on another column (names
// say it is that column); a name gone and one new at a place that are other columns (names say
// it was renamed); a true story that is not among the cheapest (costlierThanNamesTell);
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
// A place among `count` places (the columns, or the gaps before and after them with `gaps`):
// anywhere, or one time in two, where `header` has columns without a name, at one of them or
// beside one, where explanations tie most often.
int placeIn(QRandomGenerator &random, const TrueHeader &header, bool gaps)
{
    const int count = header.size() + (gaps ? 1 : 0);
    QList<int> near;
    for (int c = 0; c < header.size(); ++c) {
        if (!header.at(c).name.isEmpty())
            continue;
        for (int p = c - 1; p <= c + (gaps ? 2 : 1); ++p) {
            if (p >= 0 && p < count && !near.contains(p))
                near << p;
        }
    }
    if (near.isEmpty() || random.bounded(2) == 0)
        return random.bounded(count);
    return near.at(random.bounded(near.size()));
}

bool changeOnce(QRandomGenerator &random, const QStringList &earlierNames, TrueHeader &next,
                int *lastId, int *lastName, QString *change)
{
    const int place = placeIn(random, next, false);
    auto earlierName = [&]() { return earlierNames.at(random.bounded(earlierNames.size())); };
    switch (random.bounded(10)) {
    case 0:
        next.insert(placeIn(random, next, true),
                    {QStringLiteral("n%1").arg(++*lastName), ++*lastId});
        *change = QStringLiteral("new name added");
        return true;
    case 1:
        next.insert(placeIn(random, next, true), {next.at(place).name, ++*lastId});
        *change = QStringLiteral("present name added");
        return true;
    case 2:
        next.insert(placeIn(random, next, true), {QString(), ++*lastId});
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
        next.insert(placeIn(random, next, true), moved);
        *change = QStringLiteral("moved");
        return true;
    }
    }
}

// Makes the next version of an export from `reads` (the versions read so far, the last one
// latest): one change, two or three, or an earlier version back (whose columns of a name of their
// own in the last read are the last read's). A version that names cannot tell (outsideNames) is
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
            // One change, two or three.
            const int roll = random.bounded(6);
            const int changes = roll < 3 ? 1 : roll < 5 ? 2 : 3;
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
