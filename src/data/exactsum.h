#pragma once

#include <QtGlobal>

#include <array>

// A sum of doubles kept without rounding: a fixed-point number whose lowest bit is the smallest
// subnormal double, with room above the largest double for 2^31 terms. Adding and subtracting
// terms is exact, so a window that slides over any number of rows holds exactly the sum of the
// terms it holds at the moment, whatever their magnitudes and whatever was added and taken
// away before. value() rounds that sum once to the nearest double (ties to even), as a
// correctly rounded sum gives it; infinite terms give an infinite (or NaN) value, as adding
// them would. Adding and removing take constant time, value() time in proportion to the
// span of magnitudes held.
class ExactSum
{
public:
    void add(double value) { addTerm(value, 1); }
    // Takes back a term added before.
    void remove(double value) { addTerm(value, -1); }
    // The sum rounded to the nearest double; 0 for no terms.
    double value() const;

private:
    static constexpr int LimbBits = 32;
    // 2098 bits from the smallest subnormal to the largest double, 31 for carries and a
    // signed top limb.
    static constexpr int Limbs = 70;
    // Each term adds less than 2^33 to a limb: carried before a limb could overflow.
    static constexpr qint64 TermsBetweenCarries = qint64(1) << 28;

    void addTerm(double value, int sign);
    void carryAll();

    std::array<qint64, Limbs> m_limbs{};
    int m_low = Limbs; // the limbs that may be non-zero: m_low .. m_high
    int m_high = -1;
    qint64 m_termsSinceCarry = 0;
    qint64 m_positiveInfinities = 0;
    qint64 m_negativeInfinities = 0;
    qint64 m_nans = 0;
};
