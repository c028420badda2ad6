#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class BarDelegate;
class DelayedFilterEdit;
class Node;
class QAbstractButton;
class QCheckBox;
class QTableWidget;
class QToolButton;
class SamplingComboBox;

// The "Characters" tab of an item panel: for every column of the item's dataset the number
// of characters of each class among the sampled rows, with bars, shares and example rows in
// the tool tips, a column filter, sideways scrolling and copying. It counts only while
// visible: a refresh of the panel marks it stale and it fills itself when next shown. The
// item is not owned; once it is deleted the tab shows nothing.
class CharsWidget : public QWidget
{
    Q_OBJECT

public:
    CharsWidget(QWidget *parent, Node *item);
    ~CharsWidget() override;

    // Marks the table stale; a visible tab fills at once.
    void setNeedsUpdate(bool on);
    bool needsUpdate() const { return m_needsUpdate; }
    void setDataFont(const QFont &font);
    void updateTheme();
    // Number of fills so far (each counts the characters once).
    int fillCount() const { return m_fillCount; }
    // Whether copying that many rows and columns asks first (1,000,000 cells or more).
    static bool isLargeCopy(qint64 rows, qint64 columns) { return rows * columns >= 1000000; }
    // Text of a count's tool tip, before it is made safe for display.
    static QString countToolTip(qint64 count, const QString &className, qint64 characters,
                                const QString &sampledRows, const QString &columnName, double share,
                                const QStringList &examples);

    // Parts for tests.
    QTableWidget *table() const { return m_table; }
    SamplingComboBox *samplesComboBox() const { return m_samplesComboBox; }
    QCheckBox *barsCheckBox() const { return m_barsCheckBox; }
    QToolButton *clipboardButton() const { return m_clipboardButton; }
    QToolButton *filterButton() const { return m_filterButton; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QList<QToolButton *> scrollButtons() const;
    BarDelegate *barDelegate() const { return m_barDelegate; }

public slots:
    void onSamplesComboChanged();
    void onBarsToggled();
    void onColumnsFilterTextChanged();
    void onToggledFilterButton();
    void onUpdateScrollButtons();
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onClickedClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTable();
    // Fills when stale and visible.
    void updateIfNeeded();
    QToolButton *addButton(const QString &iconName, const QString &toolTip);

    QPointer<Node> m_item;
    bool m_needsUpdate = true;
    bool m_filling = false;
    int m_fillCount = 0;
    SamplingComboBox *m_samplesComboBox = nullptr;
    QCheckBox *m_barsCheckBox = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QToolButton *m_filterButton = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QTableWidget *m_table = nullptr;
    BarDelegate *m_barDelegate = nullptr;
    QHash<QAbstractButton *, QString> m_buttonIcons;
};
