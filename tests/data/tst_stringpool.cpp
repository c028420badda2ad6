// The string pool's table: sharing of equal texts whatever buffer they come in, growth,
// texts that differ only slightly, raw character data and the adaptive bypass.

#include "data/stringpool.h"

#include <QtTest>

class TstStringPool : public QObject
{
    Q_OBJECT

private slots:
    void equalTextsShareOneBuffer();
    void nearTextsStayApart_data();
    void nearTextsStayApart();
    void growthKeepsEveryEntry();
    void entriesOwnTheirCharacters();
    void adaptiveViewsGiveUpOnDistinctTexts();
};

void TstStringPool::equalTextsShareOneBuffer()
{
    StringPool pool;
    QString first = QStringLiteral("region-") + QString::number(4);
    pool.intern(first);

    // A copy shares the pooled buffer already; a text built anew is given it.
    QString copy = first;
    pool.intern(copy);
    QCOMPARE(copy.constData(), first.constData());
    QString rebuilt = QStringLiteral("region-") + QString::number(4);
    QVERIFY(rebuilt.constData() != first.constData());
    pool.intern(rebuilt);
    QCOMPARE(rebuilt.constData(), first.constData());

    // Characters inside a longer text find the same entry without becoming one.
    const QString line = QStringLiteral("x,region-4,y");
    const QString viewed = pool.internView(QStringView(line).mid(2, 8));
    QCOMPARE(viewed.constData(), first.constData());
    QCOMPARE(pool.size(), 1);

    const QString added = pool.internView(QStringView(line).left(1));
    QCOMPARE(added, QStringLiteral("x"));
    QCOMPARE(added.capacity(), added.size());
    QCOMPARE(pool.size(), 2);
    QVERIFY(pool.internView(QStringView()).isNull());
    QCOMPARE(pool.size(), 2);
}

void TstStringPool::nearTextsStayApart_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("last unit differs") << QStringList{"abcdefgh1", "abcdefgh2", "abcdefgh"};
    QTest::newRow("prefixes") << QStringList{"a", "aa", "aaa", "aaaa", "aaaaa", "aaaaaaaaa"};
    QTest::newRow("case") << QStringList{"Name", "name", "NAME"};
    QTest::newRow("high byte of a unit")
        << QStringList{QString(QChar(0x0141)), QString(QChar(0x0041)), QString(QChar(0x4100))};
    QTest::newRow("embedded zero units")
        << QStringList{QString(2, QChar(0)), QString(3, QChar(0)), QStringLiteral("0")};
}

void TstStringPool::nearTextsStayApart()
{
    QFETCH(QStringList, texts);
    StringPool pool;
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : texts) {
            QString cell(text.constData(), text.size());
            pool.intern(cell);
            QCOMPARE(cell, text);
        }
    }
    QCOMPARE(pool.size(), texts.size());
    for (const QString &text : texts)
        QVERIFY(pool.contains(text));
    QVERIFY(!pool.contains(QStringLiteral("absent")));
}

void TstStringPool::growthKeepsEveryEntry()
{
    // Enough texts to grow the table many times; each must still map to its first buffer.
    constexpr int count = 20000;
    StringPool pool;
    QVector<QString> firsts;
    for (int i = 0; i < count; ++i) {
        QString text = QStringLiteral("C") + QString::number(i);
        pool.intern(text);
        firsts.append(text);
    }
    QCOMPARE(pool.size(), count);
    for (int i = 0; i < count; ++i) {
        const QString again = QStringLiteral("C") + QString::number(i);
        const QString pooled = pool.internView(again);
        QCOMPARE(pooled, again);
        QCOMPARE(pooled.constData(), firsts.at(i).constData());
        QCOMPARE(pool.internViewAdaptive(again, TextTableBase::hashOf(again)).constData(),
                 firsts.at(i).constData());
    }
    QCOMPARE(pool.size(), count);
    pool.reserve(100000);
    QCOMPARE(pool.size(), count);
    QVERIFY(pool.contains(QStringLiteral("C19999")));
    QVERIFY(!pool.contains(QStringLiteral("C20000")));
}

void TstStringPool::entriesOwnTheirCharacters()
{
    // A text over characters it does not own must not become an entry as it is: the entry
    // would change (or dangle) with that memory.
    QChar buffer[] = {QLatin1Char('a'), QLatin1Char('b'), QLatin1Char('c')};
    StringPool pool;
    QString raw = QString::fromRawData(buffer, 3);
    pool.intern(raw);
    buffer[0] = QLatin1Char('z');
    QString probe = QStringLiteral("abc");
    pool.intern(probe);
    QCOMPARE(probe, QStringLiteral("abc"));
    QCOMPARE(pool.size(), 1);
}

void TstStringPool::adaptiveViewsGiveUpOnDistinctTexts()
{
    StringPool distinct;
    StringPool repeating;
    for (int i = 0; i < StringPool::adaptiveProbe; ++i) {
        const QString unique = QString::number(i);
        QCOMPARE(distinct.internViewAdaptive(unique), unique);
        const QString repeated = QString::number(i % 100);
        QCOMPARE(repeating.internViewAdaptive(repeated), repeated);
    }
    QVERIFY(distinct.isBypassed());
    QVERIFY(distinct.isEmpty());
    QVERIFY(!repeating.isBypassed());
    QCOMPARE(repeating.size(), 100);

    // Bypassed, a view still gives its text, and empty characters the null text.
    const QString text = QStringLiteral("abc");
    QCOMPARE(distinct.internViewAdaptive(text), text);
    QCOMPARE(distinct.internViewAdaptive(text, 0), text);
    QVERIFY(distinct.internViewAdaptive(QStringView()).isNull());
    QVERIFY(distinct.isEmpty());
}

QTEST_GUILESS_MAIN(TstStringPool)
#include "tst_stringpool.moc"
