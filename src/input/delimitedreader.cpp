#include "input/delimitedreader.h"

#include "data/enumerationsio.h"

#include <QTextStream>

#include <cstring>
#include <new>

// --- ReadRowCollector -----------------------------------------------------------------------

ReadRowCollector::ReadRowCollector(Dataset& dataset, bool trim, bool simplify,
                                   bool ignoreEmptyRows)
    : m_dataset(dataset), m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows)
{
    m_clean.reserve(256);
    m_pooling = Dataset::optimizeFor != 1;
}

QString ReadRowCollector::pooledText(int column, const QChar* text, int length)
{
    if (!m_pooling)
        return QString(text, length);
    if (column >= maxCachedColumns) {
        QString cell(text, length);
        m_dataset.internCell(ColumnIndex(column), cell);
        return cell;
    }
    // Most columns repeat a modest set of texts: finding the pooled text here spares both
    // the allocation of a new text and a lookup in the (much larger) pool.
    uint hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ text[i].unicode()) * 16777619u;
    if (column >= int(m_cache.size()))
        m_cache.resize(size_t(column) + 1);
    std::vector<CacheSlot>& columnCache = m_cache[size_t(column)];
    if (columnCache.empty())
        columnCache.resize(cacheSize);
    CacheSlot& slot = columnCache[hash & (cacheSize - 1)];
    if (slot.hash == hash && slot.text.size() == length
        && memcmp(slot.text.constData(), text, size_t(length) * sizeof(QChar)) == 0) {
        return slot.text;
    }
    QString cell(text, length);
    m_dataset.internCell(ColumnIndex(column), cell);
    slot.hash = hash;
    slot.text = cell;
    return cell;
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
    QString cell;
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
            cell = pooledText(m_row.size(), begin, int(end - begin));
            m_rowHasText = true;
        }
    }
    m_row.append(std::move(cell));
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
        m_row.clear();
        m_rowHasText = false;
        return;
    }
    const int width = m_row.size();
    recordWidth(width, inputRow);
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRows;
        m_row.clear();
        return;
    }
    if (width > m_widest)
        m_widest = width;
    m_rows.append(std::move(m_row));
    m_row = QStringList();
    m_row.reserve(m_widest);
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
    m_dataset.appendInternedRows(std::move(m_rows), m_widest);
    m_rows.clear();
}

void ReadRowCollector::discard()
{
    m_rows.clear();
    m_row.clear();
    m_widths.clear();
    m_lastWidthEntry = nullptr;
    m_lastWidth = -1;
}

// --- Parsers --------------------------------------------------------------------------------

namespace DelimitedText {

namespace {

constexpr int chunkSize = 2048;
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
            case 3:
                field.append(p[i]);
                break;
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
            if (--untilReport == 0) {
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
                    field.append(p[i]);
                }
            }
        }
    }
    if (lineOpen)
        endRow(0);
    rows.setSkipping(false);
}

} // namespace DelimitedText
