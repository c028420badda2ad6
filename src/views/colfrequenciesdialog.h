#pragma once

#include "data/columnstatistics.h"
#include "data/indexes.h"

#include <QDialog>
#include <QHash>

class BarDelegate;
class DataTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class SamplingComboBox;
class SingleColumnFilteredWidget;
class ValuesTableWidget;

// "Column Values": the most or least frequent values of one column of the model's dataset,
// with bars and percentages, beside a table of metrics of the column (counts by kind,
// lengths, numbers, optional statistics and dates). Rows may be sampled, the column is
// changed in place, and a double click on a value or a metric opens the rows behind it.
// Modal; the model is not owned and must outlive the dialog. Changes nothing in the data.
class ColFrequenciesDialog : public QDialog
{
    Q_OBJECT

public:
    // Data roles of the value items of the frequency table.
    enum {
        RawValueRole = Qt::UserRole,      // the unaltered value ("" for "(empty)")
        SummaryRowRole = Qt::UserRole + 2 // true on the "(%1 other %2)" row
    };

    ColFrequenciesDialog(QWidget *parent, DataTableModel *model, ColumnIndex column);
    ~ColFrequenciesDialog() override;

    // Tool tip of a metric with example rows: "Example(s):\n" and a line per row (first 5),
    // then "\nDouble click to drilldown."; empty without examples.
    QString metricExamplesToolTip(int code) const;

    // Parts for tests.
    SingleColumnFilteredWidget *columnChooser() const { return m_colsComboBox; }
    SamplingComboBox *sampleComboBox() const { return m_sampleComboBox; }
    QSpinBox *numFrequenciesSpinBox() const { return m_numFrequenciesSpinBox; }
    QComboBox *topBottomComboBox() const { return m_topBottomComboBox; }
    QCheckBox *showFrequencyBarsCheckBox() const { return m_showFrequencyBarsCheckBox; }
    QCheckBox *frequenciesPercentageCheckBox() const { return m_frequenciesPercentageCheckBox; }
    QCheckBox *includeDatesCheckBox() const { return m_includeDatesCheckBox; }
    QCheckBox *includeStatsCheckBox() const { return m_includeStatsCheckBox; }
    ValuesTableWidget *frequencyTable() const { return m_frequencyTableWidget; }
    ValuesTableWidget *metricTable() const { return m_metricTableWidget; }
    QList<QToolButton *> navigationButtons() const;
    BarDelegate *barDelegate() const { return m_barDelegate; }
    const ColumnStatistics &statistics() const { return m_statistics; }
    const QHash<int, int> &metricRowCodes() const { return m_metricRowCodes; }
    // The rows a double click on that frequency row opens; false when it opens nothing.
    bool frequencyRowRows(int row, QList<RowIndex> *rows) const;

public slots:
    void onColChanged(int col);
    void onSamplingChanged(int index);
    void onFirstClicked();
    void onPrevClicked();
    void onNextClicked();
    void onLastClicked();
    void onShowBarsToggled();
    void onFrequenciesPercentageToggled();
    void onIncludeDatesToggled();
    void onIncludeStatsToggled();
    void onShowNumFrequenciesChanged();
    void onShowTopBottomChanged();
    void onMetricTableCellDoubleClicked(int row, int col);
    void onFrequencyTableCellDoubleClicked(int row, int col);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void compute();
    void fillFrequencyTable();
    void fillMetricTable();
    void setMetricRow(int row, const QString &label, const QString &labelToolTip,
                      const QString &value, const QString &valueToolTip, bool highlighted,
                      int code);
    void updateNavigationButtons();
    int sampledRowCount() const;
    // The chooser's column, -1 when none.
    int currentColumn() const;

    DataTableModel *m_model;
    BarDelegate *m_barDelegate = nullptr;
    ColumnStatistics m_statistics;
    QHash<int, int> m_metricRowCodes;
    int m_sampledRows = 0;

    QLabel *m_columnLabel = nullptr;
    SingleColumnFilteredWidget *m_colsComboBox = nullptr;
    QToolButton *m_firstToolButton = nullptr;
    QToolButton *m_prevToolButton = nullptr;
    QToolButton *m_nextToolButton = nullptr;
    QToolButton *m_lastToolButton = nullptr;
    SamplingComboBox *m_sampleComboBox = nullptr;
    QSpinBox *m_numFrequenciesSpinBox = nullptr;
    QComboBox *m_topBottomComboBox = nullptr;
    QCheckBox *m_showFrequencyBarsCheckBox = nullptr;
    QCheckBox *m_frequenciesPercentageCheckBox = nullptr;
    QCheckBox *m_includeDatesCheckBox = nullptr;
    QCheckBox *m_includeStatsCheckBox = nullptr;
    ValuesTableWidget *m_frequencyTableWidget = nullptr;
    ValuesTableWidget *m_metricTableWidget = nullptr;
    bool m_topBottomSized = false;
};
