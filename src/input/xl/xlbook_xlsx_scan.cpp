// Reading a sheet part of an .xlsx package: its rows and cells, scanned from the bytes as
// they are inflated, with the texts written in its cells resolved on helper threads.

#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "data/texttable.h"
#include "input/xl/xlbook.h"
#include "input/xl/xlbook_xlsx.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlstopcheck.h"
#include "input/xl/xlxmlscanner.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

using namespace xlsx;

namespace
{

// Attribute values of the sheet scanner.
bool truthy(const std::string *v)
{
    return v && (*v == "1" || *v == "true");
}

std::string bytesOf(const std::string *v)
{
    return v ? *v : std::string();
}

// A decimal integer as QString::toInt reads it; plain digits without making a text.
int smallNumber(std::string_view v, bool *ok)
{
    if (!v.empty() && v.size() <= 9) {
        int n = 0;
        bool digits = true;
        for (const char c : v) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        if (digits) {
            *ok = true;
            return n;
        }
    }
    return QString::fromUtf8(v.data(), int(v.size())).toInt(ok);
}

// The column of a cell reference of the common shape, one to three capital letters and a row
// number from 1 without leading zeros (as xlParseCellRef reads it); false for any other.
inline bool plainColumnOf(std::string_view ref, int *col)
{
    const size_t n = ref.size();
    size_t i = 0;
    int c = 0;
    while (i < n && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z')
        c = c * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || i == n || ref[i] < '1' || ref[i] > '9' || n - i > 7)
        return false;
    int r = 0;
    for (; i < n; ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    if (r > XlSheet::maxRows || c > XlSheet::maxColumns)
        return false;
    *col = c - 1;
    return true;
}

// Whether the reference is of a cell's form (letters, then a number from 1) and names a row
// or column past the sheet's last.
bool refPastLast(std::string_view ref)
{
    size_t i = 0;
    qint64 c = 0;
    while (i < ref.size() && i < 8 && ref[i] >= 'A' && ref[i] <= 'Z')
        c = c * 26 + (ref[i++] - 'A' + 1);
    if (i == 0 || i == ref.size() || ref[i] < '1' || ref[i] > '9' || ref.size() - i > 12)
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    return r > XlSheet::maxRows || c > XlSheet::maxColumns;
}

// A cell's type attribute as one letter: 0 without one, '?' for an unknown one.
inline char typeLetter(std::string_view type)
{
    switch (type.size()) {
    case 0:
        return 0;
    case 1:
        return type[0] == 's' || type[0] == 'b' || type[0] == 'e' || type[0] == 'd' ? type[0] : '?';
    case 3:
        return type[0] == 's' && type[1] == 't' && type[2] == 'r' ? 'S' : '?';
    case 9: {
        // Compared as two words, without a call.
        quint64 head;
        std::memcpy(&head, type.data(), 8);
        quint64 expected;
        std::memcpy(&expected, "inlineSt", 8);
        return head == expected && type[8] == 'r' ? 'i' : '?';
    }
    default:
        return '?';
    }
}

// A number written as [-]digits[.digits][e[+-]digits], read straight from the bytes; false
// for anything else, which is then read as text the way it always was.
bool plainNumber(std::string_view v, double *out)
{
    const char *p = v.data();
    const char *end = p + v.size();
    const char *q = p;
    if (q < end && *q == '-')
        ++q;
    bool digits = false;
    while (q < end && *q >= '0' && *q <= '9') {
        ++q;
        digits = true;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9') {
            ++q;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char *exponent = q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
        if (q == exponent)
            return false;
    }
    if (q != end)
        return false;
    double value = 0;
    const auto result = std::from_chars(p, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    *out = value;
    return true;
}

// The texts written in the cells of one column, each with its number among the column's
// strings, found by the text's UTF-8 bytes on the table of distinct texts: the bytes of all
// texts sit in one arena, so that a lookup touches a slot and the bytes, and a new text costs
// no allocation of its own. A column of few distinct texts keeps its table in the caches.
class CellStringIndex
{
public:
    // Whether texts are still looked up: a column whose texts turn out nearly all distinct
    // (ids, free text) stops, as its lookups would cost more than the repeats they find.
    bool active() const { return !m_table.gaveUp(); }
    static uint hashOf(std::string_view bytes)
    {
        return TextTableBase::hashOf(reinterpret_cast<const uchar *>(bytes.data()),
                                     qsizetype(bytes.size()));
    }
    // The index of the bytes (counted as found), or -1 with *slot set to where they go.
    int find(std::string_view bytes, uint hash, size_t *slot)
    {
        if (!m_table.hasSlots())
            m_table.reserve(0, slotHash);
        const size_t i = m_table.find(hash, [&](const Slot &s) {
            return s.hash == hash && s.length == bytes.size() &&
                   std::memcmp(m_arena.data() + s.offset, bytes.data(), bytes.size()) == 0;
        });
        if (m_table.slot(i).isFree()) {
            *slot = i;
            return -1;
        }
        const int index = m_table.slot(i).index;
        if (m_table.countFound())
            std::string().swap(m_arena);
        return index;
    }
    // Adds the bytes that find() did not know, at the slot it gave.
    void insert(std::string_view bytes, uint hash, size_t slot, int index)
    {
        m_table.add(slot, Slot{hash, index, m_arena.size(), bytes.size()}, slotHash);
        m_arena.append(bytes.data(), bytes.size());
        if (m_table.countAdded())
            std::string().swap(m_arena);
    }

private:
    struct Slot {
        uint hash = 0;
        int index = -1;
        size_t offset = 0;
        size_t length = 0;
        bool isFree() const { return index < 0; }
    };
    static uint slotHash(const Slot &slot) { return slot.hash; }
    TextTable<Slot> m_table;
    std::string m_arena;
};

// The texts written in the cells of a sheet, resolved on helper threads column by column while
// the sheet is scanned: each column's texts are found in the column's own index (a repeated
// text makes no string) and new ones are made into strings there. A cell holds a placeholder,
// -(n + 1) for the column's n-th text, until finish() gives it its index among the book's
// strings. Without an idle core the texts are resolved where they are given.
class CellStringColumns
{
public:
    CellStringColumns()
    {
        const int helpers = std::max(0, std::min(3, idleProcessorCores() - 2));
        m_queues.resize(size_t(std::max(1, helpers)));
        try {
            for (int i = 0; i < helpers; ++i) {
                if (!m_helpers.start([this, i]() { work(size_t(i)); }))
                    break;
            }
        } catch (...) {
            // No thread to be had: the texts are resolved here.
        }
        if (m_helpers.running() < helpers)
            stopHelpers();
    }
    ~CellStringColumns() { stopHelpers(); }
    CellStringColumns(const CellStringColumns &) = delete;
    CellStringColumns &operator=(const CellStringColumns &) = delete;

    // A text (valid UTF-8) of a cell of the column: the cell's placeholder.
    qint64 add(int column, std::string_view bytes)
    {
        if (m_columns.size() <= size_t(column))
            m_columns.resize(size_t(column) + 1);
        std::unique_ptr<Column> &slot = m_columns[size_t(column)];
        if (!slot)
            slot = std::make_unique<Column>(column);
        Column &c = *slot;
        if (!c.batch)
            c.batch = takeBatch(&c);
        Batch &batch = *c.batch;
        batch.items.push_back(Item{batch.bytes.size(), bytes.size()});
        batch.bytes.append(bytes.data(), bytes.size());
        if (batch.items.size() >= batchItems || batch.bytes.size() >= batchBytes)
            submit(c);
        return -(c.given++) - 1;
    }

    // Waits for every text, appends the new strings to the book's and gives every cell of
    // the rows that holds a placeholder its index. False when memory ran out.
    bool finish(QVector<QString> *strings, std::vector<XlRow> &rows)
    {
        for (std::unique_ptr<Column> &c : m_columns) {
            if (c && c->batch && !c->batch->items.empty())
                submit(*c);
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&]() { return m_inFlight == 0; });
        }
        stopHelpers();
        if (m_failed)
            return false;
        std::vector<qint64> base(m_columns.size(), 0);
        qint64 total = strings->size();
        for (size_t c = 0; c < m_columns.size(); ++c) {
            base[c] = total;
            if (m_columns[c])
                total += qint64(m_columns[c]->made.size());
        }
        if (total > std::numeric_limits<int>::max())
            return false;
        try {
            strings->resize(int(total));
        } catch (const std::bad_alloc &) {
            return false;
        }
        QString *into = strings->data();
        const int columnCount = int(m_columns.size());
        runInParallel(columnCount, idleHelperThreads(columnCount, total / qMax(1, columnCount)),
                      [&](int c) {
                          if (!m_columns[size_t(c)])
                              return;
                          std::vector<QString> &made = m_columns[size_t(c)]->made;
                          for (size_t i = 0; i < made.size(); ++i)
                              into[base[size_t(c)] + qint64(i)] = std::move(made[i]);
                          std::vector<QString>().swap(made);
                      });
        constexpr size_t perPiece = 1 << 14;
        const int pieces = int((rows.size() + perPiece - 1) / perPiece);
        runInParallel(pieces, idleHelperThreads(pieces, qint64(perPiece) * 8), [&](int piece) {
            const size_t end = std::min(rows.size(), (size_t(piece) + 1) * perPiece);
            for (size_t r = size_t(piece) * perPiece; r < end; ++r) {
                for (XlCell &cell : rows[r].cells) {
                    if (cell.type != XlCellString || cell.string >= 0)
                        continue;
                    const Column &c = *m_columns[cell.column];
                    cell.string = base[cell.column] + c.local[size_t(-cell.string - 1)];
                }
            }
        });
        return true;
    }

private:
    static constexpr size_t batchItems = 1 << 12;
    static constexpr size_t batchBytes = 1 << 20;
    static constexpr int mostInFlight = 64;
    struct Item {
        size_t offset;
        size_t length;
    };
    struct Column;
    struct Batch {
        Column *column = nullptr;
        std::string bytes;
        std::vector<Item> items;
    };
    struct Column {
        explicit Column(int number) : number(number) {}
        int number;
        qint64 given = 0;             // texts given, on the scanning thread
        std::unique_ptr<Batch> batch; // the batch being filled, on the scanning thread
        // On the thread that resolves the column's texts:
        CellStringIndex index;
        std::vector<int> local;    // for each text given, its string among made
        std::vector<QString> made; // the column's new strings
    };

    static void resolve(Batch &batch)
    {
        Column &c = *batch.column;
        for (const Item &item : batch.items) {
            const std::string_view bytes(batch.bytes.data() + item.offset, item.length);
            const bool indexed = c.index.active();
            uint hash = 0;
            size_t slot = 0;
            if (indexed) {
                hash = CellStringIndex::hashOf(bytes);
                const int found = c.index.find(bytes, hash, &slot);
                if (found >= 0) {
                    c.local.push_back(found);
                    continue;
                }
            }
            const int id = int(c.made.size());
            c.made.push_back(decodeEscapes(utf8Text(bytes.data(), qsizetype(bytes.size()))));
            if (indexed) {
                c.index.insert(bytes, hash, slot, id);
            }
            c.local.push_back(id);
        }
        batch.bytes.clear();
        batch.items.clear();
    }
    std::unique_ptr<Batch> takeBatch(Column *column)
    {
        std::unique_ptr<Batch> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_spare.empty()) {
                batch = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!batch)
            batch = std::make_unique<Batch>();
        batch->column = column;
        return batch;
    }
    void submit(Column &c)
    {
        if (m_helpers.running() == 0) {
            try {
                resolve(*c.batch);
            } catch (const std::bad_alloc &) {
                m_failed = true;
                c.batch->bytes.clear();
                c.batch->items.clear();
            }
            return; // the batch stays with the column, empty
        }
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The scan waits when the helpers fall behind, so that memory stays bounded.
            m_changed.wait(lock, [&]() { return m_inFlight < mostInFlight; });
            m_queues[size_t(c.number) % m_queues.size()].push_back(std::move(c.batch));
            ++m_inFlight;
        }
        m_changed.notify_all();
    }
    void work(size_t queue)
    {
        for (;;) {
            std::unique_ptr<Batch> batch;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return m_stop || !m_queues[queue].empty(); });
                if (m_queues[queue].empty())
                    return;
                batch = std::move(m_queues[queue].front());
                m_queues[queue].pop_front();
            }
            bool ok = true;
            try {
                resolve(*batch);
            } catch (const std::bad_alloc &) {
                ok = false;
                batch->bytes.clear();
                batch->items.clear();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!ok)
                    m_failed = true;
                m_spare.push_back(std::move(batch));
                --m_inFlight;
            }
            m_changed.notify_all();
        }
    }
    void stopHelpers() { stopThreads(m_mutex, m_changed, m_stop, m_helpers); }

    std::vector<std::unique_ptr<Column>> m_columns;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::deque<std::unique_ptr<Batch>>> m_queues; // one a helper
    std::vector<std::unique_ptr<Batch>> m_spare;
    int m_inFlight = 0;
    ConcurrentTasks m_helpers;
    bool m_stop = false;
    bool m_failed = false;
};

} // namespace

namespace xlsx
{

void stopThreads(std::mutex &mutex, std::condition_variable &changed, bool &stop,
                 ConcurrentTasks &threads)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    threads.join();
}

} // namespace xlsx

namespace
{

// A text written in a cell of the column, held once with the column's texts (none with a
// sink, which takes the cell's bytes itself: the index is then -1); false when the bytes
// are not UTF-8.
bool addXlsxCellString(CellStringColumns *cellStrings, int column, std::string_view bytes,
                       qint64 *index)
{
    if (!XlXmlScanner::validUtf8(bytes.data(), bytes.size()))
        return false;
    *index = cellStrings ? cellStrings->add(column, bytes) : -1;
    return true;
}

// Whether the text is written as a number ("1e999", "-12.5E+3"), whatever its size.
bool isNumberSyntax(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const std::string_view v(bytes.constData(), size_t(bytes.size()));
    size_t i = v.empty() || (v[0] != '-' && v[0] != '+') ? 0 : 1;
    bool digits = false;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        ++i, digits = true;
    if (i < v.size() && v[i] == '.')
        ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        ++i, digits = true;
    if (!digits)
        return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '-' || v[i] == '+'))
            ++i;
        const size_t exponent = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i;
        if (i == exponent)
            return false;
    }
    return i == v.size();
}

// A date cell's ISO 8601 value (t="d"): a date, a date and time, or a time of day alone (as
// some writers store times), packed as the book packs dates; a time alone is the fraction of
// a day a numeric time cell holds. A date before the book's first day, which has no serial
// number, is the date's text (in madeText). False for a value that is no ISO date or time.
// An ISO 8601 duration ("PT24H0M0.000S", "-P1DT2H", "P2W") as days; false for anything else.
// Years and months, which have no fixed length, count 365 and 30 days.
bool isoDurationDays(const QString &value, double *days)
{
    int i = 0;
    const int n = value.size();
    const bool negative = i < n && value.at(i) == QLatin1Char('-');
    if (negative || (i < n && value.at(i) == QLatin1Char('+')))
        ++i;
    if (i >= n || value.at(i) != QLatin1Char('P'))
        return false;
    ++i;
    bool inTime = false;
    bool any = false;
    double total = 0;
    while (i < n) {
        if (value.at(i) == QLatin1Char('T')) {
            if (inTime)
                return false;
            inTime = true;
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && (value.at(i).isDigit() || value.at(i) == QLatin1Char('.') ||
                         value.at(i) == QLatin1Char(',')))
            ++i;
        if (i == start || i >= n)
            return false;
        bool ok = false;
        const double number =
            value.mid(start, i - start).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            return false;
        const char unit = char(value.at(i).unicode());
        ++i;
        double scale = 0;
        if (!inTime)
            scale = unit == 'Y' ? 365 : unit == 'M' ? 30 : unit == 'W' ? 7 : unit == 'D' ? 1 : 0;
        else
            scale = unit == 'H'   ? 1.0 / 24
                    : unit == 'M' ? 1.0 / 1440
                    : unit == 'S' ? 1.0 / 86400
                                  : 0;
        if (scale == 0)
            return false;
        total += number * scale;
        any = true;
    }
    if (!any)
        return false;
    *days = negative ? -total : total;
    return true;
}

bool typeIsoDateCell(const XlBook &book, const QString &value, XlCell &cell, std::string &madeText)
{
    QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // A duration is the number of days a numeric cell of that duration holds, and reads
        // as that cell's text.
        double days = 0;
        if (isoDurationDays(value, &days)) {
            cell.type = XlCellStrictDate;
            cell.number = days;
            return true;
        }
        const QTime time = QTime::fromString(value, Qt::ISODateWithMs);
        if (!time.isValid())
            return false;
        cell.type = XlCellStrictDate;
        cell.number = time.msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    const QDate d = when.date();
    const QTime tm = when.time();
    const double serial =
        book.datePack(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec());
    if (serial >= 0) {
        cell.type = XlCellStrictDate;
        cell.number = serial;
        return true;
    }
    // Before the book's first day: a serial counted back from it, which reads as the other
    // dates of its column read.
    const double early = book.earlyDatePack(d, tm);
    if (early < 0 && d.year() >= 1) {
        cell.type = XlCellStrictDate;
        cell.number = early;
        return true;
    }
    QString shown = d.toString(Qt::ISODate);
    if (tm.msec())
        shown += tm.toString(QStringLiteral("'T'hh:mm:ss.zzz"));
    else if (tm.second())
        shown += tm.toString(QStringLiteral("'T'hh:mm:ss"));
    else if (tm.hour() || tm.minute())
        shown += tm.toString(QStringLiteral("'T'hh:mm"));
    madeText = shown.toStdString();
    cell.type = XlCellString;
    return true;
}

// How a cell's value was read (see typeXlsxCell()).
enum class XlsxCellTyping { Typed, NoValue, BadSharedString, BadEncoding, NotFinite, ErrorValue };

// The cell's type and value from its type attribute and its contents. A text written in the
// cell goes to cellStrings and, for a sink, is given in *text. qvalue is room for a value
// read as text; dates are packed as the book packs them.
XlsxCellTyping typeXlsxCell(const XlBook &book, XlCell &cell, int col, std::string_view type,
                            std::string_view value, bool hasValue, std::string_view inlineText,
                            bool hasInline, int loadedStrings, CellStringColumns *cellStrings,
                            QString &qvalue, std::string &madeText, std::string_view *text)
{
    // The type as one letter.
    const char t = typeLetter(type);
    if (t == 's') {
        // A shared-string cell without an index (<v/>) is empty, as spreadsheet programs read it.
        if (!hasValue || value.find_first_not_of(" \t\r\n") == std::string_view::npos)
            return XlsxCellTyping::NoValue;
        bool ok = false;
        const int index = smallNumber(value, &ok);
        if (!ok || index < 0 || index >= loadedStrings)
            return XlsxCellTyping::BadSharedString;
        cell.type = XlCellString;
        cell.string = index;
    } else if (t == 'i' || (hasInline && t == 0)) {
        cell.type = XlCellString;
        if (!addXlsxCellString(cellStrings, col, inlineText, &cell.string))
            return XlsxCellTyping::BadEncoding;
        *text = inlineText;
    } else if (t == 'S') {
        cell.type = XlCellString;
        if (!addXlsxCellString(cellStrings, col, value, &cell.string))
            return XlsxCellTyping::BadEncoding;
        *text = value;
    } else if (t == 0 && hasValue && plainNumber(value, &cell.number)) {
        cell.type = XlCellNumber;
    } else {
        if (!XlXmlScanner::validUtf8(value.data(), value.size()))
            return XlsxCellTyping::BadEncoding;
        qvalue = utf8Text(value.data(), qsizetype(value.size()));
        if (t == 'b') {
            // A boolean cell without a value is empty, as spreadsheet programs read it.
            const QString v = qvalue.trimmed();
            cell.type = v.isEmpty() ? XlCellBlank : XlCellBoolean;
            cell.number = v == QLatin1String("1") || v == QLatin1String("true") ? 1 : 0;
        } else if (t == 'e') {
            cell.type = XlCellError;
            return XlsxCellTyping::ErrorValue;
        } else if (t == 'd') {
            if (!typeIsoDateCell(book, qvalue.trimmed(), cell, madeText)) {
                // No ISO date, time or duration: the cell shows its text, as spreadsheet
                // programs show it.
                if (qvalue.trimmed().isEmpty()) {
                    cell.type = XlCellBlank;
                } else {
                    cell.type = XlCellString;
                    if (!addXlsxCellString(cellStrings, col, value, &cell.string))
                        return XlsxCellTyping::BadEncoding;
                    *text = value;
                }
            } else if (cell.type == XlCellString) {
                if (!addXlsxCellString(cellStrings, col, madeText, &cell.string))
                    return XlsxCellTyping::BadEncoding;
                *text = madeText;
            }
        } else if (hasValue && !qvalue.trimmed().isEmpty()) {
            bool ok = false;
            const QString trimmed = qvalue.trimmed();
            cell.number = trimmed.toDouble(&ok);
            cell.type = XlCellNumber;
            // A number too small for a double (1e-400) keeps its text as other values no
            // double holds; one too large for it is no finite number.
            const bool overflow = !ok && isNumberSyntax(trimmed) &&
                                  qIsInf(std::strtod(trimmed.toLatin1().constData(), nullptr));
            if (!ok && !overflow) {
                // A value that is no number at all keeps the sheet's text rather than leave
                // the cell empty.
                cell.type = XlCellString;
                if (!addXlsxCellString(cellStrings, col, value, &cell.string))
                    return XlsxCellTyping::BadEncoding;
                *text = value;
            } else if (overflow || !qIsFinite(cell.number)) {
                // NaN, an infinity or a number past the largest a double holds: no value a
                // cell can show, read as an error cell is (empty), with a warning.
                cell.type = XlCellError;
                cell.number = 0;
                return XlsxCellTyping::NotFinite;
            }
        } else {
            cell.type = XlCellBlank;
        }
    }
    return XlsxCellTyping::Typed;
}

// A <c> element read by the general path: its attributes, copied (reading the contents
// replaces the scanner's attributes), its value and its inline text.
struct XlsxCellBytes {
    std::string ref;
    std::string style;
    std::string type;
    std::string value;
    std::string inlineText;
    // Room for one piece of the inline text.
    std::string piece;
    bool hasValue = false;
    bool hasInline = false;
};

// Reads the cell the scanner is at, up to its end; false on an XML error.
bool readXlsxCellElement(XlXmlScanner &xml, XlsxCellBytes &cell)
{
    auto take = [](const std::string *v, std::string *out) {
        if (v)
            out->assign(*v);
        else
            out->clear();
    };
    take(xml.attribute("r"), &cell.ref);
    take(xml.attribute("s"), &cell.style);
    take(xml.attribute("t"), &cell.type);
    cell.value.clear();
    cell.inlineText.clear();
    cell.hasValue = false;
    cell.hasInline = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            return false;
        if (xml.isEndElement() && xml.isMain("c"))
            break;
        if (!xml.isStartElement())
            continue;
        const Foreign foreign = skipForeign(xml);
        if (foreign == Foreign::Failed)
            return false;
        if (foreign == Foreign::Skipped)
            continue;
        const std::string_view inner = xml.name();
        if (inner == "v") {
            if (!xml.readElementText(&cell.value))
                return false;
            cell.hasValue = true;
        } else if (inner == "is") {
            cell.hasInline = true;
        } else if (inner == "t" && cell.hasInline) {
            if (!xml.readElementText(&cell.piece))
                return false;
            cell.inlineText += cell.piece;
        } else if (inner == "r" && cell.hasInline) {
            // A run of rich text: its <t> comes next.
        } else if (!xml.skipCurrentElement()) {
            // Formula texts, phonetic runs and anything else: only the result is read.
            return false;
        }
    }
    return !xml.hasError();
}

// A row's cells in column order when they came out of it; of repeated cells the last holds.
void sortXlsxRowCells(XlRow &row)
{
    std::stable_sort(row.cells.begin(), row.cells.end(),
                     [](const XlCell &a, const XlCell &b) { return a.column < b.column; });
    auto last = std::unique(row.cells.rbegin(), row.cells.rend(),
                            [](const XlCell &a, const XlCell &b) { return a.column == b.column; });
    row.cells.erase(row.cells.begin(), last.base());
}

} // namespace

namespace xlsx
{

bool rowAttributes(const XlXmlScanner &xml, int nextRow, XlRow *row)
{
    const std::string *r = xml.attribute("r");
    bool ok = true;
    row->index = r && !r->empty() ? smallNumber(*r, &ok) - 1 : nextRow;
    if (!ok || row->index < 0 || row->index >= XlSheet::maxRows) {
        row->index = -1;
        return false;
    }
    row->hidden = truthy(xml.attribute("hidden"));
    if (truthy(xml.attribute("customHeight")))
        row->height = bytesText(xml.attribute("ht")).toDouble();
    if (truthy(xml.attribute("customFormat")))
        row->format = smallNumber(bytesOf(xml.attribute("s")), &ok);
    return row->hidden || row->height >= 0 || row->format >= 0;
}

} // namespace xlsx

namespace
{

// A row's attributes besides its number.
void readXlsxRowAttributes(XlXmlScanner &xml, XlRow &row)
{
    row.hidden = truthy(xml.attribute("hidden"));
    if (truthy(xml.attribute("customHeight")))
        row.height = bytesText(xml.attribute("ht")).toDouble();
    if (truthy(xml.attribute("customFormat"))) {
        bool ok = false;
        row.format = smallNumber(bytesOf(xml.attribute("s")), &ok);
    }
}

// A <col> element: the width, hidden state and style of a run of columns.
void readXlsxColumnRun(XlXmlScanner &xml, XlSheet &sheet)
{
    bool ok = false;
    const int first = bytesText(xml.attribute("min")).toInt(&ok) - 1;
    const int last = qMin(bytesText(xml.attribute("max")).toInt(&ok), XlSheet::maxColumns) - 1;
    if (first < 0 || last < first)
        return;
    const bool hidden = truthy(xml.attribute("hidden"));
    const double width =
        truthy(xml.attribute("customWidth")) ? bytesText(xml.attribute("width")).toDouble() : -1;
    const QString style = bytesText(xml.attribute("style"));
    // A run to the last column with nothing to say is common: no need to hold it.
    if (!hidden && width < 0 && style.isEmpty())
        return;
    QVector<XlColumnInfo> &cols = sheet.columns();
    if (cols.size() <= last)
        cols.resize(last + 1);
    for (int c = first; c <= last; ++c)
        cols[c] = XlColumnInfo{width, hidden, style.isEmpty() ? -1 : style.toInt()};
}

// A <dimension> element: the rows the sheet declares are held without regrowing, within what
// the part's size allows (a row takes at least a dozen bytes).
void reserveXlsxDeclaredRows(XlXmlScanner &xml, XlSheet &sheet, qint64 partSize)
{
    XlRange range;
    if (xlParseRangeRef(bytesText(xml.attribute("ref")), &range.firstRow, &range.lastRow,
                        &range.firstCol, &range.lastCol)) {
        const qint64 declared = qint64(range.lastRow) - range.firstRow + 1;
        const qint64 most = qMin<qint64>(XlSheet::maxRows, partSize / 12);
        if (declared > 1024)
            sheet.rows().reserve(size_t(qMin(declared, most)));
    }
}

// A <hyperlink> element, its target found among the sheet's relationships.
void readXlsxHyperlink(XlXmlScanner &xml, const QVector<Relationship> &rels, XlSheet &sheet)
{
    XlHyperlink link;
    if (!xlParseRangeRef(bytesText(xml.attribute("ref")), &link.range.firstRow, &link.range.lastRow,
                         &link.range.firstCol, &link.range.lastCol))
        return;
    const QString id = bytesText(xml.attribute(XlNs::Relationships, "id"));
    for (const Relationship &r : rels) {
        if (r.id == id)
            link.target = r.target;
    }
    const QString location = bytesText(xml.attribute("location"));
    if (!location.isEmpty())
        link.target += QLatin1Char('#') + location;
    sheet.hyperlinks().append(link);
}

// The index of the row the scanner is at: its number less one, or nextRow when it has none;
// -1 when its number names no row, -2 when it names one past the sheet's last (the number is
// then in *number).
int xlsxRowIndex(XlXmlScanner &xml, int nextRow, QString *number)
{
    const std::string *r = xml.attribute("r");
    if (!r || r->empty())
        return nextRow;
    bool ok = false;
    const int index = smallNumber(*r, &ok) - 1;
    if (ok && index >= 0 && index < XlSheet::maxRows)
        return index;
    // Only a row that is not read has its number made into text.
    *number = QString::fromUtf8(r->data(), int(r->size()));
    const qint64 large = number->toLongLong(&ok) - 1;
    return ok && large >= XlSheet::maxRows ? -2 : -1;
}

// The rows of a sheet read into a sink: the row being read (its cells are not kept), the last
// row's index, the column of the last cell given, and the rows begun. A sink takes rows and
// cells in order only.
class XlsxSinkRows
{
public:
    explicit XlsxSinkRows(XlCellSink *sink) : m_sink(sink) {}
    XlsxSinkRows(const XlsxSinkRows &) = delete;
    XlsxSinkRows &operator=(const XlsxSinkRows &) = delete;

    // Row `index` begins (the one before it ends first when it is still open): CellsRead, or
    // why the read into the sink is given up.
    XlBook::CellsOutcome begin(bool open, int index, bool hidden, XlXmlScanner &xml,
                               qint64 partSize)
    {
        if (open)
            m_sink->endRow();
        if (index <= m_lastRow)
            return XlBook::CellsNotStreamed;
        // Asked every few thousand rows and every megabyte: rows of any size answer a stop
        // soon.
        m_bytesRead = xml.bytesRead();
        m_partSize = partSize;
        if (!m_stop.reached(m_bytesRead, 0.0, 1))
            return XlBook::CellsStopped;
        m_sink->beginRow(index, hidden);
        m_lastRow = index;
        m_lastCol = -1;
        return XlBook::CellsRead;
    }
    // The cell to the sink; false when it is not right of the row's cell before.
    bool add(const XlCell &cell, std::string_view text)
    {
        if (int(cell.column) <= m_lastCol)
            return false;
        m_lastCol = cell.column;
        m_sink->addCell(cell, text);
        return true;
    }
    XlRow *row() { return &m_row; }
    int lastRow() const { return m_lastRow; }

private:
    XlCellSink *m_sink;
    XlRow m_row;
    int m_lastRow = -1;
    int m_lastCol = -1;
    qint64 m_bytesRead = 0;
    qint64 m_partSize = 0;
    XlStopCheck m_stop{[this](double) { return m_sink->keepReading(m_bytesRead, m_partSize); }};
};

// The sheet's properties among its elements: column runs, merges, hyperlinks and, when the
// rows are kept (reserveRows), the size it declares.
void readXlsxSheetProperty(std::string_view name, XlXmlScanner &xml, XlSheet &sheet,
                           const QVector<Relationship> &rels, qint64 partSize, bool reserveRows)
{
    if (name == "col") {
        readXlsxColumnRun(xml, sheet);
    } else if (name == "dimension" && reserveRows && sheet.rows().empty()) {
        reserveXlsxDeclaredRows(xml, sheet, partSize);
    } else if (name == "mergeCell") {
        XlRange range;
        if (xlParseRangeRef(bytesText(xml.attribute("ref")), &range.firstRow, &range.lastRow,
                            &range.firstCol, &range.lastCol))
            sheet.merges().append(range);
    } else if (name == "hyperlink") {
        readXlsxHyperlink(xml, rels, sheet);
    }
}

// The column of a cell at ref, or nextCol when it gives none; false when ref names no cell.
bool xlsxCellColumn(std::string_view ref, int nextCol, int *col)
{
    *col = nextCol;
    if (ref.empty() || plainColumnOf(ref, col))
        return true;
    int cellRow = 0;
    return xlParseCellRef(QLatin1String(ref.data(), int(ref.size())), &cellRow, col);
}

// The rest of the part read for its checksum and length; false when it is damaged.
bool finishXlsxPart(XlZipPartDevice &data)
{
    char rest[4096];
    while (data.read(rest, sizeof rest) > 0) {
    }
    return !data.damaged();
}

QString xlsxEncodingError(const QString &part)
{
    return xlNotWellFormedText(part, 0, QStringLiteral("Encountered incorrectly encoded content."));
}

} // namespace

bool XlBook::loadSheetCells(XlSheet &sheet)
{
    return scanSheetCells(sheet, nullptr) == CellsRead;
}

namespace
{

// One scan of a sheet's part, in the steps of the format: rows begin and end, cells come in
// rows or outside them (a row of their own), and the sheet's other elements say its columns,
// merges and links. Into the sheet's rows, or into a sink.
class XlsxSheetScan
{
public:
    struct Setup {
        const XlBook &book;
        XlSheet &sheet;
        XlCellSink *sink;
        XlZipPartDevice &data;
        const QVector<Relationship> &rels;
        int loadedStrings;
    };

    explicit XlsxSheetScan(const Setup &setup)
        : m_book(setup.book), m_sheet(setup.sheet), m_sink(setup.sink), m_data(setup.data),
          m_rels(setup.rels), m_part(setup.sheet.partName), m_loadedStrings(setup.loadedStrings),
          m_xml(&setup.data), m_partSize(setup.data.bytesAvailable()), m_sinkRows(setup.sink)
    {
        // Texts written in the cells of a column are held once each, as a shared string
        // table would: a column of repeated values costs one string, not one a row. They are
        // found by their bytes on helper threads, so a repeated text makes no string at all;
        // a column of nearly all distinct texts stops looking them up. (Not with a sink,
        // which takes the cells' texts itself.)
        if (!m_sink)
            m_cellStrings = std::make_unique<CellStringColumns>();
    }

    // The whole part; new strings of the cells go to strings.
    XlBook::CellsOutcome run(QVector<QString> *strings)
    {
        XlXmlScanner::SimpleCell simple;
        m_data.readAhead();
        while (!m_xml.atEnd()) {
            // Cells of the common shapes are read straight from the bytes.
            if (m_row && m_depth == rowDepth && m_xml.readSimpleCell(&simple)) {
                if (!addCell(simple.ref, simple.style, simple.type, simple.value, simple.hasValue,
                             simple.inlineText, simple.hasInline))
                    return m_outcome;
                continue;
            }
            m_xml.readNext();
            if (m_xml.hasError())
                return failed(scannerFailure(m_xml, m_part));
            // A markup-compatibility block's own tags stand for nothing: what it holds is read
            // in its place.
            if (m_xml.isEndElement() && m_xml.ns() != XlNs::Markup) {
                if (m_depth == rowDepth && m_row)
                    endRow();
                else if (m_depth == sheetDataDepth)
                    m_inSheetData = false;
                --m_depth;
                continue;
            }
            if (!m_xml.isStartElement())
                continue;
            // The root is read whatever its namespace: a macro sheet's (xm:macrosheet) holds
            // its cells in SpreadsheetML elements as a worksheet's does.
            const Foreign foreign = m_depth == 0 ? Foreign::Read : skipForeign(m_xml);
            if (foreign == Foreign::Failed)
                return failed(scannerFailure(m_xml, m_part));
            if (foreign == Foreign::Skipped || m_xml.ns() == XlNs::Markup)
                continue;
            ++m_depth;
            if (!startElement())
                return m_outcome;
        }
        if (m_xml.hasError())
            return failed(scannerFailure(m_xml, m_part));
        return finish(strings);
    }

    // Why the scan failed: the part's refusal.
    XlFailure failure() const { return m_failure; }

    // Cells of a kind the scan left empty or out, and the first of them.
    struct Tally {
        qint64 count = 0;
        QString first;
        void add(const QString &place)
        {
            if (count++ == 0)
                first = place;
        }
    };
    const Tally &nonFinite() const { return m_nonFinite; }
    const Tally &errorValues() const { return m_errorValues; }
    const Tally &missingStrings() const { return m_missingStrings; }
    const Tally &outside() const { return m_outside; }

private:
    // Where rows and cells stand: rows in the sheet data, a child of the root; cells in a
    // row, or in the sheet data as rows of their own. Rows and cells anywhere else (after the
    // sheet data, inside an extension or another row) are passed over, as spreadsheet
    // programs pass them over.
    static constexpr int sheetDataDepth = 2;
    static constexpr int rowDepth = 3;

    // A start element the scan reads, at m_depth; false when the scan ends.
    bool startElement()
    {
        const std::string_view name = m_xml.name();
        if (name == "sheetData" && m_depth == sheetDataDepth) {
            m_inSheetData = true;
            return true;
        }
        if (name == "row" || name == "c") {
            // (A cell in the sheet data opens a row of its own, which the next row ends.)
            const bool placed =
                m_inSheetData && (m_depth == rowDepth ||
                                  (name == "c" && m_depth == rowDepth + 1 && m_row != nullptr));
            if (!placed) {
                --m_depth;
                return m_xml.skipCurrentElement() || fail(scannerFailure(m_xml, m_part));
            }
            if (name == "row")
                return beginRow();
            --m_depth; // the cell is read to its end
            return cellElement();
        }
        readXlsxSheetProperty(name, m_xml, m_sheet, m_rels, m_partSize, !m_sink);
        return true;
    }

    int rowIndex() const { return m_sink ? m_sinkRows.lastRow() : m_row->index; }

    // The place of a cell as a message names it.
    QString placeOf(int row, int col) const { return xlCellRef(row, col); }

    XlBook::CellsOutcome failed(const XlFailure &failure)
    {
        // Damage found while inflating explains whatever the parser made of it.
        m_failure =
            m_data.damaged() ? xlPartFailure(XlFailureKind::Damaged, m_data.damageText()) : failure;
        m_sheet.rows().clear();
        m_outcome = XlBook::CellsFailed;
        return m_outcome;
    }
    bool fail(const XlFailure &failure)
    {
        failed(failure);
        return false;
    }
    // A read into a sink given up: rows or cells out of order, or a stop.
    bool abandon(XlBook::CellsOutcome why)
    {
        m_outcome = why;
        m_sheet.rows().clear();
        return false;
    }

    // A <row> begins: into the sink, or as a row the sheet holds.
    bool beginRow()
    {
        QString badNumber;
        const int index = xlsxRowIndex(m_xml, m_nextRow, &badNumber);
        if (index == -2) {
            // A row past the sheet's last: its cells are left out, counted.
            m_droppedRow = badNumber;
            m_nextRow = XlSheet::maxRows;
            m_row = &m_scratchRow;
            return true;
        }
        if (index < 0)
            return fail(xlPartFailure(
                XlFailureKind::Damaged,
                QStringLiteral("the part '%1' has a row numbered '%2'").arg(m_part, badNumber)));
        m_nextRow = index + 1;
        m_nextCol = 0;
        if (m_sink)
            return beginSinkRow(index, truthy(m_xml.attribute("hidden")));
        m_row = &m_sheet.appendRow(index);
        // Rows of a sheet are mostly as wide as the one before: one allocation a row.
        if (m_row->cells.empty())
            m_row->cells.reserve(m_lastWidth);
        readXlsxRowAttributes(m_xml, *m_row);
        m_unordered = false;
        return true;
    }

    void endRow()
    {
        if (m_row == &m_scratchRow) {
            m_row = nullptr;
            return;
        }
        if (m_sink) {
            if (m_row)
                m_sink->endRow();
        } else if (m_row) {
            if (m_unordered)
                sortXlsxRowCells(*m_row);
            m_lastWidth = m_row->cells.size();
        }
        m_row = nullptr;
    }

    // With a sink: a row begins (the one before it ends when it was not closed).
    bool beginSinkRow(int index, bool hidden)
    {
        const XlBook::CellsOutcome begun =
            m_sinkRows.begin(m_row != nullptr, index, hidden, m_xml, m_partSize);
        if (begun != XlBook::CellsRead)
            return abandon(begun);
        m_row = m_sinkRows.row();
        return true;
    }

    // A <c> element read by the general path; outside a row it is a row of its own.
    bool cellElement()
    {
        if (!m_row && m_sink) {
            if (!beginSinkRow(m_nextRow, false))
                return false;
            m_nextRow = m_sinkRows.lastRow() + 1;
            m_nextCol = 0;
        } else if (!m_row) {
            m_row = &m_sheet.appendRow(m_nextRow);
            m_nextRow = m_row->index + 1;
            m_nextCol = 0;
        }
        if (!readXlsxCellElement(m_xml, m_cellBytes))
            return fail(scannerFailure(m_xml, m_part));
        return addCell(m_cellBytes.ref, m_cellBytes.style, m_cellBytes.type, m_cellBytes.value,
                       m_cellBytes.hasValue, m_cellBytes.inlineText, m_cellBytes.hasInline);
    }

    // A cell read by either path: its attributes and contents as the scanner gave them.
    bool addCell(std::string_view ref, std::string_view style, std::string_view type,
                 std::string_view value, bool hasValue, std::string_view inlineText, bool hasInline)
    {
        XlCell cell;
        int col = 0;
        if (!xlsxCellColumn(ref, m_nextCol, &col)) {
            if (!refPastLast(ref))
                return fail(xlPartFailure(
                    XlFailureKind::Damaged,
                    QStringLiteral("the part '%1' has a cell at '%2'")
                        .arg(m_part, QString::fromUtf8(ref.data(), int(ref.size())))));
            // Past the sheet's last row or column: left out, as spreadsheet programs leave it.
            m_outside.add(QString::fromUtf8(ref.data(), int(ref.size())));
            return true;
        }
        if (m_row == &m_scratchRow || col >= XlSheet::maxColumns) {
            m_outside.add(m_row == &m_scratchRow ? QStringLiteral("row %1").arg(m_droppedRow)
                                                 : QString::fromUtf8(ref.data(), int(ref.size())));
            m_nextCol = col + 1;
            return true;
        }
        if (++m_cells > XlBook::maxCells)
            return fail(xlPartFailure(XlFailureKind::TooLarge,
                                      QStringLiteral("the part '%1' has more than %2 cells")
                                          .arg(m_part)
                                          .arg(XlBook::maxCells)));
        cell.column = quint16(col);
        m_nextCol = col + 1;
        if (!style.empty()) {
            bool ok = false;
            cell.format = smallNumber(style, &ok);
        }
        // With a sink, a string written in the cell is handed over as its bytes.
        std::string_view text;
        switch (typeXlsxCell(m_book, cell, col, type, value, hasValue, inlineText, hasInline,
                             m_loadedStrings, m_cellStrings.get(), m_qvalue, m_madeText, &text)) {
        case XlsxCellTyping::Typed:
            break;
        case XlsxCellTyping::NotFinite:
            m_nonFinite.add(placeOf(rowIndex(), col));
            break;
        case XlsxCellTyping::ErrorValue:
            m_errorValues.add(placeOf(rowIndex(), col));
            break;
        case XlsxCellTyping::NoValue:
            return true;
        case XlsxCellTyping::BadSharedString:
            // A string the table does not hold: the cell is empty, as the .xls reading and
            // spreadsheet programs leave it.
            m_missingStrings.add(placeOf(rowIndex(), col));
            return true;
        case XlsxCellTyping::BadEncoding:
            return fail(xlPartFailure(XlFailureKind::NotWellFormed, xlsxEncodingError(m_part)));
        }
        if (m_sink)
            return m_sinkRows.add(cell, text) || abandon(XlBook::CellsNotStreamed);
        if (!m_row->cells.empty() && m_row->cells.back().column >= cell.column)
            m_unordered = true;
        m_row->cells.push_back(cell);
        return true;
    }

    // After the part's end: the texts of the cells in place, the rows in order, the rest of
    // the part read for its checksum and length.
    XlBook::CellsOutcome finish(QVector<QString> *strings)
    {
        if (m_sink && m_row)
            m_sink->endRow();
        if (m_cellStrings && !m_cellStrings->finish(strings, m_sheet.rows()))
            return failed(xlPartFailure(
                XlFailureKind::TooLarge,
                QStringLiteral("the part '%1' holds more text than memory allows").arg(m_part)));
        m_sheet.finishRows();
        if (!finishXlsxPart(m_data))
            return failed(xlPartFailure(XlFailureKind::Damaged, m_data.damageText()));
        return XlBook::CellsRead;
    }

    const XlBook &m_book;
    XlSheet &m_sheet;
    XlCellSink *m_sink;
    XlZipPartDevice &m_data;
    const QVector<Relationship> &m_rels;
    const QString m_part;
    const int m_loadedStrings;
    // The sheet's own scanner works on the UTF-8 bytes as they are inflated, in blocks;
    // numbers and shared string indexes are read from those bytes without a text between.
    XlXmlScanner m_xml;
    const qint64 m_partSize;
    std::unique_ptr<CellStringColumns> m_cellStrings;
    // With a sink: the row being read (its cells are not kept), the last row's index, the
    // column of the last cell given, and the rows begun.
    XlsxSinkRows m_sinkRows;
    XlRow *m_row = nullptr;
    int m_nextRow = 0;
    int m_nextCol = 0;
    qint64 m_cells = 0;
    bool m_unordered = false;
    size_t m_lastWidth = 0;
    XlsxCellBytes m_cellBytes;
    Tally m_nonFinite;
    Tally m_errorValues;
    Tally m_missingStrings;
    Tally m_outside; // cells past the sheet's last row or column, left out
    int m_depth = 0; // of the element the scan is in (1: the root)
    bool m_inSheetData = false;
    XlRow m_scratchRow; // stands for a row past the last, whose cells are left out
    QString m_droppedRow;
    QString m_qvalue;
    std::string m_madeText;
    XlFailure m_failure;
    // Why the scan ended early: failed, or a read into a sink given up.
    XlBook::CellsOutcome m_outcome = XlBook::CellsFailed;
};

} // namespace

XlBook::CellsOutcome XlBook::scanSheetCells(XlSheet &sheet, XlCellSink *sink)
{
    // A refusal of the sheet travels as its value: the kind, and the sentence naming the part.
    auto refuse = [this](const XlFailure &failure) {
        XlBook::refuse(m_loadedPath, failure);
        return CellsFailed;
    };
    if (!m_zip)
        return refuse(
            xlPartFailure(XlFailureKind::Damaged,
                          QStringLiteral("the sheet '%1' has no part").arg(sheet.name())));
    if (sheet.partMissing) {
        // A sheet whose relationship or part is missing holds nothing, as spreadsheet
        // programs show it.
        addSheetWarning(sheet, QStringLiteral("Sheet '%1' has no part in the package (its "
                                              "relationship or part is missing); it was read "
                                              "as empty.")
                                   .arg(sheet.name()));
        return CellsRead;
    }
    XlFailure failure;
    QVector<Relationship> rels;
    if (!readRels(*m_zip, sheet.partName, &rels, &failure))
        return refuse(failure);
    // The part is parsed as it is inflated: a sheet of a million rows is never held whole,
    // as bytes or as text.
    std::unique_ptr<XlZipPartDevice> data = m_zip->openPart(sheet.partName, &failure, true);
    if (!data)
        return refuse(failure);
    XlsxSheetScan scan({*this, sheet, sink, *data, rels, m_loadedStrings});
    const CellsOutcome outcome = scan.run(&m_strings);
    if (outcome == CellsFailed)
        return refuse(scan.failure());
    if (outcome != CellsRead)
        return outcome;
    auto warn = [&](const XlsxSheetScan::Tally &tally, const QString &what) {
        if (tally.count > 0)
            addSheetWarning(sheet, QStringLiteral("%1 cell(s) of sheet '%2' %3; the first is %4")
                                       .arg(tally.count)
                                       .arg(sheet.name(), what, tally.first));
    };
    warn(scan.nonFinite(), QStringLiteral("hold no finite number (NaN, an infinity or a number "
                                          "too large), read as empty"));
    warn(scan.errorValues(), QStringLiteral("hold error values (#N/A, #DIV/0! and the like), "
                                            "read as empty"));
    warn(scan.missingStrings(), QStringLiteral("refer to shared strings the workbook does not "
                                               "hold, read as empty"));
    warn(scan.outside(),
         QStringLiteral("lie past the sheet's last row (%1) or column (%2) and were left out")
             .arg(XlSheet::maxRows)
             .arg(xlCellRef(0, XlSheet::maxColumns - 1).chopped(1)));
    return CellsRead;
}
