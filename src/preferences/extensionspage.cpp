/*
 * Edits the file extensions of one direction, input or output, together with a list of blocked
 * extensions. The flag given to the constructor selects the texts, formats, defaults and settings,
 * and is kept so that save writes back to the same direction. The Add, Remove and Default buttons
 * act directly on the table, and the page gathers the results only in validate and save.
 */
#include "preferences/extensionspage.h"

#include "app/optiondefaults.h"
#include "app/settings.h"
#include "data/fileformat.h"
#include "preferences/fileextensionstablewidget.h"
#include "preferences/preferencesform.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The same class serves both directions, so each choice between input and output must agree with
// the one made in save. The object names differ as well, which keeps the widgets of the two pages
// apart when they are looked up by name.
ExtensionsPage::ExtensionsPage(bool input, Settings *store, QWidget *parent)
    : QWidget(parent), m_input(input)
{
    setObjectName(QString::fromLatin1(input ? "m_inputExtensionsTab" : "m_outputExtensionsTab"));
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    m_tableWidget = named(new FileExtensionsTableWidget(this),
                          input ? "m_inputExtensionsTableWidget" : "m_outputExtensionsTableWidget");
    m_buttonBox = named(new QDialogButtonBox(Qt::Vertical, this),
                        input ? "m_inputExtensionsButtonBox" : "m_outputExtensionsButtonBox");
    row->addWidget(m_tableWidget, 1);
    row->addWidget(m_buttonBox);
    column->addLayout(row, 1);
    column->addWidget(namedLabel(input ? tr("Block input from files with extensions:")
                                       : tr("Block output to files with extensions:"),
                                 input ? "label_14" : "label_15", this));
    m_blockedTextEdit =
        named(new QPlainTextEdit(this),
              input ? "m_blockedInputExtensionsTextEdit" : "m_blockedOutputExtensionsTextEdit");
    QPlainTextEdit *blocked = m_blockedTextEdit;
    // Limits the box to about four lines of text plus 12 pixels for its edges, leaving the height
    // to the table. With a line spacing of 15 the limit is 72.
    blocked->setMaximumHeight(blocked->fontMetrics().lineSpacing() * 4 + 12);
    blocked->setToolTip(
        input ? tr("A Comma separated list of file extensions that Quarrow should not read "
                   "from.\nAttempting to input from a file with an extension in this list will "
                   "lead to a read error.\nThis will help to protect you from accidental or "
                   "malicious reads from the specified file types.")
              : tr("A Comma separated list of file extensions that Quarrow should not write "
                   "to.\nAttempting to output to a file with an extension in this list will lead "
                   "to a write error.\nThis will help to protect you from accidental or "
                   "malicious writes to the specified file types.\nIt applies to the files "
                   "of output items: chart items write their images (png, jpg, pdf) whatever "
                   "this list holds."));
    column->addWidget(blocked);

    // The formats and default extensions are handed over before the rows are filled, because the
    // branch without a store reads the defaults back from the table.
    FileExtensionsTableWidget *table = m_tableWidget;
    if (input)
        table->setFormats(inputFileFormatValues(false), defaultInputExtensions());
    else
        table->setFormats(outputFileFormatValues(), defaultOutputExtensions());
    if (store) {
        OptionDefaults defaults(*store);
        table->setExtensions(input ? defaults.inputFileExtensions()
                                   : defaults.outputFileExtensions());
    } else {
        table->setExtensions(table->defaultExtensions);
    }

    // Buttons with ActionRole neither accept nor reject a dialog; they do only what their clicked
    // signals are connected to below.
    QPushButton *add = m_buttonBox->addButton(tr("Add"), QDialogButtonBox::ActionRole);
    add->setToolTip(input ? tr("Add a new input file extension.")
                          : tr("Add a new output file extension."));
    QPushButton *remove = m_buttonBox->addButton(tr("Remove"), QDialogButtonBox::ActionRole);
    remove->setToolTip(input ? tr("Remove the selected input file extensions.")
                             : tr("Remove the selected output file extensions."));
    QPushButton *reset = m_buttonBox->addButton(tr("Default"), QDialogButtonBox::ActionRole);
    reset->setToolTip(input ? tr("Set the input file extensions back to the default.")
                            : tr("Set the output file extensions back to the default."));
    m_addButton = add;
    m_removeButton = remove;
    m_defaultButton = reset;

    // Without a store the blocked list stays empty, unlike the table, which falls back to its
    // defaults.
    if (store) {
        OptionDefaults defaults(*store);
        blocked->setPlainText(input ? defaults.blockedInputExtensions()
                                    : defaults.blockedOutputExtensions());
    }
    // Default resets the table alone; the blocked extensions keep their text.
    connect(add, &QPushButton::clicked, table, &FileExtensionsTableWidget::onAdd);
    connect(remove, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDel);
    connect(reset, &QPushButton::clicked, table, &FileExtensionsTableWidget::onDefault);
}

// Only the table is checked; the blocked list is free text and cannot make the page invalid. save
// does not call this, so a caller has to validate first if a faulty table must not be stored.
bool ExtensionsPage::validate(QString &error) const
{
    return m_tableWidget->validate(error);
}

void ExtensionsPage::save(Settings &store) const
{
    OptionDefaults defaults(store);
    // m_input decides which pair of settings is written, so saving one page leaves the other
    // direction's extensions alone. The blocked list is passed on as typed, without being split at
    // its commas here.
    if (m_input) {
        defaults.setInputFileExtensions(m_tableWidget->extensions());
        defaults.setBlockedInputExtensions(m_blockedTextEdit->toPlainText());
    } else {
        defaults.setOutputFileExtensions(m_tableWidget->extensions());
        defaults.setBlockedOutputExtensions(m_blockedTextEdit->toPlainText());
    }
}
