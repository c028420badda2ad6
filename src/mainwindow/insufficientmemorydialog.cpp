/*
 * Puts the memory figures into the form and reads the answer back from its widgets. askToRaise()
 * ignores the result of exec() and asks exitChosen() afterwards, while the dialog object still
 * exists.
 */
#include "mainwindow/insufficientmemorydialog.h"

#include "ui_insufficientmemorydialog.h"

#include <QGuiApplication>

InsufficientMemoryDialog::InsufficientMemoryDialog(QWidget *parent, double currentGB,
                                                   double maximumGB)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::InsufficientMemoryDialog>())
{
    m_ui->setupUi(this);
    // arg() replaces the lowest numbered marker first, so the limit must come before the usage.
    // Usage of 8.26 is shown as 8.3.
    m_ui->m_label->setText(
        m_ui->m_label->text().arg(maximumGB, 0, 'f', 1).arg(currentGB, 0, 'f', 1));
    const bool unsaved = parent && parent->window()->isWindowModified();
    m_ui->m_exitNowRadioButton->setText(QStringLiteral("%1 (%2)").arg(
        m_ui->m_exitNowRadioButton->text(),
        unsaved ? tr("changes not saved") : tr("no changes to save")));
    // A limit of 8.0 gives 8.5 as both the minimum and the value offered.
    m_ui->m_gbMemorySpinBox->setMinimum(maximumGB + 0.5);
    m_ui->m_gbMemorySpinBox->setValue(maximumGB + 0.5);
    adjustSize();
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
InsufficientMemoryDialog::~InsufficientMemoryDialog() = default;

double InsufficientMemoryDialog::newMemoryLimit() const
{
    return m_ui->m_gbMemorySpinBox->value();
}

bool InsufficientMemoryDialog::exitChosen() const
{
    return !m_ui->m_increaseMemoryRadioButton->isChecked();
}

bool InsufficientMemoryDialog::askToRaise(QWidget *parent, double currentGB, double maximumGB,
                                          double *newLimitGB)
{
    // Pushed on top of any busy cursor; the restore below takes off just this one.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    InsufficientMemoryDialog dialog(parent, currentGB, maximumGB);
    dialog.exec();
    QGuiApplication::restoreOverrideCursor();
    if (dialog.exitChosen())
        return false;
    if (newLimitGB)
        *newLimitGB = dialog.newMemoryLimit();
    return true;
}
