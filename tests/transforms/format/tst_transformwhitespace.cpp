/*
 * Feeds texts to the static tidy() with a chosen set of steps and compares what comes back. A data
 * row names its steps as digits 1 to 7 in one string, and the test function turns that string back
 * into a Steps value, so both must agree on the digit of each step. Rows with several steps on
 * also pin the order in which the steps act.
 */
#include "transforms/format/transformwhitespace.h"

#include <QtTest>

using Steps = TransformWhitespace::Steps;

class TstTransformWhitespace : public QObject
{
    Q_OBJECT

private slots:
    void tidy_data();
    void tidy();
};

void TstTransformWhitespace::tidy_data()
{
    QTest::addColumn<QString>("on"); // letters of the steps switched on; "all" for every one
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all: tab, CR LF") << "all"
                                     << "  a\tb\r\n"
                                     << "a b";
    QTest::newRow("all: CR LF inside") << "all"
                                       << "a\r\nb"
                                       << "a b";
    // The spaces around the CR become neighbours only once the CR step has run, so runs of spaces
    // have to be collapsed after it.
    QTest::newRow("all: CR between spaces joined") << "all"
                                                   << "a \r b"
                                                   << "a b";
    // Trimming meets U+0007 first and leaves the space behind it; the control goes later and no
    // second trim follows. Removing controls before trimming would give "a".
    QTest::newRow("all: leading control leaves space") << "all"
                                                       << "\u0007 a"
                                                       << " a";
    QTest::newRow("consecutive only: nbsp breaks the run") << "6"
                                                           << " \u00a0"
                                                           << " \u00a0";
    QTest::newRow("non-standard and consecutive") << "46"
                                                  << "a \u00a0b"
                                                  << "a b";
    // Alone, this step deletes tab, LF and CR without leaving a space. The first row expects "a b"
    // from "a\tb" with everything on, so the tab step has to act before this one.
    QTest::newRow("non-printable only removes controls") << "7"
                                                         << "a\tb\nc\rd\u0008"
                                                         << "abcd";
    QTest::newRow("trim removes nbsp") << "1"
                                       << "\u00a0a"
                                       << "a";
    QTest::newRow("emoji kept") << "7"
                                << "ok \U0001F44D"
                                << "ok \U0001F44D";
    // U+10400 is two UTF-16 units, so its category must be looked up for the whole code point;
    // judged unit by unit, both halves would count as surrogates and go.
    QTest::newRow("supplementary letter kept") << "7"
                                               << "\U00010400"
                                               << "\U00010400";
    QTest::newRow("joiners kept") << "7"
                                  << "a\u200cb\u200dc"
                                  << "a\u200cb\u200dc";
    QTest::newRow("format characters removed") << "7"
                                               << "a\u200bb\ufeff"
                                               << "ab";
    QTest::newRow("unassigned removed") << "7"
                                        << "a\u0378b"
                                        << "ab";
    QTest::newRow("lone surrogates removed")
        << "7" << QString("a") + QChar(0xD800) + "b" + QChar(0xDC00) << "ab";
    QTest::newRow("supplementary control removed") << "7"
                                                   << "a\U000E0001b"
                                                   << "ab";
    QTest::newRow("nothing on") << ""
                                << " a\t "
                                << " a\t ";
    QTest::newRow("empty") << "all"
                           << ""
                           << "";
}

void TstTransformWhitespace::tidy()
{
    QFETCH(QString, on);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const bool all = on == QLatin1String("all");
    Steps steps;
    // "all" contains no digit, hence the separate flag; an empty string leaves every step off.
    steps.trim = all || on.contains('1');
    steps.lineFeed = all || on.contains('2');
    steps.tab = all || on.contains('3');
    steps.nonStandardSpaces = all || on.contains('4');
    steps.carriageReturn = all || on.contains('5');
    steps.consecutiveSpaces = all || on.contains('6');
    steps.nonPrintable = all || on.contains('7');
    QCOMPARE(TransformWhitespace::tidy(text, steps), expected);
}

QTEST_GUILESS_MAIN(TstTransformWhitespace)
#include "tst_transformwhitespace.moc"
