/*
 * Asks for one format in a combo box whose entries pair a format name with its code. The codes
 * travel as item data from the constructor to fileFormat(), so names are not mapped back. The help
 * handler is shared by all instances and must be set before a dialog is constructed, as the
 * constructor decides whether the Help button shows.
 */
#include "widgets/fileextensiontypedialog.h"

#include "data/fileformat.h"

#include "ui_fileextensiontypedialog.h"

#include <QEvent>
#include <QPushButton>

namespace
{

FileExtensionTypeDialog::HelpTopicHandler s_helpTopicHandler = nullptr;

} // namespace

FileExtensionTypeDialog::FileExtensionTypeDialog(QWidget *parent, const QString &extension,
                                                 const QList<int> &formats)
    : QDialog(parent), m_ui(std::make_unique<Ui::FileExtensionTypeDialog>())
{
    m_ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint) &
                   ~Qt::WindowContextHelpButtonHint);
    m_ui->m_label->setText(m_ui->m_label->text().arg(extension));
    for (int format : formats)
        m_ui->m_comboBox->addItem(fileFormatName(format), format);
    if (m_ui->m_comboBox->count() > 0)
        m_ui->m_comboBox->setCurrentIndex(0);
    // The wheel only turns the choice while the combo box has the focus.
    m_ui->m_comboBox->installEventFilter(this);

    connect(m_ui->m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &FileExtensionTypeDialog::onHelpRequested);
    if (QPushButton *help = m_ui->m_buttonBox->button(QDialogButtonBox::Help))
        help->setVisible(s_helpTopicHandler != nullptr);
}

FileExtensionTypeDialog::~FileExtensionTypeDialog() = default;

int FileExtensionTypeDialog::fileFormat() const
{
    // An empty combo box gives an invalid QVariant, which toInt() would turn into 0, so that case
    // is answered apart.
    const QVariant data = m_ui->m_comboBox->currentData();
    return data.isValid() ? data.toInt() : int(NoFileFormat);
}

void FileExtensionTypeDialog::setHelpTopicHandler(HelpTopicHandler handler)
{
    s_helpTopicHandler = handler;
}

bool FileExtensionTypeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->m_comboBox && event->type() == QEvent::Wheel &&
        !m_ui->m_comboBox->hasFocus()) {
        // Returning true keeps the wheel from the combo box; the ignored event can still go on to
        // the parent widget, so a scrolling area around it would move.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FileExtensionTypeDialog::onHelpRequested()
{
    if (s_helpTopicHandler)
        s_helpTopicHandler(this, QStringLiteral("File_formats"));
}
