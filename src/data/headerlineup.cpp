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

// A name as a rename by case or by trailing blanks leaves it.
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
    bool unnamed(int i) const { return names.at(i).isEmpty(); }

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

// The columns paired by names: a name of its own in both headers, wherever it moved; a name gone
// and one new at the same place (a rename), unless either is a re-case or a blank of another name
// gone or new (a column lost beside one re-cased), or either is no name (which column lost or
// gained its name the others tell). `partner[j]` is the column of `last` paired with column j of
// `read`; `fixedOf[i]` the reverse.
void pairByNames(const Side &last, const Side &read, QList<int> &partner, QList<int> &fixedOf)
{
    const int n = last.names.size();
    const int m = read.names.size();
    QHash<QString, int> placeBefore;
    for (int i = 0; i < n; ++i)
        placeBefore.insert(last.names.at(i), i);
    for (int j = 0; j < m; ++j) {
        const QString &name = read.names.at(j);
        if (read.ownName(name) && last.ownName(name)) {
            partner[j] = placeBefore.value(name);
            fixedOf[partner.at(j)] = j;
        }
    }
    QHash<QString, int> looseGone, looseNew;
    for (int i = 0; i < n; ++i) {
        if (!read.count.contains(last.names.at(i)))
            ++looseGone[looseName(last.names.at(i))];
    }
    for (int j = 0; j < m; ++j) {
        if (!last.count.contains(read.names.at(j)))
            ++looseNew[looseName(read.names.at(j))];
    }
    for (int p = 0; p < std::min(n, m); ++p) {
        const QString before = looseName(last.names.at(p));
        const QString now = looseName(read.names.at(p));
        const bool plain =
            before == now || (looseGone.value(now) == 0 && looseNew.value(before) == 0);
        if (partner.at(p) < 0 && fixedOf.at(p) < 0 && !last.unnamed(p) && !read.unnamed(p) &&
            !read.count.contains(last.names.at(p)) && !last.count.contains(read.names.at(p)) &&
            plain) {
            partner[p] = p;
            fixedOf[p] = p;
        }
    }
}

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

// Lines up the tokens by the cheapest explanations, and pairs each column of `last` that names
// left unpaired with the column of `read` it is lined up with in every one of them: taken out in
// one, or lined up with another column in another, it is paired with none. The weighing keeps to
// a band about the diagonal as wide as the cheapest cost found so far allows (no cheapest
// explanation leaves it), widened until the cheapest explanation lies within it: the work grows
// with the tokens and the changes, not with their product.
void lineUpTokens(const Side &last, const Side &read, const std::vector<Token> &before,
                  const std::vector<Token> &now, QList<int> &partner)
{
    const int n = int(before.size());
    const int m = int(now.size());
    auto leaves = [](const Token &t) {
        return t.column >= 0 ? ChangeCost : MovedHalfCost * t.size;
    };
    auto lined = [&](const Token &a, const Token &b) {
        if (a.block >= 0 || b.block >= 0)
            return a.block == b.block ? 0 : Never;
        const QString &was = last.names.at(a.column);
        const QString &is = read.names.at(b.column);
        if (was == is)
            return 0;
        if (was.isEmpty() || is.isEmpty() || looseName(was) == looseName(is))
            return ChangeCost;
        return Never;
    };
    const int delta = m - n;
    qint64 budget = MostPairsWeighed;
    // A path through the pair (i, j) costs at least |j - i| + |delta - (j - i)|: each token
    // taken out or added costs one half at least.
    int bound = std::abs(delta);
    for (;;) {
        const int slack = (bound - std::abs(delta)) / 2;
        const int low = std::min(0, delta) - slack;
        const int high = std::max(0, delta) + slack;
        const int width = high - low + 1;
        const qint64 cells = qint64(n + 1) * width;
        if (2 * cells > budget)
            return;
        budget -= 2 * cells;
        std::vector<int> to(size_t(cells), Never);
        auto at = [&](const std::vector<int> &table, int i, int j) {
            const int k = j - i;
            if (i < 0 || i > n || j < 0 || j > m || k < low || k > high)
                return Never;
            return table[size_t(i) * size_t(width) + size_t(k - low)];
        };
        for (int i = 0; i <= n; ++i) {
            for (int j = std::max(0, i + low); j <= std::min(m, i + high); ++j) {
                int best = i == 0 && j == 0 ? 0 : Never;
                if (i > 0)
                    best = std::min(best, at(to, i - 1, j) + leaves(before[size_t(i - 1)]));
                if (j > 0)
                    best = std::min(best, at(to, i, j - 1) + leaves(now[size_t(j - 1)]));
                if (i > 0 && j > 0)
                    best = std::min(best, at(to, i - 1, j - 1) +
                                              lined(before[size_t(i - 1)], now[size_t(j - 1)]));
                to[size_t(i) * size_t(width) + size_t(j - i - low)] = std::min(best, Never);
            }
        }
        const int total = at(to, n, m);
        if (total > bound) {
            bound = std::max(2 * bound, bound + 2);
            continue;
        }
        std::vector<int> from(size_t(cells), Never);
        for (int i = n; i >= 0; --i) {
            for (int j = std::min(m, i + high); j >= std::max(0, i + low); --j) {
                int best = i == n && j == m ? 0 : Never;
                if (i < n)
                    best = std::min(best, at(from, i + 1, j) + leaves(before[size_t(i)]));
                if (j < m)
                    best = std::min(best, at(from, i, j + 1) + leaves(now[size_t(j)]));
                if (i < n && j < m)
                    best = std::min(best, at(from, i + 1, j + 1) +
                                              lined(before[size_t(i)], now[size_t(j)]));
                from[size_t(i) * size_t(width) + size_t(j - i - low)] = std::min(best, Never);
            }
        }
        for (int i = 1; i <= n; ++i) {
            const Token &token = before[size_t(i - 1)];
            if (token.column < 0)
                continue;
            int ways = 0;
            int only = -1;
            for (int j = std::max(0, i - 1 + low); j <= std::min(m, i + high) && ways < 2; ++j) {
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
    std::vector<Token> beforeTokens, nowTokens;
    tokensOf(partner, fixedOf, beforeTokens, nowTokens);
    auto hasColumn = [](const std::vector<Token> &tokens) {
        return std::any_of(tokens.cbegin(), tokens.cend(),
                           [](const Token &t) { return t.column >= 0; });
    };
    // Only columns names left unpaired on both sides are lined up.
    if (hasColumn(beforeTokens) && hasColumn(nowTokens))
        lineUpTokens(last, read, beforeTokens, nowTokens, partner);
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
