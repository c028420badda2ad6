#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A map from a text's character buffer to a number, for one pass over cells whose equal
// texts share one buffer (pooled cells): what was worked out for one text (its converted
// form, its key group) is found again by the buffer's address alone, without reading the
// characters. Texts with equal characters in different buffers are simply different keys.
//
// The map gives up after a probe that shows the buffers to be nearly all distinct (a column
// of ids or free text), and when its table would grow beyond the probe's size while fewer
// than a quarter of the lookups found their buffer: from then on find() answers NotFound at once
// and insert() keeps nothing, so such a column pays no large table. Every text given as a key must
// stay alive, and unchanged, while the map is in use (its buffer address could otherwise be
// reused).
class TextBufferMap
{
public:
    static constexpr int NotFound = -1;

    // The number stored for the text's buffer; NotFound when there is none or the map has
    // given up.
    int find(const QString &text)
    {
        if (m_bypassed)
            return NotFound;
        if (++m_lookups == ProbeSize && m_hits < ProbeSize / 10) {
            giveUp();
            return NotFound;
        }
        if (m_slots.empty())
            return NotFound;
        const void *key = keyOf(text);
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.key == key) {
                ++m_hits;
                return slot.value;
            }
            if (!slot.key)
                return NotFound;
        }
    }

    // Stores value (0 or more) for the text's buffer, which find() did not know.
    void insert(const QString &text, int value)
    {
        if (m_bypassed)
            return;
        // Up to 70% full: linear probing stays short, and the table small (it is fresh memory).
        if (10 * (m_count + 1) > 7 * m_slots.size()) {
            // A large table pays for itself only while many lookups find their buffer.
            if (m_count >= ProbeSize && m_hits < m_lookups / 4) {
                giveUp();
                return;
            }
            grow();
        }
        const void *key = keyOf(text);
        size_t i = slotOf(key);
        while (m_slots[i].key && m_slots[i].key != key)
            i = (i + 1) & m_mask;
        if (!m_slots[i].key)
            ++m_count;
        m_slots[i] = {key, value};
    }

    // True once the map has given up.
    bool isBypassed() const { return m_bypassed; }

private:
    // Lookups after which the map gives up when fewer than a tenth of them found a number.
    static constexpr qint64 ProbeSize = 65536;

    struct Slot {
        const void *key = nullptr;
        int value = 0;
    };

    // The text's shared data block: one per buffer, and a block holds one length, so equal
    // blocks mean equal characters. (Reading data_ptr() does not detach the text.)
    static const void *keyOf(const QString &text) { return const_cast<QString &>(text).data_ptr(); }
    size_t slotOf(const void *key) const
    {
        const auto bits = quint64(reinterpret_cast<std::uintptr_t>(key));
        return size_t(((bits >> 3) * 0x9e3779b97f4a7c15ull) >> 32) & m_mask;
    }
    void giveUp()
    {
        m_bypassed = true;
        std::vector<Slot>().swap(m_slots);
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const size_t size = old.empty() ? 1024 : 2 * old.size();
        m_slots.assign(size, Slot());
        m_mask = size - 1;
        for (const Slot &slot : old) {
            if (!slot.key)
                continue;
            size_t i = slotOf(slot.key);
            while (m_slots[i].key)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    qint64 m_lookups = 0;
    qint64 m_hits = 0;
    bool m_bypassed = false;
};
