/*
 * Computes totals, extremes, medians, quartiles, percentiles, modes and deviation over lists of
 * doubles. The functions that depend on order take their own sorted copy with NaNs at the end,
 * then read positions or runs from it. Median and quartiles share one helper that works on a slice
 * of the sorted list, so both treat even counts alike. Nothing is kept between calls.
 */
#include "data/numberstatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

void setStatisticsOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

// Plain < is no strict weak ordering once a NaN slips in (computed values can hold one),
// and std::sort may then read outside the range. NaNs are kept and sorted last.
struct LessNanLast {
    bool operator()(double a, double b) const
    {
        // A NaN on the left is never less, so two NaNs count as equal and other numbers, infinity
        // included, come before them.
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    }
};

QList<double> sortedCopy(const QList<double> &values)
{
    QList<double> copy = values;
    std::sort(copy.begin(), copy.end(), LessNanLast());
    return copy;
}

// Median of an already sorted list; false when empty.
bool sortedMedian(const QList<double> &sorted, int first, int count, double *result)
{
    if (count <= 0)
        return false;
    // The slice starts at first and holds count values. Four values from 0 give middle 2 and
    // average items 1 and 2; three give item 1.
    const int middle = first + count / 2;
    if (count % 2 == 1)
        *result = sorted.at(middle);
    else
        *result = (sorted.at(middle) + sorted.at(middle - 1)) * 0.5;
    return true;
}

} // namespace

double sumValues(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum;
}

double productValue(const QList<double> &values, bool *ok)
{
    setStatisticsOk(ok, !values.isEmpty());
    if (values.isEmpty())
        return 0;
    double product = 1;
    for (double v : values)
        product *= v;
    return product;
}

double meanValue(const QList<double> &values, bool *ok)
{
    setStatisticsOk(ok, !values.isEmpty());
    if (values.isEmpty())
        return 0;
    return sumValues(values) / values.size();
}

double minValue(const QList<double> &values, bool *ok)
{
    setStatisticsOk(ok, !values.isEmpty());
    if (values.isEmpty())
        return 0;
    double result = std::numeric_limits<double>::max();
    for (double v : values) {
        if (!(result < v))
            result = v;
    }
    return result;
}

double maxValue(const QList<double> &values, bool *ok)
{
    setStatisticsOk(ok, !values.isEmpty());
    if (values.isEmpty())
        return 0;
    // min() of a double is the smallest positive normal value, not the lowest one, so the start is
    // the negated max().
    double result = -std::numeric_limits<double>::max();
    for (double v : values) {
        if (result < v)
            result = v;
    }
    return result;
}

double medianValue(const QList<double> &values, bool *ok)
{
    double result = 0;
    const bool valid = sortedMedian(sortedCopy(values), 0, values.size(), &result);
    setStatisticsOk(ok, valid);
    return result;
}

QPair<double, double> quartiles(const QList<double> &values, bool *ok)
{
    const int n = values.size();
    if (n == 0) {
        setStatisticsOk(ok, false);
        return qMakePair(0.0, 0.0);
    }
    // One value would leave both halves empty and make sortedMedian fail, so it is answered here.
    if (n == 1) {
        setStatisticsOk(ok, true);
        return qMakePair(values.first(), values.first());
    }
    const QList<double> sorted = sortedCopy(values);
    // Five values give c = 2 and upperFirst = 3, so item 2 is in neither half; four give 2 and 2,
    // which splits the list evenly.
    const int c = n / 2;
    const int upperFirst = (n % 2 == 1) ? c + 1 : c;
    double q1 = 0;
    double q3 = 0;
    const bool valid =
        sortedMedian(sorted, 0, c, &q1) && sortedMedian(sorted, upperFirst, n - upperFirst, &q3);
    setStatisticsOk(ok, valid);
    return qMakePair(q1, q3);
}

double percentileValue(const QList<double> &values, int percent, bool inclusive, bool *ok)
{
    setStatisticsOk(ok, false);
    const int n = values.size();
    if (n == 0)
        return 0;
    const double f = percent * 0.01;
    // For 10, 20, 30, 40 and 50 percent both ranks are 1.5, which gives 20 + 0.5 * 10 = 25 below.
    // At 10 percent the exclusive rank is -0.5 and is refused.
    const double g = inclusive ? (n - 1) * f : (n + 1) * f - 1;
    // Range checks in double first: a wild percent must not overflow the int conversion.
    const double lo = std::floor(g);
    const double hi = std::ceil(g);
    if (!(lo >= 0) || !(hi < n))
        return 0;
    const QList<double> sorted = sortedCopy(values);
    const int loIndex = int(lo);
    const int hiIndex = int(hi);
    setStatisticsOk(ok, true);
    if (loIndex == hiIndex)
        return sorted.at(loIndex);
    return sorted.at(loIndex) + (g - lo) * (sorted.at(hiIndex) - sorted.at(loIndex));
}

QList<double> modeValues(const QList<double> &values, bool *ok)
{
    QList<double> modes;
    setStatisticsOk(ok, !values.isEmpty());
    if (values.isEmpty())
        return modes;
    // Runs of equal values in the sorted copy are the keys of the counting map.
    const QList<double> sorted = sortedCopy(values);
    int best = 0;
    for (int i = 0; i < sorted.size();) {
        // j starts past i, so a NaN, unequal even to itself, makes a run of one and the loop still
        // moves on. In 1, 1, 2, 3, 3 the pairs tie, and modes ends as 1 and 3.
        int j = i + 1;
        while (j < sorted.size() && sorted.at(j) == sorted.at(i))
            ++j;
        const int count = j - i;
        if (count > best) {
            best = count;
            modes.clear();
        }
        if (count == best)
            modes.append(sorted.at(i));
        i = j;
    }
    return modes;
}

QStringList mostFrequentKeys(const QMap<QString, int> &counts)
{
    QStringList keys;
    int best = 0;
    bool first = true;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The first entry sets best whatever its count, so a map holding only zero or negative
        // counts still yields keys.
        if (first || it.value() > best) {
            best = it.value();
            keys.clear();
            first = false;
        }
        if (it.value() == best)
            keys.append(it.key());
    }
    return keys;
}

double standardDeviation(int kind, const QList<double> &values, bool *ok)
{
    const int n = values.size();
    const bool enough =
        (kind == PopulationDeviation && n >= 1) || (kind == SampleDeviation && n >= 2);
    setStatisticsOk(ok, enough);
    if (!enough)
        return 0;
    // Scaled by a power of two near the largest magnitude before squaring, so that values
    // past 1e154 do not overflow the squares; a power of two scales exactly, so the result
    // is otherwise the same.
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    // A list of zeros ends here because ilogb has no exponent for 0. An infinite value gives NaN
    // while ok stays true.
    if (largest == 0 || !std::isfinite(largest))
        return largest == 0 ? 0 : std::numeric_limits<double>::quiet_NaN();
    const int exponent = std::ilogb(largest);
    double mean = 0;
    for (double v : values)
        mean += std::ldexp(v, -exponent);
    mean /= n;
    double squares = 0;
    for (double v : values) {
        const double d = std::ldexp(v, -exponent) - mean;
        squares += d * d;
    }
    // For 4 and 12 the exponent is 3: the scaled values 0.5 and 1.5 have mean 1 and squares 0.5,
    // so the population result is 0.5 scaled back by 8, which is 4.
    return std::ldexp(std::sqrt(squares / (kind == PopulationDeviation ? n : n - 1)), exponent);
}

double pearsonSkewness(double mean, double median, double deviation, bool *ok)
{
    if (deviation == 0) {
        setStatisticsOk(ok, false);
        return 0;
    }
    setStatisticsOk(ok, true);
    return 3 * (mean - median) / deviation;
}
