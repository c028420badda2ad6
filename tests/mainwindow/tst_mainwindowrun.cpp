// Running from the window: the Run menu and toolbar with Auto run off, the run status, Stop and
// the lock of the window during a run, closing during a run, the log pane, the status bar and
// its item counts, the window title and icon, and the auto-recovery file.

#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/environment.h"
#include "document/autorecovery.h"
#include "document/documentfile.h"
#include "document/documentreader.h"
#include "editors/verifyrulesparameterwidget.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "mainwindow/logpane.h"
#include "mainwindow/nodestatuswidget.h"
#include "mainwindow/runcontroller.h"
#include "mainwindow/statusbar.h"
#include "output/outputnode.h"
#include "support/stubitem.h"
#include "transform/parameter.h"
#include "transform/records/verifyrule.h"
#include "transforms/registry.h"
#include "widgets/gettingstarteddialog.h"
#include "widgets/tablewidget.h"
#include "widgets/verifyruleswidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace
{

QString s_runAppFolder;
QStringList s_documentMessages;
QStringList s_offers;
QList<bool> s_offerAnswers;

QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

void recordDocumentMessage(const QString &text)
{
    s_documentMessages << text;
}

bool answerOffer(const QString &text)
{
    s_offers << text;
    return s_offerAnswers.isEmpty() ? false : s_offerAnswers.takeFirst();
}

} // namespace

class TestMainWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void autoRunOffShowsRunCommands();
    void runShortcutWorksWithAutoRunOff();
    void multipleFilesBeforeAndAfterTheFirstSave_data();
    void multipleFilesBeforeAndAfterTheFirstSave();
    void runStatus_data();
    void runStatus();
    void stopLocksAndEndsRun();
    void stopWithAutoRunOn();
    void closeDuringRun();
    void closeStoresWindowState();
    void logPaneKeepsLastLines();
    void logPaneButtons();
    void runLogsItemLines();
    void statusCounts_data();
    void statusCounts();
    void clickingCountSelects();
    void countsFollowEdits();
    void memoryFigureFollowsRunsAndNew();
    void memoryLabel_data();
    void memoryLabel();
    void progressIcon();
    void progressShowsAndHides();
    void progressFollowsRunningItem();
    void titles_data();
    void titles();
    void unavailableCommandsHidden();
    void gettingStartedDefaultWorks_data();
    void gettingStartedDefaultWorks();
    void statusMessageStays();
    void recoverySaveWhenDue();
    void failureSaveWritesAutoRunOff();
    void orphanOfferedNewestFirst();
    void unreadableOrphanKept();
    void recoveredDocumentNamedAsUsers_data();
    void recoveredDocumentNamedAsUsers();
    void keysDuringRunKeptWithFocus_data();
    void keysDuringRunKeptWithFocus();
    void keysTypedWhileKeptKeysAreHandedOverWaitTheirTurn();
    void verifyValueClickedDuringRunTakesTheKeys_data();
    void verifyValueClickedDuringRunTakesTheKeys();
    void fileKeysDuringRunActWhenItEnds_data();
    void fileKeysDuringRunActWhenItEnds();
    void saveDuringRunMadeOnceTheRunIsOver_data();
    void saveDuringRunMadeOnceTheRunIsOver();

private:
    // A source item at x feeding nothing, added to the window's scene.
    static StubItem *addStub(MainWindow &window, const QString &label, double x);
    static void setAutoRun(MainWindow &window, bool on);
    static InputNode *addInput(GraphScene *scene);
    // An orphaned recovery file; documentPath the user's document it copies (empty: a file
    // of earlier versions, which names itself).
    static QString writeOrphan(const QString &name, const QDateTime &modified,
                               const QString &documentPath = QString());
};

void TestMainWindowRun::init()
{
    settings()->clear();
    for (const char *key :
         {"tip_edit_transform", "tip_help_transform", "tip_select_multiple", "tip_how_do_I",
          "tip_connection_movie", "tip_run_unprocessed", "tip_transform_button"})
        settings()->setCachedValue(QLatin1String(key), true);
    // The first-start dialog would take the keys the tests press.
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    resetGraphGlobals();
    StubItem::processedOrder().clear();
    s_documentMessages.clear();
    s_offers.clear();
    s_offerAnswers.clear();
    MainWindow::setDocumentMessageHandler(&recordDocumentMessage);
    DocumentController::setRecoveryOfferAnswer(&answerOffer);
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({QStringLiteral("QRWAutoRecovery*")}, QDir::Files))
        QFile::remove(temp.filePath(name));
}

void TestMainWindowRun::cleanup()
{
    setAutoRecoveryClock({});
    setMemoryUsageReader({});
    stopRequested = false;
}

StubItem *TestMainWindowRun::addStub(MainWindow &window, const QString &label, double x)
{
    auto *item = new StubItem(label, true);
    item->setPos(x, 0);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    return item;
}

void TestMainWindowRun::setAutoRun(MainWindow &window, bool on)
{
    window.m_runAutoAction->setChecked(on);
}

InputNode *TestMainWindowRun::addInput(GraphScene *scene)
{
    auto *source = new InputNode(FormatDelimited, QStringLiteral("a\n1\n"));
    source->setHeader(true);
    scene->addItem(source);
    source->connectToScene(scene);
    return source;
}

void TestMainWindowRun::multipleFilesBeforeAndAfterTheFirstSave_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("auto run off, F5") << false;
    QTest::newRow("auto run on") << true;
}

// A "Multiple files" output naming its files by relative paths, in a document not saved yet,
// says so once (not once per row) and fails; once the document is saved it is to do again, and
// the next run writes its files beside the document. The save itself runs nothing, Auto run
// on or off.
void TestMainWindowRun::multipleFilesBeforeAndAfterTheFirstSave()
{
    QFETCH(bool, autoRun);
    MainWindow window;
    setAutoRun(window, autoRun);
    OutputNode::setMultiFileConfirmHook([](const QString &) { return true; });
    auto *input = new InputNode(FormatDelimited, QStringLiteral("file,n\na.csv,1\na.csv,2\n"
                                                                "b.csv,3\nb.csv,4\n"));
    input->setHeader(true);
    window.scene()->addItem(input);
    input->connectToScene(window.scene());
    window.m_runEverythingAction->trigger();
    auto *output = new OutputNode(FormatDelimited, QString(), QString(), QStringLiteral("out"));
    output->setPos(300, 0);
    window.scene()->addItem(output);
    output->connectToScene(window.scene());
    window.scene()->addItem(new Connection(input, output));
    Connection::updatePaths({input, output});
    output->setSingleOrMulti(MultipleFiles);
    output->setFilesColumn(input->dataset()->columnRef(ColumnIndex(0)));

    window.scene()->run(RunEverything, true);
    QCOMPARE(output->status(), int(StatusError));
    const QStringList warnings = output->warnings();
    QCOMPARE(warnings.filter(QStringLiteral("Relative file path")).size(), 1);
    QVERIFY(warnings.contains(QStringLiteral("4 row(s) not written to any file")));

    QTemporaryDir folder;
    QVERIFY(
        window.documentController()->saveAsPath(folder.filePath(QStringLiteral("d.transform"))));
    QCOMPARE(output->status(), int(StatusToDo));
    // Whatever the save posted is handled: the output still waits and wrote nothing.
    QCoreApplication::processEvents();
    QCOMPARE(output->status(), int(StatusToDo));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("a.csv"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("b.csv"))));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"d.transform"});
    // The next run: F5, or with Auto run on the run an edit starts.
    if (autoRun)
        window.scene()->runChangesIfAutoRun();
    else
        window.m_runEverythingAction->trigger();
    QTRY_COMPARE(output->status(), int(StatusDone));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("a.csv"))));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("b.csv"))));
    OutputNode::setMultiFileConfirmHook({});
}

void TestMainWindowRun::autoRunOffShowsRunCommands()
{
    MainWindow window;
    window.setWindowModified(false);
    const QStringList autoMenu = actionTexts(window.m_menuRun->actions());
    QCOMPARE(autoMenu, (QStringList{"&Auto Run", "-", "S&top Run"}));

    setAutoRun(window, false);
    QCOMPARE(actionTexts(window.m_menuRun->actions()),
             (QStringList{"&Auto Run", "-", "Run &Unprocessed", "Run &Selected", "Run &All", "-",
                          "S&top Run"}));
    const QList<QAction *> toolBar = window.m_mainToolBar->actions();
    const int stop = toolBar.indexOf(window.m_runStopAction);
    QCOMPARE(toolBar.indexOf(window.m_runChangedAction), stop - 2);
    QCOMPARE(toolBar.indexOf(window.m_runSelectedAction), stop - 1);
    // Auto run is stored in the document.
    QVERIFY(window.isWindowModified());

    setAutoRun(window, true);
    QCOMPARE(actionTexts(window.m_menuRun->actions()), autoMenu);
    QVERIFY(!window.m_mainToolBar->actions().contains(window.m_runChangedAction));
    QVERIFY(!window.m_mainToolBar->actions().contains(window.m_runSelectedAction));
}

void TestMainWindowRun::runShortcutWorksWithAutoRunOff()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    setAutoRun(window, false);
    StubItem *item = addStub(window, QStringLiteral("a"), 0);
    window.runController()->onUpdateRunStatus();
    QVERIFY(window.m_runChangedAction->isEnabled());
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(item->workCount, 1);
    QCOMPARE(item->status(), int(StatusDone));
    QTest::keyClick(&window, Qt::Key_F5);
    QCOMPARE(item->workCount, 2);
}

void TestMainWindowRun::runStatus_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("runAll");
    QTest::addColumn<bool>("runUnprocessed");
    QTest::addColumn<bool>("runSelected");
    // status -1: no item.
    QTest::newRow("auto run on, item to do and selected")
        << true << int(StatusToDo) << true << false << false << false;
    QTest::newRow("empty canvas") << false << -1 << false << false << false << false;
    QTest::newRow("item to do") << false << int(StatusToDo) << false << true << true << false;
    QTest::newRow("item done, selected")
        << false << int(StatusDone) << true << true << false << true;
    QTest::newRow("item in error") << false << int(StatusError) << false << true << true << false;
}

void TestMainWindowRun::runStatus()
{
    QFETCH(bool, autoRun);
    QFETCH(int, status);
    QFETCH(bool, selected);
    MainWindow window;
    setAutoRun(window, false);
    if (status >= 0) {
        StubItem *item = addStub(window, QStringLiteral("a"), 0);
        item->setStatus(status, false);
        item->setSelected(selected);
    }
    setAutoRun(window, autoRun);
    // Switching Auto run on ran the item; put its state back for the status.
    if (status >= 0)
        window.scene()->nodes(false).first()->setStatus(status, false);
    window.runController()->onUpdateRunStatus();
    QTEST(window.m_runEverythingAction->isEnabled(), "runAll");
    QTEST(window.m_runChangedAction->isEnabled(), "runUnprocessed");
    QTEST(window.m_runSelectedAction->isEnabled(), "runSelected");
}

void TestMainWindowRun::stopLocksAndEndsRun()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    setAutoRun(window, false);
    StubItem *first = addStub(window, QStringLiteral("first"), 0);
    StubItem *second = addStub(window, QStringLiteral("second"), 300);
    {
        // A document of one input item on the clipboard, ready to paste.
        QTemporaryDir folder;
        GraphScene copied;
        addInput(&copied);
        const QString path = folder.filePath(QStringLiteral("copy.transform"));
        QString errorText;
        QVERIFY(saveDocument(nullptr, &copied, path, QString(), true, BatchSettings(), errorText));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("application/quarrow-transformfile"), file.readAll());
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    window.onClipboardChanged();
    for (Node *node : window.scene()->nodes(false))
        node->setSelected(true);
    window.updateSelectionStatus();
    QVERIFY(window.m_editPasteAction->isEnabled());
    QVERIFY(window.m_editCutAction->isEnabled());

    bool checked = false;
    first->duringWork = [&](StubItem *) {
        checked = true;
        QVERIFY(window.scene()->isBusy());
        QVERIFY(window.m_runStopAction->isEnabled());
        for (QAction *action :
             {window.m_editCutAction, window.m_editPasteAction, window.m_editDeleteAction,
              window.m_runEverythingAction, window.m_runChangedAction, window.m_fileSaveAction})
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QVERIFY(!window.m_menuEdit->menuAction()->isEnabled());
        QVERIFY(window.m_menuRun->menuAction()->isEnabled());
        QVERIFY(!window.graphPane()->isEnabled());
        // The editing shortcuts are dead during the run.
        QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window.scene()->nodes(false).size(), 2);
        QTest::keyClick(&window, Qt::Key_Backslash, Qt::ControlModifier);
        QVERIFY(stopRequested);
    };
    window.m_runEverythingAction->trigger();
    QVERIFY(checked);
    QCOMPARE(window.scene()->nodes(false).size(), 2);
    QCOMPARE(first->status(), int(StatusDone));
    QCOMPARE(second->status(), int(StatusToDo));
    QVERIFY(!stopRequested);
    QVERIFY(!window.m_runStopAction->isEnabled());
    QVERIFY(window.m_editCutAction->isEnabled());
    QVERIFY(window.m_editPasteAction->isEnabled());
    QVERIFY(window.m_menuEdit->menuAction()->isEnabled());
    QVERIFY(window.graphPane()->isEnabled());
    QVERIFY(window.m_runChangedAction->isEnabled());

    first->duringWork = nullptr;
    window.m_runChangedAction->trigger();
    QCOMPARE(second->status(), int(StatusDone));
    QCOMPARE(first->workCount, 1);
    QCOMPARE(second->workCount, 1);
    QVERIFY(!window.m_runChangedAction->isEnabled());
}

void TestMainWindowRun::stopWithAutoRunOn()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    StubItem *first = addStub(window, QStringLiteral("first"), 0);
    StubItem *second = addStub(window, QStringLiteral("second"), 300);
    window.setWindowModified(false);
    int runs = 0;
    first->duringWork = [&](StubItem *) {
        ++runs;
        window.m_runStopAction->trigger();
        QVERIFY(!window.m_runAutoAction->isChecked());
        QCOMPARE(window.statusBarWidget()->currentMessage(), QStringLiteral("Run stopped by user"));
        // Stop switched Auto run off during the run: the commands are there at once.
        QVERIFY(window.m_menuRun->actions().contains(window.m_runChangedAction));
        QVERIFY(window.isWindowModified());
    };
    window.scene()->runChangesIfAutoRun();
    QCOMPARE(runs, 1);
    QCOMPARE(second->status(), int(StatusToDo));
    QVERIFY(settings()->value(QStringLiteral("tip_restart_auto_run")).toBool());
    QVERIFY(window.m_runChangedAction->isEnabled());
    QVERIFY(!window.m_runStopAction->isEnabled());
}

void TestMainWindowRun::closeDuringRun()
{
    MainWindow window;
    setAutoRun(window, false);
    StubItem *first = addStub(window, QStringLiteral("first"), 0);
    StubItem *second = addStub(window, QStringLiteral("second"), 300);
    bool refused = false;
    first->duringWork = [&](StubItem *) { refused = !window.close(); };
    window.m_runEverythingAction->trigger();
    QVERIFY(refused);
    QCOMPARE(second->status(), int(StatusToDo));
    QVERIFY(window.isVisible());
    // The close goes ahead from the event loop once the run has ended.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!settings()->value(QStringLiteral("geometry")).toByteArray().isEmpty());
}

void TestMainWindowRun::closeStoresWindowState()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.transform"));
    {
        MainWindow window;
        addInput(window.scene());
        QVERIFY(window.documentController()->saveAsPath(path));
        QFile::remove(autoRecoveryFilePath());
        QVERIFY(QFile(autoRecoveryFilePath()).open(QIODevice::WriteOnly));
        QVERIFY(window.close());
    }
    QVERIFY(!settings()->value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QVERIFY(!settings()->value(QStringLiteral("window_state")).toByteArray().isEmpty());
    const QString previous = settings()->previousPath();
    QCOMPARE(QDir::cleanPath(QDir(Application::programFolder()).absoluteFilePath(previous)), path);
    QVERIFY(!QFile::exists(autoRecoveryFilePath()));
}

void TestMainWindowRun::logPaneKeepsLastLines()
{
    LogPane pane;
    pane.resize(400, 200);
    pane.show();
    for (int i = 1; i <= 5001; ++i)
        pane.appendMessage(QStringLiteral("line %1").arg(i));
    QTextDocument *document = pane.textEdit()->document();
    QCOMPARE(document->blockCount(), 5000);
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line 2"));
    QCOMPARE(document->lastBlock().text(), QStringLiteral("line 5001"));
    QVERIFY(!document->isUndoAvailable());
    QScrollBar *bar = pane.textEdit()->verticalScrollBar();
    bar->setValue(0);
    pane.appendMessage(QStringLiteral("more"));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestMainWindowRun::logPaneButtons()
{
    LogPane pane;
    QVERIFY(!pane.clearButton()->isEnabled());
    QVERIFY(!pane.selectAllButton()->isEnabled());
    QVERIFY(!pane.copyButton()->isEnabled());
    pane.appendMessage(QStringLiteral("Started"));
    QVERIFY(pane.clearButton()->isEnabled());
    QVERIFY(pane.selectAllButton()->isEnabled());
    pane.selectAllButton()->click();
    QVERIFY(pane.copyButton()->isEnabled());
    pane.clearButton()->click();
    QVERIFY(pane.textEdit()->document()->isEmpty());
    QVERIFY(!pane.clearButton()->isEnabled());
    QVERIFY(!pane.selectAllButton()->isEnabled());
    QVERIFY(!pane.copyButton()->isEnabled());
}

void TestMainWindowRun::runLogsItemLines()
{
    MainWindow window;
    setAutoRun(window, false);
    StubItem *item = addStub(window, QStringLiteral("a"), 0);
    window.m_runEverythingAction->trigger();
    const QString log = window.logPane()->textEdit()->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Id=%1").arg(item->id())), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Started: ")));
    QVERIFY(log.contains(QStringLiteral("Finished: ")));
    // The run's counts reach the status bar.
    NodeStatusWidget *counts = window.statusBarWidget()->statusCountsWidget();
    QVERIFY(!counts->isHidden());
    QCOMPARE(counts->upToDateLabel->text(), QStringLiteral("1"));
}

void TestMainWindowRun::statusCounts_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shown");
    const QString tail =
        QStringLiteral(".\nClick an icon to select and zoom to items with that status.");
    QTest::newRow("ok, needs, errors")
        << QList<int>{3, 1, 0, 2, 0} << "Item status: 3 ok, 1 needs update, 2 errors" + tail
        << QStringLiteral("11010");
    QTest::newRow("need, warning")
        << QList<int>{0, 2, 1, 0, 0} << "Item status: 2 need update, 1 warning" + tail
        << QStringLiteral("01100");
    QTest::newRow("warnings, error, empty")
        << QList<int>{0, 0, 2, 1, 4} << "Item status: 2 warnings, 1 error, 4 empty" + tail
        << QStringLiteral("00111");
    QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0} << "Item status: " + tail
                             << QStringLiteral("00000");
}

void TestMainWindowRun::statusCounts()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, shown);
    NodeStatusWidget widget;
    widget.setCounts(5, 0, 0, 0, 0);
    widget.setCounts(counts[0], counts[1], counts[2], counts[3], counts[4]);
    if (shown != QStringLiteral("00000"))
        QTEST(widget.toolTip(), "toolTip");
    const QList<QPushButton *> buttons = {widget.upToDateButton, widget.needsUpdateButton,
                                          widget.warningButton, widget.errorButton,
                                          widget.emptyButton};
    QString visible;
    for (QPushButton *button : buttons)
        visible += button->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
    QCOMPARE(visible, shown);
    QCOMPARE(widget.isHidden(), shown == QStringLiteral("00000"));
    widget.setCounts(1234, 0, 0, 0, 0);
    QCOMPARE(widget.upToDateLabel->text(), QStringLiteral("1234"));
}

void TestMainWindowRun::clickingCountSelects()
{
    MainWindow window;
    setAutoRun(window, false);
    StubItem *good = addStub(window, QStringLiteral("good"), 0);
    StubItem *bad = addStub(window, QStringLiteral("bad"), 300);
    bad->failNext = true;
    window.m_runEverythingAction->trigger();
    QCOMPARE(bad->status(), int(StatusError));
    NodeStatusWidget *counts = window.statusBarWidget()->statusCountsWidget();
    QVERIFY(!counts->errorButton->isHidden());
    counts->errorButton->click();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{bad});
    counts->upToDateButton->click();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{good});
}

void TestMainWindowRun::countsFollowEdits()
{
    // The counts change with the items, not only while a run reports progress.
    MainWindow window;
    setAutoRun(window, false);
    // The undo below swaps in another scene: items are found again by id.
    const int fullId = addInput(window.scene())->id();
    auto *empty = new InputNode(FormatDelimited, QStringLiteral("a\n"));
    empty->setHeader(true);
    empty->setPos(300, 0);
    window.scene()->addItem(empty);
    empty->connectToScene(window.scene());
    window.m_runEverythingAction->trigger();
    NodeStatusWidget *counts = window.statusBarWidget()->statusCountsWidget();
    QVERIFY(!counts->emptyButton->isHidden());

    window.scene()->clearSelection();
    empty->setSelected(true);
    window.deleteAction()->trigger();
    QVERIFY(counts->emptyButton->isHidden());
    QCOMPARE(counts->upToDateLabel->text(), QStringLiteral("1"));

    // The undo brings the deleted item back, to be run again; the other keeps its result.
    window.m_editUndoAction->trigger();
    QCOMPARE(counts->upToDateLabel->text(), QStringLiteral("1"));
    QCOMPARE(counts->needsUpdateLabel->text(), QStringLiteral("1"));
    window.m_runEverythingAction->trigger();
    QVERIFY(!counts->emptyButton->isHidden());

    // An up-to-date item with warnings counts as such only while warnings are shown.
    const QList<Node *> items = window.scene()->nodes(false);
    const auto withRows = std::find_if(items.begin(), items.end(),
                                       [fullId](const Node *node) { return node->id() == fullId; });
    QVERIFY(withRows != items.end());
    (*withRows)->addWarning(QStringLiteral("look"));
    window.m_viewWarningsAction->setChecked(true);
    window.m_viewWarningsAction->setChecked(false);
    QVERIFY(counts->warningButton->isHidden());
    QVERIFY(!counts->upToDateButton->isHidden());
    window.m_viewWarningsAction->setChecked(true);
    QVERIFY(!counts->warningButton->isHidden());
    QVERIFY(counts->upToDateButton->isHidden());
}

// The memory figure follows what the user did without waiting for a later heartbeat: a run's
// end (reads included) and File > New both show the memory in use then.
void TestMainWindowRun::memoryFigureFollowsRunsAndNew()
{
    settings()->setCachedValue(QStringLiteral("max_memory_usage"), 4.0);
    double used = 1.0;
    setMemoryUsageReader([&used]() { return used; });
    MainWindow window;
    setAutoRun(window, false);
    window.statusBarWidget()->updateMemoryUsage();
    QLabel *label = window.statusBarWidget()->memoryLabel();
    QCOMPARE(label->text(), QStringLiteral(" Memory usage: 25.0% of 4GB"));

    addInput(window.scene());
    used = 2.0;
    window.m_runEverythingAction->trigger();
    QCOMPARE(label->text(), QStringLiteral(" Memory usage: 50.0% of 4GB"));

    window.setWindowModified(false);
    used = 0.5;
    window.documentController()->onFileNewAction();
    QVERIFY(window.scene()->nodes(false).isEmpty());
    QCOMPARE(label->text(), QStringLiteral(" Memory usage: 12.5% of 4GB"));
}

void TestMainWindowRun::memoryLabel_data()
{
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<double>("used");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::newRow("75 %") << QVariant(4.0) << 3.0 << " Memory usage: 75.0% of 4GB" << true;
    QTest::newRow("below 75 %") << QVariant(4.0) << 2.9 << " Memory usage: 72.5% of 4GB" << false;
    QTest::newRow("tiny") << QVariant(4.0) << 0.001 << " Memory usage: <0.1% of 4GB" << false;
    QTest::newRow("fractional limit")
        << QVariant(2.5) << 0.5 << " Memory usage: 20.0% of 2.5GB" << false;
    QTest::newRow("zero limit") << QVariant(0) << 1.0 << " Memory usage: 25.0% of 4GB" << false;
    QTest::newRow("negative limit")
        << QVariant(-2) << 1.0 << " Memory usage: 25.0% of 4GB" << false;
    QTest::newRow("text limit") << QVariant(QStringLiteral("lots")) << 1.0
                                << " Memory usage: 25.0% of 4GB" << false;
}

void TestMainWindowRun::memoryLabel()
{
    QFETCH(QVariant, limit);
    QFETCH(double, used);
    QFETCH(bool, red);
    settings()->setCachedValue(QStringLiteral("max_memory_usage"), limit);
    setMemoryUsageReader([used]() { return used; });
    StatusBar bar({}, false, false);
    bar.updateMemoryUsage();
    QTEST(bar.memoryLabel()->text(), "text");
    QCOMPARE(bar.memoryLabel()->styleSheet().contains(QStringLiteral("#fc3300")), red);
    QVERIFY(bar.memoryLabel()->toolTip().contains(QStringLiteral("memory used of")));
}

void TestMainWindowRun::progressIcon()
{
    QPixmap plain(128, 128);
    plain.fill(Qt::white);
    const QImage at37 = RunController::progressPixmap(plain, 37).toImage();
    // 37 % of 128 pixels: the green bar ends at x = 46.
    const QColor inBar = at37.pixelColor(46, 64);
    const QColor pastBar = at37.pixelColor(47, 64);
    QVERIFY2(inBar.green() > inBar.red() + 50, qPrintable(inBar.name()));
    QVERIFY(qAbs(pastBar.red() - pastBar.green()) < 5);
    QVERIFY(pastBar.red() < 255);
    QCOMPARE(RunController::progressPixmap(plain, 100).toImage(), plain.toImage());
    QCOMPARE(RunController::progressPixmap(plain, 0).toImage(), plain.toImage());
}

void TestMainWindowRun::progressShowsAndHides()
{
    StatusBar bar({}, false, false);
    bar.show();
    bar.setProgress(40);
    QVERIFY(!bar.progressBar()->isHidden());
    QVERIFY(!bar.heartBeatLabel()->isHidden());
    bar.showSelectedCellsSummary(QStringLiteral("Sum: 3"));
    QVERIFY(bar.memoryLabel()->isHidden());
    bar.setProgress(100);
    QVERIFY(bar.heartBeatLabel()->isHidden());
    QTRY_VERIFY(bar.progressBar()->isHidden());
    QTRY_VERIFY(!bar.memoryLabel()->isHidden());
    QVERIFY(!bar.localeLabel()->isHidden());
    // Every fourth heartbeat phase goes back to the first picture.
    for (int i = 0; i < 4; ++i)
        bar.onHeartBeat();
    QCOMPARE(bar.heartBeatPhase(), 0);
}

// The status bar's progress moves while one item runs, by that item's share of the run: with
// two items, half of the first is 25 % and half of the second 75 %.
void TestMainWindowRun::progressFollowsRunningItem()
{
    MainWindow window;
    setAutoRun(window, false);
    QList<int> shown;
    const auto halfWay = [&](StubItem *item) {
        GraphScene::resetLastPulse();
        item->onProcessed(0.5);
        shown << window.statusBarWidget()->progressBar()->value();
    };
    addStub(window, QStringLiteral("first"), 0)->duringWork = halfWay;
    addStub(window, QStringLiteral("second"), 300)->duringWork = halfWay;
    window.m_runEverythingAction->trigger();
    QCOMPARE(shown, (QList<int>{25, 75}));
    QCOMPARE(window.statusBarWidget()->progressBar()->value(), 100);
}

void TestMainWindowRun::titles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    const QString product = QStringLiteral("Quarrow ") + versionText();
    QTest::newRow("unsaved") << QString() << product;
    QTest::newRow("saved") << QStringLiteral("/data/sales.transform")
                           << "sales.transform - " + product;
    QTest::newRow("folder only") << QStringLiteral("/data/") << product;
}

void TestMainWindowRun::titles()
{
    QFETCH(QString, path);
    QTEST(MainWindow::windowTitleText(path), "title");
}

void TestMainWindowRun::unavailableCommandsHidden()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quarrow %1[*]").arg(versionText()));
    // Preferences are built; the update check needs a service address, which is not set.
    QVERIFY(window.m_editPreferencesAction->isVisible());
    QCOMPARE(window.m_editPreferencesAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    QVERIFY(!window.m_helpCheckForUpdatesAction->isVisible());
    // The web pages have placeholder addresses in this build.
    QVERIFY(isPlaceholderAddress(webPageAddress(WebPage::FAQ)));
    QVERIFY(!window.m_helpFAQAction->isVisible());
    QVERIFY(!window.statusBarWidget()->feedbackButton());
    QVERIFY(!isPlaceholderAddress(QStringLiteral("https://quarrow.org/faq")));
    QVERIFY(isPlaceholderAddress(QStringLiteral("help@mail.example.com")));
    // No text sends the user to a page whose command is hidden.
    QVERIFY(!window.m_helpForumAction->isVisible());
    for (int exponent = 6; exponent <= 13; ++exponent)
        QVERIFY(!RunController::milestoneLine(exponent).contains(QLatin1String("forum")));
}

void TestMainWindowRun::gettingStartedDefaultWorks_data()
{
    QTest::addColumn<bool>("fromWindow");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("advice");
    // The window's build has no video page.
    QTest::newRow("window, no video page") << true << false << "Read the quick start guide"
                                           << "quick start guide";
    QTest::newRow("with a video page")
        << false << true << "Watch the short introduction video (recommended)"
        << "introduction video";
}

// The first-start dialog offers only what can be opened, and its default button is one of
// those.
void TestMainWindowRun::gettingStartedDefaultWorks()
{
    QFETCH(bool, fromWindow);
    QFETCH(bool, video);
    QFETCH(QString, defaultButton);
    QFETCH(QString, advice);
    MainWindow window;
    GettingStartedDialog *dialog = nullptr;
    std::unique_ptr<GettingStartedDialog> own;
    if (fromWindow) {
        settings()->setCachedValue(QStringLiteral("show_getting_started"), true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showGettingStartedOnce();
        dialog = window.findChild<GettingStartedDialog *>();
    } else {
        own = std::make_unique<GettingStartedDialog>(nullptr, true);
        dialog = own.get();
    }
    QVERIFY(dialog);
    QCOMPARE(dialog->videoButton() != nullptr, video);
    QList<QPushButton *> defaults;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isDefault())
            defaults << button;
    QCOMPARE(defaults.size(), 1);
    QCOMPARE(defaults.first()->text(), defaultButton);
    bool adviceFound = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        adviceFound = adviceFound || label->text().contains(advice);
    QVERIFY(adviceFound);
    if (fromWindow)
        dialog->close();
}

void TestMainWindowRun::statusMessageStays()
{
    MainWindow window;
    window.onShowStatusBarMessage(QStringLiteral("Loaded 3 rows"));
    QTest::qWait(2100);
    QCOMPARE(window.statusBarWidget()->currentMessage(), QStringLiteral("Loaded 3 rows"));
}

void TestMainWindowRun::recoverySaveWhenDue()
{
    MainWindow window;
    addInput(window.scene());
    window.setWindowModified(true);
    const QString path = autoRecoveryFilePath();
    QVERIFY(!QFile::exists(path));
    {
        UndoStep step(QStringLiteral("edit"));
    }
    QVERIFY(QFile::exists(path));

    auto overwrite = [&path]() {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("stale");
    };
    auto content = [&path]() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    overwrite();
    const QDateTime start = QDateTime::currentDateTime();
    setAutoRecoveryClock([start]() { return start.addSecs(59); });
    {
        UndoStep step(QStringLiteral("edit"));
    }
    QCOMPARE(content(), QByteArray("stale"));
    setAutoRecoveryClock([start]() { return start.addSecs(62); });
    {
        UndoStep step(QStringLiteral("edit"));
    }
    QVERIFY(content().contains("<"));

    // Nothing is written for a document without changes.
    QFile::remove(path);
    window.setWindowModified(false);
    {
        UndoStep step(QStringLiteral("edit"));
    }
    QVERIFY(!QFile::exists(path) || window.isWindowModified());
}

void TestMainWindowRun::failureSaveWritesAutoRunOff()
{
    MainWindow window;
    QVERIFY(window.isAutoRunChecked());
    addInput(window.scene());
    window.setWindowModified(true);
    QVERIFY(window.documentController()->saveAutoRecoveryOnFailure());
    // Written within the last second: not again.
    QVERIFY(!window.documentController()->saveAutoRecoveryOnFailure());

    GraphScene scene;
    QString notes, errorText, messages, locale;
    BatchSettings batch;
    bool autoRunOn = true, newer = false, pathsChanged = false;
    QVERIFY2(loadDocument(autoRecoveryFilePath(), &scene, notes, batch, autoRunOn, errorText,
                          messages, newer, locale, pathsChanged),
             qPrintable(errorText));
    QVERIFY(!autoRunOn);
    QCOMPARE(scene.nodes(false).size(), 1);
}

QString TestMainWindowRun::writeOrphan(const QString &name, const QDateTime &modified,
                                       const QString &documentPath)
{
    GraphScene scene;
    addInput(&scene);
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QString errorText;
    if (!saveDocument(nullptr, &scene, path, QString(), true, BatchSettings(), errorText,
                      documentPath))
        return QString();
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
}

void TestMainWindowRun::orphanOfferedNewestFirst()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString older =
        writeOrphan(QStringLiteral("QRWAutoRecovery_999999991.transform"), now.addSecs(-7200));
    const QString newer =
        writeOrphan(QStringLiteral("QRWAutoRecovery_999999992.transform"), now.addSecs(-120));
    QVERIFY(!older.isEmpty() && !newer.isEmpty());
    s_offerAnswers = {false, true};
    MainWindow window;
    QCOMPARE(s_offers.size(), 2);
    QCOMPARE(s_offers.at(0), QStringLiteral("An automatic recovery file was created 2 minute(s) "
                                            "ago. Do you wish to open it?"));
    QVERIFY(s_offers.at(1).contains(QStringLiteral("2 hour(s)")));
    // The older copy was opened as an unsaved, modified document and taken over.
    QCOMPARE(window.scene()->nodes(false).size(), 1);
    QVERIFY(window.documentPath().isEmpty());
    QVERIFY(window.isWindowModified());
    QVERIFY(!QFile::exists(older));
    QVERIFY(QFile::exists(autoRecoveryFilePath()));
    QVERIFY(QFile::exists(newer));
}

void TestMainWindowRun::unreadableOrphanKept()
{
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("QRWAutoRecovery_999999993.transform"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }
    s_offerAnswers = {true};
    MainWindow window;
    QCOMPARE(s_offers.size(), 1);
    QCOMPARE(s_documentMessages.size(), 1);
    QVERIFY(s_documentMessages.first().contains(QDir::toNativeSeparators(path)));
    QVERIFY(QFile::exists(path));
    QVERIFY(window.scene()->nodes(false).isEmpty());
}

void TestMainWindowRun::recoveredDocumentNamedAsUsers_data()
{
    QTest::addColumn<QString>("userDocument");
    QTest::addColumn<bool>("writtenByRecoverySave");
    QTest::newRow("saved document") << QStringLiteral("sales/report.transform") << true;
    QTest::newRow("never saved") << QString() << true;
    QTest::newRow("file of an earlier version") << QString() << false;
}

// A recovered document is named as the user's own (the questions on opening, Save As, the
// next recovery copy), while it still has no path of its own: saving asks where.
void TestMainWindowRun::recoveredDocumentNamedAsUsers()
{
    QFETCH(QString, userDocument);
    QFETCH(bool, writtenByRecoverySave);
    QTemporaryDir dir;
    const QString user =
        userDocument.isEmpty() ? QString() : QDir::toNativeSeparators(dir.filePath(userDocument));
    const QString orphan =
        QDir(QDir::tempPath()).filePath(QStringLiteral("QRWAutoRecovery_999999994.transform"));
    if (writtenByRecoverySave) {
        MainWindow writer;
        addInput(writer.scene());
        if (!user.isEmpty())
            writer.documentController()->setLoadedDocumentPath(user);
        writer.setWindowModified(true);
        QVERIFY(writer.documentController()->saveAutoRecoveryOnFailure());
        QVERIFY(QFile::rename(autoRecoveryFilePath(), orphan));
    } else {
        QVERIFY(!writeOrphan(QFileInfo(orphan).fileName(), QDateTime::currentDateTime()).isEmpty());
    }
    s_offerAnswers = {true};
    MainWindow window;
    QCOMPARE(s_offers.size(), 1);
    QCOMPARE(window.scene()->nodes(false).size(), 1);
    DocumentController *documents = window.documentController();
    QVERIFY(documents->documentPath().isEmpty());
    QCOMPARE(documents->userDocumentPath(), user);
    QVERIFY(window.isWindowModified());
    // The next copy records the same document.
    QFile::remove(autoRecoveryFilePath());
    QVERIFY(documents->saveAutoRecoveryOnFailure());
    GraphScene scene;
    BatchSettings batch;
    DocumentReadResult read;
    QString errorText;
    QVERIFY2(loadDocument(autoRecoveryFilePath(), &scene, batch, read, errorText),
             qPrintable(errorText));
    QCOMPARE(read.recoveredPath, user);
}

void TestMainWindowRun::keysDuringRunKeptWithFocus_data()
{
    QTest::addColumn<bool>("cellMadeAnew");
    QTest::newRow("line edit") << false;
    QTest::newRow("table cell made anew") << true;
}

// Keys typed while a run holds the window are handed, once it ends, to the widget that had
// the focus, which has it again (the same cell when its table was filled anew meanwhile).
void TestMainWindowRun::keysDuringRunKeptWithFocus()
{
    QFETCH(bool, cellMadeAnew);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *host = new QWidget(window.graphPane());
    auto *layout = new QVBoxLayout(host);
    auto *edit = new QLineEdit(host);
    auto *table = new TableWidget(host);
    table->setColumnCount(2);
    table->setRowCount(2);
    const QStringList items{"a", "b", "c"};
    const auto fill = [table, &items] {
        for (int row = 0; row < 2; ++row)
            table->setComboBox(row, 1, items, 0);
    };
    fill();
    layout->addWidget(edit);
    layout->addWidget(table);
    host->show();
    QApplication::processEvents();
    if (cellMadeAnew) {
        // Clicked into, the cell's combo has the focus while the current cell is another.
        table->setCurrentCell(0, 0);
        table->cellWidget(1, 1)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), table->cellWidget(1, 1));
    } else {
        edit->setFocus();
    }

    window.runController()->onAllowUserInteraction(false);
    QVERIFY(!window.graphPane()->isEnabled());
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    if (cellMadeAnew) {
        QTest::keyClick(target, Qt::Key_Down);
        fill();
    } else {
        QTest::keyClicks(target, "dee");
    }
    window.runController()->onAllowUserInteraction(true);
    if (cellMadeAnew) {
        auto *combo = qobject_cast<QComboBox *>(table->cellWidget(1, 1));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(combo));
        QTRY_COMPARE(combo->currentIndex(), 1);
    } else {
        QTRY_COMPARE(edit->text(), QStringLiteral("dee"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    }
    delete host;
}

// The keys kept during a run are handed over one by one, and handling one lets events run
// (an option written, pending events let through): a key typed meanwhile (Tab, on to the next
// row) waits until the kept ones (Down, Down) have reached the cell they were typed at, and
// goes on from there.
void TestMainWindowRun::keysTypedWhileKeptKeysAreHandedOverWaitTheirTurn()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *host = new QWidget(window.graphPane());
    auto *layout = new QVBoxLayout(host);
    auto *table = new TableWidget(host);
    table->setColumnCount(2);
    table->setRowCount(2);
    for (int row = 0; row < 2; ++row) {
        auto *label = new QTableWidgetItem(QStringLiteral("c%1").arg(row));
        label->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, 0, label);
        table->setComboBox(row, 1, {"a", "b", "c", "d"}, 0);
    }
    layout->addWidget(table);
    host->show();
    QApplication::processEvents();
    auto *first = qobject_cast<QComboBox *>(table->cellWidget(0, 1));
    auto *second = qobject_cast<QComboBox *>(table->cellWidget(1, 1));
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(first));

    window.runController()->onAllowUserInteraction(false);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_Down);
    QTest::keyClick(target, Qt::Key_Down);
    // As the first kept key is handled, the window system delivers the Tab typed after.
    bool typed = false;
    connect(first, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [&] {
        if (typed)
            return;
        typed = true;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget *>(&window), Qt::Key_Tab);
    });
    window.runController()->onAllowUserInteraction(true);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(second));
    QVERIFY(typed);
    QCOMPARE(first->currentIndex(), 2);
    QCOMPARE(second->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(second->currentIndex(), 1);
    delete host;
}

void TestMainWindowRun::verifyValueClickedDuringRunTakesTheKeys_data()
{
    QTest::addColumn<bool>("treeMadeAnew");
    QTest::newRow("same tree") << false;
    QTest::newRow("tree made anew by the run") << true;
}

// Right after a tick the Verify tree is greyed while the run goes on: a double-click into the
// ticked rule's value field is kept, and once the run ends the field has the focus with its
// number chosen, and takes the keys typed during the run.
void TestMainWindowRun::verifyValueClickedDuringRunTakesTheKeys()
{
    QFETCH(bool, treeMadeAnew);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    StubItem source;
    source.setData({"name", "amount"}, {{"a", "1"}});
    source.setStatus(StatusDone, false);
    Parameter option(ParameterType::VerifyRules, "Rules", "Verify rules", &source);
    QWidget *host = new QWidget(window.graphPane());
    auto *layout = new QVBoxLayout(host);
    auto *editor = new VerifyRulesParameterWidget(host, &option);
    layout->addWidget(editor);
    VerifyRulesWidget *tree = editor->tree();
    tree->setMinimumHeight(0);
    tree->setFixedHeight(400);
    host->resize(600, 460);
    host->show();
    tree->datasetHeading()->setExpanded(false);
    QTreeWidgetItem *column = tree->columnsHeading()->child(0);
    column->setExpanded(true);
    // "Minimum characters", ticked as a click does: the tree has the focus.
    QTreeWidgetItem *rule = tree->columnRuleRow(column, 15);
    QVERIFY(rule);
    rule->setCheckState(0, Qt::Checked);
    tree->scrollToItem(rule);
    tree->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget *field = tree->itemWidget(rule, 1);
    QVERIFY(field && field->isEnabled());
    const QPoint aimed = field->mapTo(&window, QPoint(field->width() / 3, field->height() / 2));

    window.runController()->onAllowUserInteraction(false);
    QVERIFY(!field->isEnabled());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, aimed);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClicks(target, "12");
    if (treeMadeAnew)
        editor->updateFromParameter();
    window.runController()->onAllowUserInteraction(true);

    rule = tree->columnRuleRow(column = tree->columnsHeading()->child(0), 15);
    QVERIFY(rule);
    field = tree->itemWidget(rule, 1);
    QVERIFY(field);
    auto *line = field->findChild<QLineEdit *>();
    QVERIFY(line);
    QTRY_COMPARE(line->text(), QStringLiteral("12"));
    QVERIFY(QApplication::focusWidget() == field ||
            field->isAncestorOf(QApplication::focusWidget()));
    int stored = -1;
    for (const VerifyRule &held : option.verifyRules().storedColumnRules(source.ref(0))) {
        if (held.code == 15 && held.active)
            stored = held.value.toInt();
    }
    QCOMPARE(stored, 12);
    delete host;
}

void TestMainWindowRun::fileKeysDuringRunActWhenItEnds_data()
{
    QTest::addColumn<QString>("typedBefore");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Ctrl+S") << ""
                            << "Ctrl+S"
                            << "saved";
    QTest::newRow("Ctrl+S pressed again") << ""
                                          << "Ctrl+S,Ctrl+S"
                                          << "saved";
    QTest::newRow("Ctrl+S after typing") << ""
                                         << "x,Ctrl+S"
                                         << "saved";
    QTest::newRow("Ctrl+Q") << ""
                            << "Ctrl+Q"
                            << "closed";
    QTest::newRow("Ctrl+Z") << ""
                            << "Ctrl+Z"
                            << "undone";
    QTest::newRow("Ctrl+Z in a field with typing of its own") << "ab"
                                                              << "Ctrl+Z"
                                                              << "field";
}

// The keys of the File and undo commands pressed while a run holds the window (their actions
// disabled) act when it ends, as they would have then, in the order typed: Save saves the
// document (the status bar says so meanwhile), Exit closes the window, Undo takes the last
// step back, and Ctrl+Z in a field with typing of its own stays the field's.
void TestMainWindowRun::fileKeysDuringRunActWhenItEnds()
{
    QFETCH(QString, typedBefore);
    QFETCH(QString, keys);
    QFETCH(QString, outcome);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.transform"));
    MainWindow window(QStringList{"quarrow"});
    // The desktop's key for quitting, which the offscreen platform leaves unset.
    if (window.m_fileExitAction->shortcut().isEmpty())
        window.m_fileExitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *host = new QWidget(window.graphPane());
    auto *layout = new QVBoxLayout(host);
    auto *edit = new QLineEdit(host);
    layout->addWidget(edit);
    host->show();
    addInput(window.scene());
    QVERIFY(window.documentController()->saveAsPath(path));
    QVERIFY(!window.isWindowModified());
    if (outcome != QLatin1String("closed")) {
        // A change to save or to take back: one more input.
        UndoStep step(QStringLiteral("add"));
        addInput(window.scene());
    }
    QCOMPARE(window.scene()->nodes(false).size(), outcome == QLatin1String("closed") ? 1 : 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, typedBefore);

    window.runController()->onAllowUserInteraction(false);
    QVERIFY(!window.m_fileSaveAction->isEnabled());
    for (const QString &key : keys.split(QLatin1Char(','))) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keySequence(target, QKeySequence(key));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QVERIFY(window.isVisible());
    QCOMPARE(window.scene()->nodes(false).size(), outcome == QLatin1String("closed") ? 1 : 2);
    QCOMPARE(edit->text(), typedBefore);
    if (outcome == QLatin1String("saved"))
        QVERIFY(window.statusBarWidget()->currentMessage().contains(QStringLiteral("saved")));
    window.runController()->onAllowUserInteraction(true);

    if (outcome == QLatin1String("closed")) {
        QTRY_VERIFY(!window.isVisible());
        return;
    }
    if (outcome == QLatin1String("undone")) {
        QTRY_COMPARE(window.scene()->nodes(false).size(), 1);
    } else if (outcome == QLatin1String("field")) {
        QTRY_COMPARE(edit->text(), QString());
        QCOMPARE(window.scene()->nodes(false).size(), 2);
    } else {
        QTRY_VERIFY(!window.isWindowModified());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        QCOMPARE(after.count("<input "), 2);
        // The keys typed before the save reached the field first.
        QCOMPARE(edit->text(),
                 keys.startsWith(QLatin1String("x,")) ? QStringLiteral("x") : QString());
    }
    QVERIFY(window.isVisible());
    delete host;
}

void TestMainWindowRun::saveDuringRunMadeOnceTheRunIsOver_data()
{
    QTest::addColumn<bool>("byKeyDuringRun");
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+S during the run") << true << int(Qt::Key_S);
    QTest::newRow("Save as the run ends") << false << int(Qt::Key_S);
    QTest::newRow("Ctrl+N during the run") << true << int(Qt::Key_N);
}

// A save asked for while a real run holds the scene is made once the run is over, never
// dropped: Ctrl+S pressed during the run (kept with the keys, handed over while the run's end
// lets pending events through and the scene is still busy), or Save triggered in that moment.
// So is a new document asked for by Ctrl+N (on a saved document: no question).
void TestMainWindowRun::saveDuringRunMadeOnceTheRunIsOver()
{
    QFETCH(bool, byKeyDuringRun);
    QFETCH(int, key);
    const bool newDocument = key == Qt::Key_N;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("d.transform"));
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    setAutoRun(window, false);
    addInput(window.scene());
    QVERIFY(window.documentController()->saveAsPath(path));
    if (!newDocument) {
        UndoStep step(QStringLiteral("add"));
        addInput(window.scene())->setPos(0, 300);
    }
    QCOMPARE(window.isWindowModified(), !newDocument);
    GraphScene *scene = window.scene();
    bool pressed = false;
    connect(scene, &GraphScene::showProgress, &window, [&](int percent) {
        if (!byKeyDuringRun || percent != 0 || pressed)
            return;
        pressed = true;
        QVERIFY(scene->isBusy());
        QVERIFY(!window.m_fileSaveAction->isEnabled());
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    });
    bool unwound = false;
    connect(scene, &GraphScene::allowUserInteraction, &window, [&](bool allow) {
        if (!allow)
            return;
        QVERIFY(scene->isBusy());
        if (!byKeyDuringRun) {
            QVERIFY(window.m_fileSaveAction->isEnabled());
            window.m_fileSaveAction->trigger();
            QVERIFY(window.statusBarWidget()->currentMessage().contains(QStringLiteral("saved")));
        }
        QCoreApplication::processEvents();
        unwound = true;
    });
    window.m_runEverythingAction->trigger();
    QCOMPARE(pressed, byKeyDuringRun);
    QVERIFY(unwound);
    QVERIFY(!scene->isBusy());
    if (newDocument) {
        QTRY_VERIFY(window.documentController()->documentPath().isEmpty());
        QVERIFY(window.scene()->nodes(false).isEmpty());
        return;
    }
    QTRY_VERIFY(!window.isWindowModified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("<input "), 2);
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    QTemporaryDir tempFolder;
    s_runAppFolder = appFolder.path();
    // Recovery files of other programs' runs must not be offered here.
    qputenv("TMPDIR", tempFolder.path().toLocal8Bit());
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_runAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowrun.moc"
