/*
 * Lets the user try duplicate matching settings on a dataset and see the effect before accepting
 * them. A run passes the current choices to dedupeDataset(), keeps the result in m_working and
 * derives from it the coloured rows, the two summary tables and the hidden rows and columns. The
 * run works inside onPopulateTable() and yields to events from onProcessed(), so Stop and other
 * clicks arrive in the middle of it. m_progress is non-null just while a run is going and is what
 * guards against a second one. The hide options change the view alone and can be switched without
 * running again.
 */
#include "views/exploreduplicatesdialog.h"

#include "app/busycursor.h"
#include "data/datasetcomparison.h"
#include "data/numbertext.h"
#include "transforms/row/dedupeengine.h"
#include "views/datatablemodel.h"
#include "views/datatableview.h"
#include "widgets/balloontip.h"
#include "widgets/bardelegate.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/valuestablewidget.h"
#include "widgets/widgetutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const QString ExploreDuplicatesGeometryKey = QStringLiteral("explore_duplicates_window_geometry");
const QString RunFirstText = QStringLiteral("Press the 'Run' button");
// Information columns that a run's result has after the input's own; the last of them holds the
// row's number of duplicates, see onHideNonDupeRowsChanged().
constexpr int AddedColumns = 5;
constexpr int DuplicatesTipMs = 20000;
} // namespace

// Marks which options the user really changed, by comparing what the dialog was opened with to
// what it holds at the end. Closeness is the exception: it is compared with the option's own
// fuzziness value, because the passed closeness is 100 for exact matching. With a fuzziness of 70,
// choosing "Fuzzy" at 80 marks it; choosing "Exact" leaves it unmarked.
DedupeWriteBack dedupeWriteBack(const DedupeChoices &passed, int fuzzinessValue,
                                const DedupeChoices &chosen)
{
    DedupeWriteBack result;
    // List comparison, so the same columns in another order would count as a change.
    result.columns = chosen.columns != passed.columns;
    result.matchType = chosen.matchType != passed.matchType;
    // The spin box keeps a closeness of its own while "Exact" is chosen: that value is no
    // choice of the user's and must not replace the option's fuzziness.
    result.closeness = chosen.matchType != 0 && chosen.closeness != fuzzinessValue;
    result.caseSensitive = chosen.caseSensitive != passed.caseSensitive;
    result.ignoreSpaces = chosen.ignoreSpaces != passed.ignoreSpaces;
    result.ignorePunctuation = chosen.ignorePunctuation != passed.ignorePunctuation;
    return result;
}

// Builds the widgets, then fills in the passed options, and connects the signals last. A closeness
// of 100 stands for exact matching; lower values open the dialog on "Fuzzy".
ExploreDuplicatesDialog::ExploreDuplicatesDialog(QWidget *parent, const Dataset &input,
                                                 const QList<ColumnNumber> &columns, int closeness,
                                                 bool caseSensitive, bool ignoreSpaces,
                                                 bool ignorePunctuation)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_input(input)
{
    setWindowTitle(tr("Explore Duplicates"));
    resize(797, 525);
    auto *layout = new QVBoxLayout(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(m_splitter, 1);

    auto *top = new QWidget(m_splitter);
    auto *topLayout = new QHBoxLayout(top);
    auto *columnsBox = new QVBoxLayout;
    columnsBox->addWidget(new QLabel(tr("Columns to match:"), top));
    m_columnsListWidget = new MultipleColumnsWidget(top);
    m_columnsListWidget->setFocusPolicy(Qt::StrongFocus);
    columnsBox->addWidget(m_columnsListWidget);
    topLayout->addLayout(columnsBox, 1);
    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    m_matchComboBox = new QComboBox(top);
    m_matchComboBox->addItems({tr("Exact"), tr("Fuzzy")});
    form->addRow(tr("Matching:"), m_matchComboBox);
    m_fuzzyLabel = new QLabel(tr("Closeness:"), top);
    m_fuzzySpinBox = new QSpinBox(top);
    m_fuzzySpinBox->setSuffix(QStringLiteral("%"));
    form->addRow(m_fuzzyLabel, m_fuzzySpinBox);
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), top);
    m_ignoreSpacesCheckBox = new QCheckBox(tr("ignore whitespace"), top);
    m_ignorePunctuationCheckBox = new QCheckBox(tr("ignore punctuation"), top);
    form->addRow(m_caseSensitiveCheckBox);
    form->addRow(m_ignoreSpacesCheckBox);
    form->addRow(m_ignorePunctuationCheckBox);
    right->addLayout(form);
    auto *runRow = new QHBoxLayout;
    runRow->setSpacing(4);
    m_runToolButton = new QToolButton(top);
    m_stopToolButton = new QToolButton(top);
    m_progressBar = new QProgressBar(top);
    m_progressBar->setValue(0);
    m_infoLabel = new QLabel(top);
    m_infoLabel->setAlignment(Qt::AlignCenter);
    m_infoLabel->setTextFormat(Qt::RichText);
    runRow->addWidget(m_runToolButton);
    runRow->addWidget(m_stopToolButton);
    runRow->addWidget(m_progressBar);
    runRow->addWidget(m_infoLabel, 1);
    right->addLayout(runRow);
    right->addStretch();
    topLayout->addLayout(right, 1);

    auto *bottom = new QWidget(m_splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    auto *line = new QFrame(bottom);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    bottomLayout->addWidget(line);
    m_tabWidget = new QTabWidget(bottom);
    auto *dataTab = new QWidget(m_tabWidget);
    auto *dataLayout = new QVBoxLayout(dataTab);
    auto *dataRow = new QHBoxLayout;
    m_hideUncheckedColsCheckBox = new QCheckBox(tr("hide unchecked columns"), dataTab);
    m_hideNonDupeRowsCheckBox = new QCheckBox(tr("hide rows with no duplicates"), dataTab);
    m_nextToolButton = new QToolButton(dataTab);
    m_prevToolButton = new QToolButton(dataTab);
    dataRow->addWidget(m_hideUncheckedColsCheckBox);
    dataRow->addWidget(m_hideNonDupeRowsCheckBox);
    dataRow->addStretch();
    dataRow->addWidget(m_nextToolButton);
    dataRow->addWidget(m_prevToolButton);
    dataLayout->addLayout(dataRow);
    m_tableView = new DataTableView(dataTab, false);
    dataLayout->addWidget(m_tableView, 1);
    m_tabWidget->addTab(dataTab, tr("Data"));
    auto *summaryTab = new QWidget(m_tabWidget);
    auto *summaryLayout = new QHBoxLayout(summaryTab);
    m_percentageTableWidget = new ValuesTableWidget(summaryTab);
    m_percentageTableWidget->setColumnCount(2);
    m_percentageTableWidget->setHorizontalHeaderLabels({tr("Closeness"), tr("Matches")});
    m_matchesTableWidget = new ValuesTableWidget(summaryTab);
    m_matchesTableWidget->setColumnCount(2);
    m_matchesTableWidget->setHorizontalHeaderLabels({tr("Matches"), tr("Occurrences")});
    summaryLayout->addWidget(m_percentageTableWidget);
    summaryLayout->addWidget(m_matchesTableWidget);
    m_tabWidget->addTab(summaryTab, tr("Summary"));
    bottomLayout->addWidget(m_tabWidget, 1);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_tableView->setAlternatingRowColors(false);
    // The view keeps this pointer for the dialog's lifetime. Runs assign new contents to m_working
    // and then refresh the view.
    m_tableView->setDataset(&m_working, nullptr, nullptr);
    m_tableView->setNoDataText(tr("Press the 'Run' button"));

    m_columnsListWidget->setColumns(m_input.columnNames(), m_input.columnExamples(3, 20), columns);
    m_columnsListWidget->setToolTip(
        tr("Select columns. If no columns are selected a red border will be shown."));
    m_matchComboBox->setCurrentIndex(closeness == 100 ? 0 : 1);
    m_matchComboBox->setToolTip(
        tr("Match type. Fuzzy matching allows matching of rows that are close, but not "
           "identical.\nFuzzy matching is slower."));
    // The box clamps to this range, so a passed closeness of 30 would show as 40. 100 is left out
    // because it means "Exact".
    m_fuzzySpinBox->setRange(40, 99);
    m_fuzzySpinBox->setSingleStep(5);
    // Exact matching has no fuzzy value to show; without this case the box would clamp 100 to 99.
    // Switching to "Fuzzy" then starts from 80.
    m_fuzzySpinBox->setValue(closeness == 100 ? 80 : closeness);
    m_fuzzySpinBox->setToolTip(
        tr("How close the match has to be as a percentage to be considered a duplicate.\nE.g. "
           "setting it to 80 means text in checked columns must be at least 80% the same."));
    m_caseSensitiveCheckBox->setChecked(caseSensitive);
    m_caseSensitiveCheckBox->setToolTip(tr("Check for case sensitive matching."));
    m_ignoreSpacesCheckBox->setChecked(ignoreSpaces);
    m_ignoreSpacesCheckBox->setToolTip(tr("Check to ignore whitespace during matching."));
    m_ignorePunctuationCheckBox->setChecked(ignorePunctuation);
    m_ignorePunctuationCheckBox->setToolTip(tr("Check to ignore punctuation during matching."));

    m_runToolButton->setIcon(themedIcon(QStringLiteral("run-all@2x.png")));
    m_runToolButton->setToolTip(
        tr("Run dedupe with current options.\nCheck at least 1 column to run."));
    m_stopToolButton->setIcon(themedIcon(QStringLiteral("run-stop@2x.png")));
    m_stopToolButton->setEnabled(false);
    m_stopToolButton->setToolTip(tr("Stop current dedupe operation."));
    m_nextToolButton->setIcon(themedIcon(QStringLiteral("arrow-down@2x.png")));
    m_nextToolButton->setToolTip(tr("Show next duplicate row."));
    m_prevToolButton->setIcon(themedIcon(QStringLiteral("arrow-up@2x.png")));
    m_prevToolButton->setToolTip(tr("Show previous duplicate row."));
    m_progressBar->hide();
    m_hideUncheckedColsCheckBox->setToolTip(
        tr("Hide columns that are not checked for duplicate matching."));
    m_hideNonDupeRowsCheckBox->setToolTip(tr("Check to hide rows that have 0 duplicates."));

    // One delegate serves column 1 of both tables, where onPopulateTable() also stores each
    // count's share of the total. Views don't take ownership of a delegate, so the dialog is its
    // parent.
    m_barDelegate = new BarDelegate(this);
    for (ValuesTableWidget *table : {m_percentageTableWidget, m_matchesTableWidget}) {
        table->setItemDelegateForColumn(1, m_barDelegate);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->setEmptyText(tr("Press the 'Run' button"));
    }

    m_tabWidget->setCurrentIndex(0);
    // The three updates are called directly because the signals that would trigger them are not
    // connected yet.
    onCurrentMatchComboChanged();
    updateRunEnabling();
    updateDataToolEnabling();
    connect(m_columnsListWidget, &MultipleColumnsWidget::checkedChanged, this,
            &ExploreDuplicatesDialog::onColumnsChanged);
    connect(m_matchComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExploreDuplicatesDialog::onCurrentMatchComboChanged);
    connect(m_runToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onRun);
    connect(m_stopToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onStop);
    connect(m_nextToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onNextClicked);
    connect(m_prevToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onPrevClicked);
    connect(m_hideUncheckedColsCheckBox, &QCheckBox::toggled, this,
            &ExploreDuplicatesDialog::onHideUncheckedChanged);
    connect(m_hideNonDupeRowsCheckBox, &QCheckBox::toggled, this,
            &ExploreDuplicatesDialog::onHideNonDupeRowsChanged);
    // Grown first and restored second, so that a stored geometry has the last word over the
    // computed size.
    growToContent();
    restoreWidgetGeometry(this, ExploreDuplicatesGeometryKey);
    // The dialog is the timer's context object, so nothing fires if it is destroyed within that
    // second.
    QTimer::singleShot(1000, this, &ExploreDuplicatesDialog::onRunTip);
}

// Enlarges the window to fit its contents but never shrinks it. Before the dialog is shown only
// the layout's size hint counts; after a run the table's own needs are added. The result is
// limited to 90% of the screen's free area.
void ExploreDuplicatesDialog::growToContent()
{
    // Applies pending layout changes first, otherwise the size hint below could be out of date.
    if (layout())
        layout()->activate();
    QSize wanted = size().expandedTo(sizeHint());
    if (isVisible()) {
        // Shown: the table lacks what its columns and rows need beyond its present size, and
        // the splitter hands extra height to the table's side.
        int tableWidth = m_tableView->verticalHeader()->width() + 2 * m_tableView->frameWidth() +
                         m_tableView->verticalScrollBar()->sizeHint().width();
        if (const QAbstractItemModel *model = m_tableView->model()) {
            // Hidden columns report a width of 0, so they ask for no room.
            for (int column = 0; column < model->columnCount(); ++column)
                tableWidth += m_tableView->columnWidth(column);
        }
        // Only what is missing is added: a table that needs 900 pixels and has 700 widens the
        // window by 200, while one with room to spare adds 0.
        wanted += QSize(qMax(0, tableWidth - m_tableView->width()),
                        qMax(0, static_cast<QWidget *>(m_tableView)->sizeHint().height() -
                                    m_tableView->height()));
    }
    const QScreen *shown = screen();
    if (!shown) {
        resize(size().expandedTo(wanted));
        return;
    }
    const QRect available = shown->availableGeometry();
    // On a free area of 1920 x 1040 the limit is 1728 x 936, so a wanted 2000 x 800 becomes 1728 x
    // 800. The outer expandedTo() keeps a window that is already larger at its size.
    resize(size().expandedTo(wanted.boundedTo(available.size() * 0.9)));
    if (isVisible()) {
        // Grown to the right and down: moved back where it would leave the screen.
        const QRect frame = frameGeometry();
        // Each direction moves by its overhang alone. A right edge at 2000 with the screen ending
        // at 1919 shifts the window 81 pixels left; an edge inside the screen shifts it by 0.
        move(pos() - QPoint(qMax(0, frame.right() - available.right()),
                            qMax(0, frame.bottom() - available.bottom())));
    }
}

ExploreDuplicatesDialog::~ExploreDuplicatesDialog()
{
    // A run still going (the dialog closed from inside its event processing) ends first.
    if (m_progress)
        m_progress->stop();
    saveWidgetGeometry(this, ExploreDuplicatesGeometryKey);
}

// Turns the list's column indexes into the 1-based numbers that the engine and the options use.
QList<ColumnNumber> ExploreDuplicatesDialog::checkedColumns() const
{
    QList<ColumnNumber> numbers;
    for (ColumnIndex column : m_columnsListWidget->checkedColumns())
        numbers << ColumnNumber(column);
    return numbers;
}

// 0 is "Exact" and 1 is "Fuzzy", the order in which the constructor adds the entries.
int ExploreDuplicatesDialog::matchType() const
{
    return m_matchComboBox->currentIndex();
}

// The spin box's value even while "Exact" is chosen and the box is hidden. Callers must look at
// matchType() too; onPopulateTable() passes 100 for exact matching instead.
int ExploreDuplicatesDialog::closeness() const
{
    return m_fuzzySpinBox->value();
}

bool ExploreDuplicatesDialog::caseSensitive() const
{
    return m_caseSensitiveCheckBox->isChecked();
}

bool ExploreDuplicatesDialog::ignoreSpaces() const
{
    return m_ignoreSpacesCheckBox->isChecked();
}

bool ExploreDuplicatesDialog::ignorePunctuation() const
{
    return m_ignorePunctuationCheckBox->isChecked();
}

// Gathers the present settings in the form dedupeWriteBack() compares.
DedupeChoices ExploreDuplicatesDialog::choices() const
{
    DedupeChoices result;
    result.columns = checkedColumns();
    result.matchType = matchType();
    result.closeness = closeness();
    result.caseSensitive = caseSensitive();
    result.ignoreSpaces = ignoreSpaces();
    result.ignorePunctuation = ignorePunctuation();
    return result;
}

// Builds the result line, with the singular just for a count of 1: 1 and 0 give "Found 1
// non-duplicate and 0 duplicates". An empty time text leaves out the seconds, as the reports
// during a run do.
QString ExploreDuplicatesDialog::foundText(int nonDupes, int dupes, const QString &timeText)
{
    const QString nonDupeWord = nonDupes == 1 ? tr("non-duplicate") : tr("non-duplicates");
    const QString dupeWord = dupes == 1 ? tr("duplicate") : tr("duplicates");
    if (timeText.isEmpty())
        return tr("Found %1 %2 and %3 %4")
            .arg(intText(nonDupes, true), nonDupeWord, intText(dupes, true), dupeWord);
    // The texts go into one arg() call, which replaces all places in a single pass, so a percent
    // sign in an inserted text is not taken for a place.
    return tr("Found %1 %2 and %3 %4 in %5 seconds")
        .arg(intText(nonDupes, true), nonDupeWord, intText(dupes, true), dupeWord, timeText);
}

// Run needs at least one checked column and no run in progress. At the end of a run m_progress
// must therefore be null before this is called, or the button would stay disabled.
void ExploreDuplicatesDialog::updateRunEnabling()
{
    m_runToolButton->setEnabled(!m_progress && !m_columnsListWidget->checkedColumns().isEmpty());
}

// Moving between duplicates and hiding have nothing to act on until a run has left rows, which
// also rules them out after a stopped run.
void ExploreDuplicatesDialog::updateDataToolEnabling()
{
    const bool rows = m_working.rowCount() > 0;
    // The list type is spelled out because buttons and check boxes are different pointer types and
    // have no common type to deduce.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_nextToolButton, m_prevToolButton,
                                          m_hideUncheckedColsCheckBox, m_hideNonDupeRowsCheckBox})
        widget->setEnabled(rows);
}

void ExploreDuplicatesDialog::onRunTip()
{
    showTipOnce(m_runToolButton, nullptr, QStringLiteral("tip_explore_dupes_run"), tr("Run"),
                tr("Press the 'Run' button to explore duplicates with the current options."),
                QString(), DuplicatesTipMs);
}

// A changed check can both alter which columns are hidden and decide whether a run is possible.
void ExploreDuplicatesDialog::onColumnsChanged()
{
    onHideUncheckedChanged();
    updateRunEnabling();
}

// The closeness controls are merely hidden for "Exact"; the value stays and returns with "Fuzzy".
void ExploreDuplicatesDialog::onCurrentMatchComboChanged()
{
    const bool fuzzy = m_matchComboBox->currentIndex() == 1;
    m_fuzzyLabel->setVisible(fuzzy);
    m_fuzzySpinBox->setVisible(fuzzy);
}

// Steps through the rows that the last run passed to setHighlightedRows().
void ExploreDuplicatesDialog::onNextClicked()
{
    m_tableView->selectNextHighlightedRow();
}

void ExploreDuplicatesDialog::onPrevClicked()
{
    m_tableView->selectPreviousHighlightedRow();
}

// onPopulateTable() returns when the run is over, so the tip about the added columns comes after
// the table has been filled.
void ExploreDuplicatesDialog::onRun()
{
    onPopulateTable();
    showTipOnce(m_tableView, nullptr, QStringLiteral("tip_explorer_dupes_table"), tr("Run"),
                tr("Extra columns have been added to the right. Duplicate rows (if any) are "
                   "colored."),
                QString(), DuplicatesTipMs);
}

// Reached during a run through the event processing in onProcessed(). It just passes the request
// on; the run winds down and restores the buttons in onPopulateTable(). Without a run there is
// nothing to stop.
void ExploreDuplicatesDialog::onStop()
{
    if (m_progress)
        m_progress->stop();
}

// Receives the engine's reports during a run. Progress is a fraction, so 0.374 shows as 37 on the
// bar. The text put in the info label is used again by onPopulateTable() if the run is stopped.
void ExploreDuplicatesDialog::onProcessed(double progress, int nonDupesFound, int dupesFound)
{
    m_progressBar->setValue(int(progress * 100));
    m_infoLabel->setText(foundText(nonDupesFound, dupesFound));
    // The run occupies the GUI thread, so without this the bar would not repaint and a click on
    // Stop would not arrive. It also means other slots of the dialog can run here, in the middle
    // of the engine's work.
    QCoreApplication::processEvents();
}

// Performs one run from start to end: locks the controls, calls the engine, shows the result,
// fills both summary tables, reapplies the hide options and unlocks the controls. The last steps
// read m_working and m_progress, so they must follow the assignments to both.
void ExploreDuplicatesDialog::onPopulateTable()
{
    // Events are handled during a run, so this can be called again before the first call has
    // returned.
    if (m_progress)
        return;
    BusyCursor busy;
    m_runToolButton->setEnabled(false);
    m_stopToolButton->setEnabled(true);
    m_progressBar->show();
    m_infoLabel->clear();
    m_tableView->setEnabled(false);
    // Lets the disabled table and the progress bar be painted before the engine starts.
    QCoreApplication::processEvents();

    // Exact matching is closeness 100, whatever the hidden spin box holds.
    const int closenessValue = m_matchComboBox->currentIndex() == 1 ? m_fuzzySpinBox->value() : 100;
    const QList<ColumnNumber> columns = checkedColumns();
    // This run's own progress object: Stop reaches this run alone. The engine yields to
    // events, so it works on a copy taken now (the copy shares the cells).
    DedupeProgress progress;
    m_progress = &progress;
    connect(&progress, QOverload<double, int, int>::of(&DedupeProgress::processed), this,
            &ExploreDuplicatesDialog::onProcessed);
    // Listeners get a pointer to a local object, so they may use it during the run but must not
    // keep it after this method returns.
    emit runStarted(&progress);
    const Dataset input = m_input;
    QElapsedTimer timer;
    timer.start();
    int nonDupes = 0;
    int dupes = 0;
    bool stopped = false;
    Dataset result =
        dedupeDataset(input, &progress, columns, caseSensitive(), ignoreSpaces(),
                      ignorePunctuation(), closenessValue, 2, false, nonDupes, dupes, &stopped);
    // Taken before the tables are filled, so the reported time covers the matching alone.
    const qint64 elapsed = timer.elapsed();
    // Cleared before the local object goes out of scope, and early enough for updateRunEnabling()
    // below to enable Run again.
    m_progress = nullptr;
    QSet<int> highlighted;
    DuplicateSummary summary;
    {
        UpdateBlocker blocker(m_tableView);
        if (stopped) {
            // A stopped run has no rows: the table stays empty rather than look complete.
            // The counts are the last ones the run reported.
            m_working = result;
            // Dropping just the rows leaves the result's columns in place.
            m_working.setRowCount(0);
        } else {
            m_working = std::move(result);
        }
        // The contents changed behind the view's pointer, so the view has to be told before rows
        // are highlighted.
        m_tableView->refresh();
        // The input's column count tells the summary where the added columns begin.
        summary = summarizeDuplicates(m_working, input.columnCount());
        highlighted = summary.duplicateRows;
        m_tableView->setHighlightedRows(highlighted, Qt::black, QColor(255, 198, 198));
    }
    // Outside the block above, so the update blocker is gone when the new column widths are
    // measured.
    growToContent();
    if (stopped) {
        // The info label holds the counts reported so far.
        const QString soFar = m_infoLabel->text();
        // If the run stopped before its first report the label is still empty from the start of
        // the run, and zero counts are shown instead.
        m_infoLabel->setText(QStringLiteral("<span style=\"color: %1;\">%2</span> - %3")
                                 .arg(QColor(170, 0, 0).name(), tr("stopped by user"),
                                      soFar.isEmpty() ? foundText(0, 0) : soFar));
    } else {
        // Times are in milliseconds: 1234 is formatted from 1.234 seconds, while 99 or less reads
        // "<0.1".
        const QString timeText =
            elapsed > 99 ? doubleText(elapsed / 1000.0, false, 2, true) : tr("<%1").arg(0.1);
        // The label shows rich text, so the "<" of "<0.1" has to be escaped or it could be read as
        // the start of a tag.
        m_infoLabel->setText(foundText(nonDupes, dupes, timeText).toHtmlEscaped());
    }

    // Closeness table: one row per percentage from 100 down to the closeness.
    const int closenessRows = 101 - closenessValue;
    // A closeness of 80 gives 21 rows, 100 down to 80; exact matching gives the single row 100.
    // Without result rows the table is emptied and its placeholder text applies.
    m_percentageTableWidget->setRowCount(m_working.rowCount() > 0 ? closenessRows : 0);
    for (int i = 0; i < m_percentageTableWidget->rowCount(); ++i) {
        const int c = 100 - i;
        // A percentage at which nothing matched has no entry and reads as 0, so it still gets a
        // row.
        const int count = summary.closenessCounts.value(c);
        const QString tip = tr("%1 duplicate %2 matched with %3% closeness.")
                                .arg(count)
                                .arg(count == 1 ? tr("row") : tr("rows"))
                                .arg(c);
        auto *label = new QTableWidgetItem(tr("%1%").arg(c));
        auto *value = new QTableWidgetItem(QString::number(count));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The count's share of all duplicate rows, for example 5 of 20 as 0.25. With no duplicates
        // the share is left unset, which avoids dividing by zero.
        if (summary.duplicateRowCount > 0)
            value->setData(Qt::UserRole + 1, double(count) / summary.duplicateRowCount);
        label->setToolTip(tip);
        value->setToolTip(tip);
        m_percentageTableWidget->setItem(i, 0, label);
        m_percentageTableWidget->setItem(i, 1, value);
    }
    // One row for each number of duplicates from the largest down to 0, hence the + 1: a largest
    // of 3 gives the rows 3, 2, 1 and 0.
    const int matchRows = m_working.rowCount() > 0 ? summary.largestDuplicates + 1 : 0;
    m_matchesTableWidget->setRowCount(matchRows);
    for (int i = 0; i < matchRows; ++i) {
        const int n = summary.largestDuplicates - i;
        const int count = summary.duplicatesCounts.value(n);
        const QString tip = tr("%1 non-duplicate %2 with %3 %4.")
                                .arg(count)
                                .arg(count == 1 ? tr("row") : tr("rows"))
                                .arg(n)
                                .arg(n == 1 ? tr("duplicate") : tr("duplicates"));
        auto *label = new QTableWidgetItem(QString::number(n));
        auto *value = new QTableWidgetItem(QString::number(count));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Here the share is of the non-duplicate rows, since this table counts how many duplicates
        // each of those has.
        if (summary.nonDuplicateRowCount > 0)
            value->setData(Qt::UserRole + 1, double(count) / summary.nonDuplicateRowCount);
        label->setToolTip(tip);
        value->setToolTip(tip);
        m_matchesTableWidget->setItem(i, 0, label);
        m_matchesTableWidget->setItem(i, 1, value);
    }

    // The check box keeps its state between runs, so a ticked one is applied to the new rows.
    if (m_hideNonDupeRowsCheckBox->isChecked())
        onHideNonDupeRowsChanged();
    // Called whether or not the box is ticked, because it also fits the column widths to the new
    // contents.
    onHideUncheckedChanged();
    updateRunEnabling();
    m_stopToolButton->setEnabled(false);
    updateDataToolEnabling();
    m_progressBar->hide();
    m_tableView->setEnabled(true);
}

// Sets the hidden state of each input column anew, so the same pass hides columns and brings them
// back. It serves the check box, changed column checks and the end of a run.
void ExploreDuplicatesDialog::onHideUncheckedChanged()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableView);
    SignalBlocker signalBlocker;
    // The view and its header stay silent while columns are switched one by one.
    signalBlocker.block(m_tableView);
    signalBlocker.block(m_tableView->horizontalHeader());
    const QList<ColumnNumber> checked = checkedColumns();
    const bool hide = m_hideUncheckedColsCheckBox->isChecked();
    // Only the input's columns; the added information columns always show.
    const int inputColumns = std::min(m_input.columnCount(), m_working.columnCount());
    // View columns count from 0 and column numbers from 1, so view column 0 is looked up as number
    // 1.
    for (int c = 0; c < inputColumns; ++c)
        m_tableView->setColumnHidden(c, hide && !checked.contains(ColumnNumber(c + 1)));
    // Done after the hiding, so columns that have just reappeared are sized as well.
    m_tableView->resizeColumns();
}

// Shows or hides rows by the number in the result's last information column. Unticking the box
// makes every row visible again, as the condition is then false throughout.
void ExploreDuplicatesDialog::onHideNonDupeRowsChanged()
{
    BusyCursor busy;
    UpdateBlocker blocker(m_tableView);
    SignalBlocker signalBlocker;
    signalBlocker.block(m_tableView);
    signalBlocker.block(m_tableView->verticalHeader());
    const bool hide = m_hideNonDupeRowsCheckBox->isChecked();
    // With 3 input columns the added ones are at indexes 3 to 7, and the number of duplicates is
    // at 3 + 5 - 1 = 7.
    const int duplicatesColumn = m_input.columnCount() + AddedColumns - 1;
    const int rows = m_working.rowCount();
    // A table without the added columns, such as one that no run has filled, has nothing to judge
    // rows by.
    if (duplicatesColumn >= m_working.columnCount())
        return;
    for (int r = 0; r < rows; ++r) {
        bool ok = false;
        const int n = textToInt(m_working.cell(RowIndex(r), ColumnIndex(duplicatesColumn)), false,
                                false, &ok);
        // Only a cell that reads as the number 0 hides its row. Text that is not a number leaves
        // the row visible, so no row disappears for lack of a count.
        m_tableView->setRowHidden(r, hide && ok && n == 0);
    }
}
