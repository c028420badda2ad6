#pragma once

#include <QPlainTextEdit>
#include <QTimer>

// A plain text box that reports every change after the construction text, the program's
// too, 1000 ms after the last one, or at once when the box loses the focus, is hidden or is
// deleted on its own with a change pending. Deleted together with its parent it reports
// nothing: owners hide it or call flush() first.
class DelayedEditPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int Delay = 1000;

    DelayedEditPlainTextEdit(QWidget *parent = nullptr, const QString &text = QString());
    ~DelayedEditPlainTextEdit() override;

    bool isPending() const { return m_timer.isActive(); }
    // Reports a pending change now; nothing when none is pending.
    void flush();

signals:
    void delayedEditTextChanged();

public slots:
    void onTextChanged();
    void onTimeOut();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
};
