#include "data/stringpool.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cstring>

// A per-process seed, so that no file can be made to pile its texts into one chain.
const quint64 StringPool::s_hashSeed = QRandomGenerator::system()->generate64() | 1;

namespace
{

inline uint hashChars(const QChar *chars, qsizetype length)
{
    return StringPool::hashOf(QStringView(chars, length));
}

// A text of its own, tight buffer: spare capacity is given back, and texts whose characters
// live elsewhere (literals, raw data) are copied, so that a pool entry never refers to
// memory it does not own.
inline void makeTight(QString &text)
{
    if (text.capacity() != text.size())
        text = QString(text.constData(), text.size());
}

constexpr qsizetype minimumSlots = 16;

} // namespace

qsizetype StringPool::find(const QChar *chars, qsizetype length, uint hash) const
{
    qsizetype i = qsizetype(hash) & m_mask;
    for (;;) {
        const Slot &slot = m_slots[size_t(i)];
        if (slot.length == 0)
            return i;
        if (slot.hash == hash && slot.length == length &&
            (slot.text.constData() == chars ||
             memcmp(slot.text.constData(), chars, size_t(length) * sizeof(QChar)) == 0))
            return i;
        i = (i + 1) & m_mask;
    }
}

void StringPool::rehash(qsizetype slotCount)
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(size_t(slotCount));
    m_mask = slotCount - 1;
    for (Slot &slot : old) {
        if (slot.length == 0)
            continue;
        qsizetype i = qsizetype(slot.hash) & m_mask;
        while (m_slots[size_t(i)].length != 0)
            i = (i + 1) & m_mask;
        m_slots[size_t(i)].hash = slot.hash;
        m_slots[size_t(i)].length = slot.length;
        m_slots[size_t(i)].text.swap(slot.text);
    }
}

void StringPool::insertAt(qsizetype slot, uint hash, const QString &text)
{
    m_slots[size_t(slot)].hash = hash;
    m_slots[size_t(slot)].length = text.size();
    m_slots[size_t(slot)].text = text;
    ++m_count;
    // At most half full keeps the probe sequences short.
    if (qsizetype(m_count) * 2 > qsizetype(m_slots.size()))
        rehash(qsizetype(m_slots.size()) * 2);
}

void StringPool::reserve(int n)
{
    qsizetype wanted = minimumSlots;
    while (wanted < qsizetype(n) * 2 + 2)
        wanted *= 2;
    if (wanted > qsizetype(m_slots.size()))
        rehash(wanted);
}

void StringPool::intern(QString &text)
{
    if (text.isEmpty()) {
        // The null QString shares one static buffer across the whole process.
        text = QString();
        return;
    }
    if (m_slots.empty())
        rehash(minimumSlots);
    const uint hash = hashChars(text.constData(), text.size());
    const qsizetype i = find(text.constData(), text.size(), hash);
    const QString &entry = m_slots[size_t(i)].text;
    if (m_slots[size_t(i)].length != 0) {
        // A cell copied from pooled data already shares the entry's buffer.
        if (entry.constData() != text.constData() || entry.capacity() != text.capacity())
            text = entry;
        return;
    }
    makeTight(text);
    insertAt(i, hash, text);
}

QString StringPool::internView(QStringView text)
{
    if (text.isEmpty())
        return QString();
    return internView(text, hashChars(text.data(), text.size()));
}

QString StringPool::internView(QStringView text, uint hash)
{
    if (m_slots.empty())
        rehash(minimumSlots);
    const qsizetype i = find(text.data(), text.size(), hash);
    if (m_slots[size_t(i)].length != 0)
        return m_slots[size_t(i)].text;
    const QString added(text.data(), int(text.size()));
    insertAt(i, hash, added);
    return added;
}

void StringPool::internAdaptive(QString &text)
{
    if (!m_bypassed) {
        intern(text);
        if (!text.isEmpty())
            countProbe();
        return;
    }
    if (text.isEmpty())
        text = QString();
    else if (text.capacity() > text.size())
        text.squeeze();
}

bool StringPool::internAdaptive(const QString &text, uint hash, QString &result)
{
    if (text.isEmpty()) {
        if (text.isNull())
            return false;
        result = QString();
        return true;
    }
    if (m_bypassed) {
        if (text.capacity() <= text.size())
            return false;
        result = QString(text.constData(), text.size());
        return true;
    }
    if (m_slots.empty())
        rehash(minimumSlots);
    const qsizetype i = find(text.constData(), text.size(), hash);
    bool replace = false;
    if (m_slots[size_t(i)].length != 0) {
        const QString &entry = m_slots[size_t(i)].text;
        // A cell copied from pooled data already shares the entry's buffer.
        replace = entry.constData() != text.constData() || entry.capacity() != text.capacity();
        if (replace)
            result = entry;
    } else if (text.capacity() == text.size()) {
        insertAt(i, hash, text);
    } else {
        result = QString(text.constData(), text.size());
        insertAt(i, hash, result);
        replace = true;
    }
    countProbe();
    return replace;
}

QString StringPool::internViewAdaptive(QStringView text)
{
    if (text.isEmpty())
        return QString();
    return internViewAdaptive(text, m_bypassed ? 0 : hashChars(text.data(), text.size()));
}

void StringPool::decideProbe()
{
    if (qint64(m_count) * 10 > qint64(adaptiveProbe) * 9) {
        m_bypassed = true;
        std::vector<Slot>().swap(m_slots);
        m_mask = 0;
        m_count = 0;
    }
}

QString StringPool::internViewAdaptiveSlow(QStringView text, uint hash)
{
    if (m_bypassed)
        return QString(text.data(), int(text.size()));
    QString pooled = internView(text, hash);
    countProbe();
    return pooled;
}

bool StringPool::contains(const QString &text) const
{
    if (text.isEmpty() || m_slots.empty())
        return false;
    const uint hash = hashChars(text.constData(), text.size());
    return m_slots[size_t(find(text.constData(), text.size(), hash))].length != 0;
}

void StringPool::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_mask = 0;
    m_count = 0;
    m_probed = 0;
    m_bypassed = false;
}
StringPool &xmlStringPool()
{
    static StringPool pool;
    return pool;
}

QString hmacMd5(const QString &message, const QString &key)
{
    constexpr int blockSize = 64;
    // UTF-8 throughout: Latin-1 would map every non-Latin-1 character to "?" and let
    // different secrets give the same hash.
    QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > blockSize)
        keyBytes = QCryptographicHash::hash(keyBytes, QCryptographicHash::Md5);
    keyBytes.append(QByteArray(blockSize - keyBytes.size(), '\0'));

    QByteArray innerPad(blockSize, '\0');
    QByteArray outerPad(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        innerPad[i] = char(keyBytes.at(i) ^ 0x36);
        outerPad[i] = char(keyBytes.at(i) ^ 0x5c);
    }
    const QByteArray inner =
        QCryptographicHash::hash(innerPad + message.toUtf8(), QCryptographicHash::Md5);
    const QByteArray outer = QCryptographicHash::hash(outerPad + inner, QCryptographicHash::Md5);
    return QString::fromLatin1(outer.toHex());
}
