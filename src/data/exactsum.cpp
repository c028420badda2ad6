/*
 * Keeps a running total of doubles as 32-bit digits in 64-bit limbs and rounds it only when it is
 * read. addTerm spreads a finite term over three limbs and merely counts NaNs and infinities; the
 * limbs' spare upper bits absorb carries until carryAll moves them up. value does that carrying on
 * a copy, so reading changes no state, then forms a sign, a magnitude and 53 rounded bits. Both
 * depend on m_low and m_high enclosing every non-zero limb.
 */
#include "data/exactsum.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

constexpr qint64 LimbBase = qint64(1) << 32;
constexpr qint64 LimbMask = LimbBase - 1;

// Carries limbs[low .. high] (zero above high) upwards so that every limb holds 0 .. 2^32 - 1
// but the top one, which holds the sign: 0 or -1 (any value at limbs[size - 1]). Returns the
// top limb's index.
int carryLimbs(qint64 *limbs, int low, int high, int size)
{
    qint64 carry = 0;
    for (int k = low;; ++k) {
        if ((k > high && (carry == 0 || carry == -1)) || k == size - 1) {
            limbs[k] += carry;
            return k;
        }
        // Masking a negative sum still yields a digit of 0 or more, so the carry is rounded down:
        // a limb of -1 becomes 2^32 - 1 with carry -1.
        const qint64 sum = limbs[k] + carry;
        const qint64 digit = sum & LimbMask;
        limbs[k] = digit;
        carry = (sum - digit) / LimbBase;
    }
}

} // namespace

void ExactSum::addTerm(double value, int sign)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent = int((bits >> 52) & 0x7ff);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    const bool negative = (bits >> 63) != 0;
    if (exponent == 0x7ff) {
        if (mantissa != 0)
            m_nans += sign;
        else if (negative)
            m_negativeInfinities += sign;
        else
            m_positiveInfinities += sign;
        // The limbs stay untouched, so removing the same term only has to lower its counter for
        // the sum to be finite again.
        return;
    }
    // value = mantissa * 2^(offset - 1074): offset counts bits from the smallest subnormal.
    int offset = 0;
    // Exponents 0 and 1 both use offset 0, as subnormals share the scale of the smallest normals
    // but lack the implicit bit. For 1.0, exponent 1023 gives offset 1022, limb 31 and shift 30;
    // its one bit lands at bit 18 of limb 33, and 33 * 32 + 18 = 1074.
    if (exponent > 0) {
        mantissa |= quint64(1) << 52;
        offset = exponent - 1;
    }
    if (mantissa == 0)
        return;
    const int limb = offset / LimbBits;
    const int shift = offset % LimbBits;
    // The 53 bits shifted into place span three limbs; each limb takes less than 2^33.
    const quint64 low = (mantissa & quint64(LimbMask)) << shift;
    const quint64 high = (mantissa >> LimbBits) << shift;
    const qint64 direction = negative ? -sign : sign;
    m_limbs[size_t(limb)] += direction * qint64(low & quint64(LimbMask));
    m_limbs[size_t(limb) + 1] += direction * qint64((low >> LimbBits) + (high & quint64(LimbMask)));
    m_limbs[size_t(limb) + 2] += direction * qint64(high >> LimbBits);
    m_low = std::min(m_low, limb);
    m_high = std::max(m_high, limb + 2);
    if (++m_termsSinceCarry >= TermsBetweenCarries)
        carryAll();
}

void ExactSum::carryAll()
{
    m_termsSinceCarry = 0;
    if (m_high < m_low)
        return;
    m_high = carryLimbs(m_limbs.data(), m_low, m_high, Limbs);
    while (m_high >= m_low && m_limbs[size_t(m_high)] == 0)
        --m_high;
    while (m_low <= m_high && m_limbs[size_t(m_low)] == 0)
        ++m_low;
    // An empty range goes back to its starting values, so that the min and max in addTerm begin
    // afresh with the next term.
    if (m_high < m_low) {
        m_low = Limbs;
        m_high = -1;
    }
}

double ExactSum::value() const
{
    if (m_nans != 0 || (m_positiveInfinities != 0 && m_negativeInfinities != 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (m_positiveInfinities != 0)
        return std::numeric_limits<double>::infinity();
    if (m_negativeInfinities != 0)
        return -std::numeric_limits<double>::infinity();
    if (m_high < m_low)
        return 0.0;

    // Carried in a copy (room for the carries above the highest limb), as a sign and a
    // magnitude.
    std::array<qint64, Limbs> limbs;
    const int low = m_low;
    const int room = std::min(m_high + 4, Limbs);
    std::copy(m_limbs.begin() + low, m_limbs.begin() + m_high + 1, limbs.begin() + low);
    std::fill(limbs.begin() + m_high + 1, limbs.begin() + room, 0);
    int top = carryLimbs(limbs.data(), low, m_high, Limbs);
    const bool negative = limbs[size_t(top)] < 0;
    if (negative) {
        // Negating digit by digit needs a second carry: -1 is held as (2^32 - 1, -1), becomes
        // (-(2^32 - 1), 1) and carries to (1, 0).
        for (int k = low; k <= top; ++k)
            limbs[size_t(k)] = -limbs[size_t(k)];
        top = carryLimbs(limbs.data(), low, top, Limbs);
    }
    while (top >= low && limbs[size_t(top)] == 0)
        --top;
    if (top < low)
        return 0.0;

    const auto limbAt = [&](int k) -> quint64 {
        return k >= low && k <= top ? quint64(limbs[size_t(k)]) : 0;
    };
    // The bits from `from` up, at most 53 of them.
    const auto bitsFrom = [&](int from, int count) {
        const int k = from / LimbBits;
        const int shift = from % LimbBits;
        // The third limb is added only for a non-zero shift, because shifting a 64-bit word by 64
        // is undefined.
        quint64 word = (limbAt(k) | (limbAt(k + 1) << LimbBits)) >> shift;
        if (shift > 0)
            word |= limbAt(k + 2) << (64 - shift);
        return word & ((quint64(1) << count) - 1);
    };
    const int highest =
        top * LimbBits + 31 - int(qCountLeadingZeroBits(quint32(limbs[size_t(top)])));
    // 53 significant bits, fewer for a subnormal (which is then exact).
    int lowest = std::max(highest - 52, 0);
    quint64 mantissa = bitsFrom(lowest, highest - lowest + 1);
    if (lowest > 0) {
        // Ties go to the even mantissa: 1 + 2^-53 has only the half bit set below an even mantissa
        // and gives 1, while any lower bit makes it round up.
        const int roundBit = lowest - 1;
        const bool half = bitsFrom(roundBit, 1) != 0;
        bool sticky = roundBit % LimbBits != 0 &&
                      (limbAt(roundBit / LimbBits) & ((quint64(1) << (roundBit % LimbBits)) - 1));
        for (int k = roundBit / LimbBits - 1; !sticky && k >= low; --k)
            sticky = limbAt(k) != 0;
        if (half && (sticky || (mantissa & 1))) {
            ++mantissa;
            if (mantissa >> 53) {
                mantissa >>= 1;
                ++lowest;
            }
        }
    }
    // The mantissa fits a double exactly, so ldexp adds no second rounding; a magnitude beyond the
    // largest double becomes infinity.
    const double magnitude = std::ldexp(double(mantissa), lowest - 1074);
    return negative ? -magnitude : magnitude;
}
