/*
 * Asks one question about the files a document would write and turns the two answers into the
 * dialog's accepted and rejected results through the button roles.
 */
#include "widgets/disableoutputsdlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DisableOutputsDlg::DisableOutputsDlg(QWidget *parent, const QString &documentPath,
                                     const QStringList &outputFiles)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DisableOutputsDlg"));
    setWindowTitle(tr("Disable outputs"));
    resize(353, 102);
    auto *layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("m_messageLabel"));
    // Paths can hold characters that look like markup; the label's default automatic format might
    // then render them as rich text.
    m_messageLabel->setTextFormat(Qt::PlainText);
    // One arg() call with three values fills the markers in a single pass. With chained calls, a
    // document path containing "%3" would have the file list inserted into it.
    m_messageLabel->setText(
        tr("%1 items in '%2' write to these file(s):\n\n%3\n\nDo you wish to disable all Output "
           "items (you can re-enable them at any time)?\n\nYou can disable this check in "
           "'Preferences'.")
            .arg(tr("Output/Chart"), QDir::toNativeSeparators(documentPath),
                 outputFiles.join(QLatin1Char('\n'))));
    layout->addWidget(m_messageLabel);
    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_disableButton = m_buttonBox->addButton(tr("Disable output(s)"), QDialogButtonBox::AcceptRole);
    m_writeButton = m_buttonBox->addButton(tr("Write to output(s)"), QDialogButtonBox::RejectRole);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttonBox);
    // Runs last, when the label and buttons are in the layout, so that the height follows the
    // number of files.
    adjustSize();
}

QString DisableOutputsDlg::messageText() const
{
    return m_messageLabel->text();
}
