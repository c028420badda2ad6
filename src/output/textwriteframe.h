#pragma once

// The frame every text writer shares: the stream's codec and byte order mark set before the
// first character, and the stream checked after the last.

#include "output/unwritablecharacters.h"

#include <QString>

class Dataset;
class QTextCodec;
class QTextStream;

// The codec of an encoding name as the codec registry knows it; null for an empty or
// unknown name. Every writer of text and the output item's check of its encoding ask here.
QTextCodec *outputCodecForName(const QString &encoding);

// "Unknown encoding '%1'", the message of a write refused for its encoding.
QString unknownEncodingMessage(const QString &encoding);

// Sets the codec of encoding and the byte order mark flag on the stream. False, with error
// (may be null) set, for an unknown encoding: nothing may be written then.
bool beginTextWrite(QTextStream &stream, const QString &encoding, bool byteOrderMark,
                    QString *error);

// Flushes the stream; false with error "Write error" when the stream failed.
bool endTextWrite(QTextStream &stream, QString *error);

// endTextWrite after sink.finish(): also false ("Write error") when the sink's device failed.
class TextBlockSink;
bool endTextWrite(QTextStream &stream, TextBlockSink &sink, QString *error);

// Gathers written text into blocks and hands each block to the stream; for UTF-8 the block is
// encoded here and written to the stream's device directly (the byte order mark first when
// the stream would write one), which spares the codec's per-call cost. Another encoding gets
// each character it cannot hold as '?', counted (the writers escape those their format can
// before). Call finish() at the end; then check the stream with endTextWrite.
class TextBlockSink
{
public:
    explicit TextBlockSink(QTextStream &stream);
    QString &text() { return m_block; }
    // What the stream's encoding holds.
    const EncodingCheck &encoding() const { return m_check; }
    // Flushes, and words the warning about the characters the encoding could not hold (see
    // unheldMessage); empty when there were none.
    QString unheldMessage(const Dataset &dataset, const QString &encoding, bool namesWritten,
                          bool cellsSearched);
    // Hands the block on when it has grown large.
    void flushIfFull()
    {
        if (m_block.size() >= BlockSize)
            flush();
    }
    void flush();
    // Flushes; false when the device took fewer bytes than it was given.
    bool finish();

private:
    static constexpr int BlockSize = 1 << 16;
    QTextStream &m_stream;
    QString m_block;
    bool m_direct = false;
    EncodingCheck m_check;
    int m_unheld = 0;
    bool m_byteOrderMark = false;
    bool m_failed = false;
};
