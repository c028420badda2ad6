/*
 * Edits options in a real MainWindow with simulated keys and checks that text, focus and undo
 * steps survive the item being run again. Each test builds a small graph with addItems, whose
 * final selection brings up the option panel, then puts the focus into one field and types. An
 * edit starts the item pane's processing timer, and when that fires the scene runs and emits
 * completedTransforms, which the tests count to know that a run has happened. Main prepares the
 * application and its transform catalog first, and init resets the shared settings before each
 * row.
 */
#include "mainwindow/mainwindow.h"

#include "app/application.h"
#include "app/settings.h"
#include "canvas/graphpane.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "graph/connection.h"
#include "graph/graphscene.h"
#include "graph/runstate.h"
#include "graph/transformnode.h"
#include "input/inputnode.h"
#include "panes/itempane.h"
#include "panes/transformitemwidget.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/transform.h"
#include "transforms/registry.h"
#include "widgets/tablewidget.h"
#include "widgets/verifyruleswidget.h"

#include "support/transformfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// The reference of the input's column at `index`.
static ColumnRef columnAt(const InputNode &input, int index)
{
    // Reads the dataset directly, so the source must have run before this is called; addItems sees
    // to that.
    return input.dataset()->columnRef(ColumnIndex(index));
}

// The option value a case starts from, made for the source's columns (an invalid value keeps
// the transform's own).
struct StartValue {
    // A function rather than a ready value, because column references can only be made once the
    // source of that very test exists and has run. Left empty, it makes addItems keep the option
    // as createParameters made it.
    std::function<QVariant(const InputNode &)> make;
};
// Lets the struct be the type of a data column, as addColumn and QFETCH require.
Q_DECLARE_METATYPE(StartValue)

// An option table's cell while its item runs again after the processing delay, in the window
// with Auto run on: what the user typed stays, the editor comes back as it was left, and the
// keys typed next go on from there.
class TestEditAcrossRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cellKeepsTypingAcrossRun_data();
    void cellKeepsTypingAcrossRun();
    void typingIntoAFieldIsOneUndoStep_data();
    void typingIntoAFieldIsOneUndoStep();
    void undoInTheTypedFieldThenRedo_data();
    void undoInTheTypedFieldThenRedo();
    void dateFieldKeepsItsSectionAcrossRun();

private:
    // The registered transform `name` fed by a source of three columns, selected, with its
    // option `key` set to `value` (when valid) before its panel is made.
    TransformNode *addItems(MainWindow &window, const QString &name, const QString &key,
                            const StartValue &value);
    // Gives the focus to the option's editor (its cell `column` in a table, -1: the editor
    // itself) of the panel shown; the editor.
    static QWidget *focusOptionField(MainWindow &window, const QString &key, int column);
};

// Runs before every test function and every data row, so settings changed in one row do not reach
// the next.
void TestEditAcrossRun::init()
{
    settings()->clear();
    for (const char *key :
         {"tip_edit_transform", "tip_help_transform", "tip_data_transform", "tip_transform_button"})
        settings()->setCachedValue(QLatin1String(key), true);
    settings()->setCachedValue(QStringLiteral("show_getting_started"), false);
    // A short delay keeps the waits brief, yet the run still comes after the key press and not
    // within it, which is the situation under test.
    settings()->setProcessingDelay(0.05);
}

// Builds the graph in a fixed order: source, source run, transform with its start value,
// connection, second run, selection. The returned node belongs to the scene, and tests that undo
// or redo keep its id instead of the pointer.
TransformNode *TestEditAcrossRun::addItems(MainWindow &window, const QString &name,
                                           const QString &key, const StartValue &value)
{
    // Three named columns and two rows of numbers; the start values refer to the columns by index,
    // 0 for A and 1 for B.
    auto *source = new InputNode(FormatDelimited, QStringLiteral("A,B,C\n1,2,3\n4,5,6\n"));
    source->setHeader(true);
    window.scene()->addItem(source);
    source->connectToScene(window.scene());
    // This first run gives the source its dataset, which the start value's function reads below.
    window.scene()->run(RunEverything, true);
    std::unique_ptr<Transform> transform = createRegisteredTransform(name);
    transform->createParameters({source}, false);
    // Set before the node is selected, so the panel is built from this value and no edit has to be
    // made through it.
    if (value.make)
        transform->parameter(key)->setValue(value.make(*source));
    // The node takes over the transform from the unique_ptr here; use item->transform() from now
    // on.
    auto *item = new TransformNode(transform.release());
    item->setPos(240, 0);
    window.scene()->addItem(item);
    item->connectToScene(window.scene());
    window.scene()->addItem(new Connection(source, item));
    Connection::updatePaths({source, item});
    item->setUpstream(true);
    window.scene()->run(RunEverything, true);
    // Comes last, so that the panel is made for an item that is already connected and has run.
    item->setSelected(true);
    return item;
}

// The text column chooses the half of the test that applies: true types into a line edit, false
// moves a drop-down list with the arrow keys. Row and column address the cell in the option's
// table.
void TestEditAcrossRun::cellKeepsTypingAcrossRun_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("key");
    QTest::addColumn<StartValue>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column"); // -1: the rule tree's value of the first text rule
    QTest::addColumn<bool>("text");
    // Has no function, so these rows start from the transform's own value.
    const StartValue own;
    const StartValue replace{[](const InputNode &) {
        return replaceTermsToVariant({ReplaceTerm{0, "a", "b"}});
    }};
    const StartValue filter{[](const InputNode &s) {
        FilterTerms terms;
        terms.terms << ColumnCondition(columnAt(s, 0), CompareContains, "1");
        return filterTermsToVariant(terms);
    }};
    // One clause with one condition: the table shows the condition in row 0 and its THEN value in
    // row 1, which the If rows below address.
    const StartValue ifRules{[](const InputNode &s) {
        IfRules rules;
        IfClause clause;
        clause.conditions << ColumnCondition(columnAt(s, 0), CompareContains, "3");
        clause.thenValue = "big";
        rules.clauses << clause;
        rules.elseValue = "small";
        return ifRulesToVariant(rules);
    }};
    const StartValue unique{[](const InputNode &s) {
        return uniqueColumnOptionsToVariant({{columnAt(s, 0), 0}, {columnAt(s, 1), 0}});
    }};
    const StartValue sort{[](const InputNode &s) {
        return sortColumnsToVariant({{columnAt(s, 0), true}});
    }};
    QTest::newRow("Rename, new name") << "Rename_Cols"
                                      << "RenameColumns" << own << 0 << 1 << true;
    QTest::newRow("Replace, find") << "Replace_Multi"
                                   << "Replace" << replace << 0 << 1 << true;
    QTest::newRow("Replace, with") << "Replace_Multi"
                                   << "Replace" << replace << 0 << 2 << true;
    QTest::newRow("Replace, match type") << "Replace_Multi"
                                         << "Replace" << replace << 0 << 0 << false;
    QTest::newRow("Filter, value") << "Filter"
                                   << "Columns" << filter << 0 << 2 << true;
    QTest::newRow("Filter, operator") << "Filter"
                                      << "Columns" << filter << 0 << 1 << false;
    QTest::newRow("If, condition value") << "If"
                                         << "If" << ifRules << 0 << 3 << true;
    QTest::newRow("If, THEN value") << "If"
                                    << "If" << ifRules << 1 << 1 << true;
    QTest::newRow("If, operator") << "If"
                                  << "If" << ifRules << 0 << 2 << false;
    QTest::newRow("If, column") << "If"
                                << "If" << ifRules << 0 << 1 << false;
    // With column -1 the test looks for the rule in the tree by itself, and the row number is not
    // used.
    QTest::newRow("Verify, rule value") << "Verify"
                                        << "Rules" << own << 0 << -1 << true;
    QTest::newRow("Unique, option") << "Unique"
                                    << "Column_Options" << unique << 0 << 1 << false;
    QTest::newRow("Sort, order") << "Sort"
                                 << "Columns" << sort << 0 << 1 << false;
    QTest::newRow("Sort, column") << "Sort"
                                  << "Columns" << sort << 0 << 0 << false;
    QTest::newRow("Pivot, column") << "Pivot"
                                   << "Rows" << sort << 0 << 0 << false;
}

// Type, let the item run after the processing delay, type again: the cell holds the whole
// text and so does the option; a combo takes the arrow keys again after the run.
void TestEditAcrossRun::cellKeepsTypingAcrossRun()
{
    QFETCH(QString, transform);
    QFETCH(QString, key);
    QFETCH(StartValue, start);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, text);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Without Auto run no edit would lead to a run, and the waits below would just time out.
    QVERIFY(window.isAutoRunChecked());
    TransformNode *item = addItems(window, transform, key, start);
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    QVERIFY(panel);
    QWidget *editor = panel->findEditor(key);
    QVERIFY(editor);
    Parameter *option = item->transform()->parameter(key);
    QVERIFY(option);
    // Created after addItems, so the runs that set up the graph are not counted.
    QSignalSpy completed(window.scene(), &GraphScene::completedTransforms);

    // Into the cell, as the keyboard gets there.
    QWidget *area = nullptr;
    // Stays null for the rule tree. Only the drop-down half uses it, so a row with column -1 must
    // have text set to true.
    TableWidget *table = nullptr;
    if (column < 0) {
        auto *tree = editor->findChild<VerifyRulesWidget *>();
        QVERIFY(tree);
        QTreeWidgetItem *columnRow = tree->columnsHeading()->child(0);
        columnRow->setExpanded(true);
        QLineEdit *value = nullptr;
        // Stops at the first rule whose second column holds a line edit and ticks it.
        for (int i = 0; i < columnRow->childCount() && !value; ++i) {
            QTreeWidgetItem *rule = columnRow->child(i);
            value = qobject_cast<QLineEdit *>(tree->itemWidget(rule, 1));
            if (value)
                rule->setCheckState(0, Qt::Checked);
        }
        QVERIFY(value);
        value->setFocus(Qt::TabFocusReason);
        area = tree;
    } else {
        table = editor->findChild<TableWidget *>();
        QVERIFY(table);
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentCell(row, column);
        // Some cells hold a permanent widget that can take the focus. A plain text cell has none,
        // and F2 opens its editor as it does for a user.
        QWidget *cell = table->cellWidget(row, column);
        if (cell)
            cell->setFocus(Qt::TabFocusReason);
        else if (text)
            QTest::keyClick(table, Qt::Key_F2);
        area = table;
    }
    QTRY_VERIFY(QApplication::focusWidget() && area->isAncestorOf(QApplication::focusWidget()));
    // A run set off on the way (ticking the rule) is over first.
    QTRY_VERIFY(!window.itemPane()->processingTimer()->isActive() && !window.scene()->isBusy());
    // Asked again because the run just waited for may have moved the focus.
    QTRY_VERIFY(QApplication::focusWidget() && area->isAncestorOf(QApplication::focusWidget()));
    // The baseline for the waits below, taken when nothing is pending, so a higher count can only
    // come from the typing.
    const int runs = completed.count();
    // Looks up the focused editor at each use, as the one typed into before a run need not be the
    // same widget afterwards.
    const auto focusedLine = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };

    if (text) {
        QVERIFY(focusedLine());
        // Selecting everything makes the first key replace the old text, so the cell then holds
        // exactly "abc".
        focusedLine()->selectAll();
        QTest::keyClicks(focusedLine(), "abc");
        QCOMPARE(focusedLine()->text(), QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() > runs, 10000);
        // The focus comes back into the cell with its text as it was left: nothing selected.
        QTRY_VERIFY(focusedLine() && area->isAncestorOf(focusedLine()) &&
                    focusedLine()->text() == QStringLiteral("abc"));
        QVERIFY(!focusedLine()->hasSelectedText());
        // The cursor belongs after the third letter. At the start, "def" would give "defabc", and
        // with the text still selected it would leave only "def".
        QCOMPARE(focusedLine()->cursorPosition(), 3);
        QTest::keyClicks(focusedLine(), "def");
        QCOMPARE(focusedLine()->text(), QStringLiteral("abcdef"));
        // The option must already have the text when the key press returns; the same check after
        // the second run shows that the run did not put an older value back.
        QVERIFY2(option->documentText().contains(QStringLiteral("abcdef")),
                 qPrintable(option->documentText()));
        // One run followed "abc", so a count above runs + 1 means that "def" has had its own.
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() > runs + 1, 10000);
        QVERIFY2(option->documentText().contains(QStringLiteral("abcdef")),
                 qPrintable(option->documentText()));
        return;
    }
    // The cell's list, with the focus in it (or in the chooser that holds it).
    const auto cellCombo = [table, row, column]() -> QComboBox * {
        QWidget *cell = table->cellWidget(row, column);
        QWidget *focus = QApplication::focusWidget();
        if (!cell || !focus || (cell != focus && !cell->isAncestorOf(focus)))
            return nullptr;
        auto *combo = qobject_cast<QComboBox *>(cell);
        return combo ? combo : cell->findChild<QComboBox *>();
    };
    QVERIFY(cellCombo());
    const int first = cellCombo()->currentIndex();
    // Moves up when the list stands on its last entry. With three entries and index 2, 2 + 1 < 3
    // is false, so the target is 1. The list needs at least two entries for either direction to
    // work.
    const bool down = first + 1 < cellCombo()->count();
    const QString before = option->documentText();
    QTest::keyClick(QApplication::focusWidget(), down ? Qt::Key_Down : Qt::Key_Up);
    const int moved = down ? first + 1 : first - 1;
    QCOMPARE(cellCombo()->currentIndex(), moved);
    const QString once = option->documentText();
    // The arrow key has to change the option at once, before any run.
    QVERIFY(once != before);
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() > runs, 10000);
    QTRY_VERIFY(cellCombo() && cellCombo()->currentIndex() == moved);
    // The way back, after the run.
    QTest::keyClick(QApplication::focusWidget(), down ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(cellCombo()->currentIndex(), first);
    // Returning to the first entry must restore the option's text exactly, not merely the index
    // shown.
    QCOMPARE(option->documentText(), before);
}

void TestEditAcrossRun::typingIntoAFieldIsOneUndoStep_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column"); // of the table's first row; -1: the editor is the field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("runBetween"); // a pause past the processing delay after each key
    const struct {
        const char *name, *transform, *key;
        int column;
        const char *typed;
    } fields[] = {{"line edit", "New_Col", "New_Name", -1, "abc"},
                  {"spin box", "Copy", "Copies", -1, "234"},
                  {"table text cell", "Rename_Cols", "RenameColumns", 1, "abc"}};
    // Every field appears twice, typed in one go and with a run after each key, which makes six
    // rows.
    for (const auto &field : fields) {
        for (bool runBetween : {false, true}) {
            QTest::addRow("%s, %s", field.name, runBetween ? "run between keys" : "typed at once")
                << field.transform << field.key << field.column << field.typed << runBetween;
        }
    }
}

// Text typed into one field, slowly or at once, then left with Tab: the window's undo takes it
// all back in one step and redo gives it back whole. In a table, the cell Tab reaches next is a
// field of its own.
void TestEditAcrossRun::typingIntoAFieldIsOneUndoStep()
{
    QFETCH(QString, transform);
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, runBetween);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    TransformNode *item = addItems(window, transform, key, StartValue{});
    // The option is read through the id on each call, so the test does not depend on the node
    // object surviving undo and redo.
    const int id = item->id();
    QWidget *area = focusOptionField(window, key, column);
    QVERIFY(area);
    QTRY_VERIFY(QApplication::focusWidget() && (area == QApplication::focusWidget() ||
                                                area->isAncestorOf(QApplication::focusWidget())));
    QTRY_VERIFY(!window.itemPane()->processingTimer()->isActive() && !window.scene()->isBusy());
    const auto option = [&window, id, key]() -> QString {
        auto *node = dynamic_cast<TransformNode *>(window.scene()->nodeById(id));
        // A node that is not found gives "gone", which fails the comparison with a readable text
        // where a null pointer would crash.
        return node ? node->transform()->parameter(key)->documentText() : QStringLiteral("gone");
    };
    const QString before = option();
    QSignalSpy completed(window.scene(), &GraphScene::completedTransforms);
    const auto settled = [&window] {
        return !window.itemPane()->processingTimer()->isActive() && !window.scene()->isBusy();
    };

    // Ctrl+A first, so the typed characters replace the field's content instead of adding to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar letter : typed) {
        // Counted anew for every key, so with runBetween each letter waits for a run of its own.
        // For "abc" that makes three runs inside what must remain a single undo step.
        const int runs = completed.count();
        QTest::keyClicks(QApplication::focusWidget(), QString(letter));
        if (runBetween)
            QTRY_VERIFY_WITH_TIMEOUT(completed.count() > runs && settled(), 10000);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    const QString after = option();
    QVERIFY2(after.contains(typed), qPrintable(after));
    QVERIFY(after != before);
    // The next field takes typing of its own: a step apart from the first field's.
    QString next = after;
    if (column >= 0) {
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // Tab has to land on another text cell of the same table, otherwise "xy" would go
        // somewhere else.
        QVERIFY(line && area->isAncestorOf(line));
        QTest::keyClicks(line, QStringLiteral("xy"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        next = option();
        QVERIFY2(next.contains(QStringLiteral("xy")) && next.contains(typed), qPrintable(next));
        // Takes back only "xy". For the table the whole sequence is next, after, before, then
        // after and next again through the two redos.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(option(), after);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(option(), before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(option(), after);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(option(), next);
}

// Returns null when no panel is shown or it has no editor for the key. A returned editor does not
// prove that it has the focus, so callers wait for that themselves.
QWidget *TestEditAcrossRun::focusOptionField(MainWindow &window, const QString &key, int column)
{
    auto *panel = qobject_cast<TransformItemWidget *>(window.itemPane()->itemWidget());
    QWidget *editor = panel ? panel->findEditor(key) : nullptr;
    if (!editor)
        return nullptr;
    if (column < 0) {
        editor->setFocus(Qt::TabFocusReason);
    } else if (auto *table = editor->findChild<TableWidget *>()) {
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentCell(0, column);
        // Same choice as in the cell test: focus the cell's own widget if there is one, else open
        // the text editor with F2, which reaches the table because it was given the focus above.
        if (QWidget *cell = table->cellWidget(0, column))
            cell->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(table, Qt::Key_F2);
    }
    return editor;
}

void TestEditAcrossRun::undoInTheTypedFieldThenRedo_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("runAfter"); // the item ran again before the undo
    QTest::addColumn<bool>("redoInField");
    const struct {
        const char *name, *transform, *key;
        int column;
        const char *typed;
    } fields[] = {{"line edit", "Random", "New_Name", -1, "word"},
                  {"spin box", "Copy", "Copies", -1, "234"},
                  {"text box", "Cluster", "Terms", -1, "word"},
                  {"table text cell", "Rename_Cols", "RenameColumns", 1, "word"}};
    // Four fields, each with and without a run before the undo and with both places for the redo,
    // make sixteen rows.
    for (const auto &field : fields) {
        for (bool runAfter : {false, true}) {
            for (bool redoInField : {false, true}) {
                QTest::addRow("%s, %s, redo %s", field.name,
                              runAfter ? "after a run" : "before a run",
                              redoInField ? "in the field" : "from the canvas")
                    << field.transform << field.key << field.column << field.typed << runAfter
                    << redoInField;
            }
        }
    }
}

// Text typed into a field and Ctrl+Z pressed there, before or after the item ran again: the
// window's undo takes the whole text back, and Ctrl+Y (in the field once the item is selected
// again, or on the canvas) gives it back.
void TestEditAcrossRun::undoInTheTypedFieldThenRedo()
{
    QFETCH(QString, transform);
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, runAfter);
    QFETCH(bool, redoInField);
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const int id = addItems(window, transform, key, StartValue{})->id();
    // Not const, because the redo in the field looks up the editor again; inArea captures the
    // variable by reference and so follows it to the new one.
    QWidget *area = focusOptionField(window, key, column);
    QVERIFY(area);
    const auto inArea = [&area] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == area || area->isAncestorOf(focus));
    };
    QTRY_VERIFY(inArea());
    const auto settled = [&window] {
        return !window.itemPane()->processingTimer()->isActive() && !window.scene()->isBusy();
    };
    QTRY_VERIFY(settled());
    const auto option = [&window, id, key]() -> QString {
        auto *node = dynamic_cast<TransformNode *>(window.scene()->nodeById(id));
        return node ? node->transform()->parameter(key)->documentText() : QStringLiteral("gone");
    };
    const QString before = option();
    QSignalSpy completed(window.scene(), &GraphScene::completedTransforms);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // The focus must be back in the field as well, since Ctrl+Z goes to whichever widget has it.
    // Without runAfter the undo follows the last key with no wait.
    if (runAfter)
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() > 0 && settled() && inArea(), 10000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z has to remove all the typed characters, not only the last one.
    QCOMPARE(option(), before);
    // The option could also read as before if the field had merely undone its own text, so the
    // window's redo is looked at too.
    QVERIFY(window.m_editRedoAction->isEnabled());

    if (redoInField) {
        // The undo's changes run after the processing delay (Auto run is on).
        QTRY_VERIFY_WITH_TIMEOUT(settled() && window.scene()->nodeById(id)->isFinished(), 10000);
        window.scene()->nodeById(id)->setSelected(true);
        // Fetches the editor from the panel now shown; the earlier pointer may no longer be valid.
        area = focusOptionField(window, key, column);
        QVERIFY(area);
        QTRY_VERIFY(inArea());
    } else {
        // Puts the focus outside the panel, so the Ctrl+Y below is not pressed in the edited
        // field.
        window.graphPane()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(window.graphPane()->hasFocus());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    const QString after = option();
    QVERIFY2(after.contains(typed), qPrintable(after));
}

// A date field whose year the user steps with the arrow keys keeps the year as its section
// once the item ran again, so that the next key steps the year too.
void TestEditAcrossRun::dateFieldKeepsItsSectionAcrossRun()
{
    MainWindow window(QStringList{"quarrow"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The type is set to Date before the panel is made, so that the panel offers the Minimum_Date
    // field.
    const StartValue date{[](const InputNode &) { return QStringLiteral("Date"); }};
    TransformNode *item = addItems(window, "Random", "Type", date);
    const int id = item->id();
    QWidget *editor = focusOptionField(window, "Minimum_Date", -1);
    auto *field = qobject_cast<QDateEdit *>(editor);
    QVERIFY(field);
    QTRY_VERIFY(field->hasFocus());
    const auto settled = [&window] {
        return !window.itemPane()->processingTimer()->isActive() && !window.scene()->isBusy();
    };
    QTRY_VERIFY(settled());
    // Selected explicitly, so the test does not depend on which section the field starts in.
    field->setCurrentSection(QDateTimeEdit::YearSection);
    const QDate before = field->date();
    QSignalSpy completed(window.scene(), &GraphScene::completedTransforms);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() > 0 && settled(), 10000);
    // The focus may be on the date field or on a child inside it, so the parent is tried second.
    auto *focused = qobject_cast<QDateEdit *>(QApplication::focusWidget());
    if (!focused && QApplication::focusWidget())
        focused = qobject_cast<QDateEdit *>(QApplication::focusWidget()->parentWidget());
    QVERIFY(focused);
    QCOMPARE(focused->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    auto *node = dynamic_cast<TransformNode *>(window.scene()->nodeById(id));
    QVERIFY(node);
    // Two steps of a year each: from 1 January 2000 the result must be 1 January 2002. Had the
    // section changed to the month after the run, it would be 1 February 2001.
    QCOMPARE(node->transform()->parameter("Minimum_Date")->dateValue(), before.addYears(2));
}

// Written out because QTEST_MAIN would create a plain QApplication, while these tests need the
// program's own Application with a settings folder and a transform catalog.
int main(int argc, char **argv)
{
    // Declared before the application so that it is destroyed after it, keeping the folder in
    // place for as long as the application exists.
    QTemporaryDir appFolder;
    QFile ini(appFolder.filePath("quarrow.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.close();
    // Must be set before the application object is constructed, because Qt chooses its platform
    // plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv, appFolder.path());
    app.setTransformCatalog(makeTransformRegistry());
    TestEditAcrossRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editacrossrun.moc"
