#pragma once

// Texts of a column rewritten into compact segments of their own: the old texts are read from
// the column's arenas (or from its cells once they are made) and the new ones are written into
// one new segment per run of rows, so that neither the old nor the new cells are made as
// QString objects. Where the new text depends on the old text alone, a text shared by rows is
// rewritten once and its rows share the new text.

#include "data/compactcolumn.h"
#include "data/textbuffermap.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

// Rewrites rows from .. to - 1 of one column into new segments, in row order; one per thread
// and run of rows. The column must stay alive while it is used. The new texts go into one
// segment, or into two when they turn out nearly all distinct: once the first gives up pooling,
// the rows after go into a segment that stores each text on its own, without a reference per
// row (as a reader's columns do).
class CompactRewriter
{
public:
    // byText: the new text depends on the old text alone, not on the row, so that the rows
    // sharing a text (an entry of a segment that shares its entries, a buffer of made cells)
    // call the rewrite once and share its result.
    CompactRewriter(const CompactColumn &column, int from, int to, bool byText);
    CompactRewriter(const CompactRewriter &) = delete;
    CompactRewriter &operator=(const CompactRewriter &) = delete;

    // Rewrites the rows from nextRow() up to until - 1 (at most the last row of the run):
    // rewrite(const CompactText &old, int row, CompactText *fresh) returns false when the
    // text stays as it is, or true with the new text in *fresh, whose characters must stay
    // valid until the next call. A new text equal to the old one, character by character,
    // counts as unchanged.
    template <typename Rewrite> void rewriteUntil(int until, Rewrite &&rewrite);
    // The first row not rewritten yet.
    int nextRow() const { return m_next; }
    // The rows rewritten so far whose text changed, and those whose text stayed.
    qint64 changed() const { return m_changed; }
    qint64 unchanged() const { return m_unchanged; }
    // The new texts of the rows rewritten, in segments sealed and in row order; the rewriter
    // is done with them.
    std::vector<std::shared_ptr<CompactSegment>> finish();

    // A column of the segments' rows one after another (the runs of rows in order).
    static std::shared_ptr<CompactColumn>
    join(const std::vector<std::shared_ptr<CompactSegment>> &segments);

private:
    // What was written for a text seen before is kept (per shared text, while byText) as
    // (entry + 1) * 2 + changed, the entry of the new segment; 0 when nothing is known.
    // Appends the text of one row (new or old) and counts it.
    void write(const CompactText &text, bool changed);
    // Reserves room in the new segment for the rows of the run (see m_reserveAt).
    void reserve();
    // Seals the segment that gave up pooling and goes on in a segment that stores each text
    // on its own. What was written for shared texts is forgotten: it names entries of the
    // segment sealed.
    void startSegmentOfOwnTexts();
    // Appends a row holding what was written for an earlier row of the same text.
    void repeat(quint32 known);
    // What repeat() needs to repeat the row just written.
    quint32 lastWritten(bool changed) const;
    // Keeps what was written for a made cell's buffer.
    void rememberBuffer(const QString &cell, quint32 known);

    CompactColumn::Reader m_reader;
    int m_next;
    int m_from;
    int m_to;
    bool m_byText;
    qint64 m_changed = 0;
    qint64 m_unchanged = 0;
    std::shared_ptr<CompactSegment> m_segment;
    // The segments sealed before m_segment.
    std::vector<std::shared_ptr<CompactSegment>> m_sealed;
    // The rows of m_segment written when room for the rest of the run is next reserved,
    // judged from them (-1: reserved already).
    int m_reserveAt = 4096;
    // Per entry of a segment of the reader's layout that shares its entries: what was written
    // for it.
    EntryResults<quint32> m_known;
    // A new text given in UTF-16 as Latin-1 bytes.
    std::vector<uchar> m_bytes;
    // Made cells: what was written per buffer, kept as above.
    TextBufferMap m_knownBuffers;
};

template <typename Rewrite> void CompactRewriter::rewriteUntil(int until, Rewrite &&rewrite)
{
    until = std::min(until, m_to);
    const QString *made = m_reader.madeCells();
    for (; m_next < until; ++m_next) {
        // Between rows, where no pointer into what was written for shared texts is held.
        if (Q_UNLIKELY(m_segment->gaveUpSharing()))
            startSegmentOfOwnTexts();
        int piece;
        quint32 entry;
        const CompactText old = m_reader.text(m_next, &piece, &entry);
        quint32 *known = nullptr;
        if (m_byText) {
            if (piece >= 0) {
                known = m_known.at(piece, entry);
                if (known && *known != 0) {
                    repeat(*known);
                    continue;
                }
            } else if (made) {
                const int found = m_knownBuffers.find(made[m_next]);
                if (found != TextBufferMap::NotFound) {
                    repeat(quint32(found));
                    continue;
                }
            }
        }
        CompactText fresh;
        const bool changed = rewrite(old, m_next, &fresh) && !CompactColumn::sameText(old, fresh);
        write(changed ? fresh : old, changed);
        if (known)
            *known = lastWritten(changed);
        else if (m_byText && made)
            rememberBuffer(made[m_next], lastWritten(changed));
    }
}
