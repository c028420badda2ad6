#pragma once

#include <QListWidget>

// The list of the column order editor: items move by internal drag and drop, several may be
// selected, an empty list shows "No columns", and the height follows the rows.
class ReorderListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit ReorderListWidget(QWidget *parent = nullptr);

    // 0 for an empty list, else the rows times the height of row 0, plus the horizontal scroll
    // bar when shown, plus 2; then at least 50 and at most the screen's available height.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
