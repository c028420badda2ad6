#pragma once

#include "data/indexes.h"
#include "widgets/highlightnotlastitemcombo.h"

#include <QList>

// The choice of how many rows of a dataset the exploration views look at: "%1 rows" for each
// of 1,000 ... 10,000,000 below the row count, then "All %1 rows". The choice is remembered
// as an index into that list ("sample_combo_index"); every choice but the last is framed in
// red so that a sampled view is always visibly marked.
class SamplingComboBox : public HighlightNotLastItemCombo
{
    Q_OBJECT

public:
    explicit SamplingComboBox(QWidget *parent = nullptr);

    int rowCount() const { return m_rowCount; }
    // Rebuilds the choices for a dataset of `rows` rows without emitting a change, keeping
    // the current index (or the stored one when empty), clamped to the new list.
    void setRowCount(int rows);
    // The rows to look at: every row for the last choice, else the chosen number of rows
    // spread evenly through the dataset (never row 0, never a row twice).
    QList<RowIndex> sampleRows() const;

public slots:
    void onSelectionChanged();

private:
    int m_rowCount = 0;
};
