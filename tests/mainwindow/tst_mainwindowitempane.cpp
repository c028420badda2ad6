/*
 * Drives a MainWindow on the offscreen platform and checks how its item pane follows the selected
 * node, the run commands and the document. Each test builds its own window; the last loads a
 * document from a temporary folder, the others fill the scene through addItems with a source
 * joined to a transform and already run. Edits typed in the panel wait before they reach the node,
 * so several tests check the state both before and after the command that flushes them. The main
 * function prepares a settings folder and the Application before the tests start, and init resets
 * the settings before each one.
 */
#include "mainwindow/documentcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "editors/localedialog.h"
#include "editors/localewidget.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/transformnode.h"
#include "mainwindow/runcontroller.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"
#include "transforms/registry.h"
#include "widgets/columncombobox.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/gettingstarteddialog.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/stubitem.h"
#include "support/testtransform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
// Holds only the path. The folder itself belongs to the QTemporaryDir in main, which removes it
// when main returns.
QString s_itemPaneAppFolder;
}

// The item pane inside the window: the selection, full screen, the Locale command and the
// flush of waiting panel edits before the document is saved or asked about.
class TestMainWindowItemPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void selectionShowsPanel();
    void altRightFocusesFirstOption();
    void localeCommandSetsDocumentLocale();
    void maybeSaveFlushesWaitingComment();
    void runFromMenuRefreshesPanel();
    void newDocumentProcessesThenRemovesPanel();
    void storedPivotShownBeforeRunAndRowsAfter();

private:
    // Borrowed pointers to nodes in the window's scene. They must not be used once the window is
    // gone or its document has been replaced, since a new document empties the scene.
    struct Items {
        StubItem *source;
        TransformNode *transform;
    };
    static Items addItems(MainWindow &window);
};

// Qt Test calls this before every test function, so settings left by one test do not reach the
// next. The two tip keys are written after the clear, so they are true whichever test runs.
void TestMainWindowItemPane::init()
{
    settings()->clear();
    for (const char *key : {"tip_edit_transform", "tip_help_transform"})
        settings()->setCachedValue(QLatin1String(key), true);
}

// Builds the smallest graph with a result: one column "a" with the single value "1", feeding a
// transform. Neither node is selected on return, so the pane starts without a panel.
TestMainWindowItemPane::Items TestMainWindowItemPane::addItems(MainWindow &window)
{
    auto *source = new StubItem(QStringLiteral("source"), true);
    source->setData({"a"}, {{"1"}});
    window.scene()->addItem(source);
    source->connectToScene(window.scene());
    auto *transform = new TestTransform();
    transform->createParameters({source}, false);
    auto *item = new TransformNode(transform);
    item->setPos(240, 0);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    auto *connection = new Connection(source, item);
    window.scene()->addItem(connection);
    // The paths are updated after setPos has moved the transform and the connection is in the
    // scene.
    Connection::updatePaths({source, item});
    item->setUpstream(true);
    // Running here gives both nodes status 2, the starting point that the status checks in the
    // tests rely on.
    window.scene()->run(RunEverything, true);
    return {source, item};
}

void TestMainWindowItemPane::selectionShowsPanel()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    QVERIFY(!window.itemPane()->itemWidget());
    items.transform->setSelected(true);
    QVERIFY(window.itemPane()->itemWidget());
    // The cast gives QCOMPARE two operands of the same type.
    QCOMPARE(window.itemPane()->itemWidget()->item(), static_cast<Node *>(items.transform));
    window.onShowNodeFullscreen();
    QVERIFY(window.itemPane()->itemWidget()->isFullscreen());
    window.itemPane()->leaveFullscreen();
    QVERIFY(!window.itemPane()->itemWidget()->isFullscreen());
    // The transform is not deselected first. Selecting a graphics item from code adds it to the
    // selection, and the panel has to go all the same.
    items.source->setSelected(true);
    QVERIFY(!window.itemPane()->itemWidget());
}

// Alt+Right gives the keyboard to the panel's first option editor; without a panel it does
// nothing.
void TestMainWindowItemPane::altRightFocusesFirstOption()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    const Items items = addItems(window);
    // Focus is put in the centre first, so the next call, made with no panel, starts from a known
    // place outside the pane.
    window.onCenterPaneFocus();
    window.onRightPaneFocus();
    QVERIFY(!window.itemPane()->isAncestorOf(window.focusWidget()));
    items.transform->setSelected(true);
    ItemWidget *panel = window.itemPane()->itemWidget();
    QVERIFY(panel);
    window.onRightPaneFocus();
    QVERIFY(window.focusWidget());
    QVERIFY(panel->isAncestorOf(window.focusWidget()));
    QLayoutItem *first = panel->optionsForm()->itemAt(0, QFormLayout::FieldRole);
    // A form row that spans both columns has no item in the field role, so its editor is looked up
    // in the spanning role instead.
    if (!first)
        first = panel->optionsForm()->itemAt(0, QFormLayout::SpanningRole);
    QVERIFY(first && first->widget());
    // An editor made of several widgets may pass focus to an inner one. isAncestorOf is false for
    // the widget itself, so both cases are tested.
    QVERIFY(window.focusWidget() == first->widget() ||
            first->widget()->isAncestorOf(window.focusWidget()));
}

void TestMainWindowItemPane::localeCommandSetsDocumentLocale()
{
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const QLocale before;
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // With Auto run on, a new run could replace the status 0 that the locale change is expected to
    // leave.
    window.m_runAutoAction->setChecked(false);
    QVERIFY(items.transform->status() != 0);
    // Queued before the trigger because the dialog blocks inside it. The timer fires in the
    // dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<LocaleDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->m_localeWidget->languageBox()->setCurrentText(
            QLocale::languageToString(QLocale::German));
        dialog->accept();
    });
    window.m_editLocaleAction->trigger();
    QCOMPARE(QLocale(), QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(items.transform->status(), 0);
    QCOMPARE(items.source->status(), 2); // only transform and chart items depend on it
    QVERIFY(window.isWindowModified());
    QLocale::setDefault(before);
}

void TestMainWindowItemPane::maybeSaveFlushesWaitingComment()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    items.transform->setSelected(true);
    ItemWidget *panel = window.itemPane()->itemWidget();
    QVERIFY(panel);
    panel->commentEdit()->setPlainText(QStringLiteral("ask Sam"));
    // Shows that the comment is still waiting. Without this check the test would also pass if
    // typing wrote to the node at once.
    QVERIFY(!window.isWindowModified());
    // The empty handler takes the place of the message to the user, so maybeSave can return with
    // nobody to answer. It is static, so it is reset afterwards for later windows.
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    QVERIFY(window.documentController()->maybeSave());
    MainWindow::setDocumentMessageHandler(nullptr);
    QCOMPARE(items.transform->comment(), QStringLiteral("ask Sam"));
    QVERIFY(window.isWindowModified());
}

void TestMainWindowItemPane::runFromMenuRefreshesPanel()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    window.m_runAutoAction->setChecked(false);
    items.transform->setSelected(true);
    ItemWidget *panel = window.itemPane()->itemWidget();
    QCOMPARE(items.transform->status(), 2);
    // Changing the status by hand needs the explicit refresh to reach the label. No refresh
    // follows the run below, so there the new label text has to come from the run itself.
    items.transform->setStatus(0, false);
    panel->refresh();
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("Run to update"));
    window.runController()->onRunEverythingAction();
    QCOMPARE(items.transform->status(), 2);
    QCOMPARE(panel->statusLabel()->text(), items.transform->statusMessage());
}

void TestMainWindowItemPane::newDocumentProcessesThenRemovesPanel()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    items.transform->setSelected(true);
    // QPointer turns null when the widget is deleted, which the last check uses.
    QPointer<ItemWidget> panel = window.itemPane()->itemWidget();
    QVERIFY(panel);
    // Created after addItems, so the run made there is not counted. The count of 1 below therefore
    // belongs to the waiting click, processed once before the nodes go.
    QSignalSpy processed(window.scene(), &GraphScene::nodeProcessed);
    panel->findChild<QCheckBox *>()->click();
    QVERIFY(window.itemPane()->processingTimer()->isActive());
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    window.documentController()->onFileNewAction();
    MainWindow::setDocumentMessageHandler(nullptr);
    QVERIFY(!window.itemPane()->itemWidget());
    QVERIFY(!window.itemPane()->processingTimer()->isActive());
    QCOMPARE(processed.count(), 1);
    QVERIFY(window.scene()->nodes(false).isEmpty());
    // Deferred deletes wait for an event loop, and none runs here, so they are delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!panel);
}

// A reopened document with Auto run off: the Pivot panel shows its stored value column before
// the first run, and the run brings the "Total by" row that the stored keys call for without
// selecting the item again.
void TestMainWindowItemPane::storedPivotShownBeforeRunAndRowsAfter()
{
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("sales.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // The stored Sum value 3 in the document below means the third column here, Amount.
    csv.write("Region,Product,Amount\nNorth,Apple,1\nSouth,Pear,2\n");
    csv.close();
    const QString document = dir.filePath(QStringLiteral("pivot.transform"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The path is percent-encoded and inserted by a single arg call, so sequences such as %2F
    // inside it are not taken for further place markers.
    file.write(
        QStringLiteral("<!DOCTYPE Quarrow>\n<root><meta><version value=\"86\"/>"
                       "<auto_run_on value=\"0\"/></meta><inputs><input medium=\"0\" id=\"1\" "
                       "header=\"1\" path=\"%1\" file_type=\"0\" alias=\"sales\" "
                       "delimiter=\"1\" pos_v12=\"100&#31;100\"/></inputs><transforms>"
                       "<transform id=\"2\" name=\"Pivot\" pos_v12=\"300&#31;100\"><parameters>"
                       "<parameter name=\"Rows\" type=\"22\" value=\"2\"/>"
                       "<parameter name=\"Columns\" type=\"22\" value=\"1\"/>"
                       "<parameter name=\"Sum\" type=\"0\" value=\"3\"/>"
                       "<parameter name=\"Summarize_As\" type=\"6\" value=\"Average\"/>"
                       "</parameters></transform></transforms><outputs/><charts/><notes/>"
                       "<connections><connection start_id=\"1\" end_id=\"2\"/></connections>"
                       "</root>\n")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(csv.fileName())))
            .toUtf8());
    file.close();

    MainWindow window(QStringList{"quarrow"});
    MainWindow::setDocumentMessageHandler([](const QString &) {});
    QVERIFY(window.documentController()->openDocument(document));
    MainWindow::setDocumentMessageHandler(nullptr);
    QVERIFY(!window.isAutoRunChecked());
    // The panel holds off reloading while a modal dialog is open, as the first start's is.
    if (auto *gettingStarted = window.findChild<GettingStartedDialog *>())
        gettingStarted->close();
    QVERIFY(!QApplication::activeModalWidget());
    TransformNode *pivot = nullptr;
    // Keeps the first transform node found and passes over the input node, for which the cast
    // gives null.
    for (Node *node : window.scene()->nodes(false))
        pivot = pivot ? pivot : dynamic_cast<TransformNode *>(node);
    QVERIFY(pivot);
    pivot->setSelected(true);
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    QVERIFY(panel);
    auto *values = qobject_cast<SingleColumnFilteredWidget *>(panel->findEditor("Sum"));
    auto *summarize = qobject_cast<QComboBox *>(panel->findEditor("Summarize_As"));
    QWidget *totalBy = panel->findEditor("Total_Type");
    QVERIFY(values && summarize && totalBy);
    // Column names are not known before the first run, so the stored 3 appears as a placeholder in
    // a disabled box. After the run the same entry reads "Amount" and the box is enabled.
    QCOMPARE(values->itemText(values->currentIndex()), QStringLiteral("column 3 (unknown)"));
    QVERIFY(!values->columnBox()->isEnabled());
    QCOMPARE(summarize->currentText(), QStringLiteral("Average"));

    window.runController()->onRunEverythingAction();
    QCOMPARE(pivot->status(), int(StatusDone));
    // The same panel object must survive the run; the editor pointers fetched before it are used
    // again below.
    QCOMPARE(window.itemPane()->itemWidget(), panel);
    QCOMPARE(values->itemText(values->currentIndex()), QStringLiteral("Amount"));
    QVERIFY(values->columnBox()->isEnabled());
    // The window is never shown in this test, so isVisible would be false. isVisibleTo asks
    // whether the row would appear if the panel did.
    QVERIFY(totalBy->isVisibleTo(panel));
    QVERIFY(totalBy->isEnabled());
}

// Written out by hand because Application takes the settings folder as an argument. The folder is
// declared before the application, so it is destroyed after it.
int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_itemPaneAppFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt chooses its platform plugin while the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_itemPaneAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowItemPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowitempane.moc"
