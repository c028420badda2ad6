// The identity an input gives the columns of a file read again: a name of its own follows its
// column, a name gone and one new between the same name-paired neighbours are a rename, columns
// of a shared name are the columns of the last read every cheapest explanation lines them up
// with (else new columns, never a neighbour), and a header read before gives its columns back.
// Fixed cases, sequences of reads, and thousands of export changes made at random, each judged
// by the rule's lines searched whole.

#include "data/dataset.h"
#include "graph/columnidentity.h"

#include <QRandomGenerator>
#include <QSet>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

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
    void wideChangesWeighOnlyTheTable_data();
    void wideChangesWeighOnlyTheTable();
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
    // A rename is a name gone and one new between the same name-paired neighbours (or the
    // header's ends), never at an index that columns taken out or added moved along.
    QTest::newRow("one taken out, two renamed between the same neighbours")
        << "id,region,name,amount,customer,note"
        << "id,name,total,client,note"
        << "1,3,4,5,6";
    QTest::newRow("one lost and one renamed between the same neighbours: which cannot be told")
        << "x,y,z,g"
        << "x,h,g"
        << "1,new,4";
    QTest::newRow("one added before a renamed first column: which cannot be told")
        << "code,name,amount"
        << "id,ref,name,amount"
        << "new,new,2,3";
    QTest::newRow("renamed at the header's end") << "id,x,amount"
                                                 << "id,x,total"
                                                 << "1,2,3";
    QTest::newRow("renamed between neighbours that swapped: not a rename") << "a,x,b"
                                                                           << "b,y,a"
                                                                           << "3,new,1";
    QTest::newRow("never across name-paired columns") << "id,name,city,age,score"
                                                      << "id,name,lang,first,last,city,age"
                                                      << "1,2,new,new,new,3,4";
    QTest::newRow("no name of its own in common: nothing renamed") << ",name,amount"
                                                                   << "id,email,,phone"
                                                                   << "new,new,1,new";
    QTest::newRow("a blank name renamed and no name added beside it: a tie") << "id,  ,amount"
                                                                             << "id,points,,amount"
                                                                             << "1,new,new,3";
    QTest::newRow("a re-case beside a name added: the re-case") << "a,B,c"
                                                                << "a,b,d,c"
                                                                << "1,2,new,3";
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

void TstColumnIdentity::wideChangesWeighOnlyTheTable_data()
{
    // The header before and after, built from runs: "name*count" stands for `count` columns
    // named name1, name2, ... (or, for an empty name, without a name).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("1,000 columns lost beside no name") << "id,*1,x*1000,end"
                                                       << "id,*1,end";
    QTest::newRow("5,000 columns lost beside no name") << "id,*1,x*5000,end"
                                                       << "id,*1,end";
    QTest::newRow("24 columns named at once among 20,000 without a name") << "id,*20000,end"
                                                                          << "id,n*24,*19976,end";
}

void TstColumnIdentity::wideChangesWeighOnlyTheTable()
{
    // Far within the bound on the pairs weighed once only the cells of the table count: every
    // column kept keeps its reference, each named column without a name included.
    QFETCH(QString, before);
    QFETCH(QString, after);
    auto expand = [](const QString &runs) {
        QStringList names;
        for (const QString &run : runs.split(QLatin1Char(','))) {
            if (!run.contains(QLatin1Char('*'))) {
                names << run;
                continue;
            }
            const QString name = run.section(QLatin1Char('*'), 0, 0);
            const int count = run.section(QLatin1Char('*'), 1, 1).toInt();
            for (int i = 1; i <= count; ++i)
                names << (name.isEmpty() ? QString() : name + QString::number(i));
        }
        return names;
    };
    const QStringList first = expand(before);
    const QStringList next = expand(after);
    ColumnIdentity identity;
    Dataset data;
    data.setColumnCount(first.size());
    data.setHeader(first);
    identity.stampFollowingNames(data, ItemId);
    Dataset again;
    again.setColumnCount(next.size());
    again.setHeader(next);
    identity.stampFollowingNames(again, ItemId);
    // Each column is the first read's at its place (the columns lost stood before the last),
    // the named ones those without a name they named; the last is the first read's last.
    for (int c = 0; c < next.size(); ++c) {
        const int was = c == next.size() - 1 ? first.size() - 1 : c;
        QCOMPARE(again.columnRefs().at(c), data.columnRefs().at(was));
    }
}

// --- export changes at random ------------------------------------------------------------------

namespace
{

// The rule's lines as their text reads, searched whole: which column of `before` each column of
// `now` is (-1: none), by trying every explanation. False when the headers are too wide to
// search (more than a dozen columns that names leave unpaired).
bool lineUpByTheLines(const QStringList &before, const QStringList &now, QList<int> *partnerOut)
{
    auto own = [](const QStringList &names, const QString &name) {
        return !name.isEmpty() && names.count(name) == 1;
    };
    auto loose = [](QString name) {
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
        return name.toCaseFolded();
    };
    // Line 2: a name of its own in both headers pairs its columns.
    QList<int> partner, fixedOf;
    for (int j = 0; j < now.size(); ++j)
        partner << -1;
    for (int i = 0; i < before.size(); ++i)
        fixedOf << -1;
    for (int j = 0; j < now.size(); ++j) {
        if (own(now, now.at(j)) && own(before, now.at(j))) {
            partner[j] = before.indexOf(now.at(j));
            fixedOf[partner.at(j)] = j;
        }
    }
    QList<int> leftBefore, leftNow;
    for (int i = 0; i < before.size(); ++i) {
        if (fixedOf.at(i) < 0)
            leftBefore << i;
    }
    for (int j = 0; j < now.size(); ++j) {
        if (partner.at(j) < 0)
            leftNow << j;
    }
    if (leftBefore.size() + leftNow.size() > 12)
        return false;
    const bool anyOwn =
        std::any_of(partner.cbegin(), partner.cend(), [](int i) { return i >= 0; }) ||
        (before.size() == 1 && now.size() == 1);
    // The name-paired neighbours a column stands between, as columns of `now` (-1: the start,
    // now.size(): the end).
    auto neighbours = [&](int i, bool inBefore) {
        const QList<int> &paired = inBefore ? fixedOf : partner;
        int left = -1, right = now.size();
        for (int k = i - 1; k >= 0 && left < 0; --k) {
            if (paired.at(k) >= 0)
                left = inBefore ? paired.at(k) : k;
        }
        for (int k = i + 1; k < paired.size(); ++k) {
            if (paired.at(k) >= 0) {
                right = inBefore ? paired.at(k) : k;
                break;
            }
        }
        return qMakePair(left, right);
    };
    QStringList gone, added;
    for (const QString &name : before) {
        if (!now.contains(name))
            gone << name;
    }
    for (const QString &name : now) {
        if (!before.contains(name))
            added << name;
    }
    // Line 3: the cost of lining two columns up (0 kept, 1 renamed, -1 never).
    auto cost = [&](int i, int j) {
        const QString &was = before.at(i);
        const QString &is = now.at(j);
        if (was == is)
            return 0;
        if (!anyOwn)
            return -1;
        if (was.isEmpty() != is.isEmpty())
            return 1;
        if (!loose(was).isEmpty() && loose(was) == loose(is))
            return 1;
        // A re-case or a trailing blank of a name of the other header is no plain rename.
        const bool twin = std::any_of(now.cbegin(), now.cend(),
                                      [&](const QString &n) {
                                          return !loose(was).isEmpty() && loose(n) == loose(was);
                                      }) ||
                          std::any_of(before.cbegin(), before.cend(), [&](const QString &n) {
                              return !loose(is).isEmpty() && loose(n) == loose(is);
                          });
        if (gone.contains(was) && added.contains(is) && !twin &&
            neighbours(i, true) == neighbours(j, false))
            return 1;
        return -1;
    };
    // Every explanation: each column left in `before`, in order, taken out or lined up with a
    // later column left in `now`; the name-paired columns that keep their order with those
    // lines and one another stay, the others moved.
    int cheapest = INT_MAX;
    QList<QSet<int>> agreed; // per column of `before` left: the columns of `now` it is lined with
    QList<bool> everTakenOut;
    for (int k = 0; k < leftBefore.size(); ++k) {
        agreed << QSet<int>();
        everTakenOut << false;
    }
    QList<QPair<int, int>> lines;
    std::function<void(int, int, int)> search = [&](int k, int lastNow, int renames) {
        if (k == leftBefore.size()) {
            // The most name-paired columns that can stay in order with the lines.
            QList<int> stayable;
            for (int i = 0; i < before.size(); ++i) {
                if (fixedOf.at(i) < 0)
                    continue;
                const bool fits = std::all_of(lines.cbegin(), lines.cend(), [&](const auto &l) {
                    return (i < l.first) == (fixedOf.at(i) < l.second);
                });
                if (fits)
                    stayable << fixedOf.at(i);
            }
            QList<int> tails; // longest increasing run of places in `now`
            for (int place : stayable) {
                auto at = std::lower_bound(tails.begin(), tails.end(), place);
                if (at == tails.end())
                    tails << place;
                else
                    *at = place;
            }
            const int paired =
                int(std::count_if(fixedOf.cbegin(), fixedOf.cend(), [](int j) { return j >= 0; }));
            const int total = renames + int(leftBefore.size() - lines.size()) +
                              int(leftNow.size() - lines.size()) + paired - tails.size();
            if (total > cheapest)
                return;
            if (total < cheapest) {
                cheapest = total;
                for (int c = 0; c < leftBefore.size(); ++c) {
                    agreed[c].clear();
                    everTakenOut[c] = false;
                }
            }
            for (int c = 0; c < leftBefore.size(); ++c) {
                const int i = leftBefore.at(c);
                const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                               [i](const auto &l) { return l.first == i; });
                if (line == lines.cend())
                    everTakenOut[c] = true;
                else
                    agreed[c].insert(line->second);
            }
            return;
        }
        search(k + 1, lastNow, renames);
        for (int j : qAsConst(leftNow)) {
            if (j <= lastNow)
                continue;
            const int c = cost(leftBefore.at(k), j);
            if (c < 0)
                continue;
            lines.append({leftBefore.at(k), j});
            search(k + 1, j, renames + c);
            lines.removeLast();
        }
    };
    search(0, -1, 0);
    for (int c = 0; c < leftBefore.size(); ++c) {
        if (!everTakenOut.at(c) && agreed.at(c).size() == 1)
            partner[*agreed.at(c).cbegin()] = leftBefore.at(c);
    }
    *partnerOut = partner;
    return true;
}

// A name only one column of `names` bears; a column without a name never has one of its own.
bool ownNameIn(const QStringList &names, const QString &name)
{
    return !name.isEmpty() && names.count(name) == 1;
}

// One change of an export: a column of a new, a present, an earlier or no name added anywhere,
// one taken out, one renamed in place to a new, an earlier or no name, re-cased, given a
// trailing blank, any column moved (same-named ones too), or one taken out or added beside a
// column renamed. A place among the columns (or the gaps before and after them with `gaps`):
// anywhere, or one time in two, where `header` has columns without a name, at one of them or
// beside one, where explanations tie most often.
int placeIn(QRandomGenerator &random, const QStringList &header, bool gaps)
{
    const int count = header.size() + (gaps ? 1 : 0);
    QList<int> near;
    for (int c = 0; c < header.size(); ++c) {
        if (!header.at(c).isEmpty())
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

bool changeOnce(QRandomGenerator &random, const QStringList &earlierNames, QStringList &next,
                int *lastName, QString *change)
{
    const int place = placeIn(random, next, false);
    auto newName = [&]() { return QStringLiteral("n%1").arg(++*lastName); };
    switch (random.bounded(11)) {
    case 0:
        next.insert(placeIn(random, next, true), newName());
        *change = QStringLiteral("new name added");
        return true;
    case 1:
        next.insert(placeIn(random, next, true), next.at(place));
        *change = QStringLiteral("present name added");
        return true;
    case 2:
        next.insert(placeIn(random, next, true), QString());
        *change = QStringLiteral("column without a name added");
        return true;
    case 3:
        if (next.size() < 2)
            return false;
        next.removeAt(place);
        *change = QStringLiteral("taken out");
        return true;
    case 4:
        next[place] = newName();
        *change = QStringLiteral("renamed");
        return true;
    case 5: {
        const QString name = random.bounded(3) == 0
                                 ? QString()
                                 : earlierNames.at(random.bounded(earlierNames.size()));
        if (name == next.at(place))
            return false;
        next[place] = name;
        *change = name.isEmpty() ? QStringLiteral("name taken away")
                                 : QStringLiteral("renamed to an earlier name");
        return true;
    }
    case 6: {
        const QString name = next.at(place);
        next[place] =
            name != name.toLower() ? name.toLower() : name.left(1).toUpper() + name.mid(1);
        *change = QStringLiteral("re-cased");
        return next.at(place) != name;
    }
    case 7:
        next[place] += QLatin1Char(' ');
        *change = QStringLiteral("trailing blank");
        return true;
    case 8: {
        // The shapes a rename at an index got wrong: a column taken out or added beside one
        // renamed.
        next[place] = newName();
        if (random.bounded(2) == 0 && next.size() > 1) {
            next.removeAt(place > 0 && random.bounded(2) == 0
                              ? place - 1
                              : std::min(place + 1, int(next.size()) - 1));
            *change = QStringLiteral("renamed beside one taken out");
        } else {
            next.insert(place + random.bounded(2), random.bounded(3) == 0 ? QString() : newName());
            *change = QStringLiteral("renamed beside one added");
        }
        return true;
    }
    default: {
        if (next.size() < 2)
            return false;
        const QString moved = next.takeAt(place);
        next.insert(placeIn(random, next, true), moved);
        *change = QStringLiteral("moved");
        return true;
    }
    }
}

QString serialsText(const QList<ColumnRef> &refs, const QSet<uint> &givenBefore)
{
    QStringList shown;
    for (const ColumnRef &ref : refs)
        shown << (givenBefore.contains(ref.serial()) ? QString::number(ref.serial())
                                                     : QStringLiteral("new"));
    return shown.join(QLatin1Char(','));
}

} // namespace

void TstColumnIdentity::randomExportChanges()
{
    // Sequences of exports, each read by the identity and by the rule's lines searched whole:
    // every read gives each column what the lines say (the reference of the column of the last
    // read it is, a header read before giving back its own, else a new one). Now and then the
    // document is saved and opened again: a fresh identity bound to the header it saved.
    QRandomGenerator random(20261218);
    const QStringList pool{
        QStringLiteral("x"),      QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("id"),
        QStringLiteral("amount"), QString(),           QString(),           QStringLiteral(" ")};
    const QStringList starts{QStringLiteral(",name,amount"),
                             QStringLiteral("id,email,,phone"),
                             QStringLiteral("n1,,,m"),
                             QStringLiteral("a,b,,c"),
                             QStringLiteral("id,region,name,amount,customer,note"),
                             QStringLiteral("id,name,city,age,score")};
    int wrong = 0;
    int searched = 0;
    QStringList firstFaults;
    const int sequences = 2500;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        auto identity = std::make_unique<ColumnIdentity>();
        int lastName = 0;
        QStringList header;
        if (random.bounded(3) == 0) {
            header = starts.at(random.bounded(starts.size())).split(QLatin1Char(','));
        } else {
            const int width = 1 + random.bounded(10);
            for (int i = 0; i < width; ++i)
                header << pool.at(random.bounded(pool.size()));
        }
        // The model: the last read's names and references, every header read with its
        // references (the latest of each), and the serials given so far.
        QStringList lastNames;
        QList<ColumnRef> lastRefs;
        QHash<QStringList, QList<ColumnRef>> layouts;
        QSet<uint> given;
        QStringList earlierNames;
        QStringList story;
        const int count = 1 + random.bounded(10);
        for (int read = 0; read < count; ++read) {
            QString change = QStringLiteral("first read");
            if (read > 0 && random.bounded(6) == 0) {
                // Saved and opened again: bound to the header saved, places as of now.
                QStringList saved;
                QVERIFY(identity->boundHeader(&saved));
                QCOMPARE(saved, lastNames);
                identity = std::make_unique<ColumnIdentity>();
                identity->bindToSavedHeader(saved, ItemId);
                lastRefs.clear();
                given.clear();
                for (int i = 0; i < saved.size(); ++i) {
                    lastRefs << ColumnRef(ItemId, uint(i + 1));
                    given.insert(uint(i + 1));
                }
                layouts.clear();
                layouts.insert(saved, lastRefs);
                story << QStringLiteral("saved and opened again");
            }
            if (read > 0) {
                if (random.bounded(8) == 0 && !layouts.isEmpty()) {
                    const QList<QStringList> kept = layouts.keys();
                    header = kept.at(random.bounded(kept.size()));
                    change = QStringLiteral("earlier version back");
                } else {
                    const int roll = random.bounded(6);
                    const int changes = roll < 3 ? 1 : roll < 5 ? 2 : 3;
                    QStringList next;
                    QStringList made;
                    for (bool ok = false; !ok;) {
                        next = header;
                        made.clear();
                        ok = true;
                        for (int i = 0; i < changes && ok; ++i) {
                            QString one;
                            ok = changeOnce(random, earlierNames.isEmpty() ? header : earlierNames,
                                            next, &lastName, &one);
                            made << one;
                        }
                    }
                    header = next;
                    change = made.join(QStringLiteral(" and "));
                }
            }
            Dataset data;
            data.setColumnCount(header.size());
            data.setHeader(header);
            identity->stampFollowingNames(data, ItemId);
            const QList<ColumnRef> refs = data.columnRefs();
            story << QStringLiteral("%1: %2 -> %3")
                         .arg(change, header.join(QLatin1Char(',')), serialsText(refs, given));
            // What the lines give, where they can be searched whole.
            QList<ColumnRef> expected;
            bool known = true;
            if (lastRefs.isEmpty()) {
                known = false;
            } else if (layouts.contains(header)) {
                // A header read before: names of their own in the last read and this one keep
                // their columns, the others take that header's.
                const QList<ColumnRef> &before = layouts.value(header);
                QSet<ColumnRef> taken;
                for (int c = 0; c < header.size(); ++c) {
                    ColumnRef ref;
                    if (ownNameIn(header, header.at(c)) && ownNameIn(lastNames, header.at(c)))
                        ref = lastRefs.at(lastNames.indexOf(header.at(c)));
                    expected << ref;
                    if (!ref.isNull())
                        taken.insert(ref);
                }
                for (int c = 0; c < header.size(); ++c) {
                    if (expected.at(c).isNull() && !taken.contains(before.at(c))) {
                        expected[c] = before.at(c);
                        taken.insert(before.at(c));
                    }
                }
            } else {
                QList<int> partner;
                known = lineUpByTheLines(lastNames, header, &partner);
                for (int c = 0; known && c < header.size(); ++c)
                    expected << (partner.at(c) >= 0 ? lastRefs.at(partner.at(c)) : ColumnRef());
            }
            if (known) {
                ++searched;
                bool same = true;
                for (int c = 0; c < header.size(); ++c) {
                    same = same && (expected.at(c).isNull() ? !given.contains(refs.at(c).serial())
                                                            : refs.at(c) == expected.at(c));
                }
                if (!same) {
                    ++wrong;
                    if (firstFaults.size() < 8)
                        firstFaults << QStringLiteral("want %1\n  %2")
                                           .arg(serialsText(expected, given),
                                                story.join(QStringLiteral("\n  ")));
                    break;
                }
            }
            for (const ColumnRef &ref : refs)
                given.insert(ref.serial());
            lastNames = header;
            lastRefs = refs;
            layouts.insert(header, refs);
            earlierNames << header;
        }
    }
    QVERIFY2(searched > sequences, "the lines were searched in too few reads to judge");
    if (wrong > 0) {
        QFAIL(qPrintable(QStringLiteral("%1 of %2 sequences read otherwise than the lines say; "
                                        "the first:\n%3")
                             .arg(wrong)
                             .arg(sequences)
                             .arg(firstFaults.join(QStringLiteral("\n")))));
    }
}

QTEST_GUILESS_MAIN(TstColumnIdentity)
#include "tst_columnidentity.moc"
