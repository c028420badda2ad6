#pragma once

#include <QColor>
#include <QLabel>

// A colour swatch that opens the colour dialog when clicked or on Space or Return. The text
// ("…") is drawn in the colour that contrasts with the swatch.
class ColorButton : public QLabel
{
    Q_OBJECT

public:
    ColorButton(QWidget *parent, const QColor &color);

    QColor color() const { return m_color; }
    // Shows the colour; emits nothing.
    void setColor(const QColor &color);
    // White on a dark colour (299 R + 587 G + 114 B below 128000), else black.
    static QColor contrastingTextColor(const QColor &color);

signals:
    void clicked();
    // After the colour dialog closes: the chosen colour, or the unchanged one when cancelled.
    void colorChanged(const QColor &color);

public slots:
    void onChangeColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
