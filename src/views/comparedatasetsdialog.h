#pragma once

#include "data/datasetcomparison.h"

#include <QDialog>
#include <QPointer>

class ColorButton;
class DataTableView;
class DiffsOverview;
class Node;
class NodeColumnComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

// "Compare Data": the datasets of two items side by side, lined up by row number or by key
// columns, with differing cells, rows and headers coloured and counted, synchronised
// scrolling, difference navigation, an overview strip, a colour choice and a swap of the
// sides. Modal; reads copies of the items' datasets and changes nothing.
class CompareDatasetsDialog : public QDialog
{
    Q_OBJECT

public:
    // Uses the first two items; the one further left (or, at the same x, higher) goes left.
    CompareDatasetsDialog(QWidget *parent, const QList<Node *> &items);
    ~CompareDatasetsDialog() override;

    Node *leftItem() const;
    Node *rightItem() const;
    // The datasets as compared (copies taken when the comparison ran, sharing the items'
    // cells); the views show their aligned rows through row maps.
    const Dataset &leftDataset() const { return m_leftDataset; }
    const Dataset &rightDataset() const { return m_rightDataset; }
    // The comparison as shown: the show filter's rows taken out.
    const DatasetComparison &comparison() const { return m_comparison; }

    // Parts for tests.
    QComboBox *compareByComboBox() const { return m_compareByComboBox; }
    QComboBox *showComboBox() const { return m_showComboBox; }
    QCheckBox *sortByKeyCheckBox() const { return m_sortByKeyCheckBox; }
    QCheckBox *caseSensitiveCheckBox() const { return m_caseSensitiveCheckBox; }
    QCheckBox *syncVertScrollCheckBox() const { return m_syncVertScrollCheckBox; }
    QCheckBox *syncHorizScrollCheckBox() const { return m_syncHorizScrollCheckBox; }
    NodeColumnComboBox *leftKeyComboBox() const { return m_leftKeyComboBox; }
    NodeColumnComboBox *rightKeyComboBox() const { return m_rightKeyComboBox; }
    QLabel *rowDifferencesLabel() const { return m_numRowDifferencesLabel; }
    QLabel *headerDifferencesLabel() const { return m_numColDifferencesLabel; }
    DataTableView *leftView() const { return m_leftDataTableView; }
    DataTableView *rightView() const { return m_rightDataTableView; }
    DiffsOverview *overview() const { return m_diffsOverview; }
    ColorButton *colorButton() const { return m_colorButton; }
    // Top, previous row, previous, next, next row, bottom, swap.
    QList<QToolButton *> toolButtons() const;

    void updateItemWidgets();
    void updateComparison();
    void updateNavigationButtons();

public slots:
    void onChangeCompareBy();
    void onOptionChanged();
    void onScrollTop();
    void onScrollBottom();
    void onNextDiff();
    void onPrevDiff();
    void onNextRowDiff();
    void onPrevRowDiff();
    void onLeftVertScroll();
    void onRightVertScroll();
    void onLeftHorizScroll();
    void onRightHorizScroll();
    void onChangeColor(const QColor &color);
    void onLeftViewCurrentRowChange();
    void onSwap();

private:
    void buildForm();
    void moveToChange(QModelIndex (*find)(const class DataTableModel *, const QModelIndex &));
    void syncVertical(bool leftToRight);
    void syncHorizontal(bool leftToRight);
    // Shows m_allRows through the show filter: row maps, marks, counts, strip, buttons.
    void showComparison(int show);

    // What a comparison read: a change of item, dataset or size (or a run of an item) asks
    // for a new one; a change of the show filter alone does not.
    struct Source {
        const Node *item = nullptr;
        const Dataset *dataset = nullptr;
        int rows = -1;
        int columns = -1;
        bool operator==(const Source &other) const
        {
            return item == other.item && dataset == other.dataset && rows == other.rows &&
                   columns == other.columns;
        }
    };
    static Source sourceOf(Node *item);

    QPointer<Node> m_leftItem;
    QPointer<Node> m_rightItem;
    Dataset m_leftDataset;
    Dataset m_rightDataset;
    DatasetComparison m_comparison;
    // The last comparison with every row, what it read and how it lined the rows up.
    DatasetComparison m_allRows;
    Source m_comparedLeft;
    Source m_comparedRight;
    DatasetComparisonOptions m_comparedOptions;
    bool m_compared = false;
    bool m_syncingScroll = false;

    QComboBox *m_compareByComboBox = nullptr;
    QComboBox *m_showComboBox = nullptr;
    QCheckBox *m_sortByKeyCheckBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLabel *m_numRowDifferencesLabel = nullptr;
    QLabel *m_numColDifferencesLabel = nullptr;
    QLabel *m_leftItemLabel = nullptr;
    QLabel *m_rightItemLabel = nullptr;
    QLabel *m_leftKeyLabel = nullptr;
    QLabel *m_rightKeyLabel = nullptr;
    NodeColumnComboBox *m_leftKeyComboBox = nullptr;
    NodeColumnComboBox *m_rightKeyComboBox = nullptr;
    DiffsOverview *m_diffsOverview = nullptr;
    DataTableView *m_leftDataTableView = nullptr;
    DataTableView *m_rightDataTableView = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollPrevDiffRowButton = nullptr;
    QToolButton *m_scrollPrevDiffButton = nullptr;
    QToolButton *m_scrollNextDiffButton = nullptr;
    QToolButton *m_scrollNextDiffRowButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;
    QToolButton *m_swapButton = nullptr;
    QCheckBox *m_syncVertScrollCheckBox = nullptr;
    QCheckBox *m_syncHorizScrollCheckBox = nullptr;
    ColorButton *m_colorButton = nullptr;
};
