/*
 * Drives the table editors of the term options through their buttons, cell widgets, keys and the
 * clipboard, and checks what reaches the stored option. The usual path is to store a value in a
 * Parameter, build the editor on it, act as a user would, then compare the Parameter's value with
 * the number of reported changes and recorded undo steps. Each run starts from a fresh source item
 * with columns A to E, so a column's index, its letter and its number in pasted text stay in a
 * fixed relation. The helpers in the unnamed namespace open cell editors and turn filter terms
 * into short strings, which the data tables use as expected results. Listeners and undo recorders
 * are attached after the editor is built, so that the counts cover the user's actions and not the
 * loading.
 */
#include "editors/editorkinds.h"
#include "editors/filtercolumnsparameterwidget.h"
#include "editors/ifparameterwidget.h"
#include "editors/replacetermsparameterwidget.h"
#include "editors/sortcolumnsparameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "widgets/balloontip.h"
#include "widgets/completercombobox.h"
#include "widgets/lineeditwithinsertcontrolchars.h"
#include "widgets/singlecolumnfilteredwidget.h"

#include "support/clipboardtext.h"
#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace T = ParameterType;

// The editors of sort and pivot levels, filter terms and replace terms.
class TstTermEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this pair around each test function and around each row of its data table, so
    // no row sees the source or the balloon of the row before.
    void init();
    void cleanup();

    void sortLevelsReadBack();
    void sortEmptyTableHint_data();
    void sortEmptyTableHint();
    void sortDeleteNeedsWholeRows();
    void sortMoveButtons();
    void sortKeepsLevelsItCannotShow_data();
    void sortKeepsLevelsItCannotShow();
    void pivotAddsAscendingLevels();
    void storedTermsShownReadOnly_data();
    void storedTermsShownReadOnly();

    void filterCopyText_data();
    void filterCopyText();
    void filterPaste_data();
    void filterPaste();
    void filterPasteBadText_data();
    void filterPasteBadText();
    void filterSummary_data();
    void filterSummary();
    void filterMatchComboAndTip();
    void filterKeepRemoveOneWrite();
    void filterKeepsColumnsItCannotShow_data();
    void filterKeepsColumnsItCannotShow();
    void filterUnaryOperatorDisablesValue();
    void filterTabStopsKeepWithoutASelectedRow();
    void tabPathIntoTableIgnoresCurrentRow_data();
    void tabPathIntoTableIgnoresCurrentRow();
    void deleteInCellComboKeepsRow();
    void filterCellEditorsWriteOncePerChange_data();
    void filterCellEditorsWriteOncePerChange();
    void filterTypeAheadChoiceIsWritten();

    void replaceCopyText();
    void replacePaste_data();
    void replacePaste();
    void replaceEditsWriteOnce();
    void buttonIconsInBothThemes_data();
    void buttonIconsInBothThemes();
    void clearButtonEmptiesInOneWrite_data();
    void clearButtonEmptiesInOneWrite();
    void everyButtonHasItsIcon_data();
    void everyButtonHasItsIcon();

private:
    // Replaced by init() for each run. The tests hand its raw pointer to Parameters that are local
    // variables, which are gone before the next replacement.
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

namespace
{

// Counts the change reports of one editor. The listener keeps a reference to it, so it has to stay
// in scope while the editor is being worked on.
struct Writes {
    int count = 0;
};

// Connects a counter to the editor. Each valueChanged call counts as one write, whatever its bool
// argument says; the two other receivers get empty bodies because the tests don't look at them.
// Call it after the option has its starting value and the editor exists, or the counts in the
// tests no longer stand for user actions alone.
void listenToTermEditor(ParameterWidget *editor, QObject *context, Writes &writes)
{
    ParameterWidgetReceivers receivers;
    receivers.valueChanged = [&writes](bool) { ++writes.count; };
    receivers.processNow = [] {};
    receivers.userInteraction = [] {};
    editor->connectSignals(context, receivers);
}

// Goes through the factory the program uses, so a test also proves that the option's type leads to
// the expected editor class; any other class gives null. Callers declare the option before the
// parent widget, and C++ destroys locals in reverse order, so the option is still there while the
// parent goes away.
template <class Editor> Editor *makeEditor(Parameter &option, QWidget *parent)
{
    auto *editor = dynamic_cast<Editor *>(createOptionEditor(option, parent));
    return editor;
}

// The widget of a cell: the one a sort table puts into it, or the editor a term table opens
// for it when the cell becomes current, as on a click into it.
QWidget *cellEditor(QTableWidget *table, int row, int column)
{
    // Covers the sort table's permanent widgets as well as an editor left open by an earlier call,
    // so asking for the same cell twice gives the same widget and does not restart the editing.
    if (QWidget *widget = table->cellWidget(row, column))
        return widget;
    // NoUpdate moves the current cell without touching the selection, so opening an editor does
    // not change which rows a test has selected. If the cell refuses editing, no widget appears
    // and the result is null, which filterUnaryOperatorDisablesValue relies on.
    const QModelIndex index = table->model()->index(row, column);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    table->edit(index);
    return table->cellWidget(row, column);
}

// The column chooser sits in column 0 of the sort and filter tables. The If table has it in column
// 1, which is why storedTermsShownReadOnly fetches that one itself. A widget of another class
// gives null.
SingleColumnFilteredWidget *chooserAt(QTableWidget *table, int row)
{
    return qobject_cast<SingleColumnFilteredWidget *>(cellEditor(table, row, 0));
}

// Used for the sort direction, the filter operator and the replace match type; null when the cell
// holds another kind of widget.
QComboBox *comboAt(QTableWidget *table, int row, int column)
{
    return qobject_cast<QComboBox *>(cellEditor(table, row, column));
}

// Opens the cell if need be. Null means that the cell would not open or that its editor is no line
// edit.
QLineEdit *editAt(QTableWidget *table, int row, int column)
{
    return qobject_cast<QLineEdit *>(cellEditor(table, row, column));
}

// A term table's cell takes input (its editor opens).
bool cellTakesInput(QTableWidget *table, int row, int column)
{
    // Both flags are needed: an item that is editable but disabled does not open, and neither does
    // one that is enabled but not editable. A cell without an item counts as taking no input.
    const QTableWidgetItem *cell = table->item(row, column);
    return cell && (cell->flags() & Qt::ItemIsEnabled) && (cell->flags() & Qt::ItemIsEditable);
}

// Replaces the selection by whole rows, given in any order and with gaps if wanted. It works on
// the selection model, so the current cell stays where it was; the Rows flag extends each index
// over the full row, which the delete button and the Delete key ask for.
void selectRows(QTableWidget *table, const QList<int> &rows)
{
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// "column index|operator|value" per term; "*" for the null column, "?" for another one.
QStringList termTexts(const FilterTerms &filter, const StubItem &source)
{
    // A term on the third column with operator 1 and value "x" becomes "2|1|x", and a term with
    // the null column and operator 19 becomes "*|19|". The index counts from 0, while copied and
    // pasted text counts columns from 1.
    QStringList texts;
    for (const ColumnCondition &term : filter.terms) {
        QString column = QStringLiteral("?");
        if (term.column().isNull())
            column = QStringLiteral("*");
        // Five is the number of columns that init() gives the source. A reference that is not null
        // and matches none of them keeps the "?", which is how a term on another item's column
        // shows up.
        for (int i = 0; i < 5; ++i) {
            if (!term.column().isNull() && term.column() == source.ref(i))
                column = QString::number(i);
        }
        // The value is filled in last, so a percent sign with a digit inside it is not taken for a
        // placeholder by a later arg().
        texts << QStringLiteral("%1|%2|%3")
                     .arg(column)
                     .arg(int(term.compareOperator()))
                     .arg(term.value());
    }
    return texts;
}

// The defaults stand for a filter that keeps the rows matching all terms, shown as "Keep (...) AND
// (...)" in the summary.
FilterTerms filterOf(const QList<ColumnCondition> &terms, bool keep = true, bool matchAny = false)
{
    FilterTerms filter;
    filter.keep = keep;
    filter.matchAny = matchAny;
    filter.terms = terms;
    return filter;
}

} // namespace

void TstTermEditors::init()
{
    // A new item gives new column references too. Tests that need an unfinished source set the
    // status back themselves, after building the references.
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C", "D", "E"}, {{"1", "2", "3", "4", "5"}});
    m_source->setStatus(StatusDone, false);
    // Whether a balloon is shown is asked without naming an editor, so one left over from
    // elsewhere would spoil the checks in filterMatchComboAndTip.
    hideBalloonTip();
}

void TstTermEditors::cleanup()
{
    hideBalloonTip();
}

// Builds two levels by hand, changes the second, and then reads the result through a second editor
// on the same option, so the check rests on what was stored and not on the widgets that did the
// storing.
void TstTermEditors::sortLevelsReadBack()
{
    Parameter option(T::SortColumns, "Columns", "Sorting", m_source.get());
    option.setValue(sortColumnsToVariant({}));
    QWidget parent;
    auto *editor = makeEditor<SortColumnsParameterWidget>(option, &parent);
    QVERIFY(editor);
    Writes writes;
    listenToTermEditor(editor, &parent, writes);
    RecordingUndoHooks undo;
    QVERIFY(editor->addButton()->isEnabled());
    // Each click appends a level on the first column, ascending, and stores it at once: two
    // clicks, two writes and two undo steps.
    editor->addButton()->click();
    editor->addButton()->click();
    // The same column twice, both ascending: nothing stops a repeated column.
    QCOMPARE(option.sortColumns(),
             (QList<SortColumn>{{m_source->ref(0), true}, {m_source->ref(0), true}}));
    QCOMPARE(undo.steps.size(), 2);
    // The sort chooser lists just the source's columns, so entry 1 is B. In the filter chooser
    // "<Any>" takes entry 0 and moves the columns down by one.
    chooserAt(editor->table(), 1)->setCurrentIndex(1);
    comboAt(editor->table(), 1, 1)->setCurrentIndex(1);
    QCOMPARE(option.sortColumns(),
             (QList<SortColumn>{{m_source->ref(0), true}, {m_source->ref(1), false}}));
    // Two added levels, one changed column and one changed direction make four writes, each with
    // its own undo step.
    QCOMPARE(writes.count, 4);
    QCOMPARE(undo.steps.size(), 4);

    SortColumnsParameterWidget again(nullptr, &option);
    // Rows are given as column numbers counted from 1, negative when descending: A ascending is 1
    // and B descending is -2.
    QCOMPARE(again.table()->rows(), (QList<int>{1, -2}));
    QCOMPARE(chooserAt(again.table(), 1)->itemText(chooserAt(again.table(), 1)->currentIndex()),
             QStringLiteral("B"));
    QCOMPARE(comboAt(again.table(), 1, 1)->currentText(), QStringLiteral("Descending"));
}

void TstTermEditors::sortEmptyTableHint_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("headerShown");
    QTest::newRow("sort") << int(T::SortColumns) << true;
    QTest::newRow("pivot") << int(T::PivotColumns) << false;
}

// Sort and pivot levels share one editor class. The pivot form hides the header and the direction
// column, while an empty table is highlighted and has its clear and delete buttons disabled in
// both forms.
void TstTermEditors::sortEmptyTableHint()
{
    QFETCH(int, type);
    QFETCH(bool, headerShown);
    Parameter option(type, "Rows", "Rows", m_source.get());
    option.setValue(sortColumnsToVariant({}));
    SortColumnsParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.table()->rowCount(), 0);
    QVERIFY(editor.table()->highlightEmpty());
    // Asks isHidden() because the editor is not on screen here: isVisible() would be false for
    // both types and prove nothing.
    QCOMPARE(!editor.table()->horizontalHeader()->isHidden(), headerShown);
    QCOMPARE(!editor.table()->isColumnHidden(1), headerShown);
    QVERIFY(!editor.clearButton()->isEnabled());
    QVERIFY(!editor.deleteButton()->isEnabled());
}

// Deleting works on whole rows. A partial selection must leave the levels alone through the key as
// well as through the button, and two whole rows must go in one write and one undo step.
void TstTermEditors::sortDeleteNeedsWholeRows()
{
    Parameter option(T::SortColumns, "Columns", "Sorting", m_source.get());
    option.setValue(sortColumnsToVariant(
        {{m_source->ref(0), true}, {m_source->ref(1), true}, {m_source->ref(2), false}}));
    SortColumnsParameterWidget editor(nullptr, &option);
    Writes writes;
    listenToTermEditor(&editor, &editor, writes);
    RecordingUndoHooks undo;
    // A selection inside some columns of a row is no row: the key does nothing.
    editor.table()->setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
    // Selects one cell of row 1, which leaves the row's other column unselected.
    editor.table()->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    QVERIFY(!editor.deleteButton()->isEnabled());
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    // Clicking a disabled button does nothing in Qt, so this line and the key press before it both
    // have to leave three rows and no write.
    editor.deleteButton()->click();
    QCOMPARE(editor.table()->rowCount(), 3);
    QCOMPARE(writes.count, 0);
    selectRows(editor.table(), {1, 2});
    QVERIFY(editor.deleteButton()->isEnabled());
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QCOMPARE(editor.table()->rowCount(), 1);
    QCOMPARE(option.sortColumns(), (QList<SortColumn>{{m_source->ref(0), true}}));
    QCOMPARE(writes.count, 1);
    QCOMPARE(undo.steps.size(), 1);
}

// The first row cannot go up and the last cannot go down; the buttons follow the selected row and
// not the current cell, which selectRows() leaves alone.
void TstTermEditors::sortMoveButtons()
{
    Parameter option(T::SortColumns, "Columns", "Sorting", m_source.get());
    option.setValue(sortColumnsToVariant(
        {{m_source->ref(0), true}, {m_source->ref(1), true}, {m_source->ref(2), false}}));
    SortColumnsParameterWidget editor(nullptr, &option);
    selectRows(editor.table(), {0});
    QVERIFY(!editor.upButton()->isEnabled());
    QVERIFY(editor.downButton()->isEnabled());
    selectRows(editor.table(), {2});
    QVERIFY(editor.upButton()->isEnabled());
    QVERIFY(!editor.downButton()->isEnabled());
    // Row 2 is C descending. Moving it up gives A, C, B, with C still descending: the direction
    // travels with its column.
    editor.upButton()->click();
    QCOMPARE(option.sortColumns(),
             (QList<SortColumn>{
                 {m_source->ref(0), true}, {m_source->ref(2), false}, {m_source->ref(1), true}}));
}

void TstTermEditors::sortKeepsLevelsItCannotShow_data()
{
    QTest::addColumn<bool>("unfinished");
    QTest::newRow("source unfinished") << true;
    QTest::newRow("column gone from the source") << false;
}

void TstTermEditors::sortKeepsLevelsItCannotShow()
{
    // Levels the editor cannot show stay as rows (marked missing once the source has run
    // without the column) and are written back as stored; Insert adds nothing while the source's
    // columns are unknown.
    QFETCH(bool, unfinished);
    // A second item supplies a reference that is valid but matches no column of the option's
    // source.
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    const ColumnRef gone = other.ref(0);
    Parameter option(T::SortColumns, "Columns", "Sorting", m_source.get());
    // The name has to be remembered beside the reference, as the source cannot supply it. The
    // editor shows it alone or with "(missing)" added.
    option.setColumnNames({{gone, QStringLiteral("Gone")}});
    const QList<SortColumn> stored = {{gone, false}, {m_source->ref(1), true}};
    option.setValue(sortColumnsToVariant(stored));
    if (unfinished)
        m_source->setStatus(StatusToDo, false);
    QWidget parent;
    auto *editor = makeEditor<SortColumnsParameterWidget>(option, &parent);
    Writes writes;
    listenToTermEditor(editor, &parent, writes);
    QCOMPARE(editor->table()->rowCount(), 2);
    SingleColumnFilteredWidget *first = chooserAt(editor->table(), 0);
    // Only a source that has run can tell the column is gone.
    QCOMPARE(first->itemText(first->currentIndex()),
             unfinished ? QStringLiteral("Gone") : QStringLiteral("Gone (missing)"));
    QCOMPARE(editor->addButton()->isEnabled(), !unfinished);
    // Insert does the same as the add button, so it has to respect the same condition: with the
    // source unfinished the table stays at two rows, otherwise it grows to three.
    QTest::keyClick(editor->table(), Qt::Key_Insert);
    QCOMPARE(editor->table()->rowCount(), unfinished ? 2 : 3);
    // Takes the inserted row away again, so that both data rows go on from the stored two levels.
    if (!unfinished) {
        selectRows(editor->table(), {2});
        editor->deleteButton()->click();
    }
    QCOMPARE(option.sortColumns(), stored);
    // An edit of another row writes the kept level back unchanged.
    comboAt(editor->table(), 1, 1)->setCurrentIndex(1);
    // The option is written as a whole from the table, so a change in row 1 also rewrites row 0.
    // The reference to the column that cannot be shown must come out of that unchanged, together
    // with its descending order.
    QCOMPARE(option.sortColumns(), (QList<SortColumn>{{gone, false}, {m_source->ref(1), false}}));
    // Re-pointing the row replaces the kept reference.
    if (!unfinished) {
        // Entry 2 is C. Only the column is replaced; the level stays descending.
        first->setCurrentIndex(2);
        QCOMPARE(option.sortColumns(),
                 (QList<SortColumn>{{m_source->ref(2), false}, {m_source->ref(1), false}}));
    }
}

// Each document text names column 2 before column 1. The expected names B, A therefore prove two
// things at once: numbers count from 1, and the order of the text is kept rather than the order of
// the source.
void TstTermEditors::storedTermsShownReadOnly_data()
{
    // The character that separates the fields in the document's text form of these options.
    const QChar us(0x1f);
    const auto text = [us](const QStringList &fields) { return fields.join(us); };
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("documentText");
    QTest::addColumn<bool>("sourceHasColumns");
    QTest::addColumn<QStringList>("texts");
    const QStringList unknown{"column 2 (unknown)", "column 1 (unknown)"};
    // The sign carries the direction: "-2" is B descending and "1" is A ascending, which the test
    // reads back from the direction combos.
    const QString sort = text({"-2", "1"});
    // After two leading fields come groups of three, each starting with the column number and
    // ending with the value: column 2 with "x", then column 1 with "y".
    const QString filter = text({"1", "0", "2", "0", "x", "1", "0", "y"});
    // The conditions of a rule stand between its two markers and start with the column number, so
    // the first rule is on column 2 and the second on column 1.
    const QString rules = text({"*StartIf*", "2", "0", "x", "*EndIf*", "p", "*StartIf*", "1", "0",
                                "y", "*EndIf*", "q", "r"});
    QTest::newRow("sort, source knows its columns")
        << int(T::SortColumns) << sort << true << QStringList{"B", "A"};
    QTest::newRow("sort, source without columns")
        << int(T::SortColumns) << sort << false << unknown;
    QTest::newRow("filter, source knows its columns")
        << int(T::FilterColumns) << filter << true << QStringList{"B", "A"};
    QTest::newRow("filter, source without columns")
        << int(T::FilterColumns) << filter << false << unknown;
    QTest::newRow("If, source knows its columns")
        << int(T::If) << rules << true << QStringList{"B", "A"};
    QTest::newRow("If, source without columns") << int(T::If) << rules << false << unknown;
}

// A document's terms waiting for an unfinished source are shown as stored, by the source's
// column names where it knows them and marked unknown where not, read-only: the editor
// writes nothing it cannot show, and the text still waits.
void TstTermEditors::storedTermsShownReadOnly()
{
    QFETCH(int, type);
    QFETCH(QString, documentText);
    QFETCH(bool, sourceHasColumns);
    QFETCH(QStringList, texts);
    // Takes away the column names as well. The numbers in the text can then be matched to nothing
    // and are shown as "column 2 (unknown)".
    if (!sourceHasColumns)
        m_source->setData({}, {});
    m_source->setStatus(StatusToDo, false);
    Parameter option(type, "Columns", "Terms", m_source.get());
    // The terms come in as text that still waits for its source, not as a value with column
    // references. Building the editor must not resolve or replace that text, which the last check
    // confirms.
    option.setPendingText(documentText, 60);
    QVERIFY(option.hasPendingText());
    QWidget parent;
    // The factory returns the ParameterWidget side of the editor. The cast across to QWidget makes
    // the qobject_cast branches below possible, where each editor type reads its column names in
    // its own way.
    auto *editor = dynamic_cast<QWidget *>(createOptionEditor(option, &parent));
    QVERIFY(editor);
    QStringList shown;
    QTableWidget *table = nullptr;
    if (auto *sort = qobject_cast<SortColumnsParameterWidget *>(editor)) {
        table = sort->table();
        for (int row = 0; row < table->rowCount(); ++row)
            shown << chooserAt(table, row)->itemText(chooserAt(table, row)->currentIndex());
        QVERIFY(!sort->addButton()->isEnabled());
        // Row 0 comes from "-2" and shows the descending entry 1; row 1 comes from "1" and shows
        // the ascending entry 0.
        QCOMPARE(comboAt(table, 0, 1)->currentIndex(), 1);
        QCOMPARE(comboAt(table, 1, 1)->currentIndex(), 0);
    } else if (auto *filter = qobject_cast<FilterColumnsParameterWidget *>(editor)) {
        // A filter cell holds an item with text until it is edited, so the names can be read
        // without opening an editor in the disabled table.
        table = filter->table();
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, 0)->text();
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("y"));
        QVERIFY(!filter->addButton()->isEnabled());
    } else if (auto *rules = qobject_cast<IfParameterWidget *>(editor)) {
        table = rules->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            // Rows for THEN, ELSE and further conditions are passed over. The two rules have one
            // condition each, which gives two names, like the other types.
            if (rules->table()->rowKind(row) != IfFirstConditionRow)
                continue;
            auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(row, 1));
            QVERIFY(chooser);
            shown << chooser->itemText(chooser->currentIndex());
        }
        QVERIFY(!rules->isEnabled());
    }
    QVERIFY(table);
    QCOMPARE(shown, texts);
    // The types lock themselves at different levels: it is enough that either the table or the
    // editor around it is disabled.
    QVERIFY(!table->isEnabled() || !editor->isEnabled());
    QVERIFY(option.hasPendingText());
}

// The direction column is hidden for pivot levels, so a new level has to be ascending by itself.
// Adding the row and choosing column D are two undo steps.
void TstTermEditors::pivotAddsAscendingLevels()
{
    Parameter option(T::PivotColumns, "Rows", "Pivot columns", m_source.get());
    option.setValue(sortColumnsToVariant({}));
    SortColumnsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    editor.addButton()->click();
    chooserAt(editor.table(), 0)->setCurrentIndex(3);
    QCOMPARE(option.sortColumns(), (QList<SortColumn>{{m_source->ref(3), true}}));
    QCOMPARE(undo.steps.size(), 2);
    QVERIFY(editor.table()->maximumHeight() <= editor.table()->preferredHeight());
}

// A copied term is column number, operator, value. B is number 2 and the null column is 0, so the
// second term reads "0,19,". Values with a comma, a double quote or a line break are put in
// quotes, inner quotes are doubled, and lines are joined with CR LF with none after the last.
void TstTermEditors::filterCopyText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << "a,b"
                           << "2,1,\"a,b\"\r\n0,19,";
    QTest::newRow("double quote") << "say \"hi\""
                                  << "2,1,\"say \"\"hi\"\"\"\r\n0,19,";
    QTest::newRow("line break") << "x\ny"
                                << "2,1,\"x\ny\"\r\n0,19,";
}

// Copies two terms and pastes them back into the same editor, so that writing and reading the text
// form are checked against each other.
void TstTermEditors::filterCopyText()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(
        filterOf({ColumnCondition(m_source->ref(1), 1, value), ColumnCondition({}, 19, {})})));
    FilterColumnsParameterWidget editor(nullptr, &option);
    QVERIFY(editor.copyButton()->isEnabled());
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), expected);
    // And back: the pasted copy adds the same terms.
    RecordingUndoHooks undo;
    // Pasting appends: two terms become four, and the last two must equal the first two, including
    // the value that needed quotes. Both arrive in a single undo step.
    editor.pasteButton()->click();
    const FilterTerms filter = option.filterTerms();
    QCOMPARE(filter.terms.size(), 4);
    QCOMPARE(filter.terms.mid(2), filter.terms.mid(0, 2));
    QCOMPARE(undo.steps.size(), 1);
}

// How a line is read depends on the number of columns in the pasted text. One column is a value,
// two are column and value, three are column, operator and value; what is not given comes from the
// last term already there. Expected terms use the form of termTexts(), with columns counted from
// 0.
void TstTermEditors::filterPaste_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("added");
    const QStringList bEquals = {"1|1|x"};
    QTest::newRow("one column below B =")
        << bEquals << "p\nq\r\nr" << QStringList{"1|1|p", "1|1|q", "1|1|r"};
    // "3" is column C, index 2. The operator 1 is taken over from the term on B.
    QTest::newRow("two columns keep the operator") << bEquals << "3,v" << QStringList{"2|1|v"};
    QTest::newRow("three columns") << QStringList() << "2,5,10" << QStringList{"1|5|10"};
    // The source has five columns, so number 99 finds none and the term gets the null column
    // instead of being dropped. The same happens to a column that is no number.
    QTest::newRow("number naming no column") << QStringList() << "99,1,x" << QStringList{"*|1|x"};
    QTest::newRow("column not a number") << QStringList() << "x,1,y" << QStringList{"*|1|y"};
    // An operator that is no number, is out of range or is empty falls back to operator 0; the
    // term itself is still added.
    QTest::newRow("symbol for an operator") << QStringList() << "2,=,y" << QStringList{"1|0|y"};
    QTest::newRow("operator out of range") << QStringList() << "2,21,y" << QStringList{"1|0|y"};
    QTest::newRow("empty operator") << QStringList() << "2,,y" << QStringList{"1|0|y"};
    // The first line has three fields, so the text counts as three columns and the "3" alone is a
    // column number: C with operator 0 and an empty value. On its own, a single field would have
    // been a value.
    QTest::newRow("ragged lines padded")
        << QStringList() << "2,1,a\n3" << QStringList{"1|1|a", "2|0|"};
    // A line made of separators alone, like ",,", counts as empty too, so four lines give two
    // terms.
    QTest::newRow("empty lines ignored")
        << QStringList() << "1,1,a\r\n\r\n,,\n2,1,b" << QStringList{"0|1|a", "1|1|b"};
    // The currency sign is ignored when the column number is read: "$3" gives column C, index 2.
    QTest::newRow("spreadsheet cells with currency")
        << QStringList() << "$3,2,z" << QStringList{"2|2|z"};
}

void TstTermEditors::filterPaste()
{
    QFETCH(QStringList, before);
    QFETCH(QString, text);
    QFETCH(QStringList, added);
    QList<ColumnCondition> terms;
    for (const QString &entry : before) {
        // The starting terms use the same notation as the expected ones, but the first part must
        // be a column index: "*" or "?" would turn into 0 here.
        const QStringList parts = entry.split('|');
        terms << ColumnCondition(m_source->ref(parts[0].toInt()), parts[1].toInt(), parts[2]);
    }
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf(terms)));
    FilterColumnsParameterWidget editor(nullptr, &option);
    Writes writes;
    listenToTermEditor(&editor, &editor, writes);
    RecordingUndoHooks undo;
    setClipboardText(text);
    editor.pasteButton()->click();
    QCOMPARE(termTexts(option.filterTerms(), *m_source), before + added);
    // The number of pasted lines does not matter: three added terms are still one write and one
    // undo step.
    QCOMPARE(writes.count, 1);
    QCOMPARE(undo.steps.size(), 1);
}

// The second column is the number of terms that must result. Text that makes no sense as terms is
// not refused; it is read by the ordinary rules and may give a term with odd contents.
void TstTermEditors::filterPasteBadText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("added");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blank lines only") << QStringLiteral("\r\n\n") << 0;
    // The length is passed along because the text starts with a NUL, at which a plain C string
    // would end.
    QTest::newRow("NUL and binary") << QString::fromLatin1("\0\x01\x02,\xff", 5) << 1;
    // The quote that is not closed swallows the line break and the second line, so one term comes
    // out instead of two.
    QTest::newRow("unbalanced quote") << QStringLiteral("2,1,\"abc\n3,1,d") << 1;
    // One field of 1,048,576 characters, without any separator, is one value and so one term.
    QTest::newRow("megabyte field") << QString(1 << 20, QLatin1Char('m')) << 1;
    // Each of the 2000 copies ends with a line break; the last one must not give an extra, empty
    // term.
    QTest::newRow("two thousand lines") << QStringLiteral("1,1,v\n").repeated(2000) << 2000;
}

void TstTermEditors::filterPasteBadText()
{
    // Text that is no term list still pastes by the rules, in one write at most.
    QFETCH(QString, text);
    QFETCH(int, added);
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({})));
    FilterColumnsParameterWidget editor(nullptr, &option);
    Writes writes;
    listenToTermEditor(&editor, &editor, writes);
    setClipboardText(text);
    editor.pasteButton()->click();
    QCOMPARE(option.filterTerms().terms.size(), added);
    // When nothing is added the option is not written at all, so an empty clipboard leaves no
    // change behind.
    QCOMPARE(writes.count, added > 0 ? 1 : 0);
}

// Terms are joined with AND or OR depending on the match setting, and the emptiness test shows its
// sign without a value. In the long case nine terms are written out and an ellipsis stands for the
// rest.
void TstTermEditors::filterSummary_data()
{
    QTest::addColumn<int>("terms");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("matchAny");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << 0 << true << false << "No filter terms";
    QTest::newRow("two, all") << 2 << true << false << "Keep (A = 'v0') AND (<Any> \u2205)";
    QTest::newRow("two, any, remove")
        << 2 << false << true << "Remove (A = 'v0') OR (<Any> \u2205)";
    QTest::newRow("eleven") << 11 << true << false
                            << "Keep (A = 'v0') AND (<Any> \u2205) AND (C = 'v2') AND (<Any> "
                               "\u2205) AND (E = 'v4') AND (<Any> \u2205) AND (B = 'v6') AND "
                               "(<Any> \u2205) AND (D = 'v8') AND \u2026";
}

void TstTermEditors::filterSummary()
{
    QFETCH(int, terms);
    QFETCH(bool, keep);
    QFETCH(bool, matchAny);
    QFETCH(QString, summary);
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    QList<ColumnCondition> list;
    // Odd terms use the null column and test for emptiness; their value "ignored" must not show
    // up. Even terms go through the columns by remainder: term 6 is on index 1, B, with "v6", and
    // term 8 on index 3, D, with "v8".
    for (int i = 0; i < terms; ++i) {
        if (i % 2 == 1)
            list << ColumnCondition({}, int(CompareIsEmpty), QStringLiteral("ignored"));
        else
            list << ColumnCondition(m_source->ref(i % 5), int(CompareEqual),
                                    QStringLiteral("v%1").arg(i));
    }
    // A term on a column the source lacks is left out of the summary.
    if (terms > 2)
        list.insert(2, ColumnCondition(other.ref(0), int(CompareEqual), QStringLiteral("no")));
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf(list, keep, matchAny)));
    FilterColumnsParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.summaryLabel()->text(), summary);
    // With rich text detection a label could read "<Any>", or a value typed by the user, as
    // markup. Plain text shows both as they are.
    QCOMPARE(editor.summaryLabel()->textFormat(), Qt::PlainText);
}

// The choice between all and any has a meaning from two terms on, so the combo is disabled with no
// term or one. The balloon points it out the first time a second term is added.
void TstTermEditors::filterMatchComboAndTip()
{
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({})));
    QWidget window;
    auto *editor = makeEditor<FilterColumnsParameterWidget>(option, &window);
    // Room above the combo: the balloon keeps off the table, where a new row takes the focus.
    window.setGeometry(50, 250, 500, 300);
    window.show();
    // The balloon belongs to a window on screen, so the test waits for the window before it adds
    // terms.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!editor->matchCombo()->isEnabled());
    editor->addButton()->click();
    QVERIFY(!editor->matchCombo()->isEnabled());
    QVERIFY(!isBalloonTipShown());
    editor->addButton()->click();
    QVERIFY(editor->matchCombo()->isEnabled());
    QVERIFY(isBalloonTipShown());
    hideBalloonTip();
    // Offered once only.
    selectRows(editor->table(), {1});
    editor->deleteButton()->click();
    QVERIFY(!editor->matchCombo()->isEnabled());
    editor->addButton()->click();
    QVERIFY(editor->matchCombo()->isEnabled());
    QVERIFY(!isBalloonTipShown());
}

void TstTermEditors::filterKeepRemoveOneWrite()
{
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(
        filterTermsToVariant(filterOf({ColumnCondition(m_source->ref(0), 1, "North")})));
    FilterColumnsParameterWidget editor(nullptr, &option);
    Writes writes;
    listenToTermEditor(&editor, &editor, writes);
    RecordingUndoHooks undo;
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("Keep (A = 'North')"));
    // Entry 1 is Remove. The change goes into the option in one write, and the summary follows
    // without a reload of the editor.
    editor.keepCombo()->setCurrentIndex(1);
    QCOMPARE(writes.count, 1);
    QCOMPARE(undo.steps.size(), 1);
    QVERIFY(!option.filterTerms().keep);
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("Remove (A = 'North')"));
}

void TstTermEditors::filterKeepsColumnsItCannotShow_data()
{
    QTest::addColumn<bool>("unfinished");
    QTest::newRow("source unfinished") << true;
    QTest::newRow("column gone from the source") << false;
}

void TstTermEditors::filterKeepsColumnsItCannotShow()
{
    // Terms keep their columns through edits of other controls; a term on a column the
    // source lacks shows its remembered name (as missing once the source has run), not
    // "<Any>".
    QFETCH(bool, unfinished);
    // As in the sort test, another item supplies a reference that the option's source cannot
    // match.
    StubItem other;
    other.setData({"Region"}, {{"x"}});
    const ColumnRef gone = other.ref(0);
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setColumnNames({{gone, QStringLiteral("Region")}});
    const QList<ColumnCondition> stored = {ColumnCondition(gone, 1, "North"),
                                           ColumnCondition(m_source->ref(2), 5, "10"),
                                           ColumnCondition({}, 0, "any")};
    option.setValue(filterTermsToVariant(filterOf(stored)));
    if (unfinished)
        m_source->setStatus(StatusToDo, false);
    QWidget parent;
    auto *editor = makeEditor<FilterColumnsParameterWidget>(option, &parent);
    SingleColumnFilteredWidget *first = chooserAt(editor->table(), 0);
    QCOMPARE(first->itemText(first->currentIndex()),
             unfinished ? QStringLiteral("Region") : QStringLiteral("Region (missing)"));
    SingleColumnFilteredWidget *third = chooserAt(editor->table(), 2);
    // The third term really has the null column. Showing it as "<Any>" next to the remembered name
    // in row 0 keeps the two cases apart for the user.
    QCOMPARE(third->itemText(third->currentIndex()), QStringLiteral("<Any>"));
    QCOMPARE(editor->addButton()->isEnabled(), !unfinished);
    QCOMPARE(editor->pasteButton()->isEnabled(), !unfinished);
    // Changing this combo rewrites the whole filter, including the terms whose columns the chooser
    // cannot offer; they must come through with their references intact.
    editor->keepCombo()->setCurrentIndex(1);
    editAt(editor->table(), 2, 2)->setText("changed");
    // setText() does not emit textEdited, which stands for typing by the user, so it is sent by
    // hand. The second editAt() call finds the editor opened by the first.
    emit editAt(editor->table(), 2, 2)->textEdited("changed");
    const FilterTerms filter = option.filterTerms();
    QVERIFY(!filter.keep);
    QCOMPARE(filter.terms.mid(0, 2), stored.mid(0, 2));
    QCOMPARE(filter.terms.at(2), ColumnCondition({}, 0, "changed"));
}

// The user counts Tabs and then presses Down: the stops from the first button on are the
// same whether a row is selected or not, so that the Down changes the option meant.
void TstTermEditors::filterTabStopsKeepWithoutASelectedRow()
{
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({ColumnCondition(m_source->ref(0), 1, "North"),
                                                   ColumnCondition(m_source->ref(1), 1, "x")})));
    QWidget window;
    auto *editor = makeEditor<FilterColumnsParameterWidget>(option, &window);
    window.resize(500, 400);
    window.show();
    // Key presses follow the focus widget, and a window has one only while it is active; being
    // exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starts on the add button and notes eight stops in a row. A stop is the class name and the
    // start of the tooltip, which tells buttons of the same class apart. Without a focus widget
    // the Tab goes to the window, so the walk carries on.
    const auto stops = [&] {
        QStringList reached;
        editor->addButton()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 8; ++i) {
            QWidget *focus = QApplication::focusWidget();
            reached << (focus ? QString::fromLatin1(focus->metaObject()->className()) + ":" +
                                    focus->toolTip().left(20)
                              : QStringLiteral("none"));
            QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
        }
        return reached;
    };
    selectRows(editor->table(), {0});
    const QStringList withSelection = stops();
    // Clearing the selection is the point of the comparison: buttons that act on a selected row
    // must stay reachable by Tab, or the later stops would move up.
    editor->table()->clearSelection();
    QCOMPARE(editor->table()->selectedRowCount(), 0);
    QCOMPARE(stops(), withSelection);
}

void TstTermEditors::tabPathIntoTableIgnoresCurrentRow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("current"); // the row current and selected as the user left it
    // If: IF, AND, THEN, then ELSE IF, THEN, ELSE.
    QTest::newRow("If, IF row") << int(T::If) << 0;
    QTest::newRow("If, AND row") << int(T::If) << 1;
    QTest::newRow("If, THEN row") << int(T::If) << 2;
    QTest::newRow("If, ELSE IF row") << int(T::If) << 3;
    QTest::newRow("If, ELSE row") << int(T::If) << 5;
    QTest::newRow("Sort, first level") << int(T::SortColumns) << 0;
    QTest::newRow("Sort, last level") << int(T::SortColumns) << 1;
    QTest::newRow("Replace, first term") << int(T::ReplaceTerms) << 0;
    QTest::newRow("Replace, last term") << int(T::ReplaceTerms) << 1;
    QTest::newRow("Filter, first term") << int(T::FilterColumns) << 0;
    QTest::newRow("Filter, last term") << int(T::FilterColumns) << 1;
}

// A keyboard user counts Tabs from the field before the editor (Shift+Tabs from the one after
// it): they reach the same control whichever row of the table was current, the first row's
// first control forwards and the last row's last control backwards, so that what is typed
// there lands in the cell meant.
void TstTermEditors::tabPathIntoTableIgnoresCurrentRow()
{
    QFETCH(int, type);
    QFETCH(int, current);
    // One starting value per type, each with two or more rows, so that entering at the first row
    // can be told from entering at the last.
    Parameter option(ParameterType::Type(type), "Columns", "Terms", m_source.get());
    if (type == int(T::FilterColumns))
        option.setValue(
            filterTermsToVariant(filterOf({ColumnCondition(m_source->ref(0), 1, "N"),
                                           ColumnCondition(m_source->ref(1), 1, "x")})));
    if (type == int(T::SortColumns))
        option.setValue(
            sortColumnsToVariant({{m_source->ref(0), true}, {m_source->ref(1), false}}));
    if (type == int(T::ReplaceTerms))
        option.setValue(
            replaceTermsToVariant({ReplaceTerm{0, "a", "b"}, ReplaceTerm{1, "c", "d"}}));
    if (type == int(T::If)) {
        // Two conditions in the first clause and one in the second, with their values and the
        // final one, give the six rows that the data table numbers from 0 to 5.
        IfRules rules;
        IfClause first;
        first.conditions << ColumnCondition(m_source->ref(0), CompareContains, "1")
                         << ColumnCondition(m_source->ref(1), CompareEqual, "2");
        first.thenValue = "one";
        IfClause second;
        second.conditions << ColumnCondition(m_source->ref(2), CompareContains, "3");
        second.thenValue = "two";
        rules.clauses << first << second;
        rules.elseValue = "none";
        option.setValue(ifRulesToVariant(rules));
    }
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Qt's default tab order is the order of creation, so this field must be made before the
    // editor and the other one after it.
    auto *before = new QLineEdit(&window);
    layout->addWidget(before);
    auto *editor = dynamic_cast<QWidget *>(createOptionEditor(option, &window));
    QVERIFY(editor);
    layout->addWidget(editor);
    auto *after = new QLineEdit(&window);
    layout->addWidget(after);
    auto *table = editor->findChild<TableWidget *>();
    QVERIFY(table && table->rowCount() >= 2);
    window.resize(600, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Presses `key` from `from` until the focus is in the table (at most `*presses` times), or
    // exactly `*presses` times once they are counted; the control reached.
    const auto reach = [&](QWidget *from, Qt::Key key, int *presses) -> QWidget * {
        from->setFocus(Qt::MouseFocusReason);
        // A count of zero asks for counting: the walk stops as soon as the focus is inside the
        // table and stores the number of presses. It gives up after twelve; the count then stays
        // zero and the place returned lies outside the table.
        const bool counting = *presses == 0;
        for (int i = 0; counting ? i < 12 : i < *presses; ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, key);
            if (counting && QApplication::focusWidget() &&
                table->isAncestorOf(QApplication::focusWidget())) {
                *presses = i + 1;
                break;
            }
        }
        // Lets events posted by the focus change run before the result is read.
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    // Where the focus is: the cell holding it and the kind of control (a cell's editor is made
    // anew as the cells change).
    const auto placeOf = [table](QWidget *widget) {
        // Climbs from the focused control to the widget that sits directly in the viewport, as a
        // chooser may have its focus in an inner part. The middle of that widget tells the cell. A
        // control outside the table ends in a null pointer and reads "-1,-1", which the checks for
        // the first and last row refuse.
        QWidget *top = widget;
        while (top && top->parentWidget() != table->viewport())
            top = top->parentWidget();
        const QModelIndex cell = top ? table->indexAt(top->geometry().center()) : QModelIndex();
        return QStringLiteral("%1,%2 %3")
            .arg(cell.row())
            .arg(cell.column())
            .arg(widget ? QString::fromLatin1(widget->metaObject()->className()) : QString());
    };
    // The first two walks run before any row has been chosen, and their results are the measure
    // for the later ones.
    int tabs = 0;
    int backtabs = 0;
    const QString forward = placeOf(reach(before, Qt::Key_Tab, &tabs));
    const QString backward = placeOf(reach(after, Qt::Key_Backtab, &backtabs));
    QVERIFY2(forward.startsWith(QLatin1String("0,")), qPrintable(forward));
    QVERIFY2(backward.startsWith(QStringLiteral("%1,").arg(table->rowCount() - 1)),
             qPrintable(backward));
    // The row current and selected (as the user left the table): the buttons that follow the
    // selection (move, remove, the If's AND) are enabled now, and the same number of Tabs
    // reaches the same control. They come after the table, where Shift+Tab from behind meets
    // them first, and it still enters the table at its last control.
    QVERIFY(current < table->rowCount());
    // The focus goes out of the table first, so that the walk starts outside it, and then the row
    // is made both current and selected, as after a user's click.
    const auto makeCurrent = [&] {
        before->setFocus(Qt::MouseFocusReason);
        table->setCurrentCell(current, 1);
        table->selectRow(current);
    };
    makeCurrent();
    int tabsNow = 0;
    QCOMPARE(placeOf(reach(before, Qt::Key_Tab, &tabsNow)), forward);
    QCOMPARE(tabsNow, tabs);
    // Repeated before the backward walk, since the forward one has put the focus into the table
    // and may have moved the current cell.
    makeCurrent();
    // Counted afresh, and just the place is compared: the buttons enabled by the selection lie
    // between the end of the editor and the table, so more presses may be needed.
    int backtabsNow = 0;
    QCOMPARE(placeOf(reach(after, Qt::Key_Backtab, &backtabsNow)), backward);
}

void TstTermEditors::filterUnaryOperatorDisablesValue()
{
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({})));
    FilterColumnsParameterWidget editor(nullptr, &option);
    // Both terms are on A: one with the emptiness operator 19, whose value is empty, and one with
    // operator 1 and the value "x".
    setClipboardText(QStringLiteral("1,19,\r\n1,1,x"));
    editor.pasteButton()->click();
    QVERIFY(!cellTakesInput(editor.table(), 0, 2));
    // The helper asks the table to open the cell and gets nothing back, so the flags and the
    // actual behaviour agree.
    QVERIFY(!editAt(editor.table(), 0, 2));
    QVERIFY(cellTakesInput(editor.table(), 1, 2));
    // The entries of the combo are in the order of the operator numbers, so the operator can be
    // used as an index. Choosing it in a row that did take a value must close the value cell as
    // well.
    comboAt(editor.table(), 1, 1)->setCurrentIndex(int(CompareIsNotEmpty));
    QVERIFY(!cellTakesInput(editor.table(), 1, 2));
    QCOMPARE(editor.summaryLabel()->text(), QString::fromUtf8("Keep (A \u2205) AND (A !\u2205)"));
}

// Delete pressed in a cell's combo is the combo's key; in the table, once rows are chosen by
// their numbers, it removes them.
void TstTermEditors::deleteInCellComboKeepsRow()
{
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({})));
    FilterColumnsParameterWidget editor(nullptr, &option);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.activateWindow();
    setClipboardText(QStringLiteral("1,1,x\r\n1,1,y"));
    editor.pasteButton()->click();
    QCOMPARE(editor.table()->rowCount(), 2);
    // The row is selected as a whole on purpose: if the combo let the key through to the table,
    // the row would be removed and the count below would drop.
    selectRows(editor.table(), {0});
    QComboBox *combo = comboAt(editor.table(), 0, 1);
    QVERIFY(combo);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Delete);
    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(editor.table()->rowCount(), 2);
    // Row 1 chosen by its number.
    QHeaderView *numbers = editor.table()->verticalHeader();
    // Clicks a few pixels below the top of the first row's number, which selects that row the way
    // a user does.
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(numbers->width() / 2, numbers->sectionViewportPosition(0) + 5));
    QTest::keyClick(editor.table(), Qt::Key_Delete);
    QCOMPARE(editor.table()->rowCount(), 1);
}

// The second term is on a column the source lacks, so it reads "?|5|10" in each result: editing
// the first row must not disturb it.
void TstTermEditors::filterCellEditorsWriteOncePerChange_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("after");
    // Entry 4 of the chooser is D, index 3, because "<Any>" comes first.
    QTest::newRow("column chooser") << 0 << QStringList{"3|1|North", "?|5|10"};
    // The value "North" stays stored although the operator 19 has no use for it.
    QTest::newRow("operator combo") << 1 << QStringList{"0|19|North", "?|5|10"};
    QTest::newRow("value typed") << 2 << QStringList{"0|1|Northxy", "?|5|10"};
}

void TstTermEditors::filterCellEditorsWriteOncePerChange()
{
    // A cell's editor, opened as a click opens it, commits each change as one write and one
    // undo step; closing it writes nothing more. The kept row's editor offers its kept entry.
    QFETCH(int, column);
    QFETCH(QStringList, after);
    StubItem other;
    other.setData({"Region"}, {{"x"}});
    const ColumnRef gone = other.ref(0);
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setColumnNames({{gone, QStringLiteral("Region")}});
    option.setValue(filterTermsToVariant(
        filterOf({ColumnCondition(m_source->ref(0), 1, "North"), ColumnCondition(gone, 5, "10")})));
    QWidget window;
    auto *editor = makeEditor<FilterColumnsParameterWidget>(option, &window);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Writes writes;
    listenToTermEditor(editor, &window, writes);
    RecordingUndoHooks undo;
    FilterColumnsTableWidget *table = editor->table();
    // Each branch makes one kind of change in row 0 through the cell's own editor.
    switch (column) {
    case 0:
        chooserAt(table, 0)->setCurrentIndex(4);
        break;
    case 1:
        comboAt(table, 0, 1)->setCurrentIndex(int(CompareIsEmpty));
        break;
    default:
        // Opened without a click, the editor starts with its text selected.
        QTest::keyClick(editAt(table, 0, 2), Qt::Key_End);
        QTest::keyClicks(editAt(table, 0, 2), QStringLiteral("xy"));
        break;
    }
    // Typing stores each letter as it comes, so "xy" makes two writes and two undo steps; choosing
    // from a combo makes one.
    const int changes = column == 2 ? 2 : 1;
    QCOMPARE(writes.count, changes);
    QCOMPARE(undo.steps.size(), changes);
    QCOMPARE(termTexts(option.filterTerms(), *m_source), after);
    // Moving on to the kept row closes the editor without a write; its chooser shows the
    // kept entry last and current.
    SingleColumnFilteredWidget *kept = chooserAt(table, 1);
    QVERIFY(kept);
    // Opening an editor in row 1 has closed the one in row 0. The counts checked below show that
    // closing did not store the same value again.
    QCOMPARE(table->cellWidget(0, column), nullptr);
    // "<Any>", the five columns and the kept entry make seven, with the kept one at index 6.
    QCOMPARE(kept->count(), 7);
    QCOMPARE(kept->currentIndex(), 6);
    QCOMPARE(kept->itemText(6), QStringLiteral("Region (missing)"));
    QCOMPARE(writes.count, changes);
    QCOMPARE(option.filterTerms().terms.at(1).column(), gone);
    // Re-pointed and pointed back: the kept reference returns.
    kept->setCurrentIndex(2);
    QCOMPARE(option.filterTerms().terms.at(1).column(), m_source->ref(1));
    kept->setCurrentIndex(6);
    QCOMPARE(option.filterTerms().terms.at(1).column(), gone);
    QCOMPARE(writes.count, changes + 2);
}

void TstTermEditors::filterTypeAheadChoiceIsWritten()
{
    // The chooser's type-ahead box, left with Return, gives the row its column.
    Parameter option(T::FilterColumns, "Columns", "Filtering", m_source.get());
    option.setValue(filterTermsToVariant(filterOf({ColumnCondition({}, 1, "x")})));
    QWidget window;
    auto *editor = makeEditor<FilterColumnsParameterWidget>(option, &window);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    SingleColumnFilteredWidget *chooser = chooserAt(editor->table(), 0);
    QVERIFY(chooser);
    // Opens the type-ahead box. The focus arrives through the event loop, so the test retries
    // until the line edit has it; letters sent earlier could go elsewhere.
    chooser->filterButton()->click();
    QTRY_VERIFY(chooser->typeAheadBox()->lineEdit()->hasFocus());
    QTest::keyClicks(chooser->typeAheadBox()->lineEdit(), QStringLiteral("C"));
    QTest::keyClick(chooser->typeAheadBox()->lineEdit(), Qt::Key_Return);
    // Retried as well, because the choice may be stored after the key press has returned. "C" is
    // index 2, and operator and value stay as they were.
    QTRY_COMPARE(termTexts(option.filterTerms(), *m_source), QStringList{"2|1|x"});
}

// A replace term is copied as match type, find text and replacement, with the match type written
// as stored. Quoting and line ends are those of the filter's copy, and an empty replacement leaves
// a trailing comma.
void TstTermEditors::replaceCopyText()
{
    Parameter option(T::ReplaceTerms, "Replace", "Replace", QVariant());
    option.setValue(replaceTermsToVariant({{1, "a", "b"}, {2, "x,y", ""}, {0, "q\"", "r"}}));
    ReplaceTermsParameterWidget editor(nullptr, &option);
    editor.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("1,a,b\r\n2,\"x,y\",\r\n0,\"q\"\"\",r"));
}

// The last column tells for each row whether its find cell takes input. Pasted lines are read by
// their number of columns, as for filter terms: one is the find text, two are find text and
// replacement, three start with the match type.
void TstTermEditors::replacePaste_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QList<int>>("findEnabled");
    QTest::newRow("digits term") << replaceTermsToVariant({}) << "5,,"
                                 << replaceTermsToVariant({{5, "", ""}}) << QList<int>{0};
    // Match type 2 and the replacement "q" are taken over from the last term for both lines.
    QTest::newRow("one column below a regex")
        << replaceTermsToVariant({{2, "p", "q"}}) << "x\ny"
        << replaceTermsToVariant({{2, "p", "q"}, {2, "x", "q"}, {2, "y", "q"}})
        << QList<int>{1, 1, 1};
    QTest::newRow("two columns") << replaceTermsToVariant({{1, "p", "q"}}) << "m,n"
                                 << replaceTermsToVariant({{1, "p", "q"}, {1, "m", "n"}})
                                 << QList<int>{1, 1};
    // A match type that is out of range or no number becomes 0, and the texts are kept.
    QTest::newRow("match type out of range")
        << replaceTermsToVariant({}) << "42,f,r\nz,f,r"
        << replaceTermsToVariant({{0, "f", "r"}, {0, "f", "r"}}) << QList<int>{1, 1};
}

void TstTermEditors::replacePaste()
{
    QFETCH(QVariant, before);
    QFETCH(QString, text);
    QFETCH(QVariant, after);
    QFETCH(QList<int>, findEnabled);
    Parameter option(T::ReplaceTerms, "Replace", "Replace", QVariant());
    option.setValue(before);
    ReplaceTermsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    setClipboardText(text);
    editor.pasteButton()->click();
    // The expected terms are read back from the same stored form the option uses, so both sides
    // have gone through one conversion.
    QCOMPARE(option.replaceTerms(), replaceTermsFromVariant(after));
    QCOMPARE(undo.steps.size(), 1);
    for (int row = 0; row < findEnabled.size(); ++row)
        QCOMPARE(cellTakesInput(editor.table(), row, 1), bool(findEnabled.at(row)));
}

void TstTermEditors::replaceEditsWriteOnce()
{
    Parameter option(T::ReplaceTerms, "Replace", "Replace", QVariant());
    option.setValue(replaceTermsToVariant({{1, "a", "b"}, {2, "c", "d"}, {0, "e", "f"}}));
    ReplaceTermsParameterWidget editor(nullptr, &option);
    Writes writes;
    listenToTermEditor(&editor, &editor, writes);
    RecordingUndoHooks undo;
    editor.table()->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    // Covers the match type and the find text of row 1 but not the replacement, so it is no whole
    // row and Backspace must do nothing.
    editor.table()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
    QTest::keyClick(editor.table(), Qt::Key_Backspace);
    QCOMPARE(writes.count, 0);
    // Two rows with one between them go in a single write, and the middle term is what remains.
    selectRows(editor.table(), {0, 2});
    QTest::keyClick(editor.table(), Qt::Key_Backspace);
    QCOMPARE(option.replaceTerms(),
             replaceTermsFromVariant(replaceTermsToVariant({{2, "c", "d"}})));
    editor.addButton()->click();
    // Match type 8, like type 5 in the paste test, takes no find text, so the find cell of that
    // row closes.
    comboAt(editor.table(), 1, 0)->setCurrentIndex(8);
    QVERIFY(!cellTakesInput(editor.table(), 1, 1));
    // The removal, the added row and the new match type are one write and one undo step each; the
    // Backspace on the partial selection added none.
    QCOMPARE(writes.count, 3);
    QCOMPARE(undo.steps.size(), 3);
    QCOMPARE(option.replaceTerms().last().matchType, 8);
}

// One row per icon name. A name has to exist in both themes, so a new button icon needs an entry
// here and an image in each theme folder.
void TstTermEditors::buttonIconsInBothThemes_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"add-button", "arrow-up", "arrow-down", "remove-button", "cancel",
          "clipboard-arrow-right-circle", "clipboard-arrow-right-circle_2", "lower", "upper",
          "title", "space-to-underscore", "replace", "prefix", "fingerprint", "refresh"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstTermEditors::buttonIconsInBothThemes()
{
    QFETCH(QString, name);
    for (const char *theme : {"light", "dark"}) {
        const QString path = QStringLiteral(":/icons/%1/%2@2x.png").arg(theme, name);
        // A missing file does not fail when the QIcon is made, it just yields a null pixmap.
        // Asking for a pixmap is what brings the gap to light.
        QVERIFY2(!QIcon(path).pixmap(24, 24).isNull(), qPrintable(path));
    }
}

void TstTermEditors::clearButtonEmptiesInOneWrite_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("sort") << int(T::SortColumns);
    QTest::newRow("filter") << int(T::FilterColumns);
    QTest::newRow("replace") << int(T::ReplaceTerms);
}

// Runs the same steps for three editors, so it knows them by their common base and looks up the
// table and the button among the children.
void TstTermEditors::clearButtonEmptiesInOneWrite()
{
    QFETCH(int, type);
    Parameter option(type, "Option", "Option", m_source.get());
    if (type == T::SortColumns)
        option.setValue(
            sortColumnsToVariant({{m_source->ref(0), true}, {m_source->ref(1), false}}));
    else if (type == T::FilterColumns)
        option.setValue(
            filterTermsToVariant(filterOf({ColumnCondition(m_source->ref(0), 1, "a"),
                                           ColumnCondition(m_source->ref(1), 1, "b")})));
    else
        option.setValue(replaceTermsToVariant({{1, "a", "b"}, {2, "c", "d"}}));
    // Built without a parent, so the unique_ptr on the next line is the owner and deletes the
    // editor before the option it was built on.
    ParameterWidget *editor = createOptionEditor(option, nullptr);
    std::unique_ptr<QWidget> widget(editorWidget(editor));
    auto *table = widget->findChild<TableWidget *>();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    Writes writes;
    listenToTermEditor(editor, widget.get(), writes);
    RecordingUndoHooks undo;
    QToolButton *clear = nullptr;
    // The button has no common accessor here, so it is found by the start of its tooltip.
    // Rewording that tooltip in one of the editors makes the check below fail.
    for (QToolButton *button : widget->findChildren<QToolButton *>()) {
        if (button->toolTip().startsWith(QLatin1String("Remove all")))
            clear = button;
    }
    QVERIFY(clear);
    QVERIFY(clear->isEnabled());
    clear->click();
    QCOMPARE(table->rowCount(), 0);
    // Both rows go in one write and one undo step, so a single undo can bring the whole list back.
    // With nothing left to clear, the button disables itself.
    QCOMPARE(writes.count, 1);
    QCOMPARE(undo.steps.size(), 1);
    QVERIFY(!clear->isEnabled());
}

void TstTermEditors::everyButtonHasItsIcon_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("sort") << int(T::SortColumns);
    QTest::newRow("pivot") << int(T::PivotColumns);
    QTest::newRow("filter") << int(T::FilterColumns);
    QTest::newRow("replace") << int(T::ReplaceTerms);
    QTest::newRow("if") << int(T::If);
    QTest::newRow("rename") << int(T::RenameColumns);
}

void TstTermEditors::everyButtonHasItsIcon()
{
    QFETCH(int, type);
    Parameter option(type, "Option", "Option", m_source.get());
    std::unique_ptr<QWidget> widget(editorWidget(createOptionEditor(option, nullptr)));
    // Direct children are the editor's own buttons; those inside the table's cells are left out.
    const QList<QToolButton *> buttons =
        widget->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    // Guards the loop: if the buttons moved into a nested widget, the list would be empty and the
    // icon check would pass without looking at one.
    QVERIFY(buttons.size() >= 5);
    for (const QToolButton *button : buttons)
        QVERIFY2(!button->icon().isNull(), qPrintable(button->toolTip()));
}

// Supplies main() with an application object and runs the private slots. The class is declared in
// this source file, so its moc output has to be included after it.
QTEST_MAIN(TstTermEditors)
#include "tst_termeditors.moc"
