/*
 * Each data row takes one named option out of a newly created transform's parameter list, then
 * calls execute directly on a one-column input holding 1 and 3. The run must clear its failure
 * flag, give no warnings, and match the rows and summary listed for it. Qt Test calls cleanup
 * after each data row, so the graph globals are reset between transforms.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "graph/runstate.h"
#include "transform/parameter.h"
#include "transform/transform.h"

#include <QtTest>

#include <memory>

// Transforms whose option list lacks one option (a list set by code, not by a document)
// run to the result they give without options and show no option states, instead of
// reading the option that is not there.
class TstMissingOptions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void missingOptionGivesEmptyRun_data();
    void missingOptionGivesEmptyRun();
};

void TstMissingOptions::cleanup()
{
    resetGraphGlobals();
}

void TstMissingOptions::missingOptionGivesEmptyRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QString>("expectedSummary");
    const auto add = [](const char *name, const char *removed, const QStringList &rows,
                        const QString &summary) {
        // The transform's name doubles as the row's tag, so a second case for the same transform
        // would need a separate tag to stay distinguishable.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(removed) << rows
                            << summary;
    };
    const QStringList none;
    add("Lookup", "Match_Type", none, QString());
    add("Slice", "From_Mode", none, QString());
    add("Random", "Type", none, QString());
    add("Bin", "Type", none, QStringLiteral("0 bins from 0 rows"));
    // Sequence is the exception: its input comes through, 1 and 3, where the other cases expect no
    // rows.
    add("Sequence", "How_Name", {"1", "3"}, QStringLiteral("No changes"));
    add("New_Rows", "For_Name", none, QStringLiteral("No changes"));
    add("Fill", "Direction", none, QString());
    add("Unfill", "Direction", none, QString());
    add("Slide", "Direction", none, QString());
}

void TstMissingOptions::missingOptionGivesEmptyRun()
{
    QFETCH(QString, name);
    QFETCH(QString, removed);
    QFETCH(QStringList, expectedRows);
    QFETCH(QString, expectedSummary);
    // Declared before the transform, so the items outlive it; the input list holds only plain
    // pointers to them.
    StubItem top(makeDataset({{"1"}, {"3"}}, {"n"}));
    StubItem bottom(makeDataset({{"1"}, {"3"}}, {"n"}));
    const QList<SourceItem *> inputs = name == QLatin1String("Lookup")
                                           ? QList<SourceItem *>{&top, &bottom}
                                           : QList<SourceItem *>{&top};
    std::unique_ptr<Transform> transform = createTransformWithOptions(name, inputs, false);
    QVERIFY(transform);

    QList<Parameter *> options = transform->parameters();
    Parameter *option = transform->parameter(removed);
    QVERIFY(option);
    options.removeOne(option);
    transform->setParameters(options);
    // The option has left the transform's list, so the test deletes it, but only at scope end,
    // after execute has run.
    std::unique_ptr<Parameter> removedOption(option);
    QVERIFY(transform->parameterStates().isEmpty());

    // Starts true so that a transform which never sets the flag fails the test.
    bool failed = true;
    const Dataset result = transform->execute(inputs, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), expectedRows);
    QCOMPARE(transform->summary(), expectedSummary);
    QVERIFY(transform->warnings().isEmpty());
}

QTEST_GUILESS_MAIN(TstMissingOptions)
#include "tst_missingoptions.moc"
