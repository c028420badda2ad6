/*
 * Prepares a text stream for writing and gathers the output into large blocks before it is
 * encoded. beginTextWrite must run before a TextBlockSink is built on the stream, as the sink
 * reads the codec and the byte order mark flag in its constructor. For UTF-8 the blocks bypass the
 * stream and go to its device, so a failure can show in two places: the sink remembers a short
 * write, the stream has its status, and the three-argument endTextWrite asks both.
 */
#include "output/textwriteframe.h"

#include <QTextCodec>
#include <QTextStream>

QTextCodec *outputCodecForName(const QString &encoding)
{
    const QString name = encoding.trimmed();
    if (name.isEmpty())
        return nullptr;
    return QTextCodec::codecForName(name.toLatin1());
}

QString unknownEncodingMessage(const QString &encoding)
{
    return QStringLiteral("Unknown encoding '%1'").arg(encoding);
}

bool beginTextWrite(QTextStream &stream, const QString &encoding, bool byteOrderMark,
                    QString *error)
{
    QTextCodec *codec = outputCodecForName(encoding);
    if (!codec) {
        if (error)
            *error = unknownEncodingMessage(encoding);
        return false;
    }
    stream.setCodec(codec);
    stream.setGenerateByteOrderMark(byteOrderMark);
    return true;
}

bool endTextWrite(QTextStream &stream, QString *error)
{
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        if (error)
            *error = QStringLiteral("Write error");
        return false;
    }
    return true;
}

bool endTextWrite(QTextStream &stream, TextBlockSink &sink, QString *error)
{
    // The last block must reach the stream before its flush and status check, or a failure to
    // write it would go unseen.
    const bool written = sink.finish();
    if (!endTextWrite(stream, error))
        return false;
    if (!written && error)
        *error = QStringLiteral("Write error");
    return written;
}

namespace
{

bool isDirect(const QTextStream &stream)
{
    return stream.device() && stream.codec() && stream.codec()->mibEnum() == 106;
}

} // namespace

TextBlockSink::TextBlockSink(QTextStream &stream)
    : m_stream(stream), m_direct(isDirect(stream)),
      m_check(m_direct || !stream.codec() || stream.codec()->mibEnum() == 106 ? nullptr
                                                                              : stream.codec())
{
    if (m_direct) {
        m_byteOrderMark = stream.generateByteOrderMark();
        stream.flush();
    }
    m_block.reserve(BlockSize + 4096);
}

void TextBlockSink::flush()
{
    if (m_block.isEmpty())
        return;
    if (!m_direct) {
        if (!m_check.holdsAll())
            m_unheld += m_check.replaceUnheld(m_block, 0);
        m_stream << m_block;
    } else if (!m_failed) {
        QByteArray bytes;
        if (m_byteOrderMark) {
            bytes.append("\xEF\xBB\xBF");
            m_byteOrderMark = false;
        }
        bytes.append(m_block.toUtf8());
        m_failed = m_stream.device()->write(bytes) != bytes.size();
    }
    // resize keeps the reserved capacity, so the next block fills the same memory.
    m_block.resize(0);
}

bool TextBlockSink::finish()
{
    flush();
    return !m_failed;
}

QString TextBlockSink::unheldMessage(const Dataset &dataset, const QString &encoding,
                                     bool namesWritten, bool cellsSearched)
{
    // m_unheld grows only in flush, so the text still waiting must be handed on before the count
    // is worded.
    flush();
    return ::unheldMessage(dataset, m_check, m_unheld, encoding, namesWritten, cellsSearched);
}
