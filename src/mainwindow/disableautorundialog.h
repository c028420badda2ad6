#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui
{
class DisableAutoRunDlg;
}

class QPushButton;

// Asked before the first run of a document opened with Auto run on: lists the files its
// outputs would write and offers to open it with Auto run off. exec() gives Accepted for
// "Disable auto run" and Rejected for "Keep auto run enabled", Escape or closing.
class DisableAutoRunDlg : public QDialog
{
    Q_OBJECT

public:
    // `documentPath` is shown in native separators; `fileLines` one line per file (as
    // DocumentController::outputFilesList gives them).
    DisableAutoRunDlg(QWidget *parent, const QString &documentPath, const QStringList &fileLines);
    ~DisableAutoRunDlg() override;

    // The text of the message label.
    QString messageText() const;
    // The two buttons, for tests and keyboard focus.
    QPushButton *disableButton() const { return m_disableButton; }
    QPushButton *keepButton() const { return m_keepButton; }

private:
    std::unique_ptr<Ui::DisableAutoRunDlg> m_ui;
    QPushButton *m_disableButton = nullptr;
    QPushButton *m_keepButton = nullptr;
};
