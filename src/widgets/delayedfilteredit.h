#pragma once

#include "widgets/filteredit.h"

#include <QTimer>

// A FilterEdit that reports every change, the clearing by Escape or the clear button too,
// 400 ms after the last one, or at once when the box loses the focus, is hidden or is
// deleted on its own with a change pending. Deleted together with its parent it reports
// nothing: owners hide it or call flush() first.
class DelayedFilterEdit : public FilterEdit
{
    Q_OBJECT

public:
    static constexpr int Delay = 400;

    DelayedFilterEdit(QWidget *parent = nullptr, const QString &hintText = QString(),
                      bool smallSize = false);
    ~DelayedFilterEdit() override;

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
