#pragma once

// The "Columns:" editor of a fixed-width input: "Automatic" or "Manual" widths, with a "…"
// button to edit the manual widths, shown only while "Manual" is chosen.

#include <QWidget>

class QComboBox;
class QToolButton;

class FixedWidthAutoManualWidget : public QWidget
{
    Q_OBJECT

public:
    // Mode 0 (FixedWidthManual) selects "Manual", any other value "Automatic".
    FixedWidthAutoManualWidget(QWidget *parent, int mode);

    // The FixedWidthMode of the current entry.
    int mode() const;
    bool isAutomatic() const;
    // Shows the FixedWidthMode `mode` without reporting a change (a choice taken back).
    void setMode(int mode);
    QComboBox *comboBox() const { return m_comboBox; }
    QToolButton *editButton() const { return m_editButton; }

signals:
    // The user picked the other entry.
    void comboChanged();
    void manualEditClicked();

public slots:
    void onComboChanged();

private:
    QComboBox *m_comboBox = nullptr;
    QToolButton *m_editButton = nullptr;
};
