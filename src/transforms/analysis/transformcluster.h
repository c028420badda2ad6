#pragma once

#include "transform/transform.h"

#include <QStringList>
#include <QVector>

class QElapsedTimer;

// Assigns every row to the most similar of a set of clustering terms, given by the user
// (Manual), found by a search from the user's terms (Guided) or found from none
// (Automatic), and appends the "Cluster" and "Closeness" columns.
class TransformCluster : public Transform
{
public:
    TransformCluster();

    // "Column", "Clustering", "Terms", "Fuzziness", "Max_Auto_Clusters", "Max_Auto_Time",
    // "Case_Sensitive".
    void createParameters(const QList<SourceItem *> &upstream, bool useUserDefaults) override;
    Transform *clone() const override { return cloneAs<TransformCluster>(); }
    // The input with the two columns appended; never fails but for a stored choice that
    // names nothing.
    Dataset execute(const QList<SourceItem *> &inputs, bool &failed) override;
    // "Max_Auto_Clusters" and "Max_Auto_Time" for the searches, "Terms" but for Automatic.
    QList<QPair<QString, bool>> parameterStates() const override;
    bool emptyValueHasMeaning(const Parameter &option) const override;

    // The text trimmed, and lower-cased unless caseSensitive.
    static QString normaliseClusterText(const QString &text, bool caseSensitive);

    // The distinct normalised texts of a column and, per row, the index of its text.
    struct Values {
        QStringList distinct;
        QVector<int> rowText;
    };
    // Per distinct text, the index of its best term (-1: none) and the closeness. Every
    // 1000 texts it reports progress (progressAt) and reads the timer; false when the time
    // limit (limitMs >= 0) ended it first.
    bool assignDistinct(const Values &values, const QStringList &terms, int threshold,
                        QVector<int> &term, QVector<int> &closeness, double progressAt = 0,
                        const QElapsedTimer *timer = nullptr, qint64 limitMs = -1);

    // The Guided and Automatic search (time limit in milliseconds): leaves the best terms
    // found in `terms` and, per row, the index of its term (-1: none) and its closeness;
    // returns the rows assigned.
    qint64 search(const Values &values, int mode, const QString &termsText, int threshold,
                  int maxTerms, qint64 limitMs, bool matchCase, QStringList &terms,
                  QVector<int> &rowTerm, QVector<int> &rowCloseness);
};
