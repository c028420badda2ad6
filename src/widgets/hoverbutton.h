#pragma once

#include <QPushButton>

// A push button that reports the mouse entering and leaving it.
class HoverButton : public QPushButton
{
    Q_OBJECT

public:
    HoverButton(const QString &text, QWidget *parent = nullptr);

signals:
    void hoverStatusChange(bool on);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
