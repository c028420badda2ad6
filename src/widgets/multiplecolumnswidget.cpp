/*
 * Lets the user tick columns in a filterable list, and offers a combo box for choosing a single
 * one. A click or Space flips an item in the list, which emits itemToggled; the surrounding widget
 * answers with onChanged(), which refreshes the label and buttons and then emits checkedChanged.
 * Bulk changes block the list's signals while they run and report once at the end, if at all. The
 * check marks live only in the list items, and filtering merely hides rows, so hidden columns keep
 * their marks and still count.
 */
#include "widgets/multiplecolumnswidget.h"

#include "app/busycursor.h"
#include "graph/node.h"
#include "widgets/balloontip.h"
#include "widgets/delayedfilteredit.h"
#include "widgets/signalblocker.h"
#include "widgets/updateblocker.h"
#include "widgets/widgetutils.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QSet>

ColumnsListWidget::ColumnsListWidget(QWidget *parent) : QListWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setItemDelegate(new ColumnListViewDelegate(this));
    // All rows are alike; fixed sizes keep filling and filtering wide datasets fast.
    setUniformItemSizes(true);
    // The red frame and the placeholder are painted at fixed places in the viewport, so scrolling
    // must trigger a repaint or they would move along with the rows.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ColumnsListWidget::onScrollChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ColumnsListWidget::onScrollChanged);
    connect(this, &QListWidget::itemClicked, this, &ColumnsListWidget::onItemClicked);
}

void ColumnsListWidget::setColumns(const QStringList &names, const QStringList &examples,
                                   const QList<ColumnNumber> &checked)
{
    // A set, so that each row below needs one lookup and not a scan of the whole checked list.
    const QSet<int> checkedNumbers = [&checked] {
        QSet<int> numbers;
        for (ColumnNumber number : checked)
            numbers.insert(number.value());
        return numbers;
    }();
    // Without ItemIsUserCheckable Qt does not flip the box itself; otherwise one click could flip
    // it twice, once by Qt and once by onItemClicked().
    const Qt::ItemFlags flags = (Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled) &
                                ~Qt::ItemIsUserCheckable;
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(names.at(i));
        // The examples list may be shorter than the names; the rows beyond its end get an empty
        // example.
        item->setData(Qt::UserRole, i < examples.size() ? examples.at(i) : QString());
        item->setFlags(flags);
        // Row i is column number i + 1: checked numbers 1 and 3 tick rows 0 and 2.
        item->setCheckState(checkedNumbers.contains(i + 1) ? Qt::Checked : Qt::Unchecked);
        addItem(item);
    }
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : 0;
    const int scrollBar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0;
    // With rows 30 high and no visible scroll bar, five columns give 30 * 3 + 2 = 92, while a
    // single column gives 32 and is raised to 50.
    setMinimumHeight(qMax(50, rowHeight * qMin(count(), 3) + scrollBar + 2));
}

QList<ColumnIndex> ColumnsListWidget::checkedColumns() const
{
    QList<ColumnIndex> columns;
    for (int row = 0; row < count(); ++row) {
        // A partially checked item would count here but not in checkedCount(); this class sets
        // only Checked and Unchecked, so the two agree.
        if (item(row)->checkState() != Qt::Unchecked)
            columns.append(ColumnIndex(row));
    }
    return columns;
}

int ColumnsListWidget::checkedCount() const
{
    int checked = 0;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() == Qt::Checked)
            ++checked;
    }
    return checked;
}

void ColumnsListWidget::setChecked(const QList<ColumnIndex> &columns)
{
    // These are 0-based and equal the row, unlike the 1-based numbers of setColumns(). Only
    // existing rows are visited, so an index past the end has no effect.
    QSet<int> rows;
    for (ColumnIndex column : columns)
        rows.insert(column.value());
    for (int row = 0; row < count(); ++row)
        item(row)->setCheckState(rows.contains(row) ? Qt::Checked : Qt::Unchecked);
}

// Changes the mark but emits no itemToggled; the mouse and key handlers do that afterwards, so
// listeners see the new state.
void ColumnsListWidget::toggleItem(QListWidgetItem *item)
{
    if (!item)
        return;
    const bool checked = item->data(Qt::CheckStateRole) == QVariant(int(Qt::Checked));
    item->setCheckState(checked ? Qt::Unchecked : Qt::Checked);
}

void ColumnsListWidget::onItemClicked(QListWidgetItem *listItem)
{
    if (!listItem)
        return;
    toggleItem(listItem);
    emit itemToggled(listItem);
}

void ColumnsListWidget::keyPressEvent(QKeyEvent *event)
{
    QListWidget::keyPressEvent(event);
    // The base class handles the key first, so the item flipped is the one that is current after
    // that.
    if (event->key() == Qt::Key_Space && currentItem()) {
        QListWidgetItem *current = currentItem();
        toggleItem(current);
        emit itemToggled(current);
    }
}

void ColumnsListWidget::onScrollChanged()
{
    // Once a column is checked there is neither frame nor placeholder, and the extra repaint is
    // spared.
    if (count() == 0 || checkedCount() == 0)
        viewport()->update();
}

void ColumnsListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (count() == 0)
        paintPlaceholderText(viewport(), tr("No columns"), false);
    if (isEnabled() && (count() == 0 || checkedCount() == 0)) {
        QPainter painter(viewport());
        painter.setPen(QPen(invalidInputColor(), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // drawRect() puts the right and bottom lines one pixel past the rectangle's width and
        // height. In a viewport 200 wide the lines fall on x = 1 and x = 199, the last visible
        // pixel.
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
}

QSize ColumnsListWidget::sizeHint() const
{
    return QSize(QListWidget::sizeHint().width(), listRowsHeight(this));
}

MultipleColumnsWidget::MultipleColumnsWidget(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *row = new QHBoxLayout;
    m_selectAllButton = new QToolButton(this);
    m_unselectAllButton = new QToolButton(this);
    m_wandButton = new QToolButton(this);
    for (QToolButton *button : {m_selectAllButton, m_unselectAllButton, m_wandButton}) {
        // Reached by Tab only, so clicking a button does not take the keyboard focus from the list
        // or the filter.
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button);
    }
    m_filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), false);
    row->addWidget(m_filterEdit);
    row->addStretch();
    m_wandButton->hide();
    layout->addLayout(row);
    m_list = new ColumnsListWidget(this);
    layout->addWidget(m_list);
    m_countLabel = new QLabel(this);
    m_countLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_countLabel);

    m_selectAllButton->setToolTip(
        tr("Select all columns. If columns are filtered, it only selects visible columns."));
    m_unselectAllButton->setToolTip(
        tr("Unselect all columns. If columns are filtered, it only unselects visible columns."));
    m_wandButton->setToolTip(tr("Select/unselect columns according to criteria."));
    m_filterEdit->setToolTip(
        tr("Temporarily hide columns whose name do not contains this text.\nNot case sensitive. "
           "Does *not* change column selection.\nCheck 'has header' in input dataset items to "
           "use the first row as a column header."));
    m_list->setToolTip(
        tr("Select columns. If no columns are selected a red border will be shown."));
    m_countLabel->setToolTip(tr("Number of columns selected."));
    // Needs the buttons and the filter edit, so it comes after they are created.
    updateTheme();

    connect(m_selectAllButton, &QToolButton::clicked, this, &MultipleColumnsWidget::onSelectAll);
    connect(m_unselectAllButton, &QToolButton::clicked, this,
            &MultipleColumnsWidget::onUnselectAll);
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this,
            &MultipleColumnsWidget::onFilterChanged);
    connect(m_list, &ColumnsListWidget::itemToggled, this, &MultipleColumnsWidget::onItemClicked);
    // The list is still empty, so this disables the three buttons and hides the label until
    // columns are loaded.
    updateCountLabel();
}

// Old items are not removed here either. Loading onto three leftover rows would put the first new
// column at row 3, and rows would no longer match column indexes.
void MultipleColumnsWidget::setColumns(const QStringList &names, const QStringList &examples,
                                       const QList<ColumnNumber> &checked)
{
    m_list->setColumns(names, examples, checked);
    updateCountLabel();
}

QList<ColumnIndex> MultipleColumnsWidget::checkedColumns() const
{
    return m_list->checkedColumns();
}

QList<ColumnIndex> MultipleColumnsWidget::checkedColumnIndexes() const
{
    QList<ColumnIndex> columns;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() == Qt::Checked)
            columns.append(ColumnIndex(row));
    }
    return columns;
}

void MultipleColumnsWidget::setCheckedColumns(const QList<ColumnIndex> &columns)
{
    {
        // The inner braces end the blocker's life before onChanged() runs, so the whole change is
        // reported once and with the list's signals no longer held by it.
        SignalBlocker blocker;
        blocker.block(m_list);
        m_list->setChecked(columns);
    }
    onChanged();
}

void MultipleColumnsWidget::toggleColumns(const QList<ColumnIndex> &columns)
{
    {
        SignalBlocker blocker;
        blocker.block(m_list);
        for (ColumnIndex column : columns) {
            // item() returns null for a row outside the list, so unknown columns are skipped. A
            // column given twice is flipped twice and ends as it began.
            if (QListWidgetItem *item = m_list->item(column.value()))
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked
                                                                      : Qt::Checked);
        }
    }
    updateCountLabel();
    // The change may have checked the first column or unchecked the last one, so the red frame has
    // to be redrawn too.
    m_list->viewport()->update();
}

// Counts hidden rows as well. With 4 of 10 checked both selection buttons are enabled; with 10 of
// 10 only unselecting is. Select all can thus be enabled although each row the filter shows is
// already checked.
void MultipleColumnsWidget::updateCountLabel()
{
    const int total = m_list->count();
    const int checked = m_list->checkedCount();
    const int unchecked = total - checked;
    m_countLabel->setText(total > 0 ? tr("%1 of %2 columns selected").arg(checked).arg(total)
                                    : tr("No columns"));
    m_selectAllButton->setEnabled(unchecked > 0);
    m_unselectAllButton->setEnabled(checked > 0);
    m_wandButton->setEnabled(total > 0);
    m_countLabel->setVisible(total > 0);
}

void MultipleColumnsWidget::updateTheme()
{
    m_selectAllButton->setIcon(themedIcon(QStringLiteral("select-all@1x.png")));
    m_unselectAllButton->setIcon(themedIcon(QStringLiteral("unselect-all@1x.png")));
    m_wandButton->setIcon(themedIcon(QStringLiteral("magic-wand@1x.png")));
    m_filterEdit->updateStyle();
}

// The label and buttons are refreshed before the signal, so receivers find them up to date. An
// override that does not call this version has to do both itself.
void MultipleColumnsWidget::onChanged()
{
    updateCountLabel();
    emit checkedChanged();
}

// The list has already flipped the item, so only the report is left to do.
void MultipleColumnsWidget::onItemClicked(QListWidgetItem *)
{
    onChanged();
}

// Reports nothing itself: the callers call onChanged() once afterwards, however many rows were
// changed.
void MultipleColumnsWidget::setVisibleItems(Qt::CheckState state)
{
    SignalBlocker blocker;
    blocker.block(m_list);
    UpdateBlocker updates(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (!m_list->isRowHidden(row) && item->checkState() != state)
            item->setCheckState(state);
    }
}

void MultipleColumnsWidget::onSelectAll()
{
    setVisibleItems(Qt::Checked);
    onChanged();
}

void MultipleColumnsWidget::onUnselectAll()
{
    setVisibleItems(Qt::Unchecked);
    onChanged();
}

void MultipleColumnsWidget::onFilterChanged()
{
    BusyCursor busy;
    UpdateBlocker updates(this);
    SignalBlocker blocker;
    blocker.block(m_list);
    // Surrounding blanks are dropped, so " Na " finds both "Name" and "Country name", and a text
    // of blanks alone shows all rows again.
    const QString filter = m_filterEdit->text().trimmed().toLower();
    for (int row = 0; row < m_list->count(); ++row) {
        const bool hide =
            !filter.isEmpty() && !m_list->item(row)->text().contains(filter, Qt::CaseInsensitive);
        // Only rows whose visibility really changes are touched, which spares layout work in long
        // lists.
        if (m_list->isRowHidden(row) != hide)
            m_list->setRowHidden(row, hide);
    }
}

void MultipleColumnsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Started at each show. With this widget as the context object, the call is dropped if the
    // widget is destroyed within the five seconds.
    QTimer::singleShot(5000, this, &MultipleColumnsWidget::onShowTip);
}

void MultipleColumnsWidget::onShowTip()
{
    // Tested when the timer fires, not when the widget appears: a column ticked in the meantime
    // makes the tip pointless.
    if (m_list->count() < 1 || m_list->checkedCount() != 0)
        return;
    showTipOnce(this, nullptr, QStringLiteral("tip_select_columns"), tr("Select columns"),
                tr("Select the columns to transform."), QStringLiteral("tip_edit_transform"), 20000,
                true, true, false);
}

NodeColumnComboBox::NodeColumnComboBox(QWidget *parent) : ColumnComboBox(parent)
{
    setNode(nullptr);
    setCurrentIndex(0);
}

void NodeColumnComboBox::setNode(Node *node)
{
    SignalBlocker blocker;
    blocker.block(this);
    // Read before the refill, since the position is kept and not the name: position 3 stays on the
    // third column of whatever item is set.
    int index = currentIndex();
    // QObject::tr, because this class has no Q_OBJECT macro and so no translation context of its
    // own.
    QStringList texts{QObject::tr("<None selected>")};
    QStringList examples{QString()};
    if (node) {
        const QStringList names = node->columnNames();
        QStringList values = node->columnValuesText(3, 20);
        // Names and examples must pair up by position. Four names with two values get two empty
        // strings, and surplus values are cut off below; with the leading entry both lists then
        // hold five.
        while (values.size() < names.size())
            values.append(QString());
        texts += names;
        examples += values.mid(0, names.size());
    }
    // count() still describes the old list here. An empty box has index -1, which becomes 0, the
    // "<None selected>" entry.
    if (index < 0 || index >= count())
        index = 0;
    setItems(texts, examples, index);
}
