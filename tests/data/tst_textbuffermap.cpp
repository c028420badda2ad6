// The map from a text's character buffer to a number: buffers, not characters, are the keys,
// and the map gives up on columns whose buffers are nearly all distinct.

#include "data/textbuffermap.h"

#include <QtTest>

#include <vector>

namespace
{

// n texts, each in a buffer of its own.
std::vector<QString> distinctTexts(int n)
{
    std::vector<QString> texts;
    texts.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        texts.push_back(QStringLiteral("t") + QString::number(i));
    return texts;
}

} // namespace

class TstTextBufferMap : public QObject
{
    Q_OBJECT

private slots:
    void buffersAreTheKeys();
    void keepsMappingWhileBuffersRepeat();
    void givesUpOnDistinctBuffers();
    void givesUpOnALargeTableOfRareRepeats_data();
    void givesUpOnALargeTableOfRareRepeats();
};

void TstTextBufferMap::buffersAreTheKeys()
{
    TextBufferMap map;
    const QString pooled = QStringLiteral("abc") + QString::number(1);
    const QString copy = pooled;
    const QString rebuilt = QStringLiteral("abc") + QString::number(1);
    const QString empty;

    QCOMPARE(map.find(pooled), TextBufferMap::NotFound);
    map.insert(pooled, 0);
    map.insert(empty, 7);
    QCOMPARE(map.find(copy), 0);
    // Equal characters in another buffer are another key.
    QCOMPARE(map.find(rebuilt), TextBufferMap::NotFound);
    QCOMPARE(map.find(QString()), 7);
    QVERIFY(!map.isBypassed());
}

void TstTextBufferMap::keepsMappingWhileBuffersRepeat()
{
    // Far beyond the probe, with several table growths, every buffer keeps its number.
    const std::vector<QString> texts = distinctTexts(3000);
    TextBufferMap map;
    for (int i = 0; i < 200000; ++i) {
        const QString &text = texts[size_t(i % 3000)];
        const int found = map.find(text);
        if (found == TextBufferMap::NotFound) {
            QVERIFY(i < 3000);
            map.insert(text, i);
        } else {
            QCOMPARE(found, i % 3000);
        }
    }
    QVERIFY(!map.isBypassed());
}

void TstTextBufferMap::givesUpOnDistinctBuffers()
{
    const std::vector<QString> texts = distinctTexts(70000);
    TextBufferMap map;
    for (int i = 0; i < 70000; ++i) {
        if (map.find(texts[size_t(i)]) == TextBufferMap::NotFound)
            map.insert(texts[size_t(i)], i);
    }
    QVERIFY(map.isBypassed());
    QCOMPARE(map.find(texts[0]), TextBufferMap::NotFound);
    map.insert(texts[0], 1);
    QCOMPARE(map.find(texts[0]), TextBufferMap::NotFound);
}

void TstTextBufferMap::givesUpOnALargeTableOfRareRepeats_data()
{
    QTest::addColumn<int>("period"); // every period-th lookup repeats the text before
    QTest::addColumn<bool>("givesUp");
    // An eighth of the lookups find their buffer: enough for the probe, too few for a table
    // beyond its size; a third is enough for both.
    QTest::newRow("an eighth") << 8 << true;
    QTest::newRow("a third") << 3 << false;
}

void TstTextBufferMap::givesUpOnALargeTableOfRareRepeats()
{
    QFETCH(int, period);
    QFETCH(bool, givesUp);
    const std::vector<QString> texts = distinctTexts(120000);
    TextBufferMap map;
    int next = 0;
    int bypassedAt = -1;
    for (int i = 0; i < 170000 && next < 120000; ++i) {
        const bool repeat = i % period == period - 1;
        const QString &text = repeat ? texts[size_t(next - 1)] : texts[size_t(next++)];
        const int found = map.find(text);
        if (map.isBypassed()) {
            if (bypassedAt < 0)
                bypassedAt = i;
            QCOMPARE(found, TextBufferMap::NotFound);
            continue;
        }
        if (found == TextBufferMap::NotFound)
            map.insert(text, next - 1);
        else
            QCOMPARE(found, next - 1);
    }
    QCOMPARE(map.isBypassed(), givesUp);
    if (givesUp)
        QVERIFY(bypassedAt > 65536);
}

QTEST_GUILESS_MAIN(TstTextBufferMap)
#include "tst_textbuffermap.moc"
