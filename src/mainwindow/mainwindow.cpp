#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/dataset.h"
#include "graph/canvascolors.h"
#include "graph/graphscene.h"
#include "mainwindow/commandline.h"
#include "widgets/graphpane.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

// The icons live in the static library; their resource must be registered by name.
static void initIconResources()
{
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
    setupUi(this);
    setDocumentHooks(this);
    Settings *store = settings();

    readStartSettings();

    const CommandLineOptions options = parseCommandLine(arguments);
    if (!options.ok())
        abortProcessing(options.error);
    applyCommandLine(options);
    if (m_commandLineMode && !options.logPath.isEmpty())
        openLogFile(expandLogPath(options.logPath, options.documentPath), options.overwrite);
    if (m_commandLineMode) {
        if (m_verbosity > 0 || options.version || options.build || options.documentPath.isEmpty())
            logInfo(QString());
        writeVersionLines(options.version, options.build);
        if (options.documentPath.isEmpty())
            abortProcessing(tr("No .%1 file specified.").arg(QStringLiteral("transform")));
    }

    updateToolbarIconSize();
    m_mainToolBar->addSeparator();
    installHelp();
    m_mainToolBar->addAction(m_helpAction);

    buildPanes();
    if (store) {
        const QList<int> widths = store->splitterWidths();
        if (widths.size() == 3)
            m_mainSplitter->setSizes(widths);
    }

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);

    auto *toolTipLevels = new QActionGroup(this);
    toolTipLevels->setExclusive(true);
    toolTipLevels->addAction(m_viewToolTipsOff);
    toolTipLevels->addAction(m_viewToolTipsBrief);
    toolTipLevels->addAction(m_viewToolTipsDetailed);

    applyViewSettings();
    applyTheme();

    const QLocale locale = store ? store->locale() : QLocale::system();
    if (locale != QLocale()) {
        QLocale::setDefault(locale);
        setLocale(locale);
    }

    if (!m_commandLineMode)
        showWithGeometry();
    onEnableTwoScreenMode();
    connectActions();
    connectPanes();
    connectSceneSignals();
    installShortcuts();

    if (Application *app = application()) {
        auto folder = [store](const char *key) {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            return store ? store->value(QLatin1String(key), documents).toString() : documents;
        };
        // The setters take a path inside the folder; the trailing "/." names the folder itself.
        app->setLastDocDir(folder("last_doc_dir") + QStringLiteral("/."));
        app->setLastDataDir(folder("last_data_dir"));
        app->setLastOutputDataDir(folder("last_output_data_dir") + QStringLiteral("/."));
    }
    updateWindowTitle();
    if (metaObject()->indexOfSlot("onUpdateRecentDocs()") >= 0)
        QMetaObject::invokeMethod(this, "onUpdateRecentDocs", Qt::DirectConnection);

    if (store && store->logPaneShown() != m_viewLogAction->isChecked())
        m_viewLogAction->setChecked(store->logPaneShown());

    QCoreApplication::processEvents();
    if (!m_commandLineMode)
        chooseStartDocument();
    refreshAfterStart();

    const QList<QMenu *> menus = m_menuBar->findChildren<QMenu *>();
    for (QMenu *menu : menus)
        copyToolTipsToStatusTips(menu);
    appendShortcutsToTips();

    if (!m_commandLineMode) {
        if (store && store->storeKind() == Settings::IniFile && application()) {
            const QString iniPath = application()->iniFilePath();
            const QFileInfo ini(iniPath);
            const bool writable = ini.exists() ? ini.isWritable()
                                               : QFileInfo(ini.absolutePath()).isWritable();
            if (!writable) {
                criticalMessageBox(
                    this, tr("Cannot write preferences to '%1'.\nMake sure the file and folder "
                             "have write permission\nor store 'Preferences' in the %2.")
                              .arg(iniPath, tr("Windows System Registry")));
            }
        }
        QTimer::singleShot(2000, this, &MainWindow::onAutoCheckForUpdates);
        auto *themeTimer = new QTimer(this);
        themeTimer->setObjectName(QStringLiteral("themeTimer"));
        connect(themeTimer, SIGNAL(timeout()), this, SLOT(onUpdateUITheme()));
        themeTimer->start(5000);
    }
}

MainWindow::~MainWindow()
{
    if (documentHooks() == this)
        setDocumentHooks(nullptr);
    m_undoTimer.stop();
    // A command-line run ends without writing back the window's settings.
    Settings *store = settings();
    if (store && !m_commandLineMode) {
        store->incrementSessions();
        if (Application *app = application()) {
            store->setValue(QStringLiteral("last_doc_dir"), app->lastDocDir());
            store->setValue(QStringLiteral("last_data_dir"), app->lastDataDir());
            store->setValue(QStringLiteral("last_output_data_dir"), app->lastOutputDataDir());
        }
        if (m_mainSplitter)
            store->setSplitterWidths(m_mainSplitter->sizes().mid(0, 3));
        store->setLogPaneShown(m_viewLogAction->isChecked());
    }
    clearUndoHistory();
    m_itemPane = nullptr;
    m_logPane = nullptr;
    m_actionPane = nullptr;
    m_graphPane = nullptr;
    m_statusBar = nullptr;
}

QString MainWindow::documentPath() const
{
    return m_documentPath;
}

void MainWindow::readStartSettings()
{
    Settings *store = settings();
    if (!store)
        return;
    store->setLocale(store->locale());
    if (Application *app = application()) {
        const QFont uiFont = store->uiFont();
        if (uiFont != app->defaultFont())
            QApplication::setFont(uiFont);
    }
    if (!store->totalRowsProcessedStartDate().isValid())
        store->setTotalRowsProcessedStartDate(QDate::currentDate());
    Dataset::optimizeFor = store->optimizeFor();
}

void MainWindow::applyCommandLine(const CommandLineOptions &options)
{
    m_commandLineMode = options.commandLineMode;
    m_verbosity = options.verbosity;
    m_aliasOverrides = options.aliasOverrides;
    m_newWindow = options.newWindow;
    if (!options.documentPath.isEmpty())
        m_commandLineDocument = QFileInfo(options.documentPath).absoluteFilePath();
}

void MainWindow::buildPanes()
{
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    setCentralWidget(m_mainSplitter);

    m_actionPane = new QLabel(tr("Inputs, transforms and outputs\nwill be listed here."),
                              m_mainSplitter);
    m_actionPane->setObjectName(QStringLiteral("actionPane"));
    static_cast<QLabel *>(m_actionPane)->setAlignment(Qt::AlignCenter);
    static_cast<QLabel *>(m_actionPane)->setWordWrap(true);
    m_actionPane->setMinimumWidth(100);

    m_scene = new GraphScene(this);
    m_scene->setBackgroundBrush(applicationCanvasColors()->color(CanvasBackground));

    m_centerSplitter = new QSplitter(Qt::Vertical, m_mainSplitter);
    m_centerSplitter->setObjectName(QStringLiteral("centerSplitter"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    m_centerSplitter->setSizePolicy(policy);

    m_graphPane = new GraphPane(m_scene, m_centerSplitter);
    m_logPane = new QPlainTextEdit(m_centerSplitter);
    m_logPane->setObjectName(QStringLiteral("logPane"));
    m_logPane->setReadOnly(true);
    m_logPane->setVisible(m_viewLogAction->isChecked());

    m_itemPane = new QLabel(tr("Select an item to see its options and data."), m_mainSplitter);
    m_itemPane->setObjectName(QStringLiteral("itemPane"));
    static_cast<QLabel *>(m_itemPane)->setAlignment(Qt::AlignCenter);
    static_cast<QLabel *>(m_itemPane)->setWordWrap(true);
    m_itemPane->setMinimumWidth(100);
}

void MainWindow::applyViewSettings()
{
    Settings *store = settings();
    if (!store)
        return;
    m_viewCommentsAction->setChecked(store->showComments());
    m_viewChangesAction->setChecked(store->showChanges());
    m_viewWarningsAction->setChecked(store->showWarnings());
    // Following the desktop's dark theme needs a platform theme that reports it.
    m_viewToggleThemeAction->setEnabled(QGuiApplication::platformName() != "offscreen"
                                        && QGuiApplication::platformName() != "minimal");
    switch (store->showCenterPaneTips()) {
    case 0:
        m_viewToolTipsOff->setChecked(true);
        break;
    case 1:
        m_viewToolTipsBrief->setChecked(true);
        break;
    default:
        m_viewToolTipsDetailed->setChecked(true);
        break;
    }
}

QRect MainWindow::centredGeometry(const QRect &available)
{
    const int width = 1400;
    const int height = 900;
    if (available.width() <= width || available.height() <= height)
        return QRect();
    // The available area need not start at (0, 0): a panel at the top or left, or a second
    // screen, moves its origin.
    return QRect(available.x() + (available.width() - width) / 2,
                 available.y() + (available.height() - height) / 2, width, height);
}

void MainWindow::showWithGeometry()
{
    show();
    Settings *store = settings();
    bool restored = false;
    if (store) {
        restoreState(store->value(QStringLiteral("window_state")).toByteArray(), 0);
        restored = restoreGeometry(store->value(QStringLiteral("geometry")).toByteArray());
    }
    if (restored)
        return;
    const QScreen *screen = this->screen();
    const QRect geometry = screen ? centredGeometry(screen->availableGeometry()) : QRect();
    if (geometry.isNull())
        showMaximized();
    else
        setGeometry(geometry);
}

void MainWindow::connectActions()
{
    // Sender, signal and slot by signature, in the order the window wires them. The File
    // commands are connected once their slots exist.
    struct Wire
    {
        QObject *sender;
        const char *signal;
        const char *slot;
    };
    const Wire wires[] = {
        {m_fileNewAction, SIGNAL(triggered()), SLOT(onFileNewAction())},
        {m_fileOpenAction, SIGNAL(triggered()), SLOT(onFileOpenAction())},
        {m_fileOpenRecentAction, SIGNAL(triggered()), SLOT(onFileOpenRecentAction())},
        {m_fileSaveAction, SIGNAL(triggered()), SLOT(onFileSaveAction())},
        {m_fileSaveAsAction, SIGNAL(triggered()), SLOT(onFileSaveAsAction())},
        {m_fileNewWindowAction, SIGNAL(triggered()), SLOT(onFileNewWindowAction())},
        {m_fileNotesAction, SIGNAL(triggered()), SLOT(onFileNotesAction())},
        {m_fileBatchProcessAction, SIGNAL(triggered()), SLOT(onBatchProcessAction())},
        {m_fileCommandLineAction, SIGNAL(triggered()), SLOT(onCommandLineAction())},
        {m_fileExitAction, SIGNAL(triggered()), SLOT(onFileExitAction())},
        {m_editUndoAction, SIGNAL(triggered()), SLOT(onEditUndo())},
        {m_editRedoAction, SIGNAL(triggered()), SLOT(onEditRedo())},
        {m_editSnapToGridAction, SIGNAL(toggled(bool)), SLOT(onSnapToGridToggled(bool))},
        {m_editSelectAllAction, SIGNAL(triggered()), SLOT(onEditSelectAllAction())},
        {m_editCutAction, SIGNAL(triggered()), SLOT(onEditCutAction())},
        {m_editCopyAction, SIGNAL(triggered()), SLOT(onEditCopyAction())},
        {m_editPasteAction, SIGNAL(triggered()), SLOT(onEditPasteAction())},
        {m_editDeleteAction, SIGNAL(triggered()), SLOT(onEditDeleteAction())},
        {m_editLocaleAction, SIGNAL(triggered()), SLOT(onEditLocale())},
        {m_editPreferencesAction, SIGNAL(triggered()), SLOT(onEditPreferences())},
        {m_runAutoAction, SIGNAL(toggled(bool)), SLOT(onRunAutoToggled(bool))},
        {m_runEverythingAction, SIGNAL(triggered()), SLOT(onRunEverythingAction())},
        {m_runChangedAction, SIGNAL(triggered()), SLOT(onRunChangesAction())},
        {m_runSelectedAction, SIGNAL(triggered()), SLOT(onRunSelectedAction())},
        {m_runStopAction, SIGNAL(triggered()), SLOT(onRunStopAction())},
        {m_viewZoomFitAction, SIGNAL(toggled(bool)), SLOT(onZoomToFitToggled(bool))},
        {m_viewZoomInAction, SIGNAL(triggered()), SLOT(onZoomIn())},
        {m_viewZoomOutAction, SIGNAL(triggered()), SLOT(onZoomOut())},
        {m_viewZoomSelectedAction, SIGNAL(triggered()), SLOT(onZoomSelected())},
        {m_viewFindAction, SIGNAL(triggered()), SLOT(onFind())},
        {m_viewZoomMagnifyAction, SIGNAL(toggled(bool)), SLOT(onMagnifyUnderCursor(bool))},
        {m_viewNodeSummaryAction, SIGNAL(triggered()), SLOT(onViewNodeSummary())},
        {m_viewTimingProfileAction, SIGNAL(toggled(bool)),
         SLOT(onViewTimingProfileToggled(bool))},
        {m_viewCommentsAction, SIGNAL(toggled(bool)), SLOT(onShowCommentsToggled(bool))},
        {m_viewChangesAction, SIGNAL(toggled(bool)), SLOT(onShowChangesToggled(bool))},
        {m_viewWarningsAction, SIGNAL(toggled(bool)), SLOT(onShowWarningsToggled(bool))},
        {m_viewToolTipsDetailed, SIGNAL(toggled(bool)),
         SLOT(onShowCenterToolTipsDetailedToggled(bool))},
        {m_viewToolTipsBrief, SIGNAL(toggled(bool)),
         SLOT(onShowCenterToolTipsBriefToggled(bool))},
        {m_viewToolTipsOff, SIGNAL(toggled(bool)), SLOT(onShowCenterToolTipsOffToggled(bool))},
        {m_viewToolBarAction, SIGNAL(toggled(bool)), SLOT(onToolBarVisibilityToggled(bool))},
        {m_viewActionPaneAction, SIGNAL(toggled(bool)),
         SLOT(onActionPaneVisibilityToggled(bool))},
        {m_viewLogAction, SIGNAL(toggled(bool)), SLOT(onLogPaneVisibilityToggled(bool))},
        {m_viewItemPaneAction, SIGNAL(toggled(bool)), SLOT(onItemPaneVisibilityToggled(bool))},
        {m_viewTwoScreensAction, SIGNAL(toggled(bool)), SLOT(onTwoScreenModeToggled(bool))},
        {m_viewToggleThemeAction, SIGNAL(triggered()), SLOT(onToggleUITheme())},
        {m_viewCompareHeadersAction, SIGNAL(triggered()), SLOT(onCompareHeaders())},
        {m_viewCompareDataAction, SIGNAL(triggered()), SLOT(onCompareDatasets())},
        {m_helpAction, SIGNAL(triggered()), SLOT(onHelp())},
        {m_helpAboutAction, SIGNAL(triggered()), SLOT(onHelpAbout())},
        {m_helpIntroVideoAction, SIGNAL(triggered()), SLOT(onHelpIntroVideo())},
        {m_helpQuickStartAction, SIGNAL(triggered()), SLOT(onHelpQuickStart())},
        {m_helpExpertTipsAction, SIGNAL(triggered()), SLOT(onHelpExpertTips())},
        {m_helpKeyboardShortcutsAction, SIGNAL(triggered()), SLOT(onHelpKeyboardShortcuts())},
        {m_helpFAQAction, SIGNAL(triggered()), SLOT(onHelpFAQ())},
        {m_helpForumAction, SIGNAL(triggered()), SLOT(onHelpForum())},
        {m_helpSupportAction, SIGNAL(triggered()), SLOT(onHelpSupport())},
        {m_helpCheckForUpdatesAction, SIGNAL(triggered()), SLOT(onHelpCheckForUpdates())},
        {m_helpSubscribeToNewsletterAction, SIGNAL(triggered()),
         SLOT(onHelpSubToNewsletter())},
        {m_mainToolBar, SIGNAL(visibilityChanged(bool)), SLOT(onToolBarVisibilityChanged())},
        {m_mainSplitter, SIGNAL(splitterMoved(int,int)), SLOT(onHSplitterMoved(int,int))},
    };
    for (const Wire &wire : wires) {
        // SLOT() prefixes the signature with a code digit.
        const QByteArray slot = QMetaObject::normalizedSignature(wire.slot + 1);
        if (metaObject()->indexOfSlot(slot.constData()) < 0)
            continue;
        connect(wire.sender, wire.signal, this, wire.slot);
    }
}

void MainWindow::connectPanes()
{
    // The action pane, item pane and log pane stand-ins have no signals yet; their
    // connections come with the panes.
    connect(m_graphPane, SIGNAL(zoomButtonClicked()), this, SLOT(onZoomButtonClicked()));
    connect(m_graphPane, SIGNAL(typedCharInNote(QChar)), this, SLOT(onAppendToNote(QChar)));
    connect(m_graphPane, &GraphPane::zoomChanged, this, [this]() {
        m_viewZoomInAction->setEnabled(m_graphPane->canZoomIn());
        m_viewZoomOutAction->setEnabled(m_graphPane->canZoomOut());
        m_viewZoomFitAction->setChecked(m_graphPane->autoFit());
    });
    connect(qApp, SIGNAL(screenAdded(QScreen*)), this, SLOT(onEnableTwoScreenMode()));
    connect(qApp, SIGNAL(screenRemoved(QScreen*)), this, SLOT(onEnableTwoScreenMode()));
    connect(QGuiApplication::clipboard(), SIGNAL(dataChanged()), this,
            SLOT(onClipboardChanged()));
    connect(&m_undoTimer, SIGNAL(timeout()), this, SLOT(onProcessUndoRedoChanges()));
}

void MainWindow::connectSceneSignals()
{
    GraphScene *scene = m_scene;
    connect(scene, SIGNAL(selectionChanged()), this, SLOT(onGraphSelectionChanged()));
    connect(scene, SIGNAL(doubleClickNode()), this, SLOT(onShowNodeFullscreen()));
    connect(scene, SIGNAL(nodesAdded()), this, SLOT(onNodesChanged()));
    connect(scene, SIGNAL(nodeDataChanged(Node*)), this, SLOT(onNodeDataChanged(Node*)));
    connect(scene, SIGNAL(nodeParametersChanged(TransformNode*)), this,
            SLOT(onNodeParameterChanged(TransformNode*)));
    connect(scene, SIGNAL(nodesDeleted()), this, SLOT(onNodesChanged()));
    connect(scene, SIGNAL(nodesPosChanged()), this, SLOT(onNodesPosChanged()));
    connect(scene, SIGNAL(completedTransforms()), this, SLOT(onCompletedTransforms()));
    if (metaObject()->indexOfSlot("onFileOpen(QString)") >= 0)
        connect(scene, SIGNAL(fileOpen(QString)), this, SLOT(onFileOpen(QString)));
    connect(scene, SIGNAL(showStatusBarMessage(QString)), this,
            SLOT(onShowStatusBarMessage(QString)));
    connect(scene, SIGNAL(showWarningMessage(QString)), this,
            SLOT(onShowWarningMessage(QString)));
    connect(scene, SIGNAL(showCriticalMessage(QString)), this,
            SLOT(onShowCriticalMessage(QString)));
    connect(scene, SIGNAL(showTempMessage(QString)), this, SLOT(onShowTempMessage(QString)));
    connect(scene, SIGNAL(showLogMessage(QString)), this, SLOT(onShowLogMessage(QString)));
    connect(scene, SIGNAL(nodeProcessed(Node*)), this, SLOT(onShowLogMessage(Node*)));
    connect(scene, SIGNAL(showProgress(int)), this, SLOT(onShowProgress(int)));
    connect(scene, SIGNAL(allowUserInteraction(bool)), this, SLOT(onAllowUserInteraction(bool)));
    connect(scene, SIGNAL(nodesAdded()), m_graphPane, SLOT(onNodesAdded()));
    connect(scene, SIGNAL(nodesDeleted()), m_graphPane, SLOT(onNodesDeleted()));
}

void MainWindow::chooseStartDocument()
{
    Settings *store = settings();
    QString startPath = m_documentPath;
    if (startPath.isEmpty())
        startPath = m_commandLineDocument;
    if (startPath.isEmpty() && !m_newWindow && store) {
        switch (store->openPreviousAtStart()) {
        case 1: { // open the previous document
            const QString previous = store->previousPath();
            if (!previous.isEmpty()) {
                startPath = QFileInfo(previous).isRelative()
                                ? QDir(Application::programFolder()).filePath(previous)
                                : previous;
            }
            break;
        }
        case 2: // show the Open Recent window
            // The Open Recent window comes with the recent-documents commands.
            break;
        default:
            break;
        }
    }
    if (startPath.isEmpty() || !QFileInfo::exists(startPath) || startPath == m_documentPath)
        return;
    if (metaObject()->indexOfSlot("onFileOpen(QString)") >= 0)
        QMetaObject::invokeMethod(this, "onFileOpen", Qt::DirectConnection,
                                  Q_ARG(QString, startPath));
}

void MainWindow::refreshAfterStart()
{
    updateActionsForItems();
    m_graphPane->onZoomToFit();
    m_viewZoomInAction->setEnabled(m_graphPane->canZoomIn());
    m_viewZoomOutAction->setEnabled(m_graphPane->canZoomOut());
    m_viewZoomFitAction->setChecked(m_graphPane->autoFit());
    {
        const QSignalBlocker blocker(m_viewToolBarAction);
        m_viewToolBarAction->setChecked(m_mainToolBar->isVisibleTo(this));
    }
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    m_editPasteAction->setEnabled(mime && !mime->data(TransformMimeType).isEmpty());
}
