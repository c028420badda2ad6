/*
 * Gives each distinct text of one column a numbered pseudonym and writes these into a new column
 * at the right. execute passes over the rows twice: first to collect the distinct texts, then,
 * once the pseudonyms are drawn, to write them. Between the passes the sorted texts are drawn in
 * an order set by the seed, with RemainingPositions finding and removing each drawn one, while the
 * numbers simply count up from the start value. The same texts, row count and options therefore
 * give the same pseudonyms on each run.
 */
#include "transforms/column/transformpseudonym.h"

#include "data/columnnumbering.h"
#include "data/compactcolumn.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace
{

const QString AutoNewNameName = QStringLiteral("Auto_New_Name");
const QString NewNameName = QStringLiteral("New_Name");
const QString ColumnName = QStringLiteral("Column");
const QString PrefixName = QStringLiteral("Prefix");
const QString StartAtName = QStringLiteral("Start_At");
const QString SeedName = QStringLiteral("Seed");
const int SeedLimit = 999999;

// The positions 0..n-1 still to be drawn, in order; finds the k-th remaining one and removes
// it in logarithmic time (a Fenwick tree of ones). Gives the same sequence as removing from
// an ordered list.
class RemainingPositions
{
public:
    explicit RemainingPositions(int n) : m_tree(n + 1, 0), m_size(n)
    {
        // Builds the tree in linear time: when i is reached, its node already holds the sums of
        // its children, so it can be passed on to the parent at once. Index 0 is unused, since the
        // steps by lowest set bit need indices from 1.
        for (int i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            const int parent = i + (i & -i);
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        // The largest power of two not above n, where the search in take starts; for n = 5 it is
        // 4.
        m_step = 1;
        while (m_step * 2 <= n)
            m_step *= 2;
    }
    // Removes and returns the position of the k-th (0-based) remaining one.
    int take(int k)
    {
        // Walks down the tree to the largest index whose prefix sum is still below k + 1; the
        // wanted entry is the next one. k must be from 0 to the number remaining less one. With n
        // = 5 and k = 2, step 4 is refused (4 is not below 3), step 2 is taken and leaves 1, step
        // 1 is refused, and the result is position 2. A second take(2) then gives 3.
        int position = 0;
        int left = k + 1;
        for (int step = m_step; step > 0; step /= 2) {
            const int next = position + step;
            if (next <= m_size && m_tree[next] < left) {
                position = next;
                left -= m_tree[next];
            }
        }
        // The entry found has tree index position + 1, and each node whose sum covers it loses
        // one, so later searches skip it.
        for (int i = position + 1; i <= m_size; i += i & -i)
            m_tree[i] -= 1;
        return position;
    }

private:
    QVector<int> m_tree;
    int m_size;
    int m_step = 1;
};

} // namespace

TransformPseudonym::TransformPseudonym()
    : Transform(TransformDescriptor(42, QStringLiteral("Pseudonym"), QStringLiteral("Pseudonym"),
                                    CategoryColumn)
                    .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
                    .mayBeEmpty({PrefixName})
                    .leavesOutGoneColumns({ColumnName})
                    .description(QStringLiteral("Pseudonymise values in the selected column."))
                    .keywords({"pseudonymise", "pseudonymize", "pseudonymisation",
                               "pseudonymization", "anonymous", "anonymise", "anonymize",
                               "anonymisation", "anonymization", "private", "privacy", "masking",
                               "hashing", "encoding", "labelling", "psuedonym"}))
{
}

int TransformPseudonym::fillWidth(qint64 rows)
{
    int width = 0;
    qint64 power = 1;
    // For 1000 rows the power reaches 1000 after three steps, giving 3; 1001 rows give 4, and one
    // row gives 0.
    while (power < rows) {
        power *= 10;
        ++width;
    }
    return width;
}

void TransformPseudonym::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(
        new Parameter(T::Bool, AutoNewNameName, QStringLiteral("automatic new column name"), true),
        QStringLiteral("Uncheck to manually set the new column name."), useUserDefaults);
    addOption(new Parameter(T::Text, NewNameName, QStringLiteral("New column name"),
                            QStringLiteral("Pseudonym")),
              QStringLiteral("The name for the new column."), NotRemembered);
    auto *column =
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0));
    column->preselectSingleColumn();
    addOption(column, QStringLiteral("The column in the dataset to pseudonymize."), NotRemembered);
    addOption(new Parameter(T::Text, PrefixName, QStringLiteral("Prefix"), QStringLiteral("ID-")),
              QStringLiteral("Prefix for the pseudonym. Can be empty."), useUserDefaults);
    addOption(new Parameter(T::Int, StartAtName, QStringLiteral("Start at"), 1),
              QStringLiteral("Start pseudonym numbering at this value."), useUserDefaults,
              [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(999999999);
              });
    // The default seed is taken from the clock and lies between 0 and 999998, so transforms
    // created at different seconds mostly start with different orders.
    const int seed = int(QDateTime::currentSecsSinceEpoch() % SeedLimit);
    addOption(new Parameter(T::Int, SeedName, QStringLiteral("Random seed"), seed),
              QStringLiteral("The seed for the pseudo-random number generator.\nSet between %1 "
                             "and %2.\nUsed for randomizing the order pseudonyms are assigned.")
                  .arg(0)
                  .arg(SeedLimit),
              NotRemembered, [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(SeedLimit);
              });
}

QList<QPair<QString, bool>> TransformPseudonym::parameterStates() const
{
    const Parameter *automatic = parameter(AutoNewNameName);
    if (!automatic || !parameter(NewNameName))
        return {};
    return {{NewNameName, !automatic->boolValue()}};
}

Dataset TransformPseudonym::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *automatic = parameter(AutoNewNameName);
    const Parameter *newName = parameter(NewNameName);
    const Parameter *columnOption = parameter(ColumnName);
    const Parameter *prefixOption = parameter(PrefixName);
    const Parameter *startOption = parameter(StartAtName);
    const Parameter *seedOption = parameter(SeedName);
    if (!automatic || !newName || !columnOption || !prefixOption || !startOption || !seedOption)
        return Dataset();

    Dataset result = *input;
    result.addColumn();
    const ColumnIndex target = result.lastColumn();
    const int rowCount = input->rowCount();
    const int number = columnOption->columnNumber().value();
    qint64 written = 0;
    // A column number outside the input skips the drawing: the new column is still added and
    // named, and the summary counts 0 rows.
    if (number >= 1 && number <= input->columnCount()) {
        const ColumnIndex column(number - 1);
        const QString prefix = prefixOption->stringValue();
        const qint64 start = startOption->intValue();
        const int width = fillWidth(rowCount);

        // The column is read from the arenas of a compact column (its cells not made), and the
        // pseudonyms are written into a segment of their own.
        ColumnTexts texts(*input, column);
        QSet<QString> seen;
        for (int r = 0; r < rowCount; ++r) {
            if (r % 1000 == 0 && progressStops(0.4 * r / rowCount))
                return stopped(failed);
            // An empty cell counts as a text like the others and gets a pseudonym too.
            seen.insert(texts.text(r));
        }
        QStringList distinct(seen.begin(), seen.end());
        // The iteration order of a QSet can differ between runs, so the texts are sorted to let
        // the seed alone decide the assignment.
        std::sort(distinct.begin(), distinct.end());
        const int count = distinct.size();

        QRandomGenerator generator(quint32(seedOption->intValue()));
        RemainingPositions remaining(count);
        // Each distinct text's pseudonym, built once.
        QHash<QString, QString> pseudonyms;
        pseudonyms.reserve(count);
        const auto pseudonymOf = [&](qint64 draw) {
            QString text = QString::number(start + draw);
            // The width comes from the row count, not from the count of distinct texts. With 12
            // rows it is 2, so number 7 becomes 07; a number with more digits than the width is
            // kept whole.
            if (text.size() < width)
                text.prepend(QString(width - text.size(), QLatin1Char('0')));
            return prefix + text;
        };
        // The three phases take 0.4, 0.2 and 0.4 of the progress range.
        for (int s = 0; s < count; ++s) {
            if (s % 1000 == 0 && progressStops(0.4 + 0.2 * s / count))
                return stopped(failed);
            const int left = count - s;
            // Scales a 32-bit random number to 0..left-1 by multiplying and keeping the upper
            // half: with left = 4 and 2147483648 drawn, k is 2. The product needs 64 bits. The
            // last remaining text needs no random number.
            const int k = left == 1 ? 0 : int((quint64(left) * generator.generate()) >> 32);
            // The random choice picks the text, while the number is the draw's own index s, so the
            // numbers used run without gaps from start to start + count - 1.
            pseudonyms.insert(distinct.at(remaining.take(k)), pseudonymOf(s));
        }

        CompactColumn::TextsBuilder named;
        for (int r = 0; r < rowCount; ++r) {
            if (r % 1000 == 0 && progressStops(0.6 + 0.4 * r / rowCount))
                return stopped(failed);
            // The lookup finds an entry for every row, because the first pass collected the texts
            // of these same rows.
            named.append(pseudonyms.value(texts.text(r)));
            ++written;
        }
        result.setCompactColumn(target, named.finish());
        m_info << QStringLiteral("%1 %2 pseudonymized with %3 %4 ")
                      .arg(intText(written, true))
                      .arg(written == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                      .arg(intText(count, true))
                      .arg(count == 1 ? QStringLiteral("pseudonym") : QStringLiteral("pseudonyms"));
    }

    // The names are read after the column was added, so the last entry belongs to the new column.
    // Setting the full list also fixes the names shown by an input without a header.
    QStringList names = result.columnNames();
    QString name = newName->stringValue();
    if (automatic->boolValue()) {
        // The automatic name joins the source column's name and the display name with a hyphen;
        // without a valid column it is the display name alone.
        name = number >= 1 && number <= input->columnCount()
                   ? QStringLiteral("%1-%2").arg(names.at(number - 1), displayName())
                   : displayName();
    }
    names.last() = name;
    result.setHeader(names);
    m_summary = QStringLiteral("%1 %2 pseudonymized")
                    .arg(intText(written, true))
                    .arg(written == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    return result;
}
