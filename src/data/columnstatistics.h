#pragma once

#include "data/indexes.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <limits>

// The summary of one column over a list of rows, filled by Dataset::columnStatistics and
// read by the Summary transform and the column values dialog. The date fields after
// dateValues are meaningful only when dateValues >= 1, the numeric range only when
// numericValues >= 1, and each statistic only when its valid flag is set.
struct ColumnStatistics {
    // Ids of the metrics whose example rows are kept in examples.
    enum Metric {
        EmptyValuesMetric = 0,
        NonEmptyValuesMetric = 1,
        NumericValuesMetric = 2,
        IntegerValuesMetric = 3,
        RealValuesMetric = 4,
        BooleanValuesMetric = 5,
        TextValuesMetric = 6,
        DateValuesMetric = 7,
        MinLengthIncEmptyMetric = 8,
        MinLengthExEmptyMetric = 9,
        MaxLengthMetric = 10,
        MinNumericMetric = 11,
        MaxNumericMetric = 12,
        NegativeNumericMetric = 14,
        ZeroNumericMetric = 15,
        PositiveNumericMetric = 16,
        MinDateMetric = 17,
        MaxDateMetric = 18,
        UniqueValuesMetric = 23
    };

    // (value, count) per listed value, possibly ending with a "(%1 other %2)" entry.
    QList<QPair<QString, QString>> frequencies;
    // The unaltered value of each listed entry of frequencies, in the same order, without
    // the summary entry ("(empty)" stands for the empty value there, this list holds "").
    QStringList frequencyValues;
    // True when frequencies ends with the "(%1 other %2)" summary entry.
    bool frequenciesHaveSummary = false;
    // The most frequent values as one text ("a,b X 5"), or "N/A".
    QString mostFrequent;
    // True when fewer rows were given than the dataset holds.
    bool sampled = true;
    int uniqueValues = 0;
    int duplicatedValues = 0;
    int emptyValues = 0;
    int nonEmptyValues = 0;
    int textValues = 0;
    int distinctValues = 0;
    int minLengthIncEmpty = 2147483647;
    int minLengthExEmpty = 2147483647;
    int maxLength = -2147483647;
    double averageLengthIncEmpty = 0;
    double averageLengthExEmpty = 0;
    int numericValues = 0;
    int integerValues = 0;
    int realValues = 0;
    int booleanValues = 0;
    double minNumeric = std::numeric_limits<double>::max();
    double maxNumeric = -std::numeric_limits<double>::max();
    double rangeNumeric = 0;
    int positiveNumeric = 0;
    int zeroNumeric = 0;
    int negativeNumeric = 0;
    int dateValues = 0;
    QString dateFormat;
    QDate minDate;
    QDate maxDate;
    int rangeDate = 0;
    int distinctDates = 0;
    int missingDates = 0;
    QStringList missingDateExamples;
    double sum = 0;
    bool meanValid = false;
    double mean = 0;
    bool medianValid = false;
    double median = 0;
    bool modeValid = false;
    QList<double> modes;
    bool stddevValid = false;
    double stddev = 0;
    double variance = 0;
    bool quartilesValid = false;
    double q1 = 0;
    double q3 = 0;
    double iqr = 0;
    bool skewValid = false;
    double skew = 0;
    // Example rows per Metric id.
    QHash<int, QList<RowIndex>> examples;
    // The rows of every value that occurs more than once, ascending, ordered by value.
    QMap<QString, QList<RowIndex>> duplicates;

    // Records row as an example of metric. restart empties the metric's list first; the row
    // is then kept when cap < 0 or the list holds fewer than cap rows.
    void addExampleRow(int metric, RowIndex row, int cap, bool restart = false);
};
