#include "data/stringpool.h"

#include <QByteArray>
#include <QCryptographicHash>

void StringPool::intern(QString &text)
{
    if (text.isEmpty()) {
        // The null QString shares one static buffer across the whole process.
        text = QString();
        return;
    }
    // A text with spare capacity is squeezed before it can become an entry; most texts from
    // readers are already tight, so this rarely copies. One insert then either finds the
    // equal entry (which keeps its own buffer) or adds this text: a single hash lookup.
    if (text.capacity() > text.size())
        text.squeeze();
    text = *m_texts.insert(text);
}

void StringPool::internAdaptive(QString &text)
{
    if (!m_bypassed) {
        intern(text);
        if (!text.isEmpty() && ++m_probed == adaptiveProbe
            && qint64(m_texts.size()) * 10 > qint64(adaptiveProbe) * 9) {
            m_bypassed = true;
            QSet<QString>().swap(m_texts);
        }
        return;
    }
    if (text.isEmpty())
        text = QString();
    else if (text.capacity() > text.size())
        text.squeeze();
}

void StringPool::clear()
{
    QSet<QString>().swap(m_texts);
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
