/*
 * Shows if/else rules as an editable table and turns the table back into rules. A clause is its
 * condition rows (IF, then ANDs) followed by a THEN row, and the ELSE row ends the table; a row's
 * kind is kept in the type of its label item, from which the methods find where clauses begin and
 * end. IfParameterWidget::updateFromParameter() loads the parameter through setRules() with the
 * table's signals blocked. Structural edits work under a blocker and then emit contentChanged(),
 * which reaches onChanged(). value() rebuilds the rules from the cell widgets, so these hold the
 * state, including columns and operators that their lists cannot offer.
 */
#include "editors/ifparameterwidget.h"

#include "data/enumerations.h"
#include "editors/buttonrow.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/sourceitem.h"
#include "widgets/columncombobox.h"
#include "widgets/lineeditwithinsertcontrolchars.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Set on a column chooser whose stored reference has no column in the source. rules() reads it
// back, so that saving an untouched row does not lose the reference.
const char *MissingRefProperty = "ifMissingRef";
// Set on an operator combo for known and unknown codes alike, but read by rowOperator() only while
// the combo has no current entry.
const char *StoredOperatorProperty = "ifStoredOperator";

// The operator a row's combo stands for: its choice, or while it shows none (a stored code
// the list lacks) the stored code. Read from the combo alone, so that whatever changed the
// choice (a click in the open list, a key, the wheel) is what the commit sees.
int rowOperator(const QComboBox *combo)
{
    return combo->currentIndex() >= 0 ? toCompareOperator(combo->currentIndex())
                                      : combo->property(StoredOperatorProperty).toInt();
}

QString conditionValueToolTip(bool fromClause)
{
    const QString first = fromClause
                              ? IfTableWidget::tr("The value you wish to test for (case and "
                                                  "whitespace sensitive).")
                              : IfTableWidget::tr("The value you wish to test for (whitespace "
                                                  "sensitive).");
    return first + IfTableWidget::tr("\nYou can use column variables. e.g. $(1) to reference "
                                     "the first column value.\nSee 'Column variables' in the "
                                     "help.");
}

// Modifiers are ignored here, so Ctrl+Insert matches too; keyPressEvent() tells the two apart.
bool isInsertKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Insert;
}

} // namespace

IfTableWidget::IfTableWidget(QWidget *parent) : TableWidget(parent, true)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(4);
    setHorizontalHeaderLabels({tr("Logic"), tr("Column"), tr("Op."), tr("Value")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
    // The position of a text in this list is the operator's code. insertConditionRow() relies on
    // that when it uses a stored code as the combo's index.
    for (int op = 0; op < CompareOperatorCount; ++op)
        m_operatorTexts << compareOperatorName(op, true);
}

QString IfTableWidget::missingColumnText()
{
    return tr("<Missing column>");
}

// Returns the kind that the insert methods added to QTableWidgetItem::UserType when they made the
// label, or -1 for a row without a label, such as one just inserted. The label's text plays no
// part, so translation and relabelling do not affect it.
int IfTableWidget::rowKind(int row) const
{
    const QTableWidgetItem *label = item(row, 0);
    return label ? label->type() - QTableWidgetItem::UserType : -1;
}

// Without an ELSE row the result is rowCount(), which as an insert position means the end of the
// table.
int IfTableWidget::elseRow() const
{
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (rowKind(row) == IfElseRow)
            return row;
    }
    return rowCount();
}

// Replaces the whole content. The maps and name lists must be set first, because
// insertConditionRow() reads them for each row. The ELSE row goes in before the clauses:
// insertClause() does nothing in an empty table, and with no row selected it inserts just above
// ELSE, which keeps the clauses in their given order.
void IfTableWidget::setRules(const QStringList &names, const QStringList &examples,
                             const IfRules &rules,
                             const QHash<ColumnRef, ColumnNumber> &referenceMap,
                             const QHash<ColumnRef, QString> &missingTexts)
{
    m_referenceMap = referenceMap;
    m_missingTexts = missingTexts;
    // With "<Any>" at position 0, the chooser position of a column equals its 1-based number: for
    // names A and B the list is "<Any>", A, B, and column 2 is at index 2. Both
    // insertConditionRow() and rules() depend on this.
    m_columnNames = QStringList{tr("<Any>")} + names;
    m_columnExamples = examples;
    {
        SignalBlocker blocker;
        blocker.block(this);
        removeAllRows();
        insertRow(0);
        insertValueRow(0, rules.elseValue, IfElseRow);
    }
    for (const IfClause &clause : rules.clauses)
        insertClause(clause, false);
    SignalBlocker blocker;
    blocker.block(this);
    clearSelection();
    onOperatorChanged();
}

// Fills a THEN or ELSE row that the caller has already inserted, unlike insertConditionRow(),
// which inserts its own.
void IfTableWidget::insertValueRow(int row, const QString &value, int kind)
{
    auto *label = new QTableWidgetItem(kind == IfThenRow ? tr("  THEN=") : tr("  ELSE="),
                                       QTableWidgetItem::UserType + kind);
    // Leaving out Qt::ItemIsEditable keeps the user from typing over the logic word, although the
    // table has all edit triggers on.
    label->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, 0, label);
    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setAttribute(Qt::WA_MacSmallSize);
    edit->setText(value);
    const QString variables = tr("\nYou can use column variables. e.g. $(1) to reference the "
                                 "first column value.\nSee 'Column variables' in the help.");
    edit->setToolTip((kind == IfThenRow ? tr("The value set if this test is met.")
                                        : tr("The value set if no tests are met.")) +
                     variables);
    // textEdited is emitted for the user's typing but not for setText(), so filling the field does
    // not count as an edit.
    connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
    setCellWidget(row, 1, edit);
    // The value field covers columns 1 to 3, which is why rules() reads it from column 1, whereas
    // a condition's value is in column 3.
    setSpan(row, 1, 1, 3);
}

// Inserts a condition row and fills it. A null reference selects "<Any>", a mapped one its column
// number, and one without a mapping gets an extra entry at the end of this row's own list. An IF
// row always starts with the label "IF"; updateLogicLabels() later corrects it for its position.
void IfTableWidget::insertConditionRow(int row, const ColumnCondition &condition, int kind,
                                       const QString &valueToolTip)
{
    insertRow(row);
    auto *label = new QTableWidgetItem(kind == IfAndRow ? tr("AND") : tr("IF"),
                                       QTableWidgetItem::UserType + kind);
    label->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, 0, label);

    const ColumnRef ref = condition.column();
    int index = 0;
    bool missing = false;
    if (!ref.isNull()) {
        if (m_referenceMap.contains(ref)) {
            index = m_referenceMap.value(ref).value();
        } else {
            missing = true;
        }
    }
    QStringList names = m_columnNames;
    QStringList examples = m_columnExamples;
    // The examples have no entry for "<Any>", so they run one shorter than the names. Padding them
    // first keeps the example added for a missing column in line with its name.
    while (examples.size() < names.size() - 1)
        examples << QString();
    // The index is taken before the append, so it points at the new last entry. With "<Any>", A, B
    // the missing column gets index 3 of 4 entries, and rules() recognises it as count() - 1.
    if (missing) {
        // The stored column is shown as missing and kept until this chooser is changed.
        index = names.size();
        names << m_missingTexts.value(ref, missingColumnText());
        examples << QString();
    }
    SingleColumnFilteredWidget *chooser = setColumnChooser(row, 1, names, examples, index);
    chooser->setHighlightFirstItem(false);
    chooser->setComboToolTip(tr("The column(s) to test."));
    if (missing)
        chooser->setProperty(MissingRefProperty, ref.toVariant());
    if (kind == IfAndRow)
        chooser->setComboStretch(1);

    // A code outside the list must not turn into another operator when the rules are saved. The
    // combo is made with entry 0, then set to show nothing, and rowOperator() falls back to the
    // property set below until the user chooses an operator.
    const int op = condition.storedOperator();
    const bool known = op >= 0 && op < m_operatorTexts.size();
    QComboBox *combo = setComboBox(row, 2, m_operatorTexts, known ? op : 0);
    if (!known) {
        const QSignalBlocker comboBlocker(combo);
        combo->setCurrentIndex(-1);
    }
    combo->setProperty(StoredOperatorProperty, op);
    combo->setToolTip(tr("The test operation."));
    installOperatorComboBoxDelegate(combo);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IfTableWidget::onOperatorChanged);

    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setAttribute(Qt::WA_MacSmallSize);
    edit->setText(condition.value());
    edit->setToolTip(valueToolTip);
    // A unary operator compares with nothing, so the value field is disabled. Its text stays, and
    // rules() still reads it, so switching back to a binary operator brings the value back.
    edit->setEnabled(!isUnaryCompareOperator(op));
    connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
    setCellWidget(row, 3, edit);
}

// Inserts a clause above ELSE or, with a selection, after the clause that holds the first selected
// row. For rows IF, THEN, IF, THEN, ELSE with row 0 selected, the new clause starts at row 2. If
// ELSE is the selected row, the search finds no THEN and the position above ELSE stands.
void IfTableWidget::insertClause(const IfClause &clause, bool focus)
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        if (rowCount() > 0) {
            int at = elseRow();
            const QList<int> selected = selectedRows();
            if (!selected.isEmpty()) {
                for (int row = selected.first(); row < rowCount(); ++row) {
                    if (rowKind(row) == IfThenRow) {
                        at = row + 1;
                        break;
                    }
                }
            }
            insertRow(at);
            // THEN goes in first and each condition then pushes it down. At position 3 with two
            // conditions, IF ends at 3, AND at 4 and THEN at 5.
            insertValueRow(at, clause.thenValue, IfThenRow);
            for (int i = 0; i < clause.conditions.size(); ++i)
                insertConditionRow(at + i, clause.conditions.at(i),
                                   i == 0 ? IfFirstConditionRow : IfAndRow,
                                   conditionValueToolTip(true));
            updateLogicLabels();
            if (focus)
                focusRow(at);
        }
    }
    // The signals come after the inner scope, when the blocker is gone and the clause is complete;
    // a listener that calls rules() earlier would read a half-built clause.
    emit itemSelectionChanged();
    emit contentChanged();
}

// Makes the label of a clause's first row fit its position: "IF" at row 0, "ELSE IF" further down.
// It has to run after any insert, removal or move that can change which clause is on top. The last
// row is left out because it is ELSE.
void IfTableWidget::updateLogicLabels()
{
    SignalBlocker blocker;
    blocker.block(this);
    for (int row = 0; row < rowCount() - 1; ++row) {
        if (rowKind(row) != IfFirstConditionRow)
            continue;
        const QString text = row == 0 ? tr("IF") : tr("ELSE IF");
        if (item(row, 0)->text() != text)
            item(row, 0)->setText(text);
    }
}

void IfTableWidget::focusRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    scrollToItem(item(row, 0));
    // The keyboard goes on in the row (its first cell that takes it, the column chooser), not
    // on the button that added it.
    focusNewRow(row);
}

void IfTableWidget::onAddIf()
{
    insertClause(IfClause::defaultClause(), true);
    updateGeometry();
}

// Adds a blank condition at the end of the selected row's clause by inserting it where THEN
// stands, which moves THEN down. It works from an IF, AND or THEN row; from ELSE there is no THEN
// below, so no row is added.
void IfTableWidget::onAddAnd()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        const QList<int> selected = selectedRows();
        if (selected.size() == 1) {
            for (int row = selected.first(); row < rowCount(); ++row) {
                if (rowKind(row) == IfThenRow) {
                    insertConditionRow(row, ColumnCondition(ColumnRef(), 0, QString()), IfAndRow,
                                       conditionValueToolTip(false));
                    focusRow(row);
                    break;
                }
            }
        }
    }
    emit itemSelectionChanged();
    emit contentChanged();
    updateGeometry();
}

// Deletes by kind of row: an IF or THEN row takes its whole clause with it, an AND row just
// itself, and ELSE stays. A clause is therefore not left without its first condition or its THEN.
void IfTableWidget::onDel()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        const QList<int> selected = selectedRows();
        // A set, because selected rows may share a clause: selecting both IF and THEN gives the
        // same rows twice, and removing an index twice would delete a row of another clause.
        QSet<int> remove;
        for (int row : selected) {
            const int kind = rowKind(row);
            if (kind == IfFirstConditionRow) {
                int end = row;
                while (end < rowCount() - 1 && rowKind(end) != IfThenRow)
                    ++end;
                for (int r = row; r <= end; ++r)
                    remove.insert(r);
            } else if (kind == IfThenRow) {
                // The clause's first condition: the nearest IF row above, within the clause.
                int start = row;
                while (start > 0 && rowKind(start - 1) != IfThenRow &&
                       rowKind(start) != IfFirstConditionRow)
                    --start;
                for (int r = start; r <= row; ++r)
                    remove.insert(r);
            } else if (kind == IfAndRow) {
                remove.insert(row);
            }
        }
        QList<int> rows = remove.values();
        // Removal goes from the bottom up, so that the remaining row numbers stay valid.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int row : rows)
            removeRow(row);
        updateLogicLabels();
        // The focus goes to the row now at the first selected position, or to the last row if the
        // table has become shorter than that.
        if (!selected.isEmpty() && rowCount() > 0)
            focusRow(qMin(selected.first(), rowCount() - 1));
    }
    updateGeometry();
    emit itemSelectionChanged();
    emit contentChanged();
}

// Moves the clause that starts at firstRow above the one before it. firstRow must be an IF row
// with another clause above it.
void IfTableWidget::moveClauseUp(int firstRow)
{
    int target = firstRow - 1;
    while (target > 0 && rowKind(target) != IfFirstConditionRow)
        --target;
    int end = firstRow;
    while (end < rowCount() - 1 && rowKind(end) != IfThenRow)
        ++end;
    // Each pass moves one row and leaves the row count as it was. With clauses at rows 0-1 and 2-3
    // and firstRow 2, a row is inserted at 0, the IF is now at 3, its cells go to 0 and row 3 is
    // removed; the next pass takes the THEN from 3 to 1 in the same way.
    for (int source = firstRow; source <= end; ++source, ++target) {
        insertRow(target);
        const int from = source + 1;
        // A span belongs to the table position and does not travel with the cells, so a value row
        // needs it set again or its field would shrink to one column.
        if (columnSpan(from, 1) > 1)
            setSpan(target, 1, 1, columnSpan(from, 1));
        for (int column = 0; column < columnCount(); ++column) {
            // The item has to be taken out of its old cell before it is set in the new one, since
            // a table item can belong to one cell at a time.
            if (QTableWidgetItem *moved = takeItem(from, column))
                setItem(target, column, moved);
            else if (QWidget *widget = cellWidget(from, column))
                setCellWidget(target, column, widget);
        }
        removeRow(from);
    }
}

void IfTableWidget::selectWholeRows(const QList<int> &rows)
{
    clearSelection();
    for (int row : rows)
        setRangeSelected(QTableWidgetSelectionRange(row, 0, row, columnCount() - 1), true);
}

// Moves the selected clauses up one place each and selects their IF rows again. The selection is
// read once, before the first move; in ascending order the later row numbers stay valid, because a
// move changes nothing below the moved clause.
void IfTableWidget::onUp()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        QList<int> moved;
        for (int row : selectedRows()) {
            // The same search as in moveClauseUp(), made beforehand to know where the clause will
            // start.
            int target = row - 1;
            while (target > 0 && rowKind(target) != IfFirstConditionRow)
                --target;
            moveClauseUp(row);
            moved << target;
        }
        updateLogicLabels();
        selectWholeRows(moved);
    }
    emit itemSelectionChanged();
    emit contentChanged();
}

// Moves a clause down by moving the clause below it up. The list is walked backwards and must be
// in ascending order: with A and B selected out of A, B, C, B passes C first and then A passes C,
// giving C, A, B.
void IfTableWidget::onDown()
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        QList<int> selected = selectedRows();
        QList<int> moved;
        for (int i = selected.size() - 1; i >= 0; --i) {
            const int row = selected.at(i);
            if (rowKind(row) != IfFirstConditionRow)
                continue;
            int next = row + 1;
            while (next < rowCount() && rowKind(next) != IfFirstConditionRow)
                ++next;
            // The last clause has no IF row below it and stays where it is.
            if (next >= rowCount())
                continue;
            int nextEnd = next;
            while (nextEnd < rowCount() - 1 && rowKind(nextEnd) != IfThenRow)
                ++nextEnd;
            moveClauseUp(next);
            // The clause moves down by the length of the one that passed it: from row 0, with the
            // next clause at rows 2 to 4, it lands at 0 + 3 = 3.
            moved << row + (nextEnd - next + 1);
        }
        updateLogicLabels();
        selectWholeRows(moved);
    }
    emit itemSelectionChanged();
    emit contentChanged();
}

// Goes through all condition rows instead of finding the combo that changed, so it also serves
// setRules(), where no combo sent a signal.
void IfTableWidget::onOperatorChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        const int kind = rowKind(row);
        if (kind != IfFirstConditionRow && kind != IfAndRow)
            continue;
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 2));
        QWidget *edit = cellWidget(row, 3);
        if (!combo || !edit)
            continue;
        edit->setEnabled(!isUnaryCompareOperator(rowOperator(combo)));
    }
}

// Rebuilds the rules from top to bottom. Conditions gather in a pending list until a THEN row
// closes the clause and takes them, so the result depends on the row order alone.
IfRules IfTableWidget::rules() const
{
    IfRules rules;
    QList<ColumnCondition> pending;
    for (int row = 0; row < rowCount(); ++row) {
        const int kind = rowKind(row);
        if (kind == IfFirstConditionRow || kind == IfAndRow) {
            auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(cellWidget(row, 1));
            auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 2));
            auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 3));
            if (!chooser || !combo || !edit)
                continue;
            const int index = chooser->currentIndex();
            ColumnRef ref;
            const QVariant missing = chooser->property(MissingRefProperty);
            // The kept reference counts only while the extra last entry is chosen. The property
            // remains after the user picks another column, so the position has to be checked as
            // well.
            if (missing.isValid() && index == chooser->count() - 1) {
                ref = ColumnRef::fromVariant(missing);
            } else if (index > 0) {
                // Looks up the reference whose column number equals the chooser index. Index 0,
                // "<Any>", skips the search and leaves the reference null.
                for (auto it = m_referenceMap.cbegin(); it != m_referenceMap.cend(); ++it) {
                    if (it.value().value() == index) {
                        ref = it.key();
                        break;
                    }
                }
            }
            pending << ColumnCondition(ref, rowOperator(combo), edit->text());
        } else if (kind == IfThenRow) {
            IfClause clause;
            clause.conditions = pending;
            if (auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 1)))
                clause.thenValue = edit->text();
            rules.clauses << clause;
            pending.clear();
        } else if (kind == IfElseRow) {
            if (auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 1)))
                rules.elseValue = edit->text();
        }
    }
    return rules;
}

int IfTableWidget::kindCount(int kind) const
{
    int count = 0;
    for (int row : selectedRows()) {
        if (rowKind(row) == kind)
            ++count;
    }
    return count;
}

// An AND needs one clear target, so exactly one row must be selected, and it must not be ELSE.
bool IfTableWidget::canAddAnd() const
{
    return kindCount(IfElseRow) == 0 &&
           kindCount(IfFirstConditionRow) + kindCount(IfAndRow) + kindCount(IfThenRow) == 1 &&
           selectedRowCount() == 1;
}

bool IfTableWidget::canDelete() const
{
    return kindCount(IfElseRow) == 0 &&
           kindCount(IfFirstConditionRow) + kindCount(IfAndRow) + kindCount(IfThenRow) > 0;
}

bool IfTableWidget::canMoveUp() const
{
    if (!TableWidget::canMoveUp())
        return false;
    // std::all_of is true for an empty list, so an empty selection is left to the base class check
    // above.
    const QList<int> selected = selectedRows();
    return std::all_of(selected.begin(), selected.end(),
                       [this](int row) { return rowKind(row) == IfFirstConditionRow; });
}

// Every selected row must be an IF row with another IF row somewhere below it, so one selected
// last clause disables the move for the whole selection.
bool IfTableWidget::canMoveDown() const
{
    if (!TableWidget::canMoveDown())
        return false;
    const QList<int> selected = selectedRows();
    for (int row : selected) {
        if (rowKind(row) != IfFirstConditionRow)
            return false;
        bool below = false;
        for (int next = row + 1; next < rowCount() && !below; ++next)
            below = rowKind(next) == IfFirstConditionRow;
        if (!below)
            return false;
    }
    return !selected.isEmpty();
}

bool IfTableWidget::event(QEvent *event)
{
    // Insert belongs to the table while it has the focus, as Delete does.
    if (event->type() == QEvent::ShortcutOverride && isInsertKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return TableWidget::event(event);
}

void IfTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (isInsertKey(event)) {
        // Insert adds a clause and Ctrl+Insert an AND. When no AND can be added, the key is still
        // consumed and does nothing.
        if (!(event->modifiers() & Qt::ControlModifier))
            onAddIf();
        else if (canAddAnd())
            onAddAnd();
        event->accept();
        return;
    }
    TableWidget::keyPressEvent(event);
}

IfParameterWidget::IfParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const ButtonRow row(this);
    QVBoxLayout *layout = row.column();
    QHBoxLayout *buttons = row.row();
    m_commands.add = row.add(
        tr("ELSE IF"), tr("Add an ELSE IF. (%1)").arg(nativeKeyText(QKeySequence(Qt::Key_Insert))));
    m_andButton =
        row.add(tr("AND"), tr("Add an AND to an IF/ELSE IF. (%1)")
                               .arg(nativeKeyText(QKeySequence(Qt::CTRL + Qt::Key_Insert))));
    m_commands.up = row.add(QString(), tr("Move selected IF/ELSE IF(s) up."));
    m_commands.down = row.add(QString(), tr("Move selected IF/ELSE IF(s) down."));
    m_commands.remove = row.add(QString(), tr("Remove the selected IF/ELSE IF(s) or AND(s). (%1)")
                                               .arg(nativeKeyText(QKeySequence(Qt::Key_Delete))));
    buttons->addStretch();
    layout->addLayout(buttons);
    m_table = new IfTableWidget(this);
    installSelfEventFilter(m_table);
    layout->addWidget(m_table);
    m_commands.followTableInTabOrder(m_table, m_andButton);

    // The first fill comes before the connections below, so building the editor does not look like
    // an edit.
    updateFromParameter();
    updateTheme();

    connect(m_commands.add, &QToolButton::clicked, m_table, &IfTableWidget::onAddIf);
    connect(m_andButton, &QToolButton::clicked, m_table, &IfTableWidget::onAddAnd);
    connect(m_commands.up, &QToolButton::clicked, m_table, &IfTableWidget::onUp);
    connect(m_commands.down, &QToolButton::clicked, m_table, &IfTableWidget::onDown);
    connect(m_commands.remove, &QToolButton::clicked, m_table, &IfTableWidget::onDel);
    connect(m_table, &TableWidget::contentChanged, this, &IfParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &IfParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
}

// Loads the parameter into the table. While the source is not ready the names and the map stay
// empty, so each stored column shows as missing but keeps its reference.
void IfParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    SignalBlocker blocker;
    // The table must be blocked as well: insertClause() ends with contentChanged(), which would
    // write half-loaded rules back to the parameter.
    blocker.block(this);
    blocker.block(m_table);
    QStringList names, examples;
    QHash<ColumnRef, ColumnNumber> map;
    if (sourceReady()) {
        names = m_parameter->sourceNode()->columnNames();
        examples = m_parameter->sourceNode()->columnValuesText(3, 20);
        map = m_parameter->columnNumbersByRef();
    }
    const IfRules rules = ifRulesFromVariant(shownValue());
    // Stored document text names its columns by number until its source resolves it; a column
    // the source lacks shows by the name it was chosen by, where one is known.
    QHash<ColumnRef, QString> storedTexts;
    // Collects labels for references that the choosers cannot show by position. A missing
    // reference without an entry here gets the table's general text in insertConditionRow().
    for (const IfClause &clause : rules.clauses) {
        for (const ColumnCondition &condition : clause.conditions) {
            const ColumnRef ref = condition.column();
            const bool named = !m_parameter->columnNames().value(ref).isEmpty();
            if (ColumnOptionText::storedColumnNumber(ref) > 0 || (named && !map.contains(ref)))
                storedTexts.insert(condition.column(),
                                   missingColumnText(m_parameter, condition.column()));
        }
    }
    m_table->setRules(names, examples, rules, map, storedTexts);
    // The table's selection signal was blocked during the load, so the button states are brought
    // up to date by hand.
    onSelectionChanged();
    // Document text not yet resolved would overwrite any write.
    setEnabled(mayWrite());
    rememberSourceState();
}

bool IfParameterWidget::interactionInProgress() const
{
    // Columns 1 and 2 hold the column chooser and the operator combo, the cells with a list that
    // can be open.
    return m_table->isCellPopupVisible(1) || m_table->isCellPopupVisible(2);
}

void IfParameterWidget::updateTheme()
{
    m_commands.updateIcons();
    m_andButton->setIcon(themedIcon(QStringLiteral("add-button@2x.png")));
    m_table->updateIcons();
}

QVariant IfParameterWidget::value() const
{
    return ifRulesToVariant(m_table->rules());
}

// The parameter is updated before the signal goes out. The buttons are refreshed too, since an
// edit can change what is possible for an unchanged selection, such as moving down once a clause
// has been added below.
void IfParameterWidget::onChanged()
{
    updateParameter();
    onSelectionChanged();
    emit parameterValueChanged(true);
}

void IfParameterWidget::onSelectionChanged()
{
    m_andButton->setEnabled(m_table->canAddAnd());
    m_commands.remove->setEnabled(m_table->canDelete());
    m_commands.up->setEnabled(m_table->canMoveUp());
    m_commands.down->setEnabled(m_table->canMoveDown());
    m_commands.add->setEnabled(true);
}
