/*
 * Checks which part of a cell the Extract transform keeps, by position or by regular expression.
 * The tests go through the helper extracted, which builds a dataset, applies the settings,
 * executes, and returns column 0 with the failure flag and warnings on request. The slots cover a
 * table of ordinary cases, a pattern that does not compile, and inputs that are costly to search.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/format/transformextract.h"

#include <QtTest>

namespace
{

// Column 0 after Extract with the given options ("Name=value").
QStringList extracted(const QStringList &cells, const QStringList &settings, bool *failed = nullptr,
                      QStringList *warnings = nullptr)
{
    // Each row gets a second cell "k", but the transform is pointed at column 0 alone.
    QList<QStringList> rows;
    for (const QString &cell : cells)
        rows << QStringList{cell, QStringLiteral("k")};
    StubItem input(makeDataset(rows, {"v", "k"}));
    TransformExtract transform;
    transform.createParameters({&input}, false);
    transform.parameter("Columns")->setValue(QVariantList{input.ref(0).toVariant()});
    for (const QString &setting : settings) {
        const QString name = setting.section('=', 0, 0);
        // Takes all that follows the first equals sign, so "Matching=a=b" sets the pattern "a=b".
        const QString value = setting.section('=', 1);
        Parameter *option = transform.parameter(name);
        // Settings arrive as text and are turned into the parameter's own type. For a Bool just
        // "1" means true; "0" or anything else is false.
        if (option->type() == ParameterType::Int)
            option->setValue(value.toInt());
        else if (option->type() == ParameterType::Bool)
            option->setValue(value == QLatin1String("1"));
        else
            option->setValue(value);
    }
    bool didFail = false;
    const Dataset result = transform.execute({&input}, didFail);
    if (failed)
        *failed = didFail;
    // Warnings are read after execute, since they come from the run.
    if (warnings)
        *warnings = transform.warnings();
    return columnOf(result, 0);
}

} // namespace

class TstTransformExtract : public QObject
{
    Q_OBJECT

private slots:
    void extract_data();
    void extract();
    void invalidPatternFails();
    void largeAndHostileCells();
};

void TstTransformExtract::extract_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("expected");

    // Skips two characters and takes three: "abcdefg" gives "cde", while "ab" has nothing left
    // after the skip.
    const QStringList start{"Length=3", "Offset=2"};
    // Offset and length count backwards from the end: "abcdefg" drops "fg" and keeps "cde". From
    // "abcd" just "ab" remains, so a short cell gives what it has.
    const QStringList end{"Length=3", "Offset=2", "From=End"};
    QTest::newRow("start") << start << QStringList{"abcdefg", "ab", ""}
                           << QStringList{"cde", "", ""};
    QTest::newRow("end") << end << QStringList{"abcdefg", "abcd", "ab"}
                         << QStringList{"cde", "ab", ""};
    QTest::newRow("length 0") << QStringList{"Length=0"} << QStringList{"abc"} << QStringList{""};
    // When the pattern has groups, the first group is the result, not the whole match "12-34".
    QTest::newRow("first group") << QStringList{"Using=Regex", "Matching=(\\d+)-(\\d+)"}
                                 << QStringList{"tel 12-34"} << QStringList{"12"};
    QTest::newRow("first match") << QStringList{"Using=Regex", "Matching=\\d+"}
                                 << QStringList{"a12b345"} << QStringList{"12"};
    // The one group is unset, so the whole match is used instead.
    QTest::newRow("no group took part")
        << QStringList{"Using=Regex", "Matching=(x)?y"} << QStringList{"y"} << QStringList{"y"};
    // Here group 2 did match, so there is no fallback to the whole match and the unset group 1
    // gives empty text.
    QTest::newRow("group 1 took no part")
        << QStringList{"Using=Regex", "Matching=(x)?(y)"} << QStringList{"y"} << QStringList{""};
    QTest::newRow("default keeps lines")
        << QStringList{"Using=Regex"} << QStringList{"one\ntwo", "x", ""}
        << QStringList{"one\ntwo", "x", ""};
    // Case is ignored for matching, but the result keeps the cell's own letters.
    QTest::newRow("case ignored") << QStringList{"Using=Regex", "Matching=abc", "Case_Sensitive=0"}
                                  << QStringList{"xABCx"} << QStringList{"ABC"};
    QTest::newRow("no match empties")
        << QStringList{"Using=Regex", "Matching=z"} << QStringList{"abc"} << QStringList{""};
}

void TstTransformExtract::extract()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, expected);
    QCOMPARE(extracted(cells, settings), expected);
}

void TstTransformExtract::invalidPatternFails()
{
    bool failed = false;
    QStringList warnings;
    const QStringList cells =
        extracted({"abc", ""}, {"Using=Regex", "Matching=[z"}, &failed, &warnings);
    QVERIFY(failed);
    // A failed run hands back the input cells.
    QCOMPARE(cells, (QStringList{"abc", ""}));
    // Two cells were given, yet the bad pattern is reported once.
    QCOMPARE(warnings, QStringList{"'[z' is not a valid regular expression: missing terminating "
                                   "] for character class at position 2"});
    // In Text mode the pattern is not used and not judged.
    QCOMPARE(extracted({"abc"}, {"Matching=[z", "Length=1"}, &failed), QStringList{"a"});
    QVERIFY(!failed);
}

void TstTransformExtract::largeAndHostileCells()
{
    // A 10 MB cell and a pattern that backtracks badly: both end, neither crashes.
    const QString big(10 * 1000 * 1000, QLatin1Char('a'));
    // The offset reaches far past the ten million characters, so nothing is left to take.
    QCOMPARE(extracted({big}, {"Length=2", "Offset=999999998", "From=End"}), QStringList{""});
    QCOMPARE(extracted({big}, {"Using=Regex", "Matching=a$"}), QStringList{"a"});
    // Each of the 30 letters can match in two ways, so a full search has about 2^30 paths to try
    // before "!" rules out a match. The cell ends up empty, as with any non-match.
    const QString hostile = QString(30, QLatin1Char('a')) + QLatin1Char('!');
    QCOMPARE(extracted({hostile}, {"Using=Regex", "Matching=^(a|a)*$"}), QStringList{""});
}

QTEST_GUILESS_MAIN(TstTransformExtract)
#include "tst_transformextract.moc"
