/*
 * Stacks a label over a single Close button; the constructor builds everything, so showing the
 * dialog later adds no widgets here.
 */
#include "widgets/textlabeldialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TextLabelDialog::TextLabelDialog(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TextLabelDialog"));
    setWindowTitle(title);
    resize(252, 62);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("m_label"));
    layout->addWidget(m_label);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so pressing it emits rejected(), and this connection is what ends
    // the dialog, with the result Rejected.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttonBox);
}
