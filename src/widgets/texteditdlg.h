#pragma once

// A dialog that shows a text, read-only, with OK and Cancel.

#include <QDialog>

class QPlainTextEdit;

class TextEditDlg : public QDialog
{
    Q_OBJECT

public:
    TextEditDlg(QWidget *parent, const QString &title, const QString &text);

    QString text() const;

private:
    QPlainTextEdit *m_edit = nullptr;
};
