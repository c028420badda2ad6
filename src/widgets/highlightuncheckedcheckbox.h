#pragma once

#include <QCheckBox>

// A check box whose text is red while it is enabled and unchecked (a choice still to make).
class HighlightUncheckedCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    HighlightUncheckedCheckBox(const QString &text, QWidget *parent = nullptr);

    // Whether the red text is wanted now.
    bool isHighlighted() const { return isEnabled() && !isChecked(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
