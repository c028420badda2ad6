#pragma once

#include "widgets/widgetutils.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class CharsWidget;
class DataTableView;
class DelayedEditPlainTextEdit;
class DelayedFilterEdit;
class QComboBox;
class HeaderLabel;
class HelpButton;
class LabelWithEllipsis;
class Node;
class QAbstractButton;
class QBoxLayout;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

// One row of an options form: its label (null for a row without one) and its editor. The
// widgets belong to the panel; the record only points at them.
struct OptionRow {
    QLabel *label = nullptr;
    QWidget *editor = nullptr;
};

// Abstract panel of the one selected canvas item, shown by the item pane. Holds the coloured
// header with the view buttons (F8 options and data, F9 options, F10 data, F11 full screen),
// the options area (description row with help, options form) and the tabs; keeps a registry
// of option rows; asks the pane for delayed processing through its timer signals. The item
// is never owned; once it is deleted the panel's operations do nothing.
class ItemWidget : public QFrame
{
    Q_OBJECT

public:
    ItemWidget(QWidget *pane, Node *item);
    ~ItemWidget() override;

    // --- own virtual operations ---
    // Re-reads everything shown from the item.
    virtual void refresh();
    // The options of the shown item changed from outside the panel.
    virtual void nodeParameterChanged(Node *item);
    // Re-applies the theme: background of the options area, header, themed button icons.
    virtual void updateTheme();
    // Adjusts the run button to the Auto run state.
    virtual void updateRunButtonTips() = 0;
    // A character typed on the canvas for a note; nothing in other panels.
    virtual void appendToNote(QChar character);
    // An option was edited in the panel (restart the processing delay when asked).
    virtual void optionsChanged(bool startTimer) = 0;
    // Enables the buttons that act on the data.
    virtual void updateDataButtons() = 0;
    // The panel is leaving: it lets go of its item and of every dataset it shows, so that the
    // item may be deleted (with its scene) before the panel is.
    virtual void releaseItem();

    Node *item() const;
    // The item as the panel's own item class (which the caller knows it to be); null once the
    // item has been deleted, so a check after a pulse or a question sees the deletion.
    template <class T> T *itemAs() const { return static_cast<T *>(m_item.data()); }
    // The tabs: Warnings, Info, the comment tab and Details.
    void addTabs();
    // The status row (size, status icon and text) into `layout`.
    void addStatusRow(QBoxLayout *layout);
    // The run button into `layout`; its tool tip is the subclass's.
    void addRunButton(QBoxLayout *layout);
    // --- data tools of the Data tab (each adds its widgets to `layout`) ---
    void addClipboardButton(QBoxLayout *layout);
    void addWhitespaceButton(QBoxLayout *layout);
    void addRowValuesButton(QBoxLayout *layout);
    void addColumnValuesButton(QBoxLayout *layout);
    void addFilterControls(QBoxLayout *layout);
    void addScrollButtons(QBoxLayout *layout);
    // The tools every Data tab ends its row with (whitespace, column and row values, the
    // filter, a stretch, the scroll buttons); then the row goes above the data view.
    void finishDataToolRow(QHBoxLayout *toolRow);
    // The table of the item's dataset, compared with the dataset of its only upstream item.
    void addDataView();
    // Enables the data tools above and `extra` while the item holds finished data with
    // columns; returns whether it does.
    bool updateDataTools(const QList<QToolButton *> &extra = {});
    // Writes the whole dataset to `path` in the format its extension stands for (asking
    // about an unknown extension). False with `error` set when nothing was written.
    bool writeDatasetToFile(const QString &path, QString *error = nullptr);
    // Opens a written file in the program the desktop associates with it. Executable files,
    // scripts and desktop entries are refused with a message: they would be run, not opened.
    void openFile(const QString &path);
    // Opens the folder that holds `path` in the file manager.
    void openFolder(const QString &path);
    // Registers a row of the options form (`form` null: the default form). Returns the label
    // made, or null for an empty label text. Nothing is placed until layoutOptionRows().
    QLabel *addOptionRow(const QString &labelText, QWidget *editor, QFormLayout *form = nullptr);
    // Stores a remembered option default under its settings key as part of the open undo
    // step, so that Undo and Redo of the change take the default back and forth with it.
    static void rememberSetting(const QString &key, const QVariant &value);
    // Places every registered row again; with hideDisabled, rows of disabled editors are
    // hidden and left out.
    void layoutOptionRows(bool hideDisabled);
    // "'%1' change" with the row's label (less a trailing colon) or check box text; empty
    // for an unknown editor or a row without text.
    QString changeDescription(QWidget *editor) const;
    // True while the user is in the middle of an edit: a modal widget is active, an option
    // editor reports an interaction, or a combo box list of an option row is open.
    bool isInteractionInProgress() const;
    void focusFirstOption();
    QString currentTabText() const;
    // Selects the first tab titled `text`, else the first tab.
    void selectTabByText(const QString &text);
    // Shows the item's help topic when the panel has a description row.
    void showItemHelp();
    bool hasHelpButton() const { return m_helpButton != nullptr; }
    void updateHeaderText();
    void updateHeaderColors();
    void updateStatusText();
    void updateSizeText();
    void updateWarningsTab();
    void updateInfoTab();
    void updateDetailsTab();
    void updateCommentTabTitle();
    void updateEnabled();
    // Reports edits that wait in delayed edit boxes (the comment) at once.
    void flushEdits();
    bool isFullscreen() const { return m_fullscreen; }
    // The data font of the data view and the characters table.
    void setDataFont(const QFont &font);

    // Parts for tests and the pane.
    QToolButton *fullscreenButton() const { return m_fullscreenButton; }
    QToolButton *runButton() const { return m_runButton; }
    QTabWidget *tabs() const { return m_tabs; }
    QWidget *optionsArea() const { return m_optionsArea; }
    // Shown above the options while they are greyed (the item waits for its upstream items):
    // says why they take no keys and what makes them editable.
    QLabel *notReadyLabel() const { return m_notReadyLabel; }
    QFormLayout *optionsForm() const { return m_optionsForm; }
    DelayedEditPlainTextEdit *commentEdit() const { return m_commentEdit; }
    QLabel *statusLabel() const { return m_statusLabel; }
    HeaderLabel *header() const { return m_header; }
    DataTableView *dataView() const { return m_dataView; }
    QVBoxLayout *dataTabLayout() const { return m_dataTabLayout; }
    QToolButton *clipboardButton() const { return m_clipboardButton; }
    QToolButton *whitespaceButton() const { return m_whitespaceButton; }
    QToolButton *rowValuesButton() const { return m_rowValuesButton; }
    QToolButton *columnValuesButton() const { return m_columnValuesButton; }
    CharsWidget *charsWidget() const { return m_charsWidget; }
    QToolButton *filterButton() const { return m_filterButton; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QComboBox *filterModeCombo() const { return m_filterModeCombo; }
    QLabel *filterCountLabel() const { return m_filterCountLabel; }
    // The eight scroll buttons: all the way left, left, right, all the way right, top, up,
    // down, bottom.
    QList<QToolButton *> scrollButtons() const;

signals:
    void fullScreenReleased(ItemWidget *widget);
    void rowsChanged();
    void nodeStatusChanged();
    void nodeCommentChanged(Node *item);
    void closed();
    void warnOverwritingOutputMoreThanOnce();
    void flushTimer();
    void restartTimer();
    void stopTimer();
    void restartTimerIfActive();
    void selectedDataCellsChanged();
    void changeNeedsSave();
    void currentTabChanged(int index);

public slots:
    void showFullscreen(bool on);
    // Processes the item's pending changes now.
    virtual void onProcessChanges() = 0;
    virtual void onProcessSelected() = 0;
    virtual void onClickedRunButton();
    void onClickedShowOptionsAndData();
    void onClickedShowOptions();
    void onClickedShowData();
    void onCommentChanged();
    void onClickedFullscreen(bool on) { showFullscreen(on); }
    void onClickedClipboard();
    void onClickedEditTemp();
    void onClickedShowWhitespace();
    void onToggledDataFilterButton();
    void onDataFilterTextChanged();
    void onDataFilterComboChanged();
    void onFilterRowColContains(const QString &value, bool row);
    // Shows how many rows or columns the data filter keeps (hidden without a filter).
    void showFilterCount();
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onScrollTop();
    void onScrollUp();
    void onScrollDown();
    void onScrollBottom();
    void onUpdateDataScrollButtons();
    void onShowSelectedRowData();
    void onUpdateRowValuesButtonStatus();
    void onShowSelectedColData();
    void onUpdateColFrequencyButtonStatus();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // True while one of the panel's option editors reports an interaction; none here.
    virtual bool optionEditorInteractionInProgress() const { return false; }

    QToolButton *addToolButton(const QString &iconName, const QString &toolTip,
                               QWidget *parent = nullptr);
    // Runs the item's scene (changes with Auto run on, the selected item otherwise), keeping
    // the focus where it was. False when the panel or its item went away meanwhile.
    bool runScene();

    QToolButton *m_showOptionsAndDataButton = nullptr;
    QToolButton *m_showOptionsButton = nullptr;
    QToolButton *m_showDataButton = nullptr;
    HeaderLabel *m_header = nullptr;
    QWidget *m_optionsArea = nullptr;
    QVBoxLayout *m_optionsAreaLayout = nullptr;
    QToolButton *m_runButton = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QToolButton *m_whitespaceButton = nullptr;
    QToolButton *m_rowValuesButton = nullptr;
    QToolButton *m_columnValuesButton = nullptr;
    CharsWidget *m_charsWidget = nullptr;
    QToolButton *m_filterButton = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    QComboBox *m_filterModeCombo = nullptr;
    // How many rows or columns the data filter keeps, of how many.
    QLabel *m_filterCountLabel = nullptr;
    DataTableView *m_dataView = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollUpButton = nullptr;
    QToolButton *m_scrollDownButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;
    QVBoxLayout *m_dataTabLayout = nullptr;
    QTextEdit *m_detailsEdit = nullptr;
    QPlainTextEdit *m_warningsEdit = nullptr;
    QPlainTextEdit *m_infoEdit = nullptr;
    DelayedEditPlainTextEdit *m_commentEdit = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_statusIconLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_notReadyLabel = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    QFormLayout *m_optionsForm = nullptr;
    QTabWidget *m_tabs = nullptr;
    QHash<QFormLayout *, QList<OptionRow>> m_optionRows;
    QList<QFormLayout *> m_optionForms;
    QHash<QAbstractButton *, QString> m_buttonIcons;
    QPointer<QWidget> m_lastFocusWidget;
    QPointer<Node> m_item;
    QPointer<QWidget> m_parentWidget;
    QToolButton *m_fullscreenButton = nullptr;
    HelpButton *m_helpButton = nullptr;
    LabelWithEllipsis *m_descriptionLabel = nullptr;
    bool m_fullscreen = false;
    bool m_flushPosted = false;

    // The option editor of this panel that holds `widget`; null when none (the base panel has
    // no option editors).
    virtual QWidget *optionEditorHolding(QWidget *widget) const;
    // Where the keyboard focus was in an option editor: the widget, its class and its place
    // among the editor's shown widgets of that class.
    struct FocusPlace {
        QPointer<QWidget> widget;
        QPointer<QWidget> editor;
        // The table or tree whose cell held the widget (a cell editor closed by the run), and
        // that cell (the view's current cell when the view itself had the focus).
        QPointer<QWidget> view;
        int row = -1;
        int column = -1;
        // The text cursor and selection of a line edit that had it.
        TextCursorPlace text;
        QByteArray className;
        int index = -1;
    };
    FocusPlace focusPlace(QWidget *focus) const;
    // Gives the keyboard focus back after a run or a reload took it away: to the widget that
    // had it while it is still shown, else into the same cell of its option table (the cells
    // made anew), else to the widget of its class at its place in the (rebuilt) editor, else
    // to the editor's first widget that takes Tab focus. Nothing when the focus is in the
    // panel, unless `evenInPanel` (a reload that rebuilt the editor moved it within the
    // panel: keys typed next go where the user left off, not where the rebuild put it).
    void restoreFocus(const FocusPlace &place, bool evenInPanel = false);

private:
    // Every focus change of the application (ApplicationFocus): the focus leaving the panel
    // processes its pending edits.
    void onFocusChanged(const QPointer<QWidget> &old, const QPointer<QWidget> &now);
    // Emits flushTimer() once the focus change under way has been delivered, unless the focus
    // is back in the panel by then or Auto run is off; several calls meanwhile emit it once.
    void flushOnceFocusHasLeft();
    void updateOptionsStretch();
    void setViewButtons(QToolButton *checked);
    // The tab of a page made by addPage from `content`, found each time: a panel may insert
    // tabs of its own before the shared ones (the chart panel's Chart tab).
    int pageIndexOf(const QWidget *content) const;
};
