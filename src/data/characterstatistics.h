#pragma once

#include "data/indexes.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QVector>

// The character counts of a dataset by column and CharClass code, with the totals per class
// and a few example rows per column and class. Filled by Dataset::characterStatistics.
class CharacterStatistics
{
public:
    // Empty tables for columnCount columns; at most exampleCap distinct example rows are kept
    // per column and class (0 or less keeps none).
    CharacterStatistics(int columnCount = 0, int exampleCap = 3);

    // Counts one occurrence of charClass at (row, column) and keeps row as an example unless
    // the list already holds it or is full. column must be below columnCount().
    void add(RowIndex row, int column, int charClass);
    // Adds `amount` occurrences of charClass in column at once (the counts saturate at the
    // largest int); the example rows are left alone. column must be below columnCount().
    void addCount(int column, int charClass, qint64 amount);
    // Appends an example row of charClass in column as add() does, without counting; true
    // when the row was appended.
    bool addExample(RowIndex row, int column, int charClass);

    int columnCount() const { return m_counts.size(); }
    int exampleCap() const { return m_exampleCap; }
    // Count of charClass in column (0 when none or the column is out of range).
    int count(int column, int charClass) const;
    // Count of charClass over all columns.
    int total(int charClass) const { return m_totals.value(charClass); }
    // The example rows of charClass in column, in the order first met.
    QList<RowIndex> examples(int column, int charClass) const;

    // Per column: CharClass code -> count.
    const QVector<QHash<int, int>> &counts() const { return m_counts; }
    // CharClass code -> count over all columns.
    const QHash<int, int> &totals() const { return m_totals; }

private:
    QVector<QHash<int, int>> m_counts;
    QHash<int, int> m_totals;
    QVector<QHash<int, QList<RowIndex>>> m_examples;
    int m_exampleCap = 3;
};

// The CharClass codes of one UTF-16 code unit: the classes of its Unicode category, then
// Non-ASCII (above U+00FF) or Null (U+0000), then the all-characters code.
QList<int> charClassesOf(QChar c);
