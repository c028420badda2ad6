#include "mainwindow/mainwindow.h"

#include "mainwindow/documentcontroller.h"

#include "app/application.h"
#include "app/settings.h"
#include "charts/chartnode.h"
#include "charts/chartsettings.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/enumerationsio.h"
#include "editors/singlecolumnfilteredparameterwidget.h"
#include "editors/sortcolumnsparameterwidget.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/notenode.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "panes/itempane.h"
#include "panes/itemwidget.h"
#include "panes/transformitemwidget.h"
#include "transform/parameter.h"
#include "transform/transform.h"
#include "transforms/registry.h"
#include "views/datatableview.h"

#include "support/testfiles.h"
#include "support/transformfixture.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

#include <QSet>

#include <functional>
#include <memory>
#include <utility>

namespace
{

// The scenes a window shows or keeps in its undo history that were deleted meanwhile, by
// address only (nothing of a deleted scene is read). A new child of the window (a snapshot
// made anew) may take the address of a deleted one: the address is then no longer counted.
class DeletedScenes : public QObject
{
public:
    explicit DeletedScenes(MainWindow &window) : m_window(window)
    {
        window.installEventFilter(this);
        watch();
    }
    // Watches the scenes held now.
    void watch()
    {
        for (GraphScene *scene : held()) {
            if (m_watched.contains(scene))
                continue;
            m_watched.insert(scene);
            connect(scene, &QObject::destroyed, this, [this, scene] {
                m_watched.remove(scene);
                m_deleted.insert(scene);
            });
        }
    }
    // How many of the scenes the window holds now were deleted.
    int heldDeleted() const
    {
        int count = 0;
        for (GraphScene *scene : held())
            count += m_deleted.contains(scene) ? 1 : 0;
        return count;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_deleted.remove(static_cast<QChildEvent *>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    QList<GraphScene *> held() const
    {
        QList<GraphScene *> scenes = m_window.undoList();
        scenes << m_window.scene();
        return scenes;
    }

    MainWindow &m_window;
    QSet<QObject *> m_watched;
    QSet<QObject *> m_deleted;
};

// Runs `write` once, as the watched panel hides (a cell editor or a field with pending
// text commits then).
class CommitOnHide : public QObject
{
public:
    CommitOnHide(QObject *parent, std::function<void()> write)
        : QObject(parent), m_write(std::move(write))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_write)
            std::exchange(m_write, {})();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_write;
};

} // namespace

// Undo and redo replace the window's scene while a panel shows one of its items, its data
// table drawn: the panel lets go of the item first, and nothing it holds reads the scene that
// goes (run under the address sanitizer, a read of a freed dataset fails the test).
class TestUndoPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void undoRedoWithPanelOpen_data();
    void undoRedoWithPanelOpen();
    void stepThatChangesNothingKeepsRedo();
    void undoRedoMarkOnlyWhatTheyChanged_data();
    void undoRedoMarkOnlyWhatTheyChanged();
    void undoRedoLeaveAWaitingItemEditable();
    void historyKeepsWhatItHandsBack_data();
    void historyKeepsWhatItHandsBack();
    void saveWritesTheUndoThatWaited();

private:
    // Input -> Random -> Sort -> output, a chart of the input and a note, run; the ids of
    // the items by kind name.
    QMap<QString, int> addItems(MainWindow &window);

    QTemporaryDir m_dir;
};

void TestUndoPanels::init()
{
    settings()->clear();
    for (const char *key : {"tip_edit_transform", "tip_help_transform", "tip_data_transform",
                            "tip_transform_button", "tip_select_multiple"})
        settings()->setCachedValue(QLatin1String(key), true);
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    settings()->setProcessingDelay(0.05);
}

QMap<QString, int> TestUndoPanels::addItems(MainWindow &window)
{
    GraphScene *scene = window.scene();
    const auto place = [scene](Node *item, double x, double y) {
        item->setPos(x, y);
        scene->addItem(item);
        item->connectToScene(scene);
        return item;
    };
    const auto link = [scene](Node *from, Node *to) {
        scene->addItem(new Connection(from, to));
        Connection::updatePaths({from, to});
    };
    auto *input = new InputNode(FormatDelimited, QStringLiteral("A,B\n1,2\n3,4\n5,6\n"));
    input->setHeader(true);
    place(input, 0, 0);
    scene->run(RunEverything, true);
    QMap<QString, int> ids{{"input", input->id()}};
    Node *upstream = input;
    for (const char *name : {"Random", "Sort"}) {
        std::unique_ptr<Transform> transform = createRegisteredTransform(name);
        transform->createParameters({upstream}, false);
        auto *item = new TransformNode(transform.release());
        place(item, upstream->pos().x() + 240, 0);
        link(upstream, item);
        item->setUpstream(true);
        ids.insert(name, item->id());
        upstream = item;
    }
    auto *output = new OutputNode(FormatDelimited, m_dir.filePath(QStringLiteral("out.csv")),
                                  QString(), QStringLiteral("out"));
    place(output, 720, 0);
    link(upstream, output);
    ids.insert("output", output->id());
    auto *chart = new ChartNode(QStringLiteral("chart"));
    place(chart, 240, 200);
    link(input, chart);
    ChartSettings chartSettings = chart->settings();
    chartSettings.chartType = ChartScatter;
    chartSettings.xColumn = input->dataset()->columnRef(ColumnIndex(0));
    chartSettings.yColumns = {input->dataset()->columnRef(ColumnIndex(1))};
    chart->setSettings(chartSettings);
    ids.insert("chart", chart->id());
    auto *note = new NoteNode();
    note->setComment(QStringLiteral("note"));
    place(note, 0, 300);
    ids.insert("note", note->id());
    scene->run(RunEverything, true);
    window.clearUndoHistory();
    return ids;
}

void TestUndoPanels::undoRedoWithPanelOpen_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"input", "Random", "Sort", "output", "chart", "note"})
        QTest::newRow(kind) << kind;
}

// Each kind's panel open on its Data tab (the chart's on its chart): an edit, undo, redo,
// another edit after a run, undo; the panel goes at each undo and redo, the states come back.
void TestUndoPanels::undoRedoWithPanelOpen()
{
    QFETCH(QString, kind);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const int id = addItems(window).value(kind);
    const auto item = [&window, id] { return window.scene()->nodeById(id); };
    const auto settled = [&window] {
        if (window.itemPane()->processingTimer()->isActive() || window.scene()->isBusy())
            return false;
        for (const Node *node : window.scene()->nodes(false)) {
            if (node->type() != NoteItemType && !node->isFinished())
                return false;
        }
        return true;
    };
    // Selects the item, shows its panel on the data and reads the table's headers, as the
    // view draws them; a run that follows leaves them to be measured again.
    const auto showPanel = [&] {
        window.scene()->clearSelection();
        item()->setSelected(true);
        ItemWidget *panel = window.itemPane()->itemWidget();
        QVERIFY(panel && panel->item() == item());
        panel->selectTabByText(QStringLiteral("Data"));
        if (DataTableView *view = panel->dataView()) {
            QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                model->headerData(column, Qt::Horizontal);
            view->horizontalHeader()->sizeHint();
            // As a re-run leaves it: the headers measure themselves again when next asked
            // (as the panel goes, in the middle of the undo).
            if (model->columnCount() > 0)
                emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
        }
    };
    const auto edit = [&](const QString &comment) {
        {
            UndoStep step(QStringLiteral("comment"));
            item()->setComment(comment);
        }
        window.scene()->run(RunChanges, true);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    };
    const auto swap = [&](bool undo) {
        undo ? window.onEditUndo() : window.onEditRedo();
        QVERIFY(!window.itemPane()->itemWidget());
        // The panel and the scene given up go now, the panel first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    };
    const QString original = item()->comment();

    showPanel();
    edit(QStringLiteral("one"));
    swap(true);
    QCOMPARE(item()->comment(), original);
    showPanel();
    swap(false);
    QCOMPARE(item()->comment(), QStringLiteral("one"));
    showPanel();
    edit(QStringLiteral("two"));
    showPanel();
    swap(true);
    QCOMPARE(item()->comment(), QStringLiteral("one"));
    showPanel();
    swap(true);
    QCOMPARE(item()->comment(), original);
    swap(false);
    swap(false);
    QCOMPARE(item()->comment(), QStringLiteral("two"));
}

// After an undo, a step that changes nothing (an editor left as it was) keeps Redo; a step
// that changes something drops it.
void TestUndoPanels::stepThatChangesNothingKeepsRedo()
{
    MainWindow window(QStringList{"quarrow"});
    const int id = addItems(window).value("Sort");
    const auto item = [&window, id] { return window.scene()->nodeById(id); };
    {
        UndoStep step(QStringLiteral("comment"));
        item()->setComment(QStringLiteral("one"));
    }
    window.onEditUndo();
    QVERIFY(window.m_editRedoAction->isEnabled());
    const QString redoText = window.m_editRedoAction->text();
    {
        UndoStep step(QStringLiteral("nothing"));
    }
    QVERIFY(window.m_editRedoAction->isEnabled());
    QCOMPARE(window.m_editRedoAction->text(), redoText);
    window.onEditRedo();
    QCOMPARE(item()->comment(), QStringLiteral("one"));
    window.onEditUndo();
    {
        UndoStep step(QStringLiteral("comment"));
        item()->setComment(QStringLiteral("two"));
    }
    QVERIFY(!window.m_editRedoAction->isEnabled());
    window.onEditUndo();
    QCOMPARE(item()->comment(), QString());
}

void TestUndoPanels::undoRedoMarkOnlyWhatTheyChanged_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::newRow("auto run off") << false;
    QTest::newRow("auto run on") << true;
}

// An undo or redo marks "to do" only the items it changed (Random's seed) and those below
// them; the others keep their results, so the input is not read again and the outputs (which
// append) write only when their upstream changed: an output beside the change (whose stored
// per-column lists a run fills in) is not written again. With Auto run off, Run selected items
// on a greyed item runs it and the items above it, never the outputs below.
void TestUndoPanels::undoRedoMarkOnlyWhatTheyChanged()
{
    QFETCH(bool, autoRun);
    MainWindow window(QStringList{"quarrow"});
    window.m_runAutoAction->setChecked(autoRun);
    QMap<QString, int> ids = addItems(window);
    const auto item = [&window](int id) { return window.scene()->nodeById(id); };
    auto *output = static_cast<OutputNode *>(item(ids.value("output")));
    output->setWriteMode(WriteAppend);
    auto *side = new OutputNode(FormatDelimited, m_dir.filePath(QStringLiteral("side.csv")),
                                QString(), QStringLiteral("side"));
    side->setWriteMode(WriteAppend);
    side->setPos(240, 400);
    window.scene()->addItem(side);
    side->connectToScene(window.scene());
    window.scene()->addItem(new Connection(item(ids.value("input")), side));
    Connection::updatePaths({item(ids.value("input")), side});
    ids.insert("side", side->id());
    for (const OutputNode *each : {output, side})
        QFile::remove(each->path());
    window.scene()->run(RunEverything, true);
    // Each write appends the three rows below the header line.
    const auto writesTo = [](const QString &path) { return (fileBytes(path).count("\n") - 1) / 3; };
    const QString outPath = output->path();
    const QString sidePath = side->path();
    const auto writes = [&] { return writesTo(outPath); };
    const int oneWrite = 1;
    QCOMPARE(writes(), oneWrite);
    QCOMPARE(writesTo(sidePath), oneWrite);
    const QDateTime inputRead = item(ids.value("input"))->lastProcessed();
    const auto statusOf = [&](const char *kind) { return item(ids.value(kind))->status(); };
    const auto settle = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.scene()->isBusy() && (!autoRun || statusOf("output") == StatusDone), 10000);
    };
    {
        UndoStep step(QStringLiteral("seed"));
        auto *random = static_cast<TransformNode *>(item(ids.value("Random")));
        random->transform()->parameter(QStringLiteral("Seed"))->setValue(7);
        random->setStatus(StatusToDo, true);
    }
    window.scene()->runChangesIfAutoRun();
    settle();
    const int afterEdit = autoRun ? 2 * oneWrite : oneWrite;
    QCOMPARE(writes(), afterEdit);

    for (const bool undo : {true, false}) {
        undo ? window.onEditUndo() : window.onEditRedo();
        for (const char *kind : {"input", "chart", "side"})
            QCOMPARE(statusOf(kind), int(StatusDone));
        QVERIFY(item(ids.value("input"))->dataset()->hasRows());
        settle();
        QCOMPARE(item(ids.value("input"))->lastProcessed(), inputRead);
        QCOMPARE(writesTo(sidePath), oneWrite);
        if (autoRun) {
            QCOMPARE(statusOf("Sort"), int(StatusDone));
            QCOMPARE(writes(), afterEdit + (undo ? 1 : 2) * oneWrite);
            continue;
        }
        for (const char *kind : {"Random", "Sort", "output"})
            QCOMPARE(statusOf(kind), int(StatusToDo));
        QCOMPARE(writes(), afterEdit);
        // Sort's panel waits on Random; Run selected items brings both up to date.
        item(ids.value("Sort"))->setSelected(true);
        QVERIFY(window.itemPane()->itemWidget());
        QVERIFY(!window.itemPane()->itemWidget()->optionsArea()->isEnabled());
        QVERIFY(window.m_runSelectedAction->isEnabled());
        window.m_runSelectedAction->trigger();
        QCOMPARE(statusOf("Random"), int(StatusDone));
        QCOMPARE(statusOf("Sort"), int(StatusDone));
        QCOMPARE(statusOf("output"), int(StatusToDo));
        QVERIFY(window.itemPane()->itemWidget()->optionsArea()->isEnabled());
        QCOMPARE(writes(), afterEdit);
        window.scene()->clearSelection();
    }
}

// With Auto run off, an undo or redo that sends an item back to "needs updating" while its
// source keeps its result (Sort below Random, "add rank" ticked in Sort's panel) leaves the
// item's panel as a run of the source would: its column options are read from the undo
// state's text at once, and its column table and "Rank by" take the user's choices before the
// item runs again, with nothing greyed.
void TestUndoPanels::undoRedoLeaveAWaitingItemEditable()
{
    MainWindow window(QStringList{"quarrow"});
    window.m_runAutoAction->setChecked(false);
    const QMap<QString, int> ids = addItems(window);
    const auto item = [&window](int id) { return window.scene()->nodeById(id); };
    const auto sortPanel = [&] {
        window.scene()->clearSelection();
        item(ids.value("Sort"))->setSelected(true);
        return qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    };
    const auto editable = [](TransformItemWidget *panel, const QString &key) {
        QWidget *editor = panel->findEditor(key);
        if (auto *sortColumns = qobject_cast<SortColumnsParameterWidget *>(editor))
            return sortColumns->isEnabled() && sortColumns->table()->isEnabled();
        if (auto *column = qobject_cast<SingleColumnFilteredParameterWidget *>(editor))
            return column->isEnabled() && column->columnBox()->isEnabled();
        return false;
    };
    TransformItemWidget *panel = sortPanel();
    QVERIFY(panel);
    auto *rankAdd = qobject_cast<QCheckBox *>(panel->findEditor(QStringLiteral("Rank_Add")));
    QVERIFY(rankAdd && !rankAdd->isChecked());
    rankAdd->click();
    QCOMPARE(item(ids.value("Sort"))->status(), int(StatusToDo));
    QVERIFY(editable(panel, QStringLiteral("Columns")));
    QVERIFY(editable(panel, QStringLiteral("Rank_By")));

    for (const bool undo : {true, false}) {
        undo ? window.onEditUndo() : window.onEditRedo();
        QCOMPARE(item(ids.value("Random"))->status(), int(StatusDone));
        QCOMPARE(item(ids.value("Sort"))->status(), int(StatusToDo));
        panel = sortPanel();
        QVERIFY(panel);
        QVERIFY(panel->optionsArea()->isEnabled());
        QCOMPARE(
            qobject_cast<QCheckBox *>(panel->findEditor(QStringLiteral("Rank_Add")))->isChecked(),
            !undo);
        QVERIFY(editable(panel, QStringLiteral("Columns")));
        // "Rank by" applies with "add rank" ticked.
        QCOMPARE(editable(panel, QStringLiteral("Rank_By")), !undo);
    }
}

void TestUndoPanels::historyKeepsWhatItHandsBack_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("randomThere");
    // "panel": Sort's panel shown; as it goes it writes the comment "late" in a step of its
    // own.
    QTest::newRow("panel commits as the first undo swaps")
        << QStringList{"edit one", "panel", "undo"} << "one" << true;
    QTest::newRow("panel commits as an undo swaps, undo again, redo twice")
        << QStringList{"edit one", "panel", "undo", "undo", "redo", "redo"} << "late" << true;
    QTest::newRow("panel commits as a redo swaps: the redo states go")
        << QStringList{"edit one", "edit two", "undo", "undo", "panel", "redo"} << "late" << true;
    QTest::newRow("panel commits as a second undo swaps")
        << QStringList{"edit one", "edit two", "undo", "panel", "undo"} << "one" << true;
    QTest::newRow("past the history's size")
        << QStringList{"edit 1", "edit 2", "edit 3", "edit 4",  "edit 5",  "edit 6",
                       "edit 7", "edit 8", "edit 9", "edit 10", "edit 11", "undo",
                       "panel",  "undo",   "redo",   "redo"}
        << "late" << true;
    // A Ctrl+Z let through while a step lets pending events run waits: the step ends on the
    // scene it began on, then the waiting undo takes it back, and a later undo the one before.
    QTest::newRow("undo inside an open step")
        << QStringList{"edit one", "undo inside a step"} << "one" << true;
    QTest::newRow("undo inside an open step, undo")
        << QStringList{"edit one", "undo inside a step", "undo"} << "" << true;
    QTest::newRow("undo inside an open step, undo, redo twice")
        << QStringList{"edit one", "undo inside a step", "undo", "redo", "redo"} << "" << true;
    QTest::newRow("delete, run, duplicate between undos")
        << QStringList{"edit one",  "delete Random", "undo", "run",
                       "duplicate", "undo",          "undo", "redo"}
        << "one" << true;
    QTest::newRow("delete as the panel commits, undo, run, redo")
        << QStringList{"panel", "delete Random", "undo", "run", "redo", "undo", "undo"} << ""
        << true;
    QTest::newRow("delete undone and redone")
        << QStringList{"edit one", "delete Random", "undo", "redo"} << "one" << false;
}

// Undo and redo hand the window a scene of the history, and a step may drop entries of it
// (the redo states it replaces, the oldest past the history's size); whatever runs in
// between (a panel writing its last edit as it goes, a delete, a run, a duplicate, a Ctrl+Z
// let through inside a step) never leaves the window or its history holding a deleted
// scene (under the address sanitizer a read of one fails the test at once).
void TestUndoPanels::historyKeepsWhatItHandsBack()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, comment);
    QFETCH(bool, randomThere);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QMap<QString, int> ids = addItems(window);
    const auto item = [&window, &ids](const char *kind) {
        return window.scene()->nodeById(ids.value(kind));
    };
    DeletedScenes deleted(window);
    const auto settle = [&window] {
        QTRY_VERIFY_WITH_TIMEOUT(!window.scene()->isBusy(), 10000);
        // What the step posted (an undo that waited for it) goes through.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto select = [&window, &item](const char *kind) {
        window.scene()->clearSelection();
        item(kind)->setSelected(true);
    };
    for (const QString &step : steps) {
        if (step.startsWith("edit ")) {
            UndoStep undoStep(QStringLiteral("comment"));
            item("Sort")->setComment(step.mid(5));
        } else if (step == "panel") {
            select("Sort");
            ItemWidget *panel = window.itemPane()->itemWidget();
            QVERIFY(panel);
            auto *late = new CommitOnHide(panel, [&window, &ids] {
                UndoStep undoStep(QStringLiteral("comment"));
                window.scene()->nodeById(ids.value("Sort"))->setComment(QStringLiteral("late"));
            });
            panel->installEventFilter(late);
        } else if (step == "undo") {
            window.onEditUndo();
        } else if (step == "redo") {
            window.onEditRedo();
        } else if (step == "undo inside a step") {
            UndoStep open(QStringLiteral("comment"));
            window.onEditUndo();
            item("Sort")->setComment(QString());
        } else if (step == "delete Random") {
            select("Random");
            window.onEditDeleteAction();
        } else if (step == "run") {
            window.scene()->run(RunEverything, true);
        } else if (step == "duplicate") {
            select("Sort");
            window.onDuplicateBranch();
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        settle();
        QVERIFY2(deleted.heldDeleted() == 0, qPrintable("after " + step));
        deleted.watch();
    }
    QCOMPARE(item("Random") != nullptr, randomThere);
    QVERIFY(item("Sort"));
    QCOMPARE(item("Sort")->comment(), comment);
}

// Ctrl+Z pressed while a step was open waits for it; a save pressed before the undo has been
// made makes it first and writes the document as the undo left it.
void TestUndoPanels::saveWritesTheUndoThatWaited()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QMap<QString, int> ids = addItems(window);
    const QString document = m_dir.filePath(QStringLiteral("waited.transform"));
    QVERIFY(window.documentController()->saveAsPath(document));
    Node *sort = window.scene()->nodeById(ids.value("Sort"));
    {
        UndoStep step(QStringLiteral("comment"));
        sort->setComment(QStringLiteral("kept"));
    }
    {
        UndoStep open(QStringLiteral("comment"));
        window.onEditUndo();
        sort->setComment(QStringLiteral("undone"));
    }
    window.documentController()->onFileSaveAction();
    QFile saved(document);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY(text.contains("kept"));
    QVERIFY(!text.contains("undone"));
    QCOMPARE(window.scene()->nodeById(ids.value("Sort"))->comment(), QStringLiteral("kept"));
}

int main(int argc, char **argv)
{
    QTemporaryDir appFolder;
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, appFolder.path());
    app.setTransformCatalog(makeTransformRegistry());
    TestUndoPanels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undopanels.moc"
