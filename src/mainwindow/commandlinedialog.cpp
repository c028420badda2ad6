/*
 * Turns a set of controls into command line text and keeps that text current as they change. The
 * change slots end in updateCommandText(), which reads the controls afresh, asks the main window
 * for the text and its warnings, and fills two read-only boxes. Picking an alias also rewrites
 * other controls: the folder, the wildcard and the sheet suffix are derived from the path mapped
 * to that alias. The constructor fills the controls and brings the dialog into step before it
 * connects their signals, so the filling itself sets off no rebuilds. The geometry is restored at
 * construction and stored at destruction under one key.
 */
#include "mainwindow/commandlinedialog.h"

#include "data/enumerationsio.h"
#include "document/commandlinetext.h"
#include "mainwindow/mainwindow.h"
#include "widgets/filedialogs.h"
#include "widgets/helptopics.h"
#include "widgets/logresultswidget.h"
#include "widgets/widgetutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Saving and restoring must use the same key, or the stored geometry is not found again.
const char *const CommandLineGeometryKey = "command_line_window";

} // namespace

CommandLineDialog::CommandLineDialog(QWidget *parent, const QMap<QString, QString> &aliasMap)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_aliasMap(aliasMap)
{
    buildForm();
    // The keys come out of the map in ascending order, and the first one becomes the current
    // entry, which onLoopAliasChanged() reads below.
    m_loopAliasComboBox->addItems(m_aliasMap.keys());
    // Without an alias there is nothing to loop on: the box stays unticked and the loop controls
    // stay hidden.
    m_loopCheckBox->setEnabled(!m_aliasMap.isEmpty());
    const QList<int> verbosities = verbosityValues(true);
    // The code travels as item data, so selecting and reading a verbosity goes by value and not by
    // its place in the list.
    for (int code : verbosities)
        m_verbosityComboBox->addItem(verbosityName(code), code);
    m_verbosityComboBox->setCurrentIndex(m_verbosityComboBox->findData(VerbosityNormal));
    m_verbosityComboBox->setToolTip(verbosityDescription(true));
    MainWindow *window = mainWindow();
    m_logResultsWidget->setup(false, QString(), window ? window->documentPath() : QString(), true);

    // Called by hand because these signals are not connected yet. onLoopAliasChanged() comes last:
    // it ends in updateCommandText(), which then makes the first text from controls that are
    // already set.
    updateLoopRows();
    updateLogVisibility();
    onLoopAliasChanged();

    connect(m_loopCheckBox, &QCheckBox::toggled, this, &CommandLineDialog::onLoopChanged);
    connect(m_loopAliasComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CommandLineDialog::onLoopAliasChanged);
    connect(m_loopFolderLineEdit, &QLineEdit::textChanged, this,
            &CommandLineDialog::onLoopFolderChanged);
    connect(m_loopFolderBrowseButton, &QToolButton::clicked, this,
            &CommandLineDialog::onLoopFolderBrowse);
    connect(m_loopMatchingLineEdit, &QLineEdit::textChanged, this,
            &CommandLineDialog::onLoopMatchingChanged);
    connect(m_verbosityComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CommandLineDialog::onLogChanged);
    connect(m_pauseSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CommandLineDialog::onPauseChanged);
    connect(m_formatComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CommandLineDialog::onFormatChanged);
    connect(m_logResultsWidget, &LogResultsWidget::changed, this, &CommandLineDialog::onLogChanged);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &CommandLineDialog::onHelpRequested);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so this connection is what makes it close the dialog.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no geometry to restore, the size set in buildForm() gives way to the one the layout
    // asks for.
    if (!restoreWidgetGeometry(this, QLatin1String(CommandLineGeometryKey)))
        adjustSize();
}

CommandLineDialog::~CommandLineDialog()
{
    saveWidgetGeometry(this, QLatin1String(CommandLineGeometryKey));
}

// Creates the widgets and layouts but leaves the alias and verbosity lists empty for the
// constructor. The widgets get the dialog as parent, which deletes them, so the raw pointers kept
// in the members need no delete.
void CommandLineDialog::buildForm()
{
    setObjectName(QStringLiteral("CommandLineDialog"));
    setWindowTitle(tr("Command Line"));
    resize(680, 519);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Copy the following text and paste it into a %1.\nChange the "
                            "location of input and output files, as required. Click 'Help' "
                            "for more details.")
                             .arg(tr("terminal or shell script")),
                         this);
    layout->addWidget(m_label);

    m_formLayout = new QFormLayout;
    auto *loopRow = new QHBoxLayout;
    m_loopCheckBox = new QCheckBox(this);
    m_loopCheckBox->setToolTip(tr("Check to loop on an input."));
    auto *label1 = new QLabel(tr("on input with alias"), this);
    m_loopAliasComboBox = new QComboBox(this);
    m_loopAliasComboBox->setToolTip(tr("The alias for the input to loop on."));
    auto *label2 = new QLabel(tr("for files in folder"), this);
    m_loopFolderLineEdit = new QLineEdit(this);
    m_loopFolderLineEdit->setToolTip(tr("The folder containing the files you want to loop "
                                        "on."));
    m_loopFolderBrowseButton = new QToolButton(this);
    m_loopFolderBrowseButton->setText(QStringLiteral("..."));
    m_loopFolderBrowseButton->setToolTip(tr("Choose a folder."));
    auto *label3 = new QLabel(tr("matching"), this);
    m_loopMatchingLineEdit = new QLineEdit(this);
    m_loopMatchingLineEdit->setToolTip(tr("The wildcard to match files in the folder."));
    m_loopFolderLineEdit->setMinimumWidth(240);
    m_loopMatchingLineEdit->setMinimumWidth(80);
    loopRow->addWidget(m_loopCheckBox);
    QWidget *loopWidgets[] = {
        label1, m_loopAliasComboBox,   label2, m_loopFolderLineEdit, m_loopFolderBrowseButton,
        label3, m_loopMatchingLineEdit};
    // The bound must match the size of m_loopWidgets. Index 3 is the folder edit, the one widget
    // in this row with a stretch factor, so it takes the spare width.
    for (int i = 0; i < 7; ++i) {
        m_loopWidgets[i] = loopWidgets[i];
        loopRow->addWidget(loopWidgets[i], i == 3 ? 1 : 0);
    }
    m_formLayout->addRow(tr("Loop:"), loopRow);

    // The pause and format widgets are made here but not put in the form; updateLoopRows() inserts
    // and removes their rows.
    m_pauseLabel = new QLabel(tr("Pause for:"), this);
    m_pauseSpinBox = new QSpinBox(this);
    m_pauseSpinBox->setRange(0, 600);
    m_pauseSpinBox->setValue(2);
    m_pauseSpinBox->setSuffix(tr(" seconds"));
    m_pauseSpinBox->setToolTip(tr("The number of seconds to pause after each run. Set to >0 to "
                                  "stop output of different run outputs overlapping."));
    m_formatLabel = new QLabel(tr("Format for:"), this);
    m_formatComboBox = new QComboBox(this);
    // The order counts: updateCommandText() takes index 0 as the terminal form and another index
    // as the script form.
    m_formatComboBox->addItem(tr("Terminal"));
    m_formatComboBox->addItem(tr("Shell script"));
    m_pauseSpinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_formatComboBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_formatComboBox->setToolTip(tr("Terminal: a command to paste at a shell prompt.\nShell "
                                    "script: the same command in a file that starts with "
                                    "#!/bin/sh.\nThe loop variable is \"$f\" in both."));

    auto *verbosityRow = new QHBoxLayout;
    m_verbosityComboBox = new QComboBox(this);
    m_logResultsWidget = new LogResultsWidget(this);
    m_logResultsWidget->logLineEdit()->setMinimumWidth(240);
    verbosityRow->addWidget(m_verbosityComboBox);
    verbosityRow->addSpacing(12);
    verbosityRow->addWidget(m_logResultsWidget, 1);
    // The form now has two rows, Loop at 0 and Verbosity at 1. updateLoopRows() relies on this
    // count and order.
    m_formLayout->addRow(tr("Verbosity:"), verbosityRow);
    layout->addLayout(m_formLayout);

    m_plainTextEdit = new QPlainTextEdit(this);
    m_plainTextEdit->setReadOnly(true);
    m_plainTextEdit->setTabChangesFocus(true);
    m_plainTextEdit->setMinimumSize(600, 120);
    m_plainTextEdit->setToolTip(tr("Example command line text. Modify the input and output file "
                                   "locations as needed."));
    // Stretch 2 here against 1 for the warnings: the command text gets the larger share while both
    // are visible.
    layout->addWidget(m_plainTextEdit, 2);
    m_warningsLabel = new QLabel(tr("Warnings:"), this);
    layout->addWidget(m_warningsLabel);
    m_warningsPlainTextEdit = new QPlainTextEdit(this);
    m_warningsPlainTextEdit->setReadOnly(true);
    m_warningsPlainTextEdit->setToolTip(tr("Warnings."));
    QPalette palette = m_warningsPlainTextEdit->palette();
    palette.setColor(QPalette::Active, QPalette::Text, QColor(0xaa, 0x00, 0x00));
    m_warningsPlainTextEdit->setPalette(palette);
    layout->addWidget(m_warningsPlainTextEdit, 1);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Close, this);
    // The action role emits neither accepted nor rejected, so copying leaves the dialog open.
    QPushButton *copy = m_buttonBox->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    copy->setToolTip(tr("Copy example text to the clipboard"));
    connect(copy, &QPushButton::clicked, this, &CommandLineDialog::onCopy);
    layout->addWidget(m_buttonBox);
}

QString CommandLineDialog::commandText() const
{
    return m_plainTextEdit->toPlainText();
}

QString CommandLineDialog::warningsText() const
{
    return m_warningsPlainTextEdit->toPlainText();
}

// Rebuilds both boxes from the present state of the controls; m_sheetSuffix is the one input that
// has no control of its own. The warnings come back through the last argument. Without a main
// window the boxes keep what they show.
void CommandLineDialog::updateCommandText()
{
    MainWindow *window = mainWindow();
    if (!window)
        return;
    QString warnings;
    // The data is invalid while no entry is selected; the silent level stands in for it then.
    const QVariant verbosity = m_verbosityComboBox->currentData();
    const QString text = window->commandLineText(
        m_loopCheckBox->isChecked(), m_loopAliasComboBox->currentText(),
        m_loopFolderLineEdit->text(), m_loopMatchingLineEdit->text(), m_sheetSuffix,
        verbosity.isValid() ? verbosity.toInt() : VerbositySilent,
        m_logResultsWidget->isLoggingEnabled(), m_logResultsWidget->logFilePath(),
        m_logResultsWidget->isAppend(), m_pauseSpinBox->value(),
        m_formatComboBox->currentIndex() == 0, warnings);
    m_plainTextEdit->setPlainText(text);
    m_warningsPlainTextEdit->setPlainText(warnings);
    m_warningsLabel->setVisible(!warnings.isEmpty());
    m_warningsPlainTextEdit->setVisible(!warnings.isEmpty());
}

// Brings the form into line with the Loop box: two rows while it is off, four while it is on, with
// pause and format between Loop and Verbosity. The row count serves as the record of the present
// state, so a second call with the same state neither inserts nor removes a row.
void CommandLineDialog::updateLoopRows()
{
    const bool on = m_loopCheckBox->isChecked();
    for (QWidget *widget : m_loopWidgets)
        widget->setVisible(on);
    if (on && m_formLayout->rowCount() == 2) {
        // The widgets were hidden explicitly when they left the form, and inserting them in a
        // layout does not undo that.
        m_pauseLabel->show();
        m_pauseSpinBox->show();
        m_formatLabel->show();
        m_formatComboBox->show();
        m_formLayout->insertRow(1, m_pauseLabel, m_pauseSpinBox);
        m_formLayout->insertRow(2, m_formatLabel, m_formatComboBox);
    } else if (!on && m_formLayout->rowCount() > 2) {
        // Taken from the bottom up: with row 1 removed first, Verbosity would move from row 3 to
        // row 2 and be taken in place of the format row.
        for (int row : {2, 1}) {
            // takeRow(), unlike removeRow(), leaves the widgets alive, and they are inserted again
            // when the loop is switched on.
            const QFormLayout::TakeRowResult taken = m_formLayout->takeRow(row);
            if (taken.labelItem)
                taken.labelItem->widget()->hide();
            if (taken.fieldItem)
                taken.fieldItem->widget()->hide();
            // Only the layout items pass to the caller. Deleting them does not delete the widgets,
            // which still belong to the dialog.
            delete taken.labelItem;
            delete taken.fieldItem;
        }
    } else if (!on) {
        // The first call finds the rows not yet inserted. As children of the dialog without a
        // layout, the four widgets would otherwise appear on top of the others when it is shown.
        for (QWidget *widget :
             {static_cast<QWidget *>(m_pauseLabel), static_cast<QWidget *>(m_pauseSpinBox),
              static_cast<QWidget *>(m_formatLabel), static_cast<QWidget *>(m_formatComboBox)})
            widget->hide();
    }
}

// Hides the log controls at the silent level without clearing them; updateCommandText() goes on
// reading their values.
void CommandLineDialog::updateLogVisibility()
{
    m_logResultsWidget->setVisible(m_verbosityComboBox->currentData().toInt() != VerbositySilent);
}

void CommandLineDialog::onLoopChanged()
{
    updateLoopRows();
    updateCommandText();
}

// Derives the loop controls from the path of the chosen alias. For /data/book.xlsx[Sheet1] the
// folder is /data, the sheet suffix is [Sheet1] and the wildcard is *.xlsx.
void CommandLineDialog::onLoopAliasChanged()
{
    const QString alias = m_loopAliasComboBox->currentText();
    if (!alias.isEmpty()) {
        const QString path = m_aliasMap.value(alias).trimmed();
        const QFileInfo info(path);
        // With signals on, this would rebuild the text from the new folder together with the old
        // suffix and wildcard. The one rebuild at the end sees the three in step.
        m_loopFolderLineEdit->blockSignals(true);
        m_loopFolderLineEdit->setText(QDir::toNativeSeparators(info.absolutePath()).trimmed());
        m_loopFolderLineEdit->blockSignals(false);
        QString name = info.fileName().trimmed();
        // The last pair of brackets is taken, so earlier ones stay in the name: a[1].xlsx[Data]
        // gives the suffix [Data] and the name a[1].xlsx.
        const int open = name.lastIndexOf(QLatin1Char('['));
        const int close = name.lastIndexOf(QLatin1Char(']'));
        if (open >= 0 && close > open) {
            m_sheetSuffix = name.mid(open, close - open + 1);
            name = name.left(open);
        } else {
            // Otherwise the sheet of the alias chosen before would stay in the command.
            m_sheetSuffix.clear();
        }
        // Counted from the first dot, so a compound extension is kept whole: sales.csv.gz gives
        // *.csv.gz. A name without a dot gives *.
        const int dot = name.indexOf(QLatin1Char('.'));
        m_loopMatchingLineEdit->blockSignals(true);
        m_loopMatchingLineEdit->setText(dot < 0 ? QStringLiteral("*")
                                                : QStringLiteral("*.") + name.mid(dot + 1));
        m_loopMatchingLineEdit->blockSignals(false);
    }
    // Also reached with an empty alias, so the dialog has its text when there is no input to loop
    // on.
    updateCommandText();
}

void CommandLineDialog::onLoopFolderChanged()
{
    updateCommandText();
}

void CommandLineDialog::onLoopMatchingChanged()
{
    updateCommandText();
}

void CommandLineDialog::onFormatChanged()
{
    updateCommandText();
}

void CommandLineDialog::onPauseChanged()
{
    updateCommandText();
}

// Serves both the verbosity list and the log widget, since either one can change what the command
// says about logging.
void CommandLineDialog::onLogChanged()
{
    updateLogVisibility();
    updateCommandText();
}

void CommandLineDialog::onLoopFolderBrowse()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Folder"), m_loopFolderLineEdit->text(),
                                          fileDialogOptions(QFileDialog::ShowDirsOnly));
    // Cancelling returns an empty string and keeps the folder. Signals are not blocked here:
    // textChanged leads to onLoopFolderChanged(), which rebuilds the text.
    if (!folder.isEmpty())
        m_loopFolderLineEdit->setText(QDir::toNativeSeparators(folder));
}

void CommandLineDialog::onCopy()
{
    QApplication::clipboard()->setText(m_plainTextEdit->toPlainText());
}

void CommandLineDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Command_line_arguments"), this);
}
