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
    const Dataset &leftDataset() const { return m_leftDataset; }
    const Dataset &rightDataset() const { return m_rightDataset; }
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

    QPointer<Node> m_leftItem;
    QPointer<Node> m_rightItem;
    Dataset m_leftDataset;
    Dataset m_rightDataset;
    DatasetComparison m_comparison;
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
