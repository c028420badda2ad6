// The canvas menus as the window wires them (entries, enabled states and what they add), the
// type-ahead transform menu, and the note panel: typing on the canvas and one undo step per
// change.

#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/enumerationsui.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/notenode.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "panes/itempane.h"
#include "panes/noteitemwidget.h"
#include "transform/transform.h"
#include "transforms/registry.h"
#include "transforms/row/transformdedupe.h"
#include "widgets/colorcombobox.h"
#include "widgets/delayededitplaintextedit.h"
#include "widgets/headerlabel.h"
#include "widgets/typeablemenu.h"

#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

// Path of main()'s temporary folder, which the Application takes as its application folder.
QString s_canvasAppFolder;

// text() returns a copy, so removing the ampersands leaves the action itself unchanged. "&Undo"
// becomes "Undo", which lets the tests name entries as a user reads them.
QString plain(const QAction *action)
{
    return action->text().remove(QLatin1Char('&'));
}

// Searches this one menu level and returns the first match in menu order, or null. Hidden and
// disabled entries are found too, so callers can ask for their state.
QAction *findEntry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (plain(action) == text)
            return action;
    return nullptr;
}

// The entry at a path of texts through the submenus ("Note", "Right").
QAction *entryAt(const QMenu *menu, const QStringList &path)
{
    QAction *action = nullptr;
    for (const QString &text : path) {
        if (!menu)
            return nullptr;
        action = findEntry(menu, text);
        // Steps down for the next text. For "Note", "Right" the first round finds Note and enters
        // its submenu, and the second finds Right there. A missing entry or one without a submenu
        // leaves null here, so a longer path ends in null on the next round. An empty path gives
        // null as well.
        menu = action ? action->menu() : nullptr;
    }
    return action;
}

} // namespace

// Each test function makes its own window and either fills it through addItems() or starts from an
// empty scene. The graph is put in directly, not through the window's commands, so only what a
// test does itself can be undone.
class TestMainWindowCanvas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuAddsAtThePoint_data();
    void contextMenuAddsAtThePoint();
    void transformFromContextMenu();
    void typingSAddsSort();
    void typingIntoSelectedNote();
    void noteChangesAreOneUndoStep_data();
    void noteChangesAreOneUndoStep();
    void noteArrowOutsideRangeShowsNone();

private:
    // Plain pointers to what addItems() put into the scene, which the tests do not delete. After
    // an undo the tests look a node up again by its id instead of using the pointer kept here.
    struct Items {
        InputNode *source;
        TransformNode *transform;
        Connection *connection;
        NoteNode *note;
    };
    // A source feeding a Dedupe transform, and a note beside them.
    static Items addItems(MainWindow &window);
    static NoteItemWidget *notePanel(MainWindow &window);
};

void TestMainWindowCanvas::init()
{
    settings()->clear();
    // The flags are set after clear() so that clearing cannot take them away again.
    for (const char *key : {"tip_edit_transform", "tip_help_transform", "tip_select_multiple",
                            "tip_how_do_I", "tip_connection_movie", "tip_transform_shortcut"})
        settings()->setCachedValue(QLatin1String(key), true);
}

TestMainWindowCanvas::Items TestMainWindowCanvas::addItems(MainWindow &window)
{
    GraphScene *scene = window.scene();
    // The text is one column with the heading "a" and a single row holding 1, since the first line
    // is declared a header.
    auto *source = new InputNode(FormatDelimited, QStringLiteral("a\n1\n"));
    source->setHeader(true);
    scene->addItem(source);
    source->connectToScene(scene);
    Transform *transform = new TransformDedupe;
    // The transform gets its parameters from the source while it is still bare, before a node is
    // wrapped around it.
    transform->createParameters({source}, false);
    auto *item = new TransformNode(transform);
    item->setPos(240, 0);
    scene->addItem(item);
    item->connectToScene(scene);
    // Both ends are in the scene by now. The paths are worked out afterwards, once the connection
    // has been added as well.
    auto *connection = new Connection(source, item);
    scene->addItem(connection);
    Connection::updatePaths({source, item});
    item->setUpstream(true);
    auto *note = new NoteNode(-1, QStringLiteral("remember"), ArrowNone, Qt::white);
    note->setPos(0, 240);
    scene->addItem(note);
    note->connectToScene(scene);
    // Clears the flag after the setup, so a later check of isWindowModified() reports the test's
    // own change.
    window.setWindowModified(false);
    return {source, item, connection, note};
}

// The item pane's current widget depends on the selection, so a note must be selected first. The
// cast gives null for any other panel, which is why callers check the result before using it.
NoteItemWidget *TestMainWindowCanvas::notePanel(MainWindow &window)
{
    return qobject_cast<NoteItemWidget *>(window.itemPane()->itemWidget());
}

void TestMainWindowCanvas::contextMenuEntries_data()
{
    // The first column lists the items to select, separated by commas. The other four give the
    // expected enabled state of one-input transforms, two-input transforms, Duplicate Branch and
    // Disconnect.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("disconnect");
    QTest::newRow("nothing") << "" << false << false << false << false;
    QTest::newRow("input") << "source" << true << false << true << true;
    // Two selected nodes can feed a Join but not a Sort, the reverse of the row with a single
    // input.
    QTest::newRow("input and transform") << "source,transform" << false << true << true << true;
    // Into a connection any transform fits, a two-input one too.
    QTest::newRow("connection") << "connection" << true << true << true << false;
    QTest::newRow("note") << "note" << false << false << true << false;
    // A note alone or an input alone can be duplicated, but not the two together. Disconnect stays
    // enabled because of the input.
    QTest::newRow("note and input") << "note,source" << false << false << false << true;
}

void TestMainWindowCanvas::contextMenuEntries()
{
    QFETCH(QString, selection);
    QFETCH(bool, sort);
    QFETCH(bool, join);
    QFETCH(bool, duplicate);
    QFETCH(bool, disconnect);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // Skipping empty parts turns the empty selection into an empty list instead of a list with one
    // empty name.
    const QStringList chosen = selection.split(QLatin1Char(','), Qt::SkipEmptyParts);
    items.source->setSelected(chosen.contains("source"));
    items.transform->setSelected(chosen.contains("transform"));
    items.connection->setSelected(chosen.contains("connection"));
    items.note->setSelected(chosen.contains("note"));

    // The caller owns the menu that is built. It is declared after the window, so it is deleted
    // first, while the window's actions are still there.
    std::unique_ptr<QMenu> menu(window.graphPane()->buildContextMenu(QPointF(500, 500)));
    // Adding inputs and notes is always offered.
    QVERIFY(entryAt(menu.get(), {"Input", "From File"})->isEnabled());
    QVERIFY(entryAt(menu.get(), {"Input", "From Clipboard"})->isEnabled());
    QVERIFY(entryAt(menu.get(), {"Note", "Right"})->isEnabled());
    // The submenu as a whole is enabled when at least one of the two kinds of transform fits, so
    // it is disabled for a note.
    QCOMPARE(entryAt(menu.get(), {"Transform"})->isEnabled(), sort || join);
    QCOMPARE(entryAt(menu.get(), {"Transform", "Row transforms", "Sort"})->isEnabled(), sort);
    // Sort is listed in two submenus, and both entries must agree.
    QCOMPARE(entryAt(menu.get(), {"Transform", "All transforms", "Sort"})->isEnabled(), sort);
    QCOMPARE(entryAt(menu.get(), {"Transform", "Merge transforms", "Join"})->isEnabled(), join);
    // The one free target of the source is taken already.
    QVERIFY(!entryAt(menu.get(), {"Connect..."})->isEnabled());
    QCOMPARE(entryAt(menu.get(), {"Duplicate Branch"})->isEnabled(), duplicate);
    QCOMPARE(entryAt(menu.get(), {"Disconnect"})->isEnabled(), disconnect);
    // The window's actions in the menu follow the selection, also before any change of it.
    const bool anyItem =
        chosen.contains("source") || chosen.contains("transform") || chosen.contains("note");
    // A connection does not count as an item here: in its row these three are disabled although
    // Duplicate Branch is enabled. The entry's name is passed as the message so that a failure
    // tells which of them was wrong.
    for (const char *action : {"Cut", "Copy", "Zoom Selected"})
        QVERIFY2(entryAt(menu.get(), {QLatin1String(action)})->isEnabled() == anyItem, action);
    QVERIFY(!entryAt(menu.get(), {"Help"})->icon().isNull());
    // Nothing has run: there is no data to copy.
    QVERIFY(!entryAt(menu.get(), {"Copy Data"})->isEnabled());
}

void TestMainWindowCanvas::contextMenuAddsAtThePoint_data()
{
    // The path leads to the menu entry, the type is that of the node it must create, and the last
    // column is the description expected after "Undo".
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("undo");
    QTest::newRow("note right") << QStringList{"Note", "Right"} << int(NoteItemType) << "add note";
    QTest::newRow("clipboard input")
        << QStringList{"Input", "From Clipboard"} << int(InputItemType) << "add clipboard";
}

void TestMainWindowCanvas::contextMenuAddsAtThePoint()
{
    QFETCH(QStringList, path);
    QFETCH(int, type);
    QFETCH(QString, undo);
    MainWindow window(QStringList{"quarrow"});
    // Provides a header line and one row for the clipboard input. The note row does not need it.
    QGuiApplication::clipboard()->setText(QStringLiteral("name,qty\nab,1\n"));
    // A scene position well away from the origin. The new node's centre must lie less than 400
    // from it: (1500, 1100) is about 361 away and would pass, (1500, 1200) is about 424 away and
    // would not.
    const QPointF point(1200, 900);
    std::unique_ptr<QMenu> menu(window.graphPane()->buildContextMenu(point));
    entryAt(menu.get(), path)->trigger();

    const QList<Node *> added = window.scene()->nodes(false);
    // The window starts with an empty scene here, so the single node found must be the one the
    // entry created.
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first()->type(), type);
    // Placed near the point, not at the scene's own choice of place.
    QVERIFY2(QLineF(added.first()->center(), point).length() < 400,
             qPrintable(QStringLiteral("centre %1,%2")
                            .arg(added.first()->center().x())
                            .arg(added.first()->center().y())));
    if (type == NoteItemType) // right of the point, pointing back at it
        QCOMPARE(static_cast<NoteNode *>(added.first())->arrow(), int(ArrowLeft));
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo %1").arg(undo));
    // Adding must be a single step: one undo has to leave the scene empty again.
    window.m_editUndoAction->trigger();
    QVERIFY(window.scene()->nodes(false).isEmpty());
}

void TestMainWindowCanvas::transformFromContextMenu()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // With a connection selected the transform goes between its two ends instead of below a node.
    items.connection->setSelected(true);
    std::unique_ptr<QMenu> menu(window.graphPane()->buildContextMenu(QPointF(100, 100)));
    entryAt(menu.get(), {"Transform", "All transforms", "Sort"})->trigger();

    // Inserted into the selected connection, in one step.
    QCOMPARE(window.scene()->nodesOfType(TransformItemType, false).size(), 2);
    // The source still has one node below it, but that is no longer the Dedupe transform, so the
    // new Sort has taken its place between them.
    QVERIFY(items.source->downstreamNodes(false).size() == 1 &&
            items.source->downstreamNodes(false).first() != items.transform);
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add 'Sort'"));
    // One undo must take the Sort out again, which brings the number of transforms from 2 back to
    // 1.
    window.m_editUndoAction->trigger();
    QCOMPARE(window.scene()->nodesOfType(TransformItemType, false).size(), 1);
}

void TestMainWindowCanvas::typingSAddsSort()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    // The menu needs a window that is really on screen, so the test waits for it before sending
    // keys.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Items items = addItems(window);
    items.source->setSelected(true);

    QStringList shown;
    bool opened = false;
    // Queued before the key press because the press may not return while the menu is open. The
    // lambda then runs from the event loop and works the menu from inside. It writes to this
    // function's variables by reference.
    QTimer::singleShot(0, this, [&]() {
        // Any other popup, or none, gives null here. The early return leaves the opened flag
        // false, and the check after the key press fails the test.
        auto *menu = qobject_cast<TypeableMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        // The key that opened the menu stands for the S, so these three letters complete "Sort".
        QTest::keyClicks(menu, QStringLiteral("ort"));
        QAction *sort = nullptr;
        for (QAction *action : menu->actions()) {
            // Counts only entries that are still visible after the filtering and carry data, which
            // leaves out separators and plain labels.
            if (!action->isVisible() || action->isSeparator() || !action->data().isValid())
                continue;
            shown << action->text();
            if (action->text() == QLatin1String("Sort"))
                sort = action;
        }
        // Makes Sort the active entry, so that Return chooses it and not whichever entry the
        // filtering left active.
        if (sort)
            menu->setActiveAction(sort);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(window.graphPane(), Qt::Key_S, Qt::ShiftModifier);
    // Close a menu left open by a failure above, so the test cannot hang.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();

    QVERIFY(opened);
    QVERIFY2(shown.contains(QStringLiteral("Sort")), qPrintable(shown.join(", ")));
    const QList<Node *> below = items.source->downstreamNodes(false);
    // The source now feeds two nodes, the Dedupe transform from the setup and the new Sort.
    // Selecting a node adds a branch below it, whereas a selected connection is split.
    QCOMPARE(below.size(), 2);
    QList<QString> names;
    for (Node *node : below)
        names << node->label();
    QVERIFY2(names.contains(QStringLiteral("Sort")), qPrintable(names.join(", ")));
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add 'Sort'"));
}

void TestMainWindowCanvas::typingIntoSelectedNote()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Items items = addItems(window);
    // Selecting the note brings its panel into the item pane, so this must come before
    // notePanel().
    items.note->setSelected(true);
    NoteItemWidget *panel = notePanel(window);
    QVERIFY(panel);
    QCOMPARE(panel->noteEdit()->toPlainText(), QStringLiteral("remember"));

    // Shift itself types nothing; letters, a space and a digit go in as typed.
    QTest::keyClick(window.graphPane(), Qt::Key_Shift, Qt::ShiftModifier);
    // The keys go to the canvas, not to the edit box, and must still arrive in the box behind the
    // text already there: "remember" becomes "rememberSa 7".
    QTest::keyClicks(window.graphPane(), QStringLiteral("Sa 7"));
    QCOMPARE(panel->noteEdit()->toPlainText(), QStringLiteral("rememberSa 7"));
    // No transform menu opened for the letters.
    QVERIFY(!QApplication::activePopupWidget());

    // The edit reaches the note as one step once the box reports it.
    panel->noteEdit()->flush();
    QCOMPARE(items.note->comment(), QStringLiteral("rememberSa 7"));
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo comment changed"));
    QVERIFY(window.isWindowModified());
    // The id is read before the undo because the node found afterwards may be another object with
    // the same id.
    const int id = items.note->id();
    window.m_editUndoAction->trigger();
    QCOMPARE(window.scene()->nodeById(id)->comment(), QStringLiteral("remember"));
}

void TestMainWindowCanvas::noteChangesAreOneUndoStep_data()
{
    // The chooser selects which combo box the test operates, and the second column is the step's
    // description as it appears in the Undo entry.
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<QString>("undo");
    QTest::newRow("colour") << "color"
                            << "'Color' change";
    QTest::newRow("arrow") << "arrow"
                           << "'Arrow' change";
}

void TestMainWindowCanvas::noteChangesAreOneUndoStep()
{
    QFETCH(QString, chooser);
    QFETCH(QString, undo);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    const int id = items.note->id();
    items.note->setSelected(true);
    NoteItemWidget *panel = notePanel(window);
    QVERIFY(panel);
    const QColor yellow(QStringLiteral("#FFFFB3"));
    if (chooser == QLatin1String("color")) {
        // findText() gives -1 for a missing entry, which would select nothing and make the colour
        // comparison fail.
        panel->colorCombo()->setCurrentIndex(panel->colorCombo()->findText("Yellow"));
        QCOMPARE(items.note->color(), yellow);
        // The panel's header takes the colour at once.
        QCOMPARE(panel->header()->boxColor(), yellow);
    } else {
        // The arrow is looked up by its value and not by its label, so a changed text in the box
        // does not matter here.
        panel->arrowCombo()->setCurrentIndex(panel->arrowCombo()->findData(int(ArrowDown)));
        QCOMPARE(items.note->arrow(), int(ArrowDown));
    }
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo %1").arg(undo));
    QVERIFY(window.isWindowModified());

    window.m_editUndoAction->trigger();
    // The lookup may give null or another kind of node, and both end as null after the cast.
    auto *restored = dynamic_cast<NoteNode *>(window.scene()->nodeById(id));
    QVERIFY(restored);
    // All three properties are compared in either row, so an undo that restores the changed one
    // but disturbs another is noticed too.
    QCOMPARE(restored->color(), QColor(Qt::white));
    QCOMPARE(restored->arrow(), int(ArrowNone));
    QCOMPARE(restored->comment(), QStringLiteral("remember"));
    // One step: nothing older is left to undo.
    QVERIFY(!window.m_editUndoAction->isEnabled());
    // The node is fetched again after the redo, just as after the undo, and must carry the changed
    // value once more.
    window.m_editRedoAction->trigger();
    restored = dynamic_cast<NoteNode *>(window.scene()->nodeById(id));
    QVERIFY(restored);
    if (chooser == QLatin1String("color"))
        QCOMPARE(restored->color(), yellow);
    else
        QCOMPARE(restored->arrow(), int(ArrowDown));
}

void TestMainWindowCanvas::noteArrowOutsideRangeShowsNone()
{
    MainWindow window(QStringList{"quarrow"});
    // An arrow value of 9 has no entry in the arrow box. Black is used so that the colour box has
    // something to show other than the white of the other tests.
    auto *note = new NoteNode(-1, QString(), 9, QColor(Qt::black));
    window.scene()->addItem(note);
    note->connectToScene(window.scene());
    note->setSelected(true);
    NoteItemWidget *panel = notePanel(window);
    QVERIFY(panel);
    // The fallback to None concerns the display only. The checks below make sure that the note
    // keeps its 9 and that filling the boxes does not record an undo step.
    QCOMPARE(panel->arrowCombo()->currentText(), QStringLiteral("None"));
    QCOMPARE(panel->colorCombo()->currentText(), QStringLiteral("Black"));
    // The panel does not change the note by showing it.
    QCOMPARE(note->arrow(), 9);
    QVERIFY(!window.m_editUndoAction->isEnabled());
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    s_canvasAppFolder = appFolder.path();
    // The ini file only has to exist in the application folder, so it is created empty and closed
    // before the Application starts.
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Must be set before the Application is constructed, since Qt loads its platform plugin at
    // that point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_canvasAppFolder);
    // The catalog has to be in place before the first window, because the menus under test list
    // its transforms.
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowCanvas test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowcanvas.moc"
