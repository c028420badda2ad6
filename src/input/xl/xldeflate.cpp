#include "input/xl/xldeflate.h"

#include "data/idlecores.h"
#include "data/parallelwork.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

namespace
{

// Room past a block's end, so that a reservation near the end still fits.
constexpr qint64 blockSlack = XlDeflateStream::reserveSlack;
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

// A compressor's state and output buffer, kept from block to block by the thread that
// deflates them: made afresh for each block they cost a page fault for every page touched.
struct XlDeflateStream::Compressor {
    z_stream z;
    bool started = false;
    std::unique_ptr<char[]> output;
    size_t capacity = 0;

    Compressor() { std::memset(&z, 0, sizeof z); }
    ~Compressor() { stop(); }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;

    // Ready for a new stream, as a freshly made one is.
    bool start(int level)
    {
        if (started)
            return deflateReset(&z) == Z_OK;
        std::memset(&z, 0, sizeof z);
        started = deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return started;
    }
    void stop()
    {
        if (started)
            deflateEnd(&z);
        started = false;
    }
    // Room for `size` bytes of output, the first `kept` of those written so far kept.
    void reserve(size_t size, size_t kept)
    {
        if (capacity >= size)
            return;
        std::unique_ptr<char[]> bigger(new char[size]);
        if (kept > 0)
            std::memcpy(bigger.get(), output.get(), kept);
        output = std::move(bigger);
        capacity = size;
    }
};

// One block as a piece of a raw deflate stream: ended by a sync flush so that the next
// block's bytes follow on a byte boundary, or by the final block when it is the last.
void XlDeflateStream::deflateBlock(Block &block, int level, Compressor &compressor)
{
    const auto *in = reinterpret_cast<const Bytef *>(block.input.get());
    const uInt inSize = uInt(block.length);
    block.crc = quint32(crc32(0, in, inSize));
    if (!compressor.start(level)) {
        compressor.stop();
        block.error = QStringLiteral("the compressor could not start");
        return;
    }
    z_stream &z = compressor.z;
    if (!block.dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(block.dictionary.constData()),
                             uInt(block.dictionary.size()));
    try {
        compressor.reserve(size_t(deflateBound(&z, inSize)) + 64, 0);
        z.next_in = const_cast<Bytef *>(in);
        z.avail_in = inSize;
        size_t produced = 0;
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(compressor.output.get()) + produced;
            z.avail_out = uInt(compressor.capacity - produced);
            const int result = deflate(&z, block.last ? Z_FINISH : Z_SYNC_FLUSH);
            produced = compressor.capacity - z.avail_out;
            if (result == Z_STREAM_ERROR) {
                block.error = QStringLiteral("the compressor failed");
                compressor.stop();
                break;
            }
            if (block.last ? result == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0))
                break;
            compressor.reserve(compressor.capacity + (64 << 10), produced);
        }
        block.output = QByteArray(compressor.output.get(), int(produced));
    } catch (const std::bad_alloc &) {
        // The stream is left part way: the next block starts the compressor afresh.
        compressor.stop();
        block.error = QStringLiteral("out of memory");
    }
    block.dictionary.clear();
}

// Workers that deflate the blocks handed to them; results are taken in order, and the
// blocks' buffers are handed back for the next blocks. Without a thread to be had, blocks
// are deflated as they are handed over.
struct XlDeflateStream::Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::deque<std::shared_ptr<Block>> queue;   // waiting for a worker
    std::deque<std::shared_ptr<Block>> pending; // every block not yet taken, in order
    std::vector<std::unique_ptr<char[]>> spare;
    bool closing = false;
    int level = 1;
    // The compressor of blocks deflated as they come (no worker).
    std::unique_ptr<Compressor> here;
    ConcurrentTasks workers;

    Pool(int count, int level) : level(level)
    {
        try {
            for (int i = 0; i < count && workers.start([this] { run(); }); ++i) {
            }
        } catch (...) {
            close();
            throw;
        }
        if (workers.running() == 0)
            here = std::make_unique<Compressor>();
    }
    ~Pool() { close(); }
    void close()
    {
        {
            // A stream given up part way (a stopped save) leaves its waiting blocks undone.
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            queue.clear();
        }
        work.notify_all();
        workers.join();
    }
    // Marks a block deflated, its buffer kept for a later block (under the lock).
    void done(Block &block)
    {
        block.done = true;
        if (block.capacity == blockSize + blockSlack) {
            try {
                spare.push_back(std::move(block.input));
            } catch (const std::bad_alloc &) {
                // The buffer is freed instead.
            }
        }
        block.input.reset();
    }
    void run()
    {
        Compressor compressor;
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
            deflateBlock(*block, level, compressor);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done(*block);
            }
            finished.notify_all();
        }
    }
    void add(std::shared_ptr<Block> block)
    {
        if (here) {
            deflateBlock(*block, level, *here);
            std::lock_guard<std::mutex> lock(mutex);
            done(*block);
            pending.push_back(std::move(block));
            return;
        }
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
    : m_level(level), m_threads(threads > 0 ? threads : qBound(1, usableProcessorCores(), 8))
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

void XlDeflateStream::replay(const XlDeflateRecording &recording)
{
    const char *data = recording.m_data.get();
    const qint64 *ends = recording.m_ends.data();
    const size_t count = recording.m_ends.size();
    const auto &large = recording.m_large;
    size_t nextLarge = 0;
    qint64 done = 0;
    size_t i = 0;
    while (i < count) {
        const size_t largeAt = nextLarge < large.size() ? large[nextLarge].commit : count;
        if (m_cursor && i < largeAt) {
            // The commits that leave the block short of its size, none with a large
            // reservation: a small reservation always fits, so they are copied at once.
            const qint64 room = blockSize - (m_cursor - m_start);
            const size_t end =
                size_t(std::lower_bound(ends + i, ends + largeAt, done + room) - ends);
            if (end > i) {
                const qint64 n = ends[end - 1] - done;
                std::memcpy(m_cursor, data + done, size_t(n));
                m_cursor += n;
                done = ends[end - 1];
                i = end;
                continue;
            }
        }
        // One commit as it was made: a large reservation as large (it may start a block), a
        // small one as any small one (where no block is open it opens one of the usual size).
        const qint64 length = ends[i] - done;
        const qint64 reserved = i == largeAt ? large[nextLarge++].size : qMax<qint64>(length, 1);
        char *p = reserve(reserved);
        std::memcpy(p, data + done, size_t(length));
        commit(p + length);
        done = ends[i];
        ++i;
    }
}

void XlDeflateRecording::grow(qint64 size)
{
    const qint64 capacity = qMax(qMax<qint64>(size, 1 << 20), m_capacity * 2);
    std::unique_ptr<char[]> data(new char[size_t(capacity)]);
    if (const qint64 used = this->used())
        std::memcpy(data.get(), m_data.get(), size_t(used));
    m_data = std::move(data);
    m_capacity = capacity;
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
        Compressor compressor;
        deflateBlock(*block, m_level, compressor);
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
