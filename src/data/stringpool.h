#pragma once

#include "data/texttable.h"

#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

// A set of distinct texts that equal texts are made to share, so that many equal cells
// use one character buffer: the one table of distinct texts (TextTable) with slots that hold
// the pooled QString itself, as the pool hands out shared buffers where the other users of the
// table hand out numbers. Not thread-safe; used on the GUI thread.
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
    // intern() for a pool that may give up: when the non-empty texts turn out nearly all
    // distinct (the rule of TextTableBase), the pool empties itself and from then on only
    // squeezes texts and shares the empty text. Keeps columns of ids or free text from paying
    // for a table that saves nothing. clear() starts pooling again.
    void internAdaptive(QString &text);
    // internAdaptive() that writes nothing when text is already in its pooled form (it
    // shares the entry's buffer, or has just become the entry): returns false then. Otherwise
    // sets result to the form to store in its place and returns true. hash is
    // TextTableBase::hashOf(text), or anything once the pool is bypassed.
    bool internAdaptive(const QString &text, uint hash, QString &result);
    // internAdaptive() for characters: the pooled text, or once bypassed a new text.
    QString internViewAdaptive(QStringView text);
    // Starts loading the table slot of a text of this hash, so that interning the cells of a
    // row one after another overlaps their memory waits. Changes nothing.
    void prefetch(uint hash) const { m_table.prefetch(hash); }
    // internViewAdaptive() for a text whose TextTableBase::hashOf() is known. A text already
    // pooled, the common case of a reader, is found here without a call.
    QString internViewAdaptive(QStringView text, uint hash)
    {
        if (text.isEmpty())
            return QString();
        if (m_table.hasSlots()) {
            const Slot &slot = m_table.slot(find(text.data(), text.size(), hash));
            if (!slot.isFree()) {
                QString pooled = slot.text;
                m_table.countFound();
                return pooled;
            }
        }
        return internViewAdaptiveSlow(text, hash);
    }
    // True when internAdaptive has given up pooling.
    bool isBypassed() const { return m_table.gaveUp(); }
    // Removes every entry; texts interned earlier keep their characters.
    void clear() { m_table.clear(); }
    // Makes room for n distinct texts without growing the table again.
    void reserve(int n);
    // The number of distinct texts held.
    int size() const { return int(m_table.size()); }
    bool isEmpty() const { return m_table.size() == 0; }
    // True when the pool holds a text equal to text.
    bool contains(const QString &text) const;

    // Texts interned before internAdaptive has decided for good whether to keep pooling.
    static constexpr int adaptiveProbe = int(TextTableBase::fullCheck);

private:
    // The hash and length sit next to the text so that a probe touches the text's characters
    // only when both match; a length of 0 marks a free slot (the empty text is never pooled).
    struct Slot {
        uint hash = 0;
        int length = 0;
        QString text;
        bool isFree() const { return length == 0; }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }

    // The slot holding the text equal to the characters, or the free slot where it belongs.
    size_t find(const QChar *chars, qsizetype length, uint hash) const
    {
        return m_table.find(hash, [chars, length, hash](const Slot &slot) {
            return slot.hash == hash && slot.length == length &&
                   (slot.text.constData() == chars ||
                    sameChars(slot.text.constData(), chars, length));
        });
    }
    // Makes the table's first slots when it has none.
    void makeTable();
    // internView() for non-empty text of the given hash.
    QString internView(QStringView text, uint hash);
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

    TextTable<Slot> m_table;
};

// The process-wide pool of the XML reader's node names and values.
StringPool &xmlStringPool();

// HMAC-MD5 (RFC 2104) of the message's UTF-8 bytes under the key's UTF-8 bytes, as 32
// lower-case hexadecimal characters. A key longer than 64 characters is first replaced by
// the MD5 digest of its UTF-8 bytes.
QString hmacMd5(const QString &message, const QString &key);
