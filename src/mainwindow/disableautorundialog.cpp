/*
 * Sets up a two-button question in its constructor, so that the caller needs only exec() and its
 * result.
 */
#include "mainwindow/disableautorundialog.h"

#include "ui_disableautorundialog.h"

#include <QDir>
#include <QPushButton>

DisableAutoRunDlg::DisableAutoRunDlg(QWidget *parent, const QString &documentPath,
                                     const QStringList &fileLines)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::DisableAutoRunDlg>())
{
    m_ui->setupUi(this);
    // The two-argument arg() fills both markers in one pass, so a %2 inside the path is left
    // alone.
    m_ui->m_messageLabel->setText(
        tr("Output items in '%1' write to these file(s):\n\n%2\n\nDo you wish to disable auto "
           "run (you can re-enable it any time)?\n\nYou can disable this check in "
           "'Preferences'.")
            .arg(QDir::toNativeSeparators(documentPath), fileLines.join(QLatin1Char('\n'))));
    // Removes the buttons that came with the form. The roles of the new ones decide whether the
    // box reports accepted or rejected.
    m_ui->m_buttonBox->clear();
    m_disableButton =
        m_ui->m_buttonBox->addButton(tr("Disable auto run"), QDialogButtonBox::AcceptRole);
    m_keepButton =
        m_ui->m_buttonBox->addButton(tr("Keep auto run enabled"), QDialogButtonBox::RejectRole);
    adjustSize();
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
DisableAutoRunDlg::~DisableAutoRunDlg() = default;

QString DisableAutoRunDlg::messageText() const
{
    return m_ui->m_messageLabel->text();
}
