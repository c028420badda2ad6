// Ngram: the word splitter and window builder, and the drill-down links a golden folder
// cannot show.

#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformngram.h"

#include <QLocale>
#include <QtTest>

// The first tests call the static functions on plain strings. The drill-down test runs a whole
// item on a stub input and compares both the total of the n-gram and the input rows linked to it.
class TstTransformNgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitWords_data();
    void splitWords();
    void wordNgrams();
    void drilldown_data();
    void drilldown();
};

void TstTransformNgram::initTestCase()
{
    // Keeps the reading and writing of numbers such as 3.5 independent of the locale of the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransformNgram::splitWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("hyphens split") << "rock-and-roll" << true << QStringList{"rock", "and", "roll"};
    // An apostrophe belongs to the word even at its start, where no letter comes before it.
    QTest::newRow("apostrophes stay") << "don't 'tis" << true << QStringList{"don't", "'tis"};
    QTest::newRow("decimal point splits") << "3.14" << true << QStringList{"3", "14"};
    // Without case sensitivity the words come back in lower case, accented letters included.
    QTest::newRow("folded") << QString::fromUtf8("The ÉCOLE") << false
                            << QStringList{"the", QString::fromUtf8("école")};
    // Arabic-Indic digits count as word characters just like 0 to 9, but a superscript two is no
    // decimal digit and makes no word.
    QTest::newRow("other digits") << QString::fromUtf8("x\u0663\u0664 \u00b2") << true
                                  << QStringList{QString::fromUtf8("x\u0663\u0664")};
    QTest::newRow("no words") << " -- ,, " << true << QStringList{};
    QTest::newRow("empty") << "" << false << QStringList{};
}

void TstTransformNgram::splitWords()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, words);
    QCOMPARE(TransformNgram::splitWords(text, caseSensitive), words);
}

void TstTransformNgram::wordNgrams()
{
    const QList<QStringList> grams =
        TransformNgram::wordNgrams(QStringLiteral("The cat sat"), 1, 2, false);
    // Windows come by length first and by position second: all single words, then the pairs. Three
    // words give 3 + 2 = 5 windows.
    const QList<QStringList> expected = {{"the"}, {"cat"}, {"sat"}, {"the", "cat"}, {"cat", "sat"}};
    QCOMPARE(grams, expected);
    // Empty results instead of errors: windows longer than the text, a minimum above the maximum,
    // and a minimum of 0, which yields nothing even though the maximum of 1 would allow single
    // words.
    QVERIFY(TransformNgram::wordNgrams(QStringLiteral("a b"), 3, 5, true).isEmpty());
    QVERIFY(TransformNgram::wordNgrams(QStringLiteral("a b"), 2, 1, true).isEmpty());
    QVERIFY(TransformNgram::wordNgrams(QStringLiteral("a b"), 0, 1, true).isEmpty());
}

void TstTransformNgram::drilldown_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("sumColumn");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<int>>("sourceRows");
    // Three occurrences add up to a total of 3, but they share input row 0, which may be linked
    // only once. A sumColumn of 0 leaves the Sum option unset.
    QTest::newRow("occurrences in one row, linked once")
        << QList<QStringList>{{"go go go", ""}} << 0 << "3" << QList<int>{0};
    // 2 + 3.5 = 5.5 comes from rows 0 and 4. The other three rows contain the word too but add
    // nothing to the sum, so they must not be linked.
    QTest::newRow("sum over rows; zero, empty and text weigh nothing")
        << QList<QStringList>{{"go", "2"}, {"go", "0"}, {"go", ""}, {"go", "x"}, {"go", "3.5"}} << 2
        << "5.5" << QList<int>{0, 4};
}

void TstTransformNgram::drilldown()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, sumColumn);
    QFETCH(QString, total);
    QFETCH(QList<int>, sourceRows);
    StubItem input(makeDataset(rows, {"text", "n"}));
    TransformNgram transform;
    transform.createParameters({&input}, false);
    Parameter *column = transform.parameter("Column");
    column->setValue(column->columnRefVariantAt(1));
    // Limits the windows to single words; otherwise go go go would also give longer n-grams and
    // more than the one result row expected.
    transform.parameter("Max_N")->setValue(1);
    if (sumColumn > 0) {
        Parameter *sum = transform.parameter("Sum");
        // Choices count from 1, so 2 is the column n.
        sum->setValue(sum->columnRefVariantAt(sumColumn));
    }
    transform.parameter("Drilldown")->setValue(true);
    bool failed = true;
    const Dataset result = transform.execute({&input}, failed);
    QVERIFY(!failed);
    QCOMPARE(rowTexts(result), QStringList{"go|1|" + total});
    QList<int> linked;
    for (const RowIndex &row : result.drilldownRows(RowIndex(0), ColumnIndex()))
        linked << row.value();
    // Sorted because only the set of linked rows matters here, not the order in which they are
    // returned.
    std::sort(linked.begin(), linked.end());
    QCOMPARE(linked, sourceRows);
}

QTEST_GUILESS_MAIN(TstTransformNgram)
#include "tst_transformngram.moc"
