#include "output/delimitedwriter.h"

#include "data/dataset.h"
#include "data/delimitedlinebuilder.h"
#include "data/delimitedtext.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "graph/node.h"
#include "output/textwriteframe.h"
#include "output/unwritablecharacters.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <vector>

namespace
{

// Lines are gathered into blocks of about this many characters (UTF-8: bytes) before they go
// to the stream (or the device), which then takes a whole block at once.
constexpr int BlockSize = 1 << 16;
// The bytes a thread's batch may take before the thread leaves the rest of it to the writing
// thread (large rows), so that the buffers of a round stay well within memory.
constexpr qint64 BatchBudget = qint64(1) << 24;

// Rows ahead of the one being written whose cell texts (and, twice as far ahead, whose cell
// lists) are fetched into the cache early: cells live scattered in the string pools, and
// waiting for each one's memory otherwise takes most of the writing time.
constexpr int PrefetchRows = 4;
// The rows between the steps of loading a selection's texts ahead (see CompactRows).
constexpr int SelectionAheadRows = 4;

// Tables from this many rows on are encoded in batches of batchRows on several threads.
constexpr int DefaultMinParallelRows = 65536;
constexpr int DefaultBatchRows = 16384;
// More threads than this gain nothing: the device takes the bytes on one.
constexpr int MaxThreads = 8;
// Below this many rows per thread another thread saves little time (the device and the
// commit's flush to the disk take most of it) for the processor time it costs; rows scattered
// over a large source (see CompactRows) are not held to it.
constexpr int RowsPerThread = 262144;
int minParallelRowsSetting = 0;
int batchRowsSetting = 0;
qint64 lineBytesSetting = 0;
qint64 cellBytesSetting = 0;
qint64 batchBytesSetting = 0;

// The codec number of UTF-8, whose lines are encoded without the codec.
constexpr int Utf8Mib = 106;
const char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The rows of a dataset's compact columns, read piece by piece (a selection's rows through
// its map); a column whose cells were made meanwhile is read from its cells.
class CompactRows
{
public:
    CompactRows(const CompactColumns &columns, int count, int rows)
    {
        if (columns.size() != count || count == 0)
            return;
        m_readers.reserve(size_t(count));
        for (const std::shared_ptr<CompactColumn> &column : columns) {
            m_readers.emplace_back(*column);
            const CompactColumn::Reader &reader = m_readers.back();
            // Judged once for all the rows: a selection's rows are scattered alike throughout.
            if (reader.readsThroughMap() && worthLoadingAhead(reader.layout(), rows))
                m_loadedAhead.push_back(m_readers.size() - 1);
        }
        m_used = true;
    }

    bool isUsed() const { return m_used; }
    // True when some column's rows are scattered over a large source (a sort's result): each
    // row then waits for memory, and every thread to spare shortens the write.
    bool isScattered() const { return !m_loadedAhead.empty(); }

    // Encodes rows from `from` on, up to `to`, into out, and returns the row it stopped
    // before: `to`, or an earlier one once out holds budget bytes, or a row whose line is too
    // large to encode whole (DelimitedLineBuilder::MaxLineBytes; out then holds less than
    // budget). Calls may run on several threads: each reads with readers of its own, which
    // keep the piece they are in.
    int appendUtf8(const DelimitedLineBuilder &builder, QByteArray &out, int from, int to,
                   const QByteArray &lineEnd, qint64 budget, int *changed, int *unwritable) const
    {
        std::vector<CompactColumn::Reader> readers = m_readers;
        if (!isScattered())
            return appendInOrder(readers, builder, out, from, to, lineEnd, budget, changed,
                                 unwritable);
        // A selection (a sort's result) reads its rows scattered over the arenas: what each
        // row's texts need is loaded in steps a few rows ahead, so that the rows wait for
        // memory together rather than one after another.
        std::vector<const CompactColumn::Reader *> mapped;
        for (const size_t c : m_loadedAhead)
            mapped.push_back(&readers[c]);
        std::vector<CompactText> cells(readers.size());
        for (int r = from; r < to; ++r) {
            if (out.size() >= budget)
                return r;
            for (int step = 0; step < 3; ++step) {
                const int ahead = r + (3 - step) * SelectionAheadRows;
                if (ahead < to) {
                    for (const CompactColumn::Reader *reader : mapped)
                        reader->prefetch(ahead, step);
                }
            }
            for (size_t c = 0; c < readers.size(); ++c)
                cells[c] = readers[c].text(r);
            if (!builder.appendUtf8(out, cells.data(), int(cells.size()), lineEnd, changed,
                                    unwritable))
                return r;
        }
        return to;
    }

    // The texts of row r, for a line written cell by cell.
    std::vector<CompactText> rowTexts(int r) const
    {
        std::vector<CompactColumn::Reader> readers = m_readers;
        std::vector<CompactText> cells;
        cells.reserve(readers.size());
        for (CompactColumn::Reader &reader : readers)
            cells.push_back(reader.text(r));
        return cells;
    }

private:
    // Rows read in their pieces' order: a run of rows is located column by column (where
    // each column's texts are, their characters asked for), then encoded row by row. The
    // loads of one column's rows do not wait on one another, so they overlap; row by row,
    // each cell waited for the one before.
    static int appendInOrder(std::vector<CompactColumn::Reader> &readers,
                             const DelimitedLineBuilder &builder, QByteArray &out, int from, int to,
                             const QByteArray &lineEnd, qint64 budget, int *changed,
                             int *unwritable)
    {
        constexpr int RunRows = 64;
        const size_t columns = readers.size();
        std::vector<CompactText> run(columns * RunRows);
        for (int start = from; start < to; start += RunRows) {
            if (out.size() >= budget)
                return start;
            const int count = std::min(RunRows, to - start);
            for (size_t c = 0; c < columns; ++c)
                readers[c].texts(start, count, run.data() + c, columns);
            const int done = builder.appendUtf8(out, run.data(), int(columns), count, lineEnd,
                                                budget, changed, unwritable);
            if (done < count)
                return start + done;
        }
        return to;
    }

    // Loading ahead pays only for rows scattered over arenas too large to stay in the cache:
    // a selection of few source rows (the bottom side of a join, a lookup's values) or one
    // that goes through its rows in rising order (a filter, the top side of a join) is read
    // as fast without it, and the hints would only cost their own work.
    static bool worthLoadingAhead(const CompactColumn::Layout &layout, int rows)
    {
        constexpr qint64 CachedRows = 262144;
        constexpr int Samples = 64;
        qint64 sourceRows = 0;
        for (const CompactColumn::Piece &piece : layout.pieces)
            sourceRows += piece.count;
        if (sourceRows <= CachedRows || rows < 2)
            return false;
        const int step = std::max(1, (rows - 1) / Samples);
        int rising = 0;
        int samples = 0;
        for (int r = 0; r + 1 < rows && samples < Samples; r += step, ++samples) {
            const int at = layout.pieceRow(r);
            const int next = layout.pieceRow(r + 1);
            rising += next >= at && next - at <= 64 ? 1 : 0;
        }
        return rising * 10 < samples * 9;
    }

    bool m_used = false;
    std::vector<CompactColumn::Reader> m_readers;
    // The readers whose rows are loaded ahead (see worthLoadingAhead()).
    std::vector<size_t> m_loadedAhead;
};

} // namespace

void setDelimitedWriterBatches(int minRows, int batchRows)
{
    minParallelRowsSetting = std::max(0, minRows);
    batchRowsSetting = std::max(0, batchRows);
}

void setDelimitedWriterLimits(qint64 lineBytes, qint64 cellBytes, qint64 batchBytes)
{
    lineBytesSetting = std::max<qint64>(0, lineBytes);
    cellBytesSetting = std::max<qint64>(0, cellBytes);
    batchBytesSetting = std::max<qint64>(0, batchBytes);
}

bool writeDelimited(QTextStream &stream, const Dataset &dataset, bool byteOrderMark,
                    const QString &encoding, int delimiter, QChar customDelimiter, int quoting,
                    int lineEnding, bool writeHeader, QString *message, Node *progressItem,
                    QString *error)
{
    TextWriteOptions options;
    options.byteOrderMark = byteOrderMark;
    options.encoding = encoding;
    options.delimiter = delimiter;
    options.customDelimiter = customDelimiter;
    options.quoting = quoting;
    options.lineEnding = lineEnding;
    options.writeHeader = writeHeader;
    WriteProgress progress;
    if (progressItem) {
        progress = [progressItem](qint64 done, qint64 total) {
            progressItem->reportProgress(done, total, 1000, 0.0, 1.0);
        };
    }
    return writeDelimited(stream, dataset, options, message, progress, error);
}

bool DelimitedWriter::write(QTextStream &stream, const Dataset &dataset,
                            const TextWriteOptions &options, const WriteProgress &progress,
                            QString *message, QString *error) const
{
    return writeDelimited(stream, dataset, options, message, progress, error);
}

namespace
{

// What the steps of one delimited write share: where the rows are read from, how a line is
// built, the counts of changed and unwritable values, and whether the device took every byte.
struct DelimitedWriteRun {
    const Dataset &dataset;
    const WriteProgress &progress;
    const DelimitedLineBuilder &builder;
    const CompactRows &compact;
    // The columns' cells, when the rows are not read from compact columns.
    const std::vector<const QString *> &columns;
    const int columnCount;
    const int rows;
    const bool writeHeader;
    int changed = 0;
    // NUL left out and lone surrogates replaced (see DelimitedLineBuilder).
    int unwritable = 0;
    bool written = true;
    // Why the write failed, when a value could not be written (empty for a device error).
    QString failure;

    void prefetchRow(int r) const
    {
        if (compact.isUsed())
            return;
        for (const QString *column : columns)
            __builtin_prefetch(const_cast<QString &>(column[r]).data_ptr());
    }

    // Calls addHeader(names) for the header and addRow(r) for every row, with progress and
    // prefetching.
    template <typename AddHeader, typename AddRow>
    void forEachLine(const AddHeader &addHeader, const AddRow &addRow) const
    {
        if (writeHeader)
            addHeader(dataset.columnNames());
        for (int r = 0; r < rows; ++r) {
            if (progress && r % 1000 == 0)
                progress(r, rows);
            if (r + PrefetchRows < rows)
                prefetchRow(r + PrefetchRows);
            addRow(r);
        }
    }

    // Rows from `from` on into out in UTF-8, as CompactRows::appendUtf8 does: returns the row
    // it stopped before (`to`, a row once out holds budget bytes, or a row too large to
    // encode whole, out then holding less than budget).
    int appendRowsUtf8(QByteArray &out, int from, int to, const QByteArray &lineEnd, qint64 budget,
                       int *changedHere, int *unwritableHere) const
    {
        if (compact.isUsed())
            return compact.appendUtf8(builder, out, from, to, lineEnd, budget, changedHere,
                                      unwritableHere);
        for (int r = from; r < to; ++r) {
            if (out.size() >= budget)
                return r;
            if (r + PrefetchRows < to)
                prefetchRow(r + PrefetchRows);
            if (!builder.appendUtf8(out, columns.data(), columnCount, r, lineEnd, changedHere,
                                    unwritableHere))
                return r;
        }
        return to;
    }

    // The block to the device (unless a write failed before), emptied.
    void flushBlock(QIODevice *device, QByteArray &block)
    {
        if (written && !block.isEmpty())
            written = device->write(block) == block.size();
        block.resize(0);
    }

    // A line too large to encode whole goes to the device cell by cell (the block is empty
    // before and after), so that no buffer holds more than one cell. row is -1 for the header.
    template <typename CellAt>
    void writeLargeLineUtf8(QIODevice *device, QByteArray &block, int row, const CellAt &cellAt,
                            const QByteArray &lineEnd)
    {
        for (int c = 0; c < columnCount && written; ++c) {
            if (!builder.appendCellUtf8(block, cellAt(c), c == 0, &changed, &unwritable)) {
                failure = valueTooLargeMessage(row, c, cellSizeOf(cellAt(c)));
                written = false;
                return;
            }
            flushBlock(device, block);
        }
        block.append(lineEnd);
        flushBlock(device, block);
    }

    void writeLargeRowUtf8(QIODevice *device, QByteArray &block, int r, const QByteArray &lineEnd)
    {
        if (compact.isUsed()) {
            const std::vector<CompactText> cells = compact.rowTexts(r);
            writeLargeLineUtf8(
                device, block, r,
                [&cells](int c) -> const CompactText & { return cells[size_t(c)]; }, lineEnd);
        } else {
            writeLargeLineUtf8(
                device, block, r,
                [this, r](int c) -> const QString & { return columns[size_t(c)][r]; }, lineEnd);
        }
    }

    static int cellSizeOf(const QString &cell) { return cell.size(); }
    static int cellSizeOf(const CompactText &cell) { return cell.size; }

    QString valueTooLargeMessage(int row, int column, int characters) const
    {
        const QString name = dataset.columnName(ColumnIndex(column));
        if (row < 0)
            return QStringLiteral("The name of column %1 '%2' (%3 characters) is too large to "
                                  "write")
                .arg(column + 1)
                .arg(name)
                .arg(characters);
        return QStringLiteral("The value in row %1, column %2 '%3' (%4 characters) is too large "
                              "to write")
            .arg(row + 1)
            .arg(column + 1)
            .arg(name)
            .arg(characters);
    }
};

// Rows [from, to) on this thread: into the block, which goes to the device whenever it holds
// BlockSize bytes; a line too large to encode whole goes out cell by cell. With report, the
// progress is told at every thousandth row.
void writeRowsUtf8(DelimitedWriteRun &run, QIODevice *device, QByteArray &block, int from, int to,
                   const QByteArray &lineEnd, bool report)
{
    constexpr int RowsAtOnce = 1000;
    while (from < to && run.written) {
        if (report && run.progress && from % RowsAtOnce == 0)
            run.progress(from, run.rows);
        const int end = std::min(to, (from / RowsAtOnce + 1) * RowsAtOnce);
        const int next =
            run.appendRowsUtf8(block, from, end, lineEnd, BlockSize, &run.changed, &run.unwritable);
        if (next == from && block.size() < BlockSize) {
            run.flushBlock(device, block);
            run.writeLargeRowUtf8(device, block, from, lineEnd);
            ++from;
            continue;
        }
        from = next;
        if (block.size() >= BlockSize)
            run.flushBlock(device, block);
    }
}

// The threads that encode the rows of a UTF-8 write.
int delimitedWriteThreads(int rows, bool scattered)
{
    const bool forced = minParallelRowsSetting > 0 || batchRowsSetting > 0;
    const int minParallelRows =
        minParallelRowsSetting > 0 ? minParallelRowsSetting : DefaultMinParallelRows;
    const int batchRows = batchRowsSetting > 0 ? batchRowsSetting : DefaultBatchRows;
    const int cores = std::max(1, QThread::idealThreadCount());
    return rows < minParallelRows
               ? 1
               : std::min({MaxThreads, forced ? cores : idleProcessorCores(),
                           (rows + batchRows - 1) / batchRows,
                           forced || scattered ? MaxThreads : std::max(2, rows / RowsPerThread)});
}

// The rows (the header is written before) encoded by `threads` threads, batch by batch.
void writeDelimitedUtf8Parallel(DelimitedWriteRun &run, QIODevice *device,
                                const QByteArray &lineEnd, int threads)
{
    const int batchRows = batchRowsSetting > 0 ? batchRowsSetting : DefaultBatchRows;
    const int rows = run.rows;
    // Each thread encodes one batch of rows into a buffer of its own (the cells are
    // only read); the buffers are written in order once all are done, and the next
    // round of batches follows. Progress is reported between rounds, for the rows of
    // the round ahead. A thread stops early where its buffer holds BatchBudget bytes (large
    // rows): the rest of its batch is then written on this thread, after its buffer.
    std::vector<QByteArray> buffers(static_cast<size_t>(threads));
    std::vector<int> changedIn(static_cast<size_t>(threads), 0);
    std::vector<int> unwritableIn(static_cast<size_t>(threads), 0);
    std::vector<int> batchEnd(static_cast<size_t>(threads), 0);
    std::vector<int> stoppedAt(static_cast<size_t>(threads), 0);
    for (QByteArray &buffer : buffers)
        buffer.reserve(BlockSize);
    // A round's buffers go to the device on a thread of their own while the next
    // round is encoded into the other set, so that the encoding threads never wait
    // for the device (nor the device for them). Only that thread uses the device
    // meanwhile; without a thread to spare, this one writes.
    std::vector<QByteArray> writing(static_cast<size_t>(threads));
    // Reserved, the buffers keep their room when emptied for the next round.
    for (QByteArray &buffer : writing)
        buffer.reserve(BlockSize);
    bool writtenThere = true;
    const auto writeAll = [device](const std::vector<QByteArray> &blocks, bool *ok) {
        for (const QByteArray &block : blocks) {
            if (*ok && !block.isEmpty())
                *ok = device->write(block) == block.size();
        }
    };
    ConcurrentTasks writer;
    const auto waitForWriter = [&]() {
        writer.wait();
        run.written = run.written && writtenThere;
    };
    QByteArray rest;
    const qint64 batchBudget = batchBytesSetting > 0 ? batchBytesSetting : BatchBudget;
    const qint64 round = qint64(threads) * batchRows;
    for (qint64 start = 0; start < rows && run.written; start += round) {
        const int end = int(std::min<qint64>(rows, start + round));
        if (run.progress) {
            for (int r = int((start + 999) / 1000 * 1000); r < end; r += 1000)
                run.progress(r, rows);
        }
        runInParallel(threads, threads - 1, [&](int t) {
            const int from = int(std::min<qint64>(end, start + qint64(t) * batchRows));
            const int to = std::min(end, from + batchRows);
            QByteArray &buffer = buffers[size_t(t)];
            buffer.resize(0);
            batchEnd[size_t(t)] = to;
            stoppedAt[size_t(t)] =
                from < to ? run.appendRowsUtf8(buffer, from, to, lineEnd, batchBudget,
                                               &changedIn[size_t(t)], &unwritableIn[size_t(t)])
                          : to;
        });
        waitForWriter();
        bool whole = true;
        for (int t = 0; t < threads; ++t)
            whole = whole && stoppedAt[size_t(t)] == batchEnd[size_t(t)];
        if (!whole) {
            // Rows too large for the batches: each buffer, then the rest of its batch.
            for (int t = 0; t < threads && run.written; ++t) {
                run.flushBlock(device, buffers[size_t(t)]);
                writeRowsUtf8(run, device, rest, stoppedAt[size_t(t)], batchEnd[size_t(t)], lineEnd,
                              false);
                run.flushBlock(device, rest);
            }
            continue;
        }
        buffers.swap(writing);
        if (!run.written || !writer.start([&]() { writeAll(writing, &writtenThere); }))
            writeAll(writing, &run.written);
    }
    waitForWriter();
    for (const int count : changedIn)
        run.changed += count;
    for (const int count : unwritableIn)
        run.unwritable += count;
}

// UTF-8 is encoded here, straight into one byte buffer per block, bypassing the
// stream's buffer and codec.
void writeDelimitedUtf8(DelimitedWriteRun &run, QTextStream &stream, const QString &terminator,
                        bool byteOrderMark)
{
    QIODevice *device = stream.device();
    stream.flush();
    const QByteArray lineEnd = terminator.toUtf8();
    QByteArray block;
    block.reserve(BlockSize + 4096);
    if (byteOrderMark && (run.writeHeader || run.rows > 0))
        block.append(Utf8ByteOrderMark);
    if (run.writeHeader) {
        const QStringList names = run.dataset.columnNames();
        if (!run.builder.appendUtf8(block, names, lineEnd, &run.changed, &run.unwritable)) {
            run.flushBlock(device, block);
            run.writeLargeLineUtf8(
                device, block, -1, [&names](int c) -> const QString & { return names.at(c); },
                lineEnd);
        }
    }
    const int threads = delimitedWriteThreads(run.rows, run.compact.isScattered());
    if (threads <= 1) {
        writeRowsUtf8(run, device, block, 0, run.rows, lineEnd, true);
        run.flushBlock(device, block);
    } else {
        run.flushBlock(device, block);
        writeDelimitedUtf8Parallel(run, device, lineEnd, threads);
    }
}

// Other encodings go through the stream's codec, a block of lines at a time.
// What the encoding cannot hold becomes '?' here, counted in *unheld.
void writeDelimitedThroughCodec(DelimitedWriteRun &run, QTextStream &stream,
                                const QString &terminator, const EncodingCheck &encodable,
                                int *unheld)
{
    QString block;
    block.reserve(BlockSize + 1024);
    const auto write = [&]() {
        if (!encodable.holdsAll())
            *unheld += encodable.replaceUnheld(block, 0);
        // The codec converts what it is given at once: a large cell goes in pieces (a
        // surrogate pair is kept whole: the stream's converter keeps its state between them).
        for (int at = 0; at < block.size();) {
            int size = std::min(block.size() - at, BlockSize * 64);
            if (at + size < block.size() && block.at(at + size - 1).isHighSurrogate())
                --size;
            stream << QStringView(block).mid(at, size);
            at += size;
        }
        block.resize(0);
    };
    const auto lineDone = [&]() {
        block.append(terminator);
        if (block.size() >= BlockSize)
            write();
    };
    // A line whose cells may pass what one text holds goes into the stream cell by cell.
    const auto addLine = [&](int row, const auto &cellAt, const auto &addWhole) {
        qint64 characters = 0;
        for (int c = 0; c < run.columnCount; ++c)
            characters += cellAt(c).size();
        if (characters <= run.builder.maxLineBytes()) {
            addWhole();
            lineDone();
            return;
        }
        write();
        for (int c = 0; c < run.columnCount && run.written; ++c) {
            if (!run.builder.appendCell(block, cellAt(c), c == 0, &run.changed, &run.unwritable)) {
                run.failure = run.valueTooLargeMessage(row, c, cellAt(c).size());
                run.written = false;
                block.resize(0);
                return;
            }
            write();
        }
        lineDone();
    };
    run.forEachLine(
        [&](const QStringList &names) {
            addLine(
                -1, [&names](int c) -> const QString & { return names.at(c); },
                [&]() { run.builder.append(block, names, &run.changed, &run.unwritable); });
        },
        [&](int r) {
            if (!run.written)
                return;
            addLine(
                r, [&run, r](int c) -> const QString & { return run.columns[size_t(c)][r]; },
                [&]() {
                    run.builder.append(block, run.columns.data(), run.columnCount, r, &run.changed,
                                       &run.unwritable);
                });
        });
    if (!block.isEmpty())
        write();
}

} // namespace

bool writeDelimited(QTextStream &stream, const Dataset &dataset, const TextWriteOptions &options,
                    QString *message, const WriteProgress &progress, QString *error)
{
    // Writing on with the stream's previous codec would turn characters into "?".
    if (!beginTextWrite(stream, options.encoding, options.byteOrderMark, error))
        return false;
    QTextCodec *codec = stream.codec();

    const QString terminator = lineEndingText(options.lineEnding);
    const QChar delimiterCharacter = delimiterChar(options.delimiter, options.customDelimiter);
    DelimitedLineBuilder builder(delimiterCharacter, options.quoting,
                                 options.lineEnding == LineEndingRecordSeparator, true);
    builder.setLimits(lineBytesSetting, cellBytesSetting);
    const int rows = dataset.rowCount();
    // The rows are read straight from the columns: no list per row, and no reference taken
    // on each cell.
    const int columnCount = dataset.columnCount();
    const bool utf8 = stream.device() && codec->mibEnum() == Utf8Mib;
    // Compact columns (a dataset straight from a reader) are encoded from their arenas; the
    // cells' objects are not made for it.
    const CompactRows compact(utf8 ? dataset.compactColumns() : CompactColumns(), columnCount,
                              rows);
    std::vector<const QString *> columns(static_cast<size_t>(columnCount));
    if (!compact.isUsed()) {
        for (int c = 0; c < columnCount; ++c)
            columns[size_t(c)] = dataset.columnCells(ColumnIndex(c)).constData();
    }
    DelimitedWriteRun run{dataset, progress,    builder, compact,
                          columns, columnCount, rows,    options.writeHeader};
    const EncodingCheck encodable(utf8 || codec->mibEnum() == Utf8Mib ? nullptr : codec);
    int unheld = 0;
    if (utf8)
        writeDelimitedUtf8(run, stream, terminator, options.byteOrderMark);
    else
        writeDelimitedThroughCodec(run, stream, terminator, encodable, &unheld);

    // Every line is written: the last report, where a stop asked for while the last lines went
    // to the device (on the writing thread, after the report before) is heard while the write
    // can still be taken back.
    if (progress && run.written && rows > 0)
        progress(rows, rows);

    if (run.changed > 0 && message) {
        *message = QStringLiteral(
                       "Delimiter, Line Feed or Carriage Return characters were found within "
                       "%1 unquoted data value(s). These have been replaced with '%2'. You may "
                       "want to use a 'Replace' transform to replace these characters or output "
                       "the file with 'Quoting' set to '%3'.")
                       .arg(run.changed)
                       .arg(delimiterReplacement(delimiterCharacter))
                       .arg(outputQuotingName(OutputQuotingAsNeeded));
    }
    if (run.unwritable > 0) {
        UnwritableCount count(UnwritableRule::Text);
        count.add(run.unwritable);
        appendWriterMessage(message, count.message(dataset, options.writeHeader, FormatDelimited));
    }
    appendWriterMessage(message, unheldMessage(dataset, encodable, unheld, options.encoding,
                                               options.writeHeader, true));
    stream.flush();
    if (!run.written || stream.status() != QTextStream::Ok) {
        if (error)
            *error = run.failure.isEmpty() ? QStringLiteral("Write error") : run.failure;
        return false;
    }
    return true;
}
