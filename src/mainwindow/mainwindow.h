#pragma once

#include "app/windowhooks.h"
#include "document/documentfile.h"
#include "graph/memorylimit.h"
#include "graph/undohooks.h"
#include "mainwindow/logpane.h"
#include "mainwindow/statusbar.h"
#include "ui_mainwindow.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTransform>

#include <memory>
#include <utility>

class BatchProcessDialog;
class ActionPane;
class AddItemController;
class GraphPane;
class GraphScene;
class HowDoIButton;
class ItemPane;
class Node;
class DocumentController;
class QShortcut;
class RunController;
class QSplitter;
class QToolButton;
class TransformNode;
class ViewStateController;
struct CommandLineOptions;
enum NodeStatusIcon : int;

// The program's only main window: the form with every action, menu and the toolbar
// (Ui_MainWindow, forms/mainwindow.ui), the three panes around the canvas, the current scene
// and the command-line state.
//
// The form's members (m_fileNewAction … m_mainToolBar) are members of this class, so code
// reaching the window through mainWindow() may use them directly. The lower layers reach the
// window only through the hooks it installs: DocumentHooks, WindowHooks (Auto run, document
// path, clearing the items' data, auto-recovery) and MemoryLimitHandler (outside command-line
// mode).
//
// Commands with a concern of their own live in controllers that the window creates and owns,
// each holding its state and slots and reaching the window through its public accessors:
// DocumentController (the File commands, the document's file, lock and notes, recent
// documents, auto-recovery), RunController (running, Stop, Auto run, the run lock and
// progress), AddItemController (inputs, transforms, outputs, charts and notes added from the
// action pane, the canvas menus, drops and paste) and ViewStateController (zoom, display settings,
// panes, two-screen mode and geometry). The window wires the form's actions and the current
// scene's signals to them.
//
// The window's own slot groups live in source files of their own, mainwindow_GROUP.cpp, each
// opening with what it holds (the action pane, batch, canvas, dialogs, edit, help, item pane,
// preferences, session, theme, view...); mainwindow.cpp holds the construction, the wiring of
// the actions, panes and scene, and the start.
class MainWindow : public QMainWindow,
                   public Ui_MainWindow,
                   public DocumentHooks,
                   public WindowHooks,
                   public MemoryLimitHandler,
                   public UndoHooks
{
    Q_OBJECT

public:
    // Builds the window for the command line `arguments` (the first entry, the program, is
    // skipped; main() passes QCoreApplication::arguments()). A command-line run ("-cli")
    // builds no window (main() hands it to CommandLineProgram); a window given "-cli" is never
    // shown and opens no modal dialog. An argument error ends the process through
    // abortProcessing (exit code -1).
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    // A window started without arguments (tests and tools that need a window).
    explicit MainWindow(QWidget *parent = nullptr);
    // Writes back the settings the window owns (sessions, folders, splitter widths, log pane).
    ~MainWindow() override;

    // Path of the current ".transform" document; empty while never saved.
    QString documentPath() const override;
    // Empties the dataset of every item of the current document and marks it to do.
    void clearAllItemData() override;
    // Empties the window for a document being loaded: undo history, log, items and batch
    // values (the loader calls it through DocumentHooks once the new file parsed).
    void clearDocument() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Activating the window brings the item pane forward too while it floats on another screen.
    void changeEvent(QEvent *event) override;
    // Installed on the application: status tips of widgets outside this window (menus,
    // dialogs, the floating item pane) are shown in this window's status bar.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // "#" or "=" over the visible canvas previews the data of the item under the cursor.
    void keyPressEvent(QKeyEvent *event) override;
    // Event 1002 (QEvent::User + 2) runs the automatic update check.
    void customEvent(QEvent *event) override;

public:
    // Writes the auto-recovery file of the current document; true when it wrote one.
    bool saveAutoRecoveryFile() override;
    // The window itself parents the lower layers' message boxes.
    QWidget *dialogParent() override { return this; }

    // Memory limit: the InsufficientMemoryDialog asks; ending hands over to the application.
    bool askToRaiseMemoryLimit(double usedGB, double limitGB, double *newLimitGB) override;
    void endAtMemoryLimit() override;

    // --- command line (mainwindow_commandline.cpp) ---
    // True when "-cli" was given.
    // Started by New Window of another instance ("-new_window").
    bool isNewWindow() const { return m_newWindow; }
    bool isCommandLineMode() const { return m_commandLineMode; }
    // 0 to 4: how much the command-line run writes.
    int verbosity() const { return m_verbosity; }
    // The "file" and "folder" values ("alias=path"), in argument order.
    QStringList aliasOverrides() const { return m_aliasOverrides; }
    // The document named on the command line (empty when none).
    QString commandLineDocument() const { return m_commandLineDocument; }
    // Writes `text` in red to the warning channel (a leading blank dropped).
    void logWarning(const QString &text);
    // Logs the message and "Aborted processing" as warnings and ends the process with exit
    // code -1.
    [[noreturn]] void abortProcessing(const QString &message);

    // --- actions, menus and toolbar (mainwindow_actions.cpp) ---
    // Icon size of the toolbar from "toolbar_icon_size": 0 16, 2 32, else 24 pixels.
    void updateToolbarIconSize();
    // Every action of the widget (recursing into submenus) gets its tool tip as status tip.
    static void copyToolTipsToStatusTips(QWidget *widget);
    // Appends " (shortcut)" to the tool and status tips of the toolbar's actions.
    void appendShortcutsToTips();
    // Whether "&Auto Run" is checked.
    bool isAutoRunChecked() const override;

    QAction *compareDataAction() const { return m_viewCompareDataAction; }
    QAction *compareHeadersAction() const { return m_viewCompareHeadersAction; }
    QAction *copyAction() const { return m_editCopyAction; }
    QAction *cutAction() const { return m_editCutAction; }
    QAction *pasteAction() const { return m_editPasteAction; }
    QAction *deleteAction() const { return m_editDeleteAction; }
    QAction *runChangedAction() const { return m_runChangedAction; }
    QAction *runSelectedAction() const { return m_runSelectedAction; }
    QAction *zoomSelectedAction() const { return m_viewZoomSelectedAction; }
    QAction *localeAction() const { return m_editLocaleAction; }
    QAction *actionPaneAction() const { return m_viewActionPaneAction; }
    QAction *itemPaneAction() const { return m_viewItemPaneAction; }
    QAction *logPaneAction() const { return m_viewLogAction; }
    QAction *toggleThemeAction() const { return m_viewToggleThemeAction; }
    QAction *twoScreensAction() const { return m_viewTwoScreensAction; }

    // --- scene and panes ---
    // The current scene (owned by the window).
    GraphScene *scene() const { return m_scene; }
    // The canvas view.
    GraphPane *graphPane() const { return m_graphPane; }
    // The right-hand pane with the selected item's panel.
    ItemPane *itemPane() const { return m_itemPane; }
    // Connects the current scene's signals to the window, its controllers and the panes.
    void connectSceneSignals();
    // Disconnects the current scene from the window and its controllers (the panes keep
    // theirs).
    void disconnectSceneSignals();

    // The main (horizontal) splitter of the three panes and the centre one of canvas and log.
    QSplitter *mainSplitter() const { return m_mainSplitter; }
    QSplitter *centerSplitter() const { return m_centerSplitter; }
    // Zoom, display settings, panes and geometry (viewstatecontroller.h).
    ViewStateController *viewStateController() const { return m_viewStateController.get(); }

    // --- left pane, theme and summary (mainwindow_actionpane.cpp, mainwindow_theme.cpp) ---
    // The left pane of inputs, transforms and outputs.
    ActionPane *actionPane() const { return m_actionPane; }
    // Wires the action pane's buttons to the item creation commands.
    void connectActionPane();
    // Selection of the current scene into the action pane.
    void updateActionPane();
    // Item counts of the current scene into the action pane.
    void updateActionPaneCounts();
    // The icons of the actions and panes from the theme in force.
    void updateThemeIcons();
    // The theme applied last: 0 none yet, 1 light, 2 dark.
    int appliedTheme() const { return m_appliedTheme; }
    // Shows the dialog once per user after the first deleted connection.
    void showConnectionMovieOnce();
    // The Getting Started dialog while "show_getting_started" is true (stored false first).
    void showGettingStartedOnce();

    // --- theme and enabling ---
    // Applies the light or dark theme of "ui_theme", and with it the canvas colours of a
    // scheme that follows the theme.
    void applyTheme();
    // Draws the canvas, the action pane and the item pane's headers again in the colours of
    // the scheme in force.
    void applyCanvasColors();
    // Enables the actions that depend on the items and the selection, shows the item pane
    // exactly while the canvas holds an item, and offers the next one-time tip that applies.
    void updateActionsForItems();
    // At most one of the tips about merging, How Do I?, the output and the chart buttons: the
    // first that applies to `items` and was not shown before.
    void showItemsTip(const QList<Node *> &items);
    // --- status bar, log, closing and auto-recovery (mainwindow_session.cpp,
    // mainwindow_helpweb.cpp) ---
    // Title "name.transform - Quarrow v2.14.2" (only the product and version without a
    // path) followed by "[*]"; the floating item pane's ends in " (2)".
    void updateWindowTitle();
    static QString windowTitleText(const QString &documentPath);
    LogPane *logPane() const { return m_logPane; }
    StatusBar *statusBarWidget() const { return m_statusBar; }
    // --- end of status ---

    // The run commands, the run lock and what a run reports (runcontroller.h).
    RunController *runController() const { return m_runController.get(); }

    // --- undo history and edit commands (mainwindow_edit.cpp) ---
    // Deletes the undo snapshots and refreshes the Undo and Redo actions.
    void clearUndoHistory();
    // Undo hooks: the outermost UndoStep snapshots the scene and closes the step here; the
    // steps of text typed into one field share the snapshot taken before the first key.
    void prepareUndo(const QString &hint) override;
    void finishUndo() override;
    void recordSettingChange(const QString &key, const QVariant &before,
                             const QVariant &after) override;
    // Texts and enabling of Undo and Redo from the history.
    void updateUndoRedoActions();
    // Undo states held (newest first) and the index of the current scene among them (-1
    // when the live scene is not in the list).
    const QList<GraphScene *> &undoList() const { return m_undoList; }
    int undoIndex() const { return m_undoIndex; }
    // Cut, Copy, Zoom selected and Delete enabling and the "%1 selected" status message.
    void updateSelectionStatus();
    // Puts the selected items and the connections between them on the clipboard as a
    // document, under our own type and as XML for other programs.
    void copySelectionToClipboard();
    // The canvas point stored in a context-menu action; the null point otherwise.
    static QPointF actionPosition(QObject *sender);
    // Removes connections of the selected items (mode 0 outgoing, 1 incoming, 2 all) in the
    // undo step "disconnect", after asking when column options downstream may be reset.
    void disconnectSelected(int mode);
    // Answers the window's Ok/Cancel questions instead of a message box (tests); null
    // restores the box.
    static void setQuestionAnswer(bool (*answer)(const QString &text));
    // Which button Return presses in a question: Cancel where Ok would destroy something
    // (a file another program wrote).
    enum class QuestionDefault { Ok, Cancel };
    // The Ok/Cancel warning box, or with information true the information box (or the test
    // answer above); true for Ok.
    bool askOkCancel(const QString &question, bool information = false,
                     QuestionDefault defaultAnswer = QuestionDefault::Ok);

    // --- adding items (additemcontroller.h) ---
    // Inputs, transforms, outputs, charts and notes added from the window.
    AddItemController *addItemController() const { return m_addItemController.get(); }

    // --- the document (documentcontroller.h) ---
    // The File commands, the document's file, lock, notes and batch values, the recent
    // documents and the auto-recovery copy.
    DocumentController *documentController() const { return m_documentController.get(); }
    // Receives the messages of the commands instead of message boxes (tests); null restores
    // the boxes.
    static void setDocumentMessageHandler(void (*handler)(const QString &text));
    // True while a test handler receives the messages (no question may wait for an answer).
    static bool hasDocumentMessageHandler();
    // A message of a command: to the test handler, in command-line mode to the warning
    // channel, else in a critical or warning message box.
    void showDocumentMessage(const QString &text, bool critical = true);
    // Writes the item pane's pending edits to its item (before a save or a question).
    void flushItemPane();
    // Stops the delayed processing after undo and redo (a document is replaced).
    void stopUndoTimer() { m_undoTimer.stop(); }
    // The "file" and "folder" values of the command line, handed over once: the first open
    // applies them and the list is then empty.
    QStringList takeAliasOverrides() { return std::exchange(m_aliasOverrides, QStringList()); }
    // Makes the undo snapshot at the current undo index the window's scene.
    void activateScene();
    // Deletes the held redo states (the step was kept) and trims the history to its size.
    void dropHeldUndoStates();
    // Deletes a scene given up by the history unless the window, the list or the held
    // states still hold it.
    void discardUndoState(GraphScene *state);
    // Whether Undo or Redo may replace the scene now: not while it runs, while an undo step
    // is open or while a swap is under way.
    bool canSwapScenes() const;
    // Undo (true) or redo (false) now, or, when the scene cannot be swapped yet, once it can:
    // a key pressed during a run or while a step is open waits its turn instead of being lost.
    void requestSwap(bool undo);
    // Makes the undo or redo swap; canSwapScenes() holds.
    void swapScenes(bool undo);
    // Makes the waiting undos and redos, in the order pressed, as far as the scene allows.
    void onWaitingSwaps();
    // Writes the panel's waiting edits (as steps of their own) and, when there is a state
    // for the undo (or redo) to go to, lets the panel go before the index moves; false when
    // the swap is not to be made.
    bool releasePanelBeforeSwap(bool undo);

public slots:
    void onBatchProcessAction();
    void onCommandLineAction();

public:
    // --- batch processing and command line (mainwindow_batch.cpp) ---
    // The command that runs the document without a window, in POSIX shell form, and the
    // warnings about items it leaves out (see commandLineText in document/commandlinetext.h);
    // empty texts when the program has no argument list.
    QString commandLineText(bool loop, const QString &loopAlias, const QString &loopFolder,
                            const QString &loopMatching, const QString &sheetSuffix, int verbosity,
                            bool logging, const QString &logPath, bool append, int pauseSeconds,
                            bool terminal, QString &warnings) const;
    // The Batch Process and Command Line commands' enabling from the document's state.
    void updateBatchActions();
    // The Batch Process window is shown modally; tests may take it over (null restores).
    static void setBatchDialogHandler(void (*handler)(BatchProcessDialog *dialog));

public slots:
    // Editing, running, adding, viewing and help.
    void onFileExitAction();
    void onSnapToGridToggled(bool checked);
    void onEditUndo();
    void onEditRedo();
    void onEditSelectAllAction();
    void onEditCutAction();
    void onEditCopyAction();
    void onEditDeleteAction();
    void onEditLocale();
    // Shows the preferences and applies at once what they changed (not while busy).
    void onEditPreferences();
    // The update check on demand; present only with an update service address.
    void onHelpCheckForUpdates();
    // Posts the automatic check's event when a check is due (see isAutoUpdateCheckDue).
    void onAutoCheckForUpdates();
    // Asks the update service and tells the user (preferences/updatecheck.h).
    void checkForUpdates(bool automatic);
    void onGraphSelectionChanged();
    void onShowNodeFullscreen();
    void onNodesChanged();
    void onNodeDataChanged(Node *node);
    void onNodeParameterChanged(TransformNode *node);
    void onNodesPosChanged();
    void onNodeCommentChange(Node *node);
    void onFind();
    void onAppendToNote(QChar character);
    void onHelpQuickStart();
    void onHelpExpertTips();
    void onHelpKeyboardShortcuts();
    void onHelpIntroVideo();
    void onHelpFAQ();
    void onHelpForum();
    void onHelpSupport();
    void onHelp();
    void onHelpSubToNewsletter();
    void onHelpAbout();
    void onFeedbackClicked();
    void onCenterPaneFocus();
    void onRightPaneFocus();
    void onPrepareUndo(QString name);
    void onFinishUndo();
    void onMenuActionHovered(QAction *action);
    void onViewNodeSummary();
    void onShowStatusBarMessage(QString text);
    void onShowTempMessage(QString text);
    void onShowLogMessage(QString text);
    void onShowLogMessage(Node *node);
    void onShowWarningMessage(QString text);
    void onShowCriticalMessage(QString text);
    void onToggleUITheme();
    void onClipboardChanged();
    void onCtrl1();
    void onCtrl2();
    void onCtrl3();
    void onCtrl4();
    void onCtrl5();
    void onCtrl6();
    void onCtrl7();
    void onCtrl8();
    void onCtrl9();
    void onShiftCtrl1();
    void onShiftCtrl2();
    void onShiftCtrl3();
    void onShiftCtrl4();
    void onShiftCtrl5();
    void onShiftCtrl6();
    void onShiftCtrl7();
    void onShiftCtrl8();
    void onShiftCtrl9();
    void onCtrlKeyLeft();
    void onCtrlKeyRight();
    void onCtrlKeyUp();
    void onCtrlKeyDown();
    void onSetFocusToTransformFilter();
    void onDuplicateBranch();
    void onCompareHeaders();
    void onCompareDatasets();
    void onProcessUndoRedoChanges();
    void onDisconnectSelected();
    void onDisconnectFromSelected();
    void onDisconnectToSelected();
    void onUpdateUITheme();
    void onUpdateSelectedDataCellsSummary();
    void onChangeNeedsSave();
    void onFindItemsDialogDestroyed(QObject *object);

private:
    // Construction steps (mainwindow.cpp).
    void construct(const QStringList &arguments);
    void readStartSettings();
    void applyCommandLine(const CommandLineOptions &options);
    void buildPanes();
    void connectActions();
    void connectPanes();
    void installShortcuts();
    void chooseStartDocument();
    void refreshAfterStart();
    // Adds the How Do I? button to the toolbar and lets dialogs open help topics
    // (mainwindow_help.cpp).
    void installHelp();
    // Item pane wiring (mainwindow_itempane.cpp).
    void connectItemPane();
    void selectInputByIndex(int index);
    void selectOutputByIndex(int index);
    // Hides the commands whose service is not configured or built (mainwindow_helpweb.cpp).
    void hideUnavailableCommands();
    // The status bar with its permanent widgets (mainwindow_session.cpp).
    void buildStatusBar();
    // Set on the failure path: the recovery copy stays for the next start. Otherwise a window
    // that goes without a close (the program ending another way) removes it.
    bool m_keepRecoveryFile = false;

    // --- The canvas: its menus' commands and colours (mainwindow_canvas.cpp) ----------
    // Gives the canvas view the commands its context and type-ahead menus offer.
    void installCanvasCommands();
    // Points an open Find Items window at the current scene.
    void updateFindDialogScene();
    // Starts drawing a connection from the one selected item; nothing otherwise.
    void connectFromSelected();

    std::unique_ptr<DocumentController> m_documentController;
    std::unique_ptr<AddItemController> m_addItemController;
    std::unique_ptr<RunController> m_runController;
    std::unique_ptr<ViewStateController> m_viewStateController;
    QSplitter *m_mainSplitter = nullptr;
    QSplitter *m_centerSplitter = nullptr;
    ItemPane *m_itemPane = nullptr;
    LogPane *m_logPane = nullptr;
    GraphScene *m_scene = nullptr;
    GraphPane *m_graphPane = nullptr;
    ActionPane *m_actionPane = nullptr;
    // Null when howdoi.txt offers no question.
    HowDoIButton *m_howDoIButton = nullptr;
    // The docked item pane's width before an empty canvas hid it; stored in its place.
    int m_hiddenItemPaneWidth = 0;
    StatusBar *m_statusBar = nullptr;
    bool m_commandLineMode = false;
    QStringList m_aliasOverrides;
    int m_verbosity = 0;
    int m_undoIndex = -1;
    QList<GraphScene *> m_undoList;
    // The redo states and the current scene's entry while an open step may still turn out to
    // change nothing, with the undo index they had.
    QList<GraphScene *> m_heldUndoStates;
    int m_heldUndoIndex = -1;
    // Set while activateScene replaces the scene: steps then leave the history alone.
    bool m_swappingScenes = false;
    QTimer m_undoTimer;
    // Undos (true) and redos (false) pressed while the scene could not be swapped, and the
    // timer that tries them again while a run goes on.
    QList<bool> m_waitingSwaps;
    QTimer m_waitingSwapTimer;
    int m_appliedTheme = 0;
    bool m_themeChangeRunning = false;
    QPointer<QWidget> m_findDialog;
    // Command-line values kept for the start document.
    QString m_commandLineDocument;
    bool m_newWindow = false;
};

// The first top-level MainWindow; null when there is none.
MainWindow *mainWindow();
