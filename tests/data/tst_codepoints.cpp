// Cutting, counting, reversing and padding texts by character, where a surrogate pair (an
// emoji) is one character and is never split, and a lone surrogate half is one of its own.

#include "data/codepoints.h"
#include "data/textutils.h"

#include <QTest>

namespace
{

// The text with E and F standing for two emoji, and L for a lone high surrogate.
QString characterText(const char *text)
{
    // The swap comes after the UTF-8 decoding because a lone surrogate has no valid UTF-8 form. A
    // capital E, F or L in a test text is therefore never a plain letter.
    return QString::fromUtf8(text)
        .replace(QLatin1Char('E'), QString::fromUcs4(U"\U0001F600"))
        .replace(QLatin1Char('F'), QString::fromUcs4(U"\U0001F603"))
        .replace(QLatin1Char('L'), QString(QChar(0xD83D)));
}

} // namespace

// Runs each text of two tables through the cutting functions or through reversal and padding,
// comparing with results written in the same E, F, L shorthand.
class TestCodePoints : public QObject
{
    Q_OBJECT

private slots:
    void cuts_data();
    void cuts();
    void reversedAndPadded_data();
    void reversedAndPadded();
};

void TestCodePoints::cuts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");     // codePointCount
    QTest::addColumn<QString>("left2"); // codePointLeft(text, 2)
    QTest::addColumn<QString>("right1");
    QTest::addColumn<QString>("mid1");   // codePointMid(text, 1, 2)
    QTest::addColumn<QString>("elided"); // elideText(text, 3)
    // Plain C strings are kept here so that the loop below can pass inputs and results alike
    // through characterText. The bytes E2 80 A6 are the UTF-8 form of the ellipsis, which takes up
    // one of the three characters allowed: "abcd" becomes two letters and the ellipsis, while
    // "aLb" fits and stays whole.
    const struct {
        const char *name;
        const char *text;
        int count;
        const char *left2;
        const char *right1;
        const char *mid1;
        const char *elided;
    } cases[] = {
        {"plain", "abcd", 4, "ab", "d", "bc", "ab\xE2\x80\xA6"},
        {"empty", "", 0, "", "", "", ""},
        {"emoji only", "E", 1, "E", "E", "", "E"},
        {"emoji between letters", "aEbc", 4, "aE", "c", "Eb", "aE\xE2\x80\xA6"},
        {"emoji pairs side by side", "EFEF", 4, "EF", "F", "FE", "EF\xE2\x80\xA6"},
        {"emoji at the end", "abcE", 4, "ab", "E", "bc", "ab\xE2\x80\xA6"},
        {"lone half counts as one", "aLb", 3, "aL", "b", "Lb", "aLb"},
        {"lone half before an emoji", "LEa", 3, "LE", "a", "Ea", "LEa"},
    };
    for (const auto &c : cases) {
        QTest::newRow(c.name) << characterText(c.text) << c.count << characterText(c.left2)
                              << characterText(c.right1) << characterText(c.mid1)
                              << characterText(c.elided);
    }
}

void TestCodePoints::cuts()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, left2);
    QFETCH(QString, right1);
    QFETCH(QString, mid1);
    QFETCH(QString, elided);
    QCOMPARE(codePointCount(text), count);
    QCOMPARE(codePointLeft(text, 2), left2);
    QCOMPARE(codePointRight(text, 1), right1);
    // A start past the last character gives an empty text, as for "E".
    QCOMPARE(codePointMid(text, 1, 2), mid1);
    QCOMPARE(elideText(text, 3), elided);
    // The cuts put together give the text back, split at a whole character.
    QCOMPARE(codePointLeft(text, 2) + codePointMid(text, 2), text);
    // The offset counts UTF-16 units, as QString::left needs: in "abcE" the last character starts
    // at 3 although the text is 5 units long.
    QCOMPARE(text.left(codePointOffsetFromEnd(text, 1)) + codePointRight(text, 1), text);
    // Offset and index undo each other, and a place past the end stops at the end: "E" has one
    // character, so asking for 2 comes back as 1.
    QCOMPARE(codePointIndexOfOffset(text, codePointOffset(text, 2)), qMin(2, count));
}

void TestCodePoints::reversedAndPadded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");
    QTest::addColumn<QString>("padLeft"); // codePointPadded(text, 4, "F", false)
    QTest::addColumn<QString>("padRight");
    // The width of 4 counts characters, not UTF-16 units: "aEb" has 4 units but 3 characters and
    // still gets one pad. The text of five characters comes back unchanged, not cut.
    const struct {
        const char *name;
        const char *text;
        const char *reversed;
        const char *padLeft;
        const char *padRight;
    } cases[] = {
        {"plain", "ab", "ba", "FFab", "abFF"},
        {"emoji keeps its halves in order", "aEb", "bEa", "FaEb", "aEbF"},
        {"two emoji", "EF", "FE", "FFEF", "EFFF"},
        {"long enough already", "EEEEE", "EEEEE", "EEEEE", "EEEEE"},
        {"lone half stays itself", "La", "aL", "FFLa", "LaFF"},
    };
    for (const auto &c : cases) {
        QTest::newRow(c.name) << characterText(c.text) << characterText(c.reversed)
                              << characterText(c.padLeft) << characterText(c.padRight);
    }
}

void TestCodePoints::reversedAndPadded()
{
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QFETCH(QString, padLeft);
    QFETCH(QString, padRight);
    const QString pad = characterText("F");
    QCOMPARE(codePointReversed(text), reversed);
    QCOMPARE(codePointPadded(text, 4, pad, false), padLeft);
    QCOMPARE(codePointPadded(text, 4, pad, true), padRight);
}

QTEST_GUILESS_MAIN(TestCodePoints)
#include "tst_codepoints.moc"
