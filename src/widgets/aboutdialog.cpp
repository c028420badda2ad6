/*
 * Builds a dialog of read-only fields for product, version, build and rows processed, above a list
 * of the libraries in use. The constructor fills everything once, and the text getters read back
 * what the widgets hold, so a row total that grows later does not appear in an open dialog.
 */
#include "widgets/aboutdialog.h"

#include "app/globals.h"
#include "app/settings.h"
#include "data/environment.h"
#include "data/numbertext.h"
#include "input/excelworkbook.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QtGlobal>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("About %1").arg(productName()));
    resize(459, 202);
    auto *layout = new QFormLayout(this);
    auto makeEdit = [this](const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        // The minimum leaves some slack around the whole text: one 200 pixels wide gives int(210)
        // + 12 = 222.
        edit->setMinimumWidth(int(edit->fontMetrics().horizontalAdvance(text) * 1.05) + 12);
        return edit;
    };
    m_productLineEdit = makeEdit(productLine());
    m_versionLineEdit = makeEdit(versionText());
    m_buildLineEdit = makeEdit(buildTimestamp());
    Settings *store = settings();
    // Without a settings object the line reads 0 rows since today.
    const quint64 rows = store ? store->totalRowsProcessed() : 0;
    const QDate since = store ? store->totalRowsProcessedStartDate() : QDate::currentDate();
    // QLocale() groups the digits, so 1234567 reads 1,234,567 under a US English locale.
    m_processedLineEdit =
        makeEdit(tr("%1 rows since %2").arg(QLocale().toString(rows), longDateText(since)));
    layout->addRow(tr("Product:"), m_productLineEdit);
    layout->addRow(tr("Version:"), m_versionLineEdit);
    layout->addRow(tr("Build:"), m_buildLineEdit);
    layout->addRow(tr("Processed:"), m_processedLineEdit);
    m_licensingLabel = new QLabel(librariesHtml(), this);
    m_licensingLabel->setAlignment(Qt::AlignCenter);
    m_licensingLabel->setTextFormat(Qt::RichText);
    layout->addRow(m_licensingLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    adjustSize();
}

QString AboutDialog::productLine()
{
    return tr("%1 for %2").arg(productName(), tr("Linux (64 bit)"));
}

QString AboutDialog::librariesHtml()
{
    // qVersion() reports the Qt library loaded at run time, which may differ from the one compiled
    // against. The three texts go in through one arg() call, so a "%1" inside one of them is not
    // taken for a place marker.
    return tr("%1 uses:<br>Qt %2 (LGPL v3)<br>%3 (BSD)")
        .arg(productName(), QString::fromLatin1(qVersion()), libxlVersionText());
}

QString AboutDialog::productText() const
{
    return m_productLineEdit->text();
}

QString AboutDialog::processedText() const
{
    return m_processedLineEdit->text();
}

QString AboutDialog::licensingText() const
{
    return m_licensingLabel->text();
}
