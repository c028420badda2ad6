#pragma once

// The shared parts of the per-column editors of outputs (Excel cell formats, JSON value
// types): a mode chooser with a "…" button for the manual mode, a table with one choice box
// per column, and the dialog around the table with its bulk setter ("Set" [All/Selected]
// "to" [value]). Combo box indexes are the option codes; the items carry no data.

#include "widgets/tablewidget.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QToolButton;

// A mode combo box and the "…" button, visible only for the manual mode (index 2).
class ColumnModeWidget : public QWidget
{
    Q_OBJECT

public:
    // The mode names in code order, the combo's and the button's tool tips.
    ColumnModeWidget(QWidget *parent, int mode, const QStringList &modeNames,
                     const QString &comboTip, const QString &buttonTip);

    // The mode code.
    int currentIndex() const;
    // Shows the mode `mode` without reporting a change (a choice taken back).
    void setCurrentIndex(int mode);
    QComboBox *comboBox() const { return m_combo; }
    QToolButton *editButton() const { return m_button; }

signals:
    // After every change of the mode.
    void comboChanged();
    void manualEditClicked();

public slots:
    void onComboChanged();

private:
    QComboBox *m_combo = nullptr;
    QToolButton *m_button = nullptr;
};

// Two columns: the column name (read-only) and a combo box of the value texts.
class ColumnChoicesTableWidget : public TableWidget
{
public:
    ColumnChoicesTableWidget(QWidget *parent, const QStringList &valueTexts,
                             const QString &valueHeader);

    // One row per name; row i starts at values[i], or 0 when the list is shorter (or the
    // value lies outside the texts).
    void setRows(const QStringList &names, const QList<int> &values);
    // The index of each row's combo box, in row order.
    QList<int> values() const;
    void setRowValue(int row, int index);
    const QStringList &valueTexts() const { return m_valueTexts; }

private:
    QStringList m_valueTexts;
};

// The dialog's behaviour over the form's widgets; the subclasses build the form.
class ColumnChoicesDialog : public QDialog
{
    Q_OBJECT

public:
    ~ColumnChoicesDialog() override;

public slots:
    void onSetClicked();
    void onModeComboChanged();
    void onSelectionChanged();

protected:
    explicit ColumnChoicesDialog(QWidget *parent);
    // Fills the table and the value combo, connects the bulk setter and restores the
    // geometry stored under `geometryKey` (saved again by the destructor).
    void initDialog(ColumnChoicesTableWidget *table, QPushButton *setButton, QComboBox *modeCombo,
                    QComboBox *valueCombo, QDialogButtonBox *buttonBox, const QStringList &names,
                    const QList<int> &values, const QString &geometryKey);
    QList<int> tableValues() const;

private:
    // The rows "Set" acts on: all, or the wholly selected ones.
    QList<int> targetRows() const;
    void updateSetButton();

    ColumnChoicesTableWidget *m_table = nullptr;
    QPushButton *m_setButtonPtr = nullptr;
    QComboBox *m_modeComboPtr = nullptr;
    QComboBox *m_valueComboPtr = nullptr;
    QString m_geometryKey;
};
