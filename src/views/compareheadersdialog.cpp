/*
 * Builds one table out of the column names of several items and marks the rows where those items
 * disagree. The constructor makes the controls, restores the saved choices and runs
 * onChangeCompareBy, which rereads the names, has compareHeaders work out the rows and fills the
 * table. That method stores the differing row numbers in m_differentRows and then calls
 * onChangeShow, which hides or shows rows by them without touching the cells. A new colour goes
 * into the settings first and then takes the same full rebuild.
 */
#include "views/compareheadersdialog.h"

#include "app/busycursor.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/datasetcomparison.h"
#include "data/numbertext.h"
#include "graph/node.h"
#include "widgets/colorbutton.h"
#include "widgets/tablewidgetwithborders.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
const QString CompareHeadersGeometryKey = QStringLiteral("compare_headers_window_geometry");

// Guards a stored index against values the combo box does not have: with a count of 3, a stored 2
// stays 2, while 3 or -1 becomes 0, the first entry.
int clampedHeaderIndex(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}
} // namespace

CompareHeadersDialog::CompareHeadersDialog(QWidget *parent, const QList<Node *> &items)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    // The items are held as guarded pointers, which turn null when a node is deleted, so each
    // later use has to test them.
    for (Node *item : items)
        m_items << item;
    setWindowTitle(tr("Compare Headers"));
    resize(649, 300);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *byRow = new QHBoxLayout;
    m_byCombo = new QComboBox(this);
    m_byCombo->addItems({tr("Column name"), tr("Column index")});
    m_byCombo->setToolTip(
        tr("Whether to compare headers by column name or column index (position)."));
    m_showCombo = new QComboBox(this);
    m_showCombo->addItems({tr("All"), tr("Only matches"), tr("Only differences")});
    m_showCombo->setToolTip(
        tr("Whether to show all columns, only column matches or only column differences."));
    byRow->addWidget(m_byCombo);
    byRow->addWidget(new QLabel(tr("Show:"), this));
    byRow->addWidget(m_showCombo);
    byRow->addStretch();
    form->addRow(tr("Compare headers by:"), byRow);
    auto *sameRow = new QHBoxLayout;
    m_sameLabel = new QLabel(tr("message"), this);
    sameRow->addWidget(m_sameLabel);
    sameRow->addStretch();
    form->addRow(tr("Column differences:"), sameRow);
    layout->addLayout(form);

    m_tableWidget = new TableWidgetWithBorders(this);
    m_tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Up to nine items, the columns stretch to share the width of the window. From ten on they
    // keep their own widths, and the table scrolls sideways instead of squeezing them.
    if (m_items.size() < 10)
        m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_tableWidget, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QLabel(tr("Differences:"), this));
    m_colorButton = new ColorButton(this, settings()->changedDataColor());
    m_colorButton->setFocusPolicy(Qt::StrongFocus);
    m_colorButton->setToolTip(tr("The color to show differences in."));
    bottom->addWidget(m_colorButton);
    layout->addLayout(bottom);

    // The saved choices are set before the signals are connected, so restoring them does not
    // rebuild the table. The one explicit call below fills it, and needs the combo boxes, the
    // table, the count label and the colour button to exist by then.
    m_byCombo->setCurrentIndex(clampedHeaderIndex(settings()->compareHeadersByIndex(), 2));
    m_showCombo->setCurrentIndex(clampedHeaderIndex(settings()->compareHeadersShowIndex(), 3));
    using ComboSignal = void (QComboBox::*)(int);
    connect(m_byCombo, static_cast<ComboSignal>(&QComboBox::currentIndexChanged), this,
            &CompareHeadersDialog::onChangeCompareBy);
    connect(m_showCombo, static_cast<ComboSignal>(&QComboBox::currentIndexChanged), this,
            &CompareHeadersDialog::onChangeShow);
    connect(m_colorButton, &ColorButton::colorChanged, this, &CompareHeadersDialog::onChangeColor);
    onChangeCompareBy();
    restoreWidgetGeometry(this, CompareHeadersGeometryKey);
}

// The choices are saved however the dialog was closed. The child widgets can still be read here
// because QObject deletes them only after this body has run.
CompareHeadersDialog::~CompareHeadersDialog()
{
    settings()->setCompareHeadersByIndex(m_byCombo->currentIndex());
    settings()->setCompareHeadersShowIndex(m_showCombo->currentIndex());
    saveWidgetGeometry(this, CompareHeadersGeometryKey);
}

// Rebuilds the whole table from the items' current names. It serves as the slot for the combo box,
// as the first fill and as the way to apply a new colour.
void CompareHeadersDialog::onChangeCompareBy()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableWidget);
    m_tableWidget->clear();
    m_tableWidget->setRowCount(0);
    // One leading column holds the name or index and each item adds one more, so two items give
    // three columns and item i sits in column i + 1.
    m_tableWidget->setColumnCount(m_items.size() + 1);

    const bool byIndex = m_byCombo->currentIndex() == 1;
    QList<QStringList> names;
    auto *first = new QTableWidgetItem(byIndex ? tr("Column Index") : tr("Column Name"));
    first->setToolTip(byIndex ? tr("The column index in all items.")
                              : tr("The column names in all items, in alphabetical order."));
    m_tableWidget->setHorizontalHeaderItem(0, first);
    for (int i = 0; i < m_items.size(); ++i) {
        Node *item = m_items.at(i);
        // A copy of the column names taken now; a deleted item has none.
        QStringList itemNames;
        if (item && item->dataset()) {
            const Dataset *dataset = item->dataset();
            for (int c = 0; c < dataset->columnCount(); ++c)
                itemNames << dataset->columnName(ColumnIndex(c));
        }
        // A deleted item, or one without a dataset, still adds an empty list. Skipping it would
        // shift the later items' names away from their header columns.
        names << itemNames;
        const QString label = item ? item->label() : QString();
        const int id = item ? item->id() : 0;
        auto *header = new QTableWidgetItem(
            (byIndex ? tr("Name in '%1', Id=%2") : tr("Index(es) in '%1', Id=%2"))
                .arg(label)
                .arg(id));
        // Tool tips may be shown as rich text, so the label is escaped here, whereas the header
        // text above takes it as it is.
        header->setToolTip((byIndex ? tr("The name of the column at this index in '%1'.")
                                    : tr("Index(es) of the named column in item '%1'."))
                               .arg(label.toHtmlEscaped()));
        m_tableWidget->setHorizontalHeaderItem(i + 1, header);
    }

    const HeaderComparison result = compareHeaders(names, byIndex);
    m_tableWidget->setRowCount(result.rows.size());
    const QColor color = m_colorButton->color();
    for (int r = 0; r < result.rows.size(); ++r) {
        const QStringList &row = result.rows.at(r);
        const bool differs = result.differentRows.contains(r);
        for (int c = 0; c < row.size(); ++c) {
            auto *cell = new QTableWidgetItem(row.at(c));
            // In a differing row an empty cell is hatched and a filled one is solid, so that a
            // column missing from an item stands out from one that is merely different.
            if (differs)
                cell->setBackground(
                    QBrush(color, row.at(c).isEmpty() ? Qt::BDiagPattern : Qt::SolidPattern));
            m_tableWidget->setItem(r, c, cell);
        }
    }
    m_tableWidget->setBorderRows({result.rows.size() - 1});
    // This has to be stored before onChangeShow runs, because the filter reads it; otherwise the
    // new rows would be hidden by the old row numbers.
    m_differentRows = result.differentRows;
    m_sameLabel->setText(intText(result.differences, true));
    onChangeShow();
    // Leaves the table without a current cell, so no single cell looks chosen after a rebuild.
    m_tableWidget->setCurrentCell(-1, -1);
}

void CompareHeadersDialog::onChangeShow()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableWidget);
    const int show = m_showCombo->currentIndex();
    for (int r = 0; r < m_tableWidget->rowCount(); ++r) {
        const bool differs = m_differentRows.contains(r);
        // Show 1 hides the differing rows, 2 hides the matching ones and 0 hides none. Hidden rows
        // keep their numbers, so m_differentRows stays valid when the filter changes.
        m_tableWidget->setRowHidden(r, (show == 1 && differs) || (show == 2 && !differs));
    }
}

void CompareHeadersDialog::onChangeColor(const QColor &color)
{
    // Stored first, so the choice lasts beyond this dialog; DataTableModel starts with the same
    // setting. The rebuild is needed because each cell carries its own brush with the old colour.
    settings()->setChangedDataColor(color);
    onChangeCompareBy();
}
