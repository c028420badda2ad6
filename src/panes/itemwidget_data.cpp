/*
 * Supplies the data side of an item panel: the row of tool buttons, the table view, its filter,
 * and the ways a dataset leaves the panel by clipboard, file or desktop. The builders create
 * widgets and connect them to the slots further down, while addDataView ties the view's scroll
 * bars and signals to the same object. Tools and view may be built in either order, since the
 * slots test the pointers they share before using them. Filtering runs from the filter button
 * through the edit and mode combo into the view, and then to the count label. Exports read the
 * item's dataset directly, so a filter on the view does not change what they write.
 */
#include "panes/itemwidget.h"

#include "app/application.h"
#include "app/busycursor.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/fileformat.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "views/datasetexport.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Files that the desktop would run rather than open in an editor.
bool isRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    // Directories usually carry the execute bit as permission to enter them, so they are excluded
    // here.
    if (info.isExecutable() && !info.isDir())
        return true;
    // Catches scripts that lack the execute bit but that a desktop may still hand to an
    // interpreter.
    static const QStringList runnable = {
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),
        QStringLiteral("zsh"),     QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("py"),      QStringLiteral("pl"),  QStringLiteral("rb"),
        QStringLiteral("run"),     QStringLiteral("bin"), QStringLiteral("appimage"),
        QStringLiteral("jar"),     QStringLiteral("exe"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("com"), QStringLiteral("ps1"),
        QStringLiteral("vbs"),     QStringLiteral("js"),  QStringLiteral("msi")};
    // Only the text after the last dot counts, in lower case: "report.csv.SH" gives "sh" and is
    // refused, while "report.csv" gives "csv" and passes.
    return runnable.contains(info.suffix().toLower());
}

// Moves a bar by whole pages, with a negative count going left or up, and stops at the ends. With
// a range of 0 to 200, a page of 50 and a value of 30, one page back works out as -20 and is
// clamped to 0.
void stepScrollBar(QScrollBar *bar, int pages)
{
    if (!bar)
        return;
    const int value = bar->value() + pages * bar->pageStep();
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

} // namespace

void ItemWidget::addClipboardButton(QBoxLayout *layout)
{
    m_clipboardButton = addToolButton(
        QStringLiteral("clipboard-arrow-right-circle_2@2x.png"),
        tr("Copy the dataset to the clipboard.\nNot affected by filtering of the data table.\n"
           "Choose whether to copy to text/plain as Comma or Tab separated in 'Preferences'."));
    connect(m_clipboardButton, &QToolButton::clicked, this, &ItemWidget::onClickedClipboard);
    layout->addWidget(m_clipboardButton);
}

void ItemWidget::addWhitespaceButton(QBoxLayout *layout)
{
    m_whitespaceButton = addToolButton(QStringLiteral("eye@2x.png"), invisibleCharsToolTip());
    // Checkable, so the button itself holds the on/off state that onClickedShowWhitespace reads.
    m_whitespaceButton->setCheckable(true);
    connect(m_whitespaceButton, &QToolButton::clicked, this, &ItemWidget::onClickedShowWhitespace);
    layout->addWidget(m_whitespaceButton);
}

void ItemWidget::addRowValuesButton(QBoxLayout *layout)
{
    m_rowValuesButton = addToolButton(
        QStringLiteral("row@2x.png"),
        tr("Show row values in the selected row (or row 1, if no row selected).\nYou can also "
           "double click the row header.\nNot affected by filtering of the data table."));
    connect(m_rowValuesButton, &QToolButton::clicked, this, &ItemWidget::onShowSelectedRowData);
    layout->addWidget(m_rowValuesButton);
}

void ItemWidget::addColumnValuesButton(QBoxLayout *layout)
{
    m_columnValuesButton = addToolButton(
        QStringLiteral("column@2x.png"),
        tr("Show column values in the selected column (or column 1, if no column "
           "selected).\nYou can also double click the column header.\nNot affected by "
           "filtering of the data table."));
    connect(m_columnValuesButton, &QToolButton::clicked, this, &ItemWidget::onShowSelectedColData);
    layout->addWidget(m_columnValuesButton);
}

// Uses the selection only when exactly one whole column is selected. selectedColumns() lists just
// the columns whose rows are all selected, so a few selected cells, or two selected columns, fall
// back to column 0. A table without columns shows nothing.
void ItemWidget::onShowSelectedColData()
{
    if (!m_dataView || !m_dataView->selectionModel())
        return;
    const QModelIndexList columns = m_dataView->selectionModel()->selectedColumns();
    if (columns.size() == 1)
        m_dataView->showColumnValues(columns.first().column());
    else if (m_dataView->model()->columnCount() > 0)
        m_dataView->showColumnValues(0);
}

// Needs at least one row as well as a finished item, since a column without rows has no values to
// show. Called from updateDataTools whenever the tools are refreshed.
void ItemWidget::onUpdateColFrequencyButtonStatus()
{
    if (!m_dataView || !m_columnValuesButton)
        return;
    const Dataset *data = m_item ? m_item->dataset() : nullptr;
    m_columnValuesButton->setEnabled(m_item && m_item->isFinished() && data && data->hasRows());
}

// Row counterpart of onShowSelectedColData: one fully selected row is used, any other selection
// falls back to row 0, and a table without rows shows nothing.
void ItemWidget::onShowSelectedRowData()
{
    if (!m_dataView || !m_dataView->selectionModel())
        return;
    const QModelIndexList rows = m_dataView->selectionModel()->selectedRows();
    if (rows.size() == 1)
        m_dataView->showRowValues(rows.first().row());
    else if (m_dataView->model()->rowCount() > 0)
        m_dataView->showRowValues(0);
}

void ItemWidget::onUpdateRowValuesButtonStatus()
{
    if (!m_dataView || !m_rowValuesButton)
        return;
    const Dataset *data = m_item ? m_item->dataset() : nullptr;
    m_rowValuesButton->setEnabled(m_item && m_item->isFinished() && data && data->hasRows());
}

// Builds the filter button and three controls that start hidden: text, mode and count.
// onToggledDataFilterButton reveals the text and mode, and showFilterCount decides about the
// label.
void ItemWidget::addFilterControls(QBoxLayout *layout)
{
    m_filterButton = addToolButton(QStringLiteral("filter@2x.png"),
                                   tr("Show a filter control for the data table."));
    m_filterButton->setCheckable(true);
    connect(m_filterButton, &QToolButton::clicked, this, &ItemWidget::onToggledDataFilterButton);
    layout->addWidget(m_filterButton);

    m_filterEdit = new DelayedFilterEdit(this, tr("Filter table by"), true);
    QSizePolicy policy = m_filterEdit->sizePolicy();
    // The edit takes spare width in the row, up to the maximum set below.
    policy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(policy);
    m_filterEdit->setMaximumWidth(300);
    // Room for a few words beside the mode and the count of what the filter keeps.
    m_filterEdit->setMinimumWidth(m_filterEdit->fontMetrics().averageCharWidth() * 14);
    m_filterEdit->setToolTip(tr("Temporarily hide data rows/columns that do not contain this "
                                "text.\nNot case sensitive. Does *not* change the dataset."));
    m_filterEdit->hide();
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &ItemWidget::onDataFilterTextChanged);
    layout->addWidget(m_filterEdit);

    m_filterModeCombo = new QComboBox(this);
    // The order is a contract: the index is passed to applyFilter as the mode, showFilterCount
    // treats 1 as rows, and onFilterRowColContains selects 1 or 2. Reordering these entries means
    // changing those places and affects the stored index too.
    m_filterModeCombo->addItems({tr("Column name"), tr("Row data"), tr("Column data")});
    m_filterModeCombo->setToolTip(tr("The type of filtering."));
    const int stored = settings() ? settings()->filterDataIndex() : 0;
    // A stored index outside the list is ignored, which leaves the first entry current. This
    // happens before the signal is connected below, so restoring the setting does not start a
    // filter run.
    if (stored >= 0 && stored < m_filterModeCombo->count())
        m_filterModeCombo->setCurrentIndex(stored);
    m_filterModeCombo->hide();
    connect(m_filterModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ItemWidget::onDataFilterComboChanged);
    layout->addWidget(m_filterModeCombo);
    m_filterCountLabel = new QLabel(this);
    m_filterCountLabel->setObjectName(QStringLiteral("filterCountLabel"));
    m_filterCountLabel->hide();
    layout->addWidget(m_filterCountLabel);
}

// Writes how much the filter keeps, in the user's number format. With 12 matches among 1500 rows,
// an English locale shows "12 of 1,500 rows". A negative match count stands for no count to show,
// whereas 0 is a real result and is displayed.
void ItemWidget::showFilterCount()
{
    if (!m_filterCountLabel || !m_dataView || !m_filterModeCombo)
        return;
    const int matches = m_dataView->filterMatches();
    // Only "Row data" hides rows; the other two modes count columns.
    const bool rows = m_filterModeCombo->currentIndex() == 1;
    const DataTableModel *model = m_dataView->dataTableModel();
    const int total = model ? (rows ? model->rowCount() : model->columnCount()) : 0;
    const QLocale locale;
    m_filterCountLabel->setText(
        matches < 0 ? QString()
        : rows      ? tr("%1 of %2 rows").arg(locale.toString(matches), locale.toString(total))
                    : tr("%1 of %2 columns").arg(locale.toString(matches), locale.toString(total)));
    // The label follows the edit's actual visibility, so callers that show or hide the edit must
    // do so before calling this.
    m_filterCountLabel->setVisible(matches >= 0 && m_filterEdit && m_filterEdit->isVisible());
}

// Adds the tools from left to right. The stretch sits between the filter controls and the scroll
// buttons, which pushes the latter to the right end of the row.
void ItemWidget::finishDataToolRow(QHBoxLayout *toolRow)
{
    addWhitespaceButton(toolRow);
    addColumnValuesButton(toolRow);
    addRowValuesButton(toolRow);
    addFilterControls(toolRow);
    toolRow->addStretch();
    addScrollButtons(toolRow);
    m_dataTabLayout->addLayout(toolRow);
}

// Creates the eight scroll buttons from one table, so that icon, tooltip, slot and destination
// member stay together in a single entry.
void ItemWidget::addScrollButtons(QBoxLayout *layout)
{
    struct ScrollButton {
        // Address of the member that receives the new button, which lets the loop below fill in
        // each one.
        QToolButton **button;
        const char *icon;
        QString toolTip;
        void (ItemWidget::*slot)();
    };
    const ScrollButton buttons[] = {
        {&m_scrollXLeftButton, "arrow-xleft@2x.png", tr("Scroll data all the way left."),
         &ItemWidget::onScrollXLeft},
        {&m_scrollLeftButton, "arrow-left@2x.png", tr("Scroll data left."),
         &ItemWidget::onScrollLeft},
        {&m_scrollRightButton, "arrow-right@2x.png", tr("Scroll data right."),
         &ItemWidget::onScrollRight},
        {&m_scrollXRightButton, "arrow-xright@2x.png", tr("Scroll data all the way right."),
         &ItemWidget::onScrollXRight},
        {&m_scrollTopButton, "arrow-top@2x.png", tr("Scroll data to top."),
         &ItemWidget::onScrollTop},
        {&m_scrollUpButton, "arrow-up@2x.png", tr("Scroll data up."), &ItemWidget::onScrollUp},
        {&m_scrollDownButton, "arrow-down@2x.png", tr("Scroll data down."),
         &ItemWidget::onScrollDown},
        {&m_scrollBottomButton, "arrow-end@2x.png", tr("Scroll data to bottom."),
         &ItemWidget::onScrollBottom},
    };
    for (const ScrollButton &entry : buttons) {
        QToolButton *button = addToolButton(QString::fromLatin1(entry.icon), entry.toolTip);
        // Stays disabled until onUpdateDataScrollButtons finds room to scroll in that direction.
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, entry.slot);
        layout->addWidget(button);
        *entry.button = button;
    }
    // Must follow the loop, because the member is assigned there.
    m_scrollXRightButton->setShortcut(QKeySequence(Qt::Key_End));
}

// Lists the buttons so that they can be shown or hidden as a group. onToggledDataFilterButton
// tests each entry for null.
QList<QToolButton *> ItemWidget::scrollButtons() const
{
    return {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton,
            m_scrollTopButton,   m_scrollUpButton,   m_scrollDownButton,  m_scrollBottomButton};
}

// Enables the general tools, plus those passed by the caller, when a view exists and the finished
// item has a dataset with columns. Returns that same condition so the caller can apply it to
// further controls.
bool ItemWidget::updateDataTools(const QList<QToolButton *> &extra)
{
    const Dataset *data = m_item ? m_item->dataset() : nullptr;
    const bool ready = m_dataView && m_item && m_item->isFinished() && data && data->hasColumns();
    for (QToolButton *button :
         extra + QList<QToolButton *>{m_clipboardButton, m_whitespaceButton, m_filterButton}) {
        if (button)
            button->setEnabled(ready);
    }
    // These two apply a stricter test of their own. With 3 columns and 0 rows the clipboard button
    // is enabled, but the row and column value buttons are not.
    onUpdateRowValuesButtonStatus();
    onUpdateColFrequencyButtonStatus();
    return ready;
}

// Creates the table for the item's dataset and connects it to the panel. m_dataTabLayout must
// exist already, and the button states are refreshed last, once the view has its data.
void ItemWidget::addDataView()
{
    m_dataView = new DataTableView(this, true);
    const Dataset *inputDataset = nullptr;
    if (m_item) {
        const QList<Node *> upstream = m_item->upstreamNodes(true);
        // An input dataset is handed over only when there is exactly one upstream node; with none
        // or several, no single dataset could be called the input.
        if (upstream.size() == 1)
            inputDataset = upstream.first()->dataset();
    }
    m_dataView->setDataset(m_item ? m_item->dataset() : nullptr, m_item, inputDataset);
    m_dataTabLayout->addWidget(m_dataView);
    for (QScrollBar *bar : {m_dataView->horizontalScrollBar(), m_dataView->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &ItemWidget::onUpdateDataScrollButtons);
        // The range can change while the value stays put, for example when the view is resized,
        // and that alone can open or close room to scroll.
        connect(bar, &QScrollBar::rangeChanged, this, &ItemWidget::onUpdateDataScrollButtons);
    }
    connect(m_dataView, &DataTableView::selectedDataCellsChanged, this,
            &ItemWidget::selectedDataCellsChanged);
    connect(m_dataView, &DataTableView::filterRowColContains, this,
            &ItemWidget::onFilterRowColContains);
    m_dataTabLayout->addStretch(0);
    updateDataButtons();
    updateEnabled();
}

// Enables each direction only while the bar can still move that way. With a range of 0 to 40 and a
// value of 40, the left pair is enabled and the right pair is not; with a range of 0 to 0 neither
// is.
void ItemWidget::onUpdateDataScrollButtons()
{
    if (!m_dataView)
        return;
    // addScrollButtons creates all the buttons together, so testing one stands for its group of
    // four.
    if (m_scrollXLeftButton) {
        const QScrollBar *bar = m_dataView->horizontalScrollBar();
        const bool canLeft = bar && bar->value() > bar->minimum();
        const bool canRight = bar && bar->value() < bar->maximum();
        m_scrollXLeftButton->setEnabled(canLeft);
        m_scrollLeftButton->setEnabled(canLeft);
        m_scrollRightButton->setEnabled(canRight);
        m_scrollXRightButton->setEnabled(canRight);
    }
    if (m_scrollTopButton) {
        const QScrollBar *bar = m_dataView->verticalScrollBar();
        const bool canUp = bar && bar->value() > bar->minimum();
        const bool canDown = bar && bar->value() < bar->maximum();
        m_scrollTopButton->setEnabled(canUp);
        m_scrollUpButton->setEnabled(canUp);
        m_scrollDownButton->setEnabled(canDown);
        m_scrollBottomButton->setEnabled(canDown);
    }
}

// None of the scroll slots updates the buttons itself. Changing the bar's value emits
// valueChanged, which addDataView has connected to onUpdateDataScrollButtons.
void ItemWidget::onScrollXLeft()
{
    if (m_dataView)
        m_dataView->horizontalScrollBar()->setValue(m_dataView->horizontalScrollBar()->minimum());
}

void ItemWidget::onScrollLeft()
{
    if (m_dataView)
        stepScrollBar(m_dataView->horizontalScrollBar(), -1);
}

void ItemWidget::onScrollRight()
{
    if (m_dataView)
        stepScrollBar(m_dataView->horizontalScrollBar(), 1);
}

void ItemWidget::onScrollXRight()
{
    if (m_dataView)
        m_dataView->horizontalScrollBar()->setValue(m_dataView->horizontalScrollBar()->maximum());
}

void ItemWidget::onScrollTop()
{
    if (m_dataView)
        m_dataView->verticalScrollBar()->setValue(m_dataView->verticalScrollBar()->minimum());
}

void ItemWidget::onScrollUp()
{
    if (m_dataView)
        stepScrollBar(m_dataView->verticalScrollBar(), -1);
}

void ItemWidget::onScrollDown()
{
    if (m_dataView)
        stepScrollBar(m_dataView->verticalScrollBar(), 1);
}

void ItemWidget::onScrollBottom()
{
    if (m_dataView)
        m_dataView->verticalScrollBar()->setValue(m_dataView->verticalScrollBar()->maximum());
}

// clicked arrives after the button has toggled, so isChecked() is already the new state.
void ItemWidget::onClickedShowWhitespace()
{
    if (m_dataView && m_whitespaceButton)
        m_dataView->setShowWhitespace(m_whitespaceButton->isChecked());
}

// Swaps the scroll buttons for the filter controls, which take their place in the row. Turning the
// filter off also empties its text, so no rows or columns stay hidden by a filter the user can no
// longer see.
void ItemWidget::onToggledDataFilterButton()
{
    if (!m_filterButton)
        return;
    const bool on = m_filterButton->isChecked();
    for (QToolButton *button : scrollButtons())
        if (button)
            button->setVisible(!on);
    if (m_filterEdit)
        m_filterEdit->setVisible(on);
    if (m_filterModeCombo)
        m_filterModeCombo->setVisible(on);
    if (!on && m_filterEdit) {
        m_filterEdit->clear();
        // The edit reports changes through a delayed signal; flushing right after clearing keeps
        // the emptied text from waiting for it.
        m_filterEdit->flush();
    }
    // Comes last because the label's visibility depends on whether the edit is showing now.
    showFilterCount();
}

// Applies the current text in the current mode, or removes the filter when the text is empty. It
// also serves onFilterRowColContains, which calls it directly.
void ItemWidget::onDataFilterTextChanged()
{
    if (!m_dataView || !m_filterEdit || !m_filterModeCombo)
        return;
    BusyCursor busy;
    // The guards last until the method returns: repainting and the signals of the view and its
    // headers are held back while many rows or columns are hidden or shown. The scroll bars are
    // not blocked, so their buttons still follow the new range.
    UpdateBlocker blocker(m_dataView);
    SignalBlocker blocked;
    blocked.block(m_dataView);
    blocked.block(m_dataView->horizontalHeader());
    blocked.block(m_dataView->verticalHeader());
    const QString text = m_filterEdit->text();
    if (text.isEmpty())
        m_dataView->clearFilter();
    else
        m_dataView->applyFilter(text, m_filterModeCombo->currentIndex());
    showFilterCount();
}

// Reapplies the same text in the newly chosen mode. With no text there is nothing to filter, so a
// change of mode just waits for the next input.
void ItemWidget::onDataFilterComboChanged()
{
    if (!m_dataView || !m_filterEdit || !m_filterModeCombo || m_filterEdit->text().isEmpty())
        return;
    BusyCursor busy;
    UpdateBlocker blocker(m_dataView);
    SignalBlocker blocked;
    blocked.block(m_dataView);
    blocked.block(m_dataView->horizontalHeader());
    blocked.block(m_dataView->verticalHeader());
    // Removes the result of the previous mode first, since one mode may have hidden rows and the
    // next hides columns.
    m_dataView->clearFilter();
    m_dataView->applyFilter(m_filterEdit->text(), m_filterModeCombo->currentIndex());
    showFilterCount();
}

// Starts a filter requested from within the table, using the given value on row data or column
// data. It sets the controls to match, so the user sees the active filter and can edit or remove
// it.
void ItemWidget::onFilterRowColContains(const QString &value, bool row)
{
    if (!m_filterButton || !m_filterEdit || !m_filterModeCombo || !m_dataView)
        return;
    if (!m_filterButton->isChecked()) {
        m_filterButton->setChecked(true);
        // setChecked() does not emit clicked, so the slot that reveals the controls is called by
        // hand.
        onToggledDataFilterButton();
    }
    {
        SignalBlocker comboSignals;
        // Without this block, the change of mode would start a run with the old text still in the
        // edit.
        comboSignals.block(m_filterModeCombo);
        m_filterModeCombo->setCurrentIndex(row ? 1 : 2);
    }
    {
        SignalBlocker editSignals;
        // Blocked so that the new text does not cause a second, delayed run after the direct call
        // below.
        editSignals.block(m_filterEdit);
        m_filterEdit->setText(value);
    }
    UpdateBlocker blocker(m_dataView);
    // The mode may have changed, and onDataFilterTextChanged does not clear before it applies a
    // non-empty text.
    m_dataView->clearFilter();
    onDataFilterTextChanged();
}

// Copies the whole dataset, for input, transform and output items only. Other item types, or an
// item without a dataset, leave the clipboard as it was.
void ItemWidget::onClickedClipboard()
{
    if (!m_item)
        return;
    const int type = m_item->type();
    if (type != InputItemType && type != TransformItemType && type != OutputItemType)
        return;
    const Dataset *data = m_item->dataset();
    if (!data)
        return;
    // Widened before multiplying: 100,000 rows by 50,000 columns is 5,000,000,000 cells, which
    // does not fit in a 32-bit int.
    const qint64 cells = qint64(data->rowCount()) * data->columnCount();
    // The limit itself already asks: 100,000 rows by 10 columns prompts, 99,999 by 10 does not.
    if (cells >= 1000000) {
        const QString question =
            tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                .arg(data->rowCount())
                .arg(data->columnCount());
        if (warningMessageBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return;
    }
    // Set only after the question, so the user answers it with a normal cursor.
    BusyCursor busy;
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(
        data->toMimeData(settings() ? settings()->copyDataAs() : 0));
}

// Returns whether the dataset was written. On failure the reason goes to error, which may be null
// for the checks made here; nothing is shown to the user, so the caller has to report it.
bool ItemWidget::writeDatasetToFile(const QString &path, QString *error)
{
    const QString unable = tr("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path));
    if (path.isEmpty() || !m_item || !m_item->dataset()) {
        if (error)
            *error = unable;
        return false;
    }
    // The format follows from the path's extension. Without settings no lookup is made, and the
    // call fails with the message below before anything is written.
    const int format = settings()
                           ? optionDefaults().outputFileTypeForPath(this, path, NoFileFormat, true)
                           : NoFileFormat;
    if (format == NoFileFormat) {
        if (error)
            *error = tr("No file format is set for the extension of '%1'.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString warning;
    if (!exportDataset(*m_item->dataset(), path, format, &warning, error))
        return false;
    // A warning does not make the export fail: it is shown here and the result is still true.
    if (!warning.isEmpty())
        warningMessageBox(this, warning);
    return true;
}

// Opens a written file in the program the desktop associates with it. The checks run from the
// least to the most specific, so each failure gets its own message: no path, no such file, then a
// file that would run.
void ItemWidget::openFile(const QString &path)
{
    // An empty path is kept empty rather than resolved, so that it is reported as a file not yet
    // written.
    const QString absolute =
        path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (absolute.isEmpty()) {
        criticalMessageBox(this, tr("File not written."));
        return;
    }
    if (!QFileInfo::exists(absolute)) {
        criticalMessageBox(this, tr("File '%1' not found.").arg(absolute));
        return;
    }
    if (isRunnableFile(absolute)) {
        criticalMessageBox(this,
                           tr("'%1' is a program or script and is not opened.").arg(absolute));
        return;
    }
    BusyCursor busy;
    // Success means the desktop accepted the request, not that the editor has finished loading the
    // file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)))
        criticalMessageBox(this, tr("Unable to open '%1'. Make sure there is an editor "
                                    "associated with this file type.")
                                     .arg(absolute));
}

// Takes the path of a file and opens the folder that holds it: "/data/out/a.csv" opens
// "/data/out". The file itself need not exist, only the folder.
void ItemWidget::openFolder(const QString &path)
{
    const QString folder =
        path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (folder.isEmpty()) {
        criticalMessageBox(this, tr("File not written."));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        criticalMessageBox(this, tr("Folder '%1' not found.").arg(folder));
        return;
    }
    BusyCursor busy;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        criticalMessageBox(this, tr("Unable to open folder '%1'.").arg(folder));
}

// Writes the dataset to a temporary file and opens that copy, so edits made there do not reach the
// item's dataset through this method.
void ItemWidget::onClickedEditTemp()
{
    Application *app = application();
    // The csv extension also determines the format, since writeDatasetToFile chooses it from the
    // path.
    const QString path = app ? app->temporaryFilePath(QStringLiteral("csv")) : QString();
    QString error;
    if (path.isEmpty() || !writeDatasetToFile(path, &error)) {
        // error is still empty when there was no path, because the write was then skipped; the
        // general message covers that case.
        criticalMessageBox(this,
                           error.isEmpty() ? tr("Unable to write to '%1'.").arg(path) : error);
        return;
    }
    openFile(path);
}
