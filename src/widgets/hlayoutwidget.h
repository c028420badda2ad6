#pragma once

#include <QWidget>

class QHBoxLayout;

// A row of widgets without margins.
class HLayoutWidget : public QWidget
{
public:
    explicit HLayoutWidget(QWidget *parent = nullptr);

    // Appends the widget to the row (stretch 0, default alignment).
    void addWidget(QWidget *widget);
    QHBoxLayout *rowLayout() const { return m_layout; }

private:
    QHBoxLayout *m_layout;
};
