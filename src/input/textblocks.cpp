#include "input/textblocks.h"

#include "data/textutils.h"

#include <QFileDevice>
#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

// Blocks small enough that a decoded block is still in the cache when it is parsed.
constexpr int defaultSize = 64 * 1024;
int blockSizeSetting = 0;

constexpr ushort byteOrderMark = 0xfeff;

// The length of the bytes that end in complete UTF-8 sequences: an incomplete sequence at
// the end waits for the next block.
qsizetype completeUtf8Length(const char *bytes, qsizetype length)
{
    qsizetype k = length;
    int continuation = 0;
    while (k > 0 && continuation < 3 && (uchar(bytes[k - 1]) & 0xc0) == 0x80) {
        --k;
        ++continuation;
    }
    if (k == 0)
        return length;
    const uchar lead = uchar(bytes[k - 1]);
    const int needed = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    return needed > 1 && length - (k - 1) < needed ? k - 1 : length;
}

} // namespace

TextBlocks::TextBlocks(QStringView text) : m_text(text) {}

TextBlocks::TextBlocks(QIODevice *device, QTextCodec *codec) : m_device(device), m_codec(codec)
{
    if (!device->isSequential()) {
        m_expectedBytes = device->size();
        m_fileBytes = m_expectedBytes;
    }
    if (auto *file = qobject_cast<QFileDevice *>(device))
        m_fd = file->handle();
    rewind();
}

std::unique_ptr<TextBlocks> TextBlocks::range(qint64 from, qint64 to, bool toEnd) const
{
    std::unique_ptr<TextBlocks> part(new TextBlocks());
    part->m_codec = m_codec;
    part->m_fd = m_fd;
    part->m_fileBytes = m_fileBytes;
    part->m_isRange = true;
    part->m_rangeFrom = from;
    part->m_rangeTo = to;
    part->m_rangeToEnd = toEnd;
    part->m_expectedBytes = to - from;
    part->m_refuseNul = m_refuseNul;
    part->rewind();
    return part;
}

qint64 TextBlocks::bytesAt(qint64 offset, char *buffer, qint64 size, QString *errorText) const
{
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, size_t(size), off_t(offset));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR) {
            if (errorText)
                *errorText = qt_error_string(errno);
            return -1;
        }
    }
}

qint64 TextBlocks::readBytes(char *buffer, qint64 size)
{
    if (!m_isRange)
        return m_device->read(buffer, size);
    if (!m_rangeToEnd)
        size = std::min(size, m_rangeTo - m_rangeFrom - m_bytesRead);
    if (size <= 0)
        return 0;
    return bytesAt(m_rangeFrom + m_bytesRead, buffer, size, &m_error);
}

void TextBlocks::takeFaultsOf(const TextBlocks &part)
{
    m_foundNul = m_foundNul || part.m_foundNul;
    m_invalidBytes = m_invalidBytes || part.m_invalidBytes;
    if (m_error.isEmpty())
        m_error = part.m_error;
}

TextBlocks::~TextBlocks() = default;

void TextBlocks::setDefaultBlockSize(int size)
{
    blockSizeSetting = std::max(0, size);
}

int TextBlocks::blockSize()
{
    return blockSizeSetting > 0 ? blockSizeSetting : defaultSize;
}

void TextBlocks::rewind()
{
    m_textPos = 0;
    m_charsRead = 0;
    m_foundNul = false;
    m_invalidBytes = false;
    m_error.clear();
    if (!m_device && !m_isRange)
        return;
    if (m_device && !m_device->seek(0))
        m_error = m_device->errorString();
    m_carried = 0;
    m_bytesRead = 0;
    m_deviceAtEnd = false;
    // Only the first character of a file can be a byte order mark: Qt's decoders drop it
    // themselves, the UTF-8 path here. A U+FEFF anywhere else is a character of the text,
    // and so is one at the start of a part that starts inside the file.
    const bool atStart = !m_isRange || m_rangeFrom == 0;
    m_decoder.reset(m_codec ? m_codec->makeDecoder(atStart ? QTextCodec::DefaultConversion
                                                           : QTextCodec::IgnoreHeader)
                            : nullptr);
    m_marksLeft = atStart && !m_codec ? 1 : 0;
}

QStringView TextBlocks::next()
{
    if (m_foundNul || hasError())
        return QStringView();
    for (;;) {
        QStringView block;
        if (m_device || m_isRange) {
            if (!decodeNext())
                return QStringView();
            if (m_asciiSize > 0) {
                // For nextBlock(): the bytes are the characters, and no mark starts them.
                m_marksLeft = 0;
                m_charsRead += m_asciiSize;
                return QStringView();
            }
            block = m_chars;
        } else {
            if (m_textPos >= m_text.size())
                return QStringView();
            const qsizetype n = std::min(qsizetype(blockSize()), m_text.size() - m_textPos);
            block = m_text.mid(m_textPos, n);
            m_textPos += n;
        }
        while (m_marksLeft > 0 && !block.isEmpty()) {
            if (block.front().unicode() != byteOrderMark) {
                m_marksLeft = 0;
                break;
            }
            block = block.mid(1);
            --m_marksLeft;
        }
        if (block.isEmpty())
            continue;
        m_charsRead += block.size();
        return block;
    }
}

TextBlocks::Block TextBlocks::nextBlock()
{
    m_takeAscii = (m_device || m_isRange) && !m_codec;
    m_asciiSize = 0;
    Block block;
    block.chars = next();
    if (m_asciiSize > 0) {
        block.ascii = m_bytes.data();
        block.asciiSize = m_asciiSize;
    }
    m_takeAscii = false;
    return block;
}

bool TextBlocks::isAscii(const char *bytes, qsizetype length)
{
    qsizetype i = 0;
#ifdef __SSE2__
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    uchar rest = 0;
    for (; i < length; ++i)
        rest |= uchar(bytes[i]);
    return rest < 0x80;
}

bool TextBlocks::hasNul(const char *bytes, qsizetype length) const
{
    return m_refuseNul && memchr(bytes, 0, size_t(length)) != nullptr;
}

bool TextBlocks::decodeNext()
{
    m_asciiSize = 0;
    if (m_deviceAtEnd && m_carried == 0)
        return false;
    const int size = blockSize();
    // Room for the bytes carried over: an incomplete UTF-8 sequence and a line break.
    if (m_bytes.size() < size_t(size) + 8)
        m_bytes.resize(size_t(size) + 8);
    qint64 got = 0;
    if (!m_deviceAtEnd) {
        got = readBytes(m_bytes.data() + m_carried, size);
        if (got < 0) {
            if (m_device)
                m_error = m_device->errorString();
            return false;
        }
        m_bytesRead += got;
        if (got == 0) {
            m_deviceAtEnd = true;
            if (m_bytesRead < m_expectedBytes) {
                // For a part: where in the whole file the bytes ended.
                m_error = QStringLiteral("the file was cut short while it was read (%1 of %2 "
                                         "bytes)")
                              .arg(m_rangeFrom + m_bytesRead)
                              .arg(m_isRange ? m_fileBytes : m_expectedBytes);
                return false;
            }
        }
    }
    qsizetype held = 0;
    qsizetype n = m_carried + qsizetype(got);
    if (m_unfold)
        n = unfoldBytes(n, &held);
    if (n == 0) {
        m_carried = 0;
        if (m_deviceAtEnd)
            return false;
        // A block of folds only: nothing to hand out yet.
        m_chars.clear();
        return true;
    }
    if (m_decoder) {
        // (The decoder's overload with a target appends for some codecs.)
        m_chars = m_decoder->toUnicode(m_bytes.data(), int(n - held));
        m_carried = held;
        if (held > 0)
            memmove(m_bytes.data(), m_bytes.data() + n - held, size_t(held));
        if (m_decoder->hasFailure())
            m_invalidBytes = true;
        if (m_refuseNul &&
            std::find(m_chars.cbegin(), m_chars.cend(), QChar(0)) != m_chars.cend()) {
            m_foundNul = true;
            return false;
        }
        return true;
    }
    if (hasNul(m_bytes.data(), n)) {
        m_foundNul = true;
        return false;
    }
    if (m_takeAscii && held == 0 && isAscii(m_bytes.data(), n)) {
        // Nothing carried over: an incomplete sequence at the end is no ASCII.
        m_carried = 0;
        m_asciiSize = n;
        return true;
    }
    const qsizetype complete = m_deviceAtEnd ? n : completeUtf8Length(m_bytes.data(), n - held);
    decodeUtf8(m_bytes.data(), complete);
    m_carried = n - complete;
    if (m_carried > 0)
        memmove(m_bytes.data(), m_bytes.data() + complete, size_t(m_carried));
    return true;
}

qsizetype TextBlocks::unfoldBytes(qsizetype length, qsizetype *held)
{
    *held = 0;
    if (m_codec) {
        // A line break is two or four bytes in UTF-16 and UTF-32: their text is unfolded as
        // characters by the reader.
        const int mib = m_codec->mibEnum();
        if ((mib >= 1013 && mib <= 1015) || (mib >= 1017 && mib <= 1019))
            return length;
    }
    char *bytes = m_bytes.data();
    qsizetype out = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '\n' && i + 1 < length && (bytes[i + 1] == ' ' || bytes[i + 1] == '\t')) {
            if (out > 0 && bytes[out - 1] == '\r')
                --out;
            ++i;
            continue;
        }
        bytes[out++] = c;
    }
    if (!m_deviceAtEnd && out > 0) {
        // A break at the end is a fold when the next block starts with a space or a tab.
        if (bytes[out - 1] == '\n')
            *held = out >= 2 && bytes[out - 2] == '\r' ? 2 : 1;
        else if (bytes[out - 1] == '\r')
            *held = 1;
    }
    return out;
}

void TextBlocks::decodeUtf8(const char *bytes, qsizetype length)
{
    m_chars.resize(int(length));
    ushort *out = reinterpret_cast<ushort *>(m_chars.data());
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        if (_mm_movemask_epi8(v) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < length && uchar(bytes[i]) < 0x80; ++i)
        out[i] = uchar(bytes[i]);
    if (i < length) {
        // Qt's decoder for the rest: the same characters (and replacement characters for
        // malformed bytes) as a stream decoding the file would give.
        const QString rest = utf8Text(bytes + i, length - i);
        // A replacement character that the bytes do not spell out (EF BF BD) stands for
        // malformed bytes.
        if (!m_invalidBytes) {
            const int replaced = int(rest.count(QChar(0xFFFD)));
            if (replaced > 0) {
                const QByteArray tail = QByteArray::fromRawData(bytes + i, int(length - i));
                int spelled = 0;
                for (int at = tail.indexOf("\xEF\xBF\xBD"); at >= 0;
                     at = tail.indexOf("\xEF\xBF\xBD", at + 3))
                    ++spelled;
                m_invalidBytes = replaced > spelled;
            }
        }
        memcpy(out + i, rest.constData(), size_t(rest.size()) * sizeof(QChar));
        m_chars.resize(int(i + rest.size()));
    }
}
