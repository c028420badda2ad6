/*
 * Tests the editors through which a user picks the columns of an option, and the "Select Columns"
 * dialog opened from one of them. The editor tests build a parameter over a shared four-column
 * source, store references in it, let an editor load it, then act on the controls and compare the
 * stored value, the undo steps and the change reports. The rule behind them is that loading or
 * being unable to show a value writes nothing, while one user action writes once. The later tests
 * work on the dialog directly, with small datasets of their own, checking which columns a
 * criterion finds and the preview text built from them.
 */
#include "data/enumerationsio.h"
#include "editors/editorkinds.h"
#include "editors/multiplecolumnsparameterwidget.h"
#include "editors/multiplecolumnsselectdialog.h"
#include "editors/reordercolumnsparameterwidget.h"
#include "editors/singlecolumnfilteredparameterwidget.h"
#include "transform/parameter.h"
#include "widgets/columncombobox.h"
#include "widgets/completercombobox.h"
#include "widgets/reorderlistwidget.h"

#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"
#include "support/testdatasets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace T = ParameterType;

// The column option editors: one column, several columns, column order, and "Select Columns".
class TstColumnEditors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a test
    // that empties the source or changes its status does not affect the next one.
    void init();
    void loadingWritesNothing_data();
    void loadingWritesNothing();
    void unfinishedSourceWritesNothing_data();
    void unfinishedSourceWritesNothing();
    void singleShowsNoneThenColumns();
    void singleMissingColumnStaysStored();
    void singleTypeAheadWritesOnce();
    void multipleWritesOncePerAction();
    void multipleDropsMissingColumnsOnChange();
    void wandStartMode_data();
    void wandStartMode();
    void wandWritesOnceAfterApply_data();
    void wandWritesOnceAfterApply();
    void reorderShowsStoredOrder();
    void reorderMoves_data();
    void reorderMoves();
    void reorderButtonStates();
    void reorderResetDisabledWhenEmpty();
    void reorderDragWritesOnceAndWaits();
    void evaluateCriteria_data();
    void evaluateCriteria();
    void invalidRegexReported_data();
    void invalidRegexReported();
    void previewTexts();
    void previewListsTwentyNames();
    void noRowsOffersNameCriteria();

private:
    // Columns A, B, C, D with one row, finished.
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

namespace
{

// Counts what an editor reports to the panel.
struct ColumnEditorReports {
    // Goes up by one per report whatever the flag passed with it, so a value of 1 after an action
    // means the editor reported a single change.
    int valueChanged = 0;
    int interaction = 0;
};

// Connects `editor` to the counters in `reports`. The receivers keep a reference to it, so it must
// still exist whenever the editor reports. Tests that count writes call this after the editor is
// built and loaded, which leaves the counters at zero until the test acts.
void listenToColumnEditor(ParameterWidget *editor, QObject *context, ColumnEditorReports &reports)
{
    ParameterWidgetReceivers receivers;
    receivers.valueChanged = [&reports](bool) { ++reports.valueChanged; };
    // Does nothing on purpose: the editor has a receiver to call, but requests to process are not
    // counted.
    receivers.processNow = [] {};
    receivers.userInteraction = [&reports] { ++reports.interaction; };
    editor->connectSignals(context, receivers);
}

// Turns zero-based positions in the source into references, in the order given: with columns A to
// D, {2, 0} yields C and then A. The order matters to the column order editor, whose stored value
// is the order itself.
QList<ColumnRef> refsOf(const StubItem &source, const QList<int> &indexes)
{
    QList<ColumnRef> refs;
    for (int index : indexes)
        refs << source.ref(index);
    return refs;
}

// Reads the rows from top to bottom, so comparing the result checks the order shown as well as the
// names.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Unwraps the indexes to plain integers, the type the data rows hold, and keeps their order,
// because some criteria are expected to return columns out of source order.
QList<int> columnIndexes(const QList<ColumnIndex> &columns)
{
    QList<int> values;
    for (ColumnIndex column : columns)
        values << column.value();
    return values;
}

// Types `text` into the dialog's match box as a user would and ends the delay.
void typeMatch(MultipleColumnsSelectDialog *dialog, const QString &text)
{
    // On a line edit setText() does not emit textEdited, which is reserved for edits by the user,
    // so the signal is emitted by hand.
    dialog->m_matchEdit->setText(text);
    emit dialog->m_matchEdit->textEdited(text);
    dialog->m_matchEdit->flush();
}

// Runs `act` on the modal dialog the next exec() opens; the dialog is closed afterwards
// whatever `act` found.
void onModalDialog(std::function<void(MultipleColumnsSelectDialog *)> act)
{
    // Must be called before the click that opens the dialog: exec() blocks the caller, and the
    // zero timer fires inside the event loop that exec() runs. `act` is copied into the timer's
    // function, but locals it captured by reference stay valid only because the test is still
    // waiting in that click.
    QTimer::singleShot(0, [act] {
        auto *dialog =
            qobject_cast<MultipleColumnsSelectDialog *>(QApplication::activeModalWidget());
        // A failed check here returns from this function alone, not from the test, which goes on
        // and makes its own comparisons.
        QVERIFY(dialog);
        // Rejecting from a destructor closes the dialog however `act` is left. Were it to stay
        // open, exec() would not return and the test would hang.
        struct Closer {
            QDialog *dialog;
            ~Closer() { dialog->reject(); }
        } closer{dialog};
        act(dialog);
    });
}

} // namespace

// Gives the test a new source with the columns A, B, C and D and a single row. It is marked as
// done because the editors offer their columns for a finished source; the tests of an unfinished
// one set the status back themselves.
void TstColumnEditors::init()
{
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    m_source->setStatus(StatusDone, false);
}

// Pairs option types with the class of the editor expected for them, so the test also checks the
// choice that createOptionEditor() makes.
void TstColumnEditors::loadingWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("one column") << int(T::SingleColumn) << "SingleColumnFilteredParameterWidget";
    QTest::newRow("several columns") << int(T::MultipleColumns) << "MultipleColumnsParameterWidget";
    QTest::newRow("column order") << int(T::ReorderColumns) << "ReorderColumnsParameterWidget";
    // Optional columns share the editor for several columns and, like it, store a list of
    // references.
    QTest::newRow("optional columns")
        << int(T::OptionalColumns) << "MultipleColumnsParameterWidget";
}

// Loads a stored value repeatedly and checks that nothing comes back: no report, no undo step, and
// the same value in the option. Filling a control can emit the same signals as a user's change,
// which is how a load could turn into a write.
void TstColumnEditors::loadingWritesNothing()
{
    QFETCH(int, type);
    QFETCH(QString, editorClass);
    Parameter option(type, "Key", "Key", m_source.get());
    // A single column is stored as one reference, the other types as a list. The list {2, 0} is
    // neither in source order nor complete, so an editor that wrote back what it shows, such as
    // {0, 2} or a full order of four, would be caught by the comparison below.
    const QVariant stored = type == T::SingleColumn
                                ? m_source->ref(2).toVariant()
                                : ColumnRef::listToVariant(refsOf(*m_source, {2, 0}));
    option.setValue(stored);
    RecordingUndoHooks undo;
    QWidget parent;
    ParameterWidget *editor = createOptionEditor(option, &parent);
    QVERIFY(editor);
    QCOMPARE(QString(editorWidget(editor)->metaObject()->className()), editorClass);
    ColumnEditorReports reports;
    listenToColumnEditor(editor, &parent, reports);
    editor->updateFromParameter();
    // The second load meets controls that are already filled, and must be as silent as the first.
    editor->updateFromParameter();
    QCOMPARE(reports.valueChanged, 0);
    QVERIFY(undo.steps.isEmpty());
    QCOMPARE(option.value(), stored);
    QVERIFY(editorWidget(editor)->isEnabled());
}

// Crosses the three editors with two reasons for not being able to show the columns: the source
// has not finished, or the option still holds its text from a document. That makes six rows.
void TstColumnEditors::unfinishedSourceWritesNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pendingText");
    for (bool pending : {false, true}) {
        const char *state = pending ? "document text" : "unfinished source";
        QTest::addRow("one column, %s", state) << int(T::SingleColumn) << pending;
        QTest::addRow("several columns, %s", state) << int(T::MultipleColumns) << pending;
        QTest::addRow("column order, %s", state) << int(T::ReorderColumns) << pending;
    }
}

void TstColumnEditors::unfinishedSourceWritesNothing()
{
    // The editor never writes what it could not show: every enabled control is tried and
    // the stored value stays as it was, byte for byte in the document text.
    QFETCH(int, type);
    QFETCH(bool, pendingText);
    Parameter option(type, "Key", "Key", m_source.get());
    // As a list this is {3, 1}, again out of source order, so a rewrite in source order would show
    // up as a change.
    const QVariant stored = type == T::SingleColumn
                                ? m_source->ref(1).toVariant()
                                : ColumnRef::listToVariant(refsOf(*m_source, {3, 1}));
    option.setValue(stored);
    // Taken while the source is still finished and before any pending text is set, so it is the
    // text of the intact value. The end of the test compares against it in both cases.
    const QString text = option.documentText();
    if (pendingText)
        option.setPendingText(text, 86);
    else
        m_source->setStatus(StatusToDo, false);
    RecordingUndoHooks undo;
    QWidget parent;
    ParameterWidget *editor = createOptionEditor(option, &parent);
    ColumnEditorReports reports;
    listenToColumnEditor(editor, &parent, reports);
    // The clicks below need a laid out, visible window: the row rectangles come from the list's
    // layout.
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The list of controls is collected before anything is clicked, so widgets that a click
    // creates are not tried.
    const QList<QWidget *> controls = editorWidget(editor)->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        // Both questions take account of the ancestors below `parent`, so a control inside a
        // disabled or hidden part of the editor is skipped even if it was not disabled itself.
        // This also covers the wand button: if it could be clicked here, its modal dialog would
        // open with nothing to close it and the test would hang.
        if (!control->isEnabledTo(&parent) || !control->isVisibleTo(&parent))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->click();
        // Rows of a list are not buttons, so they are clicked one at a time at their centre. The
        // events go to the viewport, which is the widget that receives the mouse in an item view.
        if (auto *list = qobject_cast<QListWidget *>(control)) {
            for (int row = 0; row < list->count(); ++row)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(row)).center());
        }
    }
    // A direct write is refused too while the document text is held.
    if (pendingText)
        editor->updateParameter();
    QCOMPARE(option.value(), stored);
    QVERIFY(undo.steps.isEmpty());
    if (pendingText) {
        // The held text must survive unchanged as well, since it is what the document would be
        // given back.
        QCOMPARE(option.columnText().pendingText(), text);
    } else {
        // Once the source has finished the editor shows the columns and its controls work.
        m_source->setStatus(StatusDone, false);
        // The columns are the same as before, yet the change of status alone counts as a change of
        // the source. Loading again clears the mark, and the document text shows that this late
        // load did not write either.
        QVERIFY(editor->sourceChangedSinceLoad());
        editor->updateFromParameter();
        QVERIFY(!editor->sourceChangedSinceLoad());
        QCOMPARE(option.documentText(), text);
    }
}

void TstColumnEditors::singleShowsNoneThenColumns()
{
    Parameter option(T::SingleColumn, "Key", "Key column", m_source.get());
    option.setValue(m_source->ref(1).toVariant());
    SingleColumnFilteredParameterWidget editor(nullptr, &option);
    // Four columns and the none entry in front of them, so positions in the box are one higher
    // than column indexes: the stored column 1 is shown at position 2.
    QCOMPARE(editor.count(), 5);
    QCOMPARE(editor.itemText(0), QStringLiteral("<None selected>"));
    QCOMPARE(editor.currentIndex(), 2);
    // False although the none entry is at position 0: hasNoneItem() does not report the entry seen
    // here.
    QVERIFY(!editor.hasNoneItem());
    QVERIFY(editor.columnBox()->isEnabled());
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    // Position 4 is column index 3, that is D. Setting the index from code is enough to make the
    // editor write, which is why loading has to be guarded against the same signal.
    editor.columnBox()->setCurrentIndex(4);
    QCOMPARE(ColumnRef::fromVariant(option.value()), m_source->ref(3));
    // The step is named after the option's label, "Key column", and not after its name, "Key".
    QCOMPARE(undo.steps, QStringList{"'Key column' change"});
    QCOMPARE(reports.valueChanged, 1);
    editor.columnBox()->setCurrentIndex(0);
    // Choosing the none entry stores a null reference.
    QVERIFY(ColumnRef::fromVariant(option.value()).isNull());
}

// A reference to a column that a finished source does not have is shown as none but kept in the
// option. Opening the editor therefore does not lose the reference; it stays until the user picks
// something else.
void TstColumnEditors::singleMissingColumnStaysStored()
{
    Parameter option(T::SingleColumn, "Key", "Key", m_source.get());
    // The source has no column with the id 999, while the source id is a real one, so it is just
    // the column that cannot be found.
    const QVariant gone = ColumnRef(m_source->id(), 999).toVariant();
    option.setValue(gone);
    SingleColumnFilteredParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.currentIndex(), 0);
    QCOMPARE(option.value(), gone);
    QVERIFY(editor.columnBox()->isEnabled());
}

// Follows one choice through the type-ahead box: the filter button opens it, the text names a
// column, and Return takes it over into the normal box. The passage through two boxes must still
// end in one write.
void TstColumnEditors::singleTypeAheadWritesOnce()
{
    Parameter option(T::SingleColumn, "Key", "Key", m_source.get());
    SingleColumnFilteredParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(!editor.interactionInProgress());
    editor.filterButton()->click();
    // The option editor's none entry is offered too, and shown selected.
    QCOMPARE(editor.typeAheadBox()->count(), 5);
    QCOMPARE(editor.typeAheadBox()->currentText(), QStringLiteral("<None selected>"));
    // An open type-ahead box counts as an interaction, so that processing can wait until the
    // choice is made.
    QVERIFY(editor.interactionInProgress());
    editor.typeAheadBox()->lineEdit()->setText(QStringLiteral("C"));
    QTest::keyClick(editor.typeAheadBox(), Qt::Key_Return);
    // Retried for a while, because the box may close only after the event loop has run.
    QTRY_VERIFY(!editor.filterButton()->isChecked());
    // C is column index 2, shown at position 3 because of the none entry.
    QCOMPARE(editor.currentIndex(), 3);
    QCOMPARE(ColumnRef::fromVariant(option.value()), m_source->ref(2));
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(reports.valueChanged, 1);
    QVERIFY(!editor.interactionInProgress());
}

// Changes the selection by mouse, by keyboard and by button, and expects one undo step and one
// report for each, three in all. Selecting all ticks two further rows but is still a single write.
void TstColumnEditors::multipleWritesOncePerAction()
{
    Parameter option(T::MultipleColumns, "Cols", "Columns", m_source.get());
    option.setValue(ColumnRef::listToVariant({}));
    MultipleColumnsParameterWidget editor(nullptr, &option);
    // isHidden() is used because the editor has not been shown yet; isVisible() would be false at
    // this point whatever the button's own state.
    QVERIFY(!editor.wandButton()->isHidden());
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("0 of 4 columns selected"));
    editor.resize(300, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    ColumnsListWidget *list = editor.columnsList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {2}));
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    // Column 0 was ticked after column 2 but comes first: the editor writes in source order and
    // not in the order of ticking.
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {0, 2}));
    editor.selectAllButton()->click();
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {0, 1, 2, 3}));
    QCOMPARE(undo.steps, QStringList({"'Columns' change", "'Columns' change", "'Columns' change"}));
    QCOMPARE(reports.valueChanged, 3);
    QVERIFY(!editor.interactionInProgress());
}

// A stored reference without a matching column survives loading and disappears with the first
// change, because the editor then writes what is ticked in its list.
void TstColumnEditors::multipleDropsMissingColumnsOnChange()
{
    Parameter option(T::MultipleColumns, "Cols", "Columns", m_source.get());
    QList<ColumnRef> stored = refsOf(*m_source, {1});
    stored << ColumnRef(m_source->id(), 999);
    option.setValue(ColumnRef::listToVariant(stored));
    MultipleColumnsParameterWidget editor(nullptr, &option);
    // Just the column that exists is ticked; the missing one has no row in which it could appear.
    QCOMPARE(editor.checkedColumns(), QList<ColumnIndex>{ColumnIndex(1)});
    QCOMPARE(ColumnRef::listFromVariant(option.value()), stored);
    editor.onSelectAll();
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {0, 1, 2, 3}));
}

// The rows agree with a limit at half: 2 of 5 is less than half and starts in check mode, while 2
// of 4 is exactly half and already starts in uncheck mode.
void TstColumnEditors::wandStartMode_data()
{
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("checkMode");
    QTest::newRow("two of five") << 2 << 5 << true;
    QTest::newRow("two of four") << 2 << 4 << false;
    QTest::newRow("three of four") << 3 << 4 << false;
    QTest::newRow("none of one") << 0 << 1 << true;
}

void TstColumnEditors::wandStartMode()
{
    QFETCH(int, checked);
    QFETCH(int, count);
    QFETCH(bool, checkMode);
    QCOMPARE(MultipleColumnsParameterWidget::wandStartsInCheckMode(checked, count), checkMode);
}

void TstColumnEditors::wandWritesOnceAfterApply_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply then close") << true;
    QTest::newRow("close only") << false;
}

// Uses the wand dialog with and without Apply. Apply changes the ticks in the list at once, but
// the option is written when the dialog closes, so several applies could end in one undo step.
// Closing without Apply must write nothing.
void TstColumnEditors::wandWritesOnceAfterApply()
{
    QFETCH(bool, apply);
    Parameter option(T::MultipleColumns, "Cols", "Columns", m_source.get());
    option.setValue(ColumnRef::listToVariant(refsOf(*m_source, {0})));
    MultipleColumnsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    QString results;
    int applyClicks = 0;
    // Registered before the button is clicked, since that click does not return until the dialog
    // is closed. The captured locals are therefore alive while this runs.
    onModalDialog([&](MultipleColumnsSelectDialog *dialog) {
        // One of four columns is ticked, fewer than half, so the dialog starts in check mode,
        // which is the first entry.
        QCOMPARE(dialog->m_checkUncheckComboBox->currentIndex(), 0);
        dialog->m_selectComboBox->setCurrentIndex(MultipleColumnsSelectDialog::NameMatchesRegex);
        typeMatch(dialog, QStringLiteral("[BC]"));
        QPushButton *applyButton = dialog->m_buttonBox->button(QDialogButtonBox::Apply);
        if (apply) {
            applyButton->click();
            ++applyClicks;
            // Applied at once in the list; the option waits for the close.
            QCOMPARE(editor.checkedColumnIndexes(),
                     QList<ColumnIndex>({ColumnIndex(0), ColumnIndex(1), ColumnIndex(2)}));
            QVERIFY(undo.steps.isEmpty());
        }
        // Copied while the dialog is open, because its text box is not to be relied on once the
        // click has returned.
        results = dialog->m_resultsEdit->toPlainText();
    });
    editor.wandButton()->click();
    if (apply) {
        // The count covers the ticks that changed: B and C. A was ticked before and the pattern
        // does not match it.
        QCOMPARE(results,
                 QStringLiteral("2 columns checked\n\nClose this window to process changes"));
        // The helper closes the dialog with reject(), and the change is still written: what counts
        // is that Apply was pressed, not how the dialog was closed.
        QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {0, 1, 2}));
        QCOMPARE(undo.steps.size(), 1);
        QCOMPARE(reports.valueChanged, 1);
    } else {
        QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {0}));
        QVERIFY(undo.steps.isEmpty());
        QCOMPARE(reports.valueChanged, 0);
    }
}

// A stored order may name fewer columns than the source has. The named ones, C and A, come first
// and the rest, B and D, follow in source order. value() gives this completed order while the
// option keeps the short one until the user changes something.
void TstColumnEditors::reorderShowsStoredOrder()
{
    Parameter option(T::ReorderColumns, "Order", "Order", m_source.get());
    option.setValue(ColumnRef::listToVariant(refsOf(*m_source, {2, 0})));
    ReorderColumnsParameterWidget editor(nullptr, &option);
    QCOMPARE(listTexts(editor.list()), QStringList({"C", "A", "B", "D"}));
    QCOMPARE(ColumnRef::listFromVariant(editor.value()), refsOf(*m_source, {2, 0, 1, 3}));
    // Loading wrote nothing.
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {2, 0}));
}

void TstColumnEditors::reorderMoves_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    // Starting from A B C D, B and D each change places with the row above them, which gives B A D
    // C. The selection follows the moved columns from rows 1 and 3 to rows 0 and 2.
    QTest::newRow("up rows 1 and 3")
        << QList<int>{1, 3} << "up" << QStringList{"B", "A", "D", "C"} << QList<int>{0, 2};
    QTest::newRow("down rows 0 and 2")
        << QList<int>{0, 2} << "down" << QStringList{"B", "A", "D", "C"} << QList<int>{1, 3};
    // Rows moved to an end keep their order among themselves: C and D become the first two rows as
    // C, D.
    QTest::newRow("first rows 2 and 3")
        << QList<int>{2, 3} << "top" << QStringList{"C", "D", "A", "B"} << QList<int>{0, 1};
    QTest::newRow("last three") << QList<int>{0, 1, 2} << "bottom"
                                << QStringList{"D", "A", "B", "C"} << QList<int>{1, 2, 3};
}

// Presses one move button and checks the list, the selection and the option. A move of several
// rows must count as one write.
void TstColumnEditors::reorderMoves()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, button);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selectedAfter);
    Parameter option(T::ReorderColumns, "Order", "Order", m_source.get());
    // An empty stored order shows the columns in source order, the starting point assumed by the
    // data rows.
    option.setValue(ColumnRef::listToVariant({}));
    ReorderColumnsParameterWidget editor(nullptr, &option);
    for (int row : selected)
        editor.list()->item(row)->setSelected(true);
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    QToolButton *pressed = button == "up"     ? editor.moveUpButton()
                           : button == "down" ? editor.moveDownButton()
                           : button == "top"  ? editor.moveTopButton()
                                              : editor.moveBottomButton();
    QVERIFY(pressed->isEnabled());
    pressed->click();
    QCOMPARE(listTexts(editor.list()), order);
    QCOMPARE(editor.selectedRows(), selectedAfter);
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(reports.valueChanged, 1);
    QStringList written;
    // Translates the written references back to letters so they can be compared with the texts
    // shown. Column numbers start at one, so number 3 gives 'A' + 3 - 1 = 'C'. This works because
    // the source's columns are named A to D in that order.
    for (const ColumnRef &ref : ColumnRef::listFromVariant(option.value()))
        written << QString(QChar('A' + option.columnNumberForRef(ref).value() - 1));
    QCOMPARE(written, order);
}

// Checks that a button is enabled just when pressing it would change something: no move up from
// the first row, no move down from the last, no sort into the order already shown, and no reset to
// the order already in place.
void TstColumnEditors::reorderButtonStates()
{
    Parameter option(T::ReorderColumns, "Order", "Order", m_source.get());
    option.setValue(ColumnRef::listToVariant({}));
    ReorderColumnsParameterWidget editor(nullptr, &option);
    QListWidget *list = editor.list();
    QVERIFY(!editor.resetButton()->isEnabled());
    QVERIFY(!editor.sortAscendingButton()->isEnabled());
    QVERIFY(editor.sortDescendingButton()->isEnabled());
    list->item(0)->setSelected(true);
    QVERIFY(!editor.moveUpButton()->isEnabled());
    QVERIFY(!editor.moveTopButton()->isEnabled());
    QVERIFY(editor.moveDownButton()->isEnabled());
    list->clearSelection();
    list->item(3)->setSelected(true);
    QVERIFY(!editor.moveDownButton()->isEnabled());
    QVERIFY(!editor.moveBottomButton()->isEnabled());
    QVERIFY(editor.moveUpButton()->isEnabled());
    editor.sortDescendingButton()->click();
    QCOMPARE(listTexts(list), QStringList({"D", "C", "B", "A"}));
    QVERIFY(editor.resetButton()->isEnabled());
    QVERIFY(!editor.sortDescendingButton()->isEnabled());
    editor.sortAscendingButton()->click();
    QVERIFY(!editor.sortAscendingButton()->isEnabled());
    // Back in the starting order: nothing to reset.
    QVERIFY(!editor.resetButton()->isEnabled());
    editor.moveUpButton()->setEnabled(true);
    list->clearSelection();
    list->item(2)->setSelected(true);
    // Moves C above B, giving A C B D, which differs from the starting order and so enables Reset.
    editor.moveUpButton()->click();
    QVERIFY(editor.resetButton()->isEnabled());
    editor.resetButton()->click();
    QCOMPARE(listTexts(list), QStringList({"A", "B", "C", "D"}));
    QVERIFY(!editor.resetButton()->isEnabled());
}

void TstColumnEditors::reorderResetDisabledWhenEmpty()
{
    // A starting order over a source that now has no columns: the empty list differs from it,
    // yet Reset would only write an empty order.
    Parameter option(T::ReorderColumns, "Order", "Order", m_source.get());
    option.setValue(ColumnRef::listToVariant(refsOf(*m_source, {1, 0})));
    ReorderColumnsParameterWidget editor(nullptr, &option);
    m_source->setData(QStringList{}, {});
    m_source->setStatus(StatusDone, false);
    // The editor is loaded again explicitly, as a change in the source is not a load by itself;
    // only then is the list empty.
    editor.updateFromParameter();
    QCOMPARE(editor.list()->count(), 0);
    QVERIFY(editor.value() != option.value());
    QVERIFY(!editor.resetButton()->isEnabled());
}

// Covers the two halves of a drag separately: a held mouse button, during which the editor reports
// an interaction, and the move that the drop makes in the list's model, which must produce one
// write.
void TstColumnEditors::reorderDragWritesOnceAndWaits()
{
    Parameter option(T::ReorderColumns, "Order", "Order", m_source.get());
    option.setValue(ColumnRef::listToVariant({}));
    ReorderColumnsParameterWidget editor(nullptr, &option);
    editor.resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    RecordingUndoHooks undo;
    ColumnEditorReports reports;
    listenToColumnEditor(&editor, &editor, reports);
    // A held button (a drag under way) makes processing wait.
    QWindow *window = editor.windowHandle();
    // The press is sent to the editor's window, so the point has to be expressed in the editor's
    // coordinates and not in those of the list's viewport.
    const QPoint at = editor.list()->viewport()->mapTo(&editor, QPoint(5, 5));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QVERIFY(editor.interactionInProgress());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QVERIFY(!editor.interactionInProgress());
    // The drop moves a row inside the list's model: one write.
    QVERIFY(editor.list()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    // The destination of moveRow() is the row in front of which the moved row is placed, counted
    // before the move. A goes in front of row 3, which is D, so it ends up in row 2.
    QCOMPARE(listTexts(editor.list()), QStringList({"B", "C", "A", "D"}));
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(reports.valueChanged, 1);
    QCOMPARE(ColumnRef::listFromVariant(option.value()), refsOf(*m_source, {1, 2, 0, 3}));
}

void TstColumnEditors::evaluateCriteria_data()
{
    // `code` is the number of a criterion, which is also its position in the dialog's selector.
    // `columns` holds the expected indexes in the order they are returned; for the criteria
    // satisfied by any single value this is the order of discovery, so sorting the result would
    // break those rows.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QList<int>>("columns");
    using D = MultipleColumnsSelectDialog;
    QTest::newRow("0 name contains") << int(D::NameContains) << "name" << false << QList<int>{0, 1};
    QTest::newRow("0 name contains, case")
        << int(D::NameContains) << "name" << true << QList<int>{1};
    // An empty text finds nothing, although strictly an empty string is contained in any name.
    QTest::newRow("0 empty text") << int(D::NameContains) << "" << false << QList<int>{};
    QTest::newRow("1 name lacks") << int(D::NameDoesNotContain) << "name" << false
                                  << QList<int>{2, 3, 4, 5, 6};
    QTest::newRow("2 name regex") << int(D::NameMatchesRegex) << "^n" << false << QList<int>{0, 1};
    QTest::newRow("3 name not regex")
        << int(D::NameDoesNotMatchRegex) << "^n" << false << QList<int>{2, 3, 4, 5, 6};
    QTest::newRow("4 all equal") << int(D::AllValuesEqual) << "S" << false << QList<int>{5};
    // The values in "Same" are lower case, so a capital S no longer equals them once case counts.
    QTest::newRow("4 all equal, case") << int(D::AllValuesEqual) << "S" << true << QList<int>{};
    QTest::newRow("5 any equal") << int(D::AnyValueEquals) << "b" << true << QList<int>{0, 4};
    QTest::newRow("6 none equal") << int(D::NoValueEquals) << "x" << true
                                  << QList<int>{0, 2, 3, 4, 5, 6};
    QTest::newRow("7 all match") << int(D::AllValuesMatchRegex) << "^[a-c]$" << false
                                 << QList<int>{0, 4};
    QTest::newRow("7 all match, case")
        << int(D::AllValuesMatchRegex) << "^[a-c]$" << true << QList<int>{0};
    // Values are visited row by row: "2" is in the second row of column 2 and "c" in the third row
    // of column 0, so column 2 is found first.
    QTest::newRow("8 any match, discovery order")
        << int(D::AnyValueMatchesRegex) << "^(2|c)$" << true << QList<int>{2, 0};
    // Empty values do not match the pattern, so the empty column 3 is among the results; column 2
    // holds digits and is left out.
    QTest::newRow("9 none match") << int(D::NoValueMatchesRegex) << "^\\d$" << true
                                  << QList<int>{0, 1, 3, 4, 5, 6};
    QTest::newRow("10 all empty") << int(D::AllValuesEmpty) << "" << true << QList<int>{3};
    // Column 3 is empty in the first row and column 1 not until the third, hence 3 before 1.
    QTest::newRow("11 any empty, discovery order")
        << int(D::AnyValueEmpty) << "" << true << QList<int>{3, 1};
    QTest::newRow("12 none empty")
        << int(D::NoValueEmpty) << "" << true << QList<int>{0, 2, 4, 5, 6};
    // "Case" holds Q, q and Q, which are the same when case is ignored. The wholly empty column
    // counts as having equal values.
    QTest::newRow("13 all same") << int(D::AllValuesSame) << "" << false << QList<int>{3, 5, 6};
    QTest::newRow("13 all same, case") << int(D::AllValuesSame) << "" << true << QList<int>{3, 5};
    QTest::newRow("14 all different")
        << int(D::AllValuesDifferent) << "" << false << QList<int>{0, 2};
    // "Mixed" holds A, a and b: three different values when case counts, but only two without it,
    // so it is missing from the row above.
    QTest::newRow("14 all different, case")
        << int(D::AllValuesDifferent) << "" << true << QList<int>{0, 2, 4};
}

void TstColumnEditors::evaluateCriteria()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, columns);
    // The rows come first and the header second. Read downwards, column 0 is a, b, c and column 1
    // is x, x and an empty value.
    const Dataset data = makeDataset({{"a", "x", "1", "", "A", "s", "Q"},
                                      {"b", "x", "2", "", "a", "s", "q"},
                                      {"c", "", "3", "", "b", "s", "Q"}},
                                     {"Name", "name2", "Age", "Empty", "Mixed", "Same", "Case"});
    QString error;
    const QList<ColumnIndex> result =
        MultipleColumnsSelectDialog::evaluateCriterion(data, code, text, caseSensitive, &error);
    QCOMPARE(columnIndexes(result), columns);
    QVERIFY(error.isEmpty());
    // One row is too few to compare values with each other.
    if (code >= MultipleColumnsSelectDialog::AllValuesSame) {
        // With one row any column would be both all the same and all different, so neither
        // criterion may return anything. The condition above relies on these two having the
        // highest codes.
        const Dataset one = makeDataset({{"a", "b"}}, {"P", "Q"});
        QVERIFY(MultipleColumnsSelectDialog::evaluateCriterion(one, code, text, caseSensitive)
                    .isEmpty());
    }
}

void TstColumnEditors::invalidRegexReported_data()
{
    QTest::addColumn<int>("code");
    // The negated criteria matter most here: if a broken pattern were treated as matching nothing,
    // "doesn't match" would select all the columns.
    QTest::newRow("3 name doesn't match")
        << int(MultipleColumnsSelectDialog::NameDoesNotMatchRegex);
    QTest::newRow("9 no values match") << int(MultipleColumnsSelectDialog::NoValueMatchesRegex);
    QTest::newRow("8 any value matches") << int(MultipleColumnsSelectDialog::AnyValueMatchesRegex);
}

void TstColumnEditors::invalidRegexReported()
{
    QFETCH(int, code);
    const Dataset data = makeDataset({{"1", "2"}}, {"a", "b"});
    MultipleColumnsWidget chooser;
    chooser.setColumns({"a", "b"}, {"", ""}, {});
    MultipleColumnsSelectDialog dialog(&chooser, &data, {}, true);
    // The code serves directly as the position in the selector. The dataset has a row because the
    // criteria on values are not offered without one.
    dialog.m_selectComboBox->setCurrentIndex(code);
    typeMatch(&dialog, QStringLiteral("(a"));
    QVERIFY(dialog.evaluate().isEmpty());
    QVERIFY(dialog.m_resultsEdit->toPlainText().startsWith(
        QStringLiteral("'(a' is not a valid regular expression: ")));
    // The pattern is two characters long and its group is never closed, so the error is reported
    // at its end, offset 2.
    QVERIFY(dialog.m_resultsEdit->toPlainText().contains(QStringLiteral(" at position 2")));
    QVERIFY(!dialog.m_buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
}

// Walks one dialog through its preview states: no text, a match in check mode, text removed, a
// criterion without text in uncheck mode, Apply, and a new preview afterwards. Apply must be
// enabled just when the preview lists something to change.
void TstColumnEditors::previewTexts()
{
    const Dataset data =
        makeDataset({{"1", "2", "3", "4", "5"}}, {"id", "name", "Last name", "NAME2", "city"});
    MultipleColumnsWidget chooser;
    // Column numbers start at one, so "id" and "Last name" are ticked at the start.
    chooser.setColumns(data.columnNames(), QVector<QString>(5).toList(),
                       {ColumnNumber(1), ColumnNumber(3)});
    MultipleColumnsSelectDialog dialog(&chooser, &data, chooser.checkedColumnIndexes(), true);
    QPushButton *apply = dialog.m_buttonBox->button(QDialogButtonBox::Apply);
    QVERIFY(!apply->isEnabled());
    QVERIFY(dialog.m_resultsEdit->toPlainText().isEmpty());
    dialog.m_caseCheckBox->setChecked(false);
    typeMatch(&dialog, QStringLiteral("name"));
    // Ignoring case, three names contain "name". "Last name" is ticked already, so two remain to
    // be checked, and the preview lists the two groups separately.
    QCOMPARE(dialog.m_resultsEdit->toPlainText(),
             QStringLiteral("3 columns match\n\n2 columns will be checked :\nname\nNAME2\n\n"
                            "1 column is already checked :\nLast name\n\n"
                            "Press 'Apply' to make changes"));
    QVERIFY(apply->isEnabled());
    typeMatch(&dialog, QString());
    QVERIFY(dialog.m_resultsEdit->toPlainText().isEmpty());
    QVERIFY(!apply->isEnabled());
    // Uncheck mode, all of a criterion without match text.
    dialog.m_checkUncheckComboBox->setCurrentIndex(1);
    dialog.m_selectComboBox->setCurrentIndex(MultipleColumnsSelectDialog::NoValueEmpty);
    // Asked with isHidden() because the dialog is not shown in this test. Both controls belong to
    // the match text, which this criterion does not use.
    QVERIFY(dialog.m_matchEdit->isHidden());
    QVERIFY(dialog.m_caseCheckBox->isHidden());
    QCOMPARE(dialog.m_resultsEdit->toPlainText(),
             QStringLiteral("5 columns match\n\n2 columns will be unchecked :\nid\nLast name\n\n"
                            "3 columns are already unchecked :\nname\nNAME2\ncity\n\n"
                            "Press 'Apply' to make changes"));
    apply->click();
    QVERIFY(dialog.applied());
    QVERIFY(chooser.checkedColumnIndexes().isEmpty());
    QCOMPARE(dialog.m_resultsEdit->toPlainText(),
             QStringLiteral("2 columns unchecked\n\nClose this window to process changes"));
    QVERIFY(!apply->isEnabled());
    // The next preview starts from the chooser's new state.
    dialog.m_selectComboBox->setCurrentIndex(MultipleColumnsSelectDialog::AllValuesSame);
    dialog.m_selectComboBox->setCurrentIndex(MultipleColumnsSelectDialog::NoValueEmpty);
    // All five columns still match, but none is ticked any more, so the list of changes and the
    // line about pressing Apply are both absent.
    QCOMPARE(dialog.m_resultsEdit->toPlainText(),
             QStringLiteral("5 columns match\n\n5 columns are already unchecked :\nid\nname\n"
                            "Last name\nNAME2\ncity"));
    QVERIFY(!apply->isEnabled());
}

// A long preview is cut after twenty names, and the rest is given as a number.
void TstColumnEditors::previewListsTwentyNames()
{
    QStringList header;
    QStringList row;
    for (int i = 0; i < 25; ++i) {
        header << QStringLiteral("c%1").arg(i);
        row << QString::number(i);
    }
    const Dataset data = makeDataset({row}, header);
    MultipleColumnsWidget chooser;
    chooser.setColumns(header, QVector<QString>(25).toList(), {});
    MultipleColumnsSelectDialog dialog(&chooser, &data, {}, true);
    typeMatch(&dialog, QStringLiteral("c"));
    const QStringList lines = dialog.m_resultsEdit->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("25 columns match"));
    QCOMPARE(lines.at(2), QStringLiteral("25 columns will be checked :"));
    QCOMPARE(lines.at(22), QStringLiteral("c19"));
    QCOMPARE(lines.at(23), QString(QChar(0x2026)) + QStringLiteral(" + 5 more"));
}

// Without rows there are no values to judge, so just the four criteria on names are offered. With
// a row all fifteen are. The last constructor argument chooses the starting mode, and false gives
// "Uncheck".
void TstColumnEditors::noRowsOffersNameCriteria()
{
    const Dataset data = makeDataset({}, {"a", "b"});
    MultipleColumnsWidget chooser;
    MultipleColumnsSelectDialog dialog(&chooser, &data, {}, false);
    QCOMPARE(dialog.m_selectComboBox->count(), 4);
    QCOMPARE(dialog.m_checkUncheckComboBox->currentText(), QStringLiteral("Uncheck"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Columns"));
    const Dataset rows = makeDataset({{"1", "2"}}, {"a", "b"});
    MultipleColumnsSelectDialog full(&chooser, &rows, {}, true);
    QCOMPARE(full.m_selectComboBox->count(), 15);
    QCOMPARE(full.m_selectComboBox->itemText(14), QStringLiteral("All values are different"));
}

// Creates the full application object, which the widgets in these tests need.
QTEST_MAIN(TstColumnEditors)
#include "tst_columneditors.moc"
