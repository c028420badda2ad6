// The key index of the merge transforms: groups numbered in first-seen order, lookups of
// present and absent keys, and keys surviving the table's growth.

#include "transforms/merge/keyindex.h"

#include <QtTest>

class TstKeyIndex : public QObject
{
    Q_OBJECT

private slots:
    void groupsSurviveGrowth();
};

void TstKeyIndex::groupsSurviveGrowth()
{
    // No size hint, so the table grows many times; keys differ only in late characters and
    // include the empty key and a key of a surrogate pair.
    KeyIndex index;
    QStringList keys{QString(), QStringLiteral("\U0001F600")};
    for (int i = 0; i < 3000; ++i)
        keys << QStringLiteral("key-%1").arg(i);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(index.insert(keys.at(i)), i);
    // Adding again gives the first group.
    for (int i = keys.size() - 1; i >= 0; --i)
        QCOMPARE(index.insert(keys.at(i)), i);
    QCOMPARE(index.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(index.find(keys.at(i)), i);
        QCOMPARE(index.key(i), keys.at(i));
    }
    for (const QString &absent : {"key-3000", "Key-1", "key-1 ", "\U0001F601"})
        QCOMPARE(index.find(absent), -1);
}

QTEST_GUILESS_MAIN(TstKeyIndex)
#include "tst_keyindex.moc"
