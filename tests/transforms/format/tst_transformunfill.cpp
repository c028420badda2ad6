// Unfill and Fill undo each other on columns without empty cells of their own, with and
// without a key; across columns each reads its neighbour as the order of the columns leaves it.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "transform/parameter.h"
#include "transforms/format/transformfilldown.h"
#include "transforms/format/transformunfill.h"

#include <QRandomGenerator>
#include <QtTest>

namespace
{

// Runs `transform` on `data` with the document texts of `options`.
Dataset run(Transform &transform, const Dataset &data, const QStringList &options)
{
    StubItem input(data);
    transform.createParameters({&input}, false);
    for (const QString &option : options)
        transform.parameter(option.section('=', 0, 0))->fromString(option.section('=', 1), 86);
    bool failed = true;
    Dataset result = transform.execute({&input}, failed);
    return failed ? Dataset() : result;
}

} // namespace

class TstTransformUnfill : public QObject
{
    Q_OBJECT

private slots:
    void fillRestoresUnfill_data();
    void fillRestoresUnfill();
    void acrossColumns_data();
    void acrossColumns();
};

void TstTransformUnfill::fillRestoresUnfill_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("down") << QStringList{"Columns=2"};
    QTest::newRow("up") << QStringList{"Columns=2", "Direction=Up"};
    QTest::newRow("down within key")
        << QStringList{"Columns=2", "For=Rows with same key value", "Key_Column=1"};
    QTest::newRow("up within key")
        << QStringList{"Columns=2", "Direction=Up", "For=Rows with same key value", "Key_Column=1"};
}

void TstTransformUnfill::fillRestoresUnfill()
{
    QFETCH(QStringList, options);
    QRandomGenerator random(7);
    QList<QStringList> rows;
    for (int r = 0; r < 300; ++r) {
        rows << QStringList{QStringLiteral("k%1").arg(random.bounded(2)),
                            QString(QChar('A' + random.bounded(3)))};
    }
    const Dataset data = makeDataset(rows, {"key", "value"});
    TransformUnfill unfill;
    const Dataset emptied = run(unfill, data, options);
    QVERIFY(columnOf(emptied, 1).contains(QString()));
    TransformFillDown fill;
    const Dataset filled = run(fill, emptied, options);
    QCOMPARE(columnOf(filled, 1), columnOf(data, 1));
    QCOMPARE(fill.summary(), unfill.summary());
}

void TstTransformUnfill::acrossColumns_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");

    // Fill carries a value on through the cells it fills; Unfill compares each cell with its
    // neighbour as it was, not as it has just been emptied.
    QTest::newRow("fill right") << "Fill" << QStringList{"Columns=2^3", "Direction=Right"}
                                << QStringList{"x|x|x", "|z|z", "w|w|w"};
    QTest::newRow("fill left") << "Fill" << QStringList{"Columns=1^2", "Direction=Left"}
                               << QStringList{"x|x|x", "z|z|", "w|w|w"};
    QTest::newRow("unfill right") << "Unfill" << QStringList{"Columns=2^3", "Direction=Right"}
                                  << QStringList{"x||x", "|z|", "w||"};
    QTest::newRow("unfill left") << "Unfill" << QStringList{"Columns=1^2", "Direction=Left"}
                                 << QStringList{"x||x", "|z|", "||w"};
}

void TstTransformUnfill::acrossColumns()
{
    QFETCH(QString, transform);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const Dataset data =
        makeDataset({{"x", "", "x"}, {"", "z", ""}, {"w", "w", "w"}}, {"a", "b", "c"});
    TransformFillDown fill;
    TransformUnfill unfill;
    Transform &chosen = transform == "Fill" ? static_cast<Transform &>(fill) : unfill;
    QCOMPARE(rowTexts(run(chosen, data, options)), expected);
}

QTEST_GUILESS_MAIN(TstTransformUnfill)
#include "tst_transformunfill.moc"
