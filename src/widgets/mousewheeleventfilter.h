#pragma once

#include <QObject>

// Keeps the mouse wheel away from combo and spin boxes (number and date fields) that do not
// have the focus, so that the wheel scrolls the enclosing pane or tree instead of changing a
// value by accident. Install it with installWheelFocusFilter.
class MouseWheelEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit MouseWheelEventFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
