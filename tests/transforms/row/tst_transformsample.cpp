/*
 * Checks how TransformSample picks rows: its options, the exact draw of the quality mode, and what
 * both random modes must guarantee. Test data is a single column in which each row holds its own
 * index, so the output text tells which rows were taken and in what order. run() wraps one
 * complete execution with a fresh transform, so no state passes from one call to the next and
 * equal results can only come from equal inputs. qualityDraw() is compared with a slow but simple
 * list version written out in the test.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/row/transformsample.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

class TstTransformSample : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionsAndStates();
    void qualityDrawMatchesListRule_data();
    void qualityDrawMatchesListRule();
    void randomModes_data();
    void randomModes();

private:
    static Dataset numbered(int n);
    static QStringList run(const Dataset &data, const QString &spread, int rows, int seed,
                           QString *summary = nullptr);
};

void TstTransformSample::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Row i holds the text of i, counting from 0. An n of 0 gives a dataset with a header and no rows
// to add.
Dataset TstTransformSample::numbered(int n)
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i)
        rows << QStringList{QString::number(i)};
    return makeDataset(rows, {"n"});
}

// Runs one sample and returns the picked values. A failed run returns the single entry "failed",
// which shows up in a comparison instead of looking like an empty sample. The summary is written
// only if the caller passes a pointer, and then for failed runs too.
QStringList TstTransformSample::run(const Dataset &data, const QString &spread, int rows, int seed,
                                    QString *summary)
{
    StubItem node(data);
    TransformSample transform;
    transform.createParameters({&node}, false);
    transform.parameter("Spread")->setValue(spread);
    transform.parameter("Rows")->setValue(rows);
    transform.parameter("Seed")->setValue(seed);
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    if (summary)
        *summary = transform.summary();
    return failed ? QStringList{"failed"} : columnOf(result, 0);
}

void TstTransformSample::optionsAndStates()
{
    StubItem node(numbered(3));
    TransformSample transform;
    transform.createParameters({&node}, false);
    QStringList names;
    for (const Parameter *option : transform.parameters())
        names << option->name();
    QCOMPARE(names, (QStringList{"Rows", "Spread", "Seed", "Disable"}));
    const Parameter *seed = transform.parameter("Seed");
    // Only the range of the initial seed is checked, so the test does not rely on a particular
    // value.
    QVERIFY(seed->intValue() >= 0 && seed->intValue() <= 999999);
    QCOMPARE(seed->toolTip(), QStringLiteral("The seed for the pseudo-random number generator. "
                                             "Set between 0 and 999999. Only used when "
                                             "sampling randomly."));
    QVERIFY(transform.parameter("Disable")->warnWhenChecked());

    using States = QList<QPair<QString, bool>>;
    // The order matters here because the states are compared as a list. The seed is off since the
    // initial spread is not a random one; choosing a random spread below turns on entry 2, which
    // is "Seed".
    QCOMPARE(transform.parameterStates(),
             (States{{"Rows", true}, {"Spread", true}, {"Seed", false}, {"Disable", true}}));
    transform.parameter("Spread")->setValue(QStringLiteral("Randomly (for speed)"));
    QCOMPARE(transform.parameterStates().at(2), qMakePair(QStringLiteral("Seed"), true));
    // With "Disable" on, even the seed of a random spread goes off, and only "Disable" itself
    // stays usable.
    transform.parameter("Disable")->setValue(true);
    QCOMPARE(transform.parameterStates(),
             (States{{"Rows", false}, {"Spread", false}, {"Seed", false}, {"Disable", true}}));
}

void TstTransformSample::qualityDrawMatchesListRule_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("seed");
    QTest::newRow("seed 0") << 10 << 4 << 0;
    // Nine draws from ten rows shrink the pool to two before the last draw.
    QTest::newRow("one row left out") << 10 << 9 << 123;
    // The pool runs from 1000 down to 624 entries, through odd and even sizes.
    QTest::newRow("odd pool sizes") << 1000 << 377 << 999999;
    // With one row the index is 0 whatever the generator returns.
    QTest::newRow("single draw") << 1 << 1 << 42;
}

// The order-statistic pool must pick exactly the rows that taking each draw out of a plain
// list (the rule as stated) picks.
void TstTransformSample::qualityDrawMatchesListRule()
{
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(int, seed);
    QList<int> pool;
    for (int i = 0; i < n; ++i)
        pool << i;
    QRandomGenerator generator{quint32(seed)};
    QVector<int> expected;
    for (int i = 0; i < k; ++i) {
        const quint64 size = quint64(pool.size());
        // Scales a 32-bit random number to an index from 0 to size - 1: with size 10, a draw of
        // 2^31 gives (10 * 2^31) >> 32 = 5. The size is 64 bits wide so that the product does not
        // wrap. takeAt removes the row, so none is drawn twice, and k must not exceed n. There
        // must be one generate() per draw, or the two sequences drift apart.
        expected << pool.takeAt(int((size * generator.generate()) >> 32));
    }
    // The draws come out in random order, while qualityDraw returns the rows in ascending order.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(TransformSample::qualityDraw(n, k, quint32(seed)), expected);
}

void TstTransformSample::randomModes_data()
{
    QTest::addColumn<QString>("spread");
    QTest::newRow("quality") << QStringLiteral("Randomly (for quality)");
    QTest::newRow("speed") << QStringLiteral("Randomly (for speed)");
}

// Exactly k rows, in input order, the same for the same seed and another for another seed.
void TstTransformSample::randomModes()
{
    QFETCH(QString, spread);
    const Dataset data = numbered(200);
    QString summary;
    const QStringList first = run(data, spread, 20, 7, &summary);
    QCOMPARE(first.size(), 20);
    QCOMPARE(summary, QStringLiteral("20 sampled, 180 unsampled"));
    // A strict "less than" between neighbours proves two things at once: the rows keep their input
    // order and no row appears twice. The values are compared as numbers, because as text "10"
    // would come before "9".
    for (int i = 1; i < first.size(); ++i)
        QVERIFY(first.at(i - 1).toInt() < first.at(i).toInt());
    // Repeating the call with seed 7 must give the same rows, and seed 8 must give others. The two
    // calls after that try seed 0 and a sample that leaves out just one of the 200 rows.
    QCOMPARE(run(data, spread, 20, 7), first);
    QVERIFY(run(data, spread, 20, 8) != first);
    QCOMPARE(run(data, spread, 20, 0).size(), 20);
    QCOMPARE(run(data, spread, 199, 3).size(), 199);
}

QTEST_GUILESS_MAIN(TstTransformSample)
#include "tst_transformsample.moc"
