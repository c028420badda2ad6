/*
 * Checks the process's memory against the stored limit and, when it is exceeded, lets the user
 * raise the limit or stop. checkMemoryLimit() drives the dialog: it fills it with the figures,
 * runs it, then reads the choice from the radio buttons, not from the result of exec(). Stopping
 * is signalled by MaxMemoryException, which callers must let through to end the work.
 */
#include "app/insufficientmemorydialog.h"

#include "app/application.h"
#include "app/globals.h"
#include "app/maxmemoryexception.h"
#include "app/memoryusage.h"
#include "app/settings.h"
#include "mainwindow/mainwindow.h"
#include "ui_insufficientmemorydialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>

InsufficientMemoryDialog::InsufficientMemoryDialog(QWidget *parent, double currentGB,
                                                   double maximumGB)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::InsufficientMemoryDialog>())
{
    m_ui->setupUi(this);
    // Each arg() fills the lowest-numbered marker left, so the limit goes in first and the current
    // use second.
    m_ui->m_label->setText(
        m_ui->m_label->text().arg(maximumGB, 0, 'f', 1).arg(currentGB, 0, 'f', 1));
    const MainWindow *window = mainWindow();
    const bool unsaved = window && window->isWindowModified();
    // Both texts go into one arg() call, so a percent sign in the button's text is not taken for a
    // marker.
    m_ui->m_exitNowRadioButton->setText(QStringLiteral("%1 (%2)").arg(
        m_ui->m_exitNowRadioButton->text(),
        unsaved ? tr("changes not saved") : tr("no changes to save")));
    // The lowest choice is also the preset: a limit of 8.0 GB starts at 8.5.
    m_ui->m_gbMemorySpinBox->setMinimum(maximumGB + 0.5);
    m_ui->m_gbMemorySpinBox->setValue(maximumGB + 0.5);
    adjustSize();
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
InsufficientMemoryDialog::~InsufficientMemoryDialog() = default;

double InsufficientMemoryDialog::newMemoryLimit() const
{
    return m_ui->m_gbMemorySpinBox->value();
}

bool InsufficientMemoryDialog::exitChosen() const
{
    // Anything but a checked increase button counts as exit, even if no button is checked.
    return !m_ui->m_increaseMemoryRadioButton->isChecked();
}

bool checkMemoryLimit()
{
    Settings *store = settings();
    if (!store)
        return false;
    const double maximum = store->maxMemoryUsage();
    // Use exactly at the limit still passes.
    if (processMemoryUsageGB() <= maximum)
        return false;

    const Application *app = application();
    // Without an Application object nobody can be asked, so this case is treated like a
    // command-line run.
    if (!app || app->isCommandLineRun()) {
        qWarning().noquote() << QStringLiteral(
                                    "Maximum memory usage=%1 GB. Current memory usage=%2 GB.")
                                    .arg(maximum, 0, 'f', 1)
                                    .arg(processMemoryUsageGB(), 0, 'f', 1);
        throw MaxMemoryException();
    }

    // Shows an arrow over the dialog even while a wait cursor is in force. It is popped before the
    // throw below, so the cursor stack stays balanced on both paths.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    InsufficientMemoryDialog dialog(mainWindow(), processMemoryUsageGB(), maximum);
    dialog.exec();
    QGuiApplication::restoreOverrideCursor();
    if (dialog.exitChosen())
        throw MaxMemoryException();
    settings()->setMaxMemoryUsage(dialog.newMemoryLimit());
    // Handles pending events, such as repaints where the dialog stood, before work resumes. Other
    // slots can run here, so callers must allow for that.
    QCoreApplication::processEvents();
    return true;
}
