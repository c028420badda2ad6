/*
 * Builds the main window, wires its actions, panes and scene to the controllers, and picks the
 * document to start with. construct() does the work for both constructors, and its order matters:
 * the form comes before the controllers, the command line before anything that depends on
 * m_commandLineMode, and the panes and status bar before the connections to them. Settings are
 * applied around that wiring, and the start document is chosen once the window can react to it.
 * The destructor goes the other way: it gives up the process-wide hooks, writes the settings back,
 * and cuts the signals before the child widgets are destroyed.
 */
#include "mainwindow/mainwindow.h"

#include "panes/actionpane.h"
#include "panes/itempane.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/dataset.h"
#include "data/environment.h"
#include "document/autorecovery.h"
#include "document/commandline.h"
#include "document/commandlinelog.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "graph/transformnode.h"
#include "mainwindow/additemcontroller.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/insufficientmemorydialog.h"
#include "mainwindow/logpane.h"
#include "mainwindow/nodestatuswidget.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/statusbar.h"
#include "mainwindow/viewstatecontroller.h"
#include "widgets/fieldundokeys.h"
#include "widgets/helptopics.h"
#include "widgets/questionkeyguard.h"
#include "widgets/widgetutils.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <utility>

// The icons are compiled into the window library (shared, or static in the fuzz build); a
// resource of a library must be registered by name.
static void initIconResources()
{
    // The macro declares a function in the global namespace, so this helper must stay outside the
    // unnamed one below.
    Q_INIT_RESOURCE(icons);
}

namespace
{

const char *const TransformMimeType = "application/quarrow-transformfile";

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    construct(QStringList());
}

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    construct(arguments);
}

void MainWindow::construct(const QStringList &arguments)
{
    initIconResources();
    // F1 in the dialogs opened from here (Preferences, Batch Process...) opens their help.
    installDialogHelpKey();
    // Enter that finishes an edit by asking a question goes no further than the question.
    QuestionKeyGuard::install();
    // Ctrl+Z and Ctrl+Y in a field with nothing of its own to undo are the window's.
    FieldUndoKeys::install();
    // Creates the actions, menus and tool bar; nearly all that follows uses them, so nothing that
    // touches an action may move above this line.
    setupUi(this);
    m_documentController = std::make_unique<DocumentController>(this);
    m_addItemController = std::make_unique<AddItemController>(this);
    m_runController = std::make_unique<RunController>(this);
    m_viewStateController = std::make_unique<ViewStateController>(this);
    // These hooks are one per process and are taken over without a check, so the window built last
    // holds them. The undo hooks below stay with the window that already has them.
    setDocumentHooks(this);
    setWindowHooks(this);
    Settings *store = settings();

    readStartSettings();

    const CommandLineOptions options = parseCommandLine(arguments);
    if (!options.ok())
        abortProcessing(options.error);
    // Sets m_commandLineMode, which decides below about dialogs, showing the window, the start
    // document and the timers.
    applyCommandLine(options);
    // A command-line run answers the memory limit itself: no dialog may wait for an answer.
    if (!m_commandLineMode) {
        setMemoryLimitHandler(this);
        // Like mainWindow(), the steps go to the first window of the process.
        if (!undoHooks())
            setUndoHooks(this);
    }

    updateToolbarIconSize();
    m_mainToolBar->addSeparator();
    installHelp();
    m_mainToolBar->addAction(m_helpAction);

    buildPanes();
    if (store) {
        const QList<int> widths = store->splitterWidths();
        // One width each for the action pane, the centre and the item pane. A stored list of
        // another length is ignored and the splitter keeps its own sizes.
        if (widths.size() == 3)
            m_mainSplitter->setSizes(widths);
    }

    buildStatusBar();

    auto *toolTipLevels = new QActionGroup(this);
    toolTipLevels->setExclusive(true);
    toolTipLevels->addAction(m_viewToolTipsOff);
    toolTipLevels->addAction(m_viewToolTipsBrief);
    toolTipLevels->addAction(m_viewToolTipsDetailed);

    // Runs before connectActions(), so actions changed here do not yet reach the slots wired
    // there.
    m_viewStateController->applyViewSettings();
    applyTheme();

    // Without a settings store the system locale is used. QLocale::setDefault() affects locales
    // created later, so this window is given the locale as well.
    const QLocale locale = store ? store->locale() : QLocale::system();
    if (!isDefaultLocale(locale)) {
        QLocale::setDefault(locale);
        setLocale(locale);
    }

    if (!m_commandLineMode)
        m_viewStateController->showWithGeometry();
    m_viewStateController->onEnableTwoScreenMode();
    connectActions();
    connectPanes();
    connectSceneSignals();
    installShortcuts();
    // The edit commands start from the empty selection and what the clipboard holds now.
    updateSelectionStatus();
    onClipboardChanged();

    if (Application *app = application()) {
        // Gives the documents folder of the user when there is no store or the key has no value.
        auto folder = [store](const char *key) {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            return store ? store->value(QLatin1String(key), documents).toString() : documents;
        };
        // The two setters keep the folder of a path inside it: a name in the stored folder
        // gives back that folder as it is ("folder/." would be cleaned to "folder" first and
        // give its parent).
        auto inside = [&folder](const char *key) {
            return QDir(folder(key)).filePath(QStringLiteral("document"));
        };
        app->setLastDocDir(inside("last_doc_dir"));
        app->setLastDataDir(folder("last_data_dir"));
        app->setLastOutputDataDir(inside("last_output_data_dir"));
    }
    updateWindowTitle();
    // The read must come first, and both before chooseStartDocument(), which asks whether the Open
    // Recent action is enabled; onUpdateRecentDocs() sets that.
    m_documentController->readRecentDocs();
    m_documentController->onUpdateRecentDocs();

    // The action is wired by now, so changing it also runs onLogPaneVisibilityToggled(). When both
    // states agree nothing is signalled.
    if (store && store->logPaneShown() != m_viewLogAction->isChecked())
        m_viewLogAction->setChecked(store->logPaneShown());

    // Handles what is pending, such as the first showing and layout of the window, before a
    // document is opened. Slots may run from here, so whatever they use has to be built above.
    QCoreApplication::processEvents();
    if (!m_commandLineMode)
        chooseStartDocument();
    refreshAfterStart();

    // The status tips are copied before appendShortcutsToTips() runs, so they are taken from tool
    // tips that do not have the shortcuts added yet.
    const QList<QMenu *> menus = m_menuBar->findChildren<QMenu *>();
    for (QMenu *menu : menus)
        copyToolTipsToStatusTips(menu);
    appendShortcutsToTips();
    if (!m_commandLineMode)
        qApp->installEventFilter(this);

    if (!m_commandLineMode) {
        if (store && store->storeKind() == Settings::IniFile && application()) {
            const QString iniPath = application()->iniFilePath();
            const QFileInfo ini(iniPath);
            // An INI file that does not exist yet would have to be created, so then the folder is
            // what must be writable.
            const bool writable =
                ini.exists() ? ini.isWritable() : QFileInfo(ini.absolutePath()).isWritable();
            if (!writable) {
                criticalMessageBox(
                    this, tr("Cannot write preferences to '%1'.\nMake sure the file and folder "
                             "have write permission\nor store 'Preferences' in the %2.")
                              .arg(iniPath, tr("user settings file")));
            }
        }
        if (m_actionPane)
            m_actionPane->showInputTip();
        showGettingStartedOnce();
        // Calls onUpdateUITheme() every 5 seconds for as long as the window lives; the timer is
        // its child and goes with it.
        auto *themeTimer = new QTimer(this);
        themeTimer->setObjectName(QStringLiteral("themeTimer"));
        connect(themeTimer, &QTimer::timeout, this, &MainWindow::onUpdateUITheme);
        themeTimer->start(5000);
        // Runs once, 2 seconds after the start, and not at all if the window is destroyed before
        // that.
        QTimer::singleShot(2000, this, &MainWindow::onAutoCheckForUpdates);
    }
}

MainWindow::~MainWindow()
{
    // Does nothing after a command-line run, where the filter was never installed.
    qApp->removeEventFilter(this);
    // Each hook is cleared only while it still points here. With a second window open the hook may
    // be that window's, and clearing it would cut off a window still in use.
    if (documentHooks() == this)
        setDocumentHooks(nullptr);
    if (windowHooks() == this)
        setWindowHooks(nullptr);
    if (memoryLimitHandler() == this)
        setMemoryLimitHandler(nullptr);
    if (undoHooks() == this)
        setUndoHooks(nullptr);
    m_undoTimer.stop();
    m_waitingSwapTimer.stop();
    // The find window reports its end to this window: it goes while the window is whole.
    delete m_findDialog.data();
    // A command-line run ends without writing back the window's settings.
    Settings *store = settings();
    if (store && !m_commandLineMode) {
        store->incrementSessions();
        if (Application *app = application()) {
            store->setValue(QStringLiteral("last_doc_dir"), app->lastDocDir());
            store->setValue(QStringLiteral("last_data_dir"), app->lastDataDir());
            store->setValue(QStringLiteral("last_output_data_dir"), app->lastOutputDataDir());
        }
        if (m_mainSplitter) {
            // If the sizes are 200, 900 and 0 because the item pane is hidden, and its earlier
            // width was 250, then 200, 900 and 250 are stored. Storing the 0 would bring the pane
            // back without any width at the next start.
            QList<int> widths = m_mainSplitter->sizes().mid(0, 3);
            // A pane hidden for an empty canvas keeps the width it had.
            if (widths.size() == 3 && widths.at(2) == 0 && m_itemPane && m_itemPane->isHidden() &&
                m_hiddenItemPaneWidth > 0)
                widths[2] = m_hiddenItemPaneWidth;
            store->setSplitterWidths(widths);
        }
        store->setLogPaneShown(m_viewLogAction->isChecked());
    }
    // A window that ends normally drops its recovery copy; m_keepRecoveryFile leaves it in place.
    if (!m_commandLineMode && !m_keepRecoveryFile)
        removeAutoRecoveryFile();
    clearUndoHistory();
    // The children go after this body, when the window is no longer whole; the scene goes
    // with them: their last signals (a selection change, an edit finished on losing the
    // focus) must not reach its slots.
    disconnectChildrenAndApplication(this);
    disconnectSceneSignals();
    // The panes still exist here and are deleted by the base class. Clearing the pointers makes
    // checks such as the one on m_actionPane treat them as gone.
    m_itemPane = nullptr;
    m_logPane = nullptr;
    m_actionPane = nullptr;
    m_graphPane = nullptr;
    m_statusBar = nullptr;
}

// Returns the first MainWindow met among the top-level widgets, or null when there is none. A
// process with only a QCoreApplication, or with no application object, has no widgets to ask for,
// so the type of the instance is checked first.
MainWindow *mainWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

bool MainWindow::askToRaiseMemoryLimit(double usedGB, double limitGB, double *newLimitGB)
{
    return InsufficientMemoryDialog::askToRaise(this, usedGB, limitGB, newLimitGB);
}

QString MainWindow::documentPath() const
{
    return m_documentController->documentPath();
}

void MainWindow::readStartSettings()
{
    if (Application *app = application())
        app->applyStartSettings(applyApplicationFont);
}

void MainWindow::applyCommandLine(const CommandLineOptions &options)
{
    m_commandLineMode = options.commandLineMode;
    m_verbosity = options.verbosity;
    m_aliasOverrides = options.aliasOverrides;
    m_newWindow = options.newWindow;
    // Made absolute at once, so a later change of the working directory cannot alter which file is
    // meant. Without a document the member stays empty, and chooseStartDocument() goes on to the
    // settings.
    if (!options.documentPath.isEmpty())
        m_commandLineDocument = QFileInfo(options.documentPath).absoluteFilePath();
}

// A splitter takes its children in the order they are created, so the action pane, the centre and
// the item pane get the indexes 0, 1 and 2. The stored widths and the destructor's check of index
// 2 rely on that order.
void MainWindow::buildPanes()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    setCentralWidget(m_mainSplitter);

    m_actionPane = new ActionPane(m_mainSplitter);

    // Owned by the window and created before the graph pane, which takes it in its constructor.
    m_scene = new GraphScene(this);

    m_centerSplitter = new QSplitter(Qt::Vertical, m_mainSplitter);
    m_centerSplitter->setObjectName(QStringLiteral("centerSplitter"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The centre asks for the spare width when the window grows.
    policy.setHorizontalStretch(1);
    m_centerSplitter->setSizePolicy(policy);

    m_graphPane = new GraphPane(m_scene, m_centerSplitter);
    m_logPane = new LogPane(m_centerSplitter);
    // The action is the source of the state; the stored setting is applied to it later in
    // construct().
    m_logPane->setVisible(m_viewLogAction->isChecked());
    // The canvas takes the room; the log keeps its own height.
    m_centerSplitter->setStretchFactor(0, 1);
    m_centerSplitter->setStretchFactor(1, 0);

    m_itemPane = new ItemPane(m_mainSplitter);
}

void MainWindow::connectActions()
{
    // Every action of the form is wired here; the commands not built are hidden with their
    // shortcuts (hideUnavailableCommands and connectActionPane hide them).
    using Slot = void (MainWindow::*)();
    using ToggleSlot = void (MainWindow::*)(bool);
    // The member pointers are typed, so a slot with other parameters does not compile. A new
    // command of the window needs just one more row here.
    const std::pair<QAction *, Slot> triggered[] = {
        {m_fileBatchProcessAction, &MainWindow::onBatchProcessAction},
        {m_fileCommandLineAction, &MainWindow::onCommandLineAction},
        {m_fileExitAction, &MainWindow::onFileExitAction},
        {m_editUndoAction, &MainWindow::onEditUndo},
        {m_editRedoAction, &MainWindow::onEditRedo},
        {m_editSelectAllAction, &MainWindow::onEditSelectAllAction},
        {m_editCutAction, &MainWindow::onEditCutAction},
        {m_editCopyAction, &MainWindow::onEditCopyAction},
        {m_editDeleteAction, &MainWindow::onEditDeleteAction},
        {m_editLocaleAction, &MainWindow::onEditLocale},
        {m_editPreferencesAction, &MainWindow::onEditPreferences},
        {m_helpCheckForUpdatesAction, &MainWindow::onHelpCheckForUpdates},
        {m_viewCompareHeadersAction, &MainWindow::onCompareHeaders},
        {m_viewCompareDataAction, &MainWindow::onCompareDatasets},
        {m_viewFindAction, &MainWindow::onFind},
        {m_viewNodeSummaryAction, &MainWindow::onViewNodeSummary},
        {m_viewToggleThemeAction, &MainWindow::onToggleUITheme},
        {m_helpAction, &MainWindow::onHelp},
        {m_helpAboutAction, &MainWindow::onHelpAbout},
        {m_helpIntroVideoAction, &MainWindow::onHelpIntroVideo},
        {m_helpQuickStartAction, &MainWindow::onHelpQuickStart},
        {m_helpExpertTipsAction, &MainWindow::onHelpExpertTips},
        {m_helpKeyboardShortcutsAction, &MainWindow::onHelpKeyboardShortcuts},
        {m_helpFAQAction, &MainWindow::onHelpFAQ},
        {m_helpForumAction, &MainWindow::onHelpForum},
        {m_helpSupportAction, &MainWindow::onHelpSupport},
        {m_helpSubscribeToNewsletterAction, &MainWindow::onHelpSubToNewsletter},
    };
    for (const auto &wire : triggered)
        connect(wire.first, &QAction::triggered, this, wire.second);

    // toggled is also sent when code calls setChecked(), while triggered needs the user or a call
    // of trigger(). Checkable actions use toggled so that settings and other code reach the same
    // slot as a click.
    const std::pair<QAction *, ToggleSlot> toggled[] = {
        {m_editSnapToGridAction, &MainWindow::onSnapToGridToggled},
    };
    for (const auto &wire : toggled)
        connect(wire.first, &QAction::toggled, this, wire.second);

    connect(m_editPasteAction, &QAction::triggered, m_addItemController.get(),
            &AddItemController::onEditPasteAction);

    DocumentController *documents = m_documentController.get();
    const std::pair<QAction *, void (DocumentController::*)()> documentTriggered[] = {
        {m_fileNewAction, &DocumentController::onFileNewAction},
        {m_fileOpenAction, &DocumentController::onFileOpenAction},
        {m_fileOpenRecentAction, &DocumentController::onFileOpenRecentAction},
        {m_fileSaveAction, &DocumentController::onFileSaveAction},
        {m_fileSaveAsAction, &DocumentController::onFileSaveAsAction},
        {m_fileNewWindowAction, &DocumentController::onFileNewWindowAction},
        {m_fileNotesAction, &DocumentController::onFileNotesAction},
    };
    for (const auto &wire : documentTriggered)
        connect(wire.first, &QAction::triggered, documents, wire.second);

    RunController *run = m_runController.get();
    const std::pair<QAction *, void (RunController::*)()> runTriggered[] = {
        {m_runEverythingAction, &RunController::onRunEverythingAction},
        {m_runChangedAction, &RunController::onRunChangesAction},
        {m_runSelectedAction, &RunController::onRunSelectedAction},
        {m_runStopAction, &RunController::onRunStopAction},
    };
    for (const auto &wire : runTriggered)
        connect(wire.first, &QAction::triggered, run, wire.second);
    connect(m_runAutoAction, &QAction::toggled, run, &RunController::onRunAutoToggled);

    ViewStateController *view = m_viewStateController.get();
    const std::pair<QAction *, void (ViewStateController::*)()> viewTriggered[] = {
        {m_viewZoomInAction, &ViewStateController::onZoomIn},
        {m_viewZoomOutAction, &ViewStateController::onZoomOut},
        {m_viewZoomSelectedAction, &ViewStateController::onZoomSelected},
    };
    for (const auto &wire : viewTriggered)
        connect(wire.first, &QAction::triggered, view, wire.second);
    const std::pair<QAction *, void (ViewStateController::*)(bool)> viewToggled[] = {
        {m_viewZoomFitAction, &ViewStateController::onZoomToFitToggled},
        {m_viewZoomMagnifyAction, &ViewStateController::onMagnifyUnderCursor},
        {m_viewTimingProfileAction, &ViewStateController::onViewTimingProfileToggled},
        {m_viewCommentsAction, &ViewStateController::onShowCommentsToggled},
        {m_viewChangesAction, &ViewStateController::onShowChangesToggled},
        {m_viewWarningsAction, &ViewStateController::onShowWarningsToggled},
        {m_viewToolTipsDetailed, &ViewStateController::onShowCenterToolTipsDetailedToggled},
        {m_viewToolTipsBrief, &ViewStateController::onShowCenterToolTipsBriefToggled},
        {m_viewToolTipsOff, &ViewStateController::onShowCenterToolTipsOffToggled},
        {m_viewToolBarAction, &ViewStateController::onToolBarVisibilityToggled},
        {m_viewActionPaneAction, &ViewStateController::onActionPaneVisibilityToggled},
        {m_viewLogAction, &ViewStateController::onLogPaneVisibilityToggled},
        {m_viewItemPaneAction, &ViewStateController::onItemPaneVisibilityToggled},
        {m_viewTwoScreensAction, &ViewStateController::onTwoScreenModeToggled},
    };
    for (const auto &wire : viewToggled)
        connect(wire.first, &QAction::toggled, view, wire.second);

    // The tool bar can be hidden without its action, for example from the context menu of the main
    // window, so its own signal is followed too.
    connect(m_mainToolBar, &QToolBar::visibilityChanged, view,
            &ViewStateController::onToolBarVisibilityChanged);
    connect(m_mainSplitter, &QSplitter::splitterMoved, view,
            &ViewStateController::onHSplitterMoved);
    // The log pane's own size signal comes with the log pane; the centre splitter reports
    // every drag of its handle.
    connect(m_centerSplitter, &QSplitter::splitterMoved, view,
            [view](int, int) { view->onLogPaneSizeChanged(); });
}

void MainWindow::connectPanes()
{
    // The action pane, item pane and log pane stand-ins have no signals yet; their
    // connections come with the panes.
    connectItemPane();
    // Needs the panes from buildPanes(), and the m_statusBar used further down needs
    // buildStatusBar(), so construct() calls both before connectPanes().
    connectActionPane();
    ViewStateController *view = m_viewStateController.get();
    connect(m_graphPane, &GraphPane::zoomButtonClicked, view,
            &ViewStateController::onZoomButtonClicked);
    connect(m_graphPane, &GraphPane::typedCharInNote, this, &MainWindow::onAppendToNote);
    connect(m_graphPane, &GraphPane::urlsDropped, m_addItemController.get(),
            &AddItemController::addInputUrls);
    connect(m_graphPane, &GraphPane::textDropped, m_addItemController.get(),
            &AddItemController::addTextInput);
    installCanvasCommands();
    connect(qApp, &QGuiApplication::screenAdded, view, &ViewStateController::onEnableTwoScreenMode);
    connect(qApp, &QGuiApplication::screenRemoved, view,
            &ViewStateController::onEnableTwoScreenMode);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &MainWindow::onClipboardChanged);
    // Only the connection is made here; the timer is not started.
    connect(&m_undoTimer, &QTimer::timeout, this, &MainWindow::onProcessUndoRedoChanges);
    // Each start gives one call of onWaitingSwaps() after 50 ms. Starting it again while it runs
    // begins the wait anew, so several starts close together end in a single call.
    m_waitingSwapTimer.setSingleShot(true);
    m_waitingSwapTimer.setInterval(50);
    connect(&m_waitingSwapTimer, &QTimer::timeout, this, &MainWindow::onWaitingSwaps);
    connect(m_logPane, &LogPane::sizeChange, view, &ViewStateController::onLogPaneSizeChanged);
    connect(m_statusBar->statusCountsWidget(), &NodeStatusWidget::selectIconsOfType,
            m_runController.get(), &RunController::onSelectIconsOfType);
    // The feedback and video buttons may be absent from the status bar, so each is checked before
    // it is wired.
    if (QPushButton *feedback = m_statusBar->feedbackButton())
        connect(feedback, &QPushButton::clicked, this, &MainWindow::onFeedbackClicked);
    if (QPushButton *video = m_statusBar->introVideoButton())
        connect(video, &QPushButton::clicked, this, &MainWindow::onHelpIntroVideo);
    if (Application *app = application())
        connect(app, &Application::heartBeat, m_statusBar, &StatusBar::onHeartBeat);
}

// Kept apart from connectPanes() because it depends on the scene in m_scene. Running it twice for
// the same scene without disconnectSceneSignals() between would call the window's and the
// controllers' slots twice for each signal.
void MainWindow::connectSceneSignals()
{
    GraphScene *scene = m_scene;
    connect(scene, &GraphScene::selectionChanged, this, &MainWindow::onGraphSelectionChanged);
    connect(scene, &GraphScene::doubleClickNode, this, &MainWindow::onShowNodeFullscreen);
    connect(scene, &GraphScene::nodesAdded, this, &MainWindow::onNodesChanged);
    connect(scene, &GraphScene::nodeDataChanged, this, &MainWindow::onNodeDataChanged);
    connect(scene, &GraphScene::nodeParametersChanged, this, &MainWindow::onNodeParameterChanged);
    connect(scene, &GraphScene::nodesDeleted, this, &MainWindow::onNodesChanged);
    connect(scene, &GraphScene::nodesPosChanged, this, &MainWindow::onNodesPosChanged);
    RunController *run = m_runController.get();
    connect(scene, &GraphScene::completedTransforms, run, &RunController::onCompletedTransforms);
    connect(scene, &GraphScene::fileOpen, m_documentController.get(),
            &DocumentController::onFileOpen);
    connect(scene, &GraphScene::showStatusBarMessage, this, &MainWindow::onShowStatusBarMessage);
    connect(scene, &GraphScene::showWarningMessage, this, &MainWindow::onShowWarningMessage);
    connect(scene, &GraphScene::showCriticalMessage, this, &MainWindow::onShowCriticalMessage);
    connect(scene, &GraphScene::showTempMessage, this, &MainWindow::onShowTempMessage);
    // onShowLogMessage() has one overload for text and one for a node; qOverload picks the one
    // that fits the signal.
    connect(scene, &GraphScene::showLogMessage, this,
            qOverload<QString>(&MainWindow::onShowLogMessage));
    connect(scene, &GraphScene::nodeProcessed, this,
            qOverload<Node *>(&MainWindow::onShowLogMessage));
    connect(scene, &GraphScene::showProgress, run, &RunController::onShowProgress);
    connect(scene, &GraphScene::allowUserInteraction, run, &RunController::onAllowUserInteraction);
    connect(scene, &GraphScene::nodesAdded, m_graphPane, &GraphPane::onNodesAdded);
    connect(scene, &GraphScene::nodesDeleted, m_graphPane, &GraphPane::onNodesDeleted);
    if (m_actionPane) {
        // Only the current scene highlights; the snapshots of the undo history do not.
        disconnect(m_actionPane, &ActionPane::highlightTransformNodes, nullptr, nullptr);
        // The disconnect above names no receiver, so it removes each link of this signal,
        // whichever scene it led to, and this one becomes the only one.
        connect(m_actionPane, &ActionPane::highlightTransformNodes, scene,
                &GraphScene::onHighlightTransformNodes);
        connect(scene, &GraphScene::transformNodeAddedByUser, m_actionPane,
                &ActionPane::onTransformNodeAddedByUser);
    }
}

void MainWindow::disconnectSceneSignals()
{
    // Each call below removes all links from the scene to that one receiver, so a connection added
    // to connectSceneSignals() for the window or these two controllers needs no line of its own
    // here.
    if (!m_scene)
        return;
    m_scene->disconnect(this);
    m_scene->disconnect(m_documentController.get());
    m_scene->disconnect(m_runController.get());
}

// After recovery the order is a document already open, the one from the command line, then the
// setting for the previous document. The first path found wins, and the setting is not asked in a
// window started as a new one.
void MainWindow::chooseStartDocument()
{
    // A recovery copy left by a crash goes before every other start document.
    DocumentController *documents = m_documentController.get();
    if (documents->documentPath().isEmpty() && documents->offerAutoRecovery())
        return;
    Settings *store = settings();
    QString startPath = documents->documentPath();
    if (startPath.isEmpty())
        startPath = m_commandLineDocument;
    if (startPath.isEmpty() && !m_newWindow && store) {
        switch (store->openPreviousAtStart()) {
        case 1: { // open the previous document
            const QString previous = store->previousPath();
            if (!previous.isEmpty()) {
                // A relative path is taken from the program folder, not from the working
                // directory, which depends on how the program was launched.
                startPath = QFileInfo(previous).isRelative()
                                ? QDir(Application::programFolder()).filePath(previous)
                                : previous;
            }
            break;
        }
        case 2: // show the Open Recent window
            // True means the dialog is up and will open the choice when it is accepted, so nothing
            // more may be opened here. Otherwise startPath stays empty and the window starts
            // without a document.
            if (m_fileOpenRecentAction->isEnabled() && documents->showOpenRecentDialog(true))
                return;
            break;
        default:
            break;
        }
    }
    // A file that no longer exists is passed over without a message, and a document that is
    // already open is not loaded again.
    if (startPath.isEmpty() || !QFileInfo::exists(startPath) ||
        startPath == documents->documentPath())
        return;
    documents->onFileOpen(startPath);
}

// Brings the commands and displays in line with the start document, so it must run after
// chooseStartDocument(). In a command-line run it follows the building of the window directly.
void MainWindow::refreshAfterStart()
{
    hideUnavailableCommands();
    m_runController->arrangeRunActions(isAutoRunChecked());
    m_statusBar->updateLocale();
    m_statusBar->updateMemoryUsage();
    updateActionsForItems();
    m_graphPane->onZoomToFit();
    m_viewStateController->onZoomButtonClicked();
    {
        // The action only has to mirror the tool bar here; without the blocker setChecked() would
        // run onToolBarVisibilityToggled(). isVisibleTo() tells whether the bar would show along
        // with the window, so the answer also holds in a command-line run, where the window is not
        // shown.
        const QSignalBlocker blocker(m_viewToolBarAction);
        m_viewToolBarAction->setChecked(m_mainToolBar->isVisibleTo(this));
    }
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // Paste is offered only for data of the program's own type. The clipboard may give no data
    // object at all, and a missing format comes back as an empty array.
    m_editPasteAction->setEnabled(mime && !mime->data(TransformMimeType).isEmpty());
}
