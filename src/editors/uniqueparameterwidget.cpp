/*
 * Edits one operation per column in a table, with a name filter, a bulk setter and a summary line.
 * updateFromParameter() lists the source's columns first and the kept columns the source lacks
 * after them; m_sourceRows and m_keptRows record that layout, and value() relies on them to turn a
 * row back into a column reference. They must therefore change together with the table rows.
 * Single edits and bulk changes both end in onChanged(), which writes the option and refreshes the
 * summary and the Apply button.
 */
#include "editors/uniqueparameterwidget.h"

#include "app/busycursor.h"
#include "data/enumerations.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/sourceitem.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>

namespace
{

// Marks a combo whose last entry stands for an operation code without a list position.
// makeOptionCombo() stores the code under this name and optionAt() reads it back.
const char *UnknownOperationProperty = "uniqueUnknownOperation";

QString keepUniqueName()
{
    return uniqueOperationName(UniqueKeepUnique);
}

} // namespace

UniqueTableWidget::UniqueTableWidget(QWidget *parent) : ColumnsTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Column"), tr("Option")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    QStringList names;
    for (int op : uniqueOperationValues())
        names << uniqueOperationName(op);
    // One model, owned by the table, serves the combos of all rows with a listed operation, so the
    // texts are not copied for each column.
    m_names = new QStringListModel(names, this);
}

QComboBox *UniqueTableWidget::makeOptionCombo(int row, int operation)
{
    auto *combo = new QComboBox(this);
    combo->setAttribute(Qt::WA_MacSmallSize);
    const int index = uniqueOperationIndex(operation);
    if (index >= 0) {
        combo->setModel(m_names);
        combo->setCurrentIndex(index);
    } else {
        // A code without a list position: shown by its own entry and kept until changed.
        combo->addItems(m_names->stringList());
        // This combo has its own copy of the texts. Adding the entry to the shared m_names would
        // make it appear in the other rows as well.
        combo->addItem(uniqueOperationName(operation));
        combo->setCurrentIndex(combo->count() - 1);
        // The code itself is stored because the entry's index lies just past the listed operations
        // and cannot be translated back.
        combo->setProperty(UnknownOperationProperty, operation);
    }
    setCellCombo(row, 1, combo);
    return combo;
}

QComboBox *UniqueTableWidget::optionCombo(int row) const
{
    return qobject_cast<QComboBox *>(cellWidget(row, 1));
}

void UniqueTableWidget::setRows(const QStringList &names, const QList<int> &operations)
{
    SignalBlocker blocker;
    blocker.block(this);
    UpdateBlocker updates(this);
    // The old rows are removed first, so no cell or combo of an earlier fill remains.
    setRowCount(0);
    // Names and operations are paired by index; if the lists differ in length, the surplus is
    // ignored.
    const int count = qMin(names.size(), operations.size());
    setRowCount(count);
    for (int row = 0; row < count; ++row) {
        auto *name = new QTableWidgetItem(names.at(row));
        // Without the editable flag the column name can be selected but not typed over.
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, 0, name);
        makeOptionCombo(row, operations.at(row));
    }
    // The filter text outlives a refill, so it is applied again to the new rows.
    applyFilter();
}

// Returns the operation code of a row, or the default UniqueKeepFirst when the row has no combo.
int UniqueTableWidget::optionAt(int row) const
{
    QComboBox *combo = optionCombo(row);
    if (!combo)
        return UniqueKeepFirst;
    const QVariant unknown = combo->property(UnknownOperationProperty);
    // The stored code counts only while its own entry, the last one, is selected. Once the user
    // picks another entry, the list position decides.
    if (unknown.isValid() && combo->currentIndex() == combo->count() - 1)
        return unknown.toInt();
    return uniqueOperationAt(combo->currentIndex());
}

// Hidden rows are included, so an index in the result is a table row whatever the filter is;
// value() depends on this.
QList<int> UniqueTableWidget::options() const
{
    QList<int> operations;
    operations.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        operations << optionAt(row);
    return operations;
}

// Rows hidden by the filter count too, as their operations are still part of the option.
int UniqueTableWidget::keepUniqueCount() const
{
    int count = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (optionAt(row) == UniqueKeepUnique)
            ++count;
    }
    return count;
}

// An operation without a list position is ignored, and the row keeps what it has.
void UniqueTableWidget::setOption(int row, int operation)
{
    QComboBox *combo = optionCombo(row);
    const int index = uniqueOperationIndex(operation);
    if (combo && index >= 0)
        combo->setCurrentIndex(index);
}

void UniqueTableWidget::setFilter(const QString &text)
{
    // Kept in lower case so that applyFilter() only has to lower the column name: "ID" matches
    // "Order Id".
    m_filter = text.toLower();
    applyFilter();
}

void UniqueTableWidget::applyFilter()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    SignalBlocker blocker;
    // Unselecting rows below would emit itemSelectionChanged for the table. As that is blocked,
    // onFilterChanged() refreshes the Apply button itself.
    blocker.block(this);
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *name = item(row, 0);
        // An empty filter shows all rows; with a filter set, a row without a name item is hidden.
        const bool shown =
            m_filter.isEmpty() || (name && name->text().toLower().contains(m_filter));
        setRowHidden(row, !shown);
        if (!shown) {
            // Hidden rows are unselected, so "Selected" never reaches them.
            setRangeSelected(QTableWidgetSelectionRange(row, 0, row, columnCount() - 1), false);
        }
    }
}

UniqueParameterWidget::UniqueParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const QString keep = keepUniqueName();
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    m_filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), true);
    QSizePolicy filterPolicy = m_filterEdit->sizePolicy();
    filterPolicy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(filterPolicy);
    m_filterEdit->setMaximumWidth(300);
    m_filterEdit->setMinimumHeight(30);
    m_filterEdit->setToolTip(tr("Temporarily hide columns whose name do not contains this "
                                "text.\nHidden columns are unselected.\nSensitive to whitespace, "
                                "but not case. Does *not* change the dataset."));
    layout->addWidget(m_filterEdit);
    m_table = new UniqueTableWidget(this);
    m_table->setToolTip(tr("Only 1 row is kept from those where *all* the values in '%1' "
                           "columns match.\nAt least one column must be set to '%1' for the "
                           "transform to do anything.\nClick the ? button for more details.")
                            .arg(keep));
    installSelfEventFilter(m_table);
    layout->addWidget(m_table);

    auto *setRow = new QHBoxLayout;
    setRow->setSpacing(2);
    setRow->setContentsMargins(0, 0, 0, 0);
    auto *setLabel = new QLabel(tr("Set:"), this);
    setLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_setCombo = new QComboBox(this);
    m_setCombo->addItems({tr("All"), tr("Selected")});
    m_setCombo->setToolTip(tr("Columns to set."));
    m_setCombo->setMaximumHeight(30);
    QSizePolicy stretch = m_setCombo->sizePolicy();
    stretch.setHorizontalStretch(1);
    m_setCombo->setSizePolicy(stretch);
    auto *toLabel = new QLabel(tr(" to "), this);
    toLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_operationCombo = new QComboBox(this);
    // The operation code is stored as item data, so onSetClicked() does not depend on the position
    // in the list.
    for (int op : uniqueOperationValues())
        m_operationCombo->addItem(uniqueOperationName(op), op);
    m_operationCombo->setToolTip(tr("Option to set."));
    m_operationCombo->setMaximumHeight(30);
    m_operationCombo->setSizePolicy(stretch);
    m_applyButton = new QPushButton(tr("Apply"), this);
    m_applyButton->setToolTip(tr("Quickly set multiple column options."));
    m_applyButton->setMaximumHeight(30);
    installWheelFocusFilter(m_setCombo);
    installWheelFocusFilter(m_operationCombo);
    setRow->addWidget(setLabel);
    setRow->addWidget(m_setCombo);
    setRow->addWidget(toLabel);
    setRow->addWidget(m_operationCombo);
    setRow->addWidget(m_applyButton);
    layout->addLayout(setRow);

    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setToolTip(tr("Summary of '%1' options.").arg(keep));
    QFont italic = m_summaryLabel->font();
    italic.setItalic(true);
    m_summaryLabel->setFont(italic);
    m_summaryLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(m_summaryLabel);

    // The first fill needs all the widgets above, because it also refreshes the button and the
    // summary. It runs before the connections, so it causes no write.
    updateFromParameter();

    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &UniqueParameterWidget::onFilterChanged);
    connect(m_table, &TableWidget::contentChanged, this, &UniqueParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &UniqueParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
    connect(m_applyButton, &QPushButton::clicked, this, &UniqueParameterWidget::onSetClicked);
    connect(m_setCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &UniqueParameterWidget::onModeComboChanged);
}

void UniqueParameterWidget::updateFromParameter()
{
    if (m_parameter) {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_table);
        // If the source is not ready and the option holds no document text, neither branch below
        // fills the table and it stays empty.
        m_table->setRowCount(0);
        // Options stored in the document name their columns by number until the item runs.
        const QList<UniqueColumnOption> shown = shownOption().uniqueColumnOptions();
        const QHash<ColumnRef, int> stored = uniqueOperationsByColumn(shown);
        // The row layout is reset along with the table, because value() would otherwise map rows
        // by the previous fill.
        m_keptRows.clear();
        m_sourceRows = 0;
        if (sourceReady()) {
            QStringList names = m_parameter->sourceNode()->columnNames();
            QList<int> operations;
            operations.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                const int standIn =
                    stored.value(ColumnOptionText::storedColumnRef(i + 1), UniqueKeepFirst);
                operations << stored.value(m_parameter->columnRefAt(i + 1), standIn);
            }
            // The columns the option keeps that the source lacks follow, with their operations.
            m_sourceRows = names.size();
            // m_sourceRows is taken before this loop extends the names. With 4 source columns, the
            // first kept column is row 4 and m_keptRows index 0.
            for (const KeptColumnRow &row : keptColumnRows(m_parameter)) {
                m_keptRows << row.ref;
                names << row.text;
                operations << stored.value(row.ref, UniqueKeepFirst);
            }
            m_table->setRows(names, operations);
        } else if (holdsDocumentText()) {
            // Shown read-only (the table is disabled below) until the source has run.
            QStringList names;
            QList<int> operations;
            for (const UniqueColumnOption &option : shown) {
                names << missingColumnText(m_parameter, option.column);
                operations << option.option;
            }
            m_table->setRows(names, operations);
        }
        // Document text not yet resolved would overwrite any write.
        m_table->setEnabled(mayWrite());
        rememberSourceState();
    }
    // The table's signals were blocked during the fill, so both are refreshed by hand. They also
    // run without a parameter, when there are no rows to show.
    updateApplyButton();
    updateSummary();
}

bool UniqueParameterWidget::interactionInProgress() const
{
    // An open list counts as interaction. In the table only column 1 is asked, since column 0
    // holds plain names.
    return (m_setCombo->view() && m_setCombo->view()->isVisible()) ||
           (m_operationCombo->view() && m_operationCombo->view()->isVisible()) ||
           m_table->isCellPopupVisible(1);
}

void UniqueParameterWidget::updateTheme()
{
    m_filterEdit->updateStyle();
    update();
}

// Builds the option from the table rows and then adds the stored entries that have no row, so that
// a write does not lose them. Without a parameter the list is empty.
QVariant UniqueParameterWidget::value() const
{
    QList<UniqueColumnOption> options;
    if (!m_parameter)
        return uniqueColumnOptionsToVariant(options);
    const QList<int> operations = m_table->options();
    // While the option holds document text, rows stand for the stored entries in their order.
    const Parameter held = shownOption();
    const QList<UniqueColumnOption> storedEntries = holdsDocumentText() && !sourceReady()
                                                        ? held.uniqueColumnOptions()
                                                        : QList<UniqueColumnOption>();
    QSet<ColumnRef> shown;
    for (int row = 0; row < operations.size(); ++row) {
        UniqueColumnOption option;
        // With 4 source rows, row 5 gives kept index 1, while row 2 gives -2 and is a source
        // column. When rows stand for stored entries, -1 rules out the kept list.
        const int keptRow = storedEntries.isEmpty() ? row - m_sourceRows : -1;
        if (keptRow >= 0 && keptRow < m_keptRows.size())
            option.column = m_keptRows.at(keptRow);
        else if (row < storedEntries.size())
            option.column = storedEntries.at(row).column;
        else
            option.column = held.columnRefAt(row + 1);
        option.option = operations.at(row);
        // Recorded before the test below, so that a kept column dropped there is not put back by
        // the loop over the stored entries.
        shown.insert(option.column);
        // A kept column set back to the default leaves the option.
        if (keptRow < 0 || option.option != UniqueKeepFirst)
            options << option;
    }
    // Entries of columns the table has no row for stay as stored.
    for (const UniqueColumnOption &stored : held.uniqueColumnOptions()) {
        // Only columns without a row are copied; for the others the table's operation has already
        // been taken.
        if (!shown.contains(stored.column))
            options << stored;
    }
    return uniqueColumnOptionsToVariant(options);
}

QList<int> UniqueParameterWidget::targetRows() const
{
    // Index 0 is "All", the first entry added in the constructor.
    if (m_setCombo->currentIndex() == 0)
        return m_table->allRows();
    return m_table->selectedRows();
}

void UniqueParameterWidget::updateApplyButton()
{
    // Applying needs at least one target row and the right to write, so this is called after
    // changes to the selection, the mode, the filter and the rows.
    m_applyButton->setEnabled(!targetRows().isEmpty() && mayWrite());
}

void UniqueParameterWidget::updateSummary()
{
    m_summaryLabel->setText(tr("'%1' for %2 of %3 columns")
                                .arg(keepUniqueName())
                                .arg(m_table->keepUniqueCount())
                                .arg(m_table->rowCount()));
    // An empty table has nothing to sum up.
    m_summaryLabel->setVisible(m_table->rowCount() > 0);
    // The label's colour is chosen in paintEvent(), so a repaint is needed when the count changes.
    update();
}

// With no column set to UniqueKeepUnique the transform does nothing, which the summary signals by
// its colour. A disabled editor does not warn.
bool UniqueParameterWidget::summaryWarns() const
{
    return isEnabled() && m_table->keepUniqueCount() == 0;
}

void UniqueParameterWidget::onChanged()
{
    // The write comes first, so that receivers of parameterValueChanged find the new value.
    updateParameter();
    updateSummary();
    updateApplyButton();
    emit parameterValueChanged(true);
}

void UniqueParameterWidget::onSetClicked()
{
    const int operation = m_operationCombo->currentData().toInt();
    {
        // Setting 50 rows would otherwise report up to 50 edits. With the table's signals blocked,
        // the single onChanged() call below writes them all at once.
        SignalBlocker blocker;
        blocker.block(m_table);
        UpdateBlocker updates(m_table);
        for (int row : targetRows())
            m_table->setOption(row, operation);
    }
    onChanged();
}

void UniqueParameterWidget::onModeComboChanged()
{
    updateApplyButton();
}

void UniqueParameterWidget::onSelectionChanged()
{
    updateApplyButton();
}

// Filtering changes only which rows are visible and selected, so nothing is written. The button is
// refreshed because a hidden row may have been the last one selected.
void UniqueParameterWidget::onFilterChanged()
{
    m_table->setFilter(m_filterEdit->text());
    updateApplyButton();
}

void UniqueParameterWidget::paintEvent(QPaintEvent *event)
{
    const QString sheet =
        summaryWarns() ? QStringLiteral("QLabel{ color: %1; }").arg(QColor(0xfc, 0x33, 0x00).name())
                       : QString();
    // Setting a style sheet causes another repaint, so doing it without this comparison would keep
    // the widget painting endlessly.
    if (m_summaryLabel->styleSheet() != sheet)
        m_summaryLabel->setStyleSheet(sheet);
    QWidget::paintEvent(event);
}
