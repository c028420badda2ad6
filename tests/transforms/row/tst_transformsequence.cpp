#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transforms/row/transformsequence.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

class TstTransformSequence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statesFollowKindAndBounds();
    void stopActsInsideTheWalk();
    void addedRows_data();
    void addedRows();
};

void TstTransformSequence::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformSequence::cleanup()
{
    resetGraphGlobals();
}

void TstTransformSequence::statesFollowKindAndBounds()
{
    StubItem node(makeDataset({{"1"}}, {"n"}));
    TransformSequence transform;
    transform.createParameters({&node}, false);
    QCOMPARE(transform.parameter("Col_Name")->columnRef(), node.ref(0));
    QVERIFY(!transform.usesDateFormats());
    const auto enabled = [&transform]() {
        QStringList names;
        for (const auto &state : transform.parameterStates()) {
            if (state.second)
                names << state.first;
        }
        return names;
    };
    const QStringList always{"How_Name", "Col_Name", "Minimum_Missing_type", "Maximum_Missing_type",
                             "Order",    "As_Name"};
    QCOMPARE(enabled(), always);
    transform.parameter("Minimum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("As_Name")->setValue(QStringLiteral("User defined"));
    QCOMPARE(enabled(), (QStringList{"How_Name", "Col_Name", "Minimum_Missing_type",
                                     "User_Define_Minimum_Missing_Int", "Maximum_Missing_type",
                                     "Order", "As_Name", "User_Defined_Row_Value"}));
    transform.parameter("How_Name")->setValue(QStringLiteral("Missing dates"));
    QVERIFY(transform.usesDateFormats());
    QVERIFY(enabled().contains("User_Define_Minimum_Missing_Date"));
    QVERIFY(!enabled().contains("User_Define_Minimum_Missing_Int"));
}

// A span of a billion members reports progress while it is walked, so that Stop (or the
// memory limit, which sets the same flag) ends the item without building every row.
void TstTransformSequence::stopActsInsideTheWalk()
{
    StubItem node(makeDataset({{"5"}}, {"n"}));
    TransformSequence transform;
    transform.createParameters({&node}, false);
    transform.parameter("Minimum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("Maximum_Missing_type")->setValue(QStringLiteral("User defined"));
    transform.parameter("User_Define_Maximum_Missing_Int")->setValue(999999999);
    QSignalSpy progress(&transform, &Transform::processed);
    connect(&transform, &Transform::processed, this, [&progress](double) {
        if (progress.size() > 3)
            stopRequested = true;
    });
    bool failed = false;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(failed);
    QCOMPARE(rowTexts(result), QStringList{"5"});
    QCOMPARE(transform.warnings().last(), QStringLiteral("Stopped before all rows were added"));
    QVERIFY(progress.size() < 10);
}


void TstTransformSequence::addedRows_data()
{
    QTest::addColumn<QString>("as");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QStringList>("expected");
    const QList<QPair<QString, QString>> cases{{"Blank", "3|"},
                                               {"Copy from above", "3|c"},
                                               {"Copy from below", "3|b"},
                                               {"User defined", "3|x"}};
    for (const auto &c : cases) {
        for (const bool compact : {false, true}) {
            QTest::newRow(qPrintable(c.first + (compact ? " compact" : "")))
                << c.first << compact << QStringList{"1|a", "2|c", c.second, "4|b"};
        }
    }
}

// The missing member is added as asked, from plain and from compact input alike; from compact
// input the columns are taken as a selection of the input's rows (none made into strings but
// the key column, which gets the new member).
void TstTransformSequence::addedRows()
{
    QFETCH(QString, as);
    QFETCH(bool, compact);
    QFETCH(QStringList, expected);
    const Dataset plain = makeDataset({{"1", "a"}, {"4", "b"}, {"2", "c"}}, {"n", "t"});
    StubItem node(compact ? compactDataset(plain) : plain);
    TransformSequence transform;
    transform.createParameters({&node}, false);
    transform.parameter("As_Name")->setValue(as);
    transform.parameter("User_Defined_Row_Value")->setValue(QStringLiteral("x"));
    bool failed = true;
    const Dataset result = transform.execute({&node}, failed);
    QVERIFY(!failed);
    if (compact && as != QLatin1String("User defined"))
        QCOMPARE(result.compactColumns().size(), 2);
    QCOMPARE(result.columnNames(), (QStringList{"n", "t"}));
    QCOMPARE(rowTexts(result), expected);
}

QTEST_GUILESS_MAIN(TstTransformSequence)
#include "tst_transformsequence.moc"
