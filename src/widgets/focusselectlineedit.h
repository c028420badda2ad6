#pragma once

#include <QLineEdit>

// A line edit that selects its whole text when it takes the focus (also after a click into
// it) and clears the selection when it loses the focus.
class FocusSelectLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FocusSelectLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
