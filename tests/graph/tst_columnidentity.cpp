// The identity an input gives the columns of a file read again, where columns share a name:
// each is the column it lines up with in the last read (kept, renamed at its place, others
// added or taken out around it), and a new column where the reads cannot tell which one went,
// never a neighbour of its name.

#include "data/dataset.h"
#include "graph/columnidentity.h"

#include <QtTest>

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

QTEST_GUILESS_MAIN(TstColumnIdentity)
#include "tst_columnidentity.moc"
