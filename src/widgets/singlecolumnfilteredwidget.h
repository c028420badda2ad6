#pragma once

#include <QStringList>
#include <QWidget>

class ColumnComboBox;
class CompleterComboBox;
class QToolButton;

// Chooser of one column: a column box with each column's name and examples and, behind a
// checkable filter button, a type-ahead box in which typing part of a name offers the
// matching columns. Leaving the type-ahead box (Return or focus out) takes its choice over
// into the column box, which reports it through currentIndexChanged like a list choice.
class SingleColumnFilteredWidget : public QWidget
{
    Q_OBJECT

public:
    SingleColumnFilteredWidget(QWidget *parent, bool compact = false);

    // Fills both boxes. With one name more than examples, the first name is a "no column"
    // entry that the type-ahead box does not offer. Emits no currentIndexChanged.
    void setColumns(const QStringList &names, const QStringList &examples, int index);
    int currentIndex() const;
    // The index the chooser takes once its open type-ahead box is left (its choice, or the
    // column whose name was typed in full); currentIndex() while the box is closed or holds
    // no choice.
    int pendingIndex() const;
    // Selects the index when it is below the item count, else item 0 when there are items.
    void setCurrentIndex(int index);
    int count() const;
    QString itemText(int index) const;
    void setHighlightFirstItem(bool on);
    void setComboToolTip(const QString &text);
    void setComboStretch(int factor);
    bool isPopupVisible() const;
    // Sets the filter button's themed icon again (after a theme change).
    void updateIcons();
    bool hasNoneItem() const { return m_hasNoneItem; }

    QToolButton *filterButton() const { return m_filterButton; }
    ColumnComboBox *columnBox() const { return m_columnBox; }
    CompleterComboBox *typeAheadBox() const { return m_typeAheadBox; }

signals:
    void currentIndexChanged(int index);

public slots:
    void onToggled(bool on);
    void onCompleterFinished();

protected:
    // The filter button, which holds the focus, passes the column keys on to the column box:
    // Up and Down choose the previous or next column, Alt+Down, F4 and F2 open its list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_filterButton = nullptr;
    ColumnComboBox *m_columnBox = nullptr;
    CompleterComboBox *m_typeAheadBox = nullptr;
    bool m_hasNoneItem = true;
};
