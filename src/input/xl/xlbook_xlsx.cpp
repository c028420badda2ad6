// Reading and writing .xlsx packages for XlBook.

#include "data/idlecores.h"
#include "data/parallelwork.h"
#include "data/reasonkeepingfile.h"
#include "graph/runstate.h"
#include "input/xl/xlbook.h"
#include "input/xl/xldeflate.h"
#include "input/xl/xlpackage.h"
#include "input/xl/xlxmlscanner.h"
#include "output/writejournal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace
{

const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString pkgRelNs =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString worksheetType = relNs + QStringLiteral("/worksheet");
const QString hyperlinkType = relNs + QStringLiteral("/hyperlink");
const QString worksheetContentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name, or the link itself when external
    bool external = false;
};

QString partFolder(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsPartOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

QString resolveTarget(const QString &folder, const QString &target)
{
    QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList out;
    for (const QString &piece : joined.split(QLatin1Char('/'))) {
        if (piece == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (!piece.isEmpty() && piece != QLatin1String("."))
            out << piece;
    }
    return out.join(QLatin1Char('/'));
}

QString attr(const QXmlStreamAttributes &attrs, QLatin1String local)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() == local && a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

QStringView attrView(const QXmlStreamAttributes &attrs, QLatin1String local)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() == local && a.prefix().isEmpty())
            return QStringView(a.value().constData(), a.value().size());
    }
    return QStringView();
}

// The relationship id attribute (r:id whatever the prefix).
QString relAttr(const QXmlStreamAttributes &attrs)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

bool truthy(QStringView v)
{
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// Texts keep characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() &&
            text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(ushort(code));
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// Attribute values of the sheet scanner.
bool truthy(const std::string *v)
{
    return v && (*v == "1" || *v == "true");
}

QString bytesText(const std::string *v)
{
    return v ? QString::fromUtf8(v->data(), int(v->size())) : QString();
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
// strings, found by the text's UTF-8 bytes: open addressing over one byte arena, so that a
// lookup touches a slot and the bytes, and a new text costs no allocation of its own. A column
// of few distinct texts keeps its table in the caches.
class CellStringIndex
{
public:
    CellStringIndex() : m_slots(1 << 6) {}
    // Whether texts are still looked up: a column whose texts turn out nearly all distinct
    // (ids, free text) stops, as its lookups would cost more than the repeats they find.
    bool active() const { return m_active; }
    // Counts a lookup that found nothing; stops the index at the end of a probe of 65,536
    // texts of which more than 4 in 5 were new.
    void countNew()
    {
        ++m_new;
        if (++m_probed == probe) {
            if (m_new * 5 > probe * 4) {
                m_active = false;
                std::vector<Slot>().swap(m_slots);
                std::string().swap(m_arena);
            }
        }
    }
    void countFound()
    {
        if (m_probed < probe)
            ++m_probed;
    }
    // The index of the bytes, or -1 with *slot set to where they go.
    int find(std::string_view bytes, size_t hash, size_t *slot) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].index >= 0) {
            const Slot &s = m_slots[i];
            if (s.hash == hash && s.length == bytes.size() &&
                std::memcmp(m_arena.data() + s.offset, bytes.data(), bytes.size()) == 0)
                return s.index;
            i = (i + 1) & mask;
        }
        *slot = i;
        return -1;
    }
    void insert(std::string_view bytes, size_t hash, size_t slot, int index)
    {
        m_slots[slot] = Slot{hash, m_arena.size(), bytes.size(), index};
        m_arena.append(bytes.data(), bytes.size());
        if (++m_used * 2 > m_slots.size())
            grow();
    }

private:
    struct Slot {
        size_t hash = 0;
        size_t offset = 0;
        size_t length = 0;
        int index = -1;
    };
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.index < 0)
                continue;
            size_t i = s.hash & mask;
            while (m_slots[i].index >= 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    static constexpr qint64 probe = 1 << 16;
    std::vector<Slot> m_slots;
    std::string m_arena;
    size_t m_used = 0;
    qint64 m_probed = 0;
    qint64 m_new = 0;
    bool m_active = true;
};

// Tells the helper threads to stop (under the lock they wait on) and waits for them.
void stopThreads(std::mutex &mutex, std::condition_variable &changed, bool &stop,
                 std::vector<std::thread> &threads)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread &t : threads)
        t.join();
    threads.clear();
}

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
            for (int i = 0; i < helpers; ++i)
                m_helpers.emplace_back([this, i]() { work(size_t(i)); });
        } catch (...) {
            // No thread to be had: the texts are resolved here.
        }
        if (m_helpers.size() < size_t(helpers))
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
            size_t hash = 0;
            size_t slot = 0;
            if (indexed) {
                hash = std::hash<std::string_view>()(bytes);
                const int found = c.index.find(bytes, hash, &slot);
                if (found >= 0) {
                    c.index.countFound();
                    c.local.push_back(found);
                    continue;
                }
            }
            const int id = int(c.made.size());
            c.made.push_back(decodeEscapes(QString::fromUtf8(bytes.data(), int(bytes.size()))));
            if (indexed) {
                c.index.insert(bytes, hash, slot, id);
                c.index.countNew();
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
        if (m_helpers.empty()) {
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
    std::vector<std::thread> m_helpers;
    bool m_stop = false;
    bool m_failed = false;
};

// The reason a part could not be scanned, in the words the Qt reader's errors are given in.
QString scannerError(const XlXmlScanner &xml, const QString &part)
{
    if (xml.sawDtd())
        return QStringLiteral("the part '%1' holds a document type declaration, which "
                              "workbooks never do")
            .arg(part);
    return QStringLiteral("the part '%1' is not well-formed XML (line %2: %3)")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

bool readRels(XlZipReader &zip, const QString &part, QVector<Relationship> *rels, QString *error)
{
    const QString relsPart = relsPartOf(part);
    if (!zip.contains(relsPart))
        return true;
    QByteArray data;
    if (!zip.read(relsPart, &data, error))
        return false;
    const QString folder = partFolder(part);
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xlXmlTokenOk(xml, relsPart, error))
            return false;
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            Relationship r;
            r.id = attr(a, QLatin1String("Id"));
            r.type = attr(a, QLatin1String("Type"));
            r.external = attr(a, QLatin1String("TargetMode")) == QLatin1String("External");
            const QString target = attr(a, QLatin1String("Target"));
            r.target = r.external ? target : resolveTarget(folder, target);
            rels->append(r);
        }
    }
    return true;
}

// Where each top-level element of a part starts and ends (character offsets in the text).
struct Span {
    QString name;
    int start = 0;
    int end = 0;
};

struct PartLayout {
    QString prefix;   // "x:" when the root element is written with a prefix
    int rootEnd = -1; // start of the root's end tag
    QVector<Span> children;
    const Span *find(const QString &name) const
    {
        for (const Span &s : children) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }
};

bool layoutOf(const QString &text, const QString &part, PartLayout *layout, QString *error)
{
    QXmlStreamReader xml(text);
    qint64 before = 0;
    int depth = 0;
    Span current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xlXmlTokenOk(xml, part, error))
            return false;
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                layout->prefix =
                    xml.prefix().isEmpty() ? QString() : xml.prefix().toString() + QLatin1Char(':');
            } else if (depth == 2) {
                current.name = xml.name().toString();
                current.start = int(before);
            }
        } else if (xml.isEndElement()) {
            if (depth == 2) {
                current.end = int(xml.characterOffset());
                layout->children.append(current);
            } else if (depth == 1) {
                layout->rootEnd = int(before);
            }
            --depth;
        }
        before = xml.characterOffset();
    }
    return layout->rootEnd >= 0;
}

struct Edit {
    int start;
    int end;
    QString text;
};

QString applyEdits(const QString &text, QVector<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.start > b.start || (a.start == b.start && a.end > b.end);
    });
    QString out = text;
    for (const Edit &e : edits)
        out.replace(e.start, e.end - e.start, e.text);
    return out;
}

// Replaces the element, or inserts the new text before the first follower present (else
// before the root's end); an empty text removes the element.
void spliceElement(const PartLayout &layout, const QString &name, const QString &newText,
                   const QStringList &followers, QVector<Edit> *edits)
{
    if (const Span *s = layout.find(name)) {
        edits->append(Edit{s->start, s->end, newText});
        return;
    }
    if (newText.isEmpty())
        return;
    int at = layout.rootEnd;
    for (const Span &s : layout.children) {
        if (followers.contains(s.name)) {
            at = s.start;
            break;
        }
    }
    edits->append(Edit{at, at, newText});
}

// Adds children at the end of a container element (or makes the element when missing,
// inserted before `before`), setting its count attribute to the new total.
void appendToContainer(const QString &text, const PartLayout &layout, const QString &name,
                       const QString &children, int total, const QStringList &followers,
                       QVector<Edit> *edits)
{
    if (children.isEmpty())
        return;
    const QString p = layout.prefix;
    if (const Span *s = layout.find(name)) {
        const QString element = text.mid(s->start, s->end - s->start);
        const int tagEnd = element.indexOf(QLatin1Char('>'));
        const bool selfClosing =
            element.endsWith(QLatin1String("/>")) && tagEnd == element.size() - 1;
        QString startTag = element.left(tagEnd + 1);
        if (selfClosing)
            startTag = startTag.left(startTag.size() - 2) + QLatin1Char('>');
        QRegularExpression count(QStringLiteral("\\scount=\"\\d*\""));
        if (startTag.contains(count))
            startTag.replace(count, QStringLiteral(" count=\"%1\"").arg(total));
        else
            startTag.insert(startTag.size() - 1, QStringLiteral(" count=\"%1\"").arg(total));
        QString inner =
            selfClosing
                ? QString()
                : element.mid(tagEnd + 1, element.lastIndexOf(QLatin1String("</")) - tagEnd - 1);
        edits->append(Edit{s->start, s->end,
                           startTag + inner + children + QStringLiteral("</%1%2>").arg(p, name)});
        return;
    }
    spliceElement(
        layout, name,
        QStringLiteral("<%1%2 count=\"%3\">%4</%1%2>").arg(p, name).arg(total).arg(children),
        followers, edits);
}

// The most bytes escapeInto writes for n characters ("_x001F_" for a control character).
constexpr qint64 escapedBound(qint64 n)
{
    return 7 * n;
}

bool isHex(char16_t u)
{
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Characters of the ASCII range that the escaping looks at; the rest are copied as they are.
struct PlainAscii {
    bool plain[128];
    constexpr PlainAscii() : plain()
    {
        for (int u = 0x20; u < 128; ++u)
            plain[u] = u != '&' && u != '<' && u != '>' && u != '"' && u != '_';
    }
};
constexpr PlainAscii plainAscii;

// Writes the text as XML character data (attribute: an attribute value) in UTF-8 at p and
// returns the end. Characters XML cannot hold become "_xHHHH_" (and a "_" that would read as
// such an escape "_x005F_"), as spreadsheet programs write them; a lone surrogate is "?".
// The characters come as UTF-16 units or as Latin-1 bytes.
template <typename Unit> char *escapeUnitsInto(char *p, const Unit *chars, int n, bool attribute)
{
    for (int i = 0; i < n; ++i) {
        const char16_t u = chars[i];
        if (u < 128 && plainAscii.plain[u]) {
            *p++ = char(u);
            continue;
        }
        if (u >= 0x80) {
            uint code = u;
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(chars[i + 1])) {
                code = QChar::surrogateToUcs4(u, char16_t(chars[i + 1]));
                ++i;
            } else if (QChar::isSurrogate(u)) {
                *p++ = '?'; // a lone surrogate, as QString::toUtf8 writes it
                continue;
            }
            if (code < 0x800) {
                *p++ = char(0xC0 | (code >> 6));
                *p++ = char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                *p++ = char(0xE0 | (code >> 12));
                *p++ = char(0x80 | ((code >> 6) & 0x3F));
                *p++ = char(0x80 | (code & 0x3F));
            } else {
                *p++ = char(0xF0 | (code >> 18));
                *p++ = char(0x80 | ((code >> 12) & 0x3F));
                *p++ = char(0x80 | ((code >> 6) & 0x3F));
                *p++ = char(0x80 | (code & 0x3F));
            }
            continue;
        }
        auto put = [&p](const char *text, int length) {
            std::memcpy(p, text, size_t(length));
            p += length;
        };
        switch (u) {
        case '&':
            put("&amp;", 5);
            break;
        case '<':
            put("&lt;", 4);
            break;
        case '>':
            put("&gt;", 4);
            break;
        case '"':
            if (attribute)
                put("&quot;", 6);
            else
                *p++ = '"';
            break;
        case '_':
            if (i + 6 < n && chars[i + 1] == 'x' && isHex(chars[i + 2]) && isHex(chars[i + 3]) &&
                isHex(chars[i + 4]) && isHex(chars[i + 5]) && chars[i + 6] == '_')
                put("_x005F_", 7);
            else
                *p++ = '_';
            break;
        default:
            if (u != '\t' && u != '\n' && u != '\r') {
                static const char hex[] = "0123456789ABCDEF";
                put("_x00", 4);
                *p++ = hex[(u >> 4) & 0xF];
                *p++ = hex[u & 0xF];
                *p++ = '_';
            } else if (attribute) {
                put(u == '\t' ? "&#9;" : u == '\n' ? "&#10;" : "&#13;", u == '\t' ? 4 : 5);
            } else {
                *p++ = char(u);
            }
        }
    }
    return p;
}

char *escapeInto(char *p, const QChar *chars, int n, bool attribute)
{
    return escapeUnitsInto(p, reinterpret_cast<const char16_t *>(chars), n, attribute);
}

char *escapeInto(char *p, const CompactText &text, bool attribute)
{
    if (text.wide)
        return escapeUnitsInto(p, text.utf16(), text.size, attribute);
    return escapeUnitsInto(p, text.latin1(), text.size, attribute);
}

void appendEscaped(QByteArray &out, const QString &text, bool attribute)
{
    const int size = out.size();
    out.resize(int(size + escapedBound(text.size())));
    char *end = escapeInto(out.data() + size, text.constData(), text.size(), attribute);
    out.resize(int(end - out.constData()));
}

QString escaped(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text, true);
    return QString::fromUtf8(out);
}

QByteArray columnLetters(int col)
{
    QByteArray letters;
    int c = col + 1;
    while (c > 0) {
        letters.prepend(char('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return letters;
}

// A save's progress: writing out the rows of its sheets, compressed as they are written,
// takes most of it; writing the package into the file the rest. Once the callback has
// answered false the save is to stop.
class SaveProgress
{
public:
    static constexpr double rowsShare = 0.9;

    SaveProgress(const ProgressCallback &callback, qint64 rows)
        : m_callback(callback), m_rows(qMax<qint64>(rows, 1))
    {
    }
    // Counts rows written out; false when the save is to stop. The callback hears of every
    // 4096th.
    bool rows(qint64 count)
    {
        if (!m_callback || m_stopped)
            return !m_stopped;
        const qint64 before = m_done;
        m_done += count;
        if (m_done / 4096 == before / 4096)
            return true;
        return report(rowsShare * double(qMin(m_done, m_rows)) / double(m_rows));
    }
    bool row() { return rows(1); }
    // The package's writing, the fraction done.
    bool packed(double fraction)
    {
        return !m_callback || report(rowsShare + (1.0 - rowsShare) * fraction);
    }
    bool stopped() const { return m_stopped; }

private:
    bool report(double fraction)
    {
        if (!m_stopped && !m_callback(fraction))
            m_stopped = true;
        return !m_stopped;
    }

    const ProgressCallback &m_callback;
    qint64 m_rows;
    qint64 m_done = 0;
    bool m_stopped = false;
};

// The tags of a sheet's rows and cells with the part's namespace prefix, made once a sheet.
struct CellTags {
    explicit CellTags(const QByteArray &p)
        : rowOpen('<' + p + "row r=\""), rowClose("</" + p + "row>"), cellOpen('<' + p + "c r=\""),
          valueOpen("><" + p + "v>"), valueClose("</" + p + "v></" + p + "c>"),
          formulaOpen("><" + p + "f>"), formulaClose("</" + p + "f></" + p + "c>"),
          inlineOpen(" t=\"inlineStr\"><" + p + "is><" + p + "t xml:space=\"preserve\">"),
          inlineClose("</" + p + "t></" + p + "is></" + p + "c>")
    {
        tailBound = 96 + valueOpen.size() + valueClose.size() + formulaOpen.size() +
                    formulaClose.size() + inlineOpen.size() + inlineClose.size();
        referenceBound = cellOpen.size() + 16;
    }
    QByteArray rowOpen, rowClose, cellOpen, valueOpen, valueClose, formulaOpen, formulaClose,
        inlineOpen, inlineClose;
    // The most bytes of a cell's tail beside its escaped text, and of its reference.
    qint64 tailBound = 0;
    qint64 referenceBound = 0;
};

inline char *put(char *p, const char *bytes, int length)
{
    std::memcpy(p, bytes, size_t(length));
    return p + length;
}

inline char *put(char *p, const QByteArray &bytes)
{
    return put(p, bytes.constData(), bytes.size());
}

inline char *putInt(char *p, qint64 value)
{
    return std::to_chars(p, p + 24, value).ptr;
}

// The most bytes cellTailInto writes for a cell whose text has the given length.
inline qint64 cellTailBound(const CellTags &t, qint64 textLength)
{
    return t.tailBound + escapedBound(textLength);
}

// Writes what follows a cell's reference: its format, type and value, and the end of the
// element. text is the cell's string (strings and formulas) or the number's own text (when
// numberIsText); shared: the string is the shared string cell.string.
char *cellTailInto(char *p, const CellTags &t, const XlCell &cell, const CompactText &text,
                   bool numberIsText, bool shared)
{
    if (cell.format >= 0) {
        p = put(p, " s=\"", 4);
        p = putInt(p, cell.format);
        *p++ = '"';
    }
    switch (cell.type) {
    case XlCellNumber:
    case XlCellStrictDate:
        p = put(p, t.valueOpen);
        if (numberIsText) {
            for (int i = 0; i < text.size; ++i)
                *p++ = char(text.wide ? text.utf16()[i] : text.latin1()[i]);
        } else if (!std::isfinite(cell.number)) {
            *p++ = '0';
        } else {
            p = std::to_chars(p, p + 64, cell.number).ptr;
        }
        return put(p, t.valueClose);
    case XlCellBoolean:
        p = put(p, " t=\"b\"", 6);
        p = put(p, t.valueOpen);
        *p++ = cell.number != 0 ? '1' : '0';
        return put(p, t.valueClose);
    case XlCellError:
        p = put(p, " t=\"e\"", 6);
        p = put(p, t.valueOpen);
        p = put(p, "#N/A", 4);
        return put(p, t.valueClose);
    case XlCellString:
        if (cell.formula) {
            const QString whole = text.toString();
            QStringView formula = QStringView(whole).trimmed();
            if (formula.startsWith(QLatin1Char('=')))
                formula = formula.mid(1);
            p = put(p, t.formulaOpen);
            p = escapeInto(p, formula.data(), int(formula.size()), false);
            return put(p, t.formulaClose);
        }
        if (shared) {
            p = put(p, " t=\"s\"", 6);
            p = put(p, t.valueOpen);
            p = putInt(p, cell.string);
            return put(p, t.valueClose);
        }
        p = put(p, t.inlineOpen);
        p = escapeInto(p, text, false);
        return put(p, t.inlineClose);
    default:
        return put(p, "/>", 2);
    }
}

// Column letters, made once a column.
class ColumnLetters
{
public:
    const QByteArray &of(int column)
    {
        if (int(m_letters.size()) <= column)
            m_letters.resize(size_t(column) + 1);
        QByteArray &name = m_letters[size_t(column)];
        if (name.isEmpty())
            name = columnLetters(column);
        return name;
    }

private:
    std::vector<QByteArray> m_letters;
};

// The encoded tails of one column's cells by the address and length of their text: the
// pooled texts of a column share their characters, so each distinct text is encoded (and
// its number or date read) once. A column whose texts hardly repeat stops caching. The cache
// of a column whose cells cost little to encode stays small enough for the processor's
// caches: a lookup in a large table costs more than encoding a short text again.
class TailCache
{
public:
    void setLimits(size_t maxEntries, size_t maxBytes)
    {
        m_maxEntries = maxEntries;
        m_maxBytes = maxBytes;
    }
    bool enabled() const { return m_enabled; }
    const char *find(const void *key, int size, int *length)
    {
        ++m_lookups;
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (!slot.key)
                return nullptr;
            if (slot.key == key && slot.size == size) {
                ++m_hits;
                *length = int(slot.length);
                return m_bytes.data() + slot.offset;
            }
        }
    }
    void insert(const void *key, int size, const char *tail, int length)
    {
        // Every 64 K lookups: a column that found fewer than a tenth of its cells gives up.
        if (m_lookups >= 65536) {
            if (m_hits * 10 < m_lookups) {
                m_enabled = false;
                std::vector<Slot>().swap(m_slots);
                std::vector<char>().swap(m_bytes);
                return;
            }
            m_lookups = m_hits = 0;
        }
        if (m_count >= m_maxEntries || m_bytes.size() + size_t(length) > m_maxBytes)
            return;
        if ((m_count + 1) * 2 > m_slots.size())
            rehash();
        size_t i = slotOf(key);
        while (m_slots[i].key)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{key, size, quint32(m_bytes.size()), quint32(length)};
        m_bytes.insert(m_bytes.end(), tail, tail + length);
        ++m_count;
    }

private:
    struct Slot {
        const void *key = nullptr;
        int size = 0;
        quint32 offset = 0;
        quint32 length = 0;
    };
    size_t slotOf(const void *key) const
    {
        return size_t((quint64(quintptr(key)) * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
    }
    void rehash()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const size_t capacity = old.empty() ? 256 : old.size() * 2;
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
        int bits = 0;
        while ((size_t(1) << bits) < capacity)
            ++bits;
        m_shift = 64 - bits;
        for (const Slot &slot : old) {
            if (!slot.key)
                continue;
            size_t i = slotOf(slot.key);
            while (m_slots[i].key)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<char> m_bytes;
    size_t m_count = 0;
    size_t m_mask = 0;
    int m_shift = 64;
    qint64 m_lookups = 0;
    qint64 m_hits = 0;
    size_t m_maxEntries = 0;
    size_t m_maxBytes = 0;
    bool m_enabled = true;
};

// Whether a held row is written: it has cells or attributes of its own.
bool rowWritten(const XlRow &row)
{
    return !row.cells.empty() || row.hidden || row.height >= 0 || row.format >= 0;
}

// Writes a row's start tag, with the attributes of the held row (when given).
char *rowOpenInto(char *p, const CellTags &t, const char *digits, int digitCount, const XlRow *held)
{
    p = put(p, t.rowOpen);
    p = put(p, digits, digitCount);
    *p++ = '"';
    if (held && held->hidden)
        p = put(p, " hidden=\"1\"", 11);
    if (held && held->height >= 0) {
        p = put(p, " ht=\"", 5);
        p = put(p, xlNumberText(held->height));
        p = put(p, "\" customHeight=\"1\"", 18);
    }
    if (held && held->format >= 0) {
        p = put(p, " s=\"", 4);
        p = putInt(p, held->format);
        p = put(p, "\" customFormat=\"1\"", 18);
    }
    *p++ = '>';
    return p;
}
constexpr qint64 rowOpenExtra = 128; // the row number and attributes beside the tag

// Writes one held cell of the row whose number is given, into the part's stream or a
// recording of it.
template <class Out>
void writeHeldCell(Out &out, const XlBook &book, const XlCell &cell, const QByteArray &letters,
                   const char *digits, int digitCount, int sharedStrings, const CellTags &t)
{
    static const QString noText;
    const bool string = cell.type == XlCellString;
    const bool shared = string && !cell.formula && cell.string < sharedStrings;
    const QString &held = string && !shared ? book.string(int(cell.string)) : noText;
    const CompactText text{held.constData(), int(held.size()), true};
    char *p = out.reserve(t.referenceBound + letters.size() + cellTailBound(t, text.size));
    p = put(p, t.cellOpen);
    p = put(p, letters);
    p = put(p, digits, digitCount);
    *p++ = '"';
    out.commit(cellTailInto(p, t, cell, text, false, shared));
}

// Writes rows of a sheet's row source, one at a time: each column's "<c r="A" is made once
// and each column's encoded cells are kept in its own cache. One thread uses a writer.
class SourceRowWriter
{
public:
    SourceRowWriter(const XlBook &book, const XlSheet &sheet, int sharedStrings, const CellTags &t)
        : m_book(&book), m_source(sheet.rowSource()), m_tags(&t), m_sharedStrings(sharedStrings),
          m_firstRow(sheet.rowSourceFirstRow()), m_columns(qMax(m_source->columnCount(), 0)),
          m_starts(size_t(m_columns)), m_caches(size_t(m_columns)),
          m_rowOpenBound(t.rowOpen.size() + rowOpenExtra)
    {
        for (int c = 0; c < m_columns; ++c) {
            const QByteArray start = t.cellOpen + m_letters.of(c);
            if (start.size() > int(sizeof m_starts[0].bytes)) {
                m_shortStarts = false;
                break;
            }
            std::memset(m_starts[size_t(c)].bytes, 0, sizeof m_starts[0].bytes);
            std::memcpy(m_starts[size_t(c)].bytes, start.constData(), size_t(start.size()));
            m_starts[size_t(c)].length = start.size();
        }
        for (int c = 0; c < m_columns; ++c) {
            if (m_source->costlyColumn(c))
                m_caches[size_t(c)].setLimits(65536, 4 << 20);
            else
                m_caches[size_t(c)].setLimits(4096, 256 << 10);
        }
    }

    // Writes the source's row r into the part's stream or a recording of it. A row the sheet
    // holds at the same place (extra, when given) lends the row its attributes, and its
    // cells where the source has none.
    template <class Out> void write(Out &out, int r, const XlRow *extra)
    {
        const CellTags &t = *m_tags;
        const XlRowSource &source = *m_source;
        // The row number in 16 bytes, copied whole for each cell (at most 7 digits count).
        char digits[16] = {};
        const int digitCount =
            int(std::to_chars(digits, digits + sizeof digits, m_firstRow + r + 1).ptr - digits);
        bool open = false;
        if (extra && rowWritten(*extra)) {
            char *p = out.reserve(m_rowOpenBound);
            out.commit(rowOpenInto(p, t, digits, digitCount, extra));
            open = true;
        }
        auto heldCell = extra ? extra->cells.begin() : std::vector<XlCell>::const_iterator();
        const auto heldCellsEnd = extra ? extra->cells.end() : heldCell;
        for (int c = 0; c < m_columns; ++c) {
            const CompactText text = source.textView(r, c);
            if (extra) {
                // Held cells before this column, and at it when the source has no text.
                while (heldCell != heldCellsEnd &&
                       (heldCell->column < c || (heldCell->column == c && text.isEmpty()))) {
                    writeHeldCell(out, *m_book, *heldCell, m_letters.of(heldCell->column), digits,
                                  digitCount, m_sharedStrings, t);
                    ++heldCell;
                }
                if (heldCell != heldCellsEnd && heldCell->column == c)
                    ++heldCell;
            }
            if (text.isEmpty())
                continue;
            TailCache &cache = m_caches[size_t(c)];
            int length = 0;
            const char *cached =
                cache.enabled() ? cache.find(text.data, text.size, &length) : nullptr;
            char *p = out.reserve(m_rowOpenBound + referenceBound + t.referenceBound +
                                  (cached ? length : cellTailBound(t, text.size)));
            if (!open) {
                p = rowOpenInto(p, t, digits, digitCount, nullptr);
                open = true;
            }
            if (m_shortStarts) {
                const ColumnStart &start = m_starts[size_t(c)];
                std::memcpy(p, start.bytes, sizeof start.bytes);
                p += start.length;
            } else {
                p = put(p, t.cellOpen);
                p = put(p, m_letters.of(c));
            }
            std::memcpy(p, digits, sizeof digits);
            p += digitCount;
            *p++ = '"';
            if (cached) {
                p = put(p, cached, length);
            } else {
                bool numberIsText = false;
                const XlCell cell = source.cell(r, c, &numberIsText);
                char *start = p;
                p = cellTailInto(p, t, cell, text, numberIsText, false);
                if (cache.enabled())
                    cache.insert(text.data, text.size, start, int(p - start));
            }
            out.commit(p);
        }
        for (; heldCell != heldCellsEnd; ++heldCell)
            writeHeldCell(out, *m_book, *heldCell, m_letters.of(heldCell->column), digits,
                          digitCount, m_sharedStrings, t);
        if (open) {
            char *p = out.reserve(t.rowClose.size());
            out.commit(put(p, t.rowClose));
        }
    }

private:
    // A column's "<c r="A" in 32 bytes, so that it is copied in one move (reservations leave
    // room past what is written).
    struct ColumnStart {
        char bytes[32];
        int length;
    };
    static constexpr qint64 referenceBound = 32 + 16 + 1;

    const XlBook *m_book;
    const XlRowSource *m_source;
    const CellTags *m_tags;
    int m_sharedStrings;
    int m_firstRow;
    int m_columns;
    ColumnLetters m_letters;
    std::vector<ColumnStart> m_starts;
    bool m_shortStarts = true;
    std::vector<TailCache> m_caches;
    qint64 m_rowOpenBound;
};

using HeldRow = std::vector<XlRow>::const_iterator;

// The held row that lends row r its attributes and cells, if any: the next held row when it
// is placed at r (held rows are taken in order).
const XlRow *takeHeldRow(HeldRow &held, HeldRow heldEnd, int sheetRow)
{
    if (held != heldEnd && held->index == sheetRow)
        return &*held++;
    return nullptr;
}

// The rows of a source made in batches of consecutive rows, each into a recording of its own,
// on helper threads and on the calling thread, and replayed into the part's stream in order
// by the calling thread: the part's bytes, and its blocks, are those of rows written one
// after another. A bounded number of batches are made ahead of the one replayed.
class SourceBatches
{
public:
    SourceBatches(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, HeldRow held,
                  int sharedStrings, const CellTags &t, int batchRows)
        : m_out(out), m_book(book), m_sheet(sheet), m_sharedStrings(sharedStrings), m_tags(t),
          m_source(*sheet.rowSource()), m_firstRow(sheet.rowSourceFirstRow()),
          m_rows(m_source.rowCount()), m_batchRows(batchRows),
          m_batches((m_rows + batchRows - 1) / batchRows), m_writer(book, sheet, sharedStrings, t)
    {
        // Where each batch starts among the held rows: a held row is taken at the row it is
        // placed at, when that row comes after the row the one before was taken at.
        const HeldRow heldEnd = sheet.rows().cend();
        m_heldAt.reserve(size_t(m_batches) + 1);
        qint64 taken = -1;
        for (int b = 0; b < m_batches; ++b) {
            m_heldAt.push_back(held);
            const qint64 end = qint64(m_firstRow) + qMin(m_rows, (b + 1) * batchRows);
            while (held != heldEnd && held->index > m_firstRow + taken && held->index < end) {
                taken = held->index - m_firstRow;
                ++held;
            }
        }
        m_heldAt.push_back(held);
        m_heldEnd = heldEnd;

        // The compressor's workers take most of the cores: a few helpers make the rows.
        const int helpers = std::min(
            3, idleHelperThreads(m_batches, qint64(batchRows) * qMax(m_source.columnCount(), 1)));
        const int slotCount = 2 * (helpers + 1);
        for (int i = 0; i < slotCount; ++i)
            m_slots.push_back(std::make_unique<Slot>());
        try {
            for (int i = 0; i < helpers; ++i)
                m_helpers.emplace_back([this]() { help(); });
        } catch (...) {
            // No thread to be had: the batches are made by those that started.
        }
    }
    ~SourceBatches() { stopHelpers(); }
    SourceBatches(const SourceBatches &) = delete;
    SourceBatches &operator=(const SourceBatches &) = delete;

    // Writes every batch into the stream; false when the progress says stop. A failure on a
    // helper (out of memory) is thrown here.
    bool run(SaveProgress &progress)
    {
        for (int b = 0; b < m_batches; ++b) {
            const int rows = qMin(m_rows, (b + 1) * m_batchRows) - b * m_batchRows;
            if (!progress.rows(rows))
                return false;
            Slot &slot = *m_slots[size_t(b) % m_slots.size()];
            // A batch no helper has taken yet is made here.
            int expected = b;
            if (m_next.compare_exchange_strong(expected, b + 1))
                make(m_writer, slot, b);
            std::exception_ptr error;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return slot.made == b; });
                error = slot.error;
            }
            if (error)
                std::rethrow_exception(error);
            m_out.replay(slot.recording);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_replayed = b + 1;
            }
            m_changed.notify_all();
        }
        return true;
    }
    // The held row after the source's rows are written.
    HeldRow heldAfter() const { return m_heldAt.back(); }

private:
    struct Slot {
        XlDeflateRecording recording;
        int made = -1; // the batch in the recording
        std::exception_ptr error;
    };

    // Makes batch b into the slot's recording (the slot is free) with the thread's writer.
    void make(SourceRowWriter &writer, Slot &slot, int b)
    {
        std::exception_ptr error;
        try {
            slot.recording.clear();
            HeldRow held = m_heldAt[size_t(b)];
            const int from = b * m_batchRows;
            const int to = qMin(m_rows, from + m_batchRows);
            // The texts of a row lie scattered in memory: they are asked for a few rows ahead.
            constexpr int ahead = 4;
            for (int r = from; r < to; ++r) {
                if (r + ahead < m_rows)
                    m_source.prefetchRow(r + ahead);
                writer.write(slot.recording, r, takeHeldRow(held, m_heldEnd, m_firstRow + r));
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot.error = error;
            slot.made = b;
        }
        m_changed.notify_all();
    }
    void help()
    {
        std::unique_ptr<SourceRowWriter> writer;
        try {
            writer = std::make_unique<SourceRowWriter>(m_book, m_sheet, m_sharedStrings, m_tags);
        } catch (const std::bad_alloc &) {
            return; // the batches are made by the others
        }
        for (;;) {
            const int b = m_next++;
            if (b >= m_batches)
                return;
            const size_t slotCount = m_slots.size();
            {
                // The slot is free once the batch made in it before has been replayed.
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&]() { return m_stop || m_replayed + int(slotCount) > b; });
                if (m_stop)
                    return;
            }
            make(*writer, *m_slots[size_t(b) % slotCount], b);
        }
    }
    void stopHelpers() { stopThreads(m_mutex, m_changed, m_stop, m_helpers); }

    XlDeflateStream &m_out;
    const XlBook &m_book;
    const XlSheet &m_sheet;
    const int m_sharedStrings;
    const CellTags &m_tags;
    const XlRowSource &m_source;
    const int m_firstRow;
    const int m_rows;
    const int m_batchRows;
    const int m_batches;
    std::vector<HeldRow> m_heldAt; // by batch, and after the last
    HeldRow m_heldEnd;
    SourceRowWriter m_writer; // the calling thread's
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::atomic<int> m_next{0}; // the next batch to be taken
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_replayed = 0; // the batches replayed
    bool m_stop = false;
    std::vector<std::thread> m_helpers;
};

// Rows of a source batched for helper threads: about 4 MB of a part each, at most 4096 rows.
int sourceBatchRows(const XlRowSource &source)
{
    const int rows = source.rowCount();
    const int columns = source.columnCount();
    if (rows <= 0 || columns <= 0)
        return 4096;
    // The characters of a few rows spread over the source, for the size of a row's XML.
    qint64 characters = 0;
    const int samples = qMin(rows, 64);
    for (int i = 0; i < samples; ++i) {
        const int r = int(qint64(rows - 1) * i / qMax(samples - 1, 1));
        for (int c = 0; c < columns; ++c)
            characters += source.textView(r, c).size;
    }
    const qint64 rowBytes = characters / samples + 80 * qint64(columns) + 16;
    return int(qBound<qint64>(64, (qint64(4) << 20) / rowBytes, 4096));
}

// The rows of the sheet's row source, written into the part's stream as they are read from
// the source. A row the sheet holds at the same place (empty after a clear, or formatted
// below the old last row) lends the row its attributes, and its cells where the source has
// none. A source of more than one batch whose cells may be read on several threads is made
// in batches on the idle cores. False when the progress says stop.
bool writeSourceRows(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, HeldRow &held,
                     int sharedStrings, const CellTags &t, SaveProgress &progress)
{
    const XlRowSource &source = *sheet.rowSource();
    const int rows = source.rowCount();
    if (source.concurrentReads()) {
        const int batchRows = sourceBatchRows(source);
        if (rows > batchRows) {
            SourceBatches batches(out, book, sheet, held, sharedStrings, t, batchRows);
            if (!batches.run(progress))
                return false;
            held = batches.heldAfter();
            return true;
        }
    }
    const int firstRow = sheet.rowSourceFirstRow();
    const HeldRow heldEnd = sheet.rows().cend();
    SourceRowWriter writer(book, sheet, sharedStrings, t);
    constexpr int ahead = 4;
    for (int r = 0; r < rows; ++r) {
        if (!progress.row())
            return false;
        if (r + ahead < rows)
            source.prefetchRow(r + ahead);
        writer.write(out, r, takeHeldRow(held, heldEnd, firstRow + r));
    }
    return true;
}

// Writes the held rows from `from` up to (not including) the row index `end`; false when the
// progress says stop.
bool writeHeldRows(XlDeflateStream &out, const XlBook &book,
                   std::vector<XlRow>::const_iterator &from,
                   std::vector<XlRow>::const_iterator last, int end, int fromRow, int sharedStrings,
                   const CellTags &t, SaveProgress &progress)
{
    ColumnLetters letters;
    for (; from != last && from->index < end; ++from) {
        const XlRow &row = *from;
        if (!progress.row())
            return false;
        if (row.index < fromRow || !rowWritten(row))
            continue;
        char digits[16];
        const int digitCount =
            int(std::to_chars(digits, digits + sizeof digits, row.index + 1).ptr - digits);
        char *p = out.reserve(t.rowOpen.size() + rowOpenExtra);
        out.commit(rowOpenInto(p, t, digits, digitCount, &row));
        for (const XlCell &cell : row.cells)
            writeHeldCell(out, book, cell, letters.of(cell.column), digits, digitCount,
                          sharedStrings, t);
        p = out.reserve(t.rowClose.size());
        out.commit(put(p, t.rowClose));
    }
    return true;
}

// The <row> elements of the sheet from fromRow on, the rows it holds and those of its
// source in row order, written into the part's stream; false when the progress says stop.
bool writeRowsXml(XlDeflateStream &out, const XlBook &book, const XlSheet &sheet, int fromRow,
                  int sharedStrings, const CellTags &t, SaveProgress &progress)
{
    auto held = sheet.rows().cbegin();
    const auto heldEnd = sheet.rows().cend();
    if (!sheet.rowSource())
        return writeHeldRows(out, book, held, heldEnd, INT_MAX, fromRow, sharedStrings, t,
                             progress);
    const int sourceFirst = sheet.rowSourceFirstRow();
    return writeHeldRows(out, book, held, heldEnd, sourceFirst, fromRow, sharedStrings, t,
                         progress) &&
           writeSourceRows(out, book, sheet, held, sharedStrings, t, progress) &&
           writeHeldRows(out, book, held, heldEnd, INT_MAX, fromRow, sharedStrings, t, progress);
}

// The rows a save of the sheet writes from fromRow on (for the progress).
qint64 rowsToWrite(const XlSheet &sheet)
{
    return qint64(sheet.rows().size()) + (sheet.rowSource() ? sheet.rowSource()->rowCount() : 0);
}

QString dimensionXml(const XlSheet &sheet, const QString &p)
{
    if (sheet.lastRow() == 0)
        return QStringLiteral("<%1dimension ref=\"A1\"/>").arg(p);
    return QStringLiteral("<%1dimension ref=\"%2:%3\"/>")
        .arg(p, xlCellRef(sheet.firstRow(), sheet.firstCol()),
             xlCellRef(sheet.lastRow() - 1, sheet.lastCol() - 1));
}

QString colsXml(const XlSheet &sheet, const QString &p)
{
    QString out;
    const QVector<XlColumnInfo> &cols = sheet.columns();
    for (int c = 0; c < cols.size(); ++c) {
        const XlColumnInfo &info = cols.at(c);
        if (info.width < 0 && !info.hidden && info.format < 0)
            continue;
        out += QStringLiteral("<%1col min=\"%2\" max=\"%2\"").arg(p).arg(c + 1);
        out += QStringLiteral(" width=\"%1\"")
                   .arg(QString::fromLatin1(xlNumberText(info.width < 0 ? 8.43 : info.width)));
        if (info.width >= 0)
            out += QStringLiteral(" customWidth=\"1\"");
        if (info.hidden)
            out += QStringLiteral(" hidden=\"1\"");
        if (info.format >= 0)
            out += QStringLiteral(" style=\"%1\"").arg(info.format);
        out += QStringLiteral("/>");
    }
    return out.isEmpty() ? out : QStringLiteral("<%1cols>%2</%1cols>").arg(p, out);
}

QString rangeText(const XlRange &r)
{
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return xlCellRef(r.firstRow, r.firstCol);
    return xlCellRef(r.firstRow, r.firstCol) + QLatin1Char(':') + xlCellRef(r.lastRow, r.lastCol);
}

QString mergesXml(XlSheet &sheet, const QString &p)
{
    if (sheet.merges().isEmpty())
        return QString();
    QString out = QStringLiteral("<%1mergeCells count=\"%2\">").arg(p).arg(sheet.merges().size());
    for (const XlRange &r : sheet.merges())
        out += QStringLiteral("<%1mergeCell ref=\"%2\"/>").arg(p, rangeText(r));
    return out + QStringLiteral("</%1mergeCells>").arg(p);
}

// The <hyperlinks> element; links outside the workbook get relationships added to rels.
QString hyperlinksXml(XlSheet &sheet, const QString &p, QStringList *rels, QSet<QString> *usedIds)
{
    if (sheet.hyperlinks().isEmpty())
        return QString();
    QString out = QStringLiteral("<%1hyperlinks>").arg(p);
    int n = 1;
    for (const XlHyperlink &link : sheet.hyperlinks()) {
        if (link.target.startsWith(QLatin1Char('#'))) {
            out += QStringLiteral("<%1hyperlink ref=\"%2\" location=\"%3\"/>")
                       .arg(p, rangeText(link.range), escaped(link.target.mid(1)));
            continue;
        }
        QString id;
        do {
            id = QStringLiteral("rIdLink%1").arg(n++);
        } while (usedIds->contains(id));
        usedIds->insert(id);
        rels->append(QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\" "
                                    "TargetMode=\"External\"/>")
                         .arg(id, hyperlinkType, escaped(link.target)));
        out += QStringLiteral("<%1hyperlink ref=\"%2\" xmlns:r=\"%3\" r:id=\"%4\"/>")
                   .arg(p, rangeText(link.range), relNs, id);
    }
    return out + QStringLiteral("</%1hyperlinks>").arg(p);
}

const QStringList afterSheetData = {QStringLiteral("sheetCalcPr"),
                                    QStringLiteral("sheetProtection"),
                                    QStringLiteral("protectedRanges"),
                                    QStringLiteral("scenarios"),
                                    QStringLiteral("autoFilter"),
                                    QStringLiteral("sortState"),
                                    QStringLiteral("dataConsolidate"),
                                    QStringLiteral("customSheetViews"),
                                    QStringLiteral("mergeCells"),
                                    QStringLiteral("phoneticPr"),
                                    QStringLiteral("conditionalFormatting"),
                                    QStringLiteral("dataValidations"),
                                    QStringLiteral("hyperlinks"),
                                    QStringLiteral("printOptions"),
                                    QStringLiteral("pageMargins"),
                                    QStringLiteral("pageSetup"),
                                    QStringLiteral("headerFooter"),
                                    QStringLiteral("rowBreaks"),
                                    QStringLiteral("colBreaks"),
                                    QStringLiteral("customProperties"),
                                    QStringLiteral("cellWatches"),
                                    QStringLiteral("ignoredErrors"),
                                    QStringLiteral("smartTags"),
                                    QStringLiteral("drawing"),
                                    QStringLiteral("legacyDrawing"),
                                    QStringLiteral("legacyDrawingHF"),
                                    QStringLiteral("drawingHF"),
                                    QStringLiteral("picture"),
                                    QStringLiteral("oleObjects"),
                                    QStringLiteral("controls"),
                                    QStringLiteral("webPublishItems"),
                                    QStringLiteral("tableParts"),
                                    QStringLiteral("extLst")};

QStringList followersOf(const QString &name)
{
    const int i = afterSheetData.indexOf(name);
    return i < 0 ? afterSheetData : QStringList(afterSheetData.mid(i + 1));
}

QString fontXml(const XlFont &font, const QString &p)
{
    if (!font.xml.isEmpty())
        return font.xml;
    QString out = QStringLiteral("<%1font>").arg(p);
    if (font.bold)
        out += QStringLiteral("<%1b/>").arg(p);
    out += QStringLiteral("<%1sz val=\"11\"/>").arg(p);
    if (font.color > 0)
        out += QStringLiteral("<%1color indexed=\"%2\"/>").arg(p).arg(font.color);
    else
        out += QStringLiteral("<%1color theme=\"1\"/>").arg(p);
    out += QStringLiteral("<%1name val=\"Calibri\"/><%1family val=\"2\"/></%1font>").arg(p);
    return out;
}

QString xfXml(const XlFormat &f, int numFmt, int font, int fill, int border, const QString &p)
{
    QString out =
        QStringLiteral("<%1xf numFmtId=\"%2\" fontId=\"%3\" fillId=\"%4\" borderId=\"%5\" "
                       "xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"")
            .arg(p)
            .arg(numFmt)
            .arg(qMax(0, font))
            .arg(fill)
            .arg(border);
    if (fill > 0)
        out += QStringLiteral(" applyFill=\"1\"");
    if (border > 0)
        out += QStringLiteral(" applyBorder=\"1\"");
    if (f.alignmentXml.contains(QLatin1String("alignment")))
        out += QStringLiteral(" applyAlignment=\"1\"");
    if (f.alignmentXml.isEmpty())
        return out + QStringLiteral("/>");
    return out + QLatin1Char('>') + f.alignmentXml + QStringLiteral("</%1xf>").arg(p);
}

// The new fonts, fills, borders, number formats and cell formats from the given indexes on.
struct StyleAdditions {
    QString numFmts, fonts, fills, borders, xfs;
    int numFmtCount = 0, fontCount = 0, fillCount = 0, borderCount = 0, xfCount = 0;
};

StyleAdditions styleAdditions(XlBook &book, int firstFont, int firstFormat, int fontTotal,
                              int fillTotal, int borderTotal, int numFmtTotal, int maxNumFmtId,
                              const QString &p)
{
    StyleAdditions a;
    for (int i = firstFont; i < book.fonts().size(); ++i)
        a.fonts += fontXml(book.fonts().at(i), p);
    a.fontCount = fontTotal + book.fonts().size() - firstFont;
    a.fillCount = fillTotal;
    a.borderCount = borderTotal;
    a.numFmtCount = numFmtTotal;
    QHash<QString, int> codes;
    for (int i = firstFormat; i < book.formats().size(); ++i) {
        const XlFormat &f = book.formats().at(i);
        int numFmt = f.numFormat;
        if (!f.numFormatCode.isEmpty()) {
            numFmt = codes.value(f.numFormatCode, -1);
            if (numFmt < 0) {
                numFmt = ++maxNumFmtId;
                codes.insert(f.numFormatCode, numFmt);
                a.numFmts += QStringLiteral("<%1numFmt numFmtId=\"%2\" formatCode=\"%3\"/>")
                                 .arg(p)
                                 .arg(numFmt)
                                 .arg(escaped(f.numFormatCode));
                ++a.numFmtCount;
            }
        }
        int fill = 0;
        if (!f.fillXml.isEmpty()) {
            a.fills += f.fillXml;
            fill = a.fillCount++;
        }
        int border = 0;
        if (!f.borderXml.isEmpty()) {
            a.borders += f.borderXml;
            border = a.borderCount++;
        }
        a.xfs += xfXml(f, numFmt, f.font, fill, border, p);
    }
    a.xfCount = book.formats().size();
    return a;
}

QByteArray xmlHead()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

// A new sheet part, compressed as it is written. False when the progress said stop or the
// compression failed (the reason in *error).
bool writeNewSheet(XlDeflateStream &out, XlBook &book, XlSheet &sheet, QStringList *rels,
                   SaveProgress &progress, QString *error)
{
    QByteArray head = xmlHead();
    head += "<worksheet xmlns=\"" + mainNs.toUtf8() + "\" xmlns:r=\"" + relNs.toUtf8() + "\">";
    head += dimensionXml(sheet, QString()).toUtf8();
    head += colsXml(sheet, QString()).toUtf8();
    head += "<sheetData>";
    out.write(head);
    if (!writeRowsXml(out, book, sheet, 0, 0, CellTags(QByteArray()), progress))
        return false;
    QByteArray tail = "</sheetData>";
    tail += mergesXml(sheet, QString()).toUtf8();
    QSet<QString> used;
    tail += hyperlinksXml(sheet, QString(), rels, &used).toUtf8();
    tail += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
    out.write(tail);
    if (!out.finish()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

QByteArray relsXml(const QStringList &relationships)
{
    return xmlHead() + "<Relationships xmlns=\"" + pkgRelNs.toUtf8() + "\">" +
           relationships.join(QString()).toUtf8() + "</Relationships>";
}

} // namespace

QString xlDecodeEscapes(const QString &text)
{
    return decodeEscapes(text);
}

struct XlSaveFile::Impl {
    explicit Impl(const QString &path) : path(path), file(path) {}
    QString path;
    ReasonKeepingFile<QSaveFile> file;
    // The temporary file goes even when a second stop signal ends the program at once.
    std::unique_ptr<DisposableTemporaryFile> disposable;
};

XlSaveFile::XlSaveFile(const QString &path) : d(std::make_unique<Impl>(path)) {}

XlSaveFile::~XlSaveFile()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
}

bool XlSaveFile::open(QString *error)
{
    // The atomic save would replace a read-only file by renaming over it: refuse it instead.
    const QFileInfo info(d->path);
    if (info.exists() && !info.isWritable()) {
        *error = QStringLiteral("the file is read-only");
        return false;
    }
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = d->file.errorString();
        return false;
    }
    d->disposable = std::make_unique<DisposableTemporaryFile>(d->file.handle());
    return true;
}

QIODevice *XlSaveFile::device()
{
    return &d->file;
}

QString XlSaveFile::writeFailure() const
{
    return d->file.writeFailure();
}

bool XlSaveFile::commit(QString *error)
{
    // A run stopped later puts the previous workbook back.
    if (QFileInfo::exists(d->path))
        WriteJournal::recordReplaced(d->path);
    errno = 0;
    const bool committed = d->file.commit();
    const int number = errno;
    d->disposable.reset();
    if (!committed) {
        *error =
            number != 0 ? QString::fromLocal8Bit(std::strerror(number)) : d->file.errorString();
        return false;
    }
    return true;
}

bool xlSaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    XlSaveFile file(path);
    if (!file.open(error))
        return false;
    if (file.device()->write(bytes) != bytes.size()) {
        // The system's reason ("No space left on device"), not Qt's "Unknown error".
        *error = file.writeFailure().isEmpty() ? file.device()->errorString() : file.writeFailure();
        return false;
    }
    return file.commit(error);
}

bool xlReadSheetList(XlZipReader &zip, const QString &path, XlSheetList *list, QString *error)
{
    QVector<Relationship> rootRels;
    if (!readRels(zip, QString(), &rootRels, error))
        return false;
    list->workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship &r : rootRels) {
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            list->workbookPart = r.target;
    }
    if (!zip.contains(list->workbookPart)) {
        *error = zip.contains(QStringLiteral("EncryptedPackage"))
                     ? QStringLiteral("'%1' is encrypted").arg(path)
                     : QStringLiteral("'%1' holds no workbook").arg(path);
        return false;
    }
    QVector<Relationship> bookRels;
    if (!readRels(zip, list->workbookPart, &bookRels, error))
        return false;
    QHash<QString, Relationship> relById;
    for (const Relationship &r : bookRels) {
        relById.insert(r.id, r);
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            list->sharedStringsPart = r.target;
        else if (r.type.endsWith(QLatin1String("/styles")))
            list->stylesPart = r.target;
    }

    // The workbook: the sheets in order and the date system.
    QByteArray data;
    if (!zip.read(list->workbookPart, &data, error))
        return false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xlXmlTokenOk(xml, list->workbookPart, error))
            return false;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            list->date1904 = truthy(attrView(xml.attributes(), QLatin1String("date1904")));
        } else if (xml.name() == QLatin1String("sheet")) {
            const QXmlStreamAttributes a = xml.attributes();
            const Relationship rel = relById.value(relAttr(a));
            XlSheetListEntry entry;
            entry.name = attr(a, QLatin1String("name"));
            entry.part = rel.target;
            entry.relationshipId = rel.id;
            entry.sheetId = attr(a, QLatin1String("sheetId")).toInt();
            entry.worksheet =
                rel.type == worksheetType || rel.type.endsWith(QLatin1String("/worksheet"));
            list->sheets.append(entry);
        }
    }
    return true;
}

bool XlBook::loadXlsx(const QString &path)
{
    auto zip = std::make_unique<XlZipReader>();
    QString error;
    if (!zip->open(path, &error)) {
        m_error = error;
        return false;
    }
    XlSheetList list;
    if (!xlReadSheetList(*zip, path, &list, &error)) {
        m_error = error;
        return false;
    }
    m_workbookPart = list.workbookPart;
    m_stylesPart = list.stylesPart;
    m_date1904 = list.date1904;
    const QString sharedStringsPart = list.sharedStringsPart;
    QByteArray data;
    for (const XlSheetListEntry &entry : list.sheets) {
        auto sheet = std::make_unique<XlSheet>(this, entry.name);
        sheet->partName = entry.part;
        sheet->relationshipId = entry.relationshipId;
        sheet->sheetId = entry.sheetId;
        sheet->loaded = false;
        m_sheetTypes.append(entry.worksheet ? 0 : 1);
        m_sheets.push_back(std::move(sheet));
    }

    // Shared strings, their number checked before the table is made.
    if (!sharedStringsPart.isEmpty() && zip->contains(sharedStringsPart)) {
        if (!zip->read(sharedStringsPart, &data, &error)) {
            m_error = error;
            return false;
        }
        // Read once into the book's table; cells that refer to a string share its text.
        XlXmlScanner xml(std::string_view(data.constData(), size_t(data.size())));
        std::string current;
        std::string piece;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.hasError()) {
                m_error = scannerError(xml, sharedStringsPart);
                return false;
            }
            if (xml.isStartElement()) {
                const std::string_view name = xml.name();
                if (name == "sst") {
                    const qint64 unique = bytesText(xml.attribute("uniqueCount")).toLongLong();
                    if (unique > maxSharedStrings || unique > data.size() / 4 + 16) {
                        m_error = QStringLiteral("the shared string table of '%1' declares %2 "
                                                 "strings, more than it can hold")
                                      .arg(path)
                                      .arg(unique);
                        return false;
                    }
                    m_strings.reserve(int(unique));
                } else if (name == "si") {
                    current.clear();
                } else if (name == "rPh") {
                    if (!xml.skipCurrentElement()) {
                        m_error = scannerError(xml, sharedStringsPart);
                        return false;
                    }
                } else if (name == "t") {
                    if (!xml.readElementText(&piece)) {
                        m_error = scannerError(xml, sharedStringsPart);
                        return false;
                    }
                    current += piece;
                }
            } else if (xml.isEndElement() && xml.name() == "si") {
                if (m_strings.size() >= maxSharedStrings) {
                    m_error = QStringLiteral("too many shared strings in '%1'").arg(path);
                    return false;
                }
                if (!XlXmlScanner::validUtf8(current.data(), current.size())) {
                    m_error = QStringLiteral("the part '%1' is not well-formed XML (%2)")
                                  .arg(sharedStringsPart,
                                       QStringLiteral("Encountered incorrectly encoded content."));
                    return false;
                }
                m_strings.append(
                    decodeEscapes(QString::fromUtf8(current.data(), int(current.size()))));
            }
        }
    }
    m_loadedStrings = m_strings.size();

    // Styles: number formats, fonts, fills, borders and the cell formats using them.
    if (!m_stylesPart.isEmpty() && zip->contains(m_stylesPart)) {
        if (!zip->read(m_stylesPart, &data, &error)) {
            m_error = error;
            return false;
        }
        const QString text = QString::fromUtf8(data);
        QXmlStreamReader xml(text);
        QHash<int, QString> codes;
        QStringList fills, borders;
        QString section;
        QVector<XlFormat> xfs;
        QVector<XlFont> fonts;
        qint64 before = 0;
        int depth = 0;
        int itemStart = 0;
        int xfChildStart = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xlXmlTokenOk(xml, m_stylesPart, &error)) {
                m_error = error;
                return false;
            }
            if (xml.isStartElement()) {
                ++depth;
                const QStringRef name = xml.name();
                if (depth == 2) {
                    section = name.toString();
                } else if (depth == 3) {
                    itemStart = int(before);
                    const QXmlStreamAttributes a = xml.attributes();
                    if (section == QLatin1String("numFmts") && name == QLatin1String("numFmt")) {
                        codes.insert(attr(a, QLatin1String("numFmtId")).toInt(),
                                     attr(a, QLatin1String("formatCode")));
                    } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                        XlFormat f;
                        f.numFormat = attr(a, QLatin1String("numFmtId")).toInt();
                        f.font = attr(a, QLatin1String("fontId")).toInt();
                        const int fill = attr(a, QLatin1String("fillId")).toInt();
                        const int border = attr(a, QLatin1String("borderId")).toInt();
                        f.fillXml = fill > 0 ? QString::number(fill) : QString();
                        f.borderXml = border > 0 ? QString::number(border) : QString();
                        xfs.append(f);
                        xfChildStart = int(xml.characterOffset());
                    } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
                        fonts.append(XlFont());
                    }
                } else if (depth == 4 && section == QLatin1String("fonts") && !fonts.isEmpty()) {
                    if (xml.name() == QLatin1String("b"))
                        fonts.last().bold =
                            attr(xml.attributes(), QLatin1String("val")) != QLatin1String("0");
                }
            } else if (xml.isEndElement()) {
                if (depth == 3) {
                    const QString raw = text.mid(itemStart, int(xml.characterOffset()) - itemStart);
                    if (section == QLatin1String("fonts") && !fonts.isEmpty())
                        fonts.last().xml = raw;
                    else if (section == QLatin1String("fills"))
                        fills << raw;
                    else if (section == QLatin1String("borders"))
                        borders << raw;
                    else if (section == QLatin1String("cellXfs") && !xfs.isEmpty() &&
                             xfChildStart >= 0 && !raw.endsWith(QLatin1String("/>"))) {
                        xfs.last().alignmentXml =
                            text.mid(xfChildStart, int(before) - xfChildStart).trimmed();
                    }
                    xfChildStart = -1;
                }
                --depth;
            }
            before = xml.characterOffset();
        }
        for (XlFormat &f : xfs) {
            f.numFormatCode = codes.value(f.numFormat);
            // Fills and borders are kept as their XML for copies into other workbooks.
            f.fillXml = f.fillXml.isEmpty() ? QString() : fills.value(f.fillXml.toInt());
            f.borderXml = f.borderXml.isEmpty() ? QString() : borders.value(f.borderXml.toInt());
            if (f.font >= fonts.size())
                f.font = -1;
        }
        if (!xfs.isEmpty())
            m_formats = xfs;
        if (!fonts.isEmpty())
            m_fonts = fonts;
    }
    m_loadedFonts = m_fonts.size();
    m_loadedFormats = m_formats.size();
    m_loadedPath = path;
    m_zip = std::move(zip);
    return true;
}

bool XlBook::loadSheetCells(XlSheet &sheet)
{
    return scanSheetCells(sheet, nullptr) == CellsRead;
}

XlBook::CellsOutcome XlBook::scanSheetCells(XlSheet &sheet, XlCellSink *sink)
{
    if (!m_zip || sheet.partName.isEmpty()) {
        m_error = QStringLiteral("the sheet '%1' has no part").arg(sheet.name());
        return CellsFailed;
    }
    QString error;
    QVector<Relationship> rels;
    if (!readRels(*m_zip, sheet.partName, &rels, &error)) {
        m_error = error;
        return CellsFailed;
    }
    // The part is parsed as it is inflated: a sheet of a million rows is never held whole,
    // as bytes or as text.
    std::unique_ptr<XlZipPartDevice> data = m_zip->openPart(sheet.partName, &error, true);
    if (!data) {
        m_error = error;
        return CellsFailed;
    }
    const QString &part = sheet.partName;
    const qint64 partSize = data->bytesAvailable();
    // Set when a sink is given rows or cells out of order, or asked to stop.
    CellsOutcome abandoned = CellsFailed;
    auto fail = [&](const QString &text) {
        // Damage found while inflating explains whatever the parser made of it.
        m_error = data->damaged() ? data->damageText() : text;
        sheet.rows().clear();
        return false;
    };
    auto abandon = [&](CellsOutcome why) {
        abandoned = why;
        sheet.rows().clear();
        return false;
    };
    // The sheet's own scanner works on the UTF-8 bytes as they are inflated, in blocks;
    // numbers and shared string indexes are read from those bytes without a text between.
    XlXmlScanner xml(data.get());
    auto xmlError = [&]() { return scannerError(xml, part); };
    auto textOf = [&](std::string_view bytes, QString *out) {
        if (!XlXmlScanner::validUtf8(bytes.data(), bytes.size()))
            return false;
        *out = QString::fromUtf8(bytes.data(), int(bytes.size()));
        return true;
    };
    const QString badEncoding = QStringLiteral("Encountered incorrectly encoded content.");
    auto encodingError = [&]() {
        return QStringLiteral("the part '%1' is not well-formed XML (%2)").arg(part, badEncoding);
    };
    // Texts written in the cells of a column are held once each, as a shared string table
    // would: a column of repeated values costs one string, not one a row. They are found by
    // their bytes on helper threads, so a repeated text makes no string at all; a column of
    // nearly all distinct texts stops looking them up.
    // (Not with a sink, which takes the cells' texts itself.)
    std::unique_ptr<CellStringColumns> cellStrings;
    if (!sink)
        cellStrings = std::make_unique<CellStringColumns>();
    XlRow *row = nullptr;
    // With a sink: the row being read (its cells are not kept), the last row's index, the
    // column of the last cell given, and the rows begun.
    XlRow sinkRow;
    int sinkLastRow = -1;
    int sinkLastCol = -1;
    qint64 sinkRows = 0;
    int nextRow = 0;
    int nextCol = 0;
    qint64 cells = 0;
    bool unordered = false;
    size_t lastWidth = 0;
    auto addCellString = [&](int column, std::string_view bytes, qint64 *index) {
        if (!XlXmlScanner::validUtf8(bytes.data(), bytes.size()))
            return false;
        *index = sink ? -1 : cellStrings->add(column, bytes);
        return true;
    };
    std::string refBytes;
    std::string styleBytes;
    std::string typeBytes;
    std::string valueBytes;
    std::string inlineBytes;
    std::string piece;
    QString qvalue;
    // A cell read by either path: its attributes and contents as the scanner gave them.
    auto addCell = [&](std::string_view ref, std::string_view style, std::string_view type,
                       std::string_view value, bool hasValue, std::string_view inlineText,
                       bool hasInline) {
        XlCell cell;
        int col = nextCol;
        if (!ref.empty() && !plainColumnOf(ref, &col)) {
            int cellRow = 0;
            if (!xlParseCellRef(QLatin1String(ref.data(), int(ref.size())), &cellRow, &col))
                return fail(QStringLiteral("the part '%1' has a cell at '%2'")
                                .arg(part, QString::fromUtf8(ref.data(), int(ref.size()))));
        }
        if (col >= XlSheet::maxColumns)
            return fail(QStringLiteral("the part '%1' has more than %2 columns")
                            .arg(part)
                            .arg(XlSheet::maxColumns));
        if (++cells > maxCells)
            return fail(
                QStringLiteral("the part '%1' has more than %2 cells").arg(part).arg(maxCells));
        cell.column = quint16(col);
        nextCol = col + 1;
        if (!style.empty()) {
            bool ok = false;
            cell.format = smallNumber(style, &ok);
        }
        // The type as one letter.
        const char t = typeLetter(type);
        // With a sink, a string written in the cell is handed over as its bytes.
        std::string_view text;
        if (t == 's') {
            if (!hasValue)
                return true;
            bool ok = false;
            const int index = smallNumber(value, &ok);
            if (!ok || index < 0 || index >= m_loadedStrings)
                return fail(QStringLiteral("the part '%1' refers to shared string %2 of %3")
                                .arg(part, QString::fromUtf8(value.data(), int(value.size())))
                                .arg(m_loadedStrings));
            cell.type = XlCellString;
            cell.string = index;
        } else if (t == 'i' || (hasInline && t == 0)) {
            cell.type = XlCellString;
            if (!addCellString(col, inlineText, &cell.string))
                return fail(encodingError());
            text = inlineText;
        } else if (t == 'S') {
            cell.type = XlCellString;
            if (!addCellString(col, value, &cell.string))
                return fail(encodingError());
            text = value;
        } else if (t == 0 && hasValue && plainNumber(value, &cell.number)) {
            cell.type = XlCellNumber;
        } else {
            if (!textOf(value, &qvalue))
                return fail(encodingError());
            if (t == 'b') {
                cell.type = XlCellBoolean;
                cell.number = qvalue.trimmed() == QLatin1String("1") ? 1 : 0;
            } else if (t == 'e') {
                cell.type = XlCellError;
            } else if (t == 'd') {
                const QDateTime when = QDateTime::fromString(qvalue.trimmed(), Qt::ISODateWithMs);
                if (!when.isValid()) {
                    cell.type = XlCellBlank;
                } else {
                    const QDate d = when.date();
                    const QTime tm = when.time();
                    cell.type = XlCellStrictDate;
                    cell.number = datePack(d.year(), d.month(), d.day(), tm.hour(), tm.minute(),
                                           tm.second(), tm.msec());
                }
            } else if (hasValue && !qvalue.trimmed().isEmpty()) {
                bool ok = false;
                cell.number = qvalue.trimmed().toDouble(&ok);
                cell.type = XlCellNumber;
                if (!ok) {
                    // A number no double holds (past the largest one, say) keeps the sheet's
                    // text rather than leave the cell empty.
                    cell.type = XlCellString;
                    if (!addCellString(col, value, &cell.string))
                        return fail(encodingError());
                    text = value;
                }
            } else {
                cell.type = XlCellBlank;
            }
        }
        if (sink) {
            if (int(cell.column) <= sinkLastCol)
                return abandon(CellsNotStreamed);
            sinkLastCol = cell.column;
            sink->addCell(cell, text);
            return true;
        }
        if (!row->cells.empty() && row->cells.back().column >= cell.column)
            unordered = true;
        row->cells.push_back(cell);
        return true;
    };
    auto failed = [&](const QString &text) {
        fail(text);
        return CellsFailed;
    };
    // With a sink: a row begins (the one before it ends when it was not closed).
    auto beginSinkRow = [&](int index, bool hidden) {
        if (row)
            sink->endRow();
        if (index <= sinkLastRow)
            return abandon(CellsNotStreamed);
        if (++sinkRows % 4096 == 0 && !sink->keepReading(xml.bytesRead(), partSize))
            return abandon(CellsStopped);
        sink->beginRow(index, hidden);
        sinkLastRow = index;
        sinkLastCol = -1;
        row = &sinkRow;
        return true;
    };
    XlXmlScanner::SimpleCell simple;
    data->readAhead();
    while (!xml.atEnd()) {
        // Cells of the common shapes are read straight from the bytes.
        if (row && xml.readSimpleCell(&simple)) {
            if (!addCell(simple.ref, simple.style, simple.type, simple.value, simple.hasValue,
                         simple.inlineText, simple.hasInline))
                return abandoned;
            continue;
        }
        xml.readNext();
        if (xml.hasError())
            return failed(xmlError());
        if (xml.isEndElement() && xml.name() == "row") {
            if (sink) {
                if (row)
                    sink->endRow();
                row = nullptr;
                continue;
            }
            if (row && unordered) {
                std::stable_sort(
                    row->cells.begin(), row->cells.end(),
                    [](const XlCell &a, const XlCell &b) { return a.column < b.column; });
                // Repeated cells: the last one holds.
                auto last = std::unique(
                    row->cells.rbegin(), row->cells.rend(),
                    [](const XlCell &a, const XlCell &b) { return a.column == b.column; });
                row->cells.erase(row->cells.begin(), last.base());
            }
            if (row)
                lastWidth = row->cells.size();
            row = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const std::string_view name = xml.name();
        if (name == "row") {
            const std::string *r = xml.attribute("r");
            int index = nextRow;
            if (r && !r->empty()) {
                bool ok = false;
                index = smallNumber(*r, &ok) - 1;
                if (!ok || index < 0 || index >= XlSheet::maxRows)
                    return failed(QStringLiteral("the part '%1' has a row numbered '%2'")
                                      .arg(part, QString::fromUtf8(r->data(), int(r->size()))));
            }
            if (index >= XlSheet::maxRows)
                return failed(QStringLiteral("the part '%1' has more than %2 rows")
                                  .arg(part)
                                  .arg(XlSheet::maxRows));
            if (sink) {
                if (!beginSinkRow(index, truthy(xml.attribute("hidden"))))
                    return abandoned;
                nextRow = index + 1;
                nextCol = 0;
                continue;
            }
            row = &sheet.appendRow(index);
            // Rows of a sheet are mostly as wide as the one before: one allocation a row.
            if (row->cells.empty())
                row->cells.reserve(lastWidth);
            row->hidden = truthy(xml.attribute("hidden"));
            if (truthy(xml.attribute("customHeight")))
                row->height = bytesText(xml.attribute("ht")).toDouble();
            if (truthy(xml.attribute("customFormat"))) {
                bool ok = false;
                row->format = smallNumber(bytesOf(xml.attribute("s")), &ok);
            }
            unordered = false;
            nextRow = index + 1;
            nextCol = 0;
        } else if (name == "c") {
            if (!row && sink) {
                if (!beginSinkRow(nextRow, false))
                    return abandoned;
                nextRow = sinkLastRow + 1;
                nextCol = 0;
            } else if (!row) {
                row = &sheet.appendRow(nextRow);
                nextRow = row->index + 1;
                nextCol = 0;
            }
            // Copied: reading the contents replaces the scanner's attributes.
            auto take = [](const std::string *v, std::string *out) {
                if (v)
                    out->assign(*v);
                else
                    out->clear();
            };
            take(xml.attribute("r"), &refBytes);
            take(xml.attribute("s"), &styleBytes);
            take(xml.attribute("t"), &typeBytes);
            valueBytes.clear();
            inlineBytes.clear();
            bool hasValue = false;
            bool hasInline = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.hasError())
                    return failed(xmlError());
                if (xml.isEndElement() && xml.name() == "c")
                    break;
                if (!xml.isStartElement())
                    continue;
                const std::string_view inner = xml.name();
                if (inner == "v") {
                    if (!xml.readElementText(&valueBytes))
                        return failed(xmlError());
                    hasValue = true;
                } else if (inner == "is") {
                    hasInline = true;
                } else if (inner == "t" && hasInline) {
                    if (!xml.readElementText(&piece))
                        return failed(xmlError());
                    inlineBytes += piece;
                } else if (inner == "r" && hasInline) {
                    // A run of rich text: its <t> comes next.
                } else if (!xml.skipCurrentElement()) {
                    // Formula texts, phonetic runs and anything else: only the result is read.
                    return failed(xmlError());
                }
            }
            if (xml.hasError())
                return failed(xmlError());
            if (!addCell(refBytes, styleBytes, typeBytes, valueBytes, hasValue, inlineBytes,
                         hasInline))
                return abandoned;
        } else if (name == "col") {
            bool ok = false;
            const int first = bytesText(xml.attribute("min")).toInt(&ok) - 1;
            const int last =
                qMin(bytesText(xml.attribute("max")).toInt(&ok), XlSheet::maxColumns) - 1;
            if (first < 0 || last < first)
                continue;
            const bool hidden = truthy(xml.attribute("hidden"));
            const double width = truthy(xml.attribute("customWidth"))
                                     ? bytesText(xml.attribute("width")).toDouble()
                                     : -1;
            const QString style = bytesText(xml.attribute("style"));
            // A run to the last column with nothing to say is common: no need to hold it.
            if (!hidden && width < 0 && style.isEmpty())
                continue;
            QVector<XlColumnInfo> &cols = sheet.columns();
            if (cols.size() <= last)
                cols.resize(last + 1);
            for (int c = first; c <= last; ++c)
                cols[c] = XlColumnInfo{width, hidden, style.isEmpty() ? -1 : style.toInt()};
        } else if (name == "dimension" && !sink && sheet.rows().empty()) {
            // The rows the sheet declares are held without regrowing, within what the part's
            // size allows (a row takes at least a dozen bytes).
            XlRange range;
            if (xlParseRangeRef(bytesText(xml.attribute("ref")), &range.firstRow, &range.lastRow,
                                &range.firstCol, &range.lastCol)) {
                const qint64 declared = qint64(range.lastRow) - range.firstRow + 1;
                const qint64 most = qMin<qint64>(XlSheet::maxRows, partSize / 12);
                if (declared > 1024)
                    sheet.rows().reserve(size_t(qMin(declared, most)));
            }
        } else if (name == "mergeCell") {
            XlRange range;
            if (xlParseRangeRef(bytesText(xml.attribute("ref")), &range.firstRow, &range.lastRow,
                                &range.firstCol, &range.lastCol))
                sheet.merges().append(range);
        } else if (name == "hyperlink") {
            XlHyperlink link;
            if (!xlParseRangeRef(bytesText(xml.attribute("ref")), &link.range.firstRow,
                                 &link.range.lastRow, &link.range.firstCol, &link.range.lastCol))
                continue;
            const QString id = bytesText(xml.prefixedAttribute("id"));
            for (const Relationship &r : rels) {
                if (r.id == id)
                    link.target = r.target;
            }
            const QString location = bytesText(xml.attribute("location"));
            if (!location.isEmpty())
                link.target += QLatin1Char('#') + location;
            sheet.hyperlinks().append(link);
        }
    }
    if (xml.hasError())
        return failed(xmlError());
    if (sink && row)
        sink->endRow();
    if (cellStrings && !cellStrings->finish(&m_strings, sheet.rows()))
        return failed(QStringLiteral("the part '%1' holds more text than memory allows").arg(part));
    sheet.finishRows();
    // The rest of the part is read for its checksum and length.
    char rest[4096];
    while (data->read(rest, sizeof rest) > 0) {
    }
    if (data->damaged())
        return failed(data->damageText());
    return CellsRead;
}

int XlBook::findOrAddFont(const XlFont &font)
{
    // A font read from a package is known by its XML: the one the writer would make for the
    // wanted font matches it when the package was written by the program.
    const QString wanted = fontXml(font, QString());
    for (int i = 0; i < m_fonts.size(); ++i) {
        const XlFont &f = m_fonts.at(i);
        if ((f.xml.isEmpty() && font.xml.isEmpty() && f.bold == font.bold &&
             f.color == font.color) ||
            (!f.xml.isEmpty() && fontXml(f, QString()) == wanted))
            return i;
    }
    return addFont(&font);
}

bool XlBook::saveXlsx(const QString &path, const ProgressCallback &callback)
{
    QString error;
    QStringList newSheetParts;
    auto failed = [&](const QString &reason) {
        m_error = QStringLiteral("Unable to write '%1': %2").arg(path, reason);
        return false;
    };
    // The package goes straight into a temporary file beside the target, which replaces the
    // target only once it is whole.
    XlSaveFile file(path);
    if (!file.open(&error))
        return failed(error);
    XlZipWriter out(file.device());
    qint64 rows = 0;
    for (const auto &sheet : m_sheets) {
        if (!m_zip || (sheet->loaded && sheet->isModified()))
            rows += rowsToWrite(*sheet);
    }
    SaveProgress progress(callback, rows);
    const QString stopped = QStringLiteral("stopped");
    const auto packed = [&progress](double fraction) { return progress.packed(fraction); };
    // The sheet parts, compressed as their rows were written; alive until the package is.
    std::map<QString, std::unique_ptr<XlDeflateStream>> streamed;
    auto writeSheet = [&](XlSheet &sheet, QStringList *links) -> XlDeflateStream * {
        auto stream = std::make_unique<XlDeflateStream>();
        if (!writeNewSheet(*stream, *this, sheet, links, progress, &error))
            return nullptr;
        return stream.release();
    };
    // Writes the package into the file and puts it in place of the target.
    auto finishPackage = [&]() {
        if (!out.finish(&error, packed)) {
            const QString reason = file.writeFailure();
            return failed(progress.stopped() ? stopped : reason.isEmpty() ? error : reason);
        }
        // A stop heard at the package's very end still leaves the file alone.
        if (progress.stopped())
            return failed(stopped);
        if (!file.commit(&error))
            return failed(error);
        return true;
    };

    if (!m_zip) {
        // A new package.
        QStringList bookRels, contentOverrides;
        QByteArray sheetsXml;
        for (int i = 0; i < sheetCount(); ++i) {
            XlSheet &sheet = *m_sheets[size_t(i)];
            const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
            QStringList links;
            XlDeflateStream *stream = writeSheet(sheet, &links);
            if (!stream)
                return failed(progress.stopped() ? stopped : error);
            streamed[part].reset(stream);
            out.addDeflated(part, *stream);
            if (!links.isEmpty())
                out.add(relsPartOf(part), relsXml(links));
            bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2\" "
                                       "Target=\"worksheets/sheet%1.xml\"/>")
                            .arg(i + 1)
                            .arg(worksheetType);
            contentOverrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                    .arg(part, worksheetContentType);
            sheetsXml += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                             .arg(escaped(sheet.name()))
                             .arg(i + 1)
                             .toUtf8();
        }
        const int n = sheetCount();
        bookRels << QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" "
                                   "Target=\"styles.xml\"/>")
                        .arg(n + 1)
                        .arg(relNs);
        out.add(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml(bookRels));
        out.add(QStringLiteral("xl/workbook.xml"),
                xmlHead() + "<workbook xmlns=\"" + mainNs.toUtf8() + "\" xmlns:r=\"" +
                    relNs.toUtf8() + "\"><workbookPr" + (m_date1904 ? " date1904=\"1\"" : "") +
                    "/><sheets>" + sheetsXml + "</sheets></workbook>");
        const StyleAdditions a = styleAdditions(*this, 0, 1, 0, 2, 1, 0, 163, QString());
        QByteArray styles = xmlHead() + "<styleSheet xmlns=\"" + mainNs.toUtf8() + "\">";
        if (!a.numFmts.isEmpty())
            styles += QStringLiteral("<numFmts count=\"%1\">%2</numFmts>")
                          .arg(a.numFmtCount)
                          .arg(a.numFmts)
                          .toUtf8();
        styles +=
            QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(a.fontCount).arg(a.fonts).toUtf8();
        styles +=
            QStringLiteral("<fills count=\"%1\"><fill><patternFill patternType=\"none\"/></fill>"
                           "<fill><patternFill patternType=\"gray125\"/></fill>%2</fills>")
                .arg(a.fillCount)
                .arg(a.fills)
                .toUtf8();
        styles += QStringLiteral("<borders count=\"%1\"><border><left/><right/><top/><bottom/>"
                                 "<diagonal/></border>%2</borders>")
                      .arg(a.borderCount)
                      .arg(a.borders)
                      .toUtf8();
        styles += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                  "borderId=\"0\"/></cellStyleXfs>";
        styles +=
            QStringLiteral("<cellXfs count=\"%1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                           "borderId=\"0\" xfId=\"0\"/>%2</cellXfs>")
                .arg(a.xfCount)
                .arg(a.xfs)
                .toUtf8();
        styles += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                  "</cellStyles></styleSheet>";
        out.add(QStringLiteral("xl/styles.xml"), styles);
        out.add(QStringLiteral("_rels/.rels"),
                relsXml({QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" "
                                        "Target=\"xl/workbook.xml\"/>")
                             .arg(relNs)}));
        out.add(QStringLiteral("[Content_Types].xml"),
                xmlHead() +
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "content-types\"><Default Extension=\"rels\" ContentType=\""
                    "application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" ContentType=\""
                    "application/vnd.openxmlformats-officedocument.spreadsheetml."
                    "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument."
                    "spreadsheetml.styles+xml\"/>" +
                    contentOverrides.join(QString()).toUtf8() + "</Types>");
        return finishPackage();
    }

    // An edited package: every part not named below is copied as stored.
    QHash<QString, QByteArray> replaced;
    QSet<QString> skipped;
    bool rewroteCells = false;
    const QStringList existing = m_zip->names();
    QSet<QString> existingSet(existing.begin(), existing.end());

    // Sheets: changed ones rewritten, new ones added.
    QStringList newWorkbookSheets, newWorkbookRels, newOverrides;
    int nextSheetId = 1;
    for (const auto &s : m_sheets)
        nextSheetId = qMax(nextSheetId, s->sheetId + 1);
    int relCounter = 1;
    for (auto &owned : m_sheets) {
        XlSheet &sheet = *owned;
        if (!sheet.loaded || !sheet.isModified())
            continue;
        if (sheet.partName.isEmpty()) {
            int n = 1;
            const QString folder = partFolder(m_workbookPart);
            while (existingSet.contains(folder + QStringLiteral("worksheets/sheet%1.xml").arg(n)))
                ++n;
            sheet.partName = folder + QStringLiteral("worksheets/sheet%1.xml").arg(n);
            existingSet.insert(sheet.partName);
            QString id;
            do {
                id = QStringLiteral("rIdSheet%1").arg(relCounter++);
            } while (m_sheets.end() !=
                     std::find_if(m_sheets.begin(), m_sheets.end(),
                                  [&](const auto &o) { return o->relationshipId == id; }));
            sheet.relationshipId = id;
            sheet.sheetId = nextSheetId++;
            QStringList links;
            XlDeflateStream *stream = writeSheet(sheet, &links);
            if (!stream)
                return failed(progress.stopped() ? stopped : error);
            streamed[sheet.partName].reset(stream);
            if (!links.isEmpty())
                replaced.insert(relsPartOf(sheet.partName), relsXml(links));
            newSheetParts << sheet.partName << relsPartOf(sheet.partName);
            newWorkbookSheets
                << QStringLiteral(
                       "<%1sheet xmlns:r=\"%2\" name=\"%3\" sheetId=\"%4\" r:id=\"%5\"/>")
                       .arg(QStringLiteral("%PREFIX%"), relNs, escaped(sheet.name()))
                       .arg(sheet.sheetId)
                       .arg(id);
            newWorkbookRels << QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                                   .arg(id, worksheetType,
                                        sheet.partName.mid(partFolder(m_workbookPart).size()));
            newOverrides << QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                                .arg(sheet.partName, worksheetContentType);
            continue;
        }
        QByteArray data;
        if (!m_zip->read(sheet.partName, &data, &error))
            return failed(error);
        const QString text = QString::fromUtf8(data);
        PartLayout layout;
        if (!layoutOf(text, sheet.partName, &layout, &error))
            return failed(error.isEmpty() ? sheet.partName : error);
        const QString p = layout.prefix;
        const QByteArray pb = p.toUtf8();
        QVector<Edit> edits;
        const Span *sheetData = layout.find(QStringLiteral("sheetData"));
        if (!sheetData)
            return failed(QStringLiteral("the part '%1' has no sheet data").arg(sheet.partName));
        const QString oldData = text.mid(sheetData->start, sheetData->end - sheetData->start);
        const int close = oldData.lastIndexOf(QStringLiteral("</%1sheetData>").arg(p));
        // The rows are streamed in where a marker stands in the edited text (a noncharacter,
        // which no part holds).
        QString rowsMarker = QStringLiteral("\uFFFFrows\uFFFF");
        while (text.contains(rowsMarker))
            rowsMarker += QChar(0xFFFF);
        // Rows added below the old ones go in after them; the old rows stay as they were.
        bool appended = false;
        if (sheet.appendedFrom() >= 0 && !sheet.wasCleared() && close > 0) {
            const int collision =
                oldData.indexOf(QStringLiteral("r=\"%1\"").arg(sheet.appendedFrom() + 1));
            if (collision < 0) {
                edits.append(Edit{sheetData->start + close, sheetData->start + close, rowsMarker});
                appended = true;
            }
        }
        if (!appended) {
            rewroteCells = true;
            edits.append(Edit{sheetData->start, sheetData->end,
                              QStringLiteral("<%1sheetData>").arg(p) + rowsMarker +
                                  QStringLiteral("</%1sheetData>").arg(p)});
        }
        if (layout.find(QStringLiteral("dimension")))
            spliceElement(layout, QStringLiteral("dimension"), dimensionXml(sheet, p), {}, &edits);
        if (sheet.columnsChanged())
            spliceElement(layout, QStringLiteral("cols"), colsXml(sheet, p),
                          {QStringLiteral("sheetData")}, &edits);
        if (sheet.mergesChanged())
            spliceElement(layout, QStringLiteral("mergeCells"), mergesXml(sheet, p),
                          followersOf(QStringLiteral("mergeCells")), &edits);
        if (sheet.hyperlinksChanged()) {
            QVector<Relationship> rels;
            if (!readRels(*m_zip, sheet.partName, &rels, &error))
                return failed(error);
            QSet<QString> used;
            for (const Relationship &r : rels)
                used.insert(r.id);
            QStringList links;
            spliceElement(layout, QStringLiteral("hyperlinks"),
                          hyperlinksXml(sheet, p, &links, &used),
                          followersOf(QStringLiteral("hyperlinks")), &edits);
            if (!links.isEmpty()) {
                const QString relsPart = relsPartOf(sheet.partName);
                if (m_zip->contains(relsPart)) {
                    QByteArray relsData;
                    if (!m_zip->read(relsPart, &relsData, &error))
                        return failed(error);
                    const QString relsText = QString::fromUtf8(relsData);
                    PartLayout relsLayout;
                    if (!layoutOf(relsText, relsPart, &relsLayout, &error))
                        return failed(error);
                    replaced.insert(
                        relsPart, applyEdits(relsText, {Edit{relsLayout.rootEnd, relsLayout.rootEnd,
                                                             links.join(QString())}})
                                      .toUtf8());
                } else {
                    replaced.insert(relsPart, relsXml(links));
                    newSheetParts << relsPart;
                }
            }
        }
        const QByteArray edited = applyEdits(text, edits).toUtf8();
        const QByteArray marker = rowsMarker.toUtf8();
        const int at = edited.indexOf(marker);
        auto stream = std::make_unique<XlDeflateStream>();
        stream->write(edited.constData(), at);
        if (!writeRowsXml(*stream, *this, sheet, appended ? sheet.appendedFrom() : 0,
                          m_loadedStrings, CellTags(pb), progress))
            return failed(stopped);
        stream->write(edited.constData() + at + marker.size(), edited.size() - at - marker.size());
        if (!stream->finish())
            return failed(stream->errorString());
        streamed[sheet.partName] = std::move(stream);
    }

    // Workbook, its relationships and the content types name the new sheets.
    if (!newWorkbookSheets.isEmpty()) {
        QByteArray data;
        if (!m_zip->read(m_workbookPart, &data, &error))
            return failed(error);
        QString text = QString::fromUtf8(data);
        PartLayout layout;
        if (!layoutOf(text, m_workbookPart, &layout, &error))
            return failed(error);
        const Span *sheets = layout.find(QStringLiteral("sheets"));
        if (!sheets)
            return failed(QStringLiteral("the workbook lists no sheets"));
        const QString element = text.mid(sheets->start, sheets->end - sheets->start);
        const QString added =
            newWorkbookSheets.join(QString()).replace(QStringLiteral("%PREFIX%"), layout.prefix);
        QString newElement;
        if (element.endsWith(QLatin1String("/>")) &&
            element.indexOf(QLatin1Char('>')) == element.size() - 1)
            newElement = element.left(element.size() - 2) + QLatin1Char('>') + added +
                         QStringLiteral("</%1sheets>").arg(layout.prefix);
        else
            newElement = element.left(element.lastIndexOf(QLatin1String("</"))) + added +
                         element.mid(element.lastIndexOf(QLatin1String("</")));
        replaced.insert(m_workbookPart,
                        applyEdits(text, {Edit{sheets->start, sheets->end, newElement}}).toUtf8());

        const QString relsPart = relsPartOf(m_workbookPart);
        if (!m_zip->read(relsPart, &data, &error))
            return failed(error);
        text = QString::fromUtf8(data);
        PartLayout relsLayout;
        if (!layoutOf(text, relsPart, &relsLayout, &error))
            return failed(error);
        replaced.insert(relsPart, applyEdits(text, {Edit{relsLayout.rootEnd, relsLayout.rootEnd,
                                                         newWorkbookRels.join(QString())}})
                                      .toUtf8());

        const QString typesPart = QStringLiteral("[Content_Types].xml");
        if (!m_zip->read(typesPart, &data, &error))
            return failed(error);
        text = QString::fromUtf8(data);
        PartLayout typesLayout;
        if (!layoutOf(text, typesPart, &typesLayout, &error))
            return failed(error);
        replaced.insert(typesPart, applyEdits(text, {Edit{typesLayout.rootEnd, typesLayout.rootEnd,
                                                          newOverrides.join(QString())}})
                                       .toUtf8());
    }

    // Styles: new fonts and formats are added after the old ones, which keep their indexes.
    if (m_formats.size() > m_loadedFormats || m_fonts.size() > m_loadedFonts) {
        if (m_stylesPart.isEmpty() || !m_zip->contains(m_stylesPart))
            return failed(QStringLiteral("the workbook has no styles to add formats to"));
        QByteArray data;
        if (!m_zip->read(m_stylesPart, &data, &error))
            return failed(error);
        const QString text = QString::fromUtf8(data);
        PartLayout layout;
        if (!layoutOf(text, m_stylesPart, &layout, &error))
            return failed(error);
        // Current totals and the largest custom number format id.
        int fills = 0, borders = 0, numFmts = 0, maxId = 163;
        {
            QXmlStreamReader xml(text);
            int depth = 0;
            QString section;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    ++depth;
                    if (depth == 2)
                        section = xml.name().toString();
                    else if (depth == 3 && section == QLatin1String("fills"))
                        ++fills;
                    else if (depth == 3 && section == QLatin1String("borders"))
                        ++borders;
                    else if (depth == 3 && section == QLatin1String("numFmts")) {
                        ++numFmts;
                        maxId =
                            qMax(maxId, attr(xml.attributes(), QLatin1String("numFmtId")).toInt());
                    }
                } else if (xml.isEndElement()) {
                    --depth;
                }
            }
        }
        const QString p = layout.prefix;
        // Format 0 of a loaded book is its own first xf: the additions start after the loaded.
        StyleAdditions a = styleAdditions(*this, m_loadedFonts, m_loadedFormats, m_loadedFonts,
                                          fills, borders, numFmts, maxId, p);
        QVector<Edit> edits;
        const QStringList order = {QStringLiteral("numFmts"),      QStringLiteral("fonts"),
                                   QStringLiteral("fills"),        QStringLiteral("borders"),
                                   QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
                                   QStringLiteral("cellStyles"),   QStringLiteral("dxfs"),
                                   QStringLiteral("tableStyles"),  QStringLiteral("colors"),
                                   QStringLiteral("extLst")};
        auto followers = [&](const QString &name) { return order.mid(order.indexOf(name) + 1); };
        appendToContainer(text, layout, QStringLiteral("numFmts"), a.numFmts, a.numFmtCount,
                          followers(QStringLiteral("numFmts")), &edits);
        appendToContainer(text, layout, QStringLiteral("fonts"), a.fonts, a.fontCount,
                          followers(QStringLiteral("fonts")), &edits);
        appendToContainer(text, layout, QStringLiteral("fills"), a.fills, a.fillCount,
                          followers(QStringLiteral("fills")), &edits);
        appendToContainer(text, layout, QStringLiteral("borders"), a.borders, a.borderCount,
                          followers(QStringLiteral("borders")), &edits);
        appendToContainer(text, layout, QStringLiteral("cellXfs"), a.xfs, a.xfCount,
                          followers(QStringLiteral("cellXfs")), &edits);
        replaced.insert(m_stylesPart, applyEdits(text, edits).toUtf8());
    }

    // A rewritten sheet may have lost formulas that the calculation chain still lists, which
    // spreadsheet programs report as damage: the chain is dropped and rebuilt by them.
    const QString calcChain = partFolder(m_workbookPart) + QStringLiteral("calcChain.xml");
    if (rewroteCells && existingSet.contains(calcChain)) {
        const QString relsPart = relsPartOf(m_workbookPart);
        const QString typesPart = QStringLiteral("[Content_Types].xml");
        for (const QString &part : {relsPart, typesPart}) {
            QByteArray data = replaced.value(part);
            if (data.isEmpty() && !m_zip->read(part, &data, &error))
                return failed(error);
            QString text = QString::fromUtf8(data);
            text.remove(QRegularExpression(
                QStringLiteral("<(Relationship|Override)\\s[^>]*calcChain[^>]*/>")));
            replaced.insert(part, text.toUtf8());
        }
        skipped.insert(calcChain);
    }

    for (const QString &name : existing) {
        if (skipped.contains(name))
            continue;
        const auto stream = streamed.find(name);
        if (stream != streamed.end()) {
            if (!out.addDeflated(name, *stream->second))
                break;
        } else if (replaced.contains(name)) {
            if (!out.add(name, replaced.value(name)))
                break;
        } else if (!out.copy(*m_zip, name)) {
            break;
        }
    }
    for (const QString &name : newSheetParts) {
        if (existing.contains(name))
            continue;
        const auto stream = streamed.find(name);
        if (stream != streamed.end())
            out.addDeflated(name, *stream->second);
        else if (replaced.contains(name))
            out.add(name, replaced.value(name));
    }
    return finishPackage();
}
