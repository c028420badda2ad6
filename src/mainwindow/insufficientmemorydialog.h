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
    // by at least 0.5 GB. The exit choice says whether `parent`'s window has unsaved changes.
    InsufficientMemoryDialog(QWidget *parent, double currentGB, double maximumGB);

    // Runs the dialog modally over `parent` with the arrow cursor. True with the raised limit
    // in *newLimitGB when the user chose to go on; false when they chose to end the program.
    static bool askToRaise(QWidget *parent, double currentGB, double maximumGB, double *newLimitGB);
    ~InsufficientMemoryDialog() override;

    // The raised limit in GB.
    double newMemoryLimit() const;
    // True when the user chose to end the program.
    bool exitChosen() const;

private:
    std::unique_ptr<Ui::InsufficientMemoryDialog> m_ui;
};
