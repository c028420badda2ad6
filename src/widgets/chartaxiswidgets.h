#pragma once

// Three small compound editors of the chart options panel: a choice combo box followed by a
// second editor that shows only for some choices, and one signal for a change of either
// part. They never touch the chart item; the panel reads them back through the accessors.

#include <QString>
#include <QWidget>

#include <functional>

class DelayedEditLineEdit;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// The numeric format of an axis' tick labels and its precision.
class ChartLabelFormatWidget : public QWidget
{
    Q_OBJECT

public:
    // `format` a ChartLabelFormat value (unknown values select "Automatic"); the precision is
    // kept within 1 to 10.
    ChartLabelFormatWidget(QWidget *parent, int format, int precision);
    ~ChartLabelFormatWidget() override;

    int format() const;
    int precision() const;

    QComboBox *formatCombo() const { return m_formatCombo; }
    QLabel *precisionLabel() const { return m_precisionLabel; }
    QSpinBox *precisionSpin() const { return m_precisionSpin; }

signals:
    void valueChanged();

public slots:
    void onComboChanged();
    void onPrecisionChanged();

private:
    void updatePrecisionVisibility();

    QComboBox *m_formatCombo = nullptr;
    QLabel *m_precisionLabel = nullptr;
    QSpinBox *m_precisionSpin = nullptr;
};

// One end of an axis range: automatic, or a custom value.
class ChartRangeWidget : public QWidget
{
    Q_OBJECT

public:
    ChartRangeWidget(QWidget *parent, int option, double value, const QString &toolTip);
    ~ChartRangeWidget() override;

    int option() const;
    double value() const;
    // What the axis end shows while automatic: a choice of Custom starts from it rather than
    // from a value set long ago (a maximum of 10 would cut taller data without a word). None
    // set, or false returned, keeps the value.
    void setShownValue(std::function<bool(double *)> shown) { m_shownValue = std::move(shown); }

    QComboBox *optionCombo() const { return m_optionCombo; }
    QDoubleSpinBox *valueSpin() const { return m_valueSpin; }

signals:
    void valueChanged();

public slots:
    void onComboChanged();
    void onValueChanged();

private:
    QComboBox *m_optionCombo = nullptr;
    QDoubleSpinBox *m_valueSpin = nullptr;
    std::function<bool(double *)> m_shownValue;
};

// A title that is automatic, custom text (which may hold $(X) and $(Y)) or hidden.
class ChartTitleWidget : public QWidget
{
    Q_OBJECT

public:
    ChartTitleWidget(QWidget *parent, int option, const QString &text, const QString &toolTip);
    ~ChartTitleWidget() override;

    int option() const;
    QString text() const;

    QComboBox *optionCombo() const { return m_optionCombo; }
    DelayedEditLineEdit *textEdit() const { return m_textEdit; }

signals:
    void titleChanged();

public slots:
    void onComboChanged();
    void onTextChanged();

private:
    QComboBox *m_optionCombo = nullptr;
    DelayedEditLineEdit *m_textEdit = nullptr;
};
