// Difference: option states, the outcome without two inputs, and pairing of repeated keys
// on data where every key is equal.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformdiff.h"

#include <QLocale>
#include <QtTest>

// The tests call execute directly on stub inputs, in the order top, bottom. Options are set by
// name once createParameters has run.
class TstTransformDiff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionStates_data();
    void optionStates();
    void oneInputIsNotCompared();
    void equalKeysPairInRowOrder();
};

void TstTransformDiff::initTestCase()
{
    // Fixes the locale, so that number texts do not depend on the settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformDiff::optionStates_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("rows") << "Row numbers" << false;
    QTest::newRow("keys") << "Key columns" << true;
}

void TstTransformDiff::optionStates()
{
    QFETCH(QString, by);
    QFETCH(bool, keyed);
    TransformDiff transform;
    transform.createParameters({}, false);
    transform.parameter("By")->setValue(by);
    // The four options that only matter for pairing by key share one state: true for key columns,
    // false for row numbers.
    const QList<QPair<QString, bool>> expected = {{"Top_Key_Column", keyed},
                                                  {"Bottom_Key_Column", keyed},
                                                  {"Sort_by_Key", keyed},
                                                  {"Case_Sensitive", keyed}};
    QCOMPARE(transform.parameterStates(), expected);
}

void TstTransformDiff::oneInputIsNotCompared()
{
    StubItem top(makeDataset({{"1"}}, {"a"}));
    TransformDiff transform;
    transform.createParameters({&top}, false);
    // Preset to true, so execute has to clear it: a missing input is not a failure but gives an
    // empty result that still has its six columns, with a warning.
    bool failed = true;
    const Dataset result = transform.execute({&top}, failed);
    QVERIFY(!failed);
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(result.columnCount(), 6);
    QCOMPARE(transform.summary(), QStringLiteral("Not compared"));
    QCOMPARE(transform.warnings(), QStringList{"Not compared: 2 upstream datasets are needed"});
}

void TstTransformDiff::equalKeysPairInRowOrder()
{
    // Every key is the same: the i-th top row meets the i-th bottom row, once each.
    QList<QStringList> topRows;
    QList<QStringList> bottomRows;
    for (int i = 0; i < 20000; ++i) {
        topRows << QStringList{"k", QString::number(i)};
        // Row 7 is the only pair whose values differ; the top has 7 there and the bottom -1.
        bottomRows << QStringList{"k", QString::number(i == 7 ? -1 : i)};
    }
    // One bottom row more than the top has, so it is left over after 20000 pairs.
    bottomRows << QStringList{"k", "extra"};
    StubItem top(makeDataset(topRows, {"key", "v"}));
    StubItem bottom(makeDataset(bottomRows, {"key", "v"}));
    TransformDiff transform;
    transform.createParameters({&top, &bottom}, false);
    transform.parameter("By")->setValue(QStringLiteral("Key columns"));
    Parameter *topKey = transform.parameter("Top_Key_Column");
    // Choice 1 is the first column, key.
    topKey->setValue(topKey->columnRefVariantAt(1));
    Parameter *bottomKey = transform.parameter("Bottom_Key_Column");
    bottomKey->setValue(bottomKey->columnRefVariantAt(1));
    bool failed = true;
    const Dataset result = transform.execute({&top, &bottom}, failed);
    QVERIFY(!failed);
    // Rows and columns are counted from 1: the changed value is in column 2 of row 8 on both
    // sides, and the extra row is bottom row 20001. Pairing each top row with each equal key would
    // mean 20000 * 20001 pairs, and any other order of pairing would report many more changes.
    QCOMPARE(rowTexts(result),
             QStringList({"Value change|2|8|8|7|-1|k",
                          QStringLiteral("Row in bottom only|N/A|N/A|20001|N/A|k\u2026|k")}));
    QCOMPARE(transform.summary(), QStringLiteral("2 differences"));
}

QTEST_GUILESS_MAIN(TstTransformDiff)
#include "tst_transformdiff.moc"
