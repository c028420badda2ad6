/*
 * Keeps a list of replace terms in the cell items of a table and stores it in an option.
 * setTerms() fills the items and terms() reads the list back out of them; no second copy is kept
 * here. Adding and pasting block the table's signals while they change cells, then emit
 * contentChanged() once, and the editor's onChanged() answers it by writing the option and
 * refreshing the buttons. updateFromParameter() goes the other way with signals blocked, so that
 * loading a list is not taken for an edit.
 */
#include "editors/replacetermsparameterwidget.h"

#include "app/busycursor.h"
#include "data/enumerations.h"
#include "data/numbertext.h"
#include "editors/buttonrow.h"
#include "transform/parameter.h"
#include "widgets/celldelegates.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Narrower than the default flags of a table item, which also allow dragging, dropping and
// checking.
const Qt::ItemFlags ReplaceTermsEditableFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;

// The find cell is editable only for the match types that use a text.
void setFindEnabled(QTableWidgetItem *find, int matchType)
{
    // Without the enabled flag the cell can't be edited, but its text stays in the item: terms()
    // still returns it, and it is usable again once the match type needs a text.
    const Qt::ItemFlags flags = replaceMatchTypeNeedsText(toReplaceMatchType(matchType))
                                    ? ReplaceTermsEditableFlags
                                    : Qt::ItemIsSelectable;
    // setFlags() reports an item change even when the flags are the same, so equal flags are
    // skipped. The item is null for a row whose cells are not filled yet.
    if (find && find->flags() != flags)
        find->setFlags(flags);
}

} // namespace

ReplaceTableWidget::ReplaceTableWidget(QWidget *parent) : TableWidget(parent, true)
{
    setInsertAddsRow(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(3);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Match Type")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Replace")));
    setHorizontalHeaderItem(2, new QTableWidgetItem(tr("With")));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The delegate gets only names, while newItem() and choice() carry match type numbers, so the
    // position of a name in this list has to agree with the number of its type.
    for (int type : replaceMatchTypeValues())
        m_matchTypeNames << replaceMatchTypeName(type);
    m_matchDelegate = new ComboCellDelegate(this, m_matchTypeNames, tr("The match type."));
    setItemDelegateForColumn(0, m_matchDelegate);
    const QString variables = tr("\nYou can use column variables. e.g. $(1) to reference the "
                                 "first column value.\nSee 'Column variables' in the help.");
    setItemDelegateForColumn(1,
                             new TextCellDelegate(this, tr("The value to replace.") + variables));
    setItemDelegateForColumn(
        2, new TextCellDelegate(this, tr("The value to replace it with.") + variables));
    // A user's edit of a cell (through its editor) is one change of the list.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *changed) {
        // A new match type can enable or disable the find cell of its row. That changes a second
        // item, which without the blocker would come back here and emit contentChanged() twice for
        // one edit.
        if (changed && changed->column() == 0) {
            SignalBlocker blocker;
            blocker.block(this);
            setFindEnabled(item(changed->row(), 1), ComboCellDelegate::choice(changed));
        }
        emit contentChanged();
    });
    onComboChanged();
}

// Replaces all three items of the row; the table owns the new ones and deletes those they replace.
// A row outside the table is ignored, so the caller has to make the row first. Signals are
// blocked, so the caller also reports the change.
void ReplaceTableWidget::setRow(int row, const ReplaceTerm &term)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalBlocker blocker;
    blocker.block(this);
    setItem(row, 0, m_matchDelegate->newItem(term.matchType));
    auto *find = new QTableWidgetItem(term.find);
    find->setFlags(ReplaceTermsEditableFlags);
    setFindEnabled(find, term.matchType);
    setItem(row, 1, find);
    auto *with = new QTableWidgetItem(term.replace);
    with->setFlags(ReplaceTermsEditableFlags);
    setItem(row, 2, with);
}

void ReplaceTableWidget::setTerms(const QList<ReplaceTerm> &terms)
{
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        // Going through zero rows drops the old items and the selection; the new rows have no
        // items until setRow() fills them.
        setRowCount(0);
        setRowCount(terms.size());
        for (int row = 0; row < terms.size(); ++row)
            setRow(row, terms.at(row));
    }
    onComboChanged();
    scrollToTop();
}

// A row lacking any of its three items is skipped, so the list can be shorter than rowCount() and
// an index in it need not be a table row.
QList<ReplaceTerm> ReplaceTableWidget::terms() const
{
    QList<ReplaceTerm> list;
    list.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *match = item(row, 0);
        const QTableWidgetItem *find = item(row, 1);
        const QTableWidgetItem *with = item(row, 2);
        if (!match || !find || !with)
            continue;
        ReplaceTerm term;
        term.matchType = toReplaceMatchType(ComboCellDelegate::choice(match));
        term.find = find->text();
        term.replace = with->text();
        list << term;
    }
    return list;
}

QString ReplaceTableWidget::copyText() const
{
    QList<QStringList> rows;
    for (const ReplaceTerm &term : terms())
        rows << QStringList{QString::number(term.matchType), term.find, term.replace};
    return delimitedClipboardText(rows);
}

bool ReplaceTableWidget::appendTermsText(const QString &text)
{
    if (text.isEmpty())
        return false;
    BusyCursor busy;
    const QList<QStringList> data = delimitedClipboardRows(text);
    if (data.isEmpty())
        return false;
    // The width of the first row decides how all pasted rows are read.
    const int columns = data.first().size();
    {
        SignalBlocker blocker;
        blocker.block(this);
        UpdateBlocker updates(this);
        const QList<ReplaceTerm> current = terms();
        // Supplies the parts a pasted row lacks: first from the table's last term, then from the
        // row pasted before. If the table ends with type t, find x, replacement y, pasting the
        // single cells a and b adds (t, a, y) and (t, b, y). An empty table starts from a default
        // term.
        ReplaceTerm last = current.isEmpty() ? ReplaceTerm() : current.last();
        // Taken before the table grows, and from the table rather than from the term list, which
        // may have skipped rows.
        int row = rowCount();
        setRowCount(row + data.size());
        for (const QStringList &cells : data) {
            ReplaceTerm term = last;
            if (columns >= 3) {
                term.matchType = toReplaceMatchType(textToInt(cells.at(0), true));
                term.find = cells.at(1);
                term.replace = cells.at(2);
            } else if (columns == 2) {
                term.find = cells.at(0);
                term.replace = cells.at(1);
            } else {
                term.find = cells.at(0);
            }
            setRow(row++, term);
            last = term;
        }
    }
    onComboChanged();
    updateGeometry();
    // Sent after the blocker's scope has ended, since it would be lost inside it. The whole paste
    // is one change, however many rows it adds.
    emit contentChanged();
    return true;
}

// Brings the find cell of each row in line with its match type. Signals are blocked because this
// follows from the list's content and is no edit of its own.
void ReplaceTableWidget::onComboChanged()
{
    SignalBlocker blocker;
    blocker.block(this);
    for (int row = 0; row < rowCount(); ++row) {
        if (const QTableWidgetItem *match = item(row, 0))
            setFindEnabled(item(row, 1), ComboCellDelegate::choice(match));
    }
}

void ReplaceTableWidget::onAdd()
{
    {
        // Also holds back the selection signal caused by focusing the new row. The buttons still
        // catch up, because contentChanged() below leads to onChanged(), which calls
        // onSelectionChanged().
        SignalBlocker blocker;
        blocker.block(this);
        const int row = rowCount();
        insertRow(row);
        setRow(row, ReplaceTerm());
        scrollToBottom();
        focusNewRow(row);
        onComboChanged();
    }
    updateGeometry();
    emit contentChanged();
}

void ReplaceTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidget::paintEvent(event);
    // Painted after the base class so that the prompt is not covered by the table's own painting.
    paintEmptyPrompt(tr("Add replace terms"), true);
}

ReplaceTermsParameterWidget::ReplaceTermsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterEditor(parameter)
{
    const ButtonRow row(this);
    QVBoxLayout *layout = row.column();
    QHBoxLayout *buttons = row.row();
    const QString insertKey = nativeKeyText(Qt::Key_Insert);
    const QString deleteKey = nativeKeyText(Qt::Key_Delete);
    m_commands.add = row.add(tr("Add a replace term. (%1)").arg(insertKey));
    m_commands.up = row.add(tr("Move selected replace term(s) up."));
    m_commands.down = row.add(tr("Move selected replace term(s) down."));
    m_commands.remove = row.add(tr("Remove selected replace term(s). (%1)").arg(deleteKey));
    m_commands.copy = row.add(tr("Copy replacement terms to the clipboard."));
    m_commands.paste = row.add(
        tr("Paste in replacement terms from the clipboard. Click the ? button for details."));
    m_commands.clear = row.add(tr("Remove all replacement term(s)."));
    buttons->addStretch();
    layout->addLayout(buttons);
    m_table = new ReplaceTableWidget(this);
    installSelfEventFilter(m_table);
    layout->addWidget(m_table);
    m_commands.followTableInTabOrder(m_table);
    updateTheme();
    // Loads before the signals are connected below, so that building the editor writes nothing.
    updateFromParameter();
    // updateFromParameter() returns early without a parameter, and then this line alone sets the
    // state of the copy button.
    m_commands.copy->setEnabled(m_table->rowCount() > 0);

    m_commands.connectTo(m_table);
    connect(m_table, &TableWidget::contentChanged, this, &ReplaceTermsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &ReplaceTermsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, notifier(), [this] { userInteraction(); });
}

void ReplaceTermsParameterWidget::updateFromParameter()
{
    if (!m_parameter)
        return;
    {
        SignalBlocker blocker;
        blocker.block(this);
        blocker.block(m_table);
        m_table->setTerms(shownOption().replaceTerms());
    }
    // The table's selection signal was blocked during the load, so the buttons are updated by
    // hand.
    onSelectionChanged();
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
}

bool ReplaceTermsParameterWidget::interactionInProgress() const
{
    // Only the popup of the match type column counts; a line edit open in one of the text columns
    // does not.
    return m_table->isCellPopupVisible(0);
}

void ReplaceTermsParameterWidget::updateTheme()
{
    m_commands.updateIcons();
}

QVariant ReplaceTermsParameterWidget::value() const
{
    return replaceTermsToVariant(m_table->terms());
}

void ReplaceTermsParameterWidget::onChanged()
{
    updateParameter();
    onSelectionChanged();
    m_commands.copy->setEnabled(m_table->rowCount() > 0);
    emit parameterValueChanged(true);
}

// Clear depends on the number of rows and not on the selection, so this has to run after changes
// of the content too, as onChanged() and updateFromParameter() do.
void ReplaceTermsParameterWidget::onSelectionChanged()
{
    m_commands.remove->setEnabled(m_table->hasSelectedRows());
    m_commands.up->setEnabled(m_table->canMoveUp());
    m_commands.down->setEnabled(m_table->canMoveDown());
    m_commands.clear->setEnabled(m_table->rowCount() > 0);
}
