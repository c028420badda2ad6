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
#include "widgets/delayededitplaintextedit.h"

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

private:
    struct Items {
        StubItem *source;
        TransformNode *transform;
    };
    static Items addItems(MainWindow &window);
};

void TestMainWindowItemPane::init()
{
    settings()->clear();
    for (const char *key : {"tip_edit_transform", "tip_help_transform"})
        settings()->setCachedValue(QLatin1String(key), true);
}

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
    Connection::updatePaths({source, item});
    item->setUpstream(true);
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
    QCOMPARE(window.itemPane()->itemWidget()->item(), static_cast<Node *>(items.transform));
    window.onShowNodeFullscreen();
    QVERIFY(window.itemPane()->itemWidget()->isFullscreen());
    window.itemPane()->leaveFullscreen();
    QVERIFY(!window.itemPane()->itemWidget()->isFullscreen());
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
    if (!first)
        first = panel->optionsForm()->itemAt(0, QFormLayout::SpanningRole);
    QVERIFY(first && first->widget());
    QVERIFY(window.focusWidget() == first->widget() ||
            first->widget()->isAncestorOf(window.focusWidget()));
}

void TestMainWindowItemPane::localeCommandSetsDocumentLocale()
{
    const QLocale before;
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    window.m_runAutoAction->setChecked(false);
    QVERIFY(items.transform->status() != 0);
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
    QVERIFY(!window.isWindowModified());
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
    QPointer<ItemWidget> panel = window.itemPane()->itemWidget();
    QVERIFY(panel);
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!panel);
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_itemPaneAppFolder = appFolder.path();
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_itemPaneAppFolder);
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowItemPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowitempane.moc"
