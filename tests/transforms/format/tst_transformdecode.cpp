/*
 * Checks how cell text is converted to and from Base64, URL, HTML and XML forms. The table in
 * convert_data drives TransformDecode::convert directly, with no dataset involved. The two later
 * slots run the whole transform: they wrap a dataset in a StubItem, create the parameters, set
 * "Decode", execute, and then read the cells and the summary.
 */
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include "data/dataset.h"
#include "transform/parameter.h"
#include "transforms/format/transformdecode.h"

#include <QtTest>

// Escaped HTML is parsed by the rich text layer, so this test runs with a GUI application.
class TstTransformDecode : public QObject
{
    Q_OBJECT

private slots:
    void convert_data();
    void convert();
    void selectChangesNothing();
    void decodedCharactersKeptInTheCells();
};

void TstTransformDecode::convert_data()
{
    // The index chooses the conversion. In the rows below odd numbers decode and even numbers
    // encode: 1 and 2 are Base64, 3 and 4 URL, 5 and 6 HTML, 7 and 8 XML.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("to Base64") << 2 << "Hello"
                               << "SGVsbG8=";
    // The text is encoded as UTF-8 first: é is the bytes C3 A9, which give "w6k=". As a single
    // Latin-1 byte it would give "6Q==".
    QTest::newRow("to Base64 UTF-8") << 2 << "é"
                                     << "w6k=";
    QTest::newRow("from Base64") << 1 << "SGVsbG8="
                                 << "Hello";
    QTest::newRow("from Base64 skips a space") << 1 << "SGVs bG8="
                                               << "Hello";
    // "YQBi" holds the bytes 61 00 62, and the text ends before the zero byte. URL decoding
    // differs: it keeps a NUL.
    QTest::newRow("from Base64 stops at a zero byte") << 1 << "YQBi"
                                                      << "a";
    // None of these characters belongs to the Base64 alphabet, so nothing is left to decode and
    // the result is empty text.
    QTest::newRow("from invalid Base64 leniently") << 1 << "!!!"
                                                   << "";
    QTest::newRow("to URL") << 4 << "a b&c/é"
                            << "a%20b%26c%2F%C3%A9";
    QTest::newRow("from URL keeps plus") << 3 << "a+b%20c"
                                         << "a+b c";
    // Every decoded character is kept: a NUL, and a U+FEFF at the start.
    QTest::newRow("from URL keeps a decoded NUL")
        << 3 << "a%00b%00" << QStringLiteral("a\u0000b\u0000");
    // EF BB BF is U+FEFF in UTF-8. Two are given and both must survive, so a decoder that drops a
    // leading byte order mark would fail here.
    QTest::newRow("from URL keeps a leading U+FEFF")
        << 3 << "%EF%BB%BF%EF%BB%BFx" << QStringLiteral("\uFEFF\uFEFFx");
    // "%zz" turns into one replacement character, while the lone percent sign at the end stays as
    // it is.
    QTest::newRow("from broken percent text") << 3 << "100%zz%"
                                              << "100\ufffd%";
    // Escaped brackets become plain characters and are not parsed again as tags; real tags, as in
    // the next row, disappear.
    QTest::newRow("from HTML entities") << 5 << "&lt;b&gt;x&lt;/b&gt; &amp;&nbsp;y"
                                        << "<b>x</b> & y";
    QTest::newRow("from HTML tags") << 5 << "<b>bold</b>"
                                    << "bold";
    QTest::newRow("from HTML collapses spaces") << 5 << "a   b"
                                                << "a b";
    QTest::newRow("to HTML keeps apostrophe") << 6 << "Tom's <b>"
                                              << "Tom's &lt;b&gt;";
    QTest::newRow("to XML") << 8 << "Tom's <b>"
                            << "Tom&apos;s &lt;b&gt;";
    // One pass only: a second one would turn the result into a bare "&".
    QTest::newRow("from XML once") << 7 << "&amp;amp;"
                                   << "&amp;";
    QTest::newRow("from XML keeps numeric") << 7 << "&#38;"
                                            << "&#38;";
    QTest::newRow("empty") << 2 << ""
                           << "";
}

void TstTransformDecode::convert()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TransformDecode::convert(text, index), expected);
}

void TstTransformDecode::selectChangesNothing()
{
    StubItem input(makeDataset({{"SGVsbG8="}, {""}}, {"v"}));
    TransformDecode transform;
    transform.createParameters({&input}, false);
    QVERIFY(transform.parameter("Decode")->warnWhenFirstChoice());
    bool failed = true;
    Dataset result = transform.execute({&input}, failed);
    // With "Decode" left at its default the text is not decoded, although it is valid Base64.
    QCOMPARE(columnOf(result, 0), (QStringList{"SGVsbG8=", ""}));
    QCOMPARE(transform.summary(), QStringLiteral("No changes"));

    transform.parameter("Decode")->setValue(QStringLiteral("From Base64 encoding"));
    result = transform.execute({&input}, failed);
    QCOMPARE(columnOf(result, 0), (QStringList{"Hello", ""}));
    // The empty cell decodes to itself and so counts as unchanged.
    QCOMPARE(transform.summary(), QStringLiteral("1 changed, 1 unchanged"));
}

// What a conversion decodes reaches the cells whole, a NUL and a U+FEFF included, whether
// the rows were made as cells or are held compactly as a reader leaves them.
void TstTransformDecode::decodedCharactersKeptInTheCells()
{
    // The third cell has nothing to decode, which accounts for the "1 unchanged" in the summary.
    const QStringList column{"a%00b", "%EF%BB%BFc", "d"};
    // QStringLiteral keeps the NUL inside the string; a conversion from a plain char pointer would
    // end at it.
    const QStringList decoded{QStringLiteral("a\u0000b"), QStringLiteral("\uFEFFc"), "d"};
    for (const bool compact : {false, true}) {
        const Dataset made = makeDataset({{column.at(0)}, {column.at(1)}, {column.at(2)}}, {"v"});
        StubItem input(compact ? compactDataset(made, 2) : made);
        TransformDecode transform;
        transform.createParameters({&input}, false);
        transform.parameter("Decode")->setValue(QStringLiteral("From URL encoding"));
        bool failed = true;
        const Dataset result = transform.execute({&input}, failed);
        QCOMPARE(columnOf(result, 0), decoded);
        QCOMPARE(transform.summary(), QStringLiteral("2 changed, 1 unchanged"));
    }
}

QTEST_MAIN(TstTransformDecode)
#include "tst_transformdecode.moc"
