/*
 * Builds the option rows, tabs and tool buttons of an output item's panel and keeps them in step
 * with the item. The constructor fills the editors from the item's options before connecting their
 * signals, so building the panel runs none of the edit slots. After that, two functions choose the
 * usable rows: one from the item's file type, the other from the choice of single or multiple
 * files, and both end by laying the rows out again. The files column box is refilled on refresh(),
 * because its entries come from the columns of the item or its upstream item.
 */
#include "panes/outputitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/filenamevariables.h"
#include "editors/keptcolumn.h"
#include "output/outputnode.h"
#include "widgets/balloontip.h"
#include "widgets/browsefilewidget.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/delimwidget.h"
#include "widgets/excelcolumnformatswidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/hlayoutwidget.h"
#include "widgets/jsoncolumntypeswidget.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/outputtargetquestion.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"
#include "widgets/writeheaderwidget.h"
#include "widgets/writemodewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTextCodec>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The encodings offered: the application's list, or (without the application object, as in
// tests) the same list built from the codecs Qt has.
QStringList encodingNames()
{
    if (Application *app = application())
        return app->codecNames();
    QStringList names;
    // Holds the names already met and the aliases of their codecs, so that a codec listed under
    // several names is not offered again. With A first and B an alias of A, A is added, B is
    // marked as seen, and B is skipped when its turn comes. The result depends on the order: the
    // name met first is the one kept.
    QSet<QByteArray> seen;
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray &name : available) {
        if (!seen.contains(name))
            names.append(QString::fromLatin1(name));
        seen.insert(name);
        if (QTextCodec *codec = QTextCodec::codecForName(name)) {
            const QList<QByteArray> aliases = codec->aliases();
            for (const QByteArray &alias : aliases)
                seen.insert(alias);
        }
    }
    // QString compares by character code, so capitals sort before small letters: "UTF-8" comes
    // before "windows-1252".
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a combo box whose width hint does not follow its longest entry, so long names do not force
// the panel wider. The files column box is of another class and repeats these settings for itself
// in buildOptionRows(). The parent owns the box.
QComboBox *newComboBox(QWidget *parent, bool wheelWhenFocused)
{
    auto *box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (wheelWhenFocused)
        installWheelFocusFilter(box);
    return box;
}

// Makes the editor for the XML text above or below the root tag. The text is set here, before the
// caller connects textChanged, because QPlainTextEdit emits that signal for text set by code as
// well as for typing.
QPlainTextEdit *newRootTextEdit(QWidget *parent, const QString &text, const QString &tip)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->document()->setDocumentMargin(0);
    edit->setPlainText(text);
    edit->setToolTip(tip);
    return edit;
}

} // namespace

// The order of the calls matters: updateSingleOrMultiStates() uses the edit and folder buttons
// without testing them, so buildButtonRow() has to run first, and both update functions need the
// editors made by buildOptionRows(). Without an output item the option rows are not built; the
// update functions then see null editors and return early.
OutputItemWidget::OutputItemWidget(QWidget *pane, OutputNode *item) : ItemWidget(pane, item)
{
    buildOptionRows();
    addTabs();
    buildButtonRow();
    updateSingleOrMultiStates();
    updateOptionStates();
    updateRunButtonTips();
    updateTheme();
    updateEnabled();
}

OutputItemWidget::~OutputItemWidget()
{
    // Nothing the base destructor sets off reaches the item through this panel.
    m_item = nullptr;
}

// The result can be null, and the destructor clears m_item, so test it before use, as the
// functions here do.
OutputNode *OutputItemWidget::output() const
{
    return itemAs<OutputNode>();
}

// Creates the option editors, gives them the item's current values and adds their rows. Each
// editor gets its value before its signal is connected; connecting earlier could run an edit slot,
// and so record a change, while the panel is still being built. Rows for all file types are
// created here whatever the current type is, and updateOptionStates() later decides which of them
// apply.
void OutputItemWidget::buildOptionRows()
{
    OutputNode *item = output();
    if (!item)
        return;
    // A local copy that supplies most of the starting values. The path, file type, delimiter,
    // encoding and alias are asked of the item itself instead.
    const OutputOptions o = item->options();

    m_singleOrMultiBox = newComboBox(this, true);
    m_singleOrMultiBox->addItem(tr("Single file"), SingleFile);
    m_singleOrMultiBox->addItem(tr("Multiple files"), MultipleFiles);
    m_singleOrMultiBox->setCurrentIndex(o.singleOrMulti == MultipleFiles ? 1 : 0);
    m_singleOrMultiBox->setToolTip(
        tr("Choose to output to:\n - a single file; or\n - multiple files read from a column of "
           "the dataset."));
    addOptionRow(tr("Output to:"), m_singleOrMultiBox);
    connect(m_singleOrMultiBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onOutputSingleOrMultiChanged);

    m_fileEdit =
        new BrowseFileWidget(this, item->nativePath(true), BrowseFileWidget::WriteMode, false);
    addOptionRow(tr("File:"), m_fileEdit);
    connect(m_fileEdit, &BrowseFileWidget::pathChanged, this, &OutputItemWidget::onPathChanged);
    // The function is kept by the file editor and called later, so it asks for the item each time
    // instead of capturing the pointer from above. When the panel no longer has an item it returns
    // a default WriteTargetKind.
    m_fileEdit->setWriteTarget([this] {
        const OutputNode *item = output();
        return item ? writeTargetKindOf(*item) : WriteTargetKind();
    });

    // The row holds the box in a frame of its own: the row is hidden for a single file, while
    // the box alone is disabled and still shows the document's column until a run resolves it.
    m_filesColumnRow = new QWidget(this);
    // Zero margins keep the box lined up with editors that are added to their rows directly. The
    // frame passes the focus on to the box through the focus proxy set below.
    auto *filesColumnLayout = new QHBoxLayout(m_filesColumnRow);
    filesColumnLayout->setContentsMargins(0, 0, 0, 0);
    m_filesColumnBox = new NodeColumnComboBox(m_filesColumnRow);
    filesColumnLayout->addWidget(m_filesColumnBox);
    m_filesColumnRow->setFocusProxy(m_filesColumnBox);
    m_filesColumnBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFocusFilter(m_filesColumnBox);
    // POSIX examples: the paths the program reads on this system.
    m_filesColumnBox->setToolTip(
        tr("Choose the column file names/paths are stored in.\nPaths can be relative to the "
           ".transform file. E.g.:\n") +
        QStringLiteral("\noutput.csv\noutput.xlsx[sheet1]\nresults/output.csv\n"
                       "/data/output.csv\n../output.csv") +
        tr("\n\nFolders output to must already exist. The files column is not output."));
    // Done before the connection below, so choosing the starting entry does not run
    // onMultiFileColumnComboChanged().
    fillFilesColumnBox();
    addOptionRow(tr("Files column:"), m_filesColumnRow);
    connect(m_filesColumnBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onMultiFileColumnComboChanged);

    m_confirmFilesBox = new QCheckBox(tr("confirm files"), this);
    m_confirmFilesBox->setChecked(o.confirmMultiFile);
    m_confirmFilesBox->setToolTip(
        tr("Confirm files written to, before writing.\nIgnored for command line processing."));
    addOptionRow(QStringLiteral(" "), m_confirmFilesBox);
    connect(m_confirmFilesBox, &QCheckBox::toggled, this,
            &OutputItemWidget::onMultiFileConfirmCheckBoxToggled);

    // The format value is stored as each entry's data, and selectFileType() looks entries up by
    // it, so the order of the formats is free to change. The tool tip grows in the same loop, one
    // line for each format offered.
    m_fileTypeBox = newComboBox(this, true);
    QString typeTip = tr("Choose a file type.");
    const QList<int> formats = outputFileFormatValues();
    for (int format : formats) {
        m_fileTypeBox->addItem(fileFormatName(format), format);
        typeTip +=
            QStringLiteral("\n%1: %2").arg(fileFormatName(format), fileFormatDescription(format));
    }
    m_fileTypeBox->setToolTip(typeTip);
    // If the item's format is not among the entries, the box stays on the first one, which Qt
    // selected when it was added to the empty box.
    selectFileType(item->fileType());
    addOptionRow(tr("Type:"), m_fileTypeBox);
    connect(m_fileTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onFileTypeChanged);

    m_jsonTypesEdit = new JsonColumnTypesWidget(this, toJsonTypesMode(o.json.typesMode));
    addOptionRow(tr("Value types:"), m_jsonTypesEdit);
    connect(m_jsonTypesEdit, &JsonColumnTypesWidget::comboChanged, this,
            &OutputItemWidget::onJsonOutputTypeChanged);
    connect(m_jsonTypesEdit, &JsonColumnTypesWidget::manualEditClicked, this,
            &OutputItemWidget::onJsonOutputTypeSetManual);

    m_delimiterEdit = new DelimWidget(this, item->delimiter(), item->customDelimiter(), false);
    addOptionRow(tr("Delimiter:"), m_delimiterEdit);
    connect(m_delimiterEdit, &DelimWidget::delimChanged, this,
            &OutputItemWidget::onDelimiterChanged);

    m_quotingBox = newComboBox(this, true);
    m_quotingBox->addItem(tr("As needed"), OutputQuotingAsNeeded);
    m_quotingBox->addItem(tr("Always"), OutputQuotingAlways);
    m_quotingBox->addItem(tr("Never"), OutputQuotingNever);
    // The choice is made by the stored value, not by position, so entries can be reordered or
    // inserted without changing what an existing option selects.
    selectComboData(m_quotingBox, o.delimited.quote);
    m_quotingBox->setToolTip(
        tr("Choose when to surround values with pairs of quotes (%1).").arg(QLatin1Char('"')));
    addOptionRow(tr("Quoting:"), m_quotingBox);
    connect(m_quotingBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onQuoteDelimitedChanged);

    m_lineEndingsBox = newComboBox(this, true);
    m_lineEndingsBox->addItem(tr("Automatic"), LineEndingAutomatic);
    m_lineEndingsBox->addItem(tr("Windows (CRLF)"), LineEndingWindows);
    m_lineEndingsBox->addItem(tr("Mac\\Unix (LF)"), LineEndingUnix);
    m_lineEndingsBox->addItem(tr("Old Mac (CR)"), LineEndingOldMac);
    m_lineEndingsBox->addItem(tr("Record separator (0x1E)"), LineEndingRecordSeparator);
    selectComboData(m_lineEndingsBox, o.lineEndings);
    m_lineEndingsBox->setToolTip(tr("Choose the line endings. '%1' chooses standard line endings "
                                    "for the current operating system.")
                                     .arg(tr("Automatic")));
    addOptionRow(tr("Line endings:"), m_lineEndingsBox);
    connect(m_lineEndingsBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onLineEndingsChanged);

    // The encoding and the byte order mark share one row. The stretch factor and the expanding
    // policy give the spare width to the encoding box, which then fills the row when the check box
    // is hidden.
    m_encodingRow = new HLayoutWidget(this);
    m_encodingBox = newComboBox(m_encodingRow, true);
    m_encodingBox->addItems(encodingNames());
    // findText() matches the whole name, including its case, and returns -1 when there is no
    // match; max() turns that into 0, the first entry. As nothing is connected yet, this does not
    // change the encoding stored in the item.
    m_encodingBox->setCurrentIndex(std::max(0, m_encodingBox->findText(item->encoding())));
    m_encodingBox->setToolTip(tr("Choose the file encoding. If in doubt, choose UTF-8."));
    m_encodingBox->setSizePolicy(QSizePolicy::Expanding,
                                 m_encodingBox->sizePolicy().verticalPolicy());
    m_bomBox = new QCheckBox(tr("Byte Order Mark"), m_encodingRow);
    m_bomBox->setChecked(o.byteOrderMark);
    m_bomBox->setToolTip(tr("Write Byte Order Mark (BOM). The BOM is a special character to "
                            "signify Unicode output.\nThe BOM is not written when appending to "
                            "an existing file."));
    m_encodingRow->addWidget(m_encodingBox);
    m_encodingRow->rowLayout()->setStretchFactor(m_encodingBox, 1);
    m_encodingRow->addWidget(m_bomBox);
    addOptionRow(tr("Encoding:"), m_encodingRow);
    connect(m_encodingBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onEncodingChanged);
    connect(m_bomBox, &QCheckBox::toggled, this, &OutputItemWidget::onBOMToggled);

    m_excelFormatsEdit =
        new ExcelColumnFormatsWidget(this, toExcelFormatsMode(o.excel.formatsMode));
    addOptionRow(tr("Formatting:"), m_excelFormatsEdit);
    connect(m_excelFormatsEdit, &ExcelColumnFormatsWidget::comboChanged, this,
            &OutputItemWidget::onExcelOutputFormatChanged);
    connect(m_excelFormatsEdit, &ExcelColumnFormatsWidget::manualEditClicked, this,
            &OutputItemWidget::onExcelOutputFormatSetManual);

    m_templateRow = new QWidget(this);
    auto *templateLayout = new QHBoxLayout(m_templateRow);
    templateLayout->setSpacing(2);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    m_useTemplateBox = new QCheckBox(tr("use style template"), m_templateRow);
    m_useTemplateBox->setChecked(o.excel.useStyleTemplate);
    m_useTemplateBox->setToolTip(
        tr("Check to use another Excel sheet for styling.\nRow height, column width, row/column "
           "hidden status, colors and fonts\nwill be copied from this sheet (but no content)."));
    m_templateEdit = new BrowseFileWidget(m_templateRow, o.excel.styleTemplatePath,
                                          BrowseFileWidget::ReadMode, false);
    // This follows the check box alone. updateOptionStates() sets it again with the file type
    // taken into account, so for a type other than Excel the path stays disabled even when the box
    // is checked.
    m_templateEdit->setEnabled(o.excel.useStyleTemplate);
    templateLayout->addWidget(m_useTemplateBox);
    templateLayout->addWidget(m_templateEdit, 1);
    addOptionRow(QStringLiteral(" "), m_templateRow);
    connect(m_useTemplateBox, &QCheckBox::toggled, this,
            &OutputItemWidget::onUseExcelTemplateToggled);
    connect(m_templateEdit, &BrowseFileWidget::pathChanged, this,
            &OutputItemWidget::onExcelTemplatePathChanged);

    m_removeEmptyBox = new QCheckBox(tr("remove empty"), this);
    m_removeEmptyBox->setChecked(o.removeEmpty);
    m_removeEmptyBox->setToolTip(tr("Check to recursively remove empty 'leaf' values.\nClick the "
                                    "? button for more details."));
    addOptionRow(QStringLiteral(" "), m_removeEmptyBox);
    connect(m_removeEmptyBox, &QCheckBox::toggled, this, &OutputItemWidget::onRemoveEmptyToggled);

    // Created ahead of its row because its height sets the limit for the two XML text editors:
    // twice the line edit's height plus 2, so a hint of 24 gives 50. Its row is still added
    // between theirs, which keeps the order above root, root name, below root.
    m_rootNameEdit = new HighlightEmptyLineEdit(this);
    const int rootTextHeight = 2 * m_rootNameEdit->sizeHint().height() + 2;
    m_aboveRootEdit = newRootTextEdit(this, o.xml.aboveRoot, tr("XML to output above root tag."));
    m_aboveRootEdit->setMaximumHeight(rootTextHeight);
    addOptionRow(tr("Above root:"), m_aboveRootEdit);
    // textChanged also fires when code sets the text, unlike the textEdited signal used for the
    // line edits below. Code that later calls setPlainText() on this editor or on the one below
    // the root runs the edit slot unless it blocks signals.
    connect(m_aboveRootEdit, &QPlainTextEdit::textChanged, this,
            &OutputItemWidget::onXmlAboveRootEdited);

    m_rootNameEdit->setText(o.xml.rootName);
    m_rootNameEdit->setToolTip(tr("The name to use for the XML root node.\nUse '.' for nested "
                                  "nodes. E.g. 'a.b' for <a><b>..</b></a>."));
    addOptionRow(tr("Root name:"), m_rootNameEdit);
    connect(m_rootNameEdit, &QLineEdit::textEdited, this, &OutputItemWidget::onXmlRootEdited);

    m_belowRootEdit = newRootTextEdit(this, o.xml.belowRoot, tr("XML to output below root tag."));
    m_belowRootEdit->setMaximumHeight(rootTextHeight);
    addOptionRow(tr("Below root:"), m_belowRootEdit);
    connect(m_belowRootEdit, &QPlainTextEdit::textChanged, this,
            &OutputItemWidget::onXmlBelowRootEdited);

    m_rowNameEdit = new HighlightEmptyLineEdit(this);
    m_rowNameEdit->setText(o.xml.rowName);
    m_rowNameEdit->setToolTip(tr("The name to use for the XML row nodes.\nUse '.' for nested "
                                 "nodes. E.g. 'a.b' for <a><b>..</b></a>."));
    addOptionRow(tr("Row name:"), m_rowNameEdit);
    connect(m_rowNameEdit, &QLineEdit::textEdited, this, &OutputItemWidget::onXmlRowEdited);

    m_escapeHtmlBox = new QCheckBox(tr("escape special characters"), this);
    m_escapeHtmlBox->setChecked(o.html.escape);
    m_escapeHtmlBox->setToolTip(
        tr("Escape special HTML characters in column names and data values.\nFor example escape "
           "'<' to '&lt;' so that it will be displayed as '<'.\nUncheck this if you want to "
           "output raw HTML, such as '%1'.\nSee also the 'Decode' transform.")
            .arg(QStringLiteral("<a href=\"https://www.example.com\">example</a>")));
    addOptionRow(QStringLiteral(" "), m_escapeHtmlBox);
    connect(m_escapeHtmlBox, &QCheckBox::toggled, this, &OutputItemWidget::onHtmlEscapeToggled);

    // The header editor is given the write mode as well as its own two options, so it starts from
    // the same mode as the write mode editor created next.
    m_writeHeaderEdit =
        new WriteHeaderWidget(this, o.writeMode, o.writeHeader, o.writeHeaderOnlyIfEmpty);
    addOptionRow(QStringLiteral(" "), m_writeHeaderEdit);
    connect(m_writeHeaderEdit, &WriteHeaderWidget::changed, this,
            &OutputItemWidget::onWriteHeaderChanged);

    // The overwrite scope applies to Excel sheets, so the editor is also told whether the item is
    // an Excel output. updateOptionStates() passes this on again with setExcel() when the type may
    // have changed.
    m_writeModeEdit =
        new WriteModeWidget(this, o.writeMode, o.excel.overwriteSheet, item->isExcel());
    addOptionRow(tr("Write mode:"), m_writeModeEdit);
    connect(m_writeModeEdit, &WriteModeWidget::writeModeChanged, this,
            &OutputItemWidget::onWriteModeChanged);
    connect(m_writeModeEdit, &WriteModeWidget::excelOverwriteModeChanged, this,
            &OutputItemWidget::onExcelOverwriteModeChanged);

    m_fileCommentEdit = new QLineEdit(this);
    m_fileCommentEdit->setText(o.fileComment);
    // The variable names are inserted from the functions that define them, so the tip keeps
    // showing the right spelling if one is changed.
    m_fileCommentEdit->setToolTip(
        tr("A comment to be added to the top of the output file.\nCan include variables such "
           "as: %1, %2, %3 and %4.\nLeave empty for no comment.\nSee 'File name variables' in "
           "the help for more details.")
            .arg(dateVariable(), timeVariable(), dateTimeVariable(), versionVariable()));
    addOptionRow(tr("File comment:"), m_fileCommentEdit);
    connect(m_fileCommentEdit, &QLineEdit::textEdited, this,
            &OutputItemWidget::onFileCommentEdited);

    m_aliasEdit = new DelayedEditLineEdit(this);
    m_aliasEdit->setText(item->alias());
    m_aliasEdit->setToolTip(tr("Alias for command line arguments and batch processing. See "
                               "'batch processing' in help for more details."));
    addOptionRow(tr("Alias:"), m_aliasEdit);
    connect(m_aliasEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &OutputItemWidget::onAliasEdited);
}

// Fills the data tab: the status row first, then the tool buttons, then the data view. It does not
// need the item, so the buttons exist even when buildOptionRows() returned early.
void OutputItemWidget::buildButtonRow()
{
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(4);
    addStatusRow(statusRow);
    m_dataTabLayout->addLayout(statusRow);

    auto *toolRow = new QHBoxLayout();
    toolRow->setSpacing(4);
    addRunButton(toolRow);
    addClipboardButton(toolRow);
    // Kept in a member, like the folder button below, because updateSingleOrMultiStates() disables
    // both when the output goes to multiple files and there is no one file to open.
    m_editButton = addToolButton(QStringLiteral("edit@2x.png"),
                                 tr("Open the output file in a local editor.\nChanges made in the "
                                    "editor may later be overwritten by %1.")
                                     .arg(productName()));
    connect(m_editButton, &QToolButton::clicked, this, &OutputItemWidget::onClickedEditOutputFile);
    toolRow->addWidget(m_editButton);
    m_folderButton = addToolButton(QStringLiteral("folder@2x.png"),
                                   tr("Open the folder containing the output file."));
    connect(m_folderButton, &QToolButton::clicked, this,
            &OutputItemWidget::onClickedShowOutputFolder);
    toolRow->addWidget(m_folderButton);
    finishDataToolRow(toolRow);
    addDataView();
}

// Looks the entry up by its stored format value. As the signals are blocked, onFileTypeChanged()
// does not run and the item is not edited; it also means the other rows do not follow by
// themselves, so a caller that needs them to must call updateOptionStates().
void OutputItemWidget::selectFileType(int format)
{
    if (!m_fileTypeBox)
        return;
    const int index = m_fileTypeBox->findData(format);
    if (index < 0)
        return;
    SignalBlocker blocker;
    blocker.block(m_fileTypeBox);
    m_fileTypeBox->setCurrentIndex(index);
}

// Reads the type from the item, not from the type box, so the item has to hold the new type before
// this is called. For a delimited file the delimiter, quoting, line endings and encoding are
// enabled; for Excel those four are disabled, and the formatting and style template rows are
// enabled instead.
void OutputItemWidget::updateOptionStates()
{
    OutputNode *item = output();
    if (!item || !m_fileTypeBox)
        return;
    const int type = item->fileType();
    const bool excel = isExcelFormat(type);
    m_delimiterEdit->setEnabled(type == FormatDelimited);
    m_quotingBox->setEnabled(type == FormatDelimited);
    m_lineEndingsBox->setEnabled(!excel);
    m_encodingRow->setEnabled(!excel);
    // Hidden rather than disabled, because it shares a row with the encoding box, which has to
    // stay. The test is on the name: "UTF-8" and "utf-16" show the box, "ISO-8859-1" hides it.
    m_bomBox->setVisible(!excel &&
                         item->encoding().contains(QLatin1String("utf"), Qt::CaseInsensitive));
    m_excelFormatsEdit->setEnabled(excel);
    m_templateRow->setEnabled(excel);
    // Needs both conditions: an Excel type and the check box. Enabling the row above is not
    // enough, because the path must stay disabled while the template is switched off.
    m_templateEdit->setEnabled(excel && m_useTemplateBox->isChecked());
    m_jsonTypesEdit->setEnabled(type == FormatJson);
    for (QWidget *editor :
         {static_cast<QWidget *>(m_aboveRootEdit), static_cast<QWidget *>(m_rootNameEdit),
          static_cast<QWidget *>(m_belowRootEdit), static_cast<QWidget *>(m_rowNameEdit)})
        editor->setEnabled(type == FormatXml);
    m_escapeHtmlBox->setEnabled(type == FormatHtml);
    m_removeEmptyBox->setEnabled(type == FormatJson || type == FormatXml);
    m_writeHeaderEdit->setEnabled(fileFormatHasHeader(type));
    m_fileCommentEdit->setEnabled(fileFormatHasComment(type));
    // The write mode applies to all types, so this editor is not disabled here; it is only told
    // whether to work as for Excel.
    m_writeModeEdit->setExcel(excel);
    // Comes last so that the rows are laid out from the states set above. A state changed after
    // this call would not show in the layout until the next one.
    layoutOptionRows(true);
}

// Reads the choice from the box, not from the item. It needs the tool buttons as well as the
// option rows, so it can be called only once buildButtonRow() has run.
void OutputItemWidget::updateSingleOrMultiStates()
{
    if (!m_singleOrMultiBox)
        return;
    // Compares the entry's position, not its data, with the enum value. This relies on
    // MultipleFiles being equal to its position in the box, which is 1, so adding or reordering
    // entries there affects this test.
    const bool single = m_singleOrMultiBox->currentIndex() != MultipleFiles;
    m_fileEdit->setEnabled(single);
    m_editButton->setEnabled(single);
    m_folderButton->setEnabled(single);
    // A choice now would be overwritten when the document's column resolves.
    const OutputNode *item = output();
    const bool pendingColumn = item && item->filesColumnOption().hasPendingText();
    m_filesColumnRow->setEnabled(!single);
    // Set apart from the row: with multiple files and a column still pending, the row stays
    // enabled and shown while the box cannot be changed. For a single file the disabled row
    // disables the box as well, whatever is set here.
    m_filesColumnBox->setEnabled(!pendingColumn);
    m_confirmFilesBox->setEnabled(!single);
    layoutOptionRows(true);
}

// Builds two parallel lists, names and examples, with the "none" entry at position 0. Columns
// counted from 1 therefore sit at their own number, and a ColumnIndex, counted from 0, sits at its
// value plus one. The entry is then chosen in order: a pending column from the document, the
// column the item has resolved, a kept column that the upstream lacks, and finally "none".
void OutputItemWidget::fillFilesColumnBox()
{
    OutputNode *item = output();
    if (!item || !m_filesColumnBox)
        return;
    QStringList names{tr("<None selected>")};
    QStringList examples{QString()};
    const Node *source = nullptr;
    Node *upstream = item->singleUpstreamNode();
    // The item's own dataset is preferred once it is finished and has columns; otherwise a
    // finished upstream item supplies them. With neither, source stays null and the list starts
    // with just the "none" entry.
    if (item->isFinished() && item->dataset() && item->dataset()->columnCount() > 0)
        source = item;
    else if (upstream && upstream->isFinished())
        source = upstream;
    if (source) {
        const QStringList columns = source->columnNames();
        QStringList values = source->columnValuesText(3, 20);
        // Makes the examples exactly as long as the columns, so that both lists stay aligned. Four
        // columns with two example texts get two empty ones added, and surplus texts are cut off
        // by mid() below.
        while (values.size() < columns.size())
            values.append(QString());
        names += columns;
        examples += values.mid(0, columns.size());
    }
    int index = 0;
    const Parameter &option = item->filesColumnOption();
    const ColumnRef stored = option.hasPendingText()
                                 ? ColumnRef::fromVariant(option.columnText().storedValue(option))
                                 : ColumnRef();
    const int storedNumber = ColumnOptionText::storedColumnNumber(stored);
    // The list has one entry more than the source has columns, so "less than size" accepts exactly
    // the numbers 1 to the column count. With 3 columns the size is 4: number 3 selects entry 3,
    // while number 5 is out of range and gets an entry of its own, added at position 4.
    if (storedNumber > 0) {
        // The document's column, by number, until the first run resolves it: shown by its
        // name where the source shows its columns, else by the name a copy kept for it (an
        // undo state), else as a stand-in.
        if (source && storedNumber < names.size()) {
            index = storedNumber;
        } else {
            // Held names are counted from 0, hence the minus one. value() gives an empty string
            // where no name is held, and the label made from the number is used then.
            const QString held = option.columnText().heldColumnNames().value(storedNumber - 1);
            names << (held.isEmpty() ? unknownColumnLabel(storedNumber) : held);
            examples << QString();
            index = names.size() - 1;
        }
    } else if (upstream && upstream->dataset() && !item->filesColumn().isNull()) {
        // The reference is resolved against the upstream dataset, but the names may come from the
        // item's own dataset or be missing, so the position is checked against the list. Column
        // value 2 gives entry 3, which is accepted with 3 names loaded; without a source the list
        // has one entry and "none" stays selected.
        const ColumnIndex column = upstream->dataset()->columnIndexForRef(item->filesColumn());
        if (column.isValid() && column.value() + 1 < names.size())
            index = column.value() + 1;
    }
    // A files column the upstream lacks now that the option still holds: shown by the name it
    // was last seen by, for the user to see and change.
    m_keptFilesEntry = -1;
    // Looked for only when nothing was selected above and a source exists. Without a source, a
    // column that is not in the list cannot be called missing, since no columns are known.
    const QList<KeptColumnRow> kept =
        index == 0 && source ? keptColumnRows(&option) : QList<KeptColumnRow>();
    if (!kept.isEmpty()) {
        // One entry is enough, because the box selects a single column. Its position is remembered
        // so that it can be told apart from the real columns; it was reset to -1 above so that a
        // refill does not leave an old position behind.
        names << kept.first().text;
        examples << QString();
        index = names.size() - 1;
        m_keptFilesEntry = index;
    }
    m_filesColumnBox->setItems(names, examples, index);
    // Locks the box while a column number from the document is pending. It is set here too because
    // refresh() refills the box without calling updateSingleOrMultiStates().
    m_filesColumnBox->setEnabled(storedNumber == 0);
}

void OutputItemWidget::refresh()
{
    // The base panel is refreshed first. The columns offered depend on whether the item or its
    // upstream item is finished, so the box is filled again each time.
    ItemWidget::refresh();
    fillFilesColumnBox();
}

void OutputItemWidget::updateRunButtonTips()
{
    if (m_runButton)
        m_runButton->setToolTip(tr("Write to file."));
}

void OutputItemWidget::updateDataButtons()
{
    updateDataTools();
}

void OutputItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    // The editor is null when the panel was built without an item. isVisible() is also false when
    // a parent is hidden, so the tip is not attached to an editor the user cannot see.
    if (m_writeModeEdit && m_writeModeEdit->isVisible())
        showTipOnce(m_writeModeEdit, nullptr, QStringLiteral("tip_auto_output"),
                    tr("Automatic output"),
                    tr("If 'Write mode' is not 'Disabled' outputs are written automatically, "
                       "every time the dataset changes."),
                    QString(), 20000, true, true, false);
}
