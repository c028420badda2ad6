/*
 * Lets the user edit a table in which a row is one set of files or folders to process and a column
 * is one alias of an input, output or chart of the scene. The constructor builds the widgets,
 * collects the aliases and fills the rows from the stored batch settings or from the document's
 * own paths; that order matters, since a cell is made for the alias of its column. Edits stay in
 * the cell widgets until storeSettings() rewrites the batch settings from them, which the
 * destructor does at the latest. Check box states and window geometry are kept apart from the
 * batch settings.
 */
#include "mainwindow/batchprocessdialog.h"

// Construction of the Batch Process window and the editing of its table; the run itself is
// in batchprocessdialog_run.cpp.

#include "app/settings.h"
#include "charts/chartnode.h"
#include "data/enumerationsio.h"
#include "data/enumerationsui.h"
#include "data/filenamevariables.h"
#include "data/folderspec.h"
#include "document/batchsettings.h"
#include "graph/graphscene.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/helptopics.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/logresultswidget.h"
#include "widgets/outputtargetquestion.h"
#include "widgets/tablewidget.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const char *const ShowTipsKey = "batch_show_tips";
const char *const ClearBeforeAppendKey = "batch_clear_before_append";
const char *const CompletionSoundKey = "batch_completion_sound";
const char *const BatchProcessGeometryKey = "batch_window_geometry";

// Without application settings the default is returned, and storeFlag() drops its value without
// notice, so a flag then lasts only as long as the dialog.
bool storedFlag(const char *key, bool defaultValue)
{
    Settings *store = settings();
    return store ? store->cachedValue(QLatin1String(key), defaultValue).toBool() : defaultValue;
}

void storeFlag(const char *key, bool value)
{
    if (Settings *store = settings())
        store->setCachedValue(QLatin1String(key), value);
}

// Keeps the order in which the scene returns its nodes and leaves out a node whose class does not
// match T, so callers need no null check. The nodes are not owned by the list.
template <typename T> QList<T *> itemsOf(const GraphScene *scene, int type)
{
    QList<T *> items;
    const QList<Node *> nodes = scene->nodesOfType(type, false);
    for (Node *node : nodes) {
        if (auto *item = dynamic_cast<T *>(node))
            items << item;
    }
    return items;
}

// The comparison goes by character code, so upper case sorts before lower case: "b", "A", "a"
// becomes "A", "a", "b".
QStringList sortedUnique(QStringList list)
{
    list.removeDuplicates();
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// The scene and the batch settings are held as plain pointers and must outlive the dialog: cells
// refer to nodes of the scene, and the destructor still writes to the settings.
BatchProcessDialog::BatchProcessDialog(QWidget *parent, GraphScene *scene,
                                       BatchSettings *batchSettings, const QString &documentPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_documentPath(documentPath), m_scene(scene), m_batchSettings(batchSettings)
{
    // The form comes first because the lines that collectItems() gathers are shown in its log, and
    // the aliases must be known before a column or a cell is made.
    buildForm();
    collectItems();
    for (const QString &line : qAsConst(m_infoLines))
        m_logTextEdit->appendHtml(batchLogHtml(line, false));

    m_tipsCheckBox->setChecked(storedFlag(ShowTipsKey, true));
    m_clearAppendCheckBox->setChecked(storedFlag(ClearBeforeAppendKey, false));
    m_soundCheckBox->setChecked(storedFlag(CompletionSoundKey, false));
    // Charts are entered in the same map as overwriting, so only an appending output makes the
    // check box visible. While hidden it keeps its stored state, which storeSettings() saves again
    // unchanged.
    const bool anyAppend = std::any_of(m_outputWriteModes.cbegin(), m_outputWriteModes.cend(),
                                       [](int mode) { return mode == WriteAppend; });
    m_clearAppendCheckBox->setVisible(anyAppend);

    // Tips: where files may hold wildcards and which variables output paths may use.
    QString documents = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!documents.endsWith(QDir::separator()))
        documents += QDir::separator();
    QStringList variables;
    for (const QString &alias : qAsConst(m_inputAliases)) {
        variables << aliasFileNameVariable(alias) << aliasFolderVariable(alias)
                  << aliasLastFolderVariable(alias) << aliasExtensionVariable(alias);
        if (m_excelAliases.value(alias))
            variables << aliasSheetVariable(alias);
    }
    // The four texts are filled in by one arg() call, so a percent sign followed by a digit in a
    // folder or alias is not taken for a placeholder. The example uses the file name variable of
    // the first input alias; value(0) gives an empty string when there is none.
    m_helpLabel->setText(
        tr("Input file locations can include wildcards and Excel sheet names:\nE.g. '%1*.csv' "
           "or '%1*.xlsx[*]'.\nOutput file locations can include variables:\nE.g. "
           "'%1output%2%3.csv'.\nWhere:%4\nClick 'Help' for more details.")
            .arg(documents, QString(QDir::separator()), variables.value(0),
                 fileNameVariablesHelp(m_inputAliases, m_excelAliases)));

    // Columns: input, output and chart aliases, each group sorted.
    m_columnAliases = m_inputAliases + m_outputAliases + m_chartAliases;
    // From here on the position in this list is the column number: the headers, the cells,
    // columnOf() and storeSettings() rely on it, so the list must not change while the table has
    // rows.
    m_tableWidget->setColumnCount(m_columnAliases.size());
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        const QString alias = m_columnAliases.at(column);
        auto *header = new QTableWidgetItem;
        if (column < m_inputAliases.size()) {
            header->setText(tr("Input alias=%1").arg(alias));
            header->setBackground(m_scene->themeColor(RoleInputBox, true));
            header->setForeground(m_scene->themeColor(RoleInputText, true));
        } else {
            // The group of a column follows from its index alone. With two inputs, one output and
            // one chart, columns 0 and 1 are inputs, column 2 is below 2 + 1 and so an output, and
            // column 3 is the chart.
            const bool isOutput = column < m_inputAliases.size() + m_outputAliases.size();
            const QString mode = writeModeName(m_outputWriteModes.value(alias, WriteOverwrite));
            header->setText(isOutput ? tr("Output alias='%1' (%2)").arg(alias, mode)
                                     : tr("Chart alias='%1' (%2)").arg(alias, mode));
            header->setBackground(m_scene->themeColor(RoleOutputBox, true));
            header->setForeground(m_scene->themeColor(RoleOutputText, true));
        }
        m_tableWidget->setHorizontalHeaderItem(column, header);
    }

    // Rows: the stored ones, every stored value applied (an empty one too), or one new row.
    if (m_batchSettings->hasNoRows()) {
        onAddRow();
    } else {
        for (int row = 0; row < m_batchSettings->rowCount(); ++row) {
            // The new row starts from the row above, so a file cell without a stored value keeps
            // the path found there: with "a.csv" in row 0 and nothing stored for row 1, row 1
            // shows "a.csv" as well. A "Multiple files" cell holds no widget, fails both casts
            // below and stays as it is.
            onAddRow();
            for (int column = 0; column < m_columnAliases.size(); ++column) {
                const QString alias = m_columnAliases.at(column);
                if (!m_batchSettings->hasValue(row, alias))
                    continue;
                const QString value = m_batchSettings->value(row, alias);
                QWidget *cell = m_tableWidget->cellWidget(row, column);
                if (auto *file = qobject_cast<BrowseFileWidget *>(cell))
                    file->setPath(value);
                else if (auto *folder = qobject_cast<BrowseFolderWidget *>(cell))
                    folder->setFolderSpec(
                        FolderSpec::fromText(value, m_excelAliases.value(alias, false)));
            }
        }
    }
    updateColumnWidths();

    const QList<int> verbosities = verbosityValues(false);
    for (int code : verbosities)
        m_verbosityComboBox->addItem(verbosityName(code), code);
    // A stored code that the list does not offer gives index -1, which leaves the box without a
    // selection; storeSettings() then finds no valid data and stores VerbositySilent.
    m_verbosityComboBox->setCurrentIndex(
        m_verbosityComboBox->findData(m_batchSettings->verbosity()));
    m_verbosityComboBox->setToolTip(verbosityDescription(false));
    m_logResultsWidget->setup(m_batchSettings->loggingEnabled(), m_batchSettings->logPath(),
                              m_documentPath, m_batchSettings->appendLog());
    m_helpLabel->setVisible(m_tipsCheckBox->isChecked());
    onUpdateButtons();

    // The controls are connected only after their stored values are in place, so filling them in
    // does not count as an edit. The cell widgets are the exception: they are connected as they
    // are made.
    connect(m_addButton, &QPushButton::clicked, this, &BatchProcessDialog::onAddRow);
    connect(m_removeButton, &QPushButton::clicked, this, &BatchProcessDialog::onRemoveRows);
    connect(m_clearButton, &QPushButton::clicked, this, &BatchProcessDialog::onClear);
    connect(m_processButton, &QPushButton::clicked, this, &BatchProcessDialog::onProcess);
    connect(m_stopButton, &QPushButton::clicked, this, &BatchProcessDialog::onStop);
    connect(m_verbosityComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BatchProcessDialog::onVerbosityChanged);
    connect(m_logResultsWidget, &LogResultsWidget::changed, this,
            &BatchProcessDialog::onLoggingChanged);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &BatchProcessDialog::onHelpRequested);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this,
            &BatchProcessDialog::onUpdateButtons);
    connect(m_tipsCheckBox, &QCheckBox::toggled, this, &BatchProcessDialog::onTipsToggled);
    restoreWidgetGeometry(this, QLatin1String(BatchProcessGeometryKey));
    // A size stored for a document with fewer aliases must not hide this one's columns.
    updateColumnWidths();
    // A restored position may lie partly or wholly outside the present screen, for instance after
    // a monitor was removed. The dialog is then centred; if it is larger than the screen area, the
    // offset is held at 0 so that its top left corner stays reachable.
    if (const QScreen *shownOn = screen()) {
        const QRect area = shownOn->availableGeometry();
        if (!area.contains(frameGeometry()))
            move(area.left() + std::max(0, (area.width() - frameGeometry().width()) / 2),
                 area.top() + std::max(0, (area.height() - frameGeometry().height()) / 2));
    }
    // The splitter sizes and the table height mean something only once the dialog has been laid
    // out, hence the delay. With the dialog as context object, the call is dropped if the dialog
    // is destroyed before the 200 ms are over.
    QTimer::singleShot(200, this, &BatchProcessDialog::onSetSplitterDefaultLayout);
    // Adding the rows above has marked the window as modified; merely opening the dialog is not an
    // edit, so this has to come last.
    setWindowModified(false);
}

BatchProcessDialog::~BatchProcessDialog()
{
    // The table, check boxes and log controls are child widgets, destroyed after this body, so
    // this is the last place where they can be read. The contents are stored however the dialog
    // was closed; closing does not discard them.
    storeSettings();
    // A cell's path still being edited is committed as the dialog hides, after this body:
    // its signal must not reach the dialog that is no longer whole.
    disconnectChildrenAndApplication(this);
}

void BatchProcessDialog::buildForm()
{
    setObjectName(QStringLiteral("BatchProcessDialog"));
    // Qt replaces [*] with the modified mark while setWindowModified(true) is in effect.
    setWindowTitle(tr("Batch Process[*]"));
    setWindowIcon(themedIcon(QStringLiteral("pages-stack@2x.png")));
    resize(838, 519);
    auto *layout = new QVBoxLayout(this);

    m_helpLabel = new QLabel(this);
    m_helpLabel->setObjectName(QStringLiteral("m_helpLabel"));
    m_helpLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_helpLabel);

    auto *buttons = new QHBoxLayout;
    m_addButton = new QPushButton(tr("Add"), this);
    m_addButton->setToolTip(tr("Add a row to process."));
    m_removeButton = new QPushButton(tr("Remove"), this);
    m_removeButton->setToolTip(tr("Remove selected row(s)."));
    m_removeButton->setEnabled(false);
    m_clearButton = new QPushButton(tr("Clear"), this);
    m_clearButton->setToolTip(tr("Clear all rows."));
    m_clearButton->setEnabled(false);
    for (QPushButton *button : {m_addButton, m_removeButton, m_clearButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // another field could then click one of them. Process and Stop are treated the same way
        // below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    m_clearAppendCheckBox = new QCheckBox(tr("clear 'Append' outputs before first append"), this);
    m_clearAppendCheckBox->setToolTip(tr("Check if you want to clear any ouytput files with "
                                         "'Write mode'=Append before the first append."));
    buttons->addWidget(m_clearAppendCheckBox);
    buttons->addStretch();
    m_tipsCheckBox = new QCheckBox(tr("show tips"), this);
    m_tipsCheckBox->setToolTip(tr("Check to show helpful tips."));
    buttons->addWidget(m_tipsCheckBox);
    layout->addLayout(buttons);

    m_splitter = new QSplitter(Qt::Vertical, this);
    // Neither the table nor the log can be dragged down to nothing, so both remain visible at any
    // splitter position.
    m_splitter->setChildrenCollapsible(false);
    auto *upper = new QWidget(m_splitter);
    upper->setObjectName(QStringLiteral("layoutWidget"));
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new TableWidget(upper);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setDeleteKeysRemoveRows(false);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(policy);
    m_tableWidget->setToolTip(tr("<html><head/><body><p>List the input and output files to "
                                 "process. </p><p>See 'help' for details.</p></body></html>"));
    upperLayout->addWidget(m_tableWidget);
    auto *runRow = new QHBoxLayout;
    runRow->addStretch();
    m_processButton = new QPushButton(tr("Process"), upper);
    m_processButton->setToolTip(tr("Start processing."));
    m_stopButton = new QPushButton(tr("Stop"), upper);
    m_stopButton->setToolTip(tr("Stop processing."));
    // onUpdateButtons() leaves this button alone, so its state must be managed separately from
    // that of the other buttons.
    m_stopButton->setEnabled(false);
    m_soundCheckBox = new QCheckBox(tr("make a sound on completion"), upper);
    m_soundCheckBox->setToolTip(tr("Check to make a sound when batch processing complete."));
    for (QPushButton *button : {m_processButton, m_stopButton})
        button->setAutoDefault(false);
    runRow->addWidget(m_processButton);
    runRow->addWidget(m_stopButton);
    runRow->addWidget(m_soundCheckBox);
    runRow->addStretch();
    upperLayout->addLayout(runRow);
    m_logTextEdit = new QPlainTextEdit(m_splitter);
    m_logTextEdit->setObjectName(QStringLiteral("m_logTextEdit"));
    m_logTextEdit->setReadOnly(true);
    // Read by the keyboard too: a Tab stop of its own, with a cursor that shows the focus and
    // moves through the lines (and selects them for copying).
    m_logTextEdit->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    m_logTextEdit->setFocusPolicy(Qt::StrongFocus);
    m_logTextEdit->setTabChangesFocus(true);
    m_logTextEdit->setAcceptDrops(false);
    m_logTextEdit->setToolTip(tr("Processing results. Use splitter above to resize."));
    layout->addWidget(m_splitter, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Verbosity:"), this));
    m_verbosityComboBox = new QComboBox(this);
    bottom->addWidget(m_verbosityComboBox);
    m_logResultsWidget = new LogResultsWidget(this);
    m_logResultsWidget->setMinimumWidth(100);
    bottom->addWidget(m_logResultsWidget, 1);
    bottom->addStretch();
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    bottom->addWidget(m_buttonBox);
    layout->addLayout(bottom);

    // Each call links one pair, so the second widget of a call has to be the first of the next or
    // the chain breaks. All the widgets must exist by now, which is why this stands at the end.
    setTabOrder(m_addButton, m_removeButton);
    setTabOrder(m_removeButton, m_clearButton);
    setTabOrder(m_clearButton, m_clearAppendCheckBox);
    setTabOrder(m_clearAppendCheckBox, m_tipsCheckBox);
    setTabOrder(m_tipsCheckBox, m_tableWidget);
    setTabOrder(m_tableWidget, m_processButton);
    setTabOrder(m_processButton, m_stopButton);
    setTabOrder(m_stopButton, m_soundCheckBox);
    setTabOrder(m_soundCheckBox, m_logTextEdit);
    setTabOrder(m_logTextEdit, m_verbosityComboBox);
    setTabOrder(m_verbosityComboBox, m_buttonBox);
}

void BatchProcessDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is drawn only once the keyboard has moved it: a dialog opened by Ctrl+B shows
    // where the first Tab starts from (on Add, the first control, unless one has the focus).
    setAttribute(Qt::WA_KeyboardFocusChange);
    // This is the child that has the focus or will get it when the window becomes active. One that
    // is hidden or disabled, such as Remove without a selection, cannot show the focus, so Add
    // takes it; otherwise a repaint is enough to draw the focus that the attribute has just turned
    // on.
    QWidget *focus = focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled())
        m_addButton->setFocus(Qt::ShortcutFocusReason);
    else
        focus->update();
}

// QDialog answers Enter by clicking its default button, so confirming a path in a cell could set
// off an unrelated action. The key is therefore swallowed while the focus is anywhere inside the
// table; elsewhere, and for other keys such as Escape, the dialog behaves as usual.
void BatchProcessDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    if (enter && event->modifiers() == Qt::NoModifier && focus &&
        m_tableWidget->isAncestorOf(focus)) {
        // The cell's line edit has taken the text on Enter already (editingFinished).
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sorts the scene's nodes into those that take part in the batch and those that do not. Nodes
// without an alias are passed over silently, since no column could name them; nodes with an alias
// that cannot take part leave a line for the log. Several nodes of a kind may share an alias: all
// are kept in the node list, but they get one column, described by the first of them. It appends
// to its lists, so it is meant to run once per dialog.
void BatchProcessDialog::collectItems()
{
    const QString outputOrChart = tr("Output/Chart");
    const QList<InputNode *> inputs = itemsOf<InputNode>(m_scene, InputItemType);
    for (InputNode *input : inputs) {
        if ((!input->isFile() && !input->isFolder()) || input->alias().isEmpty())
            continue;
        const QString alias = input->alias();
        // One connected output or chart is enough to keep the input; the line is written only when
        // both searches come back empty.
        if (input->downstreamOfType(OutputItemType, false).isEmpty() &&
            input->downstreamOfType(ChartItemType, false).isEmpty()) {
            m_infoLines << tr("Input with alias '%1' is not connected to an %2 and will be "
                              "ignored.")
                               .arg(alias, outputOrChart);
            continue;
        }
        m_inputs << input;
        if (!m_inputAliases.contains(alias)) {
            m_inputAliases << alias;
            // Taken from the first input with this alias, the same node that onAddRow() finds for
            // the column, so the Excel flag and the cell agree.
            m_excelAliases.insert(alias, input->isExcel());
        }
    }
    const QList<OutputNode *> outputs = itemsOf<OutputNode>(m_scene, OutputItemType);
    for (OutputNode *output : outputs) {
        const QString alias = output->alias();
        if (alias.isEmpty())
            continue;
        // Tested before the write mode, so a disabled output that is also unconnected gets one
        // line, about the missing connection.
        if (output->upstreamOfType(InputItemType, false).isEmpty()) {
            m_infoLines << tr("Output with alias '%1' is not connected to an input and will be "
                              "ignored.")
                               .arg(alias);
            continue;
        }
        if (output->writeMode() == WriteDisabled) {
            m_infoLines << tr("Output with alias '%1' has 'Write mode'='%2' and will be "
                              "ignored.")
                               .arg(alias, writeModeName(WriteDisabled));
            continue;
        }
        m_outputs << output;
        if (!m_outputAliases.contains(alias)) {
            m_outputAliases << alias;
            m_outputWriteModes.insert(alias, output->writeMode());
        }
    }
    const QList<ChartNode *> charts = itemsOf<ChartNode>(m_scene, ChartItemType);
    for (ChartNode *chart : charts) {
        const QString alias = chart->alias();
        // A chart that writes no file has nothing to list in a row and is left out without a
        // message, even when it has an alias.
        if (!chart->writesFile() || alias.isEmpty())
            continue;
        if (chart->upstreamOfType(InputItemType, false).isEmpty()) {
            m_infoLines << tr("Chart with alias '%1' is not connected to an input and will be "
                              "ignored.")
                               .arg(alias);
            continue;
        }
        m_charts << chart;
        if (!m_chartAliases.contains(alias)) {
            m_chartAliases << alias;
            // Charts have no write mode of their own here; this entry supplies the text of the
            // column header.
            m_outputWriteModes.insert(alias, WriteOverwrite);
        }
    }
    m_inputAliases = sortedUnique(m_inputAliases);
    m_outputAliases = sortedUnique(m_outputAliases);
    m_chartAliases = sortedUnique(m_chartAliases);
}

// Returns -1 for an alias without a column, as for a node that collectItems() left out.
int BatchProcessDialog::columnOf(const QString &alias) const
{
    return m_columnAliases.indexOf(alias);
}

// Empties a cell whichever kind it is, so that the set...Cell() methods can replace one kind by
// another. The widget is hidden at once but deleted later, because the call may come from one of
// its own signals. takeItem() hands the item over to the caller, which must delete it; deleting
// null does nothing.
void BatchProcessDialog::clearCell(int row, int column)
{
    if (QWidget *widget = m_tableWidget->cellWidget(row, column)) {
        m_tableWidget->removeCellWidget(row, column);
        widget->hide();
        widget->deleteLater();
    }
    delete m_tableWidget->takeItem(row, column);
}

// Mode 0 makes a cell for reading and any other value one for writing; onAddRow() passes 0 or 2.
// The column aliases must be set before a writing cell is made, since its target is found through
// them.
void BatchProcessDialog::setFileCell(int row, int column, const QString &path, int mode)
{
    clearCell(row, column);
    const bool read = mode == 0;
    auto *chooser = new BrowseFileWidget(
        m_tableWidget, path, read ? BrowseFileWidget::ReadMode : BrowseFileWidget::WriteMode, read);
    chooser->setPath(path);
    if (!read) {
        // A row's file is asked about as the output of its column writes it.
        const QString alias = m_columnAliases.value(column);
        // Evaluated when the cell asks, not when it is made, so it reflects the output's settings
        // at that moment. The alias is captured by value because the local variable is gone by
        // then. The first output with the alias decides; a chart column matches none and gets the
        // default kind.
        chooser->setWriteTarget([this, alias] {
            for (const OutputNode *output : qAsConst(m_outputs)) {
                if (output->alias() == alias)
                    return writeTargetKindOf(*output);
            }
            return WriteTargetKind();
        });
    }
    // Connected after setPath(), so the initial path is not reported as an edit.
    connect(chooser, &BrowseFileWidget::pathChanged, this, &BatchProcessDialog::onPathModified);
    // The cell is a keyboard cell of the table: the focus it is given goes to its path.
    chooser->setFocusProxy(chooser->lineEdit());
    m_tableWidget->setCellWidget(row, column, chooser);
}

// The widget keeps hold of the input node, which is how onAddRow() can make the cell of the next
// row from this one without searching the nodes again.
void BatchProcessDialog::setFolderCell(int row, int column, InputNode *inputNode)
{
    clearCell(row, column);
    auto *chooser = new BrowseFolderWidget(m_tableWidget, inputNode);
    connect(chooser, &BrowseFolderWidget::folderPathChanged, this,
            &BatchProcessDialog::onPathModified);
    chooser->setFocusProxy(chooser->lineEdit());
    m_tableWidget->setCellWidget(row, column, chooser);
}

// A placeholder for an output that writes several files and so has no single path to edit. It is a
// plain item without a widget: it can be neither selected nor edited, storeSettings() saves
// nothing for it, and onAddRow() recognises it by the missing widget and repeats it in the next
// row.
void BatchProcessDialog::setMultipleFilesCell(int row, int column)
{
    clearCell(row, column);
    auto *item = new QTableWidgetItem(tr("Multiple files"));
    item->setFlags(item->flags() &
                   ~(Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    m_tableWidget->setItem(row, column, item);
}

// Asks the widget first, because path cells have no table item. For a placeholder cell the result
// is its visible text, and for an empty or nonexistent cell an empty string.
QString BatchProcessDialog::cellText(int row, int column) const
{
    QWidget *cell = m_tableWidget->cellWidget(row, column);
    if (auto *file = qobject_cast<BrowseFileWidget *>(cell))
        return file->path(true);
    if (auto *folder = qobject_cast<BrowseFolderWidget *>(cell))
        return folder->folderText();
    const QTableWidgetItem *item = m_tableWidget->item(row, column);
    return item ? item->text() : QString();
}

QString BatchProcessDialog::resultsText() const
{
    QString text = m_logTextEdit->toPlainText();
    // Non-breaking spaces become ordinary ones, so the text can be searched and compared with
    // normally typed text.
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

void BatchProcessDialog::updateColumnWidths()
{
    // Each alias column is wide enough for a path (400 pixels), and all of them fit on the
    // screen: with many aliases the columns narrow, down to 200 pixels, and the dialog
    // widens to show them side by side.
    QHeaderView *header = m_tableWidget->horizontalHeader();
    const QScreen *shownOn = screen();
    const int available = shownOn ? int(0.95 * shownOn->availableGeometry().width()) : 1600;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // The width taken by everything except the columns: layout margins, table frame, row header, a
    // vertical scroll bar and a few spare pixels.
    const int chrome = margins.left() + margins.right() + 2 * m_tableWidget->frameWidth() +
                       m_tableWidget->verticalHeader()->sizeHint().width() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // At least 1, so that a document without any usable alias does not lead to a division by zero.
    const int columns = std::max(1, int(m_columnAliases.size()));
    // With 1824 pixels available and 60 for the rest, 3 columns would get 588 each and are held at
    // 400; 8 columns get 220; 12 columns would get 147 and are raised to 200. In the last case 60
    // + 2400 exceeds the limit, so the dialog is given 1824 and the table has to scroll.
    const int section = std::clamp((available - chrome) / columns, 200, 400);
    header->setMinimumSectionSize(section);
    header->setSectionResizeMode(QHeaderView::Stretch);
    const int wanted = std::min(chrome + columns * section, available);
    // Only ever widens: a dialog that the user has made larger keeps its width, and the stretched
    // columns share the extra space.
    if (width() < wanted)
        resize(wanted, height());
}

// Appends a row with one cell per alias. The first row is seeded from the scene's nodes and later
// ones from the row above, so a new row usually needs just a small change. Once Clear has removed
// all rows, the next one is row 0 again and goes back to the document's own locations. The
// constructor uses this for stored rows too and then overwrites the values.
void BatchProcessDialog::onAddRow()
{
    const int row = m_tableWidget->rowCount();
    m_tableWidget->insertRow(row);
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        const QString alias = m_columnAliases.at(column);
        if (row > 0) {
            QWidget *above = m_tableWidget->cellWidget(row - 1, column);
            // A file cell passes on its current path, including what the user has typed, while a
            // folder cell is made anew from its input node. Reading and writing carry over through
            // the mode.
            if (auto *file = qobject_cast<BrowseFileWidget *>(above))
                setFileCell(row, column, file->path(true), file->mode() == 0 ? 0 : 2);
            else if (auto *folder = qobject_cast<BrowseFolderWidget *>(above))
                setFolderCell(row, column, folder->inputNode());
            else
                setMultipleFilesCell(row, column);
            continue;
        }
        // The first row shows the document's own locations.
        auto input = std::find_if(m_inputs.cbegin(), m_inputs.cend(),
                                  [&](InputNode *node) { return node->alias() == alias; });
        if (input != m_inputs.cend()) {
            if ((*input)->isFolder())
                setFolderCell(row, column, *input);
            else
                setFileCell(row, column, (*input)->nativePath(true), 0);
            continue;
        }
        auto output = std::find_if(m_outputs.cbegin(), m_outputs.cend(),
                                   [&](OutputNode *node) { return node->alias() == alias; });
        if (output != m_outputs.cend()) {
            if ((*output)->singleOrMulti() == MultipleFiles) {
                setMultipleFilesCell(row, column);
            } else {
                // Aliases are added to the path unless the column appends, going by the write mode
                // recorded for the alias by collectItems().
                const bool addAliases = m_outputWriteModes.value(alias) != WriteAppend;
                setFileCell(row, column, (*output)->pathWithInputAliases(true, addAliases), 2);
            }
            continue;
        }
        auto chart = std::find_if(m_charts.cbegin(), m_charts.cend(),
                                  [&](ChartNode *node) { return node->alias() == alias; });
        if (chart != m_charts.cend())
            setFileCell(row, column, (*chart)->batchFilePath(true), 2);
    }
    onUpdateButtons();
    setWindowModified(true);
}

void BatchProcessDialog::onRemoveRows()
{
    // Removed from the last to the first, because each removal shifts the rows below it. With rows
    // 1 and 3 selected, removing 3 first leaves 1 in place; the other way round, the old row 3
    // would have become row 2.
    const QList<int> rows = m_tableWidget->selectedRows();
    for (int i = rows.size() - 1; i >= 0; --i)
        m_tableWidget->removeRow(rows.at(i));
    onUpdateButtons();
    setWindowModified(true);
}

void BatchProcessDialog::onClear()
{
    m_tableWidget->setRowCount(0);
    onUpdateButtons();
    setWindowModified(true);
}

// Has to be called after each change to the number of rows, which sends no signal connected here;
// selection changes arrive through itemSelectionChanged. During a run all three buttons stay
// disabled, so the rows cannot be added to the removal list or cleared under it.
void BatchProcessDialog::onUpdateButtons()
{
    const bool hasRows = m_tableWidget->rowCount() > 0;
    m_removeButton->setEnabled(!m_running && !m_tableWidget->selectedRows().isEmpty());
    m_clearButton->setEnabled(!m_running && hasRows);
    m_processButton->setEnabled(!m_running && hasRows);
}

// Shared by file and folder cells. It only sets the modified mark; the new path is read from the
// widget when it is needed.
void BatchProcessDialog::onPathModified()
{
    setWindowModified(true);
}

void BatchProcessDialog::onVerbosityChanged()
{
    setWindowModified(true);
}

void BatchProcessDialog::onLoggingChanged()
{
    setWindowModified(true);
}

void BatchProcessDialog::onTipsToggled()
{
    m_helpLabel->setVisible(m_tipsCheckBox->isChecked());
}

void BatchProcessDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Batch_processing"), this);
}

// Gives the table the height its rows need and the log the rest, with the table limited to about
// two thirds. For sizes 300 and 100, a table 280 high that prefers 120 has an excess of 160,
// giving 140 and 260. For sizes 200 and 200, a table 180 high that prefers 500 gives 520 and -120,
// which exceeds the limit and becomes 268 and 132.
void BatchProcessDialog::onSetSplitterDefaultLayout()
{
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    const int excess = m_tableWidget->height() - m_tableWidget->preferredHeight();
    int upper = sizes.at(0) - excess;
    int lower = sizes.at(1) + excess;
    if (upper > 2 * lower) {
        upper = int(total * 0.67);
        lower = total - upper;
    }
    m_splitter->setSizes({upper, lower});
}

// Writes the table and the options back in the form the constructor reads.
void BatchProcessDialog::storeSettings()
{
    if (m_batchSettings) {
        // Cleared first, since rows the user removed would otherwise remain among the stored ones.
        // Empty paths are added as well, so a cell emptied on purpose is distinguished from one
        // without a value.
        m_batchSettings->clear();
        for (int column = 0; column < m_columnAliases.size(); ++column) {
            const QString alias = m_columnAliases.at(column);
            for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
                QWidget *cell = m_tableWidget->cellWidget(row, column);
                if (auto *file = qobject_cast<BrowseFileWidget *>(cell))
                    m_batchSettings->addValue(row, alias, file->path(true));
                else if (auto *folder = qobject_cast<BrowseFolderWidget *>(cell))
                    m_batchSettings->addValue(row, alias, folder->folderText());
            }
        }
        const QVariant verbosity = m_verbosityComboBox->currentData();
        m_batchSettings->setLogging(verbosity.isValid() ? verbosity.toInt() : VerbositySilent,
                                    m_logResultsWidget->isLoggingEnabled(),
                                    m_logResultsWidget->logFilePath(),
                                    m_logResultsWidget->isAppend());
    }
    storeFlag(ShowTipsKey, m_tipsCheckBox->isChecked());
    storeFlag(ClearBeforeAppendKey, m_clearAppendCheckBox->isChecked());
    storeFlag(CompletionSoundKey, m_soundCheckBox->isChecked());
    saveWidgetGeometry(this, QLatin1String(BatchProcessGeometryKey));
}
