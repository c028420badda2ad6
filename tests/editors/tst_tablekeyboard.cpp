#include "data/enumerations.h"
#include "editors/editorkinds.h"
#include "editors/parameterwidget.h"
#include "editors/renamecolumnsparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/columnrename.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifyrule.h"
#include "widgets/celldelegates.h"
#include "widgets/questionkeyguard.h"
#include "widgets/tablewidget.h"
#include "widgets/verifyruleswidget.h"

#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace T = ParameterType;

// The option tables from the keyboard alone: Tab and Shift+Tab pass through a table and out
// at its ends, Ctrl+Tab leaves it from any cell, and every cell takes its value from keys.
class TstTableKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tabPassesThroughTables_data();
    void tabPassesThroughTables();
    void tabStopsOnTheFramedCell_data() { tabPassesThroughTables_data(); }
    void tabStopsOnTheFramedCell();
    void renameNewNameFromKeys();
    void keyTypedWhileTheLastCommitsIsKept();
    void newRowTakesTheFocusWhereUsersChoose_data();
    void newRowTakesTheFocusWhereUsersChoose();
    void verifyTreeFromKeys_data();
    void verifyTreeFromKeys();
    void enterInCellStaysInDialog_data();
    void enterInCellStaysInDialog();
    void keyThatAskedEndsWithTheQuestion_data();
    void keyThatAskedEndsWithTheQuestion();
    void keyTypedBeforeQuestionShownDoesNotAnswer_data();
    void keyTypedBeforeQuestionShownDoesNotAnswer();
    void deleteKeysRemoveOnlyChosenRows_data();
    void deleteKeysRemoveOnlyChosenRows();
    void deleteInAFramedCellEmptiesIt_data();
    void deleteInAFramedCellEmptiesIt();

private:
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

// The option value a case starts from, made for the source's columns.
struct KeyboardOptionValue {
    std::function<QVariant(const StubItem &)> make;
};
Q_DECLARE_METATYPE(KeyboardOptionValue)

namespace
{

// The option values several keyboard cases start from.
KeyboardOptionValue replaceTwoTerms()
{
    return {[](const StubItem &) {
        return replaceTermsToVariant({ReplaceTerm{0, "a", "b"}, ReplaceTerm{1, "cd", "e"}});
    }};
}

// IF the first column contains 37 THEN big ELSE small.
KeyboardOptionValue ifOneClause()
{
    return {[](const StubItem &s) {
        IfRules rules;
        IfClause clause;
        clause.conditions << ColumnCondition(s.ref(0), CompareContains, "37");
        clause.thenValue = "big";
        rules.clauses << clause;
        rules.elseValue = "small";
        return ifRulesToVariant(rules);
    }};
}

KeyboardOptionValue uniqueKeyAndFirst()
{
    return {[](const StubItem &s) {
        return uniqueColumnOptionsToVariant({{s.ref(0), 0}, {s.ref(1), 1}});
    }};
}

KeyboardOptionValue noRenames()
{
    return {[](const StubItem &) { return columnRenamesToVariant({}); }};
}

// A window with a line edit before and after the option's editor.
struct EditorWindow {
    EditorWindow(Parameter &option)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        layout->addWidget(before);
        editor = createOptionEditor(option, &window);
        layout->addWidget(editor->widget());
        after = new QLineEdit(&window);
        layout->addWidget(after);
        ParameterWidgetReceivers receivers;
        receivers.valueChanged = [this](bool) { ++writes; };
        receivers.processNow = [] {};
        receivers.userInteraction = [] {};
        editor->connectSignals(&window, receivers);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
    }

    // The editor's table once the window is active, loaded again as after a run (the cells
    // are made anew); null when the window did not become active or holds no table.
    TableWidget *reloadedTable()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        auto *table = editor->widget()->findChild<TableWidget *>();
        editor->updateFromParameter();
        QApplication::processEvents();
        return table;
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    bool focusInside(QWidget *widget) const
    {
        return focus() && (focus() == widget || widget->isAncestorOf(focus()));
    }
    // Presses `key` until the focus is on `target`; false when it is not reached within
    // `limit` presses. Records whether the focus passed through `through`.
    bool pressUntil(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget *target, QWidget *through,
                    int limit, bool *passed)
    {
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(focus(), key, modifiers);
            QApplication::processEvents();
            if (focusInside(through))
                *passed = true;
            if (focus() == target)
                return true;
        }
        return false;
    }

    QWidget window;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    ParameterWidget *editor = nullptr;
    int writes = 0;
};

} // namespace

void TstTableKeyboard::init()
{
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C"}, {{"1", "2", "3"}});
    m_source->setStatus(StatusDone, false);
}

void TstTableKeyboard::tabPassesThroughTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<KeyboardOptionValue>("valueOf");
    const KeyboardOptionValue sort{[](const StubItem &source) {
        return sortColumnsToVariant({{source.ref(0), true}, {source.ref(1), false}});
    }};
    QTest::newRow("Sort") << int(T::SortColumns) << sort;
    QTest::newRow("Pivot") << int(T::PivotColumns) << sort;
    QTest::newRow("Filter") << int(T::FilterColumns) << KeyboardOptionValue{[](const StubItem &s) {
        FilterTerms terms;
        terms.terms << ColumnCondition(s.ref(0), CompareContains, "1")
                    << ColumnCondition(s.ref(1), CompareEqual, "2");
        return filterTermsToVariant(terms);
    }};
    QTest::newRow("Replace") << int(T::ReplaceTerms) << replaceTwoTerms();
    QTest::newRow("If") << int(T::If) << ifOneClause();
    QTest::newRow("Unique") << int(T::Unique) << uniqueKeyAndFirst();
    QTest::newRow("Rename") << int(T::RenameColumns) << noRenames();
}

void TstTableKeyboard::newRowTakesTheFocusWhereUsersChoose_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<KeyboardOptionValue>("valueOf");
    const KeyboardOptionValue sort{[](const StubItem &source) {
        return sortColumnsToVariant({{source.ref(0), true}});
    }};
    QTest::newRow("Sort") << int(T::SortColumns) << sort;
    QTest::newRow("Filter") << int(T::FilterColumns) << KeyboardOptionValue{[](const StubItem &s) {
        FilterTerms terms;
        terms.terms << ColumnCondition(s.ref(0), CompareContains, "1");
        return filterTermsToVariant(terms);
    }};
    QTest::newRow("Replace") << int(T::ReplaceTerms) << KeyboardOptionValue{[](const StubItem &) {
        return replaceTermsToVariant({ReplaceTerm{0, "a", "b"}});
    }};
}

// A row just added takes the focus in its first cell where the user types or chooses: a column
// chooser's box (not its filter button), the cell drawn as current.
void TstTableKeyboard::newRowTakesTheFocusWhereUsersChoose()
{
    QFETCH(int, type);
    QFETCH(KeyboardOptionValue, valueOf);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf.make(*m_source));
    EditorWindow w(option);
    TableWidget *table = w.reloadedTable();
    QVERIFY(table);
    w.before->setFocus();
    const int rows = table->rowCount();
    table->onAdd();
    QCOMPARE(table->rowCount(), rows + 1);
    QTRY_VERIFY(w.focusInside(table));
    QVERIFY2(!qobject_cast<QAbstractButton *>(w.focus()), w.focus()->metaObject()->className());
    QCOMPARE(table->currentRow(), rows);
    if (QWidget *cell = table->cellWidget(rows, table->currentColumn()))
        QVERIFY(w.focusInside(cell));
}

void TstTableKeyboard::tabPassesThroughTables()
{
    QFETCH(int, type);
    QFETCH(KeyboardOptionValue, valueOf);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf.make(*m_source));
    EditorWindow w(option);
    TableWidget *table = w.reloadedTable();
    QVERIFY(table);

    w.before->setFocus();
    bool passed = false;
    QVERIFY2(w.pressUntil(Qt::Key_Tab, Qt::NoModifier, w.after, table, 60, &passed),
             "Tab stays in the table");
    QVERIFY(passed);
    passed = false;
    QVERIFY2(w.pressUntil(Qt::Key_Backtab, Qt::ShiftModifier, w.before, table, 60, &passed),
             "Shift+Tab stays in the table");
    QVERIFY(passed);

    // Ctrl+Tab from a cell inside the table goes on past it.
    table->setFocus();
    table->setCurrentCell(0, 0);
    QVERIFY(w.focusInside(table));
    QTest::keyClick(w.focus(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!w.focusInside(table));
    // Moving through the table wrote nothing.
    QCOMPARE(w.writes, 0);
}

namespace
{

// The cell of `table` whose widget or editor holds `widget`; invalid when none does.
QModelIndex cellHolding(TableWidget *table, QWidget *widget)
{
    QWidget *top = widget;
    while (top && top->parentWidget() != table->viewport())
        top = top->parentWidget();
    return top ? table->indexAt(top->geometry().center()) : QModelIndex();
}

// What each cell shows: its combo box's entry or line edit's text (in a cell widget or an
// open editor), else its item's text.
QStringList cellTexts(TableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QWidget *widget = table->cellWidget(row, column);
            if (!widget)
                widget = table->indexWidget(table->model()->index(row, column));
            auto *combo = widget ? qobject_cast<QComboBox *>(widget) : nullptr;
            if (widget && !combo)
                combo = widget->findChild<QComboBox *>();
            auto *edit = widget ? qobject_cast<QLineEdit *>(widget) : nullptr;
            const QTableWidgetItem *cell = table->item(row, column);
            texts << (combo  ? combo->currentText()
                      : edit ? edit->text()
                      : cell ? cell->text()
                             : QString());
        }
    }
    return texts;
}

} // namespace

// Every Tab stop inside an option table is a cell the user can type in or choose from, and the
// widget with the focus is the one in the current cell (the cell drawn as current); Down there
// changes that cell and no other.
void TstTableKeyboard::tabStopsOnTheFramedCell()
{
    QFETCH(int, type);
    QFETCH(KeyboardOptionValue, valueOf);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf.make(*m_source));
    EditorWindow w(option);
    TableWidget *table = w.reloadedTable();
    QVERIFY(table);
    w.before->setFocus();
    for (int i = 0; i < 20 && !w.focusInside(table); ++i) {
        QTest::keyClick(w.focus(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    QVERIFY(w.focusInside(table));
    // The editors open in the table: none but at `allowed` (the current cell).
    const auto checkNoEditorOpen = [table](const QModelIndex &allowed = QModelIndex()) {
        const QList<QWidget *> children =
            table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *open : children) {
            const QModelIndex at = table->indexAt(open->geometry().center());
            if (open->isVisible() && at != allowed && !table->cellWidget(at.row(), at.column()))
                return QStringLiteral("editor left open at %1,%2: %3")
                    .arg(at.row())
                    .arg(at.column())
                    .arg(open->metaObject()->className());
        }
        return QString();
    };
    bool downTried = false;
    for (int stop = 0; stop < 40 && w.focusInside(table); ++stop) {
        QWidget *focus = w.focus();
        const QModelIndex current = table->currentIndex();
        QVERIFY2(current.isValid(), qPrintable(QString::number(stop)));
        if (focus != table && focus != table->viewport())
            QCOMPARE(cellHolding(table, focus), current);
        QCOMPARE(checkNoEditorOpen(current), QString());
        const QTableWidgetItem *cell = table->item(current.row(), current.column());
        const bool label = !table->cellWidget(current.row(), current.column()) && cell &&
                           !(cell->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
        QVERIFY2(!label, qPrintable(cell ? cell->text() : QString()));
        if (!downTried && qobject_cast<QComboBox *>(focus)) {
            downTried = true;
            const QStringList before = cellTexts(table);
            QTest::keyClick(focus, Qt::Key_Down);
            QApplication::processEvents();
            const QStringList after = cellTexts(table);
            QCOMPARE(after.size(), before.size());
            const int at = current.row() * table->columnCount() + current.column();
            for (int i = 0; i < after.size(); ++i)
                QCOMPARE(after.at(i) != before.at(i), i == at);
            if (!w.focusInside(table))
                break;
        }
        QTest::keyClick(w.focus(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    QVERIFY(!w.focusInside(table));
    // Left by Tab, or by a click elsewhere after Shift+Tab from the row's last cell, the
    // table keeps no cell editor open: no cell is drawn as current where the focus is not.
    QCOMPARE(checkNoEditorOpen(), QString());
    // Nor is any cell drawn framed as current (in the selection colour) once it is left.
    table->selectRow(0);
    const QImage drawn = table->viewport()->grab().toImage();
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *cell = table->item(0, column);
        if (table->cellWidget(0, column) || !cell || !(cell->flags() & Qt::ItemIsEditable))
            continue;
        const QRect rect = table->visualRect(table->model()->index(0, column));
        const QPoint edge(rect.left(), rect.center().y());
        QVERIFY2(drawn.pixelColor(edge * drawn.devicePixelRatio()) != highlight,
                 qPrintable(QStringLiteral("column %1 framed").arg(column)));
    }
    table->setFocus();
    table->setCurrentCell(0, table->columnCount() - 1);
    QApplication::processEvents();
    // Shift+Tab goes back one cell at a time, also after typing into a text cell.
    if (auto *typed = qobject_cast<QLineEdit *>(w.focus())) {
        if (typed->isEnabled() && !typed->isReadOnly())
            QTest::keyClicks(typed, "k");
    }
    for (int i = 0; i < 2 && w.focusInside(table); ++i) {
        const QModelIndex from = table->currentIndex();
        QTest::keyClick(w.focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        QCOMPARE(checkNoEditorOpen(table->currentIndex()), QString());
        if (w.focusInside(table) && from.isValid() && from.row() == 0 && from.column() > 0) {
            // The cell to the left that takes keys.
            int column = from.column() - 1;
            while (column > 0 && !(table->cellWidget(0, column) ||
                                   (table->item(0, column) &&
                                    (table->item(0, column)->flags() & Qt::ItemIsEditable))))
                --column;
            QCOMPARE(table->currentIndex().column(), column);
        }
    }
    w.after->setFocus();
    QApplication::processEvents();
    QCOMPARE(checkNoEditorOpen(), QString());

    // A cell of a button and a box (a column chooser): Tab from the button goes to the box
    // beside it, in the same cell.
    for (int column = 0; column < table->columnCount(); ++column) {
        table->setFocus();
        table->setCurrentCell(0, column);
        QApplication::processEvents();
        const QModelIndex cell = table->model()->index(0, column);
        QWidget *widget = table->cellWidget(0, column);
        if (!widget)
            widget = table->indexWidget(cell);
        auto *button = widget ? widget->findChild<QToolButton *>() : nullptr;
        auto *box = widget ? widget->findChild<QComboBox *>() : nullptr;
        if (!button || !box || !(button->focusPolicy() & Qt::TabFocus))
            continue;
        button->setFocus();
        QCOMPARE(w.focus(), button);
        QTest::keyClick(button, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(w.focus(), box);
        QCOMPARE(table->currentIndex(), cell);
    }

    // Shift+Tab walks back through exactly the stops Tab walks through, a chooser's box before
    // its button.
    const auto stop = [&w, table] {
        QWidget *focus = w.focus();
        const QModelIndex at = focus == table ? table->currentIndex() : cellHolding(table, focus);
        return QStringLiteral("%1,%2 %3")
            .arg(at.row())
            .arg(at.column())
            .arg(focus ? focus->metaObject()->className() : "none");
    };
    const auto walk = [&w, table, &stop](QWidget *from, bool next) {
        const auto press = [&w, next] {
            QTest::keyClick(w.focus(), next ? Qt::Key_Tab : Qt::Key_Backtab,
                            next ? Qt::NoModifier : Qt::ShiftModifier);
            QApplication::processEvents();
        };
        QStringList stops;
        from->setFocus();
        for (int i = 0; i < 20 && !w.focusInside(table); ++i)
            press();
        for (int i = 0; i < 60 && w.focusInside(table); ++i) {
            stops << stop();
            press();
        }
        return stops;
    };
    table->setCurrentIndex(QModelIndex());
    const QStringList forwards = walk(w.before, true);
    QVERIFY(!forwards.isEmpty());
    table->setCurrentIndex(QModelIndex());
    QStringList backwards = walk(w.after, false);
    std::reverse(backwards.begin(), backwards.end());
    QVERIFY2(backwards == forwards,
             qPrintable(forwards.join(" | ") + QStringLiteral(" <> ") + backwards.join(" | ")));
}

// The new names are typed into their cells: a key opens the cell with the key's text.
void TstTableKeyboard::renameNewNameFromKeys()
{
    Parameter option(T::RenameColumns, "Columns", "Columns", m_source.get());
    option.setValue(columnRenamesToVariant({}));
    EditorWindow w(option);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto *editor = static_cast<RenameColumnsParameterWidget *>(w.editor);
    RenameColumnsTableWidget *table = editor->table();
    RecordingUndoHooks undo;
    w.before->setFocus();
    for (int i = 0; i < 20 && !w.focusInside(table); ++i)
        QTest::keyClick(w.focus(), Qt::Key_Tab);
    QVERIFY(w.focusInside(table));
    QTest::keyClicks(w.focus(), "Zed");
    QTest::keyClick(w.focus(), Qt::Key_Down);
    QTest::keyClicks(w.focus(), "Y");
    QTest::keyClick(w.focus(), Qt::Key_Return);
    QCOMPARE(table->newName(0), QStringLiteral("Zed"));
    QCOMPARE(table->newName(1), QStringLiteral("Y"));
    QVERIFY(option.documentText().contains(QStringLiteral("Zed")));
    QVERIFY(!undo.steps.isEmpty());
}

// A key typed while the option is still being written for the key before (the panel lets
// pending events run as it writes, and a key waiting there is handled inside) lands in the
// option as well, not only in the cell's editor: a re-run that makes the table anew from the
// option would otherwise take the key away.
void TstTableKeyboard::keyTypedWhileTheLastCommitsIsKept()
{
    Parameter option(T::RenameColumns, "Columns", "Columns", m_source.get());
    option.setValue(columnRenamesToVariant({}));
    EditorWindow w(option);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto *editor = static_cast<RenameColumnsParameterWidget *>(w.editor);
    RenameColumnsTableWidget *table = editor->table();
    w.before->setFocus();
    for (int i = 0; i < 20 && !w.focusInside(table); ++i)
        QTest::keyClick(w.focus(), Qt::Key_Tab);
    QVERIFY(w.focusInside(table));
    QTest::keyClick(w.focus(), Qt::Key_A, Qt::ControlModifier);
    auto *edit = qobject_cast<QLineEdit *>(w.focus());
    QVERIFY(edit);
    // The first write lets the next key through, as the panel's pending events do.
    bool nested = false;
    QObject::connect(table, &QTableWidget::itemChanged, table, [&] {
        if (std::exchange(nested, true))
            return;
        QTest::keyClick(edit, Qt::Key_2);
    });
    QTest::keyClick(edit, Qt::Key_C);
    QVERIFY(nested);
    QCOMPARE(edit->text(), QStringLiteral("c2"));
    // Once the events in hand are through.
    QTRY_COMPARE(table->newName(0), QStringLiteral("c2"));
    QVERIFY2(option.documentText().contains(QStringLiteral("c2")),
             qPrintable(option.documentText()));
}

void TstTableKeyboard::verifyTreeFromKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("no current row") << QString();
    QTest::newRow("current row scrolled away") << QStringLiteral("scrolled");
    QTest::newRow("current row in the value column") << QStringLiteral("value column");
}

// The rule tree is used from the keyboard: entered by Tab it has a current row in view from
// any start, Space ticks it, and the arrows move between rules.
void TstTableKeyboard::verifyTreeFromKeys()
{
    QFETCH(QString, start);
    Parameter option(T::VerifyRules, "Rules", "Rules", m_source.get());
    option.setValue(verifyRulesToVariant(VerifyRuleSet()));
    EditorWindow w(option);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    auto *editor = static_cast<VerifyRulesParameterWidget *>(w.editor);
    VerifyRulesWidget *tree = editor->tree();
    // Short enough to scroll.
    tree->setMinimumHeight(0);
    tree->setFixedHeight(tree->header()->height() + 70);
    for (int i = 0; i < tree->columnsHeading()->childCount(); ++i)
        tree->columnsHeading()->child(i)->setExpanded(true);
    QApplication::processEvents();
    if (start == QLatin1String("scrolled")) {
        tree->setCurrentItem(tree->datasetHeading()->child(0), 0);
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
        QVERIFY(!tree->visualItemRect(tree->currentItem()).intersects(tree->viewport()->rect()));
    } else if (start == QLatin1String("value column")) {
        tree->setCurrentItem(tree->datasetHeading()->child(1), 1);
    }
    const QString before = option.documentText();
    w.before->setFocus();
    for (int i = 0; i < 20 && !w.focusInside(tree); ++i)
        QTest::keyClick(w.focus(), Qt::Key_Tab);
    QVERIFY(w.focusInside(tree));
    QCOMPARE(w.focus(), static_cast<QWidget *>(tree));
    QTreeWidgetItem *current = tree->currentItem();
    QVERIFY(current);
    QVERIFY(tree->visualItemRect(current).intersects(tree->viewport()->rect()));
    // Down to a rule when the current row is a heading.
    const auto isRule = [](const QTreeWidgetItem *row) {
        return row->type() == VerifyDatasetRuleRow || row->type() == VerifyColumnRuleRow;
    };
    for (int i = 0; i < 3 && !isRule(current); ++i) {
        QTest::keyClick(tree, Qt::Key_Down);
        current = tree->currentItem();
    }
    QVERIFY(isRule(current));
    QVERIFY(tree->visualItemRect(current).intersects(tree->viewport()->rect()));
    const Qt::CheckState was = current->checkState(0);
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(current->checkState(0) != was);
    QVERIFY(option.documentText() != before);
    // Tab goes on to the rule's own value and severity controls.
    QTest::keyClick(tree, Qt::Key_Tab);
    QVERIFY(w.focus() != w.after);
}

void TstTableKeyboard::enterInCellStaysInDialog_data()
{
    QTest::addColumn<QString>("cell");
    QTest::newRow("text cell editor") << QStringLiteral("editor");
    QTest::newRow("line edit in a cell") << QStringLiteral("line edit");
    QTest::newRow("combo box in a cell") << QStringLiteral("combo");
}

// Enter typed in a cell of a dialog's table commits that cell; the dialog stays open, its
// default button untouched.
void TstTableKeyboard::enterInCellStaysInDialog()
{
    QFETCH(QString, cell);
    // Counted by the cell's connections, which may still fire while the dialog is destroyed
    // (a line edit losing the focus finishes its edit): it outlives the dialog.
    int committed = 0;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new TableWidget(&dialog);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->setColumnCount(1);
    table->setRowCount(1);
    layout->addWidget(table);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (cell == QLatin1String("editor")) {
        table->setItemDelegateForColumn(0, new TextCellDelegate(table, QString()));
        table->setItem(0, 0, new QTableWidgetItem);
        QObject::connect(table, &QTableWidget::itemChanged, [&committed] { ++committed; });
    } else if (cell == QLatin1String("line edit")) {
        auto *edit = new QLineEdit;
        QObject::connect(edit, &QLineEdit::editingFinished, [&committed] { ++committed; });
        table->setCellWidget(0, 0, edit);
    } else {
        QComboBox *combo = table->setComboBox(0, 0, {"a", "b"}, 0);
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged),
                         [&committed] { ++committed; });
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 0);
    if (cell == QLatin1String("editor"))
        QTest::keyClick(table, Qt::Key_F2);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && table->isAncestorOf(focus));
    if (cell == QLatin1String("combo"))
        QTest::keyClick(focus, Qt::Key_Down);
    else
        QTest::keyClicks(focus, "x");
    QTest::keyClick(focus, Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(committed > 0);
    if (cell == QLatin1String("editor"))
        QTRY_COMPARE(table->item(0, 0)->text(), QStringLiteral("x"));
}

void TstTableKeyboard::keyThatAskedEndsWithTheQuestion_data()
{
    QTest::addColumn<bool>("inTable");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("answer"); // "Enter" on the box's Ok, or "Cancel" clicked
    QTest::addColumn<bool>("click");     // the edit ends by a click on the dialog's OK, not Enter
    QTest::newRow("field, answered by Enter") << false << true << "Enter" << false;
    QTest::newRow("field, cancelled") << false << true << "Cancel" << false;
    QTest::newRow("table cell, answered by Enter") << true << true << "Enter" << false;
    QTest::newRow("table cell, cancelled") << true << true << "Cancel" << false;
    QTest::newRow("field, no question") << false << false << QString() << false;
    QTest::newRow("table cell, click, answered by Enter") << true << true << "Enter" << true;
    QTest::newRow("field, click, cancelled") << false << true << "Cancel" << true;
    QTest::newRow("field, click, no question") << false << false << QString() << true;
}

// Enter, or a click that takes the focus from the field, that finishes an edit by asking a
// question is spent on the question, however it is answered: the dialog behind it stays open,
// its button untouched (the click's release included). Without a question the dialog's Enter
// and a click on its button work as ever.
void TstTableKeyboard::keyThatAskedEndsWithTheQuestion()
{
    QFETCH(bool, inTable);
    QFETCH(bool, asks);
    QFETCH(QString, answer);
    QFETCH(bool, click);
    QuestionKeyGuard::install();
    int questions = 0;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit;
    if (inTable) {
        auto *table = new TableWidget(&dialog);
        table->setColumnCount(1);
        table->setRowCount(1);
        table->setCellWidget(0, 0, edit);
        layout->addWidget(table);
    } else {
        layout->addWidget(edit);
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(edit, &QLineEdit::editingFinished, &dialog, [&] {
        if (!asks || !edit->isModified())
            return;
        edit->setModified(false);
        ++questions;
        QTimer::singleShot(0, [answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (answer == QLatin1String("Enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::Cancel)->click();
        });
        QMessageBox::warning(&dialog, QStringLiteral("Question"), QStringLiteral("Replace?"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClicks(edit, "x");
    if (click) {
        // Through the window, as a real click comes: the focus moves before the press arrives.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          ok->mapTo(&dialog, ok->rect().center()));
    } else {
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QApplication::processEvents();
    QCOMPARE(questions, asks ? 1 : 0);
    if (asks) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Not left pressed by the click either, ready to go off at the next release.
        QVERIFY(!ok->isDown());
    } else {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
}

void TstTableKeyboard::keyTypedBeforeQuestionShownDoesNotAnswer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");
    QTest::newRow("a button's letter")
        << int(Qt::Key_N) << int(Qt::NoModifier) << int(QMessageBox::No);
    QTest::newRow("a button's Alt+letter")
        << int(Qt::Key_N) << int(Qt::AltModifier) << int(QMessageBox::No);
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << int(QMessageBox::Yes);
}

// Keys come from the window system in the order they were typed: one that reaches a question
// before the question was first exposed was typed before it could be seen, and does not
// answer it. The same key once the question is on the screen does.
void TstTableKeyboard::keyTypedBeforeQuestionShownDoesNotAnswer()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    QuestionKeyGuard::install();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Change?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    QAbstractButton *answerButton = box.button(QMessageBox::StandardButton(answer));
    box.show();
    QVERIFY(box.windowHandle() && !box.windowHandle()->isExposed());
    // Delivered at once, as the window system delivers them, ahead of the expose it has queued
    // (QTest's own key clicks would let the expose through before the key itself).
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(box.windowHandle(), type, key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(box.isVisible());
    QVERIFY(!box.clickedButton());
    QVERIFY(!answerButton->isDown());

    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(box.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(box.clickedButton(), answerButton, 10000);
}

void TstTableKeyboard::deleteKeysRemoveOnlyChosenRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<KeyboardOptionValue>("valueOf");
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("removes");
    // The editors of tabPassesThroughTables; the rename and unique tables never remove rows.
    // Rows are chosen by their numbers, or, in a table that shows none (the rows are columns
    // of the dataset), all at once by Ctrl+A.
    const auto add = [](const char *editor, int type, const KeyboardOptionValue &value,
                        bool deleteKeys, bool numbered = true) {
        const struct {
            const char *road;
            bool chosen;
        } roads[] = {{numbered ? "row header" : "every row, Ctrl+A", true},
                     {"Tab into a cell", false},
                     {"Shift+Tab into a cell", false},
                     {"cell current, table focused", false}};
        for (const auto &road : roads) {
            for (int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
                QTest::addRow("%s, %s, %s", editor, road.road,
                              key == Qt::Key_Delete ? "Delete" : "Backspace")
                    << type << value << QString::fromLatin1(road.road) << key
                    << (road.chosen && deleteKeys);
            }
        }
    };
    add("Filter", int(T::FilterColumns), KeyboardOptionValue{[](const StubItem &s) {
            FilterTerms terms;
            terms.terms << ColumnCondition(s.ref(0), CompareContains, "1")
                        << ColumnCondition(s.ref(2), CompareGreaterOrEqual, "2");
            return filterTermsToVariant(terms);
        }},
        true);
    add("Replace", int(T::ReplaceTerms), replaceTwoTerms(), true);
    add("Sort", int(T::SortColumns), KeyboardOptionValue{[](const StubItem &s) {
            return sortColumnsToVariant({{s.ref(0), true}, {s.ref(1), false}});
        }},
        true);
    add("If", int(T::If), ifOneClause(), true);
    add("Rename", int(T::RenameColumns), noRenames(), false, false);
    add("Unique", int(T::Unique), uniqueKeyAndFirst(), false, false);
}

// Backspace and Delete remove rows only where the user chose whole rows (by their numbers);
// in a cell, however the cell was reached and although its row is selected along with it,
// they are the cell's keys and every row stays.
void TstTableKeyboard::deleteKeysRemoveOnlyChosenRows()
{
    QFETCH(int, type);
    QFETCH(KeyboardOptionValue, valueOf);
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(bool, removes);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf.make(*m_source));
    EditorWindow w(option);
    TableWidget *table = w.reloadedTable();
    QVERIFY(table);
    const int rows = table->rowCount();
    const QString before = option.documentText();
    const auto press = [&w](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(w.focus(), pressed, modifiers);
        QApplication::processEvents();
    };
    if (road == QLatin1String("row header")) {
        QHeaderView *numbers = table->verticalHeader();
        QVERIFY(!numbers->isHidden());
        w.after->setFocus();
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(numbers->width() / 2, numbers->sectionViewportPosition(0) + 5));
        QApplication::processEvents();
        QCOMPARE(table->selectedRows(), QList<int>{0});
    } else if (road == QLatin1String("every row, Ctrl+A")) {
        QVERIFY(table->verticalHeader()->isHidden());
        table->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(table->selectedRows(), table->allRows());
        QVERIFY(!table->currentIndex().isValid());
    } else if (road == QLatin1String("Tab into a cell")) {
        w.before->setFocus();
        for (int i = 0; i < 20 && !w.focusInside(table); ++i)
            press(Qt::Key_Tab);
    } else if (road == QLatin1String("Shift+Tab into a cell")) {
        // Into the first row's cells, out past the table, and back.
        w.before->setFocus();
        for (int i = 0; i < 20 && !w.focusInside(table); ++i)
            press(Qt::Key_Tab);
        for (int i = 0; i < 40 && w.focusInside(table); ++i)
            press(Qt::Key_Tab);
        QVERIFY(!w.focusInside(table));
        for (int i = 0; i < 20 && !w.focusInside(table); ++i)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        w.before->setFocus();
        const QModelIndex entry = table->model()->index(table->rowCount() - 1, 1);
        table->setCurrentIndex(entry);
        table->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QVERIFY(!table->selectedRows().isEmpty());
    }
    QVERIFY(w.focusInside(table));
    press(Qt::Key(key));
    if (removes) {
        QVERIFY(table->rowCount() < rows);
    } else {
        QCOMPARE(table->rowCount(), rows);
        // The option holds every row still (a cell's text may have lost a character).
        QCOMPARE(option.documentText().count(QChar(0x1f)), before.count(QChar(0x1f)));
    }
}

void TstTableKeyboard::deleteInAFramedCellEmptiesIt_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<KeyboardOptionValue>("valueOf");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("key");
    const KeyboardOptionValue filter{[](const StubItem &s) {
        FilterTerms terms;
        terms.terms << ColumnCondition(s.ref(0), CompareContains, "1")
                    << ColumnCondition(s.ref(2), CompareGreaterOrEqual, "25");
        return filterTermsToVariant(terms);
    }};
    const KeyboardOptionValue replace = replaceTwoTerms();
    const KeyboardOptionValue rename = noRenames();
    const KeyboardOptionValue ifRules = ifOneClause();
    const struct {
        const char *cell;
        int type;
        KeyboardOptionValue value;
        int row;
        int column;
        const char *text;
    } cells[] = {{"Filter, value", int(T::FilterColumns), filter, 1, 2, "25"},
                 {"Replace, find text", int(T::ReplaceTerms), replace, 1, 1, "cd"},
                 {"Rename Cols, new name", int(T::RenameColumns), rename, 2, 1, "C"},
                 {"If, condition value", int(T::If), ifRules, 0, 3, "37"},
                 {"If, THEN value", int(T::If), ifRules, 1, 1, "big"},
                 {"If, ELSE value", int(T::If), ifRules, 2, 1, "small"}};
    // Framed: current, the table holding the focus (as the end of a run leaves it); the
    // others as users reach a cell.
    for (const char *road : {"framed", "Tab", "Shift+Tab", "click"}) {
        for (const auto &cell : cells) {
            for (int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
                QTest::addRow("%s, %s, %s", cell.cell, road,
                              key == Qt::Key_Delete ? "Delete" : "Backspace")
                    << cell.type << cell.value << cell.row << cell.column
                    << QString::fromLatin1(cell.text) << QString::fromLatin1(road) << key;
            }
        }
    }
}

// Backspace and Delete in a cell empty it, in every table, however the cell was reached: its
// text comes chosen whole, whether an editor opens for the cell or the cell holds a line edit
// of its own.
void TstTableKeyboard::deleteInAFramedCellEmptiesIt()
{
    QFETCH(int, type);
    QFETCH(KeyboardOptionValue, valueOf);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, road);
    QFETCH(int, key);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf.make(*m_source));
    EditorWindow w(option);
    TableWidget *table = w.reloadedTable();
    QVERIFY(table);
    const int rows = table->rowCount();
    const int at = row * table->columnCount() + column;
    const QModelIndex cell = table->model()->index(row, column);
    QCOMPARE(cellTexts(table).value(at), text);
    // In the cell: its own widget or its open editor has the focus.
    const auto inCell = [&] {
        return table->currentIndex() == cell && w.focusInside(table) && w.focus() != table &&
               w.focus() != table->viewport();
    };
    if (road == QLatin1String("framed")) {
        w.before->setFocus();
        table->setCurrentCell(row, column);
        table->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QVERIFY(w.focus() == table || w.focus() == table->viewport());
    } else if (road == QLatin1String("click")) {
        w.before->setFocus();
        QApplication::processEvents();
        const QPoint centre = table->visualRect(cell).center();
        QWidget *target = table->viewport()->childAt(centre);
        if (!target)
            target = table->viewport();
        const QPoint point = target->mapFrom(table->viewport(), centre);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
        QApplication::processEvents();
        QVERIFY(inCell());
    } else {
        const bool back = road == QLatin1String("Shift+Tab");
        (back ? w.after : w.before)->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 40 && !inCell(); ++i) {
            QTest::keyClick(w.focus(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::processEvents();
        }
        QVERIFY(inCell());
    }
    QTest::keyClick(w.focus(), Qt::Key(key));
    QApplication::processEvents();
    QCOMPARE(cellTexts(table).value(at), QString());
    QCOMPARE(table->rowCount(), rows);
    // Left, the emptied cell is written.
    w.after->setFocus();
    QApplication::processEvents();
    QVERIFY(w.writes > 0);
    QCOMPARE(cellTexts(table).value(at), QString());
}

QTEST_MAIN(TstTableKeyboard)
#include "tst_tablekeyboard.moc"
