/*
 * Checks the small value types that name rows and columns: indexes that count from 0, numbers that
 * count from 1, and ColumnRef, a pair of id and serial. References are taken through text and
 * QVariant forms, singly and in lists, and compared after the way back. The remaining slots cover
 * hashing and the reordering of a list by a wanted order.
 */
#include "data/columnref.h"
#include "data/indexes.h"

#include <QTest>

class TestColumnRef : public QObject
{
    Q_OBJECT

private slots:
    void indexes();
    void toText();
    void fromText_data();
    void fromText();
    void lists();
    void variants();
    void hashBySerial();
    void reorder();
};

void TestColumnRef::indexes()
{
    QCOMPARE(RowIndex().value(), -1);
    QVERIFY(!ColumnIndex().isValid());
    QVERIFY(ColumnIndex(0).isValid());
    QCOMPARE(ColumnNumber().index(), ColumnIndex());
    // Number 0 and index -1 both mean no column, and each turns into the other.
    QCOMPARE(ColumnNumber(ColumnIndex()).value(), 0);
    QCOMPARE(ColumnNumber(ColumnIndex(4)).value(), 5);
    QCOMPARE(ColumnNumber(3).index(), ColumnIndex(2));
    // The sign of a number is dropped before 1 is taken off, so -3 and 3 name the same index.
    QCOMPARE(ColumnNumber(-3).index(), ColumnIndex(2));
    QCOMPARE(columnIndexesFromNumbers({ColumnNumber(2), ColumnNumber(1), ColumnNumber(0)}),
             (QList<ColumnIndex>{ColumnIndex(1), ColumnIndex(0), ColumnIndex(-1)}));
}

void TestColumnRef::toText()
{
    QCOMPARE(ColumnRef().toString(), QString());
    QVERIFY(ColumnRef().isNull());
    QCOMPARE(ColumnRef(5, 2).toString(), QStringLiteral("5*2"));
    // An id of -1 alone does not make a null reference; the serial must be 0 as well.
    QVERIFY(!ColumnRef(-1, 7).isNull());
    QCOMPARE(ColumnRef(-1, 7).toString(), QStringLiteral("-1*7"));
    QCOMPARE(ColumnRef(3, 4294967295u).toString(), QStringLiteral("3*4294967295"));
}

void TestColumnRef::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ColumnRef>("ref");
    QTest::newRow("empty") << "" << ColumnRef();
    QTest::newRow("one part") << "5" << ColumnRef();
    QTest::newRow("bad id") << "x*2" << ColumnRef();
    QTest::newRow("negative serial") << "5*-2" << ColumnRef();
    QTest::newRow("empty serial") << "5*" << ColumnRef();
    // Parts after the second are ignored.
    QTest::newRow("extra parts") << "5*2*9" << ColumnRef(5, 2);
    QTest::newRow("explicit null") << "-1*0" << ColumnRef();
    QTest::newRow("big serial") << "7*4294967295" << ColumnRef(7, 4294967295u);
    // One past the largest unsigned 32-bit value: the whole reference becomes null, with no wrap
    // to 0.
    QTest::newRow("serial overflow") << "7*4294967296" << ColumnRef();
}

void TestColumnRef::fromText()
{
    QFETCH(QString, text);
    QFETCH(ColumnRef, ref);
    QCOMPARE(ColumnRef::fromString(text), ref);
    if (!ref.isNull() && !text.contains("*9"))
        QCOMPARE(ColumnRef::fromString(ref.toString()), ref);
}

void TestColumnRef::lists()
{
    const QChar us(0x1F);
    const QList<ColumnRef> two{ColumnRef(1, 1), ColumnRef(2, 4)};
    QCOMPARE(ColumnRef::listFromString(QStringLiteral("1*1") + us + "2*4"), two);
    // A caret separates references just as the 0x1F character does.
    QCOMPARE(ColumnRef::listFromString(QStringLiteral("1*1^2*4")), two);
    // The empty part between two separators keeps its place as a null reference.
    QCOMPARE(ColumnRef::listFromString(QStringLiteral("1*1") + us + us + "2*4"),
             (QList<ColumnRef>{ColumnRef(1, 1), ColumnRef(), ColumnRef(2, 4)}));
    // Empty text reads as one null reference, yet an empty list is written as empty text, so an
    // empty list does not survive the round trip.
    QCOMPARE(ColumnRef::listFromString(QString()), QList<ColumnRef>{ColumnRef()});
    QCOMPARE(ColumnRef::listToString({}), QString());
    const QList<ColumnRef> withNull{ColumnRef(1, 1), ColumnRef(), ColumnRef(2, 4)};
    QCOMPARE(ColumnRef::listFromString(ColumnRef::listToString(withNull)), withNull);
}

void TestColumnRef::variants()
{
    QVERIFY(!ColumnRef().toVariant().isValid());
    QCOMPARE(ColumnRef::fromVariant(ColumnRef().toVariant()), ColumnRef());
    QCOMPARE(ColumnRef::fromVariant(ColumnRef(12, 3).toVariant()), ColumnRef(12, 3));
    QCOMPARE(ColumnRef::fromVariant(QVariantList{1, 2, 3}), ColumnRef());
    QCOMPARE(ColumnRef::fromVariant(QVariantList{1}), ColumnRef());
    // An id that is no number becomes 0 here, whereas fromString rejects it.
    QCOMPARE(ColumnRef::fromVariant(QVariantList{"x", 4}), ColumnRef(0, 4));

    const QList<ColumnRef> refs{ColumnRef(1, 2), ColumnRef(), ColumnRef(3, 4)};
    const QVariant list = ColumnRef::listToVariant(refs);
    QCOMPARE(list.toList().size(), 3);
    QVERIFY(!list.toList().at(1).isValid());
    QCOMPARE(ColumnRef::listFromVariant(list), refs);
}

void TestColumnRef::hashBySerial()
{
    const ColumnRef a(1, 9);
    const ColumnRef b(2, 9);
    // The differing ids do not affect the hash, so these two collide and the table has to tell
    // them apart by comparing.
    QCOMPARE(qHash(a, 17), qHash(b, 17));
    QVERIFY(a != b);
    QHash<ColumnRef, int> table;
    table.insert(a, 1);
    table.insert(b, 2);
    QCOMPARE(table.value(a), 1);
    QCOMPARE(table.value(b), 2);
}

void TestColumnRef::reorder()
{
    const QList<ColumnRef> present{ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 3)};
    const QList<ColumnRef> wanted{ColumnRef(1, 3), ColumnRef(9, 9), ColumnRef(1, 1)};
    // Wanted references come first in their wanted order, the absent 9*9 is dropped, and the
    // unmentioned 1*2 follows.
    QCOMPARE(reorderColumnRefs(present, wanted),
             (QList<ColumnRef>{ColumnRef(1, 3), ColumnRef(1, 1), ColumnRef(1, 2)}));
    // A reference present twice is taken once, at its wanted place.
    const QList<ColumnRef> repeated{ColumnRef(1, 1), ColumnRef(1, 2), ColumnRef(1, 1)};
    QCOMPARE(reorderColumnRefs(repeated, {ColumnRef(1, 1)}),
             (QList<ColumnRef>{ColumnRef(1, 1), ColumnRef(1, 2)}));
}

QTEST_GUILESS_MAIN(TestColumnRef)
#include "tst_columnref.moc"
