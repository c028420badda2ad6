#pragma once

#include "data/indexes.h"
#include "transform/records/verifyrule.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Dataset;

// "1,2,3" from 0-based rows, then "…+%2 more" when `total` exceeds the rows given.
QString rowNumbersText(const QList<int> &rows, qint64 total);

// What one dataset rule found on a dataset.
struct VerifyDatasetResult {
    qint64 fails = 0;
    QString detail;
    QList<int> columns; // rule 0: the columns whose name is shared
    QList<int> rows;    // rule 5: the empty rows
};

// Judges one dataset rule (codes 0..5) on the whole dataset.
VerifyDatasetResult checkVerifyDatasetRule(const Dataset &data, const VerifyRule &rule,
                                           bool caseSensitive);

// What a column rule found once every cell was seen.
struct VerifyColumnResult {
    // Column-level fails, or for the duplicate rules the number of duplicated values.
    qint64 fails = 0;
    QString detail;
    // Duplicate rules: the rows holding a duplicated value, in ascending value order.
    QList<int> duplicateRows;
};

// The checks of one column's active rules: construct with the rules, feed every cell in
// row order with checkCell, then complete each rule. Patterns, lists and values are read
// once per column.
class VerifyColumnCheck
{
public:
    VerifyColumnCheck(const QList<VerifyRule> &rules, const QString &dateFormat,
                      bool caseSensitive);
    ~VerifyColumnCheck();

    // False with "'%1' is not a valid regular expression: %2 at position %3" when the
    // pattern of an active "Matches regex" rule does not compile.
    bool prepare(QString *error);
    // Indexes (into the rule list) of the rules the cell fails; collecting rules gather.
    void checkCell(int row, const QString &text, QVector<int> *failed);
    // The column-level verdict of rule `index`; `columnName` is the name rule 0 compares.
    VerifyColumnResult complete(int index, const QString &columnName) const;

private:
    bool cellFails(const VerifyRule &rule, int index, int row, const QString &text);

    struct DuplicateEntry {
        int first = -1;
        QVector<int> more;
    };

    QList<VerifyRule> m_rules;
    QVector<QStringList> m_lists; // per rule index, the split list value
    QVector<QSet<QString>> m_listSets;
    QString m_dateFormat;
    bool m_hasDateFormat = false;
    bool m_caseSensitive = true;
    Qt::CaseSensitivity m_case = Qt::CaseSensitive;
    QRegularExpression m_pattern;
    QString m_patternText;
    // Per rule index: the value read once.
    QVector<double> m_reals;
    QVector<int> m_ints;
    QVector<QDate> m_dates;
    QVector<QString> m_texts;

    // Rule 19: the items still required (all of them, repeats kept).
    QStringList m_required;
    QSet<QString> m_requiredSet;
    // Rules 5 and 6: distinct integers / day numbers seen.
    QSet<qint64> m_seenInts;
    QSet<qint64> m_seenDays;
    bool m_anyNonEmpty = false;
    // Rules 4, 47, 48.
    QHash<QString, DuplicateEntry> m_textKeys;
    QHash<qint64, DuplicateEntry> m_intKeys;
    QHash<qint64, DuplicateEntry> m_dayKeys;
};
