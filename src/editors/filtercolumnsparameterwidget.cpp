/*
 * Edits a filter: a table of terms (column, operator, value), a combo to keep or remove matches, a
 * combo for AND or OR, and a summary line. updateFromParameter loads the option and the source's
 * columns into the table through setTerms. A change comes back as contentChanged to onChanged, and
 * value() reads the rows into a FilterTerms again. Rows work with column numbers and terms with
 * column references; two hashes translate between them. A reference without a number stays stored
 * on its cell, so that a refresh does not lose it.
 */
#include "editors/filtercolumnsparameterwidget.h"

#include "app/busycursor.h"
#include "data/compareoperators.h"
#include "data/dataset.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "editors/buttonrow.h"
#include "editors/keptcolumn.h"
#include "transform/parameter.h"
#include "transform/records/filterterms.h"
#include "transform/sourceitem.h"
#include "widgets/balloontip.h"
#include "widgets/celldelegates.h"
#include "widgets/signalblocker.h"
#include "widgets/singlecolumnfilteredwidget.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{

// The most terms the summary spells out before it ends in an ellipsis.
const int SummaryParts = 9;
// On a column cell: the reference the row keeps while its column is not shown, and the text
// of the chooser's extra entry for it.
const int KeptRefRole = Qt::UserRole + 1;
const int KeptTextRole = Qt::UserRole + 2;
const Qt::ItemFlags EditableFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;

bool isKept(const QTableWidgetItem *columnItem, int keptIndex)
{
    // Both tests are needed. The cell still carries the reference after the user has picked
    // another column, so that the extra entry stays on offer; only the choice tells whether it is
    // in use. keptIndex is the number of names: with "<Any>", A and B it is 3, one past the last
    // name.
    return columnItem && columnItem->data(KeptRefRole).isValid() &&
           ComboCellDelegate::choice(columnItem) == keptIndex;
}

// The value cell takes input only for operators that use a value.
void setValueEnabled(QTableWidgetItem *value, int op)
{
    // For a unary operator the cell is neither enabled nor editable, but its text is left in
    // place, so going back to an operator with a value brings the old value back.
    const Qt::ItemFlags flags =
        isUnaryCompareOperator(toCompareOperator(op)) ? Qt::ItemIsSelectable : EditableFlags;
    // Each write of the flags makes the table emit itemChanged, so equal flags are not written
    // again.
    if (value && value->flags() != flags)
        value->setFlags(flags);
}

} // namespace

// The column cells: drawn as the chooser's filter button and column box; the editor is a
// column chooser over the table's names (and the row's kept entry, when it has one).
class FilterColumnDelegate : public QStyledItemDelegate
{
public:
    explicit FilterColumnDelegate(FilterColumnsTableWidget *table)
        : QStyledItemDelegate(table), m_table(table)
    {
    }

    void setFilterIcon(const QIcon &icon) { m_filterIcon = icon; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const QTableWidgetItem *cell = m_table->item(index.row(), index.column());
        QStringList names = m_table->m_names;
        QStringList examples = m_table->m_examples;
        const bool kept = cell && cell->data(KeptRefRole).isValid();
        if (kept) {
            // Appended last, the entry gets the index m_names.size(), which is the choice setRow
            // stores for a kept reference.
            names << cell->data(KeptTextRole).toString();
            examples << QString();
        }
        auto *chooser = new SingleColumnFilteredWidget(parent, true);
        chooser->setColumns(names, examples, ComboCellDelegate::choice(cell));
        chooser->setHighlightFirstItem(false);
        chooser->setComboToolTip(toolTip(cell));
        chooser->setAutoFillBackground(true);
        // createEditor is const, while commitData is a signal and so a non-const member; the cast
        // makes it possible to emit it from the lambda.
        auto *self = const_cast<FilterColumnDelegate *>(this);
        // A choice is committed at once, not only when the editor closes, so the option and the
        // summary follow it while the chooser is still open.
        connect(chooser, &SingleColumnFilteredWidget::currentIndexChanged, self,
                [self, chooser] { emit self->commitData(chooser); });
        forwardOpeningClick(chooser);
        return chooser;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(editor);
        if (!chooser)
            return;
        // Without the block, loading the row's choice would come back as currentIndexChanged and
        // be committed as if the user had made it.
        const QSignalBlocker blocker(chooser);
        chooser->setCurrentIndex(index.data(CellChoiceRole).toInt());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *chooser = qobject_cast<SingleColumnFilteredWidget *>(editor);
        // A choice in the type-ahead box counts even when the editor closes before the box
        // hands it over (Return moves on to the next cell first).
        const int chosen = chooser ? chooser->pendingIndex() : -1;
        // A negative index means there is no choice to store, and the cell keeps what it had.
        if (chosen < 0)
            return;
        // Text and number are set in one call, so the table reports one change and nobody sees the
        // new text with the old number. The roles of the kept reference are not in the map and
        // stay on the cell.
        model->setItemData(
            index, {{Qt::DisplayRole, chooser->itemText(chosen)}, {CellChoiceRole, chosen}});
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        // Inside the current cell's frame (paintControlCellPanel).
        editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        paintControlCellPanel(painter, opt);
        // The chooser's layout: a square filter button, then the column box.
        const QRect inner = opt.rect.adjusted(1, 1, -1, -1);
        // The button is as wide as the inner area is high. In a cell 24 pixels high, side is 22:
        // the button covers the offsets 1 to 22 from the left edge, and the column box starts at
        // side + 2 = 24.
        const int side = inner.height();
        QStyleOptionToolButton button;
        button.direction = opt.direction;
        button.palette = opt.palette;
        button.fontMetrics = opt.fontMetrics;
        // Only the enabled state is taken over from the cell, so a selected or hovered row does
        // not change the look of the button.
        button.state = (opt.state & QStyle::State_Enabled) | QStyle::State_Raised;
        button.rect = QRect(inner.left(), inner.top(), side, side);
        button.subControls = QStyle::SC_ToolButton;
        button.icon = m_filterIcon;
        button.iconSize = QSize(16, 16);
        button.toolButtonStyle = Qt::ToolButtonIconOnly;
        style->drawComplexControl(QStyle::CC_ToolButton, &button, painter, opt.widget);
        QStyleOptionViewItem box = opt;
        box.rect = opt.rect.adjusted(side + 2, 0, 0, 0);
        paintComboCell(painter, box, opt.text);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event && event->type() == QEvent::ToolTip) {
            // The text is worked out at each request, because it depends on whether the cell's
            // present choice is the kept entry.
            QToolTip::showText(event->globalPos(),
                               toolTip(m_table->item(index.row(), index.column())), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    QString toolTip(const QTableWidgetItem *cell) const
    {
        if (isKept(cell, m_table->m_names.size()))
            return FilterColumnsTableWidget::tr(
                "The column of this term is not among the input's columns (yet). It is kept "
                "until you choose another column.");
        return FilterColumnsTableWidget::tr("The column(s) to filter by.");
    }

    FilterColumnsTableWidget *m_table;
    QIcon m_filterIcon;
};

FilterColumnsTableWidget::FilterColumnsTableWidget(QWidget *parent) : TableWidget(parent, true)
{
    setInsertAddsRow(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(3);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Column")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Op.")));
    setHorizontalHeaderItem(2, new QTableWidgetItem(tr("Value")));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
    // The operator cells store int(CompareOperator) as their choice among these texts, so the list
    // has to follow the order of the enum's values.
    for (CompareOperator op : compareOperators(true))
        m_operatorTexts << compareOperatorName(op, true);
    m_columnDelegate = new FilterColumnDelegate(this);
    m_columnDelegate->setFilterIcon(themedIcon(QStringLiteral("filter@2x.png")));
    setItemDelegateForColumn(0, m_columnDelegate);
    m_operatorDelegate =
        new ComboCellDelegate(this, m_operatorTexts, tr("The filter operation."), true);
    setItemDelegateForColumn(1, m_operatorDelegate);
    setItemDelegateForColumn(
        2, new TextCellDelegate(
               this, tr("The term you wish to filter on (whitespace sensitive).\nYou can use "
                        "column variables. e.g. $(1) to reference the first column value.\nSee "
                        "'Column variables' in the help.")));
    // A user's edit of a cell (through its editor) is one change of the terms.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *changed) {
        // Of the three columns, only the operator decides whether the value cell takes input.
        if (changed && changed->column() == 1) {
            SignalBlocker blocker;
            // Changing the flags of the value cell would emit itemChanged again and announce one
            // edit twice. The block has to end before contentChanged, which this same object
            // emits.
            blocker.block(this);
            setValueEnabled(item(changed->row(), 2), ComboCellDelegate::choice(changed));
        }
        emit contentChanged();
    });
}

FilterColumnsTableWidget::~FilterColumnsTableWidget() = default;

void FilterColumnsTableWidget::updateColumnIcons()
{
    m_columnDelegate->setFilterIcon(themedIcon(QStringLiteral("filter@2x.png")));
    updateIcons();
    // The filter buttons are drawn by the delegate and are not widgets, so the new icon appears
    // only when the cells are painted again.
    viewport()->update();
}

void FilterColumnsTableWidget::setTerms(const QStringList &columnNames,
                                        const QStringList &columnExamples,
                                        const QList<ColumnCondition> &terms,
                                        const QHash<ColumnRef, ColumnNumber> &numbers,
                                        const QStringList &missingTexts)
{
    // setRow looks columns up in these hashes and in m_names, so all of them are filled before the
    // first row is set.
    m_numbersByRef = numbers;
    m_refsByNumber.clear();
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        m_refsByNumber.insert(it.value().value(), it.key());
    // "<Any>" takes index 0, which makes a column's number its index in this list: with the
    // columns A and B, number 2 finds B.
    m_names = QStringList{tr("<Any>")} + columnNames;
    m_examples = columnExamples;
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        setRowCount(0);
        setRowCount(terms.size());
        // missingTexts runs parallel to the terms; if it is shorter, value() gives an empty text
        // and setRow falls back to a general label.
        for (int row = 0; row < terms.size(); ++row)
            setRow(row, terms.at(row), missingTexts.value(row));
    }
    scrollToTop();
    onOperatorChanged();
}

void FilterColumnsTableWidget::setRow(int row, const ColumnCondition &term,
                                      const QString &missingText)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalBlocker blocker;
    // The cells go in one by one, and a listener to itemChanged would otherwise read a row that is
    // only partly filled.
    blocker.block(this);
    const ColumnRef column = term.column();
    // Zero has two meanings here: "<Any>" for a null reference, and "no such column" for a
    // reference the hash lacks. The next test tells them apart by looking at the reference as
    // well.
    const int number = column.isNull() ? 0 : m_numbersByRef.value(column).value();
    auto *columnItem = new QTableWidgetItem;
    if (!column.isNull() && number == 0) {
        // The chooser offers the kept reference as one extra entry after the names.
        const QString text = missingText.isEmpty() ? missingColumnLabel(QString()) : missingText;
        columnItem->setText(text);
        columnItem->setData(CellChoiceRole, m_names.size());
        // The reference itself goes along with the cell, so terms() can return it unchanged
        // although no column number stands for it.
        columnItem->setData(KeptRefRole, column.toVariant());
        columnItem->setData(KeptTextRole, text);
    } else {
        columnItem->setText(m_names.value(number));
        columnItem->setData(CellChoiceRole, number);
    }
    columnItem->setFlags(EditableFlags);
    setItem(row, 0, columnItem);
    QTableWidgetItem *operatorItem = m_operatorDelegate->newItem(int(term.compareOperator()));
    operatorItem->setFlags(EditableFlags);
    setItem(row, 1, operatorItem);
    auto *valueItem = new QTableWidgetItem(term.value());
    valueItem->setFlags(EditableFlags);
    setValueEnabled(valueItem, int(term.compareOperator()));
    setItem(row, 2, valueItem);
}

QList<ColumnCondition> FilterColumnsTableWidget::terms() const
{
    QList<ColumnCondition> list;
    list.reserve(rowCount());
    // A row that lacks one of its cells adds nothing, so the list can be shorter than the table.
    for (int row = 0; row < rowCount(); ++row)
        appendTerm(row, &list);
    return list;
}

bool FilterColumnsTableWidget::appendTerm(int row, QList<ColumnCondition> *list) const
{
    const QTableWidgetItem *columnItem = item(row, 0);
    const QTableWidgetItem *operatorItem = item(row, 1);
    const QTableWidgetItem *valueItem = item(row, 2);
    if (!columnItem || !operatorItem || !valueItem)
        return false;
    // A kept row must not be looked up by its number. Its choice is m_names.size(), which belongs
    // to no column, so the lookup would give a null reference and turn the term into one on
    // "<Any>".
    const ColumnRef column = isKept(columnItem, m_names.size())
                                 ? ColumnRef::fromVariant(columnItem->data(KeptRefRole))
                                 : columnRefForNumber(ComboCellDelegate::choice(columnItem));
    *list << ColumnCondition(column, toCompareOperator(ComboCellDelegate::choice(operatorItem)),
                             valueItem->text());
    return true;
}

ColumnRef FilterColumnsTableWidget::columnRefForNumber(int n) const
{
    // A number that belongs to no column also gives a null reference, the same as 0 does.
    return n == 0 ? ColumnRef() : m_refsByNumber.value(n);
}

QString FilterColumnsTableWidget::copyText() const
{
    QList<QStringList> rows;
    // Each term is written as the three cells that appendTermsText reads back: column number,
    // operator number and value. A term on column 2 with operator number 1 and the value x gives
    // 2, 1, x.
    for (const ColumnCondition &term : terms()) {
        const int number = term.column().isNull() ? 0 : m_numbersByRef.value(term.column()).value();
        rows << QStringList{QString::number(number), QString::number(int(term.compareOperator())),
                            term.value()};
    }
    return delimitedClipboardText(rows);
}

bool FilterColumnsTableWidget::appendTermsText(const QString &text)
{
    // Returns false when nothing was added: for an empty text, while adding is disabled, or when
    // the text holds no rows.
    if (text.isEmpty() || !m_addEnabled)
        return false;
    BusyCursor busy;
    const QList<QStringList> data = delimitedClipboardRows(text);
    if (data.isEmpty())
        return false;
    // The width of the first line decides how all lines are read: three or more cells are column,
    // operator and value, two are column and value, and one is the value alone. Each line is
    // indexed by this width, so the lines have to be equally long.
    const int columns = data.first().size();
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        const int first = rowCount();
        QList<ColumnCondition> lastTerm;
        // What a line does not give is taken from the term before it, for the first line from the
        // table's last row. With a last row on column 2, pasting the lines a and b adds two terms
        // on column 2 with the same operator and the values a and b. An empty table starts from a
        // default term, as onAdd does.
        ColumnCondition last;
        if (first > 0 && appendTerm(first - 1, &lastTerm))
            last = lastTerm.first();
        // A kept reference of the last row carries over as a kept reference.
        const QTableWidgetItem *lastColumn = first > 0 ? item(first - 1, 0) : nullptr;
        const QString lastMissing =
            lastColumn ? lastColumn->data(KeptTextRole).toString() : QString();
        int row = first;
        // All rows are made before they are filled, because setRow ignores a row number beyond the
        // end of the table.
        setRowCount(first + data.size());
        for (const QStringList &cells : data) {
            ColumnCondition term = last;
            if (columns >= 2)
                term.setColumn(columnRefForNumber(textToInt(cells.at(0), false, true)));
            if (columns >= 3) {
                term.setCompareOperator(toCompareOperator(textToInt(cells.at(1), true)));
                term.setValue(cells.at(2));
            } else {
                // With two cells this is the second one, after the column; with one cell it is the
                // only one.
                term.setValue(cells.at(columns - 1));
            }
            // Only a column carried over from the last row can be a kept one. A pasted number
            // yields either a reference that the hash knows or a null one, and neither needs the
            // label.
            const bool kept = !term.column().isNull() && !m_numbersByRef.contains(term.column());
            setRow(row++, term, kept ? lastMissing : QString());
            last = term;
        }
    }
    // The table's signals were blocked while the rows were filled, so contentChanged is emitted
    // after the block, once for the whole paste.
    onOperatorChanged();
    updateGeometry();
    emit contentChanged();
    return true;
}

void FilterColumnsTableWidget::onOperatorChanged()
{
    // Rows filled under a block emit no itemChanged, so the handler that adjusts the value cell
    // did not run for them; this pass catches up for the whole table.
    SignalBlocker blocker;
    blocker.block(this);
    for (int row = 0; row < rowCount(); ++row) {
        if (const QTableWidgetItem *operatorItem = item(row, 1))
            setValueEnabled(item(row, 2), ComboCellDelegate::choice(operatorItem));
    }
}

void FilterColumnsTableWidget::onAdd()
{
    if (!m_addEnabled)
        return;
    {
        SignalBlocker blocker;
        blocker.block(this);
        const int row = rowCount();
        insertRow(row);
        setRow(row, ColumnCondition());
        // The signals that the table emits for the new row and its focus are dropped inside this
        // block. The contentChanged below makes up for them: the editor's onChanged then refreshes
        // the buttons too.
        focusNewRow(row);
    }
    updateGeometry();
    emit contentChanged();
}

void FilterColumnsTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidget::paintEvent(event);
    // Drawn after the base class, so the prompt lies on top of the table.
    paintEmptyPrompt(tr("Add filter terms"), true);
}

FilterColumnsParameterWidget::FilterColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const ButtonRow row(this);
    QVBoxLayout *layout = row.column();
    QHBoxLayout *buttons = row.row();
    const QString insertKey = nativeKeyText(Qt::Key_Insert);
    const QString deleteKey = nativeKeyText(Qt::Key_Delete);
    m_commands.add = row.add(tr("Add a filter. (%1)").arg(insertKey));
    m_commands.remove = row.add(tr("Remove selected filter term(s). (%1)").arg(deleteKey));
    m_commands.copy = row.add(tr("Copy filter terms to the clipboard."));
    m_commands.paste =
        row.add(tr("Paste in filter terms from the clipboard. Click the ? button for details."));
    m_commands.clear = row.add(tr("Remove all filter term(s)."));
    buttons->addStretch();
    m_keepCombo = new QComboBox(this);
    m_keepCombo->addItems({tr("Keep"), tr("Remove")});
    m_keepCombo->setToolTip(tr("Choose whether to keep or remove matches."));
    m_matchCombo = new QComboBox(this);
    m_matchCombo->addItems({tr("Matching all (AND)"), tr("Matching any (OR)")});
    m_matchCombo->setToolTip(
        tr("Choose whether *all* filter terms have to match (e.g. terms 1 AND 2 AND 3) or *any* "
           "filter term to match (e.g. terms 1 OR 2 OR 3)."));
    for (QComboBox *combo : {m_keepCombo, m_matchCombo}) {
        combo->setAttribute(Qt::WA_MacSmallSize);
        installWheelFocusFilter(combo);
        buttons->addWidget(combo);
    }
    layout->addLayout(buttons);
    m_table = new FilterColumnsTableWidget(this);
    installSelfEventFilter(m_table);
    layout->addWidget(m_table);
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setToolTip(tr("Summary of current filter."));
    QFont font = m_summaryLabel->font();
    font.setItalic(true);
    m_summaryLabel->setFont(font);
    m_summaryLabel->setAlignment(Qt::AlignHCenter);
    m_summaryLabel->setWordWrap(true);
    // Column names are data: never read as markup.
    m_summaryLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summaryLabel);

    // The widgets are filled before any signal is connected, so that building the editor does not
    // write the option back.
    updateFromParameter();
    updateTheme();

    // This editor has no up and down buttons; they stay null and are passed over.
    m_commands.connectTo(m_table);
    connect(m_keepCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_matchCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &TableWidget::contentChanged, this, &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &FilterColumnsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
    updateSummary();
}

void FilterColumnsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    QStringList names;
    {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_keepCombo);
        blocker.block(m_matchCombo);
        blocker.block(m_table);
        const FilterTerms filter = filterTermsFromVariant(shownValue());
        QStringList examples;
        QHash<ColumnRef, ColumnNumber> numbers;
        // While the source is not ready, the names and numbers stay empty. A term on a column then
        // shows as a kept entry, and value() still returns its reference, so loading the editor
        // early loses nothing.
        if (sourceReady()) {
            names = m_parameter->sourceNode()->columnNames();
            examples = m_parameter->sourceNode()->columnValuesText(3, 20);
            numbers = m_parameter->columnNumbersByRef();
        }
        m_keepCombo->setCurrentIndex(filter.keep ? 0 : 1);
        m_matchCombo->setCurrentIndex(filter.matchAny ? 1 : 0);
        QStringList missing;
        // One text for each term keeps this list in step with filter.terms, since setTerms pairs
        // the two by row.
        for (const ColumnCondition &term : filter.terms)
            missing << missingColumnText(m_parameter, term.column());
        m_table->setTerms(names, examples, filter.terms, numbers, missing);
    }
    const bool editable = mayWrite();
    // The table's enabled state comes first, because updateButtons and updateMatchType read it to
    // learn whether editing is allowed.
    m_table->setEnabled(editable);
    m_keepCombo->setEnabled(editable);
    // Without column names a new row could offer nothing but "<Any>", so adding waits for the
    // source.
    m_table->setAddEnabled(editable && !names.isEmpty());
    updateButtons();
    updateMatchType();
    updateSummary();
    rememberSourceState();
}

void FilterColumnsParameterWidget::updateButtons()
{
    const bool editable = m_table->isEnabled();
    m_commands.add->setEnabled(m_table->addEnabled());
    // Pasted column numbers need the source's columns; without them they would all widen
    // to "<Any>".
    m_commands.paste->setEnabled(m_table->addEnabled());
    // Enabled whatever the selection (a click with no row selected removes nothing): a
    // button that came and went with it would move every Tab stop after it by one.
    m_commands.remove->setEnabled(editable && m_table->rowCount() > 0);
    m_commands.clear->setEnabled(editable && m_table->rowCount() > 0);
    // Copying does not change the option, so it depends on the rows alone and not on whether the
    // option may be written.
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
}

bool FilterColumnsParameterWidget::interactionInProgress() const
{
    // An open list in either combo, or in a column or operator cell, counts as interaction. Column
    // 2 is not asked, as its cells edit plain text.
    return (m_keepCombo->view() && m_keepCombo->view()->isVisible()) ||
           (m_matchCombo->view() && m_matchCombo->view()->isVisible()) ||
           m_table->isCellPopupVisible(0) || m_table->isCellPopupVisible(1);
}

void FilterColumnsParameterWidget::updateTheme()
{
    m_commands.updateIcons();
    m_table->updateColumnIcons();
}

QVariant FilterColumnsParameterWidget::value() const
{
    FilterTerms filter;
    // These index tests mirror the ones in updateFromParameter: index 0 is "Keep", and index 1 of
    // the other combo is OR. The order of the entries can change only together with both places.
    filter.keep = m_keepCombo->currentIndex() == 0;
    filter.matchAny = m_matchCombo->currentIndex() == 1;
    filter.terms = m_table->terms();
    return filterTermsToVariant(filter);
}

void FilterColumnsParameterWidget::onChanged()
{
    // The option is written first because updateSummary reads the terms from the parameter, not
    // from the table.
    updateParameter();
    updateButtons();
    updateMatchType();
    emit parameterValueChanged(true);
    updateSummary();
}

void FilterColumnsParameterWidget::onSelectionChanged()
{
    updateButtons();
}

void FilterColumnsParameterWidget::updateMatchType()
{
    const bool editable = m_table->isEnabled();
    // With fewer than two terms AND and OR give the same result, so the combo is enabled from the
    // second row on.
    m_matchCombo->setEnabled(editable && m_table->rowCount() > 1);
    // Two rows is the point where the choice starts to matter, so the tip is tied to exactly that
    // count.
    if (m_matchCombo->isEnabled() && m_table->rowCount() == 2)
        showTipOnce(m_matchCombo, nullptr, QStringLiteral("tip_filter_all_any"), tr("Match type"),
                    tr("Choose to match all or any filter terms."), QString(), 20000, true, true,
                    false);
}

void FilterColumnsParameterWidget::updateSummary()
{
    // While the source is not ready, the label keeps the text it had.
    if (!sourceReady())
        return;
    const Dataset *data = m_parameter->sourceNode()->dataset();
    const FilterTerms filter = m_parameter->filterTerms();
    if (filter.terms.isEmpty()) {
        m_summaryLabel->setText(tr("No filter terms"));
        return;
    }
    QStringList parts;
    for (const ColumnCondition &term : filter.terms) {
        const ColumnRef column = term.column();
        ColumnIndex index;
        if (!column.isNull()) {
            index = data ? data->columnIndexForRef(column) : ColumnIndex();
            // A term whose column the data lacks is left out of the summary. With no dataset the
            // index is invalid too, so the use of data further down is reached only when it is not
            // null. A term on "<Any>" needs no index and gets past this test.
            if (!index.isValid())
                continue;
        }
        // The test comes after the skipped terms, so only terms that can be shown count. Nine of
        // them appear in full; ten give nine parts and the ellipsis.
        if (parts.size() == SummaryParts) {
            parts << QString(QChar(0x2026));
            break;
        }
        const QString columnText = column.isNull() ? tr("<Any>") : data->columnName(index);
        const QString symbol = compareOperatorName(term.compareOperator(), true);
        if (isUnaryCompareOperator(term.compareOperator()))
            parts << QStringLiteral("(%1 %2)").arg(columnText, symbol);
        else
            parts << QStringLiteral("(%1 %2 '%3')").arg(columnText, symbol, term.value());
    }
    // All strings go into one arg() call, so a "%1" inside a column name or a value is not taken
    // for a place marker. Two terms joined by AND read like: Keep (A ...) AND (B ...).
    m_summaryLabel->setText(QStringLiteral("%1 %2").arg(
        filter.keep ? tr("Keep") : tr("Remove"),
        parts.join(filter.matchAny ? QStringLiteral(" OR ") : QStringLiteral(" AND "))));
}
