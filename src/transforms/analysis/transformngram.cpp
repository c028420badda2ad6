/*
 * Turns the text of one column into a frequency table of word sequences. For each row that is not
 * skipped, execute() takes a weight, cuts the text into windows through wordNgrams() and
 * splitWords(), and adds the weight to the entry for each window. A hash from the joined text to a
 * position in a vector finds the entry; the vector is then sorted and written out as three
 * columns. Bad numbers in the sum column are collected along the way and reported only after the
 * table is filled.
 */
#include "transforms/analysis/transformngram.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QHash>
#include <QVector>

#include <algorithm>

namespace
{

// These strings are the keys by which createParameters() registers the options and execute() looks
// them up, so both sides have to use the same constant. RowsText is not a key: it is the choice
// shown for no sum column and also the third column's heading in that case.
const QString ColumnName = QStringLiteral("Column");
const QString MinNName = QStringLiteral("Min_N");
const QString MaxNName = QStringLiteral("Max_N");
const QString SumName = QStringLiteral("Sum");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");
const QString DrilldownName = QStringLiteral("Drilldown");
const QString RowsText = QStringLiteral("Rows");

bool isWordCharacter(QChar c)
{
    if (c.isLetter() || c == QLatin1Char('\''))
        return true;
    // Below 0x80 only 0-9 remain to be accepted. Above it the Unicode category decides, so an
    // Arabic-Indic digit belongs to a word while a superscript two, which is not a decimal digit,
    // ends one.
    if (c.unicode() < 0x80)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return c.category() == QChar::Number_DecimalDigit;
}

// One distinct n-gram of a run.
struct Gram {
    // The words joined by single spaces; also the key under which the entry is found, so
    // punctuation between words makes no difference: "red, green" and "red green" share one entry.
    QString text;
    int words = 0;
    double total = 0;
    // Input rows in ascending order without repeats; stays empty unless drilldown is on.
    QList<RowIndex> rows;
};

} // namespace

TransformNgram::TransformNgram()
    : Transform(
          TransformDescriptor(35, QStringLiteral("Ngram"), QStringLiteral("Ngram"),
                              CategoryAnalysis)
              .traits(TransformTrait::Advanced | TransformTrait::KeepsDrilldown)
              .failsOnGoneColumns({ColumnName, SumName})
              .description(QStringLiteral(
                  "Count sequences of consecutive words in text values in the selected column."))
              .keywords({"count", "sequences", "grams", "ngrams", "bigrams", "trigrams", "words",
                         "frequency", "frequencies"}))
{
}

void TransformNgram::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    SourceItem *source = upstream.value(0);

    Parameter *column = addOption(
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), source),
        QStringLiteral("The column in the upstream dataset to count ngrams in."), NotRemembered);
    column->preselectSingleColumn();
    // Both limits are held to 1-9 separately, so a minimum above the maximum can still be entered;
    // execute() checks for that.
    addOption(new Parameter(T::Int, MinNName, QStringLiteral("Minimum N"), 1),
              QStringLiteral("The minimum number of words in the ngram.\nE.g. set to 2 if you "
                             "want to count sequences of 2 words or longer."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(9);
              });
    addOption(new Parameter(T::Int, MaxNName, QStringLiteral("Maximum N"), 5),
              QStringLiteral("The maximum number of words in the ngram.\nE.g. set to 5 if you "
                             "want to count sequences of 5 words or less."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(9);
              });
    addOption(new Parameter(T::SingleColumn, SumName, QStringLiteral("Sum"), source),
              QStringLiteral("Select '%1' to count the number of rows that contain each ngram.\n"
                             "Select a column to sum numeric values in that column for all "
                             "rows containing the ngram.")
                  .arg(RowsText),
              NotRemembered, [](Parameter &option) {
                  option.setNoneText(RowsText);
                  option.setWarnWhenNoneSelected(false);
              });
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), true),
              QStringLiteral("Converts all to lower case if unchecked."), useUserDefaults);
    addOption(new Parameter(T::Bool, DrilldownName, QStringLiteral("allow drilldown"), false),
              QStringLiteral("Allow double click to drilldown in the data table."),
              useUserDefaults);
}

QStringList TransformNgram::splitWords(const QString &text, bool caseSensitive)
{
    QStringList words;
    const int n = text.size();
    int start = -1;
    // Runs one step past the last character so that a word touching the end is closed too. For
    // "Don't stop" (10 characters), i = 5 closes "Don't" and i = 10 closes "stop". The i < n test
    // comes first and keeps at() within the text.
    for (int i = 0; i <= n; ++i) {
        const bool word = i < n && isWordCharacter(text.at(i));
        if (word && start < 0) {
            start = i;
        } else if (!word && start >= 0) {
            const QString w = text.mid(start, i - start);
            words << (caseSensitive ? w : w.toLower());
            start = -1;
        }
    }
    return words;
}

QList<QStringList> TransformNgram::wordNgrams(const QString &text, int minN, int maxN,
                                              bool caseSensitive)
{
    QList<QStringList> grams;
    // A length of 0 would otherwise yield empty windows, one more than there are words.
    if (minN < 1 || maxN < minN)
        return grams;
    const QStringList words = splitWords(text, caseSensitive);
    for (int n = minN; n <= maxN; ++n) {
        // A text of w words gives w - n + 1 windows of length n, and none when n exceeds w. "red
        // green blue" with lengths 1 to 2 gives three single words, then "red green" and "green
        // blue".
        for (int i = 0; i + n <= words.size(); ++i)
            grams << words.mid(i, n);
    }
    return grams;
}

Dataset TransformNgram::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *column = parameter(ColumnName);
    const Parameter *minN = parameter(MinNName);
    const Parameter *maxN = parameter(MaxNName);
    const Parameter *sum = parameter(SumName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    const Parameter *drilldown = parameter(DrilldownName);
    Dataset result;
    qint64 scanned = 0;
    if (!column || !minN || !maxN || !sum || !caseSensitive || !drilldown) {
        m_summary =
            QStringLiteral("%1 ngrams from %2 rows").arg(intText(0, true), intText(0, true));
        return result;
    }
    const Dataset &data = *input;
    // Column numbers count from 1, hence the range checks against columnCount() and the - 1 when a
    // ColumnIndex is made.
    const int number = column->columnNumber().value();
    const int sumNumber = sum->columnNumber().value();
    const bool hasSum = sumNumber >= 1 && sumNumber <= data.columnCount();
    const QString totalName = hasSum ? data.columnName(ColumnIndex(sumNumber - 1)) : RowsText;

    // Without a usable text column the result has no rows but still has its three headed columns,
    // and the item does not fail.
    if (number < 1 || number > data.columnCount()) {
        result.resize(0, 3);
        result.setHeader({QStringLiteral("Ngrams"), QStringLiteral("Words"), totalName});
        m_summary =
            QStringLiteral("%1 ngrams from %2 rows").arg(intText(0, true), intText(0, true));
        return result;
    }
    const int low = minN->intValue();
    const int high = maxN->intValue();
    if (high < low) {
        // A range that holds no length cannot be honoured: the item fails naming it.
        failed = true;
        m_warnings << QStringLiteral("%1 must be >= %2").arg(maxN->label(), minN->label());
        // The input is handed on unchanged together with the failure flag.
        return data;
    }

    const ColumnIndex c(number - 1);
    const ColumnIndex sumColumn(hasSum ? sumNumber - 1 : -1);
    const bool matchCase = caseSensitive->boolValue();
    const bool withDrilldown = drilldown->boolValue();
    QHash<QString, int> indexByText;
    QVector<Gram> grams;
    QStringList pending;
    qint64 nonNumeric = 0;
    const int rowCount = data.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        // Asked at row 0 and then every 1000 rows. Reading covers progress 0 to 0.4, writing the
        // table 0.4 to 0.8.
        if (r % 1000 == 0 && progressStops(0.4 * r / rowCount))
            return stopped(failed);
        // Counted before the skips below, so the summary includes rows with empty text or zero
        // weight.
        ++scanned;
        const RowIndex row(r);
        const QString text = data.cell(row, c).trimmed();
        if (text.isEmpty())
            continue;
        double weight = 1;
        if (hasSum) {
            const QString sumText = data.cell(row, sumColumn).trimmed();
            bool ok = false;
            weight = textToDouble(sumText, true, true, &ok);
            if (!ok) {
                weight = 0;
                ++nonNumeric;
                // Only the first five messages are kept, while nonNumeric goes on counting.
                if (pending.size() < 5) {
                    pending << QStringLiteral("Invalid numeric value '%1' for column '%2' row %3")
                                   .arg(sumText, totalName)
                                   .arg(r + 1);
                }
            }
        }
        // Covers both a real zero and a value that is not numeric. An n-gram found only in such
        // rows gets no entry at all; negative weights do go through.
        if (weight == 0)
            continue;
        const QList<QStringList> windows = wordNgrams(text, low, high, matchCase);
        for (const QStringList &window : windows) {
            const QString key = window.join(QLatin1Char(' '));
            auto it = indexByText.find(key);
            if (it == indexByText.end()) {
                // The hash stores a position, not a pointer, because append() may move the
                // entries. For the same reason the reference below is taken only after the append.
                it = indexByText.insert(key, grams.size());
                Gram gram;
                gram.text = key;
                gram.words = window.size();
                grams.append(gram);
            }
            Gram &gram = grams[it.value()];
            gram.total += weight;
            // Rows are read in ascending order, so comparing with the last one is enough to keep a
            // row from being listed twice when the n-gram occurs in it repeatedly.
            if (withDrilldown && (gram.rows.isEmpty() || gram.rows.last() != row))
                gram.rows.append(row);
        }
    }

    // Longer n-grams first, then larger totals, then the text by code units: the texts are
    // distinct, so the order is total and strict.
    std::sort(grams.begin(), grams.end(), [](const Gram &a, const Gram &b) {
        if (a.words != b.words)
            return a.words > b.words;
        if (a.total != b.total)
            return a.total > b.total;
        return a.text < b.text;
    });

    // Sorting has moved the entries, so the positions in indexByText no longer apply; from here on
    // only grams may be used.
    const int count = grams.size();
    result.resize(count, 3);
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0 && progressStops(0.4 + 0.4 * i / count))
            return stopped(failed);
        const Gram &gram = grams.at(i);
        const RowIndex row(i);
        result.setCell(row, ColumnIndex(0), gram.text);
        result.setCell(row, ColumnIndex(1), QString::number(gram.words));
        result.setCell(row, ColumnIndex(2), doubleText(gram.total, false, -1, true));
        if (withDrilldown)
            result.addDrilldownRows(row, ColumnIndex(), gram.rows);
    }
    // The column's name goes into the heading only when the input has a header.
    const QString first = data.hasHeader() ? QStringLiteral("%1 Ngrams").arg(data.columnName(c))
                                           : QStringLiteral("Ngrams");
    result.setHeader({first, QStringLiteral("Words"), totalName});

    if (nonNumeric > 0) {
        QStringList lines;
        lines << QStringLiteral("'%1' non-numeric %2:")
                     .arg(nonNumeric)
                     .arg(nonNumeric == 1 ? QStringLiteral("value") : QStringLiteral("values"));
        lines << pending;
        // With 7 bad values the warning has a line giving the count, five detail lines and "+ 2
        // others".
        if (nonNumeric > pending.size()) {
            const qint64 others = nonNumeric - pending.size();
            lines << QStringLiteral("+ %1 %2").arg(others).arg(
                others == 1 ? QStringLiteral("other") : QStringLiteral("others"));
        }
        m_warnings << lines;
    }
    m_summary =
        QStringLiteral("%1 ngrams from %2 rows").arg(intText(count, true), intText(scanned, true));
    return result;
}
