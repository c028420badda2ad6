/*
 * Reduces a dataset to a chosen number of rows, picked evenly, from either end, or at random.
 * execute first settles the cases that return the whole input, then collects row indexes in
 * ascending order and appends those rows together, so the result keeps the input's row order in
 * every mode. The quality mode draws through qualityDraw and RowPool, while the speed mode makes
 * one pass over the rows. Both random modes take their seed from the options, so the same input
 * and options select the same rows.
 */
#include "transforms/row/transformsample.h"

#include "data/columncells.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "transforms/row/conditionchecks.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

namespace
{

const QString RowsName = QStringLiteral("Rows");
const QString SpreadName = QStringLiteral("Spread");
const QString SeedName = QStringLiteral("Seed");
const QString DisableName = QStringLiteral("Disable");

// Positions in the choice list that createParameters passes for "Spread"; the two must keep the
// same order.
enum Spread { Evenly = 0, Top = 1, Bottom = 2, RandomQuality = 3, RandomSpeed = 4 };

const int MaximumSeed = 999999;

// The pool of remaining rows as a Fenwick tree of 0/1 counts: finding the entry at a
// position among those left and removing it both take log n steps, so k draws cost
// k log n instead of moving up to n entries per draw.
class RowPool
{
public:
    // Each slot passes its finished sum on to its parent, so the tree is built in a single pass.
    // For n = 6, slots 1 to 6 end up as 1, 2, 1, 4, 1, 2.
    explicit RowPool(int n) : m_tree(n + 1, 0)
    {
        for (int i = 1; i <= n; ++i) {
            m_tree[i] += 1;
            const int parent = i + (i & -i);
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        m_top = 1;
        while (m_top * 2 <= n)
            m_top *= 2;
    }

    // Removes and returns the row at 0-based `position` among the rows left.
    int take(int position)
    {
        // `position` must be at least 0 and below the number of rows left. With 6 rows, take(3)
        // steps over slots 2 and 3 and returns row 3; a second take(3) steps over slot 4, which
        // now counts 3, and returns row 4.
        int index = 0;
        int left = position + 1;
        for (int step = m_top; step > 0; step /= 2) {
            const int next = index + step;
            // The size test is needed when n is not a power of two, as index + step can then pass
            // the last slot. The strict comparison stops short of the slot that contains the
            // wanted row.
            if (next < m_tree.size() && m_tree[next] < left) {
                index = next;
                left -= m_tree[next];
            }
        }
        const int row = index; // 0-based row of the 1-based tree slot index + 1
        // Adding the lowest set bit visits each slot whose sum includes this row, so later
        // searches no longer count it.
        for (int i = index + 1; i < m_tree.size(); i += i & -i)
            m_tree[i] -= 1;
        return row;
    }

private:
    // Slot 0 is unused. Slot i holds the number of rows left among the last (i & -i) slots ending
    // at i.
    QVector<int> m_tree;
    // The first step of the search in take(), a power of two that is then halved down to 1.
    int m_top = 1;
};

} // namespace

TransformSample::TransformSample()
    : Transform(
          TransformDescriptor(52, QStringLiteral("Sample"), QStringLiteral("Sample"), CategoryRow)
              .description(QStringLiteral("Keep a subset of rows."))
              .keywords({"samples", "sampling", "randomly", "evenly", "top", "bottom", "from",
                         "selects", "take", "less", "reduce"}))
{
}

void TransformSample::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;
    addOption(new Parameter(T::Int, RowsName, QStringLiteral("Rows"), 100),
              QStringLiteral("The number of rows to sample from the upstream dataset. If "
                             "greater than or equal to the number of input rows, then the "
                             "input and output will be the same."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(Parameter::DefaultMaximumInt);
              });
    addOption(new Parameter(T::Selection, SpreadName, QStringLiteral("Select"),
                            QStringLiteral("Evenly"),
                            QStringList{"Evenly", "Top", "Bottom", "Randomly (for quality)",
                                        "Randomly (for speed)"}),
              QStringLiteral("How to sample from the upstream dataset."), useUserDefaults);
    // The default seed follows the clock and lies between 0 and 999998, so samples created at
    // different seconds usually start with different seeds.
    const int seed = int(QDateTime::currentSecsSinceEpoch() % MaximumSeed);
    addOption(new Parameter(T::Int, SeedName, QStringLiteral("Random seed"), seed),
              QStringLiteral("The seed for the pseudo-random number generator. Set between %1 "
                             "and %2. Only used when sampling randomly.")
                  .arg(0)
                  .arg(MaximumSeed),
              NotRemembered, [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(MaximumSeed);
              });
    addOption(new Parameter(T::Bool, DisableName, QStringLiteral("disable sampling"), false),
              QStringLiteral("Check to disable sampling (which means that transform does "
                             "nothing)."),
              NotRemembered, [](Parameter &option) { option.setWarnWhenChecked(true); });
}

QList<QPair<QString, bool>> TransformSample::parameterStates() const
{
    const Parameter *disable = parameter(DisableName);
    const Parameter *spread = parameter(SpreadName);
    if (!disable || !spread)
        return {};
    const bool on = !disable->boolValue();
    const int mode = spread->selectionIndex();
    // The seed is on only for the two random modes, and "Disable" itself stays on so that sampling
    // can be switched back on.
    return {{RowsName, on},
            {SpreadName, on},
            {SeedName, on && (mode == RandomQuality || mode == RandomSpeed)},
            {DisableName, true}};
}

// Draws k different rows, or all n when k is larger, because each drawn row leaves the pool.
QVector<int> TransformSample::qualityDraw(int n, int k, quint32 seed)
{
    QVector<int> chosen;
    if (n <= 0 || k <= 0)
        return chosen;
    k = std::min(k, n);
    chosen.reserve(k);
    RowPool pool(n);
    QRandomGenerator generator(seed);
    for (int i = 0; i < k; ++i) {
        const quint64 size = quint64(n - i);
        const quint32 x = generator.generate();
        // Multiplying and taking the upper 32 bits maps x to 0 up to size - 1, which is the range
        // take() needs. With 10 rows left and x = 2147483648, the position is 5.
        chosen.append(pool.take(int((size * x) >> 32)));
    }
    // The draws come in random order; sorting restores the order of the input.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

Dataset TransformSample::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Parameter *rowsOption = parameter(RowsName);
    const Parameter *spread = parameter(SpreadName);
    const Parameter *seedOption = parameter(SeedName);
    const Parameter *disable = parameter(DisableName);
    if (inputs.size() != 1 || !inputs.first() || !rowsOption || !spread || !seedOption || !disable)
        return Dataset();
    const Dataset &data = *inputs.first()->dataset();
    const int n = data.rowCount();

    Dataset result;
    // Tested before the spread, so a disabled sample passes the input through even if its choice
    // is bad.
    if (disable->boolValue()) {
        result = data;
        m_warnings.append(QStringLiteral("Sampling is disabled"));
    } else {
        QString error;
        if (!checkSelection(*spread, &error)) {
            failed = true;
            m_warnings.append(error);
            return Dataset();
        }
        const int k = std::min(rowsOption->boundedInt(rowsOption->intValue()), n);
        // Covers a request for at least as many rows as there are, and an empty input. Past this
        // point k is below n, which the modes below rely on.
        if (k == n) {
            result = data;
        } else {
            result.setColumnCount(data.columnCount());
            result.setColumnRefs(data.columnRefs());
            const quint32 seed = quint32(seedOption->boundedInt(seedOption->intValue()));
            // The rows taken, in order: appended at once, so that compact columns become one
            // selection over the same arenas rather than strings.
            std::vector<int> rows;
            rows.reserve(size_t(k));
            switch (spread->selectionIndex()) {
            case Evenly:
                for (qint64 i = 1; i <= k; ++i) {
                    if (i % 1000 == 0 && progressStops(double(i) / double(k + 1)))
                        return stopped(failed);
                    // Dividing by k + 1 leaves a gap at both ends: 4 of 10 rows gives rows 2, 4, 6
                    // and 8. As k is below n, the step is at least one row.
                    const int row = int(double(n) * double(i) / double(k + 1));
                    rows.push_back(row);
                }
                break;
            case Top:
                for (int r = 0; r < k; ++r) {
                    if (r % 1000 == 0 && progressStops(double(r) / k))
                        return stopped(failed);
                    rows.push_back(r);
                }
                break;
            case Bottom:
                for (int j = 0; j < k; ++j) {
                    if (j % 1000 == 0 && progressStops(double(j) / k))
                        return stopped(failed);
                    // Counts upwards from n - k to keep the input order: 3 of 10 rows gives rows
                    // 7, 8 and 9.
                    rows.push_back(n - k + j);
                }
                break;
            case RandomQuality: {
                // qualityDraw reports no progress of its own, so 0 is sent before it starts and
                // the copying loop below covers only the last tenth.
                emit processed(0.0);
                const QVector<int> chosen = qualityDraw(n, k, seed);
                for (int r = 0; r < chosen.size(); ++r) {
                    if (r % 1000 == 0 && progressStops(0.9 + 0.1 * r / k))
                        return stopped(failed);
                    rows.push_back(chosen.at(r));
                }
                break;
            }
            default: {
                QRandomGenerator generator(seed);
                // One draw for each input row, made in a single call; the array is uninitialised
                // until fillRange writes it.
                std::unique_ptr<quint32[]> draws(new quint32[size_t(n)]);
                generator.fillRange(draws.get(), qsizetype(n));
                int taken = 0;
                for (int v = 0; v < n; ++v) {
                    if (v % 10000 == 0 && progressStops(double(v) / n))
                        return stopped(failed);
                    if (k - taken < 1)
                        break;
                    // A row is taken with a chance of rows still needed over rows still left: 4 of
                    // 10 starts at 0.4. When both numbers are equal the ratio is 1 and the draw
                    // always passes, so exactly k rows are taken.
                    if (double(draws[size_t(v)]) / 4294967295.0 <=
                        double(k - taken) / double(n - v)) {
                        rows.push_back(v);
                        ++taken;
                    }
                }
                break;
            }
            }
            appendRowsOf(result, data, rows);
            if (data.hasHeader())
                result.setHeader(data.headerNames());
        }
    }
    const qint64 kept = result.rowCount();
    // Equal counts mean that sampling was disabled or that every row was wanted. Otherwise 4 of 10
    // rows reads "4 sampled, 6 unsampled".
    m_summary = kept == n ? QStringLiteral("No changes")
                          : QStringLiteral("%1 sampled, %2 unsampled")
                                .arg(intText(kept, true), intText(qint64(n) - kept, true));
    return result;
}
