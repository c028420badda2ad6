// Cluster: the indexed assignment against the plain rule, the time limit of the search,
// and texts that bounds rule out cheaply.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "data/textsimilarity.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformcluster.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

class TstTransformCluster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionStates();
    void assignmentAgreesWithPlainRule_data();
    void assignmentAgreesWithPlainRule();
    void searchStopsAtTheTimeLimit();
    void searchIsRepeatable();
    void hugeCellIsRuledOutByLength();
};

namespace
{

// Builds the input of the assignment and the search: each different text once, in order of first
// appearance, and for each row the index of its text. For a, b, a this gives distinct = a, b and
// rowText = 0, 1, 0, so distinct.at(rowText.at(r)) is again the text of row r.
TransformCluster::Values valuesOf(const QStringList &texts)
{
    TransformCluster::Values values;
    QHash<QString, int> index;
    for (const QString &text : texts) {
        auto it = index.constFind(text);
        if (it == index.constEnd()) {
            // The size is taken before the text is appended, so it is the position the text gets
            // in the next statement. Swapping the two would shift each index by one.
            it = index.insert(text, values.distinct.size());
            values.distinct << text;
        }
        values.rowText << it.value();
    }
    return values;
}

// The same seed gives the same texts, so a failure can be repeated. bounded excludes its argument:
// lengths run from 0 to 8 and letters from a to d, which makes empty, repeated and similar texts
// likely.
QStringList randomTexts(int count, int seed)
{
    QRandomGenerator random(seed);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        const int length = random.bounded(9);
        for (int j = 0; j < length; ++j)
            text += QChar('a' + random.bounded(4));
        texts << text;
    }
    return texts;
}

} // namespace

void TstTransformCluster::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformCluster::optionStates()
{
    TransformCluster transform;
    transform.createParameters({}, false);
    // Only the options that depend on the Clustering choice are listed; a new item starts out with
    // the states of manual clustering.
    const QList<QPair<QString, bool>> manual = {
        {"Max_Auto_Clusters", false}, {"Max_Auto_Time", false}, {"Terms", true}};
    QCOMPARE(transform.parameterStates(), manual);
    transform.parameter("Clustering")->setValue(QStringLiteral("Automatic"));
    const QList<QPair<QString, bool>> automatic = {
        {"Max_Auto_Clusters", true}, {"Max_Auto_Time", true}, {"Terms", false}};
    QCOMPARE(transform.parameterStates(), automatic);
}

void TstTransformCluster::assignmentAgreesWithPlainRule_data()
{
    QTest::addColumn<int>("threshold");
    for (int threshold : {0, 30, 50, 80, 100})
        QTest::newRow(QByteArray::number(threshold)) << threshold;
}

void TstTransformCluster::assignmentAgreesWithPlainRule()
{
    QFETCH(int, threshold);
    const QStringList texts = randomTexts(400, threshold + 1);
    // An empty term is added on purpose, so that both sides have to treat it alike.
    const QStringList terms = randomTexts(12, 1000 + threshold) << QString();
    const TransformCluster::Values values = valuesOf(texts);
    QVector<int> term;
    QVector<int> closeness;
    TransformCluster transform;
    QVERIFY(transform.assignDistinct(values, terms, threshold, term, closeness));
    for (int r = 0; r < texts.size(); ++r) {
        int best = -1;
        // Starting below 0 lets a similarity of 0 win when the threshold is 0.
        int bestSimilarity = -1;
        if (!texts.at(r).isEmpty()) {
            for (int j = 0; j < terms.size(); ++j) {
                const int similarity = similarityPercent(texts.at(r), terms.at(j), threshold);
                // The strict comparison with the best so far keeps the earlier term on a tie, and
                // the indexed assignment has to settle ties in the same way.
                if (similarity != -1 && similarity >= threshold && similarity > bestSimilarity) {
                    best = j;
                    bestSimilarity = similarity;
                }
            }
        }
        // assignDistinct answers for each distinct text, not for each row, so the row is first
        // mapped to its text. Closeness is compared only where a term was found.
        const int d = values.rowText.at(r);
        QCOMPARE(term.at(d), best);
        if (best >= 0)
            QCOMPARE(closeness.at(d), bestSimilarity);
    }
}

void TstTransformCluster::searchStopsAtTheTimeLimit()
{
    // Closeness 0 over many distinct texts: with no time at all, discovery stops at once,
    // the first evaluation still gives a result, and the limit is reported.
    QStringList texts;
    // The multiplied numbers are all different, so none of the 3000 texts is a repeat; the
    // largest, 2999 * 7919 = 23748... stays well inside an int.
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("text number %1").arg(i * 7919);
    const TransformCluster::Values values = valuesOf(texts);
    TransformCluster transform;
    QStringList terms;
    // Both vectors need one entry for each row before the search is called; -1 stands for a row
    // without a term.
    QVector<int> rowTerm(texts.size(), -1);
    QVector<int> rowCloseness(texts.size(), 0);
    // The stop shows in what the search reports, not in a clock: a slow machine or a
    // sanitizer build takes seconds for the one evaluation.
    const qint64 assigned =
        transform.search(values, 2, QString(), 0, 50, 0, false, terms, rowTerm, rowCloseness);
    // At closeness 0 no text is too far from a term, so even the single evaluation assigns all
    // 3000 rows.
    QCOMPARE(assigned, qint64(texts.size()));
    QVERIFY(!terms.isEmpty());
    QVERIFY(transform.info().contains("Exited when max time reached"));
    QVERIFY(transform.info().contains("Tried 1 different combinations of clustering terms"));
    QCOMPARE(transform.warnings(), QStringList{"Set 'Max_Auto_Time' longer for better results"});
}

// Runs the same search twice, each time on a new transform so that nothing carries over, and
// compares the terms and the term of each row. The first run only records them.
void TstTransformCluster::searchIsRepeatable()
{
    const QStringList texts = randomTexts(300, 7);
    const TransformCluster::Values values = valuesOf(texts);
    QStringList first;
    QVector<int> firstRows(texts.size());
    QVector<int> closeness(texts.size());
    for (int run = 0; run < 2; ++run) {
        TransformCluster transform;
        QStringList terms;
        QVector<int> rowTerm(texts.size(), -1);
        // The time limit is 60000 here, against 0 in the test above: a run cut short by the clock
        // could end at a different point each time and would not be repeatable.
        transform.search(values, 1, QStringLiteral("AB\nab\ncc\ndd"), 60, 3, 60000, false, terms,
                         rowTerm, closeness);
        if (run == 0) {
            first = terms;
            firstRows = rowTerm;
            // Four lines go in, two of them differing only in case, and three terms must come out.
            QCOMPARE(terms.size(), 3);
        } else {
            QCOMPARE(terms, first);
            QCOMPARE(rowTerm, firstRows);
        }
    }
}

void TstTransformCluster::hugeCellIsRuledOutByLength()
{
    // About ten million characters against the five of the term: the difference in length alone
    // rules out a match, while a full edit-distance table would need some 52 million cells.
    const QString huge(10 * 1024 * 1024, QLatin1Char('x'));
    StubItem input(makeDataset({{huge}, {"apple"}}, {"t"}));
    TransformCluster transform;
    transform.createParameters({&input}, false);
    transform.parameter("Terms")->setValue(QStringLiteral("Apple"));
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    // A matched row shows the spelling of the term, Apple, not that of its own cell, and a row
    // without a match reads <None>. Only the matched row counts as clustered in the summary.
    QCOMPARE(columnOf(result, 1), QStringList({"<None>", "Apple"}));
    QCOMPARE(transform.summary(), QStringLiteral("1 clustered from 2 row(s)"));
}

QTEST_GUILESS_MAIN(TstTransformCluster)
#include "tst_transformcluster.moc"
