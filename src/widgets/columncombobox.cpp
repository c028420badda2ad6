/*
 * Shows columns as two-line items: the name is the display text and the examples are Qt::UserRole
 * data. Both column delegates let the style draw the item with its text blanked, then draw the
 * name in the upper half and the examples in the lower, and their size hints reserve the height
 * for it. ColumnListViewDelegate also leaves room for a check box. The operator delegate is
 * separate and replaces an item's text by the name that belongs to its row.
 */
#include "widgets/columncombobox.h"

#include "data/enumerations.h"
#include "widgets/signalblocker.h"
#include "widgets/widgetutils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

ColumnComboBox::ColumnComboBox(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFocusFilter(this);
    // A view does not take ownership of its delegate; the combo box as parent deletes it.
    setItemDelegate(new ColumnComboDelegate(this));
    setMinimumWidth(100);
}

ColumnComboBox::~ColumnComboBox() = default;

bool ColumnComboBox::isHighlighted() const
{
    return m_highlightFirstItem && isEnabled() && currentIndex() == 0;
}

void ColumnComboBox::setItems(const QStringList &names, const QStringList &examples, int index)
{
    SignalBlocker blocker;
    // Clearing and refilling would otherwise report several index changes to listeners.
    blocker.block(this);
    clear();
    // The second argument lands in Qt::UserRole, where the delegates look for the examples;
    // missing examples become an empty string.
    for (int i = 0; i < names.size(); ++i)
        addItem(names.at(i), i < examples.size() ? examples.at(i) : QString());
    // With three names an index of 5 falls back to 0, while -1 passes this test and leaves no item
    // current.
    if (index < count())
        setCurrentIndex(index);
    else if (count() > 0)
        setCurrentIndex(0);
}

void ColumnComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (isHighlighted())
        paintHighlightBorder(this);
}

void ColumnComboDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    // The clip, font and pen set below must not leak into the next item, as the view shares one
    // painter.
    painter->save();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString examples = index.data(Qt::UserRole).toString();
    // Must follow initStyleOption(), which fills in the text; left there, the style would draw the
    // name a second time.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    // A selected item without the focus keeps the normal colours.
    const bool selected =
        (opt.state & QStyle::State_Selected) && (opt.state & QStyle::State_HasFocus);
    const QPalette &palette = opt.palette;
    const QColor first =
        selected ? palette.color(QPalette::BrightText) : palette.color(QPalette::Text);
    const QColor second =
        selected ? palette.color(QPalette::BrightText) : palette.color(QPalette::Mid);
    // In a row 44 high, half is 22: the name sits at the bottom of the top 22 pixels and the
    // examples at the top of the rest, so the lines meet in the middle.
    const int half = opt.rect.height() / 2;
    painter->setPen(first);
    painter->drawText(opt.rect.adjusted(10, 0, 0, -half), Qt::AlignBottom | Qt::TextSingleLine,
                      name);
    painter->setPen(second);
    painter->drawText(opt.rect.adjusted(10, half, 0, 0), Qt::AlignTop | Qt::TextSingleLine,
                      examples);
    painter->restore();
}

QSize ColumnComboDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    const int width = qMax(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                           metrics.horizontalAdvance(index.data(Qt::UserRole).toString()));
    // The 10 matches the left inset used in paint(). The height is a little over two lines: a font
    // height of 20 gives 44.
    return QSize(width + 10, int(metrics.height() * 2.2));
}

void ColumnListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString examples = index.data(Qt::UserRole).toString();
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    const bool selected =
        (opt.state & QStyle::State_Selected) && (opt.state & QStyle::State_HasFocus);
    const QPalette &palette = opt.palette;
    const QColor first =
        selected ? palette.color(QPalette::BrightText) : palette.color(QPalette::Text);
    const QColor second =
        selected ? palette.color(QPalette::BrightText) : palette.color(QPalette::Mid);
    const QRect check = style->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, widget);
    // The text starts 10 pixels past the indicator's right edge: with the item at 0 and that edge
    // at 18 the inset is 28. An indicator that ends left of the item counts as 0, leaving 10.
    const int inset = qMax(check.right() - opt.rect.left(), 0) + 10;
    const int half = opt.rect.height() / 2;
    painter->setPen(first);
    painter->drawText(opt.rect.adjusted(inset, 0, 0, -half), Qt::AlignBottom | Qt::TextSingleLine,
                      name);
    painter->setPen(second);
    painter->drawText(opt.rect.adjusted(inset, half, 0, 0), Qt::AlignTop | Qt::TextSingleLine,
                      examples);
    painter->restore();
}

QSize ColumnListViewDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    const int width = qMax(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                           metrics.horizontalAdvance(index.data(Qt::UserRole).toString()));
    return QSize(width, int(metrics.height() * 2.2));
}

void OperatorComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The row number itself is passed as the operator code, so the items must stand in code order.
    // Rows above 20 keep the model's text.
    if (index.row() >= 0 && index.row() <= 20)
        opt.text = compareOperatorName(index.row());
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, nullptr);
}

void installOperatorComboBoxDelegate(QComboBox *combo)
{
    if (!combo)
        return;
    // Parented to the combo box so that it is deleted along with it.
    combo->setItemDelegate(new OperatorComboBoxDelegate(combo));
    const QFontMetrics metrics(combo->font());
    // Widens the popup list, not the box itself, to fit the name of operator 13 plus two letters
    // of padding.
    const QRect bounds = metrics.boundingRect(compareOperatorName(13) + QStringLiteral("xx"));
    // QRect's right() is left() + width() - 1, so the 1 added here restores the full width.
    combo->view()->setMinimumWidth(bounds.right() - bounds.left() + 1);
}
