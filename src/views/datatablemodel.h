#pragma once

#include "data/indexes.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QMultiHash>
#include <QSet>
#include <QStringList>
#include <QVector>

class Dataset;
class Node;
class QWidget;
struct ColumnStatistics;

// Read-only table model of one dataset. Adds size limits, visible whitespace, marks of cells
// that differ from an input dataset, Verify result colours, comparison marks, highlighted
// rows and row labels, and navigation between marked cells. The datasets and the item are
// not owned and must outlive the model's use; nothing is cached, every role is computed from
// the dataset on request.
class DataTableModel : public QAbstractTableModel
{
public:
    // Above these the table is not shown (exactly the limit still is).
    static constexpr int MaxColumns = 100000;
    static constexpr int MaxRows = 10000000;
    // Longer cell texts are shown cut (with "…"); copies and dialogs read the whole text.
    static constexpr int MaxShownLength = 10000;

    // `node` and `inputDataset` may be null; `dataset` never is.
    DataTableModel(QObject *parent, const Dataset *dataset, Node *node,
                   const Dataset *inputDataset);
    ~DataTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool isTooLarge() const;
    // The text painted instead of a too large table, with the advice that fits.
    QString tooLargeText() const;
    bool hasNoColumns() const;
    // The item's status, or 2 (up to date) without an item.
    int nodeStatus() const;
    const Dataset *dataset() const { return m_dataset; }
    Node *node() const { return m_node; }
    const Dataset *inputDataset() const { return m_inputDataset; }

    // Cell access; positions must lie inside the dataset.
    QString cellText(int row, int column) const;
    QString columnName(int column) const;
    QStringList columnNames() const;
    bool rowContains(int row, const QString &text, bool caseSensitive) const;
    bool columnContains(int column, const QString &text, bool caseSensitive) const;
    QStringList columnExamples(int rows, int maxLength) const;
    ColumnStatistics columnStatistics(ColumnIndex column, const QList<RowIndex> &rows,
                                      int maxFrequencies, bool mostFrequentFirst,
                                      bool withMostFrequentText, bool includeDates,
                                      bool includeStatistics, const QStringList &dateFormats,
                                      int exampleCap) const;
    // An index for the position without any check.
    QModelIndex makeIndex(int row, int column) const { return createIndex(row, column); }

    // Display switches: a change resets the model.
    void setShowWhitespace(bool on);
    void setShowChanges(bool on);
    void setShowVerifyFails(bool on);
    bool showWhitespace() const { return m_showWhitespace; }
    bool showChanges() const { return m_showChanges; }
    bool showVerifyFails() const { return m_showVerifyFails; }
    // Resets the model unconditionally.
    void reload();

    // Colours; the setters recolour without a reset and store the colour in the settings.
    QColor changedColor() const { return m_changedBrush.color(); }
    void setChangedColor(const QColor &color);
    QColor verifyFailErrorColor() const { return m_verifyErrorBrush.color(); }
    void setVerifyFailErrorColor(const QColor &color);
    QColor verifyFailWarningColor() const { return m_verifyWarningBrush.color(); }
    void setVerifyFailWarningColor(const QColor &color);
    QColor verifyFailInfoColor() const { return m_verifyInfoBrush.color(); }
    void setVerifyFailInfoColor(const QColor &color);

    // Comparison marks; none resets the model, the caller refreshes the view. Column -1
    // marks a whole row. Headers are marked by markColumnChanged alone.
    void markChanged(int row, int column);
    void markColumnChanged(int column);
    void clearChanges();
    void setFillerRows(const QSet<int> &rows) { m_fillerRows = rows; }
    void clearFillerRows() { m_fillerRows.clear(); }
    bool rowHasChange(int row) const { return m_changedCells.contains(row); }
    QModelIndex nextChange(const QModelIndex &index) const;
    QModelIndex previousChange(const QModelIndex &index) const;
    QModelIndex nextChangedRow(const QModelIndex &index) const;
    QModelIndex previousChangedRow(const QModelIndex &index) const;

    void setHighlightedRows(const QSet<int> &rows, const QColor &foreground,
                            const QColor &background);
    bool hasHighlightedRows() const { return !m_highlightedRows.isEmpty(); }
    QModelIndex nextHighlightedRow(const QModelIndex &index) const;
    QModelIndex previousHighlightedRow(const QModelIndex &index) const;

    // Texts of the vertical header, one per row; empty gives row numbers. No reset.
    void setRowLabels(const QStringList &labels) { m_rowLabels = labels; }

    // Shows the dataset's rows through a map: shown row i is the dataset's row map[i], or a
    // row of empty texts where that is -1 (out of range counts as -1). Marks, filler rows,
    // highlights and row labels count shown rows. Without a map (clearRowMap) every row
    // shows in order. No reset: the caller refreshes the view.
    void setRowMap(const QVector<int> &map);
    void clearRowMap();
    bool hasRowMap() const { return m_rowMapped; }
    // The dataset row shown at the row: itself without a map, -1 for an empty mapped row.
    int sourceRow(int row) const;

    // Cells whose raw text differs from the input's at the same position.
    QModelIndex nextInputDifference(const QModelIndex &index) const;
    QModelIndex previousInputDifference(const QModelIndex &index) const;

    // Whether the item's transform links result cells to source rows.
    bool supportsDrilldown() const;
    bool isVerifyItem() const;
    bool canDrilldown(const QModelIndex &index) const;
    // Opens the rows behind the cell in a modal dialog; nothing without linked rows.
    void drilldown(const QModelIndex &index, QWidget *parent);

private:
    bool verifyShown() const;
    // The cell text as shown (whitespace made visible when asked).
    QString shownText(const Dataset *dataset, int row, int column) const;
    bool insideInput(int row, int column) const;
    QBrush verifyBrush(int status) const;
    bool inputDiffers(int row, int column) const;
    // The number of rows shown (the map's size with a map).
    int shownRowCount() const;
    // The cell at the shown position; the empty text in an empty mapped row.
    const QString &shownCell(int row, int column) const;

    QBrush m_changedBrush;
    QBrush m_fillerBrush;
    QBrush m_verifyErrorBrush;
    QBrush m_verifyWarningBrush;
    QBrush m_verifyInfoBrush;
    const Dataset *m_dataset;
    Node *m_node;
    const Dataset *m_inputDataset;
    bool m_showWhitespace = false;
    bool m_showChanges = false;
    bool m_showVerifyFails = false;
    QSet<int> m_highlightedRows;
    QBrush m_highlightForeground;
    QBrush m_highlightBackground;
    QStringList m_rowLabels;
    bool m_rowMapped = false;
    QVector<int> m_rowMap;
    QSet<int> m_fillerRows;
    QMultiHash<int, int> m_changedCells;
    QSet<int> m_changedColumns;
};
