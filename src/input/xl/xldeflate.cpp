#include "input/xl/xldeflate.h"

#include <QThread>

#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace
{

// Room past a block's end, so that a reservation near the end still fits.
constexpr qint64 blockSlack = 64 << 10;
constexpr int window = 32 << 10;

} // namespace

struct XlDeflateStream::Block {
    std::unique_ptr<char[]> input;
    qint64 capacity = 0;
    qint64 length = 0;
    QByteArray dictionary; // the 32 KB before the block
    bool last = false;
    QByteArray output;
    quint32 crc = 0;
    QString error;
    bool done = false;
};

// One block as a piece of a raw deflate stream: ended by a sync flush so that the next
// block's bytes follow on a byte boundary, or by the final block when it is the last.
void XlDeflateStream::deflateBlock(Block &block, int level)
{
    const auto *in = reinterpret_cast<const Bytef *>(block.input.get());
    const uInt inSize = uInt(block.length);
    block.crc = quint32(crc32(0, in, inSize));
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        block.error = QStringLiteral("the compressor could not start");
        return;
    }
    if (!block.dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(block.dictionary.constData()),
                             uInt(block.dictionary.size()));
    try {
        block.output.resize(int(deflateBound(&z, inSize)) + 64);
    } catch (const std::bad_alloc &) {
        deflateEnd(&z);
        block.error = QStringLiteral("out of memory");
        return;
    }
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = inSize;
    int produced = 0;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(block.output.data()) + produced;
        z.avail_out = uInt(block.output.size() - produced);
        const int result = deflate(&z, block.last ? Z_FINISH : Z_SYNC_FLUSH);
        produced = block.output.size() - int(z.avail_out);
        if (result == Z_STREAM_ERROR) {
            block.error = QStringLiteral("the compressor failed");
            break;
        }
        if (block.last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
            break;
        block.output.resize(block.output.size() + (64 << 10));
    }
    deflateEnd(&z);
    block.output.resize(produced);
    block.output.squeeze();
    block.dictionary.clear();
}

// Workers that deflate the blocks handed to them; results are taken in order, and the
// blocks' buffers are handed back for the next blocks.
struct XlDeflateStream::Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::deque<std::shared_ptr<Block>> queue;   // waiting for a worker
    std::deque<std::shared_ptr<Block>> pending; // every block not yet taken, in order
    std::vector<std::unique_ptr<char[]>> spare;
    std::vector<std::thread> threads;
    bool closing = false;
    int level = 1;

    Pool(int count, int level) : level(level)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] { run(); });
    }
    ~Pool()
    {
        {
            // A stream given up part way (a stopped save) leaves its waiting blocks undone.
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            queue.clear();
        }
        work.notify_all();
        for (std::thread &t : threads)
            t.join();
    }
    void run()
    {
        for (;;) {
            std::shared_ptr<Block> block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work.wait(lock, [this] { return closing || !queue.empty(); });
                if (queue.empty())
                    return;
                block = queue.front();
                queue.pop_front();
            }
            deflateBlock(*block, level);
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (block->capacity == blockSize + blockSlack)
                    spare.push_back(std::move(block->input));
                block->input.reset();
                block->done = true;
            }
            finished.notify_all();
        }
    }
    void add(std::shared_ptr<Block> block)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(block);
            pending.push_back(std::move(block));
        }
        work.notify_one();
    }
    // The oldest block once it is deflated (null when none is pending).
    std::shared_ptr<Block> takeOldest()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (pending.empty())
            return nullptr;
        finished.wait(lock, [this] { return pending.front()->done; });
        std::shared_ptr<Block> block = pending.front();
        pending.pop_front();
        return block;
    }
    int pendingCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(pending.size());
    }
    std::unique_ptr<char[]> takeSpare()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (spare.empty())
            return nullptr;
        std::unique_ptr<char[]> buffer = std::move(spare.back());
        spare.pop_back();
        return buffer;
    }
};

XlDeflateStream::XlDeflateStream(int level, int threads)
    : m_level(level), m_threads(threads > 0 ? threads : qBound(1, QThread::idealThreadCount(), 8))
{
}

XlDeflateStream::~XlDeflateStream() = default;

std::unique_ptr<char[]> XlDeflateStream::takeBuffer(qint64 size)
{
    // Buffers of deflated blocks are used again: fresh memory costs a page fault for every
    // page written.
    if (size == blockSize + blockSlack && m_pool) {
        if (std::unique_ptr<char[]> buffer = m_pool->takeSpare())
            return buffer;
    }
    return std::unique_ptr<char[]>(new char[size_t(size)]);
}

char *XlDeflateStream::grow(qint64 size)
{
    if (m_cursor != m_start)
        submit(false);
    m_capacity = qMax<qint64>(blockSize, size) + blockSlack;
    m_buffer = takeBuffer(m_capacity);
    m_start = m_cursor = m_buffer.get();
    m_limit = m_start + m_capacity;
    return m_cursor;
}

void XlDeflateStream::write(const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 n = qMin<qint64>(size, blockSize);
        char *out = reserve(n);
        std::memcpy(out, data, size_t(n));
        commit(out + n);
        data += n;
        size -= n;
    }
}

void XlDeflateStream::submit(bool last)
{
    auto block = std::make_shared<Block>();
    block->length = m_cursor - m_start;
    block->input = std::move(m_buffer);
    block->capacity = m_capacity;
    block->dictionary = m_window;
    block->last = last;
    // The next block is primed with the end of this one (and of those before, when short).
    if (block->length >= window) {
        m_window = QByteArray(m_start + block->length - window, window);
    } else if (block->length > 0) {
        m_window.append(m_start, int(block->length));
        if (m_window.size() > window)
            m_window = m_window.right(window);
    }
    m_start = m_cursor = m_limit = nullptr;
    m_capacity = 0;

    // A part of one block (most parts) is deflated here; more go to the workers.
    if (last && !m_pool) {
        deflateBlock(*block, m_level);
        collect(*block);
        return;
    }
    if (!m_pool)
        m_pool = std::make_unique<Pool>(m_threads, m_level);
    m_pool->add(std::move(block));
    // A bounded number of blocks in flight keeps memory small whatever the part's size.
    while (m_pool->pendingCount() > 2 * m_threads)
        collect(*m_pool->takeOldest());
}

void XlDeflateStream::collect(Block &block)
{
    if (!block.error.isEmpty() && m_error.isEmpty())
        m_error = block.error;
    m_crc =
        m_size == 0 ? block.crc : quint32(crc32_combine(m_crc, block.crc, z_off_t(block.length)));
    m_size += block.length;
    m_compressedSize += block.output.size();
    m_blocks.push_back(std::move(block.output));
}

bool XlDeflateStream::finish()
{
    if (m_finished)
        return m_error.isEmpty();
    m_finished = true;
    try {
        submit(true);
        if (m_pool) {
            while (std::shared_ptr<Block> block = m_pool->takeOldest())
                collect(*block);
            m_pool.reset();
        }
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("out of memory");
    }
    m_window.clear();
    m_buffer.reset();
    return m_error.isEmpty();
}
