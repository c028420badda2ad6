/*
 * Table-driven and randomised checks of edit distance and of the percentages built on it. Fixed
 * rows pin the plain distance, the distance cut off at a limit, and the similarity of two texts or
 * two lists of texts. The random test then uses the plain distance as the reference for the
 * bounded one, so it proves only that the two agree; the fixed rows are what tie the plain
 * distance to known values.
 */
#include "data/textsimilarity.h"

#include <QRandomGenerator>
#include <QtTest>

class TestTextSimilarity : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name plus "_data" and runs it once per row,
    // so renaming one without the other breaks the pairing.
    void distance_data();
    void distance();
    void boundedAgreesWithPlain();
    void similarity_data();
    void similarity();
    void listSimilarity_data();
    void listSimilarity();
};

void TestTextSimilarity::distance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("plain");
    // The expected value is the smaller of the distance and the limit, so a result equal to the
    // limit only says that the distance is at least that large.
    QTest::addColumn<int>("bounded");

    QTest::newRow("saturday/sunday limit 2") << "saturday"
                                             << "sunday" << 2 << 3 << 2;
    QTest::newRow("saturday/sunday limit 3") << "saturday"
                                             << "sunday" << 3 << 3 << 3;
    QTest::newRow("saturday/sunday limit 9") << "sunday"
                                             << "saturday" << 9 << 3 << 3;
    // With no edits allowed the answer is 0 even for wholly different texts, so 0 here doesn't
    // mean equal.
    QTest::newRow("limit 0") << "abc"
                             << "xyz" << 0 << 3 << 0;
    QTest::newRow("empty and abc") << ""
                                   << "abc" << 10 << 3 << 3;
    QTest::newRow("both empty") << ""
                                << "" << 5 << 0 << 0;
    QTest::newRow("case counts") << "Abc"
                                 << "abc" << 5 << 1 << 1;
    QTest::newRow("common ends") << "xxabcyy"
                                 << "xxadcyy" << 5 << 1 << 1;
    QTest::newRow("only length differs") << "abc"
                                         << "abcdef" << 2 << 3 << 2;
    // A limit below zero counts as zero: the distance is 1, yet 0 is expected, not -4.
    QTest::newRow("negative limit") << "abc"
                                    << "abd" << -4 << 1 << 0;
}

void TestTextSimilarity::distance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, limit);
    QFETCH(int, plain);
    QFETCH(int, bounded);
    QCOMPARE(levenshteinDistance(a, b), plain);
    // Swapping the texts must not change the distance.
    QCOMPARE(levenshteinDistance(b, a), plain);
    // The bounded distance is a qint64, and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(boundedLevenshteinDistance(a, b, limit), qint64(bounded));
}

// The banded diagonal walk must give min(distance, limit) for every pair and limit. Small
// alphabets make long common runs and near misses likely, which is where the band edges and
// the end stripping matter.
void TestTextSimilarity::boundedAgreesWithPlain()
{
    // The fixed seed makes each run draw the same texts, so a failure can be repeated.
    QRandomGenerator random(12345);
    auto randomText = [&random](int alphabet) {
        QString text;
        // The upper bound is exclusive: lengths run from 0 to 12, empty texts included.
        const int length = random.bounded(13);
        for (int i = 0; i < length; ++i)
            text.append(QChar('a' + random.bounded(alphabet)));
        return text;
    };
    for (int round = 0; round < 4000; ++round) {
        // Cycles through 1 to 4 letters; with a single letter the texts can differ only in length.
        const int alphabet = 1 + round % 4;
        const QString a = randomText(alphabet);
        const QString b = randomText(alphabet);
        const int plain = levenshteinDistance(a, b);
        // The distance can't exceed 12, the longest length, so limits 13 and 14 always lie above
        // it and must leave it uncut.
        for (int limit = 0; limit <= 14; ++limit) {
            const qint64 bounded = boundedLevenshteinDistance(a, b, limit);
            if (bounded != std::min(plain, limit))
                QFAIL(qPrintable(QString("%1 / %2 limit %3: %4, plain %5")
                                     .arg(a, b)
                                     .arg(limit)
                                     .arg(bounded)
                                     .arg(plain)));
        }
    }
}

void TestTextSimilarity::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("minimum");
    // The percentage, or -1 when it falls short of the minimum.
    QTest::addColumn<int>("expected");

    // Three edits against the longer length of 8 leave 5/8, or 62.5%, which is rounded down to 62.
    QTest::newRow("saturday min 60") << "saturday"
                                     << "sunday" << 60 << 62;
    QTest::newRow("saturday min 70") << "saturday"
                                     << "sunday" << 70 << -1;
    QTest::newRow("smith min 80") << "smith"
                                  << "smyth" << 80 << 80;
    QTest::newRow("smith min 90") << "smith"
                                  << "smyth" << 90 << -1;
    QTest::newRow("abc/abd rounds down") << "abc"
                                         << "abd" << 0 << 66;
    QTest::newRow("both empty") << ""
                                << "" << 100 << 100;
    // A similarity of 0 still meets a minimum of 0; the next row, asking for 1, gets -1.
    QTest::newRow("empty min 0") << ""
                                 << "abc" << 0 << 0;
    QTest::newRow("empty min 1") << ""
                                 << "abc" << 1 << -1;
    QTest::newRow("identical min 100") << "same"
                                       << "same" << 100 << 100;
    // Even equal texts reach only 100, so a minimum of 101 can't be met.
    QTest::newRow("minimum over 100") << "a"
                                      << "a" << 101 << -1;
}

void TestTextSimilarity::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, minimum);
    QFETCH(int, expected);
    QCOMPARE(similarityPercent(a, b, minimum), expected);
}

void TestTextSimilarity::listSimilarity_data()
{
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("expected");

    // One edit over the five characters of the whole list gives 80; averaging the two texts' own
    // percentages, 66 and 100, would give 83.
    QTest::newRow("one change in five")
        << QStringList{"abc", "de"} << QStringList{"abd", "de"} << 50 << 80;
    // Lists of different lengths score 0, with no credit for the "a" they share.
    QTest::newRow("lengths differ") << QStringList{"a"} << QStringList{"a", "b"} << 0 << 0;
    QTest::newRow("both empty") << QStringList() << QStringList() << 90 << 100;
    QTest::newRow("empty texts") << QStringList{"", ""} << QStringList{"", ""} << 90 << 100;
    // The budget is shared: two misses of one character each exceed 80% of five characters.
    QTest::newRow("shared budget")
        << QStringList{"abc", "de"} << QStringList{"abd", "dx"} << 80 << -1;
}

void TestTextSimilarity::listSimilarity()
{
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(int, minimum);
    QFETCH(int, expected);
    QCOMPARE(listSimilarityPercent(a, b, minimum), expected);
}

QTEST_GUILESS_MAIN(TestTextSimilarity)
#include "tst_textsimilarity.moc"
