#include "transforms/merge/keyindex.h"

#include <algorithm>
#include <cstring>

KeyIndex::KeyIndex(int expected)
{
    const size_t n = size_t(std::max(expected, 0));
    m_table.reserve(n, slotHash);
    m_offsets.reserve(n + 1);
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
    return m_table.find(hash, [this, key, hash](const Slot &slot) {
        return slot.hash == hash && equals(slot.group, key);
    });
}

int KeyIndex::insert(QStringView key, uint hash)
{
    const size_t i = slotOf(key, hash);
    if (!m_table.slot(i).isFree())
        return m_table.slot(i).group;
    const int group = size();
    m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
    m_offsets.push_back(m_chars.size());
    m_table.add(i, Slot{hash, group}, slotHash);
    return group;
}

int KeyIndex::find(QStringView key, uint hash) const
{
    return m_table.slot(slotOf(key, hash)).group;
}

QString KeyIndex::key(int group) const
{
    const size_t begin = m_offsets[size_t(group)];
    return QString(reinterpret_cast<const QChar *>(m_chars.data() + begin),
                   int(m_offsets[size_t(group) + 1] - begin));
}

QStringView KeyIndex::folded(QStringView key, bool caseSensitive, QString &buffer)
{
    if (caseSensitive)
        return key;
    const int size = int(key.size());
    const QChar *text = key.data();
    bool upper = false;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128) {
            buffer = key.toString().toLower();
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

QStringView KeyIndex::folded(const CompactText &key, bool caseSensitive, QString &buffer)
{
    if (key.wide)
        return folded(QStringView(key.utf16(), key.size), caseSensitive, buffer);
    if (key.size == 0)
        return QStringView();
    buffer.resize(key.size);
    QChar *out = buffer.data();
    const uchar *in = key.latin1();
    for (int i = 0; i < key.size; ++i)
        out[i] = QChar(char16_t(in[i]));
    // Folding the widened text builds its result in the same buffer: an ASCII key is
    // lower-cased in place, any other made anew from a copy.
    return folded(QStringView(buffer), caseSensitive, buffer);
}
