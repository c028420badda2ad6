#include "transforms/analysis/transformbin.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

const QString AutoNewName = QStringLiteral("Auto_New_Name");
const QString NewName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString TypeName = QStringLiteral("Type");
const QString SizeRealName = QStringLiteral("Bin_Size_Real");
const QString SizeIntName = QStringLiteral("Bin_Size_Int");
const QString UseLowerName = QStringLiteral("Use_Lower_Threshold");
const QString LowerRealName = QStringLiteral("Lower_Threshold_Real");
const QString LowerIntName = QStringLiteral("Lower_Threshold_Int");
const QString UseUpperName = QStringLiteral("Use_Upper_Threshold");
const QString UpperRealName = QStringLiteral("Upper_Threshold_Real");
const QString UpperIntName = QStringLiteral("Upper_Threshold_Int");
const QString DelimiterName = QStringLiteral("Range_Delimiter");
const QString DrilldownName = QStringLiteral("Drilldown");

const qint64 MaximumBins = 10000;
const int ListedWarnings = 4;
const QChar AtLeast(0x2265);

QString realText(double value, int precision)
{
    return QString::number(value, 'g', precision);
}

// floor((value - origin) / size) for size >= 1, in 128 bits so that the difference of two
// 64-bit integers never wraps.
__int128 floorIndex(qint64 value, qint64 origin, qint64 size)
{
    const __int128 a = __int128(value) - origin;
    __int128 q = a / size;
    if (a % size != 0 && a < 0)
        --q;
    return q;
}

// A 128-bit value clamped to the 64-bit range.
qint64 clamped64(__int128 value)
{
    if (value > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (value < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// The floored bin index of a real value; a double so that values far beyond the 64-bit
// range still have one.
double realIndex(double value, double origin, double size)
{
    return std::floor((value - origin) / size);
}

// The hash key of a bin index. Indexes beyond the 64-bit range (huge values in small bins)
// share the last key; there each bin is one value apart in any case.
qint64 binKey(double index)
{
    if (index >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (index <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return qint64(index);
}

// One counted bin: its count and, with drill-down, the rows counted.
struct BinCount {
    qint64 count = 0;
    QList<RowIndex> rows;
};

// What one run and the option states read from the options.
struct BinOptions {
    bool autoName = true;
    QString newName;
    // "Column", for the check that names it.
    const Parameter *column = nullptr;
    bool integer = false;
    // The size and thresholds of the chosen type, as set (not clamped), and the size's
    // minimum.
    double size = 10.0;
    double minimumSize = 0.01;
    bool useLower = false;
    double lower = 0.0;
    bool useUpper = false;
    double upper = 100.0;
    QString delimiter;
    bool drilldown = false;
    // The message of "Type" when its stored text names none of its choices, else empty.
    QString choiceProblem;

    // Reads every option of `transform`; false when one is missing.
    static bool read(const Transform &transform, BinOptions *options);
};

bool BinOptions::read(const Transform &transform, BinOptions *options)
{
    if (!transform.hasParameters({AutoNewName, NewName, ColumnName, TypeName, SizeRealName,
                                  SizeIntName, UseLowerName, LowerRealName, LowerIntName,
                                  UseUpperName, UpperRealName, UpperIntName, DelimiterName,
                                  DrilldownName}))
        return false;
    const Parameter &type = *transform.parameter(TypeName);
    options->autoName = transform.parameter(AutoNewName)->boolValue();
    options->newName = transform.parameter(NewName)->stringValue();
    options->column = transform.parameter(ColumnName);
    options->integer = type.selectionIndex() == 1;
    options->choiceProblem = type.unknownChoiceMessage();
    const bool integer = options->integer;
    const auto value = [&transform, integer](const QString &realName, const QString &intName) {
        return integer ? double(transform.parameter(intName)->intValue())
                       : transform.parameter(realName)->realValue();
    };
    const Parameter &size = *transform.parameter(integer ? SizeIntName : SizeRealName);
    options->size = value(SizeRealName, SizeIntName);
    options->minimumSize = integer ? double(size.minimumInt()) : size.minimumReal();
    options->useLower = transform.parameter(UseLowerName)->boolValue();
    options->lower = value(LowerRealName, LowerIntName);
    options->useUpper = transform.parameter(UseUpperName)->boolValue();
    options->upper = value(UpperRealName, UpperIntName);
    options->delimiter = transform.parameter(DelimiterName)->stringValue();
    options->drilldown = transform.parameter(DrilldownName)->boolValue();
    return true;
}

// Why the size and thresholds make no bins, or empty. A size below its minimum (set by code;
// documents are clamped) would divide by zero or turn the bins around.
QString rangeProblem(const BinOptions &options)
{
    if (!(options.size >= options.minimumSize))
        return QStringLiteral("Bin size %1 is below its minimum of %2")
            .arg(doubleText(options.size), doubleText(options.minimumSize));
    if (options.useLower && options.useUpper && options.lower >= options.upper)
        return QStringLiteral("Lower threshold >= upper threshold");
    return QString();
}

// The counts of one run. Bins are keyed by their index, not their label, so that neighbouring
// bins of large values never merge; the thresholds have their own counts.
struct BinTally {
    QHash<qint64, BinCount> bins;
    BinCount below;
    BinCount above;
    qint64 numeric = 0;
    qint64 nonNumeric = 0;
    // The warnings about the first cells that are not numbers.
    QStringList lines;
    // The first and last regular bin index met; in integer bins exactly, as keys, too.
    double first = 0.0;
    double last = -1.0;
    qint64 firstKey = 0;
    qint64 lastKey = -1;
    bool integer = false;
    bool anyRegular = false;
    double smallest = std::numeric_limits<double>::max();
    double largest = std::numeric_limits<double>::lowest();

    // Counts value (intValue in integer bins) in its bin, with row r for drill-down.
    void add(const BinOptions &options, double value, qint64 intValue, int r)
    {
        ++numeric;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
        BinCount *bin = nullptr;
        if (options.useLower && value < options.lower) {
            bin = &below;
        } else if (options.useUpper && value >= options.upper) {
            bin = &above;
        } else {
            // An integer's bin index is kept exact (a double would merge neighbouring bins
            // of values past 2^53).
            const qint64 key =
                options.integer
                    ? clamped64(floorIndex(intValue, intOrigin(options), qint64(options.size)))
                    : binKey(realIndex(value, origin(options), options.size));
            const double index =
                options.integer ? double(key) : realIndex(value, origin(options), options.size);
            integer = options.integer;
            if (!anyRegular) {
                first = last = index;
                firstKey = lastKey = key;
                anyRegular = true;
            }
            first = std::min(first, index);
            last = std::max(last, index);
            firstKey = std::min(firstKey, key);
            lastKey = std::max(lastKey, key);
            bin = &bins[key];
        }
        ++bin->count;
        if (options.drilldown)
            bin->rows.append(RowIndex(r));
    }

    // The regular bins from the first to the last occupied one.
    double regularBins() const
    {
        return integer ? double(__int128(lastKey) - firstKey + 1) : last - first + 1;
    }

    static qint64 intOrigin(const BinOptions &options)
    {
        return options.useLower ? qint64(options.lower) : 0;
    }
    static double origin(const BinOptions &options)
    {
        return options.useLower ? options.lower : 0.0;
    }
};

// Counts the numbers of the column's cells into tally; the cells that are not numbers get a
// warning each (the first few, then a count). False when stops(fraction) asks to stop.
template <typename Stops>
bool tallyRows(const Dataset &data, ColumnIndex column, const BinOptions &options,
               const Stops &stops, BinTally *tally)
{
    const QString notText = options.integer
                                ? QStringLiteral("'%1' is not a integer value in row %2")
                                : QStringLiteral("'%1' is not a real value in row %2");
    const int rows = data.rowCount();
    for (int r = 0; r < rows; ++r) {
        if (r % 1000 == 0 && stops(double(r) / rows))
            return false;
        const QString &cell = data.cell(RowIndex(r), column);
        bool ok = false;
        double value = 0.0;
        qint64 intValue = 0;
        if (options.integer) {
            intValue = textToLongLong(cell, false, false, &ok);
            value = double(intValue);
        } else {
            value = textToDouble(cell, false, false, &ok);
        }
        if (!ok) {
            ++tally->nonNumeric;
            if (tally->nonNumeric <= ListedWarnings)
                tally->lines << notText.arg(cell).arg(r + 1);
            continue;
        }
        tally->add(options, value, intValue, r);
    }
    if (tally->nonNumeric > tally->lines.size()) {
        const qint64 others = tally->nonNumeric - tally->lines.size();
        tally->lines << QStringLiteral("+ %1 %2").arg(
            intText(others), others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
    }
    return true;
}

// "Too many bins (%1), maximum allowed is %2" when the regular bins are more than allowed,
// else empty.
QString tooManyBinsMessage(const BinTally &tally)
{
    const double binCount = tally.regularBins();
    if (binCount <= double(MaximumBins))
        return QString();
    return QStringLiteral("Too many bins (%1), maximum allowed is %2")
        .arg(binCount < 9.0e18 ? intText(qint64(binCount), true) : doubleText(binCount, true),
             intText(MaximumBins, true));
}

// The labels of the real bins from the first to the last occupied one: six significant digits
// as a rule, more only where a bin would read like its neighbour.
QStringList realBinLabels(const BinTally &tally, const BinOptions &options)
{
    const double origin = BinTally::origin(options);
    const auto label = [&](double index, int precision) {
        const double start = index * options.size + origin;
        double end = start + options.size;
        if (options.useUpper && options.upper < end)
            end = options.upper;
        return realText(start, precision) + options.delimiter + QLatin1Char('<') +
               realText(end, precision);
    };
    QStringList labels;
    const qint64 n = qint64(tally.regularBins());
    for (qint64 k = 0; k < n; ++k) {
        const double index = tally.first + double(k);
        int precision = 6;
        while (precision < 17 &&
               ((k > 0 && label(index, precision) == label(index - 1, precision)) ||
                (k + 1 < n && label(index, precision) == label(index + 1, precision))))
            ++precision;
        labels << label(index, precision);
    }
    return labels;
}

} // namespace

TransformBin::TransformBin()
    : Transform(
          TransformDescriptor(0, QStringLiteral("Bin"), QStringLiteral("Bin"), CategoryAnalysis)
              .traits(TransformTrait::Advanced | TransformTrait::KeepsDrilldown |
                      TransformTrait::HidesDisabledParameters)
              .mayBeEmpty({DelimiterName})
              .failsOnGoneColumns({ColumnName})
              .description(QStringLiteral("Count the number of numeric values in discrete ranges."))
              .keywords({"binning", "buckets", "group", "classify", "discrete", "discretizes",
                         "intervals", "ranges", "histograms"}))
{
}

void TransformBin::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QString sizeTip = QStringLiteral("The size of each bin.");
    const QString lowerTip = QStringLiteral("Values below this are put in the lower threshold "
                                            "bin.");
    const QString upperTip = QStringLiteral("Values equal to or above this are put in the upper "
                                            "threshold bin.");
    const auto realThreshold = [](Parameter &option) {
        option.setMinimumReal(-999999999999999.0);
        option.setMaximumReal(999999999999999.0);
    };
    const auto intThreshold = [](Parameter &option) {
        option.setMinimumInt(std::numeric_limits<int>::min());
        option.setMaximumInt(std::numeric_limits<int>::max());
    };
    addOption(
        new Parameter(T::Bool, AutoNewName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(
        new Parameter(T::Text, NewName, QStringLiteral("New column name"), QStringLiteral("Count")),
        QStringLiteral("The name for the new column."), NotRemembered);
    addOption(
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("The column in the upstream dataset to bin."), NotRemembered,
        [](Parameter &option) { option.preselectSingleColumn(); });
    addOption(new Parameter(T::Selection, TypeName, QStringLiteral("Type"), QStringLiteral("Real"),
                            QStringList{"Real", "Integer"}),
              QStringLiteral("The type of values to bin."), useUserDefaults);
    addOption(new Parameter(T::Real, SizeRealName, QStringLiteral("Bin size"), 10.0), sizeTip,
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumReal(0.01);
                  option.setMaximumReal(99999999999999.9);
              });
    addOption(new Parameter(T::Int, SizeIntName, QStringLiteral("Bin size"), 10), sizeTip,
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(214748364);
              });
    addOption(new Parameter(T::Bool, UseLowerName, QStringLiteral("set lower threshold"), false),
              QStringLiteral("Check to set a lower threshold bin."), useUserDefaults);
    addOption(new Parameter(T::Real, LowerRealName, QStringLiteral("Lower threshold"), 0.0),
              lowerTip, useUserDefaults, realThreshold);
    addOption(new Parameter(T::Int, LowerIntName, QStringLiteral("Lower threshold"), 0), lowerTip,
              useUserDefaults, intThreshold);
    addOption(new Parameter(T::Bool, UseUpperName, QStringLiteral("set upper threshold"), false),
              QStringLiteral("Check to set an upper threshold bin."), useUserDefaults);
    addOption(new Parameter(T::Real, UpperRealName, QStringLiteral("Upper threshold"), 100.0),
              upperTip, useUserDefaults, realThreshold);
    addOption(new Parameter(T::Int, UpperIntName, QStringLiteral("Upper threshold"), 100), upperTip,
              useUserDefaults, intThreshold);
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Range delimiter"),
                            QStringLiteral("-")),
              QStringLiteral("Delimiter to use in the range text."), useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

QList<QPair<QString, bool>> TransformBin::parameterStates() const
{
    BinOptions options;
    if (!BinOptions::read(*this, &options))
        return {};
    const bool integer = options.integer;
    const bool lower = options.useLower;
    const bool upper = options.useUpper;
    return {{NewName, !options.autoName},      {SizeIntName, integer},
            {SizeRealName, !integer},          {LowerIntName, lower && integer},
            {UpperIntName, upper && integer},  {LowerRealName, lower && !integer},
            {UpperRealName, upper && !integer}};
}

QString TransformBin::integerBinLabel(qint64 value, qint64 origin, qint64 size, bool useLower,
                                      qint64 lower, bool useUpper, qint64 upper,
                                      const QString &delimiter, qint64 *smallest, qint64 *largest,
                                      qint64 *smallestStart, qint64 *largestStart, qint64 *regular)
{
    if (smallest)
        *smallest = std::min(*smallest, value);
    if (largest)
        *largest = std::max(*largest, value);
    if (useLower && value < lower)
        return QStringLiteral("<%1").arg(lower);
    if (useUpper && value >= upper)
        return AtLeast + QString::number(upper);
    // The edges in 128 bits: a bin at either end of the 64-bit range ends at that end.
    const __int128 wideStart = origin + size * floorIndex(value, origin, size);
    const qint64 start = clamped64(wideStart);
    qint64 end = clamped64(wideStart + size - 1);
    if (useUpper && end >= upper)
        end = upper - 1;
    if (smallestStart)
        *smallestStart = std::min(*smallestStart, start);
    if (largestStart)
        *largestStart = std::max(*largestStart, start);
    if (regular)
        ++*regular;
    return start < end ? QStringLiteral("%1%2%3").arg(start).arg(delimiter).arg(end)
                       : QString::number(start);
}

QString TransformBin::realBinLabel(double value, double origin, double size, bool useLower,
                                   double lower, bool useUpper, double upper,
                                   const QString &delimiter, double *smallest, double *largest,
                                   double *smallestMidpoint, double *largestMidpoint,
                                   qint64 *regular, int precision)
{
    if (smallest)
        *smallest = std::min(*smallest, value);
    if (largest)
        *largest = std::max(*largest, value);
    if (useLower && value < lower)
        return QLatin1Char('<') + realText(lower, 6);
    if (useUpper && value >= upper)
        return AtLeast + realText(upper, 6);
    const double start = realIndex(value, origin, size) * size + origin;
    double end = start + size;
    if (useUpper && upper < end)
        end = upper;
    const double midpoint = (start + end) / 2;
    if (smallestMidpoint)
        *smallestMidpoint = std::min(*smallestMidpoint, midpoint);
    if (largestMidpoint)
        *largestMidpoint = std::max(*largestMidpoint, midpoint);
    if (regular)
        ++*regular;
    return realText(start, precision) + delimiter + QLatin1Char('<') + realText(end, precision);
}

namespace
{

// One row per bin: the threshold bin below (when a value fell in it), every regular bin from
// the first to the last occupied one, the threshold bin above; each with its label, its count
// and, with drill-down, its rows.
void fillBins(Dataset &result, BinTally &tally, const BinOptions &options)
{
    QStringList labels;
    QList<const BinCount *> counts;
    const qint64 intLower = qint64(options.lower);
    const qint64 intUpper = qint64(options.upper);
    if (options.useLower && tally.numeric > 0 && tally.smallest < options.lower) {
        labels << (options.integer ? QStringLiteral("<%1").arg(intLower)
                                   : QLatin1Char('<') + realText(options.lower, 6));
        counts << &tally.below;
    }
    const qint64 n = qint64(tally.regularBins());
    if (options.integer) {
        const qint64 intSize = qint64(options.size);
        const qint64 intOrigin = BinTally::intOrigin(options);
        for (qint64 k = 0; k < n; ++k) {
            const qint64 index = tally.firstKey + k;
            labels << TransformBin::integerBinLabel(
                clamped64(__int128(intOrigin) + __int128(index) * intSize), intOrigin, intSize,
                options.useLower, intLower, options.useUpper, intUpper, options.delimiter);
            counts << &tally.bins[index];
        }
    } else {
        labels << realBinLabels(tally, options);
        for (qint64 k = 0; k < n; ++k)
            counts << &tally.bins[binKey(tally.first + double(k))];
    }
    if (options.useUpper && tally.numeric > 0 && tally.largest >= options.upper) {
        labels << AtLeast +
                      (options.integer ? QString::number(intUpper) : realText(options.upper, 6));
        counts << &tally.above;
    }
    result.resize(labels.size(), 2);
    for (int i = 0; i < labels.size(); ++i) {
        result.setCell(RowIndex(i), ColumnIndex(0), labels.at(i));
        result.setCell(RowIndex(i), ColumnIndex(1), intText(counts.at(i)->count));
        if (options.drilldown && !counts.at(i)->rows.isEmpty())
            result.addDrilldownRows(RowIndex(i), ColumnIndex(-1), counts.at(i)->rows);
    }
}

} // namespace

Dataset TransformBin::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    BinTally tally;
    Dataset result;
    const auto finish = [&]() {
        m_summary = QStringLiteral("%1 bins from %2 rows")
                        .arg(intText(result.rowCount(), true), intText(tally.numeric, true));
        return result;
    };
    BinOptions options;
    if (!BinOptions::read(*this, &options))
        return finish();
    result.resize(0, 2);
    const bool autoName = options.autoName;
    const int number = options.column->columnNumber().value();
    QString error = options.choiceProblem;
    if (!error.isEmpty()) {
        failed = true;
        m_warnings.append(error);
        return finish();
    }
    if (number < 1 || number > data.columnCount()) {
        // The chooser's "<None selected>" is no name for data that is written out.
        result.setHeader(
            {QStringLiteral("Bin"), autoName ? QStringLiteral("Count") : options.newName});
        return finish();
    }
    const ColumnIndex column(number - 1);
    const QString columnName = data.columnName(column);
    const auto setHeader = [&]() {
        result.setHeader({columnName, autoName
                                          ? QStringLiteral("Count %1").arg(columnName).trimmed()
                                          : options.newName});
    };
    const QString problem = rangeProblem(options);
    if (!problem.isEmpty()) {
        failed = true;
        m_warnings.append(problem);
        setHeader();
        return finish();
    }
    if (!tallyRows(
            data, column, options, [this](double fraction) { return progressStops(fraction); },
            &tally))
        return stopped(failed);
    const QString tooMany = tooManyBinsMessage(tally);
    if (tooMany.isEmpty())
        fillBins(result, tally, options);
    else
        m_warnings << tooMany;
    m_warnings << tally.lines;
    failed = !tooMany.isEmpty();
    setHeader();
    return finish();
}
