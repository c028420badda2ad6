// The undo history of the window, the Edit commands that change the graph, the selection
// message and the modified mark.

#include "mainwindow/additemcontroller.h"
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/optiondefaults.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/enumerationsio.h"
#include "document/batchsettings.h"
#include "document/documentfile.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/overlayitems.h"
#include "graph/transformnode.h"
#include "graph/undohooks.h"
#include "input/inputnode.h"
#include "output/outputnode.h"
#include "panes/actionpane.h"
#include "panes/inputitemwidget.h"
#include "panes/itempane.h"
#include "panes/itemwidget.h"
#include "panes/transformitemwidget.h"
#include "support/stubitem.h"
#include "support/testfiles.h"
#include "support/testtransform.h"
#include "support/transformfixture.h"
#include "transforms/column/transformcompare.h"
#include "transforms/registry.h"
#include "transforms/row/transformdedupe.h"
#include "transforms/row/transformsort.h"
#include "views/datatableview.h"
#include "widgets/delimwidget.h"
#include "widgets/inputfromfolderdialog.h"
#include "widgets/tablewidget.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

// Set in main() to the path of a temporary directory before the Application is built. The
// directory object lives in main(), so the path stays valid for the whole run.
QString s_editAppFolder;
QString s_chosenFolder;
// The hooks below are free functions with no state of their own, so they leave their results in
// these file-level variables. QtTest runs the tests one after another in a single process: a test
// must reset a counter or list before it reads it, or it sees what the previous test or data row
// left.
int s_chooserCalls = 0;
int s_asked = 0;
// The answer that replyToQuestion() gives. It must be set before the call that may ask.
bool s_reply = false;
QStringList s_editMessages;

// Takes the place of the folder chooser. The argument is ignored, and an empty s_chosenFolder
// plays the user who chooses nothing.
QString chooseFolder(const QString &)
{
    ++s_chooserCalls;
    return s_chosenFolder;
}

QString s_lastQuestion;

// Counts and records before it answers, so a test can tell a question that was refused from one
// that was never put.
bool replyToQuestion(const QString &text)
{
    ++s_asked;
    s_lastQuestion = text;
    return s_reply;
}

void recordEditMessage(const QString &text)
{
    s_editMessages << text;
}

// Answers every folder dialog that opens (OK with accept, else Cancel) and counts them,
// while it lives.
class FolderDialogAnswer : public QObject
{
public:
    // A timer with interval 0 fires on every pass of the event loop, the nested loop of a modal
    // dialog included. That is how a dialog gets closed from inside the very call that opened it;
    // without it that call would wait for a user forever. Create the object before the call that
    // may open a dialog.
    explicit FolderDialogAnswer(bool accept) : m_accept(accept)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Other modal windows, or none at all, are passed over without counting, so a message
            // box is not answered here and would still block.
            auto *dialog = qobject_cast<InputFromFolderDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            if (m_accept)
                dialog->accept();
            else
                dialog->reject();
        });
        m_timer.start();
    }
    // Read it after the call under test: 0 proves that no folder dialog came up.
    int shown = 0;

private:
    bool m_accept;
    QTimer m_timer;
};

} // namespace

// QtTest runs the private slots as tests in the order of declaration, and a slot whose name ends
// in _data fills the table of rows for the test of the same name. The helpers stand in a plain
// private section so that they are not taken for tests. A new test has to be declared among the
// slots, or it never runs.
class TestMainWindowEdit : public QObject
{
    Q_OBJECT

private slots:
    // A name QtTest knows: it is called before each test function, and again before each data row
    // of one.
    void init();
    void emptyHistoryDisablesBoth();
    void undoRedoRestoreAndName();
    void newEditDropsRedo();
    void stepThatChangesNothingLeavesNoTrace();
    void undoRedoTakeRememberedDefaults_data();
    void undoRedoTakeRememberedDefaults();
    void undoRedoTakeTransformDefaults_data();
    void undoRedoTakeTransformDefaults();
    void undoRedoMarksWhatTheDiskDoesNotShow();
    void undoableEditCount_data();
    void undoableEditCount();
    void selectionMessage_data();
    void selectionMessage();
    void editsMarkModified_data();
    void editsMarkModified();
    void ctrlNumberSelectsInput();
    void clipboardInputThenTransform();
    void droppedLinksAddTheirTargets();
    void pasteEnabledForOwnType_data();
    void pasteEnabledForOwnType();
    void copyPasteAndCut();
    void editKeysActOnFocusedTable_data();
    void editKeysActOnFocusedTable();
    void deleteKeyDeletesOnlyOnTheCanvas_data();
    void deleteKeyDeletesOnlyOnTheCanvas();
    void undoKeysInAFieldWithNothingToUndo_data();
    void undoKeysInAFieldWithNothingToUndo();
    void pasteOfForeignDataAddsNothing_data();
    void pasteOfForeignDataAddsNothing();
    void disconnectAsksFirst_data();
    void disconnectAsksFirst();
    void dragIsOneSnappedStep();
    void connectByMarkers_data();
    void connectByMarkers();
    void fromFolderChoosesThenAsks();
    void droppedFoldersAsk_data();
    void droppedFoldersAsk();
    void droppedFilesOpenOrAsk_data();
    void droppedFilesOpenOrAsk();
    void droppedDocumentWaitsForSaveQuestion();
    void fromClipboard_data();
    void fromClipboard();
    void editingDoesNothingWhileBusy_data();
    void editingDoesNothingWhileBusy();
    void undoWorkKeepsLaterSelection();

private:
    // Plain pointers to items that belong to the window's scene. Undo and redo put another scene
    // in place, so after either of them these pointers must not be used: read the id beforehand
    // and look the item up again with nodeById().
    struct Items {
        InputNode *source;
        TransformNode *transform;
        Connection *connection;
    };
    // A source feeding a transform; with realTransform one that documents can name.
    static Items addItems(MainWindow &window, bool realTransform = false);
    // Shifts an item to the right by dx (to the left when negative) as one named undo step.
    static void move(MainWindow &window, Node *item, double dx);
    // Presses the mouse on the scene at from, drags to to and lets go.
    static void drag(GraphScene *scene, const QPointF &from, const QPointF &to);
    // Clicks the scene at a point (press and release, no move).
    static void click(GraphScene *scene, const QPointF &at);
};

void TestMainWindowEdit::init()
{
    // The settings object is shared by the whole process. Without clearing it, an option default
    // remembered in one test would change the items created in the next.
    settings()->clear();
    // The first-start dialog would take the keys the tests press.
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    for (const char *key : {"tip_edit_transform", "tip_help_transform", "tip_select_multiple",
                            "tip_how_do_I", "tip_connection_movie"})
        settings()->setCachedValue(QLatin1String(key), true);
}

// Puts the graph straight into the scene, opening no undo step, so the history is still empty when
// the test makes its first edit. Each item is added to the scene before connectToScene() is called
// for it, and the connection comes last because it needs both ends.
TestMainWindowEdit::Items TestMainWindowEdit::addItems(MainWindow &window, bool realTransform)
{
    auto *source = new InputNode(FormatDelimited, QStringLiteral("a\n1\n"));
    source->setHeader(true);
    window.scene()->addItem(source);
    source->connectToScene(window.scene());
    // The two branches create different classes, so one pointer is cast to the common base; the
    // conditional expression would not compile otherwise.
    Transform *transform =
        realTransform ? static_cast<Transform *>(new TransformDedupe) : new TestTransform();
    transform->createParameters({source}, false);
    auto *item = new TransformNode(transform);
    // The tests count from this position: a move by 100 is expected to end at x = 340, and undoing
    // it at x = 240.
    item->setPos(240, 0);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    auto *connection = new Connection(source, item);
    window.scene()->addItem(connection);
    Connection::updatePaths({source, item});
    item->setUpstream(true);
    // Clears whatever mark the building left, so that a mark seen later comes from the edit under
    // test.
    window.setWindowModified(false);
    return {source, item, connection};
}

// One undoable edit, as a drag of the item makes it.
void TestMainWindowEdit::move(MainWindow &window, Node *item, double dx)
{
    Q_UNUSED(window)
    UndoStep step(QStringLiteral("move item(s)"));
    // Relative to the present position, so repeated calls add up: two moves by 100 take the
    // transform from 240 to 340 and then 440. The step closes when the function returns, which is
    // after the position has changed.
    item->setPos(item->pos() + QPointF(dx, 0));
}

void TestMainWindowEdit::drag(GraphScene *scene, const QPointF &from, const QPointF &to)
{
    // The events go straight to the scene in scene coordinates. No view has to be shown, and no
    // scrolling or zoom can shift the points.
    auto send = [scene, from](QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        event.setScenePos(at);
        event.setLastScenePos(from);
        // The press point goes into every event of the drag, since the distance dragged is
        // measured from it and not from the previous move.
        event.setButtonDownScenePos(Qt::LeftButton, from);
        QApplication::sendEvent(scene, &event);
    };
    send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    // Two moves, halfway and to the end, make the drag span several events. That lets a test check
    // that they still add up to a single undo step.
    send(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    // The release names the left button as its cause but reports no button as held any more, which
    // is how Qt describes the state after a release.
    send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

void TestMainWindowEdit::click(GraphScene *scene, const QPointF &at)
{
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(Qt::LeftButton);
        // button() is the one that caused the event and buttons() are those still down, so the
        // release carries none.
        event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        event.setScenePos(at);
        event.setButtonDownScenePos(Qt::LeftButton, at);
        QApplication::sendEvent(scene, &event);
    }
}

void TestMainWindowEdit::emptyHistoryDisablesBoth()
{
    MainWindow window(QStringList{"quarrow"});
    // With nothing to undo the text is the bare command. With a step in the history its name
    // follows, as in "&Undo move item(s)". The ampersand marks the menu's access key and is part
    // of the compared text.
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo"));
    QCOMPARE(window.m_editRedoAction->text(), QStringLiteral("&Redo"));
    QVERIFY(!window.m_editUndoAction->isEnabled());
    QVERIFY(!window.m_editRedoAction->isEnabled());
}

void TestMainWindowEdit::undoRedoRestoreAndName()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // Taken before the undo: the id is the same in the restored scene, while the pointer belongs
    // to the scene that goes away.
    const int id = items.transform->id();
    move(window, items.transform, 100);
    QVERIFY(window.m_editUndoAction->isEnabled());
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo move item(s)"));

    // Selecting the item brings up its panel, so there is a panel that has to disappear when the
    // undo swaps the scene.
    items.transform->setSelected(true);
    window.m_editUndoAction->trigger();
    QCOMPARE(window.scene()->nodeById(id)->pos(), QPointF(240, 0));
    QCOMPARE(window.scene()->connections(false).size(), 1);
    // The panel of an item of the replaced scene goes with it.
    QVERIFY(window.scene()->nodes(true).isEmpty());
    // A panel left behind would still refer to an item of the scene that was replaced.
    QVERIFY(!window.itemPane()->itemWidget());
    QVERIFY(!window.m_editUndoAction->isEnabled());
    QVERIFY(window.m_editRedoAction->isEnabled());
    QCOMPARE(window.m_editRedoAction->text(), QStringLiteral("&Redo move item(s)"));

    window.m_editRedoAction->trigger();
    // Redo brings back 240 + 100 = 340. It was the last step that had been undone, so the Redo
    // command greys out and loses its name again.
    QCOMPARE(window.scene()->nodeById(id)->pos(), QPointF(340, 0));
    QVERIFY(window.m_editUndoAction->isEnabled());
    QVERIFY(!window.m_editRedoAction->isEnabled());
    QCOMPARE(window.m_editRedoAction->text(), QStringLiteral("&Redo"));
}

void TestMainWindowEdit::newEditDropsRedo()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    const int id = items.transform->id();
    move(window, items.transform, 100);
    // The positions run 240, 340, 440. The undo goes back to 340, the new edit moves to 290, and
    // the last undo must return to 340 and not to the dropped 440.
    move(window, items.transform, 100);
    window.m_editUndoAction->trigger();
    QVERIFY(window.m_editRedoAction->isEnabled());
    // Looked up by id because the undo has just replaced the scene that items.transform belonged
    // to.
    move(window, window.scene()->nodeById(id), -50);
    QVERIFY(!window.m_editRedoAction->isEnabled());
    // The new edit ends the walk through the history: the index is -1 again and no longer a
    // position in the undo list.
    QCOMPARE(window.undoIndex(), -1);
    window.m_editUndoAction->trigger();
    QCOMPARE(window.scene()->nodeById(id)->pos(), QPointF(340, 0));
}

// Deleting with nothing selected, or a run, opens a step in which nothing is seen to change.
void TestMainWindowEdit::stepThatChangesNothingLeavesNoTrace()
{
    MainWindow window(QStringList{"quarrow"});
    addItems(window);
    // Run once ahead of the edit, so that the second run, inside a step, meets items that have
    // already run and has nothing visible to change.
    window.scene()->run(RunEverything, true);
    move(window, window.scene()->nodes(false).first(), 10);
    const QString before = window.m_editUndoAction->text();
    window.scene()->clearSelection();
    // With nothing selected the action is greyed, and trigger() on a disabled action does nothing.
    // Enabling it by hand lets the call reach the delete code with an empty selection.
    window.m_editDeleteAction->setEnabled(true);
    window.m_editDeleteAction->trigger();
    {
        UndoStep step(QStringLiteral("run"));
        window.scene()->run(RunEverything, true);
    }
    // The single entry is the move. Neither the empty delete nor the run may add one, and the name
    // shown by Undo must still be that of the move.
    QCOMPARE(window.undoList().size(), 1);
    QCOMPARE(window.m_editUndoAction->text(), before);
}

// Undo and redo bring back scenes that ran earlier: an item whose result differs from what the
// scene going away wrote needs running again, and a run rewrites its file.
// An input option remembered as the default for its kind of file is part of the step: Undo
// gives later files of that kind the old default again, Redo the new one.
void TestMainWindowEdit::undoRedoTakeRememberedDefaults_data()
{
    // An invalid QVariant in "before" means that no default was remembered. Undo then has to
    // remove the entry again, which is not the same as storing an empty value.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::newRow("delimiter never set")
        << "delimiter" << QVariant() << QVariant(int(DelimiterSemicolon));
    QTest::newRow("delimiter set before")
        << "delimiter" << QVariant(int(DelimiterTab)) << QVariant(int(DelimiterSemicolon));
    QTest::newRow("encoding") << "encoding" << QVariant() << QVariant(QStringLiteral("UTF-8"));
}

// A transform option that remembers its value as the default for the transform's later items
// takes that default along in its undo step, as the input panel's options do.
void TestMainWindowEdit::undoRedoTakeTransformDefaults_data()
{
    // The option starts out as true in both rows. They differ in whether that true was stored in
    // the settings, which is what the undo has to reproduce.
    QTest::addColumn<QVariant>("before");
    QTest::newRow("never set") << QVariant();
    QTest::newRow("set before") << QVariant(true);
}

void TestMainWindowEdit::undoRedoTakeTransformDefaults()
{
    QFETCH(QVariant, before);
    const QString key =
        transformDefaultsKey(QStringLiteral("Compare_Cols"), QStringLiteral("Case_Sensitive"));
    // Stored before the window and its items exist, so that the items are created with this
    // default already in force.
    if (before.isValid())
        settings()->setCachedValue(key, before);
    MainWindow window(QStringList{"quarrow"});
    // Keeps Auto run out of the test; the only run is the one called for below.
    window.m_runAutoAction->setChecked(false);
    auto *source = new InputNode(FormatDelimited, QStringLiteral("a,b\n1,2\n"));
    window.scene()->addItem(source);
    source->connectToScene(window.scene());
    auto *compare = new TransformNode(new TransformCompare);
    compare->transform()->createParameters({source}, true);
    compare->setPos(240, 0);
    window.scene()->addItem(compare);
    compare->connectToScene(window.scene());
    window.scene()->addItem(new Connection(source, compare));
    Connection::updatePaths({source, compare});
    compare->setUpstream(true);
    window.scene()->run(RunEverything, true);
    compare->setSelected(true);
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    QVERIFY(panel);
    auto *box = qobject_cast<QCheckBox *>(panel->findEditor(QStringLiteral("Case_Sensitive")));
    QVERIFY(box);
    // click() on a disabled check box does nothing. Checking here makes such a failure show up at
    // its cause and not later as a wrong default.
    QVERIFY(box->isEnabled());
    QVERIFY(box->isChecked());
    // The box was checked, so one click makes the option false, and false is what must be
    // remembered as the new default.
    box->click();
    QCOMPARE(settings()->cachedValue(key), QVariant(false));
    window.onEditUndo();
    // When nothing was remembered before, this compares with an invalid QVariant: a stored false
    // or true would fail.
    QCOMPARE(settings()->cachedValue(key), before);
    // optionDefaults() answers from its own side whether a default exists. It has to agree with
    // the settings after the undo, so both are checked.
    QCOMPARE(optionDefaults().hasTransformDefault(QStringLiteral("Compare_Cols"),
                                                  QStringLiteral("Case_Sensitive")),
             before.isValid());
    window.onEditRedo();
    QCOMPARE(settings()->cachedValue(key), QVariant(false));
}

void TestMainWindowEdit::undoRedoTakeRememberedDefaults()
{
    QFETCH(QString, option);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QTemporaryDir dir;
    // The defaults are kept by file suffix among other things, so the name must end in .csv to
    // match the "csv" in the key below.
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QVERIFY(writeFileBytes(path, "a,b\n1,2\n"));
    // The key is made from medium, format, suffix and option name. A change made for one kind of
    // file therefore leaves the defaults of other kinds alone.
    const QString key =
        inputDefaultsKey(MediumFile, FormatDelimited, QStringLiteral("csv"), option);
    if (before.isValid())
        settings()->setCachedValue(key, before);
    MainWindow window(QStringList{"quarrow"});
    auto *input = new InputNode(FormatDelimited, path, QString(), QString());
    window.scene()->addItem(input);
    input->connectToScene(window.scene());
    // Selecting the input makes the item pane create the panel whose editors are used below.
    input->setSelected(true);
    auto *panel = qobject_cast<InputItemWidget *>(window.itemPane()->itemWidget());
    QVERIFY(panel);
    if (option == QLatin1String("delimiter")) {
        QComboBox *box = panel->delimiterEditor()->comboBox();
        // The entry is found by the delimiter value stored with it, not by its text. The value
        // must differ from the one shown, since a combo box signals nothing when its index stays
        // the same.
        box->setCurrentIndex(box->findData(after));
    } else {
        panel->encodingBox()->setCurrentIndex(panel->encodingBox()->findText(after.toString()));
    }
    QCOMPARE(settings()->cachedValue(key), after);
    window.onEditUndo();
    QCOMPARE(settings()->cachedValue(key), before);
    QCOMPARE(optionDefaults().hasInputDefault(MediumFile, FormatDelimited, QStringLiteral("csv"),
                                              option),
             before.isValid());
    window.onEditRedo();
    QCOMPARE(settings()->cachedValue(key), after);
    // A second undo after the redo shows that the redo did not overwrite the old default kept with
    // the step.
    window.onEditUndo();
    QCOMPARE(settings()->cachedValue(key), before);
}

void TestMainWindowEdit::undoRedoMarksWhatTheDiskDoesNotShow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    MainWindow window(QStringList{"quarrow"});
    // Without this an automatic run could finish the items before the test has seen them marked as
    // to do.
    window.m_runAutoAction->setChecked(false);
    GraphScene *scene = window.scene();
    auto *source = new InputNode(FormatDelimited, QStringLiteral("a\n2\n1\n"));
    source->setHeader(true);
    scene->addItem(source);
    source->connectToScene(scene);
    auto *sort = new TransformNode(new TransformSort);
    sort->transform()->createParameters({source}, false);
    sort->setPos(240, 0);
    scene->addItem(sort);
    sort->connectToScene(scene);
    auto *output = new OutputNode(FormatDelimited, path, QString(), QStringLiteral("out"));
    output->setPos(480, 0);
    scene->addItem(output);
    output->connectToScene(scene);
    scene->addItem(new Connection(source, sort));
    scene->addItem(new Connection(sort, output));
    Connection::updatePaths({source, sort, output});
    sort->setUpstream(true);
    // The loop below swaps scenes three times, so both items are followed by id.
    const int sortId = sort->id();
    const int outputId = output->id();

    scene->run(RunEverything, true);
    QCOMPARE(output->status(), int(StatusDone));
    const QByteArray plain = fileBytes(path);
    // An unreadable or missing file would give empty bytes, and comparisons with it later on would
    // say nothing.
    QVERIFY(!plain.isEmpty());
    {
        // The status change belongs to the same step as the option change. It marks the sort as to
        // do, so that the run of the changes that follows has something to work on.
        UndoStep step(QStringLiteral("change 'Sort'"));
        sort->transform()->parameter(QStringLiteral("Rank_Add"))->setValue(true);
        sort->setStatus(StatusToDo, true);
    }
    scene->run(RunChanges, true);
    const QByteArray ranked = fileBytes(path);
    // The two contents have to differ, or the loop could not tell which scene wrote the file.
    QVERIFY(ranked != plain);

    // Each swap is followed by a run of the changes, as Auto run does after its delay.
    const QList<QPair<QAction *, QByteArray>> steps = {{window.m_editUndoAction, plain},
                                                       {window.m_editRedoAction, ranked},
                                                       {window.m_editUndoAction, plain}};
    // The file holds the ranked output at the start. Undo must lead to the plain one, redo to the
    // ranked one and the second undo to the plain one again.
    for (const auto &step : steps) {
        QVERIFY(step.first->isEnabled());
        step.first->trigger();
        // The items of the restored scene had finished when that scene was stored, but the file on
        // disk now holds the output of the scene that has just gone. Were they still marked as
        // done, a run of the changes would skip them and leave the wrong file.
        QCOMPARE(window.scene()->nodeById(outputId)->status(), int(StatusToDo));
        QCOMPARE(window.scene()->nodeById(sortId)->status(), int(StatusToDo));
        QVERIFY(window.m_runChangedAction->isEnabled());
        window.scene()->run(RunChanges, true);
        QCOMPARE(window.scene()->nodeById(outputId)->status(), int(StatusDone));
        QCOMPARE(fileBytes(path), step.second);
    }
}

void TestMainWindowEdit::undoableEditCount_data()
{
    // The list keeps 10 scenes and the first undo uses one place for the live state, so 9 steps
    // can be undone at most. Ten edits thus give 9 undos, while three edits give 3.
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("undoable");
    QTest::newRow("nine edits") << 9 << 9;
    QTest::newRow("ten edits") << 10 << 9;
    QTest::newRow("twelve edits") << 12 << 9;
    QTest::newRow("three edits") << 3 << 3;
}

// The first undo stores the live state in front, and the list keeps 10 scenes.
void TestMainWindowEdit::undoableEditCount()
{
    QFETCH(int, edits);
    QFETCH(int, undoable);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    const int id = items.transform->id();
    for (int i = 0; i < edits; ++i)
        move(window, window.scene()->nodeById(id), 10);
    int undone = 0;
    // The bound of 20 ends the loop should the action never grey out; the count below then fails
    // instead of the test hanging.
    while (window.m_editUndoAction->isEnabled() && undone < 20) {
        window.m_editUndoAction->trigger();
        ++undone;
    }
    QCOMPARE(undone, undoable);
    // Edits that fell out of the list stay in effect. Twelve edits with 9 undone leave 240 + 10 *
    // 3 = 270, and three edits with 3 undone leave 240.
    QCOMPARE(window.scene()->nodeById(id)->pos().x(), 240.0 + 10 * (edits - undoable));
    QVERIFY(window.undoList().size() <= 10);
}

void TestMainWindowEdit::selectionMessage_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("transform");
    QTest::addColumn<bool>("connection");
    QTest::addColumn<QString>("message");
    // Copy and delete have columns of their own because they part ways for a lone connection: it
    // can be deleted but not copied.
    QTest::addColumn<bool>("canCopy");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("nothing") << false << false << false << "" << false << false;
    QTest::newRow("one item") << true << false << false << "1 item selected" << true << true;
    QTest::newRow("two items and a connection")
        << true << true << true << "2 items + 1 connection selected" << true << true;
    QTest::newRow("connection only")
        << false << false << true << "1 connection selected" << false << true;
}

void TestMainWindowEdit::selectionMessage()
{
    QFETCH(bool, source);
    QFETCH(bool, transform);
    QFETCH(bool, connection);
    QFETCH(QString, message);
    QFETCH(bool, canCopy);
    QFETCH(bool, canDelete);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // A row may select any mix of the three, and false also clears a selection, so the state does
    // not depend on what adding the items selected.
    items.source->setSelected(source);
    items.transform->setSelected(transform);
    items.connection->setSelected(connection);
    // Called directly, so the message is made from the complete selection and not from a state
    // between the three calls above.
    window.onGraphSelectionChanged();
    QCOMPARE(window.statusBar()->currentMessage(), message);
    QCOMPARE(window.m_editCopyAction->isEnabled(), canCopy);
    QCOMPARE(window.m_editCutAction->isEnabled(), canCopy);
    QCOMPARE(window.m_editDeleteAction->isEnabled(), canDelete);
}

void TestMainWindowEdit::editsMarkModified_data()
{
    QTest::addColumn<QString>("edit");
    // A bare "&Undo" marks a change that sets the modified mark without an undo step. In the
    // "undo" row it means that the single step has been used up.
    QTest::addColumn<QString>("undoText");
    QTest::newRow("delete") << "delete"
                            << "&Undo delete";
    QTest::newRow("option change") << "option"
                                   << "&Undo 'Count' change";
    QTest::newRow("items moved") << "moved"
                                 << "&Undo";
    QTest::newRow("snap to grid off") << "snap"
                                      << "&Undo";
    QTest::newRow("undo") << "undo"
                          << "&Undo";
}

void TestMainWindowEdit::editsMarkModified()
{
    QFETCH(QString, edit);
    QFETCH(QString, undoText);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // The step to be undone has to exist beforehand. Its own mark is cleared again, so only the
    // undo can set it.
    if (edit == "undo") {
        move(window, items.transform, 10);
        window.setWindowModified(false);
    }
    QVERIFY(!window.isWindowModified());
    if (edit == "delete") {
        items.transform->setSelected(true);
        window.m_editDeleteAction->trigger();
        QCOMPARE(window.scene()->nodes(false).size(), 1);
    } else if (edit == "option") {
        // The step closes at the end of this branch, ahead of the checks below that read its name
        // from the action.
        UndoStep step(QStringLiteral("'Count' change"));
        items.transform->transform()->parameter(QStringLiteral("Count"))->setValue(7);
    } else if (edit == "moved") {
        // Only the signal is sent and no item is moved, which shows that the window marks itself
        // on the signal alone.
        emit window.scene()->nodesPosChanged();
    } else if (edit == "snap") {
        // Toggled to the opposite of its present state, since setting the same state again would
        // signal nothing. The scene must follow the action.
        window.m_editSnapToGridAction->setChecked(!window.m_editSnapToGridAction->isChecked());
        QCOMPARE(window.scene()->snapToGrid(), window.m_editSnapToGridAction->isChecked());
    } else if (edit == "undo") {
        window.m_editUndoAction->trigger();
    }
    QVERIFY(window.isWindowModified());
    QCOMPARE(window.m_editUndoAction->text(), undoText);
}

void TestMainWindowEdit::clipboardInputThenTransform()
{
    MainWindow window(QStringList{"quarrow"});
    // Set before the command runs, because onInputFromClipboard() reads whatever the clipboard
    // holds at that moment.
    QGuiApplication::clipboard()->setText(QStringLiteral("name,qty\nab,1\ncd,2\n"));
    window.addItemController()->onInputFromClipboard();
    QList<Node *> items = window.scene()->nodes(false);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()->type(), int(InputItemType));
    QVERIFY(window.isWindowModified());

    items.first()->setSelected(true);
    // Declared after the window and therefore destroyed before it. The added item has to work with
    // a transform of its own and must not keep or own this one.
    TransformDedupe prototype;
    window.addItemController()->onAddedTransform(&prototype);
    items = window.scene()->nodes(false);
    QCOMPARE(items.size(), 2);
    QVERIFY(window.m_editUndoAction->text().contains(prototype.displayName()));
    window.m_editUndoAction->trigger();
    // Only the transform goes; adding the input was an earlier step of its own.
    QCOMPARE(window.scene()->nodes(false).size(), 1);
}

void TestMainWindowEdit::droppedLinksAddTheirTargets()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n");
    // Closed here so that the bytes are on disk before the link to the file is read.
    file.close();
    QVERIFY(QFile::link(csv, dir.filePath(QStringLiteral("link.csv"))));
    // gone.csv is never created, so this link leads nowhere.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.csv")),
                        dir.filePath(QStringLiteral("broken.csv"))));
    MainWindow window(QStringList{"quarrow"});
    window.addItemController()->addInputUrls(
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("link.csv"))),
         QUrl::fromLocalFile(dir.filePath(QStringLiteral("broken.csv")))},
        QPointF(0, 0));
    const QList<Node *> items = window.scene()->nodes(false);
    // Two links were dropped and one item is expected: the broken link adds nothing and does not
    // keep the good one from being added.
    QCOMPARE(items.size(), 1);
    auto *input = dynamic_cast<InputNode *>(items.first());
    QVERIFY(input);
    // The item carries the name of the link's target, data.csv, and not link.csv.
    QCOMPARE(QFileInfo(input->path()).fileName(), QStringLiteral("data.csv"));
    window.addItemController()->addTextInput(QStringLiteral("x\n1\n"), QPointF(0, 100));
    QCOMPARE(window.scene()->nodes(false).size(), 2);
}

void TestMainWindowEdit::ctrlNumberSelectsInput()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    // The transform is selected first, so that Ctrl+1 has to move the selection and cannot pass by
    // leaving it alone.
    items.transform->setSelected(true);
    window.onCtrl1();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{items.source});
    // There is just one input, so number 2 has no target and the selection stays as it was.
    window.onCtrl2();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{items.source});
    window.onShiftCtrl1();
    QCOMPARE(window.scene()->nodes(true), QList<Node *>{items.source});
}

void TestMainWindowEdit::pasteEnabledForOwnType_data()
{
    QTest::addColumn<QString>("type");
    // The command is enabled by the type and by there being some data. The "<x/>" of the first row
    // is no real document, and still it counts; whether the content can be used is decided when it
    // is pasted.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("our document") << "application/quarrow-transformfile" << QByteArray("<x/>")
                                  << true;
    QTest::newRow("our type, empty")
        << "application/quarrow-transformfile" << QByteArray() << false;
    QTest::newRow("plain text") << "text/plain" << QByteArray("a,b") << false;
    // Copy offers its data as application/xml too, but that type alone does not enable Paste.
    QTest::newRow("xml only") << "application/xml" << QByteArray("<x/>") << false;
}

void TestMainWindowEdit::pasteEnabledForOwnType()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, enabled);
    MainWindow window(QStringList{"quarrow"});
    // Not deleted here: the clipboard takes ownership in setMimeData().
    auto *mime = new QMimeData;
    mime->setData(type, data);
    QGuiApplication::clipboard()->setMimeData(mime);
    // This window was open before the data changed, so it has to notice the change by itself.
    QCOMPARE(window.m_editPasteAction->isEnabled(), enabled);
    // A window opened later sees what the clipboard already holds.
    MainWindow later(QStringList{"quarrow"});
    QCOMPARE(later.m_editPasteAction->isEnabled(), enabled);
}

void TestMainWindowEdit::copyPasteAndCut()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window, true);
    window.m_editSelectAllAction->trigger();
    window.m_editCopyAction->trigger();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime && mime->hasFormat(QStringLiteral("application/xml")));
    QVERIFY(window.m_editPasteAction->isEnabled());

    window.m_editPasteAction->trigger();
    // Two items were copied, so the canvas holds 4. The cut below takes the pasted 2 away, and
    // undoing the cut brings back 4.
    QCOMPARE(window.scene()->nodes(false).size(), 4);
    // The pasted copies replace the old selection, which is why the cut that follows removes them
    // and not the originals.
    QCOMPARE(window.scene()->nodes(true).size(), 2);
    QVERIFY(!window.scene()->nodes(true).contains(items.transform));
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo paste"));

    window.m_editCutAction->trigger();
    QCOMPARE(window.scene()->nodes(false).size(), 2);
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo cut"));
    window.m_editUndoAction->trigger();
    QCOMPARE(window.scene()->nodes(false).size(), 4);

    // Into a second window, as into another running copy of the program.
    MainWindow other(QStringList{"quarrow"});
    other.m_editPasteAction->trigger();
    QCOMPARE(other.scene()->nodes(false).size(), 2);
    // The connection between the copied items travels with them, so the second window gets a
    // connected pair and not two loose items.
    QCOMPARE(other.scene()->connections(false).size(), 1);
    QVERIFY(other.isWindowModified());
}

void TestMainWindowEdit::editKeysActOnFocusedTable_data()
{
    QTest::addColumn<bool>("tableFocused");
    QTest::addColumn<QString>("copied");
    // Both rows end at 2 for different reasons. With the table focused nothing on the canvas
    // changes; on the canvas the paste makes 3 items and the delete brings them back to 2.
    QTest::addColumn<int>("itemsAfterPasteAndDelete");
    QTest::newRow("table has the focus") << true << "a\n1\n" << 2;
    // On the canvas the same keys copy, paste and delete items.
    QTest::newRow("canvas has the focus") << false << QString() << 2;
}

// Ctrl+C, Ctrl+V, Del and Ctrl+A go to the widget with the focus: in the item panel's data table
// they copy and select cells and leave the canvas items alone.
void TestMainWindowEdit::editKeysActOnFocusedTable()
{
    QFETCH(bool, tableFocused);
    QFETCH(QString, copied);
    QFETCH(int, itemsAfterPasteAndDelete);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QApplication::setActiveWindow(&window);
    // Shortcuts and focus need an active window; without waiting the keys below could go nowhere.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const Items items = addItems(window, true);
    window.onNodesChanged();
    // The panel's table shows the result of a run, so without one there would be no cell to
    // select.
    window.scene()->run(RunEverything, true);
    items.source->setSelected(true);
    ItemWidget *panel = window.itemPane()->itemWidget();
    QVERIFY(panel && panel->dataView());
    DataTableView *table = panel->dataView();
    QTRY_VERIFY(table->isVisible());
    QWidget *target =
        tableFocused ? static_cast<QWidget *>(table) : static_cast<QWidget *>(window.graphPane());
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect);
    // Known text in place beforehand: if Ctrl+C did nothing, "before" would still be there and the
    // text comparison would fail.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    // Our own type on the clipboard shows that the canvas took the key; a table copy must not
    // offer it.
    QCOMPARE(mime->hasFormat(QStringLiteral("application/quarrow-transformfile")), !tableFocused);
    if (tableFocused) {
        QString text = mime->text();
        // Line ends and the last newline may differ between platforms, so both are brought to one
        // form before comparing.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        QCOMPARE(text, copied);
    }

    // Paste then delete: on the canvas the pasted copy is selected and deleted again.
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // Only the source is selected, so a paste on the canvas adds one item, 2 + 1 = 3. The table
    // must ignore the paste.
    QCOMPARE(window.scene()->nodes(false).size(), tableFocused ? 2 : 3);
    QTest::keyClick(target, Qt::Key_Delete);
    QCOMPARE(window.scene()->nodes(false).size(), itemsAfterPasteAndDelete);
    if (tableFocused) {
        QVERIFY(window.scene()->nodes(false).contains(items.source));
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A covers every cell of the table, while the canvas selection is still the one
        // source item.
        QCOMPARE(table->selectionModel()->selectedIndexes().size(),
                 table->model()->rowCount() * table->model()->columnCount());
        QCOMPARE(window.scene()->nodes(true), QList<Node *>{items.source});
    }
}

void TestMainWindowEdit::deleteKeyDeletesOnlyOnTheCanvas_data()
{
    // These names choose the branch in the test: column 0 of the table for the old name, column 1
    // for the new one, and column 1 with its editor open for "editor". A new name needs a branch
    // of its own, or it is treated as a new-name cell.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("the canvas") << "canvas" << true;
    QTest::newRow("a greyed old-name cell") << "old name" << false;
    QTest::newRow("a new-name cell, not edited") << "new name" << false;
    QTest::newRow("a new-name cell's editor") << "editor" << false;
    QTest::newRow("the panel's comment") << "comment" << false;
}

// Del deletes the selected canvas items only while the canvas has the focus: pressed anywhere
// in the item's panel (a read-only cell of an option table included) it leaves the item.
void TestMainWindowEdit::deleteKeyDeletesOnlyOnTheCanvas()
{
    QFETCH(QString, focus);
    QFETCH(bool, deleted);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *source = new InputNode(FormatDelimited, QStringLiteral("x,y\n1,2\n"));
    source->setHeader(true);
    window.scene()->addItem(source);
    source->connectToScene(window.scene());
    window.scene()->run(RunEverything, true);
    std::unique_ptr<Transform> transform = createRegisteredTransform(QStringLiteral("Rename_Cols"));
    QVERIFY(transform);
    transform->createParameters({source}, false);
    // The node gets the raw pointer and takes the transform over, hence release(); keeping the
    // unique_ptr would delete it a second time.
    auto *item = new TransformNode(transform.release());
    item->setPos(240, 0);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    window.scene()->addItem(new Connection(source, item));
    Connection::updatePaths({source, item});
    item->setUpstream(true);
    window.scene()->run(RunEverything, true);
    window.onNodesChanged();
    item->setSelected(true);
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    QVERIFY(panel);
    QWidget *editor = panel->findEditor(QStringLiteral("RenameColumns"));
    auto *table = editor ? editor->findChild<TableWidget *>() : nullptr;
    // One row for each of the source's columns, x and y. Fewer would mean that the transform did
    // not see its input.
    QVERIFY(table && table->rowCount() == 2);
    // The action is enabled, so an item that survives the key press does so because of the focus
    // and not because Delete was greyed.
    QVERIFY(window.deleteAction()->isEnabled());

    QApplication::setActiveWindow(&window);
    if (focus == QLatin1String("canvas")) {
        window.graphPane()->setFocus(Qt::MouseFocusReason);
    } else if (focus == QLatin1String("comment")) {
        QVERIFY(panel->commentEdit());
        panel->commentEdit()->setFocus(Qt::MouseFocusReason);
    } else {
        table->setFocus(Qt::MouseFocusReason);
        table->setCurrentCell(0, focus == QLatin1String("old name") ? 0 : 1);
        // F2 opens the editor of the current cell, and the focus moves on to the line edit inside
        // it.
        if (focus == QLatin1String("editor"))
            QTest::keyClick(table, Qt::Key_F2);
    }
    // Focus may arrive only after some events, so the macros wait for it. For the table and its
    // editor the focus may sit in a child widget, and any widget inside the panel will do.
    if (focus == QLatin1String("canvas"))
        QTRY_VERIFY(window.graphPane()->hasFocus());
    else
        QTRY_VERIFY(QApplication::focusWidget() &&
                    panel->isAncestorOf(QApplication::focusWidget()));
    if (focus == QLatin1String("editor"))
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // Sent to whatever has the focus, as a real key press would be, and not to the widget named in
    // the row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    // Only the pointer's value is compared. The item may be gone by now, so it must not be used
    // for anything else here.
    QCOMPARE(!window.scene()->nodes(false).contains(item), deleted);
    // The menu's Delete still deletes, wherever the focus is.
    if (!deleted) {
        window.deleteAction()->trigger();
        QVERIFY(!window.scene()->nodes(false).contains(item));
    }
}

void TestMainWindowEdit::undoKeysInAFieldWithNothingToUndo_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("typedFirst"); // the field has an undo step of its own
    QTest::newRow("line edit, untouched") << "line" << false;
    QTest::newRow("line edit, typed in") << "line" << true;
    QTest::newRow("spin box, untouched") << "spin" << false;
    QTest::newRow("plain text, untouched") << "plain" << false;
    QTest::newRow("plain text, typed in") << "plain" << true;
}

// Ctrl+Z and Ctrl+Y in a field with nothing of its own to undo undo and redo the window's last
// step; a field with a step of its own takes them itself.
void TestMainWindowEdit::undoKeysInAFieldWithNothingToUndo()
{
    QFETCH(QString, field);
    QFETCH(bool, typedFirst);
    MainWindow window(QStringList{"quarrow"});
    QWidget *widget = nullptr;
    // The field is a child of the window, which deletes it and whose shortcuts compete with the
    // field's own keys.
    if (field == QLatin1String("line"))
        widget = new QLineEdit(&window);
    else if (field == QLatin1String("spin"))
        widget = new QSpinBox(&window);
    else
        widget = new QPlainTextEdit(&window);
    widget->setGeometry(0, 0, 200, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const Items items = addItems(window);
    const int id = items.transform->id();
    move(window, items.transform, 100);
    widget->show();
    // It lies on top of the window's own contents, so it is raised in order not to be covered.
    widget->raise();
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    // Typing gives the field an undo step of its own, which it must then use before the window's
    // history is touched.
    if (typedFirst)
        QTest::keyClicks(widget, "ab");

    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
    // The item stands at 340 after the move. It stays there when the field takes Ctrl+Z itself and
    // goes back to 240 when the window takes it.
    QCOMPARE(window.scene()->nodeById(id)->pos(), typedFirst ? QPointF(340, 0) : QPointF(240, 0));
    if (typedFirst)
        return;
    QTest::keyClick(widget, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.scene()->nodeById(id)->pos(), QPointF(340, 0));
}

void TestMainWindowEdit::pasteOfForeignDataAddsNothing_data()
{
    // All rows are put on the clipboard under our own type, so Paste is enabled and the content
    // itself has to be turned down.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("debugLine");
    QTest::newRow("not xml") << QByteArray("a,b\n1,2") << "^Paste error=.*";
    QTest::newRow("other document type")
        << QByteArray("<!DOCTYPE Other><root/>") << "^Incorrect document type pasted.$";
    // The document type has the right name here, but the entity declaration makes the paste end in
    // an error, like text that is no XML at all.
    QTest::newRow("entity declaration")
        << QByteArray("<!DOCTYPE Quarrow [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><root/>")
        << "^Paste error=.*";
}

void TestMainWindowEdit::pasteOfForeignDataAddsNothing()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, debugLine);
    MainWindow window(QStringList{"quarrow"});
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/quarrow-transformfile"), data);
    QGuiApplication::clipboard()->setMimeData(mime);
    // This also demands the message: QtTest fails the test if the announced line does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(debugLine));
    window.m_editPasteAction->trigger();
    QVERIFY(window.scene()->nodes(false).isEmpty());
    // A paste that was turned down must not leave an empty step in the history either.
    QVERIFY(!window.m_editUndoAction->isEnabled());
    // Nothing selected yet: nothing to cut, copy or delete.
    QVERIFY(!window.m_editCutAction->isEnabled());
    QVERIFY(!window.m_editCopyAction->isEnabled());
    QVERIFY(!window.m_editDeleteAction->isEnabled());
}

void TestMainWindowEdit::disconnectAsksFirst_data()
{
    // Mode 0 cuts the connections leaving the selected item and mode 1 those coming in. The last
    // row selects the transform with mode 0: nothing leaves it, so there is no question and the
    // connection into it stays.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selectTransform");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("connectionsLeft");
    QTest::newRow("from the input, Ok") << 0 << false << true << true << 0;
    QTest::newRow("from the input, Cancel") << 0 << false << false << true << 1;
    QTest::newRow("into the transform, Ok") << 1 << true << true << true << 0;
    QTest::newRow("from the transform: nothing below") << 0 << true << true << false << 1;
}

namespace
{

QStringList s_editQuestions;
// Set from the data row before the hook is installed. The hook has no captures and reads its
// answer here.
bool s_editAnswer = false;

} // namespace

// A disconnection that may reset column options downstream asks first; Cancel changes
// nothing and leaves no undo step.
void TestMainWindowEdit::disconnectAsksFirst()
{
    QFETCH(int, mode);
    QFETCH(bool, selectTransform);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, connectionsLeft);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    (selectTransform ? static_cast<Node *>(items.transform) : items.source)->setSelected(true);
    s_editQuestions.clear();
    s_editAnswer = answer;
    MainWindow::setQuestionAnswer([](const QString &text) {
        s_editQuestions << text;
        return s_editAnswer;
    });
    window.disconnectSelected(mode);
    // Taken out before the first check, because a failing QCOMPARE leaves the function at once and
    // the hook would stay in place for the tests that follow.
    MainWindow::setQuestionAnswer(nullptr);
    QCOMPARE(s_editQuestions.size(), asked ? 1 : 0);
    if (asked) {
        // The number in the question is the count of column options of the transform below the
        // connection.
        QVERIFY(s_editQuestions.first().startsWith(
            QStringLiteral("This disconnection may reset %1 column related option(s)")
                .arg(items.transform->columnOptionCount())));
    }
    QCOMPARE(window.scene()->connections(false).size(), connectionsLeft);
    // A refused or empty disconnection must leave the command without a step name.
    QCOMPARE(window.m_editUndoAction->text(),
             connectionsLeft == 0 ? QStringLiteral("&Undo disconnect") : QStringLiteral("&Undo"));
}

void TestMainWindowEdit::connectByMarkers_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("connected");
    QTest::newRow("click on the connect-to marker") << "marker" << true;
    QTest::newRow("click on empty canvas cancels") << "canvas" << false;
    QTest::newRow("Escape cancels") << "escape" << false;
}

void TestMainWindowEdit::connectByMarkers()
{
    QFETCH(QString, end);
    QFETCH(bool, connected);
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    GraphScene *scene = window.scene();
    // The helper's own connection is removed first, so that the test starts from two unconnected
    // items.
    items.connection->setSelected(true);
    scene->deleteSelected();
    QCOMPARE(items.transform->connections(ConnectionIncoming).size(), 0);

    // The marker that hovering shows; a click on it starts the connection.
    items.source->onUpdateConnectionGuide();
    QVERIFY(items.source->connectFromMarker());
    click(scene, items.source->connectFromMarker()->sceneBoundingRect().center());
    QVERIFY(scene->isConnecting());
    // Starting a connection makes the possible target show a marker of its own, which the next
    // click can aim at.
    QVERIFY(items.transform->connectToMarker());

    if (end == QLatin1String("marker")) {
        click(scene, items.transform->connectToMarker()->sceneBoundingRect().center());
    } else if (end == QLatin1String("canvas")) {
        // Far away from both items, which lie near (0, 0) and (240, 0), so the click hits nothing.
        click(scene, QPointF(-500, -500));
    } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(scene, &escape);
    }
    QVERIFY(!scene->isConnecting());
    // The target's marker has to go however the connecting ends, whether it was completed or
    // cancelled.
    QVERIFY(!items.transform->connectToMarker());
    QCOMPARE(items.transform->connections(ConnectionIncoming).size(), connected ? 1 : 0);
    if (connected) {
        QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add connection"));
        QVERIFY(window.isWindowModified());
    }
}

void TestMainWindowEdit::dragIsOneSnappedStep()
{
    MainWindow window(QStringList{"quarrow"});
    const Items items = addItems(window);
    GraphScene *scene = window.scene();
    scene->restoreSnapToGrid(true);
    // Both centres start on grid points. A drag that snaps back then ends exactly where it began
    // and can be recognised as no change.
    items.source->setCenter(QPointF(0, 0));
    items.transform->setCenter(QPointF(239.4, 0));
    window.setWindowModified(false);

    // A short drag snaps back: the step of the drag changed nothing and leaves no trace.
    drag(scene, QPointF(239.4, 0), QPointF(239.4 + 30, 20));
    QCOMPARE(items.transform->center(), QPointF(239.4, 0));
    QVERIFY(!window.m_editUndoAction->isEnabled());

    // A drag that ends off the grid lands on it, all in the one step of the drag.
    drag(scene, QPointF(239.4, 0), QPointF(239.4 + 250, 140));
    // Dropped at (489.4, 140), the centre moves to the nearest grid point, (478.8, 119.7). The
    // first drag ended at (269.4, 20) and went back to (239.4, 0).
    QCOMPARE(items.transform->center(), QPointF(478.8, 119.7));
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo move item(s)"));
    QVERIFY(window.isWindowModified());
    // Nothing may stay open after the release, or the next drag would become part of this step.
    QVERIFY(!isMoveUndoPending());
    QVERIFY(!isUndoStepOpen());

    // The next drag is a step of its own.
    drag(scene, QPointF(478.8, 119.7), QPointF(478.8, 250));
    QCOMPARE(window.scene()->nodes(false).size(), 2);
    // Undo puts copies in place: the transform item is found again by its kind.
    window.m_editUndoAction->trigger();
    auto transformCentre = [&window]() {
        const QList<Node *> found = window.scene()->nodesOfType(TransformItemType, false);
        // (-1, -1) matches none of the expected centres, so a missing or doubled transform makes
        // the comparison fail.
        return found.size() == 1 ? found.first()->center() : QPointF(-1, -1);
    };
    QCOMPARE(transformCentre(), QPointF(478.8, 119.7));
    window.m_editUndoAction->trigger();
    QCOMPARE(transformCentre(), QPointF(239.4, 0));
    // Two undos empty the history: the two drags that moved the item left a step each and the
    // short one left none.
    QVERIFY(!window.m_editUndoAction->isEnabled());
}

void TestMainWindowEdit::fromFolderChoosesThenAsks()
{
    QTemporaryDir dir;
    MainWindow window(QStringList{"quarrow"});
    AddItemController::setFolderChooser(&chooseFolder);
    s_chooserCalls = 0;
    {
        // No folder chosen: no dialog.
        FolderDialogAnswer answer(true);
        s_chosenFolder.clear();
        window.addItemController()->onInputDataFromFolder();
        // Lets the timer fire at least once more, so a dialog opened after the call returned would
        // be counted as well.
        QCoreApplication::processEvents();
        QCOMPARE(s_chooserCalls, 1);
        QCOMPARE(answer.shown, 0);
    }
    s_chosenFolder = dir.path();
    {
        FolderDialogAnswer answer(false);
        window.addItemController()->onInputDataFromFolder();
        QCOMPARE(answer.shown, 1);
        // A cancelled dialog leaves no item, no undo step and no modified mark.
        QVERIFY(window.scene()->nodes(false).isEmpty());
        QVERIFY(!window.m_editUndoAction->isEnabled());
        QVERIFY(!window.isWindowModified());
    }
    {
        // The left pane's button.
        FolderDialogAnswer answer(true);
        // The pane's signal is sent by hand, which tests that it is wired to the same command as
        // above.
        emit window.actionPane()->inputFolderClicked();
        QCOMPARE(answer.shown, 1);
    }
    AddItemController::setFolderChooser(nullptr);
    // One call for each of the three blocks. The dialog came up in two of them, as the first had
    // no folder to offer.
    QCOMPARE(s_chooserCalls, 3);
    const QList<Node *> added = window.scene()->nodes(false);
    QCOMPARE(added.size(), 1);
    auto *input = dynamic_cast<InputNode *>(added.first());
    QVERIFY(input && input->isFolder());
    QCOMPARE(input->folderSpec().folder, dir.path());
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add folder"));
    QVERIFY(window.isWindowModified());
    window.m_editUndoAction->trigger();
    QVERIFY(window.scene()->nodes(false).isEmpty());
}

void TestMainWindowEdit::droppedFoldersAsk_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("added");
    // A name without a dot becomes a folder and one with a dot a file. "answer" is false here
    // although nothing should be asked: a needless question would then be refused and the item
    // would be missing.
    QTest::newRow("one folder, no question") << QStringList{"a"} << false << 0 << 0 << 1;
    QTest::newRow("two folders, Ok") << QStringList{"a", "b"} << true << 1 << 0 << 2;
    QTest::newRow("two folders, Cancel") << QStringList{"a", "b"} << false << 1 << 0 << 0;
    // A mix of folders and files is turned down with a message, without any question, and not even
    // the folder is added.
    QTest::newRow("folder and file") << QStringList{"a", "f.csv"} << true << 0 << 1 << 0;
}

void TestMainWindowEdit::droppedFoldersAsk()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, answer);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString &name : dropped) {
        const QString path = dir.filePath(name);
        if (name.contains('.')) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x\n1\n");
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        urls << QUrl::fromLocalFile(path);
    }
    MainWindow window(QStringList{"quarrow"});
    MainWindow::setQuestionAnswer(&replyToQuestion);
    MainWindow::setDocumentMessageHandler(&recordEditMessage);
    s_reply = answer;
    s_asked = 0;
    s_editMessages.clear();
    {
        // Answers a folder dialog with OK should one open; without it the drop could wait for a
        // user.
        FolderDialogAnswer dialogs(true);
        window.addItemController()->addInputUrls(urls, QPointF());
    }
    // Both hooks are removed before the checks, which may leave the function when they fail.
    MainWindow::setQuestionAnswer(nullptr);
    MainWindow::setDocumentMessageHandler(nullptr);
    QTEST(s_asked, "questions");
    // QTEST needs the same type as the data column, int, while a list's size may be a wider type,
    // hence the cast.
    QTEST(int(s_editMessages.size()), "messages");
    QTEST(int(window.scene()->nodes(false).size()), "added");
    if (!window.scene()->nodes(false).isEmpty())
        QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add folder(s)"));
}

void TestMainWindowEdit::droppedFilesOpenOrAsk_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("items");
    // Five is the smallest number that asks. The row above with four files shows the other side of
    // that limit.
    const QStringList five{"a.csv", "b.csv", "c.csv", "d.csv", "e.csv"};
    QTest::newRow("four files, no question")
        << QStringList{"a.csv", "b.csv", "c.csv", "d.csv"} << false << QString() << QString() << 4;
    QTest::newRow("five files, Ok")
        << five << true << "Add 5 files as 5 individual file Inputs?" << QString() << 5;
    QTest::newRow("five files, Cancel")
        << five << false << "Add 5 files as 5 individual file Inputs?" << QString() << 0;
    // The document stands between two data files. One item is expected, the document's own; adding
    // the data files as well would give 3.
    QTest::newRow("document among data files") << QStringList{"a.csv", "doc.transform", "b.csv"}
                                               << false << QString() << "doc.transform" << 1;
    // Order counts when several documents are dropped: the first opens and the second is ignored.
    QTest::newRow("two documents, the first opens") << QStringList{"one.transform", "two.transform"}
                                                    << false << QString() << "one.transform" << 1;
    QTest::newRow("suffix in capitals")
        << QStringList{"DOC.TRANSFORM"} << false << QString() << "DOC.TRANSFORM" << 1;
    // Five data files alone would ask. The document is looked for first, so the question never
    // comes up.
    QTest::newRow("document among six files, no question")
        << (five + QStringList{"doc.transform"}) << false << QString() << "doc.transform" << 1;
}

// Dropped files: a document among them is opened instead of adding anything; five or more
// data files ask first.
void TestMainWindowEdit::droppedFilesOpenOrAsk()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString &name : dropped) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String(".transform"), Qt::CaseInsensitive)) {
            // A real document with a single input, written from a scene of its own. Opening it
            // therefore shows exactly one item.
            GraphScene scene;
            auto *input = new InputNode(FormatDelimited, QStringLiteral("a\n1\n"));
            scene.addItem(input);
            input->connectToScene(&scene);
            QString errorText;
            QVERIFY2(
                saveDocument(nullptr, &scene, path, QString(), false, BatchSettings(), errorText),
                qPrintable(errorText));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x\n1\n");
        }
        urls << QUrl::fromLocalFile(path);
    }
    MainWindow window(QStringList{"quarrow"});
    MainWindow::setQuestionAnswer(&replyToQuestion);
    MainWindow::setDocumentMessageHandler(&recordEditMessage);
    s_reply = answer;
    s_asked = 0;
    // Cleared for rows without a question too, since the text is compared in every row and would
    // otherwise be the previous row's.
    s_lastQuestion.clear();
    s_editMessages.clear();
    window.addItemController()->addInputUrls(urls, QPointF());
    MainWindow::setQuestionAnswer(nullptr);
    MainWindow::setDocumentMessageHandler(nullptr);
    QCOMPARE(s_asked, question.isEmpty() ? 0 : 1);
    QCOMPARE(s_lastQuestion, question);
    QCOMPARE(s_editMessages, QStringList());
    QTEST(QFileInfo(window.documentPath()).fileName(), "opened");
    QTEST(int(window.scene()->nodes(false).size()), "items");
}

// A dropped document replaces a changed one only after "Save changes?"; Cancel keeps it.
void TestMainWindowEdit::droppedDocumentWaitsForSaveQuestion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.transform"));
    {
        // The saved document is empty. Were it opened after all, the window would show 0 items and
        // not the 2 checked below.
        GraphScene scene;
        QString errorText;
        QVERIFY(saveDocument(nullptr, &scene, path, QString(), false, BatchSettings(), errorText));
    }
    MainWindow window(QStringList{"quarrow"});
    addItems(window);
    // addItems() has cleared the mark, and without it there would be nothing to ask about.
    window.setWindowModified(true);
    QString asked;
    // The timer fires inside the event loop of the message box, while the call below is still
    // waiting for the answer. It must therefore be started before that call.
    QTimer::singleShot(0, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no message box open the text stays empty, and the comparison with "Save changes?"
        // fails.
        if (!box)
            return;
        asked = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    window.addItemController()->addInputUrls({QUrl::fromLocalFile(path)}, QPointF());
    QCOMPARE(asked, QStringLiteral("Save changes?"));
    QVERIFY(window.documentPath().isEmpty());
    QCOMPARE(window.scene()->nodes(false).size(), 2);
    QVERIFY(window.isWindowModified());
}

void TestMainWindowEdit::fromClipboard_data()
{
    // "formats" and "data" are parallel lists: entry i of the one belongs to entry i of the other.
    // An empty "itemText" means that no item is expected.
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("itemText");
    QTest::newRow("plain text") << QStringList{"text/plain"} << QStringList{"a,b\n1,2\n"}
                                << QString() << "a,b\n1,2\n";
    // A spreadsheet offers its cells as CSV beside a tab-separated plain text.
    QTest::newRow("spreadsheet's CSV flavour first")
        << QStringList{"text/plain", "text/csv"} << QStringList{"a\tb\n1\t2\n", "a,b\n1,2\n"}
        << QString() << "a,b\n1,2\n";
    QTest::newRow("empty clipboard")
        << QStringList() << QStringList() << "The clipboard is empty." << QString();
    QTest::newRow("empty text") << QStringList{"text/plain"} << QStringList{""}
                                << "The clipboard is empty." << QString();
    QTest::newRow("an image only") << QStringList{"image/png"} << QStringList{"\x89PNG"}
                                   << "Data type pasted not recognized." << QString();
}

void TestMainWindowEdit::fromClipboard()
{
    QFETCH(QStringList, formats);
    QFETCH(QStringList, data);
    QFETCH(QString, message);
    QFETCH(QString, itemText);
    auto *mime = new QMimeData;
    for (int i = 0; i < formats.size(); ++i)
        mime->setData(formats.at(i), data.at(i).toUtf8());
    // Set before the window exists, so the command has to work on content that was there from the
    // start.
    QGuiApplication::clipboard()->setMimeData(mime);
    MainWindow window(QStringList{"quarrow"});
    MainWindow::setDocumentMessageHandler(&recordEditMessage);
    s_editMessages.clear();
    window.addItemController()->onInputFromClipboard();
    MainWindow::setDocumentMessageHandler(nullptr);
    // A message and an item exclude each other here: success says nothing, and a refusal gives
    // exactly one text.
    QCOMPARE(s_editMessages, message.isEmpty() ? QStringList() : QStringList{message});
    const QList<Node *> items = window.scene()->nodes(false);
    QCOMPARE(items.size(), itemText.isEmpty() ? 0 : 1);
    if (itemText.isEmpty())
        return;
    auto *input = dynamic_cast<InputNode *>(items.first());
    QVERIFY(input);
    QCOMPARE(input->clipboardText(), itemText);
    QCOMPARE(window.m_editUndoAction->text(), QStringLiteral("&Undo add clipboard"));
}

void TestMainWindowEdit::editingDoesNothingWhileBusy_data()
{
    // Each name is matched in the chain of comparisons inside the test. A name added here without
    // a branch there would pass without doing anything.
    QTest::addColumn<QString>("command");
    for (const char *command :
         {"cut", "paste", "delete", "select all", "Ctrl+1", "Ctrl+Shift+1", "undo", "redo",
          "add transform", "drop file", "drop text", "From Folder", "duplicate branch",
          "snap to grid", "disconnect", "add note"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestMainWindowEdit::editingDoesNothingWhileBusy()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("more.csv"));
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a\n1\n");
    }
    MainWindow window(QStringList{"quarrow"});
    window.m_runAutoAction->setChecked(false);
    const Items items = addItems(window);
    // An undo and a redo state (undo puts a copy of the scene in place).
    move(window, items.transform, 10);
    // Two moves and one undo, 240 to 260 and back to 250, leave one step to undo and one to redo.
    // Both commands then have something they could wrongly do.
    move(window, items.transform, 10);
    window.m_editUndoAction->trigger();
    // What an undo leaves for later (a run of the changes, after the processing delay) is done
    // now, so that the run below is the only one.
    window.onProcessUndoRedoChanges();
    // Fetched after the undo, which has put another scene in place.
    GraphScene *scene = window.scene();
    // Its duringWork callback is called in the middle of a run, which gives the test a moment at
    // which the scene is busy.
    auto *stub = new StubItem(QStringLiteral("slow"), true);
    stub->setPos(0, 300);
    scene->addItem(stub);
    stub->connectToScene(scene);
    // Our data on the clipboard, and the transform selected.
    const QList<Node *> all = scene->nodes(false);
    // Selecting only the transform gives cut, delete, disconnect and duplicate something to act
    // on, and leaves the selection commands something to change.
    for (Node *node : all)
        node->setSelected(node->type() == TransformItemType);
    window.m_editCopyAction->trigger();
    window.onClipboardChanged();
    // Kept as a set because only the identity of the items matters. A copy put in an item's place
    // would be noticed, a different order would not.
    const QSet<Node *> current(all.cbegin(), all.cend());
    const QString undoText = window.m_editUndoAction->text();
    const QString redoText = window.m_editRedoAction->text();
    // Redo has to be possible at this point, or the "redo" row would prove nothing.
    QVERIFY(window.m_editRedoAction->isEnabled());
    const bool snap = scene->snapToGrid();
    // Should a command act anyway, its dialogs and questions must not hold the test up.
    AddItemController::setFolderChooser(&chooseFolder);
    MainWindow::setQuestionAnswer(&replyToQuestion);
    s_reply = true;
    s_chosenFolder = dir.path();
    s_chooserCalls = 0;
    FolderDialogAnswer dialogs(false);

    bool ran = false;
    stub->duringWork = [&](StubItem *) {
        ran = true;
        // A failed check here leaves only the callback and not the test function, so the run still
        // comes to its end and the hooks are removed.
        QVERIFY(scene->isBusy());
        TransformDedupe prototype;
        // The functions are called directly and not through their actions. A greyed action would
        // swallow the call and hide whether the function itself holds back during a run.
        if (command == "cut")
            window.onEditCutAction();
        else if (command == "paste")
            window.addItemController()->onEditPasteAction();
        else if (command == "delete")
            window.onEditDeleteAction();
        else if (command == "select all")
            window.onEditSelectAllAction();
        else if (command == "Ctrl+1")
            window.onCtrl1();
        else if (command == "Ctrl+Shift+1")
            window.onShiftCtrl1();
        else if (command == "undo")
            window.onEditUndo();
        else if (command == "redo")
            window.onEditRedo();
        else if (command == "add transform")
            window.addItemController()->onAddedTransform(&prototype);
        else if (command == "drop file")
            window.addItemController()->addInputUrls({QUrl::fromLocalFile(csv)}, QPointF(0, 600));
        else if (command == "drop text")
            window.addItemController()->addTextInput(QStringLiteral("x\n1\n"), QPointF(0, 600));
        else if (command == "From Folder")
            window.addItemController()->onInputDataFromFolder();
        else if (command == "duplicate branch")
            window.onDuplicateBranch();
        else if (command == "snap to grid")
            window.onSnapToGridToggled(!snap);
        else if (command == "disconnect")
            window.onDisconnectSelected();
        else if (command == "add note")
            window.addItemController()->onAddNoteAuto();
    };
    scene->run(RunEverything, true);
    AddItemController::setFolderChooser(nullptr);
    MainWindow::setQuestionAnswer(nullptr);
    // Had the callback never been called, the checks below would hold without any command having
    // been tried.
    QVERIFY(ran);
    // An undo or redo that went through would have put a different scene in the window.
    QCOMPARE(window.scene(), scene);
    const QList<Node *> after = scene->nodes(false);
    QCOMPARE(QSet<Node *>(after.cbegin(), after.cend()), current);
    QCOMPARE(scene->connections(false).size(), 1);
    // Select all, Ctrl+1 and Ctrl+Shift+1 would show up here, since they change nothing but the
    // selection.
    for (Node *node : current)
        QCOMPARE(node->isSelected(), node->type() == TransformItemType);
    QCOMPARE(window.m_editUndoAction->text(), undoText);
    QCOMPARE(window.m_editRedoAction->text(), redoText);
    QCOMPARE(scene->snapToGrid(), snap);
    // No folder may be asked for during a run: the command has to stop before its first dialog,
    // not after it.
    QCOMPARE(s_chooserCalls, 0);
    QCOMPARE(dialogs.shown, 0);
}

// The user selects an item and runs it before the processing delay of an undo has passed: the
// delay ends during that run. The item stays selected with its panel, and the undo's changes
// run (Auto run) once the user's run has ended.
void TestMainWindowEdit::undoWorkKeepsLaterSelection()
{
    // With no delay the timer of the undo is due at the next pass of the event loop, which the
    // stub brings about during its own run.
    settings()->setCachedValue(QStringLiteral("processing_delay"), 0);
    MainWindow window(QStringList{"quarrow"});
    window.m_runAutoAction->setChecked(false);
    const Items items = addItems(window);
    const int sourceId = items.source->id();
    window.scene()->run(RunEverything, true);
    {
        // A change of the input's option together with its status. Undoing it leaves the source to
        // run again, and that is the work put off until after the delay.
        UndoStep step(QStringLiteral("change 'Input'"));
        items.source->setHeader(false);
        items.source->setStatus(StatusToDo, true);
    }
    window.scene()->run(RunChanges, true);
    // Switched on only now, so that it had no part in the runs that built up the history.
    window.m_runAutoAction->setChecked(true);
    window.m_editUndoAction->trigger();
    GraphScene *scene = window.scene();
    // The undo has not run anything yet; its changes are still waiting for the timer.
    QCOMPARE(scene->nodeById(sourceId)->status(), int(StatusToDo));

    auto *stub = new StubItem(QStringLiteral("slow"), true);
    stub->setPos(0, 300);
    scene->addItem(stub);
    stub->connectToScene(scene);
    stub->setSelected(true);
    // Remembered so that the check below can tell the same panel from a new one made for the same
    // item.
    ItemWidget *panel = window.itemPane()->itemWidget();
    bool ran = false;
    stub->duringWork = [&](StubItem *) {
        // The run lets events through, the undo's timer among them.
        QCoreApplication::processEvents();
        ran = true;
    };
    // Runs the stub alone. The source is not selected, so if it is done later on, that is the work
    // of Auto run.
    scene->run(RunSelected, true);
    QVERIFY(ran);
    QCOMPARE(scene->nodes(true), QList<Node *>{stub});
    // The very same panel has to remain, because rebuilding it would throw away what the user is
    // doing in it.
    QCOMPARE(window.itemPane()->itemWidget(), panel);
    // Waits, because the run of the undo's changes starts from the event loop after the user's run
    // has ended.
    QTRY_COMPARE(scene->nodeById(sourceId)->status(), int(StatusDone));
    // Checked once more, since the later run must not disturb the selection either.
    QCOMPARE(scene->nodes(true), QList<Node *>{stub});
}

int main(int argc, char **argv)
{
    // Declared before the application and so destroyed after it: the folder is still there while
    // the application shuts down.
    QTemporaryDir appFolder;
    s_editAppFolder = appFolder.path();
    // An empty settings file is created in the folder before the Application gets its path, so the
    // file is there when it starts. If it cannot be written, the program ends with 1 and no test
    // runs.
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Has to be set before the Application is built, because Qt chooses its platform then. The
    // tests can thus run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, s_editAppFolder);
    // Needed before the first test: transforms such as Rename_Cols are created by name, and pasted
    // items name theirs too.
    app.setTransformCatalog(makeTransformRegistry());
    TestMainWindowEdit test;
    // The result is the number of failed tests, so the program returns 0 only when none has
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowedit.moc"
