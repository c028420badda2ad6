/*
 * Edits the options of one input item, read from a file, a folder or the clipboard, and starts its
 * reading. buildOptionRows() fills the editors from the item and connects them last; after that a
 * typical slot opens an undo step, writes the editor's value to the item and calls
 * optionsChanged(). A new path or folder goes through sourceChanged() instead, which under Auto
 * run processes it directly. Message boxes, dialogs, signals and runs can delete the panel or its
 * item, so the code keeps a QPointer to the panel and tests it and the item after such calls.
 */
#include "panes/inputitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "widgets/balloontip.h"
#include "widgets/browsefilewidget.h"
#include "widgets/browsefolderwidget.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/delimwidget.h"
#include "widgets/fixedwidthautomanualwidget.h"
#include "widgets/fixedwidthmanualdialog.h"
#include "widgets/hlayoutwidget.h"
#include "widgets/metainfowidget.h"
#include "widgets/schemawidget.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The size policy makes the width follow the minimum contents length instead of the longest entry,
// so a long codec or format name can't widen the panel. With wheelOnFocus the wheel filter is
// installed, so that scrolling over a combo without the focus doesn't change an option.
QComboBox *makeComboBox(QWidget *parent, bool wheelOnFocus)
{
    auto *box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (wheelOnFocus)
        installWheelFocusFilter(box);
    return box;
}

// Lets pending events through; false when they deleted the panel or its item.
bool pulseAndCheck(const QPointer<InputItemWidget> &self)
{
    // The application's own pulse() is used where there is an application; otherwise Qt's pending
    // events are processed directly.
    if (Application *app = application())
        app->pulse();
    else
        QCoreApplication::processEvents();
    // The pointer is tested before item() is called on it, since the panel itself may be gone.
    return self && self->item();
}

} // namespace

// The order matters: the option editors and the buttons of the data tab must exist before tips and
// enabled states are set on them. Virtual functions called from here run this class's versions,
// not those of a class derived from it.
InputItemWidget::InputItemWidget(QWidget *pane, InputNode *item) : ItemWidget(pane, item)
{
    buildOptionRows();
    addTabs();
    buildDataTab();
    updateRunButtonTips();
    updateOptionStates();
    updateTheme();
    updateEnabled();
}

InputItemWidget::~InputItemWidget()
{
    // Nothing the base destructor sets off reaches the item through this panel.
    m_item = nullptr;
}

// Slots ask for the item anew at each use instead of keeping it in a local variable, because it
// can disappear during a dialog or a run. A null result means there is nothing to edit, and the
// slots then return without a change.
InputNode *InputItemWidget::inputItem() const
{
    return itemAs<InputNode>();
}

void InputItemWidget::buildOptionRows()
{
    // Without an item no editor is made, so functions that can run in that state test the item or
    // the editor before using it.
    InputNode *node = inputItem();
    if (!node)
        return;
    // 1. Where the data comes from.
    if (node->isFolder()) {
        m_browseFolderWidget = new BrowseFolderWidget(this, node);
        addOptionRow(tr("Folder:"), m_browseFolderWidget);
    } else if (node->isFile()) {
        m_browseFileWidget =
            new BrowseFileWidget(this, node->nativePath(true), BrowseFileWidget::ReadMode, false);
        addOptionRow(tr("File:"), m_browseFileWidget);
    }

    // 2. The file type.
    m_fileTypeComboBox = makeComboBox(this, true);
    QString typeTip = tr("Choose a file type.");
    const QList<int> formats = inputFileFormatValues(node->isClipboard());
    // One pass fills both the list and the tool tip, so each format offered has its line of
    // explanation. The format number is kept as the entry's data, and entries are looked up by it
    // and not by position, because the list is built according to whether the input is the
    // clipboard.
    for (int format : formats) {
        m_fileTypeComboBox->addItem(fileFormatName(format), format);
        typeTip +=
            QStringLiteral("\n%1: %2").arg(fileFormatName(format), fileFormatDescription(format));
    }
    m_fileTypeComboBox->setToolTip(typeTip);
    selectFileType(node->fileType());
    addOptionRow(tr("Type:"), m_fileTypeComboBox);

    // 3. Delimiter.
    m_delimiterRow = new HLayoutWidget(this);
    m_delimWidget =
        new DelimWidget(m_delimiterRow, node->delimiter(), node->customDelimiter(), true);
    m_ignoreRepeatedCheckBox = new QCheckBox(tr("ignore repeated"), m_delimiterRow);
    m_ignoreRepeatedCheckBox->setChecked(node->ignoreRepeatedDelimiters());
    m_ignoreRepeatedCheckBox->setToolTip(tr("Treat multiple consecutive delimiters as a single "
                                            "delimiter.\nYou will usually want to leave this "
                                            "unchecked."));
    // Both editors are children of one row widget, and Qt disables children together with their
    // parent. updateOptionStates() therefore needs to switch only the row.
    m_delimiterRow->addWidget(m_delimWidget);
    m_delimiterRow->addWidget(m_ignoreRepeatedCheckBox);
    m_delimiterRow->rowLayout()->addStretch(1);
    addOptionRow(tr("Delimiter:"), m_delimiterRow);

    // 4. Quoting; a stored value outside the list shows the first entry and stays stored.
    m_quotingComboBox = makeComboBox(this, true);
    // Runs over consecutive enumeration values, so a quoting mode is listed only if its value lies
    // between Automatic and Unquoted.
    for (int q = InputQuotingAutomatic; q <= InputQuotingUnquoted; ++q)
        m_quotingComboBox->addItem(inputQuotingName(q), q);
    if (selectComboData(m_quotingComboBox, node->quoting()) < 0)
        m_quotingComboBox->setCurrentIndex(0);
    // The names in the tip come from the same function as the entries, so the two can't drift
    // apart.
    m_quotingComboBox->setToolTip(
        tr("Set to '%1' if values can contain delimiters and Carriage Returns enclosed within "
           "quotes (\").\nSet to '%2' if quoting is not used.\nSet to '%3' to make an "
           "intelligent guess based on the delimiter.\nTypically Comma separated values are "
           "quoted and Tab separated values are unquoted.")
            .arg(inputQuotingName(InputQuotingQuoted), inputQuotingName(InputQuotingUnquoted),
                 inputQuotingName(InputQuotingAutomatic)));
    addOptionRow(tr("Quoting:"), m_quotingComboBox);

    // 5. Fixed widths.
    m_fixedWidthWidget = new FixedWidthAutoManualWidget(this, node->fixedWidthsMode());
    addOptionRow(tr("Columns:"), m_fixedWidthWidget);

    // 6. Encoding: an exact codec name, else "Automatic" (the item keeps its text).
    m_encodingComboBox = makeComboBox(this, true);
    // Added before the codec names so that it has index 0, the fallback used below.
    m_encodingComboBox->addItem(tr("Automatic"));
    if (Application *app = application())
        m_encodingComboBox->addItems(app->codecNames());
    const int encodingIndex = m_encodingComboBox->findText(node->encoding(), Qt::MatchExactly);
    // findText() gives -1 for a name that isn't listed, which becomes 0; a codec found at index 7
    // selects 7.
    m_encodingComboBox->setCurrentIndex(encodingIndex > 0 ? encodingIndex : 0);
    QString encodingTip = tr("Choose the file encoding.\n'Automatic' makes an intelligent guess.");
    if (QTextCodec *locale = QTextCodec::codecForLocale())
        encodingTip += tr("\nThe encoding for your operating system locale is '%1'.")
                           .arg(QString::fromLatin1(locale->name()));
    m_encodingComboBox->setToolTip(encodingTip);
    addOptionRow(tr("Encoding:"), m_encodingComboBox);

    // 7. Start rows and header.
    m_startRowsSpinBox = new QSpinBox(this);
    // The upper limit is the largest 32-bit int, so the editor sets no practical bound. With its
    // prefix and suffix a value of 3 reads "First 3 row(s)".
    m_startRowsSpinBox->setRange(0, 2147483647);
    m_startRowsSpinBox->setPrefix(tr("First "));
    m_startRowsSpinBox->setSuffix(tr(" row(s)"));
    m_startRowsSpinBox->setValue(node->ignoredRows());
    m_startRowsSpinBox->setToolTip(
        tr("Number of rows to ignore at start of input (including empty rows)."));
    installWheelFocusFilter(m_startRowsSpinBox);
    addOptionRow(tr("Ignore:"), m_startRowsSpinBox);
    m_hasHeaderCheckBox = new QCheckBox(tr("has header"), this);
    m_hasHeaderCheckBox->setChecked(node->hasHeader());
    m_hasHeaderCheckBox->setToolTip(tr("Check if the first row of the dataset is a header."));
    // The label is a single space because the check box names the row itself; shownRowLabels()
    // takes the text of the box for such a row.
    addOptionRow(QStringLiteral(" "), m_hasHeaderCheckBox);

    // 8. Schema and long or wide.
    m_schemaWidget = new SchemaWidget(this, node);
    addOptionRow(tr("Use schema:"), m_schemaWidget);
    m_longOrWideComboBox = makeComboBox(this, true);
    // Long has to stay at index 0 and Wide at index 1: the selection below and onShowWideLongTip()
    // count on these positions, while onLongWideChanged() reads the entry's data. A stored value
    // other than LongMoreRows shows as Wide.
    m_longOrWideComboBox->addItem(longOrWideName(LongMoreRows), int(LongMoreRows));
    m_longOrWideComboBox->addItem(longOrWideName(WideMoreColumns), int(WideMoreColumns));
    m_longOrWideComboBox->setCurrentIndex(node->longOrWide() == LongMoreRows ? 0 : 1);
    m_longOrWideComboBox->setToolTip(tr("Choose whether to input JSON/XML arrays/repeat values "
                                        "as long (extra rows) or wide (extra columns)."));
    addOptionRow(tr("Format:"), m_longOrWideComboBox);

    // 9. Whitespace, empty and hidden rows and columns.
    m_whitespaceRow = new HLayoutWidget(this);
    m_trimCheckBox = new QCheckBox(tr("trim"), m_whitespaceRow);
    m_trimCheckBox->setChecked(node->trimWhitespace());
    m_trimCheckBox->setToolTip(tr("Trim whitespace (e.g. Spaces, Tabs and Carriage Returns) at "
                                  "the start and end of each cell (including headers)."));
    m_simplifyCheckBox = new QCheckBox(tr("simplify"), m_whitespaceRow);
    m_simplifyCheckBox->setChecked(node->simplifyWhitespace());
    m_simplifyCheckBox->setToolTip(tr("Within each cell convert Tabs and Line Feeds into Spaces "
                                      "and remove Carriage Returns (including headers)."));
    m_whitespaceRow->addWidget(m_trimCheckBox);
    m_whitespaceRow->addWidget(m_simplifyCheckBox);
    m_whitespaceRow->rowLayout()->addStretch(1);
    addOptionRow(tr("Whitespace:"), m_whitespaceRow);
    m_ignoreEmptyRow = new HLayoutWidget(this);
    m_emptyRowsCheckBox = new QCheckBox(tr("rows"), m_ignoreEmptyRow);
    m_emptyRowsCheckBox->setChecked(node->ignoreEmptyRows());
    m_emptyRowsCheckBox->setToolTip(tr("Ignore empty rows (rows where all cells are empty)."));
    m_emptyColumnsCheckBox = new QCheckBox(tr("columns"), m_ignoreEmptyRow);
    m_emptyColumnsCheckBox->setChecked(node->ignoreEmptyColumns());
    m_emptyColumnsCheckBox->setToolTip(
        tr("Ignore empty columns (columns where all non-header cells are empty)."));
    m_ignoreEmptyRow->addWidget(m_emptyRowsCheckBox);
    m_ignoreEmptyRow->addWidget(m_emptyColumnsCheckBox);
    m_ignoreEmptyRow->rowLayout()->addStretch(1);
    addOptionRow(tr("Ignore empty:"), m_ignoreEmptyRow);
    // As with the delimiter, the shared row widget lets both boxes be switched together, here for
    // Excel formats.
    m_ignoreHiddenRow = new HLayoutWidget(this);
    m_hiddenRowsCheckBox = new QCheckBox(tr("rows"), m_ignoreHiddenRow);
    m_hiddenRowsCheckBox->setChecked(node->ignoreExcelHiddenRows());
    m_hiddenRowsCheckBox->setToolTip(tr("Ignore rows that are hidden in Excel."));
    m_hiddenColumnsCheckBox = new QCheckBox(tr("columns"), m_ignoreHiddenRow);
    m_hiddenColumnsCheckBox->setChecked(node->ignoreExcelHiddenColumns());
    m_hiddenColumnsCheckBox->setToolTip(tr("Ignore columns that are hidden in Excel."));
    m_ignoreHiddenRow->addWidget(m_hiddenRowsCheckBox);
    m_ignoreHiddenRow->addWidget(m_hiddenColumnsCheckBox);
    m_ignoreHiddenRow->rowLayout()->addStretch(1);
    addOptionRow(tr("Ignore hidden:"), m_ignoreHiddenRow);

    // 10. Watch, meta information, alias.
    if (node->isFile()) {
        // Made for single files only; code that uses the box elsewhere tests the pointer. Its tool
        // tip is set by updateRunButtonTips(), because the wording depends on Auto run.
        m_watchCheckBox = new QCheckBox(tr("watch file"), this);
        m_watchCheckBox->setChecked(node->watching());
        addOptionRow(QStringLiteral(" "), m_watchCheckBox);
    }
    m_metaInfoWidget = new MetaInfoWidget(this, node->metaInfoPosition(), node->metaInfoText(),
                                          node->metaInfoColumnName(), !node->isClipboard());
    addOptionRow(tr("Meta info:"), m_metaInfoWidget);
    if (!node->isClipboard()) {
        m_aliasLineEdit = new DelayedEditLineEdit(this);
        m_aliasLineEdit->setText(node->alias());
        m_aliasLineEdit->setToolTip(tr("Alias for command line arguments and batch processing. "
                                       "See 'batch processing' in help for more details."));
        addOptionRow(tr("Alias:"), m_aliasLineEdit);
    }

    // Connections last: filling the editors above changed nothing in the item.
    if (m_browseFolderWidget)
        connect(m_browseFolderWidget, &BrowseFolderWidget::folderPathChanged, this,
                &InputItemWidget::onFolderPathChanged);
    if (m_browseFileWidget)
        connect(m_browseFileWidget, &BrowseFileWidget::pathChanged, this,
                &InputItemWidget::onPathChanged);
    // The signal is overloaded, so QOverload picks the variant with the int index. The slots of
    // the combos take no argument: Qt drops the index, and they read the current entry instead.
    connect(m_fileTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onFileTypeChanged);
    connect(m_delimWidget, &DelimWidget::delimChanged, this, &InputItemWidget::onDelimiterChanged);
    connect(m_ignoreRepeatedCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledIgnoreRepeatedDelim);
    connect(m_quotingComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onQuotingChanged);
    connect(m_fixedWidthWidget, &FixedWidthAutoManualWidget::comboChanged, this,
            &InputItemWidget::onFixedWidthAutoManualChanged);
    connect(m_fixedWidthWidget, &FixedWidthAutoManualWidget::manualEditClicked, this,
            &InputItemWidget::onFixedWidthSetManualCols);
    connect(m_encodingComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onEncodingChanged);
    connect(m_startRowsSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputItemWidget::onIgnoreStartRowsChanged);
    connect(m_hasHeaderCheckBox, &QCheckBox::toggled, this, &InputItemWidget::onToggledHasHeader);
    connect(m_schemaWidget, &SchemaWidget::changed, this, &InputItemWidget::onSchemaChanged);
    connect(m_longOrWideComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onLongWideChanged);
    connect(m_trimCheckBox, &QCheckBox::toggled, this, &InputItemWidget::onToggledTrimWhitespace);
    connect(m_simplifyCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledSimplifyWhitespace);
    connect(m_emptyRowsCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledIgnoreEmptyRows);
    connect(m_emptyColumnsCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledIgnoreEmptyCols);
    connect(m_hiddenRowsCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledIgnoreHiddenExcelRows);
    connect(m_hiddenColumnsCheckBox, &QCheckBox::toggled, this,
            &InputItemWidget::onToggledIgnoreHiddenExcelCols);
    if (m_watchCheckBox)
        connect(m_watchCheckBox, &QCheckBox::toggled, this, &InputItemWidget::onToggledWatch);
    connect(m_metaInfoWidget, &MetaInfoWidget::changed, this, &InputItemWidget::onMetaInfoChanged);
    if (m_aliasLineEdit)
        connect(m_aliasLineEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
                &InputItemWidget::onAliasEdited);
}

void InputItemWidget::buildDataTab()
{
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(4);
    addStatusRow(statusRow);
    m_dataTabLayout->addLayout(statusRow);

    // The calls below add the tools from left to right, so their order in the code is the order on
    // screen: run, import, clipboard, edit, folder. Which of import, edit and folder appear
    // depends on the kind of input.
    auto *toolRow = new QHBoxLayout();
    toolRow->setSpacing(4);
    addRunButton(toolRow);
    // Under Auto run the run button of a clipboard input does the import itself, so
    // updateRunButtonTips() hides this button then.
    if (inputItem() && inputItem()->isClipboard()) {
        m_importButton =
            addToolButton(QStringLiteral("clipboard-arrow-right-circle@2x.png"),
                          tr("Import from the clipboard.\nDoes not run items downstream."));
        // Without its icon the button would be blank, so it falls back to a text.
        if (m_importButton->icon().isNull())
            m_importButton->setText(tr("Import"));
        connect(m_importButton, &QToolButton::clicked, this,
                &InputItemWidget::onClickedImportFromClipboard);
        toolRow->addWidget(m_importButton);
    }
    addClipboardButton(toolRow);
    if (inputItem() && inputItem()->isFile()) {
        m_editInputButton = addToolButton(
            QStringLiteral("edit@2x.png"),
            tr("Open the input file in a local editor.\nChanges made to the file in the editor "
               "will cause the input to be updated if 'watch file' is selected."));
        connect(m_editInputButton, &QToolButton::clicked, this,
                &InputItemWidget::onClickedEditInput);
        toolRow->addWidget(m_editInputButton);
    }
    if (inputItem() && !inputItem()->isClipboard()) {
        m_folderButton = addToolButton(QStringLiteral("folder-open@2x.png"),
                                       tr("Open the folder containing the input file."));
        connect(m_folderButton, &QToolButton::clicked, this,
                &InputItemWidget::onClickedShowOutputFolder);
        toolRow->addWidget(m_folderButton);
    }
    finishDataToolRow(toolRow);
    addDataView();
    updateDataButtons();
}

// Shows a format in the combo without touching the item. The signals are blocked because
// onFileTypeChanged() would otherwise run as for a choice of the user, with an undo step and a
// status change of its own; a caller that wants the item changed does that itself. A format that
// isn't in the list leaves the selection as it is.
void InputItemWidget::selectFileType(int format)
{
    if (!m_fileTypeComboBox)
        return;
    const int index = m_fileTypeComboBox->findData(format);
    if (index < 0)
        return;
    SignalBlocker blocker;
    blocker.block(m_fileTypeComboBox);
    m_fileTypeComboBox->setCurrentIndex(index);
}

// Enables the editors that mean something for the item's file type. A delimited input, for
// example, gets the delimiter and quoting editors while the fixed widths are off, and a fixed
// width input gets the reverse. It has to run again whenever the type may have changed.
void InputItemWidget::updateOptionStates()
{
    if (!inputItem())
        return;
    const int type = inputItem()->fileType();
    const bool delimited = type == FormatDelimited;
    // Accepts null, so the list below needs no test for each editor.
    auto enable = [](QWidget *editor, bool on) {
        if (editor)
            editor->setEnabled(on);
    };
    enable(m_hasHeaderCheckBox, fileFormatHasHeader(type));
    enable(m_fixedWidthWidget, type == FormatFixedWidth);
    enable(m_delimiterRow, delimited);
    enable(m_quotingComboBox, delimited);
    // Clipboard text arrives already decoded, so an encoding is offered only for other inputs, and
    // then only if the format uses one.
    enable(m_encodingComboBox, !inputItem()->isClipboard() && fileFormatReadsEncoding(type));
    enable(m_startRowsSpinBox, fileFormatCanIgnoreRows(type));
    enable(m_longOrWideComboBox, fileFormatReadsTree(type));
    enable(m_ignoreHiddenRow, isExcelFormat(type));
    // The layout comes last, when every editor has its new state.
    layoutOptionRows(true);
}

// Walks the form from top to bottom and gives the label of each row whose editor isn't hidden;
// without a form the list is empty. isHidden() is used and not isVisible(), which would be false
// for every row while the panel itself isn't on screen.
QStringList InputItemWidget::shownRowLabels() const
{
    QStringList labels;
    const QFormLayout *form = optionsForm();
    for (int row = 0; form && row < form->rowCount(); ++row) {
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        if (!field || !field->widget() || field->widget()->isHidden())
            continue;
        QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
        auto *labelWidget = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
        // A row made of a bare check box has only a space as its label, so the box's own text
        // stands for it: the header row gives "has header". A row with neither a box nor a label
        // gives an empty string, so the count still matches the rows shown.
        if (auto *box = qobject_cast<QCheckBox *>(field->widget()))
            labels << box->text();
        else
            labels << (labelWidget ? labelWidget->text() : QString());
    }
    return labels;
}

void InputItemWidget::refresh()
{
    ItemWidget::refresh();
    if (!m_item || !inputItem() || !m_hasHeaderCheckBox)
        return;
    // The header flag can differ from the box once the item has been processed or changed
    // elsewhere. Without the block, setChecked() would run onToggledHasHeader(), which would
    // record an undo step and set the item back to "to do" although the user changed nothing.
    SignalBlocker blocker;
    blocker.block(m_hasHeaderCheckBox);
    m_hasHeaderCheckBox->setChecked(inputItem()->hasHeader());
}

// The texts and the visibility of the import button depend on Auto run, so this has to be called
// again when Auto run is switched.
void InputItemWidget::updateRunButtonTips()
{
    if (!inputItem())
        return;
    const bool autoRun = isAutoRunOn();
    const QString downstream = tr("\nDoes not run items downstream.");
    if (m_runButton) {
        QString tip;
        if (inputItem()->isClipboard()) {
            // With Auto run on, the run button reads the clipboard; with it off, it processes the
            // text imported earlier, and the tip points to the separate button.
            tip = autoRun
                      ? tr("Import from clipboard.")
                      : tr("Process data previously imported from the clipboard.") + downstream +
                            tr("\nPress the 'Import from clipboard' button to re-import from "
                               "the clipboard.");
        } else {
            tip = inputItem()->isFolder() ? tr("Read from folder.") : tr("Read from file.");
            if (!autoRun)
                tip += downstream;
        }
        m_runButton->setToolTip(tip);
    }
    if (m_watchCheckBox)
        m_watchCheckBox->setToolTip(
            autoRun ? tr("Check to automatically re-input the file every time it changes.")
                    : tr("Check to automatically set the input to status 'needs update' every "
                         "time the file changes."));
    // setVisible(false) hides the button without removing it, so it can come back when Auto run is
    // switched off.
    if (m_importButton)
        m_importButton->setVisible(!autoRun);
}

void InputItemWidget::updateDataButtons()
{
    updateDataTools();
}

void InputItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    // A zero timer runs once control is back in the event loop, after the show has been handled,
    // so the tip can point at a combo that is in its place. With this panel as the context object,
    // nothing is called if the panel is deleted before then.
    QTimer::singleShot(0, this, &InputItemWidget::onShowWideLongTip);
}

void InputItemWidget::onShowWideLongTip()
{
    // The combo is enabled only for tree formats, so the tip stays away where the choice has no
    // effect.
    if (!m_longOrWideComboBox || !m_longOrWideComboBox->isEnabled())
        return;
    // Names the choice that isn't selected: with Long at index 0 current, the tip proposes the
    // entry at index 1, and the other way round.
    const int other = m_longOrWideComboBox->currentIndex() == 0 ? 1 : 0;
    showTipOnce(m_longOrWideComboBox, nullptr, QStringLiteral("tip_long_or_wide"),
                tr("Long or wide"),
                tr("Try flattening the data as '%1'.").arg(m_longOrWideComboBox->itemText(other)),
                QString(), 20000, true, true, false);
}

// --- option changes ---------------------------------------------------------------------

void InputItemWidget::rememberDefault(const char *option, const QVariant &value)
{
    // The default is filed under the item's medium, file type and extension as they are now, so a
    // change of one of these has to reach the item before this is called. Without settings nothing
    // is remembered.
    if (!inputItem() || !settings())
        return;
    rememberSetting(inputDefaultsKey(inputItem()->medium(), inputItem()->fileType(),
                                     inputItem()->fileExtension(), QString::fromLatin1(option)),
                    value);
}

// Common end of the option slots: marks the item as to do, restarts the timer under Auto run,
// brings the panel up to date and announces the change. The slot has already written the new value
// to the item. With startTimer false the change is announced but no run is scheduled.
void InputItemWidget::optionsChanged(bool startTimer)
{
    if (!m_item)
        return;
    m_item->setStatus(StatusToDo, true);
    // Comes before events are let through, so the timer counts from this change.
    if (startTimer && isAutoRunOn())
        emit restartTimer();
    // Pending events may run a click that deletes this panel or the item.
    QPointer<InputItemWidget> self(this);
    if (!pulseAndCheck(self))
        return;
    refresh();
    // refresh() may end with the item gone, so panel and item are tested again before anything is
    // emitted.
    if (!self || !m_item)
        return;
    // A receiver may delete the panel, and emitting the next signal from a deleted object would be
    // undefined, hence the test between the two.
    emit nodeStatusChanged();
    if (!self)
        return;
    emit changeNeedsSave();
}

void InputItemWidget::onFileTypeChanged()
{
    if (!inputItem())
        return;
    // The step is opened before the item is touched and closes when the function returns, so the
    // change and what optionsChanged() does lie within it. The other option slots work the same
    // way.
    UndoStep step(changeDescription(m_fileTypeComboBox));
    inputItem()->setFileType(m_fileTypeComboBox->currentData().toInt());
    // Done before optionsChanged(), which lets events through and may return with the panel
    // deleted.
    updateOptionStates();
    optionsChanged(true);
}

void InputItemWidget::onDelimiterChanged()
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_delimWidget));
    // Both values are written under one step, so choosing a custom delimiter is undone as one
    // change.
    inputItem()->setDelimiter(m_delimWidget->delimiter());
    inputItem()->setCustomDelimiter(m_delimWidget->customDelimiter());
    // The value is read back from the item and not from the editor, so the default is what the
    // item has kept.
    rememberDefault("delimiter", inputItem()->delimiter());
    const QChar custom = inputItem()->customDelimiter();
    // A null QChar made into a QString would be a string of length 1 holding a null character; an
    // empty string is stored instead.
    rememberDefault("custom_delimiter", custom.isNull() ? QString() : QString(custom));
    optionsChanged(true);
}

void InputItemWidget::onToggledIgnoreRepeatedDelim()
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_ignoreRepeatedCheckBox));
    inputItem()->setIgnoreRepeatedDelimiters(m_ignoreRepeatedCheckBox->isChecked());
    rememberDefault("ignore_repeated_delim", inputItem()->ignoreRepeatedDelimiters());
    optionsChanged(true);
}

void InputItemWidget::onQuotingChanged()
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_quotingComboBox));
    // The mode is taken from the entry's data, so it doesn't depend on the translated text or the
    // position in the list.
    inputItem()->setQuoting(m_quotingComboBox->currentData().toInt());
    rememberDefault("quoting", inputItem()->quoting());
    optionsChanged(true);
}

void InputItemWidget::onEncodingChanged()
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_encodingComboBox));
    // The codec entries carry no data, so the text of the entry is what is stored.
    inputItem()->setEncoding(m_encodingComboBox->currentText());
    rememberDefault("encoding", inputItem()->encoding());
    optionsChanged(true);
}

void InputItemWidget::onIgnoreStartRowsChanged(int rows)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_startRowsSpinBox));
    // Set for this item alone; no default is remembered.
    inputItem()->setIgnoredRows(rows);
    optionsChanged(true);
}

// Runs for a click of the user but not for refresh(), which blocks the signals of the box while it
// copies the item's flag.
void InputItemWidget::onToggledHasHeader(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_hasHeaderCheckBox));
    inputItem()->setHeader(on);
    optionsChanged(true);
}

void InputItemWidget::onSchemaChanged()
{
    // A dialog cancelled on "Yes" goes back to "No" with the schema as it was.
    if (!inputItem() || m_schemaWidget->schema() == inputItem()->schema())
        return;
    UndoStep step(changeDescription(m_schemaWidget));
    inputItem()->setSchema(m_schemaWidget->schema());
    optionsChanged(true);
}

// The inner block closes the undo step before the tip flag is written, which keeps the flag out of
// the step.
void InputItemWidget::onLongWideChanged()
{
    if (!inputItem())
        return;
    QPointer<InputItemWidget> self(this);
    {
        UndoStep step(changeDescription(m_longOrWideComboBox));
        inputItem()->setLongOrWide(m_longOrWideComboBox->currentData().toInt());
        rememberDefault("long_or_wide", inputItem()->longOrWide());
        optionsChanged(true);
    }
    // The user found the choice: the tip pointing at it is no longer wanted.
    if (settings())
        setTipFlag(QStringLiteral("tip_long_or_wide"));
}

void InputItemWidget::onToggledTrimWhitespace(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_trimCheckBox));
    inputItem()->setTrimWhitespace(on);
    // Remembered before optionsChanged(), because that may process events which delete the item
    // the key is built from.
    rememberDefault("trim_whitespace", inputItem()->trimWhitespace());
    optionsChanged(true);
}

void InputItemWidget::onToggledSimplifyWhitespace(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_simplifyCheckBox));
    inputItem()->setSimplifyWhitespace(on);
    rememberDefault("simplify_whitespace", inputItem()->simplifyWhitespace());
    optionsChanged(true);
}

void InputItemWidget::onToggledIgnoreEmptyRows(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_emptyRowsCheckBox));
    inputItem()->setIgnoreEmptyRows(on);
    rememberDefault("ignore_empty_rows", inputItem()->ignoreEmptyRows());
    optionsChanged(true);
}

void InputItemWidget::onToggledIgnoreEmptyCols(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_emptyColumnsCheckBox));
    inputItem()->setIgnoreEmptyColumns(on);
    optionsChanged(true);
}

void InputItemWidget::onToggledIgnoreHiddenExcelRows(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_hiddenRowsCheckBox));
    inputItem()->setIgnoreExcelHiddenRows(on);
    rememberDefault("ignore_hidden_excel_rows", inputItem()->ignoreExcelHiddenRows());
    optionsChanged(true);
}

void InputItemWidget::onToggledIgnoreHiddenExcelCols(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_hiddenColumnsCheckBox));
    inputItem()->setIgnoreExcelHiddenColumns(on);
    optionsChanged(true);
}

void InputItemWidget::onMetaInfoChanged()
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_metaInfoWidget));
    // Position, text and column name arrive with one signal and are set in one call, so editing
    // any of them is a single change. All three defaults are then remembered, whichever was
    // edited.
    inputItem()->setMetaInfo(m_metaInfoWidget->currentIndex(), m_metaInfoWidget->text(),
                             m_metaInfoWidget->columnName());
    rememberDefault("show_meta_info", inputItem()->metaInfoPosition());
    rememberDefault("meta_info_text", inputItem()->metaInfoText());
    rememberDefault("meta_info_col_name", inputItem()->metaInfoColumnName());
    optionsChanged(true);
}

// Choosing Manual opens the widths dialog at once; cancelled, the choice is taken back: the
// combo shows the mode before, and the item and the document are unchanged.
void InputItemWidget::onFixedWidthAutoManualChanged()
{
    if (!inputItem())
        return;
    // The dialog opened below runs its own event loop, during which the panel or the item can be
    // deleted.
    QPointer<InputItemWidget> self(this);
    UndoStep step(tr("fixed widths"));
    const int mode = m_fixedWidthWidget->mode();
    if (mode == FixedWidthManual) {
        bool cancelled = false;
        editManualFixedWidths(&cancelled);
        if (!self || !inputItem())
            return;
        if (cancelled) {
            // Taken from the item, which still holds the mode before the choice because
            // setFixedWidthsMode() is called only further down.
            m_fixedWidthWidget->setMode(inputItem()->fixedWidthsMode());
            return;
        }
    }
    // Reached for Manual even if the dialog was accepted with the widths as they were, because the
    // mode itself has changed.
    inputItem()->setFixedWidthsMode(mode);
    optionsChanged(true);
}

void InputItemWidget::onFixedWidthSetManualCols()
{
    if (!inputItem())
        return;
    QPointer<InputItemWidget> self(this);
    UndoStep step(tr("manual fixed widths"));
    // Only new widths count as a change here: the mode is already chosen, so a cancelled dialog or
    // equal widths leave status and document alone.
    if (editManualFixedWidths() && self && inputItem())
        optionsChanged(true);
}

// Returns true only if new widths were stored. False has several causes, so cancelled tells a
// refused dialog from an accepted one without a change: with widths 5 and 10 accepted as they are,
// the result is false and cancelled is false too. The mode slot needs that difference, the edit
// button doesn't and passes nothing.
bool InputItemWidget::editManualFixedWidths(bool *cancelled)
{
    if (!inputItem())
        return false;
    QPointer<InputItemWidget> self(this);
    FixedWidthManualDialog dialog(this, inputItem()->fixedWidths(), inputItem()->fixedWidthLines());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Set before the tests below, so the caller gets the answer on each way out after the dialog.
    if (cancelled)
        *cancelled = !accepted;
    if (!accepted || !self || !inputItem())
        return false;
    const QList<int> widths = dialog.widths();
    if (widths == inputItem()->fixedWidths())
        return false;
    inputItem()->setFixedWidths(widths);
    return true;
}

void InputItemWidget::onToggledWatch(bool on)
{
    if (!inputItem())
        return;
    UndoStep step(changeDescription(m_watchCheckBox));
    inputItem()->setWatching(on);
    // Watching changes nothing in the data already read, so the item keeps its status and no run
    // is scheduled; only the document needs saving.
    emit changeNeedsSave();
}

void InputItemWidget::onAliasEdited()
{
    if (!inputItem() || !m_aliasLineEdit)
        return;
    UndoStep step(changeDescription(m_aliasLineEdit));
    inputItem()->setAlias(m_aliasLineEdit->text());
    // As with watching, the alias has no influence on the data, so optionsChanged() isn't called.
    emit changeNeedsSave();
}

// --- source changes ---------------------------------------------------------------------

void InputItemWidget::offerFileType(int format)
{
    // Asks only if there is something to decide: a format that is already set or wasn't recognized
    // returns without a message box. The function opens no undo step, as its callers have one
    // open, and it returns no answer; they must test panel and item afterwards.
    if (!inputItem() || format == inputItem()->fileType() || format == NoFileFormat)
        return;
    const auto answer =
        informationMessageBox(this, tr("Change file type to '%1'?").arg(fileFormatName(format)),
                              QMessageBox::Yes | QMessageBox::No);
    // The item is asked for again because it can vanish while the message box is open. Any answer
    // but Yes keeps the present type, and the caller carries on with it.
    if (answer != QMessageBox::Yes || !inputItem())
        return;
    // selectFileType() only moves the combo, with its signals blocked, so the item has to be set
    // separately.
    selectFileType(format);
    inputItem()->setFileType(format);
}

// Common end of the path and folder slots. The caller has made sure that there is an item, has
// stored the new source and holds the undo step open. Header and option states come first, since
// the file type may have changed along with the source.
void InputItemWidget::sourceChanged()
{
    QPointer<InputItemWidget> self(this);
    updateHeaderText();
    updateOptionStates();
    m_item->setStatus(StatusToDo, true);
    emit nodeStatusChanged();
    if (!self || !m_item)
        return;
    // Under Auto run a new source is processed directly and doesn't wait for the timer as an
    // option change does; onProcessChanges() goes back to the timer only while an interaction is
    // in progress.
    if (isAutoRunOn()) {
        onProcessChanges();
    } else {
        m_item->update();
        refresh();
    }
    // Tested once more because processing may have deleted the panel or the item.
    if (self && m_item)
        emit changeNeedsSave();
}

void InputItemWidget::onPathChanged()
{
    if (!inputItem() || !m_browseFileWidget)
        return;
    QPointer<InputItemWidget> self(this);
    // Stopped before the message box can open, so that no timed run starts on the old path while
    // the user decides.
    if (isAutoRunOn())
        emit stopTimer();
    UndoStep step(changeDescription(m_browseFileWidget));
    const QString path = m_browseFileWidget->path(false);
    const QString sheet = m_browseFileWidget->sheetName();
    // The type is examined only for a file that exists. Any other path, an empty one included, is
    // stored further down with the type unchanged.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (Application *app = application())
            app->setLastDataDir(path);
        const int format =
            settings() ? optionDefaults().inputFileTypeForPath(this, path, FormatDelimited, false)
                       : FormatDelimited;
        // offerFileType() ignores NoFileFormat, so an unrecognized file is offered as delimited
        // instead. If the item is an Excel input, the user is asked whether to switch; if it is
        // delimited already, no question appears.
        offerFileType(format == NoFileFormat ? FormatDelimited : format);
        if (!self || !inputItem())
            return;
    }
    inputItem()->setPathAndSheet(path, sheet);
    // Set after the path, so that the state of the check box applies to the new file.
    if (m_watchCheckBox)
        inputItem()->setWatching(m_watchCheckBox->isChecked());
    sourceChanged();
}

void InputItemWidget::onFolderPathChanged()
{
    if (!inputItem() || !m_browseFolderWidget)
        return;
    if (isAutoRunOn())
        emit stopTimer();
    const FolderSpec chosen = m_browseFolderWidget->folderSpec();
    // The same choice made again leaves no undo step and starts no run.
    if (chosen == inputItem()->folderSpec())
        return;
    UndoStep step(changeDescription(m_browseFolderWidget));
    inputItem()->setFolderSpec(chosen);
    sourceChanged();
}

void InputItemWidget::onClickedImportFromClipboard()
{
    if (!inputItem())
        return;
    const QString text = mimeDataText(QApplication::clipboard()->mimeData());
    // An empty clipboard changes nothing and leaves no undo step.
    if (text.isEmpty())
        return;
    QPointer<InputItemWidget> self(this);
    UndoStep step(tr("import from clipboard"));
    // The format is guessed from the text itself, as there is no file name to go by. An
    // unrecognized text raises no question and keeps the present type.
    offerFileType(sniffFileFormat(text));
    if (!self || !inputItem())
        return;
    // Stored after the type has been settled, so the run started by the change reads the text in
    // the format agreed on.
    inputItem()->setClipboardText(text);
    optionsChanged(true);
    // Follows optionsChanged(), which is where the timer was restarted under Auto run, so that an
    // import asked for by a click needn't wait for it.
    if (self && m_item)
        emit flushTimer();
}

// Under Auto run a clipboard input takes in the clipboard's present content. In the other cases
// the source the item already has is processed, which for a clipboard input is the text imported
// before.
void InputItemWidget::onClickedRunButton()
{
    if (inputItem() && inputItem()->isClipboard() && isAutoRunOn())
        onClickedImportFromClipboard();
    else
        onProcessSelected();
}

void InputItemWidget::onProcessSelected()
{
    if (!inputItem())
        return;
    QPointer<InputItemWidget> self(this);
    // Stopped so that a run already scheduled doesn't follow the one started here.
    if (isAutoRunOn())
        emit stopTimer();
    if (m_browseFileWidget) {
        // A typed path not confirmed yet goes through the editor's checks and the path step
        // first; a refused path is not stored and nothing runs.
        const QString before = inputItem()->path() + inputItem()->sheet();
        // Can lead through onPathChanged(), which stores the path and, under Auto run, processes
        // it. If the item held a.csv and b.csv was typed, path and sheet differ from before, and
        // the test below returns to avoid a second run. With Auto run off the function goes on and
        // runs b.csv itself.
        if (!m_browseFileWidget->finishEditing())
            return;
        if (!self || !inputItem())
            return;
        // With Auto run on, the path step has processed the new path already.
        if (isAutoRunOn() && inputItem()->path() + inputItem()->sheet() != before)
            return;
        const QString path = m_browseFileWidget->path(false);
        const QString sheet = m_browseFileWidget->sheetName();
        // Written only on a difference, so that pressing run with the path unchanged doesn't set
        // the source again.
        if (path != inputItem()->path() || sheet != inputItem()->sheet())
            inputItem()->setPathAndSheet(path, sheet);
    }
    // Set even if nothing was edited, so that pressing run reads the source again.
    m_item->setStatus(StatusToDo, true);
    emit nodeStatusChanged();
    if (self && m_item)
        onProcessChanges();
}

void InputItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        // A run in the middle of an interaction would get in the user's way, so the timer is
        // started again and this is tried once more later.
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    QPointer<InputItemWidget> self(this);
    // The run comes first in the condition and self is tested after it, since it is the run that
    // may delete the panel. A run that reports failure leaves the panel as it is.
    if (!runScene() || !self)
        return;
    refresh();
}

// Does nothing while no path has been chosen.
void InputItemWidget::onClickedEditInput()
{
    if (inputItem() && !inputItem()->path().isEmpty())
        openFile(inputItem()->nativePath(false));
}

void InputItemWidget::onClickedShowOutputFolder()
{
    if (!inputItem() || inputItem()->isClipboard())
        return;
    // A folder input gives its folder, a file input the path of the file itself; openFolder() is
    // handed either one.
    const QString path =
        inputItem()->isFolder() ? inputItem()->folderSpec().folder : inputItem()->path();
    if (!path.isEmpty())
        openFolder(path);
}
