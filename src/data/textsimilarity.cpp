/*
 * Counts the edits that separate two texts and turns them into percentages. The full distances
 * keep one row of the edit table, as long as the shorter text, or pack its columns into 64-bit
 * words when the texts are long enough to repay that. The percentages first turn the wanted
 * minimum into a budget of edits and pass it to the bounded search, which follows diagonals
 * instead of rows and stops once the budget is spent. The length checks at the end use integers
 * alone and can rule texts out before a distance is computed.
 */
#include "data/textsimilarity.h"

#include "data/codepoints.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

// Works through the edit table one row per character of the longer text t: row[j] is the distance
// between the part of t read so far and the first j characters of s.
int levenshteinDistance(const QString &a, const QString &b)
{
    const QString &s = a.size() > b.size() ? b : a;
    const QString &t = a.size() > b.size() ? a : b;
    const int n = s.size();
    const int m = t.size();

    std::vector<int> row(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j)
        row[j] = j;
    for (int i = 1; i <= m; ++i) {
        int diagonal = row[0];
        row[0] = i;
        const QChar ti = t.at(i - 1);
        for (int j = 1; j <= n; ++j) {
            // The value from the row above is the next column's diagonal, so it must be taken
            // before row[j] is overwritten.
            const int old = row[j];
            if (ti == s.at(j - 1))
                row[j] = diagonal;
            else
                row[j] = 1 + std::min({old, row[j - 1], diagonal});
            diagonal = old;
        }
    }
    return row[n];
}

// Finds, for k = 0, 1, 2 and so on, how far into the shorter text k edits can get on each
// diagonal, so the work after trimming grows with the distance and not with the product of the
// lengths.
qint64 boundedLevenshteinDistance(const QChar *a, qint64 la, const QChar *b, qint64 lb,
                                  qint64 limit)
{
    if (limit < 0)
        limit = 0;
    // s is the shorter text; for equal lengths s is a.
    const QChar *s = a;
    const QChar *t = b;
    qint64 n = la;
    qint64 m = lb;
    if (la > lb) {
        std::swap(s, t);
        std::swap(n, m);
    }

    // Common ends never cost an edit.
    while (n > 0 && m > 0 && s[n - 1] == t[m - 1]) {
        --n;
        --m;
    }
    while (n > 0 && m > 0 && *s == *t) {
        ++s;
        ++t;
        --n;
        --m;
    }

    // The distance is at most the longer remaining length, and exactly m when n is 0.
    const qint64 bound = std::min(limit, m);
    if (n == 0)
        return bound;
    const qint64 diff = m - n;
    if (diff > bound)
        return bound;

    // Furthest-reaching rows per diagonal d (position in t minus position in s). A path of
    // at most `bound` edits that ends on diagonal diff never strays further than
    // (bound - diff) / 2 diagonals below 0 or above diff, so only that band is kept, with
    // one unreachable sentinel on each side.
    const qint64 slack = (bound - diff) / 2;
    const qint64 lo = -slack;
    const qint64 hi = diff + slack;
    // Diagonal lo lands on index 1. With n = 4, m = 6 and bound 5: diff 2, slack 1, diagonals -1
    // to 3, offset 2 and width 7, which leaves indexes 0 and 6 as sentinels.
    const qint64 offset = 1 - lo;
    const qint64 width = hi - lo + 3;
    // Low enough that adding 1 still gives a negative row, which the loop below resets to
    // unreachable.
    const qint64 unreachable = -(n + m + 2);
    std::vector<qint64> previous(static_cast<size_t>(width), unreachable);
    std::vector<qint64> current(static_cast<size_t>(width), unreachable);

    auto slide = [&](qint64 x, qint64 d) {
        while (x < n && x + d < m && s[x] == t[x + d])
            ++x;
        return x;
    };

    current[offset] = slide(0, 0);
    for (qint64 k = 0;; ++k) {
        if (k > 0) {
            std::swap(previous, current);
            const qint64 first = std::max(lo, -k);
            const qint64 last = std::min(hi, k);
            for (qint64 d = first; d <= last; ++d) {
                const qint64 i = d + offset;
                // Three ways to spend an edit: take a character of t alone (from diagonal d - 1,
                // same row), replace one, or skip one of s (from d + 1).
                qint64 x = std::max({previous[i - 1], previous[i] + 1, previous[i + 1] + 1});
                x = std::min({x, n, m - d});
                if (x < std::max<qint64>(0, -d)) {
                    current[i] = unreachable;
                    continue;
                }
                current[i] = slide(x, d);
            }
        }
        // On diagonal diff, row n of s is position m of t, so both texts are used up.
        if (current[diff + offset] >= n)
            return k;
        if (k + 1 > bound)
            return bound;
    }
}

qint64 boundedLevenshteinDistance(const QString &a, const QString &b, int limit)
{
    return boundedLevenshteinDistance(a.constData(), a.size(), b.constData(), b.size(), limit);
}

int similarityPercent(const QString &a, const QString &b, int minimum)
{
    const qint64 c = std::max(a.size(), b.size());
    if (c == 0)
        return 100;
    // For 10 characters and a minimum of 85 the budget is floor(1.5) = 1: distance 1 gives 90
    // percent, distance 2 gives -1.
    const qint64 budget =
        static_cast<qint64>(std::floor((100 - minimum) * static_cast<double>(c) / 100));
    if (budget < 0)
        return -1;
    // A limit one above the budget lets the answer tell "just within" from "over".
    const qint64 d =
        boundedLevenshteinDistance(a.constData(), a.size(), b.constData(), b.size(), budget + 1);
    if (d >= budget + 1)
        return -1;
    // Rounding the loss up keeps 100 for equal texts: one edit in 1,000 characters gives 99.
    return 100 - static_cast<int>(std::ceil(d * 100.0 / c));
}

int listSimilarityPercent(const QStringList &a, const QStringList &b, int minimum)
{
    if (a.size() != b.size())
        return 0;
    if (a.isEmpty())
        return 100;
    qint64 total = 0;
    for (int i = 0; i < a.size(); ++i)
        total += std::max(a.at(i).size(), b.at(i).size());
    if (total == 0)
        return 100;

    qint64 remaining =
        static_cast<qint64>(std::floor((100 - minimum) * static_cast<double>(total) / 100));
    if (remaining < 0)
        return -1;
    qint64 sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const QString &x = a.at(i);
        const QString &y = b.at(i);
        // Edits spent on earlier items shrink what later ones may use. Two items of 10 characters
        // at a minimum of 90 share 2 edits; once the first takes both, the second must be equal.
        const qint64 h = boundedLevenshteinDistance(x.constData(), x.size(), y.constData(),
                                                    y.size(), remaining + 1);
        if (h >= remaining + 1)
            return -1;
        remaining -= h;
        sum += h;
    }
    return 100 - static_cast<int>(std::ceil(sum * 100.0 / total));
}

int fastLevenshteinDistance(const QString &a, const QString &b)
{
    const QString &pattern = a.size() > b.size() ? b : a;
    const QString &text = a.size() > b.size() ? a : b;
    const int m = pattern.size();
    const int n = text.size();
    // The table below costs more than the plain method saves on short texts.
    if (m < 64 || qint64(m) * n < 100000)
        return levenshteinDistance(a, b);

    // Per pattern character, per block of 64 pattern rows, the bits of its positions.
    const int blocks = (m + 63) / 64;
    std::vector<int> slot(65536, -1);
    std::vector<quint64> equal;
    int characters = 0;
    for (int i = 0; i < m; ++i) {
        const ushort c = pattern.at(i).unicode();
        if (slot[c] < 0) {
            slot[c] = characters++;
            equal.resize(size_t(characters) * size_t(blocks), 0);
        }
        equal[size_t(slot[c]) * size_t(blocks) + size_t(i / 64)] |= quint64(1) << (i % 64);
    }
    const std::vector<quint64> none(size_t(blocks), 0);

    // Vertical deltas of the current column: +1 (Pv) and -1 (Mv) bits per pattern row.
    std::vector<quint64> plusV(size_t(blocks), ~quint64(0));
    std::vector<quint64> minusV(size_t(blocks), 0);
    const int lastBlock = blocks - 1;
    // The last block is usually part filled: 130 pattern characters make 3 blocks, and the bottom
    // row is bit 1 of the third.
    const int lastBit = (m - 1) % 64;
    // The bottom row of the table before any text is read: m deletions. Each column then changes
    // it by -1, 0 or 1.
    int score = m;
    for (int j = 0; j < n; ++j) {
        const int s = slot[text.at(j).unicode()];
        const quint64 *eqs = s < 0 ? none.data() : equal.data() + size_t(s) * size_t(blocks);
        int carry = 1; // the top row grows by 1 per text character
        for (int k = 0; k < blocks; ++k) {
            quint64 eq = eqs[k];
            const quint64 pv = plusV[size_t(k)];
            const quint64 mv = minusV[size_t(k)];
            const quint64 xv = eq | mv;
            if (carry < 0)
                eq |= 1;
            const quint64 xh = (((eq & pv) + pv) ^ pv) | eq;
            quint64 ph = mv | ~(xh | pv);
            quint64 mh = pv & xh;
            const int bit = k == lastBlock ? lastBit : 63;
            // The change along the block's lowest row feeds the next block as its carry; from the
            // last block it is the change of the score.
            const int out = (ph >> bit) & 1 ? 1 : ((mh >> bit) & 1 ? -1 : 0);
            ph <<= 1;
            mh <<= 1;
            if (carry < 0)
                mh |= 1;
            else if (carry > 0)
                ph |= 1;
            plusV[size_t(k)] = mh | ~(xv | ph);
            minusV[size_t(k)] = ph & xv;
            carry = out;
        }
        score += carry;
    }
    return score;
}

bool lengthsCanReach(const std::vector<int> &a, const std::vector<int> &b, int minimum)
{
    qint64 longer = 0;
    qint64 difference = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        longer += std::max(a[i], b[i]);
        difference += std::abs(a[i] - b[i]);
    }
    // Multiplied out to avoid rounding: lengths 10 and 7 at a minimum of 80 give 300 against 200,
    // so false.
    return difference * 100 <= qint64(100 - minimum) * longer;
}

bool similarTotalLengths(qint64 total, int closeness, qint64 *low, qint64 *high)
{
    if (closeness <= 0) {
        *low = 0;
        *high = std::numeric_limits<qint64>::max();
        return true;
    }
    *low = (total * closeness + 99) / 100;
    *high = total * 100 / closeness;
    return *low <= *high;
}

int codePointLevenshteinDistance(const QString &a, const QString &b)
{
    const QVector<uint> x = codePoints(a);
    const QVector<uint> y = codePoints(b);
    // Equal sizes mean that no pair was joined, so code units and code points are the same
    // characters.
    if (x.size() == a.size() && y.size() == b.size())
        return fastLevenshteinDistance(a, b);
    const QVector<uint> &s = x.size() > y.size() ? y : x;
    const QVector<uint> &t = x.size() > y.size() ? x : y;
    std::vector<int> row(size_t(s.size()) + 1);
    for (int j = 0; j <= s.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= t.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= s.size(); ++j) {
            const int old = row[size_t(j)];
            row[size_t(j)] = t.at(i - 1) == s.at(j - 1)
                                 ? diagonal
                                 : 1 + std::min({old, row[size_t(j - 1)], diagonal});
            diagonal = old;
        }
    }
    return row[size_t(s.size())];
}
