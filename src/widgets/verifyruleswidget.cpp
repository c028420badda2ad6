/*
 * Shows the verification rules of a dataset and its columns as a tree of tickable rows with value
 * and severity controls, and turns that tree back into a rule set. setRules remembers what the
 * user sees, lets buildRules make every row anew and then restores the view; rules() reads the
 * result. A column's rows get their names and controls when the column is first expanded, and
 * until then pendingRules holds their values. Ticks arrive through onItemChanged, which applies
 * exclusions, updates checkedItems and the summaries, and ends in validateLimits. Row pointers die
 * with each build, so whatever must outlast one is kept by rowKey. Code that changes rows itself
 * blocks the tree's signals, or sets m_bulkChange, to keep onItemChanged from reacting.
 */
#include "widgets/verifyruleswidget.h"

#include "app/busycursor.h"
#include "transform/records/verifycatalogue.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>

#include <cfloat>
#include <optional>
#include <utility>

namespace
{

// Used for the text of conflicting limits and for the border drawn when no rule is active.
// isLimitConflict recognises a conflict by this very colour, so no other code may give it to a
// row's first column.
const QColor ConflictColour(0xfc, 0x33, 0x00);
// Dynamic property names: the first holds the value a control was built with, the second is set
// once the user changes it. readBack chooses between the two.
const char *StoredProperty = "verifyStored";
const char *EditedProperty = "verifyEdited";

// Marks a control as changed by the user: from then on it reads back what it shows.
void markEdited(QObject *control)
{
    control->setProperty(EditedProperty, true);
}

// A double-click in a number field chooses its whole text, so that what is typed next
// replaces the number: a word's choice would take only the digits on one side of the
// point, and the point and the digits typed after it would be refused.
class WholeNumberOnDoubleClick : public QObject
{
public:
    // The spin box is the parent as well as the target, so the filter is deleted with it and
    // m_spin needs no check.
    explicit WholeNumberOnDoubleClick(QAbstractSpinBox *spin) : QObject(spin), m_spin(spin)
    {
        // The mouse events go to the line edit inside the spin box, not to the spin box itself, so
        // the filter has to sit there.
        if (QLineEdit *line = lineEditBehind(spin))
            line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A disabled field is left to the normal handling, so a double-click does not select text
        // in a rule that is not ticked.
        if (event->type() != QEvent::MouseButtonDblClick || !m_spin->isEnabled())
            return QObject::eventFilter(watched, event);
        m_spin->setFocus(Qt::MouseFocusReason);
        m_spin->selectAll();
        // Swallowing the event keeps the line edit from making its own word selection, which would
        // replace the one just made.
        return true;
    }

private:
    QAbstractSpinBox *m_spin;
};

// Gives the caller's "missing" code for a row that stores none. Code 0 stored in a row is
// therefore still told apart from no code at all.
int rowCode(const QTreeWidgetItem *row, int missing)
{
    const QVariant code = row->data(0, Qt::UserRole);
    return code.isValid() ? code.toInt() : missing;
}

// Accepts null, so callers can pass the result of itemFromIndex directly. Headings, column rows
// and type rows are not rule rows.
bool isRuleRow(const QTreeWidgetItem *row)
{
    return row && (row->type() == VerifyDatasetRuleRow || row->type() == VerifyColumnRuleRow);
}

// Looks at the row's own hidden flag, not at its parents'. A rule hidden by an exclusion or by the
// column type is inactive even while ticked, but a rule in a column hidden by the filter or
// collapsed stays active.
bool isActive(const QTreeWidgetItem *row)
{
    return row->checkState(0) == Qt::Checked && !row->isHidden();
}

// Enough decimals to show a stored real as it is (at least the usual two).
int decimalsFor(double value)
{
    // Drops decimals as long as the shorter text still reads back as the same number. For 0.125 it
    // gets down to 2 decimals, where the text no longer reads back as 0.125, and returns 3; 0.5
    // survives down to 2 and returns 2; a third ends in 3 at 15 decimals, so the loop is not
    // entered and 15 is returned.
    const QString text = QString::number(value, 'f', 15);
    int decimals = 15;
    while (decimals > 2 && text.endsWith(QLatin1Char('0'))) {
        --decimals;
        if (QString::number(value, 'f', decimals).toDouble() != value)
            return decimals + 1;
    }
    return decimals;
}

// Gives each kind of control its natural type (text, real, integer or date), which the limit
// comparison later converts from. Any other widget, a combo box for one, gives an invalid value.
QVariant shownValue(const QWidget *editor)
{
    if (auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    if (auto *real = qobject_cast<const QDoubleSpinBox *>(editor))
        return real->value();
    if (auto *integer = qobject_cast<const QSpinBox *>(editor))
        return integer->value();
    if (auto *date = qobject_cast<const QDateEdit *>(editor))
        return date->date();
    return QVariant();
}

} // namespace

VerifyRulesWidget::VerifyRulesWidget(QWidget *parent) : QTreeWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // itemChanged is emitted for a changed text, colour or font as well as for a tick. That is why
    // methods which write to rows block this widget's signals first.
    connect(this, &QTreeWidget::itemChanged, this, &VerifyRulesWidget::onItemChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VerifyRulesWidget::onScrollChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &VerifyRulesWidget::onScrollChanged);
    // Expansion is more than a matter of view here: onItemExpanded makes the controls of a
    // column's rules.
    connect(this, &QTreeWidget::itemExpanded, this, &VerifyRulesWidget::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &VerifyRulesWidget::onItemCollapsed);
}

// Returns the stored value until the user has changed the control, because a control may be unable
// to show that value exactly. A stored severity absent from the list, for instance, leaves the
// combo without an entry; reading the combo would give the fallback, while this gives the stored
// number back. Without a control the shown value is returned.
QVariant VerifyRulesWidget::readBack(const QWidget *control, const QVariant &shown)
{
    if (!control || control->property(EditedProperty).toBool())
        return shown;
    return control->property(StoredProperty);
}

// The row must already be in the tree, because setItemWidget finds the cell through the row's
// index, and its tick must be set, because the editor takes its enabled state from it. Returns
// null for a kind that has no editor; the tooltip is set even then.
QWidget *VerifyRulesWidget::makeValueEditor(QTreeWidgetItem *row, int kind, const QVariant &value,
                                            const QString &toolTip)
{
    QWidget *editor = nullptr;
    switch (kind) {
    case VerifyValueText:
    case VerifyValueList: {
        auto *line = new HighlightEmptyLineEdit(this);
        line->setHighlightEmpty(true);
        line->setText(value.toString());
        // textEdited comes from the user's typing and not from setText, so filling the field does
        // not mark it. Marking is connected before onRuleValueChanged, and slots run in the order
        // of connection: the limit check reads through readBack and would still get the stored
        // value if the mark came second.
        connect(line, &QLineEdit::textEdited, line, [line] { markEdited(line); });
        connect(line, &QLineEdit::textEdited, this, &VerifyRulesWidget::onRuleValueChanged);
        editor = line;
        break;
    }
    case VerifyValueReal: {
        auto *spin = new QDoubleSpinBox(this);
        // Range and decimals come before the value: a spin box clamps to its range, by default 0
        // to 99.99, and rounds to its decimals when the value is set.
        spin->setRange(-DBL_MAX, DBL_MAX);
        spin->setDecimals(decimalsFor(value.toDouble()));
        spin->setValue(value.toDouble());
        // Connected after setValue, so that putting in the stored number does not count as an edit
        // by the user.
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), spin,
                [spin] { markEdited(spin); });
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &VerifyRulesWidget::onRuleValueChanged);
        new WholeNumberOnDoubleClick(spin);
        editor = spin;
        break;
    }
    case VerifyValueInteger:
    case VerifyValueCount: {
        auto *spin = new QSpinBox(this);
        // Set before the value for the same reason as with reals, the default range being 0 to 99.
        // A count cannot go below zero.
        spin->setRange(kind == VerifyValueInteger ? -2147483647 : 0, 2147483647);
        spin->setValue(value.toInt());
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), spin,
                [spin] { markEdited(spin); });
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &VerifyRulesWidget::onRuleValueChanged);
        new WholeNumberOnDoubleClick(spin);
        editor = spin;
        break;
    }
    case VerifyValueDate: {
        auto *date = new QDateEdit(this);
        // QDateEdit ignores an invalid date and goes on showing its default one. readBack still
        // returns the stored value then, until the user picks a date.
        date->setDate(value.toDate());
        connect(date, &QDateEdit::dateChanged, date, [date] { markEdited(date); });
        connect(date, &QDateEdit::dateChanged, this, &VerifyRulesWidget::onRuleValueChanged);
        editor = date;
        break;
    }
    // A rule that takes no value leaves its second cell empty, and ruleValue gives an invalid
    // value for it.
    default:
        break;
    }
    row->setToolTip(1, toolTip);
    if (!editor)
        return nullptr;
    // Kept as it came, before any clamping or rounding by the control, for readBack to return.
    editor->setProperty(StoredProperty, value);
    editor->setAttribute(Qt::WA_MacSmallSize);
    // A number or date field takes the wheel only once it has the focus: over a field the
    // pointer merely passes, the wheel scrolls the tree.
    if (qobject_cast<QAbstractSpinBox *>(editor))
        installWheelFocusFilter(editor);
    // The controls of an unticked rule are greyed. Later changes of the tick are carried over by
    // setRowEditorsEnabled.
    editor->setEnabled(row->checkState(0) == Qt::Checked);
    setItemWidget(row, 1, editor);
    return editor;
}

// As with makeValueEditor, the row must be in the tree and its tick set beforehand. The position
// in the combo stands for the same position in verifySeverityValues, which severityOf relies on.
void VerifyRulesWidget::makeSeverityCombo(QTreeWidgetItem *row, int severity)
{
    auto *combo = new QComboBox(this);
    combo->setAttribute(Qt::WA_MacSmallSize);
    combo->setStyleSheet(QStringLiteral("QComboBox{margin-right:1px;}"));
    // Without this filter, turning the wheel to scroll the tree could change the severity of a
    // rule under the pointer.
    installWheelFocusFilter(combo);
    const QList<int> values = verifySeverityValues();
    for (int value : values)
        combo->addItem(verifySeverityName(value));
    // A stored severity the list lacks shows no entry and is kept until the user picks one.
    combo->setCurrentIndex(values.contains(severity) ? values.indexOf(severity) : -1);
    combo->setProperty(StoredProperty, severity);
    combo->setEnabled(row->checkState(0) == Qt::Checked);
    row->setToolTip(2, tr("The severity of a fail for this verification rule."));
    // Connected once the entry is chosen, since addItem and setCurrentIndex emit the same signal
    // and would mark the combo as edited.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
            [combo] { markEdited(combo); });
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VerifyRulesWidget::onFailComboChanged);
    setItemWidget(row, 2, combo);
}

namespace
{

// A row of the tree by what it shows, the same across builds: its kind, its column's reference
// and its rule code.
QString rowKey(const QTreeWidgetItem *row)
{
    // No row gives an empty key, which matches no row of the tree because a real key has at least
    // its kind and two bars.
    if (!row)
        return QString();
    // For a dataset rule the parent is the Dataset heading, which fails the type test below, so
    // the reference stays empty.
    const QTreeWidgetItem *column = row->type() == VerifyColumnRow ? row : row->parent();
    QString ref;
    if (column && column->type() == VerifyColumnRow) {
        const ColumnRef columnRef = ColumnRef::fromVariant(column->data(0, Qt::UserRole));
        ref = QStringLiteral("%1.%2").arg(columnRef.itemId()).arg(columnRef.serial());
    }
    // The code is taken from rule rows alone, because the type row keeps its column's reference
    // under the same role. A rule with code 9 in the column with item id 7 and serial 2 gets
    // "kind|7.2|9", kind being the number of the row type; the column row itself gets "kind|7.2|".
    const QString code = isRuleRow(row) ? row->data(0, Qt::UserRole).toString() : QString();
    return QStringLiteral("%1|%2|%3").arg(row->type()).arg(ref, code);
}

} // namespace

// Works in three steps: note the view state as keys and plain values, build the tree, then find
// the new rows by key and put the state back. Nothing read from a row before buildRules may be
// kept as a pointer, because the build deletes every row. The first call has no state to restore
// and ends after the build.
void VerifyRulesWidget::setRules(const QList<ColumnRef> &columnRefs, const QStringList &columnNames,
                                 const QStringList &columnExamples, const VerifyRuleSet &rules)
{
    // A rebuild (after a run) keeps what the user sees: the rows expanded, the current row,
    // the scroll position and the filter.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->isExpanded())
            expanded.insert(rowKey(*it));
    }
    // The Dataset heading exists from the first build on, so a null pointer means there has been
    // none yet.
    const bool rebuild = datasetItem != nullptr;
    const QString currentKey = rowKey(currentItem());
    const int column = currentColumn();
    // The row at the top edge of the view, probed one pixel inside. Scrolling back to a row rather
    // than to a scroll value still fits when rows above it have changed.
    const QString topKey = rowKey(itemAt(viewport()->rect().topLeft() + QPoint(1, 1)));
    const int horizontal = horizontalScrollBar()->value();
    const QString filter = filterEdit ? filterEdit->text() : QString();
    // The rows a tick keeps in view stay so while the pointer is still over the tree.
    QSet<QString> keptInView = std::exchange(m_keptInView, {});
    // With the pointer outside the tree no row needs to hold its place, so the kept rows may stay
    // hidden after the build.
    if (!rebuild || !underMouse())
        keptInView.clear();
    // A value the user is typing goes on in the row's new editor: its text as typed (perhaps
    // not yet a value), its cursor and the focus.
    QString typingKey;
    int typingColumn = -1;
    std::optional<QString> typed;
    TextCursorPlace typedPlace;
    QWidget *focus = QApplication::focusWidget();
    // Climbs from the focused widget to the direct child of the viewport, which is what a cell
    // widget is. The line edit in a spin box has the focus, for example, but it is the spin box
    // that belongs to the cell.
    for (QWidget *cell = focus; rebuild && cell && cell != this; cell = cell->parentWidget()) {
        if (cell->parentWidget() != viewport())
            continue;
        const QModelIndex index = indexAt(cell->geometry().center());
        QTreeWidgetItem *row = itemFromIndex(index);
        // Position alone is not proof: a row found at the widget's centre counts only if this
        // widget really is its cell widget.
        if (row && itemWidget(row, index.column()) == cell) {
            typingKey = rowKey(row);
            typingColumn = index.column();
            // A focused control without a line edit leaves typed empty. Its row and column are
            // still remembered, so it gets the focus back without any text.
            if (const QLineEdit *edit = lineEditBehind(focus)) {
                typed = edit->text();
                typedPlace = textCursorPlace(edit);
            }
        }
        break;
    }
    buildRules(columnRefs, columnNames, columnExamples, rules);
    if (!rebuild)
        return;
    QTreeWidgetItem *current = nullptr;
    QTreeWidgetItem *top = nullptr;
    QTreeWidgetItem *typing = nullptr;
    {
        UpdateBlocker updates(this);
        // With the signals blocked, restoring the tree does not look like edits. It also means
        // that itemExpanded does not arrive, hence the direct call of onItemExpanded below.
        const QSignalBlocker blocker(this);
        if (!filter.isEmpty() && filterEdit) {
            // The filter is applied at once, so the hidden columns are settled before the scroll
            // position is restored.
            filterEdit->setText(filter);
            onFilterChanged();
        }
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            const QString key = rowKey(*it);
            if ((*it)->childCount() > 0) {
                // Rows not in the set are closed too: the build opens both headings, and one the
                // user had collapsed must be collapsed again.
                const bool open = expanded.contains(key);
                if (open)
                    onItemExpanded(*it);
                (*it)->setExpanded(open);
            }
            // A row is brought back into view only if an exclusion is the reason it is hidden. It
            // must be unticked and still offered for the column's type, otherwise a rule the
            // column cannot use would appear.
            if (keptInView.contains(key) && (*it)->isHidden() && isExcludedInColumn(*it) &&
                (*it)->checkState(0) != Qt::Checked &&
                verifyRuleCodesForColumnType(columnTypeOf((*it)->parent()))
                    .contains(rowCode(*it, VerifyNoColumnRule))) {
                (*it)->setHidden(false);
                m_keptInView.insert(key);
            }
            if (key == currentKey)
                current = *it;
            if (key == topKey)
                top = *it;
            if (!typingKey.isEmpty() && key == typingKey)
                typing = *it;
        }
        // NoUpdate moves the current row without touching the selection. The column can be -1 when
        // there was no current cell, so it is raised to 0.
        if (current)
            selectionModel()->setCurrentIndex(indexFromItem(current, qMax(column, 0)),
                                              QItemSelectionModel::NoUpdate);
    }
    // The layout is done now because the scroll bars get their ranges from it; the old horizontal
    // value would otherwise be clamped to an outdated range.
    executeDelayedItemsLayout();
    if (top)
        scrollToItem(top, QAbstractItemView::PositionAtTop);
    horizontalScrollBar()->setValue(horizontal);
    updateGeometry();
    // The control gets the focus back only if its row is still visible and its rule still ticked.
    QWidget *cell = typing && !typing->isHidden() ? itemWidget(typing, typingColumn) : nullptr;
    if (cell && cell->isEnabled()) {
        QLineEdit *edit = lineEditBehind(cell);
        if (edit && typed && edit->text() != *typed) {
            // What was typed is in the option already as far as it is a value.
            const QSignalBlocker blocker(this);
            edit->setText(*typed);
        }
        // Not by Tab's reason: a line edit would select its whole text.
        cell->setFocus(Qt::OtherFocusReason);
        if (edit && typed)
            restoreTextCursorPlace(edit, typedPlace);
    }
}

// Expects the names and examples in the order of columnRefs; a missing one is shown as empty text.
// Dataset rules get their controls at once, column rules on first expansion, so a dataset with
// many columns does not need all its controls at the start.
void VerifyRulesWidget::buildRules(const QList<ColumnRef> &columnRefs,
                                   const QStringList &columnNames,
                                   const QStringList &columnExamples, const VerifyRuleSet &rules)
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    SignalBlocker signalBlocker;
    // Filling rows emits itemChanged for each tick and text, and onItemChanged would then run on a
    // half-built tree.
    signalBlocker.block(this);

    // clear() deletes the rows, so the containers that hold row pointers and the two heading
    // pointers must be reset along with it.
    clear();
    checkedItems.clear();
    populatedColumns.clear();
    pendingRules.clear();
    datasetItem = nullptr;
    columnsItem = nullptr;
    // The full set is kept because it may hold columns that get no row here; rules() copies those
    // over from it.
    m_storedRules = rules;
    VerifyRuleSet working = rules;

    setColumnCount(3);
    setHeaderLabels({tr("Verify"), tr("Value"), tr("Severity")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->setMinimumSectionSize(140);

    datasetItem = new QTreeWidgetItem(this, VerifyDatasetHeadingRow);
    datasetItem->setText(0, tr("Dataset"));
    datasetItem->setToolTip(0, tr("Rules that apply to the whole dataset"));
    datasetItem->setFirstColumnSpanned(true);
    for (const VerifyRule &rule : working.datasetRules()) {
        auto *row = new QTreeWidgetItem(datasetItem, VerifyDatasetRuleRow);
        // The rows are not selectable. The keyboard works on the current row instead, see
        // keyPressEvent.
        row->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        row->setText(0, verifyDatasetRuleName(rule.code, true));
        row->setToolTip(0, verifyDatasetRuleDescription(rule.code));
        // Set before the controls are made, because they read the tick to decide whether they are
        // enabled.
        row->setCheckState(0, rule.active ? Qt::Checked : Qt::Unchecked);
        row->setData(0, Qt::UserRole, rule.code);
        makeValueEditor(row, verifyDatasetRuleValueKind(rule.code), rule.value,
                        verifyDatasetRuleDescription(rule.code));
        makeSeverityCombo(row, rule.severity);
    }
    updateSummaryText(datasetItem);
    datasetItem->setExpanded(true);

    columnsItem = new QTreeWidgetItem(this, VerifyColumnsHeadingRow);
    filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), true);
    filterEdit->setMaximumWidth(300);
    filterEdit->setToolTip(
        tr("Temporarily hide columns whose name do not contains this text.\nSensitive to "
           "whitespace, but not case. Does *not* change the dataset."));
    connect(filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &VerifyRulesWidget::onFilterChanged);
    // The field sits in the Columns heading, which the filter itself does not hide, so it stays
    // reachable even when no column matches.
    setItemWidget(columnsItem, 1, filterEdit);

    const QList<int> types = verifyColumnTypeValues();
    QStringList typeNames;
    // Names and type values run in parallel: an entry's position in the type combo is also the
    // position of its value in verifyColumnTypeValues.
    for (int type : types)
        typeNames << verifyColumnTypeName(type);
    // The five names are put in by position. If verifyColumnTypeValues changes its order, the
    // explanations here must be reordered with it.
    const QString typeToolTip =
        tr("Set the expected type for this column. Use:\n'%1' if free format text is expected.\n"
           "'%2' if a choice among a fixed number of text values is expected (categorical "
           "data). E.g. 'Yes' or 'No'.\n'%3' if floating point numerical values are expected. "
           "E.g. '1.23', '0.0', '-0.123'.\n'%4' if integer (whole number) numeric values are "
           "expected. E.g. '17', '0', '-1'.\n'%5' if date values are expected. E.g. "
           "'01/01/2024'.")
            .arg(typeNames.value(0), typeNames.value(1), typeNames.value(2), typeNames.value(3),
                 typeNames.value(4));

    // The column rows are made apart from the tree and added in one insertion; what needs
    // the tree (hidden rows, cell widgets, spans) follows.
    QList<QTreeWidgetItem *> columns;
    // The types are remembered by position until the type combos exist, because columnTypeOf
    // cannot read them from the tree yet.
    QList<int> columnTypes;
    columns.reserve(columnRefs.size());
    for (int i = 0; i < columnRefs.size(); ++i) {
        const ColumnRef &ref = columnRefs.at(i);
        const QString name = columnNames.value(i);
        auto *column = new QTreeWidgetItem(VerifyColumnRow);
        column->setFlags(Qt::ItemIsEnabled);
        // Numbers start at 1 for the user. Name and example go in through one arg call, so that a
        // "%3" inside a name is not taken for a placeholder.
        column->setText(0, tr("Column %1: %2 %3").arg(i + 1).arg(name, columnExamples.value(i)));
        column->setData(0, Qt::UserRole, ref.toVariant());
        // The bare name is what the filter searches. The row's text also has the number, the
        // example and the summary, which must not match.
        column->setData(0, Qt::UserRole + 1, name);

        // The type row must stay the first child: columnTypeOf, onColumnTypeChange and
        // updateSummaryText look for it at index 0, and loops over the rules start at 1.
        auto *typeRow = new QTreeWidgetItem(column, VerifyColumnTypeRow);
        typeRow->setFlags(Qt::ItemIsEnabled);
        typeRow->setText(0, tr("Column type:"));
        typeRow->setToolTip(0, tr("Set the column type to change the verification rules "
                                  "available."));
        typeRow->setData(0, Qt::UserRole, ref.toVariant());
        columnTypes << working.columnType(ref);

        for (const VerifyRule &rule : working.columnRules(ref)) {
            auto *row = new QTreeWidgetItem(column, VerifyColumnRuleRow);
            row->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            // Keeps value and severity until the column is first expanded. The row has its tick
            // and code from the start, so counting, exclusions and limit checks work on a
            // collapsed column too.
            pendingRules.insert(row, rule);
            row->setCheckState(0, rule.active ? Qt::Checked : Qt::Unchecked);
            row->setData(0, Qt::UserRole, rule.code);
        }
        columns << column;
    }
    columnsItem->addChildren(columns);

    for (int i = 0; i < columns.size(); ++i) {
        QTreeWidgetItem *column = columns.at(i);
        column->setFirstColumnSpanned(true);
        auto *typeCombo = new QComboBox(this);
        typeCombo->setAttribute(Qt::WA_MacSmallSize);
        installWheelFocusFilter(typeCombo);
        typeCombo->addItems(typeNames);
        typeCombo->setToolTip(typeToolTip);
        const int type = columnTypes.at(i);
        // A stored type that is not in the list shows no entry and is still returned by
        // columnTypeOf until the user picks one.
        typeCombo->setCurrentIndex(types.contains(type) ? types.indexOf(type) : -1);
        typeCombo->setProperty(StoredProperty, type);
        // The mark must be connected first here as well: onColumnTypeChange asks columnTypeOf,
        // which would return the stored type for an unmarked combo.
        connect(typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), typeCombo,
                [typeCombo] { markEdited(typeCombo); });
        connect(typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &VerifyRulesWidget::onColumnTypeChange);
        setItemWidget(column->child(0), 1, typeCombo);

        const QList<int> offered = verifyRuleCodesForColumnType(type);
        QList<QTreeWidgetItem *> checkedRows;
        for (int r = 1; r < column->childCount(); ++r) {
            QTreeWidgetItem *row = column->child(r);
            const int code = rowCode(row, VerifyNoColumnRule);
            // The rule is hidden but keeps its tick, so it does not count as active and can return
            // as it was when the type changes back.
            if (!offered.contains(code))
                row->setHidden(true);
            if (row->checkState(0) == Qt::Checked)
                checkedRows << row;
        }
        // The ticked rows are handled from top to bottom. If a ticked rule excludes another one
        // further down, it unticks and hides that one, and the hidden test then skips it. Rules
        // not offered for the type are skipped likewise and exclude nothing.
        for (QTreeWidgetItem *row : qAsConst(checkedRows)) {
            if (!row->isHidden())
                applyExclusions(row);
        }
        updateSummaryText(column);
    }
    columnsItem->setText(0, tr("Columns [%1]").arg(columnsItem->childCount()));
    columnsItem->setToolTip(0, tr("Rules that apply per column"));
    columnsItem->setExpanded(true);

    // onItemChanged did not see these ticks, so the set is filled here, after the exclusions have
    // removed theirs. Hidden ticked rows are included.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if (isRuleRow(*it) && (*it)->checkState(0) == Qt::Checked)
            checkedItems.insert(*it);
    }
    validateLimits();
}

// A row without an entry, such as a dataset rule, gives a default rule.
VerifyRule VerifyRulesWidget::pendingRule(QTreeWidgetItem *row) const
{
    return pendingRules.value(row, VerifyRule());
}

// The type row is left out because its second cell holds the type combo, not a rule's value. For a
// column not yet expanded this gives an invalid value; callers take pendingRule there.
QVariant VerifyRulesWidget::ruleValue(QTreeWidgetItem *row) const
{
    QWidget *editor = row ? itemWidget(row, 1) : nullptr;
    if (!editor || row->type() == VerifyColumnTypeRow)
        return QVariant();
    return readBack(editor, shownValue(editor));
}

// Falls back to the warning severity when the row has no combo, so a column rule must be populated
// before its answer means anything.
int VerifyRulesWidget::severityOf(QTreeWidgetItem *row) const
{
    auto *combo = qobject_cast<QComboBox *>(itemWidget(row, 2));
    if (!combo)
        return VerifyWarning;
    return readBack(combo, verifySeverityValues().value(combo->currentIndex(), VerifyWarning))
        .toInt();
}

// Reads the type combo through readBack. A missing column, type row or combo counts as text type.
int VerifyRulesWidget::columnTypeOf(QTreeWidgetItem *column) const
{
    QTreeWidgetItem *typeRow = column ? column->child(0) : nullptr;
    if (!typeRow || typeRow->type() != VerifyColumnTypeRow)
        return VerifyColumnText;
    auto *combo = qobject_cast<QComboBox *>(itemWidget(typeRow, 1));
    if (!combo)
        return VerifyColumnText;
    return readBack(combo, verifyColumnTypeValues().value(combo->currentIndex(), VerifyColumnText))
        .toInt();
}

// Builds the set from the rows rather than updating the stored one. Hidden rules are written as
// inactive, but with their value and severity, so these are not lost.
VerifyRuleSet VerifyRulesWidget::rules() const
{
    BusyCursor busy;
    VerifyRuleSet set;
    if (datasetItem) {
        for (int i = 0; i < datasetItem->childCount(); ++i) {
            QTreeWidgetItem *row = datasetItem->child(i);
            set.setDatasetRule(rowCode(row, VerifyNoDatasetRule), ruleValue(row), severityOf(row),
                               isActive(row));
        }
    }
    QSet<ColumnRef> shown;
    if (columnsItem) {
        for (int c = 0; c < columnsItem->childCount(); ++c) {
            QTreeWidgetItem *column = columnsItem->child(c);
            const QVariant data = column->data(0, Qt::UserRole);
            const ColumnRef ref = column->type() == VerifyColumnRow && data.isValid()
                                      ? ColumnRef::fromVariant(data)
                                      : ColumnRef();
            // Noted for each column row, so that the stored data below fill in only columns
            // without a row. The filter does not matter here: a column it hides is still a row of
            // the tree.
            shown.insert(ref);
            // A column never expanded has no controls to read. Its values and severities come from
            // pendingRules, but the ticks come from the rows, since uncheckAll and exclusions
            // change those in collapsed columns too.
            const bool populated = populatedColumns.contains(column);
            for (int i = 0; i < column->childCount(); ++i) {
                QTreeWidgetItem *row = column->child(i);
                if (row->type() == VerifyColumnTypeRow) {
                    set.setColumnType(ref, columnTypeOf(column));
                } else if (row->type() == VerifyColumnRuleRow) {
                    if (populated) {
                        set.addColumnRule(ref, rowCode(row, VerifyNoColumnRule), ruleValue(row),
                                          severityOf(row), isActive(row));
                    } else {
                        const VerifyRule rule = pendingRule(row);
                        set.addColumnRule(ref, rule.code, rule.value, rule.severity, isActive(row));
                    }
                }
            }
        }
    }
    // Columns the tree has no row for keep what was stored for them.
    const QHash<ColumnRef, int> storedTypes = m_storedRules.columnTypes();
    for (auto it = storedTypes.cbegin(); it != storedTypes.cend(); ++it) {
        if (!shown.contains(it.key()))
            set.setColumnType(it.key(), it.value());
    }
    for (const ColumnRef &ref : m_storedRules.listedColumns()) {
        if (!shown.contains(ref))
            set.setColumnRules(ref, m_storedRules.storedColumnRules(ref));
    }
    return set;
}

// Can be higher than the active rules in the summaries add up to, because those leave hidden rows
// out.
int VerifyRulesWidget::checkedCount() const
{
    // checkedItems follows every check change of a rule row, hidden rows included.
    return checkedItems.size();
}

// Looks at the current row alone: the severity combo of a rule row or the type combo of a type
// row.
bool VerifyRulesWidget::isPopupOpen() const
{
    QTreeWidgetItem *row = currentItem();
    if (!row)
        return false;
    int column = -1;
    if (isRuleRow(row))
        column = 2;
    else if (row->type() == VerifyColumnTypeRow)
        column = 1;
    auto *combo = column < 0 ? nullptr : qobject_cast<QComboBox *>(itemWidget(row, column));
    return combo && combo->view() && combo->view()->isVisible();
}

void VerifyRulesWidget::updateTheme()
{
    if (filterEdit)
        filterEdit->updateStyle();
}

QTreeWidgetItem *VerifyRulesWidget::columnRuleRow(QTreeWidgetItem *column, int code) const
{
    for (int i = 0; column && i < column->childCount(); ++i) {
        QTreeWidgetItem *row = column->child(i);
        if (row->type() == VerifyColumnRuleRow && rowCode(row, VerifyNoColumnRule) == code)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem *VerifyRulesWidget::datasetRuleRow(int code) const
{
    for (int i = 0; datasetItem && i < datasetItem->childCount(); ++i) {
        if (rowCode(datasetItem->child(i), VerifyNoDatasetRule) == code)
            return datasetItem->child(i);
    }
    return nullptr;
}

// Either control may be absent, as in a column not yet expanded or a rule without a value. Such a
// control takes its state from the tick when it is made.
void VerifyRulesWidget::setRowEditorsEnabled(QTreeWidgetItem *row, bool enabled)
{
    if (QWidget *editor = itemWidget(row, 1))
        editor->setEnabled(enabled);
    if (QWidget *combo = itemWidget(row, 2))
        combo->setEnabled(enabled);
}

void VerifyRulesWidget::emitNumChecked()
{
    emit numCheckedChanged(checkedCount());
}

void VerifyRulesWidget::onItemChanged(QTreeWidgetItem *item, int col)
{
    BusyCursor busy;
    if (item && col == 0 && (item->flags() & Qt::ItemIsUserCheckable)) {
        const bool checked = item->checkState(0) == Qt::Checked;
        // wasChecked filters out changes that leave the tick as it was, such as a new text, so
        // these do not count as an edit.
        if (isRuleRow(item) && checked != wasChecked(item)) {
            // Ticked under the pointer: the row stays where the pointer is.
            if (item->type() == VerifyColumnRuleRow)
                applyExclusions(item, checked && !m_bulkChange && underMouse());
            if (checked)
                checkedItems.insert(item);
            else
                checkedItems.remove(item);
            setRowEditorsEnabled(item, checked);
            updateSummaryText(item->parent());
            // During uncheckAll the signals, scrolling and limit check are left out here; it does
            // them once at the end.
            if (!m_bulkChange)
                emit contentChanged();
        }
        if (!m_bulkChange) {
            emitNumChecked();
            // Scrolling to a hidden row is pointless, and a row can be ticked or unticked while
            // hidden.
            if (!item->isHidden())
                scrollToItem(item);
        }
    }
    if (!m_bulkChange)
        validateLimits();
}

void VerifyRulesWidget::applyExclusions(QTreeWidgetItem *row)
{
    applyExclusions(row, false);
}

// Brings the siblings in line with the row's tick. A tick unticks and hides every rule it
// excludes; removing it shows those rules again if the column type offers them and no other active
// rule excludes them. With keepAboveInView, excluded rows above stay visible for now: if row 5 is
// ticked and excludes rows 3 and 7, row 7 is hidden at once and row 3 waits for
// hideRowsKeptInView.
void VerifyRulesWidget::applyExclusions(QTreeWidgetItem *row, bool keepAboveInView)
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    QTreeWidgetItem *column = row ? row->parent() : nullptr;
    if (!column || column->type() != VerifyColumnRow)
        return;
    const QList<int> offered = verifyRuleCodesForColumnType(columnTypeOf(column));
    const QList<int> excluded = verifyExclusiveRuleCodes(rowCode(row, VerifyNoColumnRule));
    const bool checked = row->checkState(0) == Qt::Checked;
    const int place = column->indexOfChild(row);
    for (int i = 0; i < column->childCount(); ++i) {
        QTreeWidgetItem *sibling = column->child(i);
        if (sibling == row || sibling->type() != VerifyColumnRuleRow)
            continue;
        const int code = rowCode(sibling, VerifyNoColumnRule);
        if (!excluded.contains(code))
            continue;
        if (checked) {
            if (sibling->checkState(0) == Qt::Checked) {
                // Keeps the sibling's untick from running onItemChanged inside this loop, which is
                // why its controls and checkedItems are updated by hand.
                const QSignalBlocker blocker(this);
                sibling->setCheckState(0, Qt::Unchecked);
                setRowEditorsEnabled(sibling, false);
                checkedItems.remove(sibling);
            }
            // Hiding a row above would move the ticked row up, away from the pointer, and a second
            // click would hit another rule. Rows below do not move it.
            if (keepAboveInView && i < place && !sibling->isHidden())
                m_keptInView.insert(rowKey(sibling));
            else
                sibling->setHidden(true);
        } else if (sibling->isHidden() && offered.contains(code) && !isExcludedInColumn(sibling)) {
            // Shown again unless another active rule of the column still excludes it.
            sibling->setHidden(false);
        }
    }
}

// Only active rules exclude: one that is hidden, for example because the column type does not
// offer it, has no effect even if ticked.
bool VerifyRulesWidget::isExcludedInColumn(QTreeWidgetItem *row) const
{
    QTreeWidgetItem *column = row ? row->parent() : nullptr;
    if (!column || column->type() != VerifyColumnRow)
        return false;
    const int code = rowCode(row, VerifyNoColumnRule);
    for (int i = 0; i < column->childCount(); ++i) {
        QTreeWidgetItem *other = column->child(i);
        if (other != row && other->type() == VerifyColumnRuleRow && isActive(other) &&
            verifyExclusiveRuleCodes(rowCode(other, VerifyNoColumnRule)).contains(code))
            return true;
    }
    return false;
}

void VerifyRulesWidget::hideRowsKeptInView()
{
    if (m_keptInView.isEmpty())
        return;
    // The set is emptied first and holds keys, which stay valid if the tree has been rebuilt
    // since.
    const QSet<QString> kept = std::exchange(m_keptInView, {});
    UpdateBlocker updates(this);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem *row = *it;
        // The exclusion is tested again, because the rule that caused it may have been unticked
        // while the pointer was still over the tree.
        if (row->type() == VerifyColumnRuleRow && !row->isHidden() && kept.contains(rowKey(row)) &&
            isExcludedInColumn(row))
            row->setHidden(true);
    }
    updateGeometry();
}

void VerifyRulesWidget::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
    hideRowsKeptInView();
}

void VerifyRulesWidget::hideEvent(QHideEvent *event)
{
    QTreeWidget::hideEvent(event);
    hideRowsKeptInView();
}

bool VerifyRulesWidget::viewportEvent(QEvent *event)
{
    // Greyed by its window, not by itself (a tree that may not write is greyed for good).
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        !isEnabled() && !testAttribute(Qt::WA_ForceDisabled)) {
        // The event comes up from the field, which drops it while greyed.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex cell = indexAt(mouse->pos());
        QTreeWidgetItem *row = itemFromIndex(cell);
        if (isRuleRow(row) && cell.column() == 1 && itemWidget(row, 1)) {
            // The place is stored relative to the cell, so it holds when the row moves. A click at
            // (210, 58) in a cell starting at (200, 50) is kept as (10, 8); with the cell at (200,
            // 90) later it lands at (210, 98). A double-click arrives after its first press and
            // overwrites the click kept for that.
            m_keptClick = KeptClick{rowKey(row), 1, mouse->pos() - visualRect(cell).topLeft(),
                                    event->type() == QEvent::MouseButtonDblClick};
        } else {
            // A later click elsewhere in the tree is the user's last word.
            m_keptClick.reset();
        }
    }
    return QTreeWidget::viewportEvent(event);
}

void VerifyRulesWidget::changeEvent(QEvent *event)
{
    // The base class goes first, so the change is processed before a click is handed over.
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled())
        handOverKeptClick();
}

void VerifyRulesWidget::handOverKeptClick()
{
    if (!m_keptClick)
        return;
    // Taken out of the member before anything else, so a click is handed over at most once, even
    // when one of the checks below drops it.
    const KeptClick click = *std::exchange(m_keptClick, std::nullopt);
    // Not when the user has gone on elsewhere meanwhile.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    QTreeWidgetItem *row = nullptr;
    // Searched by key, since the tree may have been rebuilt while it was greyed.
    for (QTreeWidgetItemIterator it(this); *it && !row; ++it) {
        if (rowKey(*it) == click.row)
            row = *it;
    }
    // A field greyed now (its rule not ticked) or out of sight takes no click, as ever.
    QWidget *field = row ? itemWidget(row, click.column) : nullptr;
    if (!field || !field->isEnabled() || !field->isVisible())
        return;
    const QPoint point = visualRect(indexFromItem(row, click.column)).topLeft() + click.offset;
    // childAt gives the innermost widget, such as the line edit within a spin box. Nothing is sent
    // if the point is now outside the view or over another widget.
    QWidget *target = viewport()->childAt(point);
    if (!target || (target != field && !field->isAncestorOf(target)))
        return;
    // The click as the user made it: the cursor put where it landed, or a double-click's
    // choice (a number field's whole number).
    field->setFocus(Qt::MouseFocusReason);
    const QPoint at = target->mapFrom(viewport(), point);
    const auto send = [target, at](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent mouse(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &mouse);
    };
    // Follows the sequence a real double-click has: press, release, double-click, release. The
    // double-click event takes the place of a second press.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (click.doubleClick) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// The combo that sent the signal is matched with the type rows to find its column. Visibility is
// then set in two passes, first from the rules the new type offers, then from the exclusions.
// Ticks are not changed, so a rule the new type lacks merely becomes inactive.
void VerifyRulesWidget::onColumnTypeChange()
{
    BusyCursor busy;
    {
        UpdateBlocker updates(this);
        QTreeWidgetItem *column = nullptr;
        for (int c = 0; columnsItem && c < columnsItem->childCount() && !column; ++c) {
            QTreeWidgetItem *candidate = columnsItem->child(c);
            QTreeWidgetItem *typeRow = candidate->child(0);
            if (typeRow && itemWidget(typeRow, 1) == sender())
                column = candidate;
        }
        if (column) {
            const QList<int> offered = verifyRuleCodesForColumnType(columnTypeOf(column));
            for (int i = 1; i < column->childCount(); ++i) {
                QTreeWidgetItem *row = column->child(i);
                const int code = row->type() == VerifyColumnRuleRow
                                     ? rowCode(row, VerifyNoColumnRule)
                                     : VerifyNoColumnRule;
                row->setHidden(!offered.contains(code));
            }
            // Rows shown again stay hidden while an active rule excludes them.
            for (int i = 1; i < column->childCount(); ++i) {
                QTreeWidgetItem *row = column->child(i);
                if (row->type() != VerifyColumnRuleRow || !isActive(row))
                    continue;
                // isActive is tested as the loop goes, so a rule just hidden by one above it no
                // longer excludes others: among ticked rules that exclude each other the topmost
                // stays.
                const QList<int> excluded =
                    verifyExclusiveRuleCodes(rowCode(row, VerifyNoColumnRule));
                for (int j = 1; j < column->childCount(); ++j) {
                    QTreeWidgetItem *other = column->child(j);
                    if (other != row && excluded.contains(rowCode(other, VerifyNoColumnRule)))
                        other->setHidden(true);
                }
            }
            updateSummaryText(column);
        }
    }
    // Runs after the visibility is settled, because hidden rules do not count as active.
    validateLimits();
    emit contentChanged();
}

void VerifyRulesWidget::onRuleValueChanged()
{
    validateLimits();
    emit contentChanged();
}

void VerifyRulesWidget::onFailComboChanged()
{
    // No limit check here, as the severity plays no part in it.
    emit contentChanged();
}

void VerifyRulesWidget::onScrollChanged()
{
    // The border belongs to the edges of the view, while scrolling moves the pixels already drawn.
    // Without a full repaint pieces of it would travel with the rows.
    if (noneChecked)
        viewport()->update();
    // Leaves the current row alone while a control inside the tree has the focus.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == this || focus == viewport()))
        ensureCurrentRowInView();
}

void VerifyRulesWidget::ensureCurrentRowInView()
{
    const QRect view = viewport()->rect();
    QTreeWidgetItem *current = currentItem();
    // Even a partly visible row counts as in view. A row inside a collapsed parent has an empty
    // rectangle and does not.
    if (current && !current->isHidden() && visualItemRect(current).intersects(view))
        return;
    QTreeWidgetItem *top = itemAt(QPoint(view.left() + 1, view.top() + 1));
    if (!top)
        return;
    // The column too: Space ticks in the first one, and the arrows go on from there.
    setCurrentIndex(indexFromItem(top, 0));
}

void VerifyRulesWidget::focusInEvent(QFocusEvent *event)
{
    QTreeWidget::focusInEvent(event);
    // A mouse press chooses the current row itself, so it is not changed beforehand.
    if (event->reason() != Qt::MouseFocusReason)
        ensureCurrentRowInView();
}

void VerifyRulesWidget::keyPressEvent(QKeyEvent *event)
{
    // Has to come before currentItem() is read, so that Space acts on a row the user can see.
    ensureCurrentRowInView();
    QTreeWidgetItem *row = currentItem();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && row &&
        (row->flags() & Qt::ItemIsUserCheckable) && (row->flags() & Qt::ItemIsEnabled)) {
        // Handled here so that Space works whichever column is current. The change goes through
        // itemChanged and so gets the same treatment as a click on the box.
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void VerifyRulesWidget::onItemExpanded(QTreeWidgetItem *item)
{
    // The controls are made once per build. Expanding again, or a heading, does no more than
    // update the size.
    if (item && item->type() == VerifyColumnRow && !populatedColumns.contains(item)) {
        BusyCursor busy;
        UpdateBlocker updates(this);
        // setText and the other row changes below would otherwise reach onItemChanged.
        const QSignalBlocker blocker(this);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *row = item->child(i);
            if (row->type() != VerifyColumnRuleRow)
                continue;
            const VerifyRule rule = pendingRule(row);
            const int code = rowCode(row, VerifyNoColumnRule);
            row->setText(0, verifyColumnRuleName(code, true));
            row->setToolTip(0, verifyColumnRuleDescription(code));
            makeValueEditor(row, verifyColumnRuleValueKind(code), rule.value,
                            verifyColumnRuleDescription(code));
            makeSeverityCombo(row, rule.severity);
        }
        // From here on rules() reads this column from its controls, so the entry is added once all
        // of them exist.
        populatedColumns.insert(item);
    }
    updateGeometry();
}

void VerifyRulesWidget::onItemCollapsed(QTreeWidgetItem *)
{
    updateGeometry();
}

void VerifyRulesWidget::onFilterChanged()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    const QSignalBlocker blocker(this);
    const QString filter = filterEdit ? filterEdit->text().toLower() : QString();
    for (int c = 0; columnsItem && c < columnsItem->childCount(); ++c) {
        QTreeWidgetItem *column = columnsItem->child(c);
        const QString name = column->data(0, Qt::UserRole + 1).toString();
        // Matches any part of the name regardless of case: "age" keeps both "Age" and "Wage".
        // Hiding the column row does not hide its rules one by one, so they stay active.
        column->setHidden(!filter.isEmpty() && !name.toLower().contains(filter));
    }
    updateGeometry();
}

void VerifyRulesWidget::uncheckAll()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        // Hidden ticked rules are collected too, so none can come back ticked after a change of
        // type. The rows are listed first because exclusions change ticks and visibility during
        // the loop below.
        if (isRuleRow(*it) && (*it)->checkState(0) == Qt::Checked)
            rows << *it;
    }
    // One write, one undo step and one limit check for the whole command.
    m_bulkChange = true;
    QSet<QTreeWidgetItem *> parents;
    int count = 0;
    for (QTreeWidgetItem *row : qAsConst(rows)) {
        if (row->checkState(0) != Qt::Checked)
            continue; // unchecked meanwhile by an exclusion
        row->setCheckState(0, Qt::Unchecked);
        parents.insert(row->parent());
        setRowEditorsEnabled(row, false);
        checkedItems.remove(row);
        if (row->type() == VerifyColumnRuleRow)
            applyExclusions(row);
        ++count;
    }
    m_bulkChange = false;
    // Each heading is updated once, however many of its rules were unticked.
    for (QTreeWidgetItem *parent : qAsConst(parents))
        updateSummaryText(parent);
    validateLimits();
    // With nothing ticked there is no signal, and so no edit without a change.
    if (count > 0) {
        emitNumChecked();
        emit contentChanged();
    }
}

void VerifyRulesWidget::collapseAll()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(false);
    }
    // The Columns heading is opened again so the list of columns stays visible; the Dataset
    // heading remains closed.
    if (columnsItem)
        columnsItem->setExpanded(true);
    updateGeometry();
}

void VerifyRulesWidget::expandEverything()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    // Every column makes its editors while still collapsed (placing a cell widget in a row
    // on screen costs a walk over the rows shown), then the whole tree opens at once.
    for (int c = 0; columnsItem && c < columnsItem->childCount(); ++c)
        onItemExpanded(columnsItem->child(c));
    expandAll();
    updateGeometry();
}

// Expects a Dataset heading or a column row. The former summary is cut off at the last " [" before
// the new one is added: "Dataset [1 rule active]" is cut to "Dataset" and becomes "Dataset [2
// rules active]". A column also names its type.
void VerifyRulesWidget::updateSummaryText(QTreeWidgetItem *row)
{
    if (!row)
        return;
    // The new text and font would otherwise run onItemChanged again.
    const QSignalBlocker blocker(this);
    int active = 0;
    for (int i = 0; i < row->childCount(); ++i) {
        if (isRuleRow(row->child(i)) && isActive(row->child(i)))
            ++active;
    }
    QString text = row->text(0);
    const int cut = text.lastIndexOf(QStringLiteral(" ["));
    if (cut >= 0)
        text.truncate(cut);
    QString typePart;
    QTreeWidgetItem *first = row->child(0);
    if (first && first->type() == VerifyColumnTypeRow)
        typePart = tr("Type=%1, ").arg(verifyColumnTypeName(columnTypeOf(row)));
    text += tr(" [%1%2 %3 active]")
                .arg(typePart)
                .arg(active)
                .arg(active == 1 ? tr("rule") : tr("rules"));
    row->setText(0, text);
    QFont font = row->font(0);
    font.setWeight(active < 1 ? QFont::Normal : QFont::Bold);
    row->setFont(0, font);
}

// The text colour is the only record of a conflict, so the answer is as recent as the last
// validateLimits.
bool VerifyRulesWidget::isLimitConflict(QTreeWidgetItem *row)
{
    const QBrush brush = row ? row->foreground(0) : QBrush();
    return brush.style() != Qt::NoBrush && brush.color() == ConflictColour;
}

void VerifyRulesWidget::setLimitConflict(QTreeWidgetItem *row, bool conflict)
{
    if (!row)
        return;
    // The colour change emits itemChanged, and onItemChanged would call validateLimits again from
    // within itself.
    const QSignalBlocker blocker(this);
    row->setForeground(0, conflict ? QBrush(ConflictColour) : QBrush());
}

// Goes over all rows once, collecting the limit rows by code and counting the active rules, then
// compares the pairs. Must run after any change of a tick, value or column type, as the conflict
// colours and the border depend on it.
void VerifyRulesWidget::validateLimits()
{
    // The rule codes of a lower limit and its upper limit, and the type both values are converted
    // to for the comparison.
    struct Pair {
        int minimum;
        int maximum;
        QVariant::Type compare;
    };
    static const Pair DatasetPairs[] = {{1, 2, QVariant::Int}, {3, 4, QVariant::Int}};
    static const Pair ColumnPairs[] = {{9, 10, QVariant::Double},
                                       {11, 12, QVariant::Int},
                                       {13, 14, QVariant::Date},
                                       {15, 16, QVariant::Int}};
    // The value a limit row is compared by: its editor's, or the stored one before the
    // column's editors exist.
    auto limitValue = [this](QTreeWidgetItem *row) {
        return itemWidget(row, 1) ? ruleValue(row) : pendingRule(row).value;
    };
    auto check = [&](QTreeWidgetItem *minimum, QTreeWidgetItem *maximum, QVariant::Type type) {
        // Starts without conflict, so the colour is removed as soon as a limit is unticked or
        // missing. Equal limits are allowed: 5 and 5 pass, 6 and 5 conflict.
        bool conflict = false;
        if (minimum && maximum && minimum->checkState(0) == Qt::Checked &&
            maximum->checkState(0) == Qt::Checked) {
            const QVariant low = limitValue(minimum);
            const QVariant high = limitValue(maximum);
            if (type == QVariant::Double)
                conflict = low.toDouble() > high.toDouble();
            else if (type == QVariant::Date)
                conflict = low.toDate() > high.toDate();
            else
                conflict = low.toInt() > high.toInt();
        }
        setLimitConflict(minimum, conflict);
        setLimitConflict(maximum, conflict);
    };

    int active = 0;
    QHash<int, QTreeWidgetItem *> datasetRows;
    QHash<QTreeWidgetItem *, QHash<int, QTreeWidgetItem *>> columnRows;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem *row = *it;
        if (!isRuleRow(row))
            continue;
        if (isActive(row))
            ++active;
        if (row->type() == VerifyDatasetRuleRow) {
            const int code = rowCode(row, VerifyNoDatasetRule);
            // These bounds, and those for the column codes below, must cover every code in the two
            // tables; a pair outside them would never be compared.
            if (code >= 1 && code <= 4)
                datasetRows.insert(code, row);
        } else {
            QHash<int, QTreeWidgetItem *> &codes = columnRows[row->parent()];
            const int code = rowCode(row, VerifyNoColumnRule);
            if (code >= 9 && code <= 16)
                codes.insert(code, row);
        }
    }
    for (const Pair &pair : DatasetPairs)
        check(datasetRows.value(pair.minimum), datasetRows.value(pair.maximum), pair.compare);
    for (auto it = columnRows.cbegin(); it != columnRows.cend(); ++it) {
        // A code the column has no row for gives a null row, which check and setLimitConflict both
        // accept.
        for (const Pair &pair : ColumnPairs)
            check(it.value().value(pair.minimum), it.value().value(pair.maximum), pair.compare);
    }
    // Hidden rules are not counted, so the border can appear although checkedCount() is above
    // zero.
    noneChecked = active == 0;
    viewport()->update();
}

// Only reports that the user is busy with a watched widget; the event itself goes on to the base
// class.
bool VerifyRulesWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        emit userInteraction();
        break;
    default:
        break;
    }
    return QTreeWidget::eventFilter(watched, event);
}

QSize VerifyRulesWidget::sizeHint() const
{
    // Every row as the tree is expanded now, and every column at its widest, so that the
    // panel opens showing the tree's content rather than a scrolled corner of it; the height
    // at most the screen's.
    auto *self = const_cast<VerifyRulesWidget *>(this);
    int rows = 0;
    for (QTreeWidgetItemIterator it(self); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        bool shown = !row->isHidden();
        // One collapsed or hidden ancestor is enough to leave the row out of the height.
        for (const QTreeWidgetItem *up = row->parent(); up && shown; up = up->parent())
            shown = up->isExpanded() && !up->isHidden();
        if (shown)
            rows += indexRowSizeHint(indexFromItem(row));
    }
    int width = 0;
    for (int column = 0; column < columnCount(); ++column)
        width += qMax(header()->sectionSizeHint(column), sizeHintForColumn(column));
    const int frame = 2 * frameWidth();
    // Room for both scroll bars is added whether or not they are shown, so that one appearing does
    // not cover any content.
    QSize hint(width + frame + verticalScrollBar()->sizeHint().width(),
               rows + header()->sizeHint().height() + frame +
                   horizontalScrollBar()->sizeHint().height());
    // A height of zero or less is taken as unknown, and the hint is then not limited.
    const int screenHeight = availableScreenHeight(this);
    if (screenHeight > 0)
        hint.setHeight(qMin(hint.height(), screenHeight));
    return hint.expandedTo(QTreeWidget::sizeHint());
}

QSize VerifyRulesWidget::minimumSizeHint() const
{
    QSize minimum = QTreeWidget::minimumSizeHint();
    const int screenHeight = availableScreenHeight(this);
    // Asks for the content's height, but for no more than two fifths of the screen. On a screen of
    // 1000 pixels, content of 300 gives 300 and content of 900 gives 400; the base class's minimum
    // still applies when it is larger.
    if (screenHeight > 0)
        minimum.setHeight(qMax(minimum.height(), qMin(sizeHint().height(), screenHeight * 2 / 5)));
    return minimum;
}

void VerifyRulesWidget::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so that the border lies on top of them.
    QTreeWidget::paintEvent(event);
    if (!isEnabled() || !noneChecked)
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(ConflictColour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and height. In
    // a view 200 wide the rectangle starts at 1 and is 197 wide, so its right edge is drawn at 198
    // and one pixel stays free on both sides.
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}
