#pragma once

// The Input Extensions or Output Extensions page of the preferences dialog: the table of file
// extensions per format with its Add, Remove and Default buttons, and the extensions that
// are never read from (input) or written to (output).

#include <QWidget>

class FileExtensionsTableWidget;
class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;
class Settings;

class ExtensionsPage : public QWidget
{
    Q_OBJECT

public:
    // The page of the input (`input` true) or output extensions, loaded from `store` (null:
    // the default extensions).
    ExtensionsPage(bool input, Settings *store, QWidget *parent = nullptr);

    // False with the reason in `error` when the table holds an empty or repeated extension.
    bool validate(QString &error) const;
    // Writes the table and the blocked extensions.
    void save(Settings &store) const;

    FileExtensionsTableWidget *m_tableWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPlainTextEdit *m_blockedTextEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_defaultButton = nullptr;

private:
    bool m_input;
};
