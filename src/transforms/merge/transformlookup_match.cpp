#include "transforms/merge/transformlookup.h"

#include "app/optiondefaults.h"
#include "app/runstate.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/largearray.h"
#include "data/numbertext.h"
#include "data/textbuffermap.h"
#include "data/textsimilarity.h"
#include "transform/keycolumns.h"
#include "transforms/merge/keyindex.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <vector>

// The three matchers of Lookup (exact, fuzzy, comparison) and the writing of one row's
// result.

namespace
{

const QString TopKeyLabel = QStringLiteral("Top key column");
const QString BottomKeyLabel = QStringLiteral("Bottom key column");

const int ProgressStep = 1000;
const int FuzzyProgressStep = 10;
const int ListedLines = 5;

const int MatchNotExact = 15;

// How a comparison match type compares: its operator and whether the bottom key is the
// value (bottom first) or the operand.
struct ComparisonKind {
    int op;
    bool bottomFirst;
};

ComparisonKind comparisonKind(int type)
{
    switch (type) {
    case 2:
        return {CompareEqual, true};
    case 3:
        return {CompareContains, true};
    case 4:
        return {CompareStartsWith, true};
    case 5:
        return {CompareEndsWith, true};
    case 6:
        return {CompareGreater, true};
    case 7:
        return {CompareGreaterOrEqual, true};
    case 8:
        return {CompareMatchesRegex, true};
    case 9:
        return {CompareContains, false};
    case 10:
        return {CompareStartsWith, false};
    case 11:
        return {CompareEndsWith, false};
    case 12:
        return {CompareGreater, false};
    case 13:
        return {CompareGreaterOrEqual, false};
    case 14:
        return {CompareMatchesRegex, false};
    case 16:
        return {CompareNotEqual, true};
    case 17:
        return {CompareNotContains, true};
    case 18:
        return {CompareNotStartsWith, true};
    case 19:
        return {CompareNotEndsWith, true};
    case 20:
        return {CompareNotContains, false};
    case 21:
        return {CompareNotStartsWith, false};
    case 22:
        return {CompareNotEndsWith, false};
    default:
        return {-1, true};
    }
}

bool isOrdering(int op)
{
    return op == CompareEqual || op == CompareNotEqual || op == CompareGreater ||
           op == CompareGreaterOrEqual;
}

QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

// One key column read once for the comparison types: the prepared text and, for the
// ordering operators, the date and number each cell reads as.
struct KeyColumn {
    QVector<QString> texts;
    QVector<qint64> days; // Julian day, or a value of no meaning when !isDate
    QVector<double> numbers;
    QVector<bool> isDate;
    QVector<bool> isNumber;

    void read(const Dataset &data, ColumnIndex column, bool caseSensitive, bool ordering,
              const QString &dateFormat)
    {
        const int n = data.rowCount();
        texts.resize(n);
        if (ordering) {
            days.resize(n);
            numbers.resize(n);
            isDate.resize(n);
            isNumber.resize(n);
        }
        for (int r = 0; r < n; ++r) {
            const QString &cell = data.cell(RowIndex(r), column);
            texts[r] = caseSensitive ? cell : cell.toLower();
            if (!ordering)
                continue;
            // Dates and numbers are read from the cell as written: case does not change
            // them, and month names read more surely in their own case.
            const QDate date = dateFormat.isEmpty() ? QDate() : textToDate(cell, dateFormat);
            isDate[r] = date.isValid();
            days[r] = date.isValid() ? date.toJulianDay() : 0;
            bool ok = false;
            numbers[r] = textToDouble(cell, false, true, &ok);
            isNumber[r] = ok;
        }
    }
};

// The order of value against operand as the comparison operators see it: as dates when
// both read as dates, else as numbers when both read as numbers, else as texts.
int orderOf(const KeyColumn &values, int v, const KeyColumn &operands, int o)
{
    if (values.isDate[v] && operands.isDate[o]) {
        const qint64 a = values.days[v];
        const qint64 b = operands.days[o];
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (values.isNumber[v] && operands.isNumber[o]) {
        const double a = values.numbers[v];
        const double b = operands.numbers[o];
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return QString::compare(values.texts[v], operands.texts[o], Qt::CaseSensitive);
}

bool compareText(int op, const QString &value, const QString &operand)
{
    // An empty operand is contained in, starts and ends every text, an empty one too; QString
    // says otherwise when only one side is null, so it is decided here.
    if (operand.isEmpty()) {
        switch (op) {
        case CompareContains:
        case CompareStartsWith:
        case CompareEndsWith:
            return true;
        case CompareNotContains:
        case CompareNotStartsWith:
        case CompareNotEndsWith:
            return false;
        default:
            break;
        }
    }
    switch (op) {
    case CompareContains:
        return value.contains(operand);
    case CompareNotContains:
        return !value.contains(operand);
    case CompareStartsWith:
        return value.startsWith(operand);
    case CompareNotStartsWith:
        return !value.startsWith(operand);
    case CompareEndsWith:
        return value.endsWith(operand);
    case CompareNotEndsWith:
        return !value.endsWith(operand);
    default:
        return false;
    }
}

// The date format that reads most of the column's first 50 values, also when it does not
// read them all; empty when none reads any or no formats are set.
QString columnDateFormat(const Dataset &data, ColumnIndex column, const QStringList &formats)
{
    QString format;
    if (formats.isEmpty())
        return format;
    data.guessDateFormat(column, formats, &format, 50);
    if (format.isEmpty())
        return format;
    // A format that reads none of the sample is no date format for this column.
    for (int r = 0, seen = 0; r < data.rowCount() && seen < 50; ++r) {
        const QString &cell = data.cell(RowIndex(r), column);
        if (cell.isEmpty())
            continue;
        ++seen;
        if (textToDate(cell, format).isValid())
            return format;
    }
    return QString();
}

// Appends value to values unless it is there already (exact text).
void addDistinct(QStringList &values, const QString &value)
{
    if (!values.contains(value))
        values.append(value);
}

} // namespace

void TransformLookup::writeMatch(Run &run, int row, const QStringList &values)
{
    if (values.size() == 1) {
        writeMatch(run, row, values.first());
        return;
    }
    // Joined values are new texts: equal ones share their characters through the pool.
    writeMatch(run, row, run.result->internedText(run.newColumn, values.join(run.delimiter)));
}

void TransformLookup::writeMatch(Run &run, int row, const QString &value)
{
    ++run.matched;
    run.cells[row] = value;
}

void TransformLookup::writeMiss(Run &run, int row)
{
    ++run.unmatched;
    const QString &key = run.top->cell(RowIndex(row), run.topKey);
    if (run.unmatched <= ListedLines)
        run.missLines.append(QStringLiteral("'%1' at row %2").arg(key, intText(row + 1, true)));
    run.cells[row] = run.useNoMatchValue
                         ? run.result->internedText(run.newColumn,
                                                    run.top->substituteColumnVariables(
                                                        run.names, RowIndex(row), run.noMatchText))
                         : key;
}

bool TransformLookup::matchExact(Run &run)
{
    const Dataset &top = *run.top;
    const Dataset &bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();

    // Every key is hashed once: the distinct bottom keys are numbered as groups in order of
    // their first row, the top keys only looked up (-1: no such key), on the idle cores and
    // from the arenas of compact columns.
    LargeVector<int> bottomGroups(static_cast<size_t>(b));
    LargeVector<int> topGroups(static_cast<size_t>(t));
    KeyIndex keys(b);
    if (!groupKeys(bottom, run.bottomKey, run.caseSensitive, bottomGroups.data(), top, run.topKey,
                   topGroups.data(), keys, progressCallback(0.0, 0.9)))
        return false;
    const int groups = keys.size();

    // What each group writes, as a row of `values`: "First" takes the group's first bottom
    // row (rows ignored as empty give none), so the new column selects rows of the bottom
    // value column and no text is copied; "All" joins every distinct value in bottom row order
    // into one text per group. -1: the group has no value, and its top rows are misses.
    std::vector<int> valueRow(size_t(groups), -1);
    std::shared_ptr<const CompactColumn> values;
    if (!run.allValues) {
        for (int r = 0; r < b; ++r) {
            int &first = valueRow[size_t(bottomGroups[size_t(r)])];
            if (first < 0 && !run.ignored(r))
                first = r;
        }
        values = bottom.compactColumn(run.bottomValue);
    } else {
        std::vector<QStringList> lists(static_cast<size_t>(groups));
        const QString *bottomValues = bottom.columnCells(run.bottomValue).constData();
        for (int r = 0; r < b; ++r) {
            if (!run.ignored(r))
                addDistinct(lists[size_t(bottomGroups[size_t(r)])], bottomValues[r]);
        }
        std::vector<QString> written;
        for (int g = 0; g < groups; ++g) {
            const QStringList &list = lists[size_t(g)];
            if (list.isEmpty())
                continue;
            valueRow[size_t(g)] = int(written.size());
            written.push_back(list.size() == 1 ? list.first() : list.join(run.delimiter));
        }
        values = CompactColumn::ofTexts(written.data(), int(written.size()));
    }

    // The new column selects, per top row, a row of the values or of what misses write after
    // them: the top key ("Leave unchanged"), the no-match value once (a plain text) or once per
    // miss (a text with column variables); an empty no-match value is an empty cell.
    const int valueRows = values->rowCount();
    const bool keyOnMiss = !run.useNoMatchValue;
    const bool missPerRow = run.useNoMatchValue && run.noMatchText.contains(QLatin1String("$("));
    std::vector<QString> missTexts;
    CompactColumn::Reader topKeys(*top.compactColumn(run.topKey));
    LargeVector<int> rows(static_cast<size_t>(t));
    for (int r = 0; r < t; ++r) {
        if (r % (64 * ProgressStep) == 0 && progressStops(0.9 + 0.1 * r / t))
            return false;
        const int group = topGroups[size_t(r)];
        const int row = group < 0 ? -1 : valueRow[size_t(group)];
        if (row >= 0) {
            rows[size_t(r)] = row;
            continue;
        }
        if (++run.unmatched <= ListedLines) {
            run.missLines.append(QStringLiteral("'%1' at row %2")
                                     .arg(topKeys.text(r).toString(), intText(r + 1, true)));
        }
        if (keyOnMiss) {
            rows[size_t(r)] = valueRows + r;
        } else if (missPerRow) {
            rows[size_t(r)] = valueRows + int(missTexts.size());
            missTexts.push_back(
                top.substituteColumnVariables(run.names, RowIndex(r), run.noMatchText));
        } else {
            rows[size_t(r)] = run.noMatchText.isEmpty() ? -1 : valueRows;
        }
    }
    run.matched = t - run.unmatched;
    std::shared_ptr<const CompactColumn> source = values;
    if (run.unmatched > 0 && (keyOnMiss || !run.noMatchText.isEmpty())) {
        std::shared_ptr<const CompactColumn> misses;
        if (keyOnMiss)
            misses = top.compactColumn(run.topKey);
        else if (missPerRow)
            misses = CompactColumn::ofTexts(missTexts.data(), int(missTexts.size()));
        else
            misses = CompactColumn::ofTexts(&run.noMatchText, 1);
        source = CompactColumn::Joiner().join(*values, *misses);
    }
    run.result->setCompactColumn(run.newColumn,
                                 CompactColumn::Selector(std::move(rows)).select(*source));

    if (!run.allValues) {
        // The groups numbered every bottom row's key: counted, they give the repeated keys.
        reportRepeatedKeys(
            m_warnings, BottomKeyLabel, rowsPerGroup(bottomGroups.data(), b, groups),
            [&keys](int g) { return keys.key(g); }, run.caseSensitive);
    }
    return true;
}

bool TransformLookup::matchFuzzy(Run &run)
{
    const Dataset &top = *run.top;
    const Dataset &bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const int minimum = run.fuzziness;

    // Bottom keys prepared once; a key whose length differs from the top key's by more
    // than the edit budget of the longer one can never reach the closeness.
    std::vector<QString> keys(size_t(std::max(b, 0)));
    std::vector<bool> skipped(size_t(std::max(b, 0)));
    for (int r = 0; r < b; ++r) {
        keys[size_t(r)] = run.key(bottom, r, run.bottomKey);
        skipped[size_t(r)] = run.ignored(r);
    }

    QSet<QString> noMatch;
    QHash<QString, QStringList> cache;
    qint64 comparisons = 0;
    for (int r = 0; r < t; ++r) {
        if (r % FuzzyProgressStep == 0 && progressStops(double(r) / t))
            return false;
        const QString key = run.key(top, r, run.topKey);
        if (noMatch.contains(key)) {
            writeMiss(run, r);
            continue;
        }
        const auto cached = cache.constFind(key);
        if (cached != cache.constEnd()) {
            writeMatch(run, r, cached.value());
            continue;
        }
        const qint64 length = key.size();
        QStringList values;
        int best = -1;
        for (int k = 0; k < b; ++k) {
            if (++comparisons % ProgressStep == 0) {
                if (stopAt(0, (double(r) + double(k) / b) / t))
                    return false;
            }
            if (skipped[size_t(k)])
                continue;
            const QString &other = keys[size_t(k)];
            const qint64 longer = std::max<qint64>(length, other.size());
            const qint64 budget = (100 - minimum) * longer / 100;
            if (std::abs(length - qint64(other.size())) > budget)
                continue;
            const int score = similarityPercent(key, other, minimum);
            if (score < minimum)
                continue;
            const QString &value = bottom.cell(RowIndex(k), run.bottomValue);
            if (run.fuzzyMode == 2) {
                addDistinct(values, value);
            } else if (score > best) {
                values = QStringList{value};
                best = score;
            } else if (score == best && run.fuzzyMode == 1) {
                addDistinct(values, value);
            }
        }
        if (values.isEmpty()) {
            noMatch.insert(key);
            writeMiss(run, r);
        } else {
            cache.insert(key, values);
            writeMatch(run, r, values);
        }
    }
    return true;
}

bool TransformLookup::matchComparison(Run &run)
{
    const Dataset &top = *run.top;
    const Dataset &bottom = *run.bottom;
    const int t = top.rowCount();
    const int b = bottom.rowCount();
    const ComparisonKind kind = comparisonKind(run.matchType);
    const bool notExact = run.matchType == MatchNotExact;
    const bool regex = kind.op == CompareMatchesRegex;
    const bool ordering = isOrdering(kind.op);

    QString topFormat;
    QString bottomFormat;
    if (ordering) {
        const QStringList formats =
            settings() ? OptionDefaults(*settings()).dateFormatList() : QStringList();
        topFormat = columnDateFormat(top, run.topKey, formats);
        bottomFormat = columnDateFormat(bottom, run.bottomKey, formats);
        if (topFormat.isEmpty() || bottomFormat.isEmpty())
            topFormat = bottomFormat = QString();
    }
    KeyColumn topKeys;
    KeyColumn bottomKeys;
    topKeys.read(top, run.topKey, run.caseSensitive, ordering, topFormat);
    bottomKeys.read(bottom, run.bottomKey, run.caseSensitive, ordering, bottomFormat);
    std::vector<bool> skipped(size_t(std::max(b, 0)));
    for (int r = 0; r < b; ++r)
        skipped[size_t(r)] = run.ignored(r);

    // Patterns come from the operand's cells as written (lower-casing would turn \D into
    // \d); the case flag goes to the expression. Each distinct pattern compiles once.
    const Dataset &patternData = kind.bottomFirst ? top : bottom;
    const ColumnIndex patternColumn = kind.bottomFirst ? run.topKey : run.bottomKey;
    std::vector<QRegularExpression> expressions;
    std::vector<int> patternOf;
    if (regex) {
        const int n = patternData.rowCount();
        patternOf.resize(size_t(n));
        QHash<QString, int> compiled;
        QStringList badLines;
        qint64 bad = 0;
        const auto options = run.caseSensitive ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption;
        for (int r = 0; r < n; ++r) {
            const QString &pattern = patternData.cell(RowIndex(r), patternColumn);
            const auto found = compiled.constFind(pattern);
            if (found != compiled.constEnd()) {
                patternOf[size_t(r)] = found.value();
                continue;
            }
            QRegularExpression expression(pattern, options);
            int index = -1;
            if (expression.isValid()) {
                expression.optimize();
                index = int(expressions.size());
                expressions.push_back(expression);
            } else if (++bad <= ListedLines) {
                badLines.append(QStringLiteral("'%1' at row %2: %3")
                                    .arg(pattern, intText(r + 1, true), expression.errorString()));
            }
            compiled.insert(pattern, index);
            patternOf[size_t(r)] = index;
        }
        if (bad > 0) {
            m_warnings.append(
                QStringLiteral("%1 invalid regular %2 in the %3 (they match nothing):")
                    .arg(intText(bad, true),
                         plural(bad, QStringLiteral("expression"), QStringLiteral("expressions")),
                         kind.bottomFirst ? TopKeyLabel : BottomKeyLabel));
            m_warnings += badLines;
            if (bad > ListedLines) {
                const qint64 rest = bad - ListedLines;
                m_warnings.append(
                    QStringLiteral("+ %1 other %2")
                        .arg(intText(rest, true), plural(rest, QStringLiteral("expression"),
                                                         QStringLiteral("expressions"))));
            }
        }
    }

    const auto matches = [&](int topRow, int bottomRow) {
        if (notExact)
            return topKeys.texts[topRow] != bottomKeys.texts[bottomRow];
        const int v = kind.bottomFirst ? bottomRow : topRow;
        const int o = kind.bottomFirst ? topRow : bottomRow;
        const KeyColumn &values = kind.bottomFirst ? bottomKeys : topKeys;
        const KeyColumn &operands = kind.bottomFirst ? topKeys : bottomKeys;
        if (regex) {
            const int pattern = patternOf[size_t(o)];
            if (pattern < 0)
                return false;
            const Dataset &valueData = kind.bottomFirst ? bottom : top;
            const ColumnIndex valueColumn = kind.bottomFirst ? run.bottomKey : run.topKey;
            return valueData.cell(RowIndex(v), valueColumn).contains(expressions[size_t(pattern)]);
        }
        if (ordering) {
            const int order = orderOf(values, v, operands, o);
            switch (kind.op) {
            case CompareEqual:
                return order == 0;
            case CompareNotEqual:
                return order != 0;
            case CompareGreater:
                return order > 0;
            default:
                return order >= 0;
            }
        }
        return compareText(kind.op, values.texts[v], operands.texts[o]);
    };

    qint64 comparisons = 0;
    for (int r = 0; r < t; ++r) {
        if (r % ProgressStep == 0 && progressStops(double(r) / t))
            return false;
        // A pattern that did not compile matches nothing: no scan for it.
        const bool hopeless = regex && kind.bottomFirst && patternOf[size_t(r)] < 0;
        QStringList values;
        for (int k = 0; k < b && !hopeless; ++k) {
            if (++comparisons % ProgressStep == 0) {
                if (stopAt(0, (double(r) + double(k) / b) / t))
                    return false;
            }
            if (skipped[size_t(k)] || !matches(r, k))
                continue;
            const QString &value = bottom.cell(RowIndex(k), run.bottomValue);
            if (!run.allValues) {
                values.append(value);
                break;
            }
            addDistinct(values, value);
        }
        if (values.isEmpty())
            writeMiss(run, r);
        else
            writeMatch(run, r, values);
    }
    return true;
}
