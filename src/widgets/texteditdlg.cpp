/*
 * Lays a plain text edit over an OK and Cancel button box. Both buttons only close the dialog with
 * their result and text() answers the same way after either, so the caller must check the result
 * before using an edited text.
 */
#include "widgets/texteditdlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Listing the window flags one by one keeps out title bar buttons that are not named, such as
// context help.
TextEditDlg::TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool readOnly)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TextEditDlg"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_plainTextEdit = new QPlainTextEdit(this);
    m_plainTextEdit->setObjectName(QStringLiteral("m_plainTextEdit"));
    m_plainTextEdit->setTabChangesFocus(true);
    m_plainTextEdit->setToolTip(readOnly ? title : tr("Edit the %1.").arg(title.toLower()));
    if (readOnly) {
        // Read-only texts are listings (paths, generated lines): keep their columns.
        m_plainTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_plainTextEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    m_plainTextEdit->setPlainText(text);
    m_plainTextEdit->setReadOnly(readOnly);
    layout->addWidget(m_plainTextEdit);
    m_buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttonBox);
    resize(600, 400);
}

QString TextEditDlg::text() const
{
    // Paragraphs come back joined by a single line feed, so a text set with CR LF line ends does
    // not return character for character.
    return m_plainTextEdit->toPlainText();
}
