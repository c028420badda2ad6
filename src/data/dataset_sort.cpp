#include "data/dataset.h"

#include "data/columnnumbering.h"
#include "data/enumerations.h"
#include "data/largearray.h"
#include "data/numbertext.h"
#include "data/parallelwork.h"
#include "data/slicedfill.h"
#include "data/valuereading.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{

enum class KeyKind { Text, Numeric, Date };

// Class of a cell of a typed key column. Every cell is classed once per sort, and cells
// compare by class first, so the comparison is a strict weak ordering even in columns that
// mix values with other texts.
enum CellClass : quint8 { EmptyCell = 0, ValueCell = 1, TextCell = 2 };

enum class TextMode { Plain, Folded, Collated };

struct SortKey {
    int column = 0;
    bool descending = false;
    KeyKind kind = KeyKind::Text;
    QString dateFormat;
    // The distinct texts of the column and every row's number of its text (kept with a
    // compact column, shared with every dataset holding it).
    std::shared_ptr<const ColumnNumbering> texts;
    // Per original row: its position in the key's order (equal positions compare equal).
    LargeVector<int> ordinal;
    // The number of distinct positions.
    int positions = 0;
    // Per distinct text: its class and its value.
    LargeVector<quint8> classes;
    LargeVector<double> values;
};

QString keyKindText(const SortKey &key)
{
    switch (key.kind) {
    case KeyKind::Date:
        return QStringLiteral("Date (%1)").arg(key.dateFormat);
    case KeyKind::Numeric:
        return QStringLiteral("Numeric");
    case KeyKind::Text:
        break;
    }
    return QStringLiteral("Text");
}

bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Thrown out of a sort's loops and comparisons when the progress callback asks to stop.
struct SortStopped {
};

// Counts the steps of a sort (rows read, comparisons made) and tells the callback every few
// thousand steps how far the current phase got, within the phase's share of the whole.
class SortProgress
{
public:
    explicit SortProgress(const ProgressCallback &callback) : m_callback(callback) {}

    // Starts a phase that covers [from, to] of the sort and takes about `expected` steps.
    void phase(double from, double to, double expected)
    {
        m_from = from;
        m_to = to;
        m_expected = std::max(1.0, expected);
        m_done = 0;
        report();
    }

    void step()
    {
        if (!m_callback || ++m_count < Interval)
            return;
        m_done += m_count;
        m_count = 0;
        report();
    }

    // Counts many steps at once.
    void advance(int steps)
    {
        if (!m_callback)
            return;
        m_count += steps;
        if (m_count < Interval)
            return;
        m_done += m_count;
        m_count = 0;
        report();
    }

    // Tells the callback again how far the phase got, without counting a step: for work
    // that is not counted in steps but can take a while, such as filling fresh memory.
    void poll() { report(); }

private:
    static constexpr int Interval = 8192;

    void report()
    {
        if (!m_callback)
            return;
        const double share = std::min(1.0, double(m_done) / m_expected);
        if (!m_callback(m_from + (m_to - m_from) * share))
            throw SortStopped();
    }

    const ProgressCallback &m_callback;
    double m_from = 0;
    double m_to = 1;
    double m_expected = 1;
    qint64 m_done = 0;
    int m_count = 0;
};

// A per-row array sized between the sort's progress reports (see assignInSlices).
template <typename T, typename Allocator>
void steppedAssign(std::vector<T, Allocator> &vector, size_t size, const T &value,
                   SortProgress &progress)
{
    assignInSlices(vector, size, value, [&progress]() { progress.poll(); });
}

// About n log2 n comparisons for a sort of n elements.
double sortSteps(double n)
{
    return n < 2 ? 1.0 : n * std::log2(n);
}

// Reads one key column once. Each distinct text is parsed once (its typed value kept with the
// column's numbering for later sorts) and given a position in the key's ascending order
// (class, then value or text), so that the row sort itself compares integers only.
void prepareKey(SortKey &key, const Dataset &data, TextMode mode, const QCollator &collator,
                SortProgress &progress, double from, double to)
{
    // Reading the column is about a third of the work, ranking its distinct texts the rest.
    const double middle = from + (to - from) / 3;
    const int n = data.rowCount();
    progress.phase(from, middle, n);
    // A callback counting rows (or texts) read as steps; told again at the same count while
    // a table grows: a report without a step. A stop is thrown out of it.
    const auto counter = [&progress]() {
        return [&progress, read = 0](int count) mutable {
            if (count > read)
                progress.advance(count - read);
            else
                progress.poll();
            read = count;
            return true;
        };
    };
    // Equal texts are numbered once: from the arenas of a compact column, through their
    // shared buffer in a pooled column of cells.
    key.texts = data.columnNumbering(ColumnIndex(key.column), counter());
    const ColumnNumbering &texts = *key.texts;

    const int distinct = texts.size();
    // Reading and classing, and the two sorts of the distinct texts.
    progress.phase(middle, to, 2 * double(distinct) + 2 * sortSteps(distinct));
    steppedAssign(key.classes, distinct, quint8(TextCell), progress);
    steppedAssign(key.values, distinct, 0.0, progress);
    if (key.kind != KeyKind::Text) {
        const ColumnNumbering::Values values = key.kind == KeyKind::Numeric
                                                   ? texts.numbers(counter())
                                                   : texts.julianDays(key.dateFormat, counter());
        for (int i = 0; i < distinct; ++i) {
            progress.step();
            if (isBlank(texts.text(i))) {
                key.classes[i] = EmptyCell;
            } else if (!std::isnan((*values)[size_t(i)])) {
                key.classes[i] = ValueCell;
                key.values[i] = (*values)[size_t(i)];
            }
        }
    }

    // Texts that are compared as texts, ranked in the chosen comparison.
    LargeVector<int> textual;
    textual.reserve(distinct);
    for (int i = 0; i < distinct; ++i) {
        if (key.classes[i] != ValueCell)
            textual.push_back(i);
    }
    LargeVector<int> textRank;
    steppedAssign(textRank, distinct, 0, progress);
    if (!textual.empty()) {
        std::vector<QString> folded;
        std::vector<std::optional<QCollatorSortKey>> collated;
        if (mode == TextMode::Folded) {
            steppedAssign(folded, distinct, QString(), progress);
            for (int i : textual) {
                progress.step();
                folded[i] = texts.text(i).toCaseFolded();
            }
        } else if (mode == TextMode::Collated) {
            collated.resize(distinct);
            for (int i : textual) {
                progress.step();
                collated[i].emplace(collator.sortKey(texts.text(i)));
            }
        }
        const auto compareTexts = [&](int a, int b) {
            switch (mode) {
            case TextMode::Folded:
                return folded[a].compare(folded[b], Qt::CaseSensitive);
            case TextMode::Collated:
                return collated[a]->compare(*collated[b]);
            case TextMode::Plain:
                break;
            }
            return texts.text(a).compare(texts.text(b), Qt::CaseSensitive);
        };
        std::sort(textual.begin(), textual.end(), [&](int a, int b) {
            progress.step();
            return compareTexts(a, b) < 0;
        });
        int rank = 0;
        for (size_t k = 0; k < textual.size(); ++k) {
            progress.step();
            if (k > 0 && compareTexts(textual[k - 1], textual[k]) != 0)
                ++rank;
            textRank[textual[k]] = rank;
        }
    }

    // Every cell is classed once and compared by class first, then by value or text: a
    // strict weak ordering even in a column that mixes values with other texts.
    const auto less = [&](int a, int b) {
        if (key.classes[a] != key.classes[b])
            return key.classes[a] < key.classes[b];
        if (key.classes[a] == ValueCell)
            return key.values[a] < key.values[b];
        return textRank[a] < textRank[b];
    };
    LargeVector<int> order;
    order.reserve(distinct);
    for (int i = 0; i < distinct; ++i) {
        progress.step();
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        progress.step();
        return less(a, b);
    });
    LargeVector<int> position;
    steppedAssign(position, distinct, 0, progress);
    int current = 0;
    for (int k = 0; k < distinct; ++k) {
        progress.step();
        if (k > 0 && less(order[k - 1], order[k]))
            ++current;
        position[order[k]] = current;
    }
    key.positions = distinct > 0 ? current + 1 : 0;
    steppedAssign(key.ordinal, n, 0, progress);
    const RowIds &ids = texts.ids();
    for (int r = 0; r < n; ++r) {
        progress.step();
        key.ordinal[r] = position[ids[size_t(r)]];
    }
}

// Rows tie for ranking when every key holds equal values, or else exactly equal texts,
// whatever the case and locale settings of the sort.
bool tiedOnKeys(const std::vector<SortKey> &keys, int a, int b)
{
    for (const SortKey &key : keys) {
        const int ta = key.texts->id(a);
        const int tb = key.texts->id(b);
        if (ta == tb)
            continue;
        if (key.classes[ta] != ValueCell || key.classes[tb] != ValueCell ||
            key.values[ta] != key.values[tb])
            return false;
    }
    return true;
}

// Rank of every sorted position. Rows are grouped by their text in the rank-by column; each
// row is tied with the previous row of its own group, never with a row of another group
// that happens to lie between them.
LargeVector<double> computeRanks(const std::vector<SortKey> &keys, const LargeVector<int> &order,
                                 const ColumnNumbering *rankBy, int rankType,
                                 SortProgress &progress)
{
    const int n = int(order.size());
    std::vector<std::vector<int>> groups;
    if (!rankBy) {
        groups.emplace_back();
        groups.front().reserve(n);
        for (int p = 0; p < n; ++p) {
            progress.step();
            groups.front().push_back(p);
        }
    } else {
        // Rows of equal texts share the number of their text.
        std::vector<int> groupOf(size_t(rankBy->size()), -1);
        for (int p = 0; p < n; ++p) {
            progress.step();
            int &group = groupOf[size_t(rankBy->id(order[p]))];
            if (group < 0) {
                group = int(groups.size());
                groups.emplace_back();
            }
            groups[size_t(group)].push_back(p);
        }
    }

    LargeVector<double> ranks;
    steppedAssign(ranks, n, 0.0, progress);
    for (const std::vector<int> &group : groups) {
        const int size = int(group.size());
        int dense = 0;
        for (int first = 0; first < size;) {
            progress.step();
            int last = first;
            while (last + 1 < size && tiedOnKeys(keys, order[group[last]], order[group[last + 1]]))
                ++last;
            ++dense;
            // first and last as 1-based positions within the group.
            const double firstPosition = first + 1;
            const double lastPosition = last + 1;
            double rank = firstPosition;
            switch (rankType) {
            case RankAverage:
                rank = (firstPosition + lastPosition) / 2;
                break;
            case RankMaximum:
                rank = lastPosition;
                break;
            case RankDense:
                rank = dense;
                break;
            case RankCumulative:
                rank = lastPosition / size;
                break;
            default:
                break;
            }
            for (int i = first; i <= last; ++i)
                ranks[group[i]] = rank;
            first = last + 1;
        }
    }
    return ranks;
}

// The bits that hold the numbers 0 .. count - 1.
int bitsFor(int count)
{
    int bits = 0;
    while (bits < 31 && (qint64(1) << bits) < qint64(count))
        ++bits;
    return bits;
}

// The rows in key order, rows of equal keys in their present order: every row's positions in
// all keys packed into one number above its row number, sorted digit by digit from the
// lowest key digit (a stable radix sort), so the order equals that of a stable sort
// comparing the keys one after another. False, without touching order, when the positions
// and the row number need more than 64 bits.
bool orderByPackedKeys(const std::vector<SortKey> &keys, LargeVector<int> &order,
                       SortProgress &steps)
{
    const size_t n = order.size();
    const int rowBits = bitsFor(int(n));
    std::vector<int> bits;
    int total = 0;
    for (const SortKey &key : keys) {
        bits.push_back(bitsFor(key.positions));
        total += bits.back();
    }
    if (total + rowBits > 64)
        return false;
    constexpr int DigitBits = 11;
    constexpr int Block = 8192;
    const int passes = (total + DigitBits - 1) / DigitBits;
    steps.phase(0.5, 0.7, double(n) * (1 + 2 * passes));
    LargeVector<quint64> entries;
    steppedAssign(entries, n, quint64(0), steps);
    for (size_t r = 0; r < n; ++r) {
        if (r % Block == 0)
            steps.advance(Block);
        quint64 packed = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (bits[k] == 0)
                continue;
            const SortKey &key = keys[k];
            const int ordinal = key.ordinal[r];
            packed = (packed << bits[k]) |
                     quint64(key.descending ? key.positions - 1 - ordinal : ordinal);
        }
        entries[r] = (packed << rowBits) | quint64(r);
    }
    LargeVector<quint64> scratch;
    steppedAssign(scratch, passes > 0 ? n : 0, quint64(0), steps);
    std::vector<size_t> starts(size_t(1) << DigitBits);
    const quint64 mask = (quint64(1) << DigitBits) - 1;
    for (int shift = rowBits; shift < rowBits + total; shift += DigitBits) {
        std::fill(starts.begin(), starts.end(), 0);
        for (size_t i = 0; i < n; ++i) {
            if (i % Block == 0)
                steps.advance(Block);
            ++starts[size_t((entries[i] >> shift) & mask)];
        }
        // A digit that every row shares leaves the order as it is.
        if (std::find(starts.begin(), starts.end(), n) != starts.end()) {
            steps.advance(int(std::min<size_t>(n, 1 << 30)));
            continue;
        }
        size_t sum = 0;
        for (size_t &start : starts) {
            const size_t count = start;
            start = sum;
            sum += count;
        }
        for (size_t i = 0; i < n; ++i) {
            if (i % Block == 0)
                steps.advance(Block);
            const quint64 entry = entries[i];
            scratch[starts[size_t((entry >> shift) & mask)]++] = entry;
        }
        entries.swap(scratch);
    }
    const quint64 rowMask = rowBits == 0 ? 0 : (quint64(1) << rowBits) - 1;
    for (size_t i = 0; i < n; ++i)
        order[i] = int(entries[i] & rowMask);
    return true;
}

// The column's cells in the order given. The texts lie scattered in memory and copying one
// writes to its reference count: the cells and texts a few rows ahead are fetched early.
// Steps are counted when steps is given (on the sorting thread only).
QVector<QString> gatherInOrder(const QVector<QString> &column, const LargeVector<int> &order,
                               SortProgress *steps)
{
    constexpr int Ahead = 12;
    const int n = int(order.size());
    QVector<QString> cells;
    cells.reserve(n);
    const QString *in = column.constData();
    for (int i = 0; i < n; ++i) {
        if (i + 2 * Ahead < n)
            __builtin_prefetch(in + order[size_t(i + 2 * Ahead)]);
        if (i + Ahead < n)
            __builtin_prefetch(const_cast<QString &>(in[order[size_t(i + Ahead)]]).data_ptr(), 1);
        if (steps)
            steps->step();
        cells.append(in[order[size_t(i)]]);
    }
    return cells;
}

} // namespace

void Dataset::clearValueCaches()
{
    clearValueReadingCaches();
}

bool Dataset::sort(const QList<int> &keys, const QStringList &dateFormats, bool addRank,
                   int rankType, int rankBy, bool localeAware, bool caseSensitive, bool intelligent,
                   QString *report, const ProgressCallback &progress)
{
    // Compact columns are sorted into selections over the same arenas in the new order: their
    // layouts are taken before the key columns' cells are made for comparing (which lets a
    // column's segments go).
    const CompactColumns compact = compactColumns();
    std::vector<CompactColumn::Layout> layouts(size_t(compact.size()));
    std::vector<bool> laidOut(size_t(compact.size()), false);
    for (int c = 0; c < compact.size(); ++c)
        laidOut[size_t(c)] = compact.at(c)->layout(&layouts[size_t(c)]);

    // The keys take the first half of the progress, the row sort the second. A stop thrown
    // out of a comparison leaves only the local order half sorted: the rows are untouched.
    SortProgress steps(progress);

    // Column kinds are fixed once per sort, before any comparison, from a sample: once per
    // column, however often the keys name it. A key on a column that an earlier key sorts
    // already changes no order (equal positions of the earlier key are equal texts, whichever
    // the direction), so only the first key of each column is prepared and compared; the
    // report still lists every key.
    std::vector<SortKey> sortKeys;
    // The report's line of a column and direction is worded once: a key list of millions
    // repeats a few of them.
    QString lines;
    QHash<int, QString> lineOf;
    QHash<int, std::pair<KeyKind, QString>> kinds;
    try {
        for (int k : keys) {
            const int column = (k < 0 ? -qint64(k) : qint64(k)) - 1;
            if (k == 0 || column >= m_columnCount)
                continue;
            steps.poll();
            SortKey key;
            key.column = column;
            key.descending = k < 0;
            auto known = kinds.constFind(column);
            const bool repeated = known != kinds.constEnd();
            if (!repeated) {
                std::pair<KeyKind, QString> kind{KeyKind::Text, QString()};
                if (intelligent) {
                    QString format;
                    if (guessDateFormat(ColumnIndex(column), dateFormats, &format, 50))
                        kind = {KeyKind::Date, format};
                    else if (isNumericColumn(ColumnIndex(column), true, 100))
                        kind.first = KeyKind::Numeric;
                }
                known = kinds.insert(column, kind);
            }
            key.kind = known->first;
            key.dateFormat = known->second;
            if (report) {
                auto line = lineOf.constFind(k);
                if (line == lineOf.constEnd()) {
                    line = lineOf.insert(k, QStringLiteral("Column '%1' sorted %2 as %3")
                                                .arg(columnName(ColumnIndex(key.column)),
                                                     key.descending ? QStringLiteral("descending")
                                                                    : QStringLiteral("ascending"),
                                                     keyKindText(key)));
                }
                if (!lines.isEmpty())
                    lines += QLatin1Char('\n');
                lines += *line;
            }
            if (!repeated)
                sortKeys.push_back(std::move(key));
        }
    } catch (const SortStopped &) {
        return false;
    }
    if (report)
        *report = std::move(lines);

    if (m_rowCount == 0 || sortKeys.empty())
        return true;

    // The collator of the C locale makes case-blind sort keys wrongly (they keep code order),
    // while its compare() is the plain comparison; so the C locale uses the plain modes.
    const bool collate = localeAware && QLocale().language() != QLocale::C;
    const TextMode mode =
        collate ? TextMode::Collated : (caseSensitive ? TextMode::Plain : TextMode::Folded);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const int n = m_rowCount;
    LargeVector<int> order;
    LargeVector<double> ranks;
    const bool rank = addRank && m_columnCount > 0;
    QVector<QVector<QString>> sorted;
    CompactColumns selected;
    try {
        const double share = 0.5 / double(sortKeys.size());
        for (size_t k = 0; k < sortKeys.size(); ++k)
            prepareKey(sortKeys[k], *this, mode, collator, steps, k * share, (k + 1) * share);
        order.reserve(n);
        for (int r = 0; r < n; ++r) {
            steps.step();
            order.push_back(r);
        }
        if (!orderByPackedKeys(sortKeys, order, steps)) {
            steps.phase(0.5, 0.7, sortSteps(n));
            std::stable_sort(order.begin(), order.end(), [&sortKeys, &steps](int a, int b) {
                steps.step();
                for (const SortKey &key : sortKeys) {
                    const int oa = key.ordinal[a];
                    const int ob = key.ordinal[b];
                    if (oa != ob)
                        return key.descending ? oa > ob : oa < ob;
                }
                return false;
            });
        }
        // Ranking and gathering the rows in their new order: the rows are replaced only
        // after the last chance to stop.
        // Every gathered cell is a step (a selected compact column counts as gathered);
        // ranking takes about three steps a row.
        steps.phase(0.7, 1.0, double(n) * (m_columnCount + (rank ? 3 : 0)));
        if (rank) {
            const int rankByColumn = (rankBy >= 1 && rankBy <= m_columnCount) ? rankBy - 1 : -1;
            std::shared_ptr<const ColumnNumbering> rankByTexts;
            if (rankByColumn >= 0)
                rankByTexts = columnNumbering(ColumnIndex(rankByColumn), [&steps](int) {
                    steps.poll();
                    return true;
                });
            ranks = computeRanks(sortKeys, order, rankByTexts.get(), toRankType(rankType), steps);
        }
        if (!compact.isEmpty()) {
            // The rank column, filled below, is not selected.
            CompactColumn::Selector selector(std::move(order));
            for (int c = 0; c < m_columnCount; ++c) {
                steps.advance(n);
                if (rank && c == m_columnCount - 1)
                    break;
                selected.append(laidOut[size_t(c)] ? selector.select(layouts[size_t(c)])
                                                   : selector.select(*compact.at(c)));
            }
        } else {
            // Columns are gathered side by side on idle cores; progress and a stop come from
            // this thread's columns.
            sorted.resize(m_columnCount);
            QVector<QString> *out = sorted.data();
            // Every column's cells are needed: compact ones are made first, each on all cores.
            cellColumns();
            runInParallel(m_columnCount, idleHelperThreads(m_columnCount, n), [&](int c) {
                out[c] = gatherInOrder(columnCells(ColumnIndex(c)), order,
                                       onHelperThread() ? nullptr : &steps);
            });
        }
        if (rank) {
            // Rows of equal rank share one text, as the pool would make them, without
            // filling a pool with a million rank texts.
            QVector<QString> rankCells(n);
            QString text;
            double textRank = -1;
            for (int p = 0; p < n; ++p) {
                steps.step();
                if (p == 0 || ranks[p] != textRank) {
                    textRank = ranks[p];
                    text = doubleText(textRank, false, -1, true);
                }
                rankCells[p] = text;
            }
            if (!compact.isEmpty())
                selected.append(std::make_shared<CompactColumn>(std::move(rankCells)));
            else
                sorted[m_columnCount - 1] = std::move(rankCells);
        }
    } catch (const SortStopped &) {
        clearValueCaches();
        return false;
    }
    // The keys' numberings are of the unsorted rows: dropped before the rows are replaced.
    sortKeys.clear();
    if (!compact.isEmpty()) {
        m_cells.columns.clear();
        m_cells.compact = std::move(selected);
        m_cells.hasCompact.store(true, std::memory_order_release);
    } else {
        editColumns() = std::move(sorted);
    }
    clearValueCaches();
    return true;
}
