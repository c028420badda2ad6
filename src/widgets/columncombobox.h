#pragma once

#include <QComboBox>
#include <QStringList>
#include <QStyledItemDelegate>

// Column chooser combo box: each item's text is a column name and its Qt::UserRole data a
// short text of example values, drawn as a second line in the open list. Framed in red
// while enabled with its first item current (the placeholder), unless switched off.
class ColumnComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ColumnComboBox(QWidget *parent = nullptr);
    ~ColumnComboBox() override;

    void setHighlightFirstItem(bool on) { m_highlightFirstItem = on; }
    bool highlightFirstItem() const { return m_highlightFirstItem; }
    bool isHighlighted() const;
    // Rebuilds the items (names and examples of equal length) and makes `index` current, or
    // item 0 when the index is not below the new count; emits no currentIndexChanged.
    void setItems(const QStringList &names, const QStringList &examples, int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlightFirstItem = true;
};

// Two-line item of a column chooser: the name, and below it the examples in a quieter colour.
class ColumnComboDelegate : public QStyledItemDelegate
{
public:
    explicit ColumnComboDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The same two lines for the checkable column lists: both lines start right of the item's
// check box. The width hint is the wider of the two texts.
class ColumnListViewDelegate : public QStyledItemDelegate
{
public:
    explicit ColumnListViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The open list of a comparison-operator combo names each operator in full (rows 0 to 20 are
// the operator codes); the closed combo keeps the item's own text.
class OperatorComboBoxDelegate : public QStyledItemDelegate
{
public:
    explicit OperatorComboBoxDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

class QComboBox;
// Gives the combo an OperatorComboBoxDelegate and a popup wide enough for the longest full
// operator name.
void installOperatorComboBoxDelegate(QComboBox *combo);
