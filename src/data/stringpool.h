#pragma once

#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

// A set of distinct texts that equal texts are made to share, so that many equal cells
// use one character buffer. Not thread-safe; used on the GUI thread.
class StringPool
{
public:
    // An empty pool.
    StringPool() = default;

    // Replaces text in place by the pooled text equal to it (sharing its buffer). An empty
    // text becomes the shared null text without touching the pool; a new text is squeezed
    // and added.
    void intern(QString &text);
    // The pooled text equal to the characters; a new text is added first. Allocates only for
    // a text not yet pooled. Empty characters give the null text.
    QString internView(QStringView text);
    // intern() for a pool that may give up: after a probe of 65,536 non-empty texts of which
    // more than 90% were distinct, the pool empties itself and from then on only squeezes
    // texts and shares the empty text. Keeps columns of ids or free text from paying for a
    // table that saves nothing. clear() starts pooling again.
    void internAdaptive(QString &text);
    // internAdaptive() that writes nothing when text is already in its pooled form (it
    // shares the entry's buffer, or has just become the entry): returns false then. Otherwise
    // sets result to the form to store in its place and returns true. hash is hashOf(text),
    // or anything once the pool is bypassed.
    bool internAdaptive(const QString &text, uint hash, QString &result);
    // internAdaptive() for characters: the pooled text, or once bypassed a new text.
    QString internViewAdaptive(QStringView text);
    // The hash the pool files text under (random per process); for the calls below.
    static uint hashOf(QStringView text)
    {
        // Eight bytes at a time; the low bits are mixed well enough for a power-of-two table.
        constexpr quint64 multiplier = 0xbf58476d1ce4e5b9ull;
        const char *p = reinterpret_cast<const char *>(text.data());
        size_t bytes = size_t(text.size()) * sizeof(QChar);
        quint64 h = s_hashSeed ^ (quint64(bytes) * 0x9e3779b97f4a7c15ull);
        while (bytes >= 8) {
            quint64 word;
            memcpy(&word, p, 8);
            h = (h ^ word) * multiplier;
            h ^= h >> 31;
            p += 8;
            bytes -= 8;
        }
        if (bytes > 0) {
            quint64 word = 0;
            memcpy(&word, p, bytes);
            h = (h ^ word) * multiplier;
        }
        h ^= h >> 32;
        h *= 0x94d049bb133111ebull;
        h ^= h >> 29;
        return uint(h);
    }
    // Starts loading the table slot of a text of this hash, so that interning the cells of a
    // row one after another overlaps their memory waits. Changes nothing.
    void prefetch(uint hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[size_t(qsizetype(hash) & m_mask)]);
    }
    // Once the slot is loaded: starts loading the characters of the entry the text of this
    // hash most likely equals. Changes nothing.
    void prefetchEntry(uint hash) const
    {
        if (m_slots.empty())
            return;
        const Slot &slot = m_slots[size_t(qsizetype(hash) & m_mask)];
        if (slot.length != 0 && slot.hash == hash)
            __builtin_prefetch(const_cast<QString &>(slot.text).data_ptr(), 1);
    }
    // internViewAdaptive() for a text whose hashOf() is known. A text already pooled, the
    // common case of a reader, is found here without a call.
    QString internViewAdaptive(QStringView text, uint hash)
    {
        if (text.isEmpty())
            return QString();
        if (!m_bypassed && !m_slots.empty()) {
            const qsizetype length = text.size();
            for (qsizetype i = qsizetype(hash) & m_mask;; i = (i + 1) & m_mask) {
                const Slot &slot = m_slots[size_t(i)];
                if (slot.length == 0)
                    break;
                if (slot.hash == hash && slot.length == length &&
                    sameChars(slot.text.constData(), text.data(), length)) {
                    QString pooled = slot.text;
                    if (++m_probed == adaptiveProbe)
                        decideProbe();
                    return pooled;
                }
            }
        }
        return internViewAdaptiveSlow(text, hash);
    }
    // True when internAdaptive has given up pooling.
    bool isBypassed() const { return m_bypassed; }
    // Removes every entry; texts interned earlier keep their characters.
    void clear();
    // Makes room for n distinct texts without growing the table again.
    void reserve(int n);
    // The number of distinct texts held.
    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // True when the pool holds a text equal to text.
    bool contains(const QString &text) const;

    // Texts interned before internAdaptive decides whether to keep pooling.
    static constexpr int adaptiveProbe = 65536;

private:
    // One slot of the open-addressing table. The hash and length sit next to the text so
    // that a probe touches the text's characters only when both match; a length of 0 marks
    // a free slot (the empty text is never pooled).
    struct Slot {
        uint hash = 0;
        int length = 0;
        QString text;
    };

    // The slot holding the text equal to the characters, or the free slot where it belongs.
    qsizetype find(const QChar *chars, qsizetype length, uint hash) const;
    // Stores text (not yet pooled, non-empty, tight) at the free slot, growing when full.
    void insertAt(qsizetype slot, uint hash, const QString &text);
    void rehash(qsizetype slotCount);
    // internView() for non-empty text of the given hash.
    QString internView(QStringView text, uint hash);
    // Counts a non-empty text towards the adaptive probe; gives up pooling when warranted.
    void countProbe()
    {
        if (++m_probed == adaptiveProbe)
            decideProbe();
    }
    // At the end of the probe: gives up pooling when more than 90% of the texts differed.
    void decideProbe();
    QString internViewAdaptiveSlow(QStringView text, uint hash);
    static bool sameChars(const QChar *a, const QChar *b, qsizetype length)
    {
        const char *p = reinterpret_cast<const char *>(a);
        const char *q = reinterpret_cast<const char *>(b);
        size_t bytes = size_t(length) * sizeof(QChar);
        for (; bytes >= 8; bytes -= 8, p += 8, q += 8) {
            quint64 x, y;
            memcpy(&x, p, 8);
            memcpy(&y, q, 8);
            if (x != y)
                return false;
        }
        for (; bytes > 0; bytes -= 2, p += 2, q += 2) {
            quint16 x, y;
            memcpy(&x, p, 2);
            memcpy(&y, q, 2);
            if (x != y)
                return false;
        }
        return true;
    }

    static const quint64 s_hashSeed;

    std::vector<Slot> m_slots;
    qsizetype m_mask = 0;
    int m_count = 0;
    int m_probed = 0;
    bool m_bypassed = false;
};

// The process-wide pool of the XML reader's node names and values.
StringPool &xmlStringPool();

// HMAC-MD5 (RFC 2104) of the message's UTF-8 bytes under the key's UTF-8 bytes, as 32
// lower-case hexadecimal characters. A key longer than 64 characters is first replaced by
// the MD5 digest of its UTF-8 bytes.
QString hmacMd5(const QString &message, const QString &key);
