#pragma once

#include <QSet>
#include <QString>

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
    // intern() for a pool that may give up: after a probe of 65,536 non-empty texts of which
    // more than 90% were distinct, the pool empties itself and from then on only squeezes
    // texts and shares the empty text. Keeps columns of ids or free text from paying for a
    // table that saves nothing. clear() starts pooling again.
    void internAdaptive(QString &text);
    // True when internAdaptive has given up pooling.
    bool isBypassed() const { return m_bypassed; }
    // Removes every entry; texts interned earlier keep their characters.
    void clear();
    // The number of distinct texts held.
    int size() const { return m_texts.size(); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    // True when the pool holds a text equal to text.
    bool contains(const QString &text) const { return m_texts.contains(text); }

    // Texts interned before internAdaptive decides whether to keep pooling.
    static constexpr int adaptiveProbe = 65536;

private:
    QSet<QString> m_texts;
    int m_probed = 0;
    bool m_bypassed = false;
};

// The process-wide pool of the XML reader's node names and values.
StringPool &xmlStringPool();

// HMAC-MD5 (RFC 2104) of the message's UTF-8 bytes under the key's UTF-8 bytes, as 32
// lower-case hexadecimal characters. A key longer than 64 characters is first replaced by
// the MD5 digest of its UTF-8 bytes.
QString hmacMd5(const QString &message, const QString &key);
