/*
 * Shows how often the values of one column occur, beside a table of metrics, and opens the rows
 * behind a double-clicked entry. compute() is the centre: it reads the column, the sampled rows
 * and the options from the widgets, stores the result in m_statistics and m_sampledRows, then
 * refills both tables from them. Most option handlers simply call it again, while the navigation
 * buttons move the chooser and let its change signal do the rest. The constructor builds the form,
 * restores stored options and computes once before it connects any signal; the destructor writes
 * those options back.
 */
#include "views/colfrequenciesdialog.h"

#include "app/busycursor.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/textutils.h"
#include "views/datatablemodel.h"
#include "views/drilldowndialog.h"
#include "widgets/balloontip.h"
#include "widgets/bardelegate.h"
#include "widgets/samplingcombobox.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/updateblocker.h"
#include "widgets/valuestablewidget.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Keys of the settings read in the constructor and written in the destructor. A changed spelling
// loses what users have stored under the old one.
const char NumFrequenciesKey[] = "num_col_frequences";
const char ShowBarsKey[] = "show_bars_in_col_frequencies";
const char ShowPercentagesKey[] = "show_percentages_in_col_frquencies";
const char ColFrequenciesGeometryKey[] = "col_frequencies_window_geometry";

// Shared by the clamp of the stored number and the range of the spin box, so a restored number is
// one the box can hold.
constexpr int MinFrequencies = 5;
constexpr int MaxFrequencies = 1000;
// Longer values are cut in tool tips, which would otherwise cover the screen.
constexpr int ToolTipLength = 1000;

// A stored number of frequencies: not a number gives the default, others are clamped.
int storedNumFrequencies()
{
    Settings *store = settings();
    if (!store)
        return 20;
    // toInt() returns 0 on failure, which the clamp would turn into 5; ok tells that case apart,
    // so unreadable text gives 20. Readable numbers are clamped: 3 becomes 5 and 5000 becomes
    // 1000.
    bool ok = false;
    const int value = store->cachedValue(QLatin1String(NumFrequenciesKey), 20).toInt(&ok);
    return ok ? std::clamp(value, MinFrequencies, MaxFrequencies) : 20;
}

// Without a settings object the flag is on, so bars and percentages are both shown then.
bool storedFlag(const char *key)
{
    Settings *store = settings();
    return store ? store->cachedValue(QLatin1String(key), true).toBool() : true;
}

// A count as the record writes it (group separators of the default locale).
double countOf(const QString &text, bool *ok)
{
    // The default locale gets a second try when textToDouble() rejects the text; with US English
    // settings it reads "1,234" as 1234. The second try overwrites ok, so ok tells whether either
    // of them succeeded. ok is dereferenced and must not be null.
    double count = textToDouble(text, false, false, ok);
    if (!*ok)
        count = QLocale().toDouble(text, ok);
    // A failed parse gives 0, the same as a real count of zero; callers have to look at ok to tell
    // them apart.
    return *ok ? count : 0;
}

} // namespace

// The order matters: buildForm() creates the widgets used by everything below it, the choosers and
// stored options are set next, and compute() then reads them back from the widgets. The model
// pointer is used without a check and must not be null.
ColFrequenciesDialog::ColFrequenciesDialog(QWidget *parent, DataTableModel *model,
                                           ColumnIndex column)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_model(model)
{
    BusyCursor busy;
    buildForm();

    m_colsComboBox->setHighlightFirstItem(false);
    // compute() takes its column from the chooser, not from the constructor's argument, so the
    // chooser has to be filled with the wanted column selected before the first compute().
    m_colsComboBox->setColumns(m_model->columnNames(), m_model->columnExamples(3, 20),
                               column.value());
    m_colsComboBox->setComboToolTip(tr("Select the column to show values for."));
    m_sampleComboBox->setRowCount(m_model->rowCount());

    // Set while valueChanged is still unconnected; otherwise this line would already start a
    // computation with half of the options restored.
    m_numFrequenciesSpinBox->setValue(storedNumFrequencies());
    m_showFrequencyBarsCheckBox->setChecked(storedFlag(ShowBarsKey));
    // The view does not take ownership of a delegate, so the dialog is its parent. Column 1 is the
    // frequency column, whose items carry the share that fillFrequencyTable() stores.
    m_barDelegate = new BarDelegate(this);
    m_barDelegate->setShowBars(m_showFrequencyBarsCheckBox->isChecked());
    m_frequencyTableWidget->setItemDelegateForColumn(1, m_barDelegate);
    m_frequenciesPercentageCheckBox->setChecked(storedFlag(ShowPercentagesKey));

    // Nothing is connected yet, so the first filling and the first button states have to be asked
    // for explicitly.
    compute();
    updateNavigationButtons();

    // Connected after the first compute(), so that setting up the widgets above runs none of the
    // handlers and the statistics are gathered once on opening.
    connect(m_frequencyTableWidget, &QTableWidget::cellDoubleClicked, this,
            &ColFrequenciesDialog::onFrequencyTableCellDoubleClicked);
    connect(m_metricTableWidget, &QTableWidget::cellDoubleClicked, this,
            &ColFrequenciesDialog::onMetricTableCellDoubleClicked);
    connect(m_colsComboBox, &SingleColumnFilteredWidget::currentIndexChanged, this,
            &ColFrequenciesDialog::onColChanged);
    connect(m_firstToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onFirstClicked);
    connect(m_prevToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onPrevClicked);
    connect(m_nextToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onNextClicked);
    connect(m_lastToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onLastClicked);
    // QOverload picks the int signal, which is needed where Qt also offers a QString signal of the
    // same name.
    connect(m_sampleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColFrequenciesDialog::onSamplingChanged);
    connect(m_numFrequenciesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ColFrequenciesDialog::onShowNumFrequenciesChanged);
    connect(m_topBottomComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColFrequenciesDialog::onShowTopBottomChanged);
    connect(m_showFrequencyBarsCheckBox, &QCheckBox::toggled, this,
            &ColFrequenciesDialog::onShowBarsToggled);
    connect(m_frequenciesPercentageCheckBox, &QCheckBox::toggled, this,
            &ColFrequenciesDialog::onFrequenciesPercentageToggled);
    connect(m_includeDatesCheckBox, &QCheckBox::toggled, this,
            &ColFrequenciesDialog::onIncludeDatesToggled);
    connect(m_includeStatsCheckBox, &QCheckBox::toggled, this,
            &ColFrequenciesDialog::onIncludeStatsToggled);

    // restoreGeometry() refuses an empty array and returns false, which leaves the size given by
    // buildForm().
    if (Settings *store = settings())
        restoreGeometry(store->cachedValue(QLatin1String(ColFrequenciesGeometryKey)).toByteArray());
}

// The child widgets are still alive here, since the base class deletes them after this body, so
// their values can be read. Saving happens however the dialog was closed. Sampling, most or least
// frequent, dates and statistics are not stored and start afresh in each dialog.
ColFrequenciesDialog::~ColFrequenciesDialog()
{
    if (Settings *store = settings()) {
        store->setCachedValue(QLatin1String(NumFrequenciesKey), m_numFrequenciesSpinBox->value());
        store->setCachedValue(QLatin1String(ShowBarsKey), m_showFrequencyBarsCheckBox->isChecked());
        store->setCachedValue(QLatin1String(ShowPercentagesKey),
                              m_frequenciesPercentageCheckBox->isChecked());
        store->setCachedValue(QLatin1String(ColFrequenciesGeometryKey), saveGeometry());
    }
}

// Creates and arranges the widgets without data or connections. The grid has two columns: row 0
// spans both with the column chooser and the sampling, row 1 holds the display options on the left
// and the include options on the right, and row 2 holds the two tables.
void ColFrequenciesDialog::buildForm()
{
    setObjectName(QStringLiteral("ColFrequenciesDialog"));
    setWindowTitle(tr("Column Values"));
    resize(458, 295);
    // The minimum overrides the width of 458 set just before, so the dialog is at least 800 wide.
    setMinimumWidth(800);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("m_hLayout"));
    top->setSpacing(4);
    m_columnLabel = new QLabel(tr("Column:"), this);
    top->addWidget(m_columnLabel);
    m_colsComboBox = new SingleColumnFilteredWidget(this);
    m_colsComboBox->setObjectName(QStringLiteral("m_colsComboBox"));
    // The chooser is the one item in this row with a stretch factor, so it takes the extra width
    // when the dialog grows.
    QSizePolicy chooserPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chooserPolicy.setHorizontalStretch(1);
    m_colsComboBox->setSizePolicy(chooserPolicy);
    m_colsComboBox->setFocusPolicy(Qt::StrongFocus);
    top->addWidget(m_colsComboBox);
    // Adds each button to the row as it is made, so the order of the calls is the order on screen.
    // The "..." shows only if the icon is null, as a tool button then falls back to its text.
    auto navigationButton = [this, top](const char *name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("..."));
        button->setIcon(themedIcon(icon));
        button->setToolTip(tip);
        top->addWidget(button);
        return button;
    };
    m_firstToolButton = navigationButton("m_firstToolButton", QStringLiteral("arrow-xleft@2x.png"),
                                         tr("Select the first column."));
    m_prevToolButton = navigationButton("m_prevToolButton", QStringLiteral("arrow-left@2x.png"),
                                        tr("Select the previous column."));
    m_nextToolButton = navigationButton("m_nextToolButton", QStringLiteral("arrow-right@2x.png"),
                                        tr("Select the next column."));
    m_lastToolButton = navigationButton("m_lastToolButton", QStringLiteral("arrow-xright@2x.png"),
                                        tr("Select the last column."));
    top->addSpacing(10);
    top->addWidget(new QLabel(tr("Sample:"), this));
    m_sampleComboBox = new SamplingComboBox(this);
    m_sampleComboBox->setObjectName(QStringLiteral("m_sampleComboBox"));
    m_sampleComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_sampleComboBox->setToolTip(tr("Sampling improves speed for large datasets."));
    top->addWidget(m_sampleComboBox);
    grid->addLayout(top, 0, 0, 1, 2);

    auto *show = new QHBoxLayout();
    show->setObjectName(QStringLiteral("horizontalLayout_2"));
    show->addWidget(new QLabel(tr("Show:"), this));
    m_numFrequenciesSpinBox = new QSpinBox(this);
    m_numFrequenciesSpinBox->setObjectName(QStringLiteral("m_numFrequenciesSpinBox"));
    m_numFrequenciesSpinBox->setRange(MinFrequencies, MaxFrequencies);
    m_numFrequenciesSpinBox->setSingleStep(5);
    m_numFrequenciesSpinBox->setToolTip(tr("Maximum number of frequencies to show."));
    show->addWidget(m_numFrequenciesSpinBox);
    m_topBottomComboBox = new QComboBox(this);
    m_topBottomComboBox->setObjectName(QStringLiteral("m_topBottomComboBox"));
    // The order is part of the logic: compute() takes index 0 as most frequent and any other index
    // as least frequent.
    m_topBottomComboBox->addItems({tr("Most frequent values"), tr("Least frequent values")});
    m_topBottomComboBox->setToolTip(
        tr("Whether to show the most or least frequent values  in the column."));
    show->addWidget(m_topBottomComboBox);
    m_showFrequencyBarsCheckBox = new QCheckBox(tr("bars"), this);
    m_showFrequencyBarsCheckBox->setObjectName(QStringLiteral("m_showFrequencyBarsCheckBox"));
    m_showFrequencyBarsCheckBox->setChecked(true);
    m_showFrequencyBarsCheckBox->setToolTip(
        tr("Show graphical bars for the frequency of each value."));
    show->addWidget(m_showFrequencyBarsCheckBox);
    m_frequenciesPercentageCheckBox = new QCheckBox(tr("%"), this);
    m_frequenciesPercentageCheckBox->setObjectName(
        QStringLiteral("m_frequenciesPercentageCheckBox"));
    m_frequenciesPercentageCheckBox->setToolTip(
        tr("Show percentages for the frequency of each value."));
    show->addWidget(m_frequenciesPercentageCheckBox);
    show->addStretch();
    grid->addLayout(show, 1, 0);

    auto *include = new QHBoxLayout();
    include->setObjectName(QStringLiteral("horizontalLayout"));
    m_includeDatesCheckBox = new QCheckBox(tr("include dates"), this);
    m_includeDatesCheckBox->setObjectName(QStringLiteral("m_includeDatesCheckBox"));
    m_includeDatesCheckBox->setToolTip(
        tr("Check for date values against all the allowed date formats in 'Preferences' (slow "
           "for large datasets)."));
    include->addWidget(m_includeDatesCheckBox);
    m_includeStatsCheckBox = new QCheckBox(tr("include statistics"), this);
    m_includeStatsCheckBox->setObjectName(QStringLiteral("m_includeStatsCheckBox"));
    m_includeStatsCheckBox->setToolTip(
        tr("Include sum, average, median, mode, standard deviation, variance, Q1, Q2, IQR and "
           "skew for numerical values."));
    include->addWidget(m_includeStatsCheckBox);
    include->addStretch();
    grid->addLayout(include, 1, 1);

    // Both tables get the same stretch, so neither is favoured when the width is shared out. With
    // edit triggers off a double click opens no editor, which leaves it free for the drill-down.
    auto makeTable = [this, grid](const char *name, const char *layoutName,
                                  const QStringList &headers, int column) {
        auto *layout = new QVBoxLayout();
        layout->setObjectName(QLatin1String(layoutName));
        auto *table = new ValuesTableWidget(this);
        table->setObjectName(QLatin1String(name));
        table->setColumnCount(2);
        table->setHorizontalHeaderLabels(headers);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHorizontalStretch(1);
        table->setSizePolicy(policy);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->hide();
        layout->addWidget(table);
        layout->addSpacerItem(new QSpacerItem(1, 1));
        grid->addLayout(layout, 2, column);
        return table;
    };
    m_frequencyTableWidget =
        makeTable("m_frequencyTableWidget", "verticalLayout_2", {tr("Value"), tr("Frequency")}, 0);
    m_metricTableWidget =
        makeTable("m_metricTableWidget", "verticalLayout", {tr("Metric"), tr("Value")}, 1);
    // Row 2 alone stretches, so extra height goes to the tables and the option rows stay compact.
    grid->setRowStretch(2, 1);

    // Each call places its second widget after its first, so the calls form one chain: the second
    // widget of a call is the first of the next. A new widget has to be linked in on both sides.
    setTabOrder(m_colsComboBox, m_firstToolButton);
    setTabOrder(m_firstToolButton, m_prevToolButton);
    setTabOrder(m_prevToolButton, m_nextToolButton);
    setTabOrder(m_nextToolButton, m_lastToolButton);
    setTabOrder(m_lastToolButton, m_sampleComboBox);
    setTabOrder(m_sampleComboBox, m_numFrequenciesSpinBox);
    setTabOrder(m_numFrequenciesSpinBox, m_topBottomComboBox);
    setTabOrder(m_topBottomComboBox, m_showFrequencyBarsCheckBox);
    setTabOrder(m_showFrequencyBarsCheckBox, m_frequenciesPercentageCheckBox);
    setTabOrder(m_frequenciesPercentageCheckBox, m_includeDatesCheckBox);
    setTabOrder(m_includeDatesCheckBox, m_includeStatsCheckBox);
    setTabOrder(m_includeStatsCheckBox, m_frequencyTableWidget);
    setTabOrder(m_frequencyTableWidget, m_metricTableWidget);
}

// Fixed order: first, previous, next, last.
QList<QToolButton *> ColFrequenciesDialog::navigationButtons() const
{
    return {m_firstToolButton, m_prevToolButton, m_nextToolButton, m_lastToolButton};
}

// The policy is switched on the first show only; m_topBottomSized makes later shows skip it.
void ColFrequenciesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_topBottomSized) {
        m_topBottomSized = true;
        m_topBottomComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
}

// Valid for the last compute(). It is the denominator of the shares in the frequency table.
int ColFrequenciesDialog::sampledRowCount() const
{
    return m_sampledRows;
}

// Gathers the statistics for the current widget values and refills both tables. The cursor and the
// two update guards are scoped to the whole function, so they also cover the filling.
// m_sampledRows must be set before fillFrequencyTable(), which divides by it.
void ColFrequenciesDialog::compute()
{
    BusyCursor busy;
    UpdateBlocker frequencyUpdates(m_frequencyTableWidget);
    UpdateBlocker metricUpdates(m_metricTableWidget);
    const int column = m_colsComboBox->currentIndex();
    const QList<RowIndex> rows = m_sampleComboBox->sampleRows();
    m_sampledRows = 0;
    const int datasetRows = m_model->dataset()->rowCount();
    for (RowIndex row : rows) {
        // Rows outside the dataset are not counted, as they would make every share too small: rows
        // 0, 5 and 12 of a dataset with 10 rows count as 2.
        if (row.value() >= 0 && row.value() < datasetRows)
            ++m_sampledRows;
    }
    // The chooser's index can be -1 when no column is selected; the model is asked only for a
    // column it has.
    if (column >= 0 && column < m_model->columnCount()) {
        m_statistics = m_model->columnStatistics(
            ColumnIndex(column), rows, m_numFrequenciesSpinBox->value(),
            m_topBottomComboBox->currentIndex() == 0, false, m_includeDatesCheckBox->isChecked(),
            m_includeStatsCheckBox->isChecked(), optionDefaults().dateFormatList(), -1);
    } else {
        // Replaces the result of the previous column, which would otherwise stay in the tables and
        // serve the drill-down.
        m_statistics = ColumnStatistics();
        m_statistics.sampled = false;
    }
    fillFrequencyTable();
    fillMetricTable();
}

// Builds one row per entry of m_statistics.frequencies, a pair of label and count text.
// frequencyValues runs parallel to it with the unaltered values.
void ColFrequenciesDialog::fillFrequencyTable()
{
    QTableWidget *table = m_frequencyTableWidget;
    table->clearContents();
    const QList<QPair<QString, QString>> &frequencies = m_statistics.frequencies;
    table->setRowCount(frequencies.size());
    const bool showWhitespace = m_model->showWhitespace();
    const bool percentages = m_frequenciesPercentageCheckBox->isChecked();
    // frequencyValues can be shorter than the list of labels; rows beyond its end get an empty raw
    // value instead of an access out of range.
    const int listed = m_statistics.frequencyValues.size();
    const int sampled = sampledRowCount();
    for (int i = 0; i < frequencies.size(); ++i) {
        // The summary row, if there is one, is the last. It stands for several values, so it gets
        // no raw value and no drill-down.
        const bool summary = m_statistics.frequenciesHaveSummary && i == frequencies.size() - 1;
        const QString raw = i < listed ? m_statistics.frequencyValues.at(i) : QString();
        QString shown = frequencies.at(i).first;
        // Starts again from the raw value to make its whitespace visible. Summary and empty values
        // keep their label, as there is no raw text to mark. showInvisibleChars() works in place
        // on the copy, so raw stays fit for the lookup.
        if (showWhitespace && !summary && !raw.isEmpty()) {
            shown = raw;
            showInvisibleChars(shown);
        }
        // Cells of megabytes are shown and measured cut, as in the data table; the raw
        // value travels whole for the drill-down and the copy.
        auto *valueItem = new QTableWidgetItem(elideText(shown, DataTableModel::MaxShownLength));
        if (!summary)
            valueItem->setData(RawValueRole, raw);
        valueItem->setData(SummaryRowRole, summary);
        valueItem->setToolTip(plainTextToolTip(elideText(shown, ToolTipLength)));

        QString countText = frequencies.at(i).second;
        auto *countItem = new QTableWidgetItem();
        bool ok = false;
        // A count text that cannot be parsed is shown as it stands, without alignment, percentage
        // or share.
        const double count = countOf(countText, &ok);
        if (ok) {
            countItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Share of the sampled rows, not of the whole dataset: a count of 25 among 200 sampled
            // rows gives 0.125. With no sampled rows it is 0, which avoids a division by zero.
            const double share = sampled > 0 ? count / sampled : 0;
            if (percentages)
                countText += QStringLiteral(" / %1").arg(percentText(share, 0.01, 2, false), 6,
                                                         QLatin1Char(' '));
            // Stored on the count item under the role that lies between RawValueRole and
            // SummaryRowRole; a new role has to avoid all three.
            if (m_model->rowCount() > 0 && sampled > 0)
                countItem->setData(Qt::UserRole + 1, share);
        }
        countItem->setText(countText);
        if (i < m_numFrequenciesSpinBox->value() && !summary)
            countItem->setToolTip(tr("Double click to drilldown."));
        // The table takes ownership of both items. The value item has to be in column 0, because
        // frequencyRowRows() reads the roles there whichever cell was clicked.
        table->setItem(i, 0, valueItem);
        table->setItem(i, 1, countItem);
    }
    table->setCurrentItem(nullptr);
    // Done after the loop, since the width is measured from the items; the last column takes what
    // remains.
    table->resizeColumnToContents(0);
    table->updateGeometry();
}

// Finds the rows in one of two ways: from the list in m_statistics.duplicates, or by scanning the
// dataset. On false, *rows is left untouched; on true it may still be empty.
bool ColFrequenciesDialog::frequencyRowRows(int row, QList<RowIndex> *rows) const
{
    // item() gives null for a row outside the table, which ends here like the summary row.
    QTableWidgetItem *item = m_frequencyTableWidget->item(row, 0);
    if (!item || item->data(SummaryRowRole).toBool())
        return false;
    const QString value = item->data(RawValueRole).toString();
    const auto duplicates = m_statistics.duplicates.constFind(value);
    if (duplicates != m_statistics.duplicates.constEnd()) {
        *rows = duplicates.value();
        return true;
    }
    // A value seen once among the sampled rows: every row of the whole dataset holding it.
    rows->clear();
    // The scan uses the chooser's current column, which matches the table because compute()
    // refills it on each column change.
    const int column = m_colsComboBox->currentIndex();
    const Dataset *data = m_model->dataset();
    if (column < 0 || column >= data->columnCount())
        return true;
    const int count = data->rowCount();
    for (int r = 0; r < count; ++r) {
        // Compares the whole text exactly, including case and spaces. The scan ignores the
        // sampling, so a value sampled once but present in rows 2, 7 and 9 yields all three.
        if (data->cell(RowIndex(r), ColumnIndex(column)) == value)
            rows->append(RowIndex(r));
    }
    return true;
}

void ColFrequenciesDialog::onFrequencyTableCellDoubleClicked(int row, int /*col*/)
{
    QList<RowIndex> rows;
    {
        // The inner block ends the busy cursor before the modal dialog opens; otherwise it would
        // stay for as long as that dialog is open.
        BusyCursor busy;
        if (!frequencyRowRows(row, &rows))
            return;
    }
    DrilldownDialog dialog(this, m_model->dataset(), rows);
    dialog.exec();
}

// With 4 columns, column 0 disables first and previous, column 3 disables next and last, and -1
// disables all four. The click handlers do no range check of their own and rely on this.
void ColFrequenciesDialog::updateNavigationButtons()
{
    const int column = m_colsComboBox->currentIndex();
    const int last = m_model->columnCount() - 1;
    m_firstToolButton->setEnabled(column > 0);
    m_prevToolButton->setEnabled(column > 0);
    m_nextToolButton->setEnabled(column >= 0 && column < last);
    m_lastToolButton->setEnabled(column >= 0 && column < last);
}

// Ignores its argument, as compute() reads the chooser itself. The constructor calls compute()
// directly, so the tip is tied to a change of column and not to opening the dialog.
void ColFrequenciesDialog::onColChanged(int /*col*/)
{
    compute();
    updateNavigationButtons();
    showTipOnce(m_metricTableWidget, nullptr, QStringLiteral("tip_col_metrics"), tr("See examples"),
                tr("Hover over the 'Value' column to see examples."), QString(), 20000);
}

// A new sample changes the counts as well as the number of rows they are divided by, so everything
// is computed again.
void ColFrequenciesDialog::onSamplingChanged(int /*index*/)
{
    compute();
}

// Only moves the chooser, as do the other three navigation handlers; its currentIndexChanged
// signal leads to onColChanged(), which refills the tables and updates the buttons.
void ColFrequenciesDialog::onFirstClicked()
{
    m_colsComboBox->setCurrentIndex(0);
}

// Would ask for -1 at column 0, but the button is disabled there.
void ColFrequenciesDialog::onPrevClicked()
{
    m_colsComboBox->setCurrentIndex(m_colsComboBox->currentIndex() - 1);
}

void ColFrequenciesDialog::onNextClicked()
{
    m_colsComboBox->setCurrentIndex(m_colsComboBox->currentIndex() + 1);
}

// Indexes start at 0, so with 5 columns this selects 4.
void ColFrequenciesDialog::onLastClicked()
{
    m_colsComboBox->setCurrentIndex(m_model->columnCount() - 1);
}

// Bars are a matter of painting, so no statistics are needed. The repaint goes to the viewport,
// since that is where an item view draws its cells.
void ColFrequenciesDialog::onShowBarsToggled()
{
    m_barDelegate->setShowBars(m_showFrequencyBarsCheckBox->isChecked());
    m_frequencyTableWidget->viewport()->update();
}

// The percentage is part of the cell text, so a repaint is not enough and the table has to be
// filled again.
void ColFrequenciesDialog::onFrequenciesPercentageToggled()
{
    compute();
}

// Dates are looked for only on request, so the statistics have to be gathered again with the new
// flag.
void ColFrequenciesDialog::onIncludeDatesToggled()
{
    compute();
}

void ColFrequenciesDialog::onIncludeStatsToggled()
{
    compute();
}

// Runs for every change of the value, so each step of the arrows computes again.
void ColFrequenciesDialog::onShowNumFrequenciesChanged()
{
    compute();
}

// The statistics were requested for one end of the ranking, so the other end cannot be had by
// reversing the table.
void ColFrequenciesDialog::onShowTopBottomChanged()
{
    compute();
}
