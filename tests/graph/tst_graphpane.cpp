// The canvas view: fitting, zoom by wheel and limits, keyboard navigation, tool tips,
// drops, the context and type-ahead menus and the copy question.

#include "app/application.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "canvas/graphpanetooltip.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/overlayitems.h"
#include "support/scenefixture.h"
#include "support/stubitem.h"
#include "transform/transform.h"
#include "transforms/registry.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Filled by main before the Application is built, and passed to it as its folder.
QString s_appFolder;

// The enabled state of each entry of a menu by its text without mnemonics ("" for separators
// and submenus are listed with a trailing ">").
QMap<QString, bool> entries(const QMenu *menu)
{
    // Keyed by text, so two entries with the same text leave only the later one. The map is sorted
    // by key and says nothing about the order of the menu.
    QMap<QString, bool> result;
    for (QAction *action : menu->actions()) {
        // A separator adds no key at all, so looking one up finds nothing.
        if (action->isSeparator())
            continue;
        // Works on a copy of the text, so the action itself keeps its mnemonic.
        QString text = action->text().remove(QLatin1Char('&'));
        if (action->menu())
            text += QStringLiteral(" >");
        result.insert(text, action->isEnabled());
    }
    return result;
}

// Finds the first entry that opens a submenu and has this text once mnemonics are removed. A plain
// action with the same text is passed over, and the result is null when nothing matches. The
// submenu still belongs to the menu searched.
QMenu *submenu(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')) == text)
            return action->menu();
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to supply the
// rows of its namesake. The helpers above the slots are plain private methods, so they are not run
// as tests. Tests that need a view build their own scene and pane, but all share the one
// Application and its settings, so a setting changed in one test is still changed in the next
// unless it is put back.
class TstGraphPane : public QObject
{
    Q_OBJECT

private:
    // The cast gives null unless the running application object is an Application, so these tests
    // depend on main creating one.
    Settings *store() { return qobject_cast<Application *>(qApp)->settings(); }

    // A view of the scene, shown with a fixed size so that fitting has a viewport.
    std::unique_ptr<GraphPane> makePane(GraphScene *scene)
    {
        // The caller owns the pane but the scene stays with the test. The tests declare the scene
        // or fixture before the pane, so the pane is destroyed first and never outlives the scene
        // it shows.
        auto pane = std::make_unique<GraphPane>(scene);
        pane->resize(800, 500);
        pane->show();
        // Positions are taken once the window has its final size.
        if (!QTest::qWaitForWindowExposed(pane.get()))
            qWarning("The canvas view was not exposed.");
        // Works off events still queued after the window appears, so that later position mapping
        // does not use an outdated layout.
        QCoreApplication::processEvents();
        return pane;
    }

    // Sends one wheel event to the centre of the viewport, which is the widget that receives mouse
    // input in a scroll area. A positive delta means the wheel turns forward, and 120 is one notch
    // of an ordinary mouse. Delivery is synchronous, so the zoom factor can be read as soon as
    // this returns.
    void sendWheel(GraphPane *pane, int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPoint centre = pane->viewport()->rect().center();
        QWheelEvent event(QPointF(centre), QPointF(pane->viewport()->mapToGlobal(centre)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane->viewport(), &event);
    }

    // A drag that enters the viewport and drops there (Qt delivers a drop only to the
    // widget that accepted the drag).
    void dragAndDrop(GraphPane *pane, QMimeData *data, const QPoint &at)
    {
        // Both events refer to the caller's data without taking it over, so the caller can keep it
        // on the stack and send it again.
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->viewport(), &drop);
    }

    // Builds commands that do nothing but append a label to the list, so a test can tell which
    // command a menu entry called and in what order. The lambdas hold the bare pointer, so the
    // list must still exist whenever an entry is triggered. Positions are ignored.
    CanvasCommands allCommands(QStringList *calls)
    {
        CanvasCommands k;
        k.inputFromFile = [calls](const QPointF &) { calls->append("file"); };
        k.inputFromFolder = [calls](const QPointF &) { calls->append("folder"); };
        k.inputFromClipboard = [calls](const QPointF &) { calls->append("clipboard"); };
        k.pasteAt = [calls](const QPointF &) { calls->append("paste"); };
        // The index becomes part of the label, so index 1 is recorded as "note1".
        k.addNote = [calls](int i, const QPointF &) { calls->append(QString("note%1").arg(i)); };
        k.outputToFile = [calls]() { calls->append("output"); };
        k.outputToChart = [calls]() { calls->append("chart"); };
        k.addTransform = [calls](Transform *t) { calls->append(t->displayName()); };
        k.duplicateBranch = [calls]() { calls->append("duplicate"); };
        k.connectFromSelected = [calls]() { calls->append("connect"); };
        k.disconnectSelected = [calls]() { calls->append("disconnect"); };
        k.disconnectUpstream = [calls]() { calls->append("disconnect upstream"); };
        k.disconnectDownstream = [calls]() { calls->append("disconnect downstream"); };
        // A fixed answer rather than a recorded call. It decides whether the run entries appear,
        // which contextMenu relies on.
        k.isAutoRunOn = []() { return true; };
        return k;
    }

private slots:
    void fitRectangle_data()
    {
        QTest::addColumn<QRectF>("scene");
        QTest::addColumn<QRectF>("fitted");
        // Both sides are below the minimum of 658.8 x 329.4, so both grow around the centre (50,
        // 25): x = 50 - 658.8 / 2 = -279.4 and y = 25 - 329.4 / 2 = -139.7.
        QTest::newRow("100 x 50") << QRectF(0, 0, 100, 50) << QRectF(-279.4, -139.7, 658.8, 329.4);
        // The sides are treated separately: the width of 1000 is kept with x at 0, and only the
        // height grows to 329.4.
        QTest::newRow("wide, low") << QRectF(0, 0, 1000, 50) << QRectF(0, -139.7, 1000, 329.4);
        // Both sides exceed the minimum, so the rectangle comes back unchanged, including its
        // origin away from zero.
        QTest::newRow("large kept") << QRectF(10, 20, 1000, 600) << QRectF(10, 20, 1000, 600);
    }

    void fitRectangle()
    {
        QFETCH(QRectF, scene);
        QFETCH(QRectF, fitted);
        const QRectF r = GraphPane::fitRect(scene);
        // Decimals such as 658.8 have no exact binary form, so the comparison allows a tiny
        // rounding difference.
        QVERIFY(qAbs(r.x() - fitted.x()) < 1e-9 && qAbs(r.y() - fitted.y()) < 1e-9);
        QVERIFY(qAbs(r.width() - fitted.width()) < 1e-9);
        QVERIFY(qAbs(r.height() - fitted.height()) < 1e-9);
    }

    void smallSceneIsNotBlownUp()
    {
        GraphScene scene;
        scene.setSceneRect(0, 0, 100, 50);
        auto pane = makePane(&scene);
        // Fitting the bare 100 x 50 scene into a view about 800 wide would enlarge it about 8
        // times. With the minimum rectangle the scale is only about 800 / 658.8 = 1.21.
        pane->setAutoZoom(true);
        const QRectF visible = pane->visibleSceneRect();
        // The whole 658.8 x 329.4 rectangle shows, centred on the scene.
        QVERIFY(visible.width() >= 658.8 - 1 && visible.height() >= 329.4 - 1);
        // The centre of the scene is (50, 25). The tolerance of 2 units leaves room for
        // whole-pixel scrolling and viewport edges.
        QVERIFY(qAbs(visible.center().x() - 50) < 2 && qAbs(visible.center().y() - 25) < 2);
        QVERIFY(pane->isAutoZoom());
        // Zooming by hand ends automatic fitting, otherwise the next fit would undo the user's
        // choice.
        pane->onZoomIn();
        QVERIFY(!pane->isAutoZoom());
    }

    void wheel_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected"); // 1 zoomed in, -1 out, 0 unchanged
        // Behaviour 0 zooms only with Ctrl, 1 zooms only without it, and 2 does the same as 1 with
        // the direction reversed. Other values ignore the wheel for zooming. An expected value of
        // 0 covers both scrolling and doing nothing, because the test reads only the scale and the
        // signal.
        QTest::newRow("0 scrolls") << 0 << false << 120 << 0;
        QTest::newRow("0 ctrl forward zooms in") << 0 << true << 120 << 1;
        QTest::newRow("0 ctrl back zooms out") << 0 << true << -120 << -1;
        QTest::newRow("1 forward zooms in") << 1 << false << 120 << 1;
        QTest::newRow("1 ctrl scrolls") << 1 << true << 120 << 0;
        QTest::newRow("2 forward zooms out") << 2 << false << 120 << -1;
        QTest::newRow("2 ctrl scrolls") << 2 << true << -120 << 0;
        QTest::newRow("unknown does nothing") << 7 << false << 120 << 0;
        QTest::newRow("unknown with ctrl too") << 7 << true << 120 << 0;
    }

    void wheel()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, ctrl);
        QFETCH(int, delta);
        QFETCH(int, expected);
        store()->setMouseWheelBehaviour(behaviour);
        // The expected factor of 1.25 per notch goes with this sensitivity, so changing one means
        // changing the other.
        store()->setMouseWheelSensitivity(5);
        GraphScene scene;
        scene.setSceneRect(0, 0, 3000, 3000);
        auto pane = makePane(&scene);
        // Automatic fitting would choose its own scale. Turning it off and resetting the transform
        // makes the starting factor exactly 1.0, so one notch gives 1.25 or 1 / 1.25 = 0.8.
        pane->setAutoZoom(false);
        pane->resetTransform();
        // Created after the setup, so that only signals caused by the wheel event are counted.
        QSignalSpy zoomed(pane.get(), &GraphPane::zoomButtonClicked);
        sendWheel(pane.get(), delta, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        const double scale = pane->zoomFactor();
        if (expected == 1)
            QCOMPARE(scale, 1.25);
        else if (expected == -1)
            QCOMPARE(scale, 1 / 1.25);
        else
            QCOMPARE(scale, 1.0);
        QCOMPARE(zoomed.count(), expected == 0 ? 0 : 1);
        // The settings outlast this test, so the behaviour goes back to 0 for the tests that
        // follow.
        store()->setMouseWheelBehaviour(0);
    }

    void zoomLimits()
    {
        // With behaviour 1 a wheel event without modifiers asks for a zoom. Under 0 it would only
        // scroll, and the unchanged factor would prove nothing about the limits.
        store()->setMouseWheelBehaviour(1);
        GraphScene scene;
        scene.setSceneRect(0, 0, 3000, 3000);
        auto pane = makePane(&scene);
        pane->setAutoZoom(false);
        // Setting the transform directly puts the view exactly on the upper limit, without
        // depending on where repeated steps of 1.25 would land. The same is done below for the
        // lower limit of 0.1.
        pane->setTransform(QTransform::fromScale(3.0, 3.0));
        QVERIFY(!pane->canZoomIn());
        sendWheel(pane.get(), 120, Qt::NoModifier);
        QCOMPARE(pane->zoomFactor(), 3.0);
        pane->setTransform(QTransform::fromScale(0.1, 0.1));
        QVERIFY(!pane->canZoomOut());
        sendWheel(pane.get(), -120, Qt::NoModifier);
        QCOMPARE(pane->zoomFactor(), 0.1);
        store()->setMouseWheelBehaviour(0);
    }

    void copyQuestion_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<bool>("asks");
        // The question starts at 1,000,000 cells inclusive, while the next row, with 999,000
        // cells, is copied without asking.
        QTest::newRow("1000 x 1000") << qint64(1000) << qint64(1000) << true;
        QTest::newRow("999 x 1000") << qint64(999) << qint64(1000) << false;
        // The product overflows a 32-bit int (to a negative number).
        QTest::newRow("3 million x 1000") << qint64(3000000) << qint64(1000) << true;
        QTest::newRow("empty") << qint64(0) << qint64(5) << false;
    }

    void copyQuestion()
    {
        QFETCH(qint64, rows);
        QFETCH(qint64, columns);
        QFETCH(bool, asks);
        QCOMPARE(GraphPane::copyNeedsQuestion(rows, columns), asks);
    }

    void toolTips()
    {
        SceneFixture fixture;
        auto *done = fixture.add(new StubItem(QStringLiteral("done"), true), 0, 0);
        auto *todo = fixture.add(new StubItem(QStringLiteral("todo"), false), 400, 0);
        fixture.link(done, todo);
        auto *target = fixture.add(new StubItem(QStringLiteral("target"), false), 400, 200);
        done->setStatus(StatusDone, false);
        auto pane = makePane(fixture.scene());
        // A scale of 1 and a chosen centre keep the mapped points independent of automatic
        // fitting.
        pane->setAutoZoom(false);
        pane->resetTransform();
        pane->centerOn(300, 150);
        GraphPaneToolTip *tip = pane->paneToolTip();
        // Calls the tip directly with a viewport point and its global position, so the test needs
        // no mouse movement or hover delay.
        const auto at = [&](const QPointF &scenePoint) {
            const QPoint p = pane->mapFromScene(scenePoint);
            tip->show(p, pane->viewport()->mapToGlobal(p), false);
        };
        at(done->mapToScene(done->boundingRect().center()));
        QCOMPARE(tip->currentItem(), static_cast<QGraphicsItem *>(done));
        QVERIFY(tip->text().endsWith(QStringLiteral("Press the '#' key to preview the data.")));
        at(todo->mapToScene(todo->boundingRect().center()));
        QCOMPARE(tip->currentItem(), static_cast<QGraphicsItem *>(todo));
        QVERIFY(!tip->text().contains(QStringLiteral("preview the data")));
        QVERIFY(!tip->text().isEmpty());
        // Empty canvas: nothing decides, the current item stays.
        at(QPointF(300, 300));
        QCOMPARE(tip->currentItem(), static_cast<QGraphicsItem *>(todo));
        // A marker above its item gives its instruction.
        fixture.scene()->startConnecting(done);
        QList<QGraphicsItem *> markers;
        // The marker is a child of the item it marks, so the children of target are searched and
        // other kinds of child are passed over. Exactly one marker is expected, and its position
        // is used before connecting is cancelled.
        for (QGraphicsItem *child : target->childItems())
            if (dynamic_cast<ConnectToNodeOverlayItem *>(child))
                markers.append(child);
        QCOMPARE(markers.size(), 1);
        at(markers.first()->sceneBoundingRect().center());
        QCOMPARE(tip->text(), QStringLiteral("Click to connect to this item."));
        fixture.scene()->cancelConnecting();
        // Hiding also clears the current item and the text, so a later tip does not start from a
        // stale item.
        tip->hide();
        QCOMPARE(tip->currentItem(), nullptr);
        QVERIFY(tip->text().isEmpty());
    }

    void drops_data()
    {
        QTest::addColumn<int>("files");
        // Both counts must lead to the same result: one signal carrying the complete list in its
        // original order.
        QTest::newRow("4 files") << 4;
        QTest::newRow("5 files") << 5;
    }

    void drops()
    {
        QFETCH(int, files);
        GraphScene scene;
        scene.setSceneRect(0, 0, 1000, 1000);
        auto pane = makePane(&scene);
        QSignalSpy urls(pane.get(), &GraphPane::urlsDropped);
        QMimeData data;
        QList<QUrl> list;
        for (int i = 0; i < files; ++i)
            list.append(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.csv").arg(i)));
        data.setUrls(list);
        const QPoint at(100, 120);
        // Mapped before the drop, so the expected point reflects the view as it was when the files
        // were released.
        const QPointF expected = pane->mapToScene(at);
        dragAndDrop(pane.get(), &data, at);
        // Handed on only after the drop has returned.
        QCOMPARE(urls.count(), 0);
        // Runs the event loop until the delayed signal arrives, and fails if it does not arrive in
        // time.
        QTRY_COMPARE(urls.count(), 1);
        QCOMPARE(urls.first().at(0).value<QList<QUrl>>(), list);
        QCOMPARE(urls.first().at(1).toPointF(), expected);
    }

    void textDropAndBusyView()
    {
        GraphScene scene;
        scene.setSceneRect(0, 0, 1000, 1000);
        auto pane = makePane(&scene);
        QSignalSpy texts(pane.get(), &GraphPane::textDropped);
        QMimeData data;
        data.setText(QStringLiteral("a,b\n1,2"));
        dragAndDrop(pane.get(), &data, QPoint(50, 60));
        // Text is handed on during the drop itself, unlike files, so the count is checked without
        // waiting.
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.first().at(0).toString(), QStringLiteral("a,b\n1,2"));
        QCOMPARE(texts.first().at(1).toPointF(), pane->mapToScene(QPoint(50, 60)));
        // While a run holds the view, a drop does nothing.
        pane->setInteractive(false);
        // The same data at the same point was accepted a moment ago, so the count staying at 1 is
        // due to the view not being interactive.
        dragAndDrop(pane.get(), &data, QPoint(50, 60));
        QCOMPARE(texts.count(), 1);
    }

    void keyboardNavigation()
    {
        SceneFixture fixture;
        auto *a = fixture.add(new StubItem(QStringLiteral("a"), true), 0, 0);
        auto *b = fixture.add(new StubItem(QStringLiteral("b"), true), 0, 200);
        auto *t = fixture.add(new StubItem(QStringLiteral("t"), false), 300, 0);
        // The link makes t a downstream item, leaving a and b as the roots. Next and previous
        // therefore move between a and b, while t is reached only by going downstream from a.
        fixture.link(a, t);
        auto pane = makePane(fixture.scene());
        a->setSelected(true);
        pane->selectNext();
        QVERIFY(b->isSelected() && !a->isSelected());
        pane->selectNext(); // last root: stays
        QVERIFY(b->isSelected());
        pane->selectPrevious();
        QVERIFY(a->isSelected());
        pane->selectFirstDownstream();
        QVERIFY(t->isSelected() && !a->isSelected());
        pane->selectFirstUpstream();
        QVERIFY(a->isSelected());
    }

    void contextMenu_data()
    {
        QTest::addColumn<QString>("selection"); // "", "input", "input+transform", "output"
        QTest::addColumn<bool>("transformsEnabled");
        QTest::addColumn<bool>("outputsEnabled");
        QTest::addColumn<bool>("connectEnabled");
        QTest::addColumn<bool>("disconnectEnabled");
        // The columns follow the selection: with nothing selected there is nothing to transform,
        // output, connect or disconnect, while Input and Note stay enabled in every row.
        QTest::newRow("nothing") << "" << false << false << false << false;
        QTest::newRow("one input") << "input" << true << true << true << true;
        QTest::newRow("input and transform") << "input+transform" << true << false << false << true;
        QTest::newRow("connection") << "connection" << true << false << false << false;
    }

    void contextMenu()
    {
        QFETCH(QString, selection);
        QFETCH(bool, transformsEnabled);
        QFETCH(bool, outputsEnabled);
        QFETCH(bool, connectEnabled);
        QFETCH(bool, disconnectEnabled);
        SceneFixture fixture;
        auto *input = fixture.add(new StubItem(QStringLiteral("in"), true), 0, 0);
        auto *step = fixture.add(new StubItem(QStringLiteral("step"), false), 300, 0);
        Connection *link = fixture.link(input, step);
        fixture.add(new StubItem(QStringLiteral("free"), false), 300, 300);
        // The substring tests let "input+transform" select both items. The connection is compared
        // as a whole and is selected alone.
        input->setSelected(selection.contains("input"));
        step->setSelected(selection.contains("transform"));
        link->setSelected(selection == "connection");
        auto pane = makePane(fixture.scene());
        QStringList calls;
        pane->setCanvasCommands(allCommands(&calls));
        // The caller owns the returned menu. It is built after the selection and the commands are
        // set, because its entries depend on both.
        std::unique_ptr<QMenu> menu(pane->buildContextMenu(QPointF(10, 10)));
        const QMap<QString, bool> e = entries(menu.get());
        QCOMPARE(e.value("Input >"), true);
        QCOMPARE(e.value("Transform >"), transformsEnabled);
        QCOMPARE(e.value("Output >"), outputsEnabled);
        QCOMPARE(e.value("Note >"), true);
        QCOMPARE(e.value("Connect..."), connectEnabled);
        QCOMPARE(e.value("Disconnect"), disconnectEnabled);
        QCOMPARE(e.value("Disconnect Downstream"), disconnectEnabled);
        // Looking up a missing key also gives false, so the presence of the entry is checked
        // separately to tell disabled from absent.
        QVERIFY(e.contains("Copy Data") && !e.value("Copy Data"));
        // Absent commands are left out: no window actions were given.
        QVERIFY(!e.contains("Show fullscreen") && !e.contains("Help"));
        // The run entries show only while Auto run is off.
        QVERIFY(!e.contains("Run Changes"));
        // Entries with a position call their command.
        submenu(menu.get(), itemTypeName(NoteItemType))->actions().at(1)->trigger();
        QCOMPARE(calls, QStringList{"note1"});
        // Each disconnect entry calls its own command.
        calls.clear();
        // Triggers the enabled disconnect entries from top to bottom, so the recorded calls also
        // check their order in the menu.
        for (QAction *action : menu->actions()) {
            if (action->isEnabled() &&
                action->text().remove(QLatin1Char('&')).startsWith("Disconnect"))
                action->trigger();
        }
        QStringList disconnects;
        if (disconnectEnabled)
            disconnects << "disconnect"
                        << "disconnect downstream";
        // Only step has an incoming link, so the upstream entry counts only when it is selected
        // too. Inserting at 1 gives "disconnect", "disconnect upstream", "disconnect downstream",
        // matching the menu order.
        if (selection == "input+transform")
            disconnects.insert(1, "disconnect upstream");
        QCOMPARE(calls, disconnects);
    }

    void typeAheadMenu()
    {
        SceneFixture fixture;
        auto *input = fixture.add(new StubItem(QStringLiteral("in"), true), 0, 0);
        auto pane = makePane(fixture.scene());
        QVERIFY(pane->typeAheadTransforms().isEmpty()); // nothing selected
        input->setSelected(true);
        // The test only reads these transforms and deletes none of them.
        const QList<Transform *> offered = pane->typeAheadTransforms();
        QStringList names;
        for (Transform *t : offered)
            names << t->displayName();
        QVERIFY(names.contains(QStringLiteral("Sort")));
        // One input: no transform that needs two inputs.
        QVERIFY(!names.contains(QStringLiteral("Join")));
        // Join above is one named example, and this loop checks the general rule on every
        // transform offered.
        for (Transform *t : offered)
            QVERIFY(t->minInputs() <= 1 && !t->isHidden());
    }
};

int main(int argc, char **argv)
{
    // Declared before the application so that it is destroyed after it. The folder and its
    // contents are removed at that point.
    QTemporaryDir appFolder;
    s_appFolder = appFolder.path();
    // Leaves an empty file in the folder before the Application is given the path. If it cannot be
    // created, the program ends with 1 before any test runs.
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. The offscreen plugin lets the views be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_appFolder);
    // Set before the tests start, since typeAheadMenu expects to find Sort among the transforms
    // offered.
    app.setTransformCatalog(makeTransformRegistry());
    TstGraphPane test;
    // The result is 0 only when no test failed, so it serves directly as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphpane.moc"
