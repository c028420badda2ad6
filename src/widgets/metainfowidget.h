#pragma once

// The "Meta info:" editor of an input: where the meta information goes (a combo box of the
// four positions) and a "…" button that edits its text and column name in a dialog.

#include <QDialog>
#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class MetaInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // `position` is a MetaInfoPosition; `fileVariables` offers the File variables.
    MetaInfoWidget(QWidget *parent, int position, const QString &text, const QString &columnName,
                   bool fileVariables);

    // The chosen MetaInfoPosition (the combo box's index).
    int currentIndex() const;
    QString text() const { return m_text; }
    QString columnName() const { return m_columnName; }
    QComboBox *comboBox() const { return m_comboBox; }
    QToolButton *editButton() const { return m_button; }

signals:
    // The position, text or column name may have changed.
    void changed();

public slots:
    void onShowChanged();
    void onExpandClicked();

private:
    // Runs the dialog; true when accepted (text and column name taken over).
    bool editText();

    QComboBox *m_comboBox = nullptr;
    QToolButton *m_button = nullptr;
    QString m_text;
    QString m_columnName;
    bool m_fileVariables = true;
    int m_previousIndex = 0;
};

// Edits the meta information text, with a list of variables to insert, and the name of the
// meta information column.
class MetaInfoTextDialog : public QDialog
{
    Q_OBJECT

public:
    MetaInfoTextDialog(QWidget *parent, const QString &text, const QString &columnName,
                       bool fileVariables, bool showColumnName);
    ~MetaInfoTextDialog() override;

    QString text() const;
    QString columnName() const;
    HighlightEmptyLineEdit *textEdit() const { return m_textEdit; }
    QComboBox *variablesComboBox() const { return m_metaInfoComboBox; }
    HighlightEmptyLineEdit *columnNameEdit() const { return m_newColNameLineEdit; }

public slots:
    void onVariableSelected();
    void onClearClicked();
    void onHelpRequested();

private:
    HighlightEmptyLineEdit *m_textEdit = nullptr;
    QPushButton *m_clearButton = nullptr;
    QComboBox *m_metaInfoComboBox = nullptr;
    QLabel *m_newColNameLabel = nullptr;
    HighlightEmptyLineEdit *m_newColNameLineEdit = nullptr;
};
