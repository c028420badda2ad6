/*
 * Compares the texts of one column with a list of clustering terms and writes the winning term and
 * its closeness beside each row. execute first reduces the column to distinct normalised texts, so
 * repeated texts cost one comparison per term. In Manual mode assignDistinct scores those texts
 * against the given terms once. The other modes go through search, which collects starting terms
 * and then calls assignDistinct repeatedly while swapping terms for row texts. Both routes fill
 * the same per-row term index and closeness, from which execute writes the cells, the counts and
 * the warnings.
 */
#include "transforms/analysis/transformcluster.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textsimilarity.h"
#include "transform/inplacerewrite.h"
#include "transform/parameter.h"
#include "transforms/analysis/transformngram.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <numeric>

namespace
{

const QString ColumnName = QStringLiteral("Column");
const QString ClusteringName = QStringLiteral("Clustering");
const QString TermsName = QStringLiteral("Terms");
// The option shown as "Closeness": despite this name, a higher value demands a closer match.
const QString FuzzinessName = QStringLiteral("Fuzziness");
const QString MaxClustersName = QStringLiteral("Max_Auto_Clusters");
const QString MaxTimeName = QStringLiteral("Max_Auto_Time");
const QString CaseSensitiveName = QStringLiteral("Case_Sensitive");

const QString Manual = QStringLiteral("Manual");
const QString Guided = QStringLiteral("Guided");
const QString Automatic = QStringLiteral("Automatic");
// Serves as the cell text of rows without a term and, inside search, as the name of the group of
// unassigned rows.
const QString NoCluster = QStringLiteral("<None>");

// The similarity of a text and a term when it reaches the threshold, else -1. Texts whose
// lengths alone put them outside the allowed distance are ruled out before any distance.
int closenessOf(const QString &text, const QString &term, int threshold)
{
    if (!lengthsCanReach({text.size()}, {term.size()}, threshold))
        return -1;
    const int similarity = similarityPercent(text, term, threshold);
    // -1 lies below the lowest threshold the option allows, 0, so callers can tell a miss from an
    // accepted similarity of 0.
    return similarity >= threshold ? similarity : -1;
}

// A null timer or a negative limit means no limit; a limit of 0 has already been reached.
bool timeIsUp(const QElapsedTimer *timer, qint64 limitMs)
{
    return timer && limitMs >= 0 && timer->elapsed() >= limitMs;
}

// The terms of a combination as one string; each text prefixed by its length.
QString combinationKey(const QStringList &terms)
{
    // The length prefix keeps different lists from sharing a key: "ab", "c" gives "2:ab1:c" while
    // "a", "bc" gives "1:a2:bc". Order counts too, so the same terms in another order give another
    // key.
    QString key;
    for (const QString &term : terms)
        key += QString::number(term.size()) + QLatin1Char(':') + term;
    return key;
}

QStringList termLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A word sequence that may become a term, and the texts holding it.
struct ClusterCandidate {
    QString text;
    int count = 0;
};

// The word sequences of the windows, the most frequent first, then the longest, then by text.
QVector<ClusterCandidate> clusterCandidates(const QHash<QString, QVector<int>> &windows)
{
    QVector<ClusterCandidate> candidates;
    candidates.reserve(windows.size());
    for (auto it = windows.cbegin(); it != windows.cend(); ++it)
        candidates.append({it.key(), it.value().size()});
    // QHash iterates in no fixed order, so the sort has to settle every tie to give repeatable
    // results. The texts are hash keys and therefore unique, which makes the last comparison
    // decisive.
    std::sort(candidates.begin(), candidates.end(),
              [](const ClusterCandidate &a, const ClusterCandidate &b) {
                  if (a.count != b.count)
                      return a.count > b.count;
                  if (a.text.size() != b.text.size())
                      return a.text.size() > b.text.size();
                  return a.text < b.text;
              });
    return candidates;
}

// The rows of remaining but those at the positions covered.
QVector<int> uncoveredClusterRows(const QVector<int> &remaining, const QVector<int> &covered)
{
    // The covered values are positions within remaining, not row numbers: with remaining 2, 5, 9
    // and covered 1, the result is 2, 9. A position listed twice does no harm, and the order of
    // the kept rows is preserved.
    QVector<bool> isCovered(remaining.size(), false);
    for (int p : covered)
        isCovered[p] = true;
    QVector<int> kept;
    for (int p = 0; p < remaining.size(); ++p) {
        if (!isCovered.at(p))
            kept.append(remaining.at(p));
    }
    return kept;
}

} // namespace

TransformCluster::TransformCluster()
    : Transform(TransformDescriptor(5, QStringLiteral("Cluster"), QStringLiteral("Cluster"),
                                    CategoryAnalysis)
                    .traits(TransformTrait::Advanced | TransformTrait::HidesDisabledParameters)
                    .leavesOutGoneColumns({ColumnName})
                    .description(QStringLiteral("Classify rows with related text into clusters."))
                    .keywords({"clustering", "classify", "classification", "categorize", "matching",
                               "fuzzy"}))
{
}

void TransformCluster::createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults)
{
    Transform::createParameters(upstream, useUserDefaults);
    namespace T = ParameterType;

    // With no upstream dataset, value(0) yields a null pointer instead of reading past the end of
    // the list.
    Parameter *column = addOption(
        new Parameter(T::SingleColumn, ColumnName, QStringLiteral("Column"), upstream.value(0)),
        QStringLiteral("The column with text to cluster."), NotRemembered);
    column->preselectSingleColumn();
    // The order of the choices matters: parameterStates, emptyValueHasMeaning, execute and search
    // all test the index, 0 for Manual, 1 for Guided and 2 for Automatic.
    addOption(new Parameter(T::Selection, ClusteringName, QStringLiteral("Clustering"), Manual,
                            QStringList{Manual, Guided, Automatic}),
              QStringLiteral("How to cluster. Automatic and Guided can be slow.\nClick the ? "
                             "button for details."),
              useUserDefaults);
    addOption(new Parameter(T::LongText, TermsName, QStringLiteral("Terms"), QString()),
              QStringLiteral("A list of terms to cluster by, one per line.\nClick the ? button "
                             "for details."),
              NotRemembered, [](Parameter &option) { option.setWarnWhenEmpty(true); });
    addOption(new Parameter(T::Int, FuzzinessName, QStringLiteral("Closeness"), 50),
              QStringLiteral("How minimum closeness to be considered part of a cluster.\nSet to "
                             "0% to assign everything to the nearest cluster.\nClick the ? "
                             "button for details."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(0);
                  option.setMaximumInt(100);
                  option.setSuffix(QStringLiteral("%"));
              });
    addOption(new Parameter(T::Int, MaxClustersName, QStringLiteral("Max clusters"), 10),
              QStringLiteral("The maximum number of clusters to create."), useUserDefaults,
              [](Parameter &option) {
                  option.setMinimumInt(1);
                  option.setMaximumInt(1000);
              });
    // Entered in seconds, while search works in milliseconds. The default of 60 becomes 60000, of
    // which finding the starting terms may use 30000.
    addOption(new Parameter(T::Int, MaxTimeName, QStringLiteral("Max time"), 60),
              QStringLiteral("The maximum time to calculate clustering, in seconds."),
              useUserDefaults, [](Parameter &option) {
                  option.setMinimumInt(10);
                  option.setMaximumInt(10000);
                  option.setSuffix(QStringLiteral(" seconds"));
              });
    addOption(new Parameter(T::Bool, CaseSensitiveName, QStringLiteral("case sensitive"), false),
              QStringLiteral("Ignore case if unchecked."), useUserDefaults);
}

QList<QPair<QString, bool>> TransformCluster::parameterStates() const
{
    const Parameter *clustering = parameter(ClusteringName);
    if (!clustering)
        return {};
    const int mode = clustering->selectionIndex();
    return {{MaxClustersName, mode != 0}, {MaxTimeName, mode != 0}, {TermsName, mode != 2}};
}

bool TransformCluster::emptyValueHasMeaning(const Parameter &option) const
{
    // A guided search without starting terms finds all of them itself.
    const Parameter *clustering = parameter(ClusteringName);
    return option.name() == TermsName && clustering && clustering->selectionIndex() == 1;
}

// Row texts and terms must pass through here with the same flag, or texts that differ only in case
// or outer spaces would not count as equal.
QString TransformCluster::normaliseClusterText(const QString &text, bool caseSensitive)
{
    const QString trimmed = text.trimmed();
    return caseSensitive ? trimmed : trimmed.toLower();
}

bool TransformCluster::assignDistinct(const Values &values, const QStringList &terms, int threshold,
                                      QVector<int> &term, QVector<int> &closeness,
                                      double progressAt, const QElapsedTimer *timer, qint64 limitMs)
{
    const int count = values.distinct.size();
    // Both vectors are resized to one entry per distinct text. Empty texts are skipped below and
    // so keep -1 and 0 whatever the threshold.
    term.fill(-1, count);
    closeness.fill(0, count);
    for (int i = 0; i < count; ++i) {
        // The clock is first read at the 1000th text, so a shorter list always completes. On a
        // false return the texts not yet reached still hold -1, so the caller must discard the
        // vectors.
        if (i % 1000 == 999) {
            emit processed(progressAt);
            if (timeIsUp(timer, limitMs))
                return false;
        }
        const QString &text = values.distinct.at(i);
        if (text.isEmpty())
            continue;
        int best = -1;
        int bestCloseness = -1;
        for (int j = 0; j < terms.size(); ++j) {
            const int similarity = closenessOf(text, terms.at(j), threshold);
            // The strict comparison lets the earliest of equally close terms win: similarities 70,
            // 85, 85 choose index 1. Starting from -1 rejects a miss but accepts a similarity of
            // 0, which a threshold of 0 permits.
            if (similarity > bestCloseness) {
                best = j;
                bestCloseness = similarity;
            }
        }
        term[i] = best;
        closeness[i] = best >= 0 ? bestCloseness : 0;
    }
    return true;
}

Dataset TransformCluster::execute(const QList<SourceItem *> &inputs, bool &failed)
{
    failed = false;
    const Dataset *input = InPlaceRewrite::singleInput(inputs);
    if (!input)
        return Dataset();
    const Parameter *column = parameter(ColumnName);
    const Parameter *clustering = parameter(ClusteringName);
    const Parameter *termsOption = parameter(TermsName);
    const Parameter *fuzziness = parameter(FuzzinessName);
    const Parameter *maxClusters = parameter(MaxClustersName);
    const Parameter *maxTime = parameter(MaxTimeName);
    const Parameter *caseSensitive = parameter(CaseSensitiveName);
    Dataset result;
    qint64 assigned = 0;
    if (column && clustering && termsOption && fuzziness && maxClusters && maxTime &&
        caseSensitive) {
        // A stored choice that is not recognised has no usable index, so the input goes back
        // unchanged, without the two new columns.
        const QString badChoice = clustering->unknownChoiceMessage();
        if (!badChoice.isEmpty()) {
            failed = true;
            m_warnings << badChoice;
            return *input;
        }
        result = *input;
        const QStringList names = input->columnNames();
        result.addColumn();
        result.addColumn();
        result.setHeader(names +
                         QStringList{QStringLiteral("Cluster"), QStringLiteral("Closeness")});
        const ColumnIndex clusterColumn(result.columnCount() - 2);
        const ColumnIndex closenessColumn(result.columnCount() - 1);
        const int number = column->columnNumber().value();
        const int rowCount = result.rowCount();
        // The stored column number counts from 1 and ColumnIndex from 0. When the number is out of
        // range the clustering is skipped, yet the new columns remain and the warning further down
        // counts all rows as unassigned.
        if (number >= 1 && number <= input->columnCount() && rowCount > 0) {
            const ColumnIndex c(number - 1);
            const bool matchCase = caseSensitive->boolValue();
            const int threshold = fuzziness->boundedInt(fuzziness->intValue());
            const int mode = clustering->selectionIndex();
            // Every distinct normalised text is compared once.
            Values values;
            values.rowText.resize(rowCount);
            QHash<QString, int> index;
            for (int r = 0; r < rowCount; ++r) {
                // While case is ignored, the rows "Red", " red" and "Blue" give the distinct texts
                // "red", "blue" and the row indexes 0, 0, 1.
                const QString text = normaliseClusterText(input->cell(RowIndex(r), c), matchCase);
                auto it = index.constFind(text);
                if (it == index.constEnd()) {
                    it = index.insert(text, values.distinct.size());
                    values.distinct << text;
                }
                values.rowText[r] = it.value();
            }
            QStringList written;
            // -1 marks a row without a term. Every path that ends early, with no terms or too
            // little data, relies on these starting values.
            QVector<int> rowTerm(rowCount, -1);
            QVector<int> rowCloseness(rowCount, 0);
            bool ran = true;
            if (mode == 0) {
                QStringList terms;
                // Two parallel lists: terms holds the normalised text for comparing, written the
                // user's spelling for the output cells. An index found in one is used in the
                // other, so both must grow together.
                for (const QString &line : termLines(termsOption->stringValue())) {
                    written << line.trimmed();
                    terms << normaliseClusterText(line, matchCase);
                }
                if (terms.isEmpty()) {
                    m_warnings << QStringLiteral("No terms to cluster on");
                    // Keeps the rows blank instead of labelling them "<None>", and suppresses the
                    // lists of clusters and unclustered values.
                    ran = false;
                } else {
                    QVector<int> term;
                    QVector<int> closeness;
                    assignDistinct(values, terms, threshold, term, closeness);
                    for (int r = 0; r < rowCount; ++r) {
                        if (r % 1000 == 0 && progressStops(double(r) / rowCount))
                            return stopped(failed);
                        rowTerm[r] = term.at(values.rowText.at(r));
                        rowCloseness[r] = closeness.at(values.rowText.at(r));
                    }
                }
            } else {
                const qint64 limit = qint64(maxTime->boundedInt(maxTime->intValue())) * 1000;
                // Here written receives the terms of the search itself. They are normalised, so
                // the labels come out in lower case when case is ignored.
                search(values, mode, termsOption->stringValue(), threshold,
                       maxClusters->boundedInt(maxClusters->intValue()), limit, matchCase, written,
                       rowTerm, rowCloseness);
            }
            for (int r = 0; r < rowCount; ++r) {
                const RowIndex row(r);
                if (rowTerm.at(r) >= 0) {
                    ++assigned;
                    result.setCell(row, clusterColumn, written.at(rowTerm.at(r)));
                    result.setCell(row, closenessColumn, intText(rowCloseness.at(r), false));
                } else if (ran && !written.isEmpty()) {
                    // written is empty after a search that found no terms. The cells then stay
                    // blank, since there was nothing to compare the rows with.
                    result.setCell(row, clusterColumn, NoCluster);
                }
            }
            if (ran) {
                QMap<QString, qint64> clusters;
                QMap<QString, qint64> notClustered;
                for (int r = 0; r < rowCount; ++r) {
                    const RowIndex row(r);
                    // Clusters are counted by the label just written, so terms that won no row do
                    // not appear. Unclustered values are counted by their original input text, so
                    // "Red" and "red" are listed separately.
                    if (rowTerm.at(r) >= 0)
                        ++clusters[result.cell(row, clusterColumn)];
                    else if (!written.isEmpty())
                        ++notClustered[input->cell(row, c)];
                }
                if (!clusters.isEmpty()) {
                    m_info << QStringLiteral("%1 clustering term(s)").arg(clusters.size());
                    m_info << QStringLiteral("Clustering term(s) alphabetically:");
                    m_info << clusters.keys();
                    // By count, larger first; equal counts in text order.
                    QList<QPair<qint64, QString>> byCount;
                    // Counts are stored negated so that an ascending sort puts the largest first:
                    // -12 comes before -5. The map delivers the labels in text order, and the
                    // stable sort keeps that order among equal counts.
                    for (auto it = clusters.cbegin(); it != clusters.cend(); ++it)
                        byCount << qMakePair(-it.value(), it.key());
                    std::stable_sort(
                        byCount.begin(), byCount.end(),
                        [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) {
                            return a.first < b.first;
                        });
                    m_info << QStringLiteral("Clustering term(s) by count:");
                    for (const auto &entry : qAsConst(byCount))
                        m_info << QStringLiteral("%1  - %2").arg(-entry.first).arg(entry.second);
                }
                if (!notClustered.isEmpty()) {
                    m_warnings << QStringLiteral("Values not clustered:");
                    int shown = 0;
                    for (auto it = notClustered.cbegin(); it != notClustered.cend() && shown < 20;
                         ++it, ++shown)
                        m_warnings << QStringLiteral("'%1'").arg(it.key());
                    // At most 20 values are listed; with 23 of them the last line reads "+ 3
                    // more".
                    if (notClustered.size() > 20) {
                        m_warnings << QStringLiteral("+ %1 more").arg(notClustered.size() - 20);
                    }
                }
            }
        }
        if (assigned < rowCount) {
            // Prepended so that the total stands ahead of the details already added, such as the
            // list of unclustered values.
            m_warnings.prepend(
                QStringLiteral("%1 row(s) not assigned a cluster").arg(rowCount - assigned));
        }
    }
    m_summary = QStringLiteral("%1 clustered from %2 row(s)")
                    .arg(intText(assigned, true), intText(result.rowCount(), true));
    return result;
}

qint64 TransformCluster::search(const Values &values, int mode, const QString &termsText,
                                int threshold, int maxTerms, qint64 limitMs, bool matchCase,
                                QStringList &terms, QVector<int> &rowTerm,
                                QVector<int> &rowCloseness)
{
    emit processed(0);
    QElapsedTimer timer;
    timer.start();
    const quint32 seed = 0;
    // The fixed seed makes every run draw the same random sequence, so results for the same data
    // and options differ only where the clock cuts the work short.
    QRandomGenerator random(&seed, 1);
    const int rowCount = values.rowText.size();
    // Finding starting terms gets at most half the time, which leaves the rest for improving them.
    const qint64 halfLimit = limitMs / 2;
    auto textOf = [&](int r) -> const QString & {
        return values.distinct.at(values.rowText.at(r));
    };
    bool timeLimit = false;
    terms.clear();

    // The user's terms are a starting point only: the local search below may replace any of them.
    // Lines beyond maxTerms are ignored.
    if (mode == 1) {
        for (const QString &line : termLines(termsText)) {
            if (terms.size() >= maxTerms)
                break;
            terms << normaliseClusterText(line, matchCase);
        }
    }

    // Discovery: frequent word sequences of the texts not yet covered become terms. The
    // clock is read inside every loop, so that rejecting candidates cannot run past it.
    QVector<int> remaining(rowCount);
    std::iota(remaining.begin(), remaining.end(), 0);
    // A rejection holds for all later passes, because candidates are compared with every distinct
    // text and not just those still remaining.
    QSet<QString> rejected;
    // Groups the distinct texts by length in ascending order, so that a candidate can walk just
    // the range of lengths that could match.
    std::map<int, QVector<int>> byLength;
    for (int i = 0; i < values.distinct.size(); ++i)
        byLength[values.distinct.at(i).size()].append(i);
    while (!remaining.isEmpty() && terms.size() < maxTerms && !timeLimit) {
        QHash<QString, QVector<int>> windows;
        for (int p = 0; p < remaining.size(); ++p) {
            const QString &text = textOf(remaining.at(p));
            // Rows with empty text yield no windows and are never covered. Once only such rows
            // remain there are no candidates, and the loop ends through the check on accepted.
            if (text.isEmpty())
                continue;
            // Each window records positions in remaining, the form uncoveredClusterRows expects.
            // They are valid for this pass only, so the hash is rebuilt after every accepted term.
            for (const QStringList &window : TransformNgram::wordNgrams(text, 1, 3, false))
                windows[window.join(QLatin1Char(' '))].append(p);
        }
        const QVector<ClusterCandidate> candidates = clusterCandidates(windows);
        int accepted = -1;
        for (int k = 0; k < candidates.size() && accepted < 0 && !timeLimit; ++k) {
            if (timer.elapsed() >= halfLimit) {
                timeLimit = true;
                break;
            }
            const QString &candidate = candidates.at(k).text;
            if (rejected.contains(candidate))
                continue;
            // Any row accepts the candidate, so only the texts whose length lies in the
            // window the closeness allows are compared.
            bool found = false;
            qint64 low = 0;
            qint64 high = 0;
            similarTotalLengths(candidate.size(), threshold, &low, &high);
            int compared = 0;
            // The map keys are int while the bounds are 64 bits wide, so low is capped before the
            // conversion to keep it from overflowing.
            for (auto it = byLength.lower_bound(int(std::min<qint64>(low, INT_MAX)));
                 it != byLength.end() && it->first <= high && !found && !timeLimit; ++it) {
                for (int i : it->second) {
                    // The counter runs on across the length groups, so many small groups cannot
                    // put off the clock check. Finding terms fills the first half of the progress
                    // range: 3 of 10 terms reports 0.15.
                    if (++compared % 1000 == 0) {
                        emit processed(0.5 * terms.size() / maxTerms);
                        if (timer.elapsed() >= halfLimit) {
                            timeLimit = true;
                            break;
                        }
                    }
                    if (closenessOf(values.distinct.at(i), candidate, threshold) >= 0) {
                        found = true;
                        break;
                    }
                }
            }
            // A candidate becomes a term only if some whole text is close enough to it; being
            // frequent is not enough. If time ran out during the comparison nothing is proven, so
            // it is not marked as rejected.
            if (found)
                accepted = k;
            else if (!timeLimit)
                rejected.insert(candidate);
        }
        if (accepted < 0)
            break;
        const QString text = candidates.at(accepted).text;
        terms << text;
        if (timer.elapsed() >= halfLimit) {
            timeLimit = true;
            break;
        }
        // Drops the rows that contain the new term, even those not close enough to be assigned to
        // it, so the next pass counts only sequences in the other rows.
        remaining = uncoveredClusterRows(remaining, windows.value(text));
        emit processed(0.5 * terms.size() / maxTerms);
    }

    // Fills the free places with random row texts, even when the time for finding terms is used
    // up. Draws are limited to the number of rows, since data with few distinct texts may never
    // supply maxTerms different ones.
    for (int attempt = 0; attempt < rowCount && terms.size() < maxTerms; ++attempt) {
        const QString &text = textOf(int(random.bounded(quint32(rowCount))));
        if (!text.isEmpty() && !terms.contains(text))
            terms << text;
    }
    if (terms.isEmpty()) {
        // The caller's row vectors are left untouched, so the rows stay unassigned.
        m_warnings << QStringLiteral("Insufficient data for clustering");
        return 0;
    }

    // Local search: replace one term at a time by a row's text; keep what scores better.
    const int patience = std::max(10, 2 * maxTerms);
    QStringList bestTerms;
    // Scores are sums of square roots and never negative, so the first evaluation always beats
    // this start, even with a score of 0. That fills the best lists before anything below reads
    // them.
    double bestScore = -3.4028234663852886e38;
    qint64 bestAssigned = 0;
    QVector<int> bestTerm;
    QVector<int> bestCloseness;
    QSet<QString> recorded;
    qint64 evaluations = 0;
    int unimproved = 0;
    for (qint64 step = 0;; ++step) {
        // A known combination is not scored again but counts as a step without improvement. This
        // also ends the search when no replacement can be found, for example when all rows hold
        // the same text.
        if (recorded.contains(combinationKey(terms))) {
            ++unimproved;
        } else {
            QVector<int> term;
            QVector<int> closeness;
            // The first evaluation always completes, so that there is a result to keep.
            if (!assignDistinct(values, terms, threshold, term, closeness,
                                0.5 + 0.5 * unimproved / patience, &timer,
                                evaluations == 0 ? -1 : limitMs)) {
                m_info << QStringLiteral("Exited when max time reached");
                timeLimit = true;
                break;
            }
            double score = 0;
            qint64 assigned = 0;
            // Summed over rows, so a frequent text weighs more than a rare one. The square root
            // favours covering more rows over perfect matches: two rows at 50 score about 14.1,
            // one row at 100 scores 10.
            for (int r = 0; r < rowCount; ++r) {
                const int d = values.rowText.at(r);
                if (term.at(d) >= 0) {
                    score += std::sqrt(double(closeness.at(d)));
                    ++assigned;
                }
            }
            ++evaluations;
            if (score > bestScore) {
                bestScore = score;
                bestTerms = terms;
                bestAssigned = assigned;
                bestTerm = term;
                bestCloseness = closeness;
                unimproved = 0;
            } else {
                // Goes back to the best terms, so the next swap starts from them and not from the
                // combination that lost.
                terms = bestTerms;
                ++unimproved;
            }
            recorded.insert(combinationKey(terms));
        }
        emit processed(0.5 + 0.5 * unimproved / patience);

        // Takes the term positions in turn. The list is not empty here and keeps its length
        // throughout the loop, so the remainder is valid.
        const int i = int(step % terms.size());
        QString target = terms.at(i);
        // Normally the replacement comes from the term's own cluster, which shifts the term
        // towards a better representative. About one step in ten takes an unassigned row instead,
        // so that a group not yet covered can gain a term.
        if (threshold > 0 && random.bounded(10u) == 0)
            target = NoCluster;
        // Scans all rows once from a random start and wraps round: with 5 rows and start 3 the
        // order is 3, 4, 0, 1, 2. bounded needs at least one row, which execute ensures before
        // calling.
        const int start = int(random.bounded(quint32(rowCount)));
        for (int j = 0; j < rowCount; ++j) {
            if (j % 1000 == 999 && timer.elapsed() >= limitMs)
                break;
            const int r = (start + j) % rowCount;
            const int d = values.rowText.at(r);
            const QString &cluster = bestTerm.at(d) >= 0 ? bestTerms.at(bestTerm.at(d)) : NoCluster;
            if (cluster != target)
                continue;
            const QString &text = values.distinct.at(d);
            // The first suitable row ends the scan. If there is none, the terms stay as they are
            // and the next step finds them already recorded.
            if (!text.isEmpty() && text != terms.at(i)) {
                terms[i] = text;
                break;
            }
        }
        // Placed after the evaluation, so even a very short limit leaves one complete result. The
        // swap just made is dropped unscored.
        if (timer.elapsed() >= limitMs) {
            m_info << QStringLiteral("Exited when max time reached");
            timeLimit = true;
            break;
        }
        // The limit is twice maxTerms but at least 10: 20 steps for 10 terms, 10 steps for 3. Each
        // improvement restarts the count, so reported progress can move backwards.
        if (unimproved >= patience)
            break;
    }

    // terms may hold a combination that was never scored, while bestTerm indexes into bestTerms,
    // so the two must be handed back together.
    terms = bestTerms;
    for (int r = 0; r < rowCount; ++r) {
        const int d = values.rowText.at(r);
        // Expands the result per distinct text to one per row; the caller must have sized both
        // vectors to the row count.
        rowTerm[r] = bestTerm.at(d);
        rowCloseness[r] = bestCloseness.at(d);
    }
    m_info
        << QStringLiteral("Tried %1 different combinations of clustering terms").arg(evaluations);
    // Also given when only the search for starting terms ran out of its half of the time, even if
    // the improvement loop then ended by itself.
    if (timeLimit)
        m_warnings << QStringLiteral("Set '%1' longer for better results").arg(MaxTimeName);
    return bestAssigned;
}
