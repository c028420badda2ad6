/*
 * Makes equal texts share one buffer through a hash table, and computes a keyed MD5 hash.
 * Interning looks the text up by its hash and length, then either hands out the entry's QString or
 * adds a new one at the slot where the search ended. The adaptive variants also tell the table
 * whether each non-empty text was found or added; once the table gives up, they only trim spare
 * capacity or build separate texts.
 */
#include "data/stringpool.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>

namespace
{

// A text of its own, tight buffer: spare capacity is given back, and texts whose characters
// live elsewhere (literals, raw data) are copied, so that a pool entry never refers to
// memory it does not own.
inline void makeTight(QString &text)
{
    // Literals and raw data report a capacity of 0, so this one comparison catches them as well as
    // spare room. Text must not be empty here.
    if (text.capacity() != text.size())
        text = QString(text.constData(), text.size());
}

} // namespace

void StringPool::makeTable()
{
    // Has to run before a lookup that goes on to read or fill the slot it found; a new or cleared
    // pool may have none.
    if (!m_table.hasSlots())
        m_table.reserve(0, slotHash);
}

void StringPool::reserve(int n)
{
    // A negative n counts as 0; converted directly to size_t it would ask for an enormous table.
    m_table.reserve(size_t(std::max(n, 0)), slotHash);
}

void StringPool::intern(QString &text)
{
    if (text.isEmpty()) {
        // The null QString shares one static buffer across the whole process.
        text = QString();
        return;
    }
    makeTable();
    const uint hash = TextTableBase::hashOf(text);
    const size_t i = find(text.constData(), text.size(), hash);
    const Slot &slot = m_table.slot(i);
    // Equal addresses alone do not prove sharing: raw data laid over the entry's characters has
    // the same address but capacity 0, and owns nothing.
    if (!slot.isFree()) {
        // A cell copied from pooled data already shares the entry's buffer.
        if (slot.text.constData() != text.constData() || slot.text.capacity() != text.capacity())
            text = slot.text;
        return;
    }
    // Done before the slot is built, so that the caller's text and the entry end up sharing the
    // same tight buffer.
    makeTight(text);
    m_table.add(i, Slot{hash, text.size(), text}, slotHash);
}

QString StringPool::internView(QStringView text)
{
    if (text.isEmpty())
        return QString();
    return internView(text, TextTableBase::hashOf(text));
}

QString StringPool::internView(QStringView text, uint hash)
{
    makeTable();
    const size_t i = find(text.data(), text.size(), hash);
    if (!m_table.slot(i).isFree())
        return m_table.slot(i).text;
    // A deep copy, so the entry outlives the memory the view points into.
    const QString added(text.data(), int(text.size()));
    m_table.add(i, Slot{hash, added.size(), added}, slotHash);
    return added;
}

void StringPool::internAdaptive(QString &text)
{
    if (!isBypassed()) {
        if (text.isEmpty()) {
            text = QString();
            return;
        }
        // intern does not say whether it added the text, so growth of the pool tells a new text
        // from a known one.
        const int before = size();
        intern(text);
        if (size() > before)
            m_table.countAdded();
        else
            m_table.countFound();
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
        // Null is already the form in which empty texts are stored; an empty text that is not null
        // is replaced by it.
        if (text.isNull())
            return false;
        result = QString();
        return true;
    }
    if (isBypassed()) {
        if (text.capacity() <= text.size())
            return false;
        result = QString(text.constData(), text.size());
        return true;
    }
    makeTable();
    const size_t i = find(text.constData(), text.size(), hash);
    const Slot &slot = m_table.slot(i);
    if (!slot.isFree()) {
        // A cell copied from pooled data already shares the entry's buffer.
        const bool replace =
            slot.text.constData() != text.constData() || slot.text.capacity() != text.capacity();
        // Copied out before the count is reported, so the result no longer depends on the slot.
        if (replace)
            result = slot.text;
        m_table.countFound();
        return replace;
    }
    bool replace = false;
    // A text of size 5 and capacity 5 becomes the entry itself, and the caller keeps it. With
    // capacity 16, or 0 for raw data, a tight copy becomes the entry and the caller must store
    // that copy.
    if (text.capacity() == text.size()) {
        m_table.add(i, Slot{hash, text.size(), text}, slotHash);
    } else {
        result = QString(text.constData(), text.size());
        m_table.add(i, Slot{hash, result.size(), result}, slotHash);
        replace = true;
    }
    m_table.countAdded();
    return replace;
}

QString StringPool::internViewAdaptive(QStringView text)
{
    if (text.isEmpty())
        return QString();
    // A bypassed pool builds a new text without a lookup, so the cost of hashing is saved.
    return internViewAdaptive(text, isBypassed() ? 0 : TextTableBase::hashOf(text));
}

QString StringPool::internViewAdaptiveSlow(QStringView text, uint hash)
{
    if (isBypassed())
        return QString(text.data(), int(text.size()));
    // Call this only after a lookup has missed, as the inline overload does: the text is then new,
    // and counting it as added is right.
    QString pooled = internView(text, hash);
    m_table.countAdded();
    return pooled;
}

bool StringPool::contains(const QString &text) const
{
    // The empty text is never an entry, even though intern accepts it. A pool without slots has
    // nothing to search.
    if (text.isEmpty() || !m_table.hasSlots())
        return false;
    const uint hash = TextTableBase::hashOf(text);
    return !m_table.slot(find(text.constData(), text.size(), hash)).isFree();
}

StringPool &xmlStringPool()
{
    // Created at the first call and shared by all callers, so clearing it or letting it give up
    // affects each of them.
    static StringPool pool;
    return pool;
}

QString hmacMd5(const QString &message, const QString &key)
{
    constexpr int blockSize = 64;
    // UTF-8 throughout: Latin-1 would map every non-Latin-1 character to "?" and let
    // different secrets give the same hash.
    QByteArray keyBytes = key.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 40 characters of two bytes make 80 bytes and
    // are replaced by their 16-byte digest.
    if (keyBytes.size() > blockSize)
        keyBytes = QCryptographicHash::hash(keyBytes, QCryptographicHash::Md5);
    // Zero bytes fill the key to exactly 64, which the loop below relies on: a digest gets 48 of
    // them, a 64-byte key none.
    keyBytes.append(QByteArray(blockSize - keyBytes.size(), '\0'));

    QByteArray innerPad(blockSize, '\0');
    QByteArray outerPad(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        // A key byte 0x61 gives 0x57 in the inner pad and 0x3d in the outer one.
        innerPad[i] = char(keyBytes.at(i) ^ 0x36);
        outerPad[i] = char(keyBytes.at(i) ^ 0x5c);
    }
    const QByteArray inner =
        QCryptographicHash::hash(innerPad + message.toUtf8(), QCryptographicHash::Md5);
    // The outer hash takes the 16 raw bytes of the inner digest; hexadecimal text is made only
    // from the final result.
    const QByteArray outer = QCryptographicHash::hash(outerPad + inner, QCryptographicHash::Md5);
    return QString::fromLatin1(outer.toHex());
}
