#include "data/headerlineup.h"

#include "data/dataset.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// The cost of an explanation of the new header: every change counts once, a column taken out,
// one added, one renamed by case, a trailing blank or to or from no name, and one of a name of
// its own moved. Costs are counted in halves: a moved column leaves one place and comes to
// another, half a change on each side. A column kept under its name costs nothing.
const int ChangeCost = 2;
const int MovedHalfCost = 1;
// Beyond this many pairs of tokens to weigh, the columns that names leave unpaired are not
// lined up at all: each is a new column (its options missing), never another's.
const qint64 MostPairsWeighed = 4000000;
// Larger than any explanation's cost, and three of it still fit an int.
const int Never = 1 << 28;

// A name as a rename by case or by trailing blanks leaves it; empty for a name of blanks only,
// which has no other form (emptied, it is renamed to no name).
QString looseName(const QString &name)
{
    int end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    return name.left(end).toCaseFolded();
}

// One header: its names and the count of each.
struct Side {
    explicit Side(const QStringList &header) : names(header)
    {
        for (const QString &name : header)
            ++count[name];
    }
    // A name only one column bears: columns without a name are never told by it, however few.
    bool ownName(const QString &name) const { return !name.isEmpty() && count.value(name) == 1; }

    const QStringList &names;
    QHash<QString, int> count;
};

// What the weighing lines up: a column that names do not pair (`column`), or a run of columns
// paired by names that stand side by side, in the same order, in both headers (`block`, of
// `size` columns): a run either stays in order or moves, a change for each of its columns.
struct Token {
    int column = -1;
    int block = -1;
    int size = 0;
};

// The columns paired by names: a name of its own in both headers, wherever it moved.
// `partner[j]` is the column of `last` paired with column j of `read`; `fixedOf[i]` the
// reverse.
void pairByNames(const Side &last, const Side &read, QList<int> &partner, QList<int> &fixedOf)
{
    const int n = last.names.size();
    QHash<QString, int> placeBefore;
    for (int i = 0; i < n; ++i)
        placeBefore.insert(last.names.at(i), i);
    for (int j = 0; j < read.names.size(); ++j) {
        const QString &name = read.names.at(j);
        if (read.ownName(name) && last.ownName(name)) {
            partner[j] = placeBefore.value(name);
            fixedOf[partner.at(j)] = j;
        }
    }
}

// What a column of one header may be lined up with in the other, beside names kept: the
// name-paired neighbours it stands between (as places of the later header; -1 for the start,
// the later header's width for the end), and the names of each header as re-cases and
// trailing blanks leave them.
struct Renames {
    Renames(const Side &last, const Side &read, const QList<int> &partner,
            const QList<int> &fixedOf)
    {
        const int n = last.names.size();
        const int m = read.names.size();
        // One column on each side is lined up with the other whatever its name.
        anyPaired = std::any_of(partner.cbegin(), partner.cend(), [](int i) { return i >= 0; }) ||
                    (n == 1 && m == 1);
        lastLeft.resize(size_t(n));
        lastRight.resize(size_t(n));
        readLeft.resize(size_t(m));
        readRight.resize(size_t(m));
        for (int i = 0, left = -1; i < n; ++i) {
            lastLeft[size_t(i)] = left;
            if (fixedOf.at(i) >= 0)
                left = fixedOf.at(i);
        }
        for (int i = n - 1, right = m; i >= 0; --i) {
            lastRight[size_t(i)] = right;
            if (fixedOf.at(i) >= 0)
                right = fixedOf.at(i);
        }
        for (int j = 0, left = -1; j < m; ++j) {
            readLeft[size_t(j)] = left;
            if (partner.at(j) >= 0)
                left = j;
        }
        for (int j = m - 1, right = m; j >= 0; --j) {
            readRight[size_t(j)] = right;
            if (partner.at(j) >= 0)
                right = j;
        }
        for (const QString &name : last.names) {
            const QString loose = looseName(name);
            if (!loose.isEmpty())
                ++looseBefore[loose];
        }
        for (const QString &name : read.names) {
            const QString loose = looseName(name);
            if (!loose.isEmpty())
                ++looseNow[loose];
        }
    }

    // The cost of lining the column `i` of `last` up with the column `j` of `read`, both left
    // unpaired by names, in halves of a change; Never where the rule does not line them up.
    int cost(const Side &last, const Side &read, int i, int j) const
    {
        const QString &was = last.names.at(i);
        const QString &is = read.names.at(j);
        if (was == is)
            return 0;
        // With no name of its own in common (and more than one column) nothing is taken as
        // renamed.
        if (!anyPaired)
            return Never;
        if (was.isEmpty() || is.isEmpty())
            return ChangeCost;
        const QString looseWas = looseName(was);
        const QString looseIs = looseName(is);
        if (!looseWas.isEmpty() && looseWas == looseIs)
            return ChangeCost;
        // A plain rename: a name gone and one new between the same name-paired neighbours,
        // neither a re-case or a trailing blank of a name of the other header.
        const bool gone = !read.count.contains(was);
        const bool isNew = !last.count.contains(is);
        const bool between = lastLeft[size_t(i)] == readLeft[size_t(j)] &&
                             lastRight[size_t(i)] == readRight[size_t(j)];
        const bool plain = (looseIs.isEmpty() || looseBefore.value(looseIs) == 0) &&
                           (looseWas.isEmpty() || looseNow.value(looseWas) == 0);
        return gone && isNew && between && plain ? ChangeCost : Never;
    }

    bool anyPaired = false;
    std::vector<int> lastLeft, lastRight, readLeft, readRight;
    QHash<QString, int> looseBefore, looseNow;
};

// The tokens of each header: its unpaired columns and the runs of paired ones, numbered alike
// in both.
void tokensOf(const QList<int> &partner, const QList<int> &fixedOf, std::vector<Token> &before,
              std::vector<Token> &now)
{
    const int n = fixedOf.size();
    std::vector<int> blockAt(size_t(n), -1);
    int blocks = 0;
    for (int i = 0; i < n;) {
        if (fixedOf.at(i) < 0) {
            before.push_back({i, -1, 1});
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && fixedOf.at(end) >= 0 && fixedOf.at(end) == fixedOf.at(end - 1) + 1)
            ++end;
        blockAt[size_t(i)] = blocks;
        before.push_back({-1, blocks++, end - i});
        i = end;
    }
    const int m = partner.size();
    for (int j = 0; j < m;) {
        if (partner.at(j) < 0) {
            now.push_back({j, -1, 1});
            ++j;
            continue;
        }
        // The run in this header is the run in the last, as long and from its first column.
        const int block = blockAt[size_t(partner.at(j))];
        int end = j + 1;
        while (end < m && partner.at(end) >= 0 && partner.at(end) == partner.at(end - 1) + 1)
            ++end;
        now.push_back({-1, block, end - j});
        j = end;
    }
}

// A band of a table of `rows` rows over the columns 0..`last`: row i holds the columns from
// i + low to i + high that lie within the table, and only those are stored and counted.
struct Band {
    Band(int rows, int last, int low, int high) : m(last), low(low), high(high)
    {
        start.resize(size_t(rows) + 1);
        qint64 cells = 0;
        for (int i = 0; i < rows; ++i) {
            start[size_t(i)] = cells;
            const int from = std::max(0, i + low);
            const int to = std::min(m, i + high);
            cells += to >= from ? to - from + 1 : 0;
        }
        start[size_t(rows)] = cells;
    }
    qint64 cells() const { return start.back(); }
    bool holds(int i, int j) const
    {
        return i >= 0 && i + 1 < int(start.size()) && j >= 0 && j <= m && j - i >= low &&
               j - i <= high;
    }
    size_t at(int i, int j) const { return size_t(start[size_t(i)] + (j - std::max(0, i + low))); }

    int m;
    int low;
    int high;
    std::vector<qint64> start;
};

// Lines up the tokens by the cheapest explanations, and pairs each column of `last` that names
// left unpaired with the column of `read` it is lined up with in every one of them: taken out in
// one, or lined up with another column in another, it is paired with none. The weighing keeps to
// a band about the diagonal as wide as the cheapest cost found so far allows (no cheapest
// explanation leaves it), widened until the cheapest explanation lies within it: the work grows
// with the tokens and the changes, not with their product. Past the pairs it may weigh, no
// column is lined up.
void lineUpTokens(const Side &last, const Side &read, const Renames &renames,
                  const std::vector<Token> &before, const std::vector<Token> &now,
                  QList<int> &partner)
{
    const int n = int(before.size());
    const int m = int(now.size());
    auto leaves = [](const Token &t) {
        return t.column >= 0 ? ChangeCost : MovedHalfCost * t.size;
    };
    auto lined = [&](const Token &a, const Token &b) {
        if (a.block >= 0 || b.block >= 0)
            return a.block == b.block ? 0 : Never;
        return renames.cost(last, read, a.column, b.column);
    };
    const int delta = m - n;
    qint64 budget = MostPairsWeighed;
    // A path through the pair (i, j) costs at least |j - i| + |delta - (j - i)|: each token
    // taken out or added costs one half at least.
    int bound = std::abs(delta);
    for (;;) {
        const int slack = (bound - std::abs(delta)) / 2;
        const Band band(n + 1, m, std::min(0, delta) - slack, std::max(0, delta) + slack);
        const qint64 cells = band.cells();
        if (2 * cells > budget)
            return;
        budget -= cells;
        std::vector<int> to(size_t(cells), Never);
        auto at = [&](const std::vector<int> &table, int i, int j) {
            return band.holds(i, j) ? table[band.at(i, j)] : Never;
        };
        for (int i = 0; i <= n; ++i) {
            for (int j = std::max(0, i + band.low); j <= std::min(m, i + band.high); ++j) {
                int best = i == 0 && j == 0 ? 0 : Never;
                if (i > 0)
                    best = std::min(best, at(to, i - 1, j) + leaves(before[size_t(i - 1)]));
                if (j > 0)
                    best = std::min(best, at(to, i, j - 1) + leaves(now[size_t(j - 1)]));
                if (i > 0 && j > 0)
                    best = std::min(best, at(to, i - 1, j - 1) +
                                              lined(before[size_t(i - 1)], now[size_t(j - 1)]));
                to[band.at(i, j)] = std::min(best, Never);
            }
        }
        const int total = at(to, n, m);
        if (total > bound) {
            bound = std::max(2 * bound, bound + 2);
            continue;
        }
        budget -= cells;
        std::vector<int> from(size_t(cells), Never);
        for (int i = n; i >= 0; --i) {
            for (int j = std::min(m, i + band.high); j >= std::max(0, i + band.low); --j) {
                int best = i == n && j == m ? 0 : Never;
                if (i < n)
                    best = std::min(best, at(from, i + 1, j) + leaves(before[size_t(i)]));
                if (j < m)
                    best = std::min(best, at(from, i, j + 1) + leaves(now[size_t(j)]));
                if (i < n && j < m)
                    best = std::min(best, at(from, i + 1, j + 1) +
                                              lined(before[size_t(i)], now[size_t(j)]));
                from[band.at(i, j)] = std::min(best, Never);
            }
        }
        for (int i = 1; i <= n; ++i) {
            const Token &token = before[size_t(i - 1)];
            if (token.column < 0)
                continue;
            int ways = 0;
            int only = -1;
            for (int j = std::max(0, i - 1 + band.low); j <= std::min(m, i + band.high) && ways < 2;
                 ++j) {
                // Taken out, or lined up with the token j.
                if (at(to, i - 1, j) + ChangeCost + at(from, i, j) == total)
                    ways += 2;
                if (j > 0 &&
                    at(to, i - 1, j - 1) + lined(token, now[size_t(j - 1)]) + at(from, i, j) ==
                        total) {
                    ++ways;
                    only = j - 1;
                }
            }
            if (ways == 1)
                partner[now[size_t(only)].column] = token.column;
        }
        return;
    }
}

} // namespace

QList<int> lineUpHeaders(const QStringList &before, const QStringList &now)
{
    const Side last(before);
    const Side read(now);
    QList<int> partner, fixedOf;
    partner.reserve(now.size());
    fixedOf.reserve(before.size());
    for (int j = 0; j < now.size(); ++j)
        partner.append(-1);
    for (int i = 0; i < before.size(); ++i)
        fixedOf.append(-1);
    pairByNames(last, read, partner, fixedOf);
    const Renames renames(last, read, partner, fixedOf);
    std::vector<Token> beforeTokens, nowTokens;
    tokensOf(partner, fixedOf, beforeTokens, nowTokens);
    auto hasColumn = [](const std::vector<Token> &tokens) {
        return std::any_of(tokens.cbegin(), tokens.cend(),
                           [](const Token &t) { return t.column >= 0; });
    };
    // Only columns names left unpaired on both sides are lined up.
    if (hasColumn(beforeTokens) && hasColumn(nowTokens))
        lineUpTokens(last, read, renames, beforeTokens, nowTokens, partner);
    return partner;
}

QStringList headerNamesOfColumns(const Dataset &data)
{
    QStringList names;
    names.reserve(data.columnCount());
    const QStringList &header = data.headerNames();
    for (int c = 0; c < data.columnCount(); ++c)
        names.append(data.hasHeader() ? header.value(c) : QString());
    return names;
}
