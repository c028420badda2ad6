/*
 * Shows, for one node's dataset, a table with a row per character class and a column per data
 * column, where each cell holds a count over a sample of rows. A request to refresh is kept as a
 * flag and carried out once the widget is visible, so a hidden panel does not compute statistics
 * on that path. The fill takes the sampled rows from the combo box, asks the dataset for its
 * statistics and writes counts, shares and tool tips into the table. The column filter and the
 * scroll buttons are then brought in line with the new content, and the clipboard copy reads its
 * texts back from the table.
 */
#include "views/charswidget.h"

#include "app/busycursor.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/characterstatistics.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "graph/node.h"
#include "widgets/bardelegate.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/samplingcombobox.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Read in the constructor and written in the destructor, so the state of the check box carries
// over from one widget to the next.
const char CharsShowBarsKey[] = "show_bars_in_chars_table";

// Example cells are cut so that a tool tip stays readable whatever the cell holds.
constexpr int CharsExampleTextLength = 128;

} // namespace

// Builds the controls and connects them, but computes no counts. The connections come last, so
// setting up the controls does not run handlers that use members not yet created.
CharsWidget::CharsWidget(QWidget *parent, Node *item) : QWidget(parent), m_item(item)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout();
    row->setSpacing(4);
    row->addWidget(new QLabel(tr("Sample:"), this));
    m_samplesComboBox = new SamplingComboBox(this);
    m_samplesComboBox->setToolTip(tr("How many rows of the dataset to sample. Rows are sampled "
                                     "evenly.\nSampling all rows can be slow for large "
                                     "datasets."));
    row->addWidget(m_samplesComboBox);
    m_barsCheckBox = new QCheckBox(tr("show bars"), this);
    m_barsCheckBox->setToolTip(
        tr("Display graphical bars to show % of each character type in each column."));
    // Bars are on when there is no settings object or no stored value.
    m_barsCheckBox->setChecked(
        settings() ? settings()->cachedValue(QLatin1String(CharsShowBarsKey), true).toBool()
                   : true);
    row->addWidget(m_barsCheckBox);
    m_clipboardButton = addButton(
        QStringLiteral("clipboard-arrow-right-circle_2@2x.png"),
        tr("Copy the characters table to the clipboard.\nNot affected by filtering of the "
           "characters table.\nChoose whether to copy to text/plain as Comma or Tab separated "
           "in 'Preferences'."));
    row->addWidget(m_clipboardButton);
    m_filterButton = addButton(QStringLiteral("filter@2x.png"),
                               tr("Show a filter control for the characters table."));
    m_filterButton->setCheckable(true);
    row->addWidget(m_filterButton);
    m_filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), true);
    QSizePolicy filterPolicy = m_filterEdit->sizePolicy();
    filterPolicy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(filterPolicy);
    m_filterEdit->setMaximumWidth(300);
    m_filterEdit->setToolTip(tr("Temporarily hide columns that do not contain this text.\nNot "
                                "case sensitive. Does *not* change the dataset."));
    m_filterEdit->hide();
    row->addWidget(m_filterEdit);
    row->addStretch();
    m_scrollXLeftButton =
        addButton(QStringLiteral("arrow-xleft@2x.png"), tr("Scroll all the way left."));
    m_scrollLeftButton = addButton(QStringLiteral("arrow-left@2x.png"), tr("Scroll left."));
    m_scrollRightButton = addButton(QStringLiteral("arrow-right@2x.png"), tr("Scroll right."));
    m_scrollXRightButton =
        addButton(QStringLiteral("arrow-xright@2x.png"), tr("Scroll all the way right."));
    m_scrollXRightButton->setShortcut(QKeySequence(Qt::Key_End));
    // The buttons start disabled because an empty table has nothing to scroll;
    // onUpdateScrollButtons enables them once the scroll bar reports a range.
    for (QToolButton *button : scrollButtons()) {
        button->setEnabled(false);
        row->addWidget(button);
    }
    layout->addLayout(row);

    m_table = new QTableWidget(this);
    m_table->setToolTip(tr("The number of each type of character in each column."));
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_table->setTextElideMode(Qt::ElideRight);
    if (settings())
        m_table->setFont(settings()->dataFont());
    layout->addWidget(m_table);
    // One delegate serves all columns. The table does not take ownership of a delegate, so this
    // widget is its parent and deletes it.
    m_barDelegate = new BarDelegate(this);
    // The check box got its state before its toggled signal was connected, so the delegate has to
    // be told the initial state here.
    m_barDelegate->setShowBars(m_barsCheckBox->isChecked());

    connect(m_clipboardButton, &QToolButton::clicked, this, &CharsWidget::onClickedClipboard);
    connect(m_filterButton, &QToolButton::clicked, this, &CharsWidget::onToggledFilterButton);
    connect(m_scrollXLeftButton, &QToolButton::clicked, this, &CharsWidget::onScrollXLeft);
    connect(m_scrollLeftButton, &QToolButton::clicked, this, &CharsWidget::onScrollLeft);
    connect(m_scrollRightButton, &QToolButton::clicked, this, &CharsWidget::onScrollRight);
    connect(m_scrollXRightButton, &QToolButton::clicked, this, &CharsWidget::onScrollXRight);
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &CharsWidget::onColumnsFilterTextChanged);
    connect(m_samplesComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CharsWidget::onSamplesComboChanged);
    connect(m_barsCheckBox, &QCheckBox::toggled, this, &CharsWidget::onBarsToggled);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CharsWidget::onUpdateScrollButtons);
    // Resizing the widget or its columns can change the range while the value stays the same, so
    // valueChanged alone would leave the buttons out of date.
    connect(m_table->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &CharsWidget::onUpdateScrollButtons);
}

// The check box can still be read here: child widgets are deleted later, by the base class
// destructor.
CharsWidget::~CharsWidget()
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(CharsShowBarsKey), m_barsCheckBox->isChecked());
}

// Also records the icon name for the button, which lets updateTheme load the icon again. A button
// made without this method would keep its old icon after a theme change.
QToolButton *CharsWidget::addButton(const QString &iconName, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setIcon(themedIcon(iconName));
    button->setToolTip(toolTip);
    m_buttonIcons.insert(button, iconName);
    return button;
}

// The order is the one in which the constructor lays the buttons out, from far left to far right.
QList<QToolButton *> CharsWidget::scrollButtons() const
{
    return {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton};
}

// Passing true fills at once if the widget is visible; otherwise the flag waits for showEvent.
// Passing false drops a pending refresh.
void CharsWidget::setNeedsUpdate(bool on)
{
    m_needsUpdate = on;
    updateIfNeeded();
}

void CharsWidget::updateIfNeeded()
{
    // The m_filling test matters because fillTable processes events, which can lead back here in
    // the middle of a fill.
    if (!m_needsUpdate || !isVisible() || m_filling)
        return;
    const Dataset *data = m_item ? m_item->dataset() : nullptr;
    // Must come before fillTable, which asks the combo box for the rows to sample. Without a
    // dataset the count is 0.
    m_samplesComboBox->setRowCount(data ? data->rowCount() : 0);
    fillTable();
}

void CharsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateIfNeeded();
}

void CharsWidget::setDataFont(const QFont &font)
{
    m_table->setFont(font);
}

void CharsWidget::updateTheme()
{
    m_filterEdit->updateStyle();
    for (auto it = m_buttonIcons.constBegin(); it != m_buttonIcons.constEnd(); ++it)
        it.key()->setIcon(themedIcon(it.value()));
}

// Each example is expected to bring its own leading line break, as fillTable builds them, so they
// are joined without a separator.
QString CharsWidget::countToolTip(qint64 count, const QString &className, qint64 characters,
                                  const QString &sampledRows, const QString &columnName,
                                  double share, const QStringList &examples)
{
    // All six texts go into a single arg call, so a column name that itself holds something like
    // "%2" is inserted as it is and not taken for a placeholder.
    QString tip = tr("%1 %2 character(s) out of %3 character(s)\nsampled from %4 row(s) in "
                     "column '%5' (%6 of all).")
                      .arg(intText(count, true), className, intText(characters, true), sampledRows,
                           columnName, percentText(share, 0.01, 2, true));
    if (!examples.isEmpty()) {
        tip += tr("\nExample(s):");
        for (const QString &example : examples)
            tip += example;
    }
    return tip;
}

// Rebuilds the whole table from the current sample. It does not look at m_needsUpdate, so a change
// of the sample size refills even when no refresh is pending.
void CharsWidget::fillTable()
{
    if (m_filling)
        return;
    // Set before events are processed, so that a nested call returns at once instead of filling
    // the same table twice.
    m_filling = true;
    BusyCursor busy;
    // Pending events may delete this tab or its item (a panel closed, a scene cleared): look
    // again afterwards before touching either.
    QPointer<CharsWidget> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return;
    {
        // The inner block ends the update blocking before the filter and the scroll buttons are
        // handled below.
        UpdateBlocker updates(m_table);
        if (!m_item) {
            // clear() removes items and headers but keeps the dimensions, so both counts are set
            // to 0 as well. m_needsUpdate is left alone here, so a pending refresh is tried again
            // at the next show.
            m_table->clear();
            m_table->setColumnCount(0);
            m_table->setRowCount(0);
        } else if (!m_item->isFinished() || !m_item->dataset()) {
            m_table->clear();
            m_table->setColumnCount(0);
            m_table->setRowCount(0);
        } else {
            const Dataset *data = m_item->dataset();
            // Read after the events were processed, so a sample size changed during them is
            // already taken into account.
            const QList<RowIndex> rows = m_samplesComboBox->sampleRows();
            const CharacterStatistics stats = data->characterStatistics(rows);
            ++m_fillCount;
            m_table->clear();
            const QList<int> classes = charClassValues(false);
            const int columns = stats.columnCount();
            m_table->setColumnCount(columns);
            m_table->setRowCount(classes.size());
            const QStringList names = data->columnNames();
            QStringList headers;
            for (int c = 0; c < columns; ++c) {
                const QString name = c < names.size() ? names.at(c) : QString();
                // A column without a name gets its position counted from 1: the third column shows
                // "3".
                headers << (name.isEmpty() ? QString::number(c + 1) : name);
            }
            m_table->setHorizontalHeaderLabels(headers);
            QStringList classNames;
            for (int code : classes)
                classNames << charClassName(code);
            m_table->setVerticalHeaderLabels(classNames);
            // Only row indexes inside the dataset count. With 1000 rows, 1000 valid indexes give
            // the text "all", while 200 give the number.
            int sampled = 0;
            for (RowIndex row : rows) {
                if (row.value() >= 0 && row.value() < data->rowCount())
                    ++sampled;
            }
            const QString sampledText =
                sampled == data->rowCount() ? tr("all") : intText(sampled, true);
            for (int c = 0; c < columns; ++c) {
                m_table->setItemDelegateForColumn(c, m_barDelegate);
                // The denominator for all shares in this column.
                const qint64 all = stats.count(c, CharExtra);
                for (int r = 0; r < classes.size(); ++r) {
                    const int code = classes.at(r);
                    const qint64 count = stats.count(c, code);
                    // A class that does not occur leaves its cell without an item, so code that
                    // reads the table must expect null.
                    if (count <= 0)
                        continue;
                    // A fraction, not a percentage: 25 of 200 characters give 0.125.
                    const double share = all > 0 ? double(count) / double(all) : 0;
                    auto *item = new QTableWidgetItem(intText(count, true));
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    // Kept under its own role, apart from the displayed count.
                    item->setData(Qt::UserRole + 1, share);
                    QStringList examples;
                    for (RowIndex row : stats.examples(c, code)) {
                        // An example whose row or column lies beyond the dataset gets an empty
                        // text instead of a cell lookup.
                        const QString cell =
                            row.value() < data->rowCount() && c < data->columnCount()
                                ? data->cell(row, ColumnIndex(c))
                                : QString();
                        // The row number is shown counted from 1. The cell text is inserted last,
                        // so percent signs in it are not replaced by a later arg.
                        examples << tr("\nRow %1: %2")
                                        .arg(row.value() + 1)
                                        .arg(elideText(cell, CharsExampleTextLength));
                    }
                    item->setToolTip(
                        plainTextToolTip(countToolTip(count, classNames.at(r), all, sampledText,
                                                      headers.at(c), share, examples)));
                    m_table->setItem(r, c, item);
                }
            }
            // Hides classes that occur in no column. The flag is set both ways because a row
            // hidden by an earlier fill may have counts now.
            for (int r = 0; r < classes.size(); ++r)
                m_table->setRowHidden(r, stats.total(classes.at(r)) == 0);
            fitColumnWidths(m_table, 50);
            m_needsUpdate = false;
        }
    }
    m_filling = false;
    // The columns may have changed with the fill, so the filter text is applied again to the new
    // headers.
    onColumnsFilterTextChanged();
    onUpdateScrollButtons();
}

void CharsWidget::onSamplesComboChanged()
{
    fillTable();
}

void CharsWidget::onBarsToggled()
{
    m_barDelegate->setShowBars(m_barsCheckBox->isChecked());
    // Only the drawing changes, so a repaint is enough and the statistics are not computed again.
    m_table->viewport()->update();
}

void CharsWidget::onColumnsFilterTextChanged()
{
    BusyCursor busy;
    UpdateBlocker updates(m_table);
    SignalBlocker blocker;
    blocker.block(m_table);
    blocker.block(m_table->horizontalHeader());
    const QString filter = m_filterEdit->text();
    for (int c = 0; c < m_table->columnCount(); ++c) {
        const QTableWidgetItem *header = m_table->horizontalHeaderItem(c);
        const QString name = header ? header->text() : QString();
        // Sets every column both ways, so an empty filter brings all of them back. With "na", a
        // column "Name" stays and "City" is hidden; a column without header text is hidden by any
        // filter.
        m_table->setColumnHidden(c,
                                 !filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive));
    }
}

// The filter edit and the scroll buttons take turns in the same row: showing one hides the other.
void CharsWidget::onToggledFilterButton()
{
    const bool on = m_filterButton->isChecked();
    for (QToolButton *button : scrollButtons())
        button->setVisible(!on);
    m_filterEdit->setVisible(on);
    if (on) {
        m_filterEdit->setFocus();
    } else {
        m_filterEdit->clear();
        // Called directly so that the hidden columns return at once, without waiting for the
        // edit's delayed signal.
        onColumnsFilterTextChanged();
    }
}

void CharsWidget::onUpdateScrollButtons()
{
    const QScrollBar *bar = m_table->horizontalScrollBar();
    const bool left = bar->value() > bar->minimum();
    const bool right = bar->value() < bar->maximum();
    m_scrollXLeftButton->setEnabled(left);
    m_scrollLeftButton->setEnabled(left);
    m_scrollRightButton->setEnabled(right);
    m_scrollXRightButton->setEnabled(right);
}

void CharsWidget::onScrollXLeft()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    bar->setValue(bar->minimum());
}

void CharsWidget::onScrollLeft()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    // Moves by one page and stops at the end: from 30 with a page step of 100 and a minimum of 0,
    // the new value is 0, not -70.
    bar->setValue(std::max(bar->minimum(), bar->value() - bar->pageStep()));
}

void CharsWidget::onScrollRight()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
}

void CharsWidget::onScrollXRight()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    bar->setValue(bar->maximum());
}

// Copies the displayed texts, not the statistics. Classes hidden for lack of counts are left out,
// but columns hidden by the filter are included, because only row visibility is tested.
void CharsWidget::onClickedClipboard()
{
    // One more than the table has, for the class names that the table keeps in its vertical
    // header.
    const int columns = m_table->columnCount() + 1;
    Dataset copy;
    copy.setColumnCount(columns);
    QStringList header{tr("Characters")};
    for (int c = 0; c < m_table->columnCount(); ++c) {
        const QTableWidgetItem *item = m_table->horizontalHeaderItem(c);
        header << (item ? item->text() : QString());
    }
    copy.setHeader(header);
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (m_table->isRowHidden(r))
            continue;
        QStringList cells;
        const QTableWidgetItem *name = m_table->verticalHeaderItem(r);
        cells << (name ? name->text() : QString());
        for (int c = 0; c < m_table->columnCount(); ++c) {
            const QTableWidgetItem *item = m_table->item(r, c);
            // Cells without an item, which are those with a count of zero, are copied as empty
            // text.
            cells << (item ? item->text() : QString());
        }
        copy.appendRow(cells, false);
    }
    // 64-bit: a wide table times many rows passes the int range long before memory does.
    if (isLargeCopy(copy.rowCount(), columns)) {
        const QString question =
            tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                .arg(copy.rowCount())
                .arg(columns);
        // Any answer other than Ok leaves the clipboard as it was.
        if (warningMessageBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) !=
            QMessageBox::Ok)
            return;
    }
    // The clipboard takes ownership of the mime data. Without settings the format code falls back
    // to 0.
    QApplication::clipboard()->setMimeData(
        copy.toMimeData(settings() ? settings()->copyDataAs() : 0));
}
