#pragma once

#include <QLineEdit>

// A line edit that frames itself in red while it is enabled and empty (a required value is
// missing), reports mouse presses, and can select its whole text before each key press so
// that a typed character replaces the content.
class HighlightEmptyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit HighlightEmptyLineEdit(QWidget *parent = nullptr);

    void setSelectAllOnKeyPress(bool on) { m_selectAllOnKeyPress = on; }
    void setHighlightEmpty(bool on);
    // Whether the red frame is drawn now.
    bool isHighlighted() const;

signals:
    // A mouse press, before the line edit handles it.
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlightEmpty = true;
    bool m_selectAllOnKeyPress = false;
};
