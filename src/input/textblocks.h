#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class QIODevice;
class QTextCodec;
class QTextDecoder;

// Decoded text handed out in large blocks, from a device or from text in memory, for readers
// that scan many characters at once. A device's bytes are read a block at a time and decoded
// once: UTF-8 through a fast path for runs of ASCII, other encodings through the codec's
// decoder; a character whose bytes straddle two blocks is completed with the next block.
// Not thread-safe.
class TextBlocks
{
public:
    // Views of the text, blockSize() characters at a time. The text must outlive this object.
    explicit TextBlocks(QStringView text);
    // The device's bytes from its start, blockSize() bytes at a time. A null codec decodes
    // UTF-8. One byte order mark at the start is dropped, and a second one right after it
    // (a file saved twice with a mark) as well. The device must stay open and seekable.
    // A device that ends before the size it had here (a file cut short while it is read)
    // ends the text with an error rather than handing out part of it as the whole.
    TextBlocks(QIODevice *device, QTextCodec *codec);
    ~TextBlocks();
    TextBlocks(const TextBlocks &) = delete;
    TextBlocks &operator=(const TextBlocks &) = delete;

    // The next block of characters, valid until the next call or rewind(); empty at the end
    // of the text, after a read error (hasError()) or when a NUL character was refused
    // (foundNul()).
    QStringView next();
    // A block for a reader that can take ASCII bytes as they are: a block of a UTF-8 file
    // that holds only ASCII comes undecoded (ascii and asciiSize set, chars empty), any other
    // as next() gives it. Valid until the next call or rewind().
    struct Block {
        QStringView chars;
        const char *ascii = nullptr;
        qsizetype asciiSize = 0;
        bool isEmpty() const { return chars.isEmpty() && asciiSize == 0; }
    };
    Block nextBlock();
    // Back to the start of the text (the device is seeked to 0); clears the error flags.
    void rewind();

    // With refuse on, decoding a NUL character ends the text and sets foundNul(): text
    // files hold none, so one means binary data.
    void setRefuseNul(bool refuse) { m_refuseNul = refuse; }
    // With unfold on, a line break (LF or CR LF) followed by a space or a tab is taken out of
    // a device's bytes before they are decoded: a writer that folds long lines at a number of
    // bytes may cut a character in two there, and it reads whole once joined. Only for
    // encodings in which those are single ASCII bytes (not UTF-16 or UTF-32); text in memory
    // is left as it is (its reader unfolds the characters).
    void setUnfoldLines(bool unfold) { m_unfold = unfold; }
    bool foundNul() const { return m_foundNul; }
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // Whether bytes that are not valid in the encoding were met (each decoded as U+FFFD)
    // since the start.
    bool hadInvalidBytes() const { return m_invalidBytes; }
    // Characters handed out since the start.
    qint64 charsRead() const { return m_charsRead; }

    // The block size in bytes (device) or characters (text in memory) used by new objects;
    // tests set small sizes so that short texts cross block edges. 0 restores the default.
    static void setDefaultBlockSize(int size);
    static int blockSize();

    // --- Parts of a file, for readers that work through one file on several threads ---

    // True for a text over a regular file that parts can be read from (range(), bytesAt()).
    bool canReadRanges() const { return m_fd >= 0 && m_fileBytes >= 0; }
    // The size the file had when this text was made (-1 for a sequential device or text in
    // memory).
    qint64 fileSize() const { return m_fileBytes; }
    // The codec the bytes are decoded with; null for UTF-8.
    QTextCodec *codec() const { return m_codec; }
    // A text over the bytes [from, to) of this text's file, decoded as this text decodes
    // them (a decoder of its own) and refusing NUL as this text does. With toEnd it goes on
    // past `to` to wherever the file ends, as a whole read does. Byte order marks are dropped
    // only at offset 0. Reads with positioned reads on the open file, so that texts over
    // different parts can be read on different threads. canReadRanges() must be true;
    // `from` must start a character.
    std::unique_ptr<TextBlocks> range(qint64 from, qint64 to, bool toEnd) const;
    // Up to size raw bytes of the file at offset (a positioned read: safe on any thread);
    // the number read, 0 at the end, -1 on an error (errorText gets the reason).
    qint64 bytesAt(qint64 offset, char *buffer, qint64 size, QString *errorText) const;
    // Takes over the fault flags of a part (foundNul(), the error, hadInvalidBytes()), so
    // that a read made of parts reports as a read of the whole does.
    void takeFaultsOf(const TextBlocks &part);

private:
    // Decodes the next block of the device into m_chars; false at the end.
    bool decodeNext();
    // UTF-8 bytes to m_chars: ASCII widened directly, the rest through Qt's decoder.
    void decodeUtf8(const char *bytes, qsizetype length);
    bool hasNul(const char *bytes, qsizetype length) const;
    // With unfold: takes the folds out of the first `length` bytes of the buffer and returns
    // their new length; `held` is set to the bytes at its end that may start a fold the next
    // block ends (none at the device's end).
    qsizetype unfoldBytes(qsizetype length, qsizetype *held);
    static bool isAscii(const char *bytes, qsizetype length);

    TextBlocks() = default;
    // Fills the buffer from the device or, for a part, from the file at the part's position.
    qint64 readBytes(char *buffer, qint64 size);

    QStringView m_text;
    qsizetype m_textPos = 0;
    QIODevice *m_device = nullptr;
    QTextCodec *m_codec = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;
    std::vector<char> m_bytes;
    // Bytes of an incomplete UTF-8 sequence at the end of the last block, and with unfold a
    // line break there that the next block's first byte may make a fold.
    qsizetype m_carried = 0;
    bool m_unfold = false;
    QString m_chars;
    // Set by nextBlock(): an all-ASCII block of UTF-8 stays in m_bytes, its size here.
    bool m_takeAscii = false;
    qsizetype m_asciiSize = 0;
    bool m_deviceAtEnd = false;
    // Byte order marks still to be dropped at the start of the text.
    int m_marksLeft = 0;
    bool m_refuseNul = false;
    bool m_foundNul = false;
    bool m_invalidBytes = false;
    QString m_error;
    qint64 m_charsRead = 0;
    // The device's size when the text was made (-1 for a sequential device), the bytes this
    // text expects (the part's length for a part) and the bytes read from it since the start.
    qint64 m_fileBytes = -1;
    qint64 m_expectedBytes = -1;
    qint64 m_bytesRead = 0;
    // The open file's descriptor (-1 when the device is no file); for a part, its bytes
    // [m_rangeFrom, m_rangeTo) or, with m_rangeToEnd, from m_rangeFrom to the file's end.
    int m_fd = -1;
    bool m_isRange = false;
    bool m_rangeToEnd = false;
    qint64 m_rangeFrom = 0;
    qint64 m_rangeTo = 0;
};
