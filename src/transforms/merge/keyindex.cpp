#include "transforms/merge/keyindex.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t MinSlots = 16;

// Slots for n keys at most half full.
size_t slotsFor(size_t n)
{
    size_t slots = MinSlots;
    while (slots < 2 * n)
        slots *= 2;
    return slots;
}

} // namespace

KeyIndex::KeyIndex(int expected)
{
    const size_t n = size_t(std::max(expected, 0));
    m_slots.assign(slotsFor(n), Slot{0, -1});
    m_mask = m_slots.size() - 1;
    m_offsets.reserve(n + 1);
}

uint KeyIndex::hashOf(QStringView key)
{
    return qHash(key, uint(qGlobalQHashSeed()));
}

bool KeyIndex::equals(int group, QStringView key) const
{
    const size_t begin = m_offsets[size_t(group)];
    const size_t length = m_offsets[size_t(group) + 1] - begin;
    // An empty key may have no characters at all (a null view): memcmp must not see it.
    return length == size_t(key.size()) &&
           (length == 0 || std::memcmp(m_chars.data() + begin, key.utf16(),
                                       size_t(length) * sizeof(char16_t)) == 0);
}

size_t KeyIndex::slotOf(QStringView key, uint hash) const
{
    size_t i = hash & m_mask;
    for (;;) {
        const Slot &slot = m_slots[i];
        if (slot.group < 0 || (slot.hash == hash && equals(slot.group, key)))
            return i;
        i = (i + 1) & m_mask;
    }
}

int KeyIndex::insert(QStringView key)
{
    const uint hash = hashOf(key);
    size_t i = slotOf(key, hash);
    if (m_slots[i].group >= 0)
        return m_slots[i].group;
    const int group = size();
    m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
    m_offsets.push_back(m_chars.size());
    m_slots[i] = Slot{hash, group};
    if (2 * size_t(size()) > m_slots.size())
        grow();
    return group;
}

int KeyIndex::find(QStringView key) const
{
    return m_slots[slotOf(key, hashOf(key))].group;
}

QString KeyIndex::key(int group) const
{
    const size_t begin = m_offsets[size_t(group)];
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + begin),
                   int(m_offsets[size_t(group) + 1] - begin));
}

void KeyIndex::grow()
{
    std::vector<Slot> old(m_slots.size() * 2, Slot{0, -1});
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.group < 0)
            continue;
        size_t i = slot.hash & m_mask;
        while (m_slots[i].group >= 0)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
}

QStringView KeyIndex::folded(const QString &key, bool caseSensitive, QString &buffer)
{
    if (caseSensitive)
        return key;
    const int size = key.size();
    const QChar *text = key.constData();
    bool upper = false;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128) {
            buffer = key.toLower();
            return buffer;
        }
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (!upper)
        return key;
    buffer.resize(size);
    QChar *out = buffer.data();
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return buffer;
}
