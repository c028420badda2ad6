#include "data/compactrewriter.h"

#include <limits>

CompactRewriter::CompactRewriter(const CompactColumn &column, int from, int to, bool byText)
    : m_reader(column), m_next(from), m_from(from), m_to(std::max(from, to)), m_byText(byText),
      m_segment(std::make_shared<CompactSegment>())
{
    if (m_byText && !m_reader.madeCells())
        m_known =
            EntryResults<quint32>(m_reader.layout().pieces, EntryResults<quint32>::WhenFirstUsed);
}

void CompactRewriter::write(const CompactText &text, bool changed)
{
    CompactSegment &segment = *m_segment;
    // The hash is only looked at while the segment pools its texts.
    const bool hashed = text.size > 0 && segment.isPooling();
    const uchar *bytes = text.latin1();
    if (text.wide) {
        // A text in UTF-16 (a QString) of Latin-1 characters goes in as bytes: the segment
        // hashes and compares those faster.
        const char16_t *units = text.utf16();
        m_bytes.resize(size_t(text.size));
        unsigned any = 0;
        for (int i = 0; i < text.size; ++i) {
            any |= units[i];
            m_bytes[size_t(i)] = uchar(units[i]);
        }
        bytes = m_bytes.data();
        if (any >= 0x100) {
            const QStringView view(units, text.size);
            segment.append(view, hashed ? TextTableBase::hashOf(view) : 0);
            bytes = nullptr;
        }
    }
    // An empty text may come without characters at all.
    if (bytes || text.size == 0)
        segment.appendLatin1(bytes, text.size,
                             hashed ? TextTableBase::hashOf(bytes, text.size) : 0);
    ++(changed ? m_changed : m_unchanged);
    if (Q_UNLIKELY(segment.rowCount() == m_reserveAt))
        reserve();
}

void CompactRewriter::reserve()
{
    // Room for the whole run and a little more, so that the arrays neither grow again nor are
    // cut to size (copied) when sealed. While the segment pools, only its row references are
    // reserved: its texts are looked at again when the rows have doubled, as pooling may have
    // stopped by then.
    CompactSegment &segment = *m_segment;
    // Called as row m_next is written: its rows so far and those after m_next.
    const qint64 rows = qint64(segment.rowCount()) + (m_to - m_next - 1);
    segment.reserveRows(rows + rows / 20 + 256);
    m_reserveAt = segment.isPooling() && m_reserveAt < rows / 2 ? m_reserveAt * 2 : -1;
}

void CompactRewriter::startSegmentOfOwnTexts()
{
    m_segment->seal();
    m_sealed.push_back(std::move(m_segment));
    m_segment = std::make_shared<CompactSegment>();
    m_segment->stopPooling();
    m_reserveAt = 1024;
    m_byText = false;
    m_known = EntryResults<quint32>();
    m_knownBuffers = TextBufferMap();
}

void CompactRewriter::repeat(quint32 known)
{
    m_segment->appendEntry(known / 2 - 1);
    ++((known & 1) ? m_changed : m_unchanged);
}

quint32 CompactRewriter::lastWritten(bool changed) const
{
    const quint32 entry = m_segment->entryOf(m_segment->rowCount() - 1);
    return (entry + 1) * 2 + (changed ? 1 : 0);
}

void CompactRewriter::rememberBuffer(const QString &cell, quint32 known)
{
    if (known <= quint32(std::numeric_limits<int>::max()))
        m_knownBuffers.insert(cell, int(known));
}

std::vector<std::shared_ptr<CompactSegment>> CompactRewriter::finish()
{
    m_segment->seal();
    m_sealed.push_back(std::move(m_segment));
    return std::move(m_sealed);
}

std::shared_ptr<CompactColumn>
CompactRewriter::join(const std::vector<std::shared_ptr<CompactSegment>> &segments)
{
    std::vector<CompactColumn::Piece> pieces;
    for (const std::shared_ptr<CompactSegment> &segment : segments) {
        if (segment && segment->rowCount() > 0)
            pieces.push_back(CompactColumn::Piece{segment, 0, segment->rowCount()});
    }
    return std::make_shared<CompactColumn>(std::move(pieces));
}
