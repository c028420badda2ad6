#include "widgets/celldelegates.h"

#include "widgets/columncombobox.h"
#include "widgets/lineeditwithinsertcontrolchars.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTableWidgetItem>
#include <QTimer>
#include <QToolTip>

namespace
{

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

bool showToolTip(QHelpEvent *event, QAbstractItemView *view, const QString &text)
{
    if (!event || event->type() != QEvent::ToolTip || text.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}

} // namespace

void forwardOpeningClick(QWidget *editor)
{
    if (!editor || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    QPointer<QWidget> guard(editor);
    QTimer::singleShot(0, editor, [guard] {
        if (!guard || !guard->isVisible())
            return;
        const QPoint global = QCursor::pos();
        QWidget *target = guard->childAt(guard->mapFromGlobal(global));
        for (QWidget *widget = target ? target : guard.data(); widget;
             widget = widget == guard ? nullptr : widget->parentWidget()) {
            if (!widget->isVisible() || !widget->isEnabled())
                continue;
            if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                // A press of its own: the combo box opens its list as on a direct click and
                // ignores the release that follows.
                QMouseEvent press(QEvent::MouseButtonPress, combo->mapFromGlobal(global), global,
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(combo, &press);
                return;
            }
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                button->click();
                return;
            }
            if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
                // The text cursor goes where the user clicked, as in a line edit of its own.
                const QPoint local = edit->mapFromGlobal(global);
                QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(edit, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(edit, &release);
                return;
            }
        }
    });
}

void paintControlCellPanel(QPainter *painter, const QStyleOptionViewItem &option)
{
    // The row's selection, drawn behind the cell by the view, would show as a coloured frame
    // around the controls, looking like the current cell: the cell is cleared to its row
    // colour. The frame is the current cell's alone, while its table holds the focus (in the
    // table or in the cell's editor).
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const QWidget *focus = QApplication::focusWidget();
    const bool current = view && option.index.isValid() && view->currentIndex() == option.index &&
                         focus && (focus == view || view->isAncestorOf(focus));
    painter->fillRect(option.rect,
                      option.palette.brush(current ? QPalette::Highlight
                                           : option.features & QStyleOptionViewItem::Alternate
                                               ? QPalette::AlternateBase
                                               : QPalette::Base));
    QStyleOptionViewItem panel = option;
    panel.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    styleOf(option)->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
}

void paintComboCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
                    const QIcon &icon)
{
    QStyle *style = styleOf(option);
    paintControlCellPanel(painter, option);
    // The box shows the focus when it is the current cell of a table with the focus (the only
    // cell the view gives HasFocus).
    QStyleOptionComboBox box;
    box.direction = option.direction;
    box.fontMetrics = option.fontMetrics;
    box.palette = option.palette;
    box.state = option.state & QStyle::State_Enabled;
    box.state |= QStyle::State_Active;
    if (option.state & QStyle::State_HasFocus)
        box.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.currentText = text;
    box.currentIcon = icon;
    box.iconSize = icon.isNull() ? QSize() : QSize(16, 16);
    box.frame = true;
    box.editable = false;
    painter->save();
    painter->setFont(option.font);
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
    painter->restore();
}

void WidgetCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const QWidget *focus = QApplication::focusWidget();
    const bool focused = view && focus && (focus == view || view->isAncestorOf(focus));
    // The current cell of the table with the focus is drawn as the view draws it (framed by
    // the row's selection); any other cell of controls without the selection.
    if (view && view->indexWidget(index) && !(focused && view->currentIndex() == index)) {
        paintControlCellPanel(painter, option);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

ComboCellDelegate::ComboCellDelegate(QObject *parent, const QStringList &items,
                                     const QString &toolTip, bool operatorNames)
    : QStyledItemDelegate(parent), m_items(items), m_toolTip(toolTip),
      m_operatorNames(operatorNames)
{
}

QTableWidgetItem *ComboCellDelegate::newItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        index = 0;
    auto *item = new QTableWidgetItem(m_items.value(index));
    item->setData(CellChoiceRole, index);
    return item;
}

int ComboCellDelegate::choice(const QTableWidgetItem *item)
{
    return item ? item->data(CellChoiceRole).toInt() : 0;
}

QWidget *ComboCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setAttribute(Qt::WA_MacSmallSize);
    combo->addItems(m_items);
    combo->setToolTip(m_toolTip);
    if (m_operatorNames)
        installOperatorComboBoxDelegate(combo);
    auto *self = const_cast<ComboCellDelegate *>(this);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), self,
            [self, combo] { emit self->commitData(combo); });
    forwardOpeningClick(combo);
    return combo;
}

void ComboCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index.data(CellChoiceRole).toInt());
}

void ComboCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentIndex() < 0)
        return;
    // Text and index in one change: the table sees one itemChanged().
    model->setItemData(
        index, {{Qt::DisplayRole, combo->currentText()}, {CellChoiceRole, combo->currentIndex()}});
}

void ComboCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // Where the closed box is drawn: the current cell's frame shows around it.
    editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}

void ComboCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    paintComboCell(painter, opt, opt.text);
}

QSize ComboCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    if (m_widestText < 0 || m_measuredFont != option.font) {
        m_measuredFont = option.font;
        m_widestText = 0;
        for (const QString &text : m_items)
            m_widestText = qMax(m_widestText, metrics.horizontalAdvance(text));
    }
    QStyleOptionComboBox box;
    box.fontMetrics = metrics;
    box.direction = option.direction;
    box.frame = true;
    const QSize contents(m_widestText, metrics.height());
    const QSize size =
        styleOf(option)->sizeFromContents(QStyle::CT_ComboBox, &box, contents, option.widget);
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(size + QSize(4, 0));
}

bool ComboCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return showToolTip(event, view, m_toolTip) ||
           QStyledItemDelegate::helpEvent(event, view, option, index);
}

TextCellDelegate::TextCellDelegate(QObject *parent, const QString &toolTip)
    : QStyledItemDelegate(parent), m_toolTip(toolTip)
{
}

QLineEdit *TextCellDelegate::newLineEdit(QWidget *parent) const
{
    return new LineEditWithInsertControlChars(parent);
}

QWidget *TextCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    QLineEdit *edit = newLineEdit(parent);
    edit->setAttribute(Qt::WA_MacSmallSize);
    edit->setToolTip(m_toolTip);
    auto *self = const_cast<TextCellDelegate *>(this);
    connect(edit, &QLineEdit::textEdited, self, [self, edit] { self->commitTyped(edit); });
    forwardOpeningClick(edit);
    return edit;
}

void TextCellDelegate::commitTyped(QLineEdit *edit)
{
    m_committed = false;
    emit commitData(edit);
    if (m_committed)
        return;
    // Refused: the view is still inside the commit of the key before (its change handlers let
    // pending events run, and this key was handled there). The text goes in now rather than
    // later: the pending events may start a run that makes the table anew, editor and all,
    // before a later commit could be made, and the key would be gone.
    QWidget *viewport = edit->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (!view || !view->model() || view->viewport() != viewport)
        return;
    const QModelIndex index = view->indexAt(edit->geometry().center());
    // Only the view's own editor of that cell (one being closed is left alone).
    if (index.isValid() && view->indexWidget(index) == edit)
        setModelData(edit, view->model(), index);
}

void TextCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // Setting the same text again would move the cursor while the user types.
    if (edit->text() != text)
        edit->setText(text);
}

void TextCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    m_committed = true;
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void TextCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = styleOf(opt);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    const bool enabled = opt.state & QStyle::State_Enabled;
    QStyleOptionFrame frame;
    frame.direction = opt.direction;
    frame.fontMetrics = opt.fontMetrics;
    frame.palette = opt.palette;
    frame.state = enabled ? QStyle::State_Enabled | QStyle::State_Sunken : QStyle::State_Sunken;
    frame.rect = opt.rect;
    frame.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, opt.widget);
    frame.midLineWidth = 0;
    style->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, painter, opt.widget);
    const QRect textRect = style->subElementRect(QStyle::SE_LineEditContents, &frame, opt.widget)
                               .adjusted(2, 0, -2, 0);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(enabled ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    const QFontMetrics metrics(opt.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

bool TextCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return showToolTip(event, view, m_toolTip) ||
           QStyledItemDelegate::helpEvent(event, view, option, index);
}
