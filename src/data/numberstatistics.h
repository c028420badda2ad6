#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Descriptive statistics over lists of numbers, shared by the column statistics and the
// analysis transforms so that median, quartiles, mode and deviation mean one thing everywhere.
// No function changes the caller's list; the ones that need order sort a private copy.
// An empty list is the usual failure: the result is then 0 (or empty) and *ok is false.
// Every ok pointer may be null.

// Kinds of standard deviation for standardDeviation().
enum StandardDeviationKind { SampleDeviation = 0, PopulationDeviation = 1 };

// Sum in list order starting from 0; 0 for an empty list.
double sumValues(const QList<double> &values);

// Product in list order starting from 1; 0 with ok false for an empty list.
double productValue(const QList<double> &values, bool *ok);

// Arithmetic mean; 0 with ok false for an empty list.
double meanValue(const QList<double> &values, bool *ok = nullptr);

// Smallest value, starting from the largest finite double; 0 with ok false when empty.
double minValue(const QList<double> &values, bool *ok);

// Largest value, starting from the lowest finite double; 0 with ok false when empty.
double maxValue(const QList<double> &values, bool *ok);

// Middle value of the sorted list, the mean of the two middle ones for an even count.
double medianValue(const QList<double> &values, bool *ok = nullptr);

// First and third quartile: the medians of the lower and upper halves (the middle value of
// an odd count belongs to neither). One value v gives (v, v); empty gives (0, 0), ok false.
QPair<double, double> quartiles(const QList<double> &values, bool *ok);

// Percentile with linear interpolation; inclusive uses rank (n-1)p, exclusive (n+1)p-1.
// Fails (0, ok false) when empty or when the rank falls outside the list.
double percentileValue(const QList<double> &values, int percent, bool inclusive, bool *ok);

// The values that occur most often, each once, ascending; empty with ok false when empty.
QList<double> modeValues(const QList<double> &values, bool *ok = nullptr);

// The keys whose count equals the largest count, in ascending key order.
QStringList mostFrequentKeys(const QMap<QString, int> &counts);

// Standard deviation of kind 1 (population, needs 1 value) or 0 (sample, needs 2 values);
// any other kind or too few values give 0 with ok false.
double standardDeviation(int kind, const QList<double> &values, bool *ok);

// Alternative Pearson skewness 3 (mean - median) / deviation; 0 with ok false when the
// deviation is 0.
double pearsonSkewness(double mean, double median, double deviation, bool *ok);
