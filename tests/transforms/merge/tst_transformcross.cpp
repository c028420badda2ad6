/*
 * Exercises the cross product of several inputs, from the bare row count check to complete runs.
 * The fixture owns the stub inputs and one transform; a test adds datasets, passes the items in a
 * chosen order to run(), then reads the result, the failed flag and the messages. The transform
 * keeps the input order of its last run, so the sequence of calls matters in the test of
 * reordering.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transforms/merge/transformcross.h"

#include <QtTest>

#include <memory>
#include <vector>

// Cross: the size check as a function (never by building rows), row order over three
// inputs, headers, the remembered input order and the Error of an oversized product.

namespace
{

struct CrossFixture {
    // Held by pointer so that the references add() hands out stay valid when the vector grows.
    // Declared before cross, the items are also destroyed after it.
    std::vector<std::unique_ptr<StubItem>> items;
    TransformCross cross;
    bool failed = false;

    StubItem &add(const Dataset &data)
    {
        items.emplace_back(new StubItem);
        // The size already counts the new item, so the first lands at y 100, the second at 200:
        // the order of adding is also the order from top to bottom.
        items.back()->setPos(0, 100.0 * items.size());
        items.back()->setData(data);
        return *items.back();
    }
    QList<SourceItem *> inputs() const
    {
        QList<SourceItem *> list;
        for (const auto &item : items)
            list.append(item.get());
        return list;
    }
    Dataset run(const QList<SourceItem *> &order)
    {
        // Without this, messages of an earlier run on the same fixture could mix with those a test
        // compares.
        cross.clearMessages();
        return cross.execute(order, failed);
    }
};

// A one-column dataset of the texts prefix1 .. prefixN.
Dataset numbered(const QString &prefix, int count, bool header = true)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({prefix + QString::number(i)});
    return makeDataset(rows, header ? QStringList{prefix} : QStringList{});
}

} // namespace

class TstTransformCross : public QObject
{
    Q_OBJECT

private slots:
    void sizeCheck_data();
    void sizeCheck();
    void threeInputsInOrder();
    void headerOfMixedInputs();
    void oneInputAndTooManyRows();
    void rerunsWhenTheOrderChanges();
};

void TstTransformCross::sizeCheck_data()
{
    QTest::addColumn<QList<qint64>>("rows");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("product");
    // The largest square that fits: 46341 squared is 2147488281, above the limit of 2147483647.
    QTest::newRow("46340 squared") << QList<qint64>{46340, 46340} << true << qint64(2147395600);
    // The product is 2^32, which would wrap to 0 in 32-bit arithmetic and look acceptable.
    QTest::newRow("65536 squared") << QList<qint64>{65536, 65536} << false << qint64(0);
    // 10^20 wraps below the limit in 64 bits when formed whole.
    QTest::newRow("five of 10,000")
        << QList<qint64>{10000, 10000, 10000, 10000, 10000} << false << qint64(0);
    QTest::newRow("the limit itself") << QList<qint64>{2147483647, 1} << true << qint64(2147483647);
    // The first three factors already give 10^15, yet the zero makes the product 0, so a check
    // must not refuse before it has looked for an empty input.
    QTest::newRow("an empty input after a huge product")
        << QList<qint64>{100000, 100000, 100000, 0} << true << qint64(0);
}

void TstTransformCross::sizeCheck()
{
    QFETCH(QList<qint64>, rows);
    QFETCH(bool, accepted);
    QFETCH(qint64, product);
    qint64 result = -1;
    QCOMPARE(TransformCross::rowProduct(rows, &result), accepted);
    // For refused sizes the product column is just a filler and is not compared.
    if (accepted)
        QCOMPARE(result, product);
}

void TstTransformCross::threeInputsInOrder()
{
    CrossFixture f;
    f.add(numbered("a", 2));
    f.add(numbered("b", 3));
    f.add(numbered("c", 4));
    const Dataset result = f.run(f.inputs());
    QVERIFY(!f.failed);
    QCOMPARE(result.rowCount(), 24);
    const QStringList rows = rowTexts(result);
    // The last input varies fastest: with counts 2, 3 and 4, the row index is a * 12 + b * 4 + c,
    // counting from zero. Index 4 is therefore a1|b2|c1, and index 23 = 12 + 8 + 3 is the last
    // row.
    QCOMPARE(rows.at(0), QStringLiteral("a1|b1|c1"));
    QCOMPARE(rows.at(1), QStringLiteral("a1|b1|c2"));
    QCOMPARE(rows.at(4), QStringLiteral("a1|b2|c1"));
    QCOMPARE(rows.at(23), QStringLiteral("a2|b3|c4"));
    QCOMPARE(f.cross.summary(), QStringLiteral("Crossed 3 inputs"));
}

void TstTransformCross::headerOfMixedInputs()
{
    CrossFixture f;
    f.add(makeDataset({{"1", "2"}}, {"x", "y"}));
    f.add(makeDataset({{"p", "q"}, {"r", "s"}}));
    const Dataset result = f.run(f.inputs());
    // The input without a header is named by its own column positions, "1" and "2", not by the
    // positions 3 and 4 its columns take in the result.
    QCOMPARE(result.headerNames(), (QStringList{"x", "y", "1", "2"}));
    QCOMPARE(rowTexts(result), (QStringList{"1|2|p|q", "1|2|r|s"}));

    // An input without rows: every column, no rows.
    CrossFixture g;
    g.add(makeDataset({{"1"}}, {"x"}));
    g.add(makeDataset({}, {"y"}));
    const Dataset empty = g.run(g.inputs());
    QCOMPARE(empty.headerNames(), (QStringList{"x", "y"}));
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(g.cross.summary(), QStringLiteral("Crossed 2 inputs"));
}

void TstTransformCross::oneInputAndTooManyRows()
{
    CrossFixture f;
    f.add(numbered("a", 2));
    Dataset result = f.run(f.inputs());
    QVERIFY(!f.failed);
    QCOMPARE(rowTexts(result), (QStringList{"a1", "a2"}));
    QCOMPARE(f.cross.summary(), QStringLiteral("No changes"));

    // 1300 cubed passes the limit: refused before a row is built, and the item ends in
    // Error.
    CrossFixture g;
    // 1300 * 1300 * 1300 is 2197000000, just over the limit of 2147483647, while the inputs
    // themselves stay small.
    g.add(numbered("a", 1300, false));
    g.add(numbered("b", 1300, false));
    g.add(numbered("c", 1300, false));
    result = g.run(g.inputs());
    QVERIFY(g.failed);
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(g.cross.summary(), QStringLiteral("Too many rows"));
    QCOMPARE(g.cross.warnings(), QStringList{"Too many rows"});
}

void TstTransformCross::rerunsWhenTheOrderChanges()
{
    CrossFixture f;
    StubItem &a = f.add(numbered("a", 1));
    StubItem &b = f.add(numbered("b", 2));
    QVERIFY(f.cross.inputOrderChanged({&a, &b})); // never run: nothing remembered
    f.run({&a, &b});
    QCOMPARE(f.cross.rememberedUpstreamIds(), (QList<int>{a.id(), b.id()}));
    QVERIFY(!f.cross.inputOrderChanged({&a, &b}));
    // An input that has gone missing does not count as a change of order; the remaining one still
    // stands where it did.
    QVERIFY(!f.cross.inputOrderChanged({&a}));
    QVERIFY(f.cross.inputOrderChanged({&b, &a}));
    const Dataset result = f.run({&b, &a});
    QCOMPARE(result.headerNames(), (QStringList{"b", "a"}));
    // With b first, its two rows form the outer loop and the single row of a repeats beside them.
    QCOMPARE(rowTexts(result), (QStringList{"b1|a1", "b2|a1"}));
    std::unique_ptr<Transform> copy(f.cross.clone());
    // A clone starts without a remembered order, as if it had never run.
    QVERIFY(static_cast<TransformCross *>(copy.get())->rememberedUpstreamIds().isEmpty());
}

QTEST_GUILESS_MAIN(TstTransformCross)
#include "tst_transformcross.moc"
