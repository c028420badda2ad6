/*
 * Adds one column to its input, holding the result of a calculation on one or two values, each a
 * column or a constant. Operations are known by code, which indexes the table of display texts,
 * while the options store the text, so execute translates the text back to a code after checking
 * it. It then settles the values, lets a CalculateRun give one cell per row, and fills and names
 * the new column. The outcome is left in the summary and the warnings.
 */
#include "transforms/column/transformcalculate.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/calculaterun.h"

#include <array>

namespace
{

// createParameters adds the options under these names and the other methods look them up by them,
// so both sides must use the same constants.
const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString OperationName = QStringLiteral("Operation");
const QString Type1Name = QStringLiteral("Type1");
const QString Column1Name = QStringLiteral("Column1");
const QString Constant1Name = QStringLiteral("Constant1");
const QString Type2Name = QStringLiteral("Type2");
const QString Column2Name = QStringLiteral("Column2");
const QString Constant2Name = QStringLiteral("Constant2");

// Both tables below have this size, and a new operation needs an entry in each. An array with too
// few entries still compiles: the display text would be a null pointer, and the order would list
// code 0 again.
const int OperationCount = 52;

// Display texts by code.
const std::array<const char *, OperationCount> DisplayTexts = {"+ Add",
                                                               "- Subtract",
                                                               "* Multiply",
                                                               "/ Divide",
                                                               "^ Power",
                                                               "Abs",
                                                               "Ceiling",
                                                               "Floor",
                                                               "Round",
                                                               "Sign",
                                                               "Increment",
                                                               "Decrement",
                                                               "DayOfWeek",
                                                               "DayOfMonth",
                                                               "DayOfYear",
                                                               "Month",
                                                               "Year",
                                                               "MSecsToDateTime",
                                                               "DateTimeToMSecs",
                                                               "Length",
                                                               "Log10",
                                                               "Ln",
                                                               "% Modulus",
                                                               "WeekOfYear",
                                                               "DateToJulianDay",
                                                               "LevDistance",
                                                               "Maximum",
                                                               "Minimum",
                                                               "Or",
                                                               "And",
                                                               "Xor",
                                                               "Log2",
                                                               "IndexOf",
                                                               "LastIndexOf",
                                                               "JulianDayToDate",
                                                               "Quarter",
                                                               "WordCount",
                                                               "DaysInMonth",
                                                               "DaysInYear",
                                                               "Occurrences",
                                                               "MSecsToTime",
                                                               "TimeToMSecs",
                                                               "AndBitwise",
                                                               "OrBitwise",
                                                               "XorBitwise",
                                                               "DateTimeAddMSecs",
                                                               "DateTimeAddSecs",
                                                               "DateTimeAddHours",
                                                               "DateTimeAddDays",
                                                               "DateTimeAddMonths",
                                                               "DateTimeAddYears",
                                                               "DateTimeToUTC"};

// Codes in the order the choices list them.
const std::array<int, OperationCount> CatalogueOrder = {
    0,  1,  2,  3,  4,  22, 5,  29, 42, 6,  48, 47, 49, 45, 46, 50, 18, 51,
    24, 37, 38, 12, 13, 14, 11, 7,  10, 32, 34, 33, 19, 25, 20, 31, 21, 26,
    27, 15, 17, 40, 39, 28, 43, 35, 8,  9,  41, 23, 36, 30, 44, 16};

// The position in this list is not the operation's code: position 5 holds code 22, "% Modulus". A
// selection must therefore be turned into a code by its text, never by its index.
QStringList operationTexts()
{
    QStringList texts;
    for (int code : CatalogueOrder)
        texts << QString::fromLatin1(DisplayTexts[size_t(code)]);
    return texts;
}

QStringList keywordList()
{
    QStringList words = {
        "1970",        "absolute",     "add",         "and",         "arithmetic", "binary",
        "bitwise",     "boolean",      "calculate",   "calendar",    "ceiling",    "columns",
        "compute",     "convert",      "conversions", "dates",       "datetime",   "days",
        "decrement",   "difference",   "divide",      "epoch",       "exponent",   "find",
        "floor",       "formula",      "hours",       "increment",   "indexof",    "julian",
        "lastindexof", "leap",         "length",      "levenshtein", "logarithm",  "maximum",
        "milli",       "milliseconds", "minimum",     "minus",       "minutes",    "modulus",
        "months",      "multiply",     "msecs",       "or",          "plus",       "power",
        "product",     "put",          "quarter",     "rounding",    "seconds",    "sign",
        "substring",   "subtract",     "sum",         "times",       "timestamp",  "unary",
        "unix",        "variables",    "weeks",       "words",       "xor",        "years"};
    // The last word of each display text becomes a search word: "+ Add" gives "add" and
    // "DayOfWeek" gives "dayofweek". Some words, such as "add", are then in the list twice.
    for (int code : CatalogueOrder)
        words << TransformCalculate::operationName(code).split(QLatin1Char(' ')).last().toLower();
    return words;
}

// Column name as R names it for a value's column, or the constant text.
QString valueName(const Parameter *type, const QStringList &names, int number,
                  const QString &constant)
{
    // Index 0 is the column type. The number is 1-based, and value() gives an empty text instead
    // of failing when it is 0 or past the end.
    if (type->selectionIndex() == 0)
        return names.value(number - 1);
    return constant;
}

} // namespace

TransformCalculate::TransformCalculate()
    : Transform(
          TransformDescriptor(1, QStringLiteral("Calculate"), QStringLiteral("Calculate"),
                              CategoryColumn)
              .traits(TransformTrait::UsesDateFormats | TransformTrait::HidesDisabledParameters)
              .mayBeEmpty({NewNameName})
              .leavesOutGoneColumns({Column1Name, Column2Name})
              .description(QStringLiteral("Perform various calculations on selected columns to "
                                          "create a new column. E.g. add values in 2 selected "
                                          "columns."))
              .keywords(keywordList()))
{
}

// A code outside the table gives an empty text, so callers can pass a number they have not
// checked.
QString TransformCalculate::operationName(int code)
{
    if (code < 0 || code >= OperationCount)
        return QString();
    return QString::fromLatin1(DisplayTexts[size_t(code)]);
}

QList<int> TransformCalculate::operationOrder()
{
    return QList<int>(CatalogueOrder.begin(), CatalogueOrder.end());
}

// The comparison is exact, including case and the leading symbol. An unknown text gives addition,
// which cannot be told from a real "+ Add", so code that must not run the wrong operation asks
// isOperationName first.
int TransformCalculate::operationFromName(const QString &text)
{
    for (int code : CatalogueOrder) {
        if (text == QLatin1String(DisplayTexts[size_t(code)]))
            return code;
    }
    return CalcAdd;
}

// Tells an unknown text from a known one, which operationFromName cannot do.
bool TransformCalculate::isOperationName(const QString &text)
{
    for (const char *name : DisplayTexts) {
        if (text == QLatin1String(name))
            return true;
    }
    return false;
}

// The ranges rely on neighbouring codes: LevDistance to Xor covers 25 to 30, and AndBitwise to
// DateTimeAddYears covers 42 to 50. A one-value operation given a code inside a range would
// wrongly ask for a second value. This answer decides which options are shown, which are checked
// and how the new column is named.
bool TransformCalculate::isBinaryOperation(int code)
{
    return (code >= CalcAdd && code <= CalcPower) || code == CalcModulus ||
           (code >= CalcLevDistance && code <= CalcXor) || code == CalcIndexOf ||
           code == CalcLastIndexOf || code == CalcOccurrences ||
           (code >= CalcAndBitwise && code <= CalcDateTimeAddYears);
}

// Shortens the symbol operations to their symbol, "+ Add" to "+", and leaves the others whole.
// execute relies on the length: a key of one character is written between the values, a longer one
// in front of them.
QString TransformCalculate::operationKey(int code)
{
    const QString text = operationName(code);
    if ((code >= CalcAdd && code <= CalcPower) || code == CalcModulus)
        return text.split(QLatin1Char(' ')).first();
    return text;
}

void TransformCalculate::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    // The order matters: parameterStates and execute test for index 0 as column and index 1 as
    // constant.
    const QStringList valueTypes = {QStringLiteral("Column"), QStringLiteral("Constant")};

    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Calculate")),
              QStringLiteral("The name for the new column."), NotRemembered);
    // The default must match an entry of the display texts exactly, since the choices are built
    // from them.
    addOption(new Parameter(T::Selection, OperationName, QStringLiteral("Operation"),
                            QStringLiteral("+ Add"), operationTexts()),
              QStringLiteral("The operation to perform.\nClick the ? button for details."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, Type1Name, QStringLiteral("Value 1 type"),
                            QStringLiteral("Column"), valueTypes),
              QString(), useUserDefaults);
    // value(0) passes a null pointer when there is no upstream item yet, where first() would need
    // a non-empty list.
    addOption(
        new Parameter(T::SingleColumn, Column1Name, QStringLiteral("Value 1"), upstream.value(0)),
        QString(), NotRemembered);
    addOption(new Parameter(T::Text, Constant1Name, QStringLiteral("Value 1"), QString()),
              QString(), NotRemembered);
    addOption(new Parameter(T::Selection, Type2Name, QStringLiteral("Value 2 type"),
                            QStringLiteral("Column"), valueTypes),
              QString(), useUserDefaults);
    addOption(
        new Parameter(T::SingleColumn, Column2Name, QStringLiteral("Value 2"), upstream.value(0)),
        QString(), NotRemembered);
    addOption(new Parameter(T::Text, Constant2Name, QStringLiteral("Value 2"), QString()),
              QString(), NotRemembered);
    // The value tool tips depend on the operation.
    parameterStates();
}

// Pairs option names with whether they apply now. Although const, it also rewrites the tool tips
// of the value options, because their wording depends on whether the operation takes one value or
// two. Options that apply whatever is chosen, such as the operation itself, are not listed.
QList<QPair<QString, bool>> TransformCalculate::parameterStates() const
{
    Parameter *autoName = parameter(AutoNewNameName);
    Parameter *operation = parameter(OperationName);
    Parameter *type1 = parameter(Type1Name);
    Parameter *column1 = parameter(Column1Name);
    Parameter *constant1 = parameter(Constant1Name);
    Parameter *type2 = parameter(Type2Name);
    Parameter *column2 = parameter(Column2Name);
    Parameter *constant2 = parameter(Constant2Name);
    // The states depend on several options at once, so with one of them absent no state is given
    // at all.
    if (!autoName || !parameter(NewNameName) || !operation || !type1 || !column1 || !constant1 ||
        !type2 || !column2 || !constant2) {
        return {};
    }
    // The name field applies only when the automatic name is off. Column and constant exclude each
    // other, and a type that is neither turns both off.
    QList<QPair<QString, bool>> states = {{NewNameName, !autoName->boolValue()},
                                          {Column1Name, type1->selectionIndex() == 0},
                                          {Constant1Name, type1->selectionIndex() == 1}};
    // An operation text that is not known counts as addition here, so the options of both values
    // stay available until another one is chosen.
    if (isBinaryOperation(operationFromName(operation->selectionText()))) {
        states << qMakePair(Type2Name, true) << qMakePair(Column2Name, type2->selectionIndex() == 0)
               << qMakePair(Constant2Name, type2->selectionIndex() == 1);
        type1->setToolTip(
            QStringLiteral("Select whether the first value is a column or a constant."));
        column1->setToolTip(QStringLiteral("Set the first value as a column."));
        constant1->setToolTip(QStringLiteral("Set the first value as a constant."));
        type2->setToolTip(
            QStringLiteral("Select whether the second value is a column or a constant."));
        column2->setToolTip(QStringLiteral("Set the second value as a column."));
        constant2->setToolTip(QStringLiteral("Set the second value as a constant."));
    } else {
        // All three options of value 2 are turned off together, whatever its type says, since a
        // one-value operation does not read them.
        states << qMakePair(Type2Name, false) << qMakePair(Column2Name, false)
               << qMakePair(Constant2Name, false);
        type1->setToolTip(QStringLiteral("Select whether the value is a column or a constant."));
        column1->setToolTip(QStringLiteral("Set the value as a column."));
        constant1->setToolTip(QStringLiteral("Set the value as a constant."));
    }
    return states;
}

// The checks run from the operation to the value types to the columns, and only then is a row
// calculated. A bad choice returns the input unchanged with failed set; a missing column returns
// the widened result without setting it.
Dataset TransformCalculate::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    // Without exactly one usable input the result is an empty dataset, and that does not count as
    // a failure.
    if (inputs.size() != 1 || !inputs.first())
        return Dataset();
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *operationOption = parameter(OperationName);
    const Parameter *type1 = parameter(Type1Name);
    const Parameter *column1 = parameter(Column1Name);
    const Parameter *constant1 = parameter(Constant1Name);
    const Parameter *type2 = parameter(Type2Name);
    const Parameter *column2 = parameter(Column2Name);
    const Parameter *constant2 = parameter(Constant2Name);
    // Failures are taken as the rows that did not succeed, not from the run's error count, because
    // one row can record two failed checks. With 10 rows and 7 successes the summary reports 3
    // failed.
    const auto summary = [this](int succeeded, int rows) {
        m_summary = QStringLiteral("%1 calculations succeeded, %2 failed")
                        .arg(intText(succeeded, true), intText(qint64(rows) - succeeded, true));
    };
    if (!autoName || !newName || !operationOption || !type1 || !column1 || !constant1 || !type2 ||
        !column2 || !constant2) {
        summary(0, 0);
        return Dataset();
    }
    const Dataset &upstream = *inputs.first()->dataset();

    // A document naming no operation must not quietly run another one.
    const QString rejected = operationOption->rejectedChoiceText();
    // A text the option refused takes precedence over the current selection, so the check and the
    // warning below concern what was actually stored.
    const QString stored = rejected.isEmpty() ? operationOption->selectionText() : rejected;
    if (!isOperationName(stored)) {
        failed = true;
        m_warnings << QStringLiteral("Unknown operation '%1'").arg(stored);
        return upstream;
    }
    const int operation = operationFromName(stored);
    const bool binary = isBinaryOperation(operation);
    for (const Parameter *type : {type1, type2}) {
        // A one-value operation does not use the second type, so a bad choice there must not stop
        // it.
        if (type == type2 && !binary)
            break;
        const QString problem = type->unknownChoiceMessage();
        if (!problem.isEmpty()) {
            failed = true;
            m_warnings << problem;
            return upstream;
        }
    }

    // The work goes into a copy with one more column at its end, while the run keeps reading the
    // input. The cells being written therefore never feed into the calculation.
    Dataset result = upstream;
    result.addColumn();
    const int rowCount = result.rowCount();

    CalculateValue value1;
    value1.isColumn = type1->selectionIndex() == 0;
    value1.number = column1->columnNumber().value();
    value1.constant = constant1->stringValue();
    // For a one-value operation this keeps its defaults, a column with number 0. That looks like a
    // missing column, which is why the test for unresolved values also asks whether the operation
    // is binary.
    CalculateValue value2;
    if (binary) {
        value2.isColumn = type2->selectionIndex() == 0;
        value2.number = column2->columnNumber().value();
        value2.constant = constant2->stringValue();
    }
    for (CalculateValue *value : {&value1, &value2}) {
        // Numbers come from the option's source item: never read past this input's columns.
        if (value->number > upstream.columnCount())
            value->number = 0;
        // The index is set only for a column that exists, since number 0 would give -1. Column
        // number 3 becomes index 2.
        if (value->isColumn && value->number >= 1) {
            value->index = ColumnIndex(value->number - 1);
            value->columnName = upstream.columnName(value->index);
        }
    }
    // The new column's name: the one given, or one made of the operation and its values. A
    // chosen column gone since is named by the name it was last seen under (none when it
    // never was), never by a column number standing in for a name.
    const auto nameNewColumn = [&]() {
        // The names are read when the lambda is called and already include the new column as the
        // last one.
        QStringList names = result.columnNames();
        QString name;
        if (autoName->boolValue()) {
            const auto named = [&names](const Parameter *type, const Parameter *column,
                                        const CalculateValue &value, const QString &constant) {
                // A constant or a column that is present gets its name straight from valueName.
                // Only a chosen column that is gone takes the longer way below.
                if (type->selectionIndex() != 0 || value.number >= 1)
                    return valueName(type, names, value.number, constant);
                const ColumnRef chosen =
                    ColumnRef::fromVariant(column->columnText().keptValue(*column));
                return column->columnNames().value(chosen);
            };
            // For columns price and qty, "+" gives "price+qty", while Maximum gives
            // "Maximum(price,qty)".
            const QString key = operationKey(operation);
            if (binary) {
                // With two values the constants are trimmed, so a constant " 5 " added to price
                // gives "price+5". With one value the constant is kept as typed.
                const QString a = named(type1, column1, value1, constant1->stringValue().trimmed());
                const QString b = named(type2, column2, value2, constant2->stringValue().trimmed());
                // One pass: a name holding "%2" stays as it is.
                name = key.size() == 1 ? QStringLiteral("%1%2%3").arg(a, key, b)
                                       : QStringLiteral("%1(%2,%3)").arg(key, a, b);
            } else {
                name = QStringLiteral("%1(%2)").arg(
                    key, named(type1, column1, value1, constant1->stringValue()));
            }
        } else {
            // The typed name is used as it stands, and it may be empty, as the constructor allows
            // for this option.
            name = newName->stringValue();
        }
        // Only the last entry changes; the other names are written back as they were.
        names.last() = name;
        result.setHeader(names);
    };
    // Place 2 counts only for a binary operation. A constant is never unresolved, not even an
    // empty one.
    const auto unresolved = [binary](const CalculateValue &value, int place) {
        return value.isColumn && value.number == 0 && (place == 1 || binary);
    };
    if (unresolved(value1, 1) || unresolved(value2, 2)) {
        // A column chosen and gone since (a document read on a narrower input keeps it in its
        // text, as a stand-in) fails every row. Without a column chosen there is nothing to
        // calculate yet (a new item): no count of failures, which would read as if every row
        // had been tried.
        const auto chosen = [](const Parameter &column) {
            return !ColumnRef::fromVariant(column.columnText().keptValue(column)).isNull();
        };
        // One chosen column that is gone is enough to fail the rows, even when the other value was
        // never chosen.
        if ((unresolved(value1, 1) && chosen(*column1)) ||
            (unresolved(value2, 2) && chosen(*column2))) {
            summary(0, rowCount);
            nameNewColumn();
        }
        // The new column is returned without calculated cells, and no run is made. When nothing
        // was chosen it gets neither a name nor a summary here.
        return result;
    }

    QStringList dateFormats;
    // Without a settings store the list stays empty, and the run gets no preferred formats.
    if (Settings *store = settings())
        dateFormats = OptionDefaults(*store).dateFormatList();
    // The run keeps a reference to the input's dataset, not a copy, so that dataset must stay
    // unchanged until the last row has been evaluated.
    CalculateRun run(upstream, operation, value1, value2, dateFormats);
    const ColumnIndex last = result.lastColumn();
    // The new column is filled whole, so that the input's columns stay as they are (compact
    // ones are not made into strings), and written straight into a segment of its own.
    CompactColumn::TextsBuilder values;
    for (int r = 0; r < rowCount; ++r) {
        // The stop request is checked at row 0 and then every 1000 rows, which keeps its cost low
        // but bounds the wait. The division is sound because the loop does not run with zero rows.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        // Each row adds exactly one text, an error text included. Skipping a failed row would
        // shift the later cells up against their rows.
        values.append(run.evaluate(r));
    }
    // The cells are set only after the whole loop, so a stopped run never leaves a partly filled
    // column in the result.
    result.setCompactColumn(last, values.finish());
    nameNewColumn();

    // The run has already limited its messages, so a long column with many bad cells adds only a
    // few lines.
    m_warnings << run.warningLines();
    summary(run.successCount(), rowCount);
    return result;
}
