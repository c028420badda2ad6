#pragma once

#include "data/columnref.h"
#include "editors/buttonrow.h"
#include "editors/parameterwidget.h"
#include "transform/records/sortcolumn.h"
#include "widgets/tablewidget.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class Parameter;
class QToolButton;

// The table of sort or pivot levels: one row per level, in priority order, with a column
// chooser and, for sorting, the order ("Ascending" or "Descending"). The pivot variant (type
// 22) hides its header and the order column. A level whose column the source lacks, or every
// level while the source is unfinished, stays as a row marked missing that writes back its
// stored reference until it is re-pointed or deleted.
class SortColumnsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    SortColumnsTableWidget(QWidget *parent, int type);

    int type() const { return m_type; }
    void setHighlightEmpty(bool on);
    bool highlightEmpty() const { return m_highlightEmpty; }
    // Whether Insert and onAdd() may add a level: only while the source's columns are known.
    void setAddEnabled(bool on) { m_addEnabled = on; }
    bool addEnabled() const { return m_addEnabled; }

    // Fills the table: `names`, `examples` and `refs` describe the source's columns (empty
    // while the source is unfinished); each level becomes a row, on its column when `refs`
    // holds it, else marked missing with `missingTexts` (parallel to `levels`).
    void setLevels(int type, const QStringList &names, const QStringList &examples,
                   const QList<ColumnRef> &refs, const QList<SortColumn> &levels,
                   const QStringList &missingTexts);
    // Row `row` on column number |level| (1-based), descending when level < 0.
    void setRow(int row, int level);
    // Signed column numbers of the rows: +n ascending, -n descending; 0 for a missing row.
    QList<int> rows() const;
    // The levels shown, missing rows with their kept references.
    QList<SortColumn> levels() const;

public slots:
    void onAdd() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setOrderCombo(int row, bool ascending);

    int m_type;
    QStringList m_names;
    QStringList m_examples;
    QList<ColumnRef> m_refs;
    const QStringList m_orders;
    bool m_highlightEmpty = true;
    bool m_addEnabled = false;
};

// Editor of a sort option (type 2) or of a pivot grouping option (type 22). Every edit is one
// write. While the option holds document text the controls are disabled.
class SortColumnsParameterWidget : public QWidget,
                                   public ParameterEditor<SortColumnsParameterWidget>
{
    Q_OBJECT

public:
    SortColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    SortColumnsTableWidget *table() const { return m_table; }
    QToolButton *addButton() const { return m_commands.add; }
    QToolButton *deleteButton() const { return m_commands.remove; }
    QToolButton *upButton() const { return m_commands.up; }
    QToolButton *downButton() const { return m_commands.down; }
    QToolButton *clearButton() const { return m_commands.clear; }

public slots:
    void onChanged();
    void onSelectionChanged();

private:
    SortColumnsTableWidget *m_table = nullptr;
    TableCommandButtons m_commands;
};
