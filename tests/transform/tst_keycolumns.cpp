/*
 * Checks the helpers that guess matching key columns of two inputs and those that report problems
 * with keys. The guess is followed in steps: the score needed for given row counts, the score of a
 * pair of columns, and the options set from an accepted guess. The sampling and counting of
 * distinct values are tested separately. The report tests pass a list of messages to be appended
 * to and compare its whole text, including the limit of five listed examples and the line that
 * sums up the others.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/keycolumns.h"
#include "transform/parameter.h"

#include <QtTest>

#include <cmath>

namespace
{

// An empty name gives a dataset without a header, not a column with an empty title.
Dataset singleColumn(const QStringList &values, const QString &name = QString())
{
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append({value});
    return makeDataset(rows, name.isEmpty() ? QStringList() : QStringList{name});
}

// n rows of (prefix + i) in one column, named when a name is given.
QStringList numbered(const QString &prefix, int n)
{
    QStringList values;
    for (int i = 0; i < n; ++i)
        values.append(prefix + QString::number(i));
    return values;
}

} // namespace

class TstKeyColumns : public QObject
{
    Q_OBJECT

private slots:
    void threshold_data();
    void threshold();
    void scoring_data();
    void scoring();
    void guessSetsOptions();
    void sampleDistinctValuesKeepsSmallest();
    void duplicateKeys();
    void whitespaceKeys();
    void unmatchedKeys();
};

void TstKeyColumns::threshold_data()
{
    QTest::addColumn<int>("rows1");
    QTest::addColumn<int>("rows2");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<double>("expected");

    // Without scaling the bar is a flat 5, whatever the row counts, even for empty inputs.
    QTest::newRow("fixed") << 50 << 50 << false << 5.0;
    QTest::newRow("fixed, empty") << 0 << 0 << false << 5.0;
    // The scaled values fit 30000 divided by the larger row count: 30000 / 50 = 600 here, and
    // 30000 / 1000 = 30 in the next row.
    QTest::newRow("50 rows each") << 50 << 50 << true << 600.0;
    QTest::newRow("larger side decides") << 100 << 1000 << true << 30.0;
    // 30000 / 10000 would be 3, so the lower limit of 10 applies.
    QTest::newRow("never below 10") << 10 << 10000 << true << 10.0;
    QTest::newRow("one empty side") << 0 << 100 << true << 300.0;
    // With no rows on either side the bar is infinite, so no finite score can reach it.
    QTest::newRow("both empty") << 0 << 0 << true << qInf();
}

void TstKeyColumns::threshold()
{
    QFETCH(int, rows1);
    QFETCH(int, rows2);
    QFETCH(bool, scale);
    QFETCH(double, expected);
    const double threshold = keyGuessThreshold(rows1, rows2, scale);
    if (std::isinf(expected))
        QVERIFY(std::isinf(threshold) && threshold > 0);
    else
        QCOMPARE(threshold, expected);
}

void TstKeyColumns::scoring_data()
{
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("name2");
    QTest::addColumn<int>("rows1");
    QTest::addColumn<int>("shared");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("equal names, 50 shared") << "ID"
                                            << "id" << 50 << 50 << false << 78.0 << true;
    // The score is the same 78 as above; only the bar moves, from 5 to 600, and turns the guess
    // down.
    QTest::newRow("same, row-scaled bar of 600") << "ID"
                                                 << "ID" << 50 << 50 << true << 78.0 << false;
    // "Customer" is part of "customer_id" when case is ignored, which lifts the score above the 10
    // shared values to 13.75.
    QTest::newRow("contained name") << "customer_id"
                                    << "Customer" << 10 << 10 << false << 13.75 << true;
    // "id" is part of "uid" too, but adds nothing: the score is just the 4 shared values, which is
    // below the bar of 5.
    QTest::newRow("short names are not contained") << "id"
                                                   << "uid" << 10 << 4 << false << 4.0 << false;
    // One row over the limit is enough to score 0, in spite of equal names and 50 shared values.
    QTest::newRow("over 10000 rows: no guess") << "ID"
                                               << "ID" << 10001 << 50 << false << 0.0 << false;
}

void TstKeyColumns::scoring()
{
    QFETCH(QString, name1);
    QFETCH(QString, name2);
    QFETCH(int, rows1);
    QFETCH(int, shared);
    QFETCH(bool, scale);
    QFETCH(double, score);
    QFETCH(bool, accepted);

    const Dataset d1 = singleColumn(numbered(QStringLiteral("k"), rows1), name1);
    QStringList values = numbered(QStringLiteral("k"), shared);
    // Filling up with values that match nothing keeps the second dataset at 50 rows, however many
    // are shared.
    values += numbered(QStringLiteral("other"), 50 - shared);
    const Dataset d2 = singleColumn(values, name2);
    const KeyColumnGuess guess = scoreKeyColumns(d1, d2, scale, {});
    QCOMPARE(guess.score, score);
    QCOMPARE(guess.accepted(), accepted);
}

void TstKeyColumns::guessSetsOptions()
{
    // The shared key is in the second column on the left and the first on the right; the
    // other columns share nothing but empty cells, which do not count.
    QList<QStringList> left;
    QList<QStringList> right;
    for (int i = 0; i < 20; ++i) {
        left.append({QStringLiteral("x%1").arg(i), QStringLiteral("k%1").arg(i), QString()});
        right.append({QStringLiteral("k%1").arg(i), QString()});
    }
    StubItem top;
    StubItem bottom;
    top.setData({}, left);
    bottom.setData({}, right);
    Parameter key1(ParameterType::SingleColumn, QStringLiteral("Column_1"),
                   QStringLiteral("Top key column"), &top);
    Parameter key2(ParameterType::SingleColumn, QStringLiteral("Column_2"),
                   QStringLiteral("Bottom key column"), &bottom);
    // The 20 shared keys clear the fixed bar of 5. The columns have no header here, so the values
    // alone decide.
    QVERIFY(guessKeyColumns(&key1, &key2, false));
    QCOMPARE(key1.columnNumber().value(), 2);
    QCOMPARE(key2.columnNumber().value(), 1);

    // Too few shared values: the options stay as they were.
    Parameter fresh1(ParameterType::SingleColumn, QStringLiteral("Column_1"), QString(), &top);
    Parameter fresh2(ParameterType::SingleColumn, QStringLiteral("Column_2"), QString(), &bottom);
    // Same data with the scaled bar: for 20 rows a side it comes to 30000 / 20 = 1500, far more
    // than 20 shared values score.
    QVERIFY(!guessKeyColumns(&fresh1, &fresh2, true));
    // 0 means no column chosen, as real column numbers start at 1.
    QCOMPARE(fresh1.columnNumber().value(), 0);

    Parameter unbound(ParameterType::SingleColumn, QStringLiteral("Column_2"), QString(),
                      static_cast<SourceItem *>(nullptr));
    // An option without a source item, or no option at all, makes the guess fail and return false.
    QVERIFY(!guessKeyColumns(&fresh1, &unbound, false));
    QVERIFY(!guessKeyColumns(&fresh1, nullptr, false));
}

void TstKeyColumns::sampleDistinctValuesKeepsSmallest()
{
    QStringList values = numbered(QStringLiteral("v"), 10);
    values += values; // repeats count once
    values.append(QString());
    const Dataset data = singleColumn(values);
    QSet<QString> sample = sampleDistinctValues(data, ColumnIndex(0), 1000, 200);
    // The 21 rows hold v0 to v9 twice and one empty text: 10 + 1 = 11 distinct values.
    QCOMPARE(sample.size(), 11);
    QVERIFY(sample.contains(QString()));

    sample = sampleDistinctValues(data, ColumnIndex(0), 1000, 3);
    // The limit of 3 keeps the smallest texts, not the first ones met: the empty text is in the
    // last row and still pushes out v2.
    QCOMPARE(sample, (QSet<QString>{QString(), "v0", "v1"}));
    // Here the row limit of 2 acts: only the first two rows are read, so the empty text at the end
    // is not found.
    sample = sampleDistinctValues(data, ColumnIndex(0), 2, 200);
    QCOMPARE(sample, (QSet<QString>{"v0", "v1"}));

    // The last argument says whether a shared empty text counts: "a" alone gives 1, "a" and the
    // empty text give 2.
    QCOMPARE(countCommonValues({"", "a", "b"}, {"", "a"}, false), 1);
    QCOMPARE(countCommonValues({"", "a", "b"}, {"", "a"}, true), 2);
}

void TstKeyColumns::duplicateKeys()
{
    // Seven keys repeat; the five smallest are listed in text order.
    const QStringList keys{"g", "f", "e", "d", "c", "b", "a", "z"};
    const auto keyOf = [&keys](int k) { return keys.at(k); };
    QStringList warnings;
    // The counts go by key index, so keyOf(k) names the key that occurs counts[k] times. "z"
    // occurs once and is no duplicate; 7 repeated keys less the 5 listed leave 2 others.
    reportRepeatedKeys(warnings, QStringLiteral("Top key column"), {2, 2, 2, 2, 2, 2, 2, 1}, keyOf,
                       true);
    QCOMPARE(warnings,
             (QStringList{"7 duplicated keys in the Top key column:", "'a' occurs 2 times",
                          "'b' occurs 2 times", "'c' occurs 2 times", "'d' occurs 2 times",
                          "'e' occurs 2 times", "+ 2 other duplicates"}));

    // Keys compared in lower case say so.
    warnings.clear();
    const QStringList folded{"b", "a", "b "};
    // The order is by text, not by count: "a" with 2 comes before "b" with 3. "b " occurs once and
    // is left out.
    reportRepeatedKeys(
        warnings, QStringLiteral("Key"), {3, 2, 1}, [&folded](int k) { return folded.at(k); },
        false);
    QCOMPARE(warnings,
             (QStringList{"2 duplicated keys in the Key:", "'a' occurs 2 times (case insensitive)",
                          "'b' occurs 3 times (case insensitive)"}));

    warnings.clear();
    // When no key repeats, not even the heading is added.
    reportRepeatedKeys(warnings, QStringLiteral("Key"), {1, 1}, keyOf, true);
    QVERIFY(warnings.isEmpty());
}

void TstKeyColumns::whitespaceKeys()
{
    QStringList info;
    // "x" is skipped but still takes up row 3, so the lone blank is reported at row 4; row numbers
    // start at 1.
    reportWhitespaceKeys(info, QStringLiteral("Top key column"),
                         singleColumn({" lead", "trail ", "x", " "}), ColumnIndex(0));
    QCOMPARE(info, (QStringList{"3 values with leading or trailing whitespace in the Top key "
                                "column:",
                                "' lead' at row 1", "'trail ' at row 2", "' ' at row 4",
                                "(keys are whitespace and case sensitive)"}));

    info.clear();
    reportWhitespaceKeys(info, QStringLiteral("K"),
                         singleColumn({" 1", " 2", " 3", " 4", " 5", " 6"}), ColumnIndex(0));
    // Entry 0 is the heading and entries 1 to 5 are the listed values, so the sixth value is
    // summed up at 6, before the closing note.
    QCOMPARE(info.at(6), QStringLiteral("+ 1 other with whitespace"));
    QCOMPARE(info.last(), QStringLiteral("(keys are whitespace and case sensitive)"));
}

void TstKeyColumns::unmatchedKeys()
{
    // The rows said to miss are listed with their keys as they stand, from cells or from the
    // arenas of a compact column.
    const Dataset data = singleColumn({"a", "B", "c", "d", "e", "f", "g"});
    for (const bool compact : {false, true}) {
        QStringList info;
        // With 3 rows a segment the 7 keys span three segments, so the listed rows are read from
        // more than one.
        const Dataset keys = compact ? compactDataset(data, 3) : data;
        // The callback gets 0-based rows while the messages count from 1: r > 0 leaves out "a" and
        // reports rows 2 to 7. That is 6 misses, five listed and 1 summed up, and the return value
        // is the full 6.
        QCOMPARE(reportMissedKeys(info, QStringLiteral("Top key column"), keys, ColumnIndex(0),
                                  [](int r) { return r > 0; }),
                 6);
        QCOMPARE(info,
                 (QStringList{"6 misses in the Top key column:", "'B' at row 2", "'c' at row 3",
                              "'d' at row 4", "'e' at row 5", "'f' at row 6", "+ 1 other miss"}));
        info.clear();
        QCOMPARE(reportMissedKeys(info, QStringLiteral("K"), keys, ColumnIndex(0),
                                  [](int r) { return r == 1; }),
                 1);
        QCOMPARE(info, (QStringList{"1 miss in the K:", "'B' at row 2"}));
        info.clear();
        // Without a miss the result is 0 and the list stays empty.
        QCOMPARE(reportMissedKeys(info, QStringLiteral("K"), keys, ColumnIndex(0),
                                  [](int) { return false; }),
                 0);
        QVERIFY(info.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstKeyColumns)
#include "tst_keycolumns.moc"
