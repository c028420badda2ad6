/*
 * Splits each cell of one column into elements, applies a single list operation to them and puts
 * the outcome into an added last column. The operations are plain numbers that index a table of
 * key texts, so the option shows a key and execute() turns the selected key back into a number.
 * listOperationResult() then does the work for one cell and knows nothing of datasets or options.
 * parameterStates() uses the same key lookup to decide whether an output delimiter matters. The
 * input dataset is copied first, and the new column is filled row by row and attached once after
 * the loop.
 */
#include "transforms/format/transformlist.h"

#include "data/codepoints.h"
#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numberstatistics.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transform/patterncheck.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace
{

// The same constants add the options and look them up again. execute() gives an empty dataset if
// one of its lookups finds nothing, so a name must not differ between the two places.
const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString DelimiterTypeName = QStringLiteral("Delimiter_Type");
const QString DelimiterName = QStringLiteral("Delimiter");
const QString OperationName = QStringLiteral("Operation");
const QString OutputDelimiterName = QStringLiteral("Output_Delimiter");

// Indexed by ListOperation, so the order must follow the enum exactly: entry 6 is "Maximum"
// because ListMaximum is 6. A new operation needs its key at the matching position here, or the
// operations after it show and run under the wrong key.
const char *const Keys[] = {"Average",      "Count",         "CountDistinct",  "Dedupe",
                            "First",        "Last",          "Maximum",        "Median",
                            "Minimum",      "Product",       "RemoveEmpty",    "RemoveEven",
                            "RemoveFirst",  "RemoveLast",    "RemoveOdd",      "ReverseItems",
                            "ReverseOrder", "SortAscending", "SortDescending", "Sum",
                            "Tidy",         "Trim"};
const int KeyCount = int(sizeof(Keys) / sizeof(Keys[0]));

// `ok` comes from the statistics functions; when it is false the value has no meaning and the cell
// gets "N/A" instead of a number.
QString numberOrNone(double value, bool ok)
{
    return ok ? doubleText(value) : QStringLiteral("N/A");
}

// Keeps the first occurrence of an element and the order of the rest: b, a, b gives b, a. The
// comparison is exact, so "A" and "a" both stay.
QStringList withoutRepeats(const QStringList &elements)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &element : elements) {
        if (!seen.contains(element)) {
            seen.insert(element);
            kept << element;
        }
    }
    return kept;
}

// Takes the elements at index `first`, first + 2 and so on. For a, b, c, d, e a start of 0 gives
// a, c, e and a start of 1 gives b, d. A list no longer than `first` gives an empty list.
QStringList everyOther(const QStringList &elements, int first)
{
    QStringList kept;
    for (int i = first; i < elements.size(); i += 2)
        kept << elements.at(i);
    return kept;
}

} // namespace

QList<int> listOperations()
{
    QList<int> operations;
    for (int op = 0; op < KeyCount; ++op)
        operations << op;
    // Only the place in the offered list changes, giving 5, 7, 6, 8 around the swap. The numbers
    // themselves stay tied to the key table, so the result must not be used as a map from position
    // to operation.
    std::swap(operations[ListMaximum], operations[ListMedian]);
    return operations;
}

QString listOperationKey(int operation)
{
    // The range check comes first because the number is used directly as an index into the table.
    return operation >= 0 && operation < KeyCount ? QString::fromLatin1(Keys[operation])
                                                  : QString();
}

int listOperationFromKey(const QString &key)
{
    for (int op : listOperations()) {
        if (listOperationKey(op) == key)
            return op;
    }
    // Text that matches no key, including one that differs only in case, falls back to counting
    // and raises no error.
    return ListCount;
}

bool listOperationGivesList(int operation)
{
    // The range test relies on the enum keeping ListRemoveEmpty to ListSortDescending (10 to 18)
    // together. An operation inserted between them counts as giving a list. First and Last are
    // left out because they return one element and never use the joiner.
    return operation == ListDedupe ||
           (operation >= ListRemoveEmpty && operation <= ListSortDescending) ||
           operation == ListTidy || operation == ListTrim;
}

QString listOperationResult(int operation, const QStringList &elements, const QString &joiner)
{
    bool ok = false;
    switch (operation) {
    case ListAverage: {
        const double value = meanValue(textsToDoubles(elements), &ok);
        return numberOrNone(value, ok);
    }
    case ListMedian: {
        const double value = medianValue(textsToDoubles(elements), &ok);
        return numberOrNone(value, ok);
    }
    case ListMaximum: {
        const double value = maxValue(textsToDoubles(elements), &ok);
        return numberOrNone(value, ok);
    }
    case ListMinimum: {
        const double value = minValue(textsToDoubles(elements), &ok);
        return numberOrNone(value, ok);
    }
    case ListProduct: {
        const double value = productValue(textsToDoubles(elements), &ok);
        return numberOrNone(value, ok);
    }
    // The sum is written without an `ok` flag, so unlike the other numeric operations it has no
    // "N/A" result.
    case ListSum:
        return doubleText(sumValues(textsToDoubles(elements)));
    case ListCount:
        // Empty elements count too: "a,,b" split at a comma has 3. An empty cell still splits into
        // one empty element, so its count is 1 and not 0.
        return intText(elements.size());
    case ListCountDistinct:
        return intText(distinctCount(elements, false));
    case ListFirst:
        return elements.isEmpty() ? QString() : elements.first();
    case ListLast:
        return elements.isEmpty() ? QString() : elements.last();
    case ListDedupe:
        return withoutRepeats(elements).join(joiner);
    case ListRemoveEmpty: {
        QStringList kept;
        for (const QString &element : elements) {
            if (!element.isEmpty())
                kept << element;
        }
        return kept.join(joiner);
    }
    // Even and odd refer to positions counted from 1, while everyOther() counts from 0. Removing
    // the even positions therefore starts at index 0, and removing the odd ones starts at index 1.
    case ListRemoveEven:
        return everyOther(elements, 0).join(joiner);
    case ListRemoveOdd:
        return everyOther(elements, 1).join(joiner);
    case ListRemoveFirst:
        // With one element or none nothing is left, and the result is an empty text.
        return elements.mid(1).join(joiner);
    case ListRemoveLast:
        // One element gives a length of 0 and so an empty result. The clamp stops an empty list
        // from asking for -1 elements, which mid() takes to mean everything up to the end.
        return elements.mid(0, qMax(0, int(elements.size()) - 1)).join(joiner);
    // The characters inside each element are turned round while the elements keep their places:
    // "ab,cd" becomes "ba,dc". ListReverseOrder does the opposite and gives "cd,ab".
    case ListReverseItems: {
        QStringList reversed;
        // By character, so that a pair (an emoji) keeps its two halves in order.
        for (const QString &element : elements)
            reversed << codePointReversed(element);
        return reversed.join(joiner);
    }
    case ListReverseOrder: {
        QStringList reversed = elements;
        std::reverse(reversed.begin(), reversed.end());
        return reversed.join(joiner);
    }
    case ListSortAscending:
    case ListSortDescending: {
        QStringList sorted = elements;
        // Elements are compared as text by code unit, not as numbers or by language rules: "10"
        // comes before "9" and "B" before "a".
        std::sort(sorted.begin(), sorted.end());
        if (operation == ListSortDescending)
            std::reverse(sorted.begin(), sorted.end());
        return sorted.join(joiner);
    }
    // The order of the steps matters. Trimming first lets " a" and "a" be seen as repeats and
    // turns blank elements into empty ones that can be dropped. For "b, a,,b" split at a comma the
    // result is "a,b".
    case ListTidy: {
        QStringList trimmed;
        for (const QString &element : elements) {
            const QString text = element.trimmed();
            if (!text.isEmpty())
                trimmed << text;
        }
        QStringList kept = withoutRepeats(trimmed);
        std::sort(kept.begin(), kept.end());
        return kept.join(joiner);
    }
    // Elements that are empty after trimming stay in the list, so the number of elements does not
    // change.
    case ListTrim: {
        QStringList trimmed;
        for (const QString &element : elements)
            trimmed << element.trimmed();
        return trimmed.join(joiner);
    }
    default:
        return QString();
    }
}

TransformList::TransformList()
    : Transform(
          TransformDescriptor(30, QStringLiteral("List"), QStringLiteral("List"), CategoryFormat)
              .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
              .leavesOutGoneColumns({ColumnName})
              .description(QStringLiteral(
                  "Perform various list operations on a column of delimited values."))
              .keywords({"lists",   "set",     "reverse",  "dedupe",    "duplicates",
                         "count",   "first",   "last",     "remove",    "empty",
                         "order",   "reorder", "sort",     "ascending", "descending",
                         "trim",    "tidy",    "elements", "odd",       "even",
                         "average", "mean",    "sum",      "median",    "product"}))
{
}

// The base class adds its own part first. The delimiter starts out empty unless a user default
// fills it, and execute() makes no changes until there is one.
void TransformList::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"), displayName()),
              QStringLiteral("The name for the new column."), NotRemembered);
    auto *column =
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0));
    column->preselectSingleColumn();
    addOption(column, QStringLiteral("Select the column to perform a list operation on."),
              NotRemembered);
    addOption(new Parameter(
                  T::Selection, DelimiterTypeName, QStringLiteral("Using"),
                  QStringLiteral("Text delimiter"),
                  QStringList{QStringLiteral("Text delimiter"), QStringLiteral("Regex delimiter")}),
              QStringLiteral("Choose whether to delimit list elements using a text or regex "
                             "delimiter."),
              useUserDefaults);
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Delimiter"), QString()),
              QStringLiteral("Choose the list delimiter.\nThis will often be a single character "
                             "of text, such as a Comma or Space."),
              useUserDefaults);
    // The choices are key texts in the offered order. Since execute() reads the selected text and
    // not its index, this order can change without changing what a selection means.
    QStringList keys;
    for (int op : listOperations())
        keys << listOperationKey(op);
    addOption(new Parameter(T::Selection, OperationName, QStringLiteral("Operation"),
                            QStringLiteral("Count"), keys),
              QStringLiteral("The list operation to perform.\nClick the ? button for details."),
              useUserDefaults);
    addOption(new Parameter(T::Text, OutputDelimiterName, QStringLiteral("Output delimiter"),
                            QStringLiteral(",")),
              QStringLiteral("Choose the delimiter for the output list.\nThis will often be a "
                             "single character of text, such as a Comma or Space."),
              useUserDefaults);
}

// For a regex delimiter with Count the output delimiter is off, because a single number is never
// joined; with Trim it is on. For a text delimiter it is off as well, since execute() joins with
// the input delimiter. An empty list is returned if an option it depends on is missing.
QList<QPair<QString, bool>> TransformList::parameterStates() const
{
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *type = parameter(DelimiterTypeName);
    const Parameter *operation = parameter(OperationName);
    if (!autoName || !type || !operation)
        return {};
    const bool listResult =
        listOperationGivesList(listOperationFromKey(operation->selectionText()));
    return {{NewNameName, !autoName->boolValue()},
            {OutputDelimiterName, type->selectionIndex() == 1 && listResult}};
}

Dataset TransformList::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *autoName = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *column = parameter(ColumnName);
    const Parameter *type = parameter(DelimiterTypeName);
    const Parameter *delimiter = parameter(DelimiterName);
    const Parameter *operation = parameter(OperationName);
    const Parameter *outputDelimiter = parameter(OutputDelimiterName);
    if (!autoName || !newName || !column || !type || !delimiter || !operation || !outputDelimiter)
        return Dataset();

    const int op = listOperationFromKey(operation->selectionText());
    const ColumnNumber number = column->columnNumber();
    const QString delimiterText = delimiter->stringValue();
    const bool regex = type->selectionIndex() == 1;
    const ColumnIndex source = number.index();
    // Both checks on the column must pass before `source` is used to read cells. An empty
    // delimiter is treated like a missing column: the input is returned as it is, without a
    // failure.
    if (!number.isValid() || source.value() >= input->columnCount() || delimiterText.isEmpty()) {
        m_summary = QStringLiteral("No changes");
        return *input;
    }
    QRegularExpression expression;
    if (regex) {
        QString error;
        // The pattern is compiled once, before the copy and the loop, so a bad one fails the item
        // before any row is processed.
        if (!compileCheckedPattern(delimiterText, QRegularExpression::NoPatternOption, &expression,
                                   &error)) {
            failed = true;
            m_warnings << error;
            return *input;
        }
    }
    // A regular expression can match many different texts, so it cannot serve as the text between
    // the output elements. A plain delimiter can, and is reused.
    const QString joiner = regex ? outputDelimiter->stringValue() : delimiterText;

    Dataset result = *input;
    // The column has to be added before lastColumn() is asked for; otherwise the target would be
    // the last input column and its cells would be replaced.
    result.addColumn();
    const ColumnIndex target = result.lastColumn();
    const int rowCount = result.rowCount();
    // The column is read from the arenas of a compact column (its cells not made), and the
    // results are written into a segment of their own.
    ColumnTexts texts(*input, source);
    CompactColumn::TextsBuilder results;
    for (int r = 0; r < rowCount; ++r) {
        // Progress is reported and a stop noticed once per 1000 rows, beginning with row 0. The
        // division is never by zero, as the loop does not run without rows.
        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
            return stopped(failed);
        const QString cell = texts.text(r);
        const QStringList elements =
            regex ? cell.split(expression) : cell.split(delimiterText, Qt::KeepEmptyParts);
        // Exactly one result is appended per row, even an empty one, so that the finished column
        // lines up with the rows of the dataset.
        results.append(listOperationResult(op, elements, joiner));
    }
    result.setCompactColumn(target, results.finish());

    QStringList names = result.columnNames();
    // The names are read after the column was added, so the last one belongs to the new column. An
    // automatic name joins key and source column: Trim on "Tags" gives "Trim(Tags)".
    names.last() = autoName->boolValue() ? QStringLiteral("%1(%2)").arg(listOperationKey(op),
                                                                        names.value(source.value()))
                                         : newName->stringValue();
    result.setHeader(names);
    const int added = result.columnCount() - input->columnCount();
    m_summary =
        QStringLiteral("%1 %2 added")
            .arg(intText(added, true), added == 1 ? QStringLiteral("col") : QStringLiteral("cols"));
    return result;
}
