/*
 * Shows two datasets side by side, aligned by row number or by a key column, with their
 * differences marked. The option widgets lead to updateComparison, which compares the data only
 * when the sources or the alignment have changed and keeps the result with every row in m_allRows.
 * showComparison then derives the filtered view from that result and fills both tables, the
 * difference counts and the overview strip. Jumps between differences search the model of the left
 * table, and the scroll bar handlers carry the position over to the other table.
 */
#include "views/comparedatasetsdialog.h"

#include "app/busycursor.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "views/diffsoverview.h"
#include "widgets/colorbutton.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString CompareDatasetsGeometryKey = QStringLiteral("compare_data_window_geometry");

// Falls back to 0 for an index outside 0 to count - 1 instead of taking the nearest limit: index 5
// of 3 entries gives 0, and so does the -1 of a combo box without a selection.
int clampedIndex(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

// This function and the next three wrap the model's searches as plain functions of one signature,
// so that moveToChange can take the search as a function pointer.
QModelIndex findNext(const DataTableModel *model, const QModelIndex &index)
{
    return model->nextChange(index);
}
QModelIndex findPrevious(const DataTableModel *model, const QModelIndex &index)
{
    return model->previousChange(index);
}
QModelIndex findNextRow(const DataTableModel *model, const QModelIndex &index)
{
    return model->nextChangedRow(index);
}
QModelIndex findPreviousRow(const DataTableModel *model, const QModelIndex &index)
{
    return model->previousChangedRow(index);
}

// The parent owns the button, so callers need not delete it.
QToolButton *toolButton(QWidget *parent, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(themedPixmap(icon)));
    button->setToolTip(tip);
    return button;
}

} // namespace

// Builds the widgets, orders the items and restores the options before it connects the signals, so
// that restoring the options starts no comparison. The call of onChangeCompareBy near the end
// makes the first one.
CompareDatasetsDialog::CompareDatasetsDialog(QWidget *parent, const QList<Node *> &items)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    buildForm();
    m_colorButton->setColor(settings()->changedDataColor());

    // value() gives a null pointer for a missing entry, so a list with fewer than two items leaves
    // a side without an item.
    Node *a = items.value(0);
    Node *b = items.value(1);
    if (a && b) {
        const QPointF pa = a->pos();
        const QPointF pb = b->pos();
        // Left and right follow the positions of the nodes: the smaller x goes left, and with
        // equal x the smaller y. Nodes at (10, 50) and (10, 20) put the second one on the left,
        // whatever their order in the list.
        const bool aLeft = pa.x() < pb.x() || (pa.x() == pb.x() && pa.y() < pb.y());
        m_leftItem = aLeft ? a : b;
        m_rightItem = aLeft ? b : a;
    } else {
        m_leftItem = a;
        m_rightItem = b;
    }

    // The views get the addresses of the member datasets once. showComparison later assigns new
    // content to the same members, without another setDataset call.
    m_leftDataTableView->setDataset(&m_leftDataset, nullptr, nullptr);
    m_rightDataTableView->setDataset(&m_rightDataset, nullptr, nullptr);
    m_leftDataTableView->dataTableModel()->setChangedColor(m_colorButton->color());
    m_rightDataTableView->dataTableModel()->setChangedColor(m_colorButton->color());
    m_diffsOverview->setView(m_leftDataTableView);
    m_diffsOverview->setColor(m_colorButton->color());
    updateItemWidgets();

    Settings *store = settings();
    // The limits 2 and 3 are the entry counts of the two combo boxes filled in buildForm and have
    // to follow them. A stored index outside the range selects the first entry.
    m_compareByComboBox->setCurrentIndex(clampedIndex(store->compareDataByIndex(), 2));
    m_showComboBox->setCurrentIndex(clampedIndex(store->compareDataShowIndex(), 3));
    m_sortByKeyCheckBox->setChecked(store->compareDataSortByKey());
    m_caseSensitiveCheckBox->setChecked(store->compareDataCaseSensitive());
    m_syncVertScrollCheckBox->setChecked(store->compareDataSyncVert());
    m_syncHorizScrollCheckBox->setChecked(store->compareDataSyncHoriz());

    using ComboSignal = void (QComboBox::*)(int);
    // The typed pointer picks the form of currentIndexChanged that passes an int; the connected
    // slots ignore that argument.
    const ComboSignal changed = &QComboBox::currentIndexChanged;
    connect(m_compareByComboBox, changed, this, &CompareDatasetsDialog::onChangeCompareBy);
    connect(m_showComboBox, changed, this, &CompareDatasetsDialog::onOptionChanged);
    connect(m_leftKeyComboBox, changed, this, &CompareDatasetsDialog::onOptionChanged);
    connect(m_rightKeyComboBox, changed, this, &CompareDatasetsDialog::onOptionChanged);
    connect(m_sortByKeyCheckBox, &QCheckBox::toggled, this,
            &CompareDatasetsDialog::onOptionChanged);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this,
            &CompareDatasetsDialog::onOptionChanged);
    connect(m_scrollTopButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onScrollTop);
    connect(m_scrollPrevDiffRowButton, &QToolButton::clicked, this,
            &CompareDatasetsDialog::onPrevRowDiff);
    connect(m_scrollPrevDiffButton, &QToolButton::clicked, this,
            &CompareDatasetsDialog::onPrevDiff);
    connect(m_scrollNextDiffButton, &QToolButton::clicked, this,
            &CompareDatasetsDialog::onNextDiff);
    connect(m_scrollNextDiffRowButton, &QToolButton::clicked, this,
            &CompareDatasetsDialog::onNextRowDiff);
    connect(m_scrollBottomButton, &QToolButton::clicked, this,
            &CompareDatasetsDialog::onScrollBottom);
    connect(m_swapButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onSwap);
    connect(m_leftDataTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CompareDatasetsDialog::onLeftViewCurrentRowChange);
    connect(m_leftDataTableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onLeftVertScroll);
    connect(m_rightDataTableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onRightVertScroll);
    connect(m_leftDataTableView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onLeftHorizScroll);
    connect(m_rightDataTableView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onRightHorizScroll);
    // Using the left scroll handlers here makes the right table take over the left position at
    // once when a box is checked. On unchecking they copy nothing.
    connect(m_syncVertScrollCheckBox, &QCheckBox::toggled, this,
            &CompareDatasetsDialog::onLeftVertScroll);
    connect(m_syncHorizScrollCheckBox, &QCheckBox::toggled, this,
            &CompareDatasetsDialog::onLeftHorizScroll);
    connect(m_colorButton, &ColorButton::colorChanged, this, &CompareDatasetsDialog::onChangeColor);
    // A run of either item (a watched input read again, say) makes the next option change
    // compare afresh rather than filter the last comparison.
    for (Node *item : {m_leftItem.data(), m_rightItem.data()}) {
        if (!item)
            continue;
        const auto stale = [this] { m_compared = false; };
        // Both signals are needed: an update made while the item is still running sets m_compared
        // again, and the end of the run clears it once more. The handler is the same for both
        // items, so the connections stay right after onSwap.
        connect(item, &Node::processingStart, this, stale);
        connect(item, &Node::processingEnd, this, stale);
    }

    onChangeCompareBy();
    updateNavigationButtons();
    restoreWidgetGeometry(this, CompareDatasetsGeometryKey);
}

// Stores the options for the next dialog. The child widgets are destroyed after this body has run,
// so they can still be read here. The color is not among the options, because onChangeColor stores
// it at once.
CompareDatasetsDialog::~CompareDatasetsDialog()
{
    Settings *store = settings();
    store->setCompareDataByIndex(m_compareByComboBox->currentIndex());
    store->setCompareDataShowIndex(m_showComboBox->currentIndex());
    store->setCompareDataSortByKey(m_sortByKeyCheckBox->isChecked());
    store->setCompareDataCaseSensitive(m_caseSensitiveCheckBox->isChecked());
    store->setCompareDataSyncVert(m_syncVertScrollCheckBox->isChecked());
    store->setCompareDataSyncHoriz(m_syncHorizScrollCheckBox->isChecked());
    saveWidgetGeometry(this, CompareDatasetsGeometryKey);
}

// Creates the widgets that the other methods use without a null check, so it must run first in the
// constructor. Widgets and layouts end up owned by the dialog.
void CompareDatasetsDialog::buildForm()
{
    setWindowTitle(tr("Compare Data"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    auto *optionsRow = new QHBoxLayout;
    m_compareByComboBox = new QComboBox(this);
    // onChangeCompareBy and updateComparison test for index 1 to mean key columns, so the order of
    // the entries matters.
    m_compareByComboBox->addItems({tr("Row numbers"), tr("Key columns")});
    m_compareByComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_compareByComboBox->setToolTip(
        tr("Choose how to compare rows.\nRow numbers to align by row number.\nKey columns to "
           "align by columns with common key values."));
    m_showComboBox = new QComboBox(this);
    // The position in this list is the filter passed to hiddenRowsFor. Index 0 also shows the
    // overview strip and index 1 turns off the jumps, so the entries cannot be reordered on their
    // own.
    m_showComboBox->addItems({tr("All"), tr("Only matches"), tr("Only differences")});
    m_showComboBox->setToolTip(
        tr("<html><head/><body><p>Whether to show all rows, only rows that match in both "
           "datasets or only rows that are different in both datasets.</p></body></html>"));
    m_sortByKeyCheckBox = new QCheckBox(tr("sort by key"), this);
    m_sortByKeyCheckBox->setToolTip(
        tr("Check to sort rows in ascending order of key column. \nOtherwise sort by first "
           "occurrence of key in left pane and then first occurrence of key in right pane."));
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setToolTip(tr("Check to use case sensitive key matching."));
    optionsRow->addWidget(m_compareByComboBox);
    optionsRow->addWidget(new QLabel(tr("Show:"), this));
    optionsRow->addWidget(m_showComboBox);
    optionsRow->addWidget(m_sortByKeyCheckBox);
    optionsRow->addWidget(m_caseSensitiveCheckBox);
    optionsRow->addStretch();
    form->addRow(tr("Compare rows by:"), optionsRow);
    m_numRowDifferencesLabel = new QLabel(tr("<number>"), this);
    // The label later shows a hint in angle brackets, which automatic format detection could take
    // for markup.
    m_numRowDifferencesLabel->setTextFormat(Qt::PlainText);
    m_numRowDifferencesLabel->setToolTip(tr("The numbers of rows with differences."));
    form->addRow(tr("Row differences:"), m_numRowDifferencesLabel);
    m_numColDifferencesLabel = new QLabel(tr("<number>"), this);
    m_numColDifferencesLabel->setToolTip(
        tr("<html><head/><body><p>The number of differences between the column "
           "headers.</p><p>Use 'View&gt;Compare Headers...' for more details.</p></body></html>"));
    form->addRow(tr("Header differences:"), m_numColDifferencesLabel);
    layout->addLayout(form);

    auto *grid = new QGridLayout;
    m_leftItemLabel = new QLabel(tr("<Item 1 name>"), this);
    m_rightItemLabel = new QLabel(tr("<Item 2 name>"), this);
    // Item names are free text, so they are shown literally even if they look like markup.
    m_leftItemLabel->setTextFormat(Qt::PlainText);
    m_rightItemLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(m_leftItemLabel, 0, 1);
    grid->addWidget(m_rightItemLabel, 0, 3);
    // Takes the member pointers by reference and sets them, so that one lambda builds the key row
    // of either side.
    const auto keyRow = [this](QLabel *&label, NodeColumnComboBox *&combo, const QString &tip) {
        auto *row = new QHBoxLayout;
        label = new QLabel(tr("Key column:"), this);
        combo = new NodeColumnComboBox(this);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setToolTip(tip);
        row->addWidget(label);
        row->addWidget(combo, 1);
        return row;
    };
    grid->addLayout(keyRow(m_leftKeyLabel, m_leftKeyComboBox,
                           tr("Select the key column for the left dataset.")),
                    1, 1);
    grid->addLayout(keyRow(m_rightKeyLabel, m_rightKeyComboBox,
                           tr("Select the key volumn for the right dataset.")),
                    1, 3);
    m_diffsOverview = new DiffsOverview(this);
    m_diffsOverview->setMinimumSize(20, 0);
    // Row 2 of the grid holds, from left to right, the overview strip, the left table, the buttons
    // and the right table. Columns 1 and 3 get the same stretch and so share the spare width
    // equally.
    grid->addWidget(m_diffsOverview, 2, 0);
    m_leftDataTableView = new DataTableView(this, false);
    m_leftDataTableView->setToolTip(tr("Left dataset."));
    m_rightDataTableView = new DataTableView(this, false);
    m_rightDataTableView->setToolTip(tr("Right dataset."));
    for (DataTableView *view : {m_leftDataTableView, m_rightDataTableView})
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_leftDataTableView, 2, 1);
    grid->addWidget(m_rightDataTableView, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    m_scrollTopButton = toolButton(this, QStringLiteral("arrow-top@2x.png"),
                                   tr("Scroll to the top of both datasets."));
    m_scrollPrevDiffRowButton = toolButton(this, QStringLiteral("arrow-up@2x.png"),
                                           tr("Select the previous row with a difference."));
    m_scrollPrevDiffButton = toolButton(this, QStringLiteral("arrow-left@2x.png"),
                                        tr("Select the previous difference."));
    m_scrollNextDiffButton =
        toolButton(this, QStringLiteral("arrow-right@2x.png"), tr("Select the next difference."));
    m_scrollNextDiffRowButton = toolButton(this, QStringLiteral("arrow-down@2x.png"),
                                           tr("Select the next row with a difference."));
    m_scrollBottomButton = toolButton(this, QStringLiteral("arrow-end@2x.png"),
                                      tr("Scroll to the bottom of both datasets."));
    m_swapButton =
        toolButton(this, QStringLiteral("swap@2x.png"), tr("Swap datasets left<->right."));
    // toolButtons() reads the member pointers, so this loop must come after the last button has
    // been created.
    for (QToolButton *button : toolButtons())
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 2);
    layout->addLayout(grid, 1);

    auto *bottom = new QHBoxLayout;
    m_syncVertScrollCheckBox = new QCheckBox(tr("synchronize vertical scroll"), this);
    m_syncVertScrollCheckBox->setChecked(true);
    m_syncVertScrollCheckBox->setToolTip(
        tr("Check to synchonize vertical scolling in both datasets."));
    m_syncHorizScrollCheckBox = new QCheckBox(tr("synchronize horizontal scroll"), this);
    m_syncHorizScrollCheckBox->setChecked(true);
    m_syncHorizScrollCheckBox->setToolTip(
        tr("Check to synchonize hoizontal scolling in both datasets."));
    m_colorButton = new ColorButton(this, settings()->changedDataColor());
    m_colorButton->setFocusPolicy(Qt::StrongFocus);
    m_colorButton->setToolTip(tr("The color to shown differences in."));
    bottom->addWidget(m_syncVertScrollCheckBox);
    bottom->addWidget(m_syncHorizScrollCheckBox);
    bottom->addStretch();
    bottom->addWidget(new QLabel(tr("Differences:"), this));
    bottom->addWidget(m_colorButton);
    layout->addLayout(bottom);
}

Node *CompareDatasetsDialog::leftItem() const
{
    return m_leftItem;
}

Node *CompareDatasetsDialog::rightItem() const
{
    return m_rightItem;
}

// The order of this list is the order of the buttons from top to bottom.
QList<QToolButton *> CompareDatasetsDialog::toolButtons() const
{
    return {m_scrollTopButton,
            m_scrollPrevDiffRowButton,
            m_scrollPrevDiffButton,
            m_scrollNextDiffButton,
            m_scrollNextDiffRowButton,
            m_scrollBottomButton,
            m_swapButton};
}

// Writes both captions and refills the key combo boxes from the current items. Clearing a combo
// box loses its selection, so a caller that wants to keep the keys has to read them before and set
// them after, as onSwap does.
void CompareDatasetsDialog::updateItemWidgets()
{
    const auto describe = [](Node *item) {
        if (!item)
            return QString();
        return QStringLiteral("'%1', Id=%2, %3")
            .arg(item->label())
            .arg(item->id())
            .arg(item->sizeText());
    };
    m_leftItemLabel->setText(describe(m_leftItem));
    m_rightItemLabel->setText(describe(m_rightItem));
    m_leftKeyComboBox->clear();
    m_leftKeyComboBox->setNode(m_leftItem);
    m_rightKeyComboBox->clear();
    m_rightKeyComboBox->setNode(m_rightItem);
}

// Shows the key widgets only in key mode, then updates the comparison. The constructor and onSwap
// call it directly for its full effect.
void CompareDatasetsDialog::onChangeCompareBy()
{
    const bool byKey = m_compareByComboBox->currentIndex() == 1;
    // The list type is spelled out because the pointers have different classes, from which no
    // common type would be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_leftKeyLabel, m_leftKeyComboBox, m_rightKeyLabel, m_rightKeyComboBox,
             m_sortByKeyCheckBox, m_caseSensitiveCheckBox})
        widget->setVisible(byKey);
    // Pending events are handled first, so that the new layout can take effect before the
    // comparison takes its time. Other slots may run inside this call; updateComparison reads the
    // options from the widgets afterwards and so sees their latest state.
    QCoreApplication::processEvents();
    updateComparison();
}

// Serves the filter, the key columns and the check boxes alike, because updateComparison finds out
// by itself whether the rows have to be compared again.
void CompareDatasetsDialog::onOptionChanged()
{
    QCoreApplication::processEvents();
    updateComparison();
}

// Describes what a side is compared from: the item, its dataset pointer and the size.
// updateComparison sets it against the stored description to notice a swap, a replaced dataset or
// a changed size. A run that leaves all of these equal is caught by the m_compared flag instead.
// Without an item the dataset is null.
CompareDatasetsDialog::Source CompareDatasetsDialog::sourceOf(Node *item)
{
    Source source;
    source.item = item;
    source.dataset = item ? item->dataset() : nullptr;
    if (source.dataset) {
        source.rows = source.dataset->rowCount();
        source.columns = source.dataset->columnCount();
    }
    return source;
}

void CompareDatasetsDialog::updateComparison()
{
    BusyCursor busy;
    // Both guards last to the end of the method and so cover the call of showComparison as well.
    UpdateBlocker blocker(this);

    DatasetComparisonOptions options;
    options.byKey = m_compareByComboBox->currentIndex() == 1;
    options.leftKey = m_leftKeyComboBox->currentIndex();
    options.rightKey = m_rightKeyComboBox->currentIndex();
    options.sortByKey = m_sortByKeyCheckBox->isChecked();
    options.caseSensitive = m_caseSensitiveCheckBox->isChecked();
    // The date formats are filled in only when rows are sorted by key. Otherwise the list stays
    // empty, and a change of that option causes no new comparison.
    if (options.byKey && options.sortByKey)
        options.dateFormats = optionDefaults().dateFormatList();
    const Source left = sourceOf(m_leftItem);
    const Source right = sourceOf(m_rightItem);
    const auto sameAlignment = [](const DatasetComparisonOptions &a,
                                  const DatasetComparisonOptions &b) {
        // By row number the key options do not count: a different key column or case setting still
        // reuses the last result. By key, a difference in one of the listed options is enough for
        // a new comparison.
        if (a.byKey != b.byKey)
            return false;
        return !a.byKey ||
               (a.leftKey == b.leftKey && a.rightKey == b.rightKey && a.sortByKey == b.sortByKey &&
                a.caseSensitive == b.caseSensitive && a.dateFormats == b.dateFormats);
    };
    // A change of the show filter alone is derived from the last comparison with every row.
    if (!m_compared || !(left == m_comparedLeft) || !(right == m_comparedRight) ||
        !sameAlignment(options, m_comparedOptions)) {
        // Copies taken now (sharing the items' cells): an item deleted or re-run meanwhile
        // leaves them as they were.
        const Dataset leftData = left.dataset ? *left.dataset : Dataset();
        const Dataset rightData = right.dataset ? *right.dataset : Dataset();
        // The show filter is not applied to m_allRows, so going from all rows to the differences
        // and back needs no second comparison.
        m_allRows = compareDatasets(leftData, rightData, options);
        // The sources and options are stored together with the result they belong to, and the flag
        // is set last, once the comparison has returned.
        m_comparedLeft = left;
        m_comparedRight = right;
        m_comparedOptions = options;
        m_compared = true;
    }
    showComparison(m_showComboBox->currentIndex());
}

// Turns the stored comparison into what is on screen. `show` is the position in the show combo
// box, from 0 for all rows to 2 for the differences.
void CompareDatasetsDialog::showComparison(int show)
{
    BusyCursor busy;
    UpdateBlocker blocker(this);
    // A copy is filtered, so that the next filter can start from all rows again.
    m_comparison = m_allRows;
    m_comparison.hiddenRows = hiddenRowsFor(m_allRows, show);
    // The show filter leaves the hidden rows out of the row maps; the row headers keep the
    // aligned row numbers.
    const QStringList rowLabels = dropHiddenRows(m_comparison);
    m_leftDataset = m_comparison.left.dataset;
    m_rightDataset = m_comparison.right.dataset;

    const auto apply = [&rowLabels](DataTableModel *model, const ComparedSide &side) {
        model->setRowMap(side.rows);
        model->setRowLabels(rowLabels);
        // Marks and filler rows of the last display are cleared before the new ones are set;
        // otherwise they would stay on rows that now show something else.
        model->clearChanges();
        model->clearFillerRows();
        model->setFillerRows(side.fillerRows);
        for (const auto &cell : side.changedCells)
            model->markChanged(cell.first, cell.second);
        for (int column : side.changedColumns)
            model->markColumnChanged(column);
    };
    apply(m_leftDataTableView->dataTableModel(), m_comparison.left);
    apply(m_rightDataTableView->dataTableModel(), m_comparison.right);
    // Rows compared by key without a key on each side are not compared at all: no count.
    const DatasetComparisonOptions &options = m_comparedOptions;
    // Index 0 counts as no choice, like the -1 of a combo box without a selection. The stored
    // options are read rather than the widgets, so the text fits the result on display.
    if (options.byKey && (options.leftKey <= 0 || options.rightKey <= 0))
        m_numRowDifferencesLabel->setText(tr("<choose a key column on each side>"));
    else
        m_numRowDifferencesLabel->setText(intText(m_comparison.rowDifferences, true));
    m_numColDifferencesLabel->setText(intText(m_comparison.headerDifferences, true));
    m_leftDataTableView->refresh();
    m_rightDataTableView->refresh();

    // The strip is drawn only while all rows are listed. Under a filter it is hidden and the
    // layout gives its space away.
    if (show == 0) {
        m_diffsOverview->updatePixmap();
        m_diffsOverview->repaint();
        m_diffsOverview->show();
    } else {
        m_diffsOverview->hide();
    }
    // Lay out for the strip and the new rows now, while repainting is suspended: the views
    // then take their new sizes and ranges before their one repaint, not after it.
    if (layout())
        layout()->activate();
    m_leftDataTableView->doItemsLayout();
    m_rightDataTableView->doItemsLayout();
    // Comes after the layout, because the scroll ranges it reads are up to date only then.
    updateNavigationButtons();
}

// Enables a button only where it would have an effect. It runs on every vertical scroll as well as
// after jumps and updates, so the four searches below are made often.
void CompareDatasetsDialog::updateNavigationButtons()
{
    QScrollBar *leftBar = m_leftDataTableView->verticalScrollBar();
    QScrollBar *rightBar = m_rightDataTableView->verticalScrollBar();
    // One table away from the end is enough, since without synchronization the two can stand at
    // different positions.
    m_scrollTopButton->setEnabled(leftBar->value() != 0 || rightBar->value() != 0);
    m_scrollBottomButton->setEnabled(leftBar->value() != leftBar->maximum() ||
                                     rightBar->value() != rightBar->maximum());
    const DataTableModel *model = m_leftDataTableView->dataTableModel();
    const QModelIndex current = m_leftDataTableView->currentIndex();
    // Index 1 lists only matching rows, so there is no difference to jump to and the searches are
    // skipped.
    const bool searchable = m_showComboBox->currentIndex() != 1 && model;
    m_scrollNextDiffButton->setEnabled(searchable && model->nextChange(current).isValid());
    m_scrollPrevDiffButton->setEnabled(searchable && model->previousChange(current).isValid());
    m_scrollNextDiffRowButton->setEnabled(searchable && model->nextChangedRow(current).isValid());
    m_scrollPrevDiffRowButton->setEnabled(searchable &&
                                          model->previousChangedRow(current).isValid());
}

// Runs the given search from the current cell of the left table and selects what it finds. An
// invalid result means that there is nothing further in that direction, and the current cell
// stays.
void CompareDatasetsDialog::moveToChange(QModelIndex (*find)(const DataTableModel *,
                                                             const QModelIndex &))
{
    const DataTableModel *model = m_leftDataTableView->dataTableModel();
    if (!model)
        return;
    const QModelIndex target = find(model, m_leftDataTableView->currentIndex());
    if (!target.isValid())
        return;
    m_leftDataTableView->setCurrentIndex(target);
    // If this scrolls the left table vertically, the signal of its scroll bar brings the right
    // table along, provided that synchronization is on.
    m_leftDataTableView->scrollTo(target, QAbstractItemView::EnsureVisible);
    // A jump within the same row raises no currentRowChanged signal, so the buttons are refreshed
    // here.
    updateNavigationButtons();
}

void CompareDatasetsDialog::onNextDiff()
{
    moveToChange(findNext);
}

void CompareDatasetsDialog::onPrevDiff()
{
    moveToChange(findPrevious);
}

void CompareDatasetsDialog::onNextRowDiff()
{
    moveToChange(findNextRow);
}

void CompareDatasetsDialog::onPrevRowDiff()
{
    moveToChange(findPreviousRow);
}

// Both scroll bars are set, so the button works without synchronization too.
void CompareDatasetsDialog::onScrollTop()
{
    m_leftDataTableView->verticalScrollBar()->setValue(0);
    m_rightDataTableView->verticalScrollBar()->setValue(0);
}

// Each table goes to its own maximum, as the two ranges can differ.
void CompareDatasetsDialog::onScrollBottom()
{
    for (DataTableView *view : {m_leftDataTableView, m_rightDataTableView})
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void CompareDatasetsDialog::syncVertical(bool leftToRight)
{
    // Setting the other bar emits its valueChanged signal, which calls this method again in the
    // opposite direction. The flag makes that inner call skip the copy, so the bars cannot keep
    // answering each other; it still refreshes the buttons.
    if (!m_syncingScroll && m_syncVertScrollCheckBox->isChecked()) {
        m_syncingScroll = true;
        QScrollBar *from =
            (leftToRight ? m_leftDataTableView : m_rightDataTableView)->verticalScrollBar();
        QScrollBar *to =
            (leftToRight ? m_rightDataTableView : m_leftDataTableView)->verticalScrollBar();
        // The value is copied unscaled because the rows of both tables are aligned. setValue
        // limits it to the range of the target.
        to->setValue(from->value());
        m_syncingScroll = false;
    }
    updateNavigationButtons();
}

// Keeps the relative position rather than the value, since the tables can differ in columns and
// width. A source at 50 of 200 moves a target with a maximum of 100 to 25, and fractions are cut
// off. The flag against echoes is shared with syncVertical.
void CompareDatasetsDialog::syncHorizontal(bool leftToRight)
{
    if (m_syncingScroll || !m_syncHorizScrollCheckBox->isChecked())
        return;
    m_syncingScroll = true;
    QScrollBar *from =
        (leftToRight ? m_leftDataTableView : m_rightDataTableView)->horizontalScrollBar();
    QScrollBar *to =
        (leftToRight ? m_rightDataTableView : m_leftDataTableView)->horizontalScrollBar();
    // A source without a scroll range would cause a division by zero below, so the target goes to
    // its start.
    if (from->maximum() == 0)
        to->setValue(to->minimum());
    else
        to->setValue(int(double(to->maximum()) / from->maximum() * from->value()));
    m_syncingScroll = false;
}

void CompareDatasetsDialog::onLeftVertScroll()
{
    syncVertical(true);
}

void CompareDatasetsDialog::onRightVertScroll()
{
    syncVertical(false);
}

void CompareDatasetsDialog::onLeftHorizScroll()
{
    syncHorizontal(true);
}

void CompareDatasetsDialog::onRightHorizScroll()
{
    syncHorizontal(false);
}

// Stores the color at once and hands it to both models and the strip. A color changes no result,
// so the tables are only repainted and nothing is compared again.
void CompareDatasetsDialog::onChangeColor(const QColor &color)
{
    settings()->setChangedDataColor(color);
    m_leftDataTableView->dataTableModel()->setChangedColor(color);
    m_rightDataTableView->dataTableModel()->setChangedColor(color);
    m_leftDataTableView->viewport()->update();
    m_rightDataTableView->viewport()->update();
    m_diffsOverview->setColor(color);
}

void CompareDatasetsDialog::onLeftViewCurrentRowChange()
{
    updateNavigationButtons();
}

// Exchanges the two sides together with their key columns. With two different items the left
// source no longer equals m_comparedLeft, so the update compares afresh instead of reusing the
// mirrored result.
void CompareDatasetsDialog::onSwap()
{
    BusyCursor busy;
    UpdateBlocker blocker(this);
    std::swap(m_leftItem, m_rightItem);
    // Both keys are read before updateItemWidgets clears the combo boxes.
    const int leftKey = m_leftKeyComboBox->currentIndex();
    const int rightKey = m_rightKeyComboBox->currentIndex();
    SignalBlocker signalBlocker;
    // Unblocked, refilling and setting the combo boxes would start comparisons with only part of
    // the swap done.
    signalBlocker.block(m_leftKeyComboBox);
    signalBlocker.block(m_rightKeyComboBox);
    updateItemWidgets();
    // The keys cross over: left 2 and right 5 become left 5 and right 2. An index that the
    // refilled combo box does not have falls back to 0, which counts as no key.
    m_leftKeyComboBox->setCurrentIndex(clampedIndex(rightKey, m_leftKeyComboBox->count()));
    m_rightKeyComboBox->setCurrentIndex(clampedIndex(leftKey, m_rightKeyComboBox->count()));
    // The one comparison for the whole swap, made after both items and both keys are in place.
    onChangeCompareBy();
    updateNavigationButtons();
}
