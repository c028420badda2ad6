/*
 * Builds real main windows on the offscreen platform and compares what they show, enable and store
 * with fixed expectations. main() prepares a temporary application folder with an ini file and a
 * small question file, creates the Application, hands it the transform catalog and only then runs
 * the tests. Settings are cleared before every test function, and a test that needs start values
 * stores them before it constructs its window. Windows are local variables, so the destructor has
 * run before the next test, and two tests close a block early to check what it leaves behind.
 */
#include "mainwindow/additemcontroller.h"
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/viewstatecontroller.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/windowhooks.h"
#include "graph/memorylimit.h"
#include "transforms/registry.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace
{

// Path of main()'s temporary folder, set before the Application receives it. The folder is deleted
// when the QTemporaryDir in main() goes out of scope.
QString s_windowAppFolder;

// Texts of the visible entries of a menu, "-" for separators.
QStringList entries(const QMenu *menu)
{
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        // Hidden actions leave no trace in the list, which is how menusAndToolbar() notices that
        // commands have been taken out of a menu.
        if (action->isVisible())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

} // namespace

// The main window's construction: menus, toolbar, tips, shortcuts and the settings it
// starts from, on the offscreen platform.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menusAndToolbar();
    void tips();
    void shortcuts();
    void everyCommandIsWired();
    void installsHooks();
    void toolTipLevelsAreExclusive();
    void startSettings_data();
    void startSettings();
    void toolbarIconSize_data();
    void toolbarIconSize();
    void centredGeometry_data();
    void centredGeometry();
    void screenshot();
};

// Qt Test calls this before every test function and again before each data row, so the row for
// code 7 does not see what the row for code 2 stored. A failed comparison here also keeps the test
// function itself from running.
void TestMainWindow::init()
{
    settings()->clear();
    QCOMPARE(settings()->storeKind(), int(Settings::IniFile));
}

void TestMainWindow::menusAndToolbar()
{
    MainWindow window(QStringList{"quarrow"});
    QStringList titles;
    const QList<QAction *> menus = window.m_menuBar->actions();
    for (const QAction *menu : menus)
        titles.append(menu->text());
    // The list comparison covers number, order and text, including the ampersand that marks the
    // mnemonic letter.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Run", "&View", "&Help"}));

    // Auto Run is on, so the three run commands are not in the Run menu.
    QStringList run = entries(window.m_menuRun);
    // Separators are dropped here so that only the commands and their order count. The File menu
    // below is compared with its separators in place.
    run.removeAll("-");
    QCOMPARE(run, (QStringList{"&Auto Run", "S&top Run"}));
    QCOMPARE(entries(window.m_menuFile),
             (QStringList{"&New", "&Open...", "Open &Recent...", "&Recent", "-", "New &Window", "-",
                          "No&tes...", "-", "&Save", "Save &As...", "-", "&Batch Process...",
                          "&Command Line...", "-", "E&xit"}));
    QCOMPARE(entries(window.menuShowToolTips), (QStringList{"&Off", "&Brief", "&Detailed"}));

    // The form's toolbar entries, then a separator, the "How Do I?" button and Help.
    const QList<QAction *> tools = window.m_mainToolBar->actions();
    // Positions 0 to 22 are the 23 entries of the form, 23 is the separator, 24 the question
    // button and 25 Help, which makes 26. A new toolbar entry shifts the fixed positions below as
    // well as this count.
    QCOMPARE(tools.size(), 26);
    QCOMPARE(tools.at(0), window.m_fileNewAction);
    QCOMPARE(tools.at(22), window.m_editDeleteAction);
    QVERIFY(tools.at(23)->isSeparator());
    QCOMPARE(tools.at(25), window.m_helpAction);
    // isVisible() also requires visible parents, and this test does not call show(), so the check
    // relies on the window having shown itself during construction.
    QVERIFY(window.m_mainToolBar->isVisible());
    QVERIFY(window.m_viewToolBarAction->isChecked());
    QVERIFY(!window.m_mainToolBar->isFloatable());

    QVERIFY(window.m_runAutoAction->isChecked());
    QVERIFY(window.isAutoRunChecked());
    // In a new window nothing is running and nothing has been changed, so Stop and Undo both start
    // disabled.
    QVERIFY(!window.m_runStopAction->isEnabled());
    QVERIFY(window.m_editSnapToGridAction->isChecked());
    QVERIFY(!window.m_editUndoAction->isEnabled());
    // A tool button shows iconText(). Qt derives it from the action's text unless it is set, so
    // the short label is checked on its own.
    QCOMPARE(window.m_viewLogAction->iconText(), QStringLiteral("Log pane"));
    QVERIFY(!window.m_fileSaveAction->icon().isNull());
    QVERIFY(!window.m_editCutAction->icon().isNull());
    QVERIFY(window.m_fileSaveAsAction->icon().isNull());
}

void TestMainWindow::tips()
{
    MainWindow window(QStringList{"quarrow"});
    // The key is formatted with NativeText because its spelling depends on the platform. Where
    // Ctrl+S is written that way, the expected tip ends in "(Ctrl+S)".
    const QString save = QStringLiteral("Save the current .transform document. (%1)")
                             .arg(QKeySequence("Ctrl+S").toString(QKeySequence::NativeText));
    QCOMPARE(window.m_fileSaveAction->toolTip(), save);
    QCOMPARE(window.m_fileSaveAction->statusTip(), save);
    // Not on the toolbar: the tip without a shortcut, also as status tip.
    const QString saveAs =
        QStringLiteral("Save the current .transform document to a different name/location.");
    QCOMPARE(window.m_fileSaveAsAction->toolTip(), saveAs);
    QCOMPARE(window.m_fileSaveAsAction->statusTip(), saveAs);
    // Actions of submenus get their status tips too.
    QCOMPARE(window.m_viewToolTipsBrief->statusTip(),
             QStringLiteral("Show brief center pane tool tips."));
    // On the toolbar without a shortcut: unchanged.
    QCOMPARE(window.m_runAutoAction->toolTip(), QStringLiteral("Automatically run changes."));
}

void TestMainWindow::shortcuts()
{
    MainWindow window(QStringList{"quarrow"});
    // In "Ctrl++" the second plus is the key itself, and the doubled backslash is a C++ escape for
    // a single one.
    const QList<QPair<QAction *, QString>> expected = {
        {window.m_editUndoAction, "Ctrl+Z"},       {window.m_editRedoAction, "Ctrl+Y"},
        {window.m_editLocaleAction, "Ctrl+Alt+L"}, {window.m_viewZoomMagnifyAction, "Ctrl+M"},
        {window.m_runStopAction, "Ctrl+\\"},       {window.m_runEverythingAction, "F5"},
        {window.m_viewZoomInAction, "Ctrl++"},     {window.m_editDeleteAction, "Del"},
    };
    for (const auto &pair : expected)
        QCOMPARE(pair.first->shortcut(), QKeySequence(pair.second));

    // Ctrl+D, Alt+Left/Right, Ctrl+1-9, Ctrl+Shift+1-9, Ctrl+arrows and Ctrl+K.
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    // The groups listed above add up as 1 + 2 + 9 + 9 + 4 + 1 = 26.
    QCOMPARE(shortcuts.size(), 26);
    QSet<QKeySequence> keys;
    for (const QShortcut *shortcut : shortcuts) {
        // With the application context a key works whichever window of the program is active, not
        // just when a certain widget has the focus.
        QCOMPARE(shortcut->context(), Qt::ApplicationShortcut);
        keys.insert(shortcut->key());
    }
    // The set drops duplicates, so 26 keys from 26 shortcuts means no two share one. Qt reports a
    // shared key as ambiguous instead of activating either shortcut.
    QCOMPARE(keys.size(), 26);
    QVERIFY(keys.contains(QKeySequence("Ctrl+D")));
    QVERIFY(keys.contains(QKeySequence("Ctrl+Shift+9")));
    QVERIFY(keys.contains(QKeySequence(Qt::ALT + Qt::Key_Left)));
}

// A command whose wire is missing would do nothing at all when chosen. Menus and toolbars
// listen to their actions too, so the check is for a connection to the window itself or one
// of its controllers (disconnect reports whether there was one).
void TestMainWindow::everyCommandIsWired()
{
    MainWindow window(QStringList{"quarrow"});
    // Batch Process checks the empty document and says why it cannot run.
    static QString message;
    // The lambda captures nothing and can still write to the message because that variable is
    // static.
    MainWindow::setDocumentMessageHandler([](const QString &text) { message = text; });
    // This has to come before the loop below, which cuts the connections the trigger needs.
    window.m_fileBatchProcessAction->trigger();
    // The handler belongs to the class, not to this window, so it would stay set for later tests.
    // It is reset before the comparison because a failing QCOMPARE leaves the function at once.
    MainWindow::setDocumentMessageHandler(nullptr);
    QCOMPARE(message, QStringLiteral("There must be at least 1 file input for batch processing."));

    const QList<QObject *> receivers = {&window, window.documentController(),
                                        window.runController(), window.addItemController(),
                                        window.viewStateController()};
    // Null for signal and slot matches every connection between the two objects. The call stands
    // left of the || so that it runs for each receiver even after one has matched. The check uses
    // up what it finds: asking twice about the same sender would give false the second time.
    auto disconnectFromWindow = [&receivers](QObject *sender) {
        bool any = false;
        for (QObject *receiver : receivers)
            any = QObject::disconnect(sender, nullptr, receiver, nullptr) || any;
        return any;
    };
    const QList<QAction *> absent = {window.m_helpCheckForUpdatesAction};
    QCOMPARE(window.m_viewCompareHeadersAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    QCOMPARE(window.m_viewCompareDataAction->shortcut(), QKeySequence(QStringLiteral("Alt+D")));
    int checked = 0;
    // The search is recursive and also finds actions Qt creates itself, such as a toolbar's toggle
    // action. The name prefix in the loop keeps those out.
    const QList<QAction *> actions = window.findChildren<QAction *>();
    for (QAction *action : actions) {
        // The form's commands; submenu entries open their menu.
        if (!action->objectName().startsWith(QLatin1String("m_")) || action->menu())
            continue;
        // Commands not built are absent: hidden, without shortcut or connection.
        if (absent.contains(action)) {
            QVERIFY2(!action->isVisible() && action->shortcut().isEmpty(),
                     qPrintable(action->objectName()));
            QVERIFY2(!disconnectFromWindow(action), qPrintable(action->objectName()));
            continue;
        }
        ++checked;
        QVERIFY2(disconnectFromWindow(action), qPrintable(action->objectName()));
    }
    // Guards against an empty pass: if the prefix stopped matching, the loop would check nothing
    // and still succeed.
    QVERIFY(checked > 50);
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    QVERIFY(!shortcuts.isEmpty());
    for (QShortcut *shortcut : shortcuts) {
        QVERIFY2(disconnectFromWindow(shortcut), qPrintable(shortcut->key().toString()));
    }
}

void TestMainWindow::installsHooks()
{
    // Establishes that no earlier window has left its hooks behind, so the values seen in the
    // block below come from this window.
    QCOMPARE(windowHooks(), nullptr);
    {
        MainWindow window(QStringList{"quarrow"});
        QCOMPARE(mainWindow(), &window);
        // The window is an object of several base classes, and a base part may lie at another
        // address than the whole. The cast yields the pointer of the matching type for the
        // comparison.
        QCOMPARE(windowHooks(), static_cast<WindowHooks *>(&window));
        QCOMPARE(memoryLimitHandler(), static_cast<MemoryLimitHandler *>(&window));
        // Auto Run starts checked, so it is switched off and on again to show that the global
        // query follows the action both ways.
        window.m_runAutoAction->setChecked(false);
        QVERIFY(!isAutoRunOn());
        window.m_runAutoAction->setChecked(true);
        QVERIFY(isAutoRunOn());
        QCOMPARE(currentDocumentPath(), QString());
        // No recent documents are recorded yet: the submenu offers none.
        QVERIFY(!window.m_fileRecentDocsMenu->isEnabled());
    }
    // The block has ended and the window is destroyed, so the globals must no longer point at it.
    QCOMPARE(mainWindow(), nullptr);
    QCOMPARE(windowHooks(), nullptr);
    QCOMPARE(memoryLimitHandler(), nullptr);
}

void TestMainWindow::toolTipLevelsAreExclusive()
{
    MainWindow window(QStringList{"quarrow"});
    QVERIFY(window.m_viewToolTipsDetailed->isChecked());
    // trigger() acts like a user's choice from the menu, so both the exclusive check marks and the
    // stored level, 1 for Brief, are expected to follow.
    window.m_viewToolTipsBrief->trigger();
    QVERIFY(window.m_viewToolTipsBrief->isChecked());
    QVERIFY(!window.m_viewToolTipsDetailed->isChecked());
    QVERIFY(!window.m_viewToolTipsOff->isChecked());
    QCOMPARE(settings()->showCenterPaneTips(), 1);
}

void TestMainWindow::startSettings_data()
{
    QTest::addColumn<int>("tips");
    QTest::addColumn<bool>("comments");
    QTest::addColumn<bool>("logPane");
    QTest::newRow("off, no comments, log pane") << 0 << false << true;
    QTest::newRow("brief") << 1 << true << false;
    // A stored level of 9 is neither 0 nor 1, so startSettings() expects Detailed checked and the
    // other two clear.
    QTest::newRow("unknown level is detailed") << 9 << true << false;
}

void TestMainWindow::startSettings()
{
    QFETCH(int, tips);
    QFETCH(bool, comments);
    QFETCH(bool, logPane);
    // The values go in before the window exists because its constructor reads them.
    settings()->setShowCenterPaneTips(tips);
    settings()->setShowComments(comments);
    settings()->setLogPaneShown(logPane);
    {
        MainWindow window(QStringList{"quarrow"});
        QCOMPARE(window.m_viewToolTipsOff->isChecked(), tips == 0);
        QCOMPARE(window.m_viewToolTipsBrief->isChecked(), tips == 1);
        QCOMPARE(window.m_viewToolTipsDetailed->isChecked(), tips != 0 && tips != 1);
        QCOMPARE(window.m_viewCommentsAction->isChecked(), comments);
        QCOMPARE(window.m_viewLogAction->isChecked(), logPane);
        QCOMPARE(window.findChild<QWidget *>("logPane")->isVisible(), logPane);
        // Flips the state so that the value stored at the end differs from the one stored at the
        // start. In the first row it goes from true to false, and without the flip an unwritten
        // setting would pass unnoticed.
        window.m_viewLogAction->toggle();
    }
    // The destructor stores the log pane's state and counts the session.
    QCOMPARE(settings()->logPaneShown(), !logPane);
    // init() cleared the count before this row, so one window's lifetime must leave exactly 1.
    QCOMPARE(settings()->sessions(), 1);
}

void TestMainWindow::toolbarIconSize_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pixels");
    QTest::newRow("small") << 0 << 16;
    QTest::newRow("medium") << 1 << 24;
    QTest::newRow("large") << 2 << 32;
    // A code outside 0 to 2 falls back to the medium size, so 7 gives 24 pixels just as 1 does.
    QTest::newRow("unknown") << 7 << 24;
}

void TestMainWindow::toolbarIconSize()
{
    QFETCH(int, code);
    QFETCH(int, pixels);
    settings()->setToolbarIconSize(code);
    MainWindow window(QStringList{"quarrow"});
    QCOMPARE(window.m_mainToolBar->iconSize(), QSize(pixels, pixels));
}

void TestMainWindow::centredGeometry_data()
{
    // An empty expected rectangle means the window is to be maximised. The fixed 1400 x 900
    // applies only when the available area is larger in both directions. The margins are halved
    // and added to the area's corner: 1920 x 1080 gives (1920 - 1400) / 2 = 260 and (1080 - 900) /
    // 2 = 90, while 1401 x 901 leaves one pixel, which halves to 0.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("exactly 1400 x 900 is maximised") << QRect(0, 0, 1400, 900) << QRect();
    QTest::newRow("too narrow") << QRect(0, 0, 1400, 1200) << QRect();
    QTest::newRow("too low") << QRect(0, 0, 2000, 900) << QRect();
    QTest::newRow("1401 x 901") << QRect(0, 0, 1401, 901) << QRect(0, 0, 1400, 900);
    QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QRect(260, 90, 1400, 900);
    QTest::newRow("panel at the top, second screen")
        << QRect(1920, 40, 1920, 1040) << QRect(1920 + 260, 40 + 70, 1400, 900);
}

void TestMainWindow::centredGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(ViewStateController::centredGeometry(available), expected);
}

void TestMainWindow::screenshot()
{
    MainWindow window(QStringList{"quarrow"});
    window.resize(1100, 600);
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    window.m_menuFile->popup(window.mapToGlobal(QPoint(0, window.m_menuBar->height())));
    // Lets the pending resize, layout and show events take effect before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    // The image is measured in device pixels and the window in logical ones. A window of 1100 x
    // 600 gives 2200 x 1200 at a ratio of 2.
    QCOMPARE(image.size(), window.size() * window.devicePixelRatioF());
    // The image is written as a file would be, where it leaves nothing behind.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(image.save(folder.filePath("mainwindow.png")));
    window.m_menuFile->close();
}

int main(int argc, char **argv)
{
    // Declared before the Application so that it is destroyed after it, and the folder exists for
    // as long as the program uses it.
    QTemporaryDir appFolder;
    s_windowAppFolder = appFolder.path();
    // An ini file beside the "program" keeps the test away from the user's settings.
    QFile ini(appFolder.filePath("quarrow.ini"));
    // Opening for writing creates the file, and an empty one is enough. On failure the program
    // ends with 1 before any test runs.
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // One question, so that the toolbar holds the How Do I? button.
    QFile howDoI(appFolder.filePath("howdoi.txt"));
    if (!howDoI.open(QIODevice::WriteOnly) || howDoI.write("all^How do I sort rows?^Sort\n") < 0)
        return 1;
    howDoI.close();
    // Qt chooses its platform plugin while the application object is constructed, so the variable
    // must be set before that. It replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_windowAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindow test;
    // qExec() returns the number of failed tests, so the exit code is 0 only when all of them
    // pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
