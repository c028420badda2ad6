/*
 * Drives five option editors through their own widgets and checks what reaches the Parameter, how
 * often it is written and what the widgets show afterwards. init() provides a finished source with
 * the columns A, B and C; a test stores a value in a Parameter, builds the editor on it, acts on a
 * widget and reads the value back. RecordingUndoHooks counts the writes, and RuleEditorReports
 * counts what the editor tells its panel. Two rules recur: loading writes nothing, and stored
 * values the widgets cannot show survive edits made elsewhere. Tests about focus, wheel or pointer
 * show a real window and wait for it before they send events.
 */
#include "data/enumerations.h"
#include "editors/editorkinds.h"
#include "editors/ifparameterwidget.h"
#include "editors/scriptparameterwidget.h"
#include "editors/splitrowsparameterwidget.h"
#include "editors/uniqueparameterwidget.h"
#include "editors/verifyrulesparameterwidget.h"
#include "transform/parameter.h"
#include "transform/records/uniquecolumnoption.h"
#include "transform/records/verifycatalogue.h"
#include "widgets/columncombobox.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/verifyruleswidget.h"

#include "support/recordingundohooks.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace T = ParameterType;

// The option editors of Verify rules, If clauses, Unique options, Split Rows and scripts.
class TstRuleEditors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void panelBuildsTheEditors_data();
    void panelBuildsTheEditors();

    void verifyNewTree();
    void verifyStoredValuesKept_data();
    void verifyStoredValuesKept();
    void verifyHiddenColumnsKept_data();
    void verifyHiddenColumnsKept();
    void verifyExclusions();
    void verifyTypeChange();
    void verifyLimits_data();
    void verifyLimits();
    void verifySummariesAndCount();
    void verifyUncheckAllWritesOnce();
    void verifyFilterAndCollapse();
    void verifyRebuildKeepsTheView();
    void verifyRebuildKeepsTheTyping_data();
    void verifyRebuildKeepsTheTyping();
    void verifyDoubleClickTypesOverTheNumber_data();
    void verifyDoubleClickTypesOverTheNumber();
    void verifyWheelScrollsUntilTheFieldHasTheFocus_data();
    void verifyWheelScrollsUntilTheFieldHasTheFocus();
    void verifyTickKeepsTheRowUnderThePointer_data();
    void verifyTickKeepsTheRowUnderThePointer();
    void verifyTreeOpensToItsContent_data();
    void verifyTreeOpensToItsContent();

    void ifDefaultRows();
    void ifElseIfPlacement_data();
    void ifElseIfPlacement();
    void ifDeleteKeys();
    void ifAndAndMoves();
    void ifOperatorDisablesValue();
    void ifMissingColumnKept_data();
    void ifMissingColumnKept();

    void uniqueRowsAndSummary();
    void uniqueSelectedUnderFilter();
    void uniqueApplyWritesOnce();
    void uniqueUnknownOperationKept();

    void splitEnabledStates_data();
    void splitEnabledStates();
    void splitSuffixes();
    void splitStartColumnKept_data();
    void splitStartColumnKept();
    void splitRadioSwitchIsOneStep();

    void scriptVariables_data();
    void scriptVariables();
    void scriptInsertVariable();
    void scriptTypingAndEvaluate();
    void scriptHideStoresNothingMore();

private:
    // Replaced by init(); the parameters only borrow it and are locals of the tests, so they are
    // gone before the next reset.
    std::unique_ptr<StubItem> m_source;
    ScratchSettings m_settings;
};

namespace
{

// Counts what an editor reports to its panel. startTimer counts the valueChanged reports whose
// flag was true, so it cannot exceed valueChanged.
struct RuleEditorReports {
    int valueChanged = 0;
    int startTimer = 0;
    int processNow = 0;
};

// Connects the counters to an editor. They are captured by reference, so the numbers a test reads
// are always the current ones; the connections are made for context, which the tests set to the
// editor's parent.
void listenToRuleEditor(ParameterWidget *editor, QObject *context, RuleEditorReports &reports)
{
    ParameterWidgetReceivers receivers;
    receivers.valueChanged = [&reports](bool start) {
        ++reports.valueChanged;
        if (start)
            ++reports.startTimer;
    };
    receivers.processNow = [&reports] { ++reports.processNow; };
    // Not counted, but still given a function, so that a report of it has something to call.
    receivers.userInteraction = [] {};
    editor->connectSignals(context, receivers);
}

// The rows follow the source's column order, so row index belongs to m_source->ref(index). The
// result is null for an index past the last column.
QTreeWidgetItem *columnRow(VerifyRulesWidget *tree, int index)
{
    return tree->columnsHeading()->child(index);
}

// Eight column names c0 ... c7, or (`names` false) a row of their numbers.
QStringList eightColumns(bool names = true)
{
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << (names ? QStringLiteral("c%1").arg(i) : QString::number(i));
    return texts;
}

// A Verify editor shown in a window of its own, whose fifth column has a type and one of its
// rules ticked and scrolled to.
struct TickedVerifyRule {
    // Members are destroyed in reverse order, so the option outlives the window and with it the
    // editor that works on the option.
    Parameter option;
    QWidget window;
    VerifyRulesParameterWidget *editor = nullptr;
    VerifyRulesWidget *tree = nullptr;
    // Points at a row of the tree. updateFromParameter() builds new rows, so a test that reloads
    // has to look the rule up again.
    QTreeWidgetItem *rule = nullptr;

    explicit TickedVerifyRule(StubItem *source)
        : option(T::VerifyRules, "Rules", "Verify rules", source)
    {
    }
    // False when the window did not come up or the rule is not offered for the type.
    bool tick(int type, int code)
    {
        // To be called once for each object, as it gives the window its layout and its only
        // editor. The source needs at least five columns by then.
        auto *layout = new QVBoxLayout(&window);
        editor = new VerifyRulesParameterWidget(&window, &option);
        layout->addWidget(editor);
        tree = editor->tree();
        window.show();
        window.activateWindow();
        // Key and focus events belong to the active window, so going on right after show() would
        // make the later steps depend on timing.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QTreeWidgetItem *column = columnRow(tree, 4);
        // The column's editors are made on its first expansion, so the type box cannot be fetched
        // before this.
        column->setExpanded(true);
        auto *typeCombo = qobject_cast<QComboBox *>(tree->itemWidget(column->child(0), 1));
        if (!typeCombo)
            return false;
        // The combo box lists the types in the order of verifyColumnTypeValues(), so the type is
        // turned into its position there. It is chosen before the tick because it decides which
        // rules are offered.
        typeCombo->setCurrentIndex(verifyColumnTypeValues().indexOf(type));
        rule = tree->columnRuleRow(column, code);
        // A rule the type does not offer can still have a row, which is then hidden, so a row that
        // is found is not enough.
        if (!rule || rule->isHidden())
            return false;
        rule->setCheckState(0, Qt::Checked);
        tree->scrollToItem(rule);
        return true;
    }
};

// The centre of a tree row's check box, in the coordinates of the tree's viewport.
QPoint checkBoxOf(QTreeWidget *tree, QTreeWidgetItem *row)
{
    // initStyleOption() is protected in QStyledItemDelegate; the using declaration opens it for
    // the call below, which adds the item's check box to the option the style measures.
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    // Finds the model index by climbing to the top level and adding the position within the parent
    // at each step on the way back. A std::function is used because the lambda calls itself.
    const std::function<QModelIndex(QTreeWidgetItem *)> indexOf = [&](QTreeWidgetItem *item) {
        QTreeWidgetItem *parent = item->parent();
        return parent ? tree->model()->index(parent->indexOfChild(item), 0, indexOf(parent))
                      : tree->model()->index(tree->indexOfTopLevelItem(item), 0);
    };
    const QModelIndex index = indexOf(row);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    // The row has to be laid out, with its parents expanded, or this rectangle is empty and the
    // centre returned means nothing.
    option.rect = tree->visualRect(index);
    option.widget = tree;
    Delegate().initStyleOption(&option, index);
    return tree->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
        .center();
}

// A code that is not in the list gives a default VerifyRule and no error, so the callers look at
// active or at the whole rule.
VerifyRule ruleOf(const QList<VerifyRule> &rules, int code)
{
    for (const VerifyRule &rule : rules) {
        if (rule.code == code)
            return rule;
    }
    return VerifyRule();
}

// A rule set with one column rule of `ref` active (and its value), the column typed `type`.
VerifyRuleSet withColumnRule(const ColumnRef &ref, int type, int code, const QVariant &value,
                             int severity = VerifyWarning)
{
    VerifyRuleSet set;
    set.setColumnType(ref, type);
    // Works on a copy of the list and sets it back as a whole. When code is not among the column's
    // rules, nothing becomes active and the set holds the type alone.
    QList<VerifyRule> rules = set.columnRules(ref);
    for (VerifyRule &rule : rules) {
        if (rule.code == code) {
            rule.value = value;
            rule.active = true;
            rule.severity = severity;
        }
    }
    set.setColumnRules(ref, rules);
    return set;
}

// Changing the state makes the tree widget emit itemChanged, as a click on the box does, so the
// editor takes it as an edit.
void check(QTreeWidgetItem *row, bool on)
{
    row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// The first column names the kind of each row. THEN= and ELSE= carry two leading spaces, which
// expected lists have to repeat.
QStringList ifLabels(const IfTableWidget *table)
{
    QStringList labels;
    for (int row = 0; row < table->rowCount(); ++row)
        labels << table->item(row, 0)->text();
    return labels;
}

// setRangeSelected() adds to the selection, so it is cleared first. The range spans every column,
// which makes the whole row count as selected.
void selectRow(QTableWidget *table, int row)
{
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, table->columnCount() - 1),
                            true);
}

// Null when the cell holds another widget. In the If table a condition has its value in column 3,
// a THEN row in column 1.
QLineEdit *rowEdit(QTableWidget *table, int row, int column)
{
    return qobject_cast<QLineEdit *>(table->cellWidget(row, column));
}

// Gives the rows 0 IF, 1 THEN=, 2 ELSE IF, 3 THEN= and 4 ELSE=, on which the row numbers in the If
// tests are based.
IfRules twoClauses(const ColumnRef &a, const ColumnRef &b)
{
    IfRules rules;
    IfClause first;
    first.conditions << ColumnCondition(a, CompareEqual, QStringLiteral("1"));
    first.thenValue = QStringLiteral("one");
    IfClause second;
    second.conditions << ColumnCondition(b, CompareEqual, QStringLiteral("2"));
    second.thenValue = QStringLiteral("two");
    rules.clauses << first << second;
    rules.elseValue = QStringLiteral("other");
    return rules;
}

} // namespace

void TstRuleEditors::init()
{
    // Runs before each test and each data row, so a test is free to give the source other columns
    // or another status.
    m_source.reset(new StubItem);
    m_source->setData({"A", "B", "C"}, {{"1", "2", "3"}});
    m_source->setStatus(StatusDone, false);
}

void TstRuleEditors::panelBuildsTheEditors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("If") << int(T::If) << "IfParameterWidget";
    QTest::newRow("script") << int(T::Script) << "ScriptParameterWidget";
    QTest::newRow("split rows") << int(T::SplitRows) << "SplitRowsParameterWidget";
    QTest::newRow("Unique") << int(T::Unique) << "UniqueParameterWidget";
    QTest::newRow("Verify") << int(T::VerifyRules) << "VerifyRulesParameterWidget";
}

void TstRuleEditors::panelBuildsTheEditors()
{
    // Loading writes nothing, twice over.
    QFETCH(int, type);
    QFETCH(QString, editorClass);
    Parameter option(type, "Key", "Key", m_source.get());
    // Read before the editor exists, so that a write made while it is being built would show as
    // well.
    const QVariant stored = option.value();
    RecordingUndoHooks undo;
    QWidget parent;
    ParameterWidget *editor = createOptionEditor(option, &parent);
    QVERIFY(editor);
    QCOMPARE(QString(editorWidget(editor)->metaObject()->className()), editorClass);
    RuleEditorReports reports;
    listenToRuleEditor(editor, &parent, reports);
    // The second load runs over widgets that are already filled and has to be as quiet as the
    // first; otherwise looking at a panel would leave undo steps behind.
    editor->updateFromParameter();
    editor->updateFromParameter();
    QCOMPARE(reports.valueChanged, 0);
    QVERIFY(undo.steps.isEmpty());
    QCOMPARE(option.value(), stored);
}

// --- Verify --------------------------------------------------------------------------------

void TstRuleEditors::verifyNewTree()
{
    // A new tree shows the six dataset rules opened and one closed row for each column, whose
    // content is made only when it is needed.
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    QCOMPARE(tree->datasetHeading()->childCount(), 6);
    QVERIFY(tree->datasetHeading()->isExpanded());
    QVERIFY(tree->columnsHeading()->isExpanded());
    QCOMPARE(tree->columnsHeading()->text(0), QStringLiteral("Columns [3]"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!columnRow(tree, i)->isExpanded());
        QVERIFY(!tree->isPopulated(columnRow(tree, i)));
    }
    // Rules without a value kind have no editor but keep their tool tip.
    for (int code = 0; code < 6; ++code) {
        // The value editor sits in column 1 exactly where the rule has a value kind; a cell
        // without an editor still has to explain itself by its tool tip.
        QTreeWidgetItem *row = tree->datasetRuleRow(code);
        QCOMPARE(tree->itemWidget(row, 1) != nullptr,
                 verifyDatasetRuleValueKind(code) != VerifyValueNone);
        QVERIFY(!row->toolTip(1).isEmpty());
    }
    // Editors are made once, on the first expansion.
    columnRow(tree, 1)->setExpanded(true);
    // Rule 7 stands for the column's rules. Its severity box has to be the same object after
    // closing and opening the column, since a second set of editors would drop what the first one
    // held.
    QTreeWidgetItem *rule = tree->columnRuleRow(columnRow(tree, 1), 7);
    QWidget *severity = tree->itemWidget(rule, 2);
    QVERIFY(severity);
    columnRow(tree, 1)->setExpanded(false);
    columnRow(tree, 1)->setExpanded(true);
    QCOMPARE(tree->itemWidget(rule, 2), severity);
    // Expanding a column must not tick anything.
    QVERIFY(tree->isNoneChecked());
}

void TstRuleEditors::verifyStoredValuesKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expand");
    // Each value is tried twice because only an expanded column has editors, and these could round
    // or limit a value while it passes through them.
    for (bool expand : {false, true}) {
        const char *when = expand ? "expanded" : "never expanded";
        QTest::addRow("real 0.005, %s", when)
            << int(VerifyColumnReal) << 9 << QVariant(0.005) << expand;
        // Written as a subtraction because 2147483648 does not fit an int: the plain literal would
        // have a wider type, and the QVariant would hold that type.
        QTest::addRow("integer -2147483648, %s", when)
            << int(VerifyColumnInteger) << 11 << QVariant(-2147483647 - 1) << expand;
        QTest::addRow("null date, %s", when)
            << int(VerifyColumnDate) << 13 << QVariant(QDate()) << expand;
    }
}

void TstRuleEditors::verifyStoredValuesKept()
{
    // A click on another rule writes the rule set back; the values no editor can hold stay
    // as stored.
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QVariant, value);
    QFETCH(bool, expand);
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    const ColumnRef ref = m_source->ref(0);
    option.setValue(verifyRulesToVariant(withColumnRule(ref, type, code, value, VerifyError)));
    // Taken from the option and not from the set above, so the comparison at the end is between
    // two values that were both stored and read back.
    const VerifyRule before = ruleOf(option.verifyRules().storedColumnRules(ref), code);
    QVERIFY(before.active);
    VerifyRulesParameterWidget editor(nullptr, &option);
    if (expand) {
        columnRow(editor.tree(), 0)->setExpanded(true);
        // Proves that the editor for the value exists; without it the expanded rows would test the
        // same as the others.
        QVERIFY(editor.tree()->itemWidget(
            editor.tree()->columnRuleRow(columnRow(editor.tree(), 0), code), 1));
    }
    // The dataset rule has nothing to do with the column, but ticking it writes the whole rule set
    // and so sends the column's rule through the write.
    check(editor.tree()->datasetRuleRow(0), true);
    const VerifyRuleSet after = option.verifyRules();
    QCOMPARE(after.datasetRules().at(0).active, true);
    // Compares the entire rule. The severity was stored as VerifyError, unlike the helper's
    // default of VerifyWarning, so a severity that is reset shows up too.
    QCOMPARE(ruleOf(after.storedColumnRules(ref), code), before);
    QCOMPARE(after.columnType(ref), type);
}

void TstRuleEditors::verifyHiddenColumnsKept_data()
{
    QTest::addColumn<bool>("unfinished");
    QTest::addColumn<QString>("shown");
    // Until the source has run, the column is shown by the name it was chosen by: only a run
    // can tell it is gone.
    QTest::newRow("source unfinished") << true << "C";
    QTest::newRow("column gone") << false << IfTableWidget::missingColumnText();
}

void TstRuleEditors::verifyHiddenColumnsKept()
{
    // Columns the tree cannot show keep their stored type and rules through an edit.
    QFETCH(bool, unfinished);
    QFETCH(QString, shown);
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    // One case uses the source's own column C, which is not shown while the source is unfinished,
    // the other a column of a different source, which is gone for good.
    const ColumnRef ref = unfinished ? m_source->ref(2) : other.ref(0);
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    const VerifyRuleSet stored = withColumnRule(ref, VerifyColumnReal, 9, 1.25, VerifyError);
    option.setValue(verifyRulesToVariant(stored));
    // Changed after the value is stored and before the editor is built, so the tree starts without
    // column rows.
    if (unfinished)
        m_source->setStatus(StatusToDo, false);
    RecordingUndoHooks undo;
    VerifyRulesParameterWidget editor(nullptr, &option);
    // A column that is gone gets no row of its own: the finished source shows its three columns
    // and nothing else.
    QCOMPARE(editor.tree()->columnsHeading()->childCount(), unfinished ? 0 : 3);
    // Any edit will do; this one makes the editor write the set while the column in question has
    // no row to read it from.
    check(editor.tree()->datasetRuleRow(3), true);
    QCOMPARE(undo.steps.size(), 1);
    const VerifyRuleSet after = option.verifyRules();
    QCOMPARE(after.columnType(ref), int(VerifyColumnReal));
    QCOMPARE(after.storedColumnRules(ref), stored.storedColumnRules(ref));
    // The kept rule is also still in force, not merely present in the stored list.
    QCOMPARE(after.activeColumnRules(ref).size(), 1);
}

void TstRuleEditors::verifyExclusions()
{
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    QTreeWidgetItem *column = columnRow(tree, 0);
    column->setExpanded(true);
    // Both lists come from the catalogue, so the test follows it when the exclusions or the rules
    // offered for text change.
    const QList<int> excluded = verifyExclusiveRuleCodes(7);
    const QList<int> offered = verifyRuleCodesForColumnType(VerifyColumnText);
    // Ticked first so that ticking rule 7 has something to take back: rule 15 has to end up
    // unticked, hidden and stored as inactive.
    check(tree->columnRuleRow(column, 15), true);
    check(tree->columnRuleRow(column, 7), true);
    for (int code : excluded) {
        QTreeWidgetItem *row = tree->columnRuleRow(column, code);
        QVERIFY2(row->isHidden(), qPrintable(QString::number(code)));
        QCOMPARE(row->checkState(0), Qt::Unchecked);
    }
    QCOMPARE(ruleOf(option.verifyRules().storedColumnRules(m_source->ref(0)), 15).active, false);
    check(tree->columnRuleRow(column, 7), false);
    // Unticking rule 7 brings back only what the text type offers; an excluded rule that text does
    // not offer stays hidden.
    for (int code : excluded)
        QCOMPARE(tree->columnRuleRow(column, code)->isHidden(), !offered.contains(code));
}

void TstRuleEditors::verifyTypeChange()
{
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    QTreeWidgetItem *column = columnRow(tree, 2);
    column->setExpanded(true);
    // The rule has to be one the real type does not offer. The next line checks this, so a change
    // in the catalogue stops the test here instead of leaving it without meaning.
    const int textOnly = 24;
    QVERIFY(!verifyRuleCodesForColumnType(VerifyColumnReal).contains(textOnly));
    check(tree->columnRuleRow(column, textOnly), true);
    auto *typeCombo = qobject_cast<QComboBox *>(tree->itemWidget(column->child(0), 1));
    QVERIFY(typeCombo);
    RecordingUndoHooks undo;
    typeCombo->setCurrentIndex(VerifyColumnReal);
    // The new type and the rules shown or hidden because of it are one write, so one undo takes
    // all of it back.
    QCOMPARE(undo.steps.size(), 1);
    for (int code : verifyRuleCodesForColumnType(VerifyColumnReal))
        QVERIFY(!tree->columnRuleRow(column, code)->isHidden());
    QTreeWidgetItem *hidden = tree->columnRuleRow(column, textOnly);
    QVERIFY(hidden->isHidden());
    // The tick stays on the hidden row. The count label still includes it and says 1 rule, while
    // the column's own summary and activeColumnRules() leave it out and give 0.
    QCOMPARE(hidden->checkState(0), Qt::Checked);
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("1 rule checked"));
    QVERIFY(column->text(0).endsWith(QStringLiteral(" [Type=Numeric (real), 0 rules active]")));
    const VerifyRuleSet after = option.verifyRules();
    QCOMPARE(after.columnType(m_source->ref(2)), int(VerifyColumnReal));
    QVERIFY(after.activeColumnRules(m_source->ref(2)).isEmpty());
}

void TstRuleEditors::verifyLimits_data()
{
    QTest::addColumn<bool>("dataset");
    QTest::addColumn<int>("type");
    // Code of the rule for the lower limit. The rule for the upper limit is the next code, so 3
    // stands for the pair 3 and 4.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QVariant>("low");
    QTest::addColumn<QVariant>("high");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("rows 10 and 5") << true << 0 << 3 << QVariant(10) << QVariant(5) << true;
    QTest::newRow("rows 5 and 10") << true << 0 << 3 << QVariant(5) << QVariant(10) << false;
    // Equal limits can be met, so they are no conflict.
    QTest::newRow("cols equal") << true << 0 << 1 << QVariant(4) << QVariant(4) << false;
    QTest::newRow("real 2.5 and 1.5")
        << false << int(VerifyColumnReal) << 9 << QVariant(2.5) << QVariant(1.5) << true;
    // The two limits differ in the third decimal only; 0.004 is below 0.005, so there is no
    // conflict.
    QTest::newRow("real 0.004 and 0.005")
        << false << int(VerifyColumnReal) << 9 << QVariant(0.004) << QVariant(0.005) << false;
    QTest::newRow("integer 3 and -3")
        << false << int(VerifyColumnInteger) << 11 << QVariant(3) << QVariant(-3) << true;
    QTest::newRow("dates") << false << int(VerifyColumnDate) << 13 << QVariant(QDate(2024, 2, 1))
                           << QVariant(QDate(2024, 1, 1)) << true;
    QTest::newRow("characters 8 and 2")
        << false << int(VerifyColumnText) << 15 << QVariant(8) << QVariant(2) << true;
}

void TstRuleEditors::verifyLimits()
{
    QFETCH(bool, dataset);
    QFETCH(int, type);
    QFETCH(int, minimum);
    QFETCH(QVariant, low);
    QFETCH(QVariant, high);
    QFETCH(bool, conflict);
    const ColumnRef ref = m_source->ref(1);
    VerifyRuleSet set;
    if (dataset) {
        set.setDatasetRule(minimum, low, VerifyWarning, true);
        set.setDatasetRule(minimum + 1, high, VerifyWarning, true);
    } else {
        set = withColumnRule(ref, type, minimum, low);
        // withColumnRule() has switched on the lower limit only, so the upper one is added here in
        // a second pass over the same column's rules.
        QList<VerifyRule> rules = set.columnRules(ref);
        for (VerifyRule &rule : rules) {
            if (rule.code == minimum + 1) {
                rule.value = high;
                rule.active = true;
            }
        }
        set.setColumnRules(ref, rules);
    }
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    option.setValue(verifyRulesToVariant(set));
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    QTreeWidgetItem *column = columnRow(tree, 1);
    // Lets the checks below read the same for both kinds of rule; the row is looked up again at
    // each call.
    auto rowOf = [&](int code) {
        return dataset ? tree->datasetRuleRow(code) : tree->columnRuleRow(column, code);
    };
    // Checked before and after the column's editors exist.
    for (int pass = 0; pass < 2; ++pass) {
        // In the first pass there is no editor for a column rule, so the limits have to be
        // compared from the stored values. Both rows of a pair carry the mark, not just one of
        // them.
        QCOMPARE(VerifyRulesWidget::isLimitConflict(rowOf(minimum)), conflict);
        QCOMPARE(VerifyRulesWidget::isLimitConflict(rowOf(minimum + 1)), conflict);
        if (!dataset)
            column->setExpanded(true);
    }
    // A limit counts only while it is ticked, so taking away the lower one has to clear the mark
    // on both rows.
    check(rowOf(minimum), false);
    QVERIFY(!VerifyRulesWidget::isLimitConflict(rowOf(minimum)));
    QVERIFY(!VerifyRulesWidget::isLimitConflict(rowOf(minimum + 1)));
}

void TstRuleEditors::verifySummariesAndCount()
{
    VerifyRuleSet set;
    set.setDatasetRule(0, QVariant(), VerifyWarning, true);
    set.setDatasetRule(3, 1, VerifyWarning, true);
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    option.setValue(verifyRulesToVariant(set));
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    QCOMPARE(tree->datasetHeading()->text(0), QStringLiteral("Dataset [2 rules active]"));
    QCOMPARE(tree->datasetHeading()->font(0).weight(), int(QFont::Bold));
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("2 rules checked"));
    // Going from two rules over one to none covers the plural, the singular and zero, which takes
    // the plural again. The heading is bold only while one of its rules is active.
    check(tree->datasetRuleRow(0), false);
    QCOMPARE(tree->datasetHeading()->text(0), QStringLiteral("Dataset [1 rule active]"));
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("1 rule checked"));
    check(tree->datasetRuleRow(3), false);
    QCOMPARE(tree->datasetHeading()->font(0).weight(), int(QFont::Normal));
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("0 rules checked"));
    QVERIFY(tree->isNoneChecked());
    QVERIFY(columnRow(tree, 0)->text(0).endsWith(QStringLiteral(" [Type=Text, 0 rules active]")));
    // A reload shows the new set's count.
    option.setValue(verifyRulesToVariant(set));
    editor.updateFromParameter();
    // The tree had come down to 0 rules before the reload, so a 2 here can only come from the
    // option.
    QCOMPARE(editor.countLabel()->text(), QStringLiteral("2 rules checked"));
}

void TstRuleEditors::verifyUncheckAllWritesOnce()
{
    // Four ticked rules in all, one of them in a column that is never expanded, so unchecking has
    // to reach rules without editors as well.
    VerifyRuleSet set = withColumnRule(m_source->ref(0), VerifyColumnText, 7, QVariant());
    set.setDatasetRule(0, QVariant(), VerifyWarning, true);
    // A minimum of 10 over a maximum of 5 is a conflict, which must be gone after the click along
    // with the ticks.
    set.setDatasetRule(3, 10, VerifyWarning, true);
    set.setDatasetRule(4, 5, VerifyWarning, true);
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    option.setValue(verifyRulesToVariant(set));
    QWidget parent;
    auto *editor = new VerifyRulesParameterWidget(&parent, &option);
    RuleEditorReports reports;
    listenToRuleEditor(editor, &parent, reports);
    RecordingUndoHooks undo;
    // All four ticks go in one write and one report; a write for each rule would leave four undo
    // steps for one click.
    editor->uncheckButton()->click();
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(reports.valueChanged, 1);
    QCOMPARE(editor->countLabel()->text(), QStringLiteral("0 rules checked"));
    const VerifyRuleSet after = option.verifyRules();
    QVERIFY(after.activeDatasetRules().isEmpty());
    QVERIFY(after.activeColumnRules(m_source->ref(0)).isEmpty());
    QVERIFY(!VerifyRulesWidget::isLimitConflict(editor->tree()->datasetRuleRow(3)));
    // Nothing checked: nothing written.
    editor->uncheckButton()->click();
    QCOMPARE(undo.steps.size(), 1);
}

void TstRuleEditors::verifyFilterAndCollapse()
{
    // The filter text id is found in CustomerId although the case differs; Name does not contain
    // it.
    m_source->setData({"Name", "CustomerId"}, {{"a", "1"}});
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    tree->filterBox()->setText(QStringLiteral("id"));
    // Applies the text at once, so the test does not have to wait for the filter box's delay.
    tree->filterBox()->flush();
    QVERIFY(columnRow(tree, 0)->isHidden());
    QVERIFY(!columnRow(tree, 1)->isHidden());
    tree->filterBox()->setText(QString());
    tree->filterBox()->flush();
    QVERIFY(!columnRow(tree, 0)->isHidden());

    editor.expandButton()->click();
    // Expanding by the button has to make the content of every column, as expanding one by hand
    // does.
    QVERIFY(tree->isPopulated(columnRow(tree, 0)));
    QVERIFY(tree->isPopulated(columnRow(tree, 1)));
    editor.collapseButton()->click();
    // Collapsing leaves the Columns heading open, so that the list of columns stays in view; the
    // dataset rules and the single columns close.
    QVERIFY(tree->columnsHeading()->isExpanded());
    QVERIFY(!tree->datasetHeading()->isExpanded());
    QVERIFY(!columnRow(tree, 0)->isExpanded());
}

// A run builds the tree anew from the option: the user's view stays as it was (the columns
// expanded, the current row, the scroll position), and a value typed after a tick goes into
// the ticked rule and stays.
void TstRuleEditors::verifyRebuildKeepsTheView()
{
    QStringList names;
    QStringList cells;
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("c%1").arg(i);
        cells << QString::number(i);
    }
    m_source->setData(names, {cells});
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new VerifyRulesParameterWidget(&window, &option);
    layout->addWidget(editor);
    VerifyRulesWidget *tree = editor->tree();
    // The tree's own minimum is lifted and the height fixed at 300, so that the content does not
    // fit and there is a scroll position to keep.
    tree->setMinimumHeight(0);
    tree->setFixedHeight(300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    columnRow(tree, 2)->setExpanded(true);
    columnRow(tree, 5)->setExpanded(true);
    // A rule of column 6 with a value of its own (a spin box or a text).
    QTreeWidgetItem *column = columnRow(tree, 5);
    QTreeWidgetItem *rule = nullptr;
    // Child 0 is the row with the column type, so the search begins at 1. Hidden rules and rules
    // without a field to type into are passed over.
    for (int i = 1; i < column->childCount() && !rule; ++i) {
        QWidget *value = tree->itemWidget(column->child(i), 1);
        if (!column->child(i)->isHidden() &&
            (qobject_cast<QAbstractSpinBox *>(value) || qobject_cast<QLineEdit *>(value)))
            rule = column->child(i);
    }
    QVERIFY(rule);
    // The code is remembered and not the item, because the reload replaces the rows and the rule
    // has to be recognised in the new ones.
    const int code = rule->data(0, Qt::UserRole).toInt();
    rule->setCheckState(0, Qt::Checked);
    tree->setCurrentItem(rule, 1);
    tree->scrollToItem(rule, QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const int scrolled = tree->verticalScrollBar()->value();
    // A position of 0 would be kept even by a reload that forgets it, so the test needs a scrolled
    // tree to mean anything.
    QVERIFY(scrolled > 0);

    editor->updateFromParameter();
    QApplication::processEvents();

    QVERIFY(tree->datasetHeading()->isExpanded());
    QVERIFY(columnRow(tree, 2)->isExpanded());
    QVERIFY(columnRow(tree, 5)->isExpanded());
    // Keeping the view also means that a column that was closed is not opened by the reload.
    QVERIFY(!columnRow(tree, 4)->isExpanded());
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QTreeWidgetItem *current = tree->currentItem();
    QVERIFY(current);
    QCOMPARE(current->parent(), columnRow(tree, 5));
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), code);
    QCOMPARE(current->checkState(0), Qt::Checked);
    QCOMPARE(tree->currentColumn(), 1);
    // The value typed now lands in the ticked rule of that column.
    QWidget *value = tree->itemWidget(current, 1);
    QVERIFY(value && value->isEnabled());
    QVariant typed;
    // Which field was found depends on the catalogue, so each kind is handled. The spin boxes
    // report a value set by code, while a line edit needs its textEdited signal emitted by hand.
    if (auto *real = qobject_cast<QDoubleSpinBox *>(value)) {
        real->setValue(0.01);
        typed = 0.01;
    } else if (auto *integer = qobject_cast<QSpinBox *>(value)) {
        integer->setValue(7);
        typed = 7;
    } else {
        auto *line = qobject_cast<QLineEdit *>(value);
        QVERIFY(line);
        line->setText(QStringLiteral("x"));
        emit line->textEdited(line->text());
        typed = QStringLiteral("x");
    }
    const ColumnRef ref = m_source->ref(5);
    // Reads the option anew at every call, so the same expression serves before and after the
    // second reload.
    const auto stored = [&] {
        for (const VerifyRule &held : option.verifyRules().columnRules(ref)) {
            if (held.code == code)
                return held;
        }
        return VerifyRule();
    };
    QVERIFY(stored().active);
    // Compared as text, so the types of the typed and the stored variant do not have to agree.
    QCOMPARE(stored().value.toString(), typed.toString());
    editor->updateFromParameter();
    QCOMPARE(stored().value.toString(), typed.toString());
    // The current item is asked for again because the second reload has replaced the rows once
    // more.
    QCOMPARE(tree->ruleValue(tree->currentItem()).toString(), typed.toString());
}

void TstRuleEditors::verifyRebuildKeepsTheTyping_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("before");
    // Number of times the left arrow is pressed after the first text, and so the cursor's distance
    // from the end when the tree is rebuilt.
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    // Typed, the rebuild, typed on: the cursor stays where it was (left of the last keys).
    QTest::newRow("text") << int(VerifyColumnText) << 21 << "ab" << 1 << "x"
                          << "axb"
                          << "axb";
    // 70, one step left and then 5 gives 750; a cursor that had jumped to the end would give 705.
    QTest::newRow("count") << int(VerifyColumnText) << 15 << "70" << 1 << "5"
                           << "750"
                           << "750";
    // "0." is no value yet: only the field holds it.
    QTest::newRow("real") << int(VerifyColumnReal) << 9 << "0." << 0 << "01"
                          << "0.01"
                          << "0.01";
}

// A run that builds the tree anew while the user types a rule's value: the new field of that
// rule has the text as typed, its cursor and the focus, and the keys typed next go on there.
void TstRuleEditors::verifyRebuildKeepsTheTyping()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, before);
    QFETCH(int, left);
    QFETCH(QString, after);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    m_source->setData(eightColumns(), {eightColumns(false)});
    TickedVerifyRule ticked(m_source.get());
    QVERIFY(ticked.tick(type, code));
    Parameter &option = ticked.option;
    VerifyRulesParameterWidget *editor = ticked.editor;
    VerifyRulesWidget *tree = ticked.tree;
    QTreeWidgetItem *rule = ticked.rule;
    QWidget *field = tree->itemWidget(rule, 1);
    QVERIFY(field && field->isEnabled());
    // The focus may go to the field or to a widget inside it, so the test asks for the focus
    // widget afterwards and accepts both.
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && (focus == field || field->isAncestorOf(focus)));
    // Selects what the field holds, so that the keys that follow replace it instead of being added
    // to it.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, before);
    for (int i = 0; i < left; ++i)
        QTest::keyClick(focus, Qt::Key_Left);

    // Stands for the run that ends while the user is still typing; the text is at this point
    // possibly known to the field alone.
    editor->updateFromParameter();
    QApplication::processEvents();

    // The rows were replaced, so the rule and its field are looked up again by column and code.
    rule = tree->columnRuleRow(columnRow(tree, 4), code);
    QVERIFY(rule);
    field = tree->itemWidget(rule, 1);
    // The earlier focus widget is only compared by address and not used; a different field shows
    // that the tree was really built anew.
    QVERIFY(field && field != focus);
    focus = QApplication::focusWidget();
    QVERIFY(focus && (focus == field || field->isAncestorOf(focus)));
    // A spin box holds the focus itself, its text in a line edit of its own.
    auto *edit = qobject_cast<QLineEdit *>(focus);
    if (!edit)
        edit = focus->findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), before);
    // For the text ab with one step left the cursor belongs at 1, for 0. without a step at 2.
    QCOMPARE(edit->cursorPosition(), before.size() - left);
    QTest::keyClicks(focus, after);
    QCOMPARE(edit->text(), shown);
    const auto held = [&] {
        for (const VerifyRule &rule : option.verifyRules().columnRules(m_source->ref(4))) {
            if (rule.code == code)
                return rule;
        }
        return VerifyRule();
    };
    QVERIFY(held().active);
    QCOMPARE(held().value.toString(), stored);
}

void TstRuleEditors::verifyDoubleClickTypesOverTheNumber_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    // A word's choice took "00" of "0.00": the point and the 1 were refused, 0.00 kept.
    QTest::newRow("real") << int(VerifyColumnReal) << 9 << "0.01";
    QTest::newRow("count") << int(VerifyColumnText) << 15 << "12";
}

// A double-click in a rule's number field chooses the whole number: what is typed replaces it.
void TstRuleEditors::verifyDoubleClickTypesOverTheNumber()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, typed);
    m_source->setData(eightColumns(), {eightColumns(false)});
    TickedVerifyRule ticked(m_source.get());
    QVERIFY(ticked.tick(type, code));
    QApplication::processEvents();
    auto *spin = qobject_cast<QAbstractSpinBox *>(ticked.tree->itemWidget(ticked.rule, 1));
    QVERIFY(spin && spin->isEnabled());
    // A spin box takes its text in an inner line edit, and that is where a double-click of the
    // user lands.
    auto *line = spin->findChild<QLineEdit *>();
    QVERIFY(line);
    // Aimed at the last digit, where a word's choice would take the digits after the point.
    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier,
                       QPoint(line->width() - 4, line->height() / 2));
    QTest::keyClicks(line, typed);
    QCOMPARE(line->text(), typed);
    // Leaving the field ends the input, so the value is settled before the option is read.
    QTest::keyClick(line, Qt::Key_Tab);
    QString stored;
    // The text stays empty when the rule is not found, and the comparison below then fails.
    for (const VerifyRule &held : ticked.option.verifyRules().columnRules(m_source->ref(4))) {
        if (held.code == code)
            stored = held.value.toString();
    }
    QCOMPARE(stored, typed);
}

// The rows cover a real, two whole number fields and a date, since they need not share one widget
// class.
void TstRuleEditors::verifyWheelScrollsUntilTheFieldHasTheFocus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("real, Minimum value") << int(VerifyColumnReal) << 9;
    QTest::newRow("integer, Maximum value") << int(VerifyColumnInteger) << 12;
    QTest::newRow("date, Minimum value") << int(VerifyColumnDate) << 13;
    QTest::newRow("text, Minimum characters") << int(VerifyColumnText) << 15;
}

// The wheel turned over a ticked rule's number or date field while the focus is elsewhere
// scrolls the tree and leaves the rule as it was; once the field has the focus, the wheel
// changes its value.
void TstRuleEditors::verifyWheelScrollsUntilTheFieldHasTheFocus()
{
    QFETCH(int, type);
    QFETCH(int, code);
    m_source->setData(eightColumns(), {eightColumns(false)});
    TickedVerifyRule ticked(m_source.get());
    QVERIFY(ticked.tick(type, code));
    // Small enough for the tree to scroll. Centring the rule afterwards leaves rows above it, so
    // that turning the wheel up has somewhere to go.
    ticked.window.resize(500, 300);
    QApplication::processEvents();
    ticked.tree->scrollToItem(ticked.rule, QAbstractItemView::PositionAtCenter);
    auto *field = qobject_cast<QAbstractSpinBox *>(ticked.tree->itemWidget(ticked.rule, 1));
    QVERIFY(field && field->isEnabled());
    auto *line = field->findChild<QLineEdit *>();
    QVERIFY(line);
    // The focus is put on the tree on purpose and waited for, because the first half of the test
    // is about a field without it.
    ticked.tree->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ticked.tree->hasFocus());
    const QVariant stored = ticked.option.value();
    const QString shown = field->text();
    QScrollBar *scroll = ticked.tree->verticalScrollBar();
    const int top = scroll->value();
    QVERIFY(top > 0);
    const auto wheelUp = [line] {
        const QPoint centre = line->rect().center();
        // An angle of 120 is one notch of a common mouse wheel, and a positive one turns it away
        // from the user, which scrolls up or steps a value up.
        QWheelEvent event(centre, line->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system delivers it: to the widget under the pointer, going on to its
        // parents while ignored.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(line, &event);
        QApplication::processEvents();
    };
    for (int notch = 0; notch < 3; ++notch)
        wheelUp();
    QCOMPARE(field->text(), shown);
    QCOMPARE(ticked.option.value(), stored);
    // The scroll value falls as the view moves up, so the wheel reached the tree while the field
    // stayed as it was.
    QVERIFY(scroll->value() < top);

    // The notches above have moved the rule, perhaps out of view, so it is brought back before its
    // field gets the focus.
    ticked.tree->scrollToItem(ticked.rule);
    field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
    wheelUp();
    // Only a change is asked for, since the size of a step depends on the kind of field.
    QVERIFY(field->text() != shown);
}

void TstRuleEditors::verifyTickKeepsTheRowUnderThePointer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    // "Minimum characters" excludes the three rules above it, "Minimum value" one.
    QTest::newRow("three rows above") << int(VerifyColumnText) << 15 << "5";
    QTest::newRow("one row above") << int(VerifyColumnReal) << 9 << "0.01";
}

// A tick that excludes rules above the ticked one leaves the ticked row under the pointer: a
// double-click at its value field, as the user aimed it before the tick, types into the
// ticked rule. The excluded rules leave the view once the pointer leaves the tree.
void TstRuleEditors::verifyTickKeepsTheRowUnderThePointer()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, typed);
    m_source->setData(eightColumns(), {eightColumns(false)});
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new VerifyRulesParameterWidget(&window, &option);
    layout->addWidget(editor);
    // Gives the pointer a place outside the tree but inside the same window, to come from and to
    // go back to.
    auto *below = new QLabel(QStringLiteral("below the tree"), &window);
    layout->addWidget(below);
    VerifyRulesWidget *tree = editor->tree();
    tree->setMinimumHeight(0);
    tree->setFixedHeight(520);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The first column's rules, the tree at its top: no room to scroll the rows above away.
    tree->datasetHeading()->setExpanded(false);
    QTreeWidgetItem *column = columnRow(tree, 0);
    column->setExpanded(true);
    auto *typeCombo = qobject_cast<QComboBox *>(tree->itemWidget(column->child(0), 1));
    QVERIFY(typeCombo);
    typeCombo->setCurrentIndex(verifyColumnTypeValues().indexOf(type));
    QTreeWidgetItem *rule = tree->columnRuleRow(column, code);
    QVERIFY(rule && !rule->isHidden());
    // Collects the visible rows above the rule that the tick will exclude. These are the ones
    // whose disappearance would pull the ticked row up from under the pointer.
    QList<QTreeWidgetItem *> above;
    for (int i = 0; i < column->indexOfChild(rule); ++i) {
        QTreeWidgetItem *row = column->child(i);
        if (!row->isHidden() &&
            verifyExclusiveRuleCodes(code).contains(row->data(0, Qt::UserRole).toInt()))
            above << row;
    }
    // With no such row nothing could move and the rest of the test would prove nothing.
    QVERIFY(!above.isEmpty());
    QApplication::processEvents();
    // The row has to be in view without scrolling, or the two points computed below would not lie
    // on it.
    QVERIFY(tree->visualItemRect(rule).bottom() < tree->viewport()->height());
    QCOMPARE(tree->verticalScrollBar()->value(), 0);
    QWidget *field = tree->itemWidget(rule, 1);
    QVERIFY(field);
    // Both points are fixed before the tick and in window coordinates, so the later double-click
    // goes to where the field was when the user aimed.
    const QPoint aimed = field->mapTo(&window, QPoint(field->width() / 3, field->height() / 2));
    const QPoint checkBox = tree->viewport()->mapTo(&window, checkBoxOf(tree, rule));

    // From below the tree onto the check box, as a pointer comes (moves within the label
    // first: the window learns where the pointer is).
    QTest::mouseMove(window.windowHandle(), below->geometry().topLeft() + QPoint(2, 2));
    QTest::mouseMove(window.windowHandle(), below->geometry().center());
    QTest::mouseMove(window.windowHandle(), checkBox);
    QVERIFY(tree->underMouse());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, checkBox);
    QCOMPARE(rule->checkState(0), Qt::Checked);
    // The ticks of the excluded rules go at once; only the hiding of their rows waits for the
    // pointer to leave.
    for (QTreeWidgetItem *row : qAsConst(above))
        QCOMPARE(row->checkState(0), Qt::Unchecked);
    // Sent to the window and not to the field, so that whatever lies at the point gets it. Had the
    // rows moved up, the click would land on another rule and the value in the wrong place.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, aimed);
    QVERIFY(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), typed);
    const auto held = [&] {
        return ruleOf(option.verifyRules().storedColumnRules(m_source->ref(0)), code);
    };
    QVERIFY(held().active);
    QCOMPARE(held().value.toString(), typed);

    // Out of the tree, the rules the tick excluded leave the view, read back inactive.
    QTest::mouseMove(window.windowHandle(), below->geometry().center());
    // The rules are now hidden in the tree and inactive in the option, so what the user sees and
    // what is stored agree again.
    for (QTreeWidgetItem *row : qAsConst(above)) {
        QVERIFY(row->isHidden());
        const int excluded = row->data(0, Qt::UserRole).toInt();
        QVERIFY(!ruleOf(option.verifyRules().storedColumnRules(m_source->ref(0)), excluded).active);
    }
}

void TstRuleEditors::verifyTreeOpensToItsContent_data()
{
    QTest::addColumn<bool>("expandColumns");
    QTest::newRow("as opened") << false;
    QTest::newRow("every column expanded") << true;
}

// Shown at its own size, before it was ever laid out, the tree shows every row and every
// column, within the screen: no scrolling to find the rules or the severity boxes.
void TstRuleEditors::verifyTreeOpensToItsContent()
{
    QFETCH(bool, expandColumns);
    Parameter option(T::VerifyRules, "Rules", "Verify rules", m_source.get());
    VerifyRulesParameterWidget editor(nullptr, &option);
    VerifyRulesWidget *tree = editor.tree();
    if (expandColumns)
        editor.expandButton()->click();
    // Without a parent the tree is a window of its own and takes the size it asks for, not the one
    // the editor's layout would give it.
    tree->setParent(nullptr);
    tree->resize(tree->sizeHint());
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree));
    QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
    // Within the screen: a tree taller than it scrolls in the screen's height.
    const int screenHeight = tree->screen()->availableGeometry().height();
    QVERIFY(tree->height() <= screenHeight);
    // A tree as tall as the screen may have more rows than fit, so the vertical check applies only
    // when it stayed below that height.
    if (tree->height() < screenHeight)
        QCOMPARE(tree->verticalScrollBar()->maximum(), 0);
    // Gives the tree back to the editor, which then deletes it; without a parent nobody would.
    tree->setParent(&editor);
}

// --- If ------------------------------------------------------------------------------------

void TstRuleEditors::ifDefaultRows()
{
    // The default rules are one clause with one condition and an ELSE, which makes three rows.
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(IfRules::defaultRules()));
    IfParameterWidget editor(nullptr, &option);
    IfTableWidget *table = editor.table();
    QCOMPARE(ifLabels(table), (QStringList{"IF", "  THEN=", "  ELSE="}));
    auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(0, 1));
    QVERIFY(chooser);
    QCOMPARE(chooser->itemText(chooser->currentIndex()), QStringLiteral("<Any>"));
    // The entry for any column and the three columns A, B and C.
    QCOMPARE(chooser->count(), 4);
    auto *op = qobject_cast<QComboBox *>(table->cellWidget(0, 2));
    QCOMPARE(op->currentText(), compareOperatorName(0, true));
    // Two entries more than the operator box of Split Rows, which leaves out the operators without
    // a value.
    QCOMPARE(op->count(), 21);
    QVERIFY(rowEdit(table, 0, 3)->text().isEmpty());
    // Reads the rules back from the cells, so filling the table and reading it have to be exact
    // opposites.
    QCOMPARE(table->rules(), IfRules::defaultRules());

    // Unfinished source: only "<Any>".
    m_source->setStatus(StatusToDo, false);
    editor.updateFromParameter();
    // Fetched again after the reload, since the table may have put new widgets into its cells.
    chooser = qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(0, 1));
    QCOMPARE(chooser->count(), 1);
}

void TstRuleEditors::ifElseIfPlacement_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("labels");
    // Row at which the new clause begins. The expected labels are the same in the three cases, so
    // only this tells the places apart.
    QTest::addColumn<int>("newFirstRow");
    const QString t = QStringLiteral("  THEN="), e = QStringLiteral("  ELSE=");
    // The table starts as 0 IF, 1 AND, 2 THEN=, 3 ELSE IF, 4 THEN= and 5 ELSE=. Without a
    // selection the new clause goes in front of ELSE=, at row 5.
    QTest::newRow("nothing selected")
        << -1 << QStringList{"IF", "AND", t, "ELSE IF", t, "ELSE IF", t, e} << 5;
    // Row 1 belongs to the first clause, so the new one follows that clause and begins at row 3.
    QTest::newRow("AND of the first clause")
        << 1 << QStringList{"IF", "AND", t, "ELSE IF", t, "ELSE IF", t, e} << 3;
    QTest::newRow("ELSE row") << 5 << QStringList{"IF", "AND", t, "ELSE IF", t, "ELSE IF", t, e}
                              << 5;
}

void TstRuleEditors::ifElseIfPlacement()
{
    QFETCH(int, selected);
    QFETCH(QStringList, labels);
    QFETCH(int, newFirstRow);
    IfRules rules = twoClauses(m_source->ref(0), m_source->ref(1));
    // The second condition gives the first clause an AND row, so that a row in the middle of a
    // clause can be selected.
    rules.clauses[0].conditions << ColumnCondition(m_source->ref(2), CompareEqual, "x");
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(rules));
    QWidget parent;
    auto *editor = new IfParameterWidget(&parent, &option);
    RuleEditorReports reports;
    listenToRuleEditor(editor, &parent, reports);
    RecordingUndoHooks undo;
    if (selected >= 0)
        selectRow(editor->table(), selected);
    editor->elseIfButton()->click();
    QCOMPARE(ifLabels(editor->table()), labels);
    QCOMPARE(undo.steps, QStringList{"'If' change"});
    QCOMPARE(reports.valueChanged, 1);
    const IfRules after = option.ifRules();
    QCOMPARE(after.clauses.size(), 3);
    // The new clause is the default one, at its place.
    const int clauseIndex = newFirstRow == 3 ? 1 : 2;
    // A clause that begins at row 3 is right behind the first and has index 1; one that begins at
    // row 5 is behind both and has index 2.
    QCOMPARE(after.clauses.at(clauseIndex), IfClause::defaultClause());
}

void TstRuleEditors::ifDeleteKeys()
{
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(twoClauses(m_source->ref(0), m_source->ref(1))));
    IfParameterWidget editor(nullptr, &option);
    IfTableWidget *table = editor.table();
    // ELSE selected: remove disabled, Delete does nothing.
    selectRow(table, 4);
    // The ELSE row cannot be removed, and the Delete key has to respect this just as the button
    // does.
    QVERIFY(!editor.removeButton()->isEnabled());
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(table->rowCount(), 5);
    // THEN of the first clause: the whole clause goes and the next is relabelled "IF".
    RecordingUndoHooks undo;
    // Row 1 is the THEN row of the first clause. Any row but an AND row stands for its whole
    // clause here, so the IF row goes with it.
    selectRow(table, 1);
    QVERIFY(editor.removeButton()->isEnabled());
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(ifLabels(table), (QStringList{"IF", "  THEN=", "  ELSE="}));
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(option.ifRules().clauses.size(), 1);
    // The value of the second clause shows that the right one was removed, which the labels alone
    // cannot tell.
    QCOMPARE(option.ifRules().clauses.at(0).thenValue, QStringLiteral("two"));
    // Every clause removed: ELSE IF then adds one labelled "IF".
    selectRow(table, 0);
    editor.removeButton()->click();
    // Rules without any clause are a valid state, with the ELSE row left alone.
    QCOMPARE(ifLabels(table), QStringList{"  ELSE="});
    table->clearSelection();
    // The Insert key adds a clause as the ELSE IF button does; as the first clause it is labelled
    // IF.
    QTest::keyClick(table, Qt::Key_Insert);
    QCOMPARE(ifLabels(table), (QStringList{"IF", "  THEN=", "  ELSE="}));
}

void TstRuleEditors::ifAndAndMoves()
{
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(twoClauses(m_source->ref(0), m_source->ref(1))));
    IfParameterWidget editor(nullptr, &option);
    IfTableWidget *table = editor.table();
    selectRow(table, 0);
    // The first clause has no place to go up to and, with a second clause below it, can only go
    // down.
    QVERIFY(!editor.upButton()->isEnabled());
    QVERIFY(editor.downButton()->isEnabled());
    QVERIFY(editor.andButton()->isEnabled());
    // AND from the THEN row goes last among the clause's conditions.
    selectRow(table, 1);
    // Insert with Ctrl adds a condition, without it a clause.
    QTest::keyClick(table, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(ifLabels(table),
             (QStringList{"IF", "AND", "  THEN=", "ELSE IF", "  THEN=", "  ELSE="}));
    QCOMPARE(option.ifRules().clauses.at(0).conditions.size(), 2);
    // A selection holding an AND row moves nothing.
    selectRow(table, 1);
    QVERIFY(!editor.upButton()->isEnabled());
    QVERIFY(!editor.downButton()->isEnabled());
    selectRow(table, 3);
    QVERIFY(editor.upButton()->isEnabled());
    // Row 3 now begins the second and last clause, because the new AND row has moved it down by
    // one.
    QVERIFY(!editor.downButton()->isEnabled());
    RecordingUndoHooks undo;
    editor.upButton()->click();
    QCOMPARE(undo.steps.size(), 1);
    // A clause moves with its conditions and its THEN value. The labels go by position, so the
    // clause that comes to the top turns from ELSE IF into IF.
    QCOMPARE(ifLabels(table),
             (QStringList{"IF", "  THEN=", "ELSE IF", "AND", "  THEN=", "  ELSE="}));
    const IfRules after = option.ifRules();
    QCOMPARE(after.clauses.at(0).thenValue, QStringLiteral("two"));
    QCOMPARE(after.clauses.at(1).thenValue, QStringLiteral("one"));
    QCOMPARE(after.clauses.at(1).conditions.size(), 2);
    QCOMPARE(after.elseValue, QStringLiteral("other"));
    // The selection follows the moved clause, so the down button right after it takes the same
    // clause back.
    QVERIFY(table->isRowSelected(0));
    editor.downButton()->click();
    QCOMPARE(option.ifRules().clauses.at(0).thenValue, QStringLiteral("one"));
}

void TstRuleEditors::ifOperatorDisablesValue()
{
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(IfRules::defaultRules()));
    IfParameterWidget editor(nullptr, &option);
    IfTableWidget *table = editor.table();
    selectRow(table, 0);
    editor.andButton()->click();
    // Row 0 came with the loaded rules and row 1 was added by the button; both have to react to
    // their operator.
    for (int row : {0, 1}) {
        auto *op = qobject_cast<QComboBox *>(table->cellWidget(row, 2));
        op->setCurrentIndex(CompareIsEmpty);
        QVERIFY(!rowEdit(table, row, 3)->isEnabled());
        op->setCurrentIndex(CompareEqual);
        QVERIFY(rowEdit(table, row, 3)->isEnabled());
    }
    // Changed in the second row, so that a write to the wrong condition of the clause would show.
    qobject_cast<QComboBox *>(table->cellWidget(1, 2))->setCurrentIndex(CompareIsNotEmpty);
    QCOMPARE(int(option.ifRules().clauses.at(0).conditions.at(1).compareOperator()),
             int(CompareIsNotEmpty));
}

void TstRuleEditors::ifMissingColumnKept_data()
{
    QTest::addColumn<bool>("unfinished");
    QTest::addColumn<QString>("shown");
    // Until the source has run, the column is shown by the name it was chosen by: only a run
    // can tell it is gone.
    QTest::newRow("source unfinished") << true << "C";
    QTest::newRow("column gone") << false << IfTableWidget::missingColumnText();
}

void TstRuleEditors::ifMissingColumnKept()
{
    // A condition whose column cannot be shown keeps it through edits of other cells.
    QFETCH(bool, unfinished);
    QFETCH(QString, shown);
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    // Either a column the unfinished source does not list or one of another source; in both cases
    // the chooser has no ordinary entry for it.
    const ColumnRef missing = unfinished ? m_source->ref(2) : other.ref(0);
    IfRules rules = twoClauses(missing, m_source->ref(1));
    Parameter option(T::If, "If", "If", m_source.get());
    option.setValue(ifRulesToVariant(rules));
    if (unfinished)
        m_source->setStatus(StatusToDo, false);
    IfParameterWidget editor(nullptr, &option);
    IfTableWidget *table = editor.table();
    auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(table->cellWidget(0, 1));
    QCOMPARE(chooser->itemText(chooser->currentIndex()), shown);
    // Editing the THEN value makes the table write the whole rules, including the condition whose
    // column it could not list.
    QLineEdit *then = rowEdit(table, 1, 1);
    then->setText(QStringLiteral("uno"));
    emit then->textEdited(then->text());
    rules.clauses[0].thenValue = QStringLiteral("uno");
    if (unfinished)
        rules.clauses[1].conditions[0].setColumn(ColumnRef()); // the source shows no column
    QCOMPARE(option.ifRules().clauses.at(0).conditions.at(0).column(), missing);
    QCOMPARE(option.ifRules().clauses.at(0).thenValue, QStringLiteral("uno"));
    // Choosing another column replaces it.
    chooser->setCurrentIndex(0);
    // Entry 0 stands for any column and is stored as a null reference, so the user's own choice
    // does replace the missing column.
    QVERIFY(option.ifRules().clauses.at(0).conditions.at(0).column().isNull());
}

// --- Unique --------------------------------------------------------------------------------

void TstRuleEditors::uniqueRowsAndSummary()
{
    Parameter option(T::Unique, "Column_Options", "Column options", m_source.get());
    option.setValue(uniqueColumnOptionsToVariant({{m_source->ref(0), UniqueKeepUnique}}));
    UniqueParameterWidget editor(nullptr, &option);
    UniqueTableWidget *table = editor.table();
    // Only column A has a stored option; the others show keep first, the default.
    QCOMPARE(table->options(), (QList<int>{UniqueKeepUnique, UniqueKeepFirst, UniqueKeepFirst}));
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("'Keep unique' for 1 of 3 columns"));
    // The warning is about having no column at all with keep unique; a single one is enough to
    // avoid it.
    QVERIFY(!editor.summaryWarns());
    RecordingUndoHooks undo;
    // The combo box position is not the operation's code, so the code is translated first.
    table->optionCombo(0)->setCurrentIndex(uniqueOperationIndex(UniqueSum));
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(editor.summaryLabel()->text(), QStringLiteral("'Keep unique' for 0 of 3 columns"));
    QVERIFY(editor.summaryWarns());
    // A disabled editor does not warn, although its count is still 0 of 3.
    editor.setEnabled(false);
    QVERIFY(!editor.summaryWarns());
    QCOMPARE(uniqueOperationsByColumn(option.uniqueColumnOptions()).value(m_source->ref(0)),
             int(UniqueSum));
}

void TstRuleEditors::uniqueSelectedUnderFilter()
{
    m_source->setData({"Alpha", "Beta", "Gamma"}, {{"1", "2", "3"}});
    Parameter option(T::Unique, "Column_Options", "Column options", m_source.get());
    UniqueParameterWidget editor(nullptr, &option);
    UniqueTableWidget *table = editor.table();
    // Entry 0 of this box applies to all rows and entry 1 to the selected ones, so with nothing
    // selected the Apply button has no target.
    editor.setCombo()->setCurrentIndex(1);
    QVERIFY(!editor.applyButton()->isEnabled());
    selectRow(table, 0);
    QVERIFY(editor.applyButton()->isEnabled());
    QCOMPARE(editor.targetRows(), QList<int>{0});
    editor.filterEdit()->setText(QStringLiteral("B"));
    editor.filterEdit()->flush();
    // The filter is kept in lower case, so the B that was typed finds Beta; Alpha and Gamma do not
    // contain the letter.
    QCOMPARE(table->filter(), QStringLiteral("b"));
    QVERIFY(table->isRowHidden(0));
    QVERIFY(!table->isRowHidden(1));
    QVERIFY(table->isRowHidden(2));
    // The hidden row lost its selection: "Selected" has nothing, "All" every row.
    QVERIFY(editor.targetRows().isEmpty());
    QVERIFY(!editor.applyButton()->isEnabled());
    // The target All ignores the filter: hidden rows 0 and 2 are included along with the visible
    // row 1.
    editor.setCombo()->setCurrentIndex(0);
    QCOMPARE(editor.targetRows(), (QList<int>{0, 1, 2}));
    QVERIFY(editor.applyButton()->isEnabled());
}

void TstRuleEditors::uniqueApplyWritesOnce()
{
    Parameter option(T::Unique, "Column_Options", "Column options", m_source.get());
    QWidget parent;
    auto *editor = new UniqueParameterWidget(&parent, &option);
    RuleEditorReports reports;
    listenToRuleEditor(editor, &parent, reports);
    // Hides column A, so that the result below shows that Apply reaches hidden rows too.
    editor->filterEdit()->setText(QStringLiteral("b"));
    editor->filterEdit()->flush();
    QVERIFY(editor->table()->isRowHidden(0));
    editor->operationCombo()->setCurrentIndex(uniqueOperationIndex(UniqueConcat));
    RecordingUndoHooks undo;
    editor->applyButton()->click();
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(reports.valueChanged, 1);
    // The report carries the flag that starts the timer, unlike typing in the script editor, where
    // it stays false.
    QCOMPARE(reports.startTimer, 1);
    QCOMPARE(editor->table()->options(), (QList<int>{UniqueConcat, UniqueConcat, UniqueConcat}));
    QCOMPARE(uniqueOperationCount(option.uniqueColumnOptions(), UniqueConcat), 3);
}

void TstRuleEditors::uniqueUnknownOperationKept()
{
    Parameter option(T::Unique, "Column_Options", "Column options", m_source.get());
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    // Three entries at risk in a write: a code the combo box does not know, an ordinary one, and
    // one for a column the source does not have.
    option.setValue(uniqueColumnOptionsToVariant(
        {{m_source->ref(0), 42}, {m_source->ref(1), UniqueKeepUnique}, {other.ref(0), UniqueSum}}));
    UniqueParameterWidget editor(nullptr, &option);
    UniqueTableWidget *table = editor.table();
    // The unknown code gets an entry of its own, so the row does not pretend to have another
    // operation.
    QCOMPARE(table->optionCombo(0)->currentText(), QStringLiteral("Unknown (42)"));
    editor.setCombo()->setCurrentIndex(1);
    selectRow(table, 2);
    // Applied to row 2 only; the write still covers every entry, and the unknown code and the
    // foreign column have to come through unchanged.
    editor.operationCombo()->setCurrentIndex(uniqueOperationIndex(UniqueMaximum));
    editor.applyButton()->click();
    const QHash<ColumnRef, int> after = uniqueOperationsByColumn(option.uniqueColumnOptions());
    QCOMPARE(after.value(m_source->ref(0)), 42);
    QCOMPARE(after.value(m_source->ref(2)), int(UniqueMaximum));
    QCOMPARE(after.value(other.ref(0)), int(UniqueSum));
    table->optionCombo(0)->setCurrentIndex(uniqueOperationIndex(UniqueKeepLast));
    // Once the user picks an operation for the row, it takes the place of the unknown code.
    QCOMPARE(uniqueOperationsByColumn(option.uniqueColumnOptions()).value(m_source->ref(0)),
             int(UniqueKeepLast));
}

// --- Split rows ----------------------------------------------------------------------------

void TstRuleEditors::splitEnabledStates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("op");
    // operator, match value, times, start column, every
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<bool>("matchHighlight");
    QTest::addColumn<bool>("startHighlight");
    QTest::newRow("matching") << 0 << 1 << int(CompareEqual)
                              << QList<bool>{true, true, false, false, false} << true << false;
    QTest::newRow("matching, no-value operator")
        << 0 << 1 << int(CompareIsEmpty) << QList<bool>{true, false, false, false, false} << true
        << false;
    // With a single split there is no distance to the next one, so the last field is off; from the
    // next row on, 3 times, it is on.
    QTest::newRow("every N, once") << 2 << 1 << int(CompareEqual)
                                   << QList<bool>{false, false, true, true, false} << false << true;
    QTest::newRow("every N, 3 times")
        << 2 << 3 << int(CompareEqual) << QList<bool>{false, false, true, true, true} << false
        << true;
    // The automatic mode needs none of the five fields, whatever the number of times says.
    QTest::newRow("automatic") << 1 << 3 << int(CompareEqual)
                               << QList<bool>{false, false, false, false, false} << false << false;
}

void TstRuleEditors::splitEnabledStates()
{
    QFETCH(int, mode);
    QFETCH(int, times);
    QFETCH(int, op);
    QFETCH(QList<bool>, enabled);
    QFETCH(bool, matchHighlight);
    QFETCH(bool, startHighlight);
    // The form is used without a Parameter here, so the states depend on the spec alone.
    SplitRowsWidget form;
    SplitRowsSpec spec;
    spec.mode = mode;
    spec.times = times;
    spec.matchOperator = op;
    form.setSpec(spec, {});
    if (op == CompareIsEmpty) {
        // The selector lists no operator without a value: it keeps its entry.
        QCOMPARE(form.m_matchOperationComboBox->count(), 19);
        QVERIFY(form.m_matchValueEdit->isEnabled());
        return;
    }
    // Same order as the list in the data function: operator, match value, times, start column,
    // every.
    const QList<bool> actual{form.m_matchOperationComboBox->isEnabled(),
                             form.m_matchValueEdit->isEnabled(), form.m_timesSpinBox->isEnabled(),
                             form.m_startColComboBox->isEnabled(),
                             form.m_everySpinBox->isEnabled()};
    QCOMPARE(actual, enabled);
    QCOMPARE(form.m_startColComboBox->highlightFirstItem(), startHighlight);
    Q_UNUSED(matchHighlight)
}

void TstRuleEditors::splitSuffixes()
{
    // The numbers start at 1 and take the singular; after both are raised, the suffixes turn
    // plural and the label speaks of a starting point.
    SplitRowsWidget form;
    QCOMPARE(form.m_timesSpinBox->suffix(), QStringLiteral(" time"));
    QCOMPARE(form.m_startingLabel->text(), QStringLiteral("before"));
    QCOMPARE(form.m_everySpinBox->suffix(), QStringLiteral(" column"));
    form.m_timesSpinBox->setValue(2);
    form.m_everySpinBox->setValue(3);
    QCOMPARE(form.m_timesSpinBox->suffix(), QStringLiteral(" times"));
    QCOMPARE(form.m_startingLabel->text(), QStringLiteral("starting before"));
    QCOMPARE(form.m_everySpinBox->suffix(), QStringLiteral(" columns"));
}

void TstRuleEditors::splitStartColumnKept_data()
{
    QTest::addColumn<bool>("unfinished");
    QTest::addColumn<QString>("shown");
    // Until the source has run, the column is shown by the name it was chosen by: only a run
    // can tell it is gone.
    QTest::newRow("source unfinished") << true << "C";
    QTest::newRow("column gone") << false << IfTableWidget::missingColumnText();
}

void TstRuleEditors::splitStartColumnKept()
{
    QFETCH(bool, unfinished);
    QFETCH(QString, shown);
    StubItem other;
    other.setData({"Gone"}, {{"x"}});
    SplitRowsSpec spec;
    spec.mode = SplitRowsSpec::EveryNColumns;
    spec.times = 2;
    spec.every = 1;
    spec.startColumn = unfinished ? m_source->ref(1) : other.ref(0);
    Parameter option(T::SplitRows, "Split_Rows", "Split Rows", m_source.get());
    option.setValue(splitRowsSpecToVariant(spec));
    if (unfinished)
        m_source->setStatus(StatusToDo, false);
    SplitRowsParameterWidget editor(nullptr, &option);
    // The chooser has no entry for the stored column and stays at its first one, which must not be
    // taken for a choice of the user.
    QCOMPARE(editor.m_startColComboBox->currentIndex(), 0);
    RecordingUndoHooks undo;
    // Any other field would do: the write it causes has to keep the stored start column although
    // the chooser does not show it. The whole spec is compared below, so nothing else may change
    // either.
    editor.m_everySpinBox->setValue(2);
    QCOMPARE(undo.steps.size(), 1);
    SplitRowsSpec expected = spec;
    expected.every = 2;
    QCOMPARE(option.splitRowsSpec(), expected);
    // The user's own choice of the chooser replaces it.
    if (!unfinished) {
        // Entry 0 is not a column, so entry 3 is the third column, ref(2).
        editor.m_startColComboBox->setCurrentIndex(3);
        QCOMPARE(option.splitRowsSpec().startColumn, m_source->ref(2));
    }
}

void TstRuleEditors::splitRadioSwitchIsOneStep()
{
    Parameter option(T::SplitRows, "Split_Rows", "Split Rows", m_source.get());
    SplitRowsParameterWidget editor(nullptr, &option);
    RecordingUndoHooks undo;
    // Choosing one radio button also switches another one off; the two changes have to end in a
    // single write.
    editor.m_autoByColNameRadioButton->click();
    QCOMPARE(undo.steps.size(), 1);
    QCOMPARE(option.splitRowsSpec().mode, int(SplitRowsSpec::Automatic));
}

// --- Scripts -------------------------------------------------------------------------------

void TstRuleEditors::scriptVariables_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("variables");
    // The blank at the end of a column name is left out of its variable.
    QTest::newRow("plain") << QStringList{"Price", "Total "} << QStringList{"$(Price)", "$(Total)"};
    // The first Amount keeps its name and the second, the fifth column, is addressed by its
    // number, counted from 1.
    QTest::newRow("repeated name") << QStringList{"Id", "Amount", "x", "y", "Amount"}
                                   << QStringList{"$(Id)", "$(Amount)", "$(x)", "$(y)", "$(5)"};
    // Here $(5) already means the column named 5, so the second Amount can be reached neither by
    // name nor by number and gets a text saying so.
    QTest::newRow("repeated name, a column named 5")
        << QStringList{"Id", "Amount", "5", "y", "Amount"}
        << QStringList{"$(Id)", "$(Amount)", "$(5)", "$(y)", "$(<ambiguous column name>)"};
    // Tags and brackets in a name are passed on as they are, without any escaping.
    QTest::newRow("markup and brackets") << QStringList{"<b>a</b>", "a)b", "$(c)"}
                                         << QStringList{"$(<b>a</b>)", "$(a)b)", "$($(c))"};
}

void TstRuleEditors::scriptVariables()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, variables);
    QCOMPARE(ScriptParameterWidget::columnVariables(names), variables);
}

void TstRuleEditors::scriptInsertVariable()
{
    m_source->setData({"Id", "Price"}, {{"1", "2.5"}});
    Parameter option(T::Script, "Script", "Javascript", m_source.get());
    option.setValue(QStringLiteral("x * "));
    ScriptParameterWidget editor(nullptr, &option);
    QCOMPARE(editor.m_label->text(), QStringLiteral("Javascript:"));
    // One entry that is no column, then Id and Price.
    QCOMPARE(editor.m_columnValueComboBox->count(), 3);
    // The variable goes in at the cursor, so the cursor has to be behind the stored text first.
    editor.m_scriptEdit->moveCursor(QTextCursor::End);
    editor.m_columnValueComboBox->setCurrentIndex(2);
    QCOMPARE(option.stringValue(), QStringLiteral("x * $(Price)"));
    // Back at entry 0 the same column can be chosen again; a combo box reports no change when its
    // current entry is picked once more.
    QCOMPARE(editor.m_columnValueComboBox->currentIndex(), 0);
}

void TstRuleEditors::scriptTypingAndEvaluate()
{
    Parameter option(T::Script, "Script", "Javascript", m_source.get());
    QWidget parent;
    auto *editor = new ScriptParameterWidget(&parent, &option);
    RuleEditorReports reports;
    listenToRuleEditor(editor, &parent, reports);
    RecordingUndoHooks undo;
    editor->m_scriptEdit->setFocus();
    // Two keys give two writes and two reports, but neither the timer nor a run: a half typed
    // script such as 1+ must not be evaluated.
    QTest::keyClicks(editor->m_scriptEdit, QStringLiteral("1+"));
    QCOMPARE(option.stringValue(), QStringLiteral("1+"));
    QCOMPARE(undo.steps.size(), 2);
    QCOMPARE(reports.valueChanged, 2);
    QCOMPARE(reports.startTimer, 0);
    QCOMPARE(reports.processNow, 0);
    QVERIFY(editor->isScriptChanged());
    // The coloured button is the user's sign that the script differs from the one evaluated last.
    QVERIFY(editor->m_evalButton->styleSheet().contains(QStringLiteral("#fc3300")));
    // The click asks for one run and clears the mark. It adds no undo step, because the text was
    // stored while it was typed.
    editor->m_evalButton->click();
    QCOMPARE(reports.processNow, 1);
    QVERIFY(!editor->isScriptChanged());
    QVERIFY(editor->m_evalButton->styleSheet().isEmpty());
    QCOMPARE(undo.steps.size(), 2);
}

void TstRuleEditors::scriptHideStoresNothingMore()
{
    // Hiding asks for the evaluation once and writes nothing; an undo reloads without a
    // write; a deletion with the panel reports nothing.
    Parameter option(T::Script, "Script", "Javascript", m_source.get());
    // Held by a pointer so that the test can delete the panel, and the editor with it, before it
    // ends.
    auto parent = std::make_unique<QWidget>();
    auto *editor = new ScriptParameterWidget(parent.get(), &option);
    RuleEditorReports reports;
    listenToRuleEditor(editor, parent.get(), reports);
    parent->show();
    RecordingUndoHooks undo;
    editor->m_scriptEdit->setPlainText(QStringLiteral("2*3"));
    QCOMPARE(undo.steps.size(), 1);
    editor->hide();
    QCOMPARE(reports.processNow, 1);
    QCOMPARE(undo.steps.size(), 1);
    // The script has not changed since it was last evaluated, so hiding the editor a second time
    // must not ask for another run.
    editor->show();
    editor->hide();
    QCOMPARE(reports.processNow, 1);

    option.setValue(QStringLiteral("older"));
    editor->updateFromParameter();
    QCOMPARE(editor->m_scriptEdit->toPlainText(), QStringLiteral("older"));
    // Reloading fills the text box without counting as an edit, so there is no new undo step, and
    // the script is not marked as changed.
    QCOMPARE(undo.steps.size(), 1);
    QVERIFY(!editor->isScriptChanged());

    editor->show();
    editor->m_scriptEdit->setPlainText(QStringLiteral("pending"));
    int reported = 0;
    // The connections made above have the parent as their context and may end while it is
    // destroyed. This one has no context object, so a report sent during the deletion is still
    // counted.
    connect(editor->notifier(), &ParameterSignals::processNow, [&reported] { ++reported; });
    parent.reset();
    QCOMPARE(reported, 0);
}

// Gives this class a main() of its own, so it is built as a program separate from the rename
// editor's test.
QTEST_MAIN(TstRuleEditors)
#include "tst_ruleeditors.moc"
