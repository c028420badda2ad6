/*
 * Builds a row of controls for logging and reports the user's changes to it through one signal.
 * The check box decides whether the other three controls are enabled, and the controls themselves
 * hold the state: the getters read them directly. setup() fills the row without emitting
 * changed(), proposing a path when none is given, whereas the slots emit it after a user's action.
 */
#include "widgets/logresultswidget.h"

#include "app/application.h"
#include "app/globals.h"
#include "data/filenamevariables.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

LogResultsWidget::LogResultsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogResultsWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_logCheckBox = new QCheckBox(tr("log results to"), this);
    m_logCheckBox->setObjectName(QStringLiteral("m_logCheckBox"));
    m_logCheckBox->setToolTip(tr("Check to enabled logging."));
    m_logLineEdit = new QLineEdit(this);
    m_logLineEdit->setObjectName(QStringLiteral("m_logLineEdit"));
    // Kept apart from the shown tool tip so that setup() can run repeatedly without adding its
    // hint about variables twice.
    m_baseToolTip = tr("The name and location of the log file to write to.");
    m_logLineEdit->setToolTip(m_baseToolTip);
    m_logBrowseButton = new QToolButton(this);
    m_logBrowseButton->setObjectName(QStringLiteral("m_logBrowseButton"));
    m_logBrowseButton->setText(QStringLiteral("..."));
    m_logBrowseButton->setToolTip(tr("Click to change the log file location."));
    m_logModeComboBox = new QComboBox(this);
    m_logModeComboBox->setObjectName(QStringLiteral("m_logModeComboBox"));
    m_logModeComboBox->addItem(tr("Overwrite"));
    m_logModeComboBox->addItem(tr("Append"));
    m_logModeComboBox->setToolTip(tr("Whether to overwrite or append to any existing log file "
                                     "with the same name and location."));
    layout->addWidget(m_logCheckBox);
    layout->addWidget(m_logLineEdit, 1);
    layout->addWidget(m_logBrowseButton);
    layout->addWidget(m_logModeComboBox);
    // The new check box is unchecked, so the other controls start out disabled.
    updateEnabled();
    connect(m_logCheckBox, &QCheckBox::toggled, this, &LogResultsWidget::onToggleLogging);
    // textEdited, unlike textChanged, is not emitted by setText(). That keeps setup() silent
    // without a blocker on the line edit, and it is why onBrowseLogFile() has to emit changed()
    // itself.
    connect(m_logLineEdit, &QLineEdit::textEdited, this, &LogResultsWidget::onEditLogFile);
    connect(m_logBrowseButton, &QToolButton::clicked, this, &LogResultsWidget::onBrowseLogFile);
    connect(m_logModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LogResultsWidget::onModeChangeLogFile);
}

void LogResultsWidget::setup(bool enabled, const QString &logPath, const QString &documentPath,
                             bool append)
{
    // Without these blockers setChecked() and setCurrentIndex() would reach the slots and emit
    // changed(). They also keep onToggleLogging() from running, hence the direct call of
    // updateEnabled() at the end.
    const QSignalBlocker checkBlocker(m_logCheckBox);
    const QSignalBlocker modeBlocker(m_logModeComboBox);
    m_logCheckBox->setChecked(enabled);
    QString path = logPath;
    if (path.isEmpty()) {
        const QString suffix =
            QStringLiteral("_log_") + dateTimeVariable() + QStringLiteral(".txt");
        if (!documentPath.isEmpty()) {
            const QFileInfo info(documentPath);
            // The name is cut at its first dot, so a document "sales.v2.dat" gives "sales"
            // followed by the suffix, in the document's own folder.
            path = QDir::toNativeSeparators(info.absolutePath()) + QDir::separator() +
                   info.fileName().section(QLatin1Char('.'), 0, 0) + suffix;
        } else {
            // Falls back to the home folder when there is no application object to ask.
            const QString folder = application() ? application()->lastDocDir() : QDir::homePath();
            path = QDir::toNativeSeparators(QDir(folder).absolutePath()) + QDir::separator() +
                   QStringLiteral("QRW") + suffix;
        }
    }
    m_logLineEdit->setText(path);
    m_logLineEdit->setToolTip(
        m_baseToolTip +
        tr("\nYou can use file name variables such as: %1, %2, %3 and %4.")
            .arg(transformFileNameVariable(), dateTimeVariable(), dateVariable(), timeVariable()));
    m_logModeComboBox->setCurrentIndex(append ? 1 : 0);
    updateEnabled();
}

bool LogResultsWidget::isLoggingEnabled() const
{
    return m_logCheckBox->isChecked();
}

QString LogResultsWidget::logFilePath() const
{
    return m_logLineEdit->text();
}

bool LogResultsWidget::isAppend() const
{
    // Relies on the order in which the constructor adds the items: 0 is Overwrite, 1 is Append.
    // setup() uses the same numbers, so a new or moved item means changing both places.
    return m_logModeComboBox->currentIndex() == 1;
}

void LogResultsWidget::updateEnabled()
{
    const bool on = m_logCheckBox->isChecked();
    m_logLineEdit->setEnabled(on);
    m_logBrowseButton->setEnabled(on);
    m_logModeComboBox->setEnabled(on);
}

void LogResultsWidget::onToggleLogging()
{
    updateEnabled();
    emit changed();
}

void LogResultsWidget::onEditLogFile()
{
    emit changed();
}

void LogResultsWidget::onModeChangeLogFile()
{
    emit changed();
}

void LogResultsWidget::onBrowseLogFile()
{
    QString filter = tr("log file (*.txt *.log)");
    const QString path = QFileDialog::getSaveFileName(this, tr("Save"), m_logLineEdit->text(),
                                                      filter, &filter, fileDialogOptions());
    // The path is empty when the dialog is cancelled; the row then stays as it was and nothing is
    // emitted.
    if (path.isEmpty())
        return;
    m_logLineEdit->setText(QDir::toNativeSeparators(path));
    emit changed();
}
