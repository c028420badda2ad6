/*
 * Runs the "Random" transform through a fixture and checks the column it appends. Each test hands
 * runRandom a row count and options written as "Name=value"; it builds a one-column source,
 * applies the options and returns the status, summary, warnings and data of the run. Since the
 * values are random, the tests look at ranges, at the set of values seen, or at runs with a fixed
 * seed. Bounds that leave no room for a value are covered through the warning and the text put
 * into the cells.
 */
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "transform/parameter.h"

#include <QLocale>
#include <QtTest>

namespace
{

// If the transform cannot be created or an option is refused, a default result comes back instead
// of a test failure, so a caller notices a mistyped option only by checking the result.
TransformRunResult runRandom(int rows, const QStringList &options)
{
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r)
        cells << QStringList{QString::number(r)};
    Dataset data = makeDataset(cells, {"n"});
    data.setColumnCount(1);
    TransformFixture fixture;
    fixture.addInput(data);
    if (!fixture.create(QStringLiteral("Random")))
        return TransformRunResult();
    for (const QString &option : options) {
        // Only the first '=' splits, and nothing is trimmed: "Text_Values= x" sets the value " x"
        // with its space.
        const int at = option.indexOf(QLatin1Char('='));
        if (!fixture.setOption(option.left(at), option.mid(at + 1)))
            return TransformRunResult();
    }
    return fixture.run();
}

} // namespace

class TstTransformRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void values_data();
    void values();
    void repeatable();
    void badBoundsWarn_data();
    void badBoundsWarn();
};

void TstTransformRandom::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformRandom::values_data()
{
    QTest::addColumn<QStringList>("options");
    // A single "*" stands for many different values without listing them; any other list must be
    // matched completely.
    QTest::addColumn<QStringList>("allowed"); // empty: a real in [0, 1)

    QTest::newRow("real") << QStringList() << QStringList();
    // Both bounds are included, for integers as well as for dates.
    QTest::newRow("integer 1..2") << QStringList{"Type=Integer", "Minimum_Int=1", "Maximum_Int=2"}
                                  << QStringList{"1", "2"};
    // The whole 32-bit span: counted in 64 bits, so it does not collapse to the minimum.
    QTest::newRow("integer full range")
        << QStringList{"Type=Integer", "Minimum_Int=-2147483648", "Maximum_Int=2147483647"}
        << QStringList{"*"};
    QTest::newRow("dates") << QStringList{"Type=Date", "Minimum_Date=2024-01-01",
                                          "Maximum_Date=2024-01-03"}
                           << QStringList{"2024-01-01", "2024-01-02", "2024-01-03"};
    // The empty part between the two commas is a value of its own and must turn up as an empty
    // cell.
    QTest::newRow("texts") << QStringList{"Type=Text", "Text_Values=a,,b"}
                           << QStringList{"a", "", "b"};
    QTest::newRow("one text") << QStringList{"Type=Text", "Text_Values= x"} << QStringList{" x"};
}

void TstTransformRandom::values()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, allowed);
    const TransformRunResult result = runRandom(300, options);
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(result.summary, QStringLiteral("1 col added"));
    QCOMPARE(result.data.headerNames(), (QStringList{"n", "Random"}));
    const QStringList column = columnOf(result.data, 1);
    QCOMPARE(column.size(), 300);
    QSet<QString> seen(column.begin(), column.end());
    if (allowed == QStringList{"*"}) {
        // A span that wrapped to zero in 32 bits would give one repeated value. Among 2^32 values,
        // 300 draws hardly ever collide, and the limit of 290 leaves room for the rare case.
        QVERIFY(seen.size() > 290);
        return;
    }
    if (allowed.isEmpty()) {
        for (const QString &text : column) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            QVERIFY2(ok && value >= 0 && value < 1, qPrintable(text));
        }
        QVERIFY(seen.size() > 290);
        return;
    }
    // The sets must be equal, so each allowed value has to appear and no other may. With three
    // equally likely values, the chance that 300 draws miss one is about 3 * (2/3)^300, far below
    // 1 in 10^50.
    QCOMPARE(seen, QSet<QString>(allowed.begin(), allowed.end()));
}

void TstTransformRandom::repeatable()
{
    const QStringList options{"Seed=42", "Type=Integer"};
    const QStringList first = columnOf(runRandom(50, options).data, 1);
    QCOMPARE(columnOf(runRandom(50, options).data, 1), first);
    // A shorter run gives the start of the longer one: the sequence depends on the seed and not on
    // the number of rows.
    QCOMPARE(columnOf(runRandom(20, options).data, 1), first.mid(0, 20));
    QVERIFY(columnOf(runRandom(50, {"Seed=43", "Type=Integer"}).data, 1) != first);
}

void TstTransformRandom::badBoundsWarn_data()
{
    QTest::addColumn<QStringList>("options");
    // Equal bounds are refused like reversed ones, as the test applied is min >= max.
    QTest::newRow("integer equal") << QStringList{"Type=Integer", "Minimum_Int=5", "Maximum_Int=5"};
    QTest::newRow("real reversed") << QStringList{"Minimum_Real=2", "Maximum_Real=1"};
    // With neither date set, the defaults themselves fail the check on the bounds.
    QTest::newRow("date defaults") << QStringList{"Type=Date"};
}

// Bounds that cannot be honoured warn once and do not stop the run: the column is added, each
// of its rows says why.
void TstTransformRandom::badBoundsWarn()
{
    QFETCH(QStringList, options);
    const TransformRunResult result = runRandom(2, options);
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(result.warnings, QStringList{QStringLiteral("'Minimum' is greater than 'Maximum'")});
    QCOMPARE(result.summary, QStringLiteral("1 col added"));
    QCOMPARE(columnOf(result.data, 1), (QStringList{"Error: min >= max", "Error: min >= max"}));
}

QTEST_MAIN(TstTransformRandom)
#include "tst_transformrandom.moc"
