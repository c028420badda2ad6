#pragma once

#include "panes/itemwidget.h"

#include <QList>
#include <QStringList>

class BrowseFileWidget;
class DelayedEditLineEdit;
class DelimWidget;
class ExcelColumnFormatsWidget;
class HighlightEmptyLineEdit;
class HLayoutWidget;
class JsonColumnTypesWidget;
class NodeColumnComboBox;
class OutputNode;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class WriteHeaderWidget;
class WriteModeWidget;

// Panel of an output item: one file or files named in a column, the file type and the
// options that type writes, the write mode and the alias; rows that do not apply are hidden.
// Every edit is one undo step; the options most users set the same way each time are
// remembered as defaults for the next output of the same type and extension.
class OutputItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    OutputItemWidget(QWidget *pane, OutputNode *item);
    ~OutputItemWidget() override;

    void refresh() override;
    void updateRunButtonTips() override;
    void optionsChanged(bool startTimer) override;
    void updateDataButtons() override;

    // Shows the FileFormat in the type box without signals; nothing when it is not offered.
    void selectFileType(int format);
    // Enables the rows of the current file type and hides the others.
    void updateOptionStates();
    // Enables the rows of single-file or multi-file output and hides the others.
    void updateSingleOrMultiStates();
    // Refills the files column box from the item's or its upstream item's columns.
    void fillFilesColumnBox();
    // Run the per-column dialogs; true when the item's list changed. `cancelled`, when given,
    // tells a cancelled dialog apart from one accepted without a change.
    bool editExcelColumnFormats(bool *cancelled = nullptr);
    bool editJsonColumnTypes(bool *cancelled = nullptr);

    // The editors, for tests and the pane.
    QComboBox *singleOrMultiBox() const { return m_singleOrMultiBox; }
    BrowseFileWidget *fileEdit() const { return m_fileEdit; }
    NodeColumnComboBox *filesColumnBox() const { return m_filesColumnBox; }
    QCheckBox *confirmFilesBox() const { return m_confirmFilesBox; }
    QComboBox *fileTypeBox() const { return m_fileTypeBox; }
    DelimWidget *delimiterEdit() const { return m_delimiterEdit; }
    QComboBox *quotingBox() const { return m_quotingBox; }
    QComboBox *lineEndingsBox() const { return m_lineEndingsBox; }
    HLayoutWidget *encodingRow() const { return m_encodingRow; }
    QComboBox *encodingBox() const { return m_encodingBox; }
    QCheckBox *bomBox() const { return m_bomBox; }
    ExcelColumnFormatsWidget *excelFormatsEdit() const { return m_excelFormatsEdit; }
    QWidget *templateRow() const { return m_templateRow; }
    QCheckBox *useTemplateBox() const { return m_useTemplateBox; }
    BrowseFileWidget *templateEdit() const { return m_templateEdit; }
    JsonColumnTypesWidget *jsonTypesEdit() const { return m_jsonTypesEdit; }
    WriteModeWidget *writeModeEdit() const { return m_writeModeEdit; }
    WriteHeaderWidget *writeHeaderEdit() const { return m_writeHeaderEdit; }
    QCheckBox *removeEmptyBox() const { return m_removeEmptyBox; }
    QPlainTextEdit *aboveRootEdit() const { return m_aboveRootEdit; }
    HighlightEmptyLineEdit *rootNameEdit() const { return m_rootNameEdit; }
    QPlainTextEdit *belowRootEdit() const { return m_belowRootEdit; }
    HighlightEmptyLineEdit *rowNameEdit() const { return m_rowNameEdit; }
    QCheckBox *escapeHtmlBox() const { return m_escapeHtmlBox; }
    DelayedEditLineEdit *aliasEdit() const { return m_aliasEdit; }
    QToolButton *editFileButton() const { return m_editButton; }
    QToolButton *folderButton() const { return m_folderButton; }
    QLineEdit *fileCommentEdit() const { return m_fileCommentEdit; }
    bool isOverwriteCheckPending() const { return m_overwriteCheckPending; }

public slots:
    void onProcessSelected() override;
    void onOutputSingleOrMultiChanged();
    void onMultiFileColumnComboChanged();
    void onMultiFileConfirmCheckBoxToggled();
    void onPathChanged();
    void onFileTypeChanged();
    void onDelimiterChanged();
    void onQuoteDelimitedChanged();
    void onFileCommentEdited();
    void onLineEndingsChanged();
    void onEncodingChanged();
    void onBOMToggled();
    void onExcelOutputFormatChanged();
    void onExcelOutputFormatSetManual();
    void onUseExcelTemplateToggled();
    void onExcelTemplatePathChanged();
    void onJsonOutputTypeChanged();
    void onJsonOutputTypeSetManual();
    void onWriteModeChanged();
    void onExcelOverwriteModeChanged();
    void onClickedEditOutputFile();
    void onClickedShowOutputFolder();
    void onXmlAboveRootEdited();
    void onXmlRootEdited();
    void onXmlBelowRootEdited();
    void onXmlRowEdited();
    void onHtmlEscapeToggled();
    void onRemoveEmptyToggled();
    void onWriteHeaderChanged();
    void onAliasEdited();
    void onProcessChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A change of write mode or scope that makes the write do something else to an existing
    // target (a disabled output enabled, as a pasted one; a workbook now replaced whole) asks
    // about the target as choosing it does. False when the user declined: the editor then
    // shows `before` again.
    bool confirmTargetForWrite(int modeBefore, int scopeBefore);
    // The output item while the panel has one.
    OutputNode *output() const;
    void buildOptionRows();
    void buildButtonRow();
    // Stores the item's current value of `option` as the default for its medium, type and
    // extension.
    void rememberDefault(const char *option, const QVariant &value);
    // One option edit: while the item exists, an undo step named `undoName` around `apply`
    // (given the item), then processing. Slots whose edit can delete the panel keep their own
    // guards instead.
    template <typename Apply> void changeOption(const QString &undoName, Apply apply);
    // The same for an edit of the item's options: `apply` is given a copy of them, which the
    // item then takes whole.
    template <typename Apply> void changeOptions(const QString &undoName, Apply apply);
    // The file editor's text for the item: its path with the sheet in brackets.
    void showItemPath();

    QComboBox *m_singleOrMultiBox = nullptr;
    BrowseFileWidget *m_fileEdit = nullptr;
    NodeColumnComboBox *m_filesColumnBox = nullptr;
    // The entry of a files column the option keeps that the upstream lacks now; -1 when none.
    int m_keptFilesEntry = -1;
    // The files column row's editor, holding m_filesColumnBox.
    QWidget *m_filesColumnRow = nullptr;
    QCheckBox *m_confirmFilesBox = nullptr;
    QComboBox *m_fileTypeBox = nullptr;
    DelimWidget *m_delimiterEdit = nullptr;
    QComboBox *m_quotingBox = nullptr;
    QComboBox *m_lineEndingsBox = nullptr;
    HLayoutWidget *m_encodingRow = nullptr;
    QComboBox *m_encodingBox = nullptr;
    QCheckBox *m_bomBox = nullptr;
    ExcelColumnFormatsWidget *m_excelFormatsEdit = nullptr;
    QWidget *m_templateRow = nullptr;
    QCheckBox *m_useTemplateBox = nullptr;
    BrowseFileWidget *m_templateEdit = nullptr;
    JsonColumnTypesWidget *m_jsonTypesEdit = nullptr;
    WriteModeWidget *m_writeModeEdit = nullptr;
    WriteHeaderWidget *m_writeHeaderEdit = nullptr;
    QCheckBox *m_removeEmptyBox = nullptr;
    QPlainTextEdit *m_aboveRootEdit = nullptr;
    HighlightEmptyLineEdit *m_rootNameEdit = nullptr;
    QPlainTextEdit *m_belowRootEdit = nullptr;
    HighlightEmptyLineEdit *m_rowNameEdit = nullptr;
    QCheckBox *m_escapeHtmlBox = nullptr;
    DelayedEditLineEdit *m_aliasEdit = nullptr;
    QToolButton *m_editButton = nullptr;
    QToolButton *m_folderButton = nullptr;
    bool m_overwriteCheckPending = false;
    QLineEdit *m_fileCommentEdit = nullptr;
    // Set by onPathChanged() when it refused the editor's path.
    bool m_pathRefused = false;
};
