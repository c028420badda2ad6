#pragma once

#include <QLineEdit>
#include <QPixmap>

class QToolButton;

// The search box of lists: a search icon at the left, a grey hint while the box is empty and
// unfocused, and a clear button at the right that shows exactly while the box holds text.
// Escape clears the box.
class FilterEdit : public QLineEdit
{
    Q_OBJECT

public:
    FilterEdit(QWidget *parent = nullptr, const QString &hintText = QString(),
               bool smallSize = false);

    QString hintText() const { return m_hintText; }
    // Stores the hint and repaints.
    void setHintText(const QString &hintText);
    // Reloads the themed pixmaps and the style sheets; owners call it when the theme changes.
    void updateStyle();
    QToolButton *clearButton() const { return m_clearButton; }

public slots:
    // Shows the clear button exactly when the text is not empty.
    void updateCloseButton(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_hintText;
    int m_radius = 0;
    QPixmap m_searchPixmap;
    QPixmap m_clearPixmap;
    bool m_smallSize;
    QToolButton *m_clearButton;
};
