#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class InsufficientMemoryDialog;
}

// Asks, once the process uses more memory than "max_memory_usage", whether to raise the
// limit or to end the program. Only the radio buttons decide: OK, Escape and the close
// button all just end the dialog.
class InsufficientMemoryDialog : public QDialog
{
    Q_OBJECT

public:
    // `currentGB` is the memory in use, `maximumGB` the limit; the limit can only be raised,
    // by at least 0.5 GB.
    InsufficientMemoryDialog(QWidget *parent, double currentGB, double maximumGB);
    ~InsufficientMemoryDialog() override;

    // The raised limit in GB.
    double newMemoryLimit() const;
    // True when the user chose to end the program.
    bool exitChosen() const;

private:
    std::unique_ptr<Ui::InsufficientMemoryDialog> m_ui;
};

// The check made while items are processed: when the process uses more memory than the
// "max_memory_usage" setting, asks the user (never in a command-line run) and either stores
// the raised limit or throws MaxMemoryException. A command-line run logs the figures and
// throws at once. Returns true when the limit was raised.
bool checkMemoryLimit();
