#pragma once

#include "panes/itemwidget.h"

#include <QList>

class BrowseFileWidget;
class BrowseFolderWidget;
class DelayedEditLineEdit;
class DelimWidget;
class FixedWidthAutoManualWidget;
class HLayoutWidget;
class InputNode;
class MetaInfoWidget;
class QCheckBox;
class QComboBox;
class QSpinBox;
class SchemaWidget;

// Panel of an input item: where the data comes from (file, folder or pasted text), its file
// type and the reading options that type uses; rows that do not apply are hidden. Each
// option change is one undo step; remembered options become the defaults of the next input
// of the same medium, type and extension. Members not built for the medium stay null.
class InputItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    InputItemWidget(QWidget *pane, InputNode *item);
    ~InputItemWidget() override;

    // Shows the entry of the FileFormat without running the change slot; nothing when the
    // format is not offered.
    void selectFileType(int format);
    // Enables the rows for the current file type and medium and hides the disabled ones.
    void updateOptionStates();
    // Runs the manual widths dialog; true when the item's widths were replaced.
    bool editManualFixedWidths(bool *cancelled = nullptr);

    void refresh() override;
    void updateRunButtonTips() override;
    void optionsChanged(bool startTimer) override;
    void updateDataButtons() override;

    // Parts for tests.
    // The item; null once it has been deleted.
    InputNode *inputItem() const;
    BrowseFileWidget *fileEditor() const { return m_browseFileWidget; }
    BrowseFolderWidget *folderEditor() const { return m_browseFolderWidget; }
    QComboBox *fileTypeBox() const { return m_fileTypeComboBox; }
    QCheckBox *watchBox() const { return m_watchCheckBox; }
    HLayoutWidget *delimiterRow() const { return m_delimiterRow; }
    DelimWidget *delimiterEditor() const { return m_delimWidget; }
    QCheckBox *ignoreRepeatedBox() const { return m_ignoreRepeatedCheckBox; }
    QComboBox *quotingBox() const { return m_quotingComboBox; }
    FixedWidthAutoManualWidget *fixedWidthEditor() const { return m_fixedWidthWidget; }
    QComboBox *encodingBox() const { return m_encodingComboBox; }
    QCheckBox *trimBox() const { return m_trimCheckBox; }
    QCheckBox *simplifyBox() const { return m_simplifyCheckBox; }
    QComboBox *longOrWideBox() const { return m_longOrWideComboBox; }
    QCheckBox *hasHeaderBox() const { return m_hasHeaderCheckBox; }
    QSpinBox *startRowsBox() const { return m_startRowsSpinBox; }
    QCheckBox *emptyRowsBox() const { return m_emptyRowsCheckBox; }
    QCheckBox *emptyColumnsBox() const { return m_emptyColumnsCheckBox; }
    QCheckBox *hiddenColumnsBox() const { return m_hiddenColumnsCheckBox; }
    QCheckBox *hiddenRowsBox() const { return m_hiddenRowsCheckBox; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *editInputButton() const { return m_editInputButton; }
    QToolButton *folderButton() const { return m_folderButton; }
    MetaInfoWidget *metaInfoEditor() const { return m_metaInfoWidget; }
    SchemaWidget *schemaEditor() const { return m_schemaWidget; }
    DelayedEditLineEdit *aliasEditor() const { return m_aliasLineEdit; }
    // Labels of the rows shown, in form order (" " for the check-box rows).
    QStringList shownRowLabels() const;

public slots:
    void onClickedRunButton() override;
    void onProcessSelected() override;
    void onClickedImportFromClipboard();
    void onPathChanged();
    void onFolderPathChanged();
    void onFileTypeChanged();
    void onDelimiterChanged();
    void onToggledIgnoreRepeatedDelim();
    void onQuotingChanged();
    void onEncodingChanged();
    void onIgnoreStartRowsChanged(int rows);
    void onToggledHasHeader(bool on);
    void onClickedEditInput();
    void onClickedShowOutputFolder();
    void onSchemaChanged();
    void onLongWideChanged();
    void onToggledTrimWhitespace(bool on);
    void onToggledSimplifyWhitespace(bool on);
    void onToggledIgnoreEmptyRows(bool on);
    void onToggledIgnoreEmptyCols(bool on);
    void onToggledIgnoreHiddenExcelRows(bool on);
    void onToggledIgnoreHiddenExcelCols(bool on);
    void onToggledWatch(bool on);
    void onMetaInfoChanged();
    void onFixedWidthAutoManualChanged();
    void onFixedWidthSetManualCols();
    void onAliasEdited();
    void onShowWideLongTip();
    void onProcessChanges() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildOptionRows();
    void buildDataTab();
    // Remembers the item's value of `option` as the default for its medium, type and
    // extension.
    void rememberDefault(const char *option, const QVariant &value);
    // Asks "Change file type to '%1'?" when `format` differs from the item's; on Yes selects
    // and sets it.
    void offerFileType(int format);
    // After a new source: title, rows, status, then processing (Auto run) or a refresh.
    void sourceChanged();

    BrowseFileWidget *m_browseFileWidget = nullptr;
    BrowseFolderWidget *m_browseFolderWidget = nullptr;
    QComboBox *m_fileTypeComboBox = nullptr;
    QCheckBox *m_watchCheckBox = nullptr;
    HLayoutWidget *m_delimiterRow = nullptr;
    DelimWidget *m_delimWidget = nullptr;
    QCheckBox *m_ignoreRepeatedCheckBox = nullptr;
    QComboBox *m_quotingComboBox = nullptr;
    FixedWidthAutoManualWidget *m_fixedWidthWidget = nullptr;
    QComboBox *m_encodingComboBox = nullptr;
    HLayoutWidget *m_whitespaceRow = nullptr;
    QCheckBox *m_trimCheckBox = nullptr;
    QCheckBox *m_simplifyCheckBox = nullptr;
    QComboBox *m_longOrWideComboBox = nullptr;
    QCheckBox *m_hasHeaderCheckBox = nullptr;
    QSpinBox *m_startRowsSpinBox = nullptr;
    HLayoutWidget *m_ignoreEmptyRow = nullptr;
    QCheckBox *m_emptyRowsCheckBox = nullptr;
    QCheckBox *m_emptyColumnsCheckBox = nullptr;
    HLayoutWidget *m_ignoreHiddenRow = nullptr;
    QCheckBox *m_hiddenColumnsCheckBox = nullptr;
    QCheckBox *m_hiddenRowsCheckBox = nullptr;
    QToolButton *m_importButton = nullptr;
    MetaInfoWidget *m_metaInfoWidget = nullptr;
    SchemaWidget *m_schemaWidget = nullptr;
    DelayedEditLineEdit *m_aliasLineEdit = nullptr;
    QToolButton *m_editInputButton = nullptr;
    QToolButton *m_folderButton = nullptr;
};
