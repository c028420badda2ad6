#pragma once

#include <QDialog>
#include <QPointer>
#include <QTableWidgetItem>

class Node;
class NodeColumnComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

// A table cell whose text sorts as a base-10 integer (a text that is none counts as 0).
class NumericSortableTableWidgetItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem &other) const override;
};

// "Explore Keys": the distinct key values of two upstream datasets side by side, the keys
// only one side has, duplicate keys with their counts, and the counts of matching keys and
// non-matching rows. Modal; reads copies of the datasets and changes nothing itself.
class ExploreKeysDialog : public QDialog
{
    Q_OBJECT

public:
    // Key indexes count from 1 (0 is "<None selected>"); one beyond the item's columns
    // opens at "<None selected>".
    ExploreKeysDialog(QWidget *parent, Node *topItem, int topKeyIndex, Node *bottomItem,
                      int bottomKeyIndex, bool caseSensitive);
    ~ExploreKeysDialog() override;

    int topKeyIndex() const;
    int bottomKeyIndex() const;
    bool caseSensitive() const;

    // "0", or n in the locale in dark red (rich text).
    static QString countText(int n);

    NodeColumnComboBox *topColumnComboBox() const { return m_topColComboBox; }
    NodeColumnComboBox *bottomColumnComboBox() const { return m_bottomColComboBox; }
    QCheckBox *caseSensitiveCheckBox() const { return m_caseSensitiveCheckBox; }
    QComboBox *showMatchesComboBox() const { return m_showMatchesComboBox; }
    QCheckBox *duplicatesCheckBox() const { return m_duplicatesCheckBox; }
    QLabel *keyResultsLabel() const { return m_keyResultsLabel; }
    QLabel *rowResultsLabel() const { return m_rowResultsLabel; }
    QTableWidget *keysTable() const { return m_keysTableWidget; }
    QTableWidget *topDuplicatesTable() const { return m_topDuplicatesTableWidget; }
    QTableWidget *bottomDuplicatesTable() const { return m_bottomDuplicatesTableWidget; }

public slots:
    void onUpdateResults();
    void onToggleDuplicates();

private:
    QPointer<Node> m_topItem;
    QPointer<Node> m_bottomItem;
    NodeColumnComboBox *m_topColComboBox = nullptr;
    NodeColumnComboBox *m_bottomColComboBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QComboBox *m_showMatchesComboBox = nullptr;
    QCheckBox *m_duplicatesCheckBox = nullptr;
    QLabel *m_keyResultsLabel = nullptr;
    QLabel *m_rowResultsLabel = nullptr;
    QTableWidget *m_keysTableWidget = nullptr;
    QTableWidget *m_topDuplicatesTableWidget = nullptr;
    QTableWidget *m_bottomDuplicatesTableWidget = nullptr;
};
