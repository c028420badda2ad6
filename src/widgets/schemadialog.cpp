/*
 * Keeps the schema being edited in a two-column table, names in column 0 and missing values in
 * column 1, and in three combo boxes whose indexes are the stored handlings. The constructor fills
 * these from the given Schema and schema() builds a new one from them, so the caller's object is
 * not touched. Slots that alter the table then call changed(), which refreshes the buttons and
 * marks the window modified. Text in an open cell editor is not yet in the table, so moving,
 * sorting and accepting call endCellEdit() first.
 */
#include "widgets/schemadialog.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "data/dataset.h"
#include "widgets/balloontip.h"
#include "widgets/helptopics.h"
#include "widgets/tablewidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char *const schemaGeometryKey = "sample_dialog_setting";

QTableWidgetItem *textItem(const QString &text)
{
    return new QTableWidgetItem(text);
}

// Words for the buttons whose image the resources lack.
QHash<QString, QString> fallbackTexts()
{
    return {{QStringLiteral("m_importToolButton"), SchemaDialog::tr("Import")},
            {QStringLiteral("m_addToolButton"), SchemaDialog::tr("Add")},
            {QStringLiteral("m_pasteToolButton"), SchemaDialog::tr("Paste")}};
}

QString cellText(const QTableWidget *table, int row, int column)
{
    // item() gives null for a cell that was never filled; reading it as empty text makes accept()
    // treat such a name as blank.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}
} // namespace

// Builds the widgets, fills them, and connects the signals last. Filling therefore cannot reach
// onModified(), and the dialog opens unmodified whatever the schema held.
SchemaDialog::SchemaDialog(QWidget *parent, const Schema &schema, const QStringList &currentColumns)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_currentColumns(currentColumns)
{
    BusyCursor busy;
    setObjectName(QStringLiteral("SchemaDialog"));
    // Qt shows the [*] as an asterisk only while the window is marked modified, which onModified()
    // does.
    setWindowTitle(tr("Schema[*]"));
    resize(438, 425);
    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("m_hLayout"));
    buttonRow->setSpacing(4);
    main->addLayout(buttonRow);
    m_importToolButton = addButton(
        QStringLiteral("m_importToolButton"),
        QStringLiteral("document-corner-arrow-right-circle_2"),
        tr("Import the column names and order from the current input (clears the existing "
           "schema)."));
    m_addToolButton = addButton(QStringLiteral("m_addToolButton"), QStringLiteral("add-button"),
                                tr("Add a column name to the schema. If a row is selected, it "
                                   "adds it beneath that row. Otherwise it adds it to the end."));
    m_upToolButton = addButton(QStringLiteral("m_upToolButton"), QStringLiteral("arrow-up"),
                               tr("Move the selected column(s) up."));
    m_downToolButton = addButton(QStringLiteral("m_downToolButton"), QStringLiteral("arrow-down"),
                                 tr("Move the selected column(s) down."));
    m_sortAscendingToolButton =
        addButton(QStringLiteral("m_sortAscendingToolButton"), QStringLiteral("sort-down"),
                  tr("Sort alphabetically ascending."));
    m_sortDescendingToolButton =
        addButton(QStringLiteral("m_sortDescendingToolButton"), QStringLiteral("sort-up"),
                  tr("Sort alphabetically descending."));
    m_delToolButton = addButton(QStringLiteral("m_delToolButton"), QStringLiteral("remove-button"),
                                tr("Delete the selected column(s) from the schema."));
    m_copyToolButton = addButton(QStringLiteral("m_copyToolButton"),
                                 QStringLiteral("clipboard-arrow-right-circle_2"),
                                 tr("Copy the whole schema to the clipboard."));
    m_pasteToolButton = addButton(
        QStringLiteral("m_pasteToolButton"), QStringLiteral("clipboard-arrow-right-circle"),
        tr("Paste the schema from the clipboard. If a row is selected, it pastes below that. If "
           "no row is selected, it pastes at the end."));
    m_clearToolButton = addButton(QStringLiteral("m_clearToolButton"), QStringLiteral("cancel"),
                                  tr("Clear the existing schema."));
    // toolButtons() returns the member pointers, so all ten buttons must have been created by now.
    // The same order serves the row here and the tab chain below.
    for (QToolButton *button : toolButtons())
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);

    m_tableWidget = new TableWidget(this, false);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setColumnCount(2);
    m_tableWidget->setHorizontalHeaderLabels({tr("Expected columns"), tr("Missing column value")});
    m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableWidget->setTabKeyNavigation(false);
    QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tablePolicy.setHorizontalStretch(1);
    tablePolicy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(tablePolicy);
    m_tableWidget->setToolTip(
        tr("Expected columns in the input, in the order expected. \nThe schema is "
           "case-sensitive and takes account of whitespace.\nIf a missing column is added, the "
           "'Missing column value' value will be used for the whole column."));
    main->addWidget(m_tableWidget, 1);

    auto *form = new QFormLayout();
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_missingColsComboBox = new QComboBox(this);
    m_missingColsComboBox->setObjectName(QStringLiteral("m_missingColsComboBox"));
    // The order of the entries in the three boxes carries meaning: schema() stores the bare index,
    // and onUpdateTableCols() takes index 0 of this box as adding the column. Inserting or
    // reordering entries would change what a stored schema means.
    m_missingColsComboBox->addItems({tr("Add as in schema"), tr("Treat as an error")});
    m_missingColsComboBox->setToolTip(
        tr("What to do with columns that are in the schema, but missing from the input.\n'Add "
           "as in schema': Adds a column with that name at the same position. All values in the "
           "column will be set to the 'Missing column value' value.\n'Treat as an error': "
           "Changes the input status to error and stops further processing."));
    m_reorderedColsComboBox = new QComboBox(this);
    m_reorderedColsComboBox->setObjectName(QStringLiteral("m_reorderedColsComboBox"));
    m_reorderedColsComboBox->addItems({tr("Re-order as in schema"), tr("Treat as an error")});
    m_reorderedColsComboBox->setToolTip(
        tr("What to do with columns that are in the schema and the input, but in a different "
           "order.\n'Re-order as in schema': Re-orders the input columns to match the "
           "schema.\n'Treat as an error': Changes the input status to error and stops further "
           "processing."));
    m_extraColsComboBox = new QComboBox(this);
    m_extraColsComboBox->setObjectName(QStringLiteral("m_extraColsComboBox"));
    m_extraColsComboBox->addItems({tr("Add to end"), tr("Ignore"), tr("Treat as an error")});
    m_extraColsComboBox->setToolTip(
        tr("What to do with columns that are in the input, but are not in the schema.\n'Add to "
           "end': Adds the extra columns at the end of columns in the schema.\n'Ignore': Does "
           "not input the extra columns.\n'Treat as an error': Changes the input status to "
           "error and stops further processing."));
    auto *missingLabel = new QLabel(tr("Missing columns in input:"), this);
    missingLabel->setObjectName(QStringLiteral("label"));
    auto *orderLabel = new QLabel(tr("Out of order columns in input:"), this);
    orderLabel->setObjectName(QStringLiteral("label_3"));
    auto *extraLabel = new QLabel(tr("Extra columns in input:"), this);
    extraLabel->setObjectName(QStringLiteral("label_2"));
    form->addRow(missingLabel, m_missingColsComboBox);
    form->addRow(orderLabel, m_reorderedColsComboBox);
    form->addRow(extraLabel, m_extraColsComboBox);
    main->addLayout(form);
    m_buttonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    main->addWidget(m_buttonBox);
    QList<QWidget *> tabOrder;
    for (QToolButton *button : toolButtons())
        tabOrder << button;
    tabOrder << m_tableWidget << m_missingColsComboBox << m_reorderedColsComboBox
             << m_extraColsComboBox;
    QWidget *previous = nullptr;
    for (QWidget *next : qAsConst(tabOrder)) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }

    // Stored handlings outside their lists show the first entry.
    auto select = [](QComboBox *box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    select(m_missingColsComboBox, schema.missingColumns);
    select(m_reorderedColsComboBox, schema.outOfOrder);
    select(m_extraColsComboBox, schema.extraColumns);
    // Saved names win. Without any, a schema not in use starts from the input's columns, while one
    // marked in use stays empty. Accepting the prefilled rows puts the schema in use, because
    // schema() goes by the row count.
    if (!schema.columnNames.isEmpty())
        insertRows(schema.columnNames, schema.missingValues, false);
    else if (!schema.inUse)
        insertRows(currentColumns, {}, false);
    // Called by hand because no signal is connected yet; the buttons and the second column would
    // otherwise not match the rows and choices just filled in.
    onUpdateButtons();
    onUpdateTableCols();
    m_importToolButton->setEnabled(!currentColumns.isEmpty());

    connect(m_importToolButton, &QToolButton::clicked, this, &SchemaDialog::onImportClicked);
    connect(m_addToolButton, &QToolButton::clicked, this, &SchemaDialog::onAddClicked);
    connect(m_upToolButton, &QToolButton::clicked, this, &SchemaDialog::onUpClicked);
    connect(m_downToolButton, &QToolButton::clicked, this, &SchemaDialog::onDownClicked);
    connect(m_sortAscendingToolButton, &QToolButton::clicked, this,
            &SchemaDialog::onSortAscendingClicked);
    connect(m_sortDescendingToolButton, &QToolButton::clicked, this,
            &SchemaDialog::onSortDescendingClicked);
    connect(m_delToolButton, &QToolButton::clicked, this, &SchemaDialog::onDelClicked);
    connect(m_copyToolButton, &QToolButton::clicked, this, &SchemaDialog::onCopyClicked);
    connect(m_pasteToolButton, &QToolButton::clicked, this, &SchemaDialog::onPasteClicked);
    connect(m_clearToolButton, &QToolButton::clicked, this, &SchemaDialog::onClearClicked);
    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this,
            &SchemaDialog::onUpdateButtons);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SchemaDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &SchemaDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &SchemaDialog::onHelpRequested);
    connect(m_missingColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] {
                onUpdateTableCols();
                onModified();
            });
    connect(m_reorderedColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onModified);
    connect(m_extraColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onModified);
    connect(m_tableWidget, &QTableWidget::itemChanged, this, &SchemaDialog::onModified);
    restoreWidgetGeometry(this, QString::fromLatin1(schemaGeometryKey));
    setWindowModified(false);
}

SchemaDialog::~SchemaDialog()
{
    saveWidgetGeometry(this, QString::fromLatin1(schemaGeometryKey));
}

// The new button is a child of the dialog but in no layout yet; the constructor places it. The
// name doubles as the key into fallbackTexts(), so the two must match.
QToolButton *SchemaDialog::addButton(const QString &name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setIcon(themedIcon(icon + QStringLiteral("@2x.png")));
    // Without its image the button names its action instead of showing "...".
    if (button->icon().isNull())
        button->setText(fallbackTexts().value(name, button->text()));
    button->setToolTip(tip);
    return button;
}

QList<QToolButton *> SchemaDialog::toolButtons() const
{
    return {m_importToolButton, m_addToolButton,           m_upToolButton,
            m_downToolButton,   m_sortAscendingToolButton, m_sortDescendingToolButton,
            m_delToolButton,    m_copyToolButton,          m_pasteToolButton,
            m_clearToolButton};
}

// Reads the items, not an open editor, so text still being typed is absent until endCellEdit() has
// run, as it has once accept() succeeds. Both lists get one entry per row and so keep the same
// length, even while the value column is hidden.
Schema SchemaDialog::schema() const
{
    Schema result;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        result.columnNames << cellText(m_tableWidget, row, 0);
        result.missingValues << cellText(m_tableWidget, row, 1);
    }
    result.missingColumns = m_missingColsComboBox->currentIndex();
    result.outOfOrder = m_reorderedColsComboBox->currentIndex();
    result.extraColumns = m_extraColsComboBox->currentIndex();
    result.inUse = m_tableWidget->rowCount() > 0;
    return result;
}

// Inserts below the selection, or at the end without one. With five rows and rows 1 and 3
// selected, `at` starts at 4; two names fill rows 4 and 5 and leave `at` at 6, so the new rows are
// `first` to `at - 1`. This relies on selectedRows() listing rows in ascending order, and on
// reading it before the selection is cleared.
void SchemaDialog::insertRows(const QStringList &names, const QStringList &values, bool select)
{
    const QList<int> selected = m_tableWidget->selectedRows();
    int at = selected.isEmpty() ? m_tableWidget->rowCount() : selected.last() + 1;
    const int first = at;
    {
        UpdateBlocker blocker(m_tableWidget);
        m_tableWidget->clearSelection();
        m_tableWidget->resetCurrentIndex();
        for (int i = 0; i < names.size(); ++i, ++at) {
            m_tableWidget->insertRow(at);
            m_tableWidget->setItem(at, 0, textItem(names.at(i)));
            // Import and paste pass no values, and a given list may be shorter than the names; the
            // cells left over get empty text.
            m_tableWidget->setItem(at, 1, textItem(i < values.size() ? values.at(i) : QString()));
        }
    }
    // With the new rows as the selection, a second paste lands below the first. An empty name list
    // is excluded because `at - 1` would lie before `first`.
    if (select && !names.isEmpty()) {
        const QTableWidgetSelectionRange range(first, 0, at - 1, 1);
        m_tableWidget->setRangeSelected(range, true);
        m_tableWidget->scrollToItem(m_tableWidget->item(first, 0));
        m_tableWidget->setFocus();
    }
}

// The buttons depend on the row count as well as on the selection, so a change of rows needs this
// even when the selection stays the same.
void SchemaDialog::changed()
{
    onUpdateButtons();
    onModified();
}

void SchemaDialog::endCellEdit()
{
    // Commits an open cell editor before rows move or are read: moving the current index
    // away closes the editor and writes its text.
    const QModelIndex current = m_tableWidget->currentIndex();
    if (current.isValid()) {
        QItemSelectionModel *selection = m_tableWidget->selectionModel();
        // NoUpdate moves the current index alone, so the selected rows, which the move slots act
        // on, stay selected.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
}

void SchemaDialog::onImportClicked()
{
    // Emptying the table first makes insertRows() start at row 0 and drops the missing values
    // entered so far.
    m_tableWidget->removeAllRows();
    insertRows(m_currentColumns, {}, false);
    changed();
}

void SchemaDialog::onAddClicked()
{
    const QList<int> selected = m_tableWidget->selectedRows();
    // Taken before the selection is cleared: with row 2 selected the new row becomes row 3, and
    // without a selection it follows the last row.
    const int at = selected.isEmpty() ? m_tableWidget->rowCount() : selected.last() + 1;
    m_tableWidget->clearSelection();
    m_tableWidget->insertRow(at);
    m_tableWidget->setItem(at, 0, textItem(QString()));
    m_tableWidget->setItem(at, 1, textItem(QString()));
    m_tableWidget->setRangeSelected(QTableWidgetSelectionRange(at, 0, at, 1), true);
    m_tableWidget->scrollToItem(m_tableWidget->item(at, 0));
    m_tableWidget->setFocus();
    changed();
    // The new row's name is typed at once; Return then ends that edit, not the dialog.
    m_tableWidget->setCurrentItem(m_tableWidget->item(at, 0), QItemSelectionModel::NoUpdate);
    // Editing starts after setFocus(), which would otherwise take the focus away from the open
    // editor.
    m_tableWidget->editItem(m_tableWidget->item(at, 0));
}

void SchemaDialog::onUpClicked()
{
    endCellEdit();
    m_tableWidget->moveSelectedRowsUp();
    changed();
}

void SchemaDialog::onDownClicked()
{
    endCellEdit();
    m_tableWidget->moveSelectedRowsDown();
    changed();
}

// Sorts copies of the cell texts as pairs of name and value, so a missing value stays with its
// name, then writes them back over the same rows.
void SchemaDialog::sortRows(Qt::SortOrder order)
{
    endCellEdit();
    QList<QPair<QString, QString>> rows;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row)
        rows.append({cellText(m_tableWidget, row, 0), cellText(m_tableWidget, row, 1)});
    // Names compare by character code, so "Zeta" comes before "alpha" when ascending. Descending
    // swaps the operands instead of negating the result: equal names still compare as not less, as
    // std::stable_sort requires, and keep their current order either way.
    std::stable_sort(rows.begin(), rows.end(), [order](const auto &a, const auto &b) {
        return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
    });
    UpdateBlocker blocker(m_tableWidget);
    for (int row = 0; row < rows.size(); ++row) {
        m_tableWidget->setItem(row, 0, textItem(rows.at(row).first));
        m_tableWidget->setItem(row, 1, textItem(rows.at(row).second));
    }
    changed();
}

void SchemaDialog::onSortAscendingClicked()
{
    sortRows(Qt::AscendingOrder);
}

void SchemaDialog::onSortDescendingClicked()
{
    sortRows(Qt::DescendingOrder);
}

void SchemaDialog::onDelClicked()
{
    m_tableWidget->deleteSelectedRows();
    changed();
}

void SchemaDialog::onCopyClicked()
{
    // Only the names are copied, laid out as one row without a header, the form firstCommaRow()
    // reads. Pasting them back gives empty missing values.
    QStringList names;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row)
        names << cellText(m_tableWidget, row, 0);
    Dataset dataset;
    dataset.setColumnCount(names.size());
    dataset.appendRow(names);
    dataset.setHasHeader(false);
    QApplication::clipboard()->setText(dataset.toText(0));
}

// Walks the text once, with `quoted` telling whether commas and line breaks are part of the cell.
// The text a,"b,""c""",d gives three cells: a, then b,"c" with its comma and quotes, then d.
QStringList SchemaDialog::firstCommaRow(const QString &text)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    // Tells a row that has begun from an empty line: a lone pair of quotes gives one empty cell
    // and a lone comma gives two, while a blank line gives none.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote character; skipping the
                    // second keeps it from ending the quoted part.
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            cells << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Returning at the carriage return of a CR LF pair leaves the line feed unread. Before
            // the first row both characters are passed over as empty lines.
            if (any || !cell.isEmpty()) {
                cells << cell;
                return cells;
            }
            // An empty line before the first row is skipped.
        } else {
            cell += c;
            any = true;
        }
    }
    // Text that ends without a line break, or inside quotes, still yields its last cell; "a,"
    // gives a and an empty cell.
    if (any || !cell.isEmpty())
        cells << cell;
    return cells;
}

void SchemaDialog::onPasteClicked()
{
    const QStringList names = firstCommaRow(mimeDataText(QApplication::clipboard()->mimeData()));
    // Leaving here keeps a paste without names from marking the schema modified.
    if (names.isEmpty())
        return;
    insertRows(names, {}, true);
    changed();
}

void SchemaDialog::onClearClicked()
{
    // With no rows schema() reports the schema as not in use, and accept() finds no blank name to
    // refuse, so clearing and pressing OK switches the schema off.
    m_tableWidget->removeAllRows();
    changed();
}

void SchemaDialog::onUpdateButtons()
{
    const QList<int> selected = m_tableWidget->selectedRows();
    const bool hasRows = m_tableWidget->rowCount() > 0;
    // A selection touching an edge cannot move that way. With four rows and rows 1 and 3 selected,
    // Up is enabled and Down is not, since 3 is the last row.
    m_upToolButton->setEnabled(!selected.isEmpty() && !selected.contains(0));
    m_downToolButton->setEnabled(!selected.isEmpty() &&
                                 !selected.contains(m_tableWidget->rowCount() - 1));
    m_sortAscendingToolButton->setEnabled(hasRows);
    m_sortDescendingToolButton->setEnabled(hasRows);
    m_delToolButton->setEnabled(!selected.isEmpty());
    m_copyToolButton->setEnabled(hasRows);
    m_clearToolButton->setEnabled(hasRows);
}

void SchemaDialog::onUpdateTableCols()
{
    // The values matter only when missing columns are added, which is index 0. Hiding keeps the
    // cell texts, so switching back shows them again and schema() still returns them.
    m_tableWidget->setColumnHidden(1, m_missingColsComboBox->currentIndex() != 0);
}

void SchemaDialog::onShowTip()
{
    // Pointing at the choices below the table keeps the balloon off the table the user
    // fills in.
    showTipOnce(m_missingColsComboBox, nullptr, QStringLiteral("tip_use_schema"), tr("Use schema"),
                tr("Use a schema to handle changes to columns in the input."));
}

void SchemaDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Schemas"), this);
}

void SchemaDialog::onModified()
{
    setWindowModified(true);
}

void SchemaDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer runs the slot from the event loop, after this show event has been handled.
    // With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &SchemaDialog::onShowTip);
}

void SchemaDialog::accept()
{
    // Without this a name still being typed would be checked as the old cell text and left out of
    // the schema.
    endCellEdit();
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        // The loop stops at the first blank name and selects its row, leaving the dialog open.
        // Only empty text counts as blank: a name made of spaces passes, as whitespace is part of
        // a name.
        if (!cellText(m_tableWidget, row, 0).isEmpty())
            continue;
        warningMessageBox(this, tr("Column names in the schema cannot be blank."));
        m_tableWidget->clearSelection();
        m_tableWidget->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
        m_tableWidget->scrollToItem(m_tableWidget->item(row, 0));
        m_tableWidget->setFocus();
        return;
    }
    QDialog::accept();
}
