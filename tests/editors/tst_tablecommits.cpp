/*
 * Drives real option editors in shown windows with simulated mouse input. Each data row gives an
 * option type, a function that makes its starting value, and a cell; the test finds that cell's
 * combo, clicks another entry and compares the option, the undo steps and the run requests. A
 * second editor, built from the same option, then has to show the choice. Qt Test calls the data
 * function before `init()` has made the source, so rows carry functions to call later, not
 * finished values.
 */
#include "data/enumerations.h"
#include "editors/editorkinds.h"
#include "editors/parameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/records/ifrules.h"
#include "transform/records/replaceterm.h"
#include "transform/records/sortcolumn.h"
#include "transform/records/uniquecolumnoption.h"
#include "widgets/columncombobox.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/tablewidget.h"

#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <memory>

namespace T = ParameterType;

// Every combo column of every option table commits a choice made with the mouse in the open
// list: the option holds it, the run is asked for, one undo step is made and the document
// text says it.
class TstTableCommits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void popupChoiceCommits_data();
    void popupChoiceCommits();

private:
    // Made anew by `init()` before each data row, so no row sees what an earlier one left behind.
    // Options get it as a raw pointer and are locals of the test, so it outlives them.
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

// The option value a case starts from, made for the source's columns.
using TableOptionValue = std::function<QVariant(const StubItem &)>;
// Lets the function travel through `QTest::addColumn` and `QFETCH`, which need a type known to the
// meta-type system.
Q_DECLARE_METATYPE(TableOptionValue)

namespace
{

// The combo a cell shows or, for a cell drawn by its delegate, the editor it opens.
QComboBox *cellCombo(TableWidget *table, int row, int column)
{
    // Null for a cell without a widget of its own; the cell must then be made current and put into
    // editing before there is a combo to find.
    QWidget *widget = table->cellWidget(row, column);
    if (!widget) {
        table->setFocus();
        table->setCurrentCell(row, column);
        table->edit(table->model()->index(row, column));
        // Open editors are direct children of the viewport, but so are the widgets of other cells;
        // the loop below keeps the last visible match in child order.
        const QList<QWidget *> editors =
            table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *editor : editors) {
            if (editor->isVisible() && (qobject_cast<QComboBox *>(editor) ||
                                        qobject_cast<SingleColumnFilteredWidget *>(editor)))
                widget = editor;
        }
    }
    // A column chooser is a composite widget, so its inner box is returned. With nothing found,
    // the cast below gives null, which callers must check.
    if (auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(widget))
        return chooser->columnBox();
    return qobject_cast<QComboBox *>(widget);
}

// Opens the combo's list and clicks entry `index` in it, as a mouse does.
void clickPopupEntry(QComboBox *combo, int index)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // The list's model may have several columns; the entry's rectangle is asked for in the one the
    // combo displays.
    const QModelIndex entry = view->model()->index(index, combo->modelColumn());
    // Must come before `visualRect`: an entry scrolled out of view has a rectangle outside the
    // viewport, and the click would miss it.
    view->scrollTo(entry);
    const QPoint point = view->visualRect(entry).center();
    QTest::mouseMove(view->viewport(), point);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTRY_VERIFY(!view->isVisible());
}

} // namespace

void TstTableCommits::init()
{
    // A combo's list takes a release within the double-click interval of its opening as the end
    // of the opening click: with no interval, the click on an entry counts at once.
    QApplication::setDoubleClickInterval(0);
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C"}, {{"1", "2", "3"}});
    m_source->setStatus(StatusDone, false);
}

void TstTableCommits::popupChoiceCommits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<TableOptionValue>("valueOf");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    const TableOptionValue ifRules = [](const StubItem &source) {
        IfRules rules;
        IfClause clause;
        clause.conditions << ColumnCondition(source.ref(0), CompareContains, "3");
        clause.thenValue = "big";
        rules.clauses << clause;
        rules.elseValue = "small";
        return ifRulesToVariant(rules);
    };
    const TableOptionValue sort = [](const StubItem &source) {
        return sortColumnsToVariant({{source.ref(0), true}});
    };
    const TableOptionValue filter = [](const StubItem &source) {
        FilterTerms terms;
        terms.terms << ColumnCondition(source.ref(0), CompareContains, "1");
        return filterTermsToVariant(terms);
    };
    // Replace terms name no column, so the source goes unused.
    const TableOptionValue replace = [](const StubItem &) {
        return replaceTermsToVariant({ReplaceTerm{0, "a", "b"}});
    };
    // Two entries, because the case for this table works on row 1, whose option starts at 1.
    const TableOptionValue unique = [](const StubItem &source) {
        return uniqueColumnOptionsToVariant({{source.ref(0), 0}, {source.ref(1), 1}});
    };
    // The last two numbers are the row and column of the cell to click.
    QTest::newRow("If column") << int(T::If) << ifRules << 0 << 1;
    QTest::newRow("If operator") << int(T::If) << ifRules << 0 << 2;
    QTest::newRow("Sort column") << int(T::SortColumns) << sort << 0 << 0;
    QTest::newRow("Sort order") << int(T::SortColumns) << sort << 0 << 1;
    // The pivot cases start from the same value as the sort cases.
    QTest::newRow("Pivot column") << int(T::PivotColumns) << sort << 0 << 0;
    QTest::newRow("Pivot order") << int(T::PivotColumns) << sort << 0 << 1;
    QTest::newRow("Filter column") << int(T::FilterColumns) << filter << 0 << 0;
    QTest::newRow("Filter operator") << int(T::FilterColumns) << filter << 0 << 1;
    QTest::newRow("Replace match type") << int(T::ReplaceTerms) << replace << 0 << 0;
    QTest::newRow("Unique option") << int(T::Unique) << unique << 1 << 1;
}

void TstTableCommits::popupChoiceCommits()
{
    QFETCH(int, type);
    QFETCH(TableOptionValue, valueOf);
    QFETCH(int, row);
    QFETCH(int, column);
    Parameter option(type, "Option", "Option", m_source.get());
    option.setValue(valueOf(*m_source));
    // Taken after the starting value is set, so a later difference can't come from that call.
    const QString before = option.documentText();

    // Declared after `option`, so the window is destroyed first and the option outlives the
    // widgets in it.
    QWidget window;
    ParameterWidget *editor = createOptionEditor(option, &window);
    QVERIFY(editor);
    int runs = 0;
    ParameterWidgetReceivers receivers;
    // Only calls that pass true count as a request to run.
    receivers.valueChanged = [&runs](bool start) { runs += start ? 1 : 0; };
    receivers.processNow = [] {};
    receivers.userInteraction = [] {};
    editor->connectSignals(&window, receivers);
    window.resize(700, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = editor->widget()->findChild<TableWidget *>();
    QVERIFY(table);

    QComboBox *combo = cellCombo(table, row, column);
    QVERIFY(combo);
    // Picks an entry other than the current one: of five entries, current 4 gives 0 and any other
    // gives 4. A combo with a single entry would give that same entry, so the cells tested need at
    // least two.
    const int target = combo->currentIndex() == combo->count() - 1 ? 0 : combo->count() - 1;
    const QString chosen = combo->itemText(target);
    // Created only now, after the editor is loaded and the cell opened, just ahead of the click
    // whose single step is checked.
    RecordingUndoHooks undo;
    clickPopupEntry(combo, target);

    QCOMPARE(undo.steps.size(), 1);
    // More than one request is accepted, unlike the undo steps, which must number exactly one.
    QVERIFY(runs >= 1);
    QVERIFY(option.documentText() != before);
    QCOMPARE(option.value(), editor->value());
    // Shown again from the option, the cell holds the choice.
    QWidget again;
    // Built from the option alone, without receivers, so the text it shows comes from the stored
    // value and not from the first editor's widgets.
    ParameterWidget *reloaded = createOptionEditor(option, &again);
    again.resize(700, 400);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto *reloadedTable = reloaded->widget()->findChild<TableWidget *>();
    QComboBox *shown = cellCombo(reloadedTable, row, column);
    QVERIFY(shown);
    // Compares the text, not the index, with what was read before the click.
    QCOMPARE(shown->currentText(), chosen);
}

// Supplies the `QApplication` that widgets need. The `.moc` include after it is required because
// the `Q_OBJECT` class is defined in a source file.
QTEST_MAIN(TstTableCommits)
#include "tst_tablecommits.moc"
