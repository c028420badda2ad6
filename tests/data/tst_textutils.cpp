/*
 * Checks the text helpers and StringPool against fixed expected values, with one Qt Test slot for
 * each group of functions. A slot that has a partner ending in _data runs once for each row of
 * that partner's table and reads the row with QFETCH, so column names and types must agree between
 * the two. Helpers that share their name with a slot are called with a leading ::, because inside
 * the class the plain name finds the slot. The slots share no members; only the seeded random
 * generator keeps state from one call to the next.
 */
#include "data/stringpool.h"
#include "data/textutils.h"

#include <QTest>
#include <QTextStream>

class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void escaping();
    void unitSeparatedLists();
    void percentEncoding();
    void colorText_data();
    void colorText();
    void caseChanges_data();
    void caseChanges();
    void splitLines_data();
    void splitLines();
    void readStreamLines();
    void wrapText_data();
    void wrapText();
    void elideText_data();
    void elideText();
    void whitespace();
    void counters();
    void randomIndexStaysInRange();

    void poolSharesEqualTexts();
    void poolEmptyTextAndClear();
    void adaptivePoolGivesUpOnDistinctTexts();
    void hmacMd5_data();
    void hmacMd5();
};

void TestTextUtils::escaping()
{
    const QString text = QStringLiteral("a<b & 'c' \"d\">");
    const QString escaped = xmlEscape(text);
    QCOMPARE(escaped, QStringLiteral("a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;"));
    QCOMPARE(xmlUnescape(escaped), text);
    // An ampersand is escaped even where it already starts an entity. Escaping twice therefore
    // changes the text twice, and one unescape undoes exactly one escape.
    QCOMPARE(xmlEscape(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    // Unescaping is a single pass: the ampersand it produces must not join the following "lt;" and
    // be decoded again into a less-than sign.
    QCOMPARE(xmlUnescape(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    // Each colour part is written as two hex digits, so 0 becomes 00 and 16 becomes 10.
    QCOMPARE(coloredHtml(QStringLiteral("x"), QColor(255, 0, 16)),
             QStringLiteral("<span style=\"color: #ff0010;\">x</span>"));
    QCOMPARE(htmlTag(QStringLiteral("b"), QStringLiteral("y")), QStringLiteral("<b>y</b>"));
}

void TestTextUtils::unitSeparatedLists()
{
    const QChar us(0x1F);
    // A caret separates the parts only when the text holds no U+001F. In the next check a single
    // U+001F is enough to make the caret ordinary text.
    QCOMPARE(splitUnitSeparated(QStringLiteral("a^b")), (QStringList{"a", "b"}));
    QCOMPARE(splitUnitSeparated(QStringLiteral("a^b") + us + QStringLiteral("c")),
             (QStringList{"a^b", "c"}));
    // A null text splits into one empty part, while an empty list joins to an empty text, so an
    // empty list does not survive a round trip.
    QCOMPARE(splitUnitSeparated(QString()), QStringList{QString()});
    QCOMPARE(splitUnitSeparated(QStringLiteral("a") + us), (QStringList{"a", ""}));
    QCOMPARE(joinUnitSeparated({}), QString());
    // Empty items keep their place: the empty middle item shows up as two separators in a row.
    QCOMPARE(joinUnitSeparated({"x", "", "y"}), QStringLiteral("x") + us + us + "y");
}

void TestTextUtils::percentEncoding()
{
    const QString text = QStringLiteral("a b/\u00FC~-._");
    // The text is encoded as UTF-8 bytes, so the single letter U+00FC becomes %C3%BC. A space
    // becomes %20 and not a plus sign, and ~ - . _ stay as they are.
    QCOMPARE(percentEncode(text), QStringLiteral("a%20b%2F%C3%BC~-._"));
    QCOMPARE(percentDecode(percentEncode(text)), text);
    // A lone percent sign and an empty last item are the entries a list encoding could easily
    // lose; both must come back.
    QCOMPARE(percentDecodeList(percentEncodeList({text, "%", ""})), (QStringList{text, "%", ""}));
    // Every character the encoding writes reads back: a U+FEFF at the start (one or two,
    // which Qt's conversion would drop), a NUL, a pair beyond the BMP.
    for (const QString &kept :
         {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFF\uFEFFx"), QStringLiteral("x\uFEFF"),
          QStringLiteral("a\u0000b\u0000"), QStringLiteral("\U0001F600")})
        QCOMPARE(percentDecode(percentEncode(kept)), kept);
}

void TestTextUtils::colorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // U+001F written out as "|" for readability.
    const auto t = [](const char *text) { return QString(text).replace('|', QChar(0x1F)); };
    QTest::newRow("three parts") << t("77|138|255") << QColor(77, 138, 255);
    QTest::newRow("extra part ignored") << t("1|2|3|9") << QColor(1, 2, 3);
    // Empty parts are removed before the parts are counted, so this text still has the three
    // numbers it needs.
    QTest::newRow("empty parts dropped") << t("|1||2|3") << QColor(1, 2, 3);
    QTest::newRow("non-number is 0") << t("x|2|3") << QColor(0, 2, 3);
    QTest::newRow("out of range clamped") << t("300|-5|3") << QColor(255, 0, 3);
    QTest::newRow("two parts invalid") << t("77|138") << QColor();
    QTest::newRow("empty invalid") << QString() << QColor();
}

void TestTextUtils::colorText()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor read = colorFromText(text);
    // Validity is compared first, because the invalid rows have no colour parts worth comparing. A
    // valid result must also be fully opaque, as the text carries no alpha.
    QCOMPARE(read.isValid(), color.isValid());
    if (color.isValid()) {
        QCOMPARE(read, color);
        QCOMPARE(read.alpha(), 255);
    }
    // The literal is cut after each \x1F because a hex escape takes in every hex digit that
    // follows: "\x1F138" would be read as one escape. The alpha of 10 is not written.
    QCOMPARE(colorToText(QColor(77, 138, 255, 10)), QString("77\x1F"
                                                            "138\x1F"
                                                            "255"));
    QCOMPARE(colorToText(QColor()), QString());
}

// The function column names the helper to call; caseChanges() turns it into the call.
void TestTextUtils::caseChanges_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title") << "title"
                           << "hello WORLD"
                           << "Hello World";
    QTest::newRow("title keep") << "titleKeep"
                                << "hello WORLD"
                                << "Hello WORLD";
    // The letter after an apostrophe keeps the case it had, and the letters after it are lowered:
    // N stays and EIL becomes eil. That is why the next two rows give "O'neil" and "Don't" from
    // lower-case input.
    QTest::newRow("title apostrophe upper") << "title"
                                            << "o'NEIL"
                                            << "O'Neil";
    QTest::newRow("title apostrophe lower") << "title"
                                            << "o'neil"
                                            << "O'neil";
    QTest::newRow("title don't") << "title"
                                 << "don't"
                                 << "Don't";
    // A digit does not use up the capital of a word; the first letter after it still gets it.
    QTest::newRow("title digit") << "title"
                                 << "3d"
                                 << "3D";
    QTest::newRow("title accents")
        << "title" << QString::fromUtf8("élan ÉTÉ") << QString::fromUtf8("Élan Été");
    QTest::newRow("title hyphen") << "title"
                                  << "ALL-CAPS TEXT"
                                  << "All-Caps Text";
    // Leading spaces are kept and skipped, the first letter is raised and everything after it is
    // lowered, including the W of World.
    QTest::newRow("sentence") << "sentence"
                              << "  hELLO World"
                              << "  Hello world";
    QTest::newRow("sentence keep") << "sentenceKeep"
                                   << "hELLO World"
                                   << "HELLO World";
    // Spaces at the ends and runs of spaces between words vanish without leaving empty words
    // behind.
    QTest::newRow("camel") << "camel"
                           << " hello   big World "
                           << "helloBigWorld";
    QTest::newRow("pascal") << "pascal"
                            << " hello   big World "
                            << "HelloBigWorld";
    QTest::newRow("swap") << "swap"
                          << "Hello 1"
                          << "hELLO 1";
}

void TestTextUtils::caseChanges()
{
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    // A name without a branch of its own ends in swapCase(), so a row for a new helper needs its
    // branch here too.
    if (function == "title")
        actual = titleCase(input, false);
    else if (function == "titleKeep")
        actual = titleCase(input, true);
    else if (function == "sentence")
        actual = sentenceCase(input, false);
    else if (function == "sentenceKeep")
        actual = sentenceCase(input, true);
    else if (function == "camel")
        actual = camelCase(input);
    else if (function == "pascal")
        actual = pascalCase(input);
    else
        actual = swapCase(input);
    QCOMPARE(actual, expected);
}

void TestTextUtils::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("lines");
    // CR LF counts as one break and a lone CR as another. A break at the very end closes the last
    // line and does not open an empty one.
    QTest::newRow("mixed breaks") << "a\r\nb\rc\n" << false << QStringList{"a", "b", "c"};
    // The first break ends "a" and the second ends an empty line, which gives two lines and not
    // three.
    QTest::newRow("inner empty kept") << "a\n\n" << false << QStringList{"a", ""};
    QTest::newRow("skip empty") << "\na\n\nb" << true << QStringList{"a", "b"};
    // An empty text has no lines at all, unlike splitUnitSeparated(), which returns one empty
    // part.
    QTest::newRow("empty text") << "" << false << QStringList{};
    QTest::newRow("no break") << "abc" << false << QStringList{"abc"};
}

void TestTextUtils::splitLines()
{
    QFETCH(QString, text);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, lines);
    QCOMPARE(::splitLines(text, skipEmpty), lines);
}

void TestTextUtils::readStreamLines()
{
    QString text = QStringLiteral("a\r\nb\rc\n\nd");
    QTextStream keep(&text);
    int skipped = 0;
    QCOMPARE(::readStreamLines(keep, false, skipped), (QStringList{"a", "b", "c", "", "d"}));
    QCOMPARE(skipped, 0);

    // The first stream has been read to its end, so the same text needs a new one.
    QTextStream skip(&text);
    // The counter starts at 5 to show that the function adds to it and does not reset it: one
    // empty line is skipped, which makes 6.
    skipped = 5;
    QCOMPARE(::readStreamLines(skip, true, skipped), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(skipped, 6);
}

void TestTextUtils::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("atWord");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hard") << "abcdefgh" << 3 << false << "abc\ndef\ngh";
    // With atWord the length is a minimum: the line runs on to the next character that is not part
    // of a word and breaks after it. "ab " reaches 3 at the space, "cdefgh," passes 3 inside the
    // word and breaks after the comma, and " ij" ends with the text.
    QTest::newRow("at word") << "ab cdefgh, ij" << 3 << true << "ab \ncdefgh,\n ij";
    // A line break already in the text restarts the count, so "abcd" gets its full three
    // characters before the cut.
    QTest::newRow("newline resets") << "ab\nabcd" << 3 << false << "ab\nabc\nd";
    // Zero and negative lengths both switch wrapping off.
    QTest::newRow("negative") << "abcdef" << -1 << false << "abcdef";
    QTest::newRow("zero") << "abcdef" << 0 << false << "abcdef";
}

void TestTextUtils::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, atWord);
    QFETCH(QString, expected);
    QCOMPARE(::wrapText(text, length, atWord), expected);
}

void TestTextUtils::elideText_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("ellipsis");
    QTest::addColumn<QString>("expected");
    // The ellipsis counts towards the limit: 4 leaves three letters and the one ellipsis
    // character.
    QTest::newRow("ellipsis") << 4 << true << QString::fromUtf8("abc…");
    QTest::newRow("plain") << 4 << false << "abcd";
    // With room for a single character the letter wins and the ellipsis is left out.
    QTest::newRow("one with ellipsis") << 1 << true << "a";
    QTest::newRow("zero") << 0 << true << "";
    // A negative limit means no limit, while zero leaves nothing.
    QTest::newRow("negative") << -1 << true << "abcdef";
    QTest::newRow("fits") << 6 << true << "abcdef";
}

void TestTextUtils::elideText()
{
    QFETCH(int, maxLength);
    QFETCH(bool, ellipsis);
    QFETCH(QString, expected);
    QCOMPARE(::elideText(QStringLiteral("abcdef"), maxLength, ellipsis), expected);
}

void TestTextUtils::whitespace()
{
    QString text = QStringLiteral("a\tb\r\nc\u00A0d e");
    // Both helpers change their argument in place, so the second one needs its own copy of the
    // input.
    QString other = text;
    whitespaceToSpaces(text);
    // The CR LF pair becomes one space, not two.
    QCOMPARE(text, QStringLiteral("a b c d e"));
    otherWhitespaceToSpaces(other);
    // This helper leaves tabs and line breaks alone and replaces the no-break space.
    QCOMPARE(other, QStringLiteral("a\tb\r\nc d e"));

    // A whole run of white space becomes one dash. In the next check the runs at both ends are
    // replaced too, not trimmed.
    QCOMPARE(whitespaceToDashes(QStringLiteral("a  b\t\nc")), QStringLiteral("a-b-c"));
    QCOMPARE(whitespaceToUnderscores(QStringLiteral(" a b ")), QStringLiteral("_a_b_"));

    // One sample of each kind, in the order of the symbols expected below: NUL, space, tab, CR,
    // LF, no-break space and em space. Each is replaced by one symbol, so the length stays the
    // same.
    QString invisible = QString(QChar(0)) + QStringLiteral(" \t\r\n\u00A0\u2003x");
    showInvisibleChars(invisible);
    QCOMPARE(invisible, QStringLiteral("\u2205\u00B7\u2192\u2190\u21B5\u237D\u25A1x"));
    QVERIFY(
        invisibleCharsToolTip().contains(QStringLiteral("Other non-printable: </td><td>\u2203")));
}

void TestTextUtils::counters()
{
    // Without the flag "a", "A" and the empty text are three different values, and repeats count
    // once.
    QCOMPARE(distinctCount({"a", "A", "a", "", ""}, false), 3);
    QCOMPARE(distinctCount({"a", "A", "a", "", ""}, true), 2);
    QCOMPARE(textCount({"a", "", "b"}, false), 3);
    QCOMPARE(textCount({"a", "", "b"}, true), 2);
    QCOMPARE(wordCount(QStringLiteral("Hello, world")), 2);
    QCOMPARE(wordCount(QString()), 0);
    // Punctuation alone is no word.
    QCOMPARE(wordCount(QStringLiteral(" -- ")), 0);
    QVERIFY(hasWildcard(QStringLiteral("a*")));
    QVERIFY(hasWildcard(QStringLiteral("?")));
    QVERIFY(!hasWildcard(QStringLiteral("abc")));
}

void TestTextUtils::randomIndexStaysInRange()
{
    // The C generator this replaces could exceed 32767 on Linux and go out of range.
    seedRandomIndex(42);
    // The bound is exclusive, so a count of 1 leaves 0 as the only index.
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(randomIndex(1), 0);
    // The range check alone would also pass for a generator that never returns the highest index.
    // In 2000 draws from three values, missing 2 every time is practically impossible.
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int r = randomIndex(3);
        QVERIFY(r >= 0 && r < 3);
        sawHigh = sawHigh || r == 2;
    }
    QVERIFY(sawHigh);
    // The largest int as the count must not overflow into a negative index.
    const int big = randomIndex(2147483647);
    QVERIFY(big >= 0);
    // A count of 0 has no index to offer, which is reported as -1.
    QCOMPARE(randomIndex(0), -1);

    // Seeding again with the same number must restart the same sequence. The large range makes an
    // equal draw by chance unlikely.
    seedRandomIndex(7);
    const int a = randomIndex(1000000);
    seedRandomIndex(7);
    QCOMPARE(randomIndex(1000000), a);
}

void TestTextUtils::poolSharesEqualTexts()
{
    StringPool pool;
    // Built at run time so that the two equal texts own separate buffers, which the check below
    // confirms. Otherwise equal addresses after interning would prove nothing.
    QString a = QStringLiteral("abc") + QString::number(1);
    QString b = QStringLiteral("abc") + QString::number(1);
    QVERIFY(a.constData() != b.constData());
    // intern() rewrites its argument: the first text enters the pool and the second is switched to
    // the buffer of the first. The addresses are read with constData() because data() may detach
    // the string and move it.
    pool.intern(a);
    pool.intern(b);
    QCOMPARE(pool.size(), 1);
    QCOMPARE(a.constData(), b.constData());

    QString upper = QStringLiteral("ABC1");
    pool.intern(upper);
    QCOMPARE(pool.size(), 2);

    // Spare capacity must not stay in the pool: after interning, the caller's text has just the
    // room it needs.
    QString roomy;
    roomy.reserve(100);
    roomy += QStringLiteral("spare");
    pool.intern(roomy);
    QCOMPARE(roomy.capacity(), roomy.size());
    QVERIFY(pool.contains(QStringLiteral("spare")));
}

void TestTextUtils::poolEmptyTextAndClear()
{
    StringPool pool;
    // Empty but not null. The pool turns such a text into the null string and stores nothing for
    // it.
    QString empty(QStringLiteral(""));
    QVERIFY(!empty.isNull());
    pool.intern(empty);
    QVERIFY(empty.isNull());
    QVERIFY(pool.isEmpty());

    QString text = QStringLiteral("value") + QString::number(7);
    pool.intern(text);
    // Clearing drops only the pool's own references. QString is reference counted, so a text
    // handed out earlier stays valid.
    pool.clear();
    QVERIFY(pool.isEmpty());
    QCOMPARE(text, QStringLiteral("value7"));
}

void TestTextUtils::adaptivePoolGivesUpOnDistinctTexts()
{
    // Both pools get the same number of texts, one all different and the other only 1000 different
    // ones. The loop stops at adaptiveProbe, so the decision must have been taken by then.
    StringPool distinct;
    StringPool repeating;
    for (int i = 0; i < StringPool::adaptiveProbe; ++i) {
        QString unique = QString::number(i);
        distinct.internAdaptive(unique);
        QString repeated = QString::number(i % 1000);
        repeating.internAdaptive(repeated);
        QCOMPARE(repeated, QString::number(i % 1000));
    }
    QVERIFY(distinct.isBypassed());
    // Giving up also empties the pool, so the texts gathered so far are not held any longer.
    QVERIFY(distinct.isEmpty());
    QVERIFY(!repeating.isBypassed());
    // Needs adaptiveProbe to be at least 1000, or some remainders would never occur.
    QCOMPARE(repeating.size(), 1000);

    // Once bypassed, texts pass unchanged apart from the shared empty text.
    QString text = QStringLiteral("abc");
    distinct.internAdaptive(text);
    QCOMPARE(text, QStringLiteral("abc"));
    QVERIFY(distinct.isEmpty());
    QString empty(QStringLiteral(""));
    distinct.internAdaptive(empty);
    QVERIFY(empty.isNull());

    // clear() also ends the bypass, so the next text is stored again.
    distinct.clear();
    QVERIFY(!distinct.isBypassed());
    distinct.internAdaptive(text);
    QCOMPARE(distinct.size(), 1);
}

void TestTextUtils::hmacMd5_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rfc 2104 case 1")
        << "Hi There" << QString(16, QChar(0x0b)) << "9294727a3638bb1c13f48ef8158bfc9d";
    QTest::newRow("rfc 2104 case 2") << "what do ya want for nothing?"
                                     << "Jefe"
                                     << "750c783e6ab0b503eaa86e310a5db738";
    // MD5 works on blocks of 64 bytes, and HMAC replaces a longer key by its digest. This row and
    // the next lie on either side of that limit.
    QTest::newRow("64-character key used directly")
        << "message" << QString(64, 'k') << "5b3e99b172f3c3b5aed9a324c65ba911";
    QTest::newRow("65-character key hashed first")
        << "message" << QString(65, 'k') << "dc23d5d92d6f1feb3502b61d7102376b";
    QTest::newRow("non-ASCII key and message as UTF-8")
        << QString::fromUtf8("données") << QString::fromUtf8("clé")
        << "13f7dcf5da8c7bea415b6d11b413eec8";
    QTest::newRow("empty key and message") << ""
                                           << ""
                                           << "74e6f7298a9c2d168935f58c001bad88";
}

void TestTextUtils::hmacMd5()
{
    QFETCH(QString, message);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(::hmacMd5(message, key), expected);
    // Keys outside Latin-1 must not collide (they all became "?" bytes before).
    QVERIFY(::hmacMd5(message, QString::fromUtf8("\u043a")) != ::hmacMd5(message, "?"));
}

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
