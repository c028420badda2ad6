// The option slots of the output panel: each edit is one undo step that changes the item,
// remembers a default where one is kept, and asks for processing.

#include "panes/outputitemwidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "data/enumerationsio.h"
#include "data/fileformat.h"
#include "data/paths.h"
#include "editors/keptcolumn.h"
#include "graph/undohooks.h"
#include "output/outputnode.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "widgets/browsefilewidget.h"
#include "widgets/delayededitlineedit.h"
#include "widgets/delimwidget.h"
#include "widgets/excelcolumnformatswidget.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/jsoncolumntypeswidget.h"
#include "widgets/multiplecolumnswidget.h"
#include "widgets/outputtargetquestion.h"
#include "widgets/signalblocker.h"
#include "widgets/writeheaderwidget.h"
#include "widgets/writemodewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>

#include <optional>

// Runs one edit that needs the item itself, such as a setter outside OutputOptions. `apply` works
// on the live item, and the UndoStep is a local that stays open until return, so the change, a
// default remembered by `apply` and the follow-up in optionsChanged() all fall into the same step.
// Without an output item nothing happens, not even an empty step.
template <typename Apply> void OutputItemWidget::changeOption(const QString &undoName, Apply apply)
{
    OutputNode *item = output();
    if (!item)
        return;
    UndoStep step(undoName);
    apply(item);
    optionsChanged(true);
}

// The counterpart of changeOption() for values kept in OutputOptions: `apply` edits a copy, which
// is written back once as a whole. While `apply` runs, the item therefore still has its old
// options. A slot that reads the new value must take it from the copy `o`, as the
// rememberDefault() calls below do.
template <typename Apply> void OutputItemWidget::changeOptions(const QString &undoName, Apply apply)
{
    OutputNode *item = output();
    if (!item)
        return;
    UndoStep step(undoName);
    OutputOptions options = item->options();
    apply(options);
    item->setOptions(options);
    optionsChanged(true);
}

// Stores a value as the default for outputs of the same kind. The key joins medium, file type,
// extension and option name, so a delimiter remembered for one file type does not become the
// default of another. The item's current type decides the key, and the slots call this inside
// their undo step. Without an item or a settings store it does nothing.
void OutputItemWidget::rememberDefault(const char *option, const QVariant &value)
{
    OutputNode *item = output();
    if (!item || !settings())
        return;
    rememberSetting(outputDefaultsKey(item->medium(), item->fileType(), item->fileExtension(),
                                      QLatin1String(option)),
                    value);
}

// Puts the item's stored path back into the field, dropping whatever text stood there. The item
// itself is not touched, so this serves to undo refused or unaccepted input.
void OutputItemWidget::showItemPath()
{
    if (OutputNode *item = output())
        m_fileEdit->setPath(item->nativePath(true));
}

// The common end of an option edit: it resets the item's status, lets pending events run, restarts
// the auto-run timer if asked to, refreshes the panel and then tells the listeners. Callers must
// have stored their change in the item before, because the refresh shows the item's state. After
// it returns the panel may be gone, so a caller that goes on to touch members needs a QPointer
// check of its own.
void OutputItemWidget::optionsChanged(bool startTimer)
{
    if (!output())
        return;
    m_item->setStatus(0, true);
    // Pending events may run a click that deletes this panel or its item: look again after
    // every pulse before going on.
    QPointer<OutputItemWidget> self(this);
    if (Application *app = application())
        app->pulse();
    else
        QCoreApplication::processEvents();
    if (!self || !output())
        return;
    // The timer only restarts with auto run on. With it off, the change waits in the item until
    // the user starts a run.
    if (startTimer && isAutoRunOn())
        emit restartTimer();
    refresh();
    // refresh() is treated like the event pulse above: the panel or the item may have gone during
    // it, and emitting from a deleted object would be undefined behaviour.
    if (!self || !output())
        return;
    emit nodeStatusChanged();
    emit changeNeedsSave();
}

// --- the option slots ----------------------------------------------------------------------

void OutputItemWidget::onDelimiterChanged()
{
    // The two remembered values are read back from the item after both setters have run, so the
    // defaults match what the item holds rather than what the editor showed.
    changeOption(changeDescription(m_delimiterEdit), [&](OutputNode *item) {
        item->setDelimiter(m_delimiterEdit->delimiter());
        item->setCustomDelimiter(m_delimiterEdit->customDelimiter());
        rememberDefault("delimiter", item->delimiter());
        // A null QChar turned straight into a QString would give a string of length one holding a
        // NUL character. The test stores an empty value instead when no custom delimiter is set.
        rememberDefault("custom_delimiter", QString(item->customDelimiter().isNull()
                                                        ? QString()
                                                        : QString(item->customDelimiter())));
    });
}

void OutputItemWidget::onQuoteDelimitedChanged()
{
    changeOptions(changeDescription(m_quotingBox), [&](OutputOptions &o) {
        // The combo's item data holds the option's value, so the order and wording of the entries
        // can change without affecting what is stored.
        o.delimited.quote = m_quotingBox->currentData().toInt();
        rememberDefault("quoting", o.delimited.quote);
    });
}

void OutputItemWidget::onLineEndingsChanged()
{
    changeOptions(changeDescription(m_lineEndingsBox), [&](OutputOptions &o) {
        o.lineEndings = m_lineEndingsBox->currentData().toInt();
        rememberDefault("line_endings", o.lineEndings);
    });
}

void OutputItemWidget::onEncodingChanged()
{
    changeOption(changeDescription(m_encodingBox), [&](OutputNode *item) {
        const QString name = m_encodingBox->currentText();
        item->setEncoding(name);
        // The byte order mark box is offered only for encodings with "utf" in the name, in either
        // case: "UTF-8" shows it, "windows-1252" hides it. Only the visibility changes here; the
        // stored byteOrderMark option keeps its value.
        m_bomBox->setVisible(name.contains(QLatin1String("utf"), Qt::CaseInsensitive));
        rememberDefault("encoding", item->encoding());
    });
}

void OutputItemWidget::onBOMToggled()
{
    changeOptions(changeDescription(m_bomBox), [&](OutputOptions &o) {
        o.byteOrderMark = m_bomBox->isChecked();
        rememberDefault("bom", o.byteOrderMark);
    });
}

void OutputItemWidget::onFileCommentEdited()
{
    changeOptions(changeDescription(m_fileCommentEdit), [&](OutputOptions &o) {
        o.fileComment = m_fileCommentEdit->text();
        rememberDefault("file_comment", o.fileComment);
    });
}

void OutputItemWidget::onHtmlEscapeToggled()
{
    changeOptions(changeDescription(m_escapeHtmlBox), [&](OutputOptions &o) {
        o.html.escape = m_escapeHtmlBox->isChecked();
        rememberDefault("escape_html", o.html.escape);
    });
}

void OutputItemWidget::onRemoveEmptyToggled()
{
    changeOptions(changeDescription(m_removeEmptyBox), [&](OutputOptions &o) {
        o.removeEmpty = m_removeEmptyBox->isChecked();
        rememberDefault("remove_empty", o.removeEmpty);
    });
}

// One editor supplies two options, and both go into the same step so that an undo cannot separate
// them. Only writeHeader is remembered as a default; the "only if empty" part stays with this
// item.
void OutputItemWidget::onWriteHeaderChanged()
{
    changeOptions(QStringLiteral("'%1' change").arg(QStringLiteral("write header")),
                  [&](OutputOptions &o) {
                      o.writeHeader = m_writeHeaderEdit->writeHeader();
                      o.writeHeaderOnlyIfEmpty = m_writeHeaderEdit->headerOnlyIfEmpty();
                      rememberDefault("write_header", o.writeHeader);
                  });
}

void OutputItemWidget::onXmlAboveRootEdited()
{
    changeOptions(changeDescription(m_aboveRootEdit), [&](OutputOptions &o) {
        o.xml.aboveRoot = m_aboveRootEdit->toPlainText();
        rememberDefault("xml_above_root", o.xml.aboveRoot);
    });
}

void OutputItemWidget::onXmlRootEdited()
{
    changeOptions(changeDescription(m_rootNameEdit), [&](OutputOptions &o) {
        o.xml.rootName = m_rootNameEdit->text();
        rememberDefault("xml_root_name", o.xml.rootName);
    });
}

void OutputItemWidget::onXmlBelowRootEdited()
{
    changeOptions(changeDescription(m_belowRootEdit), [&](OutputOptions &o) {
        o.xml.belowRoot = m_belowRootEdit->toPlainText();
        rememberDefault("xml_below_root", o.xml.belowRoot);
    });
}

void OutputItemWidget::onXmlRowEdited()
{
    changeOptions(changeDescription(m_rowNameEdit), [&](OutputOptions &o) {
        o.xml.rowName = m_rowNameEdit->text();
        rememberDefault("xml_row_name", o.xml.rowName);
    });
}

// The template path belongs to this item alone: unlike most option slots here, this one remembers
// no default.
void OutputItemWidget::onExcelTemplatePathChanged()
{
    changeOptions(changeDescription(m_templateEdit), [&](OutputOptions &o) {
        o.excel.styleTemplatePath = m_templateEdit->path(true);
    });
}

// Switching the template on without a path opens the file browser first, so the flag and the
// chosen path can be stored together. The undo step is opened only after the browser has closed,
// and nothing is written if the panel or its item went away meanwhile.
void OutputItemWidget::onUseExcelTemplateToggled()
{
    OutputNode *item = output();
    if (!item)
        return;
    const bool on = m_useTemplateBox->isChecked();
    // The path field is usable only while the item writes Excel and the box is checked. This comes
    // before the browse call, so the field is already enabled when the browser opens.
    m_templateEdit->setEnabled(item->isExcel() && on);
    if (on && m_templateEdit->path(true).isEmpty()) {
        QPointer<OutputItemWidget> self(this);
        m_templateEdit->onBrowseClicked();
        if (!self || !output())
            return;
    }
    UndoStep step(changeDescription(m_templateRow));
    OutputOptions options = item->options();
    options.excel.useStyleTemplate = on;
    options.excel.styleTemplatePath = m_templateEdit->path(true);
    item->setOptions(options);
    optionsChanged(true);
}

// --- per-column formats and types ----------------------------------------------------------

// Choosing Manual opens the dialog of the columns' values at once; cancelled, the choice is
// taken back: the combo shows the mode before, and the item and the document are unchanged.
void OutputItemWidget::onExcelOutputFormatChanged()
{
    if (!output())
        return;
    QPointer<OutputItemWidget> self(this);
    // The step is opened before the dialog, so the column formats chosen in it and the switch to
    // Manual form a single undo step.
    UndoStep step(changeDescription(m_excelFormatsEdit));
    const int mode = m_excelFormatsEdit->currentIndex();
    if (mode == ExcelFormatsManual) {
        bool cancelled = false;
        // The return value is ignored on purpose of the logic below: accepting the dialog without
        // changing a format returns false, yet the mode must still become Manual. Only `cancelled`
        // tells whether to take the choice back.
        editExcelColumnFormats(&cancelled);
        if (!self || !output())
            return;
        if (cancelled) {
            // The item has not been given the new mode yet, so its options still hold the one to
            // return to.
            m_excelFormatsEdit->setCurrentIndex(output()->options().excel.formatsMode);
            return;
        }
    }
    OutputOptions options = output()->options();
    options.excel.formatsMode = mode;
    output()->setOptions(options);
    optionsChanged(true);
}

// Follows the same path as onExcelOutputFormatChanged(), with the JSON types: the dialog comes
// first for Manual, the mode is stored only after it was accepted, and a cancelled dialog sets the
// combo back from the item's unchanged options.
void OutputItemWidget::onJsonOutputTypeChanged()
{
    if (!output())
        return;
    QPointer<OutputItemWidget> self(this);
    UndoStep step(changeDescription(m_jsonTypesEdit));
    const int mode = m_jsonTypesEdit->currentIndex();
    if (mode == JsonTypesManual) {
        bool cancelled = false;
        editJsonColumnTypes(&cancelled);
        if (!self || !output())
            return;
        if (cancelled) {
            m_jsonTypesEdit->setCurrentIndex(output()->options().json.typesMode);
            return;
        }
    }
    OutputOptions options = output()->options();
    options.json.typesMode = mode;
    output()->setOptions(options);
    optionsChanged(true);
}

// The "…" buttons open a step of their own (named by their row), so that an undo after the
// dialog takes back exactly its change.
void OutputItemWidget::onExcelOutputFormatSetManual()
{
    if (!output())
        return;
    UndoStep step(changeDescription(m_excelFormatsEdit));
    // Without a `cancelled` argument, cancelling and accepting unchanged look the same: both
    // return false, and then neither the status is reset nor a run asked for.
    if (editExcelColumnFormats())
        optionsChanged(true);
}

void OutputItemWidget::onJsonOutputTypeSetManual()
{
    if (!output())
        return;
    UndoStep step(changeDescription(m_jsonTypesEdit));
    if (editJsonColumnTypes())
        optionsChanged(true);
}

namespace
{

// The column names the dialogs show: only with one finished upstream item.
bool upstreamColumns(OutputNode *item, QStringList *names)
{
    Node *upstream = item->singleUpstreamNode();
    if (!upstream || !upstream->isFinished())
        return false;
    *names = upstream->columnNames();
    return true;
}

// Shows a dialog of one code per upstream column, then one per column the option keeps that
// the upstream lacks now (keptColumnRows: "NAME (missing)", as the column editors list them),
// each starting at the option's code, and gives the option's codes as chosen (each through
// `code`); nothing when it was cancelled or nothing changed. A dialog that showed no columns
// changes nothing, columns it did not show keep their codes, and a kept column set to
// Automatic (0) leaves the option. The caller checks that it still has its item.
template <typename Dialog, typename Read>
std::optional<QList<UniqueColumnOption>>
chooseColumnCodes(QWidget *parent, OutputNode *item, const Parameter &option, int (*code)(int),
                  Read read, bool *cancelled)
{
    // The three lists run in parallel: row n of the dialog has its title in `names`, its starting
    // code in `shown` and its column in `columns`. Whatever is appended to one must be appended to
    // the others, or codes end up on the wrong columns.
    QStringList names;
    QList<int> shown;
    QList<ColumnRef> columns;
    if (upstreamColumns(item, &names)) {
        // The codes as the editors show them: with those a kept text names as stand-ins.
        Parameter stored(option);
        stored.columnText().showStoredValue(stored);
        const QHash<ColumnRef, int> codes = uniqueOperationsByColumn(stored.uniqueColumnOptions());
        for (int i = 0; i < names.size(); ++i) {
            // columnRefAt() counts columns from 1 while `names` counts from 0, hence the +1. A
            // column without an entry in `codes` starts at 0, the Automatic code, because
            // QHash::value() gives a default-constructed int for a missing key.
            columns << option.columnRefAt(i + 1);
            shown << codes.value(columns.last());
        }
        for (const KeptColumnRow &row : keptColumnRows(&option)) {
            names << row.text;
            columns << row.ref;
            shown << codes.value(row.ref);
        }
    }
    // The dialog is a child of the panel, so it is deleted with the panel if that happens while
    // exec() is running. The QPointer then becomes null, no codes are read from it, and deleting
    // the null pointer does nothing.
    QPointer<Dialog> dialog = new Dialog(parent, names, shown);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QList<int> chosen = dialog ? read(*dialog) : QList<int>();
    delete dialog;
    if (cancelled)
        *cancelled = !accepted;
    // Only the rows that were filled are compared, so surplus rows of the dialog do not count as a
    // change. With shown {0, 2} and chosen {0, 2, 0}, the first two match and the result is
    // nullopt. With no columns, both sides are empty and therefore equal.
    if (!accepted || chosen.mid(0, shown.size()) == shown)
        return std::nullopt;
    QList<UniqueColumnOption> value;
    QSet<ColumnRef> listed;
    for (int row = 0; row < chosen.size() && row < columns.size(); ++row) {
        // Each shown column is listed even when its code is 0. Otherwise the loop below would take
        // its old entry for one that was not shown and bring it back. Example: shown {0, 2} and
        // chosen {3, 0} add an entry for the first column if code(3) is not 0, and drop the second
        // column's entry.
        listed.insert(columns.at(row));
        if (!columns.at(row).isNull() && code(chosen.at(row)) != 0)
            value.append(UniqueColumnOption{columns.at(row), code(chosen.at(row))});
    }
    for (const UniqueColumnOption &entry : option.uniqueColumnOptions()) {
        if (!listed.contains(entry.column))
            value << entry;
    }
    return value;
}

} // namespace

// Returns true only if new formats were stored in the item. Opening an undo step and calling
// optionsChanged() are left to the caller, since one caller also has a mode to store. `cancelled`
// may be null, and it is not written when there is no item, so callers set it to false beforehand.
bool OutputItemWidget::editExcelColumnFormats(bool *cancelled)
{
    OutputNode *item = output();
    if (!item)
        return false;
    QPointer<OutputItemWidget> self(this);
    const std::optional<QList<UniqueColumnOption>> chosen =
        chooseColumnCodes<ExcelColumnFormatsDialog>(
            this, item, item->excelFormatsOption(), toExcelFormat,
            [](const ExcelColumnFormatsDialog &dialog) { return dialog.formats(); }, cancelled);
    // An empty list is a valid result, meaning that each column is back to Automatic; only nullopt
    // means there is nothing to store. The item is looked up again because the dialog ran its own
    // event loop.
    if (!chosen || !self || !output())
        return false;
    item->setEditedExcelFormats(*chosen);
    return true;
}

// The JSON twin of editExcelColumnFormats(), with the same contract for the return value and for
// `cancelled`.
bool OutputItemWidget::editJsonColumnTypes(bool *cancelled)
{
    OutputNode *item = output();
    if (!item)
        return false;
    QPointer<OutputItemWidget> self(this);
    const std::optional<QList<UniqueColumnOption>> chosen =
        chooseColumnCodes<JsonColumnTypesDialog>(
            this, item, item->jsonTypesOption(), toJsonType,
            [](const JsonColumnTypesDialog &dialog) { return dialog.types(); }, cancelled);
    if (!chosen || !self || !output())
        return false;
    item->setEditedJsonTypes(*chosen);
    return true;
}

// --- single or multiple files, files column, confirm, alias --------------------------------

void OutputItemWidget::onOutputSingleOrMultiChanged()
{
    changeOption(changeDescription(m_singleOrMultiBox), [&](OutputNode *item) {
        OutputOptions options = item->options();
        // Only index 1 means multiple files. Any other index, including the -1 of a combo without
        // a selection, counts as a single file.
        options.singleOrMulti =
            m_singleOrMultiBox->currentIndex() == 1 ? MultipleFiles : SingleFile;
        if (options.singleOrMulti == SingleFile) {
            // A single file has no files column, so the combo and the option are cleared together.
            // The combo's signals are blocked meanwhile, as its reset would otherwise arrive in
            // onMultiFileColumnComboChanged() as a second edit inside this one.
            SignalBlocker blocker;
            blocker.block(m_filesColumnBox);
            m_filesColumnBox->setCurrentIndex(0);
            options.filesColumn = ColumnRef();
        }
        item->setOptions(options);
        // The header shows the item's label, which follows the choice.
        updateSingleOrMultiStates();
        updateHeaderText();
    });
}

void OutputItemWidget::onMultiFileColumnComboChanged()
{
    // The kept column's entry stands for the option as it is.
    if (m_keptFilesEntry >= 0 && m_filesColumnBox->currentIndex() == m_keptFilesEntry)
        return;
    changeOption(changeDescription(m_filesColumnBox), [&](OutputNode *item) {
        item->forgetKeptFilesColumn();
        OutputOptions options = item->options();
        // The reference is cleared first and set again only when the choice can be resolved. Entry
        // 0, several upstream items or an upstream without a dataset thus leave no files column.
        options.filesColumn = ColumnRef();
        const QList<Node *> upstream = item->upstreamNodes(true);
        const int index = m_filesColumnBox->currentIndex();
        // Entry 0 stands for no column, so combo entries are one ahead of the dataset's columns:
        // entry 3 is ColumnIndex(2).
        if (index > 0 && upstream.size() == 1 && upstream.first()->dataset())
            options.filesColumn = upstream.first()->dataset()->columnRef(ColumnIndex(index - 1));
        item->setOptions(options);
    });
}

// This only affects whether a question is asked, so it does not go through optionsChanged(): the
// item's status stays, no run is asked for, and the document is just marked as needing a save.
void OutputItemWidget::onMultiFileConfirmCheckBoxToggled()
{
    OutputNode *item = output();
    if (!item)
        return;
    UndoStep step(changeDescription(m_confirmFilesBox));
    OutputOptions options = item->options();
    options.confirmMultiFile = m_confirmFilesBox->isChecked();
    item->setOptions(options);
    emit changeNeedsSave();
}

// Like the confirm box, an alias marks the document as changed without resetting the item's status
// or asking for a run.
void OutputItemWidget::onAliasEdited()
{
    OutputNode *item = output();
    if (!item)
        return;
    UndoStep step(changeDescription(m_aliasEdit));
    item->setAlias(m_aliasEdit->text());
    emit changeNeedsSave();
}

// --- write mode ------------------------------------------------------------------------------

bool OutputItemWidget::confirmTargetForWrite(int modeBefore, int scopeBefore)
{
    OutputNode *item = output();
    // Multiple files have no single target to ask about here, so the change goes through unasked.
    if (!item || item->singleOrMulti() != SingleFile)
        return true;
    WriteTargetKind before = writeTargetKindOf(*item);
    before.writeMode = modeBefore;
    before.overwriteScope = scopeBefore;
    // `after` differs from `before` only in mode and scope, so a different question can only come
    // from this edit.
    WriteTargetKind after = before;
    after.writeMode = m_writeModeEdit->writeMode();
    after.overwriteScope = m_writeModeEdit->overwriteScope();
    const QString text = m_fileEdit->path(true);
    const TargetQuestion asked = targetQuestion(text, after);
    // A question that the old settings would have raised as well is not repeated; only a newly
    // arising one is put to the user.
    if (asked == TargetQuestion::None || asked == targetQuestion(text, before))
        return true;
    QPointer<OutputItemWidget> self(this);
    const QString accepted = confirmWriteTarget(this, text, after);
    if (!self || !output())
        return false;
    if (accepted.isNull()) {
        // The item still holds the old values, so setting the editor back is enough to bring both
        // into line again.
        m_writeModeEdit->setValues(modeBefore, scopeBefore);
        return false;
    }
    if (accepted != text) {
        // The sheet the user named for the workbook the output now writes into.
        m_fileEdit->setPath(accepted);
        // The accepted text is split by the path editor itself: it is set there first and then
        // read back as path and sheet.
        output()->setPathAndSheet(m_fileEdit->path(false), m_fileEdit->sheetName());
        updateHeaderText();
    }
    return true;
}

void OutputItemWidget::onWriteModeChanged()
{
    OutputNode *item = output();
    if (!item)
        return;
    // The item's stored values are the "before" state, as only the editor has the new choice at
    // this point. The question comes ahead of the undo step, so a refused change leaves no step
    // behind.
    if (!confirmTargetForWrite(item->writeMode(), item->options().excel.overwriteSheet))
        return;
    // The question may have let events run, so the item is fetched again rather than used through
    // the earlier pointer.
    item = output();
    UndoStep step(changeDescription(m_writeModeEdit));
    const int mode = m_writeModeEdit->writeMode();
    m_writeHeaderEdit->setWriteMode(mode);
    OutputOptions options = item->options();
    options.writeMode = mode;
    item->setOptions(options);
    QPointer<OutputItemWidget> self(this);
    optionsChanged(true);
    // The flag is kept until the next onProcessChanges() that completes its run, which then emits
    // the warning about repeated overwriting. A disabled output writes nothing and so does not set
    // it.
    if (self && output() && output()->writeMode() != WriteDisabled)
        m_overwriteCheckPending = true;
}

// Works like onWriteModeChanged() for the scope of an Excel overwrite. Both values live in
// m_writeModeEdit, so the undo step carries the same name and the same confirmation applies.
void OutputItemWidget::onExcelOverwriteModeChanged()
{
    OutputNode *item = output();
    if (!item)
        return;
    if (!confirmTargetForWrite(item->writeMode(), item->options().excel.overwriteSheet))
        return;
    item = output();
    UndoStep step(changeDescription(m_writeModeEdit));
    OutputOptions options = item->options();
    options.excel.overwriteSheet = m_writeModeEdit->overwriteScope();
    item->setOptions(options);
    QPointer<OutputItemWidget> self(this);
    optionsChanged(true);
    if (self)
        m_overwriteCheckPending = true;
}

// --- path and file type ----------------------------------------------------------------------

void OutputItemWidget::onPathChanged()
{
    OutputNode *item = output();
    if (!item)
        return;
    QPointer<OutputItemWidget> self(this);
    // onProcessSelected() reads this flag after it has made the field commit its text; clearing it
    // here keeps an earlier refusal from blocking a later, accepted path.
    m_pathRefused = false;
    // The timer is stopped before any message box opens, since a box runs an event loop in which
    // the timer could start a run with the old path.
    if (isAutoRunOn())
        emit stopTimer();
    const QString path = m_fileEdit->path(false);
    if (settings() && optionDefaults().isOutputExtensionBlocked(path)) {
        m_pathRefused = true;
        warningMessageBox(this, tr("The extension for this file is blocked in "
                                   "'Preferences>Output Extensions':\n%1")
                                    .arg(path));
        if (self)
            showItemPath();
        return;
    }
    UndoStep step(changeDescription(m_fileEdit));
    const QString sheet = m_fileEdit->sheetName();
    // An empty path has no extension to look up (nor a folder to remember).
    if (!path.isEmpty()) {
        if (Application *app = application())
            app->setLastOutputDataDir(path);
        // A cancelled "Set Default File Type" keeps the item's type and registers nothing.
        const int type =
            settings() ? optionDefaults().outputFileTypeForPath(this, path, NoFileFormat, true)
                       : item->fileType();
        if (!self || !output())
            return;
        // The change of type is offered only if the extension maps to a known type, that type
        // differs from the item's, and the type box has an entry for it. Answering No keeps the
        // type and still stores the path.
        if (type != NoFileFormat && type != item->fileType() &&
            m_fileTypeBox->findData(type) >= 0) {
            const auto answer = informationMessageBox(
                this, tr("Change file type to '%1'?").arg(fileFormatName(type)),
                QMessageBox::Yes | QMessageBox::No);
            if (!self || !output())
                return;
            if (answer == QMessageBox::Yes) {
                selectFileType(type);
                item->setFileType(type);
            }
        }
    }
    item->setPathAndSheet(path, sheet);
    updateHeaderText();
    updateOptionStates();
    if (item->writeMode() != WriteDisabled)
        m_overwriteCheckPending = true;
    item->setStatus(0, true);
    emit nodeStatusChanged();
    // With auto run on, a new path is processed directly instead of waiting for the timer, unless
    // an interaction makes onProcessChanges() defer it. With auto run off, only the item and the
    // panel are brought up to date.
    if (isAutoRunOn()) {
        onProcessChanges();
        if (!self)
            return;
    } else {
        item->update();
        refresh();
        if (!self)
            return;
    }
    emit changeNeedsSave();
}

void OutputItemWidget::onFileTypeChanged()
{
    OutputNode *item = output();
    if (!item)
        return;
    QPointer<OutputItemWidget> self(this);
    const int oldType = item->fileType();
    // The box already shows the new type while the item has the old one. Both are kept, because a
    // declined target has to set the box back to `oldType`.
    const int newType = m_fileTypeBox->currentData().toInt();
    const QString oldPath = m_fileEdit->path(false);
    const QString sheet = m_fileEdit->sheetName();
    // The questions come first and the item changes only after them: a declined question
    // leaves its type, path and sheet (and the box) as they were.
    std::optional<QString> newTarget;
    // With an empty path there is no extension to look up, and no file to rename: a look-up
    // would store a mapping for "" and a Yes would name the hidden file ".xlsx".
    if (!oldPath.isEmpty() && settings()) {
        const int pathType = optionDefaults().outputFileTypeForPath(this, oldPath, newType, true);
        if (!self || !output())
            return;
        // The extension stays empty when the path already maps to the new type or the format has
        // no extension; in both cases no rename is offered.
        const QString extension =
            pathType != newType ? optionDefaults().outputExtensionForFormat(newType) : QString();
        if (!extension.isEmpty()) {
            const auto answer =
                informationMessageBox(this, tr("Change file extension to '%1'?").arg(extension),
                                      QMessageBox::Yes | QMessageBox::No);
            if (!self || !output())
                return;
            if (answer == QMessageBox::Yes) {
                const QFileInfo info(oldPath);
                // completeBaseName() drops only the last suffix, so "sales.v2.csv" with extension
                // "xlsx" becomes "sales.v2.xlsx", and "out/data.csv" gets its folder back below to
                // become "out/data.xlsx".
                QString newPath = info.completeBaseName() + QLatin1Char('.') + extension;
                // A bare file name stays bare (no "./" in front of it).
                if (oldPath.contains(QLatin1Char('/')) || oldPath.contains(QDir::separator()))
                    newPath = info.path() + QLatin1Char('/') + newPath;
                newPath = QDir::toNativeSeparators(newPath);
                // The renamed file is a target chosen like any other: replacing an existing
                // file, or writing a sheet into an existing workbook, asks first.
                WriteTargetKind kind = writeTargetKindOf(*output());
                // The item still has its old type here, so the new format is put into the
                // description by hand; otherwise the confirmation would judge the target by the
                // old format.
                kind.format = newType;
                const QString target = confirmWriteTarget(
                    this, isExcelFormat(newType) ? pathWithSheet(newPath, sheet) : newPath, kind);
                if (!self || !output())
                    return;
                // A declined target cancels the whole change of type. A No to the rename question
                // is different: `newTarget` stays unset, the type changes and the path remains.
                if (target.isNull()) {
                    selectFileType(oldType);
                    return;
                }
                newTarget = target;
            }
        }
    }
    item = output();
    UndoStep step(changeDescription(m_fileTypeBox));
    item->setFileType(newType);
    if (newTarget) {
        const bool isExcel = isExcelFormat(newType);
        QString file;
        QString chosenSheet;
        splitPathAndSheet(*newTarget, isExcel, &file, &chosenSheet);
        // For Excel without a chosen sheet, the field shows the product name as the sheet, while
        // the item below receives the empty sheet name as it was given.
        const QString shown =
            isExcel ? pathWithSheet(file, chosenSheet.isEmpty() ? productName() : chosenSheet)
                    : file;
        m_fileEdit->setPath(shown);
        item->setPathAndSheet(file, chosenSheet);
        updateHeaderText();
    }
    updateOptionStates();
    optionsChanged(true);
}

// --- running and the file buttons -----------------------------------------------------------

void OutputItemWidget::onProcessChanges()
{
    if (isAutoRunOn()) {
        if (isInteractionInProgress()) {
            emit restartTimer();
            return;
        }
        emit stopTimer();
    }
    QPointer<OutputItemWidget> self(this);
    if (output()) {
        // A run that did not succeed returns here and leaves m_overwriteCheckPending set, so the
        // warning is still due after the next one that does.
        if (!runScene() || !self)
            return;
        if (m_item)
            m_item->update();
        refresh();
        if (!self)
            return;
    }
    if (m_overwriteCheckPending) {
        // Cleared before the signal goes out, so that a handler which leads back into this method
        // does not raise the warning twice.
        m_overwriteCheckPending = false;
        emit warnOverwritingOutputMoreThanOnce();
    }
}

// Starts a run on the user's request, whatever auto run is set to. The path field is settled
// first, then the status is reset and shown, and onProcessChanges() does the rest.
void OutputItemWidget::onProcessSelected()
{
    OutputNode *item = output();
    if (!item)
        return;
    if (isAutoRunOn())
        emit stopTimer();
    // A path typed but not confirmed goes through the editor's checks and the path step
    // first; a refused path is neither stored nor written to.
    QPointer<OutputItemWidget> self(this);
    m_pathRefused = false;
    if (m_fileEdit->isEnabled())
        m_fileEdit->onPathEdited();
    // m_pathRefused was cleared just above, so if it is set now the refusal came from committing
    // the field, and the run must not go on.
    if (!self || !output() || m_pathRefused)
        return;
    // Text left in the editor that was not accepted (an emptied field, a declined
    // replacement) gives way to the item's path.
    if (m_fileEdit->path(false) != item->nativePath(false))
        showItemPath();
    item->setStatus(0, true);
    refresh();
    if (!self)
        return;
    emit nodeStatusChanged();
    onProcessChanges();
}

void OutputItemWidget::onClickedEditOutputFile()
{
    if (OutputNode *item = output())
        openFile(pathWithoutSheet(item->writtenFilePath(false)));
}

void OutputItemWidget::onClickedShowOutputFolder()
{
    if (OutputNode *item = output())
        openFolder(pathWithoutSheet(item->writtenFilePath(false)));
}
