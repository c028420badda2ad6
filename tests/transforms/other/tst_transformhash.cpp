/*
 * Checks hashing at two levels. The static hashText() is compared with fixed digests for each
 * algorithm index from 1 to 9, and a Hash item is run through TransformFixture to see which cells
 * it changes and how it reports a bad option. The secret is tested on parameters alone, with no
 * run. The cases share no state, because each builds its own fixture or item.
 */
#include "support/testdatasets.h"
#include "support/transformfixture.h"

#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "graph/transformnode.h"
#include "transform/parameter.h"
#include "transforms/other/transformhash.h"

#include <QtTest>

class TstTransformHash : public QObject
{
    Q_OBJECT

private slots:
    void vectors_data();
    void vectors();
    void columnAndSummary();
    void secrets();
    void unknownAlgorithmFails();
};

// The index goes straight to hashText() as the choice of algorithm, so these rows pin the
// numbering: moving an algorithm to another index makes its row fail. Long digests are split into
// two adjacent literals, which the language joins with nothing between them.
void TstTransformHash::vectors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("expected");

    QTest::newRow("SHA1 abc") << 1 << "abc"
                              << ""
                              << "a9993e364706816aba3e25717850c26c9cd0d89d";
    QTest::newRow("SHA-256 abc")
        << 2 << "abc"
        << ""
        << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("SHA-512 abc")
        << 3 << "abc"
        << ""
        << "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c"
           "23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
    QTest::newRow("SHA3-256 abc")
        << 4 << "abc"
        << ""
        << "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
    QTest::newRow("SHA3-512 abc")
        << 5 << "abc"
        << ""
        << "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec5"
           "7647e3934057340b4cf408d5a56592f8274eec53f0";
    // Keccak and SHA3 pad their input differently, so the same text gives different digests of
    // equal length. Rows 6 and 7 therefore can't be served by the code behind 4 and 5.
    QTest::newRow("Keccak-256 empty")
        << 6 << ""
        << ""
        << "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470";
    QTest::newRow("Keccak-512 empty")
        << 7 << ""
        << ""
        << "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304c00fa9caf9d87976ba469b"
           "cbe06713b435f091ef2769fb160cdab33d3670680e";
    QTest::newRow("MD5 empty") << 8 << ""
                               << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
    // This character is two bytes in UTF-8 but one in Latin-1, so the digest shows which encoding
    // was hashed.
    QTest::newRow("MD5 UTF-8") << 8 << "\u00e9"
                               << ""
                               << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
    QTest::newRow("HMAC-MD5 RFC 2104") << 9 << "what do ya want for nothing?"
                                       << "Jefe"
                                       << "750c783e6ab0b503eaa86e310a5db738";
}

void TstTransformHash::vectors()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, secret);
    QFETCH(QString, expected);
    QCOMPARE(TransformHash::hashText(text, index, secret), expected);
}

void TstTransformHash::columnAndSummary()
{
    TransformFixture fixture;
    // Two equal keys and one that differs only by a leading space, beside a second column that
    // must come through untouched.
    fixture.addInput(makeDataset({{"a", "x"}, {"a", ""}, {" a", "y"}}, {"K", "V"}));
    QVERIFY(fixture.create(QStringLiteral("Hash")));
    // "<select>" leaves the data alone.
    TransformRunResult result = fixture.run();
    QCOMPARE(result.summary, QStringLiteral("No changes"));
    QCOMPARE(rowTexts(result.data), (QStringList{"a|x", "a|", " a|y"}));

    // The option counts columns from 1 while columnOf() counts from 0, so column "1" here is
    // columnOf(..., 0) below.
    QVERIFY(fixture.setOption(QStringLiteral("Columns"), QStringLiteral("1")));
    QVERIFY(fixture.setOption(QStringLiteral("Hashing"), QStringLiteral("MD5")));
    // The first run has already finished this item, so it is set back to do before it runs with
    // the new options.
    fixture.item()->setStatus(StatusToDo, true);
    result = fixture.run();
    QCOMPARE(result.status, int(StatusDone));
    QCOMPARE(result.summary, QStringLiteral("3 changed, 0 unchanged"));
    const QStringList hashed = columnOf(result.data, 0);
    // Equal cells must give equal digests, and the leading space counts as part of the text, so
    // "a" and " a" must differ.
    QCOMPARE(hashed.at(0), hashed.at(1));
    QVERIFY(hashed.at(0) != hashed.at(2));
    QCOMPARE(columnOf(result.data, 1), (QStringList{"x", "", "y"}));
}

void TstTransformHash::secrets()
{
    // 32 lower-case hex digits hold 128 bits, and two calls in a row must not return the same
    // secret.
    const QString first = TransformHash::newSecret();
    QCOMPARE(first.size(), 32);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
    QVERIFY(first != TransformHash::newSecret());

    TransformHash prototype;
    std::unique_ptr<Transform> item(prototype.clone());
    item->createParameters({}, false);
    // A clone has to carry the secret over rather than draw a new one, or the copy would hash the
    // same data differently.
    std::unique_ptr<Transform> copy(item->clone());
    QCOMPARE(copy->parameter(QStringLiteral("Secret"))->stringValue(),
             item->parameter(QStringLiteral("Secret"))->stringValue());
    QCOMPARE(item->parameterStates().value(0).second, false);
    // The secret is enabled only once the keyed algorithm is chosen; the pair compared next holds
    // the option's name and its enabled state.
    item->parameter(QStringLiteral("Hashing"))->setValue(QStringLiteral("HMAC-MD5"));
    QCOMPARE(item->parameterStates().value(0), qMakePair(QStringLiteral("Secret"), true));
}

void TstTransformHash::unknownAlgorithmFails()
{
    TransformFixture fixture;
    fixture.addInput(makeDataset({{"a"}}, {"K"}));
    QVERIFY(fixture.create(QStringLiteral("Hash")));
    QVERIFY(fixture.setOption(QStringLiteral("Columns"), QStringLiteral("1")));
    // Setting the unknown choice succeeds; it is the run that rejects it, with a message that
    // calls the option 'Algorithm' although it is set as Hashing.
    QVERIFY(fixture.setOption(QStringLiteral("Hashing"), QStringLiteral("SHA-9")));
    const TransformRunResult result = fixture.run();
    QCOMPARE(result.status, int(StatusError));
    QCOMPARE(result.warnings.value(0),
             QStringLiteral("Option 'Algorithm': 'SHA-9' is not one of its choices"));
}

QTEST_MAIN(TstTransformHash)
#include "tst_transformhash.moc"
