#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;

// A message with a Close button. The application builds one at start-up and keeps it for the
// moment memory runs out, when building a new dialog may no longer be possible.
class TextLabelDialog : public QDialog
{
    Q_OBJECT

public:
    TextLabelDialog(const QString &title, const QString &text, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
