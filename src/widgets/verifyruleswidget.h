#pragma once

#include "transform/records/verifyrule.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>

#include <optional>

class DelayedFilterEdit;

// Row kinds of the Verify rules tree (the item type of each row).
enum VerifyRowType : int {
    VerifyDatasetHeadingRow = QTreeWidgetItem::UserType,
    VerifyDatasetRuleRow,
    VerifyColumnsHeadingRow,
    VerifyColumnRow,
    VerifyColumnTypeRow,
    VerifyColumnRuleRow
};

// The tree in which a Verify rule set is edited: the dataset rules, then per upstream column
// its value type and the rules that type offers, each rule a row with a check box, a value
// editor and a severity selector. A column's editors are made when it is first expanded;
// until then its rules live in pendingRules.
//
// Stored values survive what the tree cannot show: every value editor and selector reads
// back the stored value until the user edits it (a spin box cannot hold every stored value:
// -2147483648, a null date, reals finer than its decimals), and the columns of the stored set
// that the tree has no row for (source unfinished, column gone) are read back as stored.
//
// A value typed right after a tick lands in the ticked rule: the rules a tick excludes above
// the ticked row leave the view only once the pointer leaves the tree (the ticked row stays
// under the pointer), and a click into a value field while a run greys the tree is given to
// that field when the run ends.
class VerifyRulesWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit VerifyRulesWidget(QWidget *parent = nullptr);

    // Builds the tree anew. A rebuild (after a run) keeps the rows expanded, the current row,
    // the row at the top of the view, the filter and, while the pointer is over the tree, the
    // excluded rows a tick keeps in view, as far as the new tree has them.
    void setRules(const QList<ColumnRef> &columnRefs, const QStringList &columnNames,
                  const QStringList &columnExamples, const VerifyRuleSet &rules);
    VerifyRuleSet rules() const;
    // The value of the row's column-1 editor: the stored value until the user edits it; null
    // for a row without editor.
    QVariant ruleValue(QTreeWidgetItem *row) const;
    int checkedCount() const;
    bool isPopupOpen() const;
    void updateTheme();
    VerifyRule pendingRule(QTreeWidgetItem *row) const;

    void uncheckAll();
    void collapseAll();
    void expandEverything();
    void updateSummaryText(QTreeWidgetItem *row);
    void validateLimits();
    void setLimitConflict(QTreeWidgetItem *row, bool conflict);
    bool wasChecked(QTreeWidgetItem *row) const { return checkedItems.contains(row); }
    void applyExclusions(QTreeWidgetItem *row);

    QTreeWidgetItem *datasetHeading() const { return datasetItem; }
    QTreeWidgetItem *columnsHeading() const { return columnsItem; }
    DelayedFilterEdit *filterBox() const { return filterEdit; }
    bool isNoneChecked() const { return noneChecked; }
    bool isPopulated(QTreeWidgetItem *column) const { return populatedColumns.contains(column); }
    // The column rule row of `code` under the column row; null when none.
    QTreeWidgetItem *columnRuleRow(QTreeWidgetItem *column, int code) const;
    QTreeWidgetItem *datasetRuleRow(int code) const;
    static bool isLimitConflict(QTreeWidgetItem *row);

    // The rows shown and the columns at their widest; the height at most the screen's.
    QSize sizeHint() const override;
    // The panel shares its height between the options and the data: the tree claims the
    // height of its rows, up to two fifths of the screen's.
    QSize minimumSizeHint() const override;

signals:
    void contentChanged();
    void userInteraction();
    void numCheckedChanged(int count);

public slots:
    void onColumnTypeChange();
    void onItemChanged(QTreeWidgetItem *item, int col);
    void onRuleValueChanged();
    void onFailComboChanged();
    void onScrollChanged();
    void onItemExpanded(QTreeWidgetItem *item);
    void onItemCollapsed(QTreeWidgetItem *item);
    void onFilterChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The keyboard finds a current row in view whenever the tree has the focus (entered by
    // any key, or scrolled meanwhile): the row at the top of the view becomes current when
    // there is none or it is out of view.
    void focusInEvent(QFocusEvent *event) override;
    // Space ticks or unticks the current rule row, whichever of its columns is current.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The pointer leaving the tree, or the tree hidden: the rules a tick excluded above the
    // ticked row leave the view now.
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // A click into a value field while the tree is greyed by its window (a run holds it) is
    // kept, and given to the field once the tree takes input again (changeEvent).
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildRules(const QList<ColumnRef> &columnRefs, const QStringList &columnNames,
                    const QStringList &columnExamples, const VerifyRuleSet &rules);
    QWidget *makeValueEditor(QTreeWidgetItem *row, int kind, const QVariant &value,
                             const QString &toolTip);
    void makeSeverityCombo(QTreeWidgetItem *row, int severity);
    // The stored value or index a control reads back until the user changes it.
    static QVariant readBack(const QWidget *control, const QVariant &shown);
    int severityOf(QTreeWidgetItem *row) const;
    int columnTypeOf(QTreeWidgetItem *column) const;
    // applyExclusions; with `keepAboveInView`, the rows it would hide above `row` stay in view
    // (unticked) until the pointer leaves the tree, so that the ticked row stays under it.
    void applyExclusions(QTreeWidgetItem *row, bool keepAboveInView);
    // Whether an active rule of the row's column excludes the row's rule.
    bool isExcludedInColumn(QTreeWidgetItem *row) const;
    void hideRowsKeptInView();
    void handOverKeptClick();
    void setRowEditorsEnabled(QTreeWidgetItem *row, bool enabled);
    void emitNumChecked();
    // Makes the first row in view current (in its first column) when the current row is
    // missing, hidden or out of view.
    void ensureCurrentRowInView();

    QTreeWidgetItem *datasetItem = nullptr;
    QTreeWidgetItem *columnsItem = nullptr;
    DelayedFilterEdit *filterEdit = nullptr;
    QSet<QTreeWidgetItem *> checkedItems;
    bool noneChecked = true;
    QSet<QTreeWidgetItem *> populatedColumns;
    QHash<QTreeWidgetItem *, VerifyRule> pendingRules;
    // The set last loaded: its columns without a row are read back from it.
    VerifyRuleSet m_storedRules;
    // Inside uncheckAll(): the per-row writes and checks wait for its single one.
    bool m_bulkChange = false;
    // The rows (by rowKey) that a tick excluded above the ticked row and that stay in view
    // until the pointer leaves the tree: hiding them at once would move the ticked row up
    // under the pointer, and a double-click aimed at its value would land on another rule.
    QSet<QString> m_keptInView;
    // A click into a value field made while the tree was greyed: the cell (row by rowKey,
    // column), where in it, and whether it was a double-click.
    struct KeptClick {
        QString row;
        int column = -1;
        QPoint offset;
        bool doubleClick = false;
    };
    std::optional<KeptClick> m_keptClick;
};
