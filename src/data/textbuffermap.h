#pragma once

#include "data/texttable.h"

#include <QString>

#include <functional>
#include <utility>

// A map from a text's character buffer to a number, for one pass over cells whose equal
// texts share one buffer (pooled cells): what was worked out for one text (its converted
// form, its key group, its number among the column's texts) is found again by the buffer's
// address alone, without reading the characters. Texts with equal characters in different
// buffers are simply different keys. It is the table of distinct texts (TextTable) keyed by
// the address.
//
// The map only saves work, so it gives up as that table does where the buffers looked up are
// nearly all new (a column of ids or free text, or equal texts in buffers of their own): from
// then on find() answers NotFound at once and insert() keeps nothing, so such a column pays no
// large table. Every text given as a key must stay alive, and unchanged, while the map is in
// use (its buffer address could otherwise be reused).
class TextBufferMap
{
public:
    static constexpr int NotFound = -1;

    // The number stored for the text's buffer; NotFound when there is none or the map has
    // given up.
    int find(const QString &text)
    {
        if (!m_table.hasSlots())
            return NotFound;
        const void *key = keyOf(text);
        const Slot &slot =
            m_table.slot(m_table.find(TextTableBase::hashOfAddress(key),
                                      [key](const Slot &slot) { return slot.key == key; }));
        if (slot.isFree())
            return NotFound;
        const int value = slot.value;
        // A lookup that makes the map give up answers as every later one does.
        return m_table.countFound() ? NotFound : value;
    }

    // Stores value (0 or more) for the text's buffer, which find() did not know.
    void insert(const QString &text, int value)
    {
        if (m_table.gaveUp())
            return;
        if (!m_table.hasSlots())
            m_table.reserve(0, slotHash);
        const void *key = keyOf(text);
        const size_t i = m_table.find(TextTableBase::hashOfAddress(key),
                                      [key](const Slot &slot) { return slot.key == key; });
        if (!m_table.slot(i).isFree()) {
            m_table.slot(i).value = value;
            return;
        }
        m_table.add(i, Slot{key, value}, slotHash);
        m_table.countAdded();
    }

    // Starts loading the slot where the text's buffer is filed (a few cells ahead of its use).
    void prefetch(const QString &text) const
    {
        m_table.prefetch(TextTableBase::hashOfAddress(keyOf(text)));
    }
    // Told while a large table grows (see TextTable::setGrowthPoll).
    void setGrowthPoll(std::function<void()> poll) { m_table.setGrowthPoll(std::move(poll)); }

    // True once the map has given up.
    bool isBypassed() const { return m_table.gaveUp(); }

private:
    struct Slot {
        const void *key = nullptr;
        int value = 0;
        bool isFree() const { return !key; }
    };
    static uint slotHash(const Slot &slot) { return TextTableBase::hashOfAddress(slot.key); }

    // The text's shared data block: one per buffer, and a block holds one length, so equal
    // blocks mean equal characters. (Reading data_ptr() does not detach the text.)
    static const void *keyOf(const QString &text) { return const_cast<QString &>(text).data_ptr(); }

    TextTable<Slot> m_table;
};
