#pragma once

// The editors of one chart axis on its option tab of the chart panel, one class for the X and
// the Y axis: scale, range, nice values, axis, grid and label switches, label angle and
// format, and title. The X axis adds the date label format; the panel may add a row of its
// own after the range (the Y axis's "same range all facets").

#include <QObject>

#include <functional>

struct ChartAxisOptions;
class ChartLabelFormatWidget;
class ChartRangeWidget;
class ChartTitleWidget;
class DelayedEditLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QString;
class QWidget;

class ChartAxisPage : public QObject
{
    Q_OBJECT

public:
    // Adds a form row: its label text (empty: none) and its editor.
    using AddRow = std::function<void(const QString &label, QWidget *editor)>;

    // Makes the editors on `page` from `options` and adds their rows in order through
    // `addRow`; `afterRange`, when given, is added (without label) after the maximum.
    ChartAxisPage(bool xAxis, const ChartAxisOptions &options, QWidget *page, const AddRow &addRow,
                  QWidget *afterRange = nullptr);

    bool isXAxis() const { return m_xAxis; }
    // Writes the value of `editor` (one of this page's) into `options`; false for an editor
    // that is not this page's.
    bool write(QWidget *editor, ChartAxisOptions &options) const;
    // The editor's change needs the rows' states again: a scale or a switch of the axis or
    // its labels, or a range whose automatic/custom choice differs from `options`' on the Y
    // axis (where the "same range all facets" row depends on it).
    bool changesRows(QWidget *editor, const ChartAxisOptions &options) const;
    // Enables and shows the rows: `hasAxes` by the chart type, `numeric` when the axis reads
    // numbers (scale, range and number format), `date` when it reads dates (date format).
    void updateStates(bool hasAxes, bool numeric, bool date, const ChartAxisOptions &options);

    QLabel *noAxisLabel = nullptr;
    QComboBox *scaleCombo = nullptr;
    ChartRangeWidget *minWidget = nullptr;
    ChartRangeWidget *maxWidget = nullptr;
    QCheckBox *niceCheck = nullptr;
    QWidget *checksRow = nullptr;
    QCheckBox *showAxisCheck = nullptr;
    QCheckBox *showGridCheck = nullptr;
    QCheckBox *showLabelsCheck = nullptr;
    QSpinBox *angleSpin = nullptr;
    ChartLabelFormatWidget *formatWidget = nullptr;
    // X axis only; null on the Y axis.
    DelayedEditLineEdit *dateFormatEdit = nullptr;
    ChartTitleWidget *titleWidget = nullptr;

signals:
    // The user changed `editor`.
    void edited(QWidget *editor);

private:
    bool m_xAxis;
};
