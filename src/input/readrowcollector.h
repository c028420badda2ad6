#pragma once

// The row collector that every reader of an input fills.

#include "data/dataset.h"

#include <QChar>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// Collects the rows a reader produces for one dataset. Each cell is trimmed and simplified
// as asked and pooled per column (equal texts share one buffer), creating a text only for one
// the pool has not seen; rows whose cells are all empty are dropped and counted when asked.
// Rows of different widths are kept as they come and padded once, to the widest, by finish().
// The pools are the collector's own and live only while it collects.
class ReadRowCollector
{
public:
    ReadRowCollector(Dataset &dataset, bool trim, bool simplify, bool ignoreEmptyRows);
    ~ReadRowCollector();
    ReadRowCollector(const ReadRowCollector &) = delete;
    ReadRowCollector &operator=(const ReadRowCollector &) = delete;

    // The size of the whole text in characters and how much of it was read so far: hints that
    // let the columns reserve room for the rows to come once rather than grow again and
    // again (0: unknown).
    void setExpectedChars(qint64 chars) { m_expectedChars = chars; }
    void setCharsRead(qint64 chars) { m_charsRead = chars; }

    // With texts > 0, a column whose first `texts` non-empty cells were 99% distinct or more
    // (ids, free text) stores its further cells without pooling them, long before the pool's
    // own probe gives up: for the collector of one of many parts of a text, whose pools
    // would each fill with such a column.
    void setPoolProbe(int texts);

    // While skipping (ignored leading rows), cells and rows are thrown away unprocessed.
    void setSkipping(bool on) { m_skipping = on; }
    bool isSkipping() const { return m_skipping; }
    // Adds one cell of the current row. With stable the characters stay valid until
    // endBlock() (they are read from there), else they are copied at once. plain tells that
    // every character is printable ASCII (U+0020 to U+007E), which spares the white-space
    // tests. Throws TooManyColumns when the row grows past maxColumns.
    void addCell(const QChar *text, qsizetype length, bool stable = false, bool plain = false);
    // True when the current row has no cell yet.
    bool rowIsEmpty() const { return m_cells.size() == m_rowStartCell; }
    // Ends the current row: records its width against inputRow (0-based position in the
    // input), then drops it when empty rows are ignored and every cell is empty, else keeps
    // it. A skipped row is forgotten.
    void endRow(qint64 inputRow);
    // A whole row at once, for readers that split rows themselves.
    void appendRow(const QStringList &row, qint64 inputRow);
    // The characters given as stable are about to go: the rows ended are stored and the
    // current row's cells copied.
    void endBlock();
    // Moves the rows into the dataset, padded to the widest. Call once, at the end.
    void finish();
    // finish() for a reader that joins the rows of several collectors itself: the rows by
    // column (*rowCount cells each, null where a row is narrower) instead of into the
    // dataset. Call once, at the end.
    QVector<QVector<QString>> takeColumns(int *rowCount);
    // Forgets every row (after a failure).
    void discard();

    int emptyRowCount() const { return m_emptyRows; }
    // Width -> (rows of that width, 0-based input row of the first one).
    const QMap<int, QPair<qint64, qint64>> &widths() const { return m_widths; }

    // The widest row read: a line of millions of fields would otherwise take gigabytes
    // (a table per column) before any limit is seen.
    static constexpr int maxColumns = 100000;
    // Thrown by addCell() for a row wider than maxColumns.
    struct TooManyColumns {
        qint64 inputRow; // 0-based
    };

private:
    // The distinct texts of one column while rows are collected. A repeated short text is
    // found in the table alone: a text of up to inlineChars Latin-1 characters is kept in its
    // slot as well, and the references handed out for it are counted in the slot and added
    // to the text at once by settle(), so that looking it up touches none of the scattered
    // texts' memory. Cells stored with counted references must not be copied or destroyed
    // before settle(). Gives up pooling, as StringPool::internAdaptive does, on a column
    // whose texts are nearly all distinct.
    // Starts loading the cache line of p. (The compiler's prefetch built-in can vanish from
    // loops whose other work it inlines; this one stays.)
    static void prefetchLine(const void *p)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
#else
        __builtin_prefetch(p);
#endif
    }

    class CellPool
    {
    public:
        CellPool() = default;
        CellPool(CellPool &&other) noexcept { swap(other); }
        CellPool &operator=(CellPool &&other) noexcept
        {
            swap(other);
            return *this;
        }
        CellPool(const CellPool &) = delete;
        CellPool &operator=(const CellPool &) = delete;
        ~CellPool() { settle(); }

        // Stores the pooled text equal to the characters (not empty) into cell, a null text.
        // hash is StringPool::hashOf(text).
        void store(QStringView text, uint hash, QString &cell);
        // Starts loading the slot of a text of this hash.
        void prefetch(uint hash) const
        {
            if (!m_slots.empty())
                prefetchLine(&m_slots[size_t(hash & m_mask)]);
        }
        // Adds the counted references to their texts.
        void settle();
        bool isBypassed() const { return m_bypassed; }
        int size() const { return m_count; }

    private:
        static constexpr int inlineChars = 11;
        struct Slot {
            uint hash = 0;
            int length = 0; // 0: free
            QString text;
            int counted = 0;
            bool inlined = false;
            char chars[inlineChars] = {};
        };
        void swap(CellPool &other) noexcept;
        void rehash(size_t slotCount);
        void insert(size_t at, QStringView text, uint hash, QString &cell);

        // At a check: gives up pooling when too many of the texts were new.
        void checkPooling();

        std::vector<Slot> m_slots;
        uint m_mask = 0;
        int m_count = 0;
        // Non-empty texts stored; the next check; texts and entries at the last check.
        qint64 m_probed = 0;
        static constexpr qint64 earlyCheck = 4096;
        qint64 m_nextCheck = earlyCheck;
        qint64 m_checkedTexts = 0;
        qint64 m_checkedCount = 0;
        bool m_bypassed = false;
        bool m_hasCounted = false;
    };

    void recordWidth(int width, qint64 inputRow);
    // Forgets the current row's cells.
    void clearRow();
    // Interns the cells of the rows ended and stores them in m_columns.
    void flushRows();
    bool isUnpooled(int column) const
    {
        return size_t(column) < m_unpooled.size() && m_unpooled[size_t(column)] != 0;
    }
    // Counts a pooled non-empty cell of the column against the pool probe; true when the
    // column is no longer pooled from now on.
    bool countProbe(int column);
    // The room to reserve in each column once it must hold rows.
    int capacityFor(int rows) const;
    // Copies characters into m_rowChars; returns where they start.
    qsizetype keep(const QChar *begin, const QChar *end);

    Dataset &m_dataset;
    bool m_trim;
    bool m_simplify;
    bool m_ignoreEmptyRows;
    bool m_skipping = false;
    bool m_rowHasText = false;
    int m_widest = 0;
    int m_emptyRows = 0;
    int m_lastWidth = -1;
    qint64 m_rowsEnded = 0;
    QPair<qint64, qint64> *m_lastWidthEntry = nullptr;
    // The cells of the rows ended but not yet interned, then those of the current row. A
    // cell's characters are either stable characters of the caller (chars set) or copied
    // into m_rowChars (at offset). Rows are interned in batches so that their pool lookups
    // overlap.
    struct CellSpan {
        const QChar *chars;
        qsizetype offset;
        qsizetype length;
        int column;
        uint hash;
    };
    QStringView cellText(const CellSpan &span) const
    {
        return QStringView(span.chars ? span.chars : m_rowChars.data() + span.offset, span.length);
    }
    static constexpr int batchRows = 32;
    std::vector<QChar> m_rowChars;
    std::vector<CellSpan> m_cells;
    // One past the last cell of each pending row.
    std::vector<size_t> m_rowEnds;
    // Where the current row's cells and characters begin.
    size_t m_rowStartCell = 0;
    size_t m_rowStartChar = 0;
    // The rows stored so far, by column: m_widest columns of m_rowCount cells, with room
    // reserved for m_capacity.
    QVector<QVector<QString>> m_columns;
    int m_rowCount = 0;
    int m_capacity = 0;
    qint64 m_expectedChars = 0;
    qint64 m_charsRead = 0;
    int m_poolProbe = 0;
    // Per column: pooled non-empty cells counted, and whether pooling was given up.
    std::vector<int> m_probes;
    std::vector<char> m_unpooled;
    // Columns below this capacity give back unused room at the end.
    static constexpr int smallColumn = 1 << 16;
    // Where each column's cells begin, for one flush.
    std::vector<QString *> m_columnData;
    // Each column's pool; and for one flush, null where cells are not pooled.
    std::vector<CellPool> m_pools;
    std::vector<CellPool *> m_flushPools;
    // Adds the counted references of every pool to their texts.
    void settlePools();
    std::vector<QChar> m_clean;
    QMap<int, QPair<qint64, qint64>> m_widths;
};
