/*
 * Edits a list of column widths in a table and shows their effect on sample lines in a preview.
 * The spin boxes in the first table column are the only store of the widths; positions, preview
 * and button states are derived from them. Each action button reads widths() and selectedRows(),
 * changes the list, hands it to setWidths(), which rebuilds the table, and then selects the rows
 * concerned. Every path ends in onColWidthChange(), which refreshes what is derived. The selection
 * lives in the table too: preview clicks change it there, and onSelectionChanged() passes it back
 * to the preview.
 */
#include "widgets/fixedwidthmanualdialog.h"

#include "app/busycursor.h"
#include "widgets/fixedwidthpreviewwidget.h"
#include "widgets/helptopics.h"
#include "widgets/signalblocker.h"
#include "widgets/tablewidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// The constructor restores and the destructor saves the geometry under this one key.
const char *const geometryKey = "fixed_width_window_geometry";
// Upper limit of a single column, used for the spin boxes, for widths passed in and for the sum of
// a merge.
constexpr int maxWidth = 9999;
} // namespace

FixedWidthManualDialog::FixedWidthManualDialog(QWidget *parent, const QList<int> &widths,
                                               const QStringList &lines)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FixedWidthManualDialog"));
    // Qt shows its modified mark in place of [*] while the window is set as modified.
    setWindowTitle(tr("Fixed Column Widths[*]"));
    // Only the starting size: the restored geometry is applied at the end of the constructor and
    // may replace it.
    resize(1000, 800);
    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    main->addWidget(splitter);

    auto *upper = new QWidget(splitter);
    upper->setObjectName(QStringLiteral("layoutWidget1"));
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setObjectName(QStringLiteral("verticalLayout"));
    upperLayout->setContentsMargins(0, 0, 0, 0);
    // The shared table: Enter in a width cell ends there rather than closing the dialog.
    m_tableWidget = new TableWidget(upper);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setColumnCount(3);
    m_tableWidget->setHorizontalHeaderLabels({tr("Width"), tr("Starts at"), tr("Ends at")});
    m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableWidget->setAlternatingRowColors(true);
    // Whole, adjacent rows are the unit of work here: merging and inserting take the first and
    // last selected row as the ends of one block.
    m_tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(policy);
    m_tableWidget->setToolTip(
        tr("Set the width in characters for each column.\nSelect mutiple adjacent columns and "
           "click 'Merge' to merge them into 1 column.\nSelect mutiple adjacent columns and click "
           "'Insert Left' or 'Insert Right' to insert a new column of width 1 to the left or "
           "right.\nSelect mutiple adjacent columns and click 'Delete' to delete them.\nSelect "
           "one column and click 'Split' to split it into 2 columns.\nClick and Shift-click to "
           "select multiple adjacent columns."));
    upperLayout->addWidget(m_tableWidget);
    auto *actionsRow = new QHBoxLayout();
    actionsRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_actionsButtonBox = new QDialogButtonBox(upper);
    m_actionsButtonBox->setObjectName(QStringLiteral("m_actionsButtonBox"));
    m_actionsButtonBox->setCenterButtons(true);
    m_actionsButtonBox->setFocusPolicy(Qt::WheelFocus);
    m_columnsCountLabel = new QLabel(upper);
    m_columnsCountLabel->setObjectName(QStringLiteral("m_columnsCountLabel"));
    m_columnsCountLabel->setTextFormat(Qt::PlainText);
    m_columnsCountLabel->setAlignment(Qt::AlignCenter);
    actionsRow->addWidget(m_actionsButtonBox);
    actionsRow->addWidget(m_columnsCountLabel);
    upperLayout->addLayout(actionsRow);

    auto *lower = new QWidget(splitter);
    lower->setObjectName(QStringLiteral("layoutWidget2"));
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(lower);
    line->setObjectName(QStringLiteral("m_hLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lowerLayout->addWidget(line);
    auto *previewLabel = new QLabel(tr("Preview"), lower);
    previewLabel->setObjectName(QStringLiteral("label"));
    lowerLayout->addWidget(previewLabel);
    m_previewWidget = new FixedWidthPreviewWidget(lower);
    m_previewWidget->setObjectName(QStringLiteral("m_previewWidget"));
    m_previewWidget->setSizePolicy(policy);
    m_previewWidget->setToolTip(
        tr("Select mutiple adjacent columns and click 'Merge' to merge them into 1 "
           "column.\nSelect mutiple adjacent columns and click 'Insert Left' or 'Insert Right' "
           "to insert a new column of width 1 to the left or right.\nSelect mutiple adjacent "
           "columns and click 'Delete' to delete them.\nSelect one column and click 'Split' to "
           "split it into 2 columns.\nThe horizontal offset of each character is shown in gray "
           "at the top."));
    lowerLayout->addWidget(m_previewWidget);
    m_buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, lower);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::WheelFocus);
    lowerLayout->addWidget(m_buttonBox);
    setTabOrder(m_tableWidget, m_actionsButtonBox);
    setTabOrder(m_actionsButtonBox, m_previewWidget);
    setTabOrder(m_previewWidget, m_buttonBox);

    m_previewWidget->setLines(lines);
    m_buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Accept changes."));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Reject changes."));
    // Buttons of the action role emit neither accepted nor rejected, so a click on them leaves the
    // dialog open.
    auto action = [this](const QString &text, const QString &tip) {
        QPushButton *button = m_actionsButtonBox->addButton(text, QDialogButtonBox::ActionRole);
        button->setToolTip(tip);
        return button;
    };
    m_mergeButton =
        action(tr("Merge"), tr("Merge the selected columns into 1 column with the same width."));
    m_splitButton =
        action(tr("Split"), tr("Split the selected column into 2 columns with the same width."));
    m_insertLeftButton =
        action(tr("Insert Left"),
               tr("Insert a new column of width 1 to the left of the selected column(s)."));
    m_insertRightButton =
        action(tr("Insert Right"),
               tr("Insert a new column of width 1 to the right of the selected column(s)."));
    m_deleteButton = action(tr("Delete"), tr("Delete the selected column(s)."));
    // Has to come after the label, the preview and all five action buttons are created, because
    // setWidths() and the slots it calls use them.
    setWidths(widths);

    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this,
            &FixedWidthManualDialog::onSelectionChanged);
    connect(m_mergeButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onMergeClicked);
    connect(m_splitButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onSplitClicked);
    connect(m_insertLeftButton, &QPushButton::clicked, this,
            &FixedWidthManualDialog::onInsertLeftClicked);
    connect(m_insertRightButton, &QPushButton::clicked, this,
            &FixedWidthManualDialog::onInsertRightClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onDeleteClicked);
    connect(m_previewWidget, &FixedWidthPreviewWidget::colClicked, this,
            &FixedWidthManualDialog::onPreviewColClicked);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &FixedWidthManualDialog::onHelpRequested);
    onEnableButtons();
    restoreWidgetGeometry(this, QString::fromLatin1(geometryKey));
    // setWidths() has marked the window as modified; filling in the initial widths is not a change
    // by the user.
    setWindowModified(false);
}

FixedWidthManualDialog::~FixedWidthManualDialog()
{
    // Runs however the dialog was closed, so the geometry is kept after Cancel too.
    saveWidgetGeometry(this, QString::fromLatin1(geometryKey));
}

// Gives one width per table row, in row order. A row without a spin box counts as 1 rather than
// being skipped, so that list indexes and row numbers stay the same.
QList<int> FixedWidthManualDialog::widths() const
{
    QList<int> result;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        auto *spin = qobject_cast<QSpinBox *>(m_tableWidget->cellWidget(row, 0));
        result << (spin ? spin->value() : 1);
    }
    return result;
}

// Replaces the whole table by one row per width. The selection is lost in this, so a caller that
// wants one must select rows afterwards.
void FixedWidthManualDialog::setWidths(const QList<int> &widths)
{
    BusyCursor busy;
    {
        // The blockers last only for this inner block: the table's selection signal must not reach
        // onSelectionChanged() while rows are half built, but has to work again for the caller's
        // selectRows().
        UpdateBlocker updates(m_tableWidget);
        SignalBlocker blocker;
        blocker.block(m_tableWidget);
        // Going through zero rows discards the old spin boxes and items instead of reusing them.
        m_tableWidget->setRowCount(0);
        m_tableWidget->setRowCount(widths.size());
        for (int row = 0; row < widths.size(); ++row) {
            m_tableWidget->setVerticalHeaderItem(
                row, new QTableWidgetItem(tr("Column %1").arg(row + 1)));
            auto *spin = new QSpinBox(m_tableWidget);
            spin->setRange(1, maxWidth);
            // A width of 0 becomes 1 and 12000 becomes 9999. The value is set before valueChanged
            // is connected, since the table's blocker does not cover the spin boxes and
            // onColWidthChange() would run on an unfinished row.
            spin->setValue(qBound(1, widths.at(row), maxWidth));
            installWheelFocusFilter(spin);
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    &FixedWidthManualDialog::onColWidthChange);
            m_tableWidget->setCellWidget(row, 0, spin);
            // onColWidthChange() writes to these two items without checking for null, so every row
            // must have them. They are read-only because they are computed from the widths.
            for (int column = 1; column < 3; ++column) {
                auto *item = new QTableWidgetItem();
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_tableWidget->setItem(row, column, item);
            }
        }
    }
    m_columnsCountLabel->setText(tr("Columns: %1").arg(m_tableWidget->rowCount()));
    // Fills the position cells just created and hands the new widths to the preview.
    onColWidthChange();
}

// Recomputes everything derived from the widths, after an edit in a spin box as well as after a
// rebuild by setWidths().
void FixedWidthManualDialog::onColWidthChange()
{
    BusyCursor busy;
    {
        UpdateBlocker updates(m_tableWidget);
        SignalBlocker blocker;
        blocker.block(m_tableWidget);
        // Positions count from 1 and both ends are inclusive: widths 5, 3 and 10 give 1 to 5, 6 to
        // 8 and 9 to 18. The running sum is 64 bits wide, so many wide columns do not overflow it.
        qint64 position = 1;
        const QList<int> current = widths();
        for (int row = 0; row < current.size(); ++row) {
            m_tableWidget->item(row, 1)->setText(QString::number(position));
            m_tableWidget->item(row, 2)->setText(QString::number(position + current.at(row) - 1));
            position += current.at(row);
        }
    }
    // A new width can change whether Split is allowed, even with the same selection.
    onEnableButtons();
    m_previewWidget->setWidths(widths());
    setWindowModified(true);
}

// Returns the fully selected rows in ascending order without duplicates. The button handlers rely
// on the order when they take first() and last() and when they remove from the back.
QList<int> FixedWidthManualDialog::selectedRows() const
{
    QList<int> rows;
    const auto ranges = m_tableWidget->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        // A range that does not reach from the first to the last table column is not a selected
        // row.
        if (range.leftColumn() != 0 || range.rightColumn() != m_tableWidget->columnCount() - 1)
            continue;
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            if (!rows.contains(row))
                rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection by the rows from first to last, both included. A range outside the table
// leaves nothing selected. The resulting selection signal updates the buttons and the preview.
void FixedWidthManualDialog::selectRows(int first, int last)
{
    m_tableWidget->clearSelection();
    if (first < 0 || last < first || last >= m_tableWidget->rowCount())
        return;
    m_tableWidget->setRangeSelected(
        QTableWidgetSelectionRange(first, 0, last, m_tableWidget->columnCount() - 1), true);
}

void FixedWidthManualDialog::onEnableButtons()
{
    const int selected = selectedRows().size();
    const QList<int> current = widths();
    m_mergeButton->setEnabled(selected > 1);
    // A column of width 1 cannot be split, as each half needs at least one character. The row is
    // looked up only when exactly one is selected.
    m_splitButton->setEnabled(selected == 1 && current.value(selectedRows().value(0)) > 1);
    m_insertLeftButton->setEnabled(selected > 0);
    m_insertRightButton->setEnabled(selected > 0);
    // The last remaining column cannot be deleted.
    m_deleteButton->setEnabled(selected > 0 && m_tableWidget->rowCount() > 1);
}

// Puts the summed width in the first selected row and removes the others: 5, 4, 6 with the last
// two selected becomes 5, 10.
void FixedWidthManualDialog::onMergeClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.size() < 2)
        return;
    QList<int> current = widths();
    qint64 sum = 0;
    for (int row : rows)
        sum += current.at(row);
    // Going from the back keeps the row numbers still to be removed valid; index 0 is left out
    // because that row takes the sum.
    for (int i = rows.size() - 1; i > 0; --i)
        current.removeAt(rows.at(i));
    // The sum is capped at the limit of a column: 6000 and 5000 give 9999, not 11000.
    current[rows.first()] = int(qMin<qint64>(sum, maxWidth));
    setWidths(current);
    selectRows(rows.first(), rows.first());
    onEnableButtons();
}

void FixedWidthManualDialog::onSplitClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    QList<int> current = widths();
    const int row = rows.first();
    const int w = current.at(row);
    if (w < 2)
        return;
    // The left half takes the odd character: 7 becomes 4 and 3. The total stays the same, so the
    // columns after it keep their positions.
    current[row] = w - w / 2;
    current.insert(row + 1, w / 2);
    setWidths(current);
    // Both halves end up selected, so Merge can join them again at once.
    selectRows(row, row + 1);
    onEnableButtons();
}

void FixedWidthManualDialog::onInsertLeftClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QList<int> current = widths();
    // The new column takes the index of the first selected one and pushes it to the right: 5, 3
    // with the second selected becomes 5, 1, 3, and the old second column now starts at 7 instead
    // of 6.
    current.insert(rows.first(), 1);
    setWidths(current);
    selectRows(rows.first(), rows.first());
    onEnableButtons();
}

void FixedWidthManualDialog::onInsertRightClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QList<int> current = widths();
    // After the last row this index equals the size of the list, where insert() appends.
    current.insert(rows.last() + 1, 1);
    setWidths(current);
    selectRows(rows.last() + 1, rows.last() + 1);
    onEnableButtons();
}

// Removes the selected columns together with their widths, so the columns behind them move to the
// left by that many characters.
void FixedWidthManualDialog::onDeleteClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || m_tableWidget->rowCount() < 2)
        return;
    QList<int> current = widths();
    for (int i = rows.size() - 1; i >= 0; --i)
        current.removeAt(rows.at(i));
    setWidths(current);
    // The column that moved into the gap is selected, so repeated clicks delete onwards. Deleting
    // the last of three rows leaves no row 2, and nothing is selected.
    if (rows.first() < current.size())
        selectRows(rows.first(), rows.first());
    else
        m_tableWidget->clearSelection();
    onEnableButtons();
}

// Passes the table's selection on to the preview, whether it came from the user, from selectRows()
// or from a click in the preview.
void FixedWidthManualDialog::onSelectionChanged()
{
    onEnableButtons();
    m_previewWidget->setSelectedColumns(selectedRows());
}

// A plain click selects just that column. A Shift-click widens the selection to reach it: with
// columns 2 to 3 selected, 5 gives 2 to 5 and 0 gives 0 to 3. A Shift-click inside the selection
// leaves it as it is.
void FixedWidthManualDialog::onPreviewColClicked(int col, bool shift)
{
    const QList<int> rows = selectedRows();
    if (!shift || rows.isEmpty()) {
        selectRows(col, col);
    } else {
        selectRows(qMin(rows.first(), col), qMax(rows.last(), col));
    }
    // Scrolls by the item in column 1, because column 0 holds a spin box and no item.
    if (QTableWidgetItem *item = m_tableWidget->item(col, 1))
        m_tableWidget->scrollToItem(item);
    // Undoes any sideways scrolling, so that the Width column stays in view.
    m_tableWidget->horizontalScrollBar()->setValue(0);
}

void FixedWidthManualDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Fixed_width_format"), this);
}
