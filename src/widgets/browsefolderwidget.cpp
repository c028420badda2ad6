/*
 * Edits a FolderSpec as text, with m_folderSpec as the accepted value and the line edit as its
 * view. Browsing and typing both produce a new spec, compare it with m_folderSpec and emit
 * folderPathChanged() only when it differs. setFolderSpec() replaces the value and the text
 * without a signal. The node supplies the first spec and the file type; the widget does not write
 * to it.
 */
#include "widgets/browsefolderwidget.h"

#include "data/fileformat.h"
#include "input/inputnode.h"
#include "widgets/highlightemptylineedit.h"
#include "widgets/inputfromfolderdialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QToolButton>

BrowseFolderWidget::BrowseFolderWidget(QWidget *parent, InputNode *node)
    : QWidget(parent), m_inputNode(node)
{
    if (node)
        m_folderSpec = node->folderSpec();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new HighlightEmptyLineEdit(this);
    m_browseButton = new QToolButton(this);
    m_browseButton->setText(QString(QChar(0x2026)));
    m_browseButton->setMaximumHeight(m_lineEdit->sizeHint().height());
    layout->addWidget(m_lineEdit, 1);
    layout->addWidget(m_browseButton);
    const QString tip = tr("Click to choose a new root folder and file wildcard.");
    m_lineEdit->setToolTip(tip);
    m_browseButton->setToolTip(tip);
    showSpec();
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &BrowseFolderWidget::onPathEdited);
    connect(m_browseButton, &QToolButton::clicked, this, &BrowseFolderWidget::onBrowseClicked);
}

bool BrowseFolderWidget::isWorkbook() const
{
    // Asked of the node at each call, so a changed file type counts at once; the node, when given,
    // has to outlive the widget's use of it. Without a node the text is treated as that of a
    // non-workbook.
    return m_inputNode && isExcelFormat(m_inputNode->fileType());
}

QString BrowseFolderWidget::folderText() const
{
    // Only a workbook's text carries a sheet mask: in any other "[...]" belongs to the file
    // mask ("*_0[1-6].csv").
    return m_folderSpec.toText(isWorkbook());
}

void BrowseFolderWidget::setFolderSpec(const FolderSpec &source)
{
    m_folderSpec = source;
    showSpec();
}

void BrowseFolderWidget::showSpec()
{
    m_lineEdit->setText(m_folderSpec.toText(isWorkbook()));
    m_lineEdit->setModified(false);
}

void BrowseFolderWidget::onBrowseClicked()
{
    // The same dialog that set the folder input up, for the item's own file type.
    const int format = m_inputNode ? m_inputNode->fileType() : FormatDelimited;
    InputFromFolderDialog dialog(this, format, m_folderSpec, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const FolderSpec source = dialog.folderSpec();
    if (source == m_folderSpec)
        return;
    // Emits nothing itself, hence the signal after it.
    setFolderSpec(source);
    emit folderPathChanged();
}

void BrowseFolderWidget::onPathEdited()
{
    // Parsed with the same workbook flag that showSpec() writes with, or brackets would change
    // their meaning between showing and reading. Specs are compared, not texts, so an
    // editingFinished without a real change stays silent.
    const FolderSpec source = FolderSpec::fromText(m_lineEdit->text(), isWorkbook());
    if (source == m_folderSpec)
        return;
    m_folderSpec = source;
    emit folderPathChanged();
}
