#pragma once

#include <QComboBox>

// A combo box framed in red while it is enabled and on its first item (the placeholder);
// it takes the mouse wheel only while it has the focus.
class HighlightFirstItemCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit HighlightFirstItemCombo(QWidget *parent = nullptr);

    void setHighlightFirstItem(bool on);
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlightFirstItem = true;
};
