// The table of distinct texts: when a table that only saves work gives up, that growth keeps
// every entry findable, and that a text is found alike as Latin-1 bytes and as UTF-16.

#include "data/texttable.h"

#include <QtTest>

#include <vector>

namespace
{

// A table of texts numbered in order of first appearance, over the table's find and add, the
// texts compared as QString (so whatever the hash, equal texts must meet in one slot).
class Numbering
{
public:
    // The number of a text given as UTF-16 or, when latin1 is set, as its Latin-1 bytes.
    int idOf(const QString &text, bool latin1 = false)
    {
        const QByteArray bytes = text.toLatin1();
        const uint hash =
            latin1 ? TextTableBase::hashOf(reinterpret_cast<const uchar *>(bytes.constData()),
                                           bytes.size())
                   : TextTableBase::hashOf(text);
        if (!m_table.hasSlots())
            m_table.reserve(0, slotHash);
        const size_t i = m_table.find(hash, [&](const Slot &slot) {
            return slot.hash == hash && m_texts[size_t(slot.id)] == text;
        });
        if (!m_table.slot(i).isFree())
            return m_table.slot(i).id;
        m_texts.push_back(text);
        m_table.add(i, Slot{hash, int(m_texts.size()) - 1}, slotHash);
        return int(m_texts.size()) - 1;
    }

    struct Slot {
        uint hash = 0;
        int id = -1;
        bool isFree() const { return id < 0; }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }

    TextTable<Slot> m_table;
    std::vector<QString> m_texts;
};

} // namespace

class TstTextTable : public QObject
{
    Q_OBJECT

private slots:
    void givingUp_data();
    void givingUp();
    void growthKeepsEveryEntry();
    void latin1AndUtf16FindOneEntry();
};

void TstTextTable::givingUp_data()
{
    // Per hundred texts looked up, `percentNew` are new: the table gives up at the check that
    // first finds too many new ones (0: never within the texts looked up).
    QTest::addColumn<int>("percentNew");
    QTest::addColumn<int>("percentNewAfter"); // from text 65,536 on
    QTest::addColumn<qint64>("givesUpAt");
    QTest::newRow("all new") << 100 << 100 << qint64(4096);
    QTest::newRow("98%: past the first check, not the full one") << 98 << 98 << qint64(65536);
    QTest::newRow("85%: at the first doubling") << 85 << 85 << qint64(131072);
    QTest::newRow("two thirds: never") << 67 << 67 << qint64(0);
    QTest::newRow("repeats, then all new") << 50 << 100 << qint64(131072);
    QTest::newRow("new, then repeats") << 80 << 10 << qint64(0);
}

void TstTextTable::givingUp()
{
    QFETCH(int, percentNew);
    QFETCH(int, percentNewAfter);
    QFETCH(qint64, givesUpAt);
    TextTable<Numbering::Slot> table;
    qint64 gaveUpAt = 0;
    for (qint64 i = 1; i <= 300000 && gaveUpAt == 0; ++i) {
        const int percent = i <= TextTableBase::fullCheck ? percentNew : percentNewAfter;
        const bool isNew = (i - 1) % 100 < percent;
        if (isNew ? table.countAdded() : table.countFound())
            gaveUpAt = i;
    }
    QCOMPARE(gaveUpAt, givesUpAt);
    QCOMPARE(table.gaveUp(), givesUpAt != 0);
    if (table.gaveUp())
        QVERIFY(!table.hasSlots());
}

void TstTextTable::growthKeepsEveryEntry()
{
    Numbering numbering;
    constexpr int count = 50000;
    for (int i = 0; i < count; ++i)
        QCOMPARE(numbering.idOf(QStringLiteral("k") + QString::number(i)), i);
    const TextTable<Numbering::Slot> &table = numbering.m_table;
    QCOMPARE(table.size(), size_t(count));
    // Grown by doubling, never more than three quarters full.
    QVERIFY(table.size() * 4 <= table.slotCount() * 3);
    QVERIFY(table.slotCount() / 2 * 3 < table.size() * 4);
    for (int i = count - 1; i >= 0; --i)
        QCOMPARE(numbering.idOf(QStringLiteral("k") + QString::number(i)), i);
    QVERIFY(!table.gaveUp());

    // Room reserved ahead is not outgrown.
    TextTable<Numbering::Slot> reserved;
    reserved.reserve(count, Numbering::slotHash);
    const size_t slotCount = reserved.slotCount();
    QVERIFY(slotCount * 3 >= size_t(count) * 4);
    for (int i = 0; i < count; ++i)
        reserved.add(size_t(i) * 7 % slotCount, Numbering::Slot{uint(i), i}, Numbering::slotHash);
    QCOMPARE(reserved.slotCount(), slotCount);
}

void TstTextTable::latin1AndUtf16FindOneEntry()
{
    // Every length up to 20 (the hash takes eight characters at a time, and the rest in one
    // word), with characters above U+007F that are still Latin-1.
    Numbering numbering;
    std::vector<QString> texts;
    for (int length = 0; length <= 20; ++length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(i % 3 == 0 ? 0xE9 : i % 3 == 1 ? 0xFF : u'a' + i);
        texts.push_back(text);
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        QCOMPARE(numbering.idOf(texts[k], true), int(k));
        QCOMPARE(numbering.idOf(texts[k], false), int(k));
    }
    // A text with a character above U+00FF is another text than the one of its low bytes, at
    // any place of an eight-character word.
    for (int at = 0; at < 9; ++at) {
        QString latin1(9, QLatin1Char('x'));
        QString wide = latin1;
        wide[at] = QChar(0x0100 + 'x');
        const int id = numbering.idOf(latin1);
        QVERIFY(numbering.idOf(wide) != id);
        QCOMPARE(numbering.idOf(latin1, true), id);
    }
}

QTEST_GUILESS_MAIN(TstTextTable)
#include "tst_texttable.moc"
