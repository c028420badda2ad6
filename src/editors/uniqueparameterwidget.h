#pragma once

#include "editors/parameterwidget.h"
#include "widgets/tablewidget.h"

#include <QWidget>

class DelayedFilterEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

// The Unique options as a table: one row per source column with its operation. An operation
// code the list lacks shows as "Unknown (code)" and is kept until the user picks another.
class UniqueTableWidget : public ColumnsTableWidget
{
    Q_OBJECT

public:
    explicit UniqueTableWidget(QWidget *parent = nullptr);

    void setRows(const QStringList &names, const QList<int> &operations);
    QList<int> options() const;
    int keepUniqueCount() const;
    void setOption(int row, int operation);
    void setFilter(const QString &text);
    void applyFilter();
    QString filter() const { return m_filter; }
    QComboBox *optionCombo(int row) const;

private:
    QComboBox *makeOptionCombo(int row, int operation);
    int optionAt(int row) const;

    QString m_filter;
    // The operation names, shared by every row's combo.
    QStringListModel *m_names = nullptr;
};

// Editor of the Unique column options: filter, table, "Set ... to ... Apply" and a summary
// that turns red while no column is a key. Each change and each Apply is one write. Entries
// of columns the source no longer has are kept; those the option's text still names follow
// the source's rows by their remembered names (keptColumnRows), and setting one back to
// "Keep first" takes it out of the option.
class UniqueParameterWidget : public QWidget, public ParameterEditor<UniqueParameterWidget>
{
    Q_OBJECT

public:
    UniqueParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool interactionInProgress() const override;
    void updateTheme() override;
    QVariant value() const override;

    QList<int> targetRows() const;
    void updateApplyButton();
    void updateSummary();
    // The summary's colour rule: red while enabled with rows and no key column.
    bool summaryWarns() const;

    UniqueTableWidget *table() const { return m_table; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QComboBox *setCombo() const { return m_setCombo; }
    QComboBox *operationCombo() const { return m_operationCombo; }
    QPushButton *applyButton() const { return m_applyButton; }
    QLabel *summaryLabel() const { return m_summaryLabel; }

public slots:
    void onChanged();
    void onSetClicked();
    void onModeComboChanged();
    void onSelectionChanged();
    void onFilterChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DelayedFilterEdit *m_filterEdit = nullptr;
    UniqueTableWidget *m_table = nullptr;
    QComboBox *m_setCombo = nullptr;
    QComboBox *m_operationCombo = nullptr;
    QPushButton *m_applyButton = nullptr;
    QLabel *m_summaryLabel = nullptr;
    // Columns the option keeps that the source lacks, in the rows after the source's
    // m_sourceRows rows.
    QList<ColumnRef> m_keptRows;
    int m_sourceRows = 0;
};
