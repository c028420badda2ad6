#include "input/delimitedreader.h"

#include "data/enumerationsio.h"

#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <new>

// --- ReadRowCollector -----------------------------------------------------------------------

ReadRowCollector::ReadRowCollector(Dataset& dataset, bool trim, bool simplify,
                                   bool ignoreEmptyRows)
    : m_dataset(dataset), m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows)
{
    m_clean.reserve(256);
}

void ReadRowCollector::addCell(const QChar* text, qsizetype length)
{
    if (m_skipping)
        return;
    const QChar* begin = text;
    const QChar* end = text + length;
    if (m_trim) {
        while (begin < end && begin->isSpace())
            ++begin;
        while (end > begin && (end - 1)->isSpace())
            --end;
    }
    const qsizetype start = qsizetype(m_rowChars.size());
    if (begin < end) {
        if (m_simplify) {
            // Only cells that hold white space other than plain spaces need the buffer.
            const QChar* p = begin;
            while (p < end && (p->unicode() == ' ' || !p->isSpace()))
                ++p;
            if (p < end) {
                m_clean.assign(begin, p);
                for (; p < end; ++p) {
                    if (p->unicode() == '\r')
                        continue;
                    m_clean.push_back(p->isSpace() ? QChar(QLatin1Char(' ')) : *p);
                }
                begin = m_clean.data();
                end = begin + m_clean.size();
            }
        }
        if (begin < end) {
            m_rowChars.insert(m_rowChars.end(), begin, end);
            m_rowHasText = true;
        }
    }
    m_cells.push_back({start, qsizetype(m_rowChars.size()) - start,
                       int(m_cells.size() - m_rowStartCell), 0});
}

void ReadRowCollector::recordWidth(int width, qint64 inputRow)
{
    // Rows of a file mostly share one width: keep the last entry at hand.
    if (width != m_lastWidth || !m_lastWidthEntry) {
        auto it = m_widths.find(width);
        if (it == m_widths.end())
            it = m_widths.insert(width, qMakePair(qint64(0), inputRow));
        m_lastWidth = width;
        m_lastWidthEntry = &it.value();
    }
    ++m_lastWidthEntry->first;
}

void ReadRowCollector::endRow(qint64 inputRow)
{
    if (m_skipping) {
        clearRow();
        return;
    }
    const int width = int(m_cells.size() - m_rowStartCell);
    recordWidth(width, inputRow);
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRows;
        clearRow();
        return;
    }
    if (width > m_widest)
        m_widest = width;
    m_rowEnds.push_back(m_cells.size());
    m_rowStartCell = m_cells.size();
    m_rowStartChar = m_rowChars.size();
    m_rowHasText = false;
    if (int(m_rowEnds.size()) >= batchRows)
        flushRows();
}

void ReadRowCollector::flushRows()
{
    // In columns with many distinct texts each pool lookup misses the caches. The slots of
    // all cells of the pending rows are requested first, then the entries those slots hold,
    // and only then are the cells interned: the lookups wait for memory together rather than
    // one after another.
    const QVector<StringPool>& pools = m_dataset.stringPools();
    const int poolCount = int(pools.size());
    for (CellSpan& span : m_cells) {
        const bool lookup = span.column >= poolCount || !pools.at(span.column).isBypassed();
        span.hash = lookup && span.length > 0 ? StringPool::hashOf(cellText(span)) : 0;
        if (lookup && span.column < poolCount)
            pools.at(span.column).prefetch(span.hash);
    }
    for (const CellSpan& span : m_cells) {
        if (span.column < poolCount)
            pools.at(span.column).prefetchEntry(span.hash);
    }
    size_t cell = 0;
    for (const size_t rowEnd : m_rowEnds) {
        QStringList row;
        row.reserve(std::max(int(rowEnd - cell), m_widest));
        for (; cell < rowEnd; ++cell) {
            const CellSpan& span = m_cells[cell];
            row.append(span.length == 0 ? QString()
                                        : m_dataset.internedText(ColumnIndex(span.column),
                                                                 cellText(span), span.hash));
        }
        m_rows.append(std::move(row));
    }
    m_rowEnds.clear();
    m_cells.clear();
    m_rowChars.clear();
    m_rowStartCell = 0;
    m_rowStartChar = 0;
}

void ReadRowCollector::clearRow()
{
    m_cells.resize(m_rowStartCell);
    m_rowChars.resize(m_rowStartChar);
    m_rowHasText = false;
}

void ReadRowCollector::appendRow(const QStringList& row, qint64 inputRow)
{
    for (const QString& cell : row)
        addCell(cell.constData(), cell.size());
    endRow(inputRow);
}

void ReadRowCollector::finish()
{
    flushRows();
    m_dataset.appendInternedRows(std::move(m_rows), m_widest);
    m_rows.clear();
}

void ReadRowCollector::discard()
{
    m_rows.clear();
    m_rowEnds.clear();
    m_cells.clear();
    m_rowChars.clear();
    m_rowStartCell = 0;
    m_rowStartChar = 0;
    m_rowHasText = false;
    m_widths.clear();
    m_lastWidthEntry = nullptr;
    m_lastWidth = -1;
}

// --- Parsers --------------------------------------------------------------------------------

namespace DelimitedText {

namespace {

constexpr int chunkSize = 8192;
constexpr qint64 quotedProgressStep = 50000;
constexpr qint64 unquotedProgressStep = 10000;

// Reads the next chunk so that a CR LF pair never straddles two chunks.
QString readChunk(QTextStream& stream)
{
    QString chunk = stream.read(chunkSize);
    while (chunk.endsWith(QLatin1Char('\r')) && !stream.atEnd()) {
        const QString more = stream.read(1);
        if (more.isEmpty())
            break;
        chunk += more;
    }
    return chunk;
}

// The field being built: characters appended one by one into storage kept between fields.
class FieldBuffer
{
public:
    FieldBuffer() { m_chars.reserve(256); }
    void append(QChar c)
    {
        if (qint64(m_chars.size()) >= maxCellLength)
            throw std::bad_alloc();
        m_chars.push_back(c);
    }
    // Appends a run of characters at once.
    void append(const QChar* chars, qsizetype n)
    {
        if (qint64(m_chars.size()) + n > maxCellLength)
            throw std::bad_alloc();
        m_chars.insert(m_chars.end(), chars, chars + n);
    }
    void clear() { m_chars.clear(); }
    bool isEmpty() const { return m_chars.empty(); }
    const QChar* data() const { return m_chars.data(); }
    qsizetype size() const { return qsizetype(m_chars.size()); }

private:
    std::vector<QChar> m_chars;
};

enum CharClass { DelimiterClass = 0, QuoteClass = 1, NewlineClass = 2, OtherClass = 3 };

// Next state by current state and character class.
constexpr unsigned char transitions[7][4] = {
    {5, 2, 6, 1}, // 0 start of text
    {5, 1, 6, 1}, // 1 in an unquoted field
    {3, 4, 3, 3}, // 2 quote opened
    {3, 4, 3, 3}, // 3 in a quoted field
    {5, 3, 6, 3}, // 4 quote inside a quoted field
    {5, 2, 6, 1}, // 5 field ended
    {5, 2, 6, 1}, // 6 row ended
};

} // namespace

QChar guessDelimiter(QTextStream& stream, QString& message)
{
    static const int candidates[] = {DelimiterComma, DelimiterSemicolon, DelimiterPipe,
                                     DelimiterCaret, DelimiterTab, DelimiterUnitSeparator};
    stream.seek(0);
    const QString sample = stream.read(4096);
    int best = DelimiterComma;
    int bestCount = 0;
    QStringList counts;
    for (int candidate : candidates) {
        const int count = sample.count(delimiterChar(candidate));
        counts << QStringLiteral("%1 %2").arg(count).arg(delimiterName(candidate));
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    message = QStringLiteral("Delimiter=Automatic guesses '%1', set 'Delimiter' option to "
                             "change. First %2 characters contain: %3")
                      .arg(delimiterName(best))
                      .arg(sample.size())
                      .arg(counts.join(QStringLiteral(", ")));
    return delimiterChar(best);
}

void parseQuoted(QTextStream& stream, QChar delimiter, bool ignoreRepeatedDelimiters,
                 int ignoredRows, ReadRowCollector& rows, const Progress& progress)
{
    stream.seek(0);
    const ushort delim = delimiter.unicode();
    FieldBuffer field;
    qint64 rowCounter = 0;
    qint64 charsRead = 0;
    qint64 untilReport = quotedProgressStep;
    int state = 0;
    rows.setSkipping(rowCounter < ignoredRows);
    for (;;) {
        const QString chunk = readChunk(stream);
        if (chunk.isEmpty())
            break;
        const QChar* p = chunk.constData();
        const int n = chunk.size();
        for (int i = 0; i < n; ++i) {
            const ushort c = p[i].unicode();
            int cls;
            if (c == delim) {
                cls = DelimiterClass;
            } else if (c == '"') {
                cls = QuoteClass;
            } else if (c == '\n') {
                cls = NewlineClass;
            } else if (c == '\r') {
                if (state == 2 || state == 3)
                    cls = NewlineClass;
                else if (i + 1 < n && p[i + 1].unicode() == '\n')
                    continue; // the LF that follows ends the row
                else
                    cls = NewlineClass;
            } else {
                cls = OtherClass;
            }
            state = transitions[state][cls];
            switch (state) {
            case 1:
            case 3: {
                // Plain characters come in runs: take the whole run at once.
                int j = i + 1;
                while (j < n) {
                    const ushort d = p[j].unicode();
                    if (d == delim || d == '"' || d == '\n' || d == '\r')
                        break;
                    ++j;
                }
                field.append(p + i, j - i);
                charsRead += j - i - 1;
                untilReport -= j - i - 1;
                i = j - 1;
                break;
            }
            case 2:
                field.clear();
                break;
            case 5:
                if (!(field.isEmpty() && ignoreRepeatedDelimiters))
                    rows.addCell(field.data(), field.size());
                field.clear();
                break;
            case 6:
                rows.addCell(field.data(), field.size());
                field.clear();
                rows.endRow(rowCounter);
                ++rowCounter;
                rows.setSkipping(rowCounter < ignoredRows);
                break;
            default:
                break;
            }
            ++charsRead;
            if (--untilReport <= 0) {
                untilReport = quotedProgressStep;
                if (progress)
                    progress(charsRead);
            }
        }
    }
    // A last row without a line end is kept; a final line end adds no empty row.
    if (!field.isEmpty() || !rows.rowIsEmpty())
        rows.addCell(field.data(), field.size());
    if (!rows.rowIsEmpty() && rowCounter >= ignoredRows)
        rows.endRow(rowCounter);
    rows.setSkipping(false);
}

void parseUnquoted(QTextStream& stream, QChar delimiter, bool ignoreRepeatedDelimiters,
                   int ignoredRows, ReadRowCollector& rows, const Progress& progress)
{
    stream.seek(0);
    const ushort delim = delimiter.unicode();
    FieldBuffer field;
    qint64 rowCounter = 0;
    qint64 estimate = 0;
    qint64 nextReport = unquotedProgressStep;
    qint64 partLength = 0;
    bool previousWasDelimiter = false;
    bool lineOpen = false;

    auto endRow = [&](qint64 lineEndLength) {
        rows.addCell(field.data(), field.size());
        field.clear();
        rows.endRow(rowCounter);
        ++rowCounter;
        rows.setSkipping(rowCounter < ignoredRows);
        estimate += partLength + lineEndLength;
        partLength = 0;
        previousWasDelimiter = false;
        lineOpen = false;
        if (estimate >= nextReport) {
            nextReport = (estimate / unquotedProgressStep + 1) * unquotedProgressStep;
            if (progress)
                progress(estimate);
        }
    };

    rows.setSkipping(rowCounter < ignoredRows);
    for (;;) {
        const QString chunk = readChunk(stream);
        if (chunk.isEmpty())
            break;
        const QChar* p = chunk.constData();
        const int n = chunk.size();
        for (int i = 0; i < n; ++i) {
            const ushort c = p[i].unicode();
            if (c == '\n') {
                endRow(1);
            } else if (c == '\r') {
                if (i + 1 < n && p[i + 1].unicode() == '\n') {
                    ++i;
                    endRow(2);
                } else {
                    endRow(1);
                }
            } else {
                lineOpen = true;
                ++partLength;
                if (c == delim) {
                    if (ignoreRepeatedDelimiters && previousWasDelimiter)
                        continue;
                    previousWasDelimiter = true;
                    rows.addCell(field.data(), field.size());
                    field.clear();
                } else {
                    previousWasDelimiter = false;
                    // Take the run of plain characters at once.
                    int j = i + 1;
                    while (j < n) {
                        const ushort d = p[j].unicode();
                        if (d == delim || d == '\n' || d == '\r')
                            break;
                        ++j;
                    }
                    field.append(p + i, j - i);
                    partLength += j - i - 1;
                    i = j - 1;
                }
            }
        }
    }
    if (lineOpen)
        endRow(0);
    rows.setSkipping(false);
}

} // namespace DelimitedText
