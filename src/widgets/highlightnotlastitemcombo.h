#pragma once

#include <QComboBox>

// A combo box framed in red while it is enabled and its current item is not the last one
// (the last item is the finished choice).
class HighlightNotLastItemCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit HighlightNotLastItemCombo(QWidget *parent = nullptr);

    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
