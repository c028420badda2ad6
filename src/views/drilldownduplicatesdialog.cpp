/*
 * Lists duplicated values beside their counts and, for the selected one, copies its rows from the
 * source into a dataset that the table below shows. The constructor fills and sorts the list,
 * clears the selection and calls the selection handler once to set up the empty state. After that
 * each selection change clears and refills the same dataset in place, so the view keeps its
 * pointer and needs only new labels and a refresh. The clipboard button exports whatever that
 * dataset holds at the moment.
 */
#include "views/drilldownduplicatesdialog.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/numbertext.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const char DrillDownDuplicatesGeometryKey[] = "drilldown_duplicates_window_geometry";

// Orders the count column by the number of rows, not by its grouped text (9 before 10).
class DuplicateItem : public QTreeWidgetItem
{
public:
    DuplicateItem(const QString &value, int count)
        : QTreeWidgetItem(QStringList{value, intText(count, true)}), m_count(count)
    {
    }
    // Takes part in the tree's own sorting. Only the count column differs from the default; the
    // value column, and rows with equal counts, fall through to the base class's text comparison.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // An item not yet in a tree has no sort column, so it compares by its value text.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const auto *duplicate = dynamic_cast<const DuplicateItem *>(&other);
        if (column == 1 && duplicate && m_count != duplicate->m_count)
            return m_count < duplicate->m_count;
        return QTreeWidgetItem::operator<(other);
    }

private:
    int m_count;
};

} // namespace

// The map of rows is copied, but the source is kept as a pointer and read again at each selection.
DrilldownDuplicatesDialog::DrilldownDuplicatesDialog(
    QWidget *parent, const Dataset *source, const QMap<QString, QList<RowIndex>> &duplicates)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_sourceDataset(source), m_duplicates(duplicates)
{
    setObjectName(QStringLiteral("DrilldownDuplicatesDialog"));
    setWindowTitle(tr("Duplicates Drilldown"));
    resize(408, 467);
    auto *layout = new QVBoxLayout(this);
    m_treeWidget = new QTreeWidget(this);
    m_treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeWidget->setDropIndicatorShown(false);
    m_treeWidget->setAlternatingRowColors(true);
    m_treeWidget->setUniformRowHeights(true);
    m_treeWidget->setSortingEnabled(true);
    m_treeWidget->setAllColumnsShowFocus(true);
    m_treeWidget->header()->setStretchLastSection(false);
    m_treeWidget->setHeaderLabels({tr("Duplicate Value"), tr("Count")});
    m_treeWidget->setToolTip(tr("<html><head/><body><p>Select a value to drilldown to all the "
                                "rows with that value.</p><p>Click column headers to "
                                "sort.</p></body></html>"));
    layout->addWidget(m_treeWidget);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    buttonRow->setContentsMargins(4, 4, 4, 4);
    m_clipboardButton = new QToolButton(this);
    m_clipboardButton->setText(QStringLiteral("..."));
    buttonRow->addWidget(m_clipboardButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    m_tableView = new DataTableView(this, false);
    layout->addWidget(m_tableView);

    BusyCursor busy;
    UpdateBlocker blocker(this);
    // The view is bound to the still empty dataset here, once; later selections change its
    // contents, not its address.
    m_tableView->setDataset(&m_dataset, nullptr, nullptr);
    m_tableView->setNoDataText(tr("Select a duplicate value"));
    for (auto it = m_duplicates.constBegin(); it != m_duplicates.constEnd(); ++it)
        m_treeWidget->addTopLevelItem(new DuplicateItem(it.key(), it.value().size()));
    m_treeWidget->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Counts 9, 10 and 2 come out as 10, 9, 2.
    m_treeWidget->sortItems(1, Qt::DescendingOrder);
    // No value starts out selected, so the table opens with its "Select a duplicate value" text.
    m_treeWidget->setCurrentItem(nullptr);
    m_clipboardButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
    m_clipboardButton->setToolTip(tr("Copy the drilldown dataset to the clipboard."));
    connect(m_clipboardButton, &QToolButton::clicked, this,
            &DrilldownDuplicatesDialog::onClickedClipboard);
    // Called by hand before the signal is connected, so that filling and sorting the list above
    // cannot trigger the handler.
    onItemSelectionChanged();
    connect(m_treeWidget, &QTreeWidget::itemSelectionChanged, this,
            &DrilldownDuplicatesDialog::onItemSelectionChanged);
    if (Settings *store = settings())
        restoreGeometry(
            store->cachedValue(QLatin1String(DrillDownDuplicatesGeometryKey)).toByteArray());
}

DrilldownDuplicatesDialog::~DrilldownDuplicatesDialog()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(DrillDownDuplicatesGeometryKey), saveGeometry());
}

// Rebuilds the table from nothing on each change; with no selection it stays empty and gets an
// empty label list.
void DrilldownDuplicatesDialog::onItemSelectionChanged()
{
    BusyCursor busy;
    m_dataset.clear();
    const QList<QTreeWidgetItem *> selected = m_treeWidget->selectedItems();
    QStringList labels;
    if (!selected.isEmpty()) {
        // The text of column 0 is the key into the map, so it must stay the exact value and not a
        // shortened or formatted one. The tree keeps its default single selection, hence first().
        const QList<RowIndex> rows = m_duplicates.value(selected.first()->text(0));
        // The dataset was just cleared, so its columns and header are set up again before rows go
        // in.
        m_dataset.setColumnCount(m_sourceDataset->columnCount());
        if (m_sourceDataset->hasHeader())
            m_dataset.setHeader(m_sourceDataset->headerNames());
        for (RowIndex row : rows) {
            // Row and label are added together or not at all, or the labels below would shift
            // against the rows.
            if (!row.isValid() || row.value() >= m_sourceDataset->rowCount())
                continue;
            m_dataset.appendRow(m_sourceDataset->row(row), false);
            labels.append(QString::number(row.value() + 1));
        }
    }
    m_tableView->dataTableModel()->setRowLabels(labels);
    m_tableView->refresh();
    m_tableView->resizeColumns();
}

void DrilldownDuplicatesDialog::onClickedClipboard()
{
    // The product is taken in 64 bits, since rows times columns can pass the range of an int. 20
    // columns by 50,000 rows is exactly 1,000,000 and asks; one row fewer does not.
    const qint64 cells = qint64(m_dataset.columnCount()) * m_dataset.rowCount();
    if (cells >= 1000000) {
        const QString question =
            tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                .arg(m_dataset.rowCount())
                .arg(m_dataset.columnCount());
        if (warningMessageBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return;
    }
    BusyCursor busy;
    Settings *store = settings();
    QApplication::clipboard()->setMimeData(m_dataset.toMimeData(store ? store->copyDataAs() : 0));
}
