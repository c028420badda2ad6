#pragma once

#include <QComboBox>
#include <QWidget>

// The write mode chooser; framed in the warning colour while "Disabled" is chosen and the
// box is enabled.
class WriteModeComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Edits an output's write mode (Disabled, Overwrite, Append, New) and, for workbook outputs
// in Overwrite mode, whether the whole file or only the named sheet is replaced. The
// indexes of both boxes are the option codes; the owner reads them on the signals.
class WriteModeWidget : public QWidget
{
    Q_OBJECT

public:
    // `scope` 1 chooses "Sheet", any other value "File".
    WriteModeWidget(QWidget *parent, int writeMode, int scope, bool isExcel);

    // The WriteMode code.
    int writeMode() const;
    // 0 File, 1 Sheet.
    int overwriteScope() const;
    // Whether the output writes a workbook (the scope box shows only then).
    void setExcel(bool isExcel);
    // Shows `writeMode` and `scope` without signalling a change (a declined change put back),
    // the scope box shown as the mode asks.
    void setValues(int writeMode, int scope);

    WriteModeComboBox *modeCombo() const { return m_modeCombo; }
    QComboBox *scopeCombo() const { return m_scopeCombo; }

signals:
    void writeModeChanged();
    void excelOverwriteModeChanged();

public slots:
    void onWriteModeChanged();

private:
    void updateVisibility();

    WriteModeComboBox *m_modeCombo = nullptr;
    QComboBox *m_scopeCombo = nullptr;
    bool m_isExcel = false;
};
