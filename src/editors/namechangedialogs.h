#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class RenameColumnsTableWidget;

// Adds a prefix or suffix to every new name of a rename table, with a live preview; Apply
// changes the table and the dialog stays open until Close.
class PrefixSuffixDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrefixSuffixDialog(RenameColumnsTableWidget *table);
    ~PrefixSuffixDialog() override;
    QSize sizeHint() const override;

    QComboBox *m_typeComboBox = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QCheckBox *m_ignoreAlreadyCheckBox = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

public slots:
    void onApply();
    void onEdited();

private:
    RenameColumnsTableWidget *m_table;
};

// Replaces text in every new name of a rename table (text, exact text or regular
// expression), with a live preview; Apply changes the table and the dialog stays open.
class ReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReplaceDialog(RenameColumnsTableWidget *table);
    ~ReplaceDialog() override;
    QSize sizeHint() const override;

    QComboBox *m_replaceTypeComboBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLineEdit *m_replaceLineEdit = nullptr;
    QLineEdit *m_withLineEdit = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;

public slots:
    void onApply();
    void onEdited();

private:
    RenameColumnsTableWidget *m_table;
};

// The preview text of a count of changes and its first example.
QString nameChangePreview(int count, const QString &example);
