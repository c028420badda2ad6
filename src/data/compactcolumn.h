#pragma once

// Columns of cell texts held compactly: each distinct text once in a character arena, and
// the entry of each cell in 1 to 4 bytes as the number of entries asks (none while each
// row holds an entry of its own). Readers fill them; a dataset keeps them until a caller asks
// for the cells as QString objects, which are then made once and shared by every dataset
// holding the column. Writers read the texts straight from the arenas.

#include "data/largearray.h"
#include "data/texttable.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

class ColumnNumbering;

// One cell's characters as stored: Latin-1 bytes, or UTF-16 for a segment with a character
// above U+00FF.
struct CompactText {
    const void *data = nullptr;
    int size = 0;
    bool wide = false;

    const uchar *latin1() const { return static_cast<const uchar *>(data); }
    const char16_t *utf16() const { return static_cast<const char16_t *>(data); }
    bool isEmpty() const { return size == 0; }
    // The text as a QString; null for an empty one, as readers store empty cells.
    QString toString() const;
    // TextTableBase::hashOf of the text, the same for its Latin-1 and its UTF-16 form.
    uint hash() const
    {
        return wide ? TextTableBase::hashOf(QStringView(utf16(), size))
                    : TextTableBase::hashOf(latin1(), size);
    }
    // target = toString(), reusing target's characters when it holds them alone (a text
    // handed from cell to cell without an allocation each).
    void assignTo(QString &target) const;
    // Sets the members one by one, for loops that fill arrays of texts: a text built on the
    // stack and copied in whole is read back as one 16-byte word over the smaller stores
    // that made it, which waits for them all, once per cell.
    void set(const void *chars, int length, bool isWide)
    {
        data = chars;
        size = length;
        wide = isWide;
    }
};

// The cells of one column for a run of rows, built by appending texts in row order. While it
// is built, equal texts are found through a hash table and share one entry; a column whose
// texts are nearly all distinct gives that up (stopPooling) and stores each text on its own.
// Once sealed it is only read, from any thread.
class CompactSegment
{
public:
    CompactSegment();
    CompactSegment(const CompactSegment &) = delete;
    CompactSegment &operator=(const CompactSegment &) = delete;

    // --- building ---

    // Appends one cell, given as UTF-16 or as Latin-1 bytes. hash is TextTableBase::hashOf(text),
    // used only while pooling.
    void append(QStringView text, uint hash)
    {
        appendUnits(reinterpret_cast<const char16_t *>(text.data()), text.size(), hash);
    }
    void appendLatin1(const uchar *text, qsizetype size, uint hash)
    {
        appendUnits(text, size, hash);
    }
    // Appends the cells in order, as append() and appendLatin1() do one by one. The pool
    // lookups of a batch load ahead of one another, so that in a column with many distinct
    // texts they wait for memory together rather than one after another.
    void appendCells(const CompactText *cells, size_t count);
    // Appends count empty cells.
    void appendEmpty(int count = 1);
    // Appends one cell holding an entry stored before (the text of an earlier row), found
    // by the caller rather than by the pool (for texts rewritten once for many rows); the
    // pool counts it as a text found.
    void appendEntry(quint32 entry);
    // Stores every further text on its own (already stored texts keep their entries). Also
    // done on its own when the pool gives up, the texts being nearly all distinct (the rule
    // of TextTableBase).
    void stopPooling();
    bool isPooling() const { return m_pooling; }
    // True when rows do not each hold an entry of their own (a reference per row is kept).
    bool hasRowReferences() const { return m_idWidth > 0; }
    // True once the segment stopped pooling after rows of it shared entries: the rows to come
    // are better stored in a segment that stores each text on its own, without a reference per
    // row, and this one sealed as it is.
    bool gaveUpSharing() const { return !m_pooling && m_idWidth > 0; }
    // Distinct entries stored so far.
    int entryCount() const { return int(m_ends.size()); }
    // Reserves room for about `rows` rows in all, judged from the rows stored so far, so that
    // the arrays need not grow (and be copied) again and again. Nothing for a segment without
    // rows yet.
    void reserveRows(qint64 rows);
    // Whether reserveRows() judged the room (it then had rows).
    bool reservedRows() const { return m_reservedRows; }
    // Frees what only building needed and gives back unused room.
    void seal();

    // --- reading ---

    int rowCount() const { return m_rows; }
    CompactText text(int row) const { return entryText(entryOf(row)); }
    // The distinct entries, the entry of a row and an entry's text.
    int entries() const { return int(m_ends.size()); }
    quint32 entryOf(int row) const { return m_idWidth == 0 ? quint32(row) : idAt(row); }
    CompactText entryText(quint32 entry) const
    {
        const quint32 begin = entry == 0 ? 0 : m_ends[entry - 1];
        const int size = int(m_ends[entry] - begin);
        if (m_wide)
            return CompactText{m_wideChars.data() + begin, size, true};
        return CompactText{m_narrowChars.data() + begin, size, false};
    }
    // Hints for a reader that goes through rows out of order (a sorted selection): what text()
    // of the row reads, loaded into the cache in three steps some rows apart, each needing the
    // step before loaded: the row's entry, the entry's bounds, the entry's characters.
    void prefetchRowEntry(int row) const
    {
        if (m_idWidth > 0)
            TextTableBase::prefetchLine(m_ids.data() + size_t(row) * size_t(m_idWidth));
    }
    void prefetchRowBounds(int row) const
    {
        const quint32 entry = entryOf(row);
        if (entry < m_ends.size())
            TextTableBase::prefetchLine(&m_ends[entry == 0 ? 0 : entry - 1]);
    }
    void prefetchRowText(int row) const { prefetchEntryText(int(entryOf(row))); }

private:
    // Loading ahead of a cell's append, in three steps some cells apart, so that the lookups of a
    // column with many distinct texts wait for memory together rather than one after
    // another: the table slot of a text of this hash; then (slot loaded) the end offsets of
    // the entry whose tag matches, which is returned (-1: none); then (offsets loaded) that
    // entry's characters. Each is only a hint: a stale entry or slot costs nothing.
    void prefetch(uint hash) const { m_pool.prefetch(hash); }
    int prefetchEntry(uint hash) const
    {
        if (!m_pool.hasSlots())
            return -1;
        const quint32 tag = hash & ~slotEntryMask;
        const Slot slot = m_pool.slot(
            m_pool.find(hash, [tag](Slot s) { return (s.bits & ~slotEntryMask) == tag; }));
        if (slot.isFree())
            return -1;
        const quint32 entry = slot.entry();
        TextTableBase::prefetchLine(&m_ends[entry == 0 ? 0 : entry - 1]);
        return int(entry);
    }
    void prefetchEntryText(int entry) const
    {
        if (entry < 0 || size_t(entry) >= m_ends.size())
            return;
        const quint32 begin = entry == 0 ? 0 : m_ends[size_t(entry) - 1];
        if (m_wide)
            TextTableBase::prefetchLine(m_wideChars.data() + begin);
        else
            TextTableBase::prefetchLine(m_narrowChars.data() + begin);
    }
    template <typename Unit> void appendUnits(const Unit *text, qsizetype size, uint hash);
    // The steps of appending below are used in this library alone (hidden), so that calls to
    // them stay direct and the common case inlines into the batch loops.
    // One cell of appendCells(), with its hash.
    Q_DECL_HIDDEN void appendCell(const CompactText &cell, uint hash);
    // What appendUnits() does.
    template <typename Unit>
    Q_DECL_HIDDEN void appendText(const Unit *text, qsizetype size, uint hash);
    // appendUnits() for an empty text, a segment that stopped pooling or has no table yet.
    template <typename Unit>
    Q_DECL_HIDDEN void appendRarely(const Unit *text, qsizetype size, uint hash);
    // appendUnits() for a text not in the table: added as a new entry at freeSlot.
    template <typename Unit>
    Q_DECL_HIDDEN void addPooled(const Unit *text, qsizetype size, uint hash, size_t freeSlot);
    // The entry holding the text, or -1 with the free slot where it would go.
    template <typename Unit>
    Q_DECL_HIDDEN int findEntry(const Unit *text, qsizetype size, uint hash,
                                size_t *freeSlot) const;
    template <typename Unit> quint32 addEntry(const Unit *text, qsizetype size);
    void widen();
    // Makes the pool's first slots.
    void makeTable();
    template <typename Unit>
    bool entryEquals(quint32 entry, const Unit *text, qsizetype size) const;
    Q_DECL_HIDDEN void pushId(quint32 id);
    void pushIdSlowly(quint32 id);

    int m_rows = 0;
    bool m_wide = false;
    bool m_pooling = true;
    bool m_reservedRows = false;
    LargeVector<uchar> m_narrowChars;
    LargeVector<char16_t> m_wideChars;
    // Entry k holds the characters [m_ends[k - 1], m_ends[k]) (from 0 for the first).
    LargeVector<quint32> m_ends;
    // The entry of each row, in 1, 2, 3 or 4 bytes as the number of entries asks; no bytes
    // (width 0) while (and when) row r holds entry r. Three bytes (a column of 65,537 to
    // 16,777,216 distinct texts, customer numbers or prices) are stored low byte first.
    quint32 idAt(int row) const
    {
        const uchar *ids = m_ids.data();
        if (m_idWidth == 1)
            return ids[row];
        if (m_idWidth == 2)
            return reinterpret_cast<const quint16 *>(ids)[row];
        if (m_idWidth == 3) {
            const uchar *id = ids + size_t(row) * 3;
            return quint32(id[0]) | (quint32(id[1]) << 8) | (quint32(id[2]) << 16);
        }
        return reinterpret_cast<const quint32 *>(ids)[row];
    }
    // Writes an entry at `at` in `width` (1 to 4) bytes, as idAt() reads it.
    static void storeId(uchar *at, int width, quint32 id)
    {
        if (width == 1) {
            *at = uchar(id);
        } else if (width == 2) {
            const quint16 narrow = quint16(id);
            memcpy(at, &narrow, 2);
        } else if (width == 3) {
            at[0] = uchar(id);
            at[1] = uchar(id >> 8);
            at[2] = uchar(id >> 16);
        } else {
            memcpy(at, &id, 4);
        }
    }
    // Stores ids in at least `width` bytes each.
    void widenIds(int width);
    LargeVector<uchar> m_ids;
    int m_idWidth = 0;
    // Building: the pool's table, 4 bytes a slot so that the table of a column with many
    // distinct texts stays small: entry + 1 in the low 24 bits (0: free), the top 8 bits of
    // the text's hash above them, which spares most comparisons of texts that differ.
    static constexpr quint32 slotEntryMask = 0xFFFFFF;
    struct Slot {
        quint32 bits = 0;
        bool isFree() const { return bits == 0; }
        quint32 entry() const { return (bits & slotEntryMask) - 1; }
    };
    static Slot slotOf(uint hash, quint32 entry)
    {
        return Slot{(hash & ~slotEntryMask) | (entry + 1)};
    }
    // The hash of an entry's text, as TextTableBase::hashOf gives it.
    uint entryHash(quint32 entry) const;
    uint slotHash(Slot slot) const { return entryHash(slot.entry()); }
    TextTable<Slot> m_pool;
    // appendCells(): the hash and the entry found ahead of each cell of a batch.
    std::vector<uint> m_batchHashes;
    std::vector<int> m_batchEntries;
    quint32 m_emptyEntryPlusOne = 0;
};

// A whole column: segments one after another (the parts of a file read in parallel), each
// possibly only a run of its rows, or a selection of rows of such pieces through a row map
// (what a filter or a sort of a column leaves: no texts copied). Shared between datasets
// through std::shared_ptr and never changed once made, except that cells() makes the QString
// objects once (thread-safe) and then lets the segments go.
class CompactColumn
{
public:
    struct Piece {
        // Null: `count` empty cells.
        std::shared_ptr<const CompactSegment> segment;
        int from = 0;
        int count = 0;
    };
    // Row r of a selection is row map[from + r] of its pieces; a negative entry is an empty
    // cell. One map is shared by every column of a selection.
    using RowMap = std::shared_ptr<const LargeVector<int>>;
    // What readers of the arenas hold: the pieces and, for a selection, its map. A copy keeps
    // the segments and the map alive while it is used.
    struct Layout {
        std::vector<Piece> pieces;
        RowMap map;
        int mapFrom = 0;
        // The row of the pieces holding row r of the column; negative for an empty cell.
        int pieceRow(int r) const { return map ? (*map)[size_t(mapFrom + r)] : r; }
    };

    explicit CompactColumn(std::vector<Piece> pieces);
    // A selection: `rows` rows of the layout's pieces through its map (which must be set and
    // hold mapFrom + rows entries).
    CompactColumn(Layout layout, int rows);
    // A column whose cells are made already.
    explicit CompactColumn(QVector<QString> cells);
    CompactColumn(const CompactColumn &) = delete;
    CompactColumn &operator=(const CompactColumn &) = delete;

    int rowCount() const { return m_rowCount; }
    // The column's cells as QString objects, made on the first call. The segments are
    // released afterwards; the cells stay shared with every holder of the column.
    const QVector<QString> &cells() const;
    // The pieces and map while the cells are not made yet (for readers of the arenas); false,
    // with layout untouched, once they are.
    bool layout(Layout *layout) const;
    // The pieces of a column without a map while its cells are not made yet; false, with
    // pieces untouched, for a made column or a selection (readers then take the cells).
    bool pieces(std::vector<Piece> *pieces) const;
    // The text of one row.
    QString text(int row) const;
    // The column's distinct texts numbered (ColumnNumbering), built on the first call from
    // the arenas without making the cells (from the cells once they are made) and kept with
    // the column, for every holder and thread: a call made while another builds waits for
    // it. progress is told as by DistinctTexts::build; when it asks to stop the result is
    // null and nothing is kept.
    std::shared_ptr<const ColumnNumbering>
    numbering(const std::function<bool(int rowsRead)> &progress = {}, int interval = 4096) const;
    // The numbering when one is kept (null otherwise).
    std::shared_ptr<const ColumnNumbering> keptNumbering() const;
    // Writes the cells of rows [0, rows) of the layout to out (null QString objects) on the
    // idle cores: an object per distinct text of a segment that shares its texts, shared by
    // its cells.
    static void makeCells(const Layout &layout, int rows, QString *out);
    // The column without its first `rows` rows, sharing the segments and map (or the cells).
    std::shared_ptr<CompactColumn> withoutFirstRows(int rows) const;
    // A new column of the same texts with its cells made, for one holder to edit: made from
    // the arenas (this column stays as it is) or sharing this column's cells once they are.
    std::shared_ptr<CompactColumn> madeCopy() const;
    // The cells for editing in place, made first when needed, by the column's only holder
    // (no other dataset or reader may share the column object). A kept numbering is dropped.
    QVector<QString> &editableCells();

    // Takes the same rows of several columns: selections of columns without a map share one
    // new map, and so do those of columns sharing a map (the maps composed once). A column
    // whose cells are made gives a made column of the selected cells.
    class Selector
    {
    public:
        // The rows to take, each a row of the columns to select from or -1 (an empty cell).
        explicit Selector(LargeVector<int> rows);
        explicit Selector(const std::vector<int> &rows);
        explicit Selector(std::initializer_list<int> rows) : Selector(LargeVector<int>(rows)) {}
        std::shared_ptr<CompactColumn> select(const CompactColumn &column);
        // select() for a layout taken earlier (its segments held while the column's cells
        // may have been made since).
        std::shared_ptr<CompactColumn> select(const Layout &layout);
        const RowMap &rows() const { return m_rows; }

    private:
        struct Composed {
            RowMap source;
            int from;
            RowMap map;
        };
        RowMap m_rows;
        std::vector<Composed> m_composed;
    };

    // A column of the texts in order, held in one segment of its own (equal texts share an
    // entry; empty texts read back as null): for rows added to compact columns.
    static std::shared_ptr<CompactColumn> ofTexts(const QString *texts, int count);
    // ofTexts() for texts made one by one (a new column's, row by row), so that no QString
    // object per row is held while the column is made.
    class TextsBuilder
    {
    public:
        void append(const QString &text);
        // The column of the texts appended so far; the builder starts afresh.
        std::shared_ptr<CompactColumn> finish();

    private:
        std::shared_ptr<CompactSegment> m_segment = std::make_shared<CompactSegment>();
        int m_count = 0;
    };
    // A column of `rows` empty cells (one piece without a segment).
    static std::shared_ptr<CompactColumn> empty(int rows);

    // Joins columns end to end: the rows of the first, then those of the next, over the pieces
    // of all of them, so that no text is copied. Columns without a map give a column without
    // one; a selection among them gives a map over the joined pieces, made once for every
    // column whose parts share the same maps (as Selector composes them). A made column
    // first gives a made column of all the cells (the later columns' cells made for it); a
    // made column after a compact one has its texts stored in a segment of their own.
    class Joiner
    {
    public:
        std::shared_ptr<CompactColumn> join(const std::vector<const CompactColumn *> &columns);
        std::shared_ptr<CompactColumn> join(const CompactColumn &first, const CompactColumn &second)
        {
            return join({&first, &second});
        }

    private:
        // What a joined map was made of: per part its map, start and rows and where its
        // pieces begin among the joined ones.
        struct Part {
            RowMap map;
            int mapFrom;
            int rows;
            int base;
            bool operator==(const Part &other) const
            {
                return map == other.map && mapFrom == other.mapFrom && rows == other.rows &&
                       base == other.base;
            }
        };
        struct Composed {
            std::vector<Part> parts;
            RowMap map;
        };
        std::vector<Composed> m_composed;
    };

    // Reads a column's texts row by row from its arenas (its cells once they are made, or
    // plain cells given), holding what it reads; best in rising row order. One per thread.
    class Reader
    {
    public:
        explicit Reader(const CompactColumn &column);
        explicit Reader(const QVector<QString> &cells);
        // The text of row r; valid while the reader lives.
        CompactText text(int r);
        // text() of rows [from, from + count) into out[0], out[stride], ...; each text's
        // characters are asked for in the cache, for a caller that locates a run of rows
        // before it reads their characters.
        void texts(int from, int count, CompactText *out, size_t stride);
        // For rows read out of order (a selection's map): loads step `step` (0, 1, 2) of what
        // text(r) reads into the cache (CompactSegment::prefetchRowEntry and the two after
        // it); call with steps some rows apart, the higher step for the nearer row.
        void prefetch(int r, int step) const;
        // True when the rows are read through a selection's map (out of the pieces' order).
        bool readsThroughMap() const { return !m_made && m_layout.map; }
        // text(r), with where the row's text is held: the index of its piece in layout() and
        // its entry in that piece's segment (*piece -1 for a made cell or an empty cell held
        // by no segment).
        CompactText text(int r, int *piece, quint32 *entry);
        // The cells when the column's were made (or plain cells were given); null otherwise.
        const QString *madeCells() const { return m_made ? m_cells.constData() : nullptr; }
        // The pieces and map read when the cells are not made.
        const Layout &layout() const { return m_layout; }

    private:
        // What both text() do (used in this library alone, so that it inlines into them).
        Q_DECL_HIDDEN CompactText locate(int r, int *piece, quint32 *entry);

        Layout m_layout;
        bool m_made = false;
        QVector<QString> m_cells;
        std::vector<int> m_starts;
        size_t m_piece = 0;
        int m_pieceEnd = -1;
    };
    // True when the texts are equal character by character (a null and an empty text too).
    static bool sameText(const CompactText &a, const CompactText &b);

    // For readers that hold the pieces: where each piece begins (rows counted over all
    // pieces), and the piece holding a row, given those starts.
    static std::vector<int> pieceStarts(const std::vector<Piece> &pieces);
    static size_t pieceOf(const std::vector<int> &starts, int row)
    {
        return size_t(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin()) - 1;
    }
    // The segments of the pieces, each once, in order of its first piece; indexOf gets, per
    // piece, the index of its segment among them or -1 (empty cells).
    static std::vector<const CompactSegment *> distinctSegments(const std::vector<Piece> &pieces,
                                                                std::vector<int> *indexOf);
    // distinctSegments() of those that share their entries between rows (hasRowReferences()).
    static std::vector<const CompactSegment *>
    segmentsSharingEntries(const std::vector<Piece> &pieces, std::vector<int> *indexOf);
    // The text of row r of a layout whose pieces begin at starts, found without state, so that
    // threads can share the layout; empty for a row outside every piece.
    static CompactText textAt(const Layout &layout, const std::vector<int> &starts, int r);

private:
    int m_rowCount = 0;
    mutable std::mutex m_mutex;
    mutable std::once_flag m_made;
    mutable std::vector<Piece> m_pieces;
    mutable RowMap m_map;
    int m_mapFrom = 0;
    // Set (under m_mutex) once the cells are made and the pieces and map let go.
    mutable bool m_cellsMade = false;
    mutable QVector<QString> m_cells;
    // Guards building and keeping the numbering (taken before m_mutex, never inside it).
    // Recursive: a build's progress may hand control to the event loop, whose work may ask for
    // the same numbering on the same thread.
    mutable std::recursive_mutex m_numberingMutex;
    mutable std::shared_ptr<const ColumnNumbering> m_numbering;
};

using CompactColumns = QVector<std::shared_ptr<CompactColumn>>;

// One result kept per distinct text of the segments of a column that share their entries
// between rows, so that work that depends on the text alone is done once for all the rows
// holding it (a filter's verdict, a key's group, a rewritten text). T() stands for no result
// yet. The texts of other pieces (rows each holding a text of their own, empty pieces, made
// cells) have no place.
template <typename T> class EntryResults
{
public:
    // The places of every segment are made at once (for threads that share them), or those
    // of a segment when the first of them is asked for (for a reader of a few of the rows).
    enum Sizing { AtOnce, WhenFirstUsed };

    EntryResults() = default;
    EntryResults(const std::vector<CompactColumn::Piece> &pieces, Sizing sizing)
        : m_segments(CompactColumn::segmentsSharingEntries(pieces, &m_sharedOf)),
          m_results(m_segments.size())
    {
        if (sizing == AtOnce) {
            for (size_t s = 0; s < m_segments.size(); ++s)
                m_results[s] = std::vector<T>(size_t(m_segments[s]->entries()));
        }
    }

    // The place of the text held at `entry` of piece `piece` (as CompactColumn::Reader::text(r,
    // &piece, &entry) tells them); null for a text without one.
    T *at(int piece, quint32 entry)
    {
        const int s =
            piece < 0 || size_t(piece) >= m_sharedOf.size() ? -1 : m_sharedOf[size_t(piece)];
        if (s < 0)
            return nullptr;
        std::vector<T> &results = m_results[size_t(s)];
        if (Q_UNLIKELY(results.empty()))
            results = std::vector<T>(size_t(m_segments[size_t(s)]->entries()));
        return &results[entry];
    }

private:
    std::vector<int> m_sharedOf;
    std::vector<const CompactSegment *> m_segments;
    std::vector<std::vector<T>> m_results;
};
