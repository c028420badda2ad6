#pragma once

// A part of a package compressed as it is written: the bytes are cut into blocks that
// worker threads deflate side by side (each block primed with the 32 KB before it, so the
// result packs as tight as one stream), and the compressed blocks are kept in order with
// the checksum and sizes a zip entry needs. The uncompressed part is never held whole.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class XlDeflateRecording;

class XlDeflateStream
{
public:
    // level: zlib's compression level (1 the fastest); threads: the most blocks deflated at
    // once (0 for the machine's cores).
    explicit XlDeflateStream(int level = 1, int threads = 0);
    ~XlDeflateStream();
    XlDeflateStream(const XlDeflateStream &) = delete;
    XlDeflateStream &operator=(const XlDeflateStream &) = delete;

    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // Where the caller may write up to `size` bytes straight into the stream's buffer; the
    // bytes count once commit() is given the end of what was written.
    char *reserve(qint64 size) { return m_limit - m_cursor >= size ? m_cursor : grow(size); }
    void commit(char *end)
    {
        m_cursor = end;
        if (m_cursor - m_start >= blockSize)
            submit(false);
    }

    // Reservations of at most this many bytes always fit in the block being filled.
    static constexpr qint64 reserveSlack = 64 << 10;

    // Writes made ahead into a recording (on another thread, say), taken in as if each of
    // its reservations and commits had been made here in turn: the blocks are cut where
    // they would have been.
    void replay(const XlDeflateRecording &recording);

    // Deflates the rest and waits for every block. False with errorString() when zlib failed
    // or memory ran out.
    bool finish();

    quint32 crc() const { return m_crc; }
    qint64 size() const { return m_size; }
    qint64 compressedSize() const { return m_compressedSize; }
    // The compressed blocks in order, after finish(): together one raw deflate stream.
    const std::vector<QByteArray> &blocks() const { return m_blocks; }
    QString errorString() const { return m_error; }

private:
    static constexpr int blockSize = 1 << 20;
    struct Block;
    struct Pool;
    struct Compressor;

    static void deflateBlock(Block &block, int level, Compressor &compressor);
    char *grow(qint64 size);
    std::unique_ptr<char[]> takeBuffer(qint64 size);
    void submit(bool last);
    void collect(Block &block);

    int m_level;
    int m_threads;
    std::unique_ptr<char[]> m_buffer; // the block being filled
    qint64 m_capacity = 0;
    char *m_start = nullptr;
    char *m_cursor = nullptr;
    char *m_limit = nullptr;
    QByteArray m_window; // the last 32 KB written: they prime the next block
    std::unique_ptr<Pool> m_pool;
    std::vector<QByteArray> m_blocks;
    quint32 m_crc = 0;
    qint64 m_size = 0;
    qint64 m_compressedSize = 0;
    QString m_error;
    bool m_finished = false;
};

// Writes for a stream made ahead into a buffer of their own, with the stream's reserve()
// and commit() (each reserve() followed by its commit()), and replayed into the stream
// later. Where each commit ended and the size of every reservation beyond the stream's
// slack are kept: both decide where the stream cuts its blocks.
class XlDeflateRecording
{
public:
    char *reserve(qint64 size)
    {
        if (size > XlDeflateStream::reserveSlack)
            m_large.push_back(Reservation{m_ends.size(), size});
        const qint64 used = this->used();
        if (m_capacity - used < size)
            grow(used + size);
        return m_data.get() + used;
    }
    void commit(char *end) { m_ends.push_back(end - m_data.get()); }
    // Forgets what was written; the buffer stays for the next writes.
    void clear()
    {
        m_ends.clear();
        m_large.clear();
    }
    qint64 used() const { return m_ends.empty() ? 0 : m_ends.back(); }

private:
    friend class XlDeflateStream;
    struct Reservation {
        size_t commit; // the index of the commit it preceded
        qint64 size;
    };
    void grow(qint64 size);

    std::unique_ptr<char[]> m_data;
    qint64 m_capacity = 0;
    std::vector<qint64> m_ends;
    std::vector<Reservation> m_large;
};
