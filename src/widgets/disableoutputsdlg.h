#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QPushButton;

// Asked after opening a document whose Output and Chart items write files: exec() gives
// Accepted for "Disable output(s)" and Rejected for "Write to output(s)", Escape or closing.
class DisableOutputsDlg : public QDialog
{
    Q_OBJECT

public:
    // `documentPath` is shown in native separators; `outputFiles` one line per file.
    DisableOutputsDlg(QWidget *parent, const QString &documentPath, const QStringList &outputFiles);

    QString messageText() const;
    QPushButton *disableButton() const { return m_disableButton; }
    QPushButton *writeButton() const { return m_writeButton; }

private:
    QLabel *m_messageLabel;
    QDialogButtonBox *m_buttonBox;
    QPushButton *m_disableButton;
    QPushButton *m_writeButton;
};
