#include "transforms/row/transformsequence.h"

#include "app/optiondefaults.h"
#include "app/runstate.h"
#include "app/settings.h"
#include "data/columncells.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QDate>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <limits>

namespace
{

const QString HowName = QStringLiteral("How_Name");
const QString ColumnName = QStringLiteral("Col_Name");
const QString MinimumTypeName = QStringLiteral("Minimum_Missing_type");
const QString MinimumIntName = QStringLiteral("User_Define_Minimum_Missing_Int");
const QString MinimumDateName = QStringLiteral("User_Define_Minimum_Missing_Date");
const QString MaximumTypeName = QStringLiteral("Maximum_Missing_type");
const QString MaximumIntName = QStringLiteral("User_Define_Maximum_Missing_Int");
const QString MaximumDateName = QStringLiteral("User_Define_Maximum_Missing_Date");
const QString OrderName = QStringLiteral("Order");
const QString AsName = QStringLiteral("As_Name");
const QString RowValueName = QStringLiteral("User_Defined_Row_Value");

const QString MissingDates = QStringLiteral("Missing dates");
const QString UserDefined = QStringLiteral("User defined");

enum As { Blank = 0, CopyAbove = 1, CopyBelow = 2, UserValue = 3 };

const int ListedInvalid = 5;

// One row of the result before it is built: an input row or an added member.
struct Entry {
    qint64 key = 0;     // the parsed value: the integer, or the date's Julian day
    bool valid = false; // false for a cell that did not parse
    int sourceRow = -1; // the input row, or -1 for an added member
};

// What one run and the option states read from the options.
struct SequenceOptions {
    bool dates = false;
    // "Col_Name", for the checks and messages that name it.
    const Parameter *column = nullptr;
    bool minimumFromData = true;
    bool maximumFromData = true;
    // The user defined bounds of the chosen kind: integers within the options' limits,
    // dates as Julian days.
    qint64 minimum = 0;
    qint64 maximum = 0;
    bool ascending = true;
    int as = 0;
    QString rowValue;
    // The message of the first choice option whose stored text names none of its choices;
    // empty when all are known.
    QString choiceProblem;

    // Reads every option of `transform`; false when one is missing.
    static bool read(const Transform &transform, SequenceOptions *options);
};

bool SequenceOptions::read(const Transform &transform, SequenceOptions *options)
{
    if (!transform.hasParameters({HowName, ColumnName, MinimumTypeName, MinimumIntName,
                                  MinimumDateName, MaximumTypeName, MaximumIntName, MaximumDateName,
                                  OrderName, AsName, RowValueName}))
        return false;
    options->choiceProblem.clear();
    for (const QString &name : {HowName, MinimumTypeName, MaximumTypeName, OrderName, AsName}) {
        if (!checkSelection(*transform.parameter(name), &options->choiceProblem))
            break;
    }
    const bool dates = transform.parameter(HowName)->selectionIndex() == 1;
    const auto bound = [&transform, dates](const QString &intName, const QString &dateName) {
        const Parameter &option = *transform.parameter(dates ? dateName : intName);
        return dates ? option.dateValue().toJulianDay()
                     : qint64(option.boundedInt(option.intValue()));
    };
    options->dates = dates;
    options->column = transform.parameter(ColumnName);
    options->minimumFromData = transform.parameter(MinimumTypeName)->selectionIndex() == 0;
    options->maximumFromData = transform.parameter(MaximumTypeName)->selectionIndex() == 0;
    options->minimum = bound(MinimumIntName, MinimumDateName);
    options->maximum = bound(MaximumIntName, MaximumDateName);
    options->ascending = transform.parameter(OrderName)->selectionIndex() == 0;
    options->as = transform.parameter(AsName)->selectionIndex();
    options->rowValue = transform.parameter(RowValueName)->stringValue();
    return true;
}

// The date format of the column's cells, guessed from them with the formats of the settings;
// false when none fits.
bool sequenceDateFormat(const Dataset &data, ColumnIndex column, QString *format)
{
    const QStringList formats =
        settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
    return data.guessDateFormat(column, formats, format, 50);
}

// The warnings about cells that hold no value of the sequence's kind (the first of them
// listed).
QStringList sequenceInvalidWarnings(qint64 invalid, const QStringList &invalidLines)
{
    QStringList warnings;
    if (invalid > 0) {
        warnings << QStringLiteral("%1 invalid row values").arg(invalid);
        warnings << invalidLines;
        if (invalid > ListedInvalid)
            warnings << QStringLiteral("+ %1 other").arg(invalid - ListedInvalid);
    }
    return warnings;
}

// Valid values by value in the chosen order, cells that did not parse after them in input
// order; equal values keep their order (the sort is stable).
void sortSequenceEntries(QVector<Entry> &entries, bool ascending)
{
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry &a, const Entry &b) {
        if (a.valid != b.valid)
            return a.valid;
        if (!a.valid)
            return false;
        return ascending ? a.key < b.key : a.key > b.key;
    });
}

} // namespace

TransformSequence::TransformSequence()
    : Transform(
          TransformDescriptor(54, QStringLiteral("Sequence"), QStringLiteral("Sequence"),
                              CategoryRow)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnName})
              .description(QStringLiteral("Add missing rows from an integer or date sequence."))
              .keywords(
                  {"missing", "sequence", "complete", "completion", "range", "infill", "fill"}))
{
}

void TransformSequence::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    const QStringList boundChoices{QStringLiteral("From data"), UserDefined};
    const auto intLimits = [](Parameter &option) {
        option.setMinimumInt(0);
        option.setMaximumInt(Parameter::DefaultMaximumInt);
    };
    const QString minimumTip =
        QStringLiteral("The user defined minimum value for missing rows to add.");
    const QString maximumTip =
        QStringLiteral("The user defined maximum value for missing rows to add.");
    const QDate today = QDate::currentDate();

    addOption(new Parameter(T::Selection, HowName, QStringLiteral("Rows added"),
                            QStringLiteral("Missing integers"),
                            QStringList{QStringLiteral("Missing integers"), MissingDates}),
              QStringLiteral("Whether to add missing rows to an integer or date sequence."),
              useUserDefaults);
    addOption(new Parameter(T::SingleColumn, ColumnName, QStringLiteral("From column"),
                            upstream.value(0)),
              QStringLiteral("Select the column to create the sequence from."), NotRemembered,
              [](Parameter &option) { option.preselectSingleColumn(); });
    addOption(new Parameter(T::Selection, MinimumTypeName, QStringLiteral("Minimum"),
                            boundChoices.first(), boundChoices),
              QStringLiteral("How to set the minimum value for missing rows to add."),
              useUserDefaults);
    addOption(new Parameter(T::Int, MinimumIntName, QStringLiteral("Minimum value"), 0), minimumTip,
              useUserDefaults, intLimits);
    addOption(
        new Parameter(T::Date, MinimumDateName, QStringLiteral("Minimum value"), QVariant(today)),
        minimumTip, useUserDefaults);
    addOption(new Parameter(T::Selection, MaximumTypeName, QStringLiteral("Maximum"),
                            boundChoices.first(), boundChoices),
              QStringLiteral("How to set the maximum value for missing rows to add."),
              useUserDefaults);
    addOption(new Parameter(T::Int, MaximumIntName, QStringLiteral("Maximum value"), 100),
              maximumTip, useUserDefaults, intLimits);
    addOption(
        new Parameter(T::Date, MaximumDateName, QStringLiteral("Maximum value"), QVariant(today)),
        maximumTip, useUserDefaults);
    addOption(
        new Parameter(T::Selection, OrderName, QStringLiteral("Order"), QStringLiteral("Ascending"),
                      QStringList{QStringLiteral("Ascending"), QStringLiteral("Descending")}),
        QStringLiteral("The order to sort results using the selected column."), useUserDefaults);
    addOption(new Parameter(T::Selection, AsName, QStringLiteral("New values"),
                            QStringLiteral("Blank"),
                            QStringList{QStringLiteral("Blank"), QStringLiteral("Copy from above"),
                                        QStringLiteral("Copy from below"), UserDefined}),
              QStringLiteral("Whether to add new values as blank, copied from the original row "
                             "above, copied from the original row below or user defined."),
              useUserDefaults);
    addOption(
        new Parameter(T::Text, RowValueName, QStringLiteral("With value"), QStringLiteral("0")),
        QStringLiteral("The user defined value for new values."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformSequence::parameterStates() const
{
    SequenceOptions options;
    if (!SequenceOptions::read(*this, &options))
        return {};
    const bool dates = options.dates;
    const bool userMinimum = !options.minimumFromData;
    const bool userMaximum = !options.maximumFromData;
    return {{HowName, true},
            {ColumnName, true},
            {MinimumTypeName, true},
            {MinimumIntName, !dates && userMinimum},
            {MinimumDateName, dates && userMinimum},
            {MaximumTypeName, true},
            {MaximumIntName, !dates && userMaximum},
            {MaximumDateName, dates && userMaximum},
            {OrderName, true},
            {AsName, true},
            {RowValueName, options.as == UserValue}};
}

bool TransformSequence::usesDateFormats() const
{
    const Parameter *how = parameter(HowName);
    return how && how->stringValue() == MissingDates;
}

Dataset TransformSequence::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    Dataset result = data;
    const int n = data.rowCount();
    const auto finish = [&]() {
        const qint64 added = qint64(result.rowCount()) - n;
        m_summary = added == 0
                        ? QStringLiteral("No changes")
                        : QStringLiteral("%1 new %2 added")
                              .arg(intText(added, true),
                                   added == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
        return result;
    };
    const auto fail = [&](const QString &line) {
        failed = true;
        m_warnings.append(line);
        result = data;
        return finish();
    };
    SequenceOptions options;
    if (!SequenceOptions::read(*this, &options))
        return finish();
    if (!options.choiceProblem.isEmpty())
        return fail(options.choiceProblem);
    const bool dates = options.dates;
    const Parameter &columnOption = *options.column;
    // A gone column reads as no column (0): the column check names it.
    const int number = columnOption.columnNumber().value();
    if (number < 1 || number > data.columnCount()) {
        m_warnings.append(QStringLiteral("Set '%1' to the column containing missing %2 values")
                              .arg(columnOption.label(),
                                   dates ? QStringLiteral("date") : QStringLiteral("integer")));
        return finish();
    }
    const ColumnIndex column(number - 1);

    QString format;
    if (dates && !sequenceDateFormat(data, column, &format)) {
        m_warnings.append(QStringLiteral("Can't establish date format for values in the "
                                         "'%1' column")
                              .arg(data.columnName(column)));
        return finish();
    }

    // Bounds and members in 64 bits: integers as themselves, dates as Julian days, so that
    // the walk between them never wraps.
    const bool ascending = options.ascending;
    const bool minimumFromData = options.minimumFromData;
    const bool maximumFromData = options.maximumFromData;
    qint64 minimum = minimumFromData ? std::numeric_limits<qint64>::max() : options.minimum;
    qint64 maximum = maximumFromData ? std::numeric_limits<qint64>::min() : options.maximum;

    QVector<Entry> entries(n);
    QSet<qint64> present;
    int updates = 0;
    qint64 invalid = 0;
    QStringList invalidLines;
    const QString invalidText = dates ? QStringLiteral("'%1' at row %2 in the dataset is not a "
                                                       "valid date value.")
                                      : QStringLiteral("'%1' at row %2 in the dataset is not a "
                                                       "valid integer value.");
    for (int r = 0; r < n; ++r) {
        if (r % 1000 == 0 && progressStops(0.3 * r / n))
            return stopped(failed);
        const QString &cell = data.cell(RowIndex(r), column);
        Entry &entry = entries[r];
        entry.sourceRow = r;
        if (dates) {
            const QDate date = textToDate(cell, format);
            entry.valid = date.isValid();
            entry.key = entry.valid ? date.toJulianDay() : 0;
        } else {
            entry.key = textToLongLong(cell, false, true, &entry.valid);
        }
        if (!entry.valid) {
            ++invalid;
            if (invalid <= ListedInvalid)
                invalidLines << invalidText.arg(cell).arg(r + 1);
            continue;
        }
        present.insert(entry.key);
        if (minimumFromData && entry.key < minimum) {
            minimum = entry.key;
            ++updates;
        }
        if (maximumFromData && entry.key > maximum) {
            maximum = entry.key;
            ++updates;
        }
    }

    bool canMake = !(updates == 0 && (minimumFromData || maximumFromData));
    if (canMake && maximum < minimum) {
        m_warnings << (dates ? QStringLiteral("Maximum value must not be before minimum value")
                             : QStringLiteral("Maximum value must not be less than minimum "
                                              "value"));
        canMake = false;
    }
    m_warnings << sequenceInvalidWarnings(invalid, invalidLines);
    // Bounds that cannot be made, or that are reversed (easy to meet with a user-defined date
    // minimum, which starts at today), are warnings: the input passes on unchanged so that
    // the items downstream still run.
    if (!canMake) {
        m_warnings << QStringLiteral("Can't establish minimum and/or maximum for sequence");
        return finish();
    }

    // Walk the members by count, in 64 bits; progress inside the walk lets Stop and the
    // memory check act on very wide spans.
    // The span in 128 bits: between the ends of the 64-bit range it holds 2^64 members.
    const __int128 rowsAfter =
        __int128(n) + (__int128(maximum) - minimum + 1) - __int128(present.size());
    if (rowsAfter > __int128(std::numeric_limits<int>::max()))
        return fail(QStringLiteral("Too many rows (%1) for the sequence")
                        .arg(rowsAfter <= __int128(std::numeric_limits<qint64>::max())
                                 ? intText(qint64(rowsAfter), true)
                                 : doubleText(double(rowsAfter), true)));
    const qint64 members = maximum - minimum + 1;
    for (qint64 k = 0; k < members; ++k) {
        if (k % 1000 == 0) {
            emit processed(0.3 + 0.3 * double(k) / double(members));
            if (stopRequested)
                return fail(QStringLiteral("Stopped before all rows were added"));
        }
        const qint64 member = ascending ? minimum + k : maximum - k;
        if (present.contains(member))
            continue;
        Entry entry;
        entry.key = member;
        entry.valid = true;
        entries.append(entry);
    }

    sortSequenceEntries(entries, ascending);

    const int as = options.as;
    const QString &rowValue = options.rowValue;
    const int columns = data.columnCount();
    Dataset sorted;
    sorted.setColumnCount(columns);
    sorted.setColumnRefs(data.columnRefs());
    const int total = entries.size();
    const auto keyText = [&](const Entry &entry) {
        return dates ? QDate::fromJulianDay(entry.key).toString(format) : intText(entry.key);
    };
    // Rows are filled in the direction of the copy so that a run of added rows takes the
    // cells of the nearest input row.
    const auto stepRow = [as, total](int step) {
        return as == CopyBelow ? total - 1 - step : step;
    };
    if (as != UserValue) {
        // Each row is an input row (an added row the one it copies, or none: empty cells),
        // taken at once, so that compact columns become one selection over the same arenas;
        // only the key column then gets the added rows' values.
        std::vector<int> from(size_t(total), -1);
        for (int step = 0; step < total; ++step) {
            const int i = stepRow(step);
            if (step % 1000 == 0 && progressStops(0.9 + 0.1 * step / total))
                return stopped(failed);
            const Entry &entry = entries.at(i);
            const int neighbour = as == CopyAbove ? i - 1 : i + 1;
            if (entry.sourceRow >= 0)
                from[size_t(i)] = entry.sourceRow;
            else if ((as == CopyAbove || as == CopyBelow) && neighbour >= 0 && neighbour < total)
                from[size_t(i)] = from[size_t(neighbour)];
        }
        appendRowsOf(sorted, data, from);
        for (int i = 0; i < total; ++i) {
            if (entries.at(i).sourceRow < 0)
                sorted.setCell(RowIndex(i), column, keyText(entries.at(i)));
        }
    } else {
        QVector<QStringList> rows(total);
        for (int step = 0; step < total; ++step) {
            const int i = stepRow(step);
            if (step % 1000 == 0 && progressStops(0.9 + 0.1 * step / total))
                return stopped(failed);
            const Entry &entry = entries.at(i);
            if (entry.sourceRow >= 0) {
                rows[i] = data.row(RowIndex(entry.sourceRow));
                continue;
            }
            QStringList cells = QVector<QString>(columns, rowValue).toList();
            cells[column.value()] = keyText(entry);
            rows[i] = cells;
        }
        for (QStringList &cells : rows)
            sorted.appendRowOfSharedCells(std::move(cells), false);
    }
    if (data.hasHeader())
        sorted.setHeader(data.headerNames());
    result = sorted;
    return finish();
}
