#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPlainTextEdit;

// A dialog that shows a long text with OK and Cancel, read-only or for editing (the
// document's notes). Tab moves the focus instead of inserting a tab.
class TextEditDlg : public QDialog
{
    Q_OBJECT

public:
    // The edit's tool tip is the title when read-only, else "Edit the <title in lower case>.".
    TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool readOnly = true);

    // The plain text as it stands.
    QString text() const;
    QPlainTextEdit *editor() const { return m_plainTextEdit; }

private:
    QPlainTextEdit *m_plainTextEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
