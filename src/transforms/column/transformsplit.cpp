/*
 * Cuts the text of one column into parts and returns the data with those parts as new columns, as
 * rows of their own, or as count, multi hot or one hot columns. execute reads the options, fills a
 * SplitCutter and hands it to splitIntoColumnsOrRows or encode. These report a stop or too many
 * rows through m_stopped and m_tooManyRows, not through the dataset they return, so execute clears
 * both flags before the call and tests them after it. m_fraction passes the row progress on to
 * limitedParts, which emits it while padding.
 */
#include "transforms/column/transformsplit.h"

#include "app/runstate.h"
#include "data/codepoints.h"
#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/column/countedtext.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

// createParameters adds the options under these names, and parameterStates and execute find them
// again by the same names.
const QString ColumnsName = QStringLiteral("Columns");
const QString IntoName = QStringLiteral("Into");
const QString DelimiterTypeName = QStringLiteral("Delimiter_Type");
const QString DelimiterName = QStringLiteral("Delimiter");
const QString LengthsName = QStringLiteral("Lengths");
const QString OrderName = QStringLiteral("Order");
const QString KeepEmptyName = QStringLiteral("Keep_Empty");
const QString MinName = QStringLiteral("Min_New_Cols");
const QString MaxName = QStringLiteral("Max_New_Cols");

// The values of these enums are compared with selectionIndex(), so they must keep the order of the
// choice lists in createParameters.
enum Into { IntoColumns = 0, IntoRows, IntoCounts, IntoMultiHot, IntoOneHot };
enum DelimiterType { TextDelimiter = 0, RegexDelimiter, LengthsDelimiter };
enum Order { OrderCurrent = 0, OrderAlphabetic, OrderReverse };

QString rowsWord(qint64 count)
{
    return count == 1 ? QStringLiteral("row") : QStringLiteral("rows");
}

// How one value is cut into parts, fixed for the run.
} // namespace

// execute always sets type, delimiter and keepEmpty, but pattern only for a regex delimiter and
// lengths only for cutting by lengths. split reads just the fields that belong to its type.
struct SplitCutter {
    int type = TextDelimiter;
    QString delimiter;
    QRegularExpression pattern;
    SplitLengths lengths;
    bool keepEmpty = false;

    QStringList split(const QString &value) const
    {
        // Only the two delimiter cases use this. Splitting "a,,b" on a comma gives a, an empty
        // part and b when empty parts are kept, otherwise a and b.
        const auto behavior = keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts;
        switch (type) {
        case RegexDelimiter:
            return value.split(pattern, behavior);
        case LengthsDelimiter:
            return TransformSplit::splitByLengths(value, lengths);
        default:
            return value.split(delimiter, behavior, Qt::CaseSensitive);
        }
    }
};

TransformSplit::TransformSplit()
    : Transform(TransformDescriptor(58, QStringLiteral("Split"), QStringLiteral("Split Col"),
                                    CategoryColumn)
                    .traits(TransformTrait::HidesDisabledParameters)
                    .leavesOutGoneColumns({ColumnsName})
                    .description(QStringLiteral("Split a column into multiple columns or rows."))
                    .keywords({"splits",    "splitter", "splitting",     "into",      "delimiters",
                               "rows",      "multiple", "separate",      "textsplit", "explode",
                               "unflatten", "one",      "hot",           "onehot",    "multihot",
                               "encoding",  "count",    "vectorization", "bag",       "words",
                               "terms",     "frequency"}))
{
}

void TransformSplit::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // The column belongs to the connected source, so this choice is added as NotRemembered while
    // the options below pass on useUserDefaults.
    Parameter *column = addOption(
        new Parameter(T::SingleColumn, ColumnsName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("Select the column to split."), NotRemembered);
    column->preselectSingleColumn();
    addOption(new Parameter(T::Selection, IntoName, QStringLiteral("Into"),
                            QStringLiteral("Columns"),
                            QStringList{"Columns", "Rows", "Count vectors", "Multi hot encoding",
                                        "One hot encoding"}),
              QStringLiteral("Choose whether to split the column values into multiple columns, "
                             "multiple rows, count vectors, multi hot encoding or one hot "
                             "encoding."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, DelimiterTypeName, QStringLiteral("Using"),
                            QStringLiteral("Text delimiter"),
                            QStringList{"Text delimiter", "Regex delimiter", "Lengths"}),
              QStringLiteral("Choose whether to split the selected column using a text "
                             "delimiter, a regex delimiter or lengths."),
              useUserDefaults);
    addOption(new Parameter(T::Text, DelimiterName, QStringLiteral("Delimiter"), QString()),
              QStringLiteral("Choose the delimiter to split values on.\nThis will often be a "
                             "single character of text, such as a Comma or Space."),
              useUserDefaults);
    addOption(new Parameter(T::Text, LengthsName, QStringLiteral("Lengths"), "2,1,*"),
              QStringLiteral("Comma separated character lengths, taken from the start of the "
                             "value; a negative length skips characters.\n'*' keeps the rest "
                             "and '-*' drops it; lengths after it are taken from the end.\n"
                             "E.g. 2,1,* splits ABCDE into AB, C and DE; -*,3 keeps the last "
                             "3 characters."),
              useUserDefaults);
    addOption(new Parameter(T::Selection, OrderName, QStringLiteral("Ordering"),
                            QStringLiteral("Current"),
                            QStringList{"Current", "Alphabetic", "Reverse"}),
              QStringLiteral("Choose how to order the values."), useUserDefaults);
    addOption(new Parameter(T::Bool, KeepEmptyName, QStringLiteral("keep empty"), false),
              QStringLiteral("Check to keep empty values (consecutive delimiters).\nNB/ Values "
                             "containing whitespace are not considered empty."),
              useUserDefaults);
    // The default of 0 means no padding, as no list of parts is shorter than that.
    addOption(new Parameter(T::Int, MinName, QStringLiteral("Min. values"), 0),
              QStringLiteral("The minimum number of columns/rows to split each value into."),
              useUserDefaults);
    addOption(new Parameter(T::Int, MaxName, QStringLiteral("Max. values"), 100),
              QStringLiteral("The maximum number of columns/rows to split each value into. "
                             "Ignored if less than the minimum."),
              useUserDefaults);
}

// Pairs option names with whether they are enabled, from the current "Into" and "Using" choices.
// One hot encoding takes whole values, so how to cut them is switched off. Ordering applies to
// columns and rows only, because encode sorts its values itself. If either choice is missing the
// list is empty.
QList<QPair<QString, bool>> TransformSplit::parameterStates() const
{
    const Parameter *type = parameter(DelimiterTypeName);
    const Parameter *into = parameter(IntoName);
    if (!type || !into)
        return {};
    const int intoIndex = into->selectionIndex();
    const int typeIndex = type->selectionIndex();
    const bool oneHot = intoIndex == IntoOneHot;
    const bool delimited = typeIndex == TextDelimiter || typeIndex == RegexDelimiter;
    return {{DelimiterTypeName, !oneHot},
            {DelimiterName, !oneHot && delimited},
            {LengthsName, !oneHot && typeIndex == LengthsDelimiter},
            {KeepEmptyName, delimited},
            {OrderName, intoIndex == IntoColumns || intoIndex == IntoRows},
            {MinName, delimited},
            {MaxName, delimited}};
}

// Reads the tokens from left to right; numbers before the star go to leading and those after it to
// trailing. A bad token is noted in the error and skipped, so the others still take effect:
// "2,x,-1,*,3" gives leading 2 and -1, keepRest, trailing 3 and one error. Without a star every
// number is a leading one.
SplitLengths TransformSplit::parseLengths(const QString &text, QString *error)
{
    SplitLengths lengths;
    QStringList errors;
    bool starSeen = false;
    // Keeping empty parts makes a stray comma show up: "2,,1" reports an unexpected empty token,
    // and so does an empty text.
    const QStringList tokens = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &token : tokens) {
        const QString trimmed = token.trimmed();
        if (trimmed == QLatin1String("-*") || trimmed == QLatin1String("*")) {
            if (starSeen) {
                errors << QStringLiteral("Only 1 '*' or '-*' allowed");
                continue;
            }
            starSeen = true;
            (trimmed == QLatin1String("*") ? lengths.keepRest : lengths.dropRest) = true;
            continue;
        }
        bool ok = false;
        // An empty token leaves ok false and is reported like a bad number. Zero is refused as
        // well, since it would take no characters.
        const int value = trimmed.isEmpty() ? 0 : textToInt(trimmed, false, false, &ok);
        if (ok && value != 0)
            (starSeen ? lengths.trailing : lengths.leading).append(value);
        else
            errors << QStringLiteral("unexpected token '%1'").arg(token);
    }
    // The caller may pass null. Otherwise the text is always written, and an empty one means that
    // every token was accepted.
    if (error) {
        *error = errors.isEmpty() ? QString()
                                  : QStringLiteral("Badly formed '%1' string: %2")
                                        .arg(LengthsName, errors.join(QStringLiteral(", ")));
    }
    return lengths;
}

// Takes the leading lengths off the front, then the trailing ones off the end of what is left, and
// keeps the middle if asked to. A negative length removes its characters without making a part.
// Each positive length adds one part, even an empty one, so the number of parts depends on the
// lengths alone and not on the value.
QStringList TransformSplit::splitByLengths(const QString &value, const SplitLengths &lengths)
{
    // Lengths count characters: a pair (an emoji) goes whole to one part.
    QStringView rest(value);
    QStringList front;
    for (int n : lengths.leading) {
        // Widened before qAbs because the smallest int has no positive counterpart in an int.
        const int units = codePointOffset(rest, qAbs(qint64(n)));
        if (n > 0)
            front << rest.left(units).toString();
        rest = rest.mid(units);
    }
    QStringList back;
    // The first trailing length takes the very end, and prepend restores the order of the text.
    // With "2,*,1,2" on ABCDEFG the front is AB, then 1 takes G and 2 takes EF, and the result is
    // AB, CD, EF, G.
    for (int n : lengths.trailing) {
        const int start = codePointOffsetFromEnd(rest, qAbs(qint64(n)));
        if (n > 0)
            back.prepend(rest.mid(start).toString());
        rest = rest.left(start);
    }
    // With no star at all the remaining text is left out, just as with '-*': "2,1" cuts ABCDE into
    // AB and C.
    if (lengths.keepRest)
        front << rest.toString();
    return front + back;
}

// Runs in four steps: check the options, prepare the cutter, split or encode, then write the
// summary. A missing option or input gives an empty dataset without setting failed, whereas an
// unknown choice, an invalid pattern, a stop or too many rows set it and add a warning.
Dataset TransformSplit::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *column = parameter(ColumnsName);
    const Parameter *into = parameter(IntoName);
    const Parameter *type = parameter(DelimiterTypeName);
    const Parameter *delimiter = parameter(DelimiterName);
    const Parameter *lengthsText = parameter(LengthsName);
    const Parameter *order = parameter(OrderName);
    const Parameter *keepEmpty = parameter(KeepEmptyName);
    const Parameter *minimumOption = parameter(MinName);
    const Parameter *maximumOption = parameter(MaxName);
    if (inputs.size() != 1 || !inputs.first() || !column || !into || !type || !delimiter ||
        !lengthsText || !order || !keepEmpty || !minimumOption || !maximumOption)
        return Dataset();
    // The indexes of these choices pick the branches below, so a choice that isn't in its list has
    // to end the run first.
    for (const Parameter *choice : {into, type, order}) {
        const QString problem = unknownChoiceText(*choice);
        if (!problem.isEmpty()) {
            m_warnings.append(problem);
            failed = true;
            return Dataset();
        }
    }
    const Dataset &data = *inputs.first()->dataset();
    // Column numbers start at 1. One outside the input's columns becomes an invalid index, and the
    // data is then returned unchanged.
    const ColumnNumber number = column->columnNumber();
    const ColumnIndex chosen = number.value() >= 1 && number.value() <= data.columnCount()
                                   ? number.index()
                                   : ColumnIndex();
    const int mode = into->selectionIndex();
    SplitCutter splitter;
    splitter.type = type->selectionIndex();
    splitter.delimiter = delimiter->stringValue();
    splitter.keepEmpty = keepEmpty->boolValue();
    const bool delimited = splitter.type != LengthsDelimiter;

    // One hot encoding looks at whole values only: the hidden delimiter and lengths play no
    // part, and the limits always apply.
    const bool oneHot = mode == IntoOneHot;
    const bool limited = delimited || oneHot;
    // Stays false when the settings can't produce a part, which also leaves the data unchanged
    // rather than failing.
    bool canSplit = oneHot;
    if (!oneHot && splitter.type == LengthsDelimiter) {
        QString error;
        splitter.lengths = parseLengths(lengthsText->stringValue(), &error);
        // Errors in the lengths only warn: the tokens that could be read are still used.
        if (!error.isEmpty())
            m_warnings.append(error);
        // A lone '-*' drops everything and gives no parts, so it doesn't count as a split.
        canSplit = !splitter.lengths.leading.isEmpty() || !splitter.lengths.trailing.isEmpty() ||
                   splitter.lengths.keepRest;
    } else if (!oneHot) {
        canSplit = !splitter.delimiter.isEmpty();
        if (splitter.type == RegexDelimiter && canSplit) {
            // Built once here and used for every row.
            splitter.pattern = QRegularExpression(splitter.delimiter);
            // Splitting into nothing would drop every row and pass for a split.
            if (!splitter.pattern.isValid()) {
                m_warnings.append(QStringLiteral("Invalid regular expression '%1': %2")
                                      .arg(splitter.delimiter, splitter.pattern.errorString()));
                failed = true;
                return Dataset();
            }
        }
    }

    // Both flags are members and keep their values after a run, so a flag left from an earlier run
    // would make this one fail.
    m_stopped = false;
    m_tooManyRows = false;
    Dataset result;
    if (!chosen.isValid() || !canSplit) {
        result = data;
    } else {
        int minimum = boundedIntValue(*minimumOption);
        int maximum = boundedIntValue(*maximumOption);
        if (limited) {
            // Raising the maximum keeps the range valid for the methods below: a minimum of 5 with
            // a maximum of 3 gives exactly 5.
            if (maximum < minimum) {
                m_warnings.append(QStringLiteral("'Max. values' is less than 'Min. values'"));
                maximum = minimum;
            }
        } else {
            // Lengths already fix the number of parts, so the limits are opened wide.
            minimum = 0;
            maximum = Parameter::DefaultMaximumInt;
        }
        // limitedParts is told whether a delimiter is used, while encode gets limited instead, so
        // one hot encoding keeps its limits even if the hidden type is lengths.
        if (mode == IntoColumns || mode == IntoRows)
            result = splitIntoColumnsOrRows(data, chosen, splitter, mode == IntoRows,
                                            order->selectionIndex(), delimited, minimum, maximum);
        else
            result = encode(data, chosen, splitter, mode, limited, minimum, maximum);
        if (m_stopped || m_tooManyRows) {
            m_warnings.append(m_stopped ? stoppedText() : QStringLiteral("Too many rows"));
            failed = true;
            return Dataset();
        }
    }

    if (mode == IntoRows && chosen.isValid() && canSplit) {
        // Every row may have become several or none: the rows tell the change.
        m_summary = sizeChangeText(data, result);
        // An equal size doesn't prove equal content: if one of two rows splits in two and the
        // other is dropped, there are still two rows. Only then is the data itself compared.
        if (m_summary.isEmpty())
            m_summary = result == data ? QStringLiteral("No changes") : QStringLiteral("Changed");
        return result;
    }
    // The other modes only add columns, so the difference in width is the whole change. A run that
    // couldn't split gives 0 here, also for rows.
    const qint64 added = qint64(result.columnCount()) - data.columnCount();
    m_summary = added == 0 ? QStringLiteral("No changes")
                           : countedText(added, QStringLiteral("col"), QStringLiteral("cols")) +
                                 QStringLiteral(" added");
    return result;
}

// Pads or cuts the list to the limits and then orders it. The order of these steps matters: with a
// maximum of 2, "c,a,b" is first cut to c and a, and alphabetic order makes that a, c. Padding is
// added at the end, so both alphabetic and reverse order bring it to the front. padded and
// truncated count values, not parts. After a stop the returned list is empty, so the caller must
// test m_stopped before it takes that for a value without parts.
QStringList TransformSplit::limitedParts(QStringList parts, int minimum, int maximum, int order,
                                         bool delimited, qint64 &padded, qint64 &truncated)
{
    if (delimited) {
        if (parts.size() < minimum) {
            parts.reserve(minimum);
            while (parts.size() < minimum) {
                // Padding to a huge minimum grows for long: let Stop and the memory check act.
                if (parts.size() % 100000 == 0) {
                    emit processed(m_fraction);
                    if (stopRequested) {
                        m_stopped = true;
                        return {};
                    }
                }
                parts.append(QString());
            }
            ++padded;
        } else if (parts.size() > maximum) {
            parts.erase(parts.begin() + maximum, parts.end());
            ++truncated;
        }
    }
    if (order == OrderAlphabetic)
        std::sort(parts.begin(), parts.end());
    else if (order == OrderReverse)
        std::reverse(parts.begin(), parts.end());
    return parts;
}

// Makes one pass over the rows, collecting parts in builders, and puts the result together
// afterwards. For rows, "a,b" followed by "c" gives rowsTaken 0, 0, 1 and the parts a, b, c. For
// columns, the same values fill one builder with a, c and another with b and an empty cell.
Dataset TransformSplit::splitIntoColumnsOrRows(const Dataset &data, ColumnIndex chosen,
                                               const SplitCutter &splitter, bool intoRows,
                                               int order, bool delimited, int minimum, int maximum)
{
    qint64 padded = 0;
    qint64 truncated = 0;
    qint64 dropped = 0;
    const int rowCount = data.rowCount();
    const int width = data.columnCount();
    Dataset result;
    if (intoRows) {
        result.setColumnCount(width);
        result.setRowCount(0);
    }
    // The chosen column is read from the arenas of a compact column (its cells not made); into
    // columns, each new column's parts go straight into a segment of its own (a column begun
    // at a later row starts with empty cells for the rows before).
    ColumnTexts texts(data, chosen);
    std::vector<CompactColumn::TextsBuilder> newColumns;
    // Into rows: the source row of each result row, and each result row's part; the other
    // columns are taken as a selection of those rows (none of their cells made).
    LargeVector<int> rowsTaken;
    CompactColumn::TextsBuilder partTexts;
    int widest = 0;
    for (int r = 0; r < rowCount; ++r) {
        // Kept in a member so that limitedParts can emit the same progress while it pads.
        m_fraction = double(r) / rowCount;
        if (r % 1000 == 0)
            emit processed(m_fraction);
        if (m_stopped || (r % 1000 == 0 && stopRequested)) {
            m_stopped = true;
            return Dataset();
        }
        QStringList rowParts = limitedParts(splitter.split(texts.text(r)), minimum, maximum, order,
                                            delimited, padded, truncated);
        // Tested before the parts are used, as an empty list from a stop would otherwise count as
        // a dropped row.
        if (m_stopped)
            return Dataset();
        if (intoRows) {
            // A row without parts adds nothing to rowsTaken and so disappears from the result.
            if (rowParts.isEmpty())
                ++dropped;
            for (const QString &part : qAsConst(rowParts)) {
                // Many parts per row grow the result for long: let Stop and the memory
                // check act, and keep within the rows a dataset can index.
                const size_t taken = rowsTaken.size();
                if (taken % 100000 == 99999) {
                    emit processed(m_fraction);
                    if (stopRequested) {
                        m_stopped = true;
                        return Dataset();
                    }
                }
                // Tested before the append, so the number of rows still fits the int it is
                // converted to below.
                if (taken == size_t(std::numeric_limits<int>::max())) {
                    m_tooManyRows = true;
                    return Dataset();
                }
                // These two must grow together: entry k of each describes result row k.
                rowsTaken.push_back(r);
                partTexts.append(part);
            }
        } else {
            // The empty cells bring a new builder level with the others at r entries. The loop
            // after it then adds one cell to every builder, so all of them end with rowCount
            // cells.
            while (int(newColumns.size()) < rowParts.size()) {
                newColumns.emplace_back();
                for (int before = 0; before < r; ++before)
                    newColumns.back().append(QString());
            }
            widest = int(newColumns.size());
            for (int i = 0; i < widest; ++i)
                newColumns[size_t(i)].append(i < rowParts.size() ? rowParts.at(i) : QString());
        }
    }
    if (intoRows) {
        // The count is taken first because the next line moves the list away.
        const int resultRows = int(rowsTaken.size());
        CompactColumn::Selector select(std::move(rowsTaken));
        CompactColumns columns;
        columns.reserve(width);
        for (int c = 0; c < width; ++c) {
            // The parts replace the chosen column in its place, while the other columns repeat
            // their cell for each part of the row.
            columns.append(c == chosen.value()
                               ? partTexts.finish()
                               : select.select(*data.compactColumn(ColumnIndex(c))));
        }
        result.setCompactColumns(std::move(columns), resultRows);
        if (data.hasHeader())
            result.setHeader(data.headerNames());
    } else {
        result = data;
        // No column is added when there are no rows or no value gave a part.
        if (widest > 0) {
            emit processed(1.0);
            result.setColumnCount(width + widest);
            if (data.hasHeader()) {
                QStringList names = data.headerNames();
                // There may be fewer header names than columns. Filling up to width first puts the
                // new names over the new columns.
                while (names.size() < width)
                    names.append(QString());
                const QString base = data.columnName(chosen);
                // Numbers start at 1: three parts from a column "Tag" add Tag1, Tag2 and Tag3.
                for (int k = 0; k < widest; ++k)
                    names << base + QString::number(k + 1);
                result.setHeader(names);
            }
        }
        for (int i = 0; i < widest; ++i)
            result.setCompactColumn(ColumnIndex(width + i), newColumns[size_t(i)].finish());
    }
    // Each arg call fills the lowest markers still open, so minimum comes last and replaces both
    // places of %4. The next warning relies on the same order.
    if (padded > 0) {
        m_warnings.append(
            QStringLiteral("%1 %2 split into less than '%3'=%4 value(s), so padded to %4 "
                           "value(s)")
                .arg(padded)
                .arg(rowsWord(padded), QStringLiteral("Min. values"))
                .arg(minimum));
    }
    if (truncated > 0) {
        m_warnings.append(
            QStringLiteral("%1 %2 split into more than '%3'=%4 value(s), so truncated to %4 "
                           "value(s)")
                .arg(truncated)
                .arg(rowsWord(truncated), QStringLiteral("Max. values"))
                .arg(maximum));
    }
    if (dropped > 0) {
        m_warnings.append(QStringLiteral("%1 %2 split into no values, so removed")
                              .arg(intText(dropped, true), rowsWord(dropped)));
    }
    return result;
}

// Works in two passes: the first counts the values of each row and gathers the distinct ones, the
// second writes a column for each of those. For the cells "a,b,a" and "b" split on a comma, the
// columns are a and b; count vectors hold 2, 1 and 0, 1, while multi hot holds 1, 1 and 0, 1. One
// hot instead makes a column for each whole cell.
Dataset TransformSplit::encode(const Dataset &data, ColumnIndex chosen, const SplitCutter &splitter,
                               int mode, bool delimited, int minimum, int maximum)
{
    const int rowCount = data.rowCount();
    QSet<QString> distinct;
    // Holds one table per row, in row order, so the second pass needn't cut the cells again.
    QList<QHash<QString, int>> counts;
    counts.reserve(rowCount);
    // Read from the arenas of a compact column (its cells not made).
    ColumnTexts texts(data, chosen);
    for (int r = 0; r < rowCount; ++r) {
        // This pass covers the first half of the progress and the writing pass the second.
        if (r % 1000 == 0 && progressStops(0.5 * r / rowCount)) {
            m_stopped = true;
            return Dataset();
        }
        const QString cell = texts.text(r);
        // One hot takes the cell as a single value, so an empty cell is a value too and gets its
        // own column.
        const QStringList values = mode == IntoOneHot ? QStringList{cell} : splitter.split(cell);
        QHash<QString, int> rowCounts;
        for (const QString &value : values) {
            ++rowCounts[value];
            distinct.insert(value);
        }
        counts.append(std::move(rowCounts));
    }
    // A QSet has no fixed order; sorting gives the new columns the same order on every run.
    QStringList sorted(distinct.cbegin(), distinct.cend());
    std::sort(sorted.begin(), sorted.end());
    const qint64 found = sorted.size();
    m_info.append(QStringLiteral("%1 distinct value(s) found in column '%2'")
                      .arg(found)
                      .arg(data.columnName(chosen)));
    qint64 extra = 0;
    if (delimited) {
        // The cut goes by sort order, not by how often a value occurs: with 5 values and a maximum
        // of 3 the first three stay. A row holding only omitted values gets zeros throughout.
        if (found > maximum) {
            m_warnings.append(QStringLiteral("%1 value(s) found, so %2 value(s) omitted to keep "
                                             "to maximum of %3 added column(s)")
                                  .arg(found)
                                  .arg(found - maximum)
                                  .arg(maximum));
            sorted.erase(sorted.begin() + maximum, sorted.end());
        } else if (found < minimum) {
            // With 2 values and a minimum of 5, extra is 3. These columns stand for no value and
            // hold only zeros.
            extra = minimum - found;
            m_warnings.append(QStringLiteral("%1 value(s) found, so %2 column(s) added to keep "
                                             "to minimum of %3 added column(s)")
                                  .arg(found)
                                  .arg(extra)
                                  .arg(minimum));
        }
    }

    Dataset result = data;
    const int width = data.columnCount();
    QStringList names = data.columnNames();
    const qint64 newCount = sorted.size() + extra;
    for (qint64 k = 0; k < newCount; ++k) {
        // A wide result grows for long: let Stop and the memory check act.
        if (k % 1000 == 0) {
            emit processed(0.5);
            if (stopRequested) {
                m_stopped = true;
                return Dataset();
            }
        }
        // Extra columns are named by their position from 1: with 4 input columns and 2 values, k =
        // 2 gives "7".
        if (k < sorted.size())
            names << (sorted.at(int(k)).isEmpty() ? QStringLiteral("(empty)") : sorted.at(int(k)));
        else
            names << QString::number(width + k + 1);
    }
    if (newCount > 0)
        result.setColumnCount(int(width + newCount));
    // Set even if the input has no header, since the names are what ties each new column to its
    // value.
    result.setHeader(names);
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    // Each new column is written into a segment of its own.
    std::vector<CompactColumn::TextsBuilder> columns(static_cast<size_t>(newCount));
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0 && progressStops(0.5 + 0.5 * r / rowCount)) {
            m_stopped = true;
            return Dataset();
        }
        const QHash<QString, int> &rowCounts = counts.at(r);
        for (qint64 k = 0; k < newCount; ++k) {
            // A value the row doesn't have is looked up as 0, and the extra columns past the
            // sorted values are 0 without a lookup.
            const int n = k < sorted.size() ? rowCounts.value(sorted.at(int(k))) : 0;
            QString text = zero;
            // Only count vectors show how often a value occurs; both hot encodings write 1 however
            // often it does.
            if (n > 0)
                text = mode == IntoCounts ? QString::number(n) : one;
            columns[size_t(k)].append(text);
        }
    }
    // The offset by width matches the order in which the names were appended.
    for (qint64 k = 0; k < newCount; ++k)
        result.setCompactColumn(ColumnIndex(int(width + k)), columns[size_t(k)].finish());
    return result;
}
