#pragma once

// The one table of distinct texts. Every place that finds equal texts goes through it: the
// pool of a compact column segment, the numbering of a column's texts, the pools of QString
// cells, the maps from a cell's buffer to what was worked out for it, the key index of a
// join or lookup and the string index of a workbook's reader. It is an open-addressing table
// with linear probing over a power-of-two array of slots; what a slot holds differs between
// users (a tag and an entry number, a hash and a number, a buffer address, a QString), so
// the table is a template on its slot, while the hashing, the growth and the rule for giving
// up are stated here once.

#include "data/largearray.h"

#include <QString>
#include <QStringView>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What every table of texts shares whatever its slots hold: the hashing and the giving-up
// rule's counts.
class TextTableBase
{
public:
    // The hash a text is filed under: the same for a text whether its characters come as
    // UTF-16 or as Latin-1 bytes, random per process (so that no file can be made to pile its
    // texts into one chain). Bytes in another encoding (UTF-8) hash as bytes.
    static uint hashOf(QStringView text)
    {
        const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
        unsigned wide = 0;
        const uint hash = hashWords(text.size(), [units, &wide](qsizetype at, qsizetype count) {
            return latin1Word(units + at, count, &wide);
        });
        // A text with a character above U+00FF never equals a Latin-1 text: any hash of its
        // units will do.
        return wide == 0 ? hash : hashOfWide(text);
    }
    static uint hashOf(const uchar *bytes, qsizetype size)
    {
        return hashWords(
            size, [bytes](qsizetype at, qsizetype count) { return bytesWord(bytes + at, count); });
    }
    // The hash of an address (a text's shared buffer, for tables keyed by the buffer).
    static uint hashOfAddress(const void *address)
    {
        const auto bits = quint64(reinterpret_cast<quintptr>(address));
        return uint(((bits >> 3) * 0x9e3779b97f4a7c15ull) >> 32);
    }
    // `count` (1 to 8) bytes as a word, the first in the low byte, read without a loop and
    // without touching a byte past them.
    Q_ALWAYS_INLINE static quint64 bytesWord(const uchar *bytes, qsizetype count)
    {
        if (count >= 4) {
            if (count == 8) {
                quint64 word;
                memcpy(&word, bytes, 8);
                return qFromLittleEndian(word);
            }
            // Two words of four that overlap in the middle.
            quint32 low;
            quint32 high;
            memcpy(&low, bytes, 4);
            memcpy(&high, bytes + count - 4, 4);
            return quint64(qFromLittleEndian(low)) |
                   (quint64(qFromLittleEndian(high)) << (8 * (count - 4)));
        }
        // One to three bytes: the first, the middle and the last (some of them the same).
        return quint64(bytes[0]) | (quint64(bytes[count / 2]) << (8 * (count / 2))) |
               (quint64(bytes[count - 1]) << (8 * (count - 1)));
    }

    // Tables that only save work (pooling equal texts, remembering what was worked out for a
    // buffer) give up when the texts looked up are nearly all new, as keeping them would cost
    // more than the repeats they find: when 99% or more of the first 4,096 were new, more
    // than 90% of the first 65,536, or later more than three quarters of those since the last
    // check (checked at every doubling). Tables that hold the answer itself (a numbering, a
    // key index) count nothing and never give up.
    static constexpr qint64 firstCheck = 4096;
    static constexpr qint64 fullCheck = 65536;

    // Starts loading the cache line at `at`. The compiler's prefetch built-in can vanish from
    // loops whose other work it inlines; this one stays.
    static void prefetchLine(const void *at)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(at)));
#else
        __builtin_prefetch(at);
#endif
    }

protected:
    // The hash of a text of `size` characters up to U+00FF, each taken as one byte: words(at,
    // count) gives `count` (8 but at the end) of them from `at` as a word, the first in the
    // low byte.
    template <typename Words> static uint hashWords(qsizetype size, Words words)
    {
        constexpr quint64 multiplier = 0xbf58476d1ce4e5b9ull;
        quint64 h = s_hashSeed ^ (quint64(size) * 0x9e3779b97f4a7c15ull);
        qsizetype at = 0;
        for (; at + 8 <= size; at += 8) {
            h = (h ^ words(at, 8)) * multiplier;
            h ^= h >> 31;
        }
        if (at < size)
            h = (h ^ words(at, size - at)) * multiplier;
        h ^= h >> 32;
        h *= 0x94d049bb133111ebull;
        h ^= h >> 29;
        return uint(h);
    }
    // `count` (1 to 8) UTF-16 units as a word of their low bytes, the first in the low byte;
    // a unit above U+00FF sets bits in *wide.
    static quint64 latin1Word(const char16_t *units, qsizetype count, unsigned *wide)
    {
#if defined(__SSE2__)
        if (count == 8) {
            __m128i v;
            memcpy(&v, units, 16);
            const __m128i high = _mm_srli_epi16(v, 8);
            *wide |=
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128()))) ^ 0xFFFFu;
            return quint64(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
        }
#endif
        quint64 word = 0;
        unsigned any = 0;
        for (qsizetype i = 0; i < count; ++i) {
            any |= unsigned(units[i]);
            word |= quint64(units[i] & 0xFF) << (8 * i);
        }
        *wide |= any >> 8;
        return word;
    }
    static uint hashOfWide(QStringView text);

    // True when the counts since the last check say that the table no longer pays; moves the
    // next check on otherwise. Called when m_texts reaches m_nextCheck.
    bool nearlyAllNew();

    // Texts looked up and new among them; the next check; both at the last check.
    qint64 m_texts = 0;
    qint64 m_added = 0;
    qint64 m_nextCheck = firstCheck;
    qint64 m_checkedTexts = 0;
    qint64 m_checkedAdded = 0;
    bool m_gaveUp = false;

private:
    static const quint64 s_hashSeed;
};

// The table over slots of type Slot. A Slot is small and copyable or movable; a
// value-initialised Slot is free, and isFree() tells one apart. The table does not know how
// to compare texts or where a slot's hash comes from: find() takes what tells a slot holding
// the text, and growing takes what gives a stored slot's hash (held in the slot, or worked out
// again from the text).
template <typename Slot> class TextTable : public TextTableBase
{
public:
    TextTable() = default;

    // Tells poll while a large table grows: a table of millions of slots is hundreds of
    // megabytes of fresh memory, and touching it in one go would freeze a window for longer
    // than a progress interval.
    void setGrowthPoll(std::function<void()> poll) { m_poll = std::move(poll); }

    // True once slots are made (and not given back since).
    bool hasSlots() const { return !m_slots.empty(); }
    // The number of slots filled, and of slots.
    size_t size() const { return m_count; }
    size_t slotCount() const { return m_slots.size(); }
    // Makes room for `entries` in all without growing again (the first slots at least).
    template <typename HashOfSlot> void reserve(size_t entries, HashOfSlot hashOf)
    {
        size_t count = firstSlots;
        while (count * 3 < entries * 4)
            count *= 2;
        if (count > m_slots.size())
            rehash(count, hashOf);
    }

    // The slot holding the text of this hash, by matches(slot), or the free slot where it
    // belongs. The table must have slots.
    template <typename Matches> Q_ALWAYS_INLINE size_t find(uint hash, Matches matches) const
    {
        for (size_t i = home(hash);; i = after(i)) {
            const Slot &slot = m_slots[i];
            if (slot.isFree() || matches(slot))
                return i;
        }
    }
    // The probe sequence of find(), for the hottest loops: there the comparison is written in
    // the loop itself, as a compiler may leave a passed comparison out of line.
    size_t home(uint hash) const { return hash & m_mask; }
    size_t after(size_t i) const { return (i + 1) & m_mask; }
    const Slot &slot(size_t i) const { return m_slots[i]; }
    Slot &slot(size_t i) { return m_slots[i]; }
    // Starts loading the slot where a text of this hash is filed.
    void prefetch(uint hash) const
    {
        if (!m_slots.empty())
            prefetchLine(&m_slots[hash & m_mask]);
    }
    // Fills the free slot `at` that find() gave; grows, doubling, once more than three
    // quarters of the slots are filled (linear probing stays short, and slots of a few bytes
    // keep a table of many texts small).
    template <typename HashOfSlot> void add(size_t at, Slot slot, HashOfSlot hashOf)
    {
        m_slots[at] = std::move(slot);
        if (++m_count * 4 > m_slots.size() * 3)
            rehash(m_slots.size() * 2, hashOf);
    }

    // For tables that only save work: counts a text looked up and found, or one that was new
    // (added, or to be added). True when the table gave up with it (see TextTableBase): its
    // slots are then given back, and the user goes on without it.
    Q_ALWAYS_INLINE bool countFound()
    {
        return Q_UNLIKELY(++m_texts == m_nextCheck) && giveUpWhenNearlyAllNew();
    }
    bool countAdded()
    {
        ++m_added;
        return Q_UNLIKELY(++m_texts == m_nextCheck) && giveUpWhenNearlyAllNew();
    }
    // True once the table gave up.
    bool gaveUp() const { return m_gaveUp; }
    // Gives the slots back and takes no more texts (hasSlots() false from here).
    void giveUp()
    {
        m_gaveUp = true;
        releaseSlots();
    }
    // Gives the slots back (what only building needed); the counts stay.
    void releaseSlots()
    {
        LargeVector<Slot>().swap(m_slots);
        m_mask = 0;
        m_count = 0;
    }
    // Empties the table and starts counting again.
    void clear()
    {
        releaseSlots();
        static_cast<TextTableBase &>(*this) = TextTableBase();
    }

    // The slots of a table made on first use.
    static constexpr size_t firstSlots = 64;

private:
    bool giveUpWhenNearlyAllNew()
    {
        if (!nearlyAllNew())
            return false;
        giveUp();
        return true;
    }
    template <typename HashOfSlot> void rehash(size_t slotCount, HashOfSlot hashOf)
    {
        constexpr size_t slice = size_t(1) << 16;
        LargeVector<Slot> fresh;
        if (m_poll && slotCount > slice) {
            fresh.reserve(slotCount);
            while (fresh.size() < slotCount) {
                fresh.resize(std::min(slotCount, fresh.size() + slice));
                m_poll();
            }
        } else {
            fresh.resize(slotCount);
        }
        const size_t mask = slotCount - 1;
        for (size_t k = 0; k < m_slots.size(); ++k) {
            if (m_poll && k % slice == slice - 1)
                m_poll();
            Slot &slot = m_slots[k];
            if (slot.isFree())
                continue;
            size_t i = hashOf(static_cast<const Slot &>(slot)) & mask;
            while (!fresh[i].isFree())
                i = (i + 1) & mask;
            fresh[i] = std::move(slot);
        }
        m_slots.swap(fresh);
        m_mask = mask;
    }

    LargeVector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::function<void()> m_poll;
};
